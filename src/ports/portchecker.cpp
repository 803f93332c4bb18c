#include "ports/portchecker.h"

#include "model/address.h"
#include "model/project.h"
#include "model/tico.h"
#include "ports/portknowledgebase.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A whole decimal number as typed: an optional sign and digits, nothing else.
std::optional<qint64> wholeNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    int i = (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')) ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (int k = i; k < text.size(); ++k)
        if (text.at(k) < QLatin1Char('0') || text.at(k) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString entryText(PortCheckResult::Kind kind, int port)
{
    return (kind == PortCheckResult::TcpOpen ? QStringLiteral("TCP ") : QStringLiteral("UDP ")) +
           QString::number(port);
}

// "7, 9-12, 80" from the ports left in a queue.
QString portList(std::deque<int> ports)
{
    std::sort(ports.begin(), ports.end());
    QStringList parts;
    for (size_t i = 0; i < ports.size();) {
        size_t j = i;
        while (j + 1 < ports.size() && ports[j + 1] == ports[j] + 1)
            ++j;
        parts << (i == j ? QString::number(ports[i])
                         : QString::number(ports[i]) + QLatin1Char('-') + QString::number(ports[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QString reasonText(int error)
{
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("a new thread");
}

} // namespace

PortChecker::PortChecker(Project &project, const PortKnowledgeBase *knowledge, QObject *parent)
    : PortScanner(parent), m_project(project), m_knowledge(knowledge),
      m_mailbox(std::make_shared<PortCheckMailbox>(this, "drainResults"))
{
    m_threadStarter = [](MiHiloPort *thread) { return thread->launch(); };
}

PortChecker::~PortChecker()
{
    shutDown();
    qDeleteAll(m_scans);
}

QString PortChecker::incorrectAddressText()
{
    return QStringLiteral(
        "Error:\nIncorrect IP addresses.\nYou can change the IP value in this window in \"Modify Properties\".\n\nUse "
        "only numeric characters.\nThe value of each part of an IP addrees has to be lower than 255.\nThe first value "
        "cannot be 127.\n\nPlease, check the values again.");
}

QString PortChecker::notNumericText()
{
    return QStringLiteral("Error:\nCannot analyze ports.\nIncorrect ports interval.\n\nPlease, enter a numerical value "
                          "in the fields to define the ports interval.");
}

QString PortChecker::reversedText()
{
    return QStringLiteral("Error:\nCannot analyze ports.\nIncorrect ports interval.\n\nThe initial port number has to "
                          "be lower than the final port number.");
}

QString PortChecker::udpTimeOutText()
{
    return QStringLiteral("Error:\nCannot analyze ports.\nIncorrect UDP time-out.\n\nPlease, enter a number of "
                          "milliseconds between 1 and 99999.");
}

QString PortChecker::notConnectedText()
{
    return QStringLiteral("Cannot analyze remote machine ports.\nThis machine is not connected to the Network.");
}

Tico *PortChecker::liveNode(const PortScanNode &node) const
{
    if (node.index < 0 || node.index >= m_project.icos.size())
        return nullptr;
    Tico *n = m_project.node(node.index);
    return (n && n->serial == node.serial && n->analysisState != StateDeleting) ? n : nullptr;
}

PortChecker::Scan *PortChecker::scanFor(const PortScanNode &node) const
{
    Scan *s = m_scans.value(node.index, nullptr);
    return (s && s->node == node) ? s : nullptr;
}

PortChecker::Scan &PortChecker::scanSlot(const PortScanNode &node)
{
    Scan *&s = m_scans[node.index];
    if (!s) {
        s = new Scan;
        s->launcher = new QTimer(this);
        s->launcher->setTimerType(Qt::PreciseTimer);
        s->launcher->setInterval(LauncherIntervalMs);
        s->indicator = new QTimer(this);
        s->indicator->setInterval(IndicatorIntervalMs);
        s->flush = new QTimer(this);
        s->flush->setSingleShot(true);
        s->flush->setInterval(CoalesceMs);
        Scan *raw = s;
        connect(s->launcher, &QTimer::timeout, this, [this, raw] { launcherTick(*raw); });
        connect(s->indicator, &QTimer::timeout, this, [this, raw] { indicatorTick(*raw); });
        connect(s->flush, &QTimer::timeout, this, [this, raw] { flush(*raw); });
    }
    return *s;
}

int PortChecker::limit() const
{
    return qMax(1, m_project.settings.portCheckThreadLimit);
}

bool PortChecker::anyScanRunning() const
{
    for (const Scan *s : m_scans)
        if (s->active)
            return true;
    return false;
}

std::optional<QString> PortChecker::start(const PortScanNode &node, const QString &fromText, const QString &toText,
                                          bool tcp, bool udp, const QString &udpTimeoutText)
{
    Tico *n = liveNode(node);
    if (!n || m_shutDown)
        return QString();
    if (const Scan *s = m_scans.value(node.index, nullptr); s && s->active)
        return QString();   // its scan still runs (or ends): "Scan" is disabled meanwhile
    if (!isValidAddress(n->addressLabel))
        return incorrectAddressText();
    const std::optional<qint64> from = wholeNumber(fromText);
    const std::optional<qint64> to = wholeNumber(toText);
    // a number outside 0..65535 is no port number either: told, not ignored
    if (!from || !to || *from < 0 || *from > 65535 || *to < 0 || *to > 65535)
        return notNumericText();
    if (*to < *from)
        return reversedText();
    int timeoutMs = 5000;
    if (udp) {
        const std::optional<qint64> t = udpTimeoutText.startsWith(QLatin1Char('+')) || udpTimeoutText.startsWith(QLatin1Char('-'))
                                            ? std::nullopt
                                            : wholeNumber(udpTimeoutText);
        if (!t || *t < 1 || *t > 99999)
            return udpTimeOutText();
        timeoutMs = int(*t);
    }
    if (node.index != m_project.localNodeIndex && m_connected && !m_connected())
        return notConnectedText();
    const std::optional<quint32> address = parseDottedAddress(n->addressLabel);
    if (!address)
        return incorrectAddressText();

    Scan &s = scanSlot(node);
    s.node = node;
    s.generation = m_nextGeneration++;
    s.address = *address;
    s.tcp = tcp;
    s.udp = udp;
    s.udpTimeoutMs = timeoutMs;
    s.pending.clear();
    for (qint64 p = *from; p <= *to; ++p)
        s.pending.push_back({int(p), tcp, udp});
    s.total = int(s.pending.size());
    s.started = 0;
    s.finished = 0;
    s.running = 0;
    s.active = true;
    s.stopping = false;
    s.refusalLogged = false;
    s.retriedAlone = false;
    s.phase = 0;
    s.stop = std::make_shared<std::atomic<bool>>(false);
    s.found.clear();
    s.progressDirty = false;

    n->portScanRunning = true;
    n->portThreads.clear();
    n->openPorts.clear();
    n->portScanTotal = s.total;
    n->portScanFinished = 0;
    n->portRangeFrom = fromText;
    n->portRangeTo = toText;

    s.indicator->start();
    enableLauncher(s);
    emit m_project.nodeChanged(node.index);
    return std::nullopt;
}

void PortChecker::stop(const PortScanNode &node)
{
    Scan *s = scanFor(node);
    if (!s || !s->active || s->stopping)
        return;
    beginStop(*s);
    emit progressChanged(node);
    if (s->running == 0) {
        // idle follows the call, never inside it
        const quint64 generation = s->generation;
        QTimer::singleShot(0, this, [this, node, generation] {
            Scan *again = scanFor(node);
            if (again && again->active && again->generation == generation)
                finishIfDone(*again);
        });
    }
}

PortScanState PortChecker::state(const PortScanNode &node) const
{
    const Scan *s = scanFor(node);
    if (!s)
        return {};
    return {s->active, s->active && s->stopping, s->started, s->finished, s->total, s->phase};
}

LogRuns PortChecker::portInformation(const QString &portText, PortInfoCaller caller) const
{
    return (m_knowledge ? *m_knowledge : PortKnowledgeBase::shared()).lookupPort(portText, caller);
}

void PortChecker::enableLauncher(Scan &scan)
{
    // QTimer::start restarts a running timer: results arriving under 1 ms apart would hold it off
    if (scan.active && !scan.stopping && !scan.pending.empty() && !scan.launcher->isActive())
        scan.launcher->start();
}

void PortChecker::enableAllLaunchers()
{
    for (Scan *s : std::as_const(m_scans))
        enableLauncher(*s);
}

void PortChecker::launcherTick(Scan &scan)
{
    if (!scan.active || scan.stopping || scan.pending.empty()) {
        scan.launcher->stop();
        return;
    }
    if (m_running >= limit()) {
        scan.launcher->stop();   // a check that ends enables it again
        return;
    }
    Tico *n = liveNode(scan.node);
    if (!n) {
        beginStop(scan);
        finishIfDone(scan);
        return;
    }
    const Item item = scan.pending.front();
    scan.pending.pop_front();

    MiHiloPort::Config c;
    c.node = scan.node.index;
    c.serial = scan.node.serial;
    c.generation = scan.generation;
    c.slot = int(n->portThreads.size());
    c.address = scan.address;
    c.port = quint16(item.port);
    c.tcp = item.tcp;
    c.udp = item.udp;
    c.udpTimeoutMs = scan.udpTimeoutMs;
    c.stop = scan.stop;
    c.mailbox = m_mailbox;
    c.probes = m_probes;
    auto *worker = new MiHiloPort(std::move(c));
    if (!m_threadStarter(worker)) {
        delete worker;
        refused(scan, item, QStringLiteral("a new thread"), false);
        return;
    }
    n->portThreads.append(worker);
    m_workers.append(worker);
    ++m_running;
    ++scan.running;
    ++scan.started;
    m_peakRunning = qMax(m_peakRunning, m_running);
    if (m_running >= limit())
        scan.launcher->stop();
    if (scan.pending.empty())
        scan.launcher->stop();
    markDirty(scan);
}

void PortChecker::refused(Scan &scan, const Item &item, const QString &reason, bool fromWorker)
{
    scan.pending.push_front(item);
    scan.launcher->stop();
    // A check refused as the last ones ended may have lacked what they just gave
    // back: with nothing running it is tried once more before the scan gives up.
    const bool retryAlone = fromWorker && m_running == 0 && !scan.retriedAlone;
    if (retryAlone) {
        scan.retriedAlone = true;
        enableLauncher(scan);
    }
    if (m_running > 0 || retryAlone) {
        // tried again when a running check ends; the scan goes on with what the system gives
        if (!scan.refusalLogged && m_logRefusal)
            m_logRefusal(QStringLiteral("Port analysis of %1: the system refused %2 with %3 checks running; the "
                                        "port is tried again when one ends.")
                             .arg(unpadAddress(paddedFromIPv4(scan.address)), reason)
                             .arg(m_running));
        scan.refusalLogged = true;
        return;
    }
    std::deque<int> untested;
    for (const Item &i : scan.pending)
        untested.push_back(i.port);
    const QString text = QStringLiteral("Error:\nCannot analyze ports.\nThe system refused %1 and no other check was "
                                        "running.\n\nPorts not tested: %2")
                             .arg(reason, portList(untested));
    const PortScanNode node = scan.node;
    beginStop(scan);
    finishIfDone(scan);
    emit scanRefused(node, text);
}

void PortChecker::beginStop(Scan &scan)
{
    scan.stopping = true;
    scan.stop->store(true);
    scan.launcher->stop();
    scan.pending.clear();
}

void PortChecker::finishIfDone(Scan &scan)
{
    if (scan.active && scan.running == 0 && (scan.stopping || scan.finished >= scan.total))
        finish(scan);
}

void PortChecker::finish(Scan &scan)
{
    flush(scan);
    scan.active = false;
    scan.stopping = false;
    scan.pending.clear();
    scan.launcher->stop();
    scan.indicator->stop();
    scan.flush->stop();
    scan.phase = 0;
    if (Tico *n = liveNode(scan.node)) {
        n->portScanRunning = false;
        n->portThreads.clear();
        n->portScanFinished = 0;
        n->scanFrame = 0;
        emit m_project.nodeChanged(scan.node.index);
    }
    emit runningCountChanged(m_running);
    emit idle(scan.node);
}

void PortChecker::indicatorTick(Scan &scan)
{
    scan.phase = (scan.phase + 1) % 4;
    if (scan.phase != 0)
        if (Tico *n = liveNode(scan.node))
            n->scanFrame = scan.phase;
    emit indicatorPhase(scan.node, scan.phase);
}

void PortChecker::markDirty(Scan &scan)
{
    scan.progressDirty = true;
    if (!scan.flush->isActive())
        scan.flush->start();
}

void PortChecker::flush(Scan &scan)
{
    scan.flush->stop();
    Tico *n = liveNode(scan.node);
    if (!scan.found.isEmpty()) {
        const QStringList batch = std::exchange(scan.found, {});
        if (n) {
            n->openPorts += batch;
            emit portFound(scan.node, batch);
        }
    }
    if (scan.progressDirty) {
        scan.progressDirty = false;
        if (n)
            n->portScanFinished = scan.finished;   // the views hear of it through progressChanged
        emit runningCountChanged(m_running);
        emit progressChanged(scan.node);
    }
}

void PortChecker::drainResults()
{
    const std::vector<PortCheckResult> results = m_mailbox->take();
    bool ended = false;
    for (const PortCheckResult &r : results) {
        if (r.kind == PortCheckResult::Done) {
            --m_running;
            // a refused check is tried again when another one ends, not at once
            if (!r.untestedTcp && !r.untestedUdp)
                ended = true;
        }
        Scan *s = m_scans.value(r.node, nullptr);
        if (!s || s->node.serial != r.serial || s->generation != r.generation || !s->active)
            continue;   // a check of an earlier scan, or of a node gone
        if (r.kind != PortCheckResult::Done) {
            s->found << entryText(r.kind, r.port);
            markDirty(*s);
            continue;
        }
        --s->running;
        if (Tico *n = liveNode(s->node); n && r.slot >= 0 && r.slot < n->portThreads.size())
            n->portThreads[r.slot] = nullptr;   // before a completing scan ends
        if ((r.untestedTcp || r.untestedUdp) && !s->stopping) {
            --s->started;
            refused(*s, {r.port, r.untestedTcp, r.untestedUdp}, reasonText(r.error), true);
        } else {
            ++s->finished;
            s->retriedAlone = false;
        }
        markDirty(*s);
        finishIfDone(*s);
    }
    if (ended) {
        m_workers.removeAll(nullptr);
        enableAllLaunchers();
    }
}

bool PortChecker::shutDown(int waitMs)
{
    m_shutDown = true;
    for (Scan *s : std::as_const(m_scans))
        if (s->active)
            beginStop(*s);
    // woken checks end within their probe's cancel poll; their results are dropped
    QDeadlineTimer deadline(waitMs);
    bool allEnded = true;
    for (const QPointer<MiHiloPort> &w : std::as_const(m_workers))
        if (w && !w->wait(deadline))
            allEnded = false;
    m_mailbox->close();
    for (Scan *s : std::as_const(m_scans))
        if (s->active) {
            s->running = 0;
            finish(*s);
        }
    m_running = 0;
    return allEnded;
}
