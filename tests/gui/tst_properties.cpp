// The machine properties window: its life (one per machine, hidden while a scan
// or lookup runs, closed for real with its machine or project), the showing steps,
// the two lookups' window side, the key rules of its boxes, its dates, the
// conditions page and its tree.
#include "tst_propertiesfixture.h"

#include "engine/alarmactions.h"
#include "engine/livelog.h"
#include "model/datetext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTreeView>

class TestProperties : public QObject
{
    Q_OBJECT

private slots:
    void showingSteps();
    void openingNeverMarks_data();
    void openingNeverMarks();
    void oneWindowPerMachine();
    void hiddenWhileBusy_data();
    void hiddenWhileBusy();
    void closedForReal_data();
    void closedForReal();
    void exclusionFollowsTheMachine();
    void engineRouting();
    void obtainIp();
    void resolveDns();
    void lateAnswersDropped();
    void octetKeys();
    void digitAndTextBoxes();
    void memoLimit();
    void dates();
    void conditionsPage();
    void actionHints();
    void treePage();
    void treePageLongChain();
};

// Every page shows the machine as the project holds it.
void TestProperties::showingSteps()
{
    PropertiesFixture f;
    Tico &pc = f.node(f.Pc);
    pc.macAddress = QStringLiteral("00:11:22:33:44:55");
    pc.manufacturer = QStringLiteral("Acme Networks");
    pc.description = QStringLiteral("First line\r\nSecond line");
    pc.otherData[0] = QStringLiteral("Dell");
    pc.otherData[11] = QStringLiteral("555-1234");
    pc.conditionLimits[4] = 1500;
    TPropiedades *w = f.open(f.Pc);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Properties of: (010.000.000.005)  pc5.lan"));
    QCOMPARE(w->tabs()->count(), 8);
    const QStringList titles{"Machine properties", "Modify properties", "Connection", "Individual errors control",
                             "Ports", "LOG", "Other data", "Tree view"};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(w->tabs()->tabText(i), titles[i]);
    QCOMPARE(w->currentPage(), 0);
    QVERIFY(pc.propertiesOpen);
    QCOMPARE(pc.propertiesWindow.data(), w);

    MachinePage *m = w->machinePage();
    QCOMPARE(m->titleLabel()->text(), QStringLiteral("pc5.lan"));   // no machine name: the name label
    QCOMPARE(m->typeLabel()->text(), QStringLiteral("PC"));
    QCOMPARE(m->dnsLabel()->text(), QStringLiteral("pc5.lan"));
    QCOMPARE(m->addressLabel()->text(), QStringLiteral("010.000.000.005"));
    QVERIFY(m->addressWarning()->isHidden());
    QCOMPARE(m->macLabel()->text(), QStringLiteral("00:11:22:33:44:55"));
    QCOMPARE(m->manufacturerLabel()->text(), QStringLiteral("Acme Networks"));
    QCOMPARE(m->parentDnsLabel()->text(), QStringLiteral("router.lan"));
    QCOMPARE(m->parentAddressLabel()->text(), QStringLiteral("010.000.000.001"));
    QCOMPARE(m->childrenBox()->toPlainText(), QStringLiteral("This machine is not linked to any others."));
    QCOMPARE(m->descriptionBox()->toPlainText(), QStringLiteral("First line\nSecond line"));
    QCOMPARE(m->positionLabel()->text(), QStringLiteral("Pos. X= 200, Pos. Y= 60."));
    QVERIFY(!m->excludedBox()->isChecked());
    // its links open the conditions and the other data
    QCOMPARE(m->modifyValuesLink()->text().contains(QStringLiteral(">Modify values:<")), true);
    emit m->modifyValuesLink()->linkActivated(QStringLiteral("#"));
    QCOMPARE(w->currentPage(), int(TPropiedades::ErrorsPageIndex));
    emit m->moreDataLink()->linkActivated(QStringLiteral("#"));
    QCOMPARE(w->currentPage(), int(TPropiedades::OtherDataPageIndex));
    w->setCurrentPage(0);
    emit m->moreInformationLink()->linkActivated(QStringLiteral("#"));
    QCOMPARE(w->currentPage(), int(TPropiedades::OtherDataPageIndex));

    ModifyPage *p = w->modifyPage();
    QCOMPARE(p->octetTexts(), (std::array<QString, 4>{"010", "000", "000", "005"}));
    QCOMPARE(p->typeList()->currentText(), QStringLiteral("PC"));
    QVERIFY(p->typeList()->isEnabled());
    QCOMPARE(p->dnsText(), QStringLiteral("pc5.lan"));
    QVERIFY(p->sameAsDns());
    QCOMPARE(p->nameText(), QStringLiteral("pc5.lan"));
    QVERIFY(!p->nameBox()->isEnabled());
    QCOMPARE(p->descriptionBox()->toPlainText(), QStringLiteral("First line\nSecond line"));
    QCOMPARE(p->macText(), QStringLiteral("00:11:22:33:44:55"));
    QCOMPARE(w->errorsPage()->limitText(4), QStringLiteral("1500"));
    QCOMPARE(w->otherDataPage()->textBox(0)->text(), QStringLiteral("Dell"));
    QCOMPARE(w->otherDataPage()->textBox(11)->text(), QStringLiteral("555-1234"));
    QCOMPARE(f.timeoutBox(w)->text(), QStringLiteral("5000"));

    // the router: its children in order, two lines each; a machine name as the title
    TPropiedades *r = f.open(f.Router);
    QCOMPARE(r->machinePage()->childrenBox()->toPlainText(),
             QStringLiteral("pc5.lan\n010.000.000.005\nprinter.lan\n010.000.000.009"));
    QCOMPARE(r->machinePage()->titleLabel()->text(), QStringLiteral("Edge router"));
    QCOMPARE(r->machinePage()->typeLabel()->text(), QStringLiteral("Router"));
    QVERIFY(!r->modifyPage()->sameAsDns());
    QCOMPARE(r->modifyPage()->nameText(), QStringLiteral("Edge router"));
    // the local machine: no parent, type list disabled showing "Local"
    TPropiedades *l = f.open(f.Local);
    QCOMPARE(l->machinePage()->parentDnsLabel()->text(), QStringLiteral("-----"));
    QCOMPARE(l->machinePage()->parentAddressLabel()->text(), QStringLiteral("-----"));
    QVERIFY(!l->modifyPage()->typeList()->isEnabled());
    QCOMPARE(l->modifyPage()->typeList()->currentIndex(), -1);
    QCOMPARE(l->modifyPage()->typeList()->placeholderText(), QStringLiteral("Local"));
    // the address-less laptop: "---" in each box, the warning beside the address
    TPropiedades *lap = f.open(f.Laptop);
    QCOMPARE(lap->modifyPage()->octetTexts(), (std::array<QString, 4>{"---", "---", "---", "---"}));
    QVERIFY(!lap->machinePage()->addressWarning()->isHidden());
    QVERIFY(!lap->modifyPage()->addressWarning()->isHidden());
    // the excluded printer: both boxes checked with their warnings
    TPropiedades *pr = f.open(f.Printer);
    QVERIFY(pr->machinePage()->excludedBox()->isChecked());
    QVERIFY(pr->modifyPage()->isExcluded());
    QVERIFY(!pr->machinePage()->excludedWarning()->isHidden());
    QCOMPARE(f.prompts.asked.size(), 0);
}

void TestProperties::openingNeverMarks_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("unmodified project") << false;
    QTest::newRow("modified project") << true;
}

// Opening and re-showing never change the project's modified mark, even where the
// pages adjust the machine (thresholds above a small time-out).
void TestProperties::openingNeverMarks()
{
    QFETCH(bool, modified);
    PropertiesFixture f;
    f.node(f.Pc).timeout = 300;   // below both thresholds
    f.project.setModified(modified);
    QSignalSpy marks(&f.project, &Project::modifiedChanged);
    TPropiedades *w = f.open(f.Pc);
    QCOMPARE(f.project.isModified(), modified);
    f.node(f.Pc).portScanRunning = true;
    w->reject();
    f.open(f.Pc);   // shown again: the showing steps once more
    QCOMPARE(f.project.isModified(), modified);
    QCOMPARE(marks.count(), 0);
    f.node(f.Pc).portScanRunning = false;
}

// One window per machine: a second opening brings the same one forward, on its
// page (unless the caller names the page, as the ports commands do), with the
// edits the user has not applied.
void TestProperties::oneWindowPerMachine()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc, TPropiedades::ErrorsPageIndex);
    QCOMPARE(w->currentPage(), 3);
    w->modifyPage()->setDnsText(QStringLiteral("edited.lan"));
    QCOMPARE(f.open(f.Pc, TPropiedades::MachinePageIndex), w);
    QCOMPARE(w->currentPage(), 3);
    QCOMPARE(w->modifyPage()->dnsText(), QStringLiteral("edited.lan"));
    // a restore from minimized keeps them too
    w->showMinimized();
    QCOMPARE(f.open(f.Pc), w);
    QVERIFY(!w->isMinimized());
    QCOMPARE(w->modifyPage()->dnsText(), QStringLiteral("edited.lan"));
    QCOMPARE(f.open(f.Pc, TPropiedades::PortsPageIndex, true), w);
    QCOMPARE(w->currentPage(), int(TPropiedades::PortsPageIndex));
    // another machine gets its own window
    TPropiedades *other = f.open(f.Router);
    QVERIFY(other && other != w);
    QCOMPARE(f.node(f.Router).propertiesWindow.data(), other);
    QVERIFY(!f.open(99));
}

void TestProperties::hiddenWhileBusy_data()
{
    QTest::addColumn<bool>("scan");   // a port scan runs; otherwise a lookup
    QTest::newRow("port scan") << true;
    QTest::newRow("lookup") << false;
}

// Closing while a scan or a lookup runs only hides the window; the end of either
// closes it. Opening it again meanwhile shows it afresh and keeps it open.
void TestProperties::hiddenWhileBusy()
{
    QFETCH(bool, scan);
    PropertiesFixture f;
    QList<NodeLookupRequest> requests;
    nodeLookupStarter() = [&](const NodeLookupRequest &r) {
        requests << r;
        return true;
    };
    TPropiedades *w = f.open(f.Pc);
    QPointer<TPropiedades> guard(w);
    auto begin = [&] {
        if (scan)
            f.node(f.Pc).portScanRunning = true;
        else
            w->modifyPage()->obtainIpButton()->click();
    };
    auto end = [&] {
        if (scan) {
            f.node(f.Pc).portScanRunning = false;
            emit w->portsPage()->scanIdle();
        } else {
            NodeLookupAnswer a{f.Pc, requests.last().serial, requests.last().generation, {}, {}, {}, {}};
            w->lookupFinished(a);
        }
    };
    begin();
    QVERIFY(!w->isIdle());
    w->cancelButton()->click();
    QVERIFY(w->isHidden());
    QVERIFY(w->closeWhenIdle());
    QVERIFY(f.node(f.Pc).propertiesOpen);
    QCOMPARE(TPropiedades::windowOf(f.node(f.Pc)), w);
    // opened again while busy: shown afresh, no longer waiting to close
    w->modifyPage()->setNameText(QStringLiteral("not applied"));
    QCOMPARE(f.open(f.Pc), w);
    QVERIFY(w->isVisible());
    QVERIFY(!w->closeWhenIdle());
    if (scan)   // the showing steps ran again (a lookup keeps its boxes until it ends)
        QCOMPARE(w->modifyPage()->nameText(), QStringLiteral("pc5.lan"));
    end();
    QVERIFY(!w->isClosed());
    // closed again, busy again: the end closes it for real
    begin();
    w->close();
    QVERIFY(w->isHidden() && w->closeWhenIdle());
    end();
    QVERIFY(w->isClosed());
    QVERIFY(!f.node(f.Pc).propertiesOpen);
    QVERIFY(!f.node(f.Pc).propertiesWindow);
    runDeferredDeletes();
    QVERIFY(!guard);
    nodeLookupStarter() = nullptr;
}

void TestProperties::closedForReal_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("event");
    QTest::newRow("Cancel, nothing running") << int(PropertiesFixture::Pc) << "cancel";
    QTest::newRow("the machine deleted during its scan") << int(PropertiesFixture::Pc) << "delete";
    QTest::newRow("a new project, other machine") << int(PropertiesFixture::Router) << "new";
    QTest::newRow("a new project, the local machine") << int(PropertiesFixture::Local) << "new";
    QTest::newRow("another project opened, the local machine") << int(PropertiesFixture::Local) << "replace";
}

// The ends that close for real: the machine forgets its window and the window goes.
void TestProperties::closedForReal()
{
    QFETCH(int, node);
    QFETCH(QString, event);
    PropertiesFixture f;
    TPropiedades *w = f.open(node);
    QPointer<TPropiedades> guard(w);
    QSignalSpy closed(w, &TPropiedades::closed);
    if (event == "cancel") {
        w->cancelButton()->click();
    } else if (event == "delete") {
        f.node(node).portScanRunning = true;
        QVERIFY(f.project.deleteNode(node));
    } else if (event == "new") {
        QVERIFY(f.project.newProject());
    } else {
        Project other;
        other.createNode(40, 200);
        f.project.adopt(other);
    }
    QCOMPARE(closed.count(), 1);
    QVERIFY(w->isClosed());
    QVERIFY(w->isHidden());
    if (Tico *n = f.project.node(node)) {
        QVERIFY(!n->propertiesOpen);
        QVERIFY(!n->propertiesWindow);
    }
    runDeferredDeletes();
    QVERIFY(!guard);
}

// "Do not analyze this machine." follows the machine when it is excluded or
// included elsewhere (the commands, the alarm action, an answered manual ping),
// and nothing else the user typed changes.
void TestProperties::exclusionFollowsTheMachine()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc);
    w->modifyPage()->setDnsText(QStringLiteral("typed.lan"));
    f.project.excludeNode(f.Pc);   // as "Do not analyze this machine" and the alarm action do
    QVERIFY(w->machinePage()->excludedBox()->isChecked());
    QVERIFY(w->modifyPage()->isExcluded());
    QVERIFY(!w->machinePage()->excludedWarning()->isHidden());
    QVERIFY(!w->modifyPage()->excludedWarning()->isHidden());
    QCOMPARE(w->modifyPage()->dnsText(), QStringLiteral("typed.lan"));
    f.project.includeNode(f.Pc);
    QVERIFY(!w->machinePage()->excludedBox()->isChecked());
    QVERIFY(!w->modifyPage()->isExcluded());
    // the alarm action "stop analysing this machine" (condition 0 has it on a new machine)
    {
        LiveLog log;
        AlarmActions actions(f.project, *f.engine, log);
        actions.runConditionActions(f.Pc, 0, recordTimeStamp(QDateTime::currentDateTime()), {});
    }
    QCOMPARE(f.node(f.Pc).analysisState, int(StateExcluded));
    QVERIFY(w->modifyPage()->isExcluded());
    QVERIFY(w->machinePage()->excludedBox()->isChecked());
    f.project.includeNode(f.Pc);
    QVERIFY(!w->modifyPage()->isExcluded());

    // the user's own unapplied check survives other changes of the machine
    w->modifyPage()->excludedBox()->click();
    QVERIFY(w->machinePage()->excludedBox()->isChecked());   // the two boxes mirror each other
    emit f.project.nodeChanged(f.Pc);
    QVERIFY(w->modifyPage()->isExcluded());
    w->machinePage()->excludedBox()->click();
    QVERIFY(!w->modifyPage()->isExcluded());

    // an answered manual ping brings an excluded machine back
    f.project.excludeNode(f.Pc);
    QVERIFY(w->modifyPage()->isExcluded());
    f.ping = [](const PingJob &job) {
        IcmpEchoResult r;
        r.kind = IcmpEchoKind::EchoReply;
        r.roundTripMs = 3;
        r.fromAddress = unpadAddress(job.address);
        r.bytesReceived = 40;
        r.ttl = 64;
        return r;
    };
    QSignalSpy processed(f.engine.get(), &AnalysisEngine::pingProcessed);
    QVERIFY(f.engine->sendPing(f.Pc, AnalysisEngine::PingMode::Manual));
    QVERIFY(processed.wait(5000));
    QCOMPARE(f.node(f.Pc).analysisState, int(StateAnswering));
    QVERIFY(!w->modifyPage()->isExcluded());
    QVERIFY(!w->machinePage()->excludedBox()->isChecked());
}

// The pages' requests reach the engine: a confirmed reset resets the machine's
// statistics without a second question, "Force ping now" pings it, a moved marker
// marks the project.
void TestProperties::engineRouting()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc);
    f.node(f.Pc).storeRecord(12, QDateTime::currentDateTime());
    f.node(f.Pc).errorCount = 3;
    QSignalSpy resets(f.engine.get(), &AnalysisEngine::nodeStatisticsReset);
    emit w->logPage()->resetConfirmed();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(resets.at(0).at(0).toInt(), int(f.Pc));
    QCOMPARE(f.node(f.Pc).recordCount(), 0);
    QCOMPARE(f.node(f.Pc).errorCount, 0);
    emit w->connectionPage()->resetConfirmed();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(f.prompts.asked.size(), 0);

    QList<PingJob> jobs;
    f.ping = [&](const PingJob &job) {
        jobs << job;
        return IcmpEchoResult{};
    };
    QSignalSpy processed(f.engine.get(), &AnalysisEngine::pingProcessed);
    emit w->connectionPage()->pingNowRequested();
    QVERIFY(processed.wait(5000));
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].node, int(f.Pc));
    QVERIFY(jobs[0].manual);

    QVERIFY(!f.project.isModified());
    emit w->connectionPage()->thresholdsEdited();
    QVERIFY(f.project.isModified());
}

// "Obtain IP": enabled by text in the DNS box, the network warning, the busy
// animation, the controls disabled, the request by value, the end step filling the
// page only (the machine changes at Apply).
void TestProperties::obtainIp()
{
    PropertiesFixture f;
    QList<NodeLookupRequest> requests;
    nodeLookupStarter() = [&](const NodeLookupRequest &r) {
        requests << r;
        return true;
    };
    TPropiedades *w = f.open(f.Laptop);   // no DNS name
    ModifyPage *p = w->modifyPage();
    QVERIFY(!p->obtainIpButton()->isEnabled());
    QVERIFY(p->resolveDnsButton()->isEnabled());
    p->dnsBox()->setFocus();
    QTest::keyClicks(p->dnsBox(), QStringLiteral("h1.test"));
    QVERIFY(p->obtainIpButton()->isEnabled());
    p->dnsBox()->clear();   // emptying the box does not disable it
    QVERIFY(p->obtainIpButton()->isEnabled());
    QTest::keyClicks(p->dnsBox(), QStringLiteral("h1.test"));

    f.engine->setNetworkConnected(false);
    p->obtainIpButton()->click();
    QCOMPARE(f.prompts.texts(), QStringList{TPropiedades::notConnectedText()});   // warned, and it goes on
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, NodeLookupRequest::Kind::ObtainIp);
    QCOMPARE(requests[0].text, QStringLiteral("h1.test"));
    QCOMPARE(requests[0].node, int(f.Laptop));
    QCOMPARE(requests[0].serial, f.node(f.Laptop).serial);
    QCOMPARE(requests[0].generation, w->lookupGeneration());
    QVERIFY(w->isResolving());
    QCOMPARE(p->busyMode(), 1);
    QVERIFY(p->animationTimer().isActive());
    QCOMPARE(p->animationTimer().interval(), 100);
    for (QWidget *c : std::initializer_list<QWidget *>{p->resolveDnsButton(), p->obtainIpButton(), p->dnsBox(),
                                                        p->octetBox(0), p->octetBox(3), p->descriptionBox(), w->okButton(),
                                                        w->applyButton()})
        QVERIFY(!c->isEnabled());
    // mode 1: n dashes in every box, n = 0, 1, 2, 3, 4, 0
    const QStringList dashes{"", "-", "--", "---", "----", ""};
    for (const QString &d : dashes) {
        p->animationTick();
        QCOMPARE(p->octetTexts(), (std::array<QString, 4>{d, d, d, d}));
    }
    // a second press while it runs starts nothing
    w->obtainIp();
    QCOMPARE(requests.size(), 1);

    NodeLookupAnswer a;
    a.node = f.Laptop;
    a.serial = requests[0].serial;
    a.generation = requests[0].generation;
    a.octets = std::array<QString, 4>{"010", "213", "000", "010"};
    a.macAddress = QStringLiteral("02:00:0a:d5:00:0a");
    a.manufacturer = QStringLiteral("Test Manufacturer");
    w->lookupFinished(a);
    QVERIFY(!w->isResolving());
    QVERIFY(!p->animationTimer().isActive());
    QCOMPARE(p->octetTexts(), (std::array<QString, 4>{"010", "213", "000", "010"}));
    QCOMPARE(p->macText(), QStringLiteral("02:00:0a:d5:00:0a"));
    for (QWidget *c : std::initializer_list<QWidget *>{p->resolveDnsButton(), p->obtainIpButton(), p->dnsBox(),
                                                        p->octetBox(0), w->okButton(), w->applyButton()})
        QVERIFY(c->isEnabled());
    QVERIFY(!p->nameBox()->isEnabled() || !p->sameAsDns());
    // nothing reached the machine yet
    QCOMPARE(f.node(f.Laptop).addressLabel, NoAddressText);
    QCOMPARE(f.node(f.Laptop).macAddress, QStringLiteral("Not available."));
    QVERIFY(w->apply());
    QCOMPARE(f.node(f.Laptop).addressLabel, QStringLiteral("010.213.000.010"));
    QCOMPARE(f.node(f.Laptop).macAddress, QStringLiteral("02:00:0a:d5:00:0a"));
    QCOMPARE(f.node(f.Laptop).manufacturer, QStringLiteral("Test Manufacturer"));
    QCOMPARE(f.node(f.Laptop).dnsName, QStringLiteral("h1.test"));

    // a lookup ending with the DNS box empty disables "Obtain IP" again
    w->obtainIp();
    NodeLookupAnswer b{f.Laptop, f.node(f.Laptop).serial, w->lookupGeneration(), {}, QString(), {}, {}};
    w->lookupFinished(b);
    QVERIFY(p->dnsText().isEmpty());
    QVERIFY(!p->obtainIpButton()->isEnabled());
    QVERIFY(p->resolveDnsButton()->isEnabled());

    // no lookup could be started: the boxes come back at once
    nodeLookupStarter() = [](const NodeLookupRequest &) { return false; };
    p->setDnsText(QStringLiteral("h1.test"));
    p->animationTick();
    w->obtainIp();
    QVERIFY(!w->isResolving());
    QCOMPARE(p->octetTexts(), (std::array<QString, 4>{"010", "213", "000", "010"}));
    QVERIFY(p->dnsBox()->isEnabled());
    // none registered: both buttons stay disabled
    nodeLookupStarter() = nullptr;
    TPropiedades *r = f.open(f.Router);
    QVERIFY(!r->modifyPage()->obtainIpButton()->isEnabled());
    QVERIFY(!r->modifyPage()->resolveDnsButton()->isEnabled());
}

// "Resolve DNS": an address the rule refuses gets the Apply message and no lookup;
// a good one is handed on joined as typed, animates the DNS box, and the answer
// fills the DNS box (and, with "Same as DNS.", the name box).
void TestProperties::resolveDns()
{
    PropertiesFixture f;
    QList<NodeLookupRequest> requests;
    nodeLookupStarter() = [&](const NodeLookupRequest &r) {
        requests << r;
        return true;
    };
    TPropiedades *w = f.open(f.Pc);
    ModifyPage *p = w->modifyPage();
    p->setOctetTexts({"127", "0", "0", "1"});
    p->resolveDnsButton()->click();
    QCOMPARE(f.prompts.texts(), QStringList{TPropiedades::incorrectAddressText()});
    QVERIFY(requests.isEmpty());
    QVERIFY(!w->isResolving());

    p->setOctetTexts({"10", "213", "0", "99"});
    p->resolveDnsButton()->click();
    QCOMPARE(f.prompts.asked.size(), 1);   // connected: no warning
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, NodeLookupRequest::Kind::ResolveDns);
    QCOMPARE(requests[0].text, QStringLiteral("10.213.0.99"));
    QCOMPARE(p->busyMode(), 2);
    for (int n = 0; n < 16; ++n) {
        p->animationTick();
        QCOMPARE(p->dnsText(), QStringLiteral("Resolviendo") + QString(n % 15, QLatin1Char('.')));
    }
    NodeLookupAnswer a{f.Pc, requests[0].serial, requests[0].generation,
                       std::array<QString, 4>{"010", "213", "000", "099"}, QStringLiteral("-Does not exist-"),
                       QStringLiteral("Not available."), QStringLiteral("Not available.")};
    w->lookupFinished(a);
    QCOMPARE(p->dnsText(), QStringLiteral("-Does not exist-"));
    QCOMPARE(p->nameText(), QStringLiteral("-Does not exist-"));   // "Same as DNS." follows the box
    QCOMPARE(f.node(f.Pc).dnsName, QStringLiteral("pc5.lan"));
    nodeLookupStarter() = nullptr;
}

// Answers for another lookup, another window or a machine that is gone change nothing.
void TestProperties::lateAnswersDropped()
{
    PropertiesFixture f;
    QList<NodeLookupRequest> requests;
    nodeLookupStarter() = [&](const NodeLookupRequest &r) {
        requests << r;
        return true;
    };
    TPropiedades *w = f.open(f.Pc);
    w->obtainIp();
    const NodeLookupRequest first = requests.last();
    const std::array<QString, 4> found{"010", "000", "000", "077"};
    auto answer = [&](int node, quint64 serial, quint64 generation) {
        return NodeLookupAnswer{node, serial, generation, found, {}, {}, {}};
    };
    w->lookupFinished(answer(f.Pc, first.serial, first.generation + 1));   // an earlier or later lookup
    w->lookupFinished(answer(f.Router, first.serial, first.generation));   // another machine
    w->lookupFinished(answer(f.Pc, first.serial + 1000, first.generation)); // another machine in the slot
    QVERIFY(w->isResolving());

    // the machine is deleted while its lookup runs; a new machine takes the slot and opens its window
    QPointer<TPropiedades> guard(w);
    QVERIFY(f.project.deleteNode(f.Pc));
    runDeferredDeletes();
    QVERIFY(!guard);
    const int reused = f.project.createNode(30, 30);
    QCOMPARE(reused, int(f.Pc));
    TPropiedades *again = f.open(reused, TPropiedades::ModifyPageIndex);
    again->obtainIp();
    again->lookupFinished(answer(reused, first.serial, first.generation));   // the old machine's answer
    QVERIFY(again->isResolving());
    QVERIFY(again->modifyPage()->octetTexts() != found);
    again->lookupFinished(answer(reused, f.node(reused).serial, again->lookupGeneration()));
    QVERIFY(!again->isResolving());
    QCOMPARE(again->modifyPage()->octetTexts(), found);
    nodeLookupStarter() = nullptr;
}

// The octet boxes: digits and backspace only, three at most; "." moves on in the
// first three and is dropped in the fourth; pasting obeys the same rules.
void TestProperties::octetKeys()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Laptop, TPropiedades::ModifyPageIndex);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ModifyPage *p = w->modifyPage();
    for (int i = 0; i < 4; ++i)
        p->octetBox(i)->clear();
    p->octetBox(0)->setFocus();
    // each key goes where the focus is
    for (const QChar c : QStringLiteral("10.2x13.0.9.9"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QCOMPARE(p->octetTexts(), (std::array<QString, 4>{"10", "213", "0", "99"}));
    QCOMPARE(QApplication::focusWidget(), p->octetBox(3));
    QTest::keyClick(p->octetBox(3), Qt::Key_Backspace);
    QCOMPARE(p->octetBox(3)->text(), QStringLiteral("9"));
    p->octetBox(1)->clear();
    QTest::keyClicks(p->octetBox(1), QStringLiteral("2134"));   // a fourth digit is not taken
    QCOMPARE(p->octetBox(1)->text(), QStringLiteral("213"));
    QTest::keyClicks(p->octetBox(2), QStringLiteral(" -+"));
    QCOMPARE(p->octetBox(2)->text(), QStringLiteral("0"));
    // "---" of a machine without an address: digits typed over it, nothing else added to it
    p->setOctetTexts({"---", "---", "---", "---"});
    p->octetBox(2)->setFocus();
    p->octetBox(2)->end(false);
    QTest::keyClick(p->octetBox(2), Qt::Key_Backspace);
    QTest::keyClicks(p->octetBox(2), QStringLiteral("-7a"));
    QCOMPARE(p->octetBox(2)->text(), QStringLiteral("--7"));
    p->octetBox(2)->selectAll();
    QTest::keyClicks(p->octetBox(2), QStringLiteral("42"));
    QCOMPARE(p->octetBox(2)->text(), QStringLiteral("42"));

    // pasting: only digits, and not beyond three
    p->octetBox(2)->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1.2"));
    p->octetBox(2)->paste();
    QCOMPARE(p->octetBox(2)->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("4444"));
    p->octetBox(2)->paste();
    QCOMPARE(p->octetBox(2)->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("44"));
    p->octetBox(2)->paste();
    QCOMPARE(p->octetBox(2)->text(), QStringLiteral("44"));
    p->octetBox(2)->insert(QStringLiteral("a"));
    QCOMPARE(p->octetBox(2)->text(), QStringLiteral("44"));
}

// The limit boxes take digits only, six at most, typed or pasted; the text boxes
// hold 1024 characters; a longer value the machine already has is shown whole.
void TestProperties::digitAndTextBoxes()
{
    PropertiesFixture f;
    f.node(f.Pc).otherData[1] = QString(1100, QLatin1Char('m'));
    TPropiedades *w = f.open(f.Pc, TPropiedades::ErrorsPageIndex);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TextBox *limit = w->errorsPage()->limitBox(2);
    limit->clear();
    limit->setFocus();
    QTest::keyClicks(limit, QStringLiteral("12a-b3.4 5678"));
    QCOMPARE(limit->text(), QStringLiteral("123456"));
    limit->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1 2"));
    limit->paste();
    QCOMPARE(limit->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("1234567"));
    limit->paste();
    QCOMPARE(limit->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("20"));
    limit->paste();
    QCOMPARE(limit->text(), QStringLiteral("20"));

    TextBox *dns = w->modifyPage()->dnsBox();
    dns->setText(QString(1020, QLatin1Char('d')));
    dns->end(false);
    QTest::keyClicks(dns, QStringLiteral("123456"));
    QCOMPARE(dns->text().size(), 1024);
    dns->clear();
    QGuiApplication::clipboard()->setText(QString(1025, QLatin1Char('x')));
    dns->paste();
    QCOMPARE(dns->text().size(), 0);

    TextBox *model = w->otherDataPage()->textBox(1);
    QCOMPARE(model->text().size(), 1100);   // never cut
    model->end(false);
    QTest::keyClicks(model, QStringLiteral("zz"));
    QCOMPARE(model->text().size(), 1100);
    QTest::keyClick(model, Qt::Key_Backspace);
    QCOMPARE(model->text().size(), 1099);
}

// The description memo holds 9999 characters at most, typed or pasted.
void TestProperties::memoLimit()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc, TPropiedades::ModifyPageIndex);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    MemoBox *memo = w->modifyPage()->descriptionBox();
    QCOMPARE(memo->maxChars(), 9999);
    memo->setText(QString(9990, QLatin1Char('a')));
    memo->moveCursor(QTextCursor::End);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("bcdefghijklm"));
    QCOMPARE(memo->length(), 9999);
    QVERIFY(memo->toPlainText().endsWith(QStringLiteral("bcdefghij")));
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->length(), 9999);
    // pasting is cut to the room left, a selection's room included
    memo->setText(QString(9995, QLatin1Char('a')));
    memo->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789"));
    memo->paste();
    QCOMPARE(memo->length(), 9999);
    QVERIFY(memo->toPlainText().endsWith(QStringLiteral("aaa0123")));
    memo->selectAll();
    memo->paste();
    QCOMPARE(memo->toPlainText(), QStringLiteral("0123456789"));
    // a longer description the machine has is shown whole
    memo->setText(QString(10005, QLatin1Char('z')));
    QCOMPARE(memo->length(), 10005);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("y"));
    QCOMPARE(memo->length(), 10005);
}

// A picker shows its field's date (or now, for an empty or unreadable field); an
// untouched one leaves its field as it was; a changed one writes the program's form.
void TestProperties::dates()
{
    PropertiesFixture f;
    Tico &pc = f.node(f.Pc);
    pc.otherData[7] = QStringLiteral("05/03/2024 02:30:00 PM");   // another version's form
    pc.otherData[8] = QString();
    TPropiedades *w = f.open(f.Pc, TPropiedades::OtherDataPageIndex);
    OtherDataPage *o = w->otherDataPage();
    QCOMPARE(o->datePicker(7)->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    QVERIFY(qAbs(o->datePicker(8)->dateTime().secsTo(QDateTime::currentDateTime())) < 60);
    QVERIFY(w->apply());
    QCOMPARE(pc.otherData[7], QStringLiteral("05/03/2024 02:30:00 PM"));
    QCOMPARE(pc.otherData[8], QString());

    pc.otherData[8] = QStringLiteral("sometime in 2023");
    w->runShowingSteps();
    QVERIFY(qAbs(o->datePicker(8)->dateTime().secsTo(QDateTime::currentDateTime())) < 60);
    o->datePicker(7)->setFocus();
    o->datePicker(7)->setDateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)));
    QVERIFY(w->apply());
    QCOMPARE(pc.otherData[7], QStringLiteral("31/12/2025 23:59:58"));
    QCOMPARE(pc.otherData[8], QStringLiteral("sometime in 2023"));
    QCOMPARE(readDateText(pc.otherData[7]).value_or(QDateTime()), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)));
    // the labels, in the machine's field order
    QCOMPARE(OtherDataPage::fieldLabel(6), QStringLiteral("Alternative telephon"));
    QCOMPARE(OtherDataPage::fieldLabel(8), QStringLiteral("Guarantee expiration date"));
}

// "Individual errors control": a condition's box marks the project at once; the
// pictures edit the working copy, which reaches the machine at Apply.
void TestProperties::conditionsPage()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc, TPropiedades::ErrorsPageIndex);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ErrorsPage *e = w->errorsPage();
    QCOMPARE(e->heading()->text(), QStringLiteral("Controlling the following errors:"));
    QCOMPARE(e->conditionBox(4)->text(), QStringLiteral("Response time has been greater than"));
    // row 0 of a new machine: checked, notice window and "stop analysing this machine" on
    QVERIFY(e->conditionBox(0)->isChecked());
    for (int column = 1; column <= 6; ++column)
        QCOMPARE(ErrorsPage::showsOn(e->actionPicture(0, column)), column == 1 || column == 5);
    QVERIFY(!e->conditionBox(3)->isChecked());
    QVERIFY(!e->actionPicture(3, 1)->isEnabled());

    QSignalSpy marks(&f.project, &Project::modifiedChanged);
    QTest::mouseClick(e->conditionBox(3), Qt::LeftButton, {}, QPoint(8, e->conditionBox(3)->height() / 2));
    QCOMPARE(marks.count(), 1);
    QVERIFY(f.project.isModified());
    QCOMPARE(e->working().matrix[3][AlarmEnabled], 1);
    QVERIFY(e->actionPicture(3, 1)->isEnabled());
    QVERIFY(!ErrorsPage::showsOn(e->actionPicture(3, 1)));
    e->actionPicture(3, 1)->click();
    e->actionPicture(3, 6)->click();
    QVERIFY(ErrorsPage::showsOn(e->actionPicture(3, 1)));
    QCOMPARE(e->working().matrix[3][AlarmStopAnalysis], 1);
    e->actionPicture(3, 6)->click();
    QCOMPARE(e->working().matrix[3][AlarmStopAnalysis], -1);
    // unchecking: every picture "off" and disabled, the action values kept
    e->conditionBox(3)->click();
    QCOMPARE(e->working().matrix[3][AlarmEnabled], -1);
    QCOMPARE(e->working().matrix[3][AlarmWindow], 1);
    QVERIFY(!ErrorsPage::showsOn(e->actionPicture(3, 1)) && !e->actionPicture(3, 1)->isEnabled());
    e->conditionBox(3)->click();
    QVERIFY(ErrorsPage::showsOn(e->actionPicture(3, 1)));

    // sound, e-mail, execute: "off" opens the action dialog (none yet: nothing happens); "on" turns off at once
    e->actionPicture(3, AlarmSound)->click();
    QCOMPARE(e->working().matrix[3][AlarmSound], -1);
    QList<QPair<int, int>> opened;
    ErrorsPage::actionDialogOpener() = [&](ErrorsPage *page, int condition, int column) {
        opened << qMakePair(condition, column);
        page->working().soundFile[size_t(condition)] = QStringLiteral("/sounds/a.wav");
        page->working().matrix[size_t(condition)][size_t(column)] = 1;
        page->displayRow(condition);
    };
    e->actionPicture(3, AlarmSound)->click();
    QCOMPARE(opened, (QList<QPair<int, int>>{{3, AlarmSound}}));
    QVERIFY(ErrorsPage::showsOn(e->actionPicture(3, AlarmSound)));
    e->actionPicture(0, AlarmMail)->click();
    QCOMPARE(opened.size(), 2);
    e->actionPicture(3, AlarmSound)->click();   // on → off, its file kept
    QCOMPARE(opened.size(), 2);
    QCOMPARE(e->working().matrix[3][AlarmSound], -1);
    QCOMPARE(e->working().soundFile[3], QStringLiteral("/sounds/a.wav"));
    ErrorsPage::actionDialogOpener() = nullptr;

    // the machine has none of it until Apply
    QCOMPARE(f.node(f.Pc).alarmMatrix[3][AlarmEnabled], -1);
    QVERIFY(w->apply());
    QCOMPARE(f.node(f.Pc).alarmMatrix, e->working().matrix);
    QCOMPARE(f.node(f.Pc).alarmMatrix[3][AlarmWindow], 1);
    QCOMPARE(f.node(f.Pc).soundFile[3], QStringLiteral("/sounds/a.wav"));
    QCOMPARE(f.node(f.Pc).mailList[0], QString());
}

// Moving over an action picture writes its hint line in its row, clearing the
// others; moving over the rows elsewhere clears them all.
void TestProperties::actionHints()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc, TPropiedades::ErrorsPageIndex);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ErrorsPage *e = w->errorsPage();
    QCOMPARE(e->actionPicture(2, AlarmMail)->toolTip(), QStringLiteral("Send e-mails to a mailing list to report the error."));
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(e->actionPicture(0, AlarmExcludeNode), &enter);
    QCOMPARE(e->hintLine(0)->text(), QStringLiteral("Discard..."));
    QApplication::sendEvent(e->actionPicture(5, AlarmSound), &enter);
    QCOMPARE(e->hintLine(5)->text(), QStringLiteral("Play sound..."));
    QCOMPARE(e->hintLine(0)->text(), QString());
    QWidget *rows = e->rowsArea()->widget();
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), rows->mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(rows, &move);
    QCOMPARE(e->hintLine(5)->text(), QString());
    // showing the window again clears them too
    QApplication::sendEvent(e->actionPicture(7, AlarmExecute), &enter);
    QCOMPARE(e->hintLine(7)->text(), QStringLiteral("Execute file..."));
    w->runShowingSteps();
    QCOMPARE(e->hintLine(7)->text(), QString());
}

// The tree page: this machine's subtree under "INICIO (...)"; "Refresh" and the
// two boxes show the whole network under "Local".
void TestProperties::treePage()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Router, TPropiedades::TreePageIndex);
    NetworkTreeModel *m = w->treePage()->model();
    auto lines = [m] {
        QStringList l;
        for (int i = 0; i < m->lineCount(); ++i)
            l << QString(m->lineDepth(i), QLatin1Char(' ')) + m->lineText(i);
        return l;
    };
    QCOMPARE(lines(), (QStringList{"INICIO (010.000.000.001  router.lan)", " (pc5.lan) 010.000.000.005",
                                   " (printer.lan) 010.000.000.009"}));
    QVERIFY(w->treePage()->tree()->isExpanded(m->index(0, 0)));
    w->treePage()->refreshButton()->click();
    QCOMPARE(lines(), (QStringList{"Local", " (router.lan) 010.000.000.001", "  (pc5.lan) 010.000.000.005",
                                   "  (printer.lan) 010.000.000.009"}));
    w->treePage()->namesBox()->click();
    QCOMPARE(lines(), (QStringList{"Local", " 010.000.000.001", "  010.000.000.005", "  010.000.000.009"}));
    w->treePage()->addressesBox()->click();
    QCOMPARE(lines(), (QStringList{"Local", " ", "  ", "  "}));
    w->treePage()->collapseButton()->click();
    QVERIFY(!w->treePage()->tree()->isExpanded(m->index(0, 0)));
    w->treePage()->expandButton()->click();
    QVERIFY(w->treePage()->tree()->isExpanded(m->index(0, 0, m->index(0, 0))));
    // shown again: this machine's subtree (the boxes as they are)
    w->runShowingSteps();
    QCOMPARE(m->lineText(0), QStringLiteral("INICIO (010.000.000.001  router.lan)"));
    QCOMPARE(m->lineCount(), 3);
}

// A chain of 16,383 machines builds and expands.
void TestProperties::treePageLongChain()
{
    ScriptedPrompts prompts;
    Project p;
    p.createNode(40, 200);
    p.beginLoading();
    for (int i = 1; i < 16383; ++i) {
        const int id = p.createNode(i % 128, i / 128);
        p.attachChild(id - 1, id);
    }
    p.endLoading();
    AnalysisEngine engine(p);
    TPropiedades *w = TPropiedades::openFor(p, engine, 1, TPropiedades::TreePageIndex, false, nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    NetworkTreeModel *m = w->treePage()->model();
    QCOMPARE(m->lineCount(), 16382);
    w->treePage()->refreshButton()->click();
    QCOMPARE(m->lineCount(), 16383);
    QModelIndex index = m->index(0, 0);
    int depth = 0;
    while (m->rowCount(index) > 0) {
        QVERIFY(w->treePage()->tree()->isExpanded(index));
        index = m->index(0, 0, index);
        ++depth;
    }
    QCOMPARE(depth, 16382);
    w->treePage()->tree()->scrollTo(index);
    w->treePage()->tree()->viewport()->repaint();
    delete w;
}

QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
