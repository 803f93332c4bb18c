#pragma once

#include <QCoreApplication>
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

// main() of a net test: exits with 77 (reported as skipped) and the reason when
// the test cannot run here, so that nothing is ever sent from outside the test network.
#define CENTINEX_NET_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char *argv[])                                                          \
    {                                                                                         \
        QCoreApplication app(argc, argv);                                                     \
        const QString why = TestNetwork::whyNotRunnable();                                    \
        if (!why.isEmpty()) {                                                                 \
            std::fprintf(stderr, "SKIP: %s\n", qPrintable(why));                              \
            return 77;                                                                        \
        }                                                                                     \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }

// main() of a net test that shows windows (offscreen): the same checks under a
// QApplication. The test file includes <QApplication>; the executable is made by
// centinex_net_gui_test() and links the GUI libraries.
#define CENTINEX_NET_GUI_TEST_MAIN(TestObject)                                                \
    int main(int argc, char *argv[])                                                          \
    {                                                                                         \
        QApplication app(argc, argv);                                                         \
        const QString why = TestNetwork::whyNotRunnable();                                    \
        if (!why.isEmpty()) {                                                                 \
            std::fprintf(stderr, "SKIP: %s\n", qPrintable(why));                              \
            return 77;                                                                        \
        }                                                                                     \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }
