// The main window's frame: its texts, its layout as rendered, the control panel
// mirroring the analysis, the live-log pane and the View check items.
#include "tst_shell_support.h"

#include "alarms/alarmgui.h"
#include "alarms/historial.h"
#include "engine/connectionwatchdog.h"
#include "map/mapwidget.h"
#include "search/tracewindow.h"
#include "../unit/scriptednetwork.h"
#include "shell/closingwindow.h"
#include "shell/systemhooks.h"
#include "shell/loadingwindow.h"
#include "shell/splashwindow.h"

#include <QAction>
#include <QSemaphore>
#include <QCheckBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <atomic>
#include <memory>

// QtTest calls init before and cleanup after each test slot, so every test gets a fresh temporary
// folder, prompts, computer and window.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menusAndHints();
    void renderedLayout();
    void controlPanelMirrorsAnalysis();
    void pressedPicture();
    void liveLogColours();
    void viewItemsAndPages();
    void renderedWindows();
    void alarmsReachTheirWindows();
    void traceRoutePanel();
    void finishProcessesStopsTheTrace();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Records what the window asks to open; menusAndHints reads its opened list.
    std::unique_ptr<FakeComputer> m_computer;
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindow::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_computer = std::make_unique<FakeComputer>();
    // The settings file is written before the window starts, so the window reads these values at
    // start-up.
    writeIni(m_tmp->path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
    m_window = startWindow(m_tmp->path());
    m_window->resize(1180, 780);
    // Waits until the window is on screen, so geometry, grabs and visibility are real.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMainWindow::cleanup()
{
    // A running analysis makes the close ask a question, so an Ok is queued for it.
    if (m_window->engine().analysisLedOn())
        m_prompts->answers.push_back(QMessageBox::Ok);
    m_window->close();
    // The close must leave the prompts' unexpected count at zero.
    QCOMPARE(m_prompts->unexpected, 0);
    // The window goes first, before the computer and prompts it may use.
    m_window.reset();
    m_computer.reset();
    m_prompts.reset();
    m_tmp.reset();
}

// The menus' texts and order are the command audit's (tst_commandaudit); here the
// hints of the frame's own buttons and pictures, and what help and the maker's page open.
void TestMainWindow::menusAndHints()
{
    QVERIFY(m_window->action("PaletadecomponentesdeRed1")->isCheckable());
    QVERIFY(m_window->action("LOGentiemporeal1")->isChecked());

    const QList<QPair<QString, QString>> hints{
        {"ToolButton1", "New network project"}, {"ToolButton2", "Open projetc..."}, {"ToolButton3", "Save project..."},
        {"ToolButton42", "Start analysis"},     {"ToolButton43", "Pause analysis"}, {"ToolButton44", "Stop analysis"},
        {"ToolButton30", "help..."},            {"ToolButton31", "Vistit Orvalia..."},
        {"ToolButtonTrazarRuta", "Traceroute..."}};
    // Each button must exist, carry its exact tooltip text and be visible.
    for (const auto &h : hints) {
        auto *b = m_window->findChild<QToolButton *>(h.first);
        QVERIFY2(b, qPrintable(h.first));
        QCOMPARE(b->toolTip(), h.second);
        QVERIFY(b->isVisible());
    }
    QCOMPARE(m_window->playPicture()->toolTip(), QStringLiteral("Start"));
    QCOMPARE(m_window->pausePicture()->toolTip(), QStringLiteral("Pause"));
    QCOMPARE(m_window->stopPicture()->toolTip(), QStringLiteral("Stop"));

    // Help and the maker's page go through the observed opener.
    m_window->findChild<QToolButton *>("ToolButton30")->click();
    m_window->findChild<QToolButton *>("ToolButton31")->click();
    // Help opens as a local file under the settings folder's help directory, and the second button
    // opens the default page from ProgramSettings, both through the fake computer.
    QCOMPARE(m_computer->opened,
             (QList<QUrl>{QUrl::fromLocalFile(m_tmp->path() + "/help/index.html"),
                          QUrl(ProgramSettings::defaultMakerPage())}));
}

void TestMainWindow::renderedLayout()
{
    MainWindow &w = *m_window;
    const QImage shot = w.grab().toImage();
    const QString png = QDir::current().absoluteFilePath("tst_mainwindow.png");
    // The grab is saved in the working folder so it can be looked at. Its size is the window size
    // times the device pixel ratio.
    QVERIFY(shot.save(png));
    QCOMPARE(shot.size(), w.size() * shot.devicePixelRatio());

    // The pages: three tabs shown, the telnet page's too; the design page first.
    QTabWidget *pages = w.pages();
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->tabText(0), QStringLiteral("Design enviroment"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Advanced search of machines"));
    QCOMPARE(pages->tabText(2), QStringLiteral("Telnet"));
    QVERIFY(pages->isTabVisible(0) && pages->isTabVisible(1) && pages->isTabVisible(2));
    QCOMPARE(pages->currentIndex(), 0);

    // Maps a child's top-left corner into window coordinates and keeps the child's size.
    auto rectIn = [&w](QWidget *child) { return QRect(child->mapTo(&w, QPoint(0, 0)), child->size()); };
    const QRect panel = rectIn(w.playPicture()->parentWidget());
    const QRect map = rectIn(w.mapView());
    const QRect list = rectIn(w.listArea());
    const QRect log = rectIn(w.logPane());
    const QRect palette = rectIn(w.paletteArea());
    // The control panel and the palette stand left of the pages; the map over the list;
    // the live log under both, as wide as the pages.
    QVERIFY(panel.right() < map.left());
    QVERIFY(palette.top() > panel.bottom());
    QVERIFY(palette.right() < map.left());
    QVERIFY(map.bottom() < list.top());
    QCOMPARE(map.left(), list.left());
    QVERIFY(list.bottom() < log.top());
    // Up to 8 pixels of difference are allowed between the log's width and the pages' width.
    QVERIFY(qAbs(log.width() - pages->width()) < 8);
    QVERIFY(map.height() > list.height());
    QVERIFY(log.bottom() <= w.height());

    // What a person sees: the local machine drawn on the map at its place, the lit connection LED.
    const Tico *local = w.project().localNode();
    QVERIFY(local);
    // Goes from the local node's scene point to view coordinates, then to window coordinates, to
    // find it in the grab.
    const QPoint machine = w.mapView()->viewport()->mapTo(&w, w.mapView()->mapFromScene(QPointF(local->x, local->y)));
    QVERIFY2(map.contains(machine), "the local machine lies outside the map area");
    // Counts dark pixels (lightness under 160) in a 60 by 40 box at the machine. More than 600 of
    // its 2400 pixels means something is drawn there.
    int drawn = 0;
    for (int y = machine.y(); y < machine.y() + 40; ++y)
        for (int x = machine.x(); x < machine.x() + 60; ++x)
            drawn += shot.pixelColor(x, y).lightness() < 160;
    QVERIFY2(drawn > 600, qPrintable(QString::number(drawn)));
    const QRect led = rectIn(w.connectionLed());
    const QColor ledCentre = shot.pixelColor(led.center());
    // The lit LED's centre must be clearly green: green at least 60 above red.
    QVERIFY2(ledCentre.green() - ledCentre.red() > 60, qPrintable(ledCentre.name()));
    const QRect analysisLed = rectIn(w.analysisLed());
    const QColor offCentre = shot.pixelColor(analysisLed.center());   // off until started
    QVERIFY2(offCentre.green() - offCentre.red() < 40, qPrintable(offCentre.name()));

    // The texts of the frame are on screen.
    QStringList shown;
    for (QLabel *l : w.findChildren<QLabel *>())
        if (l->isVisible())
            shown << l->text();
    QVERIFY(shown.contains("LOG"));
    QVERIFY(shown.contains("---"));
    QVERIFY(shown.contains("5.00 sec."));
    QCOMPARE(w.findChild<QCheckBox *>("CheckBox1")->text(), QStringLiteral("AutoScroll"));
    QVERIFY(w.findChild<QCheckBox *>("CheckBox1")->isChecked());
    QVERIFY(w.logView()->toPlainText().contains("Centinex initialization. ."));
}

void TestMainWindow::controlPanelMirrorsAnalysis()
{
    MainWindow &w = *m_window;
    auto *start = w.findChild<QToolButton *>("ToolButton42");
    auto *pause = w.findChild<QToolButton *>("ToolButton43");
    auto *stop = w.findChild<QToolButton *>("ToolButton44");
    QVERIFY(start->isEnabled() && !pause->isEnabled() && !stop->isEnabled());
    QVERIFY(w.playPicture()->isEnabled() && !w.pausePicture()->isEnabled() && !w.stopPicture()->isEnabled());
    QCOMPARE(w.pausePicture()->look(), QStringLiteral("disabled"));

    // Play starts the analysis: start is disabled, pause and stop enabled, the LED lit, and the
    // countdown shows the engine's hh:mm:ss text.
    QTest::mouseClick(w.playPicture(), Qt::LeftButton);
    QVERIFY(!start->isEnabled() && pause->isEnabled() && stop->isEnabled());
    QCOMPARE(w.playPicture()->look(), QStringLiteral("on"));
    QVERIFY(w.analysisLed()->property("lit").toBool());
    QCOMPARE(w.countdownLabel()->text(), w.engine().countdownText());
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(w.countdownLabel()->text()).hasMatch());
    // The progress bar spans the project's analysis interval.
    QCOMPARE(w.findChild<QProgressBar *>("ProgressBar1")->maximum(), w.project().settings.analysisInterval);

    QTest::mouseClick(w.pausePicture(), Qt::LeftButton);
    QVERIFY(start->isEnabled() && !pause->isEnabled() && stop->isEnabled());
    QCOMPARE(w.pausePicture()->look(), QStringLiteral("on"));
    QCOMPARE(w.playPicture()->look(), QStringLiteral("off"));
    QVERIFY(!w.analysisLed()->property("lit").toBool());

    // Stop asks first; Cancel changes nothing, OK stops.
    m_prompts->answers = {QMessageBox::Cancel};
    QTest::mouseClick(w.stopPicture(), Qt::LeftButton);
    QCOMPARE(m_prompts->asked.last().title, QStringLiteral("Stop analysis..."));
    QVERIFY(stop->isEnabled());
    m_prompts->answers = {QMessageBox::Ok};
    stop->click();
    QVERIFY(start->isEnabled() && !pause->isEnabled() && !stop->isEnabled());
    QCOMPARE(w.stopPicture()->look(), QStringLiteral("on"));
    QCOMPARE(w.countdownLabel()->text(), QStringLiteral("---"));
    // Start, pause and stop each wrote their line to the live log.
    const QString log = w.liveLog().plainText();
    QVERIFY(log.contains("Beginning of the Network analysis.") && log.contains("Pause of the Network analysis.")
            && log.contains("Stopping of the Network analysis."));

    // The menu item acts even while its tool button is disabled.
    QVERIFY(!pause->isEnabled());
    // The action runs even though its button is off. The entry ends with CRLF.
    w.action("Pausaranalisis1")->trigger();
    QVERIFY(w.liveLog().plainText().endsWith("Pause of the Network analysis.\r\n"));
}

void TestMainWindow::pressedPicture()
{
    PictureButton *play = m_window->playPicture();
    QCOMPARE(play->look(), QStringLiteral("off"));
    // Pressing shows the "pressed" look. Releasing completes the click, which starts the analysis
    // and shows "on", and the two grabs must differ.
    QTest::mousePress(play, Qt::LeftButton);
    QCOMPARE(play->look(), QStringLiteral("pressed"));
    const QImage pressed = play->grab().toImage();
    QTest::mouseRelease(play, Qt::LeftButton);
    QCOMPARE(play->look(), QStringLiteral("on"));
    QVERIFY(pressed != play->grab().toImage());
    // A disabled picture takes no clicks.
    PictureButton *pause = m_window->pausePicture();
    m_prompts->answers = {QMessageBox::Ok};
    // Stops the analysis with Ok queued for its question, which leaves pause disabled.
    m_window->ToolButton44Click();
    QVERIFY(!pause->isEnabled());
    const int entries = m_window->liveLog().entries().size();
    // A click on the disabled pause picture adds no log entry.
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(m_window->liveLog().entries().size(), entries);
}

void TestMainWindow::liveLogColours()
{
    MainWindow &w = *m_window;
    // One entry: a time stamp, a red bold segment and a black normal one.
    w.liveLog().AppendEntry({w.liveLog().timeStamp(), {QStringLiteral("Error: "), LogColor::Red, true},
                             {QStringLiteral("machine down\r\n"), LogColor::Black, false}});
    QTextDocument *doc = w.logView()->document();
    const int at = doc->toPlainText().indexOf("Error: ");
    // The entry does not start at 0 because start-up text is already in the pane.
    QVERIFY(at > 0);
    QTextCursor c(doc);
    // The format is read one character inside each segment, so it belongs to that segment and not
    // to the one before.
    c.setPosition(at + 1);
    QCOMPARE(c.charFormat().foreground().color(), QColor(0xFF, 0, 0));
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    c.setPosition(doc->toPlainText().indexOf("machine down") + 1);
    QCOMPARE(c.charFormat().foreground().color(), QColor(0, 0, 0));
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
    // The time stamp is navy.
    c.setPosition(at - 3);
    QCOMPARE(c.charFormat().foreground().color(), QColor(0, 0, 0x80));
}

void TestMainWindow::viewItemsAndPages()
{
    MainWindow &w = *m_window;
    QAction *log = w.action("LOGentiemporeal1");
    QAction *palette = w.action("PaletadecomponentesdeRed1");
    log->trigger();
    QVERIFY(!log->isChecked());
    QVERIFY(!w.logPane()->isVisible());
    log->trigger();
    QVERIFY(w.logPane()->isVisible());
    palette->trigger();
    QVERIFY(!w.paletteArea()->isVisible());
    palette->trigger();
    QVERIFY(w.paletteArea()->isVisible());

    QAction *tree = w.action("rboldeNodos1");
    // On the search page, the log and tree actions are disabled and the list area is hidden.
    w.pages()->setCurrentIndex(1);
    QVERIFY(!log->isEnabled());
    QVERIFY(!tree->isEnabled());
    QVERIFY(!w.listArea()->isVisibleTo(w.pages()->widget(0)));
    w.pages()->setCurrentIndex(0);
    QVERIFY(log->isEnabled());
    QVERIFY(tree->isEnabled());
    QVERIFY(w.listArea()->isVisible());
}

void TestMainWindow::renderedWindows()
{
    MainWindow &w = *m_window;
    // Collects the texts of labels and buttons visible relative to the given window. isVisibleTo
    // works even when the window itself is not shown.
    auto texts = [](QWidget *window) {
        QStringList t;
        for (QLabel *l : window->findChildren<QLabel *>())
            if (l->isVisibleTo(window))
                t << l->text();
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(window))
                t << b->text();
        return t;
    };
    // The splash as the start-up shows it, then as the About window.
    SplashWindow *splash = w.splash();
    splash->showStartUp();
    QCOMPARE(splash->size(), QSize(502, 250));
    QVERIFY(texts(splash).contains("Initializing application..."));
    QVERIFY(splash->gauge()->isVisibleTo(splash));
    QVERIFY(splash->grab().save(QDir::current().absoluteFilePath("tst_mainwindow-splash.png")));
    // The About command reuses the splash: the start-up text and gauge go and the version text
    // appears.
    w.action("Acercade1")->trigger();
    QVERIFY(splash->isAboutMode());
    QVERIFY(!texts(splash).contains("Initializing application..."));
    QVERIFY(texts(splash).contains("Version: 1.4.5"));
    QVERIFY(texts(splash).contains("x"));
    QVERIFY(!splash->gauge()->isVisibleTo(splash));
    QVERIFY(splash->grab().save(QDir::current().absoluteFilePath("tst_mainwindow-about.png")));
    splash->hide();

    LoadingWindow *loading = w.loadingWindow();
    QCOMPARE(loading->windowTitle(), QStringLiteral("Loading project..."));
    for (const char *t : {"Loading project...", "Please, wait...", "Object:"})
        QVERIFY2(texts(loading).contains(t), t);
    QVERIFY(loading->grab().save(QDir::current().absoluteFilePath("tst_mainwindow-loading.png")));

    ClosingWindow *closing = w.closingWindow();
    QCOMPARE(closing->windowTitle(), QStringLiteral("Close connections"));
    for (const char *t : {"Closing connections...", "Please, wait...",
                          "If the application does not close automatically, push the button.", "Forcing closure"})
        QVERIFY2(texts(closing).contains(t), t);
    QVERIFY(closing->grab().save(QDir::current().absoluteFilePath("tst_mainwindow-closing.png")));
    // "Forcing closure" asks first; No keeps the program running.
    m_prompts->answers = {QMessageBox::No};
    closing->forceButton()->click();
    QCOMPARE(m_prompts->asked.last().title, QStringLiteral("Forzar cierre"));
    QVERIFY(w.isVisible());
    m_prompts->answers = {QMessageBox::Yes};
    closing->forceButton()->click();
    QVERIFY(!w.isVisible());
    QVERIFY(w.settingsWritten());
}


// The alarms as the main window wires them: a raised condition with its window
// action reaches the alarm window and leaves its purple action line in the pane;
// the silence panel stands under the control panel; "View LOG" opens the viewer;
// the watchdog runs from the end of start-up.
void TestMainWindow::alarmsReachTheirWindows()
{
    MainWindow &w = *m_window;
    QVERIFY(w.watchdog());
    QVERIFY(w.isStartUpFinished());
    // The watchdog asks whether this computer is connected twice a second.
    auto asked = std::make_shared<std::atomic<int>>(0);
    systemHooks().connected = [asked] {
        ++*asked;
        return true;
    };
    // Waits up to 5 s for at least two connection queries.
    QTRY_VERIFY_WITH_TIMEOUT(*asked >= 2, 5000);
    QVERIFY(w.watchdog()->connectionLedOn());

    Project &p = w.project();
    const int id = p.createNode(300, 200);
    Tico &n = *p.node(id);
    n.addressLabel = QStringLiteral("192.000.002.077");
    // Condition 2 of the new node is enabled and set to open the alarm window.
    n.alarmMatrix[2][AlarmEnabled] = 1;
    n.alarmMatrix[2][AlarmWindow] = 1;
    QVERIFY(!w.alarmGui()->alarmWindow()->isVisible());
    // Raising the condition shows the alarm window at once and writes a pane line with the node's
    // address.
    w.engine().raiseCondition(id, 2);
    QVERIFY(w.alarmGui()->alarmWindow()->isVisible());
    const QString pane = w.logView()->toPlainText();
    QVERIFY2(pane.contains(QStringLiteral("192.000.002.077")), qPrintable(pane));
    w.alarmGui()->alarmWindow()->hide();

    QWidget *panel = w.alarmGui()->silencePanel();
    QVERIFY(!panel->isVisible());
    const QRect control = QRect(w.playPicture()->parentWidget()->mapTo(&w, QPoint(0, 0)),
                                w.playPicture()->parentWidget()->size());
    QCOMPARE(panel->window(), static_cast<QWidget *>(&w));
    // The silence panel belongs to the main window and starts left of the control panel's right
    // edge.
    QVERIFY(panel->mapTo(&w, QPoint(0, 0)).x() < control.right());

    QVERIFY(!w.logViewer()->isVisible());
    QTest::mouseClick(w.viewLogButton(), Qt::LeftButton);
    QVERIFY(w.logViewer()->isVisible());
    w.logViewer()->close();
    // The node made here leaves the project modified, so cleanup's close will ask to save; No is
    // queued.
    m_prompts->answers.push_back(QMessageBox::No);   // the machine made here is not saved at the close
}

// The trace-route panel beside the map: hidden at start, shown by each of its
// commands, hidden by its "X"; its target box is the settings' Edit13/Text.
void TestMainWindow::traceRoutePanel()
{
    TraceRoutePanel *panel = m_window->tracePanel();
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    QVERIFY(m_window->pages()->widget(0)->isAncestorOf(panel));
    QAction *myNetwork = nullptr;
    // Finds the menu item by its texts in the menu bar.
    for (QAction *top : m_window->menuBar()->actions())
        if (top->text() == QLatin1String("My network"))
            for (QAction *item : top->menu()->actions())
                if (item->text() == QLatin1String("Traceroute..."))
                    myNetwork = item;
    QVERIFY(myNetwork);
    // Four routes to the panel; each must show it, and its X must hide it again.
    const std::function<void()> commands[] = {
        [&] { myNetwork->trigger(); },
        [&] { m_window->action("VentanaTraceroute1")->trigger(); },
        [&] { m_window->findChild<QToolButton *>("ToolButtonTrazarRuta")->click(); },
        [&] { QTest::mouseClick(m_window->trazarRutaPicture(), Qt::LeftButton); },
    };
    for (const auto &command : commands) {
        command();
        QVERIFY(panel->isVisible());
        QTest::mouseClick(panel->hideButton(), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
    }
    // the map keeps the room the panel leaves
    myNetwork->trigger();
    // Shown again, the panel lies to the right of the map.
    QVERIFY(panel->geometry().left() >= m_window->map()->geometry().right());
    QVERIFY(m_window->grab().save(QDir::current().absoluteFilePath("tst_mainwindow-trace.png")));

    panel->targetBox()->setText(QStringLiteral("target.centinex.test"));
    // Closing writes the target box to the settings file. A new window started from the same
    // folder reads it back. The old window is reset first; cleanup closes the new one.
    QVERIFY(m_window->close());
    QCOMPARE(readIni(m_tmp->path()).value("Edit13/Text"), QStringLiteral("target.centinex.test"));
    m_window.reset();
    m_window = startWindow(m_tmp->path());
    QCOMPARE(m_window->tracePanel()->target(), QStringLiteral("target.centinex.test"));
}

// The "Finish processes" OK stops a running trace route: "Stopping...", and the
// panel back at rest once its worker returns.
void TestMainWindow::finishProcessesStopsTheTrace()
{
    TraceRoutePanel *panel = m_window->tracePanel();
    ScriptedNetwork net;
    net.answering = {QStringLiteral("10.213.23.10")};
    // inFirst signals that the first request has arrived; release keeps that request blocked until
    // the test frees it.
    QSemaphore inFirst, release;
    net.onRequest = [&](int index) {
        if (index == 0) {
            inFirst.release();
            release.acquire();
        }
    };
    panel->trace().setProbes(net.probes());
    panel->show();
    panel->targetBox()->setText(QStringLiteral("10.213.23.10"));
    QTest::mouseClick(panel->traceButton(), Qt::LeftButton);
    // Waits up to 5 s for the trace to reach its first request. The trace button is then disabled.
    QVERIFY(inFirst.tryAcquire(1, 5000));
    QVERIFY(!panel->traceButton()->isEnabled());

    // With the analysis running, New asks "Finish processes".
    m_window->ToolButton42Click();   // the analysis runs: New asks "Finish processes"
    QVERIFY(m_window->engine().analysisLedOn());
    // Unmodified, so no save question comes before it.
    m_window->project().setModified(false);
    m_prompts->answers = {QMessageBox::Ok};
    QVERIFY(m_window->newProject());
    QCOMPARE(m_prompts->asked.last().title, QStringLiteral("Finish processes"));
    // The Ok stops the trace while its worker is still blocked, so the panel shows "Stopping...".
    QCOMPARE(panel->statusLabel()->text(), QStringLiteral("Stopping..."));
    // Freeing the worker lets the trace end. The button comes back and no lamp stays lit.
    release.release();
    QTRY_VERIFY(panel->traceButton()->isEnabled());
    QCOMPARE(panel->lamps()->litLamp(), -1);
    // Gives the panel the system probes again, because net, which the scripted probes refer to,
    // ends with this scope.
    panel->trace().setProbes(LookupProbes::system());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
