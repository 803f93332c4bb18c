// "Obtain IP" and "Resolve DNS" through a real properties window, the registered
// lookups, the real echo client, resolver and neighbour table, against the test
// network's hosts and DNS server.
#include "dialogs/modifypage.h"
#include "dialogs/nodelookups.h"
#include "dialogs/prompts.h"
#include "dialogs/propertieswindow.h"
#include "dialogs/textboxes.h"
#include "discovery/maclookup.h"
#include "engine/analysisengine.h"
#include "model/address.h"
#include "model/project.h"
#include "testnetwork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

using namespace TestNetwork;

namespace {

class QuietPrompts : public Prompts
{
public:
    QuietPrompts() { Prompts::setInstance(this); }
    ~QuietPrompts() override { Prompts::setInstance(nullptr); }
    QStringList texts;
    QMessageBox::StandardButton ask(QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                    QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        texts << text;
        return QMessageBox::Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

QString dnsLog()
{
    QFile log(QStringLiteral("/run/%1testnet/dns.log").arg(qEnvironmentVariable("CNX_TESTNET_PREFIX", "cnx-")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The hardware address of a test host's interface, read inside its namespace.
QString hostMac(const QString &hostNamespace)
{
    QProcess p;
    p.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"),
                                   qEnvironmentVariable("CNX_TESTNET_PREFIX", "cnx-") + hostNamespace,
                                   QStringLiteral("cat"), QStringLiteral("/sys/class/net/eth0/address")});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QString();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toUpper();
}

QString reverseName(const QString &address)
{
    const QStringList p = address.split(u'.');
    return p[3] + u'.' + p[2] + u'.' + p[1] + u'.' + p[0] + QStringLiteral(".in-addr.arpa");
}

// One machine with its window, the program's lookups registered.
struct Machine {
    QuietPrompts prompts;
    Project project;
    std::unique_ptr<AnalysisEngine> engine;
    ManufacturerList makers;
    std::unique_ptr<NodeLookups> lookups;
    int id = -1;

    explicit Machine(const QString &h1Mac)
    {
        project.createNode(40, 200);
        project.node(0)->addressLabel = padAddress(Client);
        id = project.createNode(200, 60);
        Tico &n = *project.node(id);
        n.nodeType = 1;
        n.addressLabel = QStringLiteral("010.213.000.050");
        n.dnsName = QStringLiteral("before.lan");
        n.nameLabel = n.dnsName;
        n.macAddress = QStringLiteral("00:00:5E:00:53:01");
        n.manufacturer = QStringLiteral("Before Maker");
        n.timeout = 1500;
        n.analysisState = StateAnswering;
        project.setModified(false);
        engine = std::make_unique<AnalysisEngine>(project);
        engine->setNetworkConnected(true);
        // the test's prefix list: h1's own prefix
        const QString key = ManufacturerList::key(h1Mac);
        makers.setLines({key + QStringLiteral(" Test Host Maker")});
        lookups = std::make_unique<NodeLookups>(project, &makers);
        lookups->registerStarter();
    }
    ~Machine()
    {
        if (Tico *n = project.node(id))
            delete TPropiedades::windowOf(*n);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lookups.reset();
    }
    Tico &node() { return *project.node(id); }
    TPropiedades *open() { return TPropiedades::openFor(project, *engine, id, TPropiedades::ModifyPageIndex, true, nullptr); }
};

QString octetsOf(ModifyPage *page)
{
    const auto o = page->octetTexts();
    return o[0] + u'.' + o[1] + u'.' + o[2] + u'.' + o[3];
}

} // namespace

class TestLookupNet : public QObject
{
    Q_OBJECT

    QHash<QString, QString> m_names;
    QString m_h1Mac;

private slots:
    void initTestCase();
    void obtainIp_data();
    void obtainIp();
    void resolveDns_data();
    void resolveDns();
    void stalledZone();
    void exitDuringAStalledLookup();
};

void TestLookupNet::initTestCase()
{
    const QString why = whyNoNames();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    m_names = names();
    QVERIFY(m_names.contains(Host1) && m_names.contains(SilentHost) && m_names.contains(RouterUnreachable));
    m_h1Mac = hostMac(QStringLiteral("h1"));
    QCOMPARE(m_h1Mac.size(), 17);
}

void TestLookupNet::obtainIp_data()
{
    QTest::addColumn<QString>("dnsText");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("address");
    QTest::newRow("h1 by name") << m_names.value(Host1) << true << padAddress(Host1);
    QTest::newRow("unknown name") << QStringLiteral("nobody.centinex.test") << false << "";
    QTest::newRow("silent host by name") << m_names.value(SilentHost) << false << "";
    // the router answers for it with host-unreachable: its address is no answer
    QTest::newRow("name behind the unreachable route") << m_names.value(RouterUnreachable) << false << "";
    QTest::newRow("address behind the unreachable route") << RouterUnreachable << false << "";
}

// Obtain IP fills the page only: the address, h1's own MAC and its maker from the
// prefix list, or "---" and "Not available."; never the router's address. The
// machine changes at Apply.
void TestLookupNet::obtainIp()
{
    QFETCH(QString, dnsText);
    QFETCH(bool, found);
    QFETCH(QString, address);
    Machine m(m_h1Mac);
    TPropiedades *w = m.open();
    ModifyPage *page = w->modifyPage();
    page->dnsBox()->setText(dnsText);
    QTest::mouseClick(page->obtainIpButton(), Qt::LeftButton);
    QVERIFY(w->isResolving());
    QTRY_VERIFY_WITH_TIMEOUT(!w->isResolving(), 15000);
    QCOMPARE(m.prompts.texts, QStringList());
    // nothing reached the machine
    QCOMPARE(m.node().addressLabel, QStringLiteral("010.213.000.050"));
    QCOMPARE(m.node().macAddress, QStringLiteral("00:00:5E:00:53:01"));
    QCOMPARE(m.node().manufacturer, QStringLiteral("Before Maker"));
    QVERIFY(!m.project.isModified());
    QVERIFY(!octetsOf(page).contains(QStringLiteral("010.213.000.001")));
    QVERIFY(!octetsOf(page).contains(padAddress(Router)));
    if (found) {
        QCOMPARE(octetsOf(page), address);
        QCOMPARE(page->macText(), m_h1Mac);
        QCOMPARE(page->manufacturerText(), QStringLiteral("Test Host Maker"));
    } else {
        QCOMPARE(octetsOf(page), QStringLiteral("---.---.---.---"));
        QCOMPARE(page->macText(), QStringLiteral("Not available."));
        QCOMPARE(page->manufacturerText(), QStringLiteral("Not available."));
    }
    // a name went to our server
    if (!parseDottedAddress(dnsText))
        QVERIFY2(dnsLog().contains(QStringLiteral("query[A] ") + dnsText), qPrintable(dnsLog().right(1500)));
    QVERIFY(w->apply());
    QCOMPARE(m.node().macAddress, page->macText());
    QCOMPARE(m.node().manufacturer, page->manufacturerText());
    QCOMPARE(m.node().addressLabel, found ? address : NoAddressText);
}

void TestLookupNet::resolveDns_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("answered");
    QTest::newRow("h1") << Host1 << m_names.value(Host1) << true;
    QTest::newRow("h2, no name") << Host2 << "-Sin DNS-" << true;
    QTest::newRow("silent host, named") << SilentHost << m_names.value(SilentHost) << false;
    QTest::newRow(".99, nobody") << AbsentHost << "-Does not exist-" << false;
}

void TestLookupNet::resolveDns()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(bool, answered);
    Machine m(m_h1Mac);
    TPropiedades *w = m.open();
    ModifyPage *page = w->modifyPage();
    const QStringList parts = address.split(u'.');   // typed unpadded
    page->setOctetTexts({parts[0], parts[1], parts[2], parts[3]});
    QTest::mouseClick(page->resolveDnsButton(), Qt::LeftButton);
    QVERIFY(w->isResolving());
    QTRY_VERIFY_WITH_TIMEOUT(!w->isResolving(), 15000);
    QCOMPARE(page->dnsText(), name);
    QCOMPARE(octetsOf(page), padAddress(address));
    if (answered) {
        QCOMPARE(page->macText().size(), 17);
        if (address == Host1) {
            QCOMPARE(page->macText(), m_h1Mac);
            QCOMPARE(page->manufacturerText(), QStringLiteral("Test Host Maker"));
        }
    } else {
        QCOMPARE(page->macText(), QStringLiteral("Not available."));
        QCOMPARE(page->manufacturerText(), QStringLiteral("Not available."));
    }
    QCOMPARE(m.node().dnsName, QStringLiteral("before.lan"));
    QCOMPARE(m.node().macAddress, QStringLiteral("00:00:5E:00:53:01"));
    QVERIFY(!m.project.isModified());
    QVERIFY2(dnsLog().contains(QStringLiteral("query[PTR] ") + reverseName(address)), qPrintable(dnsLog().right(1500)));
    QVERIFY(w->apply());
    QCOMPARE(m.node().dnsName, name);
    QCOMPARE(m.node().addressLabel, padAddress(address));
    QCOMPARE(m.node().macAddress, page->macText());
}

// A name under the zone whose server never answers: the resolver waits for its
// time-out while the GUI thread keeps ticking; the window closed meanwhile stays
// hidden and closes at the end.
void TestLookupNet::stalledZone()
{
    Machine m(m_h1Mac);
    TPropiedades *w = m.open();
    QPointer<TPropiedades> guard(w);
    const QString stalled = QStringLiteral("w%1.stall.test").arg(QCoreApplication::applicationPid());
    w->modifyPage()->dnsBox()->setText(stalled);
    QElapsedTimer t;
    t.start();
    w->modifyPage()->obtainIpButton()->click();
    // the GUI thread's ticks: the longest gap between two of a 20 ms timer
    qint64 last = 0, longestGap = 0;
    int animationSteps = 0;
    QString lastOctet = w->modifyPage()->octetTexts()[0];
    QTimer tick;
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, this, [&] {
        longestGap = qMax(longestGap, t.elapsed() - last);
        last = t.elapsed();
        if (guard && !guard->isClosed() && guard->modifyPage()->octetTexts()[0] != lastOctet) {
            lastOctet = guard->modifyPage()->octetTexts()[0];
            ++animationSteps;
        }
    });
    tick.start();
    QTest::qWait(300);
    QVERIFY(w->isResolving());
    w->cancelButton()->click();
    QVERIFY(w->isHidden());
    QVERIFY(!w->isClosed());
    QTRY_VERIFY_WITH_TIMEOUT(!guard || guard->isClosed(), 15000);
    const qint64 took = t.elapsed();
    tick.stop();
    // it did stall (the resolver's time-out is 2 s), and the GUI did not
    QVERIFY2(took >= 1500, qPrintable(QString::number(took)));
    QVERIFY2(longestGap < 250, qPrintable(QString::number(longestGap)));
    QVERIFY2(animationSteps >= 5, qPrintable(QString::number(animationSteps)));
    QVERIFY(!m.node().propertiesOpen);
    QCOMPARE(m.node().macAddress, QStringLiteral("00:00:5E:00:53:01"));
    QVERIFY(dnsLog().contains(QStringLiteral("query[A] ") + stalled));
}

// The program ends while a lookup is stuck in the stalled zone: it neither waits
// for it nor crashes (a helper program does it and is timed).
void TestLookupNet::exitDuringAStalledLookup()
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CNX_LOOKUP_EXIT), {QStringLiteral("x%1.stall.test").arg(QCoreApplication::applicationPid())});
    // the helper says when it leaves its event loop, 300 ms into the lookup
    QString out;
    QElapsedTimer t;
    while (!out.contains(QStringLiteral("resolving at exit")) && p.waitForReadyRead(10000))
        out += QString::fromLocal8Bit(p.readAll());
    t.start();
    QVERIFY2(out.contains(QStringLiteral("resolving at exit")), qPrintable(out));
    QVERIFY(p.waitForFinished(15000));
    const qint64 took = t.elapsed();
    out += QString::fromLocal8Bit(p.readAll());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("QThread")), qPrintable(out));
    // the resolver waits 2 s for the stalled zone; the end does not
    QVERIFY2(took < 1000, qPrintable(QString::number(took) + QStringLiteral(" ms: ") + out));
}

CENTINEX_NET_GUI_TEST_MAIN(TestLookupNet)
#include "tst_lookupnet.moc"
