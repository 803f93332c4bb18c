#include "ports/mihiloport.h"

#include <QAbstractEventDispatcher>

namespace {

// A check runs no event loop. Without a dispatcher of its own, Qt would give its
// thread the platform's one, which holds descriptors (GLib's wake-up pipe) and
// aborts the program when none is left: the very moment a scan meets a low
// descriptor limit. This one holds nothing and serves nothing.
class NoEventDispatcher : public QAbstractEventDispatcher
{
public:
    // The dispatcher interface only: a check never runs an event loop, so nothing is processed.
    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier *) override {}
    void unregisterSocketNotifier(QSocketNotifier *) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject *) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject *) override { return false; }
    QList<TimerInfo> registeredTimers(QObject *) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

} // namespace

PortProbeSet PortProbeSet::system()
{
    PortProbeSet set;
    set.tcp = [](quint32 address, quint16 port, const std::atomic<bool> &cancel) {
        return tcpProbe(address, port, cancel);
    };
    set.udp = &udpProbe;
    return set;
}

MiHiloPort::MiHiloPort(Config config, QObject *parent) : QThread(parent), m_config(std::move(config))
{
    setStackSize(StackSize);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

bool MiHiloPort::launch()
{
    setEventDispatcher(new NoEventDispatcher);   // the thread takes it over
    start();
    // A thread the system refused emits neither started nor finished.
    return isRunning() || isFinished();
}

void MiHiloPort::run()
{
    const Config &c = m_config;
    PortCheckResult base;
    base.node = c.node;
    base.serial = c.serial;
    base.generation = c.generation;
    base.slot = c.slot;
    base.port = c.port;

    PortCheckResult done = base;
    done.kind = PortCheckResult::Done;
    // A refused socket leaves the test to be made again; a woken one is simply not made.
    auto refused = [](const PortProbeResult &r) { return r.state == PortState::NotTested && !r.cancelled; };

    if (c.tcp) {
        const PortProbeResult r = c.probes.tcp(c.address, c.port, *c.stop);
        if (r.isOpen()) {
            PortCheckResult open = base;
            open.kind = PortCheckResult::TcpOpen;
            c.mailbox->deliver(open);
        } else if (refused(r)) {
            done.untestedTcp = true;
            done.untestedUdp = c.udp;   // tried again together, in order
            done.error = r.error;
        }
    }
    if (c.udp && !done.untestedUdp && !c.stop->load()) {
        const PortProbeResult r = c.probes.udp(c.address, c.port, c.udpTimeoutMs, *c.stop);
        if (r.isOpen()) {
            PortCheckResult open = base;
            open.kind = PortCheckResult::UdpOpen;
            c.mailbox->deliver(open);
        } else if (refused(r)) {
            done.untestedUdp = true;
            done.error = r.error;
        }
    }
    c.mailbox->deliver(done);
}
