#pragma once

#include "engine/pingworker.h"
#include "engine/rtf.h"
#include "model/project.h"
#include "net/workerpool.h"

#include <QTimer>

#include <atomic>
#include <memory>

class LiveLog;

// The alarm actions of a raised condition, carried out after its error entry.
class ConditionActions
{
public:
    virtual ~ConditionActions() = default;
    // entry: the error entry just written to the live log for this condition.
    virtual void runConditionActions(int node, int condition, const QString &timeStamp, const LogRuns &entry) = 0;
};

// The analysis: its life cycle (start, pause, stop, analyse now), the scheduler
// that pings every analysed machine once per cycle, the ping outcomes turned
// into states and statistics, and the eight error conditions of each machine.
// Everything runs on the GUI thread; each ping runs in a worker of its own.
class AnalysisEngine : public QObject
{
    Q_OBJECT

public:
    enum class PingMode { Scheduled, Manual };

    explicit AnalysisEngine(Project &project, QObject *parent = nullptr);
    ~AnalysisEngine() override;

    void setPingFunction(PingFunction ping) { m_ping = std::move(ping); }
    void setLiveLog(LiveLog *log) { m_log = log; }
    void setConditionActions(ConditionActions *actions) { m_actions = actions; }
    // The pause at the start of each ping worker (80 ms) that spreads a pass's requests.
    void setPingStartDelay(int ms) { m_pingStartDelay = ms; }
    // The threads the pings run on: at most the pings' share of the descriptor
    // limit (MaxPingThreads at most) at once, the others waiting in dispatch order.
    WorkerPool &pingWorkers() { return m_pingWorkers; }
    static constexpr int MaxPingThreads = 512;

    // Commands. start() and analyseNow() return false when refused (no connection).
    bool start();
    void pause();
    // The OK answer to the Stop question: the GUI asks, the engine stops.
    void stop();
    bool analyseNow();
    // The alarm action "stop the network analysis": Stop without question, log line or countdown reset.
    void stopFromAlarm();
    // Opening, creating or closing a project (and the "Finish processes" OK before it): the
    // cycle, dispatch and countdown timers stop, the pass list empties, the countdown shows
    // "---", the pings in flight are forgotten, and the engine is left idle, not stopped.
    void endAnalysis();
    void excludeSelected();
    void includeSelected();
    // "Ping now": the selected machines, in selection order.
    void pingNow();
    bool sendPing(int node, PingMode mode);

    // The scheduler's rules.
    void recalculateCycleInterval();
    int maxAnalysedTimeout();
    // The number of analysed machines (the n of the interval formulas).
    int analysedCount() const;
    // The interval the project properties apply: analysisInterval takes it (below 1:
    // 5000); a running cycle timer starts its count again with it, a stopped one stays
    // stopped; a running countdown starts again from it. The label shows the exact value.
    void applyUserInterval(qint64 ms);
    // The interval label with the exact interval in force ("7.45 sec."); the next
    // recalculation shows whole seconds again.
    void showExactInterval();
    void fillPingList();
    void resetNodeStatistics(int node);
    void minuteTick();

    // The error conditions.
    void updateCounters(Tico &node, int resultKind, int responseMs);
    void evaluateConditions(int node);
    void raiseCondition(int node, int condition);

    // State the GUI mirrors.
    bool startEnabled() const { return m_startEnabled; }
    bool pauseEnabled() const { return m_pauseEnabled; }
    bool stopEnabled() const { return m_stopEnabled; }
    bool analysisLedOn() const { return m_cycleTimer.isActive(); }
    bool isCycleRunning() const { return m_cycleRunning; }
    bool isAnalysisStopped() const { return m_analysisStopped; }
    bool isNetworkConnected() const { return m_networkConnected.load(); }
    void setNetworkConnected(bool connected) { m_networkConnected.store(connected); }
    bool silentFirstRefusal() const { return m_silentFirstRefusal; }
    void setSilentFirstRefusal(bool on) { m_silentFirstRefusal = on; }
    bool resumeAfterReconnect() const { return m_resumeAfterReconnect; }
    void setResumeAfterReconnect(bool on) { m_resumeAfterReconnect = on; }
    // Outcomes of pings sent before the generation changed are dropped (Stop, loss of the connection).
    quint64 runGeneration() const { return m_runGeneration; }
    // The pings not yet sent (waiting for a thread or in their start pause) are dropped too.
    void forgetPendingPings() { ++m_runGeneration; ++*m_analysisEpoch; }
    // Empties the pass list: the pass under way ends at its next dispatch step.
    void clearPingList() { m_nodePingList.clear(); }

    const QList<int> &nodePingList() const { return m_nodePingList; }
    int cycleCursor() const { return m_cycleCursor; }
    int countdownMs() const { return m_countdownMs; }
    QString countdownText() const { return m_countdownText; }
    QString intervalText() const { return m_intervalText; }
    int progressMaximum() const { return m_progressMaximum; }
    const QTimer &cycleTimer() const { return m_cycleTimer; }
    const QTimer &dispatchTimer() const { return m_dispatchTimer; }
    const QTimer &countdownTimer() const { return m_countdownTimer; }
    int pingsInFlight() const;

    // "hh:mm:ss" of a count of milliseconds; hours are not limited to 24.
    static QString formatCountdown(qint64 ms);
    // Whole seconds of an interval as "7.00 sec.".
    static QString formatInterval(qint64 ms);

    static QString statusText(int resultKind);

signals:
    void controlsChanged();
    void countdownChanged();
    void intervalChanged(const QString &text);
    // A plain message box for the GUI to show.
    void warning(const QString &text);
    // The list view re-sorts by its current column before a pass.
    void sortRequested();
    // Bring the main window to the front (a condition was raised).
    void raiseRequested();
    void conditionRaised(int node, int condition);
    void nodeStatisticsReset(int node);
    // A ping was processed; the views refresh the node's row, graphs and LEDs.
    void pingProcessed(int node);

public slots:
    void processOutcome(const PingOutcome &outcome);
    // The outcomes the workers handed in since the last call, in the order they came.
    void drainOutcomes();

private slots:
    void Timer1Timer();
    void Timer2Timer();
    void Timer6Timer() { minuteTick(); }
    void Timer8Timer();

private:
    void passStart();
    void setControls(bool start, bool pause, bool stop);
    void setCountdown(int ms);
    QDateTime now() const;
    void logEntry(const LogRuns &runs);
    void logAnalysisEvent(const QString &text);
    void saveLog();
    Tico *liveNode(int index, quint64 serial) const;
    void reportLocalFailure(bool &reported, const QString &cause);
    void newBatch();

    Project &m_project;
    LiveLog *m_log = nullptr;
    ConditionActions *m_actions = nullptr;
    PingFunction m_ping = pingWithIcmp;
    std::shared_ptr<PingMailbox> m_mailbox;
    int m_pingStartDelay = 80;
    // Raised by endAnalysis: the pings still waiting for their turn or in their start pause are not sent.
    std::shared_ptr<std::atomic<quint64>> m_analysisEpoch = std::make_shared<std::atomic<quint64>>(0);
    WorkerPool m_pingWorkers;

    QTimer m_cycleTimer;       // Timer1: a pass every analysisInterval
    QTimer m_dispatchTimer;    // Timer2: one machine of the pass every 50 ms
    QTimer m_minuteTimer;      // Timer6: condition 0's minutes
    QTimer m_countdownTimer;   // Timer8: the countdown to the next pass

    bool m_cycleRunning = false;
    bool m_analysisStopped = false;
    std::atomic<bool> m_networkConnected{true};
    bool m_silentFirstRefusal = true;
    bool m_resumeAfterReconnect = false;
    bool m_socketFailureReported = false;
    // A ping this computer could not send (no socket, no thread) is told once per pass or command.
    bool m_noSocketReported = false;
    bool m_noThreadReported = false;
    quint64 m_runGeneration = 1;
    QList<int> m_nodePingList;
    int m_cycleCursor = 0;
    int m_countdownMs = 0;
    int m_progressMaximum = 0;
    QString m_countdownText = QStringLiteral("---");
    QString m_intervalText;
    bool m_startEnabled = true;
    bool m_pauseEnabled = false;
    bool m_stopEnabled = false;
};
