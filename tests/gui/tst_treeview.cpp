// The tree view window: what each line shows, which changes rebuild it and how
// often, the look of the tree, a very deep chain, and the View menu command that
// opens it from the main window.
#include "tst_shell_support.h"

#include "engine/analysisengine.h"
#include "map/mappictures.h"
#include "model/project.h"
#include "model/topology.h"
#include "views/treewalk.h"
#include "views/treewindow.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <functional>

using ProjectStep = std::function<void(Project &)>;
using Links = QList<QPair<int, int>>;   // (parent, child), in the order they are made
Q_DECLARE_METATYPE(ProjectStep)

namespace {

// A project of six machines with texts of their own; none linked yet.
//   0 local  1 router  2 pc  3 switch  4 printer  5 camera
struct Network {
    Project project;
    Network()
    {
        project.createNode(40, 200);
        set(0, "192.168.001.001", "gateway", "Local name", "00:00:00:00:00:01", "Acme");
        add(7, "192.168.001.002", "router.lan", "Router one", "00:00:00:00:00:02", "Cisco");
        add(1, "192.168.001.003", "pc.lan", "PC two", "00:00:00:00:00:03", "Dell");
        add(8, "192.168.001.004", "switch.lan", "Switch three", "00:00:00:00:00:04", "HP");
        add(6, "---.---.---.---", "", "Printer four", "Not available.", "No Manufacturer.");
        add(12, "192.168.001.006", "cam.lan", "Camera five", "00:00:00:00:00:06", "Axis");
        project.setModified(false);
    }
    void set(int id, const char *ip, const char *dns, const char *name, const char *mac, const char *maker)
    {
        Tico &n = *project.node(id);
        n.addressLabel = QString::fromLatin1(ip);
        n.dnsName = QString::fromLatin1(dns);
        n.nameLabel = QString::fromLatin1(name);
        n.macAddress = QString::fromLatin1(mac);
        n.manufacturer = QString::fromLatin1(maker);
    }
    void add(int type, const char *ip, const char *dns, const char *name, const char *mac, const char *maker)
    {
        const int id = project.createNode(30, 30);
        project.node(id)->nodeType = type;
        set(id, ip, dns, name, mac, maker);
    }
};

// The tree as shown: one entry per line, two blanks of indent per level.
QStringList treeLines(const QAbstractItemModel &model)
{
    QStringList out;
    std::vector<std::pair<QModelIndex, int>> stack;
    for (int r = model.rowCount() - 1; r >= 0; --r)
        stack.emplace_back(model.index(r, 0), 0);
    while (!stack.empty()) {
        const auto [index, depth] = stack.back();
        stack.pop_back();
        out << QString(2 * depth, QLatin1Char(' ')) + index.data().toString();
        for (int r = model.rowCount(index) - 1; r >= 0; --r)
            stack.emplace_back(model.index(r, 0, index), depth + 1);
    }
    return out;
}

// The machine indexes of the lines, in the same order.
QList<int> treeNodes(const QAbstractItemModel &model)
{
    QList<int> out;
    std::vector<QModelIndex> stack;
    for (int r = model.rowCount() - 1; r >= 0; --r)
        stack.push_back(model.index(r, 0));
    while (!stack.empty()) {
        const QModelIndex index = stack.back();
        stack.pop_back();
        out << index.data(NetworkTreeModel::NodeRole).toInt();
        for (int r = model.rowCount(index) - 1; r >= 0; --r)
            stack.push_back(model.index(r, 0, index));
    }
    return out;
}

IcmpEchoResult answerIn(int ms, const QString &from)
{
    IcmpEchoResult r;
    r.kind = IcmpEchoKind::EchoReply;
    r.fromAddress = from;
    r.bytesReceived = 10;
    r.ttl = 64;
    r.roundTripMs = ms;
    return r;
}

// Lets the queued work of this turn run (the tree's coalesced rebuild is one of them).
void nextTurn()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestTreeView : public QObject
{
    Q_OBJECT

private slots:
    void lineTexts_data();
    void lineTexts();
    void rebuildTriggers_data();
    void rebuildTriggers();
    void changesOfOneTurnMakeOneRebuild();
    void refreshAndClose();
    void lookOfTheTree();
    void walkerSkipsWhatItMust();
    void longChain();
    void viewMenuCommand();
};

// The description's edge cases, and the rebuilds each one costs: one on show,
// one per option click.
void TestTreeView::lineTexts_data()
{
    QTest::addColumn<Links>("links");
    QTest::addColumn<QStringList>("clicks");             // option boxes clicked after the window shows
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("rebuilds");

    QTest::newRow("only the local machine")
        << Links{} << QStringList{} << QStringList{"LOCAL (192.168.001.001) gateway, "} << 1;
    QTest::newRow("every option off: only the root's text")
        << Links{{0, 1}, {1, 2}} << QStringList{"IP", "DNS"} << QStringList{"LOCAL ", "  ", "    "} << 3;
    QTest::newRow("MAC switched on appends the MAC and a comma")
        << Links{{0, 1}} << QStringList{"MAC"}
        << QStringList{"LOCAL (192.168.001.001) gateway, 00:00:00:00:00:01, ",
                       "  (192.168.001.002) router.lan, 00:00:00:00:00:02, "}
        << 2;
    QTest::newRow("every option on, in the fixed order")
        << Links{{0, 4}} << QStringList{"Name", "MAC", "Manufacturer"}
        << QStringList{"LOCAL (192.168.001.001) gateway, Local name, 00:00:00:00:00:01, Acme, ",
                       "  (---.---.---.---) , Printer four, Not available., No Manufacturer., "}
        << 4;
    QTest::newRow("name only")
        << Links{{0, 3}} << QStringList{"IP", "DNS", "Name"}
        << QStringList{"LOCAL Local name, ", "  Switch three, "} << 4;
    QTest::newRow("a machine under a router under the local machine")
        << Links{{0, 1}, {1, 2}} << QStringList{}
        << QStringList{"LOCAL (192.168.001.001) gateway, ", "  (192.168.001.002) router.lan, ",
                       "    (192.168.001.003) pc.lan, "}
        << 1;
    QTest::newRow("depth first, children in their stored order")
        << Links{{0, 3}, {0, 1}, {3, 5}, {1, 2}, {3, 4}} << QStringList{"IP"}
        << QStringList{"LOCAL gateway, ", "  switch.lan, ", "    cam.lan, ", "    , ", "  router.lan, ", "    pc.lan, "}
        << 2;
    QTest::newRow("machines outside the local machine's tree are not shown")
        << Links{{0, 2}, {1, 3}, {3, 4}} << QStringList{"IP"}
        << QStringList{"LOCAL gateway, ", "  pc.lan, "} << 2;
}

void TestTreeView::lineTexts()
{
    QFETCH(Links, links);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, lines);
    QFETCH(int, rebuilds);
    Network net;
    for (const auto &[parent, child] : links)
        net.project.attachChild(parent, child);
    TVentanaDeArbol w(net.project);
    const QHash<QString, QCheckBox *> boxes{{"IP", w.ipBox()},
                                            {"DNS", w.dnsBox()},
                                            {"Name", w.nameBox()},
                                            {"MAC", w.macBox()},
                                            {"Manufacturer", w.manufacturerBox()}};
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (const QString &option : clicks) {
        const int before = w.rebuildCount();
        QCheckBox *box = boxes.value(option);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));   // on the box itself
        QCOMPARE(w.rebuildCount(), before + 1);   // at once, not at the next turn
    }
    nextTurn();
    QCOMPARE(treeLines(*w.model()), lines);
    QCOMPARE(w.rebuildCount(), rebuilds);
    QVERIFY(!net.project.isModified());   // options never mark the project
}

// Which changes of the project rebuild the tree: each structural one once (at the
// next turn), only while the window is open; never a ping result, a move, an
// icon size or a selection.
void TestTreeView::rebuildTriggers_data()
{
    QTest::addColumn<ProjectStep>("step");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("rebuilds");
    QTest::addColumn<QList<int>>("shown");   // machine indexes of the lines afterwards (window open)

    const QList<QPair<const char *, ProjectStep>> structural{
        {"create", [](Project &p) { p.attachChild(0, p.createNode(30, 30)); }},
        {"delete", [](Project &p) { p.deleteNode(2); }},
        {"link", [](Project &p) { p.attachChild(2, 4); }},
        {"unlink", [](Project &p) { Topology(p).unlinkNodes(1, 2); }},
        {"unlink all", [](Project &p) { Topology(p).removeAllLinks(1); }},
        {"delete a branch", [](Project &p) {
             p.selectNode(1);
             Topology(p).deleteBranches();
         }},
        {"close", [](Project &p) { QVERIFY(p.closeProject()); }},
        {"new", [](Project &p) { QVERIFY(p.newProject()); }},
        {"load", [](Project &p) {
             Project loaded;
             loaded.beginLoading();
             loaded.createNode(0, 0);
             loaded.node(0)->nodeType = LocalNodeType;
             loaded.createNode(0, 0);
             loaded.attachChild(0, 1);
             loaded.endLoading();
             p.adopt(loaded);
         }},
    };
    const QList<QList<int>> shownAfter{{0, 1, 2, 3, 6}, {0, 1, 3}, {0, 1, 2, 4, 3}, {0, 1, 3}, {0, 3},
                                       {0, 1, 3},       {0},       {0},             {0, 1}};
    for (int i = 0; i < structural.size(); ++i) {
        QTest::addRow("%s, open", structural[i].first) << structural[i].second << true << 1 << shownAfter[i];
        QTest::addRow("%s, closed", structural[i].first) << structural[i].second << false << 0 << QList<int>{};
    }
    const QList<QPair<const char *, ProjectStep>> others{
        {"ping result", [](Project &p) {
             AnalysisEngine engine(p);
             PingJob job;
             job.node = 1;
             job.serial = p.node(1)->serial;
             job.runGeneration = engine.runGeneration();
             job.address = p.node(1)->addressLabel;
             job.sequence = 2;
             p.node(1)->pingPending = true;
             engine.processOutcome({job, answerIn(12, QStringLiteral("192.168.1.2"))});
             QCOMPARE(p.node(1)->recordCount(), 1);
         }},
        {"move", [](Project &p) { p.moveNode(2, 300, 300); }},
        {"icon size", [](Project &p) { p.setIconSize(2, 1); }},
        {"selection", [](Project &p) { p.selectNode(3); }},
        {"exclusion", [](Project &p) { p.excludeNode(3); }},
    };
    for (const auto &[name, step] : others)
        QTest::addRow("%s, open", name) << step << true << 0 << QList<int>{0, 1, 2, 3};
}

void TestTreeView::rebuildTriggers()
{
    QFETCH(ProjectStep, step);
    QFETCH(bool, open);
    QFETCH(int, rebuilds);
    QFETCH(QList<int>, shown);
    Network net;
    net.project.attachChild(0, 1);
    net.project.attachChild(1, 2);
    net.project.attachChild(0, 3);
    TVentanaDeArbol w(net.project);
    w.show();
    QCOMPARE(w.rebuildCount(), 1);
    if (!open)
        w.close();
    QVERIFY(w.isOpen() == open);
    step(net.project);
    if (QTest::currentTestFailed())
        return;
    nextTurn();
    QCOMPARE(w.rebuildCount(), 1 + rebuilds);
    QVERIFY(!w.rebuildPending());
    if (open)
        QCOMPARE(treeNodes(*w.model()), shown);
}

void TestTreeView::changesOfOneTurnMakeOneRebuild()
{
    Network net;
    TVentanaDeArbol w(net.project);
    w.show();
    // A batch of 300 machines, each linked under the previous one or the local machine.
    int parent = 0;
    for (int i = 0; i < 300; ++i) {
        const int id = net.project.createNode(30, 30);
        net.project.attachChild(i % 10 ? parent : 0, id);
        parent = id;
    }
    QCOMPARE(w.rebuildCount(), 1);   // nothing yet: the rebuild waits for the next turn
    QVERIFY(w.rebuildPending());
    nextTurn();
    QCOMPARE(w.rebuildCount(), 2);
    QCOMPARE(w.model()->lineCount(), 301);
    // Deleting them all in one turn: one more rebuild.
    for (int id = net.project.icos.size() - 1; id > 5; --id)
        net.project.deleteNode(id);
    nextTurn();
    QCOMPARE(w.rebuildCount(), 3);
    QCOMPARE(w.model()->lineCount(), 1);
    // A change followed by a direct rebuild in the same turn: the waiting one is dropped.
    net.project.attachChild(0, 1);
    QTest::mouseClick(w.refreshButton(), Qt::LeftButton);
    QCOMPARE(w.rebuildCount(), 4);
    nextTurn();
    QCOMPARE(w.rebuildCount(), 4);
    QCOMPARE(treeNodes(*w.model()), (QList<int>{0, 1}));
}

// "Refresh tree" picks up texts that changed since (no text change rebuilds by
// itself); "Cerrar" closes the window, and a closed window builds nothing until
// it is shown again.
void TestTreeView::refreshAndClose()
{
    Network net;
    net.project.attachChild(0, 1);
    TVentanaDeArbol w(net.project);
    QCOMPARE(w.windowTitle(), QStringLiteral("Tree view"));
    QStringList texts;
    for (QLabel *l : w.findChildren<QLabel *>())
        texts << l->text();
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
        texts << b->text() + (b->isCheckable() ? (b->isChecked() ? "[on]" : "[off]") : "");
    QCOMPARE(texts, (QStringList{"Show:", "IP[on]", "DNS[on]", "Name[off]", "MAC[off]", "Manufacturer[off]",
                                 "Refresh tree", "Cerrar"}));
    QCOMPARE(w.rebuildCount(), 0);   // built with the window: nothing until shown
    w.show();
    QCOMPARE(w.rebuildCount(), 1);
    net.project.node(1)->dnsName = QStringLiteral("renamed.lan");
    emit net.project.nodeChanged(1);
    nextTurn();
    QCOMPARE(w.rebuildCount(), 1);
    QCOMPARE(treeLines(*w.model()).at(1), QStringLiteral("  (192.168.001.002) router.lan, "));
    QTest::mouseClick(w.refreshButton(), Qt::LeftButton);
    QCOMPARE(w.rebuildCount(), 2);
    QCOMPARE(treeLines(*w.model()).at(1), QStringLiteral("  (192.168.001.002) renamed.lan, "));

    QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.isOpen());
    net.project.attachChild(0, 2);
    w.RebuildTree();   // the main window's call does nothing while the window is closed
    nextTurn();
    QCOMPARE(w.rebuildCount(), 2);
    w.show();
    QCOMPARE(w.rebuildCount(), 3);
    QCOMPARE(treeNodes(*w.model()), (QList<int>{0, 1, 2}));
}

// Read-only lines with the 24-pixel picture of each machine's type (the same when
// selected), indented 27 pixels a level and all expanded; rendered for a look.
void TestTreeView::lookOfTheTree()
{
    Network net;
    net.project.attachChild(0, 1);
    net.project.attachChild(1, 3);
    net.project.attachChild(3, 2);
    net.project.attachChild(3, 4);
    net.project.attachChild(0, 5);
    TVentanaDeArbol w(net.project);
    w.resize(520, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTreeView *tree = w.tree();
    QCOMPARE(tree->indentation(), 27);
    QCOMPARE(tree->iconSize(), QSize(24, 24));
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);

    const QList<int> types{0, 7, 1, 8, 6, 12};   // by machine index
    std::vector<QModelIndex> stack{w.model()->index(0, 0)};
    int lines = 0;
    while (!stack.empty()) {
        const QModelIndex index = stack.back();
        stack.pop_back();
        ++lines;
        const int node = index.data(NetworkTreeModel::NodeRole).toInt();
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QImage expected = MapPictures::icon(types[node], 24).toImage();
        QCOMPARE(icon.pixmap(QSize(24, 24), QIcon::Normal).toImage(), expected);
        QCOMPARE(icon.pixmap(QSize(24, 24), QIcon::Selected).toImage(), expected);
        QVERIFY(!(index.flags() & Qt::ItemIsEditable));
        if (w.model()->rowCount(index) > 0)
            QVERIFY2(tree->isExpanded(index), qPrintable(index.data().toString()));
        for (int r = 0; r < w.model()->rowCount(index); ++r)
            stack.push_back(w.model()->index(r, 0, index));
    }
    QCOMPARE(lines, 6);

    // Each level stands 27 pixels to the right of its parent.
    const QModelIndex router = w.model()->index(0, 0, w.model()->index(0, 0));
    const QModelIndex sw = w.model()->index(0, 0, router);
    QCOMPARE(tree->visualRect(sw).left() - tree->visualRect(router).left(), 27);
    QVERIFY(w.grab().save(QDir::current().absoluteFilePath("tst_treeview-window.png")));
    // Editing keys and double clicks open no editor.
    tree->setCurrentIndex(sw);
    QTest::keyClick(tree, Qt::Key_F2);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(sw).center());
    QVERIFY(!tree->findChild<QLineEdit *>());
    QCOMPARE(sw.data().toString(), QStringLiteral("(192.168.001.004) switch.lan, "));
}

void TestTreeView::walkerSkipsWhatItMust()
{
    Network net;
    Project &p = net.project;
    p.attachChild(0, 1);
    p.attachChild(1, 2);
    p.attachChild(0, 3);
    p.attachChild(3, 4);
    auto walk = [&p](int root) {
        QStringList steps;
        for (TreeWalk w(p.icos, root); w.next();)
            steps << QStringLiteral("%1/%2/%3").arg(w.node()).arg(w.depth()).arg(w.parentNode());
        return steps;
    };
    QCOMPARE(walk(0), (QStringList{"0/0/-3", "1/1/0", "2/2/1", "3/1/0", "4/2/3"}));
    QCOMPARE(walk(3), (QStringList{"3/0/-3", "4/1/3"}));   // a subtree, as the properties page walks it
    QCOMPARE(walk(5), QStringList{"5/0/-3"});
    // Entries that name no machine, an empty slot or one met before are passed over, so even
    // a damaged list (a loop back to the root, a twice-listed child) ends.
    p.node(1)->children = {NoNode, 2, 42, 2, 0};
    p.node(4)->children = {3};
    p.deleteNode(5);
    p.node(3)->children.append(5);
    QCOMPARE(walk(0), (QStringList{"0/0/-3", "1/1/0", "2/2/1", "3/1/0", "4/2/3"}));
    QVERIFY(walk(5).isEmpty());   // an empty slot as the root: nothing at all
    QVERIFY(walk(-3).isEmpty());
}

// 16,383 machines, each hanging from the one before: the tree builds, every line
// at its depth, expanded, without deep recursion in the walk.
void TestTreeView::longChain()
{
    Project p;
    p.createNode(40, 200);
    p.beginLoading();
    for (int i = 1; i < 16383; ++i) {
        const int id = p.createNode(i % 128, i / 128);   // each at its own point: no creation cascade
        p.attachChild(id - 1, id);
    }
    p.endLoading();
    TVentanaDeArbol w(p);
    w.resize(400, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.rebuildCount(), 1);
    QCOMPARE(w.model()->lineCount(), 16383);
    QModelIndex index = w.model()->index(0, 0);
    int depth = 0;
    while (w.model()->rowCount(index) > 0) {
        QVERIFY(w.tree()->isExpanded(index));
        index = w.model()->index(0, 0, index);
        ++depth;
    }
    QCOMPARE(depth, 16382);
    QCOMPARE(index.data(NetworkTreeModel::NodeRole).toInt(), 16382);
    // the deepest line is reachable and not cut: its picture and whole text fit in the column
    w.tree()->scrollTo(index);
    const QRect line = w.tree()->visualRect(index);
    QVERIFY(line.isValid());
    QVERIFY(line.width() >= 24 + w.tree()->fontMetrics().horizontalAdvance(index.data().toString()));
    w.tree()->viewport()->repaint();
}

// View ▸ "Tree network representation": after "Realtime LOG", enabled on the design
// page only; it shows the window, which then follows New and a loaded project.
void TestTreeView::viewMenuCommand()
{
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
    auto window = startWindow(tmp.path());
    MainWindow &mw = *window;
    QAction *item = mw.action("rboldeNodos1");
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Tree network representation"));
    QStringList view;
    for (QAction *top : mw.menuBar()->actions())
        if (top->text() == u"View")
            for (QAction *a : top->menu()->actions())
                view << a->text();
    QCOMPARE(view.mid(0, 3), (QStringList{"Network components palete", "Realtime LOG", "Tree network representation"}));
    TVentanaDeArbol *tree = mw.treeWindow();
    QVERIFY(tree && !tree->isVisible());

    // While the window is closed the map's changes build nothing.
    Project &p = mw.project();
    const int pc = p.createNode(30, 30);
    p.attachChild(p.localNodeIndex, pc);
    nextTurn();
    QCOMPARE(tree->rebuildCount(), 0);

    mw.pages()->setCurrentIndex(1);
    QVERIFY(!item->isEnabled());
    mw.pages()->setCurrentIndex(0);
    QVERIFY(item->isEnabled());
    item->trigger();
    QVERIFY(tree->isVisible());
    QVERIFY(item->isChecked());   // the stored check mark; a click does not change it
    QCOMPARE(tree->rebuildCount(), 1);
    QCOMPARE(treeNodes(*tree->model()), (QList<int>{0, pc}));
    QVERIFY(treeLines(*tree->model()).first().startsWith("LOCAL (192.000.002.010) "));
    item->trigger();   // already shown: nothing more
    QCOMPARE(tree->rebuildCount(), 1);

    // New: the local machine alone, one rebuild however many machines went.
    for (int i = 0; i < 20; ++i)
        p.attachChild(pc, p.createNode(30, 30));
    nextTurn();
    QCOMPARE(tree->rebuildCount(), 2);
    QCOMPARE(tree->model()->lineCount(), 22);
    prompts.answers = {QMessageBox::No};   // do not save the changes
    QVERIFY(mw.newProject());
    nextTurn();
    QCOMPARE(tree->rebuildCount(), 3);
    QCOMPARE(treeNodes(*tree->model()), QList<int>{0});

    // A loaded project: one rebuild, only the machines of the local machine's tree.
    QVERIFY(mw.loadProjectFile(QStringLiteral(CENTINEX_FIXTURES "/original.pry")));
    nextTurn();
    QCOMPARE(tree->rebuildCount(), 4);
    QList<int> reachable;
    for (TreeWalk w(p.icos, p.localNodeIndex); w.next();)
        reachable << w.node();
    QVERIFY(reachable.size() > 1);
    QCOMPARE(treeNodes(*tree->model()), reachable);
    QVERIFY(!p.isModified());

    QTest::mouseClick(tree->closeButton(), Qt::LeftButton);
    QVERIFY(!tree->isOpen());
    mw.close();
    QCOMPARE(prompts.unexpected, 0);
}

QTEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
