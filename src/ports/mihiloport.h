#pragma once

#include "discovery/resultmailbox.h"
#include "net/portprobe.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// The two tests a port check makes; the checker's tests put released stand-ins here.
struct PortProbeSet {
    std::function<PortProbeResult(quint32 address, quint16 port, const std::atomic<bool> &cancel)> tcp;
    std::function<PortProbeResult(quint32 address, quint16 port, int timeoutMs, const std::atomic<bool> &cancel)> udp;

    // The real socket probes.
    static PortProbeSet system();
};

// What a port check hands back, by value. Every check sends its open ports,
// then exactly one Done.
struct PortCheckResult {
    enum Kind { TcpOpen, UdpOpen, Done };
    Kind kind = Done;
    int node = -1;              // slot in icos
    quint64 serial = 0;         // the node that held the slot
    quint64 generation = 0;     // the scan the check belongs to
    int slot = -1;              // the check's place in the node's portThreads
    int port = 0;
    // Done: the tests that could not be made because the system refused a
    // socket (not because a stop woke them), and the errno behind it.
    bool untestedTcp = false;
    bool untestedUdp = false;
    int error = 0;
};

using PortCheckMailbox = ResultMailbox<PortCheckResult>;

// One port of one machine, tested once on its own small-stack thread: TCP first
// when asked, then UDP. It holds copies of everything it needs (address, port,
// choices, the scan's stop flag, the mailbox) and frees itself when it ends.
class MiHiloPort : public QThread
{
public:
    struct Config {
        int node = -1;
        quint64 serial = 0;
        quint64 generation = 0;
        int slot = -1;
        quint32 address = 0;
        quint16 port = 0;
        bool tcp = true;
        bool udp = false;
        int udpTimeoutMs = 5000;
        std::shared_ptr<const std::atomic<bool>> stop;
        std::shared_ptr<PortCheckMailbox> mailbox;
        PortProbeSet probes;
    };

    // The stack a check needs: a few frames and a pollfd.
    static constexpr uint StackSize = 128 * 1024;

    explicit MiHiloPort(Config config, QObject *parent = nullptr);
    // Starts the check on a thread without an event dispatcher; false when the
    // system refused the thread. (A thread never started keeps no dispatcher.)
    bool launch();

protected:
    void run() override;

private:
    Config m_config;
};
