#include "model/project.h"

#include <QSignalSpy>
#include <QTest>

// The node record, the node list's slots and node creation with its cascade.
class TestNodeModel : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void slotsAreReusedOnlyOutsideLoading();
    void cascade_data();
    void cascade();
    void cascadeFollowsIndexOrder();
    void cascadeIsTheSameWhileLoading();
    void modifiedMark();
    void deletingKeepsChildrenAsRoots();
    void localMachineIsNeverDeleted();
    void records_data();
    void records();
    void recordTimeStampForm();
    void averageDoesNotOverflow();
    void exclusion();
    void inclusion_data();
    void inclusion();
    void iconSize();
    void selectionRemovalMovesLastIntoGap();
    void closeAndNewProjectResetRules();
};

void TestNodeModel::defaults()
{
    Project p;
    p.createNode(40, 200);
    const int id = p.createNode(30, 30);
    const Tico &n = *p.node(id);
    QCOMPARE(p.node(0)->nodeType, 0);   // the first node of a run is the local machine
    QCOMPARE(n.nodeType, 1);
    QCOMPARE(n.id, id);
    QCOMPARE(n.nameLabel, QStringLiteral("Name(DNS) 1"));
    QCOMPARE(n.machineName, n.nameLabel);
    QCOMPARE(n.addressLabel, QStringLiteral("---.---.---.---"));
    QCOMPARE(n.addressHint, QStringLiteral("Undefined or unresolved IP address"));
    QCOMPARE(n.children, QList<int>{NoNode});
    QCOMPARE(n.parent, NoNode);
    QCOMPARE(n.minResponse, 1000000);
    QCOMPARE(n.maxRecords, 2000);
    QCOMPARE(n.timeout, 5000);
    QCOMPARE(n.bufferSize, 8192);
    QCOMPARE(n.iconSize, 4);
    QCOMPARE(n.macAddress, QStringLiteral("Not available."));
    QCOMPARE(n.manufacturer, QStringLiteral("No Manufacturer."));
    QCOMPARE(n.portRangeTo, QStringLiteral("1024"));
    const auto limits = std::array<int, 9>{5, 10, 10, 10, 2000, 10, 20, 20, 20};
    QCOMPARE(n.conditionLimits, limits);
    // the matrix: all off but row 0's enable, window and exclude-this-machine
    int on = 0;
    for (int r = 0; r < ConditionCount; ++r)
        for (int c = 0; c < AlarmColumnCount; ++c)
            on += n.alarmOn(r, c);
    QCOMPARE(on, 3);
    QVERIFY(n.alarmOn(0, AlarmEnabled) && n.alarmOn(0, AlarmWindow) && n.alarmOn(0, AlarmExcludeNode));
    QVERIFY(!n.hasChildren());
    QVERIFY(p.node(id)->serial != p.node(0)->serial);
}

void TestNodeModel::slotsAreReusedOnlyOutsideLoading()
{
    Project p;
    p.createNode(40, 200);
    for (int i = 0; i < 4; ++i)
        p.createNode(100 * i, 100);
    p.deleteNode(2);
    QCOMPARE(p.icos.size(), 5);
    QVERIFY(!p.node(2));
    QCOMPARE(p.icos.liveCount(), 4);
    p.beginLoading();
    QCOMPARE(p.createNode(10, 10), 5);   // loading appends
    p.endLoading();
    p.setBatchAdding(true);
    QCOMPARE(p.createNode(10, 10), 6);   // so does batch adding
    p.setBatchAdding(false);
    QCOMPARE(p.createNode(10, 10), 2);   // by hand the first empty slot is taken
    QCOMPARE(p.node(2)->id, 2);
    QCOMPARE(p.createNode(10, 10), 7);
}

void TestNodeModel::cascade_data()
{
    QTest::addColumn<int>("scrollX");
    QTest::addColumn<int>("scrollY");
    QTest::addColumn<QList<QPoint>>("existing");   // map positions already taken
    QTest::addColumn<QPoint>("at");                  // view point of the new node
    QTest::addColumn<QPoint>("expected");            // its map position
    QTest::addColumn<int>("expectedScrollX");
    QTest::newRow("free point") << 0 << 0 << QList<QPoint>{} << QPoint(30, 30) << QPoint(30, 30) << 0;
    QTest::newRow("second at the same point") << 0 << 0 << QList<QPoint>{{30, 30}} << QPoint(30, 30)
                                              << QPoint(40, 40) << 0;
    QTest::newRow("third at the same point") << 0 << 0 << QList<QPoint>{{30, 30}, {40, 40}} << QPoint(30, 30)
                                             << QPoint(50, 50) << 0;
    QTest::newRow("scroll offsets are added") << 200 << 100 << QList<QPoint>{{230, 130}} << QPoint(30, 30)
                                              << QPoint(240, 140) << 200;
    // map 2000 x 1500, view 800 wide: the bottom edge is at 1500 - 62 - 11 = 1427
    QTest::newRow("bottom edge scrolls right and restarts") << 0 << 0 << QList<QPoint>{{30, 1420}}
                                                            << QPoint(30, 1420) << QPoint(160, 1420) << 130;
    QTest::newRow("bottom edge scrolled far scrolls left") << 900 << 0 << QList<QPoint>{{930, 1420}}
                                                           << QPoint(30, 1420) << QPoint(799, 1420) << 769;
    // the right edge is at 2000 - 76 - 11 = 1913
    QTest::newRow("right edge") << 1100 << 0 << QList<QPoint>{{1910, 30}} << QPoint(810, 30)
                                << QPoint(1779, 30) << 969;
}

void TestNodeModel::cascade()
{
    QFETCH(int, scrollX);
    QFETCH(int, scrollY);
    QFETCH(QList<QPoint>, existing);
    QFETCH(QPoint, at);
    QFETCH(QPoint, expected);
    QFETCH(int, expectedScrollX);
    Project p;
    FixedViewport view(2000, 1500, 800);
    p.setViewport(&view);
    p.createNode(0, 0);
    p.moveNode(0, 1990, 1490);   // the local machine out of the way
    for (const QPoint &e : existing)
        p.moveNode(p.createNode(0, 500), e.x(), e.y());
    view.setScroll(scrollX, scrollY);
    const int id = p.createNode(at.x(), at.y());
    QCOMPARE(QPoint(p.node(id)->x, p.node(id)->y), expected);
    QCOMPARE(view.scrollX(), expectedScrollX);
    // the drag origin is the view point plus the offset, without scroll
    QCOMPARE(p.node(id)->dragOriginX, at.x() + (expected.x() - at.x() - view.scrollX()));
}

void TestNodeModel::cascadeFollowsIndexOrder()
{
    // The walk goes once through the nodes in index order: a node at +10 that
    // comes before the node at +0 is not seen again.
    Project p;
    p.createNode(0, 0);
    p.moveNode(0, 900, 900);
    p.moveNode(p.createNode(0, 0), 40, 40);   // index 1 at +10
    p.moveNode(p.createNode(0, 0), 30, 30);   // index 2 at +0
    const int id = p.createNode(30, 30);
    QCOMPARE(QPoint(p.node(id)->x, p.node(id)->y), QPoint(40, 40));
}

void TestNodeModel::cascadeIsTheSameWhileLoading()
{
    // Loading looks positions up in an index; it must give what the walk gives.
    const QList<QPoint> points{{30, 30}, {40, 40}, {30, 30}, {50, 50}, {30, 30}, {40, 40}, {30, 30}, {700, 10}};
    Project walked, indexed;
    walked.createNode(5, 5);
    indexed.createNode(5, 5);
    indexed.beginLoading();
    for (const QPoint &pt : points) {
        const int a = walked.createNode(pt.x(), pt.y());
        const int b = indexed.createNode(pt.x(), pt.y());
        QCOMPARE(QPoint(indexed.node(b)->x, indexed.node(b)->y), QPoint(walked.node(a)->x, walked.node(a)->y));
    }
    indexed.endLoading();
}

void TestNodeModel::modifiedMark()
{
    Project p;
    QSignalSpy spy(&p, &Project::modifiedChanged);
    p.createNode(40, 200);
    QVERIFY(!p.isModified());   // the local machine made at start-up
    p.createNode(30, 30);
    QVERIFY(p.isModified());
    QCOMPARE(spy.size(), 1);
    p.setModified(false);
    p.beginLoading();
    p.createNode(30, 30);
    p.endLoading();
    QVERIFY(!p.isModified());
}

void TestNodeModel::deletingKeepsChildrenAsRoots()
{
    Project p;
    p.createNode(40, 200);
    const int mid = p.createNode(100, 100);
    const int a = p.createNode(200, 100);
    const int b = p.createNode(300, 100);
    p.attachChild(0, mid);
    p.attachChild(mid, a);
    p.attachChild(mid, b);
    p.selectNode(mid);
    QSignalSpy count(&p, &Project::liveCountChanged);
    QVERIFY(p.deleteNode(mid));
    QCOMPARE(p.node(a)->parent, NoNode);
    QCOMPARE(p.node(b)->parent, NoNode);
    QCOMPARE(p.node(0)->children, QList<int>{NoNode});
    QVERIFY(p.selection.isEmpty());
    QCOMPARE(count.size(), 1);
    QCOMPARE(count.front().front().toInt(), 3);
}

void TestNodeModel::localMachineIsNeverDeleted()
{
    Project p;
    p.createNode(40, 200);
    QVERIFY(!p.deleteNode(0));
    QVERIFY(p.node(0));
}

void TestNodeModel::records_data()
{
    QTest::addColumn<int>("maxRecords");
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("below the limit") << 5 << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("at the limit the oldest goes") << 3 << QList<int>{1, 2, 3, 4, 5} << QList<int>{3, 4, 5};
    QTest::newRow("limit of one") << 1 << QList<int>{7, 8} << QList<int>{8};
}

void TestNodeModel::records()
{
    QFETCH(int, maxRecords);
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, kept);
    Tico n;
    n.maxRecords = maxRecords;
    QDateTime t(QDate(2026, 3, 4), QTime(13, 5, 9));
    for (int ms : stored) {
        n.storeRecord(ms, t);
        t = t.addSecs(1);
    }
    QCOMPARE(n.samples, kept);
    QCOMPARE(n.sampleCount, kept.size());
    QCOMPARE(n.sampleTimes.size(), kept.size());
    // the time stamps left are those of the samples left
    const QDateTime firstKept = QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9)).addSecs(stored.size() - kept.size());
    QCOMPARE(n.sampleTimes.front(), recordTimeStamp(firstKept));
}

void TestNodeModel::recordTimeStampForm()
{
    QCOMPARE(recordTimeStamp(QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9))), QStringLiteral("04/03/2026 01:05.09 PM "));
    QCOMPARE(recordTimeStamp(QDateTime(QDate(2026, 12, 31), QTime(0, 59, 0))), QStringLiteral("31/12/2026 12:59.00 AM "));
}

void TestNodeModel::averageDoesNotOverflow()
{
    Tico n;
    n.maxRecords = 4;
    for (int i = 0; i < 4; ++i)
        n.storeRecord(2000000000, QDateTime::currentDateTime());
    QCOMPARE(n.averageResponse(), Q_INT64_C(2000000000));
}

void TestNodeModel::exclusion()
{
    Project p;
    p.createNode(40, 200);
    const int id = p.createNode(30, 30);
    Tico &n = *p.node(id);
    n.addressLabel = QStringLiteral("010.000.000.001");
    n.analysisState = StateNotAnswering;
    n.noAnswerCounter = n.timeoutRun = n.errorRun = n.notFoundRun = n.slowRun = 3;
    n.timeoutTotal = n.notFoundTotal = n.errorTotal = 4;
    n.lastResultKind = 2;
    p.excludeNode(id);
    QCOMPARE(n.analysisState, int(StateExcluded));
    QCOMPARE(n.noAnswerCounter + n.timeoutRun + n.errorRun + n.notFoundRun + n.slowRun + n.timeoutTotal
                 + n.notFoundTotal + n.errorTotal,
             0);
    QCOMPARE(n.lastResultKind, 2);
    p.includeNode(id);
    QCOMPARE(n.analysisState, int(StateAnswering));
    n.addressLabel = NoAddressText;
    p.excludeNode(id);
    p.includeNode(id);
    QCOMPARE(n.analysisState, int(StateNotAnalysed));
}

// "Continue analyzing this machine." puts every machine it is given in state 1 with a
// valid address, else 0, whatever its state was; a machine being deleted stays out.
void TestNodeModel::inclusion_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("validAddress");
    QTest::addColumn<int>("expected");
    const struct {
        const char *name;
        int state;
    } states[] = {{"not analysed", StateNotAnalysed}, {"answering", StateAnswering},
                  {"not answering", StateNotAnswering}, {"excluded", StateExcluded},
                  {"being deleted", StateDeleting}};
    for (const auto &st : states) {
        for (bool valid : {true, false}) {
            const int expected = st.state == StateDeleting ? int(StateDeleting)
                                 : valid                   ? int(StateAnswering)
                                                           : int(StateNotAnalysed);
            QTest::addRow("%s, %s address", st.name, valid ? "valid" : "no")
                << false << st.state << valid << expected;
        }
    }
    // the local machine after a start without a network, once it has an address
    QTest::newRow("local machine, not analysed, valid address")
        << true << int(StateNotAnalysed) << true << int(StateAnswering);
    QTest::newRow("local machine, not analysed, no address")
        << true << int(StateNotAnalysed) << false << int(StateNotAnalysed);
}

void TestNodeModel::inclusion()
{
    QFETCH(bool, local);
    QFETCH(int, state);
    QFETCH(bool, validAddress);
    QFETCH(int, expected);
    Project p;
    p.createNode(40, 200);
    const int id = local ? 0 : p.createNode(30, 30);
    Tico &n = *p.node(id);
    n.addressLabel = validAddress ? QStringLiteral("010.000.000.001") : NoAddressText;
    n.analysisState = state;
    QSignalSpy changed(&p, &Project::nodeChanged);
    p.includeNode(id);
    QCOMPARE(n.analysisState, expected);
    // the icon is redrawn for every machine the command acted on
    QCOMPARE(changed.size(), state == StateDeleting ? 0 : 1);
    if (!changed.isEmpty())
        QCOMPARE(changed.first().first().toInt(), id);
}

void TestNodeModel::iconSize()
{
    Project p;
    p.createNode(40, 200);
    QSignalSpy spy(&p, &Project::iconSizeChanged);
    QVERIFY(!p.setIconSize(0, 4));
    QVERIFY(p.setIconSize(0, 1));
    QVERIFY(p.setIconSize(0, 9));
    QCOMPARE(p.node(0)->iconSize, 5);
    QCOMPARE(spy.size(), 2);
}

void TestNodeModel::selectionRemovalMovesLastIntoGap()
{
    Project p;
    for (int i = 0; i < 5; ++i)
        p.createNode(100 * i, 10);
    for (int id : {3, 1, 4, 2})
        p.selectNode(id);
    p.selectNode(1);   // at most once
    QCOMPARE(p.selection, (QList<int>{3, 1, 4, 2}));
    p.deselectNode(1);
    QCOMPARE(p.selection, (QList<int>{3, 2, 4}));
    QVERIFY(!p.node(1)->selected);
    p.deselectAll();
    QVERIFY(p.selection.isEmpty());
    QVERIFY(!p.node(3)->selected);
}

void TestNodeModel::closeAndNewProjectResetRules()
{
    Project p;
    p.createNode(40, 200);
    p.createNode(30, 30);
    p.createNode(60, 30);
    ProjectSettings &s = p.settings;
    s.analysisInterval = 900;
    s.analysisMode = 3;
    s.portCheckThreadLimit = 5;
    s.searchThreadLimit = 6;
    s.linkColor = 0x123456;
    s.linkWidth = 7;
    s.lostPlaySound = true;
    s.restoredMailList = QStringLiteral("a@x.org");
    s.projectFile = QStringLiteral("/tmp/x.pry");
    s.backgroundImageFile = QStringLiteral("/tmp/plan.jpg");

    p.node(2)->portScanRunning = true;
    QVERIFY(!p.closeProject());   // a port scan blocks it
    QCOMPARE(p.icos.liveCount(), 3);
    p.node(2)->portScanRunning = false;

    QVERIFY(p.newProject());
    QCOMPARE(p.icos.size(), 1);
    QCOMPARE(QPoint(p.node(0)->x, p.node(0)->y), QPoint(30, 100));
    QCOMPARE(s.analysisInterval, 5000);
    QCOMPARE(s.analysisMode, 1);
    QCOMPARE(s.portCheckThreadLimit, 150);
    QCOMPARE(s.searchThreadLimit, 255);
    QVERIFY(!p.isModified());
    QVERIFY(s.projectFile.isEmpty());
    QVERIFY(s.backgroundImageFile.isEmpty());
    QCOMPARE(s.backgroundWidth, 2000);
    QCOMPARE(s.backgroundHeight, 1500);
    // the link look and the connection settings carry over to the new project
    QCOMPARE(s.linkColor, 0x123456u);
    QCOMPARE(s.linkWidth, 7);
    QVERIFY(s.lostPlaySound);
    QCOMPARE(s.restoredMailList, QStringLiteral("a@x.org"));
    QCOMPARE(p.createNode(30, 30), 1);
}

QTEST_GUILESS_MAIN(TestNodeModel)
#include "tst_nodemodel.moc"
