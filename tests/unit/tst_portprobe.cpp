// The port probes against sockets of this test on the loopback interface only.
#include "net/portprobe.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

constexpr quint32 Loopback = 0x7F000001;

// A socket of this test bound to 127.0.0.1 on a port the system picks.
struct LocalSocket {
    int fd = -1;
    quint16 port = 0;
    LocalSocket(int type, int backlog = -1)
    {
        fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(Loopback);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
            qFatal("bind failed");
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
        port = ntohs(sa.sin_port);
        if (backlog >= 0)
            ::listen(fd, backlog);
    }
    ~LocalSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A port that was free a moment ago: nothing listens on it.
quint16 freePort(int type)
{
    LocalSocket s(type);
    return s.port;
}

} // namespace

class TstPortProbe : public QObject
{
    Q_OBJECT

private slots:
    void tcpOpenAndClosed();
    void tcpWaitIsWokenByCancel();
    void udpSilentAnsweringAndRefused();
    void udpWaitIsWokenByCancel();
    void zeroAddressIsNotTested();
};

void TstPortProbe::tcpOpenAndClosed()
{
    std::atomic<bool> cancel{false};
    LocalSocket listener(SOCK_STREAM, 8);
    PortProbeResult r = tcpProbe(Loopback, listener.port, cancel);
    QCOMPARE(r.state, PortState::Open);

    r = tcpProbe(Loopback, freePort(SOCK_STREAM), cancel);
    QCOMPARE(r.state, PortState::Closed);
    QCOMPARE(r.error, ECONNREFUSED);
}

// A listener whose queue is full drops further SYNs: the connect hangs until
// Stop wakes it, which must happen within a tenth of a second, as "not tested".
void TstPortProbe::tcpWaitIsWokenByCancel()
{
    LocalSocket full(SOCK_STREAM, 0);
    std::atomic<bool> cancel{false};
    // fill the accept queue: backlog 0 still takes one connection; the others wait
    int kept[3];
    for (int &fd : kept) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(full.port);
        sa.sin_addr.s_addr = htonl(Loopback);
        ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    }
    QTest::qWait(100);
    // with a short deadline the probe now times out: the port is closed, not open
    QElapsedTimer t;
    t.start();
    PortProbeResult timedOut = tcpProbe(Loopback, full.port, cancel, 400);
    if (timedOut.state == PortState::Open) {
        for (int fd : kept)
            ::close(fd);
        QSKIP("this kernel completes connects beyond a full accept queue");
    }
    QCOMPARE(timedOut.state, PortState::Closed);
    QCOMPARE(timedOut.error, ETIMEDOUT);
    QVERIFY(t.elapsed() >= 350);

    PortProbeResult woken;
    QElapsedTimer sinceCancel;
    std::thread prober([&] { woken = tcpProbe(Loopback, full.port, cancel); });
    QTest::qWait(300);
    sinceCancel.start();
    cancel.store(true);
    prober.join();
    const qint64 wake = sinceCancel.elapsed();
    for (int fd : kept)
        ::close(fd);
    QCOMPARE(woken.state, PortState::NotTested);
    QVERIFY(woken.cancelled);
    QVERIFY2(wake < 100, qPrintable(QString::number(wake)));
}

void TstPortProbe::udpSilentAnsweringAndRefused()
{
    std::atomic<bool> cancel{false};
    // bound, never answering: silence for the whole time-out is open
    LocalSocket silent(SOCK_DGRAM);
    QElapsedTimer t;
    t.start();
    PortProbeResult r = udpProbe(Loopback, silent.port, 200, cancel);
    QCOMPARE(r.state, PortState::Open);
    QVERIFY(t.elapsed() >= 190);

    // a port nobody holds answers with port-unreachable: closed
    r = udpProbe(Loopback, freePort(SOCK_DGRAM), 2000, cancel);
    QCOMPARE(r.state, PortState::Closed);
    QCOMPARE(r.error, ECONNREFUSED);

    // an empty datagram back is an answer: open, before the time-out
    LocalSocket echo(SOCK_DGRAM);
    std::thread answer([&] {
        char buf[16];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(echo.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n == 4 && QByteArray(buf, 4) == "TEST")
            ::sendto(echo.fd, buf, 0, 0, reinterpret_cast<sockaddr *>(&from), len);
    });
    t.restart();
    r = udpProbe(Loopback, echo.port, 5000, cancel);
    answer.join();
    QCOMPARE(r.state, PortState::Open);
    QVERIFY(t.elapsed() < 2000);
}

// A UDP wait cut short is not silence: not tested, never open.
void TstPortProbe::udpWaitIsWokenByCancel()
{
    LocalSocket silent(SOCK_DGRAM);
    std::atomic<bool> cancel{false};
    PortProbeResult woken;
    QElapsedTimer sinceCancel;
    std::thread prober([&] { woken = udpProbe(Loopback, silent.port, 10000, cancel); });
    QTest::qWait(200);
    sinceCancel.start();
    cancel.store(true);
    prober.join();
    QVERIFY(sinceCancel.elapsed() < 100);
    QCOMPARE(woken.state, PortState::NotTested);
    QVERIFY(woken.cancelled);
}

void TstPortProbe::zeroAddressIsNotTested()
{
    std::atomic<bool> cancel{false};
    LocalSocket listener(SOCK_STREAM, 8);
    QCOMPARE(tcpProbe(0, listener.port, cancel).state, PortState::NotTested);
    QCOMPARE(udpProbe(0, listener.port, 100, cancel).state, PortState::NotTested);
}

QTEST_GUILESS_MAIN(TstPortProbe)
#include "tst_portprobe.moc"
