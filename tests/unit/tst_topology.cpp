/*
 * Runs Topology's link, unlink, branch, delete, insert and selection operations against a Project,
 * and checks the node fields and Refusals they leave. Most tests build a fresh Map, select nodes
 * through the Project, call one Topology method, then read back parent, children, the selection
 * and the modified flag. A few build their own Project with a Topology over it. A node without a
 * parent holds NoNode there, and a node without children holds a single NoNode entry in children;
 * many checks compare against that.
 */
#include "model/topology.h"

#include <QTest>

// Links, branches, deletion and insertion on a small map:
//
//   0 (local) ── 1 ── 2 ── 3
//                │
//                └── 4
//   5 (root)    6 ── 7   (a second tree)
class TestTopology : public QObject
{
    Q_OBJECT

private:
    // Eight nodes at x = 90 times the id, linked by attachChild as drawn above. Clearing the
    // modified flag last lets tests see whether an operation marks the project changed.
    struct Map {
        Project project;
        Topology topo{project};
        Map()
        {
            for (int i = 0; i < 8; ++i)
                project.createNode(90 * i, 40);
            project.attachChild(0, 1);
            project.attachChild(1, 2);
            project.attachChild(2, 3);
            project.attachChild(1, 4);
            project.attachChild(6, 7);
            project.setModified(false);
        }
        // Returns the node by id as a reference; tests call it only for ids they expect to be
        // live.
        Tico &n(int id) { return *project.node(id); }
        // Selects in the given order; later checks compare selection lists in that order.
        void select(std::initializer_list<int> ids)
        {
            for (int id : ids)
                project.selectNode(id);
        }
    };

private slots:
    void linkRule_data();
    void linkRule();
    void linkRuleLeavesNoTrace();
    void linkSelectionReportsEachErrorOnce();
    void unlink();
    void unlinkSelection();
    void removeAllLinksOfANode();
    void branches();
    void branchConnections();
    void deleteSelected();
    void deleteSelectedKeepsScannedMachines();
    void deleteBranches();
    void deleteBranchesWithNestedSelection();
    void insertBefore();
    void insertBeforeRefusals();
    void selections();
    void refusalTexts();
};

// target is the clicked node, other the selected one, and expectedParent names the node that
// becomes the child. With two roots, the selected one goes under the clicked one: in the first row
// 6 is clicked, so 5 goes under it. If one node has a parent, the root goes under it. The local
// machine 0 never goes under anything, so paired with a root it becomes the parent; when the other
// node has a parent, both errors are set. Links that would close a loop are refused.
void TestTopology::linkRule_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("other");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("expectedParent");   // the node that gets the new parent ...
    QTest::addColumn<int>("expectedChildOf");  // ... and that parent
    QTest::addColumn<bool>("localError");
    QTest::addColumn<bool>("impossible");
    QTest::newRow("two roots: the selected one becomes the child") << 6 << 5 << true << 5 << 6 << false << false;
    QTest::newRow("selected has a parent: the clicked root becomes its child") << 5 << 2 << true << 5 << 2 << false << false;
    QTest::newRow("local clicked, root selected") << 0 << 5 << true << 5 << 0 << false << false;
    QTest::newRow("local selected, root clicked") << 5 << 0 << true << 5 << 0 << false << false;
    QTest::newRow("local clicked, selected has a parent") << 0 << 3 << false << -1 << -1 << true << true;
    QTest::newRow("local selected, clicked has a parent") << 7 << 0 << false << -1 << -1 << true << true;
    QTest::newRow("both have parents") << 3 << 7 << false << -1 << -1 << false << true;
    QTest::newRow("root to its own descendant would close a loop") << 7 << 6 << false << -1 << -1 << false << true;
    QTest::newRow("descendant to its root would close a loop") << 6 << 7 << false << -1 << -1 << false << true;
}

void TestTopology::linkRule()
{
    QFETCH(int, target);
    QFETCH(int, other);
    QFETCH(bool, linked);
    QFETCH(int, expectedParent);
    QFETCH(int, expectedChildOf);
    QFETCH(bool, localError);
    QFETCH(bool, impossible);
    Map m;
    Topology::LinkErrors errors;
    QCOMPARE(m.topo.linkNodes(target, other, &errors), linked);
    QCOMPARE(errors.local, localError);
    QCOMPARE(errors.impossible, impossible);
    // Only a successful link marks the project modified.
    QCOMPARE(m.project.isModified(), linked);
    if (linked) {
        QCOMPARE(m.n(expectedParent).parent, expectedChildOf);
        QVERIFY(m.n(expectedChildOf).children.contains(expectedParent));
        // A childless parent's NoNode placeholder must not remain beside a real child.
        QVERIFY(!m.n(expectedChildOf).children.contains(NoNode));
    }
    QCOMPARE(m.n(0).parent, NoNode);   // the local machine never has a parent
}

void TestTopology::linkRuleLeavesNoTrace()
{
    // a refused link changes nothing on either side
    Map m;
    // 7 is 6's child, so this link would close a loop.
    m.topo.linkNodes(7, 6);
    QCOMPARE(m.n(6).children, QList<int>{7});
    QCOMPARE(m.n(7).children, QList<int>{NoNode});
    QCOMPARE(m.n(6).parent, NoNode);
}

void TestTopology::linkSelectionReportsEachErrorOnce()
{
    Map m;
    m.select({3, 0, 2, 7});
    // clicking 0: 3, 2 and 7 have parents (local error + impossible, once each); 0 is the target itself
    QCOMPARE(m.topo.linkSelectionTo(0),
             (Refusals{Refusal::LinkLocalHasParent, Refusal::LinkImpossible, Refusal::LinkSelf}));
    Map ok;
    ok.select({5});
    QVERIFY(ok.topo.linkSelectionTo(6).isEmpty());
    // 5 joins 6 as a second child, appended after 7.
    QCOMPARE(ok.n(5).parent, 6);
    QCOMPARE(ok.n(6).children, (QList<int>{7, 5}));
}

void TestTopology::unlink()
{
    Map m;
    QVERIFY(m.topo.unlinkNodes(3, 2));   // either order
    QCOMPARE(m.n(2).children, QList<int>{NoNode});   // the last child leaves -3
    QCOMPARE(m.n(3).parent, NoNode);
    QVERIFY(m.project.isModified());
    // Returns false because 1 and 3 are not parent and child.
    QVERIFY(!m.topo.unlinkNodes(1, 3));   // not adjacent
    m.n(4).greenLedOn = true;
    QVERIFY(m.topo.unlinkNodes(1, 4));
    QCOMPARE(m.n(1).children, QList<int>{2});
    QVERIFY(!m.n(4).greenLedOn);   // the child's LEDs are switched off
}

void TestTopology::unlinkSelection()
{
    Map m;
    m.select({2, 3, 4});
    // Unlinking from 3: 2 is its parent and is unlinked, 4 is not adjacent, and 3 is itself. Each
    // refusal kind is reported once, in this order.
    QCOMPARE(m.topo.unlinkSelectionFrom(3), (Refusals{Refusal::UnlinkNotAdjacent, Refusal::UnlinkSelf}));
    QCOMPARE(m.n(3).parent, NoNode);
    QCOMPARE(m.n(2).children, QList<int>{NoNode});
}

void TestTopology::removeAllLinksOfANode()
{
    Map m;
    // removeAllLinks cuts only the links that touch node 1, at both ends.
    m.topo.removeAllLinks(1);
    QCOMPARE(m.n(1).parent, NoNode);
    QCOMPARE(m.n(1).children, QList<int>{NoNode});
    QCOMPARE(m.n(0).children, QList<int>{NoNode});
    QCOMPARE(m.n(2).parent, NoNode);
    QCOMPARE(m.n(4).parent, NoNode);
    QCOMPARE(m.n(2).children, QList<int>{3});   // deeper links stay
}

void TestTopology::branches()
{
    Map m;
    // Depth-first order: 1, then 2 and its child 3, then 4. The node itself is left out.
    QCOMPARE(m.topo.collectBranch(0), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(m.topo.collectBranch(1), (QList<int>{2, 3, 4}));
    QCOMPARE(m.topo.collectBranch(3), QList<int>{});
    // isInBranchOf(a, b) holds when a lies below b.
    QVERIFY(m.topo.isInBranchOf(3, 0));
    QVERIFY(!m.topo.isInBranchOf(0, 3));
    QVERIFY(!m.topo.isInBranchOf(7, 1));

    // a deep chain must not exhaust the stack
    Project deep;
    Topology t(deep);
    deep.createNode(0, 0);
    deep.beginLoading();
    for (int i = 1; i < 20000; ++i) {
        deep.createNode(i, 0);
        deep.attachChild(i - 1, i);
    }
    deep.endLoading();
    // Every node but the first lies below node 0.
    QCOMPARE(t.collectBranch(0).size(), 19999);
}

// deleteBranchConnections takes apart every link inside the selected node's branch but keeps the
// node's link to its own parent. deleteSelectionConnections instead cuts the selected node's own
// links, both up and down, and leaves its siblings linked.
void TestTopology::branchConnections()
{
    Map m;
    m.select({1});
    m.topo.deleteBranchConnections();
    QCOMPARE(m.n(1).parent, 0);   // the selected node keeps its own parent
    for (int id : {2, 3, 4}) {
        QCOMPARE(m.n(id).parent, NoNode);
        QCOMPARE(m.n(id).children, QList<int>{NoNode});
    }
    QCOMPARE(m.n(1).children, QList<int>{NoNode});
    Map s;
    s.select({2});
    s.topo.deleteSelectionConnections();
    QCOMPARE(s.n(2).parent, NoNode);
    QCOMPARE(s.n(3).parent, NoNode);
    QCOMPARE(s.n(1).children, QList<int>{4});
}

// With nothing selected, the refusal is DeleteNeedsSelection. The local machine is never deleted
// and, when selected alone, yields no refusal and no change.
void TestTopology::deleteSelected()
{
    Map m;
    QCOMPARE(m.topo.deleteSelected(), Refusals{Refusal::DeleteNeedsSelection});
    m.select({0});
    QVERIFY(m.topo.deleteSelected().isEmpty());   // the local machine alone: nothing, no error
    QVERIFY(m.project.node(0));
    QVERIFY(!m.project.isModified());
    m.select({1, 0});
    // Starts true, so the check proves deleteSelected wrote false.
    bool bulk = true;
    QVERIFY(m.topo.deleteSelected(&bulk).isEmpty());
    QVERIFY(!bulk);
    QVERIFY(!m.project.node(1));
    QCOMPARE(m.n(2).parent, NoNode);   // children become roots
    QCOMPARE(m.n(4).parent, NoNode);
    // The selection empties, and the local machine's selected flag is cleared too.
    QVERIFY(m.project.selection.isEmpty());
    QVERIFY(!m.n(0).selected);
}

void TestTopology::deleteSelectedKeepsScannedMachines()
{
    Map m;
    m.n(2).portScanRunning = true;
    m.select({2, 3, 5});
    // A node under port scan stays, with one PortsBeingAnalysed refusal, while the rest of the
    // selection is deleted.
    QCOMPARE(m.topo.deleteSelected(), Refusals{Refusal::PortsBeingAnalysed});
    QVERIFY(m.project.node(2));
    QVERIFY(!m.project.node(3));
    QVERIFY(!m.project.node(5));
}

void TestTopology::deleteBranches()
{
    Map m;
    m.n(3).portScanRunning = true;
    m.select({1});
    // deleteBranches removes the nodes below each selected node but not the node itself; a node
    // under scan is kept and becomes a root.
    QCOMPARE(m.topo.deleteBranches(), Refusals{Refusal::PortsBeingAnalysed});
    QVERIFY(m.project.node(1));   // the selected node stays
    QVERIFY(!m.project.node(2));
    QVERIFY(!m.project.node(4));
    QVERIFY(m.project.node(3));   // kept for its port scan, now a root
    QCOMPARE(m.n(3).parent, NoNode);
    QCOMPARE(m.n(1).children, QList<int>{NoNode});

    Map scanned;
    scanned.n(6).portScanRunning = true;
    scanned.select({6});
    QCOMPARE(scanned.topo.deleteBranches(), Refusals{Refusal::PortsBeingAnalysed});
    QVERIFY(scanned.project.node(7));   // a selected node under scan is skipped whole
}

void TestTopology::deleteBranchesWithNestedSelection()
{
    // 2 lies in 1's branch and is deleted on the way; it is then skipped, not walked from an empty slot
    Map m;
    m.select({1, 2, 6});
    QVERIFY(m.topo.deleteBranches().isEmpty());
    QVERIFY(!m.project.node(2));
    QVERIFY(!m.project.node(3));
    QVERIFY(!m.project.node(7));
    QVERIFY(m.project.node(1));
    QVERIFY(m.project.node(6));
    // The deleted 2 is also taken out of the selection.
    QCOMPARE(m.project.selection, (QList<int>{1, 6}));
}

// insertBefore splices a new node of the given type between a node and its parent, placed at their
// midpoint with integer halving: ((301+100)/2, (50+100)/2) = (200, 75).
void TestTopology::insertBefore()
{
    Project p;
    Topology t(p);
    p.createNode(0, 0);
    p.moveNode(0, 900, 900);
    const int parent = p.createNode(0, 0);
    p.moveNode(parent, 301, 50);
    const int node = p.createNode(0, 0);
    p.moveNode(node, 100, 100);
    p.attachChild(parent, node);
    Refusals refusals;
    const int fresh = t.insertBefore(node, 7, &refusals);
    QVERIFY(refusals.isEmpty());
    QCOMPARE(QPoint(p.node(fresh)->x, p.node(fresh)->y), QPoint(200, 75));
    QCOMPARE(p.node(fresh)->nodeType, 7);
    QCOMPARE(p.node(fresh)->parent, parent);
    QCOMPARE(p.node(node)->parent, fresh);
    QCOMPARE(p.node(parent)->children, QList<int>{fresh});
    QCOMPARE(p.node(fresh)->children, QList<int>{node});
    QVERIFY(p.isModified());

    // with the view scrolled, the midpoint is still a map position
    Project q;
    FixedViewport view(2000, 1500, 800);
    q.setViewport(&view);
    Topology tq(q);
    q.createNode(0, 0);
    const int a = q.createNode(0, 0);
    q.moveNode(a, 1000, 400);
    const int b = q.createNode(0, 0);
    q.moveNode(b, 1200, 600);
    q.attachChild(a, b);
    // Scrolled after the nodes are placed; the midpoint of (1000,400) and (1200,600) is still
    // (1100,500).
    view.setScroll(300, 100);
    const int mid = tq.insertBefore(b, 3, nullptr);
    QCOMPARE(QPoint(q.node(mid)->x, q.node(mid)->y), QPoint(1100, 500));
}

void TestTopology::insertBeforeRefusals()
{
    Map m;
    m.select({0, 5, 3});
    // 0 and 5 have no parent, so both are refused, with a single InsertBeforeImpossible. Eight
    // nodes plus one new node make 9, and the new node sits between 3 and 2.
    QCOMPARE(m.topo.insertBeforeSelected(2), Refusals{Refusal::InsertBeforeImpossible});
    QCOMPARE(m.project.icos.liveCount(), 9);   // only 3 got a machine before it
    QCOMPARE(m.n(m.n(3).parent).parent, 2);
}

// selectBranches adds the nodes below each selected node. selectWholeTree adds the rest of the
// tree, 1 and 4, but not the local machine 0 at its root. selectAll appends the remaining live
// nodes in id order, skipping the deleted 5.
void TestTopology::selections()
{
    Map m;
    m.select({2});
    m.topo.selectBranches();
    QCOMPARE(m.project.selection, (QList<int>{2, 3}));
    m.topo.selectWholeTree();
    QCOMPARE(m.project.selection, (QList<int>{2, 3, 1, 4}));
    QVERIFY(!m.n(0).selected);
    m.project.deleteNode(5);
    m.topo.selectAll();
    QCOMPARE(m.project.selection, (QList<int>{2, 3, 1, 4, 0, 6, 7}));
}

// Two texts are checked word for word. The loop then casts every int from 0 up to
// OpenWhilePortsAnalysed to Refusal and requires each text to begin with Error.
void TestTopology::refusalTexts()
{
    QCOMPARE(refusalText(Refusal::LinkSelf),
             QStringLiteral("Error: A machine cannot be connected to itself. \nRepeat the operation and select another machine"));
    QCOMPARE(refusalText(Refusal::DeleteNeedsSelection),
             QStringLiteral("Error:\nNo machine selected.\nSelect one or more machines to delete."));
    for (int r = 0; r <= int(Refusal::OpenWhilePortsAnalysed); ++r)
        QVERIFY(refusalText(Refusal(r)).startsWith(QLatin1String("Error")));
}

QTEST_GUILESS_MAIN(TestTopology)
#include "tst_topology.moc"
