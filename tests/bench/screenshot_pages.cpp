// The pictures of the machine properties' Connection and LOG pages: one server with a
// few hundred records (answers of a few ms, a slow spell, a few time-outs) handed to the
// engine as ping workers hand them, the pointer over the graph, both pages grabbed.
//   screenshot_pages DIR     writes DIR/properties-connection.png and DIR/properties-log.png
// Nothing is sent on the network: every answer is made here.
#include "dialogs/connectionpage.h"
#include "dialogs/historygraph.h"
#include "dialogs/logpage.h"
#include "engine/analysisengine.h"
#include "model/address.h"
#include "model/project.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTabWidget>

#include <cstdio>

namespace {

IcmpEchoResult noPing(const PingJob &)
{
    return IcmpEchoResult{};
}

// A worker's outcome: an answer after ms, or a time-out when ms < 0.
void hand(AnalysisEngine &engine, const Tico &n, int id, int ms)
{
    PingOutcome o;
    o.job.node = id;
    o.job.serial = n.serial;
    o.job.runGeneration = engine.runGeneration();
    o.job.address = n.addressLabel;
    o.job.timeout = n.timeout;
    o.job.sequence = quint16(id + 1);
    o.result.kind = ms >= 0 ? IcmpEchoKind::EchoReply : IcmpEchoKind::TimedOut;
    o.result.roundTripMs = qMax(0, ms);
    if (ms >= 0) {
        o.result.fromAddress = unpadAddress(n.addressLabel);
        o.result.bytesReceived = 40;
        o.result.ttl = 64;
    }
    engine.processOutcome(o);
}

quint32 nextRandom(quint32 &state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

bool save(QWidget *page, const QString &path)
{
    const bool ok = page->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");

    Project project;
    project.createNode(40, 200);
    const int id = project.createNode(300, 200);
    Tico &n = *project.node(id);
    n.nameLabel = QStringLiteral("FILESERVER");
    n.dnsName = QStringLiteral("h1.centinex.test");
    n.addressLabel = paddedFromIPv4((10u << 24) | (213u << 16) | 10u);
    n.analysisState = StateAnswering;
    n.nodeType = 3;
    n.orangeThreshold = 1000;
    AnalysisEngine engine(project);
    engine.setPingFunction(&noPing);

    // the pages as the window holds them, in tabs
    QTabWidget tabs;
    auto *connection = new ConnectionPage(project, id);
    auto *log = new LogPage(project, id);
    tabs.addTab(connection, QStringLiteral("Connection"));
    tabs.addTab(log, QStringLiteral("LOG"));
    QObject::connect(&engine, &AnalysisEngine::pingProcessed, connection, [&](int node) {
        if (node == id) {
            connection->setLastState(n.lastStatusText);
            connection->refreshStatistics();
            log->refresh();
        }
    });
    tabs.resize(660, 470);
    tabs.show();
    connection->showNode();
    log->showNode();

    // 300 records: a few ms, a slow spell of a second or so, three time-outs
    quint32 state = 2026;
    for (int i = 0; i < 300; ++i) {
        int ms = 2 + int(nextRandom(state) % 9);
        if (i >= 262 && i < 290)
            ms = 350 + int(nextRandom(state) % 1100);
        if (i == 140 || i == 141 || i == 281)
            ms = -1;
        if (i % 37 == 5)
            ms = 60 + int(nextRandom(state) % 90);
        hand(engine, n, id, ms);
    }

    bool ok = save(connection, dir + QStringLiteral("/properties-connection.png"));
    tabs.setCurrentWidget(log);
    // page 2, the pointer over the slow spell
    log->nextPage();
    HistoryGraph *graph = log->graph();
    const QPoint at(1 + 2 * (270 - 180), 40);
    QMouseEvent move(QEvent::MouseMove, at, graph->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(graph, &move);
    ok = save(log, dir + QStringLiteral("/properties-log.png")) && ok;
    return ok ? 0 : 1;
}
