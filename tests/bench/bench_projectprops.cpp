// The project properties window on big projects, and the README's pictures of its pages.
//   bench_projectprops write FILE NODES SHAPE  writes a project; SHAPE "tree" (each machine hangs
//                                     from the one on its left, rows from the row above, as
//                                     on a floor plan) or "chain" (each from the one before)
//   bench_projectprops measure FILE   the whole program: "Project properties..." to the painted
//                                     window on an empty project, then with FILE open (median of
//                                     runs, the limit 1.2 x empty + 20 ms), the memory the window
//                                     adds, Apply of a new link pen until the map and the overview
//                                     are repainted beside "Redraw all" (limit 1.5 x), and the
//                                     page's type and tree counts for the script's awk comparison
//   bench_projectprops shots DIR      the five pages on the office of the README's pictures
// Nothing here sends anything on the network: the analysis is never started.
#include "officeproject.h"

#include "dialogs/projectproperties.h"
#include "dialogs/prompts.h"
#include "engine/mailer.h"
#include "map/mapcommands.h"
#include "map/mapview.h"
#include "map/mapwidget.h"
#include "map/overview.h"
#include "model/intervalrules.h"
#include "model/projectfile.h"
#include "model/topology.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long statusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return -1;
}

class QuietPrompts : public Prompts
{
public:
    QMessageBox::StandardButton ask(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        std::fprintf(stderr, "asked: %s: %s\n", qPrintable(title), qPrintable(text));
        for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
            if (buttons.testFlag(b))
                return b;
        return QMessageBox::Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return file; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString file;
};

QString padded(quint32 v)
{
    return paddedFromIPv4(v);
}

int writeProject(const QString &path, int nodes, const QString &shape)
{
    Project p;
    p.createNode(40, 200);
    p.node(0)->addressLabel = padded((10u << 24) | (213u << 16) | 1u);
    p.beginLoading();
    const int columns = 100;
    for (int i = 1; i < nodes; ++i) {
        const int id = p.createNode(20 + (i % columns) * 95, 20 + (i / columns) * 105);
        Tico &n = *p.node(id);
        n.nodeType = 1 + i % 12;
        n.nameLabel = QStringLiteral("host-%1").arg(i);
        n.addressLabel = padded((10u << 24) | (213u << 16) | quint32(i));
        n.analysisState = i % 7 == 0 ? StateExcluded : StateAnswering;
    }
    p.endLoading();
    for (int i = 1; i < nodes; ++i) {
        // every 50th machine stays out of the tree, so that the two columns differ
        if (i % 50 == 0)
            continue;
        int parent = i - 1;
        if (shape == u"tree")
            parent = i % columns == 0 ? i - columns : (i % columns == 1 ? 0 : i - 1);
        if (parent % 50 == 0 && parent != 0)
            parent = 0;
        p.attachChild(parent, i);
    }
    p.settings.backgroundWidth = 9999;
    p.settings.backgroundHeight = qMin(9999, 40 + (nodes / columns + 1) * 105);
    ProjectWriter writer;
    if (!writer.writeFile(p, path)) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
        return 1;
    }
    std::printf("wrote %d machines (%s)\n", nodes, qPrintable(shape));
    return 0;
}

struct Program {
    QTemporaryDir home;
    QuietPrompts prompts;
    std::unique_ptr<MainWindow> window;

    bool start()
    {
        QFile ini(home.filePath(QStringLiteral("Centinex.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[Form1]\nmostrarayuda=0\nWindowState=0\nAbrirUltimoProyecto=0\nIniciarAnalisisAlCargar=0\n");
        ini.close();
        Prompts::setInstance(&prompts);
        window = std::make_unique<MainWindow>(home.path());
        window->engine().setPingFunction([](const PingJob &) { return IcmpEchoResult{}; });
        if (!window->startUp())
            return false;
        window->showAsStored();
        const bool exposed = QTest::qWaitForWindowExposed(window.get());
        QApplication::processEvents();
        return exposed;
    }
};

// "Project properties..." until the window is painted, the window closed and gone after each run.
double openToPainted(MainWindow &w, int runs, long *addedKiB = nullptr)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QApplication::processEvents();
        malloc_trim(0);
        const long before = statusKiB("VmRSS:");
        QElapsedTimer t;
        t.start();
        w.action(QStringLiteral("Propiedadesdelproyecto1"))->trigger();
        TProperties *p = w.projectProperties();
        p->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (addedKiB && r == 0)
            *addedKiB = statusKiB("VmRSS:") - before;
        p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The map's view and the overview painted after a change of the lines.
void repaintMap(MainWindow &w)
{
    QApplication::processEvents();   // the overview rebuilds on the event loop's next turn
    w.map()->view()->viewport()->repaint();
    w.map()->overview()->repaint();
}

int measure(const QString &path)
{
    Program program;
    if (!program.start())
        return 1;
    MainWindow &w = *program.window;
    const int runs = 15;
    const double empty = openToPainted(w, runs);
    if (!w.loadProjectFile(path))
        return 1;
    QApplication::processEvents();
    long added = 0;
    const double full = openToPainted(w, runs, &added);
    const double limit = 1.2 * empty + 20;
    std::printf("%-44s %9.1f ms\n", "open to painted, empty project", empty);
    std::printf("%-44s %9.1f ms  (limit %.1f ms: %s)\n", "open to painted, this project", full, limit,
                full <= limit ? "met" : "NOT met");
    std::printf("%-44s %9ld KiB\n", "memory the open window adds", added);
    {
        std::vector<double> counts;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            const IntervalRules::TypeCounts c = IntervalRules::countTypes(w.project());
            counts.push_back(t.nsecsElapsed() / 1e6);
            if (c.existing < 0)
                return 1;
        }
        std::sort(counts.begin(), counts.end());
        std::printf("%-44s %9.1f ms\n", "of which the type and tree counts", counts[counts.size() / 2]);
    }

    // Apply of a new pen until the map and the overview are repainted, beside "Redraw all"
    std::vector<double> apply, redraw;
    TProperties::colorChooser() = [](QWidget *, const QColor &c) -> std::optional<QColor> {
        return c == QColor(Qt::blue) ? QColor(Qt::red) : QColor(Qt::blue);
    };
    QAction *redrawAll = w.map()->commands()->action(MapCommands::RedrawAll);
    for (int r = 0; r < 7; ++r) {
        w.action(QStringLiteral("Opcionesvisuales1"))->trigger();
        TProperties *p = w.projectProperties();
        p->repaint();
        p->selectColorButton()->click();
        p->widthBox()->setValue(r % 2 ? 2 : 4);
        QElapsedTimer t;
        t.start();
        p->applyButton()->click();
        repaintMap(w);
        apply.push_back(t.nsecsElapsed() / 1e6);
        p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        t.restart();
        redrawAll->trigger();
        repaintMap(w);
        redraw.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(apply.begin(), apply.end());
    std::sort(redraw.begin(), redraw.end());
    const double a = apply[apply.size() / 2], b = redraw[redraw.size() / 2];
    std::printf("%-44s %9.1f ms\n", "\"Redraw all\" to the repainted map", b);
    std::printf("%-44s %9.1f ms  (limit %.1f ms: %s)\n", "Apply of a new pen to the repainted map", a, 1.5 * b,
                a <= 1.5 * b ? "met" : "NOT met");
    std::printf("%-44s %9ld MiB\n", "whole program peak", statusKiB("VmHWM:") / 1024);

    // the counts the page shows, in the script's awk format
    w.action(QStringLiteral("Propiedadesdelproyecto1"))->trigger();
    TProperties *p = w.projectProperties();
    QStringList total, tree;
    for (int t = 0; t < 13; ++t) {
        total << p->countLabel(t, false)->text();
        tree << p->countLabel(t, true)->text();
    }
    std::printf("counts total %s tree %s\n", qPrintable(total.join(u' ')), qPrintable(tree.join(u' ')));
    std::fflush(stdout);
    std::_Exit(0);   // the program's own closing (questions, settings) is not measured here
}

int save(QWidget *w, const QString &path)
{
    QApplication::processEvents();
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}

int shots(const QString &dir)
{
    Program program;
    if (!program.start())
        return 1;
    MainWindow &w = *program.window;
    Project &p = w.project();
    const QString folder = program.home.filePath(QStringLiteral("proyectos"));
    QDir().mkpath(folder);
    AddressBook::save(program.home.path(), {QStringLiteral("helpdesk@example.com"),
                                            QStringLiteral("it-oncall@example.com"),
                                            QStringLiteral("m.ortega@example.com")});
    // the office: its machines, links and states (the local machine is the office's first)
    QList<int> ids;
    for (const OfficeProject::Machine &m : OfficeProject::Machines) {
        int id = 0;
        if (m.type != 0) {
            w.map()->commands()->createMachine(m.type);
            for (int i = p.icos.size() - 1; i >= 0; --i)
                if (p.node(i)) {
                    id = i;
                    break;
                }
            p.moveNode(id, m.x, m.y);
        }
        Tico &n = *p.node(id);
        n.nameLabel = n.machineName = QString::fromLatin1(m.name);
        n.addressLabel = m.host ? OfficeProject::address(m.host) : NoAddressText;
        n.analysisState = m.state;
        n.timeout = m.typical ? 1000 : 3000;
        ids << id;
    }
    Topology t(p);
    for (int i = 0; i < ids.size(); ++i)
        if (OfficeProject::Machines[i].parent >= 0)
            t.linkNodes(ids[i], ids[OfficeProject::Machines[i].parent]);
    // a printer left outside the tree
    w.map()->commands()->createMachine(6);
    ProjectSettings &s = p.settings;
    s.backgroundWidth = 1800;
    s.backgroundHeight = 1100;
    s.analysisMode = 1;
    w.engine().recalculateCycleInterval();
    const QString wav = program.home.filePath(QStringLiteral("sounds/link-down.wav"));
    QDir().mkpath(QFileInfo(wav).path());
    QFile(wav).open(QIODevice::WriteOnly);
    s.lostPlaySound = true;
    s.lostSoundFile = wav;
    s.lostSoundOnce = false;
    s.restoredSendMail = true;
    s.restoredMailList = QStringLiteral("helpdesk@example.com,it-oncall@example.com");
    w.programSettings().mailConfigured = true;
    w.programSettings().mailServer = QStringLiteral("smtp.example.com");
    program.prompts.file = QString();
    const QString pry = folder + QStringLiteral("/office.pry");
    if (!ProjectWriter().writeFile(p, pry))
        return 1;
    // shown as it would be in a user's folder
    s.projectFile = QStringLiteral("/home/admin/.local/share/Centinex/Centinex/proyectos/office.pry");

    w.action(QStringLiteral("Propiedadesdelproyecto1"))->trigger();
    TProperties *props = w.projectProperties();
    if (!QTest::qWaitForWindowExposed(props))
        return 1;
    props->resize(props->minimumSizeHint().expandedTo(QSize(0, 560)));
    const char *files[] = {"project-general.png", "project-analysis.png", "project-connection.png",
                           "project-visual.png", "project-advanced.png"};
    int failed = 0;
    for (int page = 0; page < 5; ++page) {
        props->setPage(page);
        if (page == TProperties::VisualPage) {
            TProperties::colorChooser() = [](QWidget *, const QColor &) -> std::optional<QColor> {
                return QColor(0x2F, 0x7F, 0xD0);
            };
            props->selectColorButton()->click();
            props->widthBox()->setValue(4);
        }
        if (page == TProperties::AdvancedPage) {
            props->setPortThreads(12);
            props->setSearchThreads(48);
        }
        failed += save(props, QDir(dir).filePath(QString::fromLatin1(files[page])));
    }
    std::fflush(stdout);
    std::_Exit(failed);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == u"write")
        return writeProject(args[2], args[3].toInt(), args[4]);
    if (args.size() >= 3 && args[1] == u"measure")
        return measure(args[2]);
    if (args.size() >= 3 && args[1] == u"shots")
        return shots(args[2]);
    std::fprintf(stderr, "usage: bench_projectprops write FILE NODES tree|chain | measure FILE | shots DIR\n");
    return 2;
}
