/*
 * Unit tests drive the analysis engine without a real network: a Bench builds a project of
 * machines and points the engine's ping function at a FakeNetwork that answers by address from a
 * locked table and records every address asked. Tests either hand outcomes straight to
 * processOutcome through Bench::deliver, or start passes with start, analyseNow or pingNow and
 * then spin the event loop in settle until no worker, dispatch step or pending node is left.
 * Data-driven rows check interval calculation and text, statistics, reply columns, condition
 * counters and their raising, and live log entries. Other tests check run generations, slot reuse,
 * local send failures, project and connection changes, and how the mailbox batches its wake-ups.
 * Two helpers cause local failures on purpose: one lowers the descriptor limit around a real
 * loopback echo, the other makes the thread starter throw.
 */
#include "engine/analysisengine.h"
#include "engine/livelog.h"

#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Byte count and TTL are fixed, so only the round trip and sender vary; replyTexts expects the 10
// and 64 set here in the reply columns.
IcmpEchoResult answer(int ms, const QString &from = QStringLiteral("10.0.0.1"))
{
    IcmpEchoResult r;
    r.kind = IcmpEchoKind::EchoReply;
    r.fromAddress = from;
    r.bytesReceived = 10;
    r.ttl = 64;
    r.roundTripMs = ms;
    return r;
}

// Only the kind is set; every other field keeps its default, which replyTexts sees as zeros in the
// reply columns.
IcmpEchoResult failure(IcmpEchoKind kind)
{
    IcmpEchoResult r;
    r.kind = kind;
    return r;
}

// Outcomes written as letters: T time-out, E error, U unreachable, X TTL exceeded, a number an answer in ms.
IcmpEchoResult outcomeOf(const QString &code)
{
    // Codes are matched exactly, so a lower-case letter is not one of the four failure kinds.
    if (code == u"T")
        return failure(IcmpEchoKind::TimedOut);
    if (code == u"E")
        return failure(IcmpEchoKind::Error);
    if (code == u"U")
        return failure(IcmpEchoKind::Unreachable);
    if (code == u"X")
        return failure(IcmpEchoKind::TtlExceeded);
    // Any other text is read as milliseconds; toInt yields 0 for text that is not a number, so an
    // unknown code becomes a 0 ms answer.
    return answer(code.toInt());
}

// A stand-in for the echo client, called from the ping workers.
struct FakeNetwork {
    // Guards byAddress and asked, because the ping function runs on worker threads while the test
    // thread reads asked under the same lock.
    std::mutex mutex;
    // Results keyed by the padded address text that the engine puts in each job.
    QHash<QString, IcmpEchoResult> byAddress;
    // Filled in the order workers happen to run, which is why passThroughWorkers sorts it before
    // comparing.
    QStringList asked;
    PingFunction function()
    {
        // The lambda captures this, so every worker call reads and writes this FakeNetwork's table
        // and list.
        return [this](const PingJob &job) {
            std::lock_guard lock(mutex);
            asked.append(job.address);
            // An address with no entry gets a time-out, so machines a test does not set up fail
            // rather than answer.
            return byAddress.value(job.address, failure(IcmpEchoKind::TimedOut));
        };
    }
};

// A project with the local machine and `count` machines at 010.000.000.001 ...
struct Bench {
    // Declared before engine so it is built first; engine is initialised from it in its member
    // initializer.
    Project project;
    AnalysisEngine engine{project};
    FakeNetwork net;
    explicit Bench(int count = 0)
    {
        // On a fresh project the first node gets id 0 and stands for the local machine; the loop
        // then creates ids 1 to count in order, which the tests rely on when they call n(1).
        project.createNode(40, 200);
        project.node(0)->addressLabel = QStringLiteral("010.000.000.250");
        project.node(0)->analysisState = StateAnswering;
        for (int i = 1; i <= count; ++i) {
            const int id = project.createNode(90 * i, 40);
            // padAddress gives each octet three digits, the form the FakeNetwork keys use in
            // passThroughWorkers.
            project.node(id)->addressLabel = padAddress(QStringLiteral("10.0.0.%1").arg(i));
            project.node(id)->analysisState = StateAnswering;
        }
        engine.setPingFunction(net.function());
        // Pings start without a pause; tests that need time between dispatch and sending raise
        // this again.
        engine.setPingStartDelay(0);
    }
    // Dereferences without a check, so it may only be used on slots that still hold a node.
    Tico &n(int id) { return *project.node(id); }
    // Hands an outcome to the node as a finished ping worker would.
    void deliver(int id, const IcmpEchoResult &r)
    {
        // Builds the job a dispatch would, but synchronously, so processOutcome runs on the test
        // thread and its effects are visible on return.
        PingJob job;
        job.node = id;
        // The node's current serial and the engine's current run generation make the outcome count
        // as current; deletedOrReusedSlotDropsTheOutcome and oldRunOutcomesAreDropped show
        // outcomes with stale values are dropped.
        job.serial = n(id).serial;
        job.runGeneration = engine.runGeneration();
        job.address = n(id).addressLabel;
        job.sequence = quint16(id + 1);
        // Marks the ping pending as a dispatch does; statistics checks that processing clears the
        // flag again.
        n(id).pingPending = true;
        engine.processOutcome({job, r});
    }
    // Turns every condition off, then enables only the listed ones; an empty list leaves all off,
    // which disabledCounterStands uses to freeze a counter.
    void onlyConditions(int id, std::initializer_list<int> enabled)
    {
        // Whole rows are set to -1, not just the enabled column, so no other setting of a
        // condition is left on.
        for (auto &row : n(id).alarmMatrix)
            row.fill(-1);
        for (int k : enabled)
            n(id).alarmMatrix[size_t(k)][AlarmEnabled] = 1;
    }
    // Runs events in 20 ms slices until nothing is pending or ms has passed; it returns false on a
    // time-out, so callers wrap it in QVERIFY.
    bool settle(int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Work is pending while a worker is out, while the dispatch timer still steps through
            // a pass, or while any node waits for its ping.
            bool pending = engine.pingsInFlight() > 0 || engine.dispatchTimer().isActive();
            // Slots of deleted nodes are null, so each is checked before its flag is read.
            for (int i = 0; i < project.icos.size(); ++i)
                if (project.node(i) && project.node(i)->pingPending)
                    pending = true;
            if (!pending)
                return true;
        }
        return false;
    }
};

using Raise = QPair<int, int>;   // (outcome position, condition)

// The real echo client with every descriptor of the process taken: the soft
// limit is lowered to the lowest free descriptor number for the call alone.
// It aims at loopback whatever the machine's address, so that nothing would
// leave this computer should a socket open after all.
IcmpEchoResult pingWithNoDescriptorLeft(const PingJob &job)
{
    // The descriptor limit is process-wide; serialising the calls keeps one worker from saving
    // another's lowered limit and restoring that instead of the real one.
    static std::mutex one;
    std::lock_guard lock(one);
    PingJob loopback = job;
    // Every call goes to loopback whatever address the job had, as the comment above the function
    // says.
    loopback.address = QStringLiteral("127.0.0.1");
    rlimit saved {};
    getrlimit(RLIMIT_NOFILE, &saved);
    // open returns the lowest free descriptor number; with 0 to 6 in use it returns 7, and a soft
    // limit of 7 then leaves no number free, so the socket in pingWithIcmp fails with EMFILE as
    // localFailurePasses_data expects.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // If even this open fails, descriptors are already exhausted and the echo is tried as it is.
    if (lowestFree < 0)
        return pingWithIcmp(loopback);
    ::close(lowestFree);
    rlimit tight = saved;
    // Only the soft limit is lowered; the hard limit stays, so the saved value can be put back.
    tight.rlim_cur = rlim_t(lowestFree);
    setrlimit(RLIMIT_NOFILE, &tight);
    const IcmpEchoResult r = pingWithIcmp(loopback);
    // Restored before returning so other workers and the rest of the process can open files again.
    setrlimit(RLIMIT_NOFILE, &saved);
    return r;
}

// Always throws the std::system_error with EAGAIN that localFailurePasses_data expects in the
// logged cause.
void refuseThreads(std::function<void()>)
{
    throw std::system_error(EAGAIN, std::generic_category());
}

// The detached thread is not joined; localFailurePasses installs this to give the workers normal
// threads again after the failing half.
void startThreads(std::function<void()> body)
{
    std::thread(std::move(body)).detach();
}

// Stored as int in localFailurePasses_data rows and compared back in localFailurePasses.
enum LocalFailure { NoDescriptor, NoThread };

} // namespace

// Stands where the engine stands for a mailbox: counts its wake-up calls and
// keeps the sequence ids of the outcomes each one took.
class MailboxReceiver : public QObject
{
    Q_OBJECT

public:
    // Must be set before any posted drain call runs, since drainOutcomes dereferences it without a
    // check.
    PingMailbox *mailbox = nullptr;
    // One inner list per wake-up call, holding the sequence numbers that call took.
    QList<QList<int>> drains;

public slots:
    // Run from posted meta-call events, which the test flushes with sendPostedEvents; each call
    // takes every outcome waiting and records them as one batch.
    void drainOutcomes()
    {
        QList<int> taken;
        for (const PingOutcome &o : mailbox->take())
            taken.append(o.job.sequence);
        drains.append(taken);
    }
};

// QTest runs the private slots in declaration order; each name_data slot fills the rows that the
// slot of the same name reads with QFETCH.
class TestAnalysisEngine : public QObject
{
    Q_OBJECT

private slots:
    void interval_data();
    void interval();
    void appliedInterval_data();
    void appliedInterval();
    void countdownText_data();
    void countdownText();
    void statistics();
    void recordsLimit();
    void replyTexts_data();
    void replyTexts();
    void stateChanges();
    void conditions_data();
    void conditions();
    void conditionZeroAndTheMinuteTick();
    void disabledCounterStands();
    void raisedConditionReachesTheActions();
    void actionThatDeletesTheNodeEndsTheEvaluation();
    void logEntries();
    void startWithoutConnection();
    void passThroughWorkers();
    void passSkippedWhileDispatching();
    void pauseAndStop();
    void oldRunOutcomesAreDropped();
    void deletedOrReusedSlotDropsTheOutcome();
    void manualPingMessages();
    void socketFailureIsNotTheMachines();
    void localFailurePasses_data();
    void localFailurePasses();
    void projectChangeEndsTheAnalysis_data();
    void projectChangeEndsTheAnalysis();
    void connectionChangeDropsUnsentPings();
    void mailboxWakesOncePerWaitingBatch();
};

// The rows fit twice the largest time-out plus 75 ms per analysed machine in mode 1 (2 × 3000 + 10
// × 75 = 6750), and the largest plus 75 ms each in mode 2 (3000 + 750 = 3750); the labels show
// whole seconds only, so 7450 reads 7.00.
void TestAnalysisEngine::interval_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("timeouts");   // one analysed machine each
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("label");
    const QList<int> ten{1000, 1000, 1000, 1000, 1000, 3000, 1000, 1000, 1000, 1000};
    QTest::newRow("intelligent") << 1 << 0 << ten << 6750 << "6.00 sec.";
    QTest::newRow("minimum") << 2 << 0 << ten << 3750 << "3.00 sec.";
    QTest::newRow("user defined") << 3 << 7450 << ten << 7450 << "7.00 sec.";
    // A user-defined value of 0 or below, like an empty set of analysed machines, falls back to
    // 5000.
    QTest::newRow("user defined 0") << 3 << 0 << ten << 5000 << "5.00 sec.";
    QTest::newRow("user defined negative") << 3 << -9 << ten << 5000 << "5.00 sec.";
    QTest::newRow("nothing analysed") << 1 << 0 << QList<int>{} << 5000 << "5.00 sec.";
    // Two 600000 ms time-outs give 2 × 600000 + 2 × 75 = 1200150, which must come out exactly in
    // an int.
    QTest::newRow("large time-outs do not overflow") << 1 << 0 << QList<int>{600000, 600000} << 1200150 << "1200.00 sec.";
}

void TestAnalysisEngine::interval()
{
    QFETCH(int, mode);
    QFETCH(int, stored);
    QFETCH(QList<int>, timeouts);
    QFETCH(int, expected);
    QFETCH(QString, label);
    Bench b;
    // With the local machine out of the count, only the machines added from the row decide the
    // result.
    b.n(0).analysisState = StateNotAnalysed;   // the local machine is not analysed here
    for (int t : timeouts) {
        const int id = b.project.createNode(0, 0);
        // StateNotAnswering still counts as analysed, so each row's machines take part.
        b.n(id).analysisState = StateNotAnswering;
        b.n(id).timeout = t;
    }
    // machines in state 0 and 3 do not count
    const int excluded = b.project.createNode(0, 0);
    b.n(excluded).analysisState = StateExcluded;
    // A time-out of 99999 would dominate every row if excluded machines counted.
    b.n(excluded).timeout = 99999;
    b.project.createNode(0, 0);
    b.project.settings.analysisMode = mode;
    b.project.settings.analysisInterval = stored;
    QSignalSpy labels(&b.engine, &AnalysisEngine::intervalChanged);
    // One call must update the setting, the cycle timer and the text, and emit intervalChanged
    // exactly once.
    b.engine.recalculateCycleInterval();
    QCOMPARE(b.project.settings.analysisInterval, expected);
    QCOMPARE(b.engine.cycleTimer().interval(), expected);
    QCOMPARE(b.engine.intervalText(), label);
    QCOMPARE(labels.size(), 1);
}

// Unlike the recalculated interval, the label of an applied value keeps hundredths, rounded: 7455
// ms gives 7.46 and 999999999 gives 1000000.00.
void TestAnalysisEngine::appliedInterval_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<qint64>("applied");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("label");
    QTest::newRow("running, exact label") << true << qint64(7450) << 7450 << "7.45 sec.";
    QTest::newRow("stopped stays stopped") << false << qint64(7450) << 7450 << "7.45 sec.";
    QTest::newRow("rounded to hundredths") << false << qint64(7455) << 7455 << "7.46 sec.";
    QTest::newRow("below 1 becomes 5000") << true << qint64(0) << 5000 << "5.00 sec.";
    QTest::newRow("largest box value") << false << qint64(999999999) << 999999999 << "1000000.00 sec.";
}

void TestAnalysisEngine::appliedInterval()
{
    QFETCH(bool, running);
    QFETCH(qint64, applied);
    QFETCH(int, expected);
    QFETCH(QString, label);
    Bench b(1);
    // A stored 600000 differs from every row, so a timer left at the old interval would fail the
    // comparisons.
    b.project.settings.analysisMode = 3;
    b.project.settings.analysisInterval = 600000;
    if (running)
        QVERIFY(b.engine.start());
    QCOMPARE(b.engine.cycleTimer().isActive(), running);
    QSignalSpy labels(&b.engine, &AnalysisEngine::intervalChanged);
    b.engine.applyUserInterval(applied);
    QCOMPARE(b.project.settings.analysisInterval, expected);
    QCOMPARE(b.engine.cycleTimer().interval(), expected);
    QCOMPARE(b.engine.cycleTimer().isActive(), running);
    QCOMPARE(b.engine.countdownTimer().isActive(), running);
    QCOMPARE(b.engine.progressMaximum(), expected);
    if (running) {
        // the count starts again with the new interval, not what was left of the old one
        // (a coarse timer may be up to 5 % late)
        const int remaining = b.engine.cycleTimer().remainingTime();
        // For 7450 the bound is above 6450 and at most 7450 + 372 = 7822, allowing both elapsed
        // time and a late coarse timer.
        QVERIFY2(remaining <= expected + expected / 20 && remaining > expected - 1000,
                 qPrintable(QString::number(remaining)));
        QCOMPARE(b.engine.countdownMs(), expected);
    } else {
        // A stopped engine shows no countdown, even with a new interval applied.
        QCOMPARE(b.engine.countdownText(), QStringLiteral("---"));
    }
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first().toString(), label);
    QCOMPARE(b.engine.intervalText(), label);
    // the next recalculation (every pass start) shows whole seconds again
    b.engine.recalculateCycleInterval();
    QCOMPARE(b.engine.intervalText(), AnalysisEngine::formatInterval(expected));
    // The running rows pause the engine again, leaving its cycle and countdown timers stopped.
    if (running)
        b.engine.pause();
}

void TestAnalysisEngine::countdownText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // 3723000 ms is 1 h, 2 min and 3 s.
    QTest::newRow("hours minutes seconds") << qint64(3723000) << "01:02:03";
    // 59999 ms shows 59 seconds: the remainder is cut, not rounded up.
    QTest::newRow("milliseconds are not shown") << qint64(59999) << "00:00:59";
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    // 90000000 ms is 25 h; hours do not wrap at a day.
    QTest::newRow("more than a day") << qint64(90000000) << "25:00:00";
}

void TestAnalysisEngine::countdownText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(AnalysisEngine::formatCountdown(ms), text);
}

void TestAnalysisEngine::statistics()
{
    Bench b(1);
    // A time-out is recorded at the node's time-out value, so the three time-outs each add 1000 to
    // the records.
    b.n(1).timeout = 1000;
    for (const char *code : {"T", "T", "T", "20"})
        b.deliver(1, outcomeOf(QString::fromLatin1(code)));
    const Tico &n = b.n(1);
    QCOMPARE(n.records.responses(), (QList<int>{1000, 1000, 1000, 20}));
    QCOMPARE(n.maxResponse, 1000);
    QCOMPARE(n.minResponse, 20);
    // (1000 + 1000 + 1000 + 20) / 4 = 755 in integer division.
    QCOMPARE(n.averageResponse(), 755);
    QCOMPARE(n.errorCount, 3);
    QCOMPARE(n.recordCount(), 4);
    QVERIFY(!n.pingPending);
    b.engine.resetNodeStatistics(1);
    QCOMPARE(n.recordCount(), 0);
    // The minimum goes back to 1000000, so any later answer lowers it.
    QCOMPARE(n.minResponse, 1000000);
    QCOMPARE(n.averageResponse(), 0);
    QCOMPARE(n.timeoutTotal, 0);   // counters are untouched by the reset (condition 5 is off by default)
    // the running sum went with the records: the next answer alone makes the average
    b.deliver(1, outcomeOf(QStringLiteral("30")));
    QCOMPARE(n.records.responses(), QList<int>{30});
    QCOMPARE(n.averageResponse(), 30);
}

void TestAnalysisEngine::recordsLimit()
{
    Bench b(1);
    // With room for three records, the fourth outcome pushes out the oldest.
    b.n(1).maxRecords = 3;
    for (const char *code : {"5", "300", "40", "60"})
        b.deliver(1, outcomeOf(QString::fromLatin1(code)));
    QCOMPARE(b.n(1).records.responses(), (QList<int>{300, 40, 60}));
    QCOMPARE(b.n(1).recordCount(), 3);
    // (300 + 40 + 60) / 3 = 133: the average follows only the kept records, while min and max keep
    // older values.
    QCOMPARE(b.n(1).averageResponse(), (300 + 40 + 60) / 3);
    QCOMPARE(b.n(1).minResponse, 5);   // the dropped record's value stays
    QCOMPARE(b.n(1).maxResponse, 300);
}

void TestAnalysisEngine::replyTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QString>("status");
    QTest::newRow("answer") << "12" << QStringList{"10", "10.0.0.1", "2", "64", "=", "12"} << "Answer received.";
    // A 0 ms round trip shows "<1" in place of "="; failures show "<1" with a 0 round trip as
    // well.
    QTest::newRow("answer under 1 ms") << "0" << QStringList{"10", "10.0.0.1", "2", "64", "<1", "0"} << "Answer received.";
    QTest::newRow("error") << "E" << QStringList{"0", "1", "2", "0", "<1", "0"} << "Error.";
    QTest::newRow("time-out") << "T" << QStringList{"0", "2", "2", "0", "<1", "0"} << "Request TimeOut.";
    // The status text ends in two blanks and is compared exactly, blanks included.
    QTest::newRow("unreachable") << "U" << QStringList{"0", "3", "2", "0", "<1", "0"} << "Impossible to find the host  ";
    QTest::newRow("TTL exceeded") << "X" << QStringList{"0", "4", "2", "0", "<1", "0"} << "TTL exceeded.";
}

void TestAnalysisEngine::replyTexts()
{
    QFETCH(QString, code);
    QFETCH(QStringList, reply);
    QFETCH(QString, status);
    Bench b(1);
    b.deliver(1, outcomeOf(code));
    // The reply is copied into a QStringList through its iterators so it can be compared with the
    // row.
    QCOMPARE(QStringList(b.n(1).pingReply.begin(), b.n(1).pingReply.end()), reply);
    QCOMPARE(b.n(1).lastStatusText, status);
}

void TestAnalysisEngine::stateChanges()
{
    Bench b(1);
    Tico &n = b.n(1);
    b.deliver(1, outcomeOf(QStringLiteral("T")));
    QCOMPARE(n.analysisState, int(StateNotAnswering));
    // A time-out lights the red LED and turns the green one off.
    QVERIFY(n.redLedOn && !n.greenLedOn);
    b.deliver(1, outcomeOf(QStringLiteral("3")));
    QCOMPARE(n.analysisState, int(StateAnswering));
    QVERIFY(!n.redLedOn);
    // a failure of an excluded machine changes neither its state nor its errors
    b.project.excludeNode(1);
    const int errors = n.errorCount;
    b.deliver(1, outcomeOf(QStringLiteral("T")));
    QCOMPARE(n.analysisState, int(StateExcluded));
    QCOMPARE(n.errorCount, errors);
    // an answer brings it back into the analysis
    b.deliver(1, outcomeOf(QStringLiteral("3")));
    QCOMPARE(n.analysisState, int(StateAnswering));
}

void TestAnalysisEngine::conditions_data()
{
    QTest::addColumn<QList<int>>("enabled");
    QTest::addColumn<QList<int>>("limits");   // the nine limits
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QList<Raise>>("raised");
    // The nine limits used by condition: 0 → 0, 1 → 1, 2 → 2, 3 → 3, 4 → 4 (milliseconds) and 5
    // (count), 5 → 6, 6 → 7, 7 → 8, as the rows and the later tests use them.
    const QList<int> base{5, 10, 10, 10, 2000, 10, 20, 20, 20};
    auto with = [&](std::initializer_list<std::pair<int, int>> changes) {
        QList<int> l = base;
        for (auto [i, v] : changes)
            l[i] = v;
        return l;
    };
    // With a limit of 3 the run counter reaches 3 on the fourth time-out (position 3), and after
    // raising it starts again, so the seventh (position 6) raises once more.
    QTest::newRow("run of time-outs reaches N on the (N+1)-th, then again")
        << QList<int>{1} << with({{1, 3}}) << QStringList{"T", "T", "T", "T", "T", "T", "T"}
        << QList<Raise>{{3, 1}, {6, 1}};
    QTest::newRow("an answer restarts the run") << QList<int>{1} << with({{1, 3}})
                                                 << QStringList{"T", "T", "5", "T", "T", "T"} << QList<Raise>{};
    // The time-out at position 1 restarts the error run, so only the last three errors count and
    // the fourth outcome after it (position 4) raises with a limit of 2.
    QTest::newRow("errors: another kind restarts the run") << QList<int>{2} << with({{2, 2}})
                                                            << QStringList{"E", "T", "E", "E", "E"} << QList<Raise>{{4, 2}};
    // The TTL-exceeded outcome breaks the unreachable run just as an answer would.
    QTest::newRow("unreachable run") << QList<int>{3} << with({{3, 1}}) << QStringList{"U", "U", "X", "U", "U"}
                                     << QList<Raise>{{1, 3}, {4, 3}};
    // Only answers over 100 ms count, and the second slow answer (position 2) reaches the count of
    // 2.
    QTest::newRow("slow answers") << QList<int>{4} << with({{4, 100}, {5, 2}}) << QStringList{"50", "150", "160"}
                                  << QList<Raise>{{2, 4}};
    QTest::newRow("a slow answer after a time-out counts 0") << QList<int>{4} << with({{4, 100}, {5, 2}})
                                                             << QStringList{"T", "150", "150", "150"} << QList<Raise>{{3, 4}};
    // As text, "99" would sort after "2000"; compared as numbers it is below the default limit of
    // 2000, so nothing is raised.
    QTest::newRow("slow compares numbers") << QList<int>{4} << with({{5, 1}}) << QStringList{"99", "99", "99"}
                                           << QList<Raise>{};
    // Answers do not reset this total, so the third time-out (position 4) reaches the limit of 3.
    QTest::newRow("total time-outs survive answers") << QList<int>{5} << with({{6, 3}})
                                                     << QStringList{"T", "1", "T", "1", "T"} << QList<Raise>{{4, 5}};
    QTest::newRow("total unreachable and errors") << QList<int>{6, 7} << with({{7, 2}, {8, 2}})
                                                  << QStringList{"U", "E", "U", "E"} << QList<Raise>{{2, 6}, {3, 7}};
    // Both conditions raise on the same outcome, and the expected list needs condition 1 emitted
    // before condition 5.
    QTest::newRow("one time-out raises 1 then 5") << QList<int>{1, 5} << with({{1, 3}, {6, 4}})
                                                  << QStringList{"T", "T", "T", "T"} << QList<Raise>{{3, 1}, {3, 5}};
    // A limit of 0 raises on every outcome, an answer included.
    QTest::newRow("threshold 0 raises at every outcome") << QList<int>{1} << with({{1, 0}}) << QStringList{"5", "T"}
                                                         << QList<Raise>{{0, 1}, {1, 1}};
}

void TestAnalysisEngine::conditions()
{
    QFETCH(QList<int>, enabled);
    QFETCH(QList<int>, limits);
    QFETCH(QStringList, outcomes);
    QFETCH(QList<Raise>, raised);
    Bench b(1);
    // Starts with everything off so that only the row's conditions can raise.
    b.onlyConditions(1, {});
    for (int k : enabled)
        b.n(1).alarmMatrix[size_t(k)][AlarmEnabled] = 1;
    for (int i = 0; i < ConditionLimitCount; ++i)
        b.n(1).conditionLimits[size_t(i)] = limits[i];
    QList<Raise> seen;
    int position = 0;
    // conditionRaised is emitted on this thread during processOutcome, so the direct connection
    // runs while position still names the outcome being delivered.
    connect(&b.engine, &AnalysisEngine::conditionRaised, this, [&](int node, int k) {
        QCOMPARE(node, 1);
        seen.append({position, k});
    });
    for (; position < outcomes.size(); ++position)
        b.deliver(1, outcomeOf(outcomes[position]));
    QCOMPARE(seen, raised);
}

void TestAnalysisEngine::conditionZeroAndTheMinuteTick()
{
    Bench b(1);
    // Only condition 0 is on, with a limit of 2, so each row of this test raises nothing else.
    b.onlyConditions(1, {0});
    b.n(1).conditionLimits[0] = 2;
    QSignalSpy raised(&b.engine, &AnalysisEngine::conditionRaised);
    b.engine.minuteTick();
    b.engine.minuteTick();
    // Two ticks have reached the limit, but the answer clears the counter before it is checked, so
    // nothing is raised.
    b.deliver(1, outcomeOf(QStringLiteral("5")));   // an answer clears it first
    QCOMPARE(raised.size(), 0);
    b.engine.minuteTick();
    b.engine.minuteTick();
    b.deliver(1, outcomeOf(QStringLiteral("T")));
    QCOMPARE(raised.size(), 1);
    // Raising the condition sets its counter back to 0.
    QCOMPARE(b.n(1).noAnswerCounter, 0);
    // disabled, the tick holds it at 0
    b.onlyConditions(1, {});
    b.engine.minuteTick();
    QCOMPARE(b.n(1).noAnswerCounter, 0);
}

void TestAnalysisEngine::disabledCounterStands()
{
    Bench b(1);
    b.onlyConditions(1, {2});
    b.n(1).conditionLimits[2] = 100;
    for (int i = 0; i < 4; ++i)
        b.deliver(1, outcomeOf(QStringLiteral("E")));
    // The first error of a run counts 0, so four errors leave the run at 3.
    QCOMPARE(b.n(1).errorRun, 3);
    b.onlyConditions(1, {});
    b.deliver(1, outcomeOf(QStringLiteral("E")));
    // With the condition off the counter stands still rather than counting or resetting.
    QCOMPARE(b.n(1).errorRun, 3);
    b.onlyConditions(1, {2});
    b.deliver(1, outcomeOf(QStringLiteral("E")));
    // Turned on again, the run goes on from 3 rather than starting over.
    QCOMPARE(b.n(1).errorRun, 4);
}

namespace {
// Records every action call and then runs an optional callback, so a test can act from inside the
// engine's evaluation.
struct RecordingActions : ConditionActions {
    QList<std::tuple<int, int, QString>> calls;
    std::function<void(int)> then;
    void runConditionActions(int node, int condition, const QString &timeStamp, const LogRuns &) override
    {
        calls.append({node, condition, timeStamp});
        if (then)
            then(node);
    }
};
} // namespace

void TestAnalysisEngine::raisedConditionReachesTheActions()
{
    Bench b(1);
    RecordingActions actions;
    b.engine.setConditionActions(&actions);
    b.onlyConditions(1, {1});
    // With a limit of 1, the second time-out is the first to reach it.
    b.n(1).conditionLimits[1] = 1;
    QSignalSpy raise(&b.engine, &AnalysisEngine::raiseRequested);
    b.deliver(1, outcomeOf(QStringLiteral("T")));
    b.deliver(1, outcomeOf(QStringLiteral("T")));
    QCOMPARE(raise.size(), 1);
    QCOMPARE(actions.calls.size(), 1);
    QCOMPARE(std::get<0>(actions.calls[0]), 1);
    QCOMPARE(std::get<1>(actions.calls[0]), 1);
    // One raise gives one raiseRequested signal and one action call carrying node, condition and
    // stamp.
    QVERIFY(std::get<2>(actions.calls[0]).endsWith(QLatin1String("M ")));   // the time stamp, AM/PM and its blank
}

void TestAnalysisEngine::actionThatDeletesTheNodeEndsTheEvaluation()
{
    Bench b(1);
    RecordingActions actions;
    // The action deletes the very node whose condition raised it.
    actions.then = [&](int node) { b.project.deleteNode(node); };
    b.engine.setConditionActions(&actions);
    b.onlyConditions(1, {1, 5});
    // Both limits are 0, so a single time-out would raise conditions 1 and 5 if the evaluation
    // went on.
    b.n(1).conditionLimits[1] = 0;
    b.n(1).conditionLimits[6] = 0;
    b.deliver(1, outcomeOf(QStringLiteral("T")));
    QCOMPARE(actions.calls.size(), 1);   // condition 5 is not evaluated on an empty slot
    QVERIFY(!b.project.node(1));
}

void TestAnalysisEngine::logEntries()
{
    QTemporaryDir home;
    LiveLog log;
    log.setProgramFolder(home.path());
    // A fixed clock gives every entry the same stamp and fixes which day's file is written.
    log.setClock([] { return QDateTime(QDate(2026, 5, 17), QTime(15, 4, 5)); });
    Bench b(1);
    b.engine.setLiveLog(&log);
    b.n(1).machineName = QStringLiteral("PC1");
    b.n(1).addressLabel = QStringLiteral("192.168.001.020");
    b.onlyConditions(1, {0, 4});
    b.n(1).conditionLimits[4] = 100;
    b.n(1).conditionLimits[5] = 0;
    // Start then pause writes the two event entries that open the expected log.
    b.engine.start();
    b.engine.pause();
    b.engine.minuteTick();
    for (int i = 0; i < 5; ++i)
        b.engine.minuteTick();
    b.deliver(1, outcomeOf(QStringLiteral("T")));   // condition 0: six minutes without an answer
    b.deliver(1, outcomeOf(QStringLiteral("500")));  // condition 4 has a count of 0: raised after each outcome
    b.engine.stop();
    const QString t = QStringLiteral("17/05/2026 03:04.05 PM ");
    // Entries end in CRLF, so splitting leaves an empty last string.
    QCOMPARE(log.plainText().split(QStringLiteral("\r\n")),
             (QStringList{t + "Beginning of the Network analysis.", t + "Pause of the Network analysis.",
                          t + " Error: The machine PC1  (192.168.001.020) without response in the last 5 minutes.",
                          t + " Error: The machine PC1  (192.168.001.020) has exceeded the 100 milliseconds of response "
                              "time in the last 0 times.",
                          t + " Error: The machine PC1  (192.168.001.020) has exceeded the 100 milliseconds of response "
                              "time in the last 0 times.",
                          t + "Stopping of the Network analysis.", QString()}));
    // the error entry's pieces and their looks
    const LogRuns error = log.entries()[2];
    QCOMPARE(error.size(), 5);
    QCOMPARE(error[0].color, 0x800000u);
    QVERIFY(!error[0].bold);
    QCOMPARE(error[1].text, QStringLiteral("Error: "));
    QCOMPARE(error[1].color, 0x0000FFu);
    QVERIFY(error[1].bold);
    QCOMPARE(error[3].text, QStringLiteral("PC1 "));
    QVERIFY(error[3].bold);
    QVERIFY(!error[4].bold);
    const LogRuns event = log.entries()[0];
    QVERIFY(event[1].bold && event[1].color == 0x800000u);
    // every event and raised condition reached the day's file
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("LOGs/nuevo_TEMP 2026-05-17.log.doc"))));
    // A second log with a later clock on the same day reloads that day's file and must give back
    // the same text.
    LiveLog reread;
    reread.setProgramFolder(home.path());
    reread.setClock([] { return QDateTime(QDate(2026, 5, 17), QTime(18, 0)); });
    QVERIFY(reread.LoadDailyLog());
    QCOMPARE(reread.plainText(), log.plainText());
}

void TestAnalysisEngine::startWithoutConnection()
{
    Bench b(2);
    QSignalSpy warnings(&b.engine, &AnalysisEngine::warning);
    b.engine.setNetworkConnected(false);
    // Start is refused while there is no connection.
    QVERIFY(!b.engine.start());
    QCOMPARE(warnings.size(), 0);   // the first refusal of the run is silent
    QVERIFY(!b.engine.start());
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.last().first().toString().startsWith(QLatin1String("Warning: Cannot start the network analysis.")));
    // analyseNow is refused too, and warns, since the first refusal of the run is already spent.
    QVERIFY(!b.engine.analyseNow());
    QCOMPARE(warnings.size(), 2);
    QVERIFY(!b.engine.cycleTimer().isActive() && !b.engine.dispatchTimer().isActive());
    // A manual ping is refused as well, and the FakeNetwork is never called.
    QVERIFY(!b.engine.sendPing(1, AnalysisEngine::PingMode::Manual));
    QVERIFY(b.net.asked.isEmpty());
}

void TestAnalysisEngine::passThroughWorkers()
{
    Bench b(4);
    // NoAddressText is not a valid address, so node 2 stays in the list but is never pinged.
    b.n(2).addressLabel = NoAddressText;   // invalid: drops to state 0, not pinged
    b.n(3).analysisState = StateExcluded;
    b.net.byAddress[QStringLiteral("010.000.000.001")] = answer(3);
    b.net.byAddress[QStringLiteral("010.000.000.004")] = failure(IcmpEchoKind::Unreachable);
    b.n(0).addressLabel = NoAddressText;   // the local machine keeps its state
    QVERIFY(b.engine.start());
    // The list holds node 0 and the invalid node 2 but leaves out the excluded node 3.
    QCOMPARE(b.engine.nodePingList(), (QList<int>{0, 1, 2, 4}));
    QVERIFY(!b.engine.startEnabled() && b.engine.pauseEnabled() && b.engine.stopEnabled());
    QVERIFY(b.engine.analysisLedOn());
    QVERIFY(b.settle());
    QCOMPARE(b.n(1).analysisState, int(StateAnswering));
    QCOMPARE(b.n(1).records.responses(), QList<int>{3});
    QCOMPARE(b.n(4).analysisState, int(StateNotAnswering));
    QCOMPARE(b.n(2).analysisState, int(StateNotAnalysed));
    QCOMPARE(b.n(3).analysisState, int(StateExcluded));
    // The local machine, with no valid address either, keeps its state instead of dropping to not
    // analysed.
    QCOMPARE(b.n(0).analysisState, int(StateAnswering));
    QVERIFY(!b.engine.isCycleRunning());
    b.net.asked.sort();
    // Only the two valid remote addresses were asked, so neither node 0 nor node 2 reached the
    // network.
    QCOMPARE(b.net.asked, (QStringList{"010.000.000.001", "010.000.000.004"}));
    b.engine.pause();
}

void TestAnalysisEngine::passSkippedWhileDispatching()
{
    Bench b(3);
    QVERIFY(b.engine.start());
    QVERIFY(b.engine.isCycleRunning());
    const int cursor = b.engine.cycleCursor();
    // invokeMethod on an object of this thread runs the slot at once, so the unchanged cursor
    // shows the tick was ignored while the pass ran.
    QMetaObject::invokeMethod(&b.engine, "Timer1Timer");   // a cycle tick during the pass is lost
    QCOMPARE(b.engine.cycleCursor(), cursor);
    // analyse now restarts the pass from its first machine, with a fresh list
    QVERIFY(b.settle());
    // Once the pass is over, analyseNow starts a new one at cursor 0.
    QVERIFY(b.engine.analyseNow());
    QCOMPARE(b.engine.cycleCursor(), 0);
    QVERIFY(b.settle());
    b.engine.pause();
}

void TestAnalysisEngine::pauseAndStop()
{
    Bench b(2);
    QVERIFY(b.engine.start());
    b.engine.pause();
    QVERIFY(!b.engine.cycleTimer().isActive() && !b.engine.countdownTimer().isActive());
    // Pause stops the cycle and countdown timers but lets the pass under way finish.
    QVERIFY(b.engine.dispatchTimer().isActive());   // the pass under way goes on
    QVERIFY(b.engine.startEnabled() && !b.engine.pauseEnabled() && b.engine.stopEnabled());
    QVERIFY(b.settle());
    QCOMPARE(b.n(1).recordCount(), 1);   // paused: outcomes are processed
    QVERIFY(b.engine.start());
    QVERIFY(b.settle());
    QCOMPARE(b.n(1).recordCount(), 2);
    b.engine.stop();
    // Stop clears the countdown text and leaves only Start enabled.
    QCOMPARE(b.engine.countdownText(), QStringLiteral("---"));
    QVERIFY(b.engine.startEnabled() && !b.engine.pauseEnabled() && !b.engine.stopEnabled());
    QCOMPARE(b.n(1).recordCount(), 0);   // the statistics of the last pass are reset
    // stopped: a pass is sent but nothing is recorded
    QVERIFY(b.engine.analyseNow());
    QVERIFY(b.settle());
    QCOMPARE(b.n(1).recordCount(), 0);
    QVERIFY(!b.n(1).pingPending);
    // The manual pass does not take the engine out of its stopped state.
    QVERIFY(b.engine.isAnalysisStopped());
}

void TestAnalysisEngine::oldRunOutcomesAreDropped()
{
    // Stop then Start at once: a ping sent before the Stop comes back after the Start
    Bench b(1);
    // A 300 ms time-out leaves the ping outstanding across the stop.
    b.n(1).timeout = 300;
    QVERIFY(b.engine.sendPing(1, AnalysisEngine::PingMode::Manual));
    const quint64 before = b.engine.runGeneration();
    b.engine.stop();
    QVERIFY(b.engine.runGeneration() != before);
    QVERIFY(b.settle());
    // The old run's outcome is dropped, yet it still clears the pending flag so the machine can be
    // pinged again.
    QVERIFY(!b.n(1).pingPending);
    QCOMPARE(b.n(1).recordCount(), 0);
}

void TestAnalysisEngine::deletedOrReusedSlotDropsTheOutcome()
{
    Bench b(2);
    // the worker takes its time so that the slot changes hands meanwhile
    b.engine.setPingStartDelay(200);
    QVERIFY(b.engine.sendPing(2, AnalysisEngine::PingMode::Manual));
    b.project.deleteNode(2);
    const int reused = b.project.createNode(5, 5);
    // createNode reuses the freed slot 2 for the new machine.
    QCOMPARE(reused, 2);
    b.n(2).addressLabel = QStringLiteral("010.000.000.009");
    QVERIFY(b.settle());
    // The outcome carries the old machine's serial, so the new machine does not record it.
    QCOMPARE(b.n(2).recordCount(), 0);   // the new machine in the slot did not take the old outcome
    QVERIFY(!b.n(2).pingPending);
}

void TestAnalysisEngine::manualPingMessages()
{
    Bench b(2);
    QSignalSpy warnings(&b.engine, &AnalysisEngine::warning);
    b.engine.pingNow();
    // With no machine selected, pingNow only warns; takeFirst removes that warning, so the count
    // below covers only the next call.
    QCOMPARE(warnings.takeFirst().first().toString(),
             QStringLiteral("Error: the Ping can't be accomplished. Please select a machine first."));
    b.n(2).addressLabel = QStringLiteral("300.1.1.1");
    // Node 1 is marked as still waiting for a ping, which must refuse a new one.
    b.n(1).pingPending = true;
    b.project.selectNode(1);
    b.project.selectNode(2);
    b.engine.pingNow();
    // Two selected machines give one warning each: the pending one first, then the invalid
    // address.
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0].first().toString(),
             QStringLiteral("010.000.000.001  Error: the Ping cannot be sent. \n The Ping to this machine has already been "
                            "sent and it is awaiting for an answer.\nPlease, try it again."));
    QCOMPARE(warnings[1].first().toString(), b.n(2).nameLabel + QStringLiteral("  Error: the Ping cannot be sent. Invalid IP address."));
    // The invalid address also drops node 2 to not analysed.
    QCOMPARE(b.n(2).analysisState, int(StateNotAnalysed));
    // Clears the flag set by hand so settle-style checks do not see a ping that was never sent.
    b.n(1).pingPending = false;
}

void TestAnalysisEngine::socketFailureIsNotTheMachines()
{
    Bench b(1);
    IcmpEchoResult none;
    // A result with socketUnavailable set stands for a local failure, not a reply from the
    // machine.
    none.socketUnavailable = true;
    none.errorText = QStringLiteral("no ICMP socket");
    b.deliver(1, none);
    QVERIFY(!b.n(1).pingPending);
    QCOMPARE(b.n(1).recordCount(), 0);
    // State, records and error count stay as they were; only the pending flag is cleared.
    QCOMPARE(b.n(1).analysisState, int(StateAnswering));
    QCOMPARE(b.n(1).errorCount, 0);
}

void TestAnalysisEngine::localFailurePasses_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("cause");
    QTest::newRow("no descriptor for the socket") << int(NoDescriptor)
                                                  << "cannot open a socket: " + QString::fromLocal8Bit(std::strerror(EMFILE));
    QTest::newRow("no thread") << int(NoThread)
                               << "cannot start a thread: " + QString::fromLocal8Bit(std::strerror(EAGAIN));
}

void TestAnalysisEngine::localFailurePasses()
{
    // A ping this computer cannot send is not the machine's failure: nothing is
    // recorded, the machine is free for its next turn, and the log names the cause once.
    QFETCH(int, failure);
    QFETCH(QString, cause);
    QTemporaryDir home;
    LiveLog log;
    log.setProgramFolder(home.path());
    Bench b(3);
    b.engine.setLiveLog(&log);
    for (int id = 1; id <= 3; ++id) {
        // Each machine would answer in 2 ms from its unpadded address, so any ping that did get
        // out would add a record.
        b.net.byAddress[b.n(id).addressLabel] = answer(2, unpadAddress(b.n(id).addressLabel));
        b.project.selectNode(id);
    }
    if (failure == NoDescriptor)
        b.engine.setPingFunction(&pingWithNoDescriptorLeft);
    else
        b.engine.pingWorkers().setThreadStarter(&refuseThreads);
    b.engine.pingNow();
    QVERIFY(b.settle());
    for (int id = 1; id <= 3; ++id) {
        QVERIFY(!b.n(id).pingPending);
        QVERIFY(!b.n(id).greenLedOn);
        QCOMPARE(b.n(id).recordCount(), 0);
        QCOMPARE(b.n(id).errorCount, 0);
        QCOMPARE(b.n(id).analysisState, int(StateAnswering));
    }
    const QString text = log.plainText();
    // Three failed pings give a single notice, not one per machine.
    QCOMPARE(text.count(QStringLiteral("Some pings could not be sent")), 1);
    QVERIFY2(text.contains(QStringLiteral("Some pings could not be sent (") + cause + QStringLiteral(").")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("ping_group_range")), qPrintable(text));
    // The notice is the only entry in the log.
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries().front().back().color, 0x0000FFu);   // red

    // once the shortage is over, the next pass pings them all
    b.engine.setPingFunction(b.net.function());
    b.engine.pingWorkers().setThreadStarter(&startThreads);
    QVERIFY(b.engine.analyseNow());
    QVERIFY(b.settle());
    for (int id = 1; id <= 3; ++id) {
        QCOMPARE(b.n(id).recordCount(), 1);
        QCOMPARE(b.n(id).lastStatusText, QStringLiteral("Answer received."));
    }
    // The successful pass adds no further notice.
    QCOMPARE(log.plainText().count(QStringLiteral("Some pings could not be sent")), 1);
}

void TestAnalysisEngine::projectChangeEndsTheAnalysis_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("running") << "start";
    QTest::newRow("paused during a pass") << "pause";
    QTest::newRow("stopped during a pass") << "stop";
}

void TestAnalysisEngine::projectChangeEndsTheAnalysis()
{
    // New, Open or Open recent while the analysis is on: nothing of the old pass
    // goes on, and the next project starts idle, its pings processed.
    QFETCH(QString, before);
    Bench b(12);
    for (int id = 1; id <= 12; ++id)
        b.net.byAddress[b.n(id).addressLabel] = answer(4, unpadAddress(b.n(id).addressLabel));
    // the pings dispatched before the change are still in their start pause then
    b.engine.setPingStartDelay(1000);
    QVERIFY(b.engine.start());
    // 120 ms lets a few dispatch steps of the pass run first.
    QTest::qWait(120);   // a few machines of the pass are dispatched
    if (before == u"pause")
        b.engine.pause();
    else if (before == u"stop")
        b.engine.stop();
    // In every row the dispatch timer is still stepping through the pass before endAnalysis.
    QVERIFY(b.engine.dispatchTimer().isActive());

    // endAnalysis must stop every timer, clear the ping list and reset the buttons and LED,
    // whether the engine was running, paused or stopped.
    b.engine.endAnalysis();
    QVERIFY(!b.engine.cycleTimer().isActive());
    QVERIFY(!b.engine.dispatchTimer().isActive());
    QVERIFY(!b.engine.countdownTimer().isActive());
    QVERIFY(b.engine.nodePingList().isEmpty());
    QVERIFY(!b.engine.isCycleRunning());
    QCOMPARE(b.engine.countdownText(), QStringLiteral("---"));
    // After endAnalysis the engine counts as neither running nor stopped.
    QVERIFY(!b.engine.isAnalysisStopped());
    QVERIFY(b.engine.startEnabled() && !b.engine.pauseEnabled() && !b.engine.stopEnabled());
    QVERIFY(!b.engine.analysisLedOn());
    // no request of the old pass goes out: neither those in their pause nor the rest of the pass
    QVERIFY(b.settle());
    QTest::qWait(300);   // six dispatch steps of the old pass
    {
        // Workers may still be running, so asked is read under the FakeNetwork's lock.
        std::lock_guard lock(b.net.mutex);
        QCOMPARE(b.net.asked, QStringList());
    }
    for (int id = 0; id <= 12; ++id) {
        QVERIFY(!b.n(id).pingPending);
        QVERIFY(!b.n(id).greenLedOn);
    }
    QCOMPARE(b.engine.countdownText(), QStringLiteral("---"));

    // the project that follows: its "Ping now" is processed
    const int samples = b.n(5).recordCount();
    b.project.selectNode(5);
    b.engine.pingNow();
    QVERIFY(b.settle());
    QCOMPARE(b.n(5).recordCount(), samples + 1);
    QCOMPARE(b.n(5).lastStatusText, QStringLiteral("Answer received."));
}

// A connection change forgets the pings on their way: those not yet sent (in
// their start pause, or waiting for a thread) never go out, and their machines
// are free for the next turn.
void TestAnalysisEngine::connectionChangeDropsUnsentPings()
{
    Bench b(6);
    for (int id = 1; id <= 6; ++id)
        b.net.byAddress[b.n(id).addressLabel] = answer(4, unpadAddress(b.n(id).addressLabel));
    // A 400 ms start pause holds the pings unsent when forgetPendingPings runs.
    b.engine.setPingStartDelay(400);
    for (int id = 1; id <= 6; ++id)
        b.project.selectNode(id);
    b.engine.pingNow();
    for (int id = 1; id <= 6; ++id)
        QVERIFY(b.n(id).pingPending);
    b.engine.forgetPendingPings();
    QVERIFY(b.settle());
    // 600 ms outlasts the 400 ms pause, so any ping still alive would have reached the FakeNetwork
    // by now.
    QTest::qWait(600);
    {
        std::lock_guard lock(b.net.mutex);
        QCOMPARE(b.net.asked, QStringList());
    }
    for (int id = 1; id <= 6; ++id) {
        QVERIFY(!b.n(id).pingPending);
        QCOMPARE(b.n(id).recordCount(), 0);
    }
}

void TestAnalysisEngine::mailboxWakesOncePerWaitingBatch()
{
    MailboxReceiver receiver;
    // The mailbox is built with the receiver whose drainOutcomes it calls.
    auto mailbox = std::make_shared<PingMailbox>(&receiver);
    receiver.mailbox = mailbox.get();
    auto deliver = [&](int sequence) {
        PingOutcome o;
        o.job.sequence = quint16(sequence);
        // deliver returns whether the mailbox took the outcome.
        return mailbox->deliver(o);
    };
    // outcomes that arrive before the drain runs share its one call
    QVERIFY(deliver(1));
    QVERIFY(deliver(2));
    QVERIFY(deliver(3));
    // Runs the posted drain call now without a full event loop; a single call taking 1, 2 and 3
    // shows one wake-up for the batch.
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    QCOMPARE(receiver.drains, (QList<QList<int>>{{1, 2, 3}}));
    // once drained, the next outcome calls again
    QVERIFY(deliver(4));
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    QCOMPARE(receiver.drains, (QList<QList<int>>{{1, 2, 3}, {4}}));
    // a closed mailbox drops what comes and calls nobody
    mailbox->close();
    // A closed mailbox refuses the outcome, so deliver returns false and no drain is posted.
    QVERIFY(!deliver(5));
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    QCOMPARE(receiver.drains.size(), 2);
}

// Builds a QCoreApplication without a GUI, which the timers and settle's processEvents need.
QTEST_GUILESS_MAIN(TestAnalysisEngine)
#include "tst_analysisengine.moc"
