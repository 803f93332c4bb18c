// Benchmark of the resolver functions (net/resolver.h) against the test network's
// DNS server, inside its client namespace (tools/bench-resolve.sh): 1,000 forward
// (name -> address) and 1,000 reverse (address -> name) lookups of the network's
// many names, one at a time and 50 at a time, beside getent (all keys in one
// process) and dig +short -f FILE @server. Prints p50, p95, wall and CPU per run
// and whether every answer is the expected one. Sends nothing else.
#include "model/address.h"
#include "net/resolver.h"
#include "testnetwork.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One expected pair from the names list; `address` is compared only after parseDottedAddress, so
// each listed address must parse.
struct Key {
    QString name;
    QString address;   // plain dotted
};

// User plus system time of `who`, adding seconds and microseconds separately: 1 s 500000 µs user
// with 0 s 250000 µs system gives 1.75.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One measured run; only ours() fills perKeyMs, and program() leaves it empty. `wrong` counts
// mismatched answers, or is -1 when the child did not end acceptably.
struct Run {
    std::vector<double> perKeyMs;
    double wallMs = 0;
    double cpuMs = 0;
    int wrong = 0;
};

// Nearest rank by rounding, capped at the last index. For 1,000 values p 0.95 gives 0.95 × 999 +
// 0.5 = 949.55, so index 949, and p 0.5 gives index 500. `v` is taken by value so the caller's
// order is kept.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::min<double>(double(v.size() - 1), p * double(v.size() - 1) + 0.5))];
}

// Our functions over every key, `parallel` threads taking the next key.
Run ours(const std::vector<Key> &keys, bool forward, int parallel)
{
    Run run;
    // Both vectors are sized before the threads start, so each thread writes only its own slot and
    // needs no lock. `right` is char, not bool, because std::vector<bool> packs bits and
    // neighbouring writes would share a byte.
    run.perKeyMs.assign(keys.size(), 0);
    std::vector<char> right(keys.size(), 0);
    // Each post-increment hands out a distinct index; a thread stops once its index passes the
    // last key.
    std::atomic<size_t> next{0};
    // RUSAGE_SELF covers every thread of the process, so the 50-thread run's CPU includes all
    // workers.
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    const auto t0 = Clock::now();
    auto work = [&] {
        for (size_t i = next++; i < keys.size(); i = next++) {
            const auto s = Clock::now();
            bool ok;
            if (forward) {
                const auto a = Resolver::addressOf(keys[i].name);
                ok = a && *a == *parseDottedAddress(keys[i].address);
            } else {
                const auto n = Resolver::nameOf(*parseDottedAddress(keys[i].address));
                ok = n && *n == keys[i].name;
            }
            // Only the lookup and its check are timed per key, not waiting for the next index.
            run.perKeyMs[i] = std::chrono::duration<double, std::milli>(Clock::now() - s).count();
            right[i] = ok;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < parallel; ++t)
        threads.emplace_back(work);
    for (std::thread &t : threads)
        t.join();
    run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    run.cpuMs = (cpuSeconds(RUSAGE_SELF) - cpu0) * 1000;
    // Keys whose slot is still 0 were answered wrongly or not at all.
    run.wrong = int(std::count(right.begin(), right.end(), 0));
    return run;
}

// A program to its end, its output in a file: wall and the child's CPU.
Run program(const QStringList &args, const QString &outFile)
{
    Run run;
    std::fflush(stdout);   // the child's freopen would write what is buffered a second time
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    // In the child, stdout is redirected to outFile before exec, so the program's output lands
    // there.
    if (pid == 0) {
        const QByteArray out = QFile::encodeName(outFile);
        FILE *f = std::freopen(out.constData(), "w", stdout);
        (void)f;
        // All byte arrays are built before any pointer is taken, so growth of `bytes` cannot move
        // data that argv already points to.
        std::vector<QByteArray> bytes;
        for (const QString &a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the copied parent's atexit handlers and
        // stdio flushing.
        _exit(127);
    }
    int status = 0;
    rusage u{};
    // wait4 returns the child's own resource use, so cpuMs is that child's time alone, in ms.
    wait4(pid, &status, 0, &u);
    run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    run.cpuMs = (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
                 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
    // Exit status 2 also counts as a finished run, so its answers are still compared. A signal or
    // any other status sets -1, and the callers then skip the comparison.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2))
        run.wrong = -1;
    return run;
}

// Gives an empty list when the file cannot be opened; blank lines are dropped.
QStringList linesOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The p50 and p95 columns are printed only when per-key times exist. ms/key is wall over keys:
// 2,500 ms for 1,000 keys prints 2.500.
void row(const char *what, const Run &r, int keys, bool perKeySpread)
{
    if (perKeySpread)
        std::printf("%-40s %8.3f %8.3f %9.1f %9.1f %8.3f  %s\n", what, percentile(r.perKeyMs, 0.5),
                    percentile(r.perKeyMs, 0.95), r.wallMs, r.cpuMs, r.wallMs / keys,
                    r.wrong == 0 ? "all right" : qPrintable(QString::number(r.wrong) + " wrong"));
    else
        std::printf("%-40s %8s %8s %9.1f %9.1f %8.3f  %s\n", what, "-", "-", r.wallMs, r.cpuMs, r.wallMs / keys,
                    r.wrong == 0 ? "all right" : qPrintable(QString::number(r.wrong) + " wrong"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-empty reason means the test network has no names, and the run ends with 77 after
    // printing it.
    const QString why = TestNetwork::whyNoNames();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "bench_resolve: %s\n", qPrintable(why));
        return 77;
    }
    std::vector<Key> keys;
    // Each line is "address name". Only two-field lines under the many-names domain are kept,
    // stored as name then address.
    for (const QString &line : TestNetwork::list(QStringLiteral("names"))) {
        const QStringList p = line.split(u' ', Qt::SkipEmptyParts);
        if (p.size() == 2 && p[1].endsWith(QStringLiteral(".many.centinex.test")))
            keys.push_back({p[1], p[0]});
    }
    // The header, the per-key division and the targets all rely on exactly 1,000 keys.
    if (keys.size() != 1000) {
        std::fprintf(stderr, "bench_resolve: expected 1,000 names, the list has %zu\n", keys.size());
        return 1;
    }
    const int n = int(keys.size());
    QTemporaryDir dir;
    std::printf("%-40s %8s %8s %9s %9s %8s\n", "1,000 keys", "p50 ms", "p95 ms", "wall ms", "CPU ms", "ms/key");

    // The whole set runs twice: forward lookups first, then reverse.
    for (const bool forward : {true, false}) {
        std::printf("-- %s\n", forward ? "forward: name -> address" : "reverse: address -> name");
        // warm nothing: dnsmasq answers from its hosts file, glibc keeps no cache
        const Run serial = ours(keys, forward, 1);
        row("ours, one at a time", serial, n, true);
        const Run fifty = ours(keys, forward, 50);
        row("ours, 50 at a time", fifty, n, true);

        // getent, every key in one process
        QStringList getent{QStringLiteral("getent"), forward ? QStringLiteral("ahostsv4") : QStringLiteral("hosts")};
        for (const Key &k : keys)
            getent << (forward ? k.name : k.address);
        Run g = program(getent, dir.filePath(QStringLiteral("getent.out")));
        {
            QSet<QString> seen;
            // ahostsv4 prints several lines per address. Only the STREAM line is kept, giving an
            // "address name" entry, so output order does not matter.
            for (const QString &line : linesOf(dir.filePath(QStringLiteral("getent.out")))) {
                const QStringList p = line.simplified().split(u' ');
                if (forward && p.size() >= 3 && p[1] == QStringLiteral("STREAM"))
                    seen.insert(p[0] + u' ' + p[2]);
                else if (!forward && p.size() >= 2)
                    seen.insert(p[0] + u' ' + p[1]);
            }
            if (g.wrong == 0)
                for (const Key &k : keys)
                    if (!seen.contains(k.address + u' ' + k.name))
                        ++g.wrong;
        }
        row(forward ? "getent ahostsv4, one process" : "getent hosts, one process", g, n, false);

        // dig, every query from one file
        QFile queries(dir.filePath(QStringLiteral("dig.in")));
        if (!queries.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        // dig reads one query per line: "name A" forward, "-x address" reverse.
        for (const Key &k : keys)
            queries.write((forward ? k.name + QStringLiteral(" A\n") : QStringLiteral("-x ") + k.address + u'\n').toUtf8());
        queries.close();
        Run d = program({QStringLiteral("dig"), QStringLiteral("+short"), QStringLiteral("-f"), queries.fileName(),
                         QStringLiteral("@") + TestNetwork::DnsServer},
                        dir.filePath(QStringLiteral("dig.out")));
        {
            const QStringList answers = linesOf(dir.filePath(QStringLiteral("dig.out")));
            // dig answers are compared by position. A differing count is scored as the size
            // difference without a per-line check, and reverse answers carry a trailing dot.
            if (d.wrong == 0) {
                if (answers.size() != n)
                    d.wrong = std::abs(int(answers.size()) - n);
                else
                    for (int i = 0; i < n; ++i) {
                        const QString want = forward ? keys[size_t(i)].address : keys[size_t(i)].name + u'.';
                        if (answers[i].trimmed() != want)
                            ++d.wrong;
                    }
            }
        }
        row("dig +short -f FILE, one process", d, n, false);

        // Both sides divide by the same n, so each ratio equals the ratio of wall times.
        std::printf("   ours one at a time per key / getent per key: %.2f (target <= 1.2)\n",
                    (serial.wallMs / n) / (g.wallMs / n));
        std::printf("   ours one at a time per key / dig per key:    %.2f (target <= 1.5)\n",
                    (serial.wallMs / n) / (d.wallMs / n));
        std::printf("   ours 50 at a time wall / ours serial wall:   %.2f (target <= 0.6)\n",
                    fifty.wallMs / serial.wallMs);
    }
    return 0;
}
