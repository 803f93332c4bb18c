// The list in the main window: mounted in the list area, rebuilt by the project
// commands, re-sorted by the analysis, its reset question through the program's
// prompt service.
#include "tst_shell_support.h"

#include "map/mapeditor.h"
#include "map/mapwidget.h"
#include "model/projectfile.h"
#include "views/listlayout.h"
#include "views/listmodel.h"
#include "views/listview.h"

#include <QFrame>
#include <QScrollBar>

using namespace ListLayout;

// Each test starts from init with a fresh temporary directory, scripted prompts, fake computer and
// main window. Cleanup checks that no prompt came unscripted, then drops them with the window
// first.
class TestListShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mountedWithTheLocalRow();
    void projectCommandsRebuildTheRows();
    void analysisResortsTheRows();
    void resetAsksThroughThePrompts();

private:
    QStringList names() const;

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeComputer> m_computer;
    std::unique_ptr<MainWindow> m_window;
};

void TestListShell::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_computer = std::make_unique<FakeComputer>();
    writeIni(m_tmp->path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
    // The ini is written before startWindow is given the directory. The window must be exposed
    // before any test reads its geometry.
    m_window = startWindow(m_tmp->path());
    m_window->resize(1400, 900);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestListShell::cleanup()
{
    // The modified flag is cleared, and one Ok is queued only while the analysis LED is on.
    // Closing then meets only scripted answers, so the unexpected count is expected to be 0.
    m_window->project().setModified(false);
    if (m_window->engine().analysisLedOn())
        m_prompts->answers.push_back(QMessageBox::Ok);
    m_window->close();
    QCOMPARE(m_prompts->unexpected, 0);
    m_window.reset();
    m_computer.reset();
    m_prompts.reset();
    m_tmp.reset();
}

// Reads the NameColumn text of every model row from row 0 down, so the list follows the displayed
// order.
QStringList TestListShell::names() const
{
    QStringList out;
    const ListModel *m = m_window->listView()->listModel();
    for (int row = 0; row < m->rowCount(); ++row)
        out << m->data(m->index(row, NameColumn)).toString();
    return out;
}

void TestListShell::mountedWithTheLocalRow()
{
    ListView *list = m_window->listView();
    QVERIFY(list);
    QCOMPARE(list->parentWidget(), m_window->listArea());
    QVERIFY(list->isVisible());
    QCOMPARE(names(), QStringList{"centinex-test"});
    const ListModel *m = list->listModel();
    QCOMPARE(m->data(m->index(0, TypeColumn)).toString(), QStringLiteral("LOCAL"));
    QCOMPARE(m->data(m->index(0, IpColumn)).toString(), QStringLiteral("192.000.002.010"));
    QCOMPARE(m->sortCode(), 1);   // Name/DNS, descending, from the start
    QCOMPARE(m->sortDirection(), 0);
}

void TestListShell::projectCommandsRebuildTheRows()
{
    MainWindow &w = *m_window;
    ListView *list = w.listView();
    // a project of 40 machines, written and opened: its rows in node order, scrolled to the top
    Project p;
    p.localNodeIndex = p.createNode(40, 200);
    for (int i = 1; i <= 40; ++i)
        p.node(p.createNode(60 + 10 * i, 120))->nameLabel = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString path = m_tmp->path() + "/forty.pry";
    ProjectWriter writer;
    QVERIFY(writer.writeFile(p, path));
    // The list is scrolled to the bottom before loading, so the check on the scroll value below
    // shows that loading returns it to 0.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QVERIFY(w.loadProjectFile(path));
    // The count is 41: the local node plus the 40 created ones.
    QCOMPARE(list->listModel()->rowCount(), 41);
    QCOMPARE(names().mid(0, 3), (QStringList{"centinex-test", "m01", "m02"}));
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QVERIFY(!w.project().isModified());

    // New: the local row alone
    QVERIFY(w.newProject());
    // Delivers queued meta-calls at once, so a rebuild posted as a queued call has run before the
    // names are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCOMPARE(names(), QStringList{"centinex-test"});
}

void TestListShell::analysisResortsTheRows()
{
    MainWindow &w = *m_window;
    MapEditor *editor = w.map()->editor();
    for (const char *name : {"alpha", "zulu", "mike"})
        w.project().node(editor->createTypedNode(1, 30, 30))->nameLabel = QString::fromLatin1(name);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // new machines stand in node order until the next sort
    QCOMPARE(names(), (QStringList{"centinex-test", "alpha", "zulu", "mike"}));
    w.ToolButton42Click();   // Start: the pass re-sorts by Name/DNS, descending, without scrolling
    // In descending order, "zulu" > "mike" > "centinex-test" > "alpha".
    QCOMPARE(names(), (QStringList{"zulu", "mike", "centinex-test", "alpha"}));
}

void TestListShell::resetAsksThroughThePrompts()
{
    MainWindow &w = *m_window;
    ListView *list = w.listView();
    const int id = w.map()->editor()->createTypedNode(1, 30, 30);
    Tico &n = *w.project().node(id);
    n.addressLabel = QStringLiteral("127.000.000.002");
    n.analysisState = StateAnswering;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // The record is stored after the posted events, so the node's row already exists when the data
    // changes.
    n.storeRecord(25, QDateTime::currentDateTime());
    QCOMPARE(n.recordCount(), 1);
    // The flag is cleared here so the final check shows that the reset itself leaves the project
    // unmodified.
    w.project().setModified(false);
    const QPoint at = list->elementRect(id, ResetButton).center();
    // A single Ok answers the reset question, which is why the record count drops to 0 afterwards.
    m_prompts->answers = {QMessageBox::Ok};
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_prompts->asked.size(), 1);
    QCOMPARE(m_prompts->asked.first().title, QStringLiteral("Reset data"));
    QCOMPARE(m_prompts->asked.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(n.recordCount(), 0);
    QVERIFY(!w.project().isModified());
}

// Q_OBJECT sits in this .cpp, so the generated moc file is included here.
QTEST_MAIN(TestListShell)
#include "tst_listshell.moc"
