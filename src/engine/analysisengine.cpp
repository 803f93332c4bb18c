/*
 * Schedules and processes the periodic pings of the project's machines, and turns their results
 * into counters, alarm conditions and log entries. The cycle timer starts a pass that fills a list
 * of analysed machines. The dispatch timer then sends one ping per tick through a bounded worker
 * pool, and the outcomes come back through a mailbox drained on this object's thread. Each outcome
 * is checked against the node's serial, the run generation and the analysis state before it
 * updates the node's reply texts, records, LEDs and counters. evaluateConditions then raises any
 * condition whose counter reached its limit, and start, pause, stop and endAnalysis drive the
 * timers and bump the generations that make late outcomes drop.
 */
#include "engine/analysisengine.h"

#include "model/intervalrules.h"
#include "engine/livelog.h"
#include "net/descriptorlimit.h"

// live log calls are wired in engine/analysislog.cpp

#include <QDateTime>

namespace {

// Kinds of a processed outcome, as the reply source tells them.
enum ResultKind { Answer = 0, CommError = 1, TimedOut = 2, Unreachable = 3, TtlExceeded = 4, OtherKind = 5 };

// A machine the analysis pings: neither left out of it nor being removed.
bool isAnalysed(const Tico &n)
{
    // A machine in any other state is pinged; machines not analysed, excluded or being deleted are
    // skipped by passes and by the interval formula.
    return n.analysisState != StateNotAnalysed && n.analysisState != StateExcluded && n.analysisState != StateDeleting;
}

const QString NotConnectedText = QStringLiteral(
    "Warning: Cannot start the network analysis. \nThis machine is not connected to the network at the moment.");

int &conditionCounter(Tico &n, int condition)
{
    // The counter each condition tests, indexed 0..7 as evaluateConditions walks them; any number
    // past 6 reaches the error total.
    switch (condition) {
    case 0: return n.noAnswerCounter;
    case 1: return n.timeoutRun;
    case 2: return n.errorRun;
    case 3: return n.notFoundRun;
    case 4: return n.slowRun;
    case 5: return n.timeoutTotal;
    case 6: return n.notFoundTotal;
    default: return n.errorTotal;
    }
}

// The count a condition's counter must reach: conditions 0..3 use their own
// limit, condition 4 its second one (the first is milliseconds), 5..7 the last three.
int conditionThreshold(const Tico &n, int condition)
{
    // Example: condition 2 reads conditionLimits[2], condition 4 reads [5] and condition 6 reads
    // [7], so index 4 is never used as a count.
    return n.conditionLimits[size_t(condition <= 3 ? condition : condition + 1)];
}

// The reply source the callback stores: the replying address for an answer, else the kind's number.
QString replySource(const IcmpEchoResult &r, const QString &target)
{
    // Only an echo reply yields an address. The other kinds become one-digit strings that
    // processOutcome reads back as result kinds, and an unlisted kind falls through to "1", a
    // communication error.
    switch (r.kind) {
    case IcmpEchoKind::EchoReply:
        // A reply without a source address is credited to the target, with its padding removed.
        return r.fromAddress.isEmpty() ? unpadAddress(target) : r.fromAddress;
    case IcmpEchoKind::Error:
        return QStringLiteral("1");
    case IcmpEchoKind::TimedOut:
        return QStringLiteral("2");
    case IcmpEchoKind::Unreachable:
        return QStringLiteral("3");
    case IcmpEchoKind::TtlExceeded:
        return QStringLiteral("4");
    }
    return QStringLiteral("1");
}

} // namespace

AnalysisEngine::AnalysisEngine(Project &project, QObject *parent)
    : QObject(parent), m_project(project), m_mailbox(std::make_shared<PingMailbox>(this)),
      m_pingWorkers(DescriptorLimit::workerShare(1, MaxPingThreads))   // a ping holds one socket
{
    qRegisterMetaType<PingOutcome>();
    // Dispatch ticks every 50 ms and the countdown every 200 ms, the same step Timer8Timer
    // subtracts; the minute timer, started at once, ticks every 60 s, and the cycle interval is
    // held at 1 ms or more.
    m_dispatchTimer.setInterval(50);
    m_countdownTimer.setInterval(200);
    m_minuteTimer.setInterval(60000);
    m_cycleTimer.setInterval(qMax(1, m_project.settings.analysisInterval));
    connect(&m_cycleTimer, &QTimer::timeout, this, &AnalysisEngine::Timer1Timer);
    connect(&m_dispatchTimer, &QTimer::timeout, this, &AnalysisEngine::Timer2Timer);
    connect(&m_minuteTimer, &QTimer::timeout, this, &AnalysisEngine::Timer6Timer);
    connect(&m_countdownTimer, &QTimer::timeout, this, &AnalysisEngine::Timer8Timer);
    m_minuteTimer.start();
    m_intervalText = formatInterval(m_project.settings.analysisInterval);
}

AnalysisEngine::~AnalysisEngine()
{
    // Pings still in flight drop their outcomes; the pool waits a little for them,
    // then leaves them to end alone (they hold copies only).
    m_mailbox->close();
}

int AnalysisEngine::pingsInFlight() const
{
    return m_pingWorkers.inFlight();
}

Tico *AnalysisEngine::liveNode(int index, quint64 serial) const
{
    Tico *n = m_project.node(index);
    // The serial guards against slot reuse: an outcome for a deleted node whose index now holds
    // another node finds a different serial and gets null.
    return (n && n->serial == serial && n->analysisState != StateDeleting) ? n : nullptr;
}

QString AnalysisEngine::formatCountdown(qint64 ms)
{
    ms = qMax<qint64>(0, ms);
    // Example: 3725000 ms gives h=1, m=2, s=5 and the text 01:02:05; negative input shows
    // 00:00:00.
    const qint64 h = ms / 3600000, m = (ms / 60000) % 60, s = (ms / 1000) % 60;
    return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

QString AnalysisEngine::formatInterval(qint64 ms)
{
    // Whole seconds only: 2750 ms shows as 2.00 sec.
    return QString::number(ms / 1000) + QStringLiteral(".00 sec.");
}

QString AnalysisEngine::statusText(int resultKind)
{
    switch (resultKind) {
    case Answer: return QStringLiteral("Answer received.");
    case CommError: return QStringLiteral("Error.");
    case TimedOut: return QStringLiteral("Request TimeOut.");
    case Unreachable: return QStringLiteral("Impossible to find the host  ");
    case TtlExceeded: return QStringLiteral("TTL exceeded.");
    default: return QString();
    }
}

// ---------------------------------------------------------------- scheduler

int AnalysisEngine::maxAnalysedTimeout()
{
    int largest = 0;
    for (int i = 0; i < m_project.icos.size(); ++i) {
        const Tico *n = m_project.node(i);
        if (n && isAnalysed(*n))
            largest = qMax(largest, n->timeout);
    }
    return largest;
}

int AnalysisEngine::analysedCount() const
{
    int analysed = 0;
    for (int i = 0; i < m_project.icos.size(); ++i) {
        const Tico *n = m_project.node(i);
        if (n && isAnalysed(*n))
            ++analysed;
    }
    return analysed;
}

void AnalysisEngine::applyUserInterval(qint64 ms)
{
    ProjectSettings &s = m_project.settings;
    // Zero or a negative value falls back to 5000 ms; a larger value is clamped to fit an int.
    s.analysisInterval = ms < 1 ? 5000 : int(qMin<qint64>(ms, INT_MAX));
    if (m_cycleTimer.isActive())
        m_cycleTimer.start(s.analysisInterval);   // the count starts again
    else
        m_cycleTimer.setInterval(s.analysisInterval);
    m_progressMaximum = s.analysisInterval;
    if (m_countdownTimer.isActive())
        setCountdown(s.analysisInterval);
    else
        emit countdownChanged();
    showExactInterval();
}

void AnalysisEngine::showExactInterval()
{
    m_intervalText = IntervalRules::exactIntervalText(m_project.settings.analysisInterval);
    emit intervalChanged(m_intervalText);
}

void AnalysisEngine::recalculateCycleInterval()
{
    const qint64 analysed = analysedCount();
    const qint64 largest = maxAnalysedTimeout();
    ProjectSettings &s = m_project.settings;
    qint64 interval = s.analysisInterval;
    // Mode 1 allows 75 ms per analysed machine plus twice the largest timeout, and mode 2 adds it
    // once; any other mode keeps the stored interval. Example: 10 machines with a largest timeout
    // of 1000 ms give 2750 ms in mode 1 and 1750 ms in mode 2.
    if (s.analysisMode == 1)
        interval = 75 * analysed + 2 * largest;
    else if (s.analysisMode == 2)
        interval = 75 * analysed + largest;
    // With no analysed machines in mode 1 or 2 the result is 0, which is replaced by 5000 ms.
    if (interval < 1)
        interval = 5000;
    s.analysisInterval = int(qMin<qint64>(interval, INT_MAX));
    if (m_cycleTimer.interval() != s.analysisInterval)
        m_cycleTimer.setInterval(s.analysisInterval);
    m_intervalText = formatInterval(s.analysisInterval);
    emit intervalChanged(m_intervalText);
}

void AnalysisEngine::fillPingList()
{
    for (int i = 0; i < m_project.icos.size(); ++i) {
        const Tico *n = m_project.node(i);
        // A machine whose previous ping is still pending is left out of this pass rather than
        // queued twice.
        if (n && !n->pingPending.load() && isAnalysed(*n))
            m_nodePingList.append(i);
    }
}

void AnalysisEngine::setCountdown(int ms)
{
    m_countdownMs = qMax(0, ms);
    m_countdownText = formatCountdown(m_countdownMs);
    emit countdownChanged();
}

void AnalysisEngine::setControls(bool start, bool pause, bool stop)
{
    m_startEnabled = start;
    m_pauseEnabled = pause;
    m_stopEnabled = stop;
    emit controlsChanged();
}

void AnalysisEngine::newBatch()
{
    // Each batch may write each kind of local failure to the log once.
    m_noSocketReported = false;
    m_noThreadReported = false;
}

void AnalysisEngine::reportLocalFailure(bool &reported, const QString &cause)
{
    // Only the first failure of a kind per batch is logged and saved; newBatch clears the flag.
    if (reported)
        return;
    reported = true;
    logEntry({{recordTimeStamp(now()), LogColor::Navy, false},
              {QStringLiteral("Some pings could not be sent (") + cause
                   + QStringLiteral("). The machines are pinged again at their next turn.\r\n"),
               LogColor::Red, true}});
    saveLog();
}

void AnalysisEngine::passStart()
{
    newBatch();
    emit sortRequested();
    m_cycleRunning = true;
    m_nodePingList.clear();
    fillPingList();
    // The dispatch timer then walks the list from its start, one machine per tick.
    m_cycleCursor = 0;
    m_dispatchTimer.start();
}

void AnalysisEngine::Timer1Timer()
{
    if (m_cycleRunning)
        return;   // the previous pass is still being dispatched: this tick is lost
    passStart();
    recalculateCycleInterval();
    // The countdown and the progress maximum follow the recomputed interval.
    m_progressMaximum = m_project.settings.analysisInterval;
    setCountdown(m_project.settings.analysisInterval);
}

void AnalysisEngine::Timer2Timer()
{
    // One list entry is handled per 50 ms tick, so a pass of 20 machines takes about one second to
    // dispatch; an entry whose node is gone, excluded or being deleted only advances the cursor.
    if (m_cycleCursor >= 0 && m_cycleCursor < m_nodePingList.size()) {
        const int index = m_nodePingList[m_cycleCursor];
        Tico *n = m_project.node(index);
        if (n && n->analysisState != StateExcluded && n->analysisState != StateDeleting) {
            if (isValidAddress(n->addressLabel)) {
                if (!n->pingPending.load())
                    sendPing(index, PingMode::Scheduled);
            } else {
                // An invalid address takes the machine out of the analysis, except the local node,
                // which keeps its state; both LEDs go dark either way.
                if (index != m_project.localNodeIndex)
                    n->analysisState = StateNotAnalysed;
                n->redLedOn = false;
                n->greenLedOn = false;
                emit m_project.nodeChanged(index);
            }
        }
    }
    ++m_cycleCursor;
    // Clearing m_cycleRunning here is what lets the next cycle tick start a new pass.
    if (m_cycleCursor >= m_nodePingList.size()) {
        m_dispatchTimer.stop();
        m_cycleRunning = false;
    }
}

void AnalysisEngine::Timer8Timer()
{
    setCountdown(m_countdownMs - 200);
}

bool AnalysisEngine::start()
{
    // Refused while disconnected; m_silentFirstRefusal suppresses the warning of one refusal and
    // is cleared by it.
    if (!m_networkConnected.load()) {
        if (!m_silentFirstRefusal)
            emit warning(NotConnectedText);
        m_silentFirstRefusal = false;
        emit controlsChanged();
        return false;
    }
    // The interval is computed before the cycle timer starts, so the first wait already uses it;
    // the first pass starts at once instead of after one interval.
    recalculateCycleInterval();
    m_cycleTimer.start();
    passStart();
    m_countdownTimer.start();
    m_progressMaximum = m_project.settings.analysisInterval;
    setCountdown(m_project.settings.analysisInterval);
    m_analysisStopped = false;
    logAnalysisEvent(QStringLiteral("Beginning of the Network analysis"));
    setControls(false, true, true);
    return true;
}

void AnalysisEngine::pause()
{
    // Pause keeps the run generation and the stopped flag, so pings already sent are still
    // processed when they return.
    m_cycleTimer.stop();
    m_countdownTimer.stop();
    m_cycleRunning = false;
    logAnalysisEvent(QStringLiteral("Pause of the Network analysis"));
    setControls(true, false, true);
}

void AnalysisEngine::stop()
{
    m_analysisStopped = true;
    // Bumping the generation makes every outcome of a ping sent before this Stop drop in
    // processOutcome.
    ++m_runGeneration;
    m_cycleTimer.stop();
    m_countdownTimer.stop();
    m_cycleRunning = false;
    m_countdownText = QStringLiteral("---");
    m_countdownMs = 0;
    emit countdownChanged();
    for (int i = 0; i < m_project.icos.size(); ++i) {
        Tico *n = m_project.node(i);
        // Only the LED is cleared for pending pings; their pending flag clears when their outcome
        // comes back.
        if (n && n->pingPending.load() && n->greenLedOn) {
            n->greenLedOn = false;
            emit m_project.nodeChanged(i);
        }
    }
    const QList<int> pass = m_nodePingList;
    for (int index : pass)
        resetNodeStatistics(index);
    logAnalysisEvent(QStringLiteral("Stopping of the Network analysis"));
    setControls(true, false, false);
}

void AnalysisEngine::stopFromAlarm()
{
    // Unlike stop(), it acts only once until the analysis starts again, leaves the countdown timer
    // running and writes no log line.
    if (m_analysisStopped)
        return;
    m_analysisStopped = true;
    ++m_runGeneration;
    m_cycleTimer.stop();
    m_cycleRunning = false;
    const QList<int> pass = m_nodePingList;
    for (int index : pass)
        resetNodeStatistics(index);
    setControls(true, false, false);
}

void AnalysisEngine::endAnalysis()
{
    m_cycleTimer.stop();
    m_dispatchTimer.stop();
    m_countdownTimer.stop();
    m_cycleRunning = false;
    m_nodePingList.clear();
    m_cycleCursor = 0;
    m_analysisStopped = false;
    m_resumeAfterReconnect = false;
    ++m_runGeneration;
    // Besides the generation, the shared epoch counter held by each queued ping is bumped; each
    // ping also copied the epoch's value at its submission.
    ++*m_analysisEpoch;
    for (int i = 0; i < m_project.icos.size(); ++i) {
        Tico *n = m_project.node(i);
        if (n && n->pingPending.load() && n->greenLedOn) {
            n->greenLedOn = false;
            emit m_project.nodeChanged(i);
        }
    }
    m_countdownText = QStringLiteral("---");
    m_countdownMs = 0;
    emit countdownChanged();
    setControls(true, false, false);
}

bool AnalysisEngine::analyseNow()
{
    if (!m_networkConnected.load()) {
        emit warning(NotConnectedText);
        return false;
    }
    newBatch();
    recalculateCycleInterval();
    emit sortRequested();
    m_nodePingList.clear();
    fillPingList();
    m_cycleCursor = 0;
    m_dispatchTimer.start();
    m_countdownTimer.start();
    m_progressMaximum = m_project.settings.analysisInterval;
    setCountdown(m_project.settings.analysisInterval);
    return true;
}

void AnalysisEngine::excludeSelected()
{
    const QList<int> selected = m_project.selection;
    for (int id : selected)
        m_project.excludeNode(id);
}

void AnalysisEngine::includeSelected()
{
    const QList<int> selected = m_project.selection;
    for (int id : selected)
        m_project.includeNode(id);
}

void AnalysisEngine::resetNodeStatistics(int index)
{
    Tico *n = m_project.node(index);
    if (!n)
        return;
    n->clearRecords();
    n->maxResponse = 0;
    n->errorCount = 0;
    // The minimum starts at 1000000 so the first sample replaces it.
    n->minResponse = 1000000;
    n->greenLedOn = false;
    n->redLedOn = false;
    emit nodeStatisticsReset(index);
    emit m_project.nodeChanged(index);
}

// ---------------------------------------------------------------- pings

void AnalysisEngine::pingNow()
{
    if (m_project.selection.isEmpty()) {
        emit warning(QStringLiteral("Error: the Ping can't be accomplished. Please select a machine first."));
        return;
    }
    newBatch();
    const QList<int> selected = m_project.selection;
    for (int id : selected) {
        const Tico *n = m_project.node(id);
        // The selection list is cross-checked with the node's own selected flag; only a node
        // marked both ways is pinged.
        if (n && n->selected)
            sendPing(id, PingMode::Manual);
    }
}

bool AnalysisEngine::sendPing(int index, PingMode mode)
{
    // Each refusal returns false; only a manual ping warns the user, while a scheduled one fails
    // quietly.
    if (!m_networkConnected.load())
        return false;
    Tico *n = m_project.node(index);
    if (!n || n->analysisState == StateDeleting)
        return false;
    const bool valid = isValidAddress(n->addressLabel);
    if (!valid) {
        n->redLedOn = false;
        // An excluded machine keeps its state; any other becomes not analysed.
        if (n->analysisState != StateExcluded)
            n->analysisState = StateNotAnalysed;
        emit m_project.nodeChanged(index);
        if (mode == PingMode::Manual)
            emit warning(n->nameLabel + QStringLiteral("  Error: the Ping cannot be sent. ")
                         + QStringLiteral("Invalid IP address."));
        return false;
    }
    if (n->pingPending.load()) {
        if (mode == PingMode::Manual)
            emit warning(n->addressLabel + QStringLiteral("  Error: the Ping cannot be sent. ") + QStringLiteral("\n ")
                         + QStringLiteral("The Ping to this machine has already been sent and it is awaiting for an answer.")
                         + QStringLiteral("\n") + QStringLiteral("Please, try it again."));
        return false;
    }
    // The pending flag is set before the job is submitted and cleared again if submission fails,
    // so a second ping to the same machine is refused in between.
    n->pingPending.store(true);
    PingJob job;
    job.node = index;
    job.serial = n->serial;
    job.runGeneration = m_runGeneration;
    job.manual = mode == PingMode::Manual;
    job.address = n->addressLabel;
    job.timeout = n->timeout;
    job.bufferSize = n->bufferSize;
    // The sequence is the node index plus one: index 4 sends sequence 5.
    job.sequence = quint16(index + 1);
    if (!m_analysisStopped) {
        n->greenLedOn = true;
        emit m_project.nodeChanged(index);
    }
    // The ping waits in the pool's queue, in dispatch order, while the pings in
    // flight hold the descriptors the limit allows.
    QString why;
    // The worker gets copies of the job, shared pointers to the mailbox and the epoch, and the
    // epoch's current value.
    MiHilo worker{job, m_ping, m_mailbox, m_pingStartDelay, m_analysisEpoch, m_analysisEpoch->load()};
    if (m_pingWorkers.submit([worker = std::move(worker)] { worker.run(); }, &why))
        return true;
    // no thread for it: a failure of this computer, not of the machine, which is pinged again at its next turn
    n->pingPending.store(false);
    if (n->greenLedOn) {
        n->greenLedOn = false;
        emit m_project.nodeChanged(index);
    }
    reportLocalFailure(m_noThreadReported, QStringLiteral("cannot start a thread: ") + why);
    return false;
}

void AnalysisEngine::drainOutcomes()
{
    for (const PingOutcome &outcome : m_mailbox->take())
        processOutcome(outcome);
}

void AnalysisEngine::processOutcome(const PingOutcome &outcome)
{
    const PingJob &job = outcome.job;
    const IcmpEchoResult &r = outcome.result;
    Tico *n = liveNode(job.node, job.serial);
    if (!n)
        return;   // the node was deleted, or its slot holds another node now
    // The pending flag clears for every outcome of a live node, even those dropped below, so the
    // machine can be pinged again.
    n->pingPending.store(false);
    if (!outcome.sent) {
        // the analysis ended before its turn came: nothing went out, nothing is processed
        if (n->greenLedOn) {
            n->greenLedOn = false;
            emit m_project.nodeChanged(job.node);
        }
        return;
    }
    if (r.socketUnavailable || r.invalidAddress || r.outOfResources) {
        // a failure of the worker, not of the machine: nothing is processed
        n->greenLedOn = false;
        emit m_project.nodeChanged(job.node);
        if (r.outOfResources)
            reportLocalFailure(m_noSocketReported, r.errorText);
        // The socket failure is logged only while m_socketFailureReported is still false, a flag
        // that newBatch does not clear.
        if (r.socketUnavailable && !m_socketFailureReported) {
            m_socketFailureReported = true;
            logEntry({{recordTimeStamp(now()), LogColor::Navy, false},
                      {QStringLiteral("Pings cannot be sent: ") + r.errorText + QStringLiteral("\r\n"), LogColor::Red, true}});
            saveLog();
        }
        return;
    }
    if (m_analysisStopped || job.runGeneration != m_runGeneration) {
        // stopped, or sent before the last Stop or project change: dropped
        if (n->greenLedOn) {
            n->greenLedOn = false;
            emit m_project.nodeChanged(job.node);
        }
        return;
    }

    // the reply callback's six texts
    const QString source = replySource(r, job.address);
    // The six texts are bytes, source, sequence, TTL, a "=" or "<1" mark and the round trip; index
    // 5 is read back below as the response time.
    n->pingReply = {QString::number(r.bytesReceived), source, QString::number(job.sequence), QString::number(r.ttl),
                    r.roundTripMs != 0 ? QStringLiteral("=") : QStringLiteral("<1"), QString::number(r.roundTripMs)};

    // ProcessReply: an address (7 or more characters) is an answer, anything shorter a kind number
    int kind = Answer;
    if (source.size() < 7) {
        bool ok = false;
        kind = source.toInt(&ok);
        if (!ok || kind < CommError || kind > TtlExceeded)
            kind = OtherKind;
    }
    n->lastStatusText = statusText(kind);
    const int responseMs = n->pingReply[5].toInt();
    updateCounters(*n, kind, responseMs);
    int sample;
    if (kind == Answer) {
        sample = responseMs;
        n->redLedOn = false;
        n->analysisState = StateAnswering;
    } else {
        // A failure records the node's timeout as its sample; a machine not analysed or excluded
        // keeps its state, its LED and its error count.
        sample = n->timeout;
        if (n->analysisState != StateNotAnalysed && n->analysisState != StateExcluded) {
            n->redLedOn = true;
            n->analysisState = StateNotAnswering;
            ++n->errorCount;
        }
    }
    n->storeRecord(sample, now());
    n->greenLedOn = false;
    // the extremes only grow and shrink: a record dropped from the list keeps its mark
    n->maxResponse = qMax(n->maxResponse, sample);
    n->minResponse = qMin(n->minResponse, sample);
    emit m_project.nodeChanged(job.node);
    emit pingProcessed(job.node);
    evaluateConditions(job.node);
}

// ---------------------------------------------------------------- conditions

void AnalysisEngine::updateCounters(Tico &n, int kind, int responseMs)
{
    // Each counter moves only while its condition's enabled switch is on, so a disabled condition
    // keeps its counters as they were; the no-answer counter is the exception, and any answer
    // clears it.
    auto enabled = [&](int k) { return n.alarmOn(k, AlarmEnabled); };
    // A failure: its total counts on, its run grows after one of the same kind and restarts otherwise.
    auto failure = [&](int failureKind, int totalCondition, int &total, int runCondition, int &run) {
        if (enabled(totalCondition))
            ++total;
        // Example: after an answer, three timeouts in a row give timeoutRun 0, 1, 2, because the
        // first one follows a different kind.
        if (enabled(runCondition))
            run = n.lastResultKind == failureKind ? run + 1 : 0;
        n.lastResultKind = failureKind;
    };
    switch (kind) {
    case Answer:
        n.noAnswerCounter = 0;
        if (enabled(4)) {
            if (responseMs > n.conditionLimits[4])
                n.slowRun = n.lastResultKind == 0 ? n.slowRun + 1 : 0;
            else
                n.slowRun = 0;
        }
        n.lastResultKind = 0;
        break;
    case CommError:
        failure(CommError, 7, n.errorTotal, 2, n.errorRun);
        break;
    case TimedOut:
        failure(TimedOut, 5, n.timeoutTotal, 1, n.timeoutRun);
        break;
    case Unreachable:
        failure(Unreachable, 6, n.notFoundTotal, 3, n.notFoundRun);
        break;
    default:
        // TTL exceeded and other kinds count toward no condition and leave the last kind set as an
        // answer for the next run comparison.
        n.lastResultKind = 0;
        break;
    }
}

void AnalysisEngine::minuteTick()
{
    for (int i = 0; i < m_project.icos.size(); ++i) {
        if (Tico *n = m_project.node(i)) {
            // While condition 0 is enabled the counter grows once per call and only an answer
            // clears it, so it counts calls since the last answer; disabling the condition clears
            // it.
            if (n->alarmOn(0, AlarmEnabled))
                ++n->noAnswerCounter;
            else
                n->noAnswerCounter = 0;
        }
    }
}

void AnalysisEngine::evaluateConditions(int index)
{
    const Tico *first = m_project.node(index);
    if (!first)
        return;
    const quint64 serial = first->serial;
    // Conditions are checked in order 0..7, so one reply can raise several of them.
    for (int k = 0; k < ConditionCount; ++k) {
        // an action of the previous condition can have removed the machine
        Tico *n = liveNode(index, serial);
        if (!n)
            return;
        if (!n->alarmOn(k, AlarmEnabled) || conditionCounter(*n, k) < conditionThreshold(*n, k))
            continue;
        raiseCondition(index, k);
        // A raised condition's counter restarts at 0 only if the machine survived the condition's
        // actions.
        if (Tico *after = liveNode(index, serial))
            conditionCounter(*after, k) = 0;
    }
}

void AnalysisEngine::raiseCondition(int index, int k)
{
    const Tico *n = m_project.node(index);
    if (!n)
        return;
    emit raiseRequested();
    const QString t = recordTimeStamp(now());
    const QString ip = QStringLiteral(" (") + n->addressLabel + QStringLiteral(")");
    const QString count = QString::number(conditionThreshold(*n, k));
    QString prefix = QStringLiteral("The machine ");
    QString detail;
    switch (k) {
    case 0:
        detail = ip + QStringLiteral(" without response in the last ") + count + QStringLiteral(" minutes");
        break;
    case 1:
        detail = ip + QStringLiteral(" has exceeded the maximum response time (TimeOut) ") + count + QStringLiteral(" consecutive times");
        break;
    case 2:
        prefix = QStringLiteral("There have been errors when trying to communicate with this machine ");
        detail = ip + QStringLiteral(" in the last ") + count + QStringLiteral(" tries");
        break;
    case 3:
        prefix = QStringLiteral("Impossible to find the host ");
        detail = ip + QStringLiteral(" in the last ") + count + QStringLiteral(" consecutive times");
        break;
    case 4:
        detail = ip + QStringLiteral(" has exceeded the ") + QString::number(n->conditionLimits[4])
            + QStringLiteral(" milliseconds of response time in the last ") + count + QStringLiteral(" times");
        break;
    case 5:
        detail = ip + QStringLiteral(" has exceeded the maximum response time (TimeOut)  ") + count + QStringLiteral(" times");
        break;
    case 6:
        prefix = QStringLiteral("Impossible to find the host ");
        detail = ip + QStringLiteral(" at least in ") + count + QStringLiteral(" times");
        break;
    default:
        prefix = QStringLiteral("There have been errors when trying to communicate with this machine ");
        detail = ip + QStringLiteral(" at least in ") + count + QStringLiteral(" times");
        break;
    }
    // The entry's first run is the time stamp; the alarm window gets these same runs and bolds
    // that one.
    const LogRuns entry{{t + QStringLiteral(" "), LogColor::Navy, false},
                        {QStringLiteral("Error: "), LogColor::Red, true},
                        {prefix, LogColor::Black, false},
                        {n->machineName + QStringLiteral(" "), LogColor::Black, true},
                        {detail + QStringLiteral(".\r\n"), LogColor::Black, false}};
    logEntry(entry);
    // the day's file is saved after the error entry whether or not an action is on
    saveLog();
    emit conditionRaised(index, k);
    // Actions run last, after the log save and the signal, and only when an actions object is set.
    if (m_actions)
        m_actions->runConditionActions(index, k, t, entry);
}
