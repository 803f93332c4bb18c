#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <QString>
#include <QTest>

#include <cstdio>
#include <functional>

// The test network that tools/testnet.sh builds; the table at the top of the
// script lays it out. Every net test runs inside its client namespace and sends
// only to these addresses.
namespace TestNetwork {

inline const QString Client = QStringLiteral("10.213.0.2");
inline const QString Router = QStringLiteral("10.213.0.1");
inline const QString Host1 = QStringLiteral("10.213.0.11");
inline const QString Host2 = QStringLiteral("10.213.0.12");
inline const QString FarHost = QStringLiteral("10.213.8.10");        // behind the router
inline const QString BehindRouter = QStringLiteral("10.213.8.11");   // routed through the router, held by nobody
inline const QString SilentHost = QStringLiteral("10.213.0.20");
inline const QString SlowHost = QStringLiteral("10.213.0.21");
inline const QString ErrorHost = QStringLiteral("10.213.0.22");      // answers with ICMP parameter problem
inline const QString AbsentHost = QStringLiteral("10.213.0.99");     // on the client's subnet, held by nobody
// Host-unreachable from the router: by its unreachable route (the kernel allows a
// burst of 5 such reports, then 1 a second, for each sender), and for a neighbour
// that never answers ARP (no limit; about 50 ms).
inline const QString RouterUnreachable = QStringLiteral("10.213.9.5");
inline const QString RouterNoNeighbour = QStringLiteral("10.213.10.5");
inline const QString ClientUnreachable = QStringLiteral("10.213.98.1"); // the client's unreachable route
inline const QString NoRoute = QStringLiteral("10.213.99.1");       // no route in the client namespace

// Host2 answers every address of 10.213.4.0/22 too: index 1..1022.
QString manyHost(int index);

// The slow host's delay in ms (CNX_SLOW_DELAY_MS, as the script reads it).
int slowDelayMs();

// The DNS server of the test network (cnx-dns), which the client namespace's
// /etc/resolv.conf names.
inline const QString DnsServer = QStringLiteral("10.213.0.53");

// A list the script wrote at 'up' (tools/testnet.sh list NAME): its lines, without
// empty ones; empty when there is no such list.
QStringList list(const QString &name);
// The names the DNS server gives, by plain dotted address, from the list "names".
QHash<QString, QString> names();
// Empty when names resolve through the test network's DNS server (the client's
// /etc/resolv.conf names it); otherwise why not, for a skip.
QString whyNoNames();

// Empty when this process runs as root inside the test network's client
// namespace with both kinds of ICMP socket at hand; otherwise why not.
QString whyNotRunnable();

// What a restricted thread may not do.
struct Restrictions {
    bool noPingSockets = false; // effective group outside net.ipv4.ping_group_range
    bool noRawSockets = false;  // CAP_NET_RAW dropped
};

// Runs `work` on a thread of its own whose credentials alone are restricted
// (Linux keeps credentials per thread; the raw system calls change only the
// calling one). Returns an empty text, or why the restriction failed.
QString runRestricted(Restrictions restrictions, const std::function<void()> &work);

} // namespace TestNetwork

// main() of a net test under the application class it needs: exits with 77
// (reported as skipped) and the reason when the test cannot run here, so that
// nothing is ever sent from outside the test network.
#define CENTINEX_NET_TEST_MAIN_WITH(Application, TestObject)                                  \
    int main(int argc, char *argv[])                                                          \
    {                                                                                         \
        Application app(argc, argv);                                                          \
        const QString why = TestNetwork::whyNotRunnable();                                    \
        if (!why.isEmpty()) {                                                                 \
            std::fprintf(stderr, "SKIP: %s\n", qPrintable(why));                              \
            return 77;                                                                        \
        }                                                                                     \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }

#define CENTINEX_NET_TEST_MAIN(TestObject) CENTINEX_NET_TEST_MAIN_WITH(QCoreApplication, TestObject)
// The same for a test that shows windows (offscreen): the test file includes
// <QApplication>; the executable is made by centinex_net_gui_test() and links the GUI libraries.
#define CENTINEX_NET_GUI_TEST_MAIN(TestObject) CENTINEX_NET_TEST_MAIN_WITH(QApplication, TestObject)
