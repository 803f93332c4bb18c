#include "discovery/rangeworker.h"

#include "discovery/maclookup.h"
#include "model/address.h"
#include "net/icmpechoclient.h"
#include "net/resolver.h"

#include <QThread>


QString RangeTexts::unansweredAddress(const QString &plainAddress)
{
    return QStringLiteral("No resuelve IP (") + plainAddress + QStringLiteral(")");
}

namespace {

QString plainText(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFF)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

} // namespace

RangeProbes RangeProbes::system()
{
    RangeProbes p;
    p.ping = [](quint32 address, int timeoutMs, quint16 sequence) {
        IcmpEchoClient client;
        client.setHost(plainText(address));
        client.setPayload(QByteArrayLiteral("sss"));
        client.setReceiveTimeout(timeoutMs);
        client.setSequenceId(sequence);
        const IcmpEchoResult r = client.ping();
        PingAnswer a;
        a.answered = r.kind == IcmpEchoKind::EchoReply;
        a.roundTripMs = r.roundTripMs;
        a.socketUnavailable = r.socketUnavailable;
        if (r.socketUnavailable)
            a.errorText = r.errorText;
        return a;
    };
    p.reverseName = [](quint32 address) { return Resolver::nameOf(address); };
    p.tcp = [](quint32 address, quint16 port, const std::atomic<bool> &cancel) {
        return tcpProbe(address, port, cancel);
    };
    p.udp = [](quint32 address, quint16 port, int timeoutMs, const std::atomic<bool> &cancel) {
        return udpProbe(address, port, timeoutMs, cancel);
    };
    p.mac = [](quint32 address) { return getMacAddress(plainText(address)); };
    return p;
}

bool passesNameAndResponseFilters(const RangeOptions &o, const RangeResult &r)
{
    // Only machines whose address solves a name: the box says so (it used to
    // keep the machines *without* one).
    if (o.nameRequired && !r.hasName)
        return false;
    // The name text is looked for in the real name only: the placeholder
    // "No Resuelve DNS" holds "DNS" but is no name.
    if (o.nameTextOn) {
        if (!r.hasName)
            return false;
        const Qt::CaseSensitivity cs = o.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (!r.name.contains(o.nameText, cs))
            return false;
    }
    if (o.responseLimitOn) {
        if (!r.answered || !o.responseLimit)
            return false;
        if (r.responseTime.toLongLong() > *o.responseLimit)
            return false;
    }
    return true;
}

RangeResult examineAddress(const RangeJob &job, const RangeOptions &o, const RangeProbes &probes,
                           const ManufacturerList *manufacturers, const std::atomic<bool> &cancel)
{
    RangeResult r;
    r.job = job;
    r.address = plainText(job.address);
    r.name = RangeTexts::NoName;
    r.manufacturerLine = RangeTexts::NoManufacturerLine;

    // 0.0.0.0 reaches this computer itself on Linux: it is never sent to and counts as silent.
    if (job.address == 0) {
        r.shownAddress = RangeTexts::unansweredAddress(r.address);
        return r;
    }

    const PingAnswer ping = probes.ping ? probes.ping(job.address, o.pingTimeout, job.sequence) : PingAnswer{};
    r.answered = ping.answered;
    r.socketUnavailable = ping.socketUnavailable;
    r.socketError = ping.errorText;
    if (r.answered) {
        r.shownAddress = paddedFromIPv4(job.address);
        r.responseTime = QString::number(ping.roundTripMs);
    } else {
        r.shownAddress = RangeTexts::unansweredAddress(r.address);
    }

    if (probes.reverseName) {
        if (const std::optional<QString> name = probes.reverseName(job.address)) {
            // one line of text, whatever the resolver gave
            QString line = *name;
            line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            line = line.trimmed();
            if (!line.isEmpty()) {
                r.name = line;
                r.hasName = true;
            }
        }
    }

    r.found = r.answered || r.hasName;
    if (r.found && !passesNameAndResponseFilters(o, r))
        r.found = false;

    if (r.found && o.portsOn) {
        QString open;
        bool cut = false;
        for (quint16 port : o.ports) {
            if (o.tcp && probes.tcp) {
                const PortProbeResult t = probes.tcp(job.address, port, cancel);
                if (t.cancelled) {
                    cut = true;
                    break;
                }
                if (t.isOpen())
                    open += QStringLiteral("TCP") + QString::number(port) + QLatin1Char(' ');
            }
            if (o.udp && probes.udp) {
                const PortProbeResult u = probes.udp(job.address, port, o.udpTimeout, cancel);
                if (u.cancelled) {
                    cut = true;
                    break;
                }
                if (u.isOpen())
                    open += QStringLiteral("UDP") + QString::number(port) + QLatin1Char(' ');
            }
        }
        // a stopped search learns nothing from a cut-short probe: the machine is not found
        if (cut || open.isEmpty())
            r.found = false;
        r.ports = open;
    } else {
        r.ports = RangeTexts::PortsNotSelected;
    }

    if (r.answered) {
        const QString mac = probes.mac ? probes.mac(job.address) : NoMacText;
        if (mac == NoMacText || mac.isEmpty()) {
            r.mac = RangeTexts::MacNotAvailable;
        } else {
            r.mac = mac;
            // The maker list is read-only: the lookup runs here, in the worker.
            r.manufacturer = manufacturers ? manufacturers->getManufacturer(mac) : NoManufacturerText;
            r.manufacturerLine = QStringLiteral("Manufacturer") + QStringLiteral(": ") + r.manufacturer;
        }
    }
    return r;
}

void MiHiloRangoIP::run() const
{
    if (shared->startDelayMs > 0)
        QThread::msleep(ulong(shared->startDelayMs));
    if (shared->abandoned.load())
        return;
    RangeResult r = examineAddress(job, shared->options, shared->probes, shared->manufacturers.get(), shared->cancel);
    shared->mailbox->deliver(std::move(r));
}
