// The multiple-machine properties window in the main window: its three
// commands, the single commands with more than one machine selected, one
// refresh of the views after an Apply, and its end with the project or the
// "Finish processes" question.
#include "tst_shell_support.h"

#include "dialogs/actionsdialog.h"
#include "dialogs/connectionpage.h"
#include "dialogs/errorspage.h"
#include "dialogs/propertieswindow.h"
#include "map/mapcommands.h"
#include "map/mapwidget.h"
#include "map/overview.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QToolBar>

// Each test gets a fresh ShellSession from init(). cleanup() requires the session to close with
// result 0 and no multiple-machine window to be left, so every test must leave its windows
// closable without an unanswered question.
class TestMultipleShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsInTheirPlaces();
    void commands_data();
    void commands();
    void singleCommandsWithMoreThanOne();
    void oneRefreshAfterApply();
    void closedByNewAndFinishProcesses();
    void actionDialogRegistered();

private:
    // Returns the new machines' ids in creation order. Each newMachines() call adds machines to
    // the project the test already has.
    QList<int> newMachines(int count);

    // Owns the window and the scripted prompts; m_window and m_prompts point into it and are only
    // valid between init() and cleanup().
    std::unique_ptr<ShellSession> m_session;
    MainWindow *m_window = nullptr;
    ScriptedPrompts *m_prompts = nullptr;
};

void TestMultipleShell::init()
{
    m_session = std::make_unique<ShellSession>();
    m_window = m_session->window.get();
    m_prompts = m_session->prompts.get();
    // Triggers and clicks below need a shown main window, so the test stops here if it never
    // appears.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMultipleShell::cleanup()
{
    // Closing the session is expected to take the multiple-machine window with it, which the check
    // two lines down confirms before the session is destroyed.
    QCOMPARE(m_session->close(), 0);
    m_window = nullptr;
    QVERIFY(!TPropiedades::multipleWindow());
    m_session.reset();
}

QList<int> TestMultipleShell::newMachines(int count)
{
    Project &p = m_window->project();
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        m_window->map()->commands()->createMachine(1);
        // After each createMachine(1), the highest slot that holds a node is taken as the new
        // machine's id, scanning down from the end of icos.
        for (int id = p.icos.size() - 1; id >= 0; --id)
            if (p.node(id)) {
                ids << id;
                break;
            }
    }
    return ids;
}

void TestMultipleShell::commandsInTheirPlaces()
{
    QMenu *machine = nullptr;
    // The "Maquina1" menu is found by object name among the menu bar's actions rather than by its
    // caption.
    for (QAction *a : m_window->menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == QStringLiteral("Maquina1"))
            machine = a->menu();
    QVERIFY(machine);
    QAction *menuItem = m_window->action(QStringLiteral("Propiedadesmultiples1"));
    QVERIFY(menuItem);
    QVERIFY(machine->actions().contains(menuItem));
    QCOMPARE(menuItem->text(), QStringLiteral("Multiple machines properties..."));
    auto *bar = m_window->findChild<QToolBar *>(QStringLiteral("ToolBar2"));
    QVERIFY(bar);
    QAction *tool = m_window->action(QStringLiteral("ToolButtonPropiedadesMultiples"));
    // the machine tool bar's last button
    QCOMPARE(bar->actions().last(), tool);
    QCOMPARE(tool->toolTip(), QStringLiteral("Selected machines properties..."));
    // The node menu's entry must be visible and enabled even though nothing is selected yet.
    QAction *nodeMenuEntry = m_window->map()->commands()->action(MapCommands::MultipleProperties);
    QVERIFY(nodeMenuEntry->isVisible());
    QVERIFY(nodeMenuEntry->isEnabled());
    QVERIFY(m_window->map()->commands()->nodeMenu()->actions().contains(nodeMenuEntry));
}

void TestMultipleShell::commands_data()
{
    // The "node menu" row is not an action name: commands() maps it to the map commands'
    // MultipleProperties action instead of m_window->action().
    QTest::addColumn<QString>("command");
    QTest::newRow("tool button") << "ToolButtonPropiedadesMultiples";
    QTest::newRow("Machine menu") << "Propiedadesmultiples1";
    QTest::newRow("machine menu") << "node menu";
}

void TestMultipleShell::commands()
{
    QFETCH(QString, command);
    QAction *a = command == u"node menu" ? m_window->map()->commands()->action(MapCommands::MultipleProperties)
                                         : m_window->action(command);
    QVERIFY(a);
    Project &p = m_window->project();
    const QList<int> ids = newMachines(3);
    p.deselectAll();
    p.selectNode(ids[0]);
    // One Ok is queued for the single message expected: with only one machine selected, the
    // command only asks fewerThanTwoText and opens no window.
    m_prompts->answers.push_back(QMessageBox::Ok);
    a->trigger();
    QCOMPARE(m_prompts->texts(), QStringList{TPropiedades::fewerThanTwoText()});
    QVERIFY(!TPropiedades::multipleWindow());

    // ids[0] is still selected, so adding ids[2] makes two. The window lists them in selection
    // order, {ids[0], ids[2]}.
    p.selectNode(ids[2]);
    a->trigger();
    TPropiedades *w = TPropiedades::multipleWindow();
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), m_window);
    QVERIFY(!w->isModal());
    QCOMPARE(w->liveListed(), (QList<int>{ids[0], ids[2]}));
    // again, with one selected: the same window comes forward, its list as it was
    p.deselectAll();
    p.selectNode(ids[1]);
    a->trigger();
    QCOMPARE(TPropiedades::multipleWindow(), w);
    QCOMPARE(w->liveListed(), (QList<int>{ids[0], ids[2]}));
    // Only the first trigger asked anything. With the window already open, a one-machine selection
    // brings it forward without the fewer-than-two message.
    QCOMPARE(m_prompts->asked.size(), 1);
}

void TestMultipleShell::singleCommandsWithMoreThanOne()
{
    Project &p = m_window->project();
    const QList<int> ids = newMachines(2);
    p.deselectAll();
    p.selectNode(ids[1]);
    p.selectNode(ids[0]);
    // Each of these single-machine commands, with two machines selected, opens the shared multiple
    // window instead of a window per machine.
    for (const char *name : {"ToolButtonPropiedades", "ToolButtonModificarPropiedades", "Propiedadesdelequipo1"}) {
        m_window->action(QString::fromLatin1(name))->trigger();
        TPropiedades *w = TPropiedades::multipleWindow();
        QVERIFY2(w, name);
        // ids[1] was selected first, so it comes first: the list follows selection order, not id
        // order.
        QCOMPARE(w->liveListed(), (QList<int>{ids[1], ids[0]}));
        QVERIFY(!TPropiedades::windowOf(*p.node(ids[0])));
        QVERIFY(!TPropiedades::windowOf(*p.node(ids[1])));
        // Rejecting closes the window, so the next command in the loop opens a new one rather than
        // reusing it.
        w->reject();
        QVERIFY(!TPropiedades::multipleWindow());
    }
    QVERIFY(m_prompts->asked.isEmpty());
}

void TestMultipleShell::oneRefreshAfterApply()
{
    Project &p = m_window->project();
    // With 40 machines, a refresh per machine would show as 40 rebuilds instead of one.
    const QList<int> ids = newMachines(40);
    p.deselectAll();
    for (int id : ids)
        p.selectNode(id);
    TPropiedades *w = m_window->openMultipleProperties();
    QVERIFY(w);
    Overview *overview = m_window->map()->overview();
    // Rebuilds queued by creating the machines and opening the window are allowed to run first, so
    // they do not count against the baseline.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const int before = overview->rebuildCount();
    QSignalSpy modified(&p, &Project::modifiedChanged);
    // Clearing the flag may itself emit, so the spy is cleared afterwards and counts only what
    // Apply causes.
    p.setModified(false);
    modified.clear();
    w->applyButton()->click();
    QTRY_VERIFY(overview->rebuildCount() > before);
    // After the first rebuild is seen, a further wait leaves room for a second one, which must not
    // come.
    QTest::qWait(100);
    QCOMPARE(overview->rebuildCount(), before + 1);
    QCOMPARE(modified.count(), 1);
}

void TestMultipleShell::closedByNewAndFinishProcesses()
{
    MainWindow &mw = *m_window;
    Project &p = mw.project();
    const QList<int> ids = newMachines(2);
    p.deselectAll();
    p.selectNode(ids[0]);
    p.selectNode(ids[1]);
    // newProject() may delete the window, so a QPointer is used and a null pointer counts the same
    // as a closed window.
    QPointer<TPropiedades> w = mw.openMultipleProperties();
    QVERIFY(w);
    // With the project unmarked, New asks no save question and succeeds.
    p.setModified(false);
    QVERIFY(mw.newProject());
    QVERIFY(!w || w->isClosed());
    QVERIFY(!TPropiedades::multipleWindow());

    // "Finish processes" answered OK closes it even when the save question then stops New
    const QList<int> more = newMachines(2);
    p.deselectAll();
    p.selectNode(more[0]);
    p.selectNode(more[1]);
    w = mw.openMultipleProperties();
    QVERIFY(w);
    // This turns the analysis on, which is what makes New ask "Finish processes" first.
    mw.ToolButton42Click();
    QVERIFY(mw.engine().analysisLedOn());
    p.setModified(true);
    // Ok answers "Finish processes"; Cancel answers the save question that follows because the
    // project is now modified, so New returns false.
    m_prompts->answers = {QMessageBox::Ok, QMessageBox::Cancel};
    QVERIFY(!mw.newProject());
    QCOMPARE(m_prompts->asked.first().title, QStringLiteral("Finish processes"));
    QVERIFY(!w || w->isClosed());
    QVERIFY(!TPropiedades::multipleWindow());
    // New was stopped, so the project keeps its machines while the window is already closed.
    QVERIFY(p.node(more[0]));
}

void TestMultipleShell::actionDialogRegistered()
{
    Project &p = m_window->project();
    const QList<int> ids = newMachines(2);
    p.deselectAll();
    p.selectNode(ids[0]);
    p.selectNode(ids[1]);
    TPropiedades *w = m_window->openMultipleProperties();
    QVERIFY(w);
    // Clicking row 0's AlarmMail picture on the errors page opens a Taccionesatomar dialog as a
    // child of the window.
    w->errorsPage()->actionPicture(0, AlarmMail)->click();
    auto *d = w->findChild<Taccionesatomar *>();
    QVERIFY(d);
    QVERIFY(d->isVisible());
    // The dialog's services must come from the main window: its alarm actions and its folder path.
    QCOMPARE(Taccionesatomar::services().actions, m_window->alarmActions());
    QCOMPARE(Taccionesatomar::services().programFolder, m_window->folder().path());
    // The dialog is rejected so no open dialog remains when cleanup() closes the session.
    d->reject();
}

QTEST_MAIN(TestMultipleShell)
#include "tst_multipleshell.moc"
