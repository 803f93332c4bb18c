// The alarm, connection and silence windows, the silence panel, the sound
// player and the file opener, driven through the alarm actions.
#include "alarms/alarmgui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// One fixture per test. Members are built in declaration order, and each later member takes the
// earlier ones: the engine takes the project; the actions take the project, engine and log; the
// gui takes the actions, the engine and `main` as parent. Reordering them would hand over objects
// that are not yet constructed.
struct Bench {
    QTemporaryDir dir;
    Project project;
    AnalysisEngine engine{project};
    LiveLog log;
    AlarmActions actions{project, engine, log};
    QWidget main;
    AlarmGui gui{actions, engine, &main};
    // File names that the opener's replaced hooks were asked to start or open, so the tests can
    // check the choice without launching anything.
    QStringList started, opened;
    // Set by the constructor to the node every test raises alarms on.
    int id = -1;

    Bench()
    {
        log.setProgramFolder(dir.path());
        // The engine is wired to the log and the actions here, before any `raiseCondition` call,
        // which needs both.
        engine.setLiveLog(&log);
        engine.setConditionActions(&actions);
        // Both hooks only record the file name and return true, so the opener sees success and
        // nothing leaves the test.
        gui.fileOpener().startProgram = [this](const QString &p) { started << QFileInfo(p).fileName(); return true; };
        gui.fileOpener().openUrl = [this](const QUrl &u) { opened << u.fileName(); return true; };
        project.createNode(40, 200);
        // The node under test is the second one created; its id is whatever `createNode` returns,
        // never assumed.
        id = project.createNode(0, 0);
        Tico &n = *project.node(id);
        n.machineName = QStringLiteral("ROUTER1");
        n.addressLabel = QStringLiteral("010.000.000.001");
        n.analysisState = StateAnswering;
        // Every cell starts at -1, so no alarm kind is on until `raise` sets the chosen cells to
        // 1.
        for (auto &row : n.alarmMatrix)
            row.fill(-1);
    }
    // Writes the same small shell script into the temporary folder and returns its full path. Only
    // `executable` differs: it adds the owner's execute bit, which is what `executeOpensByKind`
    // varies.
    QString file(const char *name, bool executable = false)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return f.fileName();
    }
    // Turns on row k and the given columns, then raises condition k on the node. For example,
    // `raise(1, {AlarmWindow})` sets `alarmMatrix[1][AlarmEnabled]` and
    // `alarmMatrix[1][AlarmWindow]` to 1. The cells stay set, so a later bare `raiseCondition`
    // repeats the same actions.
    void raise(int k, std::initializer_list<int> columns)
    {
        Tico &n = *project.node(id);
        n.alarmMatrix[size_t(k)][AlarmEnabled] = 1;
        for (int c : columns)
            n.alarmMatrix[size_t(k)][size_t(c)] = 1;
        engine.raiseCondition(id, k);
    }
};

// Saves a picture only when the environment variable read here names a folder, as
// `<folder>/<name>.png`; when it is unset, nothing is written.
void savePicture(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("CENTINEX_PICTURES");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace

class TestAlarmWindows : public QObject
{
    Q_OBJECT

private slots:
    void alarmWindowCollectsErrors();
    void clearListAsksFirst_data();
    void clearListAsksFirst();
    void alarmWindowPauseAndStop();
    void connectionWindowClosesOnlyByItsButton();
    void silenceWindowFlashesAndStopsTheSound();
    void silencePanelStopsTheAlarm();
    void twoLoopingSoundsOneSilenceWindow();
    void soundPlayerPlaysOneAtATime();
    void executeOpensByKind_data();
    void executeOpensByKind();
    void executableRunsDetached();
};

void TestAlarmWindows::alarmWindowCollectsErrors()
{
    Bench b;
    // The window exists before any alarm but stays hidden until a condition with the window column
    // set is raised.
    TVentanaDeErrores *w = b.gui.alarmWindow();
    QVERIFY(!w->isVisible());
    b.raise(1, {AlarmWindow});
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(w->windowTitle(), QStringLiteral("Window alarm"));
    // Conditions 1 and 3 each add one line, so two lines are expected, in raising order.
    b.raise(3, {AlarmWindow});
    const QStringList lines = w->plainText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].contains(u"Error: The machine ROUTER1  (010.000.000.001) has exceeded the maximum response time"));
    QVERIFY(lines[1].contains(u"Error: Impossible to find the host ROUTER1"));
    // styles: the time stamp bold navy, the machine name bold black, the detail plain
    QTextCursor c(w->list()->document());
    // `charFormat()` describes the character before the cursor, so position 2 samples the second
    // character of the leading time stamp. Likewise, `indexOf + 2` lands inside the name and
    // inside the detail text.
    c.setPosition(2);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(c.charFormat().foreground().color(), QColor(0, 0, 0x80));
    c.setPosition(int(lines[0].indexOf(u"ROUTER1")) + 2);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    c.setPosition(int(lines[0].indexOf(u"has exceeded")) + 2);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
    savePicture(w, QStringLiteral("alarm-window"));
}

void TestAlarmWindows::clearListAsksFirst_data()
{
    QTest::addColumn<bool>("ok");
    // Each row runs `clearListAsksFirst` once with its `ok` value.
    QTest::newRow("OK empties") << true;
    QTest::newRow("Cancel keeps") << false;
}

void TestAlarmWindows::clearListAsksFirst()
{
    QFETCH(bool, ok);
    Bench b;
    b.raise(1, {AlarmWindow});
    TVentanaDeErrores *w = b.gui.alarmWindow();
    int asked = 0;
    // Replaces the question with a counter, so no dialog blocks the test. The list should be
    // cleared exactly when the answer is true.
    w->confirmClear = [&] { ++asked; return ok; };
    QTest::mouseClick(w->clearButton(), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(w->plainText().isEmpty(), ok);
    QCOMPARE(TVentanaDeErrores::clearQuestion(),
             QStringLiteral("Attention, all the error informationwill be deleted.\nOnce eliminated, you won't be able to "
                            "recover it.\n\nDo you really want to erase the list?"));
}

void TestAlarmWindows::alarmWindowPauseAndStop()
{
    Bench b;
    // The analysis must be running first; otherwise the cycle timer would already be inactive and
    // the pause check would prove nothing.
    QVERIFY(b.engine.start());
    TVentanaDeErrores *w = b.gui.alarmWindow();
    QTest::mouseClick(w->pauseButton(), Qt::LeftButton);
    QVERIFY(!b.engine.cycleTimer().isActive());
    QVERIFY(b.log.plainText().contains(u"Pause of the Network analysis"));
    QVERIFY(!b.engine.isAnalysisStopped());
    QTest::mouseClick(w->stopButton(), Qt::LeftButton);
    QVERIFY(b.engine.isAnalysisStopped());
    QVERIFY(!b.engine.stopEnabled());
    // Stop is expected to act at once: the engine reports stopped and stop disabled, and no
    // "Stopping" entry appears in the log.
    QVERIFY(!b.log.plainText().contains(u"Stopping"));   // no question, no entry
}

void TestAlarmWindows::connectionWindowClosesOnlyByItsButton()
{
    Bench b;
    // The window appears only because `lostShowWindow` is set before the lost-connection actions
    // run.
    b.project.settings.lostShowWindow = true;
    b.actions.RunConnectionActions(false);
    TVentanaDeErroresGenerales *w = b.gui.connectionWindow();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Centinex"));
    QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowContextHelpButtonHint);
    QVERIFY(w->plainText().contains(u"Warning: this machine is not connected to the network at this moment."));
    savePicture(w, QStringLiteral("connection-window"));
    // Neither `close()` nor Escape may hide it; only its own button closes it, and that button
    // also empties the text.
    w->close();
    QVERIFY(w->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    // The restored-connection actions add a second line to the same window.
    b.project.settings.restoredShowWindow = true;
    b.actions.RunConnectionActions(true);
    QCOMPARE(w->plainText().split(u'\n', Qt::SkipEmptyParts).size(), 2);
    QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(w->plainText().isEmpty());
    QCOMPARE(w->closeButton()->text(), QStringLiteral("Cerrar y limpiar"));
}

void TestAlarmWindows::silenceWindowFlashesAndStopsTheSound()
{
    Bench b;
    Tico &n = *b.project.node(b.id);
    n.soundFile[1] = b.file("alarm.wav");
    // `soundOnce` 0 asks for a looping sound, which the looping check below expects.
    n.soundOnce[1] = 0;
    b.main.show();
    TSilenciar *s = b.gui.silenceWindow();
    SilencePanel *panel = b.gui.silencePanel();
    QVERIFY(!panel->isVisible());
    b.raise(1, {AlarmSound});
    QVERIFY(s->isVisible());
    QVERIFY(panel->isVisible());
    QVERIFY(s->flashTimer().isActive());
    QCOMPARE(s->flashTimer().interval(), 300);
    QVERIFY(b.gui.sound().active());
    QVERIFY(b.gui.sound().looping());
    QCOMPARE(QFileInfo(b.gui.sound().currentFile()).fileName(), QStringLiteral("alarm.wav"));
    QCOMPARE(s->windowTitle(), QStringLiteral("- Centinex -   Stop alarm"));
    // red, yellow, red: in front on each red; the panel follows
    QList<QColor> colours;
    for (int i = 0; i < 3; ++i) {
        // The timer slot is called directly instead of waiting for the 300 ms ticks. Three calls
        // give red, yellow, red, and the window comes to the front on each red, hence a count of
        // 2.
        s->Timer1Timer();
        colours << s->flashColor();
        QCOMPARE(panel->flashColor(), s->flashColor());
    }
    QCOMPARE(colours, QList<QColor>({Qt::red, Qt::yellow, Qt::red}));
    QCOMPARE(s->raisedOnRed(), 2);
    savePicture(s, QStringLiteral("silence-window"));
    savePicture(panel, QStringLiteral("silence-panel"));
    QVERIFY(s->stopButton()->font().bold());
    // One click on the stop button must hide the window and the panel, halt the flashing and stop
    // the sound.
    QTest::mouseClick(s->stopButton(), Qt::LeftButton);
    QVERIFY(!s->isVisible());
    QVERIFY(!panel->isVisible());
    QVERIFY(!s->flashTimer().isActive());
    QVERIFY(!b.gui.sound().active());
}

void TestAlarmWindows::silencePanelStopsTheAlarm()
{
    Bench b;
    Tico &n = *b.project.node(b.id);
    n.soundFile[2] = b.file("alarm.wav");
    b.main.show();
    b.raise(2, {AlarmSound});
    QVERIFY(b.gui.sound().active());
    QTest::mouseClick(b.gui.silencePanel()->stopButton(), Qt::LeftButton);
    QVERIFY(!b.gui.sound().active());
    QVERIFY(!b.gui.silenceWindow()->isVisible());
    QVERIFY(!b.gui.silencePanel()->isVisible());
    // closing the window by its title bar also stops the sound
    b.engine.raiseCondition(b.id, 2);
    QVERIFY(b.gui.sound().active());
    b.gui.silenceWindow()->close();
    QVERIFY(!b.gui.sound().active());
}

void TestAlarmWindows::twoLoopingSoundsOneSilenceWindow()
{
    Bench b;
    Tico &n = *b.project.node(b.id);
    n.soundFile[1] = b.file("first.wav");
    n.soundFile[2] = b.file("second.wav");
    n.soundOnce = {0, 0, 0, 0, 0, 0, 0, 0};
    // Counted before raising, so the comparison shows that neither alarm added a top-level window.
    const int before = int(QApplication::topLevelWidgets().size());
    b.raise(1, {AlarmSound});
    b.raise(2, {AlarmSound});
    // The second looping sound replaces the first as the current file, yet only one silence window
    // is visible.
    QCOMPARE(QFileInfo(b.gui.sound().currentFile()).fileName(), QStringLiteral("second.wav"));
    int silenceWindows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        silenceWindows += (qobject_cast<TSilenciar *>(w) && w->isVisible()) ? 1 : 0;
    QCOMPARE(silenceWindows, 1);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), before);
}

void TestAlarmWindows::soundPlayerPlaysOneAtATime()
{
    QTemporaryDir dir;
    // a real WAV: 0.1 s of silence, 8 kHz mono 8 bit
    QByteArray wav("RIFF");
    const quint32 samples = 800;
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // RIFF size is 36 + 800 = 836. The fields are PCM format 1, one channel, 8000 Hz, 8000 bytes
    // per second (8000 × 1 channel × 1 byte), block align 1, 8 bits, then 800 data bytes of 0x80,
    // the 8-bit midpoint. 800 samples at 8000 Hz last 0.1 s.
    wav += le32(36 + samples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8)
        + "data" + le32(samples) + QByteArray(samples, char(0x80));
    QFile f(dir.filePath(QStringLiteral("beep.wav")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(wav);
    f.close();
    QtAlarmSound sound;
    // `play` with true means once: not looping, loop count 1.
    sound.play(f.fileName(), true);
    QVERIFY(sound.active());
    QVERIFY(!sound.looping());
    if (sound.hasAudioOutput()) {
        QCOMPARE(sound.effect().loopCount(), 1);
        QCOMPARE(sound.effect().source(), QUrl::fromLocalFile(f.fileName()));
    } else {
        // With no audio device the effect is never given a source, and `active()` still reports
        // the request.
        QVERIFY(sound.effect().source().isEmpty());   // no device: nothing is played, nothing fails
    }
    // Playing again with false switches the same player to an infinite loop.
    sound.play(f.fileName(), false);
    QVERIFY(sound.looping());
    if (sound.hasAudioOutput())
        QCOMPARE(sound.effect().loopCount(), int(QSoundEffect::Infinite));
    // `stop()` must clear both the player's own flag and the effect's playing state.
    sound.stop();
    QVERIFY(!sound.active());
    QVERIFY(!sound.effect().isPlaying());
}

void TestAlarmWindows::executeOpensByKind_data()
{
    QTest::addColumn<bool>("executable");
    QTest::newRow("program is started") << true;
    QTest::newRow("document is opened") << false;
}

void TestAlarmWindows::executeOpensByKind()
{
    QFETCH(bool, executable);
    Bench b;
    b.project.node(b.id)->execFile[4] = b.file("target.sh", executable);
    // Row 4 with the execute column makes the alarm hand `execFile[4]` to the file opener.
    b.raise(4, {AlarmExecute});
    // An executable file goes to `startProgram` and anything else to `openUrl`; exactly one of the
    // two lists gets the name.
    QCOMPARE(b.started, executable ? QStringList{"target.sh"} : QStringList{});
    QCOMPARE(b.opened, executable ? QStringList{} : QStringList{"target.sh"});
}

void TestAlarmWindows::executableRunsDetached()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    QFile script(dir.filePath(QStringLiteral("alarm.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes its argument count into the marker file, so the marker shows both that it
    // ran and how it was called.
    script.write("#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    DesktopFileOpener opener;
    // `openUrl` reports failure, so the marker can only come from starting the script as a
    // program.
    opener.openUrl = [](const QUrl &) { return false; };
    opener.open(script.fileName());
    // The program runs apart from the test, so the check polls for up to 10 s. The size test waits
    // for the `echo` output, not just for the file to exist.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && QFileInfo(marker).size() > 0, 10000);
    QFile m(marker);
    QVERIFY(m.open(QIODevice::ReadOnly));
    QCOMPARE(m.readAll().trimmed(), QByteArray("0"));   // started without arguments
}

QTEST_MAIN(TestAlarmWindows)
#include "tst_alarmwindows.moc"
