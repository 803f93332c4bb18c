// The machine search inside the main window: the commands that open it (menu,
// tool bar, control-panel pictures), the page, the panel beside the map, the
// start-up addresses, the live log, and closing while a search runs. The
// search's probes are scripted: nothing is sent.
#include "tst_shell_support.h"

#include "ports/portknowledgebase.h"

#include "engine/livelog.h"
#include "map/mapwidget.h"
#include "map/overview.h"
#include "ports/portknowledgebase.h"
#include "views/listmodel.h"
#include "views/listview.h"
#include "search/resultspanel.h"
#include "search/searchpage.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <condition_variable>
#include <mutex>

namespace {

// Probes that hold every ping until released; every address is silent.
struct HeldProbes {
    std::mutex mutex;
    std::condition_variable released;
    bool holding = true;
    int waiting = 0;
    bool noSocket = false;

    void release()
    {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }
    int waitingCount()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
    RangeProbes probes()
    {
        RangeProbes p = noRangeProbes();
        p.ping = [this](quint32, int, quint16) {
            std::unique_lock lock(mutex);
            ++waiting;
            released.wait(lock, [this] { return !holding; });
            --waiting;
            PingAnswer a;
            if (noSocket) {
                a.socketUnavailable = true;
                a.errorText = QStringLiteral("no socket here");
            }
            return a;
        };
        return p;
    }
};

} // namespace

class TestSearchShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startUpAddresses();
    void threeWaysToSearchMyNetwork_data();
    void threeWaysToSearchMyNetwork();
    void advancedSearchAndResultsWindow();
    void portsOfAProcess();
    void noIcmpSocketInTheLiveLog();
    void addAllInTheWindow();
    void closingWhileSearching();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeComputer> m_computer;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<HeldProbes> m_probes;
};

void TestSearchShell::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_computer = std::make_unique<FakeComputer>();
    writeIni(m_tmp->path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
    m_window = startWindow(m_tmp->path());
    m_window->resize(1180, 780);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_probes = std::make_unique<HeldProbes>();
    m_window->search()->core().setProbes(m_probes->probes());
    m_window->search()->core().setWorkerStartDelay(0);
    m_window->search()->core().setLauncherInterval(1);
}

void TestSearchShell::cleanup()
{
    if (m_probes)
        m_probes->release();
    if (m_window) {
        m_window->close();
        QCOMPARE(m_prompts->unexpected, 0);
    }
    m_window.reset();
    if (m_probes)
        QTRY_COMPARE(m_probes->waitingCount(), 0);
    m_probes.reset();
    m_computer.reset();
    m_prompts.reset();
    m_tmp.reset();
}

// The range boxes start at this computer's address; its networks list holds it.
void TestSearchShell::startUpAddresses()
{
    SearchPage *page = m_window->search()->page();
    QCOMPARE(page->boxTexts(), (QStringList{"192", "0", "2", "10", "192", "0", "2", "10"}));
    QCOMPARE(page->networks()->count(), 1);
    QCOMPARE(page->networks()->item(0)->text(), QStringLiteral("192.0.2.10"));
    QCOMPARE(page->networks()->item(0)->checkState(), Qt::Unchecked);
    // the results panel stays hidden until a search or a command shows it
    QVERIFY(!m_window->search()->panel()->isVisible());
}

void TestSearchShell::threeWaysToSearchMyNetwork_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("menu") << "menu";
    QTest::newRow("tool button") << "tool";
    QTest::newRow("picture") << "picture";
}

void TestSearchShell::threeWaysToSearchMyNetwork()
{
    QFETCH(QString, way);
    MainWindow &w = *m_window;
    QAction *action = w.action(QStringLiteral("Busquedademaquinasenmired1"));
    QVERIFY(action);
    auto *picture = w.findChild<PictureButton *>(QStringLiteral("BusquedaEnMiRed"));
    QVERIFY(picture);
    QToolButton *tool = nullptr;
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->defaultAction() == action)
            tool = b;
    QVERIFY(tool);
    QCOMPARE(tool->toolTip(), QStringLiteral("Search of machines in my network"));
    QCOMPARE(picture->look(), QStringLiteral("off"));

    if (way == u"menu")
        action->trigger();
    else if (way == u"tool")
        QTest::mouseClick(tool, Qt::LeftButton);
    else
        QTest::mouseClick(picture, Qt::LeftButton);

    // the one network ticked, its 255 addresses searched; the commands wait for the end
    QTRY_COMPARE(m_probes->waitingCount(), 255);
    SearchPage *page = w.search()->page();
    QCOMPARE(page->checkedNetworks(), QStringList{"192.0.2.10"});
    QVERIFY(w.search()->panel()->isVisible());
    QVERIFY(!action->isEnabled());
    QVERIFY(!tool->isEnabled());
    QVERIFY(!picture->isEnabled());
    QCOMPARE(picture->look(), QStringLiteral("on"));   // it keeps its pressed look
    QTest::mouseClick(picture, Qt::LeftButton);         // and takes no click
    QCOMPARE(w.search()->core().startedCount(), quint64(255));

    QSignalSpy ended(&w.search()->core(), &RangeSearch::searchEnded);
    m_probes->release();
    QVERIFY(ended.wait(10000));
    QVERIFY(action->isEnabled());
    QVERIFY(tool->isEnabled());
    QVERIFY(picture->isEnabled());
    QCOMPARE(picture->look(), QStringLiteral("off"));
    QVERIFY(!w.project().isModified());
}

void TestSearchShell::advancedSearchAndResultsWindow()
{
    MainWindow &w = *m_window;
    auto *picture = w.findChild<PictureButton *>(QStringLiteral("BusquedaAvanzada"));
    QVERIFY(picture);
    QAction *log = w.action(QStringLiteral("LOGentiemporeal1"));
    SearchPage *page = w.search()->page();
    page->networks()->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(w.pages()->currentIndex(), 0);
    QTest::mouseClick(picture, Qt::LeftButton);
    QCOMPARE(w.pages()->currentIndex(), 1);
    QVERIFY(page->isVisible());
    QVERIFY(page->checkedNetworks().isEmpty());
    // chosen by the command, the page runs the page rule as a page the user chose
    QVERIFY(!log->isEnabled());
    QVERIFY(!w.search()->panel()->isHidden());

    w.pages()->setCurrentIndex(0);
    QTest::mouseClick(w.search()->panel()->hideButton(), Qt::LeftButton);
    QVERIFY(!w.search()->panel()->isVisible());
    w.action(QStringLiteral("Ventanaderesultados1"))->trigger();
    QVERIFY(w.search()->panel()->isVisible());
    QCOMPARE(w.pages()->currentIndex(), 0);
}

// "By process" lists the port table's applications, games and trojans; its
// "Add >>" appends the chosen one's ports, each once, after what the list holds.
void TestSearchShell::portsOfAProcess()
{
    SearchPage *page = m_window->search()->page();
    const PortKnowledgeBase &table = PortKnowledgeBase::shared();
    QVERIFY(!table.processList().isEmpty());
    QVERIFY(!page->byProcessBox()->isHidden());
    QCOMPARE(page->processBox()->count(), table.processList().size());
    QCOMPARE(page->processBox()->currentIndex(), -1);

    // nothing chosen: "Select a process..." adds nothing
    page->addProcessButton()->click();
    QCOMPARE(page->portList()->count(), 0);

    // a process with at least two ports; one of them is already listed
    int chosen = -1;
    QStringList ports;
    for (int i = 0; i < table.processList().size() && chosen < 0; ++i) {
        ports = table.portsOfProcess(table.processList().at(i));
        if (ports.size() >= 2)
            chosen = i;
    }
    QVERIFY(chosen >= 0);
    page->portList()->addItem(QStringLiteral(" ") + ports.at(1) + QStringLiteral(" "));
    page->processBox()->setCurrentIndex(chosen);
    page->addProcessButton()->click();
    QStringList listed;
    for (int i = 0; i < page->portList()->count(); ++i)
        listed << page->portList()->item(i)->text().trimmed();
    QStringList expected{ports.at(1)};
    for (const QString &port : ports)
        if (!expected.contains(port))
            expected << port;
    QCOMPARE(listed, expected);
    // a second press adds nothing more
    page->addProcessButton()->click();
    QCOMPARE(page->portList()->count(), expected.size());
    QVERIFY(page->addProcessButton()->isEnabled());
}

void TestSearchShell::noIcmpSocketInTheLiveLog()
{
    MainWindow &w = *m_window;
    m_probes->noSocket = true;
    m_probes->release();
    SearchPage *page = w.search()->page();
    page->setBothAddresses(QStringLiteral("192.0.2.1"));
    page->addressBox(7)->setText(QStringLiteral("5"));
    const int entries = w.liveLog().entries().size();
    QSignalSpy ended(&w.search()->core(), &RangeSearch::searchEnded);
    QTest::mouseClick(page->analyzeButton(), Qt::LeftButton);
    QVERIFY(ended.wait(10000));
    // said once, never an empty network
    QCOMPARE(w.liveLog().entries().size(), entries + 1);
    QVERIFY(w.liveLog().plainText().contains(QStringLiteral("cannot send pings: no socket here")));
    QVERIFY(page->statusLabel()->isVisibleTo(page));
    QVERIFY(page->statusLabel()->text().contains(QStringLiteral("no socket here")));
    QVERIFY(w.search()->panel()->noteLabel()->isVisibleTo(w.search()->panel()));
}

// Adding every card: the map and the list come back with the new machines,
// built once each (one overview picture, one list layout), the project marked once.
void TestSearchShell::addAllInTheWindow()
{
    MainWindow &w = *m_window;
    RangeProbes answering = noRangeProbes();
    answering.ping = [](quint32, int, quint16) {
        PingAnswer a;
        a.answered = true;
        a.roundTripMs = 1;
        return a;
    };
    w.search()->core().setProbes(answering);
    SearchPage *page = w.search()->page();
    page->setBothAddresses(QStringLiteral("192.0.2.1"));
    page->addressBox(7)->setText(QStringLiteral("60"));
    QSignalSpy ended(&w.search()->core(), &RangeSearch::searchEnded);
    QTest::mouseClick(page->analyzeButton(), Qt::LeftButton);
    QVERIFY(ended.wait(10000));
    ResultsPanel *panel = w.search()->panel();
    QCOMPARE(panel->cardCount(), 60);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    const int rebuilds = w.map()->overview()->rebuildCount();
    const int relayouts = w.listView()->listModel()->relayoutCount();
    const int rows = w.listView()->model()->rowCount();
    QSignalSpy modified(&w.project(), &Project::modifiedChanged);
    panel->addAllPressed();
    QVERIFY(w.map()->isVisible());
    QVERIFY(w.listArea()->isVisible());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // the computer's own card (192.0.2.10) is the local machine already
    QCOMPARE(w.listView()->model()->rowCount(), rows + 59);
    QCOMPARE(w.listView()->listModel()->relayoutCount(), relayouts + 1);
    QCOMPARE(w.map()->overview()->rebuildCount(), rebuilds + 1);
    QCOMPARE(modified.size(), 1);
    m_prompts->answers.push_back(QMessageBox::No);   // the close asks to save the new machines
}

// The window closes while workers still ping: the search's timers stop, and what
// the workers hand in later reaches nothing (run under ASan to see it).
void TestSearchShell::closingWhileSearching()
{
    MainWindow &w = *m_window;
    SearchPage *page = w.search()->page();
    page->setBothAddresses(QStringLiteral("192.0.2.1"));
    page->addressBox(7)->setText(QStringLiteral("40"));
    QTest::mouseClick(page->analyzeButton(), Qt::LeftButton);
    QTRY_COMPARE(m_probes->waitingCount(), 40);
    w.close();
    QVERIFY(!w.search()->core().launcher().isActive());
    QVERIFY(!w.search()->lampTimer().isActive());
    QCOMPARE(m_prompts->unexpected, 0);
    m_window.reset();
    m_probes->release();
    QTRY_COMPARE(m_probes->waitingCount(), 0);
    QTest::qWait(50);
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestSearchShell)
#include "tst_searchshell.moc"
