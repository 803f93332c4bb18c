/*
 * Tests for the name lookup code against a ScriptedNetwork, whose answers, names, addresses and
 * MACs are set up by office(). The code under test is lookupHostName for reverse names,
 * MiHiloDNS::obtain (a DNS name or padded address turned into a pinged address and MAC), and
 * MiResolverDNS::resolve (four octet boxes turned into a pinged address, name and MAC). Each test
 * reads back the requests, reverse lookups, name resolutions and MAC lookups the network recorded,
 * to check what was sent as well as what was returned. The last test runs both workers on threads
 * and checks that their outcomes reach a Receiver through ResultMailbox.
 */
#include "discovery/lookuphostname.h"
#include "discovery/namelookup.h"

#include "scriptednetwork.h"

#include <QPointer>
#include <QTest>

namespace {

const QString Named = QStringLiteral("10.213.0.11");      // answers, has a name
const QString Unnamed = QStringLiteral("10.213.0.12");    // answers, no name
const QString SilentNamed = QStringLiteral("10.213.0.20"); // silent, has a name
// The address a router reports from when a ping goes unanswered.
const QString Router = QStringLiteral("10.213.0.1");

// Sets up one host that answers and has a name, one that answers without a name, and one that has
// a name but stays silent. It also adds a name whose address only obtainIp's custom ping handles.
void office(ScriptedNetwork &net)
{
    net.answering = {Named, Unnamed};
    net.names.insert(*parseDottedAddress(Named), QStringLiteral("h1.test"));
    net.names.insert(*parseDottedAddress(SilentNamed), QStringLiteral("silent.test"));
    net.addresses.insert(QStringLiteral("h1.test"), *parseDottedAddress(Named));
    net.addresses.insert(QStringLiteral("silent.test"), *parseDottedAddress(SilentNamed));
    net.addresses.insert(QStringLiteral("behind.test"), *parseDottedAddress(QStringLiteral("10.213.9.5")));
    net.macs.insert(Named, QStringLiteral("02:CE:00:00:00:11"));
    net.macs.insert(Unnamed, QStringLiteral("02:CE:00:00:00:12"));
}

// Receives a worker's outcomes through its mailbox, as a window would.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Both mailboxes call the same "drain" slot on this receiver, which empties both queues each
    // time.
    std::shared_ptr<ResultMailbox<ObtainIpOutcome>> obtained =
        std::make_shared<ResultMailbox<ObtainIpOutcome>>(this, "drain");
    std::shared_ptr<ResultMailbox<ResolveDnsOutcome>> resolved =
        std::make_shared<ResultMailbox<ResolveDnsOutcome>>(this, "drain");
    QList<ObtainIpOutcome> obtainOutcomes;
    QList<ResolveDnsOutcome> resolveOutcomes;
    // Records the thread each drain ran on, so the test can check delivery happened on the
    // receiver's thread and not on a worker's.
    QList<Qt::HANDLE> drainThreads;
public slots:
    void drain()
    {
        // take() hands over everything queued since the last drain, so one drain may collect
        // several outcomes.
        drainThreads << QThread::currentThreadId();
        for (ObtainIpOutcome &o : obtained->take())
            obtainOutcomes << o;
        for (ResolveDnsOutcome &o : resolved->take())
            resolveOutcomes << o;
    }
};

} // namespace

class TestNameLookup : public QObject
{
    Q_OBJECT

private slots:
    void lookupHostName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<quint32>>("asked");
        // The expected values list each queried address as one 32-bit number.
        QTest::newRow("plain, named") << Named << "h1.test" << QList<quint32>{0x0AD5000B};
        // Zero-padded parts are read as decimal, so the padded text queries the same address as
        // the plain one.
        QTest::newRow("padded is decimal") << "010.213.000.011" << "h1.test" << QList<quint32>{0x0AD5000B};
        // An address with no name yields a fixed placeholder, not an empty string.
        QTest::newRow("no name") << Unnamed << "-Sin Nombre-" << QList<quint32>{0x0AD5000C};
        // Text that is not four dotted parts of at most 255 yields an empty name and sends no
        // query at all.
        QTest::newRow("short form is no address") << "10.1" << "" << QList<quint32>{};
        QTest::newRow("a name is no address") << "h1.test" << "" << QList<quint32>{};
        QTest::newRow("part over 255") << "10.213.0.256" << "" << QList<quint32>{};
        QTest::newRow("empty") << "" << "" << QList<quint32>{};
    }
    void lookupHostName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QList<quint32>, asked);
        ScriptedNetwork net;
        office(net);
        // Only the probes' reverse-lookup function is handed over, so nothing can be pinged here.
        QCOMPARE(::lookupHostName(text, net.probes().nameOf), name);
        // An empty expected list proves that malformed text never reaches the network.
        QCOMPARE(net.reverseLookups, asked);
    }

    void obtainIp_data()
    {
        QTest::addColumn<QString>("dnsText");
        QTest::addColumn<QString>("pinged");   // "" when nothing may be sent
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("mac");
        QTest::newRow("name of an answering host")
            << "h1.test" << Named << true << "010.213.000.011" << "02:CE:00:00:00:11";
        QTest::newRow("padded address, never resolved")
            << "010.213.000.012" << Unnamed << true << "010.213.000.012" << "02:CE:00:00:00:12";
        QTest::newRow("unknown name") << "nobody.test" << "" << false << "" << "Not available.";
        QTest::newRow("silent host") << "silent.test" << SilentNamed << false << "" << "Not available.";
        // Only a reply from the pinged host itself counts. An unreachable report from a router on
        // the way does not.
        QTest::newRow("a router's report is no answer")
            << "behind.test" << "10.213.9.5" << false << "" << "Not available.";
        // A short numeric form is neither resolved as a name nor pinged.
        QTest::newRow("short numeric form") << "10.1" << "" << false << "" << "Not available.";
    }
    void obtainIp()
    {
        QFETCH(QString, dnsText);
        QFETCH(QString, pinged);
        QFETCH(bool, found);
        QFETCH(QString, address);
        QFETCH(QString, mac);
        ScriptedNetwork net;
        office(net);
        // the router on the way to 10.213.9.x reports it unreachable
        net.routers = {{Router, IcmpEchoKind::TtlExceeded}};
        LookupProbes probes = net.probes();
        // Pings into the subnet behind the router are still recorded, but answer as unreachable
        // from the router. Every other ping goes to the scripted network.
        probes.ping = [&net](const EchoRequest &r) {
            if (r.address.startsWith(QLatin1String("10.213.9."))) {
                net.requests.append(r);
                IcmpEchoResult unreachable;
                unreachable.kind = IcmpEchoKind::Unreachable;
                unreachable.fromAddress = Router;
                return unreachable;
            }
            return net.ping(r);
        };
        ObtainIpJob job;
        job.node = 6;
        job.dnsText = dnsText;
        // The job's timeout must reach the ping request unchanged, as checked below.
        job.timeoutMs = 1500;
        const ObtainIpOutcome o = MiHiloDNS::obtain(job, probes, 0);
        QCOMPARE(o.found, found);
        QCOMPARE(o.macAddress, mac);
        if (found) {
            QCOMPARE(o.address, address);
            // A found address comes back zero-padded, and its four octet strings rebuild exactly
            // that text.
            QCOMPARE(o.octets[0] + u'.' + o.octets[1] + u'.' + o.octets[2] + u'.' + o.octets[3], address);
        } else {
            // When nothing is found, every octet shows the same dashes placeholder.
            for (const QString &octet : o.octets)
                QCOMPARE(octet, QStringLiteral("---"));
        }
        if (pinged.isEmpty()) {
            QVERIFY(net.requests.isEmpty());
            return;
        }
        QCOMPARE(net.requests.size(), 1);
        QCOMPARE(net.requests[0].address, pinged);
        // obtain always pings with payload "dns" and sequence 7.
        QCOMPARE(net.requests[0].payload, QByteArray("dns"));
        QCOMPARE(net.requests[0].sequence, quint16(7));
        QCOMPARE(net.requests[0].timeoutMs, 1500);
        // A padded numeric text is taken as the address directly and is never resolved as a name.
        if (dnsText.startsWith(u'0'))
            QVERIFY(net.resolvedNames.isEmpty());
    }

    void resolveDns_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("pinged");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("octets");
        QTest::newRow("named host, padded boxes") << QStringList{"010", "213", "000", "011"} << true << Named
                                                  << "h1.test" << "02:CE:00:00:00:11" << "010.213.000.011";
        // Spaces around a box are ignored, and the octets come back padded to three digits.
        QTest::newRow("answers without a name") << QStringList{"10", " 213 ", "0", "12"} << true << Unnamed
                                                << "-Sin DNS-" << "02:CE:00:00:00:12" << "010.213.000.012";
        // The name is still reported for a silent host. Only the MAC is missing.
        QTest::newRow("silent with a name") << QStringList{"10", "213", "0", "20"} << true << SilentNamed
                                            << "silent.test" << "Not available." << "010.213.000.020";
        QTest::newRow("silent without a name") << QStringList{"10", "213", "0", "99"} << true << "10.213.0.99"
                                               << "-Does not exist-" << "Not available." << "010.213.000.099";
        // 255 in the fourth box is rejected, like a value over 255.
        QTest::newRow("fourth part 255") << QStringList{"10", "213", "0", "255"} << false << "" << "No resuelve DNS."
                                         << "Not available." << "";
        QTest::newRow("first part 256") << QStringList{"256", "213", "0", "1"} << false << "" << "No resuelve DNS."
                                        << "Not available." << "";
        QTest::newRow("not a number") << QStringList{"10", "x", "0", "1"} << false << "" << "No resuelve DNS."
                                      << "Not available." << "";
        QTest::newRow("empty box") << QStringList{"10", "213", "", "1"} << false << "" << "No resuelve DNS."
                                   << "Not available." << "";
        // the boxes are read as a dotted address: 1..3 decimal digits each, nothing else
        QTest::newRow("a sign is no digit") << QStringList{"10", "+213", "0", "1"} << false << "" << "No resuelve DNS."
                                            << "Not available." << "";
        QTest::newRow("four digits") << QStringList{"10", "0213", "0", "1"} << false << "" << "No resuelve DNS."
                                     << "Not available." << "";
        QTest::newRow("a dot inside a box") << QStringList{"10", "213", "0.0", "1"} << false << ""
                                            << "No resuelve DNS." << "Not available." << "";
    }
    void resolveDns()
    {
        QFETCH(QStringList, boxes);
        QFETCH(bool, valid);
        QFETCH(QString, pinged);
        QFETCH(QString, name);
        QFETCH(QString, mac);
        QFETCH(QString, octets);
        ScriptedNetwork net;
        office(net);
        ResolveDnsJob job;
        for (int i = 0; i < 4; ++i)
            job.octetTexts[size_t(i)] = boxes[i];
        const ResolveDnsOutcome o = MiResolverDNS::resolve(job, net.probes(), 0);
        QCOMPARE(o.valid, valid);
        QCOMPARE(o.name, name);
        QCOMPARE(o.macAddress, mac);
        // An invalid set of boxes neither pings nor queries a name.
        if (!valid) {
            QVERIFY(net.requests.isEmpty());
            QVERIFY(net.reverseLookups.isEmpty());
            return;
        }
        QCOMPARE(o.octets[0] + u'.' + o.octets[1] + u'.' + o.octets[2] + u'.' + o.octets[3], octets);
        QCOMPARE(net.requests.size(), 1);
        QCOMPARE(net.requests[0].address, pinged);
        // resolve pings with payload "sss", sequence 1 and a fixed 5000 ms timeout, whatever the
        // job says.
        QCOMPARE(net.requests[0].payload, QByteArray("sss"));
        QCOMPARE(net.requests[0].sequence, quint16(1));
        QCOMPARE(net.requests[0].timeoutMs, 5000);
        // Exactly one reverse lookup is made, for the pinged address, whether or not the host
        // answered.
        QCOMPARE(net.reverseLookups, QList<quint32>{*parseDottedAddress(pinged)});
        // the MAC is read only for an echo reply
        QCOMPARE(net.macLookups.size(), o.answered ? 1 : 0);
    }

    // The workers hand their outcome by value to the receiver's thread, with the job they were given.
    void workersHandOverThroughTheMailbox()
    {
        ScriptedNetwork net;
        office(net);
        Receiver receiver;
        ObtainIpJob obtain;
        obtain.node = 4;
        // Serial and generation are arbitrary but distinct, so the test can see the job travel
        // back inside the outcome.
        obtain.serial = 41;
        obtain.generation = 7;
        obtain.dnsText = QStringLiteral("h1.test");
        ResolveDnsJob resolve;
        resolve.node = 5;
        resolve.serial = 51;
        resolve.generation = 8;
        resolve.octetTexts = {QStringLiteral("10"), QStringLiteral("213"), QStringLiteral("0"), QStringLiteral("12")};
        (new MiHiloDNS(obtain, net.probes(), receiver.obtained))->start();
        (new MiResolverDNS(resolve, net.probes(), receiver.resolved))->start();
        // QTRY_COMPARE keeps running the event loop until both queued drains have delivered.
        QTRY_COMPARE(receiver.obtainOutcomes.size() + receiver.resolveOutcomes.size(), 2);
        const ObtainIpOutcome &o = receiver.obtainOutcomes.first();
        QCOMPARE(o.job.node, 4);
        QCOMPARE(o.job.serial, quint64(41));
        QCOMPARE(o.job.generation, quint64(7));
        QCOMPARE(o.address, QStringLiteral("010.213.000.011"));
        const ResolveDnsOutcome &r = receiver.resolveOutcomes.first();
        QCOMPARE(r.job.node, 5);
        QCOMPARE(r.job.serial, quint64(51));
        QCOMPARE(r.job.generation, quint64(8));
        QCOMPARE(r.name, QStringLiteral("-Sin DNS-"));
        // Every drain ran on the test's own thread.
        for (Qt::HANDLE t : receiver.drainThreads)
            QCOMPARE(t, QThread::currentThreadId());

        // a closed mailbox (the window went) drops what comes later
        receiver.obtained->close();
        QPointer<MiHiloDNS> late = new MiHiloDNS(obtain, net.probes(), receiver.obtained);
        late->start();
        // Waiting for the thread to finish ensures the late outcome was offered before events are
        // processed.
        QVERIFY(late->wait(5000));
        // Any queued drain runs here. Because the mailbox was closed, the count stays at one.
        QCoreApplication::processEvents();
        QCOMPARE(receiver.obtainOutcomes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNameLookup)
#include "tst_namelookup.moc"
