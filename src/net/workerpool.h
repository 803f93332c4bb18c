#pragma once

#include <QString>

#include <functional>
#include <memory>

// Runs jobs on plain threads, at most `capacity` at a time; the jobs beyond wait
// in the order they were given and start as threads come free. A thread takes
// the next waiting job when it ends one, and ends itself when none waits.
//
// The threads have no Qt event loop, so a thread holds no descriptor of its
// own: a job holds only what it opens. With a capacity from
// DescriptorLimit::workerShare the jobs of one kind never hold more descriptors
// than the limit allows them.
//
// Jobs are given from one thread (the GUI thread); a job must not throw and never
// touches the pool. The threads are detached and keep the pool's state alive, so
// a job that outlives the pool ends safely as long as it holds its data by value.
class WorkerPool
{
public:
    using Job = std::function<void()>;
    // Starts a detached thread that runs `body`; throws (std::system_error) when
    // the system refuses one. The default uses std::thread.
    using ThreadStarter = std::function<void(std::function<void()> body)>;

    // How long the destructor waits for running jobs before leaving them to end alone.
    static constexpr int DetachWaitMs = 3000;

    explicit WorkerPool(int capacity);
    // The waiting jobs are dropped unrun; the running ones are waited for up to DetachWaitMs.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    int capacity() const;
    void setThreadStarter(ThreadStarter starter);

    // Queues `job` and starts a thread for it while fewer than the capacity run.
    // False, the job dropped unrun, when the system refuses a thread and no running
    // thread would take the job later; `whyRefused` then gets the system's reason.
    bool submit(Job job, QString *whyRefused = nullptr);

    int waiting() const;     // given, not started
    int inFlight() const;    // given and not ended: waiting or running
    int threads() const;     // threads alive
    int peakThreads() const; // the most threads alive at once so far
    // Waits until no job is in flight; false when `ms` passed first.
    bool waitForDone(int ms) const;

private:
    struct State;
    static void work(const std::shared_ptr<State> &state);

    std::shared_ptr<State> m_state;
    ThreadStarter m_starter;
};
