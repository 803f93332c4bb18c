// The machine properties' Connection and LOG pages with many stored records.
//   bench_properties pages N          both pages on a machine of N records, in tabs as the
//                                     window holds them: build + showNode of both to the first
//                                     painted frame (beside the same for a machine without
//                                     records), the LOG page's first frame, a page change, the
//                                     refresh after a ping (the engine's processOutcome, the two
//                                     pages' refresh and the repaint), the memory the pages add
//   bench_properties export N PAIRS   "View records" of N records (to a temp folder, nothing
//                                     opened), its time and memory; writes the same (epoch ms,
//                                     response ms, time-out) as PAIRS for mawk, and the file
//                                     "View records" wrote as PAIRS.out
//   bench_properties window N         the whole properties window (all eight pages) of a
//                                     machine of N records, opened through TPropiedades::openFor
//                                     to its first painted frame and closed, beside the same
//                                     for a machine without records; the memory an open adds
// Offscreen; nothing is sent on the network: the answers are made here.
#include "dialogs/connectionpage.h"
#include "dialogs/historygraph.h"
#include "dialogs/logpage.h"
#include "dialogs/prompts.h"
#include "dialogs/propertieswindow.h"
#include "engine/analysisengine.h"
#include "model/address.h"
#include "model/project.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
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
long residentKiB()
{
    malloc_trim(0);
    return statusKiB("VmRSS:");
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
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void line(const char *what, double value, const char *unit)
{
    std::printf("%-52s %10.3f %s\n", what, value, unit);
}
void line(const char *what, const Times &t, const char *unit)
{
    std::printf("%-52s %10.3f %s median, %8.3f worst\n", what, t.median, unit, t.worst);
}

IcmpEchoResult noPing(const PingJob &)
{
    return IcmpEchoResult{};
}

quint32 nextRandom(quint32 &state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// A machine with N records, one every 30 s (with a few ms of drift) ending now: answers
// of a few ms, slow spells, one time-out in 97.
int addMachine(Project &p, int records)
{
    const int id = p.createNode(100 + 80 * p.icos.size(), 200);
    Tico &n = *p.node(id);
    n.nameLabel = QStringLiteral("HOST-%1").arg(id);
    n.addressLabel = paddedFromIPv4((10u << 24) | (213u << 16) | quint32(id + 1));
    n.analysisState = StateAnswering;
    n.maxRecords = qMax(1, records);
    quint32 state = 99;
    qint64 when = QDateTime::currentMSecsSinceEpoch() - qint64(records) * 30000;
    for (int i = 0; i < records; ++i) {
        int ms = 1 + int(nextRandom(state) % 12);
        if (i % 500 < 20)
            ms = 300 + int(nextRandom(state) % 2500);
        if (i % 97 == 13)
            ms = n.timeout;
        when += 30000 + int(nextRandom(state) % 7);
        n.storeRecord(ms, when);
        n.maxResponse = qMax(n.maxResponse, ms);
        n.minResponse = qMin(n.minResponse, ms);
    }
    return id;
}

// The two pages in tabs, as the window holds them.
struct Pages {
    QTabWidget tabs;
    ConnectionPage *connection;
    LogPage *log;
    Pages(Project &p, int id)
        : connection(new ConnectionPage(p, id)), log(new LogPage(p, id))
    {
        tabs.addTab(connection, QStringLiteral("Connection"));
        tabs.addTab(log, QStringLiteral("LOG"));
        tabs.resize(660, 470);
    }
};

// Build + showNode of both pages + the first painted frame, in ms.
double open(std::unique_ptr<Pages> &pages, Project &p, int id)
{
    QElapsedTimer t;
    t.start();
    pages = std::make_unique<Pages>(p, id);
    pages->connection->showNode();
    pages->log->showNode();
    pages->tabs.show();
    pages->tabs.repaint();
    return msSince(t);
}

int runPages(int records)
{
    Project project;
    project.createNode(40, 200);
    const int id = addMachine(project, records);
    const int emptyId = addMachine(project, 0);
    AnalysisEngine engine(project);
    engine.setPingFunction(&noPing);
    std::printf("a machine of %d records (%lld bytes of record store)\n", records,
                static_cast<long long>(project.node(id)->records.bytesHeld()));

    // a first window loads the fonts and the style; it is not counted
    {
        std::unique_ptr<Pages> warm;
        open(warm, project, emptyId);
        QApplication::processEvents();
    }

    // memory: what one open adds, the records' machine beside the empty one
    long before = residentKiB();
    std::unique_ptr<Pages> pages;
    const double firstOpen = open(pages, project, id);
    QApplication::processEvents();
    const long added = residentKiB() - before;
    before = residentKiB();
    std::unique_ptr<Pages> emptyPages;
    open(emptyPages, project, emptyId);
    QApplication::processEvents();
    const long addedEmpty = residentKiB() - before;
    emptyPages.reset();

    std::vector<double> opens, emptyOpens;
    for (int i = 0; i < 15; ++i) {
        std::unique_ptr<Pages> other;
        emptyOpens.push_back(open(other, project, emptyId));
        other.reset();
        opens.push_back(open(other, project, id));
        QApplication::processEvents();
    }
    const Times openTimes = summarize(opens), emptyTimes = summarize(emptyOpens);

    // the LOG page's first frame (the tab change)
    QElapsedTimer t;
    t.start();
    pages->tabs.setCurrentWidget(pages->log);
    pages->tabs.repaint();
    const double logFrame = msSince(t);

    // page changes, forward to the end and back, each with its repaint
    std::vector<double> changes;
    for (int i = 0; i < 200; ++i) {
        const bool forward = (i / 20) % 2 == 0;
        t.start();
        if (forward && pages->log->page() < pages->log->pageCount())
            pages->log->nextPage();
        else
            pages->log->previousPage();
        pages->log->graph()->repaint();
        changes.push_back(msSince(t));
    }

    // the refresh after a ping, as the window does it on pingProcessed
    Tico &n = *project.node(id);
    QObject::connect(&engine, &AnalysisEngine::pingProcessed, pages->log, [&](int node) {
        if (node != id)
            return;
        pages->connection->setLastState(n.lastStatusText);
        pages->connection->refreshStatistics();
        pages->log->refresh();
    });
    std::vector<double> refreshes[2];   // the LOG page shown, then the Connection page
    for (int shown = 0; shown < 2; ++shown) {
        pages->tabs.setCurrentIndex(shown == 0 ? 1 : 0);
        pages->tabs.repaint();
        for (int i = 0; i < 200; ++i) {
            PingOutcome o;
            o.job.node = id;
            o.job.serial = n.serial;
            o.job.runGeneration = engine.runGeneration();
            o.job.address = n.addressLabel;
            o.job.timeout = n.timeout;
            o.job.sequence = quint16(id + 1);
            o.result.kind = IcmpEchoKind::EchoReply;
            o.result.roundTripMs = 1 + i % 9;
            o.result.fromAddress = unpadAddress(n.addressLabel);
            o.result.bytesReceived = 40;
            o.result.ttl = 64;
            t.start();
            engine.processOutcome(o);
            pages->tabs.currentWidget()->repaint();
            refreshes[shown].push_back(msSince(t));
        }
    }
    // the engine alone: the same processing without the pages listening
    QObject::disconnect(&engine, &AnalysisEngine::pingProcessed, pages->log, nullptr);
    std::vector<double> engineOnly;
    for (int i = 0; i < 200; ++i) {
        PingOutcome o;
        o.job.node = id;
        o.job.serial = n.serial;
        o.job.runGeneration = engine.runGeneration();
        o.job.address = n.addressLabel;
        o.job.timeout = n.timeout;
        o.job.sequence = quint16(id + 1);
        o.result.kind = IcmpEchoKind::EchoReply;
        o.result.roundTripMs = 3;
        o.result.fromAddress = unpadAddress(n.addressLabel);
        t.start();
        engine.processOutcome(o);
        engineOnly.push_back(msSince(t));
    }

    line("open: build + showNode of both pages, first frame", openTimes, "ms");
    line("open: the same for a machine without records", emptyTimes, "ms");
    line("open: ratio to the empty open (medians)", openTimes.median / emptyTimes.median, "x");
    line("open: the very first open of this machine", firstOpen, "ms");
    line("LOG page: first frame (tab change)", logFrame, "ms");
    line("LOG page: page change with the graph's repaint", summarize(changes), "ms");
    line("refresh after a ping, LOG page shown", summarize(refreshes[0]), "ms");
    line("refresh after a ping, Connection page shown", summarize(refreshes[1]), "ms");
    line("  of which the engine alone (no pages listening)", summarize(engineOnly), "ms");
    line("memory an open adds (RSS)", added / 1024.0, "MiB");
    line("memory an open of the empty machine adds (RSS)", addedEmpty / 1024.0, "MiB");
    return 0;
}

int runExport(int records, const QString &pairsPath)
{
    Project project;
    project.createNode(40, 200);
    const int id = addMachine(project, records);
    const Tico &n = *project.node(id);
    // the pairs mawk formats: epoch ms, response ms, time-out ms
    {
        QFile pairs(pairsPath);
        if (!pairs.open(QIODevice::WriteOnly))
            return 1;
        QByteArray text;
        for (int i = 0; i < n.recordCount(); ++i)
            text += QByteArray::number(n.records.timeAt(i)) + ' ' + QByteArray::number(n.recordResponse(i)) + ' ' +
                    QByteArray::number(n.timeout) + '\n';
        pairs.write(text);
    }
    QTemporaryDir home;
    LogPage log(project, id);
    log.setProgramFolder(home.path());
    log.showNode();
    urlOpener() = [](const QUrl &) { return true; };
    std::vector<double> runs;
    long peakAdded = 0;
    for (int i = 0; i < 7; ++i) {
        const long before = residentKiB();
        QElapsedTimer t;
        t.start();
        log.viewRecords();
        runs.push_back(msSince(t));
        peakAdded = std::max(peakAdded, statusKiB("VmRSS:") - before);
    }
    // the same lines with every stamp made by recordTimeStamp itself, in memory only
    std::vector<double> plain;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QByteArray text;
        for (int i = 0; i < n.recordCount(); ++i) {
            const int v = n.recordResponse(i);
            text += (n.records.timeStampAt(i) + QStringLiteral(": ") +
                     (v < n.timeout ? QString::number(v) : QStringLiteral("WITHOUT ANSWER")) + QLatin1Char('\n'))
                        .toLatin1();
        }
        plain.push_back(msSince(t));
    }
    QFile::remove(pairsPath + QStringLiteral(".out"));
    if (!QFile::copy(log.recordsFilePath(), pairsPath + QStringLiteral(".out")))
        return 1;
    std::printf("%d records, %lld bytes written\n", records,
                static_cast<long long>(QFileInfo(log.recordsFilePath()).size()));
    const Times t = summarize(runs);
    line("View records: lines built and written (7 runs)", t, "ms");
    line("View records: memory it adds (RSS, largest)", peakAdded / 1024.0, "MiB");
    line("(the lines with recordTimeStamp per record, unwritten)", summarize(plain), "ms");
    std::printf("export-median-ms %.3f\n", t.median);
    return 0;
}

// The whole window: openFor (its pages built, the showing steps) to the first painted frame, in ms.
double openWindow(Project &p, AnalysisEngine &engine, int id, TPropiedades **out)
{
    QElapsedTimer t;
    t.start();
    TPropiedades *w = TPropiedades::openFor(p, engine, id, TPropiedades::MachinePageIndex, true, nullptr);
    w->repaint();
    const double ms = msSince(t);
    *out = w;
    return ms;
}

void closeWindow(TPropiedades *w)
{
    w->closeNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int runWindow(int records)
{
    Project project;
    project.createNode(40, 200);
    const int id = addMachine(project, records);
    const int emptyId = addMachine(project, 0);
    AnalysisEngine engine(project);
    engine.setPingFunction(&noPing);
    std::printf("the properties window of a machine of %d records\n", records);
    TPropiedades *w = nullptr;
    // a first window loads the fonts, the style and the pictures; it is not counted
    openWindow(project, engine, emptyId, &w);
    QApplication::processEvents();
    closeWindow(w);

    long before = residentKiB();
    openWindow(project, engine, id, &w);
    QApplication::processEvents();
    const long added = residentKiB() - before;
    closeWindow(w);

    std::vector<double> opens, emptyOpens;
    for (int i = 0; i < 15; ++i) {
        emptyOpens.push_back(openWindow(project, engine, emptyId, &w));
        closeWindow(w);
        opens.push_back(openWindow(project, engine, id, &w));
        QApplication::processEvents();
        closeWindow(w);
    }
    const Times openTimes = summarize(opens), emptyTimes = summarize(emptyOpens);
    line("window: openFor to the first frame", openTimes, "ms");
    line("window: the same for a machine without records", emptyTimes, "ms");
    line("window: ratio to the empty open (medians)", openTimes.median / emptyTimes.median, "x");
    line("window: memory an open adds (RSS)", added / 1024.0, "MiB");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    const int records = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 0;
    if (mode == QLatin1String("pages"))
        return runPages(records);
    if (mode == QLatin1String("window"))
        return runWindow(records);
    if (mode == QLatin1String("export") && argc > 3)
        return runExport(records, QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr, "usage: bench_properties pages N | window N | export N PAIRS\n");
    return 2;
}
