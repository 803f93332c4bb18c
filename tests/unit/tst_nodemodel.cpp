/*
 * Tests the node model: the Tico node record with its defaults and ping-record store, and the
 * Project node list with its slot reuse, placement of new nodes, deletion, analysis states, icon
 * size, selection and project reset. Most slots build a fresh Project, make the local machine
 * first at index 0, drive it through its public calls and compare fields. The placement tests run
 * the plain walk over the nodes against the position index that loading and batch adding use, and
 * both must give the same map position for the same input. The record tests check the store
 * against a plain list that is trimmed from the front.
 */
#include "model/project.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

// The node record, the node list's slots and node creation with its cascade.
class TestNodeModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test function; a slot with a matching _data slot runs
    // once for each row that slot adds, and QFETCH reads that row's columns by name.
    void defaults();
    void slotsAreReusedOnlyOutsideLoading();
    void cascade_data();
    void cascade();
    void cascadeFollowsIndexOrder();
    void cascadeIsTheSameWhileLoading();
    void cascadeIsTheSameWhileBatchAdding();
    void modifiedMark();
    void deletingKeepsChildrenAsRoots();
    void localMachineIsNeverDeleted();
    void records_data();
    void records();
    void recordsFollowAPlainList();
    void clearedRecordsStartTheSumAgain();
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
    // The first call makes the local machine, so this second node shows the defaults of an
    // ordinary machine.
    const int id = p.createNode(30, 30);
    const Tico &n = *p.node(id);
    QCOMPARE(p.node(0)->nodeType, 0);   // the first node of a run is the local machine
    QCOMPARE(n.nodeType, 1);
    QCOMPARE(n.id, id);
    // The second node made gets the label ending in 1, and machineName starts as a copy of it.
    QCOMPARE(n.nameLabel, QStringLiteral("Name(DNS) 1"));
    QCOMPARE(n.machineName, n.nameLabel);
    QCOMPARE(n.addressLabel, QStringLiteral("---.---.---.---"));
    QCOMPARE(n.addressHint, QStringLiteral("Undefined or unresolved IP address"));
    // A node with no children holds one NoNode entry rather than an empty list, which is why
    // hasChildren is checked separately below.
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
    // The nine limits are compared as one whole array.
    const auto limits = std::array<int, 9>{5, 10, 10, 10, 2000, 10, 20, 20, 20};
    QCOMPARE(n.conditionLimits, limits);
    // the matrix: all off but row 0's enable, window and exclude-this-machine
    int on = 0;
    // Each lit cell of the ConditionCount by AlarmColumnCount matrix adds 1, so exactly three
    // cells may be on, and they are named on the next line.
    for (int r = 0; r < ConditionCount; ++r)
        for (int c = 0; c < AlarmColumnCount; ++c)
            on += n.alarmOn(r, c);
    QCOMPARE(on, 3);
    QVERIFY(n.alarmOn(0, AlarmEnabled) && n.alarmOn(0, AlarmWindow) && n.alarmOn(0, AlarmExcludeNode));
    QVERIFY(!n.hasChildren());
    // Serials differ between nodes even though ids are slot indexes that can be reused.
    QVERIFY(p.node(id)->serial != p.node(0)->serial);
}

void TestNodeModel::slotsAreReusedOnlyOutsideLoading()
{
    Project p;
    p.createNode(40, 200);
    for (int i = 0; i < 4; ++i)
        p.createNode(100 * i, 100);
    // Deleting leaves an empty slot, so size still counts five slots while liveCount counts the
    // four nodes left.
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
    // Once slot 2 is filled no gap is left, so the next node made by hand appends after 6.
    QCOMPARE(p.createNode(10, 10), 7);
}

void TestNodeModel::cascade_data()
{
    // Each row gives the scroll, the map positions already taken, the view point clicked, and the
    // expected map position and scroll afterwards.
    QTest::addColumn<int>("scrollX");
    QTest::addColumn<int>("scrollY");
    QTest::addColumn<QList<QPoint>>("existing");   // map positions already taken
    QTest::addColumn<QPoint>("at");                  // view point of the new node
    QTest::addColumn<QPoint>("expected");            // its map position
    QTest::addColumn<int>("expectedScrollX");
    QTest::newRow("free point") << 0 << 0 << QList<QPoint>{} << QPoint(30, 30) << QPoint(30, 30) << 0;
    // (30, 30) is taken, so the new node steps by 10 on each axis to (40, 40).
    QTest::newRow("second at the same point") << 0 << 0 << QList<QPoint>{{30, 30}} << QPoint(30, 30)
                                              << QPoint(40, 40) << 0;
    QTest::newRow("third at the same point") << 0 << 0 << QList<QPoint>{{30, 30}, {40, 40}} << QPoint(30, 30)
                                             << QPoint(50, 50) << 0;
    // The view point (30, 30) plus the scroll (200, 100) gives map (230, 130), which is taken, so
    // the node steps to (240, 140).
    QTest::newRow("scroll offsets are added") << 200 << 100 << QList<QPoint>{{230, 130}} << QPoint(30, 30)
                                              << QPoint(240, 140) << 200;
    // map 2000 x 1500, view 800 wide: the bottom edge is at 1500 - 62 - 11 = 1427
    QTest::newRow("bottom edge scrolls right and restarts") << 0 << 0 << QList<QPoint>{{30, 1420}}
                                                            << QPoint(30, 1420) << QPoint(160, 1420) << 130;
    // In each edge row the expected x minus the new scroll equals the clicked x: 160 - 130 = 30
    // and 799 - 769 = 30, so the node keeps its view position while the view scrolls under it.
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
    // By the comments in the data rows, the map is 2000 by 1500 and the view is 800 wide.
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
    // The walk passes index 1 at (40, 40) before it reaches index 2 at (30, 30), steps to (40, 40)
    // there, and does not look at index 1 again.
    const int id = p.createNode(30, 30);
    // So the new node lands on top of index 1 rather than at (50, 50).
    QCOMPARE(QPoint(p.node(id)->x, p.node(id)->y), QPoint(40, 40));
}

void TestNodeModel::cascadeIsTheSameWhileLoading()
{
    // Loading looks positions up in an index; it must give what the walk gives.
    const QList<QPoint> points{{30, 30}, {40, 40}, {30, 30}, {50, 50}, {30, 30}, {40, 40}, {30, 30}, {700, 10}};
    // Both projects get the same calls; only indexed is switched to loading, so each position it
    // gives comes from the index.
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

void TestNodeModel::cascadeIsTheSameWhileBatchAdding()
{
    // A batch (a search's "Add all") places through the position index too, and
    // scrolls at the map's edge as adding by hand does: 300 machines at (30, 30).
    FixedViewport walkedView(2000, 1500, 800), indexedView(2000, 1500, 800);
    Project walked, indexed;
    walked.setViewport(&walkedView);
    indexed.setViewport(&indexedView);
    for (Project *p : {&walked, &indexed}) {
        p->createNode(5, 5);
        p->moveNode(p->createNode(0, 0), 40, 40);   // in the cascade's way before the batch
    }
    indexed.setBatchAdding(true);
    QList<int> made;
    // Three hundred nodes at the same view point push the cascade down to the bottom edge, which
    // makes the view scroll, as checked after the loop.
    for (int i = 0; i < 300; ++i) {
        const int a = walked.createNode(30, 30);
        const int b = indexed.createNode(30, 30);
        made << b;
        QCOMPARE(QPoint(indexed.node(b)->x, indexed.node(b)->y), QPoint(walked.node(a)->x, walked.node(a)->y));
        QCOMPARE(indexedView.scrollX(), walkedView.scrollX());
        if (i == 120) {   // a machine moved during the batch leaves the index right
            // a - 3 is the node made three steps earlier. Moving it to view x 30 puts it back in
            // the cascade's path, so the index has to drop its old position and take the new one,
            // or the next placements would differ.
            walked.moveNode(a - 3, 30 + walkedView.scrollX(), 30);
            indexed.moveNode(b - 3, 30 + indexedView.scrollX(), 30);
        }
    }
    QVERIFY(indexedView.scrollX() != 0);   // the edge was reached
    indexed.setBatchAdding(false);
    // after the batch, the walk sees the same map
    walked.moveNode(made.at(7), 30 + walkedView.scrollX(), 30);
    indexed.moveNode(made.at(7), 30 + indexedView.scrollX(), 30);
    const int a = walked.createNode(30, 30);
    const int b = indexed.createNode(30, 30);
    QCOMPARE(QPoint(indexed.node(b)->x, indexed.node(b)->y), QPoint(walked.node(a)->x, walked.node(a)->y));
}

void TestNodeModel::modifiedMark()
{
    Project p;
    QSignalSpy spy(&p, &Project::modifiedChanged);
    p.createNode(40, 200);
    QVERIFY(!p.isModified());   // the local machine made at start-up
    p.createNode(30, 30);
    QVERIFY(p.isModified());
    // One signal only, for the change from unmodified to modified.
    QCOMPARE(spy.size(), 1);
    p.setModified(false);
    p.beginLoading();
    // A node made while loading does not set the modified mark.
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
    // The tree is 0 above mid, and mid above a and b.
    p.attachChild(0, mid);
    p.attachChild(mid, a);
    p.attachChild(mid, b);
    p.selectNode(mid);
    QSignalSpy count(&p, &Project::liveCountChanged);
    QVERIFY(p.deleteNode(mid));
    QCOMPARE(p.node(a)->parent, NoNode);
    QCOMPARE(p.node(b)->parent, NoNode);
    // The local machine's children go back to the single NoNode entry.
    QCOMPARE(p.node(0)->children, QList<int>{NoNode});
    QVERIFY(p.selection.isEmpty());
    QCOMPARE(count.size(), 1);
    // The signal carries the new live count: four nodes minus mid gives 3.
    QCOMPARE(count.front().front().toInt(), 3);
}

void TestNodeModel::localMachineIsNeverDeleted()
{
    Project p;
    p.createNode(40, 200);
    // deleteNode refuses index 0 and returns false.
    QVERIFY(!p.deleteNode(0));
    QVERIFY(p.node(0));
}

void TestNodeModel::records_data()
{
    // Records are stored under maxRecords, the limit is set to loweredTo, then more are stored.
    QTest::addColumn<int>("maxRecords");
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("loweredTo");
    QTest::addColumn<QList<int>>("more");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("below the limit") << 5 << QList<int>{1, 2, 3} << 5 << QList<int>{} << QList<int>{1, 2, 3};
    QTest::newRow("at the limit the oldest goes") << 3 << QList<int>{1, 2, 3, 4, 5} << 3 << QList<int>{} << QList<int>{3, 4, 5};
    QTest::newRow("round the store several times") << 3 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 3 << QList<int>{}
                                                   << QList<int>{8, 9, 10};
    QTest::newRow("limit of one") << 1 << QList<int>{7, 8} << 1 << QList<int>{} << QList<int>{8};
    // A limit of 0 keeps one record, as the bound qMax(1, maxRecords) below expects.
    QTest::newRow("a limit of 0 keeps the newest") << 0 << QList<int>{7, 8} << 0 << QList<int>{} << QList<int>{8};
    // Lowering the limit trims nothing until the next store: 1 to 6 are held, 7 is stored, and
    // only 5, 6, 7 are left.
    QTest::newRow("lowered limit: the next record trims") << 10 << QList<int>{1, 2, 3, 4, 5, 6} << 3 << QList<int>{7}
                                                          << QList<int>{5, 6, 7};
    // With a limit of 4, storing 1 to 6 leaves 3, 4, 5, 6. After the limit drops to 2, storing 7
    // leaves 6, 7 and storing 8 leaves 7, 8.
    QTest::newRow("lowered limit after going round") << 4 << QList<int>{1, 2, 3, 4, 5, 6} << 2 << QList<int>{7, 8}
                                                     << QList<int>{7, 8};
    // With a limit of 2, storing 1 to 3 leaves 2, 3. After raising it to 4, storing 4, 5, 6 fills
    // the store to 2, 3, 4, 5 and then drops 2.
    QTest::newRow("raised limit: the store grows again") << 2 << QList<int>{1, 2, 3} << 4 << QList<int>{4, 5, 6}
                                                         << QList<int>{3, 4, 5, 6};
    QTest::newRow("time-outs of 5000 ms") << 3 << QList<int>{5000, 0, 5000, 5000} << 3 << QList<int>{}
                                          << QList<int>{0, 5000, 5000};
}

void TestNodeModel::records()
{
    QFETCH(int, maxRecords);
    QFETCH(QList<int>, stored);
    QFETCH(int, loweredTo);
    QFETCH(QList<int>, more);
    QFETCH(QList<int>, kept);
    // Record k gets this start plus k seconds, so each kept record's time can be worked out again
    // from its position.
    const QDateTime start(QDate(2026, 3, 4), QTime(13, 5, 9));
    Tico n;
    n.maxRecords = maxRecords;
    // record k is stored k seconds after the start
    int k = 0;
    for (int ms : stored)
        n.storeRecord(ms, start.addSecs(k++));
    n.maxRecords = loweredTo;
    for (int ms : more)
        n.storeRecord(ms, start.addSecs(k++));

    QCOMPARE(n.records.responses(), kept);
    QCOMPARE(n.recordCount(), kept.size());
    qint64 sum = 0;
    for (int ms : kept)
        sum += ms;
    QCOMPARE(n.records.sum(), sum);
    // The average is the integer quotient of the sum by the count.
    QCOMPARE(n.averageResponse(), sum / kept.size());
    QCOMPARE(n.records.newest(), kept.back());
    // each record kept its own time: the times left are those of the last records stored
    const int first = k - int(kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        QCOMPARE(n.records.timeAt(i), start.addSecs(first + i).toMSecsSinceEpoch());
        QCOMPARE(n.records.timeStampAt(i), recordTimeStamp(start.addSecs(first + i)));
    }
    // the store never holds room for more records than the limit once it is reached
    QVERIFY(n.records.bytesHeld() <= qMax(1, n.maxRecords) * qsizetype(PingRecords::BytesPerRecord));
}

void TestNodeModel::recordsFollowAPlainList()
{
    // Thousands of records under a limit that keeps changing, against a plain list that is
    // appended to and trimmed from the front, and a sum taken afresh each time.
    QRandomGenerator random(20260304);
    Tico n;
    QList<int> values;
    QList<qint64> times;
    const int limits[] = {1, 2, 3, 7, 64, 2000, 5};
    qint64 t = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    for (int step = 0; step < 20000; ++step) {
        // The limit changes at step 0 and every 997 steps after, picked from sizes that go from 1
        // up to the default 2000.
        if (step % 997 == 0)
            n.maxRecords = limits[random.bounded(int(std::size(limits)))];
        // One value in three is 2000000000, so a few of them together pass the int range and the
        // sum must be kept in 64 bits.
        const int ms = random.bounded(3) == 0 ? 2000000000 : random.bounded(6000);
        // Each time is strictly later than the previous one.
        t += 1 + random.bounded(100000);
        n.storeRecord(ms, t);
        values.append(ms);
        times.append(t);
        // The reference keeps at least one record, as the store does when the limit is 0.
        while (values.size() > qMax(1, n.maxRecords)) {
            values.removeFirst();
            times.removeFirst();
        }
        qint64 sum = 0;
        for (int v : values)
            sum += v;
        QCOMPARE(n.recordCount(), values.size());
        QCOMPARE(n.records.sum(), sum);
        QCOMPARE(n.averageResponse(), sum / values.size());
        QCOMPARE(n.records.newest(), ms);
    }
    QCOMPARE(n.records.responses(), values);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(n.records.timeAt(i), times.at(i));
}

void TestNodeModel::clearedRecordsStartTheSumAgain()
{
    Tico n;
    n.maxRecords = 2000;
    // Exactly 2000 records fill a store whose limit is 2000.
    for (int i = 0; i < 2000; ++i)
        n.storeRecord(100 + i, QDateTime::currentDateTime());
    // a full store holds 12 bytes a record and nothing more
    QCOMPARE(n.records.bytesHeld(), 2000 * qsizetype(PingRecords::BytesPerRecord));
    QVERIFY(PingRecords::BytesPerRecord <= 16);
    n.clearRecords();
    QCOMPARE(n.recordCount(), 0);
    QCOMPARE(n.records.sum(), 0);
    QCOMPARE(n.averageResponse(), 0);
    QCOMPARE(n.records.bytesHeld(), 0);
    n.storeRecord(10, QDateTime::currentDateTime());
    n.storeRecord(15, QDateTime::currentDateTime());
    QCOMPARE(n.records.responses(), (QList<int>{10, 15}));
    // (10 + 15) / 2 is 12 in integer division.
    QCOMPARE(n.averageResponse(), 12);
}

void TestNodeModel::recordTimeStampForm()
{
    // The stamp is day/month/year with a 12-hour clock and a trailing space; the minutes and
    // seconds are separated by a dot. Hour 13 shows as 01 PM, and in the next line hour 0 shows as
    // 12 AM.
    QCOMPARE(recordTimeStamp(QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9))), QStringLiteral("04/03/2026 01:05.09 PM "));
    QCOMPARE(recordTimeStamp(QDateTime(QDate(2026, 12, 31), QTime(0, 59, 0))), QStringLiteral("31/12/2026 12:59.00 AM "));
}

void TestNodeModel::averageDoesNotOverflow()
{
    Tico n;
    n.maxRecords = 4;
    // Four values of 2000000000 add up to 8000000000, past the 32-bit range, and the average must
    // still come back as 2000000000.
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
    // Every counter and total is made non-zero so the test can see that excluding clears all of
    // them.
    n.noAnswerCounter = n.timeoutRun = n.errorRun = n.notFoundRun = n.slowRun = 3;
    n.timeoutTotal = n.notFoundTotal = n.errorTotal = 4;
    n.lastResultKind = 2;
    p.excludeNode(id);
    QCOMPARE(n.analysisState, int(StateExcluded));
    QCOMPARE(n.noAnswerCounter + n.timeoutRun + n.errorRun + n.notFoundRun + n.slowRun + n.timeoutTotal
                 + n.notFoundTotal + n.errorTotal,
             0);
    // Excluding keeps the last result kind.
    QCOMPARE(n.lastResultKind, 2);
    // With a valid address, including sets the node to answering.
    p.includeNode(id);
    QCOMPARE(n.analysisState, int(StateAnswering));
    // With no address, including sets the node to not analysed.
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
            // A node being deleted keeps that state; any other state becomes answering with a
            // valid address and not analysed without one.
            const int expected = st.state == StateDeleting ? int(StateDeleting)
                                 : valid                   ? int(StateAnswering)
                                                           : int(StateNotAnalysed);
            // Five states with two address cases give ten rows; the two local machine rows below
            // make twelve.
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
    // The local rows act on index 0 instead of a new node.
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
    // Setting the size the node already has returns false and emits nothing.
    QVERIFY(!p.setIconSize(0, 4));
    QVERIFY(p.setIconSize(0, 1));
    QVERIFY(p.setIconSize(0, 9));
    // A request for 9 is stored as 5; only the two calls that changed the size emitted.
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
    // Removing 1 from position 1 moves the last entry, 2, into the gap, which turns {3, 1, 4, 2}
    // into {3, 2, 4}.
    QCOMPARE(p.selection, (QList<int>{3, 2, 4}));
    QVERIFY(!p.node(1)->selected);
    // Clearing the selection also clears each node's selected flag.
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

    // One node with a running port scan is enough to make closeProject refuse and keep all three
    // nodes.
    p.node(2)->portScanRunning = true;
    QVERIFY(!p.closeProject());   // a port scan blocks it
    QCOMPARE(p.icos.liveCount(), 3);
    p.node(2)->portScanRunning = false;

    // A new project leaves only the local machine, at (30, 100), and resets the analysis, thread
    // limits, file names and map size.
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
    // After the reset, the first node made by hand takes id 1.
    QCOMPARE(p.createNode(30, 30), 1);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestNodeModel)
#include "tst_nodemodel.moc"
