// The README's pictures of a machine's properties window, all eight pages from one
// window: the file server of the office map, whose records are real answers of the
// test network handed to the engine as ping workers hand them (h1, the slow host
// for a spell, a few time-outs of the silent host), the Ports page mid-scan
// against a scripted stand-in for the port checker, the Tree view after "Refresh".
//   screenshot_properties DIR     writes DIR/properties-<page>.png
// Runs inside the test network's client namespace (tools/screenshot-properties.sh);
// it pings only the test network's hosts.
#include "officeproject.h"

#include "dialogs/errorspage.h"
#include "dialogs/historygraph.h"
#include "dialogs/logpage.h"
#include "dialogs/nodelookups.h"
#include "dialogs/portspage.h"
#include "dialogs/propertieswindow.h"
#include "dialogs/treepage.h"
#include "discovery/lookupprobes.h"
#include "engine/analysisengine.h"
#include "ports/portscanner.h"
#include "testnetwork.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

// A stand-in for the port checker, for the picture only: a scan of 1..1024 under
// way with a few ports found, and the information of port 80.
class PictureScanner : public PortScanner
{
public:
    explicit PictureScanner(Project &project) : m_project(project) {}
    std::optional<QString> start(const PortScanNode &node, const QString &fromText, const QString &toText, bool,
                                 bool, const QString &) override
    {
        Tico *n = m_project.node(node.index);
        n->openPorts.clear();
        n->portScanTotal = toText.toInt() - fromText.toInt() + 1;
        n->portScanFinished = 0;
        n->portScanRunning = true;
        m_state = PortScanState{true, false, 0, 0, n->portScanTotal, 0};
        return std::nullopt;
    }
    void stop(const PortScanNode &) override {}
    PortScanState state(const PortScanNode &) const override { return m_state; }
    LogRuns portInformation(const QString &, PortInfoCaller) const override
    {
        const BgrColor label = 0x006A5B57, blue = 0x00FF0000, green = 0x00008000;
        return {{QStringLiteral("Port number:  "), label, false},
                {QStringLiteral("80\r\n\r\n"), 0, true},
                {QStringLiteral("Protocol:  "), label, false},
                {QStringLiteral("TCP\r\n"), green, true},
                {QStringLiteral("Port name: "), label, false},
                {QStringLiteral("http\r\n"), blue, false},
                {QStringLiteral("Port description: "), label, false},
                {QStringLiteral("World Wide Web HTTP\r\n"), blue, false},
                {QStringLiteral("\r\n"), label, false},
                {QStringLiteral("Protocol:  "), label, false},
                {QStringLiteral("UDP\r\n"), green, true},
                {QStringLiteral("Port name: "), label, false},
                {QStringLiteral("http\r\n"), blue, false},
                {QStringLiteral("\r\n"), label, false}};
    }
    void progress(const PortScanNode &node, int started, int finished)
    {
        m_state.started = started;
        m_state.finished = finished;
        m_project.node(node.index)->portScanFinished = finished;
        emit progressChanged(node);
    }
    void found(const PortScanNode &node, const QStringList &entries)
    {
        m_project.node(node.index)->openPorts << entries;
        emit portFound(node, entries);
    }
    void frame(const PortScanNode &node, int frame)
    {
        m_project.node(node.index)->scanFrame = frame;
        emit indicatorPhase(node, frame);
    }

private:
    Project &m_project;
    PortScanState m_state;
};

// One real echo request to a test host, handed to the engine as the server's outcome.
void pingAs(AnalysisEngine &engine, const Tico &n, int id, const QString &host)
{
    EchoRequest request;
    request.address = host;
    request.payload = QByteArrayLiteral("centinex");
    request.timeoutMs = n.timeout;
    request.sequence = quint16(id + 1);
    PingOutcome o;
    o.job.node = id;
    o.job.serial = n.serial;
    o.job.runGeneration = engine.runGeneration();
    o.job.address = n.addressLabel;
    o.job.timeout = n.timeout;
    o.job.sequence = request.sequence;
    o.result = echoWithIcmp(request);
    engine.processOutcome(o);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString why = TestNetwork::whyNotRunnable();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "screenshot_properties: %s\n", qPrintable(why));
        return 77;
    }
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");

    Project project;
    project.createNode(40, 200);
    project.beginLoading();
    QList<int> ids;
    for (const OfficeProject::Machine &m : OfficeProject::Machines) {
        const int id = m.type == 0 ? 0 : project.createNode(m.x, m.y);
        Tico &n = *project.node(id);
        n.nodeType = m.type;
        n.machineName = QString::fromLatin1(m.name);
        n.nameLabel = n.machineName;
        n.dnsName = m.host ? n.nameLabel.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".lan")
                           : QString();
        n.addressLabel = m.host ? OfficeProject::address(m.host) : NoAddressText;
        n.analysisState = m.state;
        n.x = m.x;
        n.y = m.y;
        n.iconSize = m.size;
        if (m.host) {
            n.macAddress = QStringLiteral("00-1B-21-3A-%1-%2")
                               .arg(m.host / 16, 2, 16, QLatin1Char('0'))
                               .arg(m.host % 16, 2, 16, QLatin1Char('0'))
                               .toUpper();
            n.manufacturer = QStringLiteral("Intel Corporate");
        }
        ids << id;
    }
    project.endLoading();
    for (int i = 0; i < int(std::size(OfficeProject::Machines)); ++i)
        if (OfficeProject::Machines[i].parent >= 0)
            project.attachChild(ids.at(OfficeProject::Machines[i].parent), ids.at(i));

    // the file server, with what an administrator would have written down
    const int server = ids.at(4);
    project.attachChild(server, ids.at(5));   // the backup NAS hangs from it
    Tico &s = *project.node(server);
    s.showMachineName = true;
    s.description = QStringLiteral("Main file server of the second floor.\r\nShares: /projects, /home, /scans.\r\n"
                                   "Nightly backup to the NAS at 02:00.");
    s.otherData = {QStringLiteral("Dell"), QStringLiteral("PowerEdge R450"), QStringLiteral("CN7-2F9-1184"),
                   QStringLiteral("IT-SRV-004"), QStringLiteral("Server room, rack 2, unit 14"), QStringLiteral("ext. 214"),
                   QStringLiteral("+34 600 123 456"), QStringLiteral("14/03/2023 10:00:00"),
                   QStringLiteral("14/03/2028 00:00:00"), QStringLiteral("Dell ProSupport 24x7"),
                   QStringLiteral("M. Ortega"), QStringLiteral("ext. 201")};
    s.alarmMatrix[1][AlarmEnabled] = 1;
    s.alarmMatrix[1][AlarmWindow] = 1;
    s.alarmMatrix[1][AlarmMail] = 1;
    s.alarmMatrix[4][AlarmEnabled] = 1;
    s.alarmMatrix[4][AlarmSound] = 1;
    s.conditionLimits[4] = 800;

    s.timeout = 2000;
    s.yellowThreshold = 250;
    s.orangeThreshold = 600;
    project.setModified(false);

    AnalysisEngine engine(project);
    // 300 records: h1's answers, a spell of the slow host, three time-outs of the
    // silent host; the window opens before the last ten, which it shows arriving
    auto record = [&](int i) {
        QString host = TestNetwork::Host1;
        if (i >= 262 && i < 290)
            host = TestNetwork::SlowHost;
        if (i == 140 || i == 141 || i == 281)
            host = TestNetwork::SilentHost;
        pingAs(engine, s, server, host);
    };
    for (int i = 0; i < 290; ++i)
        record(i);

    PictureScanner scanner(project);
    PortScanner::setInstance(&scanner);
    // the lookups as the program registers them ("Resolve DNS" and "Obtain IP" enabled; none is run)
    NodeLookups lookups(project, nullptr);
    lookups.registerStarter();
    TPropiedades *w = TPropiedades::openFor(project, engine, server, 0, false, nullptr);
    for (int i = 290; i < 300; ++i)
        record(i);
    std::printf("%d records, average %lld ms\n", s.recordCount(), static_cast<long long>(s.averageResponse()));
    if (!w || !QTest::qWaitForWindowExposed(w))
        return 1;
    const struct {
        int page;
        const char *name;
    } shots[] = {{TPropiedades::MachinePageIndex, "machine"},
                 {TPropiedades::ModifyPageIndex, "modify"},
                 {TPropiedades::ConnectionPageIndex, "connection"},
                 {TPropiedades::ErrorsPageIndex, "errors"},
                 {TPropiedades::PortsPageIndex, "ports"},
                 {TPropiedades::LogPageIndex, "log"},
                 {TPropiedades::OtherDataPageIndex, "other"},
                 {TPropiedades::TreePageIndex, "tree"}};
    int failures = 0;
    for (const auto &shot : shots) {
        w->setCurrentPage(shot.page);
        if (shot.page == TPropiedades::TreePageIndex)
            w->treePage()->refreshButton()->click();
        if (shot.page == TPropiedades::PortsPageIndex) {
            // a scan of 1..1024, TCP and UDP, under way; port 80's information
            PortsPage *ports = w->portsPage();
            auto box = [ports](const char *name) { return ports->findChild<QLineEdit *>(QString::fromLatin1(name)); };
            box("fromPort")->setText(QStringLiteral("1"));
            box("toPort")->setText(QStringLiteral("1024"));
            if (auto *udp = ports->findChild<QAbstractButton *>(QStringLiteral("analyzeUdp")))
                udp->click();
            box("udpTimeout")->setText(QStringLiteral("200"));
            ports->findChild<QPushButton *>(QStringLiteral("scan"))->click();
            const PortScanNode node = ports->scanNode();
            scanner.progress(node, 612, 463);
            scanner.frame(node, 2);
            scanner.found(node, {QStringLiteral("TCP 22"), QStringLiteral("UDP 53")});
            scanner.found(node, {QStringLiteral("TCP 80"), QStringLiteral("UDP 123"), QStringLiteral("TCP 443")});
            QListWidget *list = ports->findChild<QListWidget *>();
            if (list && list->count() > 2)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        }
        if (shot.page == TPropiedades::LogPageIndex) {
            // page 2, the pointer over the slow spell
            w->logPage()->nextPage();
            HistoryGraph *graph = w->logPage()->graph();
            const QPoint at(1 + 2 * (270 - 180), 40);
            QMouseEvent move(QEvent::MouseMove, at, graph->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(graph, &move);
        }
        w->tabs()->tabBar()->setFocus();   // no box shows a selection
        QCoreApplication::processEvents();
        const QString path = dir + QStringLiteral("/properties-") + QString::fromLatin1(shot.name) + QStringLiteral(".png");
        if (!w->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    w->closeNow();
    delete w;
    PortScanner::setInstance(nullptr);
    return failures;
}
