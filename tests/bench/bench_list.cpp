// The list of machines with many rows, beside a stock QTableView over a
// QStandardItemModel behind a QSortFilterProxyModel holding the same texts.
//   bench_list list NODES RECORDS    the list: build to the first painted frame, SortList by
//                                    Name, IP and Avg (20 times each), one analysis pass (each
//                                    machine once through the engine), scroll frames in wheel
//                                    notches, the memory it adds per row and per stored record
//   bench_list stock NODES RECORDS   the same steps with the stock table and proxy model
// Each machine holds RECORDS stored records. Every window is offscreen and nothing is sent on
// the network: the answers are made here and handed to the engine directly.
#include "engine/analysisengine.h"
#include "model/address.h"
#include "model/project.h"
#include "views/listlayout.h"
#include "views/listmodel.h"
#include "views/listview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Reads one field of the process's own status file and returns its number in KiB. A line such as
// "VmRSS:   51234 kB" gives 51234. The result is -1 when the file cannot be opened or no line
// starts with the key.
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
long residentKiB()
{
    // Hands free heap pages back to the system before reading, so the resident figure follows
    // memory still in use rather than memory freed but kept by the allocator.
    malloc_trim(0);
    return statusKiB("VmRSS:");
}
// VmHWM is the highest resident size the process has reached so far, not the current one.
long peakKiB() { return statusKiB("VmHWM:"); }

struct Times {
    double median = 0;
    double worst = 0;
};

// Takes the vector by value so the caller's order survives the sort. The median is the upper
// middle element for even counts: 20 runs give index 10 of 0..19. At least one value is needed;
// every caller passes 5, 20 or 200.
Times summarize(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// nsecsElapsed is in nanoseconds; dividing by 1e6 gives milliseconds with fractions kept.
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Installed as the engine's ping function so no packet leaves the machine. It returns a
// default-constructed result, and the answers are handed to the engine by pass instead.
IcmpEchoResult noPing(const PingJob &)
{
    return IcmpEchoResult{};
}

// A small deterministic generator: the same machines and answers in every run.
quint32 nextRandom(quint32 &state)
{
    // One linear congruential step modulo 2^32 through unsigned wrap-around. The low 8 bits are
    // dropped because they repeat with short periods in this kind of generator.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// The machines: names, addresses and DNS names of an office network; one machine in
// seven excluded and one in eleven without records, so that "-" rows are sorted too.
void fillProject(Project &p, int nodes)
{
    // Node 0 is made before loading starts and is the only node placed at (40, 200); the loop
    // below starts at 1.
    p.createNode(40, 200);
    p.node(0)->nameLabel = QStringLiteral("ADMIN-WS");
    p.node(0)->addressLabel = paddedFromIPv4((10u << 24) | (213u << 16) | 1u);
    p.beginLoading();
    for (int i = 1; i < nodes; ++i) {
        // Nodes are laid out 100 to a row, 95 apart across and 105 apart down: i = 250 sits at (20
        // + 50*95, 20 + 2*105) = (4770, 230).
        const int id = p.createNode(20 + (i % 100) * 95, 20 + (i / 100) * 105);
        Tico &n = *p.node(id);
        n.nodeType = 1 + i % 12;
        // With 1000 nodes, i = 1 is named host-919 and i = 2 is named host-838 (15838 mod 1000),
        // so name order differs from id order.
        n.nameLabel = QStringLiteral("host-%1").arg((i * 7919) % nodes);   // names out of node order
        n.dnsName = QStringLiteral("host-%1.office.lan").arg(i);
        // The third octet is i >> 8. The fourth is 1 + (i & 0xFD), which stays within 1..254. For
        // example, i = 5 gives 10.213.0.6.
        n.addressLabel = paddedFromIPv4((10u << 24) | (213u << 16) | (quint32(i >> 8) << 8) | quint32(1 + (i & 0xFD)));
        n.macAddress = QStringLiteral("00-1A-2B-%1-%2-%3")
                           .arg(i >> 16, 2, 16, QLatin1Char('0'))
                           .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                           .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                           .toUpper();
        n.manufacturer = QStringLiteral("Maker %1").arg(i % 40);
        // Every seventh machine (i = 7, 14, …) is excluded; all the others are marked as
        // answering.
        n.analysisState = i % 7 == 0 ? StateExcluded : StateAnswering;
    }
    p.endLoading();
    // Each node hangs off the one before it, except every hundredth, which hangs off the node 100
    // earlier: 100 under 0, 200 under 100. The tree's shape thus follows the rows of the layout.
    for (int i = 1; i < nodes; ++i)
        p.attachChild(i % 100 == 0 ? qMax(0, i - 100) : i - 1, i);
}

// RECORDS answers per machine, stored as the analysis stores them (some machines none).
qint64 storeRecords(Project &p, int perMachine)
{
    // A fixed seed means every run, list or stock, stores the same response times.
    quint32 state = 12345;
    qint64 when = QDateTime::currentMSecsSinceEpoch();
    qint64 stored = 0;
    for (int pass = 0; pass < perMachine; ++pass) {
        // Each pass is one minute after the last, and id is added so that machines in the same
        // pass get distinct timestamps.
        when += 60000;
        for (int id = 0; id < p.icos.size(); ++id) {
            Tico *n = p.node(id);
            // Missing ids are skipped, and so is every id with remainder 5 modulo 11. Those
            // machines keep no stored records and show "-" in the numeric columns.
            if (!n || id % 11 == 5)
                continue;
            const int ms = 1 + int(nextRandom(state) % 400);
            n->storeRecord(ms, when + id);
            // Max and min are kept by hand alongside the store, since fillStock and the table's
            // update read them directly.
            n->maxResponse = qMax(n->maxResponse, ms);
            n->minResponse = qMin(n->minResponse, ms);
            ++stored;
        }
    }
    return stored;
}

// One analysis pass: each machine's answer handed to the engine as a worker would hand it.
double pass(AnalysisEngine &engine, Project &p, const std::function<void(int)> &after = {})
{
    // The seed is reset on every call, so every pass hands the same sequence of times (1..400 ms)
    // to the engine.
    quint32 state = 777;
    int handed = 0;
    QElapsedTimer t;
    t.start();
    for (int id = 0; id < p.icos.size(); ++id) {
        const Tico *n = p.node(id);
        if (!n)
            continue;
        const int ms = 1 + int(nextRandom(state) % 400);
        PingOutcome o;
        o.job.node = id;
        // The job carries the node's current serial and the engine's current run generation,
        // copied fresh on each call.
        o.job.serial = n->serial;
        o.job.runGeneration = engine.runGeneration();
        o.job.address = n->addressLabel;
        o.job.timeout = n->timeout;
        o.job.sequence = quint16(id + 1);
        // One machine in thirteen (remainder 4) times out: it gets a round trip of 0 and no sender
        // address, byte count or TTL.
        const bool answers = id % 13 != 4;
        o.result.kind = answers ? IcmpEchoKind::EchoReply : IcmpEchoKind::TimedOut;
        o.result.roundTripMs = answers ? ms : 0;
        if (answers) {
            o.result.fromAddress = unpadAddress(n->addressLabel);
            o.result.bytesReceived = 40;
            o.result.ttl = 64;
        }
        engine.processOutcome(o);
        // The hook runs right after the engine has taken each outcome, so stock mode can time its
        // item updates inside the same timed loop.
        if (after)
            after(id);
        ++handed;
    }
    // Node 0 always exists after fillProject, so handed is at least 1 here.
    return msSince(t) * 1000.0 / handed;   // µs per outcome
}

// Frames of wheel-notch scrolling, down from the top and back up: ms per frame.
std::vector<double> scrollFrames(QAbstractItemView &view, int notches)
{
    // Starts from the top and paints once, so the first timed frame does not also pay for a
    // pending layout.
    view.verticalScrollBar()->setValue(0);
    view.viewport()->repaint();
    std::vector<double> frames;
    const QPointF at(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
    int moved = 0;
    for (int i = 0; i < notches; ++i) {
        // A delta of 120 is one wheel notch. The first half of the notches are negative and scroll
        // down; the rest scroll back up. Two hundred notches give 100 each way.
        const int dy = i < notches / 2 ? -120 : 120;
        const int before = view.verticalScrollBar()->value();
        QElapsedTimer t;
        t.start();
        QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        // repaint paints synchronously, so each timing covers handling the event and painting the
        // frame.
        view.viewport()->repaint();
        frames.push_back(msSince(t));
        // A notch that hits the top or bottom leaves the scroll bar where it was; those notches
        // are counted and reported below.
        moved += view.verticalScrollBar()->value() != before;
    }
    if (moved < notches)
        std::printf("(only %d of %d notches moved the rows)\n", moved, notches);
    return frames;
}

void line(const char *what, double value, const char *unit)
{
    std::printf("%-44s %10.2f %s\n", what, value, unit);
}
void line(const char *what, const Times &t, const char *unit)
{
    std::printf("%-44s %10.2f %s median, %8.2f worst\n", what, t.median, unit, t.worst);
}
// Frame times become rates as 1000 / ms, so a 4 ms median prints 250 fps. The 95th percentile
// index for 200 frames is 200*95/100 = 190.
void fps(const char *what, std::vector<double> frames)
{
    const Times t = summarize(frames);
    std::sort(frames.begin(), frames.end());
    const double p95 = frames[frames.size() * 95 / 100];
    std::printf("%-44s %10.1f fps median, %8.1f worst, %.1f at the 95th percentile (%.2f / %.2f ms a frame)\n",
                what, 1000.0 / t.median, 1000.0 / t.worst, 1000.0 / p95, t.median, t.worst);
}

constexpr int SortRuns = 20;
constexpr int Passes = 5;

// The median of several passes, in µs an outcome (each pass stores one more record a machine).
double passes(AnalysisEngine &engine, Project &p, const std::function<void(int)> &after = {})
{
    std::vector<double> us;
    for (int i = 0; i < Passes; ++i)
        us.push_back(pass(engine, p, after));
    return summarize(us).median;
}
constexpr int Notches = 200;
constexpr int Width = 1500;
constexpr int Height = 720;

// The project plus two per-record memory figures. bytesPerRecord is resident growth while storing;
// heldPerRecord is what the stores themselves report through bytesHeld.
struct Prepared {
    Project project;
    qint64 stored = 0;
    double bytesPerRecord = 0;
    double heldPerRecord = 0;
};

void prepare(Prepared &w, int nodes, int records)
{
    fillProject(w.project, nodes);
    const long before = residentKiB();
    w.stored = storeRecords(w.project, records);
    const long after = residentKiB();
    qint64 held = 0;
    for (int id = 0; id < w.project.icos.size(); ++id)
        if (const Tico *n = w.project.node(id))
            held += n->records.bytesHeld();
    // Resident growth in KiB is turned into bytes per record. For example, 20000 KiB over
    // 1,000,000 records gives 20.48 bytes.
    w.bytesPerRecord = (after - before) * 1024.0 / double(w.stored);
    w.heldPerRecord = double(held) / double(w.stored);
    std::printf("%d machines, %d records each (%lld stored)\n", nodes, records, static_cast<long long>(w.stored));
}

int runList(int nodes, int records)
{
    Prepared w;
    prepare(w, nodes, records);
    Project &project = w.project;
    AnalysisEngine engine(project);
    engine.setPingFunction(&noPing);

    // the engine alone first: what a pass costs without the list listening
    const double engineOnly = passes(engine, project);

    // a first list on a one-machine project loads the fonts, pictures and style; a
    // second one gives what a shown list costs without rows (its window's pixels)
    Project small;
    small.createNode(40, 200);
    // The warm list absorbs one-time loading. emptyCost then measures only the second, identical,
    // nearly empty window.
    ListView warm(small);
    warm.resize(Width, Height);
    warm.show();
    warm.viewport()->repaint();
    QApplication::processEvents();
    long before = residentKiB();
    ListView empty(small);
    empty.resize(Width, Height);
    empty.show();
    empty.viewport()->repaint();
    QApplication::processEvents();
    const long emptyCost = residentKiB() - before;

    before = residentKiB();
    QElapsedTimer t;
    t.start();
    ListView list(project);   // sorted by Name/DNS, descending, as at creation
    list.setEngine(&engine);
    list.resize(Width, Height);
    list.show();
    list.viewport()->repaint();
    // Taken before processEvents, so it covers construction, setup and one synchronous paint.
    const double firstFrame = msSince(t);
    QApplication::processEvents();
    const long listCost = residentKiB() - before;
    ListModel &model = *list.listModel();

    std::printf("%-44s %10.1f ms\n", "list: build to first painted frame", firstFrame);

    struct Sort {
        const char *name;
        int code;
    };
    for (const Sort s : {Sort{"Name", 1}, Sort{"IP", 8}, Sort{"Avg", 5}}) {
        std::vector<double> sort, painted;
        for (int i = 0; i < SortRuns; ++i) {
            t.start();
            // The codes and the second argument are sortList's own. The second argument alternates
            // between 0 and 1 across the 20 runs; the sort figure stops before the repaint, the
            // painted figure after it.
            model.sortList(s.code, i % 2);
            sort.push_back(msSince(t));
            list.viewport()->repaint();
            painted.push_back(msSince(t));
        }
        line(qPrintable(QStringLiteral("list: SortList by %1 (keys, sort, relayout)").arg(QLatin1String(s.name))),
             summarize(sort), "ms");
        line(qPrintable(QStringLiteral("list: SortList by %1, then the repaint").arg(QLatin1String(s.name))),
             summarize(painted), "ms");
    }

    // Returns to the Name sort before the passes, so the list's work during the passes is measured
    // under that order.
    model.sortList(1, 0);
    list.viewport()->repaint();
    const double withList = passes(engine, project);
    // the list's slots alone: what each machine's change signal costs with the list listening
    std::vector<double> slotUs;
    for (int i = 0; i < Passes; ++i) {
        int sent = 0;
        t.start();
        for (int id = 0; id < project.icos.size(); ++id)
            if (project.node(id)) {
                // Emitting the change signal directly leaves out the engine and counts only the
                // list's connected slots, per machine that exists.
                emit project.nodeChanged(id);
                ++sent;
            }
        slotUs.push_back(msSince(t) * 1000.0 / sent);
    }
    t.start();
    list.viewport()->repaint();
    const double repaint = msSince(t);
    QApplication::processEvents();
    std::printf("(each pass figure: the median of %d passes)\n", Passes);
    line("pass: processOutcome, engine alone", engineOnly, "us an outcome");
    line("pass: processOutcome with the list", withList, "us an outcome");
    line("pass: the difference", withList - engineOnly, "us an outcome");
    line("pass: the list's slots (nodeChanged alone)", summarize(slotUs).median, "us an outcome");
    line("pass: then the repaint", repaint, "ms");

    fps("scroll, wheel notches", scrollFrames(list, Notches));

    line("memory: a shown list without rows", emptyCost / 1024.0, "MiB");
    line("memory: the list with its rows", listCost / 1024.0, "MiB");
    line("memory: per row", (listCost - emptyCost) * 1024.0 / nodes, "bytes");
    line("memory: per stored record (resident)", w.bytesPerRecord, "bytes");
    line("memory: per stored record (store held)", w.heldPerRecord, "bytes");
    line("memory: peak resident of the process", peakKiB() / 1024.0, "MiB");
    std::fflush(stdout);
    // _Exit skips destructors and does not flush stdio, hence the fflush above. Teardown of the
    // large project and views therefore never runs.
    std::_Exit(0);
}

// The stock table: the list's texts copied into items, numbers as numbers.
void fillStock(QStandardItemModel &items, const Project &project)
{
    using namespace ListLayout;
    items.setColumnCount(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        items.setHeaderData(c, Qt::Horizontal, caption(c));
    for (int id = 0; id < project.icos.size(); ++id) {
        const Tico *n = project.node(id);
        if (!n)
            continue;
        QList<QStandardItem *> row;
        row.reserve(ColumnCount);
        // Without records, the last, max, min and average cells show "-"; the error and record
        // counts are always numbers.
        const bool records = n->recordCount() > 0;
        // Numbers are stored as data rather than text so the proxy compares them as numbers, while
        // "-" stays a text.
        auto number = [&](qint64 v, bool valued) {
            auto *item = new QStandardItem;
            if (valued)
                item->setData(v, Qt::DisplayRole);
            else
                item->setText(QStringLiteral("-"));
            return item;
        };
        // The items must follow ListLayout's column order; the sixth is left empty.
        row << new QStandardItem(ListModel::elementText(project, *n, TypeIcon))
            << new QStandardItem(n->nameLabel) << new QStandardItem(n->addressLabel)
            << new QStandardItem(n->macAddress) << new QStandardItem(n->manufacturer) << new QStandardItem
            << number(records ? n->recordResponse(n->recordCount() - 1) : 0, records)
            << number(n->maxResponse, records) << number(n->minResponse, records)
            << number(records ? n->averageResponse() : 0, records) << number(n->errorCount, true)
            << number(n->recordCount(), true) << new QStandardItem(ListModel::elementText(project, *n, PortsBox))
            << new QStandardItem(ListModel::elementText(project, *n, DnsLabel))
            << new QStandardItem(ListModel::elementText(project, *n, OriginLabel));
        items.appendRow(row);
    }
}

void setupStockView(QTableView &view, QAbstractItemModel *model)
{
    view.setModel(model);
    view.verticalHeader()->hide();
    // Fixed rows of RowPitch and fixed column widths from ListLayout give the table the list's
    // geometry, so frames compare like for like.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(ListLayout::RowPitch);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < ListLayout::ColumnCount; ++c)
        view.horizontalHeader()->resizeSection(c, ListLayout::columnWidth(c));
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.resize(Width, Height);
}

int runStock(int nodes, int records)
{
    using namespace ListLayout;
    Prepared w;
    prepare(w, nodes, records);
    Project &project = w.project;
    AnalysisEngine engine(project);
    engine.setPingFunction(&noPing);

    // the same warming up and window cost as the list's
    Project small;
    small.createNode(40, 200);
    // Two item models are filled from the same one-node project, one each for the warming table
    // and the measured empty table.
    QStandardItemModel warmItems, emptyItems;
    fillStock(warmItems, small);
    fillStock(emptyItems, small);
    QTableView warm;
    setupStockView(warm, &warmItems);
    warm.show();
    warm.viewport()->repaint();
    QApplication::processEvents();
    long before = residentKiB();
    QTableView empty;
    setupStockView(empty, &emptyItems);
    empty.show();
    empty.viewport()->repaint();
    QApplication::processEvents();
    const long emptyCost = residentKiB() - before;

    before = residentKiB();
    QElapsedTimer t;
    t.start();
    QStandardItemModel items;
    fillStock(items, project);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&items);
    // The initial sort on the name column, descending, is part of the timed build.
    proxy.sort(NameColumn, Qt::DescendingOrder);
    QTableView view;
    setupStockView(view, &proxy);
    view.show();
    view.viewport()->repaint();
    const double firstFrame = msSince(t);
    QApplication::processEvents();
    const long viewCost = residentKiB() - before;
    std::printf("%-44s %10.1f ms\n", "stock: build to first painted frame", firstFrame);

    struct Sort {
        const char *name;
        int column;
    };
    for (const Sort s : {Sort{"Name", NameColumn}, Sort{"IP", IpColumn}, Sort{"Avg", AvgColumn}}) {
        std::vector<double> sort, painted;
        for (int i = 0; i < SortRuns; ++i) {
            t.start();
            proxy.sort(s.column, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
            sort.push_back(msSince(t));
            view.viewport()->repaint();
            painted.push_back(msSince(t));
        }
        line(qPrintable(QStringLiteral("stock: proxy sort by %1").arg(QLatin1String(s.name))), summarize(sort), "ms");
        line(qPrintable(QStringLiteral("stock: proxy sort by %1, then the repaint").arg(QLatin1String(s.name))),
             summarize(painted), "ms");
    }

    // each outcome's texts copied into the row's items, as a copying model must
    proxy.sort(NameColumn, Qt::DescendingOrder);
    view.viewport()->repaint();
    // Source rows were appended in id order with missing nodes skipped, so the same walk rebuilds
    // each node's row. Missing ids map to -1.
    std::vector<int> rowOf(size_t(project.icos.size()), -1);
    for (int r = 0, id = 0; id < project.icos.size(); ++id)
        if (project.node(id))
            rowOf[size_t(id)] = r++;
    const double withTable = passes(engine, project, [&](int id) {
        const Tico &n = *project.node(id);
        const int r = rowOf[size_t(id)];
        // The writes go to the source model by source row; the proxy maps them to its own sorted
        // rows.
        items.item(r, LastColumn)->setData(n.recordResponse(n.recordCount() - 1), Qt::DisplayRole);
        items.item(r, MaxColumn)->setData(n.maxResponse, Qt::DisplayRole);
        items.item(r, MinColumn)->setData(n.minResponse, Qt::DisplayRole);
        items.item(r, AvgColumn)->setData(n.averageResponse(), Qt::DisplayRole);
        items.item(r, ErrorColumn)->setData(n.errorCount, Qt::DisplayRole);
        items.item(r, RecordsColumn)->setData(n.recordCount(), Qt::DisplayRole);
    });
    t.start();
    view.viewport()->repaint();
    const double repaint = msSince(t);
    QApplication::processEvents();
    line("pass: processOutcome and the items' update", withTable, "us an outcome");
    line("pass: then the repaint", repaint, "ms");

    fps("scroll, wheel notches", scrollFrames(view, Notches));

    line("memory: a shown table without rows", emptyCost / 1024.0, "MiB");
    line("memory: the table with its rows", viewCost / 1024.0, "MiB");
    line("memory: per row", (viewCost - emptyCost) * 1024.0 / nodes, "bytes");
    line("memory: peak resident of the process", peakKiB() / 1024.0, "MiB");
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // NODES and RECORDS go through toInt, so text that is not a number becomes 0. Anything other
    // than the two modes with both counts prints the usage line and returns 2.
    if (args.size() >= 4 && args.at(1) == QLatin1String("list"))
        return runList(args.at(2).toInt(), args.at(3).toInt());
    if (args.size() >= 4 && args.at(1) == QLatin1String("stock"))
        return runStock(args.at(2).toInt(), args.at(3).toInt());
    std::fprintf(stderr, "usage: bench_list list|stock NODES RECORDS\n");
    return 2;
}
