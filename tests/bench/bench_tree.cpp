// The tree view with many machines, and the memory of the stored ping records.
//   bench_tree write FILE NODES SHAPE   writes a project; SHAPE "plan" (each machine hangs from
//                                       the one on its left, rows from the row above, as on a
//                                       floor plan), "chain" (each from the one before) or "star"
//   bench_tree rebuild FILE             the tree window on that project: first show, then
//                                       "Refresh tree" 20 times (median, worst), beside a
//                                       QTreeWidget built with the same lines
//   bench_tree records FILE RECORDS     the whole program (main window, map, tree) with the
//                                       project open and RECORDS records stored per machine:
//                                       resident memory and bytes per record
//   bench_tree textrecords NODES RECORDS  the same records kept as before, a formatted time
//                                       stamp text and a response time each, for comparison
// Nothing here sends anything on the network: the analysis is never started.
#include "engine/analysisengine.h"
#include "map/mappictures.h"
#include "model/address.h"
#include "model/projectfile.h"
#include "shell/mainwindow.h"
#include "dialogs/prompts.h"
#include "views/treewindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Resident and peak resident memory of this process, in KiB.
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
// Every question and message is written out and answered with its escape button: nothing may block.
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
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

long residentKiB() { return statusKiB("VmRSS:"); }
long peakKiB() { return statusKiB("VmHWM:"); }

QString padded(int a, int b, int c, int d)
{
    return paddedFromIPv4((quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d));
}

int writeProject(const QString &path, int nodes, const QString &shape)
{
    Project p;
    p.createNode(40, 200);
    p.node(0)->addressLabel = padded(10, 213, 0, 1);
    p.node(0)->dnsName = QStringLiteral("admin.office.lan");
    p.beginLoading();
    const int columns = 100;
    for (int i = 1; i < nodes; ++i) {
        const int id = p.createNode(20 + (i % columns) * 95, 20 + (i / columns) * 105);
        Tico &n = *p.node(id);
        n.nodeType = 1 + i % 12;
        n.iconSize = 1 + i % 5;
        n.nameLabel = QStringLiteral("host-%1").arg(i);
        n.dnsName = QStringLiteral("host-%1.office.lan").arg(i);
        n.addressLabel = padded(10, 213, (i >> 8) & 0xFF, 1 + (i & 0xFD));
        n.analysisState = i % 7 == 0 ? StateExcluded : StateAnswering;
    }
    p.endLoading();
    for (int i = 1; i < nodes; ++i) {
        int parent = 0;
        if (shape == u"chain")
            parent = i - 1;
        else if (shape == u"plan")
            parent = i % columns == 0 ? i - columns : i - 1;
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

struct Times {
    double median = 0;
    double worst = 0;
};

Times summarize(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// The same lines in a QTreeWidget, item by item: what a first prototype of the window did.
void fillTreeWidget(QTreeWidget &widget, const NetworkTreeModel &model)
{
    widget.clear();
    std::vector<std::pair<QModelIndex, QTreeWidgetItem *>> stack{{model.index(0, 0), nullptr}};
    while (!stack.empty()) {
        const auto [index, parentItem] = stack.back();
        stack.pop_back();
        auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(&widget);
        item->setText(0, index.data().toString());
        item->setIcon(0, index.data(Qt::DecorationRole).value<QIcon>());
        for (int r = model.rowCount(index) - 1; r >= 0; --r)
            stack.emplace_back(model.index(r, 0, index), item);
    }
    widget.expandAll();
}

int rebuild(const QString &path)
{
    Project project;
    project.createNode(40, 200);
    ProjectReader reader;
    Project loaded;
    if (!reader.readFile(path, loaded)) {
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
        return 1;
    }
    project.adopt(loaded);
    const long before = residentKiB();

    TVentanaDeArbol window(project);
    window.resize(520, 720);
    QElapsedTimer t;
    t.start();
    window.show();
    window.tree()->viewport()->repaint();
    const double firstShow = t.nsecsElapsed() / 1e6;
    QApplication::processEvents();

    std::vector<double> build, painted;
    for (int i = 0; i < 20; ++i) {
        t.start();
        window.refreshButton()->click();
        build.push_back(t.nsecsElapsed() / 1e6);
        window.tree()->viewport()->repaint();
        painted.push_back(t.nsecsElapsed() / 1e6);
    }
    const Times b = summarize(build), p = summarize(painted);
    std::printf("%-36s %8.1f ms\n", "tree window: first show and paint", firstShow);
    std::printf("%-36s %8.1f ms median, %6.1f worst\n", "Refresh tree: rebuild", b.median, b.worst);
    std::printf("%-36s %8.1f ms median, %6.1f worst\n", "Refresh tree: rebuild and paint", p.median, p.worst);
    std::printf("%-36s %8d (rebuilds: %d)\n", "lines", window.model()->lineCount(), window.rebuildCount());
    std::printf("%-36s %8ld MiB\n", "memory the window adds", (residentKiB() - before) / 1024);

    // The QTreeWidget prototype, with the same lines and pictures.
    QTreeWidget widget;
    widget.setHeaderHidden(true);
    widget.setIndentation(27);
    widget.setIconSize(QSize(24, 24));
    widget.setUniformRowHeights(true);
    widget.resize(520, 720);
    widget.show();
    std::vector<double> proto;
    for (int i = 0; i < 20; ++i) {
        t.start();
        fillTreeWidget(widget, *window.model());
        widget.viewport()->repaint();
        proto.push_back(t.nsecsElapsed() / 1e6);
    }
    const Times q = summarize(proto);
    std::printf("%-36s %8.1f ms median, %6.1f worst\n", "QTreeWidget: rebuild and paint", q.median, q.worst);
    // A very deep QTreeWidget frees its items recursively; leave that to the end of the process.
    widget.hide();
    std::fflush(stdout);
    std::_Exit(0);
}

int records(const QString &path, int perMachine)
{
    QTemporaryDir home;
    {
        QFile ini(home.filePath(QStringLiteral("Centinex.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[Form1]\nmostrarayuda=0\nWindowState=0\nAbrirUltimoProyecto=0\nIniciarAnalisisAlCargar=0\n");
    }
    QuietPrompts prompts;
    Prompts::setInstance(&prompts);
    MainWindow window(home.path());
    window.engine().setPingFunction([](const PingJob &) { return IcmpEchoResult{}; });
    if (!window.startUp())
        return 1;
    window.showAsStored();
    QApplication::processEvents();
    if (!window.loadProjectFile(path))
        return 1;
    window.action(QStringLiteral("rboldeNodos1"))->trigger();   // the tree window open too
    QApplication::processEvents();
    Project &project = window.project();
    malloc_trim(0);
    const long before = residentKiB();

    QElapsedTimer t;
    t.start();
    // One pass after another, each machine one record per pass, as the analysis stores them.
    qint64 when = QDateTime::currentMSecsSinceEpoch();
    int machines = 0;
    for (int pass = 0; pass < perMachine; ++pass) {
        when += 60000;
        for (int id = 0; id < project.icos.size(); ++id)
            if (Tico *n = project.node(id))
                n->storeRecord(1 + (id * 7 + pass * 13) % 900, when + id);
    }
    const double storeMs = t.nsecsElapsed() / 1e6;
    qint64 held = 0, stored = 0;
    for (int id = 0; id < project.icos.size(); ++id)
        if (const Tico *n = project.node(id)) {
            ++machines;
            held += n->records.bytesHeld();
            stored += n->recordCount();
        }
    QApplication::processEvents();
    const long after = residentKiB();
    std::printf("%-40s %d machines x %d records = %lld records\n", "stored", machines, perMachine,
                static_cast<long long>(stored));
    std::printf("%-40s %8.1f ms (%.1f ns a record)\n", "time to store them", storeMs, storeMs * 1e6 / double(stored));
    std::printf("%-40s %8.2f bytes a record\n", "record store held", double(held) / double(stored));
    std::printf("%-40s %8.2f bytes a record\n", "resident memory added", (after - before) * 1024.0 / double(stored));
    std::printf("%-40s %8ld MiB (%ld MiB before the records)\n", "whole program resident", after / 1024, before / 1024);
    std::printf("%-40s %8ld MiB\n", "whole program peak", peakKiB() / 1024);
    std::fflush(stdout);
    std::_Exit(0);   // the program's own closing (questions, settings) is not measured here
}

// Before: a formatted time stamp text and a response time per record, in two lists.
int textRecords(int nodes, int perMachine)
{
    malloc_trim(0);
    const long before = residentKiB();
    std::vector<std::pair<QList<int>, QStringList>> store(static_cast<size_t>(nodes));
    QDateTime when = QDateTime::currentDateTime();
    for (int pass = 0; pass < perMachine; ++pass) {
        when = when.addSecs(60);
        const QString stamp = recordTimeStamp(when);
        for (auto &[samples, times] : store) {
            samples.append(pass);
            times.append(QString(stamp.constData(), stamp.size()));   // each record its own text, as formatted per ping
        }
    }
    const long after = residentKiB();
    const double records = double(nodes) * perMachine;
    std::printf("%-40s %d machines x %d records\n", "text records", nodes, perMachine);
    std::printf("%-40s %8.2f bytes a record\n", "resident memory added", (after - before) * 1024.0 / records);
    std::printf("%-40s %8.0f MiB\n", "at 16,383 x 2,000 that is", (after - before) / 1024.0 / records * 16383.0 * 2000.0);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args.at(1) == QLatin1String("write"))
        return writeProject(args.at(2), args.at(3).toInt(), args.at(4));
    if (args.size() >= 3 && args.at(1) == QLatin1String("rebuild"))
        return rebuild(args.at(2));
    if (args.size() >= 4 && args.at(1) == QLatin1String("records"))
        return records(args.at(2), args.at(3).toInt());
    if (args.size() >= 4 && args.at(1) == QLatin1String("textrecords"))
        return textRecords(args.at(2).toInt(), args.at(3).toInt());
    std::fprintf(stderr, "usage: bench_tree write FILE NODES plan|chain|star | rebuild FILE | records FILE RECORDS"
                         " | textrecords NODES RECORDS\n");
    return 2;
}
