// The machine properties windows in the main window: the commands and events that
// open them, on which page, and their end with a machine, a project or the program.
#include "tst_shell_support.h"

#include "dialogs/modifypage.h"
#include "dialogs/nodelookup.h"
#include "dialogs/portspage.h"
#include "ports/portscanner.h"
#include "dialogs/propertieswindow.h"
#include "map/mapcommands.h"
#include "map/mapwidget.h"
#include "views/listview.h"
#include "views/treewindow.h"

#include <QMenu>
#include <QPushButton>
#include <QMenuBar>
#include <QToolBar>

class TestPropertiesShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsInTheirPlaces();
    void machinePropertiesCommands();
    void mapAndListEvents();
    void closedWithTheirMachineOrProject();
    void closedAtTheProgramsEnd();
    void applyRefreshesTheTreeWindow();
    void lookupsAndPortInformationWired();

private:
    int newMachine();
    TPropiedades *windowOf(int node) const;

    std::unique_ptr<ShellSession> m_session;
    MainWindow *m_window = nullptr;
    ScriptedPrompts *m_prompts = nullptr;
};

void TestPropertiesShell::init()
{
    m_session = std::make_unique<ShellSession>();
    m_window = m_session->window.get();
    m_prompts = m_session->prompts.get();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestPropertiesShell::cleanup()
{
    QCOMPARE(m_session->close(), 0);
    m_window = nullptr;
    m_session.reset();
}

int TestPropertiesShell::newMachine()
{
    m_window->map()->commands()->createMachine(1);
    Project &p = m_window->project();
    for (int i = p.icos.size() - 1; i >= 0; --i)
        if (p.node(i))
            return i;
    return -1;
}

TPropiedades *TestPropertiesShell::windowOf(int node) const
{
    const Tico *n = m_window->project().node(node);
    return n ? TPropiedades::windowOf(*n) : nullptr;
}

// "Machine properties..." in the Machine menu; the two tool buttons after "New
// machine..."; the machine menu's entry, hidden before, now shown.
void TestPropertiesShell::commandsInTheirPlaces()
{
    QMenu *machine = nullptr;
    for (QAction *a : m_window->menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == QStringLiteral("Maquina1"))
            machine = a->menu();
    QVERIFY(machine);
    QAction *menuItem = m_window->action(QStringLiteral("Propiedadesdelequipo1"));
    QVERIFY(menuItem);
    QVERIFY(machine->actions().contains(menuItem));
    QCOMPARE(menuItem->text(), QStringLiteral("Machine properties..."));
    auto *bar = m_window->findChild<QToolBar *>(QStringLiteral("ToolBar2"));
    QVERIFY(bar);
    QStringList hints;
    for (QAction *a : bar->actions())
        hints << (a->toolTip().isEmpty() ? a->text() : a->toolTip());
    QCOMPARE(hints.mid(1, 2), (QStringList{"Machine properties...", "Modify machine properties..."}));
    QAction *nodeMenuEntry = m_window->map()->commands()->action(MapCommands::MachineProperties);
    QVERIFY(nodeMenuEntry->isVisible());
    QVERIFY(m_window->map()->commands()->nodeMenu()->actions().contains(nodeMenuEntry));
    QVERIFY(m_window->listView()->portButtonsEnabled());
}

// The commands act on the selection: none gives the message; one opens its
// window (page 0, or 3 for "Modify machine properties..."); an open window comes
// forward on its own page; more than one opens the multiple-machine window.
void TestPropertiesShell::machinePropertiesCommands()
{
    Project &p = m_window->project();
    const int a = newMachine(), b = newMachine(), c = newMachine();
    p.setModified(false);
    p.deselectAll();
    QAction *properties = m_window->action(QStringLiteral("ToolButtonPropiedades"));
    QAction *modify = m_window->action(QStringLiteral("ToolButtonModificarPropiedades"));
    QAction *menuItem = m_window->action(QStringLiteral("Propiedadesdelequipo1"));
    for (int i = 0; i < 3; ++i)
        m_prompts->answers.push_back(QMessageBox::Ok);
    properties->trigger();
    modify->trigger();
    menuItem->trigger();
    const QString none = QStringLiteral("Error: Cannot show properties.\nTo show properties, select at least one machine first.");
    QCOMPARE(m_prompts->texts(), (QStringList{none, none, none}));
    QVERIFY(!windowOf(a) && !windowOf(b) && !windowOf(c));
    m_prompts->asked.clear();

    p.selectNode(a);
    menuItem->trigger();
    TPropiedades *wa = windowOf(a);
    QVERIFY(wa);
    QCOMPARE(wa->currentPage(), 0);
    QCOMPARE(wa->parentWidget(), m_window);   // on top of the main window
    QVERIFY(!wa->isModal());
    modify->trigger();
    QCOMPARE(windowOf(a), wa);
    QCOMPARE(wa->currentPage(), 0);

    p.deselectAll();
    p.selectNode(b);
    modify->trigger();
    QVERIFY(windowOf(b));
    QCOMPARE(windowOf(b)->currentPage(), int(TPropiedades::ErrorsPageIndex));

    // more than one selected: the multiple-machine window, no machine's own
    p.deselectAll();
    p.selectNode(c);
    p.selectNode(a);
    properties->trigger();
    QVERIFY(!windowOf(c));
    QVERIFY(TPropiedades::multipleWindow());
    QCOMPARE(TPropiedades::multipleWindow()->liveListed(), (QList<int>{c, a}));
    QCOMPARE(m_prompts->asked.size(), 0);
    QVERIFY(!p.isModified());
}

// A double click on the map and the machine menu open page 0; the list's row
// events their pages, the ports events also turning an open window to "Ports".
void TestPropertiesShell::mapAndListEvents()
{
    const int a = newMachine(), b = newMachine();
    emit m_window->map()->propertiesRequested(a);
    QVERIFY(windowOf(a));
    QCOMPARE(windowOf(a)->currentPage(), 0);
    emit m_window->listView()->propertiesRequested(b, TPropiedades::ModifyPageIndex);
    TPropiedades *wb = windowOf(b);
    QVERIFY(wb);
    QCOMPARE(wb->currentPage(), 1);
    emit m_window->listView()->propertiesRequested(b, TPropiedades::ErrorsPageIndex);
    QCOMPARE(wb->currentPage(), 1);
    emit m_window->listView()->propertiesRequested(b, TPropiedades::PortsPageIndex);
    QCOMPARE(windowOf(b), wb);
    QCOMPARE(wb->currentPage(), int(TPropiedades::PortsPageIndex));
    emit m_window->listView()->propertiesRequested(m_window->project().localNodeIndex, 0);
    QVERIFY(windowOf(m_window->project().localNodeIndex));
}

// Deleting a machine closes its window; New closes every window, the local machine's too.
void TestPropertiesShell::closedWithTheirMachineOrProject()
{
    Project &p = m_window->project();
    const int a = newMachine(), b = newMachine();
    QPointer<TPropiedades> wa = m_window->openProperties(a);
    QPointer<TPropiedades> wb = m_window->openProperties(b);
    QPointer<TPropiedades> wl = m_window->openProperties(p.localNodeIndex);
    QVERIFY(wa && wb && wl);
    p.deselectAll();
    p.selectNode(a);
    m_prompts->answers.push_back(QMessageBox::Ok);   // the deletion's question
    m_window->map()->commands()->deleteSelected();
    QVERIFY(!p.node(a));
    QVERIFY(wa->isClosed());
    QVERIFY(!wb->isClosed());
    QTRY_VERIFY(!wa);

    p.setModified(false);
    QVERIFY(m_window->newProject());
    QVERIFY(!wb || wb->isClosed());
    QVERIFY(!wl || wl->isClosed());
    QVERIFY(!p.localNode()->propertiesOpen);
    QVERIFY(!TPropiedades::windowOf(*p.localNode()));
    QTRY_VERIFY(!wb && !wl);
}

// The program's end closes every window at once, even one waiting for its scan.
void TestPropertiesShell::closedAtTheProgramsEnd()
{
    const int a = newMachine();
    QPointer<TPropiedades> w = m_window->openProperties(a);
    m_window->project().node(a)->portScanRunning = true;
    w->reject();
    QVERIFY(w->isHidden() && !w->isClosed());
    m_window->project().node(a)->portScanRunning = false;   // the close questions are not this test's
    m_window->project().setModified(false);
    QVERIFY(m_window->close());
    QVERIFY(!w || w->isClosed());
    m_session->window.reset();
    m_window = nullptr;
    QVERIFY(!w);
}

// After Apply the open tree window shows the new names.
void TestPropertiesShell::applyRefreshesTheTreeWindow()
{
    Project &p = m_window->project();
    const int a = newMachine();
    p.attachChild(p.localNodeIndex, a);
    m_window->treeWindow()->show();
    const int before = m_window->treeWindow()->rebuildCount();
    TPropiedades *w = m_window->openProperties(a);
    w->modifyPage()->setDnsText(QStringLiteral("renamed.lan"));
    QVERIFY(w->apply());
    QVERIFY(m_window->treeWindow()->rebuildCount() > before);
    QVERIFY(m_window->treeWindow()->model()->lineText(1).contains(QStringLiteral("renamed.lan")));
    m_window->treeWindow()->hide();
}


namespace {

// Records what the page asks of the port checker.
class AskedScanner : public PortScanner
{
public:
    std::optional<QString> start(const PortScanNode &, const QString &, const QString &, bool, bool,
                                 const QString &) override
    {
        return QStringLiteral("not in this test");
    }
    void stop(const PortScanNode &) override {}
    PortScanState state(const PortScanNode &) const override { return {}; }
    LogRuns portInformation(const QString &portText, PortInfoCaller caller) const override
    {
        asked << qMakePair(portText, caller);
        return {{QStringLiteral("Port number:  "), 0, false}, {portText, 0, true}};
    }
    mutable QList<QPair<QString, PortInfoCaller>> asked;
};

} // namespace

// The program registers the windows' lookups (the buttons work) and takes them back
// at its end; the list row's "Info" asks the machine's Ports page for the row's port;
// the program registers its port checker too, and "Scan ports..." is shown.
void TestPropertiesShell::lookupsAndPortInformationWired()
{
    QVERIFY(bool(nodeLookupStarter()));
    const int a = newMachine();
    TPropiedades *w = m_window->openProperties(a, TPropiedades::ModifyPageIndex);
    QVERIFY(w->modifyPage()->resolveDnsButton()->isEnabled());
    PortScanner *checker = PortScanner::instance();
    QVERIFY(checker);
    QVERIFY(m_window->map()->commands()->action(MapCommands::ScanPorts)->isVisible());

    AskedScanner scanner;
    PortScanner::setInstance(&scanner);
    // as the row sends them: the Ports page first, then the port without "TCP "
    emit m_window->listView()->propertiesRequested(a, TPropiedades::PortsPageIndex);
    emit m_window->listView()->portInfoRequested(a, QStringLiteral("80"));
    QCOMPARE(w->currentPage(), int(TPropiedades::PortsPageIndex));
    QCOMPARE(scanner.asked.size(), 1);
    QCOMPARE(scanner.asked[0].first, QStringLiteral("80"));
    QCOMPARE(scanner.asked[0].second, PortInfoCaller::ListRow);
    // a machine without a window gets one, on its Ports page
    const int b = newMachine();
    emit m_window->listView()->portInfoRequested(b, QStringLiteral("22"));
    QCOMPARE(scanner.asked.size(), 2);
    QCOMPARE(scanner.asked[1].first, QStringLiteral("22"));
    TPropiedades *wb = TPropiedades::windowOf(*m_window->project().node(b));
    QVERIFY(wb);
    QCOMPARE(wb->currentPage(), int(TPropiedades::PortsPageIndex));
    PortScanner::setInstance(checker);

    m_window->project().setModified(false);
    QVERIFY(m_window->close());
    m_session->window.reset();
    m_window = nullptr;
    QVERIFY(!nodeLookupStarter());
}

QTEST_MAIN(TestPropertiesShell)
#include "tst_propertiesshell.moc"
