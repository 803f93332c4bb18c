#pragma once

#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

class AlarmActions;
class AnalysisEngine;
class LiveLog;
class Project;

// The probe of one watchdog tick: finds this computer's address by the
// interface rule (first IPv4 address of an interface that is up, not loopback,
// preferring the default route's) and hands it, zero-padded, to the watchdog.
// A null address means none.
class MiHiloComprobarConexion : public QThread
{
    Q_OBJECT

public:
    using AddressLookup = std::function<QString()>;   // dotted address, or empty for none
    explicit MiHiloComprobarConexion(AddressLookup lookup, QObject *parent = nullptr)
        : QThread(parent), m_lookup(std::move(lookup)) {}

    // The lookup's address zero-padded, or "---.---.---.---" when it finds none or one that is not valid.
    static QString paddedAddress(const AddressLookup &lookup);
    // Whether run() has returned; read after wait(), it orders everything the probe
    // did before whatever its owner does next (also for tools that cannot see Qt's locks).
    bool hasRun() const { return m_ran.load(std::memory_order_acquire); }

signals:
    void probed(const QString &paddedAddress);   // "---.---.---.---" when this computer has none

protected:
    void run() override;

private:
    AddressLookup m_lookup;
    std::atomic<bool> m_ran{false};
};

// The connection watchdog: twice a second it asks whether this computer is
// connected; on each change it pauses or resumes the analysis, writes the red
// or green entry and runs the connection actions. A probe thread per tick keeps
// the local machine's address label current. The tick never waits on the network.
class ConnectionWatchdog : public QObject
{
    Q_OBJECT

public:
    ConnectionWatchdog(Project &project, AnalysisEngine &engine, LiveLog &log, QObject *parent = nullptr);
    ~ConnectionWatchdog() override;

    void setAlarmActions(AlarmActions *actions) { m_actions = actions; }
    // The program option "Starting the network analysis automatically.".
    void setStartAnalysisOnLoad(bool on) { m_startAnalysisOnLoad = on; }
    // Called at the end of the tick's log entries (the live log scrolls when AutoScroll is ticked).
    void setScrollToEnd(std::function<void()> scroll) { m_scrollToEnd = std::move(scroll); }
    // The connected-state query and the probe's address lookup; localNetworkConnected() and
    // localAddress() by default.
    void setConnectedQuery(std::function<bool()> query) { m_connectedQuery = std::move(query); }
    void setAddressLookup(MiHiloComprobarConexion::AddressLookup lookup) { m_addressLookup = std::move(lookup); }

    // Timer7: every 500 ms from now on.
    void start();
    bool lastConnectionState() const { return m_lastConnectionState; }
    bool connectionLedOn() const { return m_lastConnectionState; }
    int probesRunning() const;

    // This computer's first IPv4 address by the interface rule (firstLocalIPv4), dotted; empty when none.
    static QString localAddress();

public slots:
    void Timer7Timer();

signals:
    void connectionLedChanged(bool on);
    // The local machine's address label changed (the node's nodeChanged is emitted too).
    void localAddressChanged(const QString &paddedAddress);

private slots:
    void probeResult(const QString &paddedAddress);

private:
    void connectionBack();
    void connectionLost();
    MiHiloComprobarConexion::AddressLookup addressLookup() const;
    // Sets the local machine's address label (and tells the views) when it changed.
    void showLocalAddress(const QString &paddedAddress);

    Project &m_project;
    AnalysisEngine &m_engine;
    LiveLog &m_log;
    AlarmActions *m_actions = nullptr;
    QTimer m_timer;
    bool m_lastConnectionState = true;
    bool m_startAnalysisOnLoad = false;
    std::function<void()> m_scrollToEnd;
    std::function<bool()> m_connectedQuery;
    MiHiloComprobarConexion::AddressLookup m_addressLookup;
    QSet<MiHiloComprobarConexion *> m_probes;
};
