#include "discovery/rangesearch.h"

#include "net/descriptorlimit.h"
#include "net/workerpool.h"

namespace {

// The range search's threads, one pool for the program. It lives as long as the
// program: a search or a window that goes never waits for a worker stuck in a
// ping or a name lookup, and such a worker keeps what it reads alive itself.
WorkerPool &rangeWorkers()
{
    static WorkerPool *pool = new WorkerPool(
        DescriptorLimit::workerShare(RangeSearch::DescriptorsPerWorker, RangeSearch::MaxSearchThreads));
    return *pool;
}

} // namespace

RangeSearch::RangeSearch(QObject *parent)
    : QObject(parent), m_mailbox(std::make_shared<RangeMailbox>(this))
{
    m_launcher.setInterval(LauncherIntervalMs);
    connect(&m_launcher, &QTimer::timeout, this, &RangeSearch::Timer3Timer);
}

RangeSearch::~RangeSearch()
{
    shutdown();
}

QString RangeSearch::analyze(const Request &request)
{
    if (m_running)
        return QString();   // the controls are disabled while a search runs
    if (m_connected && !m_connected())
        return RangeChecks::NotConnectedText;

    RangeQueue queue;
    RangeOptions options = request.options;
    const bool networkMode = !request.networks.isEmpty();
    if (!networkMode) {
        const RangeChecks::RangeCheck check = RangeChecks::checkBoxes(request.boxes);
        if (!check.range)
            return check.refusal;
        queue.append(AddressCursor::range(check.range->initial, check.range->final));
    } else {
        for (const AddressCursor &c : networkStretches(request.networks))
            queue.append(c);
        // every filter is off in network mode
        RangeOptions plain;
        plain.pingTimeout = options.pingTimeout;
        plain.udpTimeout = options.udpTimeout;
        options = plain;
    }
    // Prepare: an option without its data is off.
    options.nameText = options.nameText.trimmed();
    if (options.ports.isEmpty())
        options.portsOn = false;
    if (options.nameText.isEmpty())
        options.nameTextOn = false;

    ++m_generation;
    m_queue = queue;
    m_options = options;
    m_networkMode = networkMode;
    m_results.clear();
    m_socketError.clear();
    m_startedCount = 0;
    m_finishedCount = 0;
    m_runningCount = 0;
    m_stopping = false;
    m_running = true;

    // What this search's workers share, and keep alive when the search has gone.
    if (m_shared) {
        m_shared->cancel.store(true);   // a late worker of an earlier search stops probing
        m_shared->abandoned.store(true);
    }
    m_shared = std::make_shared<RangeShared>();
    m_shared->options = options;
    m_shared->probes = m_probes;
    m_shared->manufacturers = m_manufacturers ? std::make_shared<const ManufacturerList>(*m_manufacturers)
                                              : std::make_shared<const ManufacturerList>();
    m_shared->mailbox = m_mailbox;
    m_shared->startDelayMs = m_startDelayMs;

    emit runningCountChanged(0);
    emit searchStarted();
    if (m_queue.isEmpty()) {
        // nothing to search (255.0.0.0 to 255.0.0.0): no worker will ever end it
        endSearch();
        return QString();
    }
    m_launcher.start();
    return QString();
}

void RangeSearch::Timer3Timer()
{
    if (!m_running || m_stopping)
        return;
    const int limit = m_threadLimit ? qMax(1, m_threadLimit()) : 255;
    if (m_runningCount >= limit)
        return;
    if (m_queue.isEmpty()) {
        m_launcher.stop();
        return;
    }
    // The ping's sequence number is the length of the queue at the start.
    const quint16 sequence = quint16(m_queue.remaining() & 0xFFFF);
    const std::optional<quint32> address = m_queue.takeNext();
    if (!address)
        return;
    RangeJob job;
    job.generation = m_generation;
    job.address = *address;
    job.sequence = sequence;
    ++m_runningCount;
    ++m_startedCount;
    emit runningCountChanged(m_runningCount);
    QString why;
    if (!startWorker(job, &why)) {
        // no thread for it: this computer's failure, said once; the address counts as examined
        if (m_socketError.isEmpty()) {
            m_socketError = QStringLiteral("cannot start a thread: ") + why;
            emit pingsImpossible(m_socketError);
        }
        RangeResult r;
        r.job = job;
        r.address = QStringLiteral("%1.%2.%3.%4")
                        .arg((job.address >> 24) & 0xFF)
                        .arg((job.address >> 16) & 0xFF)
                        .arg((job.address >> 8) & 0xFF)
                        .arg(job.address & 0xFF);
        processResult(r);
        return;
    }
    emit addressShown(QStringLiteral("%1.%2.%3.%4")
                          .arg((job.address >> 24) & 0xFF)
                          .arg((job.address >> 16) & 0xFF)
                          .arg((job.address >> 8) & 0xFF)
                          .arg(job.address & 0xFF));
    if (m_queue.isEmpty())
        m_launcher.stop();
}

bool RangeSearch::startWorker(const RangeJob &job, QString *why)
{
    return rangeWorkers().submit([worker = MiHiloRangoIP{job, m_shared}] { worker.run(); }, why);
}

void RangeSearch::drainRangeResults()
{
    for (const RangeResult &r : m_mailbox->take())
        processResult(r);
}

void RangeSearch::processResult(const RangeResult &r)
{
    // A result of an ended search, or of an earlier one, touches nothing.
    if (!m_running || r.job.generation != m_generation)
        return;
    if (r.socketUnavailable && m_socketError.isEmpty()) {
        m_socketError = r.socketError.isEmpty() ? QStringLiteral("no ICMP socket can be opened") : r.socketError;
        emit pingsImpossible(m_socketError);
    }
    if (r.found) {
        m_results.append(r);
        emit found(int(m_results.size() - 1));
    }
    // worker done
    --m_runningCount;
    ++m_finishedCount;
    emit runningCountChanged(m_runningCount);
    emit addressShown(r.address);
    emit workerFinished();
    if ((m_queue.isEmpty() || m_stopping) && m_finishedCount >= m_startedCount)
        endSearch();
}

void RangeSearch::stop()
{
    if (!m_running || m_stopping)
        return;
    m_launcher.stop();
    m_queue.clear();
    m_stopping = true;
    if (m_shared)
        m_shared->cancel.store(true);   // port probes wake within 100 ms
    emit stopping();
    if (m_runningCount <= 0)
        endSearch();
}

void RangeSearch::endSearch()
{
    m_launcher.stop();
    m_queue.clear();
    m_running = false;
    m_stopping = false;
    emit searchEnded();
}

void RangeSearch::shutdown()
{
    m_launcher.stop();
    m_mailbox->close();
    // a fresh mailbox for a later search; the old one stays closed for the workers that hold it
    m_mailbox = std::make_shared<RangeMailbox>(this);
    if (m_shared) {
        m_shared->cancel.store(true);
        m_shared->abandoned.store(true);
    }
    m_queue.clear();
    ++m_generation;
    m_running = false;
    m_stopping = false;
}
