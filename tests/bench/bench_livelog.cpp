// The cost of saving the live log into the day's file as the log grows.
// For each size the log is built as the program builds it (an entry, then a
// save), then the next saves are timed one by one. Beside it, the cost of
// writing the whole log as one new document, which every save did when the
// day's file was rewritten whole: once as a whole save writes it (replaced in
// one step, synced to disk) and once as the bare text written out.
//   bench_livelog FOLDER [ROUNDS]
#include "engine/livelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void appendEvent(LiveLog &log, int i)
{
    // the mix of a working day: machine errors, their action lines, analysis events
    if (i % 3 == 0) {
        log.AppendEntry({log.timeStamp(),
                         {QStringLiteral("Error: "), LogColor::Red, true},
                         {QStringLiteral("No answer for 2 minutes from "), LogColor::Black, false},
                         {QStringLiteral("srv-%1.sucursal-ñ.example.org").arg(i % 250), LogColor::Black, true},
                         {QStringLiteral(" (010.000.%1.%2)\r\n").arg(i % 250).arg(i % 200), LogColor::Black, false}});
    } else if (i % 3 == 1) {
        log.AppendEntry({{QStringLiteral("    Alarm window shown; mail sent to noc@example.org\r\n"), LogColor::Purple, false}});
    } else {
        log.AppendEntry({log.timeStamp(), {QStringLiteral("Beginning of the Network analysis.\r\n"), LogColor::Navy, true}});
    }
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Times `rounds` writes of the whole log as one new document, built from the
// entries each time as a whole save builds it; false when a write fails.
template<typename Write>
bool timeWholeWrites(const LiveLog &log, int rounds, Write write, std::vector<double> *times)
{
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        LogRuns all;
        for (const LogRuns &e : log.entries())
            all += e;
        if (!write(RtfWriter::document(all)))
            return false;
        times->push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return true;
}

struct Row {
    int entries;
    qint64 fileBytes;
    double median, p90, whole, wholeNoSync;
};

bool measure(const QString &folder, int entries, int rounds, Row *row)
{
    QDir().mkpath(folder);
    LiveLog log;
    log.setProgramFolder(folder);
    log.setProjectFile(QStringLiteral("/home/ana/oficina.pry"));
    for (int i = 0; i < entries; ++i) {
        appendEvent(log, i);
        if (!log.SaveDailyLog()) {
            std::fprintf(stderr, "%s\n", qPrintable(log.errorString()));
            return false;
        }
    }
    std::vector<double> saves;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        appendEvent(log, entries + r);
        t.start();
        const bool ok = log.SaveDailyLog();
        saves.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(log.errorString()));
            return false;
        }
    }
    const QString wholePath = folder + QStringLiteral("/whole.log.doc");
    const int wholeRounds = std::max(5, rounds / 10);
    // the whole log as one new document, written the way a whole save writes it
    std::vector<double> wholes;
    const bool savedWhole = timeWholeWrites(log, wholeRounds, [&](const QByteArray &doc) {
        QSaveFile f(wholePath);
        return f.open(QIODevice::WriteOnly) && f.write(doc) == doc.size() && f.commit();
    }, &wholes);
    // the same without the replace-in-one-step and its sync to disk: the text alone
    std::vector<double> plainWholes;
    const bool wroteWhole = savedWhole && timeWholeWrites(log, wholeRounds, [&](const QByteArray &doc) {
        QFile f(wholePath);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(doc) == doc.size();
    }, &plainWholes);
    if (!wroteWhole)
        return false;
    // the file must still be one document holding every entry
    RtfReader reader;
    QFile file(log.dailyLogPath());
    if (!file.open(QIODevice::ReadOnly) || !reader.read(file.readAll()) || reader.documentEnd() != file.size() - 3) {
        std::fprintf(stderr, "the day's file is not one document\n");
        return false;
    }
    QString text;
    for (const LogRun &r : reader.runs())
        text += r.text;
    if (text != log.plainText()) {
        std::fprintf(stderr, "the day's file does not hold the live log\n");
        return false;
    }
    *row = Row{entries, file.size(), percentile(saves, 0.5), percentile(saves, 0.9), percentile(wholes, 0.5),
            percentile(plainWholes, 0.5)};
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = args.size() > 2 ? args[2].toInt() : 300;
    std::vector<Row> rows;
    for (int entries : {100, 10000}) {
        Row row{};
        if (!measure(args[1] + QStringLiteral("/run-%1").arg(entries), entries, rounds, &row))
            return 1;
        rows.push_back(row);
    }
    std::printf("%8s  %10s  %14s  %12s  %17s  %19s\n", "entries", "file KiB", "save median us", "save p90 us",
                "whole, synced us", "whole, no sync us");
    for (const Row &r : rows)
        std::printf("%8d  %10.1f  %14.1f  %12.1f  %17.1f  %19.1f\n", r.entries, double(r.fileBytes) / 1024.0,
                    r.median, r.p90, r.whole, r.wholeNoSync);
    const double ratio = rows[1].median / rows[0].median;
    std::printf("save after 10000 entries / after 100: %.2fx (target at most 2x): %s\n", ratio,
                ratio <= 2.0 ? "met" : "NOT met");
    std::printf("whole rewrite (no sync) after 10000 entries / append save: %.0fx\n", rows[1].wholeNoSync / rows[1].median);
    return 0;
}
