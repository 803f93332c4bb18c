// The pool that bounds the workers holding descriptors: how many run at once,
// which wait, and what happens when the system refuses a thread.
#include "net/workerpool.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Jobs that hold their thread until the test opens the gate, and tell which of
// them started and how many ran at once.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int running = 0;
    int most = 0;
    QList<int> started;

    WorkerPool::Job job(int index)
    {
        return [this, index] {
            std::unique_lock lock(mutex);
            started.append(index);
            most = std::max(most, ++running);
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            --running;
        };
    }
    bool waitRunning(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return running == count; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    QList<int> startedSorted()
    {
        std::lock_guard lock(mutex);
        QList<int> s = started;
        std::sort(s.begin(), s.end());
        return s;
    }
};

void refuseThreads(std::function<void()>)
{
    throw std::system_error(EAGAIN, std::generic_category());
}

} // namespace

class TestWorkerPool : public QObject
{
    Q_OBJECT

private slots:
    void boundAndOrder_data();
    void boundAndOrder();
    void refusedThread();
    void destructionDropsTheWaitingJobs();
};

void TestWorkerPool::boundAndOrder_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("jobs");
    QTest::newRow("one at a time") << 1 << 6;
    QTest::newRow("three at a time") << 3 << 12;
    QTest::newRow("room for all") << 8 << 5;
}

void TestWorkerPool::boundAndOrder()
{
    QFETCH(int, capacity);
    QFETCH(int, jobs);
    Gate gate;
    WorkerPool pool(capacity);
    for (int i = 0; i < jobs; ++i)
        QVERIFY(pool.submit(gate.job(i)));
    const int first = std::min(capacity, jobs);
    // the first jobs given are the ones that run; the rest wait
    QVERIFY(gate.waitRunning(first));
    QTest::qWait(50);   // a thread too many would start meanwhile
    QCOMPARE(gate.startedSorted(), [&] {
        QList<int> l;
        for (int i = 0; i < first; ++i)
            l << i;
        return l;
    }());
    QCOMPARE(pool.waiting(), jobs - first);
    QCOMPARE(pool.inFlight(), jobs);
    QCOMPARE(pool.threads(), first);
    gate.release();
    QVERIFY(pool.waitForDone(5000));
    QCOMPARE(gate.startedSorted().size(), jobs);
    QCOMPARE(gate.most, first);
    QCOMPARE(pool.peakThreads(), first);
    QCOMPARE(pool.inFlight(), 0);
    // one at a time keeps the order given
    if (capacity == 1)
        QCOMPARE(gate.started, gate.startedSorted());
    // the threads end once nothing waits
    QElapsedTimer t;
    t.start();
    while (pool.threads() > 0 && t.elapsed() < 5000)
        QTest::qWait(5);
    QCOMPARE(pool.threads(), 0);
}

void TestWorkerPool::refusedThread()
{
    Gate gate;
    WorkerPool pool(4);
    pool.setThreadStarter(&refuseThreads);
    // no thread, and none running that would take the job: refused with the system's reason
    QString why;
    bool ran = false;
    QVERIFY(!pool.submit([&ran] { ran = true; }, &why));
    QCOMPARE(why, QString::fromLocal8Bit(std::strerror(EAGAIN)));
    QCOMPARE(pool.inFlight(), 0);
    QCOMPARE(pool.threads(), 0);

    // with a thread running, a job that gets no thread of its own waits for it
    pool.setThreadStarter([](std::function<void()> body) { std::thread(std::move(body)).detach(); });
    QVERIFY(pool.submit(gate.job(0)));
    QVERIFY(gate.waitRunning(1));
    pool.setThreadStarter(&refuseThreads);
    why.clear();
    QVERIFY(pool.submit(gate.job(1), &why));
    QVERIFY(why.isEmpty());
    QCOMPARE(pool.waiting(), 1);
    gate.release();
    QVERIFY(pool.waitForDone(5000));
    QCOMPARE(gate.startedSorted(), (QList<int>{0, 1}));
    QVERIFY(!ran);
}

void TestWorkerPool::destructionDropsTheWaitingJobs()
{
    Gate gate;
    {
        WorkerPool pool(1);
        for (int i = 0; i < 3; ++i)
            QVERIFY(pool.submit(gate.job(i)));
        QVERIFY(gate.waitRunning(1));
        // the running job ends while the pool is being destroyed
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gate.release();
        });
        opener.detach();
    }
    QTest::qWait(100);
    QCOMPARE(gate.startedSorted(), QList<int>{0});
}

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "tst_workerpool.moc"
