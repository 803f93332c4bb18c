#pragma once

#include "discovery/maclookup.h"
#include "discovery/rangequeue.h"
#include "discovery/rangeworker.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// The IP range search: "Analyze" with its checks, the queue of addresses, the
// 50 ms launcher that starts one worker per tick below the thread limit, the
// results the workers hand back, Stop, and the end of the search. It runs on
// the GUI thread and knows no widget: the search page reads its controls into a
// Request and follows the signals.
//
// Results carry the generation of their search: one that comes back after the
// search ended, or after shutdown(), touches nothing.
class RangeSearch : public QObject
{
    Q_OBJECT

public:
    struct Request {
        QStringList boxes;      // the eight address boxes: four initial parts, four final parts
        QStringList networks;   // the ticked networks; none means range mode
        RangeOptions options;
    };

    static constexpr int LauncherIntervalMs = 50;
    // The most threads the range search's workers run at once, whatever the
    // thread limit says (it goes up to 4096); fewer when the descriptor limit is low.
    static constexpr int MaxSearchThreads = 1024;
    // A worker holds at most two descriptors at once: its ping, lookup or probe socket, and the resolver's.
    static constexpr int DescriptorsPerWorker = 2;

    explicit RangeSearch(QObject *parent = nullptr);
    ~RangeSearch() override;

    void setProbes(RangeProbes probes) { m_probes = std::move(probes); }
    // Whether this computer is connected (the watchdog's flag).
    void setConnectedQuery(std::function<bool()> connected) { m_connected = std::move(connected); }
    // The running-worker limit, read at every tick (the project's searchThreadLimit).
    void setThreadLimit(std::function<int()> limit) { m_threadLimit = std::move(limit); }
    // The maker list; each search takes a copy its workers share (the lines are implicitly shared).
    void setManufacturers(const ManufacturerList *list) { m_manufacturers = list; }
    // The pause at the start of each worker (50 ms).
    void setWorkerStartDelay(int ms) { m_startDelayMs = ms; }
    void setLauncherInterval(int ms) { m_launcher.setInterval(ms); }

    // "Analyze": the refusal text when the request is refused (nothing starts),
    // otherwise an empty text; searchStarted() has then been emitted, and
    // searchEnded() too when there was nothing to search.
    QString analyze(const Request &request);
    // The stop routine: no further worker starts, running probes are woken; the
    // search ends when the running workers have reported (at once when none runs).
    void stop();
    // The window or the program goes: the timers stop and every result still on
    // its way is dropped. Workers stuck in a ping or a name lookup are not waited
    // for; they own what they read and end alone.
    void shutdown();

    bool isRunning() const { return m_running; }
    bool isStopping() const { return m_stopping; }
    bool isNetworkMode() const { return m_networkMode; }
    int runningCount() const { return m_runningCount; }
    quint64 startedCount() const { return m_startedCount; }
    quint64 finishedCount() const { return m_finishedCount; }
    // Addresses to search in this search.
    quint64 total() const { return m_queue.total(); }
    quint64 queued() const { return m_queue.remaining(); }
    quint64 generation() const { return m_generation; }
    const QTimer &launcher() const { return m_launcher; }
    // The machines found so far in this search, in the order found.
    const QList<RangeResult> &results() const { return m_results; }
    const RangeOptions &options() const { return m_options; }
    // Set when a ping of this search could not be sent (no ICMP socket).
    bool pingImpossible() const { return !m_socketError.isEmpty(); }
    QString socketError() const { return m_socketError; }

signals:
    void searchStarted();
    // The address last started or examined (plain dotted text).
    void addressShown(const QString &address);
    // A card: results().at(index) was found.
    void found(int index);
    // A worker reported (progress).
    void workerFinished();
    void runningCountChanged(int count);
    void stopping();
    void searchEnded();
    // No ping of this search can be sent: said once per search.
    void pingsImpossible(const QString &text);

public slots:
    // The results the workers handed in since the last call.
    void drainRangeResults();

private slots:
    void Timer3Timer();

private:
    // The one place where a worker starts: on the search's pool of threads, which
    // the descriptor limit bounds. False when no thread could be had (why in `why`).
    bool startWorker(const RangeJob &job, QString *why);
    void processResult(const RangeResult &result);
    void endSearch();

    RangeProbes m_probes = RangeProbes::system();
    std::function<bool()> m_connected;
    std::function<int()> m_threadLimit;
    const ManufacturerList *m_manufacturers = nullptr;
    int m_startDelayMs = 50;

    std::shared_ptr<RangeMailbox> m_mailbox;
    std::shared_ptr<RangeShared> m_shared;   // the current search's
    QTimer m_launcher;                       // Timer3
    RangeQueue m_queue;
    RangeOptions m_options;
    QList<RangeResult> m_results;
    QString m_socketError;
    quint64 m_generation = 0;
    quint64 m_startedCount = 0;
    quint64 m_finishedCount = 0;
    int m_runningCount = 0;
    bool m_running = false;
    bool m_stopping = false;
    bool m_networkMode = false;
};
