// The telnet page against the flood port of the test network's telnet server
// (20 MiB of 80-column lines and a 1 MiB line), offscreen, beside Debian's telnet
// client writing the same stream to a file (its standard input a pipe held open, as
// at the end of its input it would quit unread). Figures: wall time, CPU time,
// peak memory (ours above idle), the longest gap of a 10 ms timer in our process.
// Runs inside the test network's client namespace: tools/bench-telnet.sh.
#include "net/telnetsession.h"
#include "telnet/telnetconsole.h"
#include "telnet/telnetpage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The page and the forked client are both pointed at this address and port, so the two runs read
// the same stream.
const char *Host = "10.213.0.11";
constexpr int FloodPort = 2307;

double cpuSeconds(const rusage &r)
{
    // Seconds and microseconds are summed separately and then combined, so a microsecond total
    // above a million still comes out right: utime 1 s 600000 us plus stime 0 s 500000 us gives 1
    // + 1.1 = 2.1 s.
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// VmRSS or VmHWM of this process, in KiB.
long statusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A matching line reads like "VmRSS:   12345 kB": the key is cut off, the rest trimmed and
    // split on spaces, and the first field "12345" is returned. An unreadable file or a missing
    // key gives -1.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// One row of the printed table. A gapMs of -1 means no gap was measured, and the gap check in main
// rejects it.
struct Figures {
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
    double gapMs = -1;
    bool complete = false;
};

Figures runPage()
{
    Figures f;
    TelnetPage page;
    page.resize(1000, 600);
    page.show();
    // This is read after the page is shown, so the window's own memory counts as idle and the peak
    // is reported above it.
    const long idleKiB = statusKiB("VmRSS:");
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 gap = 0;
    QTimer tick;
    tick.setInterval(10);
    qint64 gapAt = 0;
    qint64 gapLine = 0;
    // Each tick measures the time since the previous tick. A steady loop gives about 10 ms, so the
    // largest value is the longest stretch the event loop was kept busy. The screen line at that
    // moment is kept for the report.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (clock.elapsed() - last > gap) {
            gap = clock.elapsed() - last;
            gapAt = clock.elapsed();
            gapLine = page.screen().endLineNumber();
        }
        last = clock.elapsed();
    });
    QEventLoop loop;
    QObject::connect(page.session(), &TelnetSession::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(page.session(), &TelnetSession::failed, &loop, &QEventLoop::quit);
    page.hostBox()->setEditText(QString::fromLatin1(Host));
    page.portBox()->setText(QString::number(FloodPort));
    // The clock and the ticker start before connecting, so the connection time is part of the wall
    // time and the gap.
    clock.start();
    tick.start();
    page.connectClicked();
    // The loop ends after five minutes at most. If the stream has not finished by then, the "FLOOD
    // END" check below fails.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    // the console's last frame
    page.console()->followNow();
    f.wall = double(clock.elapsed()) / 1000.0;
    tick.stop();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    f.cpu = cpuSeconds(after) - cpuSeconds(before);
    // VmHWM is the process's peak since it started. For example, a 180000 KiB peak over 60000 KiB
    // idle gives 117.2 MiB.
    f.peakMiB = double(statusKiB("VmHWM:") - idleKiB) / 1024.0;
    f.gapMs = double(gap);
    std::printf("longest gap ended at %.2f s, line %lld of %lld\n", double(gapAt) / 1000.0, gapLine,
                page.screen().endLineNumber());
    f.complete = page.screen().displayLines().contains(QStringLiteral("FLOOD END"));
    return f;
}

Figures runTelnetClient(const QString &outPath)
{
    Figures f;
    int input[2];
    // If the pipe fails, all figures stay zero, which makes the wall ratio in main 0 and marks it
    // missed.
    if (pipe(input) != 0)
        return f;
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        // The child reads from the pipe and closes both original ends, so the parent's write end
        // is the only writer left. Its output goes to the file, its errors are discarded, and exit
        // status 127 stands for a failed exec.
        dup2(input[0], 0);
        close(input[0]);
        close(input[1]);
        const int out = open(outPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execlp("telnet", "telnet", Host, QByteArray::number(FloodPort).constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // The write end stays open until the child has been reaped, so the client never sees end of
    // input.
    close(input[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);   // the server's close ends the client
    f.wall = double(clock.elapsed()) / 1000.0;
    close(input[1]);
    f.cpu = cpuSeconds(usage);
    // ru_maxrss is in KiB on Linux.
    f.peakMiB = double(usage.ru_maxrss) / 1024.0;
    QFile out(outPath);
    if (out.open(QIODevice::ReadOnly)) {
        // Only the last 200 bytes are read, because the end marker comes last in the stream.
        out.seek(qMax<qint64>(0, out.size() - 200));
        f.complete = out.readAll().contains("FLOOD END");
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QApplication is constructed, since the platform plugin is chosen
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString outPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/bench-telnet-client.out");

    const Figures ours = runPage();
    const Figures theirs = runTelnetClient(outPath);

    std::printf("%-28s %10s %10s %12s %14s %9s\n", "client", "wall (s)", "CPU (s)", "peak (MiB)", "10 ms gap (ms)",
                "complete");
    std::printf("%-28s %10.2f %10.2f %12.1f %14.0f %9s\n", "telnet page (offscreen)", ours.wall, ours.cpu, ours.peakMiB,
                ours.gapMs, ours.complete ? "yes" : "NO");
    std::printf("%-28s %10.2f %10.2f %12.1f %14s %9s\n", "inetutils telnet > file", theirs.wall, theirs.cpu,
                theirs.peakMiB, "-", theirs.complete ? "yes" : "NO");
    std::printf("(our peak is above idle; the client's is its whole peak)\n\n");
    // For example, 3.0 s against the client's 0.8 s gives 3.75, which is within the target of 6.
    const double ratio = theirs.wall > 0 ? ours.wall / theirs.wall : 0;
    const bool wallOk = theirs.wall > 0 && ratio <= 6.0;
    const bool memOk = ours.peakMiB <= 100.0;
    const bool gapOk = ours.gapMs >= 0 && ours.gapMs <= 100.0;
    std::printf("wall time: %.2f x the client's (target <= 6): %s\n", ratio, wallOk ? "met" : "MISSED");
    std::printf("memory above idle: %.1f MiB (target <= 100): %s\n", ours.peakMiB, memOk ? "met" : "MISSED");
    std::printf("longest timer gap: %.0f ms (target <= 100): %s\n", ours.gapMs, gapOk ? "met" : "MISSED");
    // The exit status is 0 only when both runs saw the end marker and all three targets were met.
    return ours.complete && theirs.complete && wallOk && memOk && gapOk ? 0 : 1;
}
