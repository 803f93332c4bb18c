// The connection watchdog inside the test network: the client namespace's
// interface taken down pauses a running analysis with the red entry and the
// loss actions; brought up again it resumes it with the green entry and the
// return mail names this computer's address.
#include "engine/alarmactions.h"
#include "engine/connectionwatchdog.h"
#include "net/localhost.h"
#include "testnetwork.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>

using namespace TestNetwork;

namespace {

// Runs the `ip` tool with its output and errors merged, allowing up to 10 seconds. Returns true
// only if it exits normally with code 0 in that time. Whatever was read is stored in `output` even
// when the call fails.
bool run(const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"), args);
    const bool ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = p.readAll();
    return ok;
}

// The client's interface, taken down and always brought back with every route
// it had (taking a link down drops the routes through it).
class InterfaceDown
{
public:
    // Snapshots the IPv4 routing table while the link is still up, one trimmed non-empty line per
    // route. This is the only moment the routes are read, so `restore` can only put back what
    // existed at construction.
    explicit InterfaceDown(const QString &name) : m_name(name)
    {
        QByteArray routes;
        run({"-4", "route", "show"}, &routes);
        for (const QByteArray &line : routes.split('\n'))
            if (!line.trimmed().isEmpty())
                m_routes << QString::fromLatin1(line.trimmed());
    }
    // Restoring on destruction brings the interface back even when a failed QVERIFY leaves the
    // test early.
    ~InterfaceDown() { restore(); }
    bool down() { return run({"link", "set", m_name, "down"}); }
    bool restore()
    {
        // The link goes up before the routes are replayed, because a route through a link that is
        // down cannot be added.
        bool ok = run({"link", "set", m_name, "up"});
        for (const QString &route : std::as_const(m_routes))
            ok = run(QStringList{"route", "replace"} + route.split(u' ', Qt::SkipEmptyParts)) && ok;
        return ok;
    }
    // The test requires at least 3 saved routes.
    int routeCount() const { return int(m_routes.size()); }

private:
    QString m_name;
    QStringList m_routes;
};

QString clientInterface()
{
    // Returns the name of the first interface with an address entry whose text equals `Client`, or
    // an empty string if there is none.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &e : iface.addressEntries())
            if (e.ip().toString() == Client)
                return iface.name();
    return QString();
}

// Fake GUI that records calls as text. A connection window keeps only the first 20 characters of
// the entry's second run, e.g. "Warning: this machin". `value(1)` yields an empty run when the
// entry has fewer than two runs.
struct Surface : AlarmWindows, AlarmSoundPlayer {
    QStringList calls;
    void showAlarmWindow(const LogRuns &) override { calls << "alarm window"; }
    void showConnectionWindow(const LogRuns &entry) override { calls << "connection window: " + entry.value(1).text.left(20); }
    void showSilenceWindow() override { calls << "silence window"; }
    void scrollLogToEnd() override {}
    void play(const QString &file, bool once) override { calls << "play " + QFileInfo(file).fileName() + (once ? " once" : " loop"); }
    void stop() override { calls << "stop"; }
};

// Processes events in slices of up to 20 ms until the predicate holds or `ms` has elapsed. It
// checks once more after the deadline, so a change made in the last slice is still seen.
template <typename Pred>
bool waitFor(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (pred())
            return true;
    }
    return pred();
}

// The index of the first entry at or after `from` whose text contains `text`, or -1.
qsizetype entryIndex(const LiveLog &log, const QString &text, qsizetype from = 0)
{
    // The runs of each entry are joined before the search, so a text split across runs still
    // matches.
    for (qsizetype i = from; i < log.entries().size(); ++i) {
        QString all;
        for (const LogRun &r : log.entries()[i])
            all += r.text;
        if (all.contains(text))
            return i;
    }
    return -1;
}

} // namespace

class TestWatchdogNet : public QObject
{
    Q_OBJECT

private slots:
    void lossPausesAndReturnResumes();
};

// Starts an analysis, takes the client's link down and then restores it. Checks the engine state,
// LED signals, log entries, GUI calls and the composed mail at each step.
void TestWatchdogNet::lossPausesAndReturnResumes()
{
    const QString iface = clientInterface();
    QVERIFY2(!iface.isEmpty(), "the client's interface was not found");
    QVERIFY(localNetworkConnected());

    // Wiring: the engine writes to `log` and calls `actions` for conditions. `actions` send
    // windows and sounds to one Surface that records them.
    QTemporaryDir home;
    Project project;
    AnalysisEngine engine(project);
    engine.setPingStartDelay(0);
    LiveLog log;
    log.setProgramFolder(home.path());
    engine.setLiveLog(&log);
    AlarmActions actions(project, engine, log);
    Surface surface;
    actions.setWindows(&surface);
    actions.setSound(&surface);
    engine.setConditionActions(&actions);
    // An empty file is created so that the loss sound is an existing regular file and the test can
    // expect it to be played.
    QFile wav(home.filePath(QStringLiteral("lost.wav")));
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.close();
    project.settings.lostShowWindow = true;
    project.settings.lostPlaySound = true;
    project.settings.lostSoundFile = wav.fileName();
    project.settings.lostSoundOnce = false;
    project.settings.restoredShowWindow = true;
    project.settings.restoredSendMail = true;
    project.settings.restoredMailList = QStringLiteral("noc@example.org");
    MailAccount account;
    account.server = QStringLiteral("127.0.0.1");
    account.port = QStringLiteral("2525");
    account.fromAddress = QStringLiteral("monitor@example.org");
    actions.setMailAccount(account);
    QList<MailMessage> mails;   // composed, not sent
    // Messages are only collected in `mails`; nothing goes to the SMTP server.
    actions.setMailSender([&](const SmtpSettings &, const MailMessage &m) { mails << m; });

    // The first node created is node 0. The watchdog writes this computer's address into its
    // label, and the waits below check that label.
    project.createNode(40, 200);
    project.node(0)->addressLabel = NoAddressText;
    const int host = project.createNode(0, 0);
    project.node(host)->addressLabel = padAddress(Host1);
    project.node(host)->analysisState = StateAnswering;
    project.node(host)->timeout = 500;
    project.settings.analysisMode = 3;
    project.settings.analysisInterval = 400;

    ConnectionWatchdog watchdog(project, engine, log);
    watchdog.setAlarmActions(&actions);
    QList<bool> leds;
    // `leds` collects every LED change. It must stay empty until the loss, which shows the
    // watchdog emits no signal while the connection stays up.
    connect(&watchdog, &ConnectionWatchdog::connectionLedChanged, this, [&](bool on) { leds << on; });
    watchdog.start();
    // the probe shows this computer's address by the interface rule
    QVERIFY(waitFor([&] { return project.node(0)->addressLabel == padAddress(Client); }, 3000));

    QVERIFY(engine.start());
    QVERIFY(waitFor([&] { return project.node(host)->recordCount() >= 1; }, 5000));
    QCOMPARE(project.node(host)->lastStatusText, QStringLiteral("Answer received."));
    // The single entry expected here is the one written before the watchdog saw any change.
    QVERIFY(log.entries().size() == 1);   // no entry from the watchdog while nothing changes

    // Constructed only now, so the routes are captured while the link is still up.
    InterfaceDown link(iface);
    QVERIFY(link.routeCount() >= 3);
    QVERIFY(link.down());
    QVERIFY(waitFor([&] { return !watchdog.lastConnectionState(); }, 3000));
    // After the loss the engine is paused: it is marked disconnected, the cycle timer is stopped,
    // the resume flag is set and no pings are queued.
    QVERIFY(!engine.isNetworkConnected());
    QVERIFY(!engine.cycleTimer().isActive());
    QVERIFY(engine.resumeAfterReconnect());
    QVERIFY(engine.nodePingList().isEmpty());
    QCOMPARE(leds, QList<bool>{false});
    const qsizetype pause = entryIndex(log, QStringLiteral("Pause of the Network analysis"));
    const qsizetype warning = entryIndex(log, QStringLiteral("Warning: this machine is not connected to the network"));
    // The pause entry must come after entry 0 (the start), and the warning must come after the
    // pause.
    QVERIFY(pause > 0);
    QVERIFY(warning > pause);
    QCOMPARE(log.entries()[warning][1].color, LogColor::Red);
    QVERIFY(log.entries()[warning][1].bold);
    // The two action lines follow the warning as separate entries, window line first and then
    // sound line.
    QCOMPARE(log.entries()[warning + 1][0].text, QStringLiteral(" [Action: show an informative window]\n"));
    QCOMPARE(log.entries()[warning + 2][0].text, QStringLiteral(" [Action: Play a sound]\n"));
    // The connection window is shown before the sound starts. The sound is stopped, restarted in a
    // loop, and then offered in a silence window.
    QCOMPARE(surface.calls, QStringList({"connection window: Warning: this machin", "stop", "play lost.wav loop",
                                         "silence window"}));
    QVERIFY(waitFor([&] { return project.node(0)->addressLabel == NoAddressText; }, 3000));
    // a second tick without a change writes nothing
    const qsizetype afterLoss = log.entries().size();
    // The log must not grow while the link stays down.
    QTest::qWait(700);
    QCOMPARE(log.entries().size(), afterLoss);

    QVERIFY(link.restore());
    QVERIFY(waitFor([&] { return watchdog.lastConnectionState(); }, 3000));
    QCOMPARE(leds, QList<bool>({false, true}));
    // Searching from `warning` on skips the "Beginning" entry written by the first start.
    const qsizetype begin = entryIndex(log, QStringLiteral("Beginning of the Network analysis"), warning);
    const qsizetype back = entryIndex(log, QStringLiteral("The NETWORK connection has been recovered."), warning);
    QVERIFY(begin > warning);
    QVERIFY(back > begin);
    QCOMPARE(log.entries()[back][1].color, LogColor::Green);
    QVERIFY(log.entries()[back][1].bold);
    // The engine runs again and the resume flag is cleared.
    QVERIFY(engine.cycleTimer().isActive());
    QVERIFY(!engine.resumeAfterReconnect());
    QCOMPARE(surface.calls.last(), QStringLiteral("connection window: The NETWORK connecti"));
    // the return mail, composed in the tick that saw the return, names this computer's address
    QCOMPARE(mails.size(), 1);
    const QString body = mails[0].body.join(u'\n');
    // The mail body must end with " IP:" followed by the padded client address. On failure the
    // whole body is printed.
    QVERIFY2(body.endsWith(QStringLiteral(" IP:") + padAddress(Client)), qPrintable(body));
    QVERIFY(waitFor([&] { return project.node(0)->addressLabel == padAddress(Client); }, 3000));
    // the analysis goes on: the host answers again
    const int samples = project.node(host)->recordCount();
    QVERIFY(waitFor([&] { return project.node(host)->recordCount() > samples; }, 5000));
    QCOMPARE(project.node(host)->lastStatusText, QStringLiteral("Answer received."));
    // Pausing and waiting for in-flight pings to drain ensures no ping is outstanding when the
    // engine and log go out of scope.
    engine.pause();
    QVERIFY(waitFor([&] { return engine.pingsInFlight() == 0; }, 3000));
}

CENTINEX_NET_TEST_MAIN(TestWatchdogNet)
#include "tst_watchdognet.moc"
