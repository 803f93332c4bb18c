/*
 * Runs the two properties-window lookups in one of two ways: on the calling thread through the
 * static obtain and resolve, or on a worker thread whose run calls them with the stored job and
 * probes. Each result is built as a value. It is first set to the nothing-found texts and filled
 * in only as the checks pass, then handed to the shared mailbox. Each worker object deletes itself
 * once its thread has finished.
 */
#include "discovery/namelookup.h"

#include "model/address.h"

#include <QStringList>

namespace {

std::array<QString, 4> paddedParts(quint32 address)
{
    return {QString::number(address >> 24).rightJustified(3, u'0'),
            QString::number((address >> 16) & 0xff).rightJustified(3, u'0'),
            QString::number((address >> 8) & 0xff).rightJustified(3, u'0'),
            QString::number(address & 0xff).rightJustified(3, u'0')};
}

} // namespace

MiHiloDNS::MiHiloDNS(const ObtainIpJob &job, LookupProbes probes,
                     std::shared_ptr<ResultMailbox<ObtainIpOutcome>> mailbox)
    : m_job(job), m_probes(std::move(probes)), m_mailbox(std::move(mailbox))
{
    // The thread object deletes itself after run returns, so the code that starts it does not free
    // it.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

ObtainIpOutcome MiHiloDNS::obtain(const ObtainIpJob &job, const LookupProbes &probes, int startDelayMs)
{
    if (startDelayMs > 0)
        QThread::msleep(ulong(startDelayMs));
    ObtainIpOutcome outcome;
    outcome.job = job;
    // The defaults are set before any check, so every early return already carries the not-found
    // texts.
    outcome.octets.fill(NoSuchAddressText);
    outcome.macAddress = NotAvailableText;

    // A text that stands for no address ends the lookup here, with nothing sent.
    const std::optional<quint32> address = typedAddress(job.dnsText, probes.addressOf);
    if (!address)
        return outcome;
    EchoRequest request;
    request.address = plainAddress(*address);
    request.payload = QByteArrayLiteral("dns");
    request.timeoutMs = job.timeoutMs;
    request.bufferSize = job.bufferSize;
    // The sequence number is the node index plus one, so node 0 sends sequence 1.
    request.sequence = quint16(job.node + 1);
    const IcmpEchoResult reply = probes.ping(request);
    // Only the address asked for, answering itself: a router's unreachable or
    // time-exceeded report names the router, not the machine.
    if (reply.kind != IcmpEchoKind::EchoReply || parseDottedAddress(reply.fromAddress) != address)
        return outcome;
    outcome.found = true;
    outcome.address = paddedFromIPv4(*address);
    outcome.octets = paddedParts(*address);
    // The MAC is read for the address that was asked for, which the check above has matched to the
    // replier.
    outcome.macAddress = probes.macOf ? probes.macOf(request.address) : NotAvailableText;
    return outcome;
}

void MiHiloDNS::run()
{
    m_mailbox->deliver(obtain(m_job, m_probes));
}

MiResolverDNS::MiResolverDNS(const ResolveDnsJob &job, LookupProbes probes,
                             std::shared_ptr<ResultMailbox<ResolveDnsOutcome>> mailbox)
    : m_job(job), m_probes(std::move(probes)), m_mailbox(std::move(mailbox))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

ResolveDnsOutcome MiResolverDNS::resolve(const ResolveDnsJob &job, const LookupProbes &probes, int startDelayMs)
{
    if (startDelayMs > 0)
        QThread::msleep(ulong(startDelayMs));
    ResolveDnsOutcome outcome;
    outcome.job = job;
    outcome.macAddress = NotAvailableText;

    // The boxes joined with dots are a dotted address (each part 1..3 decimal
    // digits, 0..255), whose fourth part is at most 254.
    QStringList boxes;
    for (const QString &box : job.octetTexts)
        boxes.append(box.trimmed());
    const std::optional<quint32> parsed = parseDottedAddress(boxes.join(u'.'));
    if (!parsed || (*parsed & 0xff) == 255) {
        outcome.name = QStringLiteral("No resuelve DNS.");
        return outcome;
    }
    const quint32 address = *parsed;
    outcome.octets = paddedParts(address);
    outcome.valid = true;
    outcome.address = plainAddress(address);

    EchoRequest request;
    request.address = outcome.address;
    request.payload = QByteArrayLiteral("sss");
    // The wait is a fixed 5000 ms, whereas Obtain IP uses the node's time-out.
    request.timeoutMs = 5000;
    request.sequence = 1;
    const IcmpEchoResult reply = probes.ping(request);
    outcome.answered = reply.kind == IcmpEchoKind::EchoReply;
    if (outcome.answered)
        outcome.macAddress = probes.macOf ? probes.macOf(reply.fromAddress) : NotAvailableText;

    // The name is looked up whether or not the ping was answered, and a name made only of blanks
    // counts as none.
    const std::optional<QString> name = probes.nameOf ? probes.nameOf(address) : std::nullopt;
    if (name && !name->trimmed().isEmpty())
        outcome.name = name->trimmed();
    else
        outcome.name = outcome.answered ? QStringLiteral("-Sin DNS-")
                                        : QStringLiteral("-") + QStringLiteral("Does not exist") + QStringLiteral("-");
    return outcome;
}

void MiResolverDNS::run()
{
    m_mailbox->deliver(resolve(m_job, m_probes));
}
