#include "engine/pingworker.h"

#include <chrono>
#include <new>
#include <thread>

IcmpEchoResult pingWithIcmp(const PingJob &job)
{
    IcmpEchoClient client;
    client.setHost(job.address);
    client.setPayload(QByteArrayLiteral("ss"));
    client.setReceiveTimeout(job.timeout);
    client.setReceiveBufferSize(job.bufferSize);
    client.setSequenceId(job.sequence);
    return client.ping();
}

bool PingMailbox::deliver(PingOutcome outcome)
{
    std::lock_guard lock(m_mutex);
    if (!m_receiver)
        return false;
    // A waiting outcome means a drain is already on its way, and a drain takes
    // every outcome waiting when it runs: only the first one posts it. The test
    // and the push share the lock with take(), so no outcome is left unannounced.
    const bool drainPosted = !m_outcomes.empty();
    m_outcomes.push_back(std::move(outcome));
    if (drainPosted)
        return true;
    // Posting under the lock: the receiver cannot be destroyed meanwhile, and Qt
    // drops events queued for an object that is deleted later.
    if (QMetaObject::invokeMethod(m_receiver, "drainOutcomes", Qt::QueuedConnection))
        return true;
    m_outcomes.pop_back();   // no drain will come for it: keep "waiting means posted" true
    return false;
}

std::vector<PingOutcome> PingMailbox::take()
{
    std::lock_guard lock(m_mutex);
    std::vector<PingOutcome> out;
    out.swap(m_outcomes);
    return out;
}

void PingMailbox::close()
{
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

void MiHilo::run() const
{
    if (startDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(startDelayMs));
    if (analysisEpoch && analysisEpoch->load() != epoch) {
        mailbox->deliver(PingOutcome{job, IcmpEchoResult{}, false});
        return;
    }
    IcmpEchoResult result;
    try {
        result = ping(job);
    } catch (const std::bad_alloc &) {
        // a failure of this computer, not of the machine: no outcome, the machine is pinged again later
        result = IcmpEchoResult{};
        result.outOfResources = true;
        result.errorText = QStringLiteral("out of memory");
    }
    mailbox->deliver(PingOutcome{job, result});
}
