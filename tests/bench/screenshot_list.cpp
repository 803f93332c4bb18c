// The README's picture of the list: the office map's design page in the main
// window, the list sorted by "Avg", with varied mini graphs, every state, both
// markers and a selected row.
//   screenshot_list DIR     writes DIR/list-view.png
// Nothing is sent on the network: every answer is handed to the engine directly.
#include "officeproject.h"

#include "map/mapeditor.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "map/mapwidget.h"
#include "map/overview.h"
#include "model/topology.h"
#include "shell/mainwindow.h"
#include "shell/systemhooks.h"
#include "views/listview.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Installed through setPingFunction before startUp, so any job the engine starts on its own gets
// this default-constructed result; the answers the list shows are the ones hand delivers.
IcmpEchoResult noPing(const PingJob &)
{
    return IcmpEchoResult{};
}

// Builds the outcome a ping worker would report for node id and passes it to processOutcome. Here
// ms > 0 is an echo reply of that many ms, and ms of 0 is a time-out with roundTripMs 0, so a
// time-out is asked for by passing 0.
void hand(AnalysisEngine &engine, const Tico &n, int id, int ms)
{
    PingOutcome o;
    o.job.node = id;
    o.job.serial = n.serial;
    // The generation is read from the engine at the moment of handing, so every outcome carries
    // the generation the engine is on.
    o.job.runGeneration = engine.runGeneration();
    o.job.address = n.addressLabel;
    o.job.timeout = n.timeout;
    o.job.sequence = quint16(id + 1);
    o.result.kind = ms > 0 ? IcmpEchoKind::EchoReply : IcmpEchoKind::TimedOut;
    o.result.roundTripMs = ms;
    if (ms > 0) {
        // Only a reply gets a source address, byte count and TTL; the source is the node's label
        // passed through unpadAddress.
        o.result.fromAddress = unpadAddress(n.addressLabel);
        o.result.bytesReceived = 40;
        o.result.ttl = 64;
    }
    engine.processOutcome(o);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QTemporaryDir home;
    {
        QFile ini(home.filePath(QStringLiteral("Centinex.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[Form1]\nmostrarayuda=0\nWindowState=0\n");
    }
    systemHooks().localIdentity = [] { return LocalIdentity{QStringLiteral("ADMIN-WS"), QStringLiteral("10.213.2.2")}; };
    systemHooks().localMac = [] { return QStringLiteral("00-1A-2B-3C-4D-5E"); };
    systemHooks().connected = [] { return true; };

    MainWindow w(home.path());
    w.engine().setPingFunction(&noPing);
    if (!w.startUp())
        return 1;
    // The spy is made after startUp and is waited on only while isStartUpFinished is false, so a
    // signal already emitted does not cost the five-second wait.
    QSignalSpy started(&w, &MainWindow::startUpFinished);
    w.showAsStored();
    if (!w.isStartUpFinished())
        started.wait(5000);
    w.resize(1500, 1180);

    Project &project = w.project();
    MapWidget &map = *w.map();
    QTemporaryDir tmp;
    const QString planPath = tmp.filePath(QStringLiteral("office-floor-2.jpg"));
    // The plan is written into tmp, which lives until main returns, because the settings keep only
    // its path.
    OfficeProject::drawFloorPlan().save(planPath, "JPG", 92);
    project.settings.backgroundImageFile = planPath;
    project.settings.backgroundImageMode = QStringLiteral("3");
    project.settings.backgroundWidth = 1800;
    project.settings.backgroundHeight = 1100;
    project.settings.linkColor = 0x404040;
    project.settings.linkWidth = 3;
    // Called after every background and link setting is filled in, so the map is built from them.
    map.projectOpened();

    QList<int> ids;
    for (const OfficeProject::Machine &m : OfficeProject::Machines) {
        // A machine of type 0 reuses the project's local node. Every other type gets a new node at
        // 0,0, which moveNode then places.
        int id = project.localNodeIndex;
        if (m.type != 0)
            id = map.editor()->createTypedNode(m.type, 0, 0);
        Tico &n = *project.node(id);
        n.nameLabel = QString::fromLatin1(m.name);
        n.machineName = n.nameLabel;
        // A name such as "Front Desk" becomes "front-desk.lan"; machines without a host get no DNS
        // name.
        n.dnsName = m.host ? n.nameLabel.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".lan")
                           : QString();
        n.addressLabel = m.host ? OfficeProject::address(m.host) : NoAddressText;
        n.analysisState = m.host ? StateAnswering : StateNotAnalysed;
        n.yellowThreshold = 50;
        n.orangeThreshold = 150;
        n.timeout = 1000;
        if (m.host) {
            // The host number's two hex digits: host 200 gives 200/16 = 12 → "0c" and 200%16 = 8 →
            // "08", upper-cased to 00-1B-21-3A-0C-08.
            n.macAddress = QStringLiteral("00-1B-21-3A-%1-%2")
                               .arg(m.host / 16, 2, 16, QLatin1Char('0'))
                               .arg(m.host % 16, 2, 16, QLatin1Char('0'))
                               .toUpper();
            n.manufacturer = QStringLiteral("Intel Corporate");
        }
        project.moveNode(id, m.x, m.y);
        project.setIconSize(id, m.size);
        ids << id;
    }
    Topology topology(project);
    // A parent is an index into Machines, and ids holds the node ids in the same order; a negative
    // parent leaves the machine unlinked.
    for (int i = 0; i < int(std::size(OfficeProject::Machines)); ++i)
        if (OfficeProject::Machines[i].parent >= 0)
            topology.linkNodes(ids.at(OfficeProject::Machines[i].parent), ids.at(i));
    // Queued calls from creating and linking nodes are delivered before any answer is handed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    // twenty passes of answers: each machine around its typical time, the silent ones timing out
    for (int pass = 0; pass < 20; ++pass) {
        for (int i = 0; i < int(std::size(OfficeProject::Machines)); ++i) {
            const OfficeProject::Machine &m = OfficeProject::Machines[i];
            // Machines without a host, and those of state 3 (excluded further down), get no
            // answers at all.
            if (!m.host || m.state == 3)
                continue;
            const Tico &n = *project.node(ids.at(i));
            int ms = 0;
            if (m.typical > 0) {
                // For typical 10: swing is 6, the offset runs 0..12 minus 6, so ms spans 4..16.
                // qMax keeps it at least 1, so a typical machine never turns into a time-out by
                // chance.
                const int swing = 1 + m.typical / 2;
                ms = qMax(1, m.typical + ((pass * 7 + i * 5) % (2 * swing + 1)) - swing);
                if (i == 10 && pass % 6 == 5)
                    ms = 0;   // the laptop's wireless drops an answer now and then
                if (i == 19 && pass % 4 == 1)
                    ms = m.typical * 3;   // the camera's busy moments
            } else if (m.state == 2 && pass < 8 + i % 7) {
                // For machine i, the answer ranges from 20 to 49 + 4i ms.
                ms = 20 + (pass * 13 + i * 7) % (30 + i * 4);   // answered for a while, then went silent
            }
            hand(w.engine(), n, ids.at(i), ms);
        }
    }
    for (int i = 0; i < int(std::size(OfficeProject::Machines)); ++i) {
        const OfficeProject::Machine &m = OfficeProject::Machines[i];
        Tico &n = *project.node(ids.at(i));
        if (m.state == 3)
            project.excludeNode(ids.at(i));
        // Green markers land on rows 1, 6, 11, 16, …. Red follows whatever state the handed
        // answers left the node in.
        n.greenLedOn = i % 5 == 1;
        n.redLedOn = n.analysisState == StateNotAnswering;
        // These fields are written directly, so nodeChanged is emitted by hand for each node.
        emit project.nodeChanged(ids.at(i));
    }
    project.node(ids.at(4))->openPorts = {QStringLiteral("TCP 445"), QStringLiteral("TCP 22")};
    project.node(ids.at(17))->openPorts = {QStringLiteral("TCP 9100"), QStringLiteral("TCP 80")};
    map.editor()->selectOnly(ids.at(17));
    // Clears the modified flag that the setup above raised.
    project.setModified(false);

    ListView *list = w.listView();
    list->headerClicked(5);   // Avg, largest first
    // The splitters are found by object name; if one is missing, its sizes stay as they were.
    if (auto *design = w.pages()->widget(0)->findChild<QSplitter *>(QStringLiteral("Splitter1")))
        design->setSizes({400, 660});
    if (auto *log = w.findChild<QSplitter *>(QStringLiteral("Splitter2")))
        log->setSizes({1100, 70});
    map.view()->setScroll(880, 130);
    map.overview()->rebuildOverview();
    // Posted events are flushed after scrolling and rebuilding the overview, so the grab shows
    // their result.
    QCoreApplication::sendPostedEvents();
    const QString out = dir + QStringLiteral("/list-view.png");
    if (!w.grab().save(out))
        return 1;
    std::printf("wrote %s\n", qPrintable(out));
    // The modified flag is cleared again after the grab, as the last step before returning.
    project.setModified(false);
    return 0;
}
