#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <vector>

// Where a worker hands its results, by value: a queue under a lock, and one
// queued call of the receiver's drain slot when the queue was empty (a drain
// takes everything waiting). The receiver can go away while a worker still
// runs (a closed window, the program ending): close() first, and the worker's
// later results are dropped. Workers share the mailbox (shared_ptr), never the
// receiver.
template <typename T>
class ResultMailbox
{
public:
    // `drainSlot` is the name of a slot (or Q_INVOKABLE) of the receiver without arguments.
    ResultMailbox(QObject *receiver, const char *drainSlot) : m_receiver(receiver), m_drainSlot(drainSlot) {}

    // False, the result dropped, when the receiver is gone or cannot be called.
    bool deliver(T result)
    {
        std::lock_guard lock(m_mutex);
        if (!m_receiver)
            return false;
        const bool drainPosted = !m_results.empty();
        m_results.push_back(std::move(result));
        if (drainPosted)
            return true;
        // Posted under the lock: close() cannot pass meanwhile, and Qt drops calls
        // queued for an object deleted later.
        if (QMetaObject::invokeMethod(m_receiver, m_drainSlot, Qt::QueuedConnection))
            return true;
        m_results.pop_back();
        return false;
    }

    // The results delivered so far, oldest first; on the receiver's thread.
    std::vector<T> take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<T> out;
        out.swap(m_results);
        return out;
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
        m_results.clear();
    }

private:
    std::mutex m_mutex;
    QObject *m_receiver;
    const char *m_drainSlot;
    std::vector<T> m_results;
};
