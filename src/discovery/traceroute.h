#pragma once

#include "discovery/lookupprobes.h"
#include "discovery/resultmailbox.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// The trace route: one worker learns the target's address with a first echo
// request, then sends requests with a time to live of 1, 2, ... 126; every
// answering router is one hop. The worker decides when the route ends.

// How a trace ended.
enum class TraceEnd {
    Reached,      // the destination answered
    Unreachable,  // a destination-unreachable report (its hop is the last one)
    Stopped,      // Stop was asked
    Exhausted,    // every time to live up to the last was tried
    Inaccessible, // the target did not resolve or did not answer the first request
};

Q_DECLARE_METATYPE(TraceEnd)

// What the worker hands to the user-interface thread, by value.
struct TraceEvent {
    enum Kind { Hop, Finished };
    quint64 run = 0;        // the run it belongs to
    Kind kind = Hop;
    // Hop: the time to live of the request (1..126), the answering address, its name
    // (LookupHostName: "-Sin Nombre-" for none), the time the reply took, the reply's
    // kind, and whether the address is the destination's.
    int ttl = 0;
    QString address;        // plain dotted form, as the reply came
    QString name;
    int roundTripMs = 0;
    IcmpEchoKind replyKind = IcmpEchoKind::EchoReply;
    bool destination = false;
    // Finished: why; the destination learned by the first request (plain dotted, empty when none).
    TraceEnd end = TraceEnd::Exhausted;
    QString destinationAddress;
};

Q_DECLARE_METATYPE(TraceEvent)

// What one run needs, copied before the worker starts.
struct TraceJob {
    quint64 run = 0;
    QString target;                 // as typed: a dotted address or a name
    int timeoutMs = 5000;           // receive time-out of every request
    quint16 firstSequence = 1;      // the worker's echo client numbers its requests from here
};

// The worker: a thread of its own, configured before start(), deleted after it ends.
class MiHiloTraceRoute : public QThread
{
    Q_OBJECT

public:
    static constexpr int FirstTtl = 1;
    static constexpr int LastTtl = 126;

    MiHiloTraceRoute(const TraceJob &job, LookupProbes probes, std::shared_ptr<ResultMailbox<TraceEvent>> mailbox,
                     std::shared_ptr<std::atomic<bool>> stop);

protected:
    void run() override;

private:
    IcmpEchoResult probe(const QString &address, int ttl);
    void finish(TraceEnd end, const QString &destination);

    const TraceJob m_job;
    const LookupProbes m_probes;
    const std::shared_ptr<ResultMailbox<TraceEvent>> m_mailbox;
    const std::shared_ptr<std::atomic<bool>> m_stop;
    quint16 m_sequence;
};

// The run state of the trace-route panel: one run at a time, the stop flag, the
// run generation, and the worker's results drained on this object's thread.
// Results of an earlier run, or arriving after this object is gone, touch nothing.
class TraceRoute : public QObject
{
    Q_OBJECT

public:
    explicit TraceRoute(QObject *parent = nullptr);
    ~TraceRoute() override;

    // The probes every later run uses (the real ones by default).
    void setProbes(LookupProbes probes) { m_probes = std::move(probes); }
    // Whether this computer is connected to a network (the watchdog's state).
    void setConnectedCheck(std::function<bool()> connected) { m_connected = std::move(connected); }
    void setReceiveTimeout(int ms) { m_timeoutMs = ms; }

    bool isRunning() const { return m_running; }
    bool isStopping() const { return m_running && m_stop && m_stop->load(); }
    quint64 runGeneration() const { return m_run; }
    // The worker of the latest run while it exists (it deletes itself when it ends).
    QPointer<QThread> worker() const { return m_worker; }

    // Starts a run for the target text, or returns the refusal to show (nothing started):
    // not connected, a run going on, a blank target.
    QString start(const QString &target);
    // Asks the run to stop after the request under way.
    void stop();
    // The program closes: the run's results are dropped, a worker waiting for a
    // reply ends alone after it (nobody waits for it).
    void shutDown();

    static QString notConnectedText();
    static QString alreadyRunningText();
    static QString blankTargetText();

signals:
    void started();
    void stopping();
    void hop(const TraceEvent &event);
    // The first request found no target; the run ends next.
    void inaccessible();
    void finished(TraceEnd end);

public slots:
    void drainEvents();

private:
    LookupProbes m_probes = LookupProbes::system();
    std::function<bool()> m_connected;
    std::shared_ptr<ResultMailbox<TraceEvent>> m_mailbox;
    std::shared_ptr<std::atomic<bool>> m_stop;
    quint64 m_run = 0;
    bool m_running = false;
    int m_timeoutMs = 5000;
    quint16 m_nextSequence = 1;
    QPointer<QThread> m_worker;
};
