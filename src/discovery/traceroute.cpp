#include "discovery/traceroute.h"

#include "discovery/lookuphostname.h"
#include "model/address.h"

MiHiloTraceRoute::MiHiloTraceRoute(const TraceJob &job, LookupProbes probes,
                                   std::shared_ptr<ResultMailbox<TraceEvent>> mailbox,
                                   std::shared_ptr<std::atomic<bool>> stop)
    : m_job(job)
    , m_probes(std::move(probes))
    , m_mailbox(std::move(mailbox))
    , m_stop(std::move(stop))
    , m_sequence(job.firstSequence)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

IcmpEchoResult MiHiloTraceRoute::probe(const QString &address, int ttl)
{
    EchoRequest request;
    request.address = address;
    request.timeoutMs = m_job.timeoutMs;
    request.sequence = m_sequence++;
    request.ttl = ttl;
    return m_probes.ping(request);
}

void MiHiloTraceRoute::finish(TraceEnd end, const QString &destination)
{
    TraceEvent event;
    event.run = m_job.run;
    event.kind = TraceEvent::Finished;
    event.end = end;
    event.destinationAddress = destination;
    m_mailbox->deliver(std::move(event));
}

void MiHiloTraceRoute::run()
{
    // The first request, with the system's time to live, learns the destination.
    const std::optional<quint32> target = typedAddress(m_job.target, m_probes.addressOf);
    if (!target) {
        finish(TraceEnd::Inaccessible, QString());
        return;
    }
    const IcmpEchoResult first = probe(plainAddress(*target), 0);
    const std::optional<quint32> learned = parseDottedAddress(first.fromAddress);
    if (first.kind != IcmpEchoKind::EchoReply || !learned) {
        finish(TraceEnd::Inaccessible, QString());
        return;
    }
    const QString destination = plainAddress(*learned);
    // A Stop during the first request holds.
    if (m_stop->load()) {
        finish(TraceEnd::Stopped, destination);
        return;
    }

    // A time to live of 0 would keep the system's default and reach the target at
    // once: the hops start at 1.
    for (int ttl = FirstTtl; ttl <= LastTtl; ++ttl) {
        const IcmpEchoResult reply = probe(destination, ttl);
        const bool answered = reply.kind == IcmpEchoKind::EchoReply || reply.kind == IcmpEchoKind::Unreachable
            || reply.kind == IcmpEchoKind::TtlExceeded;
        const std::optional<quint32> from = parseDottedAddress(reply.fromAddress);
        if (answered && from) {
            TraceEvent event;
            event.run = m_job.run;
            event.kind = TraceEvent::Hop;
            event.ttl = ttl;
            event.address = plainAddress(*from);
            event.name = lookupHostName(event.address, m_probes.nameOf);
            event.roundTripMs = reply.roundTripMs;
            event.replyKind = reply.kind;
            event.destination = *from == *learned;
            m_mailbox->deliver(event);
            if (event.destination && reply.kind == IcmpEchoKind::EchoReply) {
                finish(TraceEnd::Reached, destination);
                return;
            }
            // Past an unreachable report every later request would get the same one.
            if (reply.kind == IcmpEchoKind::Unreachable) {
                finish(TraceEnd::Unreachable, destination);
                return;
            }
        }
        if (m_stop->load()) {
            finish(TraceEnd::Stopped, destination);
            return;
        }
    }
    finish(TraceEnd::Exhausted, destination);
}

TraceRoute::TraceRoute(QObject *parent)
    : QObject(parent)
{
}

TraceRoute::~TraceRoute()
{
    shutDown();
}

QString TraceRoute::notConnectedText()
{
    return QStringLiteral("Error:\nCannot be initiated.\n This machine is not connected to the Network.");
}

QString TraceRoute::alreadyRunningText()
{
    return QStringLiteral("Error: \ncannot be initiated.\n Traceroute is currently working.");
}

QString TraceRoute::blankTargetText()
{
    return QStringLiteral("Error: \nCannot be initiated.\nYou must insert an IP address or DNS.");
}

QString TraceRoute::start(const QString &target)
{
    if (m_connected && !m_connected())
        return notConnectedText();
    if (m_running)
        return alreadyRunningText();
    if (target.trimmed().isEmpty())
        return blankTargetText();

    ++m_run;
    m_running = true;
    if (m_mailbox)
        m_mailbox->close();
    m_mailbox = std::make_shared<ResultMailbox<TraceEvent>>(this, "drainEvents");
    m_stop = std::make_shared<std::atomic<bool>>(false);
    TraceJob job;
    job.run = m_run;
    job.target = target;
    job.timeoutMs = m_timeoutMs;
    job.firstSequence = m_nextSequence;
    m_nextSequence = quint16(m_nextSequence + MiHiloTraceRoute::LastTtl + 2);
    auto *worker = new MiHiloTraceRoute(job, m_probes, m_mailbox, m_stop);
    m_worker = worker;
    emit started();
    worker->start();
    return QString();
}

void TraceRoute::stop()
{
    if (!m_running || !m_stop)
        return;
    m_stop->store(true);
    emit stopping();
}

void TraceRoute::shutDown()
{
    if (m_mailbox)
        m_mailbox->close();
    if (m_stop)
        m_stop->store(true);
    m_mailbox.reset();
    m_stop.reset();
    m_running = false;
}

void TraceRoute::drainEvents()
{
    if (!m_mailbox)
        return;
    // A mailbox of an earlier run is closed and drops its results; the run number
    // guards the rest.
    for (TraceEvent &event : m_mailbox->take()) {
        if (!m_running || event.run != m_run)
            continue;
        if (event.kind == TraceEvent::Hop) {
            emit hop(event);
            continue;
        }
        m_running = false;
        m_stop->store(false);
        if (event.end == TraceEnd::Inaccessible)
            emit inaccessible();
        emit finished(event.end);
    }
}
