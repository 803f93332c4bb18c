#pragma once

#include "net/icmpechoclient.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What one ping needs, copied on the GUI thread before the worker starts: the
// worker never reads the node itself.
struct PingJob {
    int node = -1;
    quint64 serial = 0;          // the node that held the slot when the ping was sent
    quint64 runGeneration = 0;   // the analysis run the ping belongs to
    bool manual = false;
    QString address;
    int timeout = 5000;
    int bufferSize = 8192;
    quint16 sequence = 0;
};

struct PingOutcome {
    PingJob job;
    IcmpEchoResult result;
    bool sent = true;   // false: the analysis ended before the request went out, and it never did
};
Q_DECLARE_METATYPE(PingOutcome)

using PingFunction = std::function<IcmpEchoResult(const PingJob &)>;
// The real echo client: payload "ss", the node's time-out and buffer, sequence = index + 1.
IcmpEchoResult pingWithIcmp(const PingJob &job);

// Where workers hand their outcomes: a queue under our own lock (which thread
// checkers see), and a wake-up call queued to the receiver's drainOutcomes slot
// when the queue was empty (one drain takes all that waits).
// The receiver can go away while pings are in flight (the program closes): a
// worker that finds it gone drops its outcome.
class PingMailbox
{
public:
    explicit PingMailbox(QObject *receiver) : m_receiver(receiver) {}
    // False, the outcome dropped, when the receiver is gone or cannot be called.
    bool deliver(PingOutcome outcome);
    // The outcomes delivered so far, oldest first; called on the receiver's thread.
    std::vector<PingOutcome> take();
    void close();

private:
    std::mutex m_mutex;
    QObject *m_receiver;
    std::vector<PingOutcome> m_outcomes;
};

// One ping as a thread of the engine's ping pool runs it: a short pause that
// spreads the requests of a pass, the blocking echo request, and the outcome
// handed back by value. It holds copies only, so it may outlive the engine.
struct MiHilo {
    PingJob job;
    PingFunction ping;
    std::shared_ptr<PingMailbox> mailbox;
    int startDelayMs = 0;
    // The engine's count of ended analyses, and its value when the ping was
    // dispatched: a ping whose analysis has ended (a project change) is not sent.
    std::shared_ptr<const std::atomic<quint64>> analysisEpoch;
    quint64 epoch = 0;

    void run() const;
};
