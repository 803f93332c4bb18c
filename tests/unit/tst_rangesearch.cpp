/*
 * Tests the range search of the discovery code against a scripted network that answers from a
 * table and sends nothing. The pure parts come first: the address cursor's walk and count, the
 * queue, the box checks, the per-address examination, network expansion and bar scaling. The
 * search object's life follows: start, launcher limit, stop, shutdown and destruction.
 * ScriptedNetwork hands RangeSearch or examineAddress a set of probe callbacks that share one
 * mutex-guarded state. Through that state a test can park every ping with hold(), count how many
 * are parked, and let them go with release(). A replaced global operator new counts every
 * allocation so one test can prove a /8 is walked without building a list.
 */
#include "discovery/maclookup.h"
#include "discovery/rangequeue.h"
#include "discovery/rangesearch.h"
#include "discovery/rangeworker.h"
#include "model/address.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>

// Every allocation of the process is counted, so that a test can show that a
// search over a /8 builds no list of addresses.
static std::atomic<quint64> g_allocations{0};

// Every plain, array or nothrow allocation that reaches this function raises the counter,
// including allocations made by Qt and the test framework.
void *operator new(std::size_t size)
{
    ++g_allocations;
    // A zero-size request asks malloc for one byte. malloc(0) may return null, which would be
    // taken for failure and throw, while new must hand back a usable non-null pointer.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

// The text must be a valid dotted address: the optional from parseDottedAddress is dereferenced
// without a check, so only literal good addresses are passed.
quint32 ip(const char *text)
{
    return *parseDottedAddress(QString::fromLatin1(text));
}

QString plain(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

// The cursor is taken by value, so the caller's copy is not advanced and can still be asked for
// remaining().
QStringList walk(AddressCursor c)
{
    QStringList out;
    while (!c.atEnd()) {
        out << plain(c.current());
        c.step();
    }
    return out;
}

// The search page's loop over a typed range, part by part, with the carry at
// 254 "or more": an independent statement of the rule the cursor follows.
QList<quint32> referenceWalk(quint32 initial, quint32 final)
{
    QList<quint32> out;
    // p is the current address split into four parts and f is the final one. Parts are ints so
    // they can step past 255 before the carry checks.
    int p[4] = {int(initial >> 24), int((initial >> 16) & 0xFF), int((initial >> 8) & 0xFF), int(initial & 0xFF)};
    const int f[4] = {int(final >> 24), int((final >> 16) & 0xFF), int((final >> 8) & 0xFF), int(final & 0xFF)};
    for (;;) {
        bool greater = false;
        // The comparison is lexicographic on the parts. The first unequal part decides whether the
        // current address has passed the final one.
        for (int i = 0; i < 4; ++i) {
            if (p[i] != f[i]) {
                greater = p[i] > f[i];
                break;
            }
        }
        // A first part of 255 ends the walk, so no 255.x address is ever produced.
        if (greater || p[0] >= 255)
            break;
        out << (quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]));
        p[3] += 1;
        if (p[3] >= 254) {
            p[3] = 0;
            p[2] += 1;
        }
        // The middle parts carry only at 256, so every value 0 to 255 of them is walked.
        if (p[2] == 256) {
            p[2] = 0;
            p[1] += 1;
        }
        if (p[1] == 256) {
            p[1] = 0;
            p[0] += 1;
        }
    }
    return out;
}

QStringList boxesOf(const QString &initial, const QString &final)
{
    // Produces the eight box texts the search page holds, the four parts of the initial address
    // followed by the four of the final.
    return initial.split(u'.') + final.split(u'.');
}

// A scripted network: what each address answers, nothing sent anywhere.
struct Machine {
    // A default Machine does not answer, has no reverse name and no open ports, and reports
    // NoMacText as its MAC.
    bool answers = false;
    int ms = 1;
    QString name;
    QList<quint16> tcpOpen;
    QList<quint16> udpOpen;
    QString mac = NoMacText;
};

struct ScriptedNetwork {
    // The mutex guards every member below, because the probes run on worker threads while the test
    // thread reads waiting and pinged.
    std::mutex mutex;
    std::condition_variable released;
    bool holding = false;            // pings wait until release()
    // The number of pings currently parked in the wait. Tests poll it to know how many workers are
    // running.
    int waiting = 0;
    QHash<quint32, Machine> machines;
    QList<quint32> pinged;           // in the order the pings were made
    // The sequence argument of each ping, kept in the same order as pinged.
    QList<quint16> sequences;
    bool noSocket = false;

    void hold()
    {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        // Notify after unlocking so the woken pings can take the mutex at once.
        released.notify_all();
    }
    int waitingCount()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
    Machine machine(quint32 a)
    {
        std::lock_guard lock(mutex);
        return machines.value(a);
    }

    RangeProbes probes()
    {
        RangeProbes p;
        // Every probe captures this, so a ScriptedNetwork must outlive any worker still running,
        // including one left after its RangeSearch is destroyed.
        p.ping = [this](quint32 a, int, quint16 sequence) {
            std::unique_lock lock(mutex);
            pinged << a;
            sequences << sequence;
            ++waiting;
            // The address is recorded before the wait, so a parked ping already counts in pinged.
            released.wait(lock, [this] { return !holding; });
            --waiting;
            PingAnswer r;
            // With noSocket set, every ping reports that no ICMP socket exists instead of
            // answering.
            if (noSocket) {
                r.socketUnavailable = true;
                r.errorText = QStringLiteral("no ICMP socket");
                return r;
            }
            const Machine m = machines.value(a);
            r.answered = m.answers;
            r.roundTripMs = m.ms;
            return r;
        };
        p.reverseName = [this](quint32 a) -> std::optional<QString> {
            const Machine m = machine(a);
            if (m.name.isEmpty())
                return std::nullopt;
            return m.name;
        };
        // A set cancel flag yields NotTested with its last member true. Otherwise an open port
        // answers Open, and any other answers Closed with ECONNREFUSED.
        p.tcp = [this](quint32 a, quint16 port, const std::atomic<bool> &cancel) {
            if (cancel.load())
                return PortProbeResult{PortState::NotTested, 0, true};
            return machine(a).tcpOpen.contains(port) ? PortProbeResult{PortState::Open, 0, false}
                                                     : PortProbeResult{PortState::Closed, ECONNREFUSED, false};
        };
        p.udp = [this](quint32 a, quint16 port, int, const std::atomic<bool> &cancel) {
            if (cancel.load())
                return PortProbeResult{PortState::NotTested, 0, true};
            return machine(a).udpOpen.contains(port) ? PortProbeResult{PortState::Open, 0, false}
                                                     : PortProbeResult{PortState::Closed, ECONNREFUSED, false};
        };
        p.mac = [this](quint32 a) { return machine(a).mac; };
        return p;
    }
};

} // namespace

// These declarations let RangeOptions and Machine be QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(RangeOptions)
Q_DECLARE_METATYPE(Machine)

class TstRangeSearch : public QObject
{
    Q_OBJECT

private slots:
    void cursorWalks_data();
    void cursorWalks();
    void countMatchesTheWalk();
    void slash8AllocatesNothing();
    void refusals_data();
    void refusals();
    void filters_data();
    void filters();
    void zeroAddressIsNeverSent();
    void macAndMaker();
    void networkExpansion();
    void scaledBars();

    void searchOfNothingEndsAtOnce();
    void networkModeSearchesEachNetworkInOrder();
    void limitHoldsBackTheLauncher();
    void stopMidSearch();
    void resultsAfterShutdownAreDropped();
    void noIcmpSocketIsSaidOnce();
    void notConnectedRefuses();

private:
    // Runs a search to its end with a 1 ms launcher and no start pause.
    void configure(RangeSearch &search, ScriptedNetwork &net, int limit = 255);
};

void TstRangeSearch::cursorWalks_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("across a /24") << "192.168.1.250" << "192.168.2.3"
        << QStringList{"192.168.1.250", "192.168.1.251", "192.168.1.252", "192.168.1.253",
                       "192.168.2.0", "192.168.2.1", "192.168.2.2", "192.168.2.3"};
    QTest::newRow("equal ends") << "10.0.0.7" << "10.0.0.7" << QStringList{"10.0.0.7"};
    QTest::newRow("final .254 is not searched") << "10.0.0.251" << "10.0.0.254"
        << QStringList{"10.0.0.251", "10.0.0.252", "10.0.0.253"};
    QTest::newRow("initial .254 searched, then .0 on") << "10.0.0.254" << "10.0.1.1"
        << QStringList{"10.0.0.254", "10.0.1.0", "10.0.1.1"};
    QTest::newRow("initial .255 into a later /24 ends") << "10.0.0.255" << "10.0.1.2"
        << QStringList{"10.0.0.255", "10.0.1.0", "10.0.1.1", "10.0.1.2"};
    QTest::newRow("initial .255 alone") << "10.0.0.255" << "10.0.0.255" << QStringList{"10.0.0.255"};
    QTest::newRow("carry into the second part") << "10.0.255.252" << "10.1.0.1"
        << QStringList{"10.0.255.252", "10.0.255.253", "10.1.0.0", "10.1.0.1"};
    QTest::newRow("carry into the first part") << "10.255.255.253" << "11.0.0.0"
        << QStringList{"10.255.255.253", "11.0.0.0"};
    QTest::newRow("empty: first part 255") << "255.0.0.0" << "255.0.0.0" << QStringList{};
    QTest::newRow("the walk stops at 255.x") << "254.255.255.253" << "255.255.255.255"
        << QStringList{"254.255.255.253"};
    QTest::newRow("initial greater: nothing") << "10.0.0.9" << "10.0.0.8" << QStringList{};
}

void TstRangeSearch::cursorWalks()
{
    QFETCH(QString, initial);
    QFETCH(QString, final);
    QFETCH(QStringList, expected);
    const AddressCursor c = AddressCursor::range(*parseDottedAddress(initial), *parseDottedAddress(final));
    // remaining() before any step must equal the number of addresses walk() then yields.
    QCOMPARE(c.remaining(), quint64(expected.size()));
    QCOMPARE(walk(c), expected);
}

// The count computed from the ends equals the addresses the rule walks, and the
// cursor walks exactly those, for ends all around the carries.
void TstRangeSearch::countMatchesTheWalk()
{
    // The starts sit on or next to the .254/.255 carry and the carries of the upper parts. The
    // spans cross zero, one and two /24 boundaries.
    const quint32 starts[] = {ip("10.0.0.0"), ip("10.0.0.200"), ip("10.0.0.253"), ip("10.0.0.254"),
                              ip("10.0.0.255"), ip("10.0.255.250"), ip("10.255.255.254"), ip("254.255.254.100")};
    const quint32 spans[] = {0, 1, 2, 3, 53, 54, 55, 254, 255, 256, 300, 509, 510, 511, 800, 1200};
    for (quint32 s : starts) {
        for (quint32 span : spans) {
            const quint32 f = s + span;
            const QList<quint32> reference = referenceWalk(s, f);
            AddressCursor c = AddressCursor::range(s, f);
            QCOMPARE(AddressCursor::rangeCount(s, f), quint64(reference.size()));
            QList<quint32> walked;
            while (!c.atEnd()) {
                walked << c.current();
                c.step();
            }
            QCOMPARE(walked, reference);
        }
    }
    // a whole /8 and the widest range, by the same arithmetic
    QCOMPARE(AddressCursor::rangeCount(ip("10.0.0.0"), ip("10.255.255.255")), quint64(65536) * 254);
    QCOMPARE(AddressCursor::rangeCount(ip("0.0.0.1"), ip("254.255.255.255")), quint64(255) * 65536 * 254 - 1);
}

void TstRangeSearch::slash8AllocatesNothing()
{
    RangeQueue queue;
    queue.append(AddressCursor::range(ip("10.0.0.0"), ip("10.255.255.255")));
    // The counter is read only after append, so building the queue itself is not counted.
    const quint64 before = g_allocations.load();
    QCOMPARE(queue.total(), quint64(65536) * 254);
    quint32 last = 0;
    // takeNext's optional is dereferenced unchecked; the queue holds far more than 100000
    // addresses.
    for (int i = 0; i < 100000; ++i)
        last = *queue.takeNext();
    const quint64 allocated = g_allocations.load() - before;
    QCOMPARE(allocated, quint64(0));
    // The 393rd /24 past 10.0.0.x carries as 256 + 137 into the second and third parts, and the
    // 178th address in it is .177.
    QCOMPARE(plain(last), QStringLiteral("10.1.137.177"));   // 100,000th address: 393 full /24s and 178 more
    QCOMPARE(queue.remaining(), quint64(65536) * 254 - 100000);
}

void TstRangeSearch::refusals_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("refusal");
    const QString incorrect = RangeChecks::IncorrectAddressesText;
    const QString greater = RangeChecks::InitialGreaterText;
    // An empty third box, a part over 255, a non-number and a sign are all refused with the same
    // incorrect-addresses text.
    QTest::newRow("empty box") << QStringList{"10", "0", "", "1", "10", "0", "0", "5"} << incorrect;
    QTest::newRow("part over 255") << boxesOf("10.0.0.1", "10.0.0.256") << incorrect;
    QTest::newRow("not a number") << QStringList{"10", "0", "0", "1", "10", "0", "0", "x"} << incorrect;
    QTest::newRow("sign") << QStringList{"10", "0", "0", "-1", "10", "0", "0", "5"} << incorrect;
    QTest::newRow("initial 127") << boxesOf("127.0.0.1", "127.0.0.5") << incorrect;
    QTest::newRow("final 127") << boxesOf("126.0.0.1", "127.0.0.5") << incorrect;
    // A range that only spans across 127.x is refused as well, not just one with an end inside it.
    QTest::newRow("contains 127: 126.x-128.x") << boxesOf("126.0.0.0", "128.0.0.0") << incorrect;
    QTest::newRow("contains 127: 1.x-200.x") << boxesOf("1.0.0.0", "200.0.0.0") << incorrect;
    QTest::newRow("initial greater") << boxesOf("10.0.0.9", "10.0.0.8") << greater;
    // Reversed ends get the initial-greater text even when the range also spans 127, so the order
    // check takes precedence here.
    QTest::newRow("initial greater round 127") << boxesOf("128.0.0.0", "126.0.0.0") << greater;
    QTest::newRow("below 127") << boxesOf("126.0.0.0", "126.255.255.255") << QString();
    QTest::newRow("above 127") << boxesOf("128.0.0.0", "128.0.0.5") << QString();
    // A 255.x range passes the checks even though the cursor walks nothing from it.
    QTest::newRow("255 only: accepted, empty") << boxesOf("255.0.0.0", "255.0.0.0") << QString();
    QTest::newRow("zeros") << boxesOf("0.0.0.0", "0.0.0.0") << QString();
}

void TstRangeSearch::refusals()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, refusal);
    // check.range is present exactly when no refusal text is set.
    const RangeChecks::RangeCheck check = RangeChecks::checkBoxes(boxes);
    QCOMPARE(check.refusal, refusal);
    QCOMPARE(check.range.has_value(), refusal.isEmpty());

    // Analyze refuses the same way and starts nothing.
    ScriptedNetwork net;
    RangeSearch search;
    configure(search, net);
    QSignalSpy started(&search, &RangeSearch::searchStarted);
    // The Request is given as boxes, networks and options. A refused range returns the same text
    // as checkBoxes and emits no searchStarted.
    QCOMPARE(search.analyze({boxes, {}, {}}), refusal);
    QCOMPARE(started.size(), refusal.isEmpty() ? 1 : 0);
    // An accepted range really starts a search, so it is shut down before the test ends.
    if (refusal.isEmpty())
        search.shutdown();
}

void TstRangeSearch::filters_data()
{
    QTest::addColumn<RangeOptions>("options");
    QTest::addColumn<Machine>("machine");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("ports");

    const QString none = RangeTexts::PortsNotSelected;
    // An answering machine is shown with each part zero-padded to three digits. A silent one is
    // shown with the unresolved text around its plain address.
    const QString padded = QStringLiteral("010.000.000.005");
    const QString silent = QStringLiteral("No resuelve IP (10.0.0.5)");
    Machine answering;
    answering.answers = true;
    answering.ms = 3;
    Machine named = answering;
    named.name = QStringLiteral("srv1.example.lan");
    Machine silentNamed;
    silentNamed.name = QStringLiteral("printer.example.lan");

    QTest::newRow("answers, no filter") << RangeOptions{} << answering << true << padded << none;
    // With no filter, a silent machine still counts as found when it has a reverse name. Without a
    // name it does not.
    QTest::newRow("silent, named: found") << RangeOptions{} << silentNamed << true << silent << none;
    QTest::newRow("silent, no name: not found") << RangeOptions{} << Machine{} << false << silent << none;

    RangeOptions nameRequired;
    nameRequired.nameRequired = true;
    QTest::newRow("name required keeps the named") << nameRequired << named << true << padded << none;
    QTest::newRow("name required drops the unnamed") << nameRequired << answering << false << padded << none;

    RangeOptions dns;
    dns.nameTextOn = true;
    dns.nameText = QStringLiteral("DNS");
    dns.ignoreCase = true;
    // A nameless machine carries the NoName placeholder, but the name text filter never matches
    // that placeholder, even case-insensitively.
    QTest::newRow("name text never matches the placeholder") << dns << answering << false << padded << none;
    RangeOptions srv;
    srv.nameTextOn = true;
    srv.nameText = QStringLiteral("srv");
    QTest::newRow("name text in the name") << srv << named << true << padded << none;
    RangeOptions srvUpper = srv;
    srvUpper.nameText = QStringLiteral("SRV");
    QTest::newRow("name text, case counts") << srvUpper << named << false << padded << none;
    srvUpper.ignoreCase = true;
    QTest::newRow("name text, case ignored") << srvUpper << named << true << padded << none;

    RangeOptions limit10;
    limit10.responseLimitOn = true;
    limit10.responseLimit = 10;
    Machine twelve = answering;
    twelve.ms = 12;
    Machine ten = answering;
    ten.ms = 10;
    // The limit is inclusive: 10 ms passes a limit of 10, while 12 ms fails it.
    QTest::newRow("12 ms over a limit of 10") << limit10 << twelve << false << padded << none;
    QTest::newRow("10 ms within a limit of 10") << limit10 << ten << true << padded << none;
    QTest::newRow("a silent machine fails the limit") << limit10 << silentNamed << false << silent << none;
    RangeOptions badLimit = limit10;
    // An empty responseLimit with the limit switched on rejects every machine, even one answering
    // within any limit.
    badLimit.responseLimit.reset();
    QTest::newRow("a limit that is no integer fails all") << badLimit << ten << false << padded << none;

    RangeOptions tcp80;
    tcp80.portsOn = true;
    tcp80.tcp = true;
    tcp80.ports = {80};
    Machine web = answering;
    web.tcpOpen = {80};
    QTest::newRow("TCP 80 open") << tcp80 << web << true << padded << QStringLiteral("TCP80 ");
    // With ports asked for and none open, the machine is dropped and its ports text stays empty.
    QTest::newRow("no port open: dropped") << tcp80 << answering << false << padded << QString();
    RangeOptions both;
    both.portsOn = true;
    both.tcp = true;
    both.udp = true;
    both.ports = {53, 80};
    Machine dnsServer = answering;
    dnsServer.tcpOpen = {53, 80};
    dnsServer.udpOpen = {53};
    // Each port is tried TCP then UDP before the next port, and each open entry ends with a space.
    // Port 80's closed UDP is left out.
    QTest::newRow("TCP before UDP, port by port") << both << dnsServer << true << padded
                                                  << QStringLiteral("TCP53 UDP53 TCP80 ");
    RangeOptions udpOnly = both;
    udpOnly.tcp = false;
    QTest::newRow("UDP only") << udpOnly << dnsServer << true << padded << QStringLiteral("UDP53 ");
}

void TstRangeSearch::filters()
{
    QFETCH(RangeOptions, options);
    QFETCH(Machine, machine);
    QFETCH(bool, found);
    QFETCH(QString, shown);
    QFETCH(QString, ports);

    ScriptedNetwork net;
    net.machines.insert(ip("10.0.0.5"), machine);
    std::atomic<bool> cancel{false};
    // The address is the middle member of RangeJob; the other two are arbitrary here.
    RangeJob job{1, ip("10.0.0.5"), 7};
    // The manufacturer list is null, so no maker lookup takes place.
    const RangeResult r = examineAddress(job, options, net.probes(), nullptr, cancel);
    QCOMPARE(r.found, found);
    QCOMPARE(r.shownAddress, shown);
    QCOMPARE(r.name, machine.name.isEmpty() ? RangeTexts::NoName : machine.name);
    QCOMPARE(r.responseTime, machine.answers ? QString::number(machine.ms) : QString());
    // The ports text is checked only when the machine was found or ports were probed, because in
    // the other cases it is not pinned down.
    if (found || options.portsOn)
        QCOMPARE(r.ports, ports);

    // A probe woken by Stop tells nothing: the machine is not found, even with its port open.
    if (options.portsOn && found) {
        cancel.store(true);
        // The same job rerun with cancel set gets NotTested from every port probe, so even an open
        // port does not make the machine found.
        QVERIFY(!examineAddress(job, options, net.probes(), nullptr, cancel).found);
    }
}

void TstRangeSearch::zeroAddressIsNeverSent()
{
    ScriptedNetwork net;
    Machine everything;
    everything.answers = true;
    everything.name = QStringLiteral("localhost");
    // Address 0 is given an answering, named machine, so it would be found if it were examined
    // like any other address.
    net.machines.insert(0, everything);
    std::atomic<bool> cancel{false};
    RangeOptions o;
    o.portsOn = true;
    o.tcp = true;
    o.ports = {80};
    const RangeResult r = examineAddress(RangeJob{1, 0, 1}, o, net.probes(), nullptr, cancel);
    QVERIFY(!r.found);
    // No ping is sent for address 0, and the result uses the unresolved text with 0.0.0.0.
    QVERIFY(net.pinged.isEmpty());
    QCOMPARE(r.shownAddress, QStringLiteral("No resuelve IP (0.0.0.0)"));
}

void TstRangeSearch::macAndMaker()
{
    ManufacturerList makers;
    // Each line is a hex MAC prefix and a maker name separated by a tab. The first three bytes
    // 00:1A:2B of the MAC below match the first line.
    makers.setLines({QStringLiteral("001A2B\tFirst Maker"), QStringLiteral("00AABB\tOther")});
    ScriptedNetwork net;
    Machine withMac;
    withMac.answers = true;
    withMac.mac = QStringLiteral("00:1A:2B:3C:4D:5E");
    Machine noMac;
    noMac.answers = true;
    Machine silentNamed;
    silentNamed.name = QStringLiteral("x");
    silentNamed.mac = QStringLiteral("00:AA:BB:00:00:01");   // never asked: it did not answer
    net.machines.insert(ip("10.0.0.1"), withMac);
    net.machines.insert(ip("10.0.0.2"), noMac);
    net.machines.insert(ip("10.0.0.3"), silentNamed);
    std::atomic<bool> cancel{false};

    RangeResult r = examineAddress(RangeJob{1, ip("10.0.0.1"), 1}, {}, net.probes(), &makers, cancel);
    QCOMPARE(r.mac, QStringLiteral("00:1A:2B:3C:4D:5E"));
    QCOMPARE(r.manufacturer, QStringLiteral("First Maker"));
    QCOMPARE(r.manufacturerLine, QStringLiteral("Manufacturer: First Maker"));

    r = examineAddress(RangeJob{1, ip("10.0.0.2"), 1}, {}, net.probes(), &makers, cancel);
    // An answering machine whose MAC probe returns NoMacText shows "Not available." with an empty
    // maker and "---" in the maker line.
    QCOMPARE(r.mac, QStringLiteral("Not available."));
    QCOMPARE(r.manufacturer, QString());
    QCOMPARE(r.manufacturerLine, QStringLiteral("Manufacturer: ---"));

    r = examineAddress(RangeJob{1, ip("10.0.0.3"), 1}, {}, net.probes(), &makers, cancel);
    QVERIFY(r.found);
    // A silent but named machine is found, yet its MAC stays empty, which shows the MAC is asked
    // only of machines that answered a ping.
    QCOMPARE(r.mac, QString());
    QCOMPARE(r.manufacturerLine, QStringLiteral("Manufacturer: ---"));
}

void TstRangeSearch::networkExpansion()
{
    // Each address widens to its /24 from .0 to .254, so 255 addresses each. The host part of the
    // given address does not matter.
    const QList<AddressCursor> two = networkStretches({QStringLiteral("192.0.2.7"), QStringLiteral("198.51.100.200")});
    QCOMPARE(two.size(), 2);
    const QStringList first = walk(two[0]);
    const QStringList second = walk(two[1]);
    QCOMPARE(first.size(), 255);
    QCOMPARE(first.first(), QStringLiteral("192.0.2.0"));
    QCOMPARE(first.last(), QStringLiteral("192.0.2.254"));
    QCOMPARE(second.first(), QStringLiteral("198.51.100.0"));
    QCOMPARE(second.last(), QStringLiteral("198.51.100.254"));

    // Two addresses in the same /24 give two identical stretches; duplicates are not merged.
    const QList<AddressCursor> twice = networkStretches({QStringLiteral("192.0.2.7"), QStringLiteral("192.0.2.9")});
    QCOMPARE(twice.size(), 2);
    QCOMPARE(walk(twice[0]), walk(twice[1]));
    // loopback and texts that are no address are left out
    QCOMPARE(networkStretches({QStringLiteral("127.0.1.1"), QStringLiteral("host"), QStringLiteral("")}).size(), 0);
}

void TstRangeSearch::scaledBars()
{
    // A total that fits within the bar maximum is passed through unscaled, so 5 of 10 gives 5
    // rather than half the bar.
    QCOMPARE(scaledProgress(5, 10, 1000000), 5);
    const quint64 huge = quint64(255) * 65536 * 254;
    // A total near 4.2 billion is scaled down so the end maps to exactly the maximum and the
    // middle to half of it.
    QCOMPARE(scaledProgress(huge, huge, 1000000), 1000000);
    QCOMPARE(scaledProgress(huge / 2, huge, 1000000), 500000);
    // A zero total gives 0 instead of dividing by zero.
    QCOMPARE(scaledProgress(3, 0, 100), 0);
}

void TstRangeSearch::configure(RangeSearch &search, ScriptedNetwork &net, int limit)
{
    search.setProbes(net.probes());
    // configure reports the machine as connected; notConnectedRefuses overrides this afterwards.
    search.setConnectedQuery([] { return true; });
    search.setThreadLimit([limit] { return limit; });
    search.setWorkerStartDelay(0);
    search.setLauncherInterval(1);
}

void TstRangeSearch::searchOfNothingEndsAtOnce()
{
    ScriptedNetwork net;
    RangeSearch search;
    configure(search, net);
    QSignalSpy ended(&search, &RangeSearch::searchEnded);
    // A 255.x range is accepted but empty, so analyze emits searchEnded before it returns and
    // never starts the launcher.
    QCOMPARE(search.analyze({boxesOf("255.0.0.0", "255.0.0.0"), {}, {}}), QString());
    QCOMPARE(ended.size(), 1);
    QVERIFY(!search.isRunning());
    QCOMPARE(search.results().size(), 0);
    QVERIFY(!search.launcher().isActive());
}

void TstRangeSearch::networkModeSearchesEachNetworkInOrder()
{
    ScriptedNetwork net;
    Machine host;
    host.answers = true;
    net.machines.insert(ip("192.0.2.10"), host);
    net.machines.insert(ip("198.51.100.20"), host);
    RangeSearch search;
    // With a limit of 1, each worker finishes before the next starts, so net.pinged follows the
    // queue order exactly.
    configure(search, net, 1);   // one at a time: the pings come in queue order
    QSignalSpy ended(&search, &RangeSearch::searchEnded);
    RangeSearch::Request request;
    request.boxes = boxesOf("10.0.0.1", "10.0.0.1");   // ignored in network mode
    request.networks = {QStringLiteral("192.0.2.77"), QStringLiteral("198.51.100.1")};
    request.options.nameRequired = true;               // every filter is off in network mode
    request.options.responseLimitOn = true;
    // A limit of 0 with the limit switched on would reject any answering machine (each answers in
    // 1 ms). Both hosts are still found, which shows the filter is ignored in network mode.
    request.options.responseLimit = 0;
    QCOMPARE(search.analyze(request), QString());
    // 510 is two /24 stretches of 255 addresses each (.0 to .254).
    QCOMPARE(search.total(), quint64(510));
    QVERIFY(ended.wait(20000));
    QCOMPARE(net.pinged.size(), 510);
    QCOMPARE(plain(net.pinged.first()), QStringLiteral("192.0.2.0"));
    // Index 254 is the last of the first stretch's 255 addresses, and index 255 starts the second.
    QCOMPARE(plain(net.pinged.at(254)), QStringLiteral("192.0.2.254"));
    QCOMPARE(plain(net.pinged.at(255)), QStringLiteral("198.51.100.0"));
    QCOMPARE(plain(net.pinged.last()), QStringLiteral("198.51.100.254"));
    // the sequence number is the queue's length when the worker was made
    QCOMPARE(net.sequences.first(), quint16(510));
    // The first worker gets the queue's full length of 510, and the last worker, made with one
    // address left, gets 1.
    QCOMPARE(net.sequences.last(), quint16(1));
    QCOMPARE(search.results().size(), 2);
    // Results come in address order, each zero-padded part by part.
    QCOMPARE(search.results().at(0).shownAddress, QStringLiteral("192.000.002.010"));
    QCOMPARE(search.results().at(1).shownAddress, QStringLiteral("198.051.100.020"));
    QCOMPARE(search.finishedCount(), quint64(510));
}

void TstRangeSearch::limitHoldsBackTheLauncher()
{
    ScriptedNetwork net;
    net.hold();
    RangeSearch search;
    configure(search, net, 3);
    QSignalSpy ended(&search, &RangeSearch::searchEnded);
    QCOMPARE(search.analyze({boxesOf("10.0.0.1", "10.0.0.20"), {}, {}}), QString());
    // Three pings are parked at once, matching the limit of 3.
    QTRY_COMPARE(net.waitingCount(), 3);
    QTest::qWait(50);   // fifty more ticks: none starts a fourth worker
    // While the three stay parked, the launcher keeps ticking but starts no fourth worker.
    QCOMPARE(search.runningCount(), 3);
    QCOMPARE(search.startedCount(), quint64(3));
    QCOMPARE(net.waitingCount(), 3);
    net.release();
    QVERIFY(ended.wait(10000));
    // After release, the remaining 17 of the 20 addresses are launched and finished.
    QCOMPARE(search.startedCount(), quint64(20));
    QCOMPARE(search.finishedCount(), quint64(20));
    QCOMPARE(search.runningCount(), 0);
}

void TstRangeSearch::stopMidSearch()
{
    ScriptedNetwork net;
    Machine host;
    host.answers = true;
    for (int i = 1; i <= 20; ++i)
        net.machines.insert(ip("10.0.0.0") + quint32(i), host);
    net.hold();
    RangeSearch search;
    // The 20 hosts all answer, so every worker that runs produces a result.
    configure(search, net, 4);
    QSignalSpy ended(&search, &RangeSearch::searchEnded);
    QSignalSpy stopping(&search, &RangeSearch::stopping);
    QCOMPARE(search.analyze({boxesOf("10.0.0.1", "10.0.0.20"), {}, {}}), QString());
    QTRY_COMPARE(net.waitingCount(), 4);
    search.stop();
    // stop() emits stopping at once, but searchEnded waits until the four running workers report.
    QCOMPARE(stopping.size(), 1);
    QVERIFY(search.isStopping());
    QVERIFY(search.isRunning());   // the four running ones still have to report
    QCOMPARE(ended.size(), 0);
    QTest::qWait(30);
    // After 30 launcher ticks no further worker has started, so stop halts the launching of new
    // workers.
    QCOMPARE(search.startedCount(), quint64(4));
    net.release();
    QVERIFY(ended.wait(5000));
    QCOMPARE(search.startedCount(), quint64(4));
    QCOMPARE(search.finishedCount(), quint64(4));
    QCOMPARE(search.results().size(), 4);   // the running workers finish normally
    QCOMPARE(net.pinged.size(), 4);

    // Stop with nothing running ends at once.
    net.hold();
    // The launcher's first tick only runs from the event loop, so calling stop right after analyze
    // finds no worker started and ends the search synchronously.
    QCOMPARE(search.analyze({boxesOf("10.0.0.1", "10.0.0.2"), {}, {}}), QString());
    search.stop();
    QCOMPARE(ended.size(), 2);
    // Releasing afterwards keeps any ping from staying parked on the held network.
    net.release();
}

void TstRangeSearch::resultsAfterShutdownAreDropped()
{
    ScriptedNetwork net;
    Machine host;
    host.answers = true;
    net.machines.insert(ip("10.0.0.1"), host);
    net.hold();
    // The search lives in a unique_ptr so it can be destroyed mid-search below, while net,
    // declared first, still outlives it.
    auto search = std::make_unique<RangeSearch>();
    configure(*search, net);
    QSignalSpy found(search.get(), &RangeSearch::found);
    QSignalSpy finished(search.get(), &RangeSearch::workerFinished);
    QCOMPARE(search->analyze({boxesOf("10.0.0.1", "10.0.0.1"), {}, {}}), QString());
    QTRY_COMPARE(net.waitingCount(), 1);
    // shutdown returns with the worker still parked. After release, that worker finishes, but
    // neither found nor workerFinished is emitted.
    search->shutdown();
    net.release();
    QTRY_COMPARE(net.waitingCount(), 0);
    QTest::qWait(50);
    QCOMPARE(found.size(), 0);
    QCOMPARE(finished.size(), 0);
    // After shutdown the search no longer counts as running, even though its worker had still been
    // in progress.
    QVERIFY(!search->isRunning());

    // Destroyed while a worker still pings: the worker ends alone and touches nothing.
    net.hold();
    QCOMPARE(search->analyze({boxesOf("10.0.0.1", "10.0.0.1"), {}, {}}), QString());
    QTRY_COMPARE(net.waitingCount(), 1);
    // The RangeSearch is destroyed while its worker is parked. The worker must then finish on its
    // own without reaching the destroyed object.
    search.reset();
    net.release();
    QTRY_COMPARE(net.waitingCount(), 0);
    // The pause gives the orphaned worker time to finish before net is destroyed at the end of the
    // test.
    QTest::qWait(50);
}

void TstRangeSearch::noIcmpSocketIsSaidOnce()
{
    ScriptedNetwork net;
    net.noSocket = true;
    RangeSearch search;
    configure(search, net);
    QSignalSpy impossible(&search, &RangeSearch::pingsImpossible);
    QSignalSpy ended(&search, &RangeSearch::searchEnded);
    QCOMPARE(search.analyze({boxesOf("10.0.0.1", "10.0.0.5"), {}, {}}), QString());
    QVERIFY(ended.wait(5000));
    // All five addresses report no ICMP socket, yet pingsImpossible is emitted only once, carrying
    // the error text.
    QCOMPARE(impossible.size(), 1);
    QCOMPARE(impossible.first().first().toString(), QStringLiteral("no ICMP socket"));
    // The flag is still set after the search has ended.
    QVERIFY(search.pingImpossible());
}

void TstRangeSearch::notConnectedRefuses()
{
    ScriptedNetwork net;
    RangeSearch search;
    configure(search, net);
    search.setConnectedQuery([] { return false; });
    // The not-connected check also runs on valid boxes and returns its own text, starting neither
    // a search nor the launcher.
    QCOMPARE(search.analyze({boxesOf("10.0.0.1", "10.0.0.5"), {}, {}}), RangeChecks::NotConnectedText);
    QVERIFY(!search.isRunning());
    QVERIFY(!search.launcher().isActive());
}

QTEST_GUILESS_MAIN(TstRangeSearch)
#include "tst_rangesearch.moc"
