// Start-up and shutdown of the real main window in a fresh program folder.
#include "tst_shell_support.h"

#include "engine/mailer.h"
#include "model/projectfile.h"
#include "shell/splashwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTextEdit>

// Each slot makes a fresh temporary program folder and starts a real MainWindow in it, with
// scripted prompts and a fake computer. It then checks what start-up shows and what closing writes
// to the settings file. Each _data slot feeds its rows to the slot of the same name.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstStartInEmptyHome();
    void secondInstanceRefused();
    void windowState_data();
    void windowState();
    void settingsWrittenAndReadBack();
    void settingsKeepEveryCharacter();
    void localMachine_data();
    void localMachine();
    void lastProject_data();
    void lastProject();
    void analysisStartsAfterLoad();
    void unsavedClose_data();
    void unsavedClose();
    void closeWhileAnalysing();
    void trayMenu();

private:
    static QString writeLoopbackProject(const QString &path, int machines);
};

QString TestStartup::writeLoopbackProject(const QString &path, int machines)
{
    Project p;
    p.localNodeIndex = p.createNode(40, 200);
    for (int i = 0; i < machines; ++i) {
        // Machines sit on one row at y=100, 80 apart: with 3 machines they are at x=100, 180 and
        // 260, above the local node at (40, 200).
        const int id = p.createNode(100 + 80 * i, 100);
        p.node(id)->addressLabel = padAddress(QStringLiteral("127.0.0.%1").arg(i + 2));
        p.node(id)->nameLabel = QStringLiteral("loop%1").arg(i + 2);
        // Every machine hangs under the local node, so 3 machines give 4 live icons, as
        // lastProject expects.
        p.attachChild(p.localNodeIndex, id);
    }
    ProjectWriter writer;
    if (!writer.writeFile(p, path))
        qWarning() << writer.errorString();
    return path;
}

void TestStartup::firstStartInEmptyHome()
{
    QTemporaryDir tmp;
    const QString home = tmp.path() + QStringLiteral("/home");   // not even the folder exists
    // Declared before the window so they are destroyed after it; the window's questions and opened
    // pages are read back from them.
    ScriptedPrompts prompts;
    FakeComputer computer;

    // Held by pointer so the window can be destroyed in mid-test, before the same folder is
    // started again.
    auto window = std::make_unique<MainWindow>(home);
    MainWindow &w = *window;
    // Set before startUp so no start-up work uses the engine's own ping function.
    w.engine().setPingFunction(&noPing);
    QVERIFY(w.startUp());
    QVERIFY(w.splash()->isVisible());
    QCOMPARE(w.splash()->startUpText(), QStringLiteral("Initializing application..."));
    QVERIFY(QFileInfo(home + "/LOGs").isDir());
    QVERIFY(!QFileInfo::exists(home + "/proyectos"));   // made by the save dialogs
    // The spy must exist before showAsStored, or the signal could fire before anyone listens; wait
    // runs the event loop for up to 5000 ms.
    QSignalSpy finished(&w, &MainWindow::startUpFinished);
    w.showAsStored();
    QVERIFY(finished.wait(5000));
    QVERIFY(!w.splash()->isVisible());
    // With no WindowState stored the window opens maximized, and close then writes "2".
    QVERIFY(w.isMaximized());

    // The help page opens once, from the program's folder, and it is a real page.
    QCOMPARE(computer.opened.size(), 1);
    QCOMPARE(computer.opened.first(), QUrl::fromLocalFile(home + "/help/index.html"));
    // The help file did not exist before start-up, since even the folder was missing, so start-up
    // must have put it there.
    QFile help(home + "/help/index.html");
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QByteArray page = help.readAll();
    QVERIFY(page.contains("<title>Centinex help</title>"));
    QVERIFY(page.contains("Save project"));

    QCOMPARE(w.windowTitle(), QStringLiteral("- Centinex -  <Untitled project>"));
    QVERIFY(w.paletteArea()->isVisible());
    QVERIFY(w.logPane()->isVisible());
    QVERIFY(w.project().settings.projectFile.isEmpty());
    // One live icon: only the local node of the untitled project.
    QCOMPARE(w.project().icos.liveCount(), 1);
    // The live log keeps CR LF line ends; the log view is only checked to hold the same line.
    QVERIFY(w.liveLog().plainText().endsWith(QStringLiteral("Centinex initialization. .\r\n")));
    QVERIFY(w.logView()->toPlainText().contains(QStringLiteral("Centinex initialization. .")));
    QVERIFY(QFileInfo::exists(w.liveLog().dailyLogPath()));
    // An unmodified project leaves the Guardarproyecto1 action disabled.
    QVERIFY(!w.action("Guardarproyecto1")->isEnabled());
    QCOMPARE(prompts.asked.size(), 0);

    // Nothing is unsaved and no analysis runs, so close goes through without a question and writes
    // the settings.
    QVERIFY(w.close());
    const auto ini = readIni(home);
    QCOMPARE(ini.value("Form1/mostrarayuda"), QStringLiteral("0"));
    QCOMPARE(ini.value("Form1/UltimoProyectoAbierto"), QString());
    // "2" is the maximized state, as the windowState rows show.
    QCOMPARE(ini.value("Form1/WindowState"), QStringLiteral("2"));
    // The file holds the mail account: only its owner reads it.
    QCOMPARE(QFileInfo(home + "/Centinex.ini").permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFileDevice::Permissions());
    // Only presence is checked: close writes every one of these keys, even those it never read.
    for (const char *key : {"Form1/Top", "Form1/Left", "Panel7/Height", "Panel6/Height", "Old/Panel7OldH",
                            "Old/Panel6OldH", "PaletadecomponentesdeRed1/Checked", "LOGentiemporeal1/Checked",
                            "rboldeNodos1/Checked", "Edit13/Text", "Form1/AbrirUltimoProyecto",
                            "Form1/IniciarAnalisisAlCargar", "Form1/IniciarAplicacionConWindows",
                            "Form1/CorreoConfigurado", "Form1/FromName", "Form1/FromMail", "Form1/PuertoMail",
                            "Form1/Server", "Form1/Usuario", "Form1/autenticar"})
        QVERIFY2(ini.contains(QString::fromLatin1(key)), key);
    // the password lives in the keyring: P is written only when the user agreed to it
    QVERIFY(!ini.contains(QStringLiteral("Form1/P")));

    // The next start opens nothing and no help page.
    window.reset();
    // Cleared so the count below covers only the second start.
    computer.opened.clear();
    // The first window was destroyed just before; a running window on the same folder makes
    // another start fail, as secondInstanceRefused shows.
    auto again = startWindow(home);
    QVERIFY(again->isStartUpFinished());
    QCOMPARE(computer.opened.size(), 0);
    QVERIFY(again->project().settings.projectFile.isEmpty());
    again->close();
}

void TestStartup::secondInstanceRefused()
{
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    // mostrarayuda "0" keeps the help page from opening, so the fake computer sees no page.
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}});

    auto first = startWindow(tmp.path());
    bool ok = true;
    // The same folder is taken by `first`, so startUp fails, shows one message and never shows the
    // splash.
    MainWindow second(tmp.path());
    QVERIFY(!second.startUp());
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Centinex is already running.")});
    QVERIFY(!second.splash()->isVisible());

    // Another program folder is another program.
    QTemporaryDir other;
    writeIni(other.path(), {{"Form1/mostrarayuda", "0"}});
    // `ok` receives whether the start succeeded.
    auto third = startWindow(other.path(), &ok);
    QVERIFY(ok);
    third->close();

    // Once the first has ended, the folder is free again.
    first->close();
    first.reset();
    auto fourth = startWindow(tmp.path(), &ok);
    QVERIFY(ok);
    fourth->close();
    // Across the whole test only the refusal of the second window was asked.
    QCOMPARE(prompts.asked.size(), 1);
}

void TestStartup::windowState_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QString>("written");
    QTest::newRow("normal") << "0" << false << "0";
    // A stored "1" is not restored as minimized: the window opens maximized and "2" is written
    // back on close.
    QTest::newRow("minimized starts maximized") << "1" << true << "2";
    QTest::newRow("maximized") << "2" << true << "2";
}

void TestStartup::windowState()
{
    QFETCH(QString, stored);
    QFETCH(bool, maximized);
    QFETCH(QString, written);
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", stored}});
    auto w = startWindow(tmp.path());
    // Every row must give a visible, non-minimized window.
    QVERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
    QCOMPARE(w->isMaximized(), maximized);
    w->close();
    QCOMPARE(readIni(tmp.path()).value("Form1/WindowState"), written);
}

void TestStartup::settingsWrittenAndReadBack()
{
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    // All three panes are stored as hidden, and Old/Panel7OldH carries a height that must survive
    // untouched.
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"},
                          {"Form1/WindowState", "0"},
                          {"PaletadecomponentesdeRed1/Checked", "0"},
                          {"LOGentiemporeal1/Checked", "0"},
                          {"rboldeNodos1/Checked", "0"},
                          {"Edit13/Text", "127.0.0.9"},
                          {"Old/Panel7OldH", "150"},
                          {"Form1/AbrirUltimoProyecto", "0"},
                          {"Form1/IniciarAnalisisAlCargar", "5"},   // any non-zero number is true
                          {"Form1/CorreoConfigurado", "0"},
                          {"Form1/FromName", "Centinex alarms"},
                          {"Form1/FromMail", "alarms@example.org"},
                          {"Form1/PuertoMail", "587"},
                          {"Form1/Server", "mail.example.org"},
                          {"Form1/Usuario", "admin"},
                          {"Form1/P", "scrambled"},
                          {"Form1/autenticar", "1"}});
    auto w = startWindow(tmp.path());
    // Checked keys of "0" keep the palette area and log pane hidden at start.
    QVERIFY(!w->paletteArea()->isVisible());
    QVERIFY(!w->logPane()->isVisible());
    QVERIFY(!w->action("PaletadecomponentesdeRed1")->isChecked());
    QVERIFY(!w->action("LOGentiemporeal1")->isChecked());
    // The stored "5" is read as true.
    QVERIFY(w->programSettings().startAnalysisOnLoad);
    QCOMPARE(w->programSettings().mailServer, QStringLiteral("mail.example.org"));

    // The user brings the palette back; the log pane stays hidden.
    w->action("PaletadecomponentesdeRed1")->trigger();
    QVERIFY(w->paletteArea()->isVisible());
    QVERIFY(w->close());

    const auto ini = readIni(tmp.path());
    QCOMPARE(ini.value("PaletadecomponentesdeRed1/Checked"), QStringLiteral("1"));
    QCOMPARE(ini.value("LOGentiemporeal1/Checked"), QStringLiteral("0"));
    QCOMPARE(ini.value("rboldeNodos1/Checked"), QStringLiteral("0"));
    QCOMPARE(ini.value("Edit13/Text"), QStringLiteral("127.0.0.9"));
    QCOMPARE(ini.value("Old/Panel7OldH"), QStringLiteral("150"));
    QCOMPARE(ini.value("Form1/AbrirUltimoProyecto"), QStringLiteral("0"));
    // True is written back as "1", whatever non-zero number was read: "5" becomes "1".
    QCOMPARE(ini.value("Form1/IniciarAnalisisAlCargar"), QStringLiteral("1"));
    QCOMPARE(ini.value("Form1/CorreoConfigurado"), QStringLiteral("0"));
    QCOMPARE(ini.value("Form1/FromName"), QStringLiteral("Centinex alarms"));
    QCOMPARE(ini.value("Form1/FromMail"), QStringLiteral("alarms@example.org"));
    QCOMPARE(ini.value("Form1/PuertoMail"), QStringLiteral("587"));
    QCOMPARE(ini.value("Form1/Server"), QStringLiteral("mail.example.org"));
    QCOMPARE(ini.value("Form1/Usuario"), QStringLiteral("admin"));
    // no keyring answers (the bus does not exist): P stays where it is
    QCOMPARE(ini.value("Form1/P"), QStringLiteral("scrambled"));
    QCOMPARE(ini.value("Form1/autenticar"), QStringLiteral("1"));
    // A normal window writes "0".
    QCOMPARE(ini.value("Form1/WindowState"), QStringLiteral("0"));

    // The next start reads what the close wrote.
    w.reset();
    auto next = startWindow(tmp.path());
    QVERIFY(next->paletteArea()->isVisible());
    QVERIFY(!next->logPane()->isVisible());
    QVERIFY(!next->isMaximized());
    next->close();
}

// Every text the program keeps in the settings file comes back exactly, whatever
// it holds, and a file written by hand reads as it looks.
void TestStartup::settingsKeepEveryCharacter()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(ProgramSettings::fileName());
    // Eight values that carry the characters settings files tend to treat specially, plus an empty
    // one.
    const QStringList values{QStringLiteral("Oficina, planta 2"), QStringLiteral("red;1"),
                             QStringLiteral("\"quoted\""), QStringLiteral("C:\\a\\b"),
                             QStringLiteral(" blank around "), QString::fromUtf8("Peña €"),
                             QStringLiteral("a=b #c"), QString()};
    // Each round shifts the values by one, so over the 8 rounds every field holds every value
    // once.
    for (qsizetype shift = 0; shift < values.size(); ++shift) {
        // Picks values cyclically: with shift 1, v(0) is "red;1" and v(7) wraps to "Oficina,
        // planta 2".
        auto v = [&](qsizetype i) { return values[(i + shift) % values.size()]; };
        ProgramSettings out;
        out.lastProject = v(0);
        out.traceRouteTarget = v(1);
        out.mailFromName = v(2);
        out.mailFromAddress = v(3);
        out.mailPort = v(4);
        out.mailServer = v(5);
        out.mailUser = v(6);
        out.storedPassword = v(7);   // never written by the settings: the password store owns P
        // Joined values test two special texts in one field: in round 0 this is "Oficina, planta
        // 2red;1".
        out.mailCaFile = v(0) + v(1);
        out.makerPage = v(2) + v(3);
        QVERIFY(out.save(path));
        ProgramSettings in;
        in.load(path);
        QCOMPARE(in.lastProject, out.lastProject);
        QCOMPARE(in.traceRouteTarget, out.traceRouteTarget);
        QCOMPARE(in.mailFromName, out.mailFromName);
        QCOMPARE(in.mailFromAddress, out.mailFromAddress);
        QCOMPARE(in.mailPort, out.mailPort);
        QCOMPARE(in.mailServer, out.mailServer);
        QCOMPARE(in.mailUser, out.mailUser);
        // The password field always reads back empty, whatever was set, because save leaves it
        // out.
        QCOMPARE(in.storedPassword, QString());
        QCOMPARE(in.mailCaFile, out.mailCaFile);
        QCOMPARE(in.makerPage, out.makerPage);
    }

    // by hand, in Windows-1252 with CR LF, with a comment and a key of another tool
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A hand-made file: a comment line, a section header, an unquoted FromName holding a
    // semicolon, quotes and a comma, a Server with blanks around it, a number, and a key OtherTool
    // that the program does not use.
    f.write("; my settings\r\n[Form1]\r\nFromName=Alarmas; sede \"Norte\", Espa\xF1" "a\r\n"
            "Server=  mail.example.org  \r\nUsuario=dom\\admin\r\nTop=7\r\nOtherTool=x,y\r\n"
            "P=Ab1cD\xF2xY2zQ,Kk9Lm\r\n");
    f.close();
    ProgramSettings hand;
    hand.load(path);
    // The whole rest of the line is the value, semicolon, quotes and comma included.
    QCOMPARE(hand.mailFromName, QString::fromUtf8("Alarmas; sede \"Norte\", España"));
    // Blanks around a value are dropped on read.
    QCOMPARE(hand.mailServer, QStringLiteral("mail.example.org"));
    // A backslash is kept as it is, not read as an escape.
    QCOMPARE(hand.mailUser, QStringLiteral("dom\\admin"));
    QCOMPARE(hand.top, 7);
    // an older version's scrambled password, read raw: "ñ" and "+" shifted by one
    QCOMPARE(unscramblePassword(hand.storedPassword), QString::fromUtf8("ñ+"));
    // Changing the field has no effect on the file, since save never writes the password.
    hand.storedPassword = QStringLiteral("changed");
    QVERIFY(hand.save(path));
    // The same QFile, closed after writing, is reopened to read what save produced.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    // Lines save does not change come back byte for byte, still with Windows-1252 text and CR LF.
    QVERIFY(written.startsWith("; my settings\r\n[Form1]\r\nFromName=Alarmas; sede \"Norte\", Espa\xF1" "a\r\n"));
    QVERIFY(written.contains("\r\nOtherTool=x,y\r\n"));
    // The value read was trimmed, yet the line stays as it was because its value did not change.
    QVERIFY(written.contains("\r\nServer=  mail.example.org  \r\n"));   // unchanged: as it was
    QVERIFY(written.contains("\r\nP=Ab1cD\xF2xY2zQ,Kk9Lm\r\n"));   // the store's alone: left byte for byte
}

void TestStartup::localMachine_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("shownAddress");
    QTest::addColumn<QString>("shownMac");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<bool>("connected");
    QTest::newRow("known maker") << "192.0.2.10" << "00:1a:2b:00:00:01" << "192.000.002.010" << "00:1a:2b:00:00:01"
                                 << "Ayecom Technology Co., Ltd." << true;
    // A prefix absent from the list gives "Manufacturer: ---".
    QTest::newRow("unknown maker") << "192.0.2.10" << "02:00:00:00:00:01" << "192.000.002.010" << "02:00:00:00:00:01"
                                   << "Manufacturer: ---" << true;
    // No MAC still counts as connected, because the address is usable; only the MAC and maker
    // texts change.
    QTest::newRow("no MAC") << "192.0.2.10" << "No MAC." << "192.000.002.010" << "Not available."
                            << "No Manufacturer." << true;
    // A loopback-only address counts as no network: dashes for the address, and the given MAC is
    // hidden too.
    QTest::newRow("loopback only") << "127.0.1.1" << "00:1A:2B:00:00:01" << "---.---.---.---" << "Not available."
                                   << "No Manufacturer." << false;
    QTest::newRow("no address") << "" << "00:1A:2B:00:00:01" << "---.---.---.---" << "Not available."
                                << "No Manufacturer." << false;
}

void TestStartup::localMachine()
{
    QFETCH(QString, address);
    QFETCH(QString, mac);
    QFETCH(QString, shownAddress);
    QFETCH(QString, shownMac);
    QFETCH(QString, manufacturer);
    QFETCH(bool, connected);
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    // Set before the window starts, because start-up reads this computer's identity.
    computer.identity.address = address;
    computer.mac = mac;
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}});
    QDir().mkpath(tmp.path() + "/data/sdat");
    // Start-up looks makers up in data/sdat/lm.pxs under the program folder.
    QVERIFY(QFile::copy(QStringLiteral(CENTINEX_FIXTURES "/manufacturers.pxs"), tmp.path() + "/data/sdat/lm.pxs"));

    auto w = startWindow(tmp.path());
    const Tico *local = w->project().localNode();
    // In a fresh project the local machine is node 0, of type 0.
    QCOMPARE(w->project().localNodeIndex, 0);
    QCOMPARE(local->nodeType, 0);
    // Name and DNS name both come from the fake computer.
    QCOMPARE(local->nameLabel, QStringLiteral("centinex-test"));
    QCOMPARE(local->dnsName, QStringLiteral("centinex-test"));
    QCOMPARE(local->addressLabel, shownAddress);
    QCOMPARE(local->macAddress, shownMac);
    QCOMPARE(local->manufacturer, manufacturer);
    // The node's state, the window, the engine and the LED's "lit" property must all agree on the
    // connection.
    QCOMPARE(local->analysisState, connected ? 1 : 0);
    QCOMPARE(w->isNetworkConnected(), connected);
    QCOMPARE(w->engine().isNetworkConnected(), connected);
    QCOMPARE(w->connectionLed()->property("lit").toBool(), connected);
    w->close();
}

void TestStartup::lastProject_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    QTest::newRow("present") << "office.pry" << true;
    QTest::newRow("moved away") << "office.pry" << false;
    // the settings file holds the path as it is, whatever characters it has
    QTest::newRow("comma") << "Oficina, planta 2.pry" << true;
    QTest::newRow("semicolon") << "red;1.pry" << true;
    QTest::newRow("quotes and backslash") << "\"sede\" \\ 2.pry" << true;
    QTest::newRow("non-ASCII") << QString::fromUtf8("Peña ñandú.pry") << true;
    QTest::newRow("comma, moved away") << "Oficina, planta 2.pry" << false;
}

void TestStartup::lastProject()
{
    QFETCH(QString, name);
    QFETCH(bool, present);
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    // Three machines, so a loaded project shows 4 live icons.
    const QString path = writeLoopbackProject(tmp.path() + u'/' + name, 3);
    QVERIFY(QFile::exists(path));
    if (!present)
        QFile::remove(path);
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}, {"Form1/UltimoProyectoAbierto", path}});

    auto w = startWindow(tmp.path());
    const QString log = w->liveLog().plainText();
    // The start line names the last project's file, not its path, found or not: "office.pry" gives
    // "Centinex initialization. office.pry.\r\n"; with no project the name is empty, as in the
    // first-start test.
    QVERIFY(log.contains(QStringLiteral("Centinex initialization. ") + name + QStringLiteral(".\r\n")));
    if (present) {
        QCOMPARE(w->project().settings.projectFile, path);
        QCOMPARE(w->windowTitle(), QStringLiteral("- Centinex -  ") + path);
        QCOMPARE(w->project().icos.liveCount(), 4);
        // The start line comes before the project-opened line.
        QVERIFY(log.indexOf(QStringLiteral("Centinex initialization. ") + name + u'.')
                < log.indexOf(QStringLiteral("Project opened: ") + name + QStringLiteral(".\r\n")));
        // The loaded path becomes the first recent project.
        QCOMPARE(w->recentProjects().paths().value(0), path);
        // The local machine shows this computer, not what the file says.
        QCOMPARE(w->project().localNode()->nameLabel, QStringLiteral("centinex-test"));
    } else {
        QVERIFY(w->project().settings.projectFile.isEmpty());
        // A missing file is reported with its full path, and the window stays untitled with only
        // the local node.
        QVERIFY(log.contains(QStringLiteral("Error when trying to open the file: ") + path
                             + QStringLiteral(". The file does not exist or is not available at this moment.\r\n")));
        QCOMPARE(w->project().icos.liveCount(), 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("- Centinex -  <Untitled project>"));
    }
    // Loading does not mark the project modified, so close asks nothing.
    QVERIFY(!w->project().isModified());
    QCOMPARE(prompts.asked.size(), 0);
    w->close();
    // The path is kept only when it loaded; a missing file clears the key on close.
    QCOMPARE(readIni(tmp.path()).value("Form1/UltimoProyectoAbierto"), present ? path : QString());
}

void TestStartup::analysisStartsAfterLoad()
{
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    const QString path = writeLoopbackProject(tmp.path() + "/loop.pry", 2);
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"},
                          {"Form1/UltimoProyectoAbierto", path},
                          {"Form1/IniciarAnalisisAlCargar", "1"}});
    auto w = startWindow(tmp.path());
    QVERIFY(w->engine().analysisLedOn());
    // While the analysis runs, play is lit and disabled and stop is enabled.
    QVERIFY(w->playPicture()->isLit());
    QVERIFY(!w->playPicture()->isEnabled());
    QVERIFY(w->stopPicture()->isEnabled());
    QVERIFY(w->liveLog().plainText().contains(QStringLiteral("Beginning of the Network analysis")));
    // Closing while the analysis runs asks to finish the processes first.
    prompts.answers = {QMessageBox::Ok};
    // The Ok answer lets the close go on, and the analysis is stopped.
    QVERIFY(w->close());
    QCOMPARE(prompts.asked.value(0).title, QStringLiteral("Finish processes"));
    QVERIFY(!w->engine().analysisLedOn());
}

void TestStartup::unsavedClose_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("file");          // answer of the save dialog ("" cancels, "-" no dialog)
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    // No closes without saving.
    QTest::newRow("no") << QList<int>{QMessageBox::No} << "-" << true << false;
    // Yes, then a file name from the save dialog: the project is written there.
    QTest::newRow("yes, saved") << QList<int>{QMessageBox::Yes} << "proyectos/kept.pry" << true << true;
    // A cancelled dialog still lets the window close, with nothing written.
    QTest::newRow("yes, dialog cancelled") << QList<int>{QMessageBox::Yes} << "" << true << false;
    // The folder does not exist, so writing fails; the second answer dismisses the error, and the
    // window stays open.
    QTest::newRow("yes, write fails") << QList<int>{QMessageBox::Yes, QMessageBox::Ok} << "missing/dir/x.pry" << false
                                      << false;
}

void TestStartup::unsavedClose()
{
    QFETCH(QList<int>, answers);
    QFETCH(QString, file);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}});
    auto w = startWindow(tmp.path());
    // A second node plus the modified flag make close ask the save question and enable the
    // Guardarproyecto1 action.
    w->project().createNode(200, 200);
    w->project().setModified(true);
    QVERIFY(w->action("Guardarproyecto1")->isEnabled());

    // Answers are consumed in order: the first for the save question, the second for an error
    // message.
    for (int a : answers)
        prompts.answers.push_back(QMessageBox::StandardButton(a));
    QString target;
    // For "-" no file answer is queued at all; for "" an empty answer stands for a cancelled
    // dialog.
    if (file != "-") {
        target = file.isEmpty() ? QString() : tmp.path() + "/" + file;
        prompts.files.push_back(target);
    }
    QCOMPARE(w->close(), closes);
    QCOMPARE(prompts.asked.value(0).title, QStringLiteral("Save project"));
    QCOMPARE(prompts.asked.value(0).text, QStringLiteral("Do you want to save the project?"));
    QCOMPARE(prompts.asked.value(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(prompts.unexpected, 0);
    // Counts as written only when a target was given and the file now exists.
    QCOMPARE(!target.isEmpty() && QFileInfo::exists(target), written);
    QCOMPARE(w->isVisible(), !closes);
    // The settings are written exactly when the close goes through.
    QCOMPARE(w->settingsWritten(), closes);
    if (written)
        QCOMPARE(readIni(tmp.path()).value("Form1/UltimoProyectoAbierto"), target);
    if (!closes) {
        // Nothing was thrown away: the project is still there, still unsaved.
        QVERIFY(w->project().isModified());
        // Two icons: the local node and the one added above.
        QCOMPARE(w->project().icos.liveCount(), 2);
        // No lets the window close this time, so the test ends with it closed.
        prompts.answers = {QMessageBox::No};
        QVERIFY(w->close());
    }
}

void TestStartup::closeWhileAnalysing()
{
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}});
    auto w = startWindow(tmp.path());
    // Calling ToolButton42Click turns the analysis on, as the next check shows.
    w->ToolButton42Click();
    QVERIFY(w->engine().analysisLedOn());
    // Cancel at the finish-processes question refuses the close: the window stays, the analysis
    // keeps running and no settings are written.
    prompts.answers = {QMessageBox::Cancel};
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(w->engine().analysisLedOn());
    QVERIFY(!w->settingsWritten());
    // Ok lets the close go through, and only then are the settings written.
    prompts.answers = {QMessageBox::Ok};
    QVERIFY(w->close());
    QVERIFY(w->settingsWritten());
    QCOMPARE(prompts.unexpected, 0);
}

void TestStartup::trayMenu()
{
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}});
    auto w = startWindow(tmp.path());
    QStringList entries;
    // Separators are recorded as "-", so the comparison also fixes where the separator sits; the
    // indices used below depend on this order.
    for (QAction *a : w->trayMenu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(entries, (QStringList{"Restore", "About...", "-", "Close"}));
    // Without a notification area there is no icon, and minimizing keeps the window reachable.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QVERIFY(!w->trayIcon());

    // Restore (action 0) brings a minimized window back to normal.
    w->showMinimized();
    w->trayMenu()->actions().at(0)->trigger();
    QVERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());

    // About (action 1) reuses the splash in about mode, without the start-up text.
    w->trayMenu()->actions().at(1)->trigger();
    QVERIFY(w->splash()->isVisible());
    QVERIFY(w->splash()->isAboutMode());
    QCOMPARE(w->splash()->versionLabel()->text(), QStringLiteral("Version: 1.4.5"));
    QVERIFY(w->splash()->pageLabel()->text().contains(ProgramSettings::defaultMakerPage()));
    QVERIFY(w->splash()->startUpText().isEmpty());
    // A click on the splash hides it.
    QTest::mouseClick(w->splash(), Qt::LeftButton, {}, QPoint(100, 60));
    QVERIFY(!w->splash()->isVisible());

    // Close (action 3) asks first; Cancel keeps the window.
    prompts.answers = {QMessageBox::Cancel};
    w->trayMenu()->actions().at(3)->trigger();
    QCOMPARE(prompts.asked.value(0).title, QStringLiteral("Close Centinex"));
    QCOMPARE(prompts.asked.value(0).text,
             QStringLiteral("Warning: \nCentinex will close.\n\nDo you really want to close Centinex?"));
    QVERIFY(w->isVisible());
    // Ok hides the window and writes the settings.
    prompts.answers = {QMessageBox::Ok};
    w->trayMenu()->actions().at(3)->trigger();
    QVERIFY(!w->isVisible());
    QVERIFY(w->settingsWritten());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
