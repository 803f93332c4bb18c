/*
 * Watches this computer's connection on a 500 ms timer. Each tick starts a probe thread that looks
 * up the local address and hands it back through probed to probeResult, which updates the local
 * node's label and the engine's connected flag. The same tick also asks the connected query
 * directly. Only a change from the last state forgets pending pings, runs connectionBack or
 * connectionLost, and then the connection actions. Probes stay in m_probes until their thread
 * finishes, and the destructor waits for any still running.
 */
#include "engine/connectionwatchdog.h"

#include "engine/alarmactions.h"
#include "engine/analysisengine.h"
#include "engine/livelog.h"
#include "model/project.h"
#include "net/localhost.h"


QString MiHiloComprobarConexion::paddedAddress(const AddressLookup &lookup)
{
    const QString address = lookup ? lookup() : QString();
    const QString padded = address.isEmpty() ? NoAddressText : padAddress(address);
    // The check runs on the padded form, so a lookup that pads but is not a valid address also
    // gives NoAddressText.
    return isValidAddress(padded) ? padded : NoAddressText;
}

void MiHiloComprobarConexion::run()
{
    emit probed(paddedAddress(m_lookup));
    // The release store comes after the emit and pairs with the acquire load in hasRun().
    m_ran.store(true, std::memory_order_release);
}

ConnectionWatchdog::ConnectionWatchdog(Project &project, AnalysisEngine &engine, LiveLog &log, QObject *parent)
    : QObject(parent), m_project(project), m_engine(engine), m_log(log)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionWatchdog::Timer7Timer);
}

ConnectionWatchdog::~ConnectionWatchdog()
{
    m_timer.stop();
    // a probe only reads the interface list: it ends quickly
    for (MiHiloComprobarConexion *probe : std::as_const(m_probes)) {
        // Disconnecting first keeps a late probed or finished signal from reaching this object
        // while it is being destroyed.
        probe->disconnect(this);
        probe->wait();
        (void)probe->hasRun();
        delete probe;
    }
}

void ConnectionWatchdog::start()
{
    m_timer.start();
}

int ConnectionWatchdog::probesRunning() const
{
    return int(m_probes.size());
}

QString ConnectionWatchdog::localAddress()
{
    const QHostAddress a = firstLocalIPv4();
    return a.isNull() ? QString() : a.toString();
}

MiHiloComprobarConexion::AddressLookup ConnectionWatchdog::addressLookup() const
{
    return m_addressLookup ? m_addressLookup : &ConnectionWatchdog::localAddress;
}

void ConnectionWatchdog::Timer7Timer()
{
    auto *probe = new MiHiloComprobarConexion(addressLookup());
    connect(probe, &MiHiloComprobarConexion::probed, this, &ConnectionWatchdog::probeResult);
    connect(probe, &QThread::finished, this, [this, probe] {
        // The probe is freed only if it is still in the set, so each probe is deleted once.
        if (m_probes.remove(probe))
            probe->deleteLater();
    });
    m_probes.insert(probe);
    probe->start();

    // The engine's flag is set on every tick, not just on a change; a later probeResult can
    // overwrite it from the address.
    const bool connected = m_connectedQuery ? m_connectedQuery() : localNetworkConnected();
    m_engine.setNetworkConnected(connected);
    // m_lastConnectionState starts true, so a first tick that finds the computer connected does
    // nothing more.
    if (connected == m_lastConnectionState)
        return;
    // outcomes of pings sent before the change are dropped when they come back
    m_engine.forgetPendingPings();
    if (connected)
        connectionBack();
    else
        connectionLost();
    if (m_actions)
        m_actions->RunConnectionActions(connected);
}

void ConnectionWatchdog::connectionBack()
{
    // The tick's probe reports later, after the return actions have composed
    // their mail: the address comes from the same interface lookup, now (a local
    // query, no network traffic).
    showLocalAddress(MiHiloComprobarConexion::paddedAddress(addressLookup()));
    // On the first return with automatic start set, the silent refusal ends and resume is armed,
    // so start() below runs.
    if (m_engine.silentFirstRefusal() && m_startAnalysisOnLoad) {
        m_engine.setSilentFirstRefusal(false);
        m_engine.setResumeAfterReconnect(true);
    }
    m_lastConnectionState = true;
    emit connectionLedChanged(true);
    if (m_engine.resumeAfterReconnect()) {
        m_engine.setResumeAfterReconnect(false);
        m_engine.start();
    }
    m_log.AppendEntry({m_log.timeStamp(), {connectionReturnText(), LogColor::Green, true}});
    m_log.SaveDailyLog();
    if (m_scrollToEnd)
        m_scrollToEnd();
}

void ConnectionWatchdog::connectionLost()
{
    m_lastConnectionState = false;
    emit connectionLedChanged(false);
    // Resume is armed only when the cycle was running, so a paused or stopped analysis stays that
    // way after reconnection.
    if (m_engine.cycleTimer().isActive()) {
        m_engine.pause();
        m_engine.setResumeAfterReconnect(true);
    }
    // The pass under way ends at its next dispatch step.
    m_engine.clearPingList();
    for (int i = 0; i < m_project.icos.size(); ++i) {
        Tico *n = m_project.node(i);
        if (n && n->analysisState != StateDeleting && n->greenLedOn) {
            n->greenLedOn = false;
            emit m_project.nodeChanged(i);
        }
    }
    m_log.AppendEntry({m_log.timeStamp(), {connectionLossText(), LogColor::Red, true}});
    m_log.SaveDailyLog();
    if (m_scrollToEnd)
        m_scrollToEnd();
}

void ConnectionWatchdog::showLocalAddress(const QString &padded)
{
    if (Tico *local = m_project.localNode()) {
        // A new label is emitted only on a change, so ticks that repeat the same address stay
        // quiet.
        if (local->addressLabel != padded) {
            local->addressLabel = padded;
            emit m_project.nodeChanged(m_project.localNodeIndex);
            emit localAddressChanged(padded);
        }
    }
}

void ConnectionWatchdog::probeResult(const QString &padded)
{
    showLocalAddress(padded);
    // The computer counts as connected exactly when the probe found an address.
    m_engine.setNetworkConnected(padded != NoAddressText);
}
