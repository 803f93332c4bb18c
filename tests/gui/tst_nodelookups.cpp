// "Obtain IP" and "Resolve DNS" of a machine's properties window through the
// lookups the program registers (NodeLookups), on a scripted network: the real
// workers and mailboxes, the window's real buttons, nothing sent.
#include "tst_propertiesfixture.h"

#include "dialogs/nodelookups.h"
#include "discovery/maclookup.h"

#include "scriptednetwork.h"

#include <QElapsedTimer>
#include <QSemaphore>

namespace {

const QString H1 = QStringLiteral("10.213.0.11");
const QString H2 = QStringLiteral("10.213.0.12");

void office(ScriptedNetwork &net)
{
    net.answering = {H1, H2};
    net.names.insert(*parseDottedAddress(H1), QStringLiteral("h1.test"));
    net.addresses.insert(QStringLiteral("h1.test"), *parseDottedAddress(H1));
    net.addresses.insert(QStringLiteral("silent.test"), *parseDottedAddress(QStringLiteral("10.213.0.20")));
    net.macs.insert(H1, QStringLiteral("02:CE:00:00:00:11"));
    net.macs.insert(H2, QStringLiteral("02:CF:00:00:00:12"));
}

} // namespace

class TestNodeLookups : public QObject
{
    Q_OBJECT

private slots:
    void init() { nodeLookupStarter() = nullptr; }
    void cleanup() { nodeLookupStarter() = nullptr; }
    void registration();
    void pageShowsTheAnswer_data();
    void pageShowsTheAnswer();
    void closedDuringALookup();
    void nobodyWaitsForAStuckLookup();
};

// Registered, the window's lookup buttons work; the registration goes with the object.
void TestNodeLookups::registration()
{
    PropertiesFixture f;
    {
        NodeLookups lookups(f.project, nullptr);
        lookups.registerStarter();
        QVERIFY(bool(nodeLookupStarter()));
        TPropiedades *w = f.open(f.Pc);
        QVERIFY(w->modifyPage()->resolveDnsButton()->isEnabled());
        QVERIFY(w->modifyPage()->obtainIpButton()->isEnabled());
        // a request for a machine no longer in its slot starts nothing
        QVERIFY(!lookups.start({NodeLookupRequest::Kind::ObtainIp, f.Pc, f.node(f.Pc).serial + 1, 1, "h1.test"}));
        QCOMPARE(lookups.pending(), 0);
        w->closeNow();
    }
    QVERIFY(!nodeLookupStarter());
}

void TestNodeLookups::pageShowsTheAnswer_data()
{
    QTest::addColumn<bool>("obtain");
    QTest::addColumn<QString>("typed");   // the DNS box (Obtain IP) or the octets (Resolve DNS)
    QTest::addColumn<QString>("octets");
    QTest::addColumn<QString>("dns");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("maker");
    QTest::newRow("obtain: h1 by name") << true << "h1.test" << "010.213.000.011" << "h1.test"
                                        << "02:CE:00:00:00:11" << "Scripted Maker";
    QTest::newRow("obtain: padded address is decimal") << true << "010.213.000.011" << "010.213.000.011"
                                                       << "010.213.000.011" << "02:CE:00:00:00:11" << "Scripted Maker";
    QTest::newRow("obtain: unknown name") << true << "nobody.test" << "---.---.---.---" << "nobody.test"
                                          << "Not available." << "Not available.";
    QTest::newRow("obtain: silent host") << true << "silent.test" << "---.---.---.---" << "silent.test"
                                         << "Not available." << "Not available.";
    QTest::newRow("resolve: h1") << false << "10.213.0.11" << "010.213.000.011" << "h1.test"
                                 << "02:CE:00:00:00:11" << "Scripted Maker";
    QTest::newRow("resolve: h2, no name") << false << "10.213.0.12" << "010.213.000.012" << "-Sin DNS-"
                                          << "02:CF:00:00:00:12" << "No Manufacturer.";
    QTest::newRow("resolve: nobody") << false << "10.213.0.99" << "010.213.000.099" << "-Does not exist-"
                                     << "Not available." << "Not available.";
}

// The answer fills the page only; Apply stores it.
void TestNodeLookups::pageShowsTheAnswer()
{
    QFETCH(bool, obtain);
    QFETCH(QString, typed);
    QFETCH(QString, octets);
    QFETCH(QString, dns);
    QFETCH(QString, mac);
    QFETCH(QString, maker);
    PropertiesFixture f;
    ScriptedNetwork net;
    office(net);
    ManufacturerList makers;
    makers.setLines({QStringLiteral("02CE00 Scripted Maker")});
    NodeLookups lookups(f.project, &makers);
    lookups.setProbes(net.probes());
    lookups.registerStarter();
    Tico &n = f.node(f.Pc);
    n.macAddress = QStringLiteral("00:11:22:33:44:55");
    n.manufacturer = QStringLiteral("Old Maker");
    const QByteArray before = f.saved();
    TPropiedades *w = f.open(f.Pc, TPropiedades::ModifyPageIndex);
    ModifyPage *page = w->modifyPage();
    if (obtain) {
        page->dnsBox()->setText(typed);
        QTest::mouseClick(page->obtainIpButton(), Qt::LeftButton);
    } else {
        const QStringList parts = typed.split(u'.');
        page->setOctetTexts({parts[0], parts[1], parts[2], parts[3]});
        QTest::mouseClick(page->resolveDnsButton(), Qt::LeftButton);
    }
    QVERIFY(w->isResolving());
    QVERIFY(!page->dnsBox()->isEnabled());
    QVERIFY(!w->applyButton()->isEnabled());
    QTRY_VERIFY(!w->isResolving());
    QCOMPARE(lookups.pending(), 0);
    QCOMPARE(page->octetTexts()[0] + u'.' + page->octetTexts()[1] + u'.' + page->octetTexts()[2] + u'.'
                 + page->octetTexts()[3],
             octets);
    QCOMPARE(page->dnsText(), dns);
    QCOMPARE(page->macText(), mac);
    QCOMPARE(page->manufacturerText(), maker);
    QVERIFY(page->dnsBox()->isEnabled());
    QVERIFY(w->applyButton()->isEnabled());
    // the machine is as it was, the project unmarked
    QCOMPARE(f.saved(), before);
    QVERIFY(!f.project.isModified());
    // Apply stores what the page shows
    QVERIFY(w->apply());
    QCOMPARE(n.macAddress, mac);
    QCOMPARE(n.manufacturer, maker);
    QCOMPARE(n.dnsName, dns);
    if (octets != NoAddressText)
        QCOMPARE(n.addressLabel, octets);
}

// A window closed while its lookup runs is hidden until the answer comes, then closes;
// the answer reaches nothing else.
void TestNodeLookups::closedDuringALookup()
{
    PropertiesFixture f;
    ScriptedNetwork net;
    office(net);
    QSemaphore hold;
    net.onRequest = [&](int) { hold.acquire(); };
    NodeLookups lookups(f.project, nullptr);
    lookups.setProbes(net.probes());
    lookups.registerStarter();
    QList<NodeLookupAnswer> answers;
    connect(&lookups, &NodeLookups::answered, this, [&](const NodeLookupAnswer &a) { answers << a; });
    const QString oldMac = f.node(f.Pc).macAddress;
    TPropiedades *w = f.open(f.Pc, TPropiedades::ModifyPageIndex);
    QPointer<TPropiedades> guard(w);
    w->modifyPage()->dnsBox()->setText(QStringLiteral("h1.test"));
    w->modifyPage()->obtainIpButton()->click();
    QTRY_COMPARE(net.requestCount(), 1);
    w->cancelButton()->click();
    QVERIFY(w->isHidden());
    QVERIFY(!w->isClosed());
    // the animation keeps ticking meanwhile: the GUI thread is free
    const QString octetBefore = w->modifyPage()->octetTexts()[0];
    QTRY_VERIFY(w->modifyPage()->octetTexts()[0] != octetBefore);
    hold.release();
    QTRY_COMPARE(answers.size(), 1);
    QVERIFY(w->isClosed());
    QCOMPARE(f.node(f.Pc).macAddress, oldMac);
    runDeferredDeletes();
    QVERIFY(!guard);
    QVERIFY(!f.node(f.Pc).propertiesOpen);
}

// The lookups go (the program ends) while a worker is stuck on the resolver: nobody
// waits for it, and its late outcome is dropped.
void TestNodeLookups::nobodyWaitsForAStuckLookup()
{
    ScriptedNetwork net;
    office(net);
    QSemaphore hold;
    net.onRequest = [&](int) { hold.acquire(); };
    {
        PropertiesFixture f;
        auto lookups = std::make_unique<NodeLookups>(f.project, nullptr);
        lookups->setProbes(net.probes());
        lookups->registerStarter();
        int answers = 0;
        connect(lookups.get(), &NodeLookups::answered, this, [&] { ++answers; });
        TPropiedades *w = f.open(f.Pc, TPropiedades::ModifyPageIndex);
        w->modifyPage()->dnsBox()->setText(QStringLiteral("h1.test"));
        w->modifyPage()->obtainIpButton()->click();
        QTRY_COMPARE(net.requestCount(), 1);
        QElapsedTimer t;
        t.start();
        w->closeNow();
        lookups.reset();
        QVERIFY(t.elapsed() < 500);
        hold.release();
        // the worker ends alone; its outcome finds the mailbox closed
        QTest::qWait(200);
        QCOMPARE(answers, 0);
    }
}

QTEST_MAIN(TestNodeLookups)
#include "tst_nodelookups.moc"
