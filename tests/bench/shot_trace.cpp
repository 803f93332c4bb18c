// The README's picture of a trace route: the map with the trace-route panel
// beside it, after a real trace over the test network's chain of routers has
// ended in the end-of-route card and its hops were added to the map.
// Runs inside the test network's client namespace (tools/bench-trace.sh --screenshot).
//   shot_trace FILE
#include "map/mapprompts.h"
#include "map/mapwidget.h"
#include "model/project.h"
#include "search/tracewindow.h"
#include "testnetwork.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace {

struct QuietPrompts : MapPrompts {
    void message(QWidget *, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "shot_trace: %s\n", qPrintable(text));
    }
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    QString openImageFile(QWidget *, const QString &, const QString &) override { return {}; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shot_trace FILE\n");
        return 2;
    }
    const QString why = TestNetwork::whyNotRunnable();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "shot_trace: %s\n", qPrintable(why));
        return 77;
    }
    const QStringList chain = TestNetwork::list(QStringLiteral("chain"));
    if (chain.isEmpty())
        return 1;

    Project project;
    project.createNode(40, 120);
    project.node(0)->nameLabel = QStringLiteral("centinex-pc");
    project.node(0)->addressLabel = QStringLiteral("010.213.000.002");
    project.node(0)->analysisState = StateAnswering;
    project.setModified(false);
    QuietPrompts prompts;
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(4, 4, 4, 4);
    auto *map = new MapWidget(project, &prompts, &window);
    auto *panel = new TraceRoutePanel(map, &window);
    row->addWidget(map, 1);
    row->addWidget(panel);
    window.resize(900, 480);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    panel->targetBox()->setText(chain.last().section(u' ', 1, 1));
    panel->traceButton()->click();
    if (!QTest::qWaitFor([panel] { return panel->traceButton()->isEnabled(); }, 60000))
        return 1;
    panel->addAllButton()->click();
    QTest::qWait(300);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "shot_trace: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("shot_trace: %lld hops, picture in %s\n", qlonglong(panel->cards().size()), argv[1]);
    return 0;
}
