// A program that ends while a machine's "Obtain IP" waits on the resolver: it
// opens the machine's window, starts the lookup for the name it is given (one in
// the test network's stalled zone), leaves its event loop 300 ms later and ends the
// way the program does: the window closed for real, the lookups gone, nobody
// waiting for the worker. Exit code 0 when the lookup was still running at the end.
#include "dialogs/modifypage.h"
#include "dialogs/nodelookups.h"
#include "dialogs/propertieswindow.h"
#include "dialogs/textboxes.h"
#include "engine/analysisengine.h"
#include "model/project.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME\n", argv[0]);
        return 2;
    }
    Project project;
    project.createNode(40, 200);
    const int id = project.createNode(200, 60);
    project.node(id)->nodeType = 1;
    AnalysisEngine engine(project);
    engine.setNetworkConnected(true);
    auto lookups = std::make_unique<NodeLookups>(project, nullptr);
    lookups->registerStarter();
    TPropiedades *w = TPropiedades::openFor(project, engine, id, TPropiedades::ModifyPageIndex, true, nullptr);
    w->modifyPage()->dnsBox()->setText(QString::fromLocal8Bit(argv[1]));
    w->modifyPage()->obtainIpButton()->click();
    QTimer::singleShot(300, &app, &QCoreApplication::quit);
    app.exec();
    const bool resolving = w->isResolving() && lookups->pending() == 1;
    std::printf("%s\n", resolving ? "resolving at exit" : "not resolving at exit");
    std::fflush(stdout);
    // the program's end: its windows close for real, then what they used goes
    w->closeNow();
    delete w;
    lookups.reset();
    return resolving ? 0 : 1;
}
