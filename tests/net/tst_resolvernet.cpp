#include "discovery/lookuphostname.h"
#include "discovery/namelookup.h"
#include "model/address.h"
#include "net/resolver.h"
#include "testnetwork.h"

#include <QFile>
#include <QTest>

#include <thread>

namespace {

// Takes the workers' outcomes as a window would, on its own thread.
class Receiver : public QObject
{
    Q_OBJECT
public:
    std::shared_ptr<ResultMailbox<ObtainIpOutcome>> obtained =
        std::make_shared<ResultMailbox<ObtainIpOutcome>>(this, "drain");
    std::shared_ptr<ResultMailbox<ResolveDnsOutcome>> resolved =
        std::make_shared<ResultMailbox<ResolveDnsOutcome>>(this, "drain");
    QList<ObtainIpOutcome> obtainOutcomes;
    QList<ResolveDnsOutcome> resolveOutcomes;
    int otherThreadDrains = 0;
    ~Receiver() override
    {
        obtained->close();
        resolved->close();
    }
public slots:
    void drain()
    {
        if (QThread::currentThread() != thread())
            ++otherThreadDrains;
        for (ObtainIpOutcome &o : obtained->take())
            obtainOutcomes << o;
        for (ResolveDnsOutcome &o : resolved->take())
            resolveOutcomes << o;
    }
};

} // namespace

// The resolver and the name lookups against the test network's DNS server.
// Expected names come from the script's list of names.
class TestResolverNet : public QObject
{
    Q_OBJECT

    QHash<QString, QString> m_names;

    QString dnsLog() const
    {
        const QByteArray p = qgetenv("CNX_TESTNET_PREFIX");
        QFile log(QStringLiteral("/run/%1testnet/dns.log").arg(p.isEmpty() ? QStringLiteral("cnx-") : QString::fromLocal8Bit(p)));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QString nameOfChainTarget() const { return TestNetwork::list(QStringLiteral("chain")).last().section(u' ', 1, 1); }

private slots:
    void initTestCase()
    {
        const QString why = TestNetwork::whyNoNames();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        m_names = TestNetwork::names();
        // the hosts these tests count on: named and unnamed
        QVERIFY(m_names.contains(TestNetwork::Host1));
        QVERIFY(m_names.contains(TestNetwork::SilentHost));
        QVERIFY(!m_names.contains(TestNetwork::Host2));
        QVERIFY(!m_names.contains(TestNetwork::AbsentHost));
    }

    void forwardAndReverse()
    {
        const QString chainTarget = TestNetwork::list(QStringLiteral("chain")).last().section(u' ', 0, 0);
        const std::optional<quint32> address = Resolver::addressOf(nameOfChainTarget());
        QVERIFY(address.has_value());
        QCOMPARE(*address, *parseDottedAddress(chainTarget));
        QCOMPARE(Resolver::nameOf(*address), std::optional<QString>(nameOfChainTarget()));
        QCOMPARE(Resolver::nameOf(*parseDottedAddress(TestNetwork::Host1)),
                 std::optional<QString>(m_names.value(TestNetwork::Host1)));
        // an address without a reverse name has none, not its own text
        QCOMPARE(Resolver::nameOf(*parseDottedAddress(TestNetwork::Host2)), std::nullopt);
        QCOMPARE(Resolver::addressOf(QStringLiteral("nobody.centinex.test")), std::nullopt);
        // every lookup reached our server
        const QString log = dnsLog();
        QVERIFY2(log.contains(QStringLiteral("query[A] ") + nameOfChainTarget()), qPrintable(log.right(2000)));
        QVERIFY(log.contains(QStringLiteral("query[PTR] 11.0.213.10.in-addr.arpa")));
        QVERIFY(log.contains(QStringLiteral("query[PTR] 12.0.213.10.in-addr.arpa")));
    }

    void lookupHostName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("named, padded") << padAddress(TestNetwork::Host1) << m_names.value(TestNetwork::Host1);
        QTest::newRow("far host") << TestNetwork::FarHost << m_names.value(TestNetwork::FarHost);
        QTest::newRow("no name") << TestNetwork::Host2 << "-Sin Nombre-";
        QTest::newRow("absent, no name") << TestNetwork::AbsentHost << "-Sin Nombre-";
        QTest::newRow("not an address") << QStringLiteral("10.213.0") << "";
    }
    void lookupHostName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(::lookupHostName(text), name);
    }

    void obtainIp_data()
    {
        QTest::addColumn<QString>("dnsText");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("address");
        QTest::newRow("h1 by name") << m_names.value(TestNetwork::Host1) << true << padAddress(TestNetwork::Host1);
        QTest::newRow("chain target by name") << nameOfChainTarget() << true
                                              << padAddress(TestNetwork::list(QStringLiteral("chain")).last().section(u' ', 0, 0));
        QTest::newRow("silent host by name") << m_names.value(TestNetwork::SilentHost) << false << "";
        QTest::newRow("unknown name") << QStringLiteral("nobody.centinex.test") << false << "";
        QTest::newRow("behind the unreachable route") << TestNetwork::RouterUnreachable << false << "";
    }
    void obtainIp()
    {
        QFETCH(QString, dnsText);
        QFETCH(bool, found);
        QFETCH(QString, address);
        ObtainIpJob job;
        job.node = 3;
        job.dnsText = dnsText;
        job.timeoutMs = 1000;
        const ObtainIpOutcome o = MiHiloDNS::obtain(job, LookupProbes::system());
        QCOMPARE(o.found, found);
        if (!found) {
            QCOMPARE(o.macAddress, NotAvailableText);
            for (const QString &octet : o.octets)
                QCOMPARE(octet, QStringLiteral("---"));
            return;
        }
        QCOMPARE(o.address, address);
        if (address == padAddress(TestNetwork::Host1))
            QVERIFY2(o.macAddress.size() == 17, qPrintable(o.macAddress));   // h1 is a neighbour
        else
            QCOMPARE(o.macAddress, QStringLiteral("No MAC."));               // behind routers
    }

    void resolveDns_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answered");
        QTest::newRow("h1") << TestNetwork::Host1 << m_names.value(TestNetwork::Host1) << true;
        QTest::newRow("h2, no name") << TestNetwork::Host2 << "-Sin DNS-" << true;
        QTest::newRow("silent host, named") << TestNetwork::SilentHost << m_names.value(TestNetwork::SilentHost) << false;
        QTest::newRow(".99, nobody") << TestNetwork::AbsentHost << "-Does not exist-" << false;
    }
    void resolveDns()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(bool, answered);
        ResolveDnsJob job;
        const QStringList parts = padAddress(address).split(u'.');
        for (int i = 0; i < 4; ++i)
            job.octetTexts[size_t(i)] = parts[i];
        const ResolveDnsOutcome o = MiResolverDNS::resolve(job, LookupProbes::system());
        QVERIFY(o.valid);
        QCOMPARE(o.name, name);
        QCOMPARE(o.answered, answered);
        QCOMPARE(o.address, address);
        if (!answered)
            QCOMPARE(o.macAddress, NotAvailableText);
        else
            QVERIFY2(o.macAddress.size() == 17, qPrintable(o.macAddress));
    }

    // The worker's own check: a fourth part of 255 is no address; nothing is asked.
    void resolveDnsFourthPart255()
    {
        const QString before = dnsLog();
        ResolveDnsJob job;
        job.octetTexts = {QStringLiteral("010"), QStringLiteral("213"), QStringLiteral("000"), QStringLiteral("255")};
        const ResolveDnsOutcome o = MiResolverDNS::resolve(job, LookupProbes::system());
        QVERIFY(!o.valid);
        QCOMPARE(o.name, QStringLiteral("No resuelve DNS."));
        QCOMPARE(o.macAddress, NotAvailableText);
        QVERIFY(!dnsLog().mid(before.size()).contains(QStringLiteral("255.0.213.10.in-addr.arpa")));
    }

    // Both workers on threads of their own, at once, hand their outcomes back by
    // value through their mailboxes to this thread (the thread sanitizer's run).
    void workersHandOver()
    {
        Receiver receiver;
        ObtainIpJob obtain;
        obtain.node = 2;
        obtain.serial = 21;
        obtain.generation = 5;
        obtain.dnsText = m_names.value(TestNetwork::Host1);
        obtain.timeoutMs = 1000;
        ResolveDnsJob resolve;
        resolve.node = 3;
        resolve.serial = 31;
        resolve.generation = 6;
        resolve.octetTexts = {QStringLiteral("10"), QStringLiteral("213"), QStringLiteral("0"), QStringLiteral("12")};
        QString hostName;
        std::thread named([&] { hostName = ::lookupHostName(TestNetwork::Host1); });
        (new MiHiloDNS(obtain, LookupProbes::system(), receiver.obtained))->start();
        (new MiResolverDNS(resolve, LookupProbes::system(), receiver.resolved))->start();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.obtainOutcomes.size() == 1 && receiver.resolveOutcomes.size() == 1, 15000);
        named.join();
        QCOMPARE(hostName, m_names.value(TestNetwork::Host1));
        const ObtainIpOutcome &o = receiver.obtainOutcomes.first();
        QCOMPARE(o.job.serial, quint64(21));
        QCOMPARE(o.job.generation, quint64(5));
        QCOMPARE(o.address, padAddress(TestNetwork::Host1));
        const ResolveDnsOutcome &r = receiver.resolveOutcomes.first();
        QCOMPARE(r.job.serial, quint64(31));
        QCOMPARE(r.name, QStringLiteral("-Sin DNS-"));
        QVERIFY(receiver.otherThreadDrains == 0);
    }
};

CENTINEX_NET_TEST_MAIN(TestResolverNet)
#include "tst_resolvernet.moc"
