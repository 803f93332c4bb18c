// The actions of a raised condition and of a connection change: their order,
// their log lines, what they show, play, open and send.
#include "engine/alarmactions.h"
#include "engine/livelog.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what the actions ask of the GUI, in order.
struct Surface : AlarmWindows, AlarmSoundPlayer, FileOpener {
    // `calls` keeps every request in order, including "scroll". The two entry lists keep what the
    // windows received, so tests can compare it with the log.
    QStringList calls;
    QList<LogRuns> alarmEntries;
    QList<LogRuns> connectionEntries;
    void showAlarmWindow(const LogRuns &entry) override { calls << "alarm window"; alarmEntries << entry; }
    void showConnectionWindow(const LogRuns &entry) override { calls << "connection window"; connectionEntries << entry; }
    void showSilenceWindow() override { calls << "silence window"; }
    void scrollLogToEnd() override { calls << "scroll"; }
    // Recorded as the file name plus how it plays, e.g. "play a.wav once".
    void play(const QString &file, bool once) override { calls << "play " + QFileInfo(file).fileName() + (once ? " once" : " loop"); }
    void stop() override { calls << "stop"; }
    void open(const QString &path) override { calls << "open " + QFileInfo(path).fileName(); }
    // Returns a copy of `calls` with every occurrence of `call` removed. Tests use it to drop
    // "scroll", whose count they do not check.
    QStringList without(const QString &call) const
    {
        QStringList out = calls;
        out.removeAll(call);
        return out;
    }
};

// Only `kind` is set; every other field keeps its default.
IcmpEchoResult timedOut()
{
    IcmpEchoResult r;
    r.kind = IcmpEchoKind::TimedOut;
    return r;
}

// One fully wired engine, log and action set per test. Members initialise in declaration order, so
// `engine` and `actions` must come after `project` and `log`, which they receive.
struct Bench {
    QTemporaryDir dir;
    Project project;
    AnalysisEngine engine{project};
    LiveLog log;
    AlarmActions actions{project, engine, log};
    Surface surface;
    QList<QPair<SmtpSettings, MailMessage>> mails;
    QString wavA, wavB, program;
    int id = -1;

    Bench()
    {
        log.setProgramFolder(dir.path());
        // A fixed clock makes every time stamp in log entries, windows and mails the same known
        // text.
        log.setClock([] { return QDateTime(QDate(2008, 5, 17), QTime(15, 4, 5)); });
        engine.setLiveLog(&log);
        engine.setConditionActions(&actions);
        engine.setPingStartDelay(0);
        actions.setWindows(&surface);
        actions.setSound(&surface);
        actions.setFileOpener(&surface);
        actions.setMailSender([this](const SmtpSettings &s, const MailMessage &m) { mails.append({s, m}); });
        MailAccount account;
        account.server = QStringLiteral("127.0.0.1");
        account.port = QStringLiteral("2525");
        account.fromAddress = QStringLiteral("monitor@example.org");
        actions.setMailAccount(account);
        // Each of these files holds one byte, so it exists as a regular file.
        wavA = touch("a.wav");
        wavB = touch("b.wav");
        program = touch("script.sh");
        project.createNode(40, 200);
        // Node 0 is created first; the node under test is the second one, and its id is kept in
        // `id`.
        id = project.createNode(0, 0);
        Tico &n = node();
        n.machineName = QStringLiteral("ROUTER1");
        n.addressLabel = QStringLiteral("010.000.000.001");
        n.analysisState = StateAnswering;
        // Every matrix cell starts at -1 (off). `configure` sets cells to 1, and
        // `conditionActions` shows that 0 also counts as on.
        for (auto &row : n.alarmMatrix)
            row.fill(-1);
    }
    QString touch(const char *name)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // The open result is not checked; the returned path is used either way.
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return f.fileName();
    }
    Tico &node() { return *project.node(id); }
    // Enables condition `k` and sets each listed action column of it to 1.
    void configure(int k, std::initializer_list<int> columns)
    {
        node().alarmMatrix[size_t(k)][AlarmEnabled] = 1;
        for (int c : columns)
            node().alarmMatrix[size_t(k)][size_t(c)] = 1;
    }
    // The plain texts of the log's entries from the condition's error entry on.
    QStringList linesFromError() const
    {
        QStringList out;
        bool seen = false;
        for (const LogRuns &runs : log.entries()) {
            // `seen` latches at the first entry whose second run is "Error: ". That entry and
            // every later one are returned, each with its runs joined; earlier entries, such as a
            // start entry, are skipped.
            seen = seen || (runs.size() > 1 && runs[1].text == u"Error: ");
            if (!seen)
                continue;
            QString text;
            for (const LogRun &r : runs)
                text += r.text;
            out << text;
        }
        return out;
    }
    QString dayFile() const
    {
        QFile f(log.dailyLogPath());
        // Returns an empty string when the daily log cannot be opened. Otherwise the file is read
        // as Latin-1.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    void deliverTimeOut()
    {
        // The job carries the node's current serial and the engine's current run generation, so
        // the engine treats the outcome as belonging to this run. A timed-out result is fed
        // straight into `processOutcome` with no network.
        PingJob job;
        job.node = id;
        job.serial = node().serial;
        job.runGeneration = engine.runGeneration();
        job.address = node().addressLabel;
        node().pingPending = true;
        engine.processOutcome({job, timedOut()});
    }
};

// Window and sound lines end with a line break; the mail, execute, exclude and stop lines do not.
const QString WindowLine = QStringLiteral(" [Action: show an informative window]\n");
const QString SoundLine = QStringLiteral(" [Action: Play a sound]\n");
const QString MailLine = QStringLiteral(" [Action: send emails]");
const QString ExecLine = QStringLiteral(" [Action: Execute a file]");
const QString ExcludeLine = QStringLiteral(" [Action: stop the analysis of this machine]");
const QString StopLine = QStringLiteral(" [Action: Stop the network analysis completely]");

} // namespace

class TestAlarmActions : public QObject
{
    Q_OBJECT

private slots:
    void conditionActions_data();
    void conditionActions();
    void actionFileMustBeARegularFile_data();
    void actionFileMustBeARegularFile();
    void actionLinesArePurpleNotBold();
    void windowShowsTheErrorEntry();
    void dayFileHoldsTheWindowLineAfterTheSave();
    void everyActionInOrder();
    void mailWithUnusableAccount();
    void mailWaitsForThePassword();
    void twoLoopingSoundsFromOneOutcome();
    void stopThisMachineBeforeALaterCondition_data();
    void stopThisMachineBeforeALaterCondition();
    void stopAnalysisWhenAlreadyStopped();
    void stopButtonOfTheAlarmWindow();
    void connectionLoss();
    void connectionReturn();
    void connectionReturnWithBlankServer_data();
    void connectionReturnWithBlankServer();
};

// Each row lists the action columns to turn on, whether the sound file exists, the expected
// entries after the error entry, and the expected GUI calls. With no action there is no closing
// "\n" either. A missing sound or program file adds an error line naming the path and produces no
// GUI call.
void TestAlarmActions::conditionActions_data()
{
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<bool>("soundFileExists");
    QTest::addColumn<QStringList>("lines");      // after the error entry
    QTest::addColumn<QStringList>("calls");      // scrolls left out

    QTest::newRow("window only") << QList<int>{AlarmWindow} << true << QStringList{WindowLine, "\n"}
                                 << QStringList{"alarm window"};
    QTest::newRow("no action") << QList<int>{} << true << QStringList{} << QStringList{};
    QTest::newRow("sound, file missing")
        << QList<int>{AlarmSound} << false
        << QStringList{SoundLine, " ERROR: THE SOUND FILE DOES NOT EXIST: /nowhere/alarm.wav.", "\n"} << QStringList{};
    QTest::newRow("sound once") << QList<int>{AlarmSound} << true << QStringList{SoundLine, "\n"}
                                << QStringList{"stop", "play a.wav once", "silence window"};
    QTest::newRow("execute, file missing")
        << QList<int>{AlarmExecute} << true
        << QStringList{ExecLine, " ERROR: THE FILE DOES NOT EXIST: /nowhere/tool.sh.", "\n"} << QStringList{};
}

void TestAlarmActions::conditionActions()
{
    QFETCH(QList<int>, columns);
    QFETCH(bool, soundFileExists);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, calls);
    Bench b;
    b.configure(1, {});
    for (int c : columns)
        b.node().alarmMatrix[1][size_t(c)] = 0;   // 0 is on as well
    b.node().soundFile[1] = soundFileExists ? b.wavA : QStringLiteral("/nowhere/alarm.wav");
    b.node().execFile[1] = QStringLiteral("/nowhere/tool.sh");
    b.engine.raiseCondition(b.id, 1);
    const QStringList got = b.linesFromError();
    // `got` holds the error entry plus the expected lines, so its size is one more.
    QCOMPARE(got.size(), lines.size() + 1);
    QVERIFY(got[0].contains(u"ROUTER1"));
    QCOMPARE(got.mid(1), lines);
    QCOMPARE(b.surface.without("scroll"), calls);
    // The daily log must exist on disk after the condition and must contain the machine name.
    QVERIFY(QFile::exists(b.log.dailyLogPath()));
    QVERIFY(b.dayFile().contains(u"ROUTER1"));
}

// The sound of a condition or of a connection change and the file to execute:
// only a regular file is played or opened; a missing path or a folder gets the
// error line with the path, and nothing is played, shown or opened.
void TestAlarmActions::actionFileMustBeARegularFile_data()
{
    QTest::addColumn<QString>("action");   // "sound", "execute" or "connection sound"
    QTest::addColumn<QString>("target");   // "missing", "folder" or "file"
    // Three actions times three targets gives nine rows.
    for (const char *action : {"sound", "execute", "connection sound"})
        for (const char *target : {"missing", "folder", "file"})
            QTest::addRow("%s, %s", action, target) << QString::fromLatin1(action) << QString::fromLatin1(target);
}

void TestAlarmActions::actionFileMustBeARegularFile()
{
    QFETCH(QString, action);
    QFETCH(QString, target);
    Bench b;
    QString path;
    if (target == u"missing") {
        path = b.dir.filePath(QStringLiteral("absent.wav"));
    } else if (target == u"folder") {
        // The folder has a .wav name, so only a check of the file type can reject it.
        path = b.dir.filePath(QStringLiteral("sounds.wav"));
        QVERIFY(QDir(b.dir.path()).mkdir(QStringLiteral("sounds.wav")));
    } else {
        path = b.wavA;
    }
    const bool regular = target == u"file";
    QString actionLine, errorLine;
    QStringList calls;
    if (action == u"connection sound") {
        b.project.settings.lostShowWindow = false;
        b.project.settings.lostPlaySound = true;
        b.project.settings.lostSoundOnce = false;
        b.project.settings.lostSoundFile = path;
        // `false` selects the connection-loss actions.
        b.actions.RunConnectionActions(false);
        actionLine = SoundLine;
        errorLine = QStringLiteral(" ERROR: THE SOUND FILE DOES NOT EXIST: ") + path + u'.';
        // The expected calls name a.wav because the regular-file row uses `wavA`.
        calls = QStringList{"stop", "play a.wav loop", "silence window"};
    } else {
        const bool sound = action == u"sound";
        b.configure(1, {sound ? AlarmSound : AlarmExecute});
        (sound ? b.node().soundFile : b.node().execFile)[1] = path;
        // A sound-once value of 1 plays the sound once, so the expected call ends in "once".
        b.node().soundOnce[1] = 1;
        b.engine.raiseCondition(b.id, 1);
        actionLine = sound ? SoundLine : ExecLine;
        errorLine = (sound ? QStringLiteral(" ERROR: THE SOUND FILE DOES NOT EXIST: ")
                           : QStringLiteral(" ERROR: THE FILE DOES NOT EXIST: "))
                    + path + u'.';
        calls = sound ? QStringList{"stop", "play a.wav once", "silence window"} : QStringList{"open a.wav"};
    }
    QStringList lines;
    // Action lines are single-run entries, so the first run's text is the whole line.
    for (const LogRuns &runs : b.log.entries())
        lines << runs[0].text;
    const qsizetype at = lines.indexOf(actionLine);
    QVERIFY(at >= 0);
    if (regular) {
        QVERIFY(!lines.contains(errorLine));
        QCOMPARE(b.surface.without("scroll"), calls);
    } else {
        // The error line must directly follow its action line, and nothing may be played, shown or
        // opened.
        QCOMPARE(lines.value(at + 1), errorLine);
        QCOMPARE(b.surface.without("scroll"), QStringList{});
    }
}

void TestAlarmActions::actionLinesArePurpleNotBold()
{
    Bench b;
    b.configure(2, {AlarmWindow, AlarmSound, AlarmExecute});
    b.node().soundFile[2] = QStringLiteral("/nowhere.wav");
    b.node().execFile[2] = b.program;
    b.engine.raiseCondition(b.id, 2);
    const QList<LogRuns> &entries = b.log.entries();
    int actionRuns = 0;
    // `actionRuns` ends up as the number of entries after the last error entry.
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (entries[i - 1].size() > 1 && entries[i - 1][1].text == u"Error: ")
            actionRuns = int(entries.size() - i);
    }
    // The five entries are: window, sound, the sound's error line (the file is missing), execute,
    // and the closing line break.
    QCOMPARE(actionRuns, 5);   // window, sound, its error line, execute, the closing line break
    for (qsizetype i = entries.size() - actionRuns; i < entries.size(); ++i) {
        QCOMPARE(entries[i].size(), 1);
        QCOMPARE(entries[i][0].color, LogColor::Purple);
        QVERIFY(!entries[i][0].bold);
    }
}

// The window receives a copy of the error entry that differs only in its first run. It has 5 runs,
// and the window makes the time stamp bold.
void TestAlarmActions::windowShowsTheErrorEntry()
{
    Bench b;
    b.configure(3, {AlarmWindow});
    b.engine.raiseCondition(b.id, 3);
    QCOMPARE(b.surface.alarmEntries.size(), 1);
    const LogRuns shown = b.surface.alarmEntries[0];
    LogRuns logged;
    for (const LogRuns &runs : b.log.entries())
        if (runs.size() > 1 && runs[1].text == u"Error: ")
            logged = runs;
    QCOMPARE(shown.size(), 5);
    QCOMPARE(shown[0].text, QStringLiteral("17/05/2008 03:04.05 PM  "));
    QCOMPARE(shown[0].color, LogColor::Navy);
    QVERIFY(shown[0].bold);                     // bold in the window, plain in the log
    QVERIFY(!logged[0].bold);
    for (int i = 1; i < 5; ++i)
        QCOMPARE(shown[i], logged[i]);
    QCOMPARE(shown[1].color, LogColor::Red);
    QVERIFY(shown[1].bold);
    QVERIFY(!shown[2].bold);
    QCOMPARE(shown[3].text, QStringLiteral("ROUTER1 "));
    QVERIFY(shown[3].bold);
    QVERIFY(shown[4].text.endsWith(u".\r\n"));
    QVERIFY(!shown[4].bold);
}

void TestAlarmActions::dayFileHoldsTheWindowLineAfterTheSave()
{
    Bench b;
    b.configure(1, {AlarmWindow, AlarmExecute});
    b.node().execFile[1] = QStringLiteral("/nowhere/x");
    b.engine.raiseCondition(b.id, 1);
    const QString file = b.dayFile();
    QVERIFY2(file.contains(u"[Action: show an informative window]"), qPrintable(file));
    // lines of later actions reach the file at the next save
    QVERIFY(!file.contains(u"[Action: Execute a file]"));
    QVERIFY(b.log.SaveDailyLog());
    QVERIFY(b.dayFile().contains(u"[Action: Execute a file]"));
}

// Condition 2 has all six actions on. The test checks their log order, GUI calls, the mail, the
// exclusion of the machine, and that the whole analysis stops.
void TestAlarmActions::everyActionInOrder()
{
    Bench b;
    b.configure(2, {AlarmWindow, AlarmSound, AlarmMail, AlarmExecute, AlarmExcludeNode, AlarmStopAnalysis});
    b.node().soundFile[2] = b.wavB;
    b.node().soundOnce[2] = 0;
    b.node().execFile[2] = b.program;
    b.node().mailList[2] = QStringLiteral("noc@example.org,boss@example.org");
    // The limit of 10 appears in the mail subject as "10 consecutive times". The excluded
    // machine's `timeoutRun` of 4 must be cleared to 0.
    b.node().conditionLimits[2] = 10;
    b.node().timeoutRun = 4;
    QVERIFY(b.engine.start());
    QSignalSpy excluded(&b.actions, &AlarmActions::nodeExcludedByAlarm);
    b.engine.raiseCondition(b.id, 2);
    QCOMPARE(b.linesFromError().mid(1),
             QStringList({WindowLine, SoundLine, MailLine, ExecLine, ExcludeLine, StopLine, "\n"}));
    QCOMPARE(b.surface.without("scroll"),
             QStringList({"alarm window", "stop", "play b.wav loop", "silence window", "open script.sh"}));
    // A scroll is the last GUI call, after every action.
    QCOMPARE(b.surface.calls.last(), QStringLiteral("scroll"));
    QCOMPARE(b.mails.size(), 1);
    // The account's port text "2525" reaches the SMTP settings as a number.
    QCOMPARE(b.mails[0].first.port, 2525);
    QCOMPARE(b.mails[0].second.subject, QStringLiteral("-Centinex- ROUTER1 ERROR: Commnucation error 10 consecutive times"));
    QCOMPARE(b.mails[0].second.recipients.size(), 2);
    QCOMPARE(b.mails[0].second.body.at(2), QStringLiteral("Alert time: 17/05/2008 03:04.05 PM "));
    QCOMPARE(b.node().analysisState, int(StateExcluded));
    QCOMPARE(b.node().timeoutRun, 0);
    QCOMPARE(excluded.size(), 1);
    // The engine is left stopped, with Start enabled and Pause and Stop disabled.
    QVERIFY(b.engine.isAnalysisStopped());
    QVERIFY(!b.engine.cycleTimer().isActive());
    QVERIFY(b.engine.startEnabled());
    QVERIFY(!b.engine.pauseEnabled());
    QVERIFY(!b.engine.stopEnabled());
    // unlike Stop: the countdown keeps running and no "Stopping" entry is written
    QVERIFY(b.engine.countdownTimer().isActive());
    QVERIFY(!b.log.plainText().contains(u"Stopping of the Network analysis"));
}

void TestAlarmActions::mailWithUnusableAccount()
{
    Bench b;
    MailAccount account = b.actions.mailAccount();
    account.port = QStringLiteral("twenty-five");
    b.actions.setMailAccount(account);
    b.configure(0, {AlarmMail});
    b.engine.raiseCondition(b.id, 0);
    QCOMPARE(b.linesFromError().mid(1), QStringList({MailLine, AlarmActions::mailConfigurationError(), "\n"}));
    // The second-to-last entry is the configuration error, because the last one is the closing
    // line break.
    const LogRuns &red = b.log.entries().at(b.log.entries().size() - 2);
    QCOMPARE(red[0].color, LogColor::Red);
    QVERIFY(!red[0].bold);
    QVERIFY(b.mails.isEmpty());
}

// A mail raised while the account's password is still being read waits; the
// account that brings the password sends it, once, with that password.
void TestAlarmActions::mailWaitsForThePassword()
{
    Bench b;
    MailAccount account = b.actions.mailAccount();
    account.authenticate = true;
    account.passwordPending = true;
    b.actions.setMailAccount(account);
    b.configure(2, {AlarmMail});
    b.engine.raiseCondition(b.id, 2);
    QVERIFY(b.mails.isEmpty());
    b.actions.setMailAccount(account);   // still pending: still waiting
    QVERIFY(b.mails.isEmpty());
    account.passwordPending = false;
    account.password = QStringLiteral("read at last");
    b.actions.setMailAccount(account);
    QCOMPARE(b.mails.size(), 1);
    QCOMPARE(b.mails[0].first.password, QStringLiteral("read at last"));
    QVERIFY(b.mails[0].first.authenticate);
    QVERIFY(b.mails[0].second.subject.contains(QStringLiteral("ROUTER1")));
    b.actions.setMailAccount(account);
    QCOMPARE(b.mails.size(), 1);
    // with the password known, a mail leaves at once
    b.engine.raiseCondition(b.id, 2);
    QCOMPARE(b.mails.size(), 2);
}

void TestAlarmActions::twoLoopingSoundsFromOneOutcome()
{
    Bench b;
    b.configure(1, {AlarmSound});
    b.configure(5, {AlarmSound});
    b.node().soundOnce[1] = 0;
    b.node().soundOnce[5] = 0;
    b.node().soundFile[1] = b.wavA;
    b.node().soundFile[5] = b.wavB;
    b.node().lastResultKind = 2;
    // The counters are set one below their limits, so the single time-out raises two conditions.
    // Each condition loops its own sound, and the second sound's "stop" call ends the first one.
    b.node().timeoutRun = b.node().conditionLimits[1] - 1;
    b.node().timeoutTotal = b.node().conditionLimits[6] - 1;
    QSignalSpy raised(&b.engine, &AnalysisEngine::conditionRaised);
    b.deliverTimeOut();
    QCOMPARE(raised.size(), 2);
    // the second sound replaces the first
    QCOMPARE(b.surface.without("scroll"), QStringList({"stop", "play a.wav loop", "silence window", "stop",
                                                       "play b.wav loop", "silence window"}));
}

// With the exclude action on condition 1, only condition 1 is raised. Without it, conditions 1 and
// 5 are both raised and the machine is left not answering.
void TestAlarmActions::stopThisMachineBeforeALaterCondition_data()
{
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QList<int>>("raised");
    QTest::newRow("stop this machine on condition 1") << true << QList<int>{1};
    QTest::newRow("without the action") << false << QList<int>{1, 5};
}

void TestAlarmActions::stopThisMachineBeforeALaterCondition()
{
    QFETCH(bool, exclude);
    QFETCH(QList<int>, raised);
    Bench b;
    b.configure(1, {});
    b.configure(5, {});
    if (exclude)
        b.node().alarmMatrix[1][AlarmExcludeNode] = 1;
    b.node().lastResultKind = 2;
    b.node().timeoutRun = b.node().conditionLimits[1] - 1;
    b.node().timeoutTotal = b.node().conditionLimits[6] - 1;
    QSignalSpy spy(&b.engine, &AnalysisEngine::conditionRaised);
    b.deliverTimeOut();
    QList<int> got;
    for (const QList<QVariant> &args : spy)
        got << args.at(1).toInt();
    QCOMPARE(got, raised);
    QCOMPARE(b.node().analysisState, exclude ? int(StateExcluded) : int(StateNotAnswering));
    QCOMPARE(b.node().timeoutTotal, 0);   // cleared by the action, or by condition 5 being raised
}

// Raising the stop action when the engine is already stopped adds exactly three entries: the error
// entry, the stop line and the closing break. It emits no statistics reset and no control change.
void TestAlarmActions::stopAnalysisWhenAlreadyStopped()
{
    Bench b;
    b.configure(4, {AlarmStopAnalysis});
    QVERIFY(b.engine.start());
    b.engine.stop();
    QSignalSpy resets(&b.engine, &AnalysisEngine::nodeStatisticsReset);
    QSignalSpy controls(&b.engine, &AnalysisEngine::controlsChanged);
    const qsizetype before = b.log.entries().size();
    b.engine.raiseCondition(b.id, 4);
    QCOMPARE(b.linesFromError().mid(1), QStringList({StopLine, "\n"}));
    QCOMPARE(b.log.entries().size(), before + 3);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(controls.size(), 0);
}

void TestAlarmActions::stopButtonOfTheAlarmWindow()
{
    Bench b;
    QVERIFY(b.engine.start());
    QVERIFY(b.engine.nodePingList().contains(b.id));
    QSignalSpy resets(&b.engine, &AnalysisEngine::nodeStatisticsReset);
    // Stops the analysis and resets the statistics of the pass's machines.
    b.actions.stopAnalysisFromWindow();
    QVERIFY(b.engine.isAnalysisStopped());
    QVERIFY(!b.engine.cycleTimer().isActive());
    const qsizetype first = resets.size();
    QVERIFY(first >= 1);
    // pressed again: no test of the stopped state, the pass's machines are reset again
    b.actions.stopAnalysisFromWindow();
    // A second press resets the same machines again, so the reset count doubles. No "Stopping"
    // entry is written either time.
    QCOMPARE(resets.size(), first * 2);
    QVERIFY(!b.log.plainText().contains(u"Stopping"));
}

void TestAlarmActions::connectionLoss()
{
    Bench b;
    ProjectSettings &s = b.project.settings;
    s.lostShowWindow = true;
    s.lostPlaySound = true;
    s.lostSoundFile = QStringLiteral("/nowhere/lost.wav");
    // The return mail setting is on, but the loss path must not send any mail.
    s.restoredSendMail = true;   // no mail on loss
    b.actions.RunConnectionActions(false);
    QStringList lines;
    for (const LogRuns &runs : b.log.entries())
        lines << runs[0].text;
    // The loss lines have no closing line break. The sound file is missing, so the connection
    // window is the only GUI call.
    QCOMPARE(lines, QStringList({WindowLine, SoundLine, " ERROR: THE SOUND FILE DOES NOT EXIST: /nowhere/lost.wav."}));
    QCOMPARE(b.surface.without("scroll"), QStringList({"connection window"}));
    const LogRuns &shown = b.surface.connectionEntries[0];
    // The window entry has two runs: a bold navy time stamp and a bold red warning.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("17/05/2008 03:04.05 PM "));
    QVERIFY(shown[0].bold);
    QCOMPARE(shown[0].color, LogColor::Navy);
    QVERIFY(shown[1].text.startsWith(u"Warning: this machine is not connected to the network at this moment."));
    QVERIFY(shown[1].text.endsWith(u"It is awaiting for an automatic reconnection.\r\n"));
    QCOMPARE(shown[1].color, LogColor::Red);
    QVERIFY(shown[1].bold);
    QVERIFY(b.mails.isEmpty());
}

void TestAlarmActions::connectionReturn()
{
    Bench b;
    ProjectSettings &s = b.project.settings;
    s.restoredShowWindow = true;
    s.restoredPlaySound = true;
    s.restoredSoundFile = b.wavA;
    s.restoredSoundOnce = false;
    s.restoredSendMail = true;
    s.restoredMailList = QStringLiteral("noc@example.org");
    b.actions.RunConnectionActions(true);
    QStringList lines;
    for (const LogRuns &runs : b.log.entries())
        lines << runs[0].text;
    // The return path writes window, sound and mail lines and then a closing line break. The
    // window text is green.
    QCOMPARE(lines, QStringList({WindowLine, SoundLine, MailLine, "\n"}));
    QCOMPARE(b.surface.without("scroll"),
             QStringList({"connection window", "stop", "play a.wav loop", "silence window"}));
    QCOMPARE(b.surface.connectionEntries[0][1].text,
             QStringLiteral("The NETWORK connection has been recovered. The program will continue with the analysis.\r\n"));
    QCOMPARE(b.surface.connectionEntries[0][1].color, LogColor::Green);
    QCOMPARE(b.mails.size(), 1);
    QCOMPARE(b.mails[0].second.subject, QStringLiteral("-Centinex- Connection recovered!"));
}

void TestAlarmActions::connectionReturnWithBlankServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("attempted");
    // In every row the log shows the mail line and the configuration error. Only a port that is
    // not a number prevents the mail from reaching the sender; a blank server or blank port is
    // still passed on.
    QTest::newRow("blank server") << "  " << "25" << true;
    QTest::newRow("blank port") << "mail.example.org" << "" << true;
    QTest::newRow("port not a number") << "mail.example.org" << "x" << false;
}

void TestAlarmActions::connectionReturnWithBlankServer()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(bool, attempted);
    Bench b;
    MailAccount account = b.actions.mailAccount();
    account.server = server;
    account.port = port;
    b.actions.setMailAccount(account);
    ProjectSettings &s = b.project.settings;
    s.restoredShowWindow = false;
    s.restoredSendMail = true;
    b.actions.RunConnectionActions(true);
    QStringList lines;
    for (const LogRuns &runs : b.log.entries())
        lines << runs[0].text;
    QCOMPARE(lines, QStringList({MailLine, AlarmActions::mailConfigurationError(), "\n"}));
    QCOMPARE(b.mails.size(), attempted ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestAlarmActions)
#include "tst_alarmactions.moc"
