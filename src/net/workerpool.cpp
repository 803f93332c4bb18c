#include "net/workerpool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

struct WorkerPool::State {
    struct Entry {
        quint64 ticket;
        Job job;
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Entry> queue;
    int capacity = 1;
    int threads = 0;   // started and not ended
    int busy = 0;      // jobs running
    int peak = 0;
    quint64 lastTicket = 0;
    bool closed = false;
};

namespace {

QString refusalText(const std::exception &e)
{
    if (const auto *s = dynamic_cast<const std::system_error *>(&e)) {
        char buffer[256];
        // GNU strerror_r: thread-safe, returns the text (not always in buffer).
        return QString::fromLocal8Bit(strerror_r(s->code().value(), buffer, sizeof buffer));
    }
    return QString::fromLocal8Bit(e.what());
}

} // namespace

WorkerPool::WorkerPool(int capacity)
    : m_state(std::make_shared<State>()),
      m_starter([](std::function<void()> body) { std::thread(std::move(body)).detach(); })
{
    m_state->capacity = std::max(1, capacity);
}

WorkerPool::~WorkerPool()
{
    std::deque<State::Entry> dropped;
    std::unique_lock lock(m_state->mutex);
    m_state->closed = true;
    dropped.swap(m_state->queue);
    m_state->changed.wait_for(lock, std::chrono::milliseconds(DetachWaitMs), [this] { return m_state->threads == 0; });
    lock.unlock();
    // the dropped jobs are destroyed here, outside the lock
}

int WorkerPool::capacity() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->capacity;
}

void WorkerPool::setThreadStarter(ThreadStarter starter)
{
    m_starter = std::move(starter);
}

void WorkerPool::work(const std::shared_ptr<State> &state)
{
    std::unique_lock lock(state->mutex);
    while (!state->closed && !state->queue.empty()) {
        Job job = std::move(state->queue.front().job);
        state->queue.pop_front();
        ++state->busy;
        lock.unlock();
        job();
        job = nullptr;   // what the job held goes before the pool hears it ended
        lock.lock();
        --state->busy;
        state->changed.notify_all();
    }
    // The test above and this count share the lock with submit(): a job queued
    // while this thread still counts is taken by it.
    --state->threads;
    state->changed.notify_all();
}

bool WorkerPool::submit(Job job, QString *whyRefused)
{
    std::unique_lock lock(m_state->mutex);
    const quint64 ticket = ++m_state->lastTicket;
    m_state->queue.push_back({ticket, std::move(job)});
    if (m_state->threads >= m_state->capacity)
        return true;   // a running thread takes it when it comes free
    ++m_state->threads;
    m_state->peak = std::max(m_state->peak, m_state->threads);
    lock.unlock();

    QString reason;
    try {
        m_starter([state = m_state] { work(state); });
        return true;
    } catch (const std::exception &e) {
        reason = refusalText(e);
    }

    lock.lock();
    --m_state->threads;
    m_state->changed.notify_all();
    if (m_state->threads > 0)
        return true;   // the job waits for a running thread
    const auto it = std::find_if(m_state->queue.begin(), m_state->queue.end(),
                                 [ticket](const State::Entry &e) { return e.ticket == ticket; });
    if (it == m_state->queue.end())
        return true;   // a thread that has ended since took it
    Job refused = std::move(it->job);
    m_state->queue.erase(it);
    lock.unlock();
    if (whyRefused)
        *whyRefused = reason;
    return false;
}

int WorkerPool::waiting() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->queue.size());
}

int WorkerPool::inFlight() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->queue.size()) + m_state->busy;
}

int WorkerPool::threads() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->threads;
}

int WorkerPool::peakThreads() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->peak;
}

bool WorkerPool::waitForDone(int ms) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)),
                                     [this] { return m_state->queue.empty() && m_state->busy == 0; });
}
