// The rules of the project properties' analysis, advanced and general pages:
// the breakdown line, the "Intelligent" intervals, the jog control's arithmetic,
// the thread-limit boxes and the machine counts.
#include "model/intervalrules.h"
#include "model/project.h"
#include "model/tico.h"

#include <QTest>

using namespace IntervalRules;

// Each data-driven slot pairs a _data function listing rows with a slot that fetches the columns
// and compares one IntervalRules result; countsSkipDeletedSlots builds its project by hand
// instead.
class TestIntervalRules : public QObject
{
    Q_OBJECT

private slots:
    void breakdownLine_data();
    void breakdownLine();
    void intelligent_data();
    void intelligent();
    void jog_data();
    void jog();
    void jogStaysInBounds_data();
    void jogStaysInBounds();
    void exactLabel_data();
    void exactLabel();
    void threadLimits_data();
    void threadLimits();
    void maximumMachines_data();
    void maximumMachines();
    void countsSkipDeletedSlots();
};

void TestIntervalRules::breakdownLine_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("line");
    // 3723004 ms = 3600000 (1 h) + 120000 (2 m) + 3000 (3 s) + 4 ms; each field is zero-padded,
    // the milliseconds to three digits.
    QTest::newRow("hours minutes seconds ms") << "3723004" << "(01h, 02m, 03s, 004 ms)";
    QTest::newRow("milliseconds only") << "7" << "(00h, 00m, 00s, 007 ms)";
    // 999999999 ms gives 277 h with 2799999 ms left, then 46 m, 39 s and 999 ms: the hours field
    // widens past two digits instead of wrapping.
    QTest::newRow("hours beyond two digits") << "999999999" << "(277h, 46m, 39s, 999 ms)";
    QTest::newRow("leading zeros are a number") << "0050" << "(00h, 00m, 00s, 050 ms)";
    // Zero and non-digits get different texts: the empty, signed and blank rows below fail the
    // character check, while 0 and 000 pass it and fail the positive check.
    QTest::newRow("zero") << "0" << "Error: the value must be greater than 0";
    QTest::newRow("zeros") << "000" << "Error: the value must be greater than 0";
    QTest::newRow("empty") << "" << "Error:\nOnly numerical characters are allowed.";
    QTest::newRow("sign") << "-5" << "Error:\nOnly numerical characters are allowed.";
    QTest::newRow("blank") << " 5" << "Error:\nOnly numerical characters are allowed.";
}

void TestIntervalRules::breakdownLine()
{
    QFETCH(QString, box);
    QFETCH(QString, line);
    QCOMPARE(breakdown(box), line);
}

void TestIntervalRules::intelligent_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("machines");
    QTest::addColumn<qint64>("timeout");
    QTest::addColumn<qint64>("interval");
    // Worked: mode 1 with 10 machines and a 3000 ms time-out is 75 × 10 + 2 × 3000 = 6750; mode 2
    // adds the time-out once, 750 + 3000 = 3750.
    QTest::newRow("mode 1: 75 n + 2 T") << 1 << qint64(10) << qint64(3000) << qint64(6750);
    QTest::newRow("mode 2: 75 n + T") << 2 << qint64(10) << qint64(3000) << qint64(3750);
    // A sum of 0, and the -20 of the negative time-out row, both come out as 100.
    QTest::newRow("nothing analysed: 100, not 5000") << 1 << qint64(0) << qint64(0) << qint64(100);
    QTest::newRow("mode 2, nothing analysed") << 2 << qint64(0) << qint64(0) << qint64(100);
    QTest::newRow("negative time-out") << 2 << qint64(0) << qint64(-20) << qint64(100);
    // 32-bit arithmetic would wrap here: 2 x 2^31 - 2 plus the machines
    QTest::newRow("no 32-bit overflow, capped") << 1 << qint64(16383) << qint64(2147483647) << qint64(999999999);
    // 75 × 1 + 999999924 = 999999999 lands exactly on the cap; one more millisecond of time-out is
    // held at 999999999 instead of passing it.
    QTest::newRow("just under the cap") << 2 << qint64(1) << qint64(999999924) << qint64(999999999);
    QTest::newRow("over the cap by one") << 2 << qint64(1) << qint64(999999925) << qint64(999999999);
}

void TestIntervalRules::intelligent()
{
    QFETCH(int, mode);
    QFETCH(qint64, machines);
    QFETCH(qint64, timeout);
    QFETCH(qint64, interval);
    QCOMPARE(intelligentInterval(mode, machines, timeout), interval);
}

void TestIntervalRules::jog_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("period");
    // Up to 20 each way the step is ±1, and offset 0 still steps by +1. Past 20 the step is the
    // square of the distance beyond 20, with the offset's sign: 21 gives 1, 25 gives 5² = 25, 75
    // gives 55² = 3025, 97 gives 77² = 5929.
    QTest::newRow("middle counts as 1") << 0 << qint64(1) << 273;
    QTest::newRow("1") << 1 << qint64(1) << 273;
    QTest::newRow("fine zone right edge") << 20 << qint64(1) << 254;
    QTest::newRow("fine zone left edge") << -20 << qint64(-1) << 254;
    QTest::newRow("21") << 21 << qint64(1) << 252;
    QTest::newRow("+25") << 25 << qint64(25) << 243;
    QTest::newRow("-25") << -25 << qint64(-25) << 243;
    QTest::newRow("75: 5 ms") << 75 << qint64(3025) << 5;
    QTest::newRow("-75: 5 ms") << -75 << qint64(-3025) << 5;
    QTest::newRow("76: stopped") << 76 << qint64(3136) << -2;
    QTest::newRow("track end") << 97 << qint64(5929) << -175;
}

void TestIntervalRules::jog()
{
    QFETCH(int, offset);
    QFETCH(qint64, step);
    QFETCH(int, period);
    QCOMPARE(jogStep(offset), step);
    QCOMPARE(jogPeriod(offset), period);
    // Ties the period's sign to the offset: positive for |offset| up to 75, zero or below beyond
    // it, as the 76 and 97 rows show.
    QCOMPARE(jogPeriod(offset) > 0, qAbs(offset) <= 75);
}

void TestIntervalRules::jogStaysInBounds_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("after");
    // jogApply adds jogStep(offset) and clamps to 1 … 999999999: 100 − 5929 stops at 1, and
    // 999999000 + 5929 stops at 999999999.
    QTest::newRow("grows") << qint64(5000) << 25 << qint64(5025);
    QTest::newRow("shrinks") << qint64(5000) << -25 << qint64(4975);
    QTest::newRow("never below 1") << qint64(1) << -1 << qint64(1);
    QTest::newRow("big step stops at 1") << qint64(100) << -97 << qint64(1);
    QTest::newRow("never above the box") << qint64(999999999) << 1 << qint64(999999999);
    QTest::newRow("big step stops at the top") << qint64(999999000) << 97 << qint64(999999999);
}

void TestIntervalRules::jogStaysInBounds()
{
    QFETCH(qint64, value);
    QFETCH(int, offset);
    QFETCH(qint64, after);
    QCOMPARE(jogApply(value, offset), after);
}

void TestIntervalRules::exactLabel_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // Milliseconds shown as seconds with two decimals, rounding half up: 1005 → 1.005 → 1.01, 1004
    // → 1.00, and 7 → 0.007 → 0.01.
    QTest::newRow("7450") << qint64(7450) << "7.45 sec.";
    QTest::newRow("whole") << qint64(5000) << "5.00 sec.";
    QTest::newRow("small") << qint64(7) << "0.01 sec.";
    QTest::newRow("rounds half up") << qint64(1005) << "1.01 sec.";
    QTest::newRow("rounds down") << qint64(1004) << "1.00 sec.";
    QTest::newRow("largest") << qint64(999999999) << "1000000.00 sec.";
}

void TestIntervalRules::exactLabel()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(exactIntervalText(ms), text);
}

void TestIntervalRules::threadLimits_data()
{
    // threadLimitRefusal returns no text when both boxes hold 1 … 4096; a zero gets its own
    // message, while empty, too large and nine-digit values get the range message.
    const QString between = QStringLiteral("Error: the threads number value must be between 1 and 4096.");
    const QString above0 = QStringLiteral("Error: the threads number value must be greater than 0.");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("allowed") << "150" << "100" << "";
    QTest::newRow("bounds") << "1" << "4096" << "";
    QTest::newRow("0") << "0" << "100" << above0;
    QTest::newRow("0 in the second") << "150" << "0" << above0;
    QTest::newRow("5000") << "5000" << "100" << between;
    QTest::newRow("4097 in the second") << "150" << "4097" << between;
    QTest::newRow("empty") << "" << "100" << between;
    QTest::newRow("empty second") << "150" << "" << between;
    QTest::newRow("nine digits") << "999999999" << "100" << between;
    // The first box is checked before the second: its 0 yields the zero message although the
    // second box is empty.
    QTest::newRow("first box decides") << "0" << "" << above0;
}

void TestIntervalRules::threadLimits()
{
    QFETCH(QString, port);
    QFETCH(QString, search);
    QFETCH(QString, refusal);
    QCOMPARE(threadLimitRefusal(port, search), refusal);
}

void TestIntervalRules::maximumMachines_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("maximum");
    // The result is clamped at 0 once the existing count reaches 4096 or more, as the last two
    // rows show.
    QTest::newRow("local machine only") << 1 << 16379;
    QTest::newRow("4095") << 4095 << 3;
    QTest::newRow("4096: never below 0") << 4096 << 0;
    QTest::newRow("16383") << 16383 << 0;
}

void TestIntervalRules::maximumMachines()
{
    QFETCH(int, existing);
    QFETCH(int, maximum);
    QCOMPARE(maximumNewMachines(existing), maximum);
}

void TestIntervalRules::countsSkipDeletedSlots()
{
    Project p;
    const int local = p.createNode(10, 10);
    p.node(local)->nodeType = LocalNodeType;
    auto make = [&p](int type) {
        const int id = p.createNode(50, 50);
        p.node(id)->nodeType = type;
        return id;
    };
    // make creates a node at (50, 50), sets its type and returns its id; the types are bare
    // numbers, read back by index in TypeCounts.
    const int router = make(7);
    const int pc1 = make(1);
    const int gone = make(1);
    const int pc2 = make(1);
    const int loose = make(6);   // a printer outside the tree
    p.attachChild(local, router);
    p.attachChild(router, pc1);
    // gone will carry pc2, so deleting gone cuts pc2 off from the local machine without deleting
    // pc2 itself.
    p.attachChild(router, gone);
    p.attachChild(gone, pc2);   // left below nobody once its parent goes
    // The type-12 node is created inside the call and attached under the router.
    p.attachChild(router, make(12));
    // Only gone is deleted, so the seven nodes created leave six existing.
    QVERIFY(p.deleteNode(gone));
    Q_UNUSED(pc2);
    Q_UNUSED(loose);

    const TypeCounts c = countTypes(p);
    // total counts every node not deleted, wherever it hangs; inTree counts only those still
    // linked down from the local machine through attachChild, which leaves out pc2 and the loose
    // printer.
    QCOMPARE(c.existing, 6);
    QCOMPARE(c.total[0], 1);
    QCOMPARE(c.total[1], 2);   // the deleted PC's slot is not counted
    QCOMPARE(c.total[6], 1);
    QCOMPARE(c.total[7], 1);
    QCOMPARE(c.total[12], 1);
    QCOMPARE(c.inTree[0], 1);   // the local machine belongs to its tree
    QCOMPARE(c.inTree[7], 1);
    QCOMPARE(c.inTree[1], 1);   // pc1; pc2 lost its way to the local machine
    QCOMPARE(c.inTree[12], 1);
    QCOMPARE(c.inTree[6], 0);
}

QTEST_GUILESS_MAIN(TestIntervalRules)
#include "tst_intervalrules.moc"
