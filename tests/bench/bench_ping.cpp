// The echo client and the analysis engine beside fping, against the test network
// (tools/testnet.sh; run inside its client namespace, as tools/bench-ping.sh does).
//
//   bench_ping [--pings N] [--addresses N] [rtt] [pass]
//
// rtt:  N echo requests (200) to a fast host and to the slow host by our client and
//       by fping, taking turns in rounds of 10 so that a change of machine load
//       falls on both; mean and p95 round trip in microseconds side by side.
// pass: one analysis pass over N addresses (1000) held by one test host, by the
//       real engine (its workers, their start pause, the hand-off to the main
//       thread), CPU seconds of the process beside fping's over the same
//       addresses; then the same pass taken apart to find where the CPU goes.
#include "engine/analysisengine.h"
#include "testnetwork.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

// The process environment, handed to posix_spawnp so fping runs with the same environment as this
// program.
extern char **environ;

using namespace TestNetwork;

namespace {

constexpr int PayloadBytes = 56;   // fping's default data size
// Used for our client, for fping's -t, and in the time bound of an engine pass.
constexpr int ReplyTimeoutMs = 1000;

// ---------------------------------------------------------------- helpers

double cpuSeconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// CPU seconds, and how often a thread went to sleep and was woken again
// (voluntary context switches).
struct Cpu {
    double user = 0, sys = 0;
    long wakeUps = 0;
    double total() const { return user + sys; }
};

// ru_nvcsw counts voluntary context switches, which are reported here as wake-ups.
Cpu cpuOf(const rusage &r) { return {cpuSeconds(r.ru_utime), cpuSeconds(r.ru_stime), r.ru_nvcsw}; }

// RUSAGE_SELF covers every thread of the process; RUSAGE_THREAD covers only the calling thread.
Cpu usage(int who)
{
    rusage r {};
    getrusage(who, &r);
    return cpuOf(r);
}

// The cost of a span of work is taken as the difference of two snapshots.
Cpu operator-(const Cpu &a, const Cpu &b) { return {a.user - b.user, a.sys - b.sys, a.wakeUps - b.wakeUps}; }

// A child process, its output, and what it cost (from wait4).
struct ChildRun {
    bool ok = false;
    int exitCode = -1;
    QByteArray out, err;
    Cpu cpu;
    double wallS = 0;
};

// Runs a program found on PATH with its stdout and stderr captured. It reads both pipes until each
// reaches end of file, then reaps the child with wait4 to get its CPU use. Any failure to create
// the pipes or start the program returns a run with ok false.
ChildRun runChild(const QStringList &args)
{
    ChildRun run;
    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps these pipe ends out of the child; only the copies made by dup2 onto 1 and 2,
    // which do not carry the flag, stay open in it.
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The byte arrays have to outlive argv, whose pointers point into them.
    std::vector<QByteArray> storage;
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer wall;
    wall.start();
    pid_t pid = -1;
    // posix_spawnp returns an error number instead of setting errno, which is why `spawned` goes
    // to strerror.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends, so a read returns 0 once the child exits; if they stayed
    // open, the loop below would never end.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
        close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }
    // Both pipes are polled together, so a child that fills stderr cannot block while this side
    // waits on stdout.
    pollfd fds[2] {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    QByteArray *sinks[2] {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe has fd -1; poll ignores it and this loop skips it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[8192];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    rusage r {};
    // Retried while a signal interrupts it; the rusage filled in belongs to the child alone.
    while (wait4(pid, &status, 0, &r) < 0 && errno == EINTR) {
    }
    // Wall time runs from just before the spawn until the child is reaped.
    run.wallS = double(wall.nsecsElapsed()) / 1e9;
    run.cpu = cpuOf(r);
    // ok means a normal exit whatever its code; a child killed by a signal leaves exitCode at -1.
    run.ok = WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Round trips (µs) of the answered requests, and the count of those without answer.
struct Series {
    std::vector<double> us;
    int lost = 0;
    void add(const Series &o)
    {
        us.insert(us.end(), o.us.begin(), o.us.end());
        lost += o.lost;
    }
    int sent() const { return int(us.size()) + lost; }
    // NaN when nothing was answered, which the caller checks with isfinite.
    double mean() const { return us.empty() ? NAN : std::accumulate(us.begin(), us.end(), 0.0) / double(us.size()); }
    // The mean without the slowest `share` of the round trips.
    double trimmedMean(double share) const
    {
        std::vector<double> v = us;
        std::sort(v.begin(), v.end());
        // Drops the ceil(share * n) largest values: with 200 round trips and a share of 0.02, the
        // 4 slowest go and 196 are averaged.
        v.resize(v.size() - std::min(v.size(), size_t(std::ceil(share * double(v.size())))));
        return v.empty() ? NAN : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    }
    double percentile(double p) const
    {
        if (us.empty())
            return NAN;
        std::vector<double> v = us;
        std::sort(v.begin(), v.end());
        // With 200 values, p 0.95 gives rank 190, the 190th smallest. p 0 is clamped to rank 1,
        // the minimum, and p 1 gives the maximum; the table uses these two as min and max.
        const size_t rank = size_t(std::ceil(p * double(v.size())));   // nearest rank
        return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
    }
};

// fping -C prints "address : 0.041 0.038 - 0.040" on stderr; "-" is a request without answer.
QHash<QString, Series> parseFpingCounts(const QByteArray &text)
{
    // Keyed by the trimmed text before " : "; a line without it, or starting with it, is skipped.
    // A host that appears on several lines adds to the same series. Times in ms become µs, so
    // "0.041" is stored as 41; any other field is ignored.
    QHash<QString, Series> byHost;
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(" : ");
        if (colon <= 0)
            continue;
        Series &s = byHost[QString::fromLatin1(line.left(colon).trimmed())];
        for (const QByteArray &field : line.mid(colon + 3).simplified().split(' ')) {
            bool ok = false;
            const double ms = field.toDouble(&ok);
            if (ok)
                s.us.push_back(ms * 1000.0);
            else if (field == "-")
                ++s.lost;
        }
    }
    return byHost;
}

// Looks in stdout and stderr together for the word after "Version "; if fping did not exit
// normally or printed no such word, only "fping" is used.
QString fpingVersion()
{
    const ChildRun run = runChild({QStringLiteral("fping"), QStringLiteral("--version")});
    const QByteArray text = (run.out + run.err).trimmed();
    const int at = text.indexOf("Version ");
    return run.ok && at >= 0 ? QStringLiteral("fping ") + QString::fromLatin1(text.mid(at + 8)).section(QLatin1Char(' '), 0, 0)
                             : QStringLiteral("fping");
}

// ---------------------------------------------------------------- round trips

// `count` requests to `host`, one every `periodMs`, by our client in this thread.
Series clientSeries(const QString &host, int count, int periodMs, quint16 firstSequence, IcmpSocketKind *kind)
{
    // Request i is due i * periodMs after the start; this side only sleeps when it is ahead, so a
    // late reply shortens the following waits instead of shifting the whole schedule.
    Series s;
    IcmpEchoClient client;
    client.setHost(host);
    client.setPayloadSize(PayloadBytes);
    client.setReceiveTimeout(ReplyTimeoutMs);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const qint64 due = qint64(i) * periodMs;
        if (clock.elapsed() < due)
            QThread::msleep(ulong(due - clock.elapsed()));
        // The sequence numbers run on from firstSequence and wrap within 16 bits.
        client.setSequenceId(quint16(firstSequence + i));
        const IcmpEchoResult r = client.ping();
        if (r.kind == IcmpEchoKind::EchoReply) {
            s.us.push_back(double(r.roundTripUs));
            *kind = r.socketKind;
        } else {
            ++s.lost;
        }
    }
    return s;
}

Series fpingSeries(const QString &host, int count, int periodMs)
{
    // The same count, pace, reply time-out and payload size as our client, so both tools send the
    // same requests.
    const ChildRun run = runChild({QStringLiteral("fping"), QStringLiteral("-q"), QStringLiteral("-C"), QString::number(count),
                                   QStringLiteral("-p"), QString::number(periodMs), QStringLiteral("-t"),
                                   QString::number(ReplyTimeoutMs), QStringLiteral("-b"), QString::number(PayloadBytes), host});
    // A host missing from the output gives an empty series.
    Series s = parseFpingCounts(run.err).value(host);
    if (!run.ok || s.sent() != count) {
        std::fprintf(stderr, "fping did not report %d requests to %s (exit %d): %s\n", count, qPrintable(host),
                     run.exitCode, run.err.left(300).constData());
        // When the report is short or fping failed, the missing requests are counted as lost, so
        // sent() still equals count.
        s.lost = count - int(s.us.size());
    }
    return s;
}

// False when a request went without answer (the network is not as it should be).
bool roundTrips(int pings)
{
    // Returns true only when no request of either tool went unanswered; the 300 µs target is
    // printed but does not change the result.
    struct Target {
        QString what, host;
        int periodMs;
    };
    const int slowDelay = slowDelayMs();
    // The slow host's period is its delay plus 50 ms, so each reply is due before the next request
    // leaves.
    const QList<Target> targets{
        {QStringLiteral("fast host"), Host1, 20},
        {QStringLiteral("slow host (%1 ms)").arg(slowDelay), SlowHost, slowDelay + 50},
    };
    constexpr int PerRound = 10;
    // Rounded up: 200 pings make 20 rounds, and 25 pings make 3 rounds of 10, 10 and 5.
    const int rounds = std::max(1, (pings + PerRound - 1) / PerRound);
    const QString fping = fpingVersion();
    std::printf("(a) round trip: %d echo requests per tool and host, %d data bytes, reply time-out %d ms;\n"
                "    the tools take turns in %d rounds of up to %d requests, at the same pace\n\n",
                pings, PayloadBytes, ReplyTimeoutMs, rounds, PerRound);
    std::printf("%-30s %-30s %9s %9s %9s %9s %9s %9s\n", "host", "tool", "answered", "mean us", "p50 us", "p95 us",
                "min us", "max us");
    bool complete = true;   // every request answered, by both tools
    for (const Target &t : targets) {
        Series ours, theirs;
        IcmpSocketKind kind = IcmpSocketKind::None;
        for (int round = 0, done = 0; round < rounds; ++round) {
            const int n = std::min(PerRound, pings - done);
            // Sequence numbers go on across rounds, so the second round starts at 11.
            ours.add(clientSeries(t.host, n, t.periodMs, quint16(1 + done), &kind));
            theirs.add(fpingSeries(t.host, n, t.periodMs));
            done += n;
        }
        // Any socket kind other than raw, the None left when nothing was answered included, is
        // labelled ping socket.
        const QString ourName = QStringLiteral("IcmpEchoClient (%1)")
                                    .arg(kind == IcmpSocketKind::RawSocket ? QStringLiteral("raw socket")
                                                                          : QStringLiteral("ping socket"));
        const QString label = QStringLiteral("%1 %2").arg(t.host, t.what);
        auto row = [](const QString &host, const QString &tool, const Series &s) {
            std::printf("%-30s %-30s %5d/%-3d %9.1f %9.1f %9.1f %9.1f %9.1f\n", qPrintable(host), qPrintable(tool),
                        int(s.us.size()), s.sent(), s.mean(), s.percentile(0.5), s.percentile(0.95), s.percentile(0),
                        s.percentile(1));
        };
        row(label, ourName, ours);
        row(QString(), QStringLiteral("%1 (raw socket)").arg(fping), theirs);
        const double diff = ours.mean() - theirs.mean();
        // A NaN difference, from a tool that got no answer, fails the target, and so does any
        // loss.
        const bool met = std::isfinite(diff) && std::fabs(diff) <= 300.0 && ours.lost == 0 && theirs.lost == 0;
        complete = complete && ours.lost == 0 && theirs.lost == 0;
        std::printf("%-30s difference of means %+.1f us; target |mean difference| <= 300 us: %s\n", "", diff,
                    met ? "met" : "NOT met");
        std::printf("%-30s without each tool's slowest 2%%: %+.1f us; of p50 %+.1f us, of p95 %+.1f us\n\n", "",
                    ours.trimmedMean(0.02) - theirs.trimmedMean(0.02), ours.percentile(0.5) - theirs.percentile(0.5),
                    ours.percentile(0.95) - theirs.percentile(0.95));
    }
    return complete;
}

// ---------------------------------------------------------------- one pass

// The first `count` addresses of the many-address host that a node may hold (the
// engine does not analyse an address ending in .255, so those are left out).
QStringList passAddresses(int count)
{
    QStringList out;
    for (int i = 1; i <= 1022 && out.size() < count; ++i) {
        if (isValidAddress(padAddress(manyHost(i))))
            out << manyHost(i);
    }
    return out;
}

struct PassCost {
    explicit PassCost(QString name) : what(std::move(name)) {}
    QString what;
    // Outcomes that came back as an answer, out of `total`.
    int answered = 0;
    int total = 0;
    double wallS = 0;
    Cpu cpu;
    double mainThreadS = -1;   // CPU of the thread that runs the engine; -1 when not taken apart
    long mainWakeUps = 0;
};

// One pass of the engine over the addresses, started as "Analyse now" starts it,
// until every outcome is processed and every worker has ended.
PassCost enginePass(const QString &what, const QStringList &addresses, int startDelayMs, PingFunction ping)
{
    // Machine ids 1 to count are read back at the end, one for each address in order.
    Project project;
    project.createNode(40, 200);   // the local machine, without an address: not analysed
    for (const QString &address : addresses) {
        Tico &n = *project.node(project.createNode(0, 0));
        n.addressLabel = padAddress(address);
        n.analysisState = StateAnswering;
        n.timeout = ReplyTimeoutMs;
    }
    const int count = int(addresses.size());
    AnalysisEngine engine(project);
    engine.setPingStartDelay(startDelayMs);
    // An empty function keeps the engine's own ping; a given one replaces it.
    if (ping)
        engine.setPingFunction(std::move(ping));

    QEventLoop loop;
    int processed = 0;
    // Polls every 5 ms, starting at the last outcome, until no ping is in flight and the dispatch
    // timer has stopped.
    QTimer ended;   // after the last outcome: until the last worker has ended
    ended.setInterval(5);
    QObject::connect(&ended, &QTimer::timeout, &loop, [&] {
        if (engine.pingsInFlight() == 0 && !engine.dispatchTimer().isActive())
            loop.quit();
    });
    QObject::connect(&engine, &AnalysisEngine::pingProcessed, &loop, [&] {
        if (++processed == count)
            ended.start();
    });
    // a bound: the pass dispatches one machine every 50 ms
    QTimer::singleShot(count * 60 + 2 * ReplyTimeoutMs + 10000, &loop, &QEventLoop::quit);

    PassCost cost(what);
    cost.total = count;
    const Cpu before = usage(RUSAGE_SELF);
    // Both snapshots are taken before analyseNow, so the start of the pass is counted too.
    const Cpu mainBefore = usage(RUSAGE_THREAD);
    QElapsedTimer wall;
    wall.start();
    // When the pass does not start, the cost goes back with no time and no answers, and its
    // main-thread field stays -1, which prints as "-".
    if (!engine.analyseNow())
        return cost;
    loop.exec();
    cost.wallS = double(wall.nsecsElapsed()) / 1e9;
    cost.cpu = usage(RUSAGE_SELF) - before;
    // This thread runs the event loop and the engine, so RUSAGE_THREAD here gives the engine's own
    // thread.
    const Cpu main = usage(RUSAGE_THREAD) - mainBefore;
    cost.mainThreadS = main.total();
    cost.mainWakeUps = main.wakeUps;
    QStringList missing;
    for (int i = 1; i <= count; ++i) {
        const Tico &n = *project.node(i);
        if (n.lastStatusText == QStringLiteral("Answer received."))
            ++cost.answered;
        else
            missing << unpadAddress(n.addressLabel);
    }
    if (processed != count || !missing.isEmpty())
        std::fprintf(stderr, "%s: %d of %d outcomes processed; no answer from %s\n", qPrintable(what), processed, count,
                     qPrintable(missing.mid(0, 10).join(QLatin1Char(' '))));
    return cost;
}

PassCost fpingPass(const QString &what, const QStringList &addresses, int intervalMs)
{
    // One request per address (-C 1). -i is added only for a positive interval, so 0 leaves
    // fping's own interval in place.
    QStringList args{QStringLiteral("fping"), QStringLiteral("-q"), QStringLiteral("-C"), QStringLiteral("1"),
                     QStringLiteral("-t"), QString::number(ReplyTimeoutMs)};
    if (intervalMs > 0)
        args << QStringLiteral("-i") << QString::number(intervalMs);
    args += addresses;
    const ChildRun run = runChild(args);
    PassCost cost(what);
    cost.total = int(addresses.size());
    cost.wallS = run.wallS;
    cost.cpu = run.cpu;
    // Answers are summed over every host fping reported; wall time and CPU come from wait4 on the
    // child alone.
    for (const Series &s : parseFpingCounts(run.err))
        cost.answered += int(s.us.size());
    if (!run.ok)
        std::fprintf(stderr, "%s failed (exit %d)\n", qPrintable(what), run.exitCode);
    return cost;
}

// The threads alone: as many QThreads as pings, each started, joined and deleted.
PassCost bareThreads(const QString &what, int count)
{
    PassCost cost(what);
    cost.total = count;
    const Cpu before = usage(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < count; ++i) {
        // Each thread is joined before the next one starts, so the increments never overlap and
        // `answered` counts the threads that ran.
        QThread *t = QThread::create([&cost] { ++cost.answered; });
        t->start();
        t->wait();
        delete t;
    }
    cost.wallS = double(wall.nsecsElapsed()) / 1e9;
    cost.cpu = usage(RUSAGE_SELF) - before;
    return cost;
}

// The echo requests alone: our client, one request after the other in this thread.
PassCost bareRequests(const QString &what, const QStringList &addresses)
{
    PassCost cost(what);
    cost.total = int(addresses.size());
    const Cpu before = usage(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    // Requests go out one after the other, so the wall time is the sum of their round trips.
    for (int i = 0; i < addresses.size(); ++i) {
        PingJob job;
        job.address = padAddress(addresses[i]);
        job.timeout = ReplyTimeoutMs;
        job.sequence = quint16(i + 2);
        cost.answered += pingWithIcmp(job).kind == IcmpEchoKind::EchoReply ? 1 : 0;
    }
    cost.wallS = double(wall.nsecsElapsed()) / 1e9;
    cost.cpu = usage(RUSAGE_SELF) - before;
    return cost;
}

// The price of one sleep and wake-up of a thread on this machine: `count` sleeps of 1 ms.
PassCost sleepWake(const QString &what, int count)
{
    PassCost cost(what);
    cost.total = count;
    const Cpu before = usage(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < count; ++i) {
        QThread::msleep(1);
        ++cost.answered;
    }
    cost.wallS = double(wall.nsecsElapsed()) / 1e9;
    cost.cpu = usage(RUSAGE_SELF) - before;
    return cost;
}

// A made-up echo reply at once, without any socket: the engine and its threads alone.
IcmpEchoResult madeUpReply(const PingJob &job)
{
    // The sequence number is copied from the job, as a real reply to that job would carry it.
    IcmpEchoResult r;
    r.kind = IcmpEchoKind::EchoReply;
    r.socketKind = IcmpSocketKind::PingSocket;
    r.fromAddress = unpadAddress(job.address);
    r.bytesReceived = 10;
    r.ttl = 64;
    r.sequenceId = job.sequence;
    return r;
}

void printPassHeader()
{
    std::printf("%-50s %10s %7s %7s %7s %7s %7s %8s %8s\n", "run", "answered", "wall s", "user s", "sys s", "CPU s",
                "main s", "us/addr", "wakeups");
}

void printPassRow(const PassCost &c)
{
    // us/addr is total CPU over addresses: 0.5 s over 1000 addresses prints 500.0. max(1, total)
    // keeps a total of 0 from dividing by zero.
    const QString main = c.mainThreadS >= 0 ? QString::number(c.mainThreadS, 'f', 3) : QStringLiteral("-");
    std::printf("%-50s %5d/%-4d %7.2f %7.3f %7.3f %7.3f %7s %8.1f %8ld\n", qPrintable(c.what), c.answered, c.total,
                c.wallS, c.cpu.user, c.cpu.sys, c.cpu.total(), qPrintable(main), c.cpu.total() * 1e6 / std::max(1, c.total),
                c.cpu.wakeUps);
}

// False when an address went without answer.
bool pass(int count)
{
    const QStringList addresses = passAddresses(count);
    const QString fping = fpingVersion();
    std::printf("(b) one pass over %lld addresses held by one test host (%s .. %s, without the .255 ones),\n"
                "    reply time-out %d ms. CPU s = user + sys of the whole process, every thread (getrusage;\n"
                "    wait4 for fping); main s = the engine's own thread; wakeups = voluntary context switches\n\n",
                qlonglong(addresses.size()), qPrintable(addresses.first()), qPrintable(addresses.last()), ReplyTimeoutMs);
    printPassHeader();
    // An empty ping function keeps the engine's real echo requests.
    const PassCost product = enginePass(QStringLiteral("engine: pooled ping threads, 80 ms start pause"), addresses, 80, {});
    printPassRow(product);
    const PassCost quick = fpingPass(QStringLiteral("%1 -C 1 (10 ms interval)").arg(fping), addresses, 0);
    printPassRow(quick);
    const PassCost paced = fpingPass(QStringLiteral("%1 -C 1 -i 50 (the engine's pace)").arg(fping), addresses, 50);
    printPassRow(paced);
    std::printf("\nCPU ratio engine / fping: %.1fx (against fping at the engine's pace: %.1fx)\n\n",
                product.cpu.total() / quick.cpu.total(), product.cpu.total() / paced.cpu.total());

    std::printf("where the engine's CPU goes (the same addresses):\n");
    printPassHeader();
    const PassCost noPause = enginePass(QStringLiteral("engine, start pause 0"), addresses, 0, {});
    printPassRow(noPause);
    const PassCost bare = enginePass(QStringLiteral("engine, start pause 0, made-up replies"), addresses, 0, madeUpReply);
    printPassRow(bare);
    const PassCost threads = bareThreads(QStringLiteral("QThreads alone: start, join, delete"), count);
    printPassRow(threads);
    const PassCost requests = bareRequests(QStringLiteral("echo requests alone, one thread"), addresses);
    printPassRow(requests);
    const PassCost sleeps = sleepWake(QStringLiteral("sleeps of 1 ms alone, one thread"), count);
    printPassRow(sleeps);

    struct Part {
        QString name;
        double seconds;
    };
    // Each part is a difference between two runs above; for example, 2.0 s for the engine against
    // 1.2 s with no start pause gives 0.8 s for the pause. Because the runs are separate, a part
    // can come out negative.
    const std::vector<Part> parts{
        {QStringLiteral("the 80 ms start pause of each worker (engine - pause 0)"),
         product.cpu.total() - noPause.cpu.total()},
        {QStringLiteral("sockets and echo requests (pause 0 - made-up replies)"),
         noPause.cpu.total() - bare.cpu.total()},
        {QStringLiteral("a thread per ping, started and ended (QThreads alone)"), threads.cpu.total()},
        {QStringLiteral("the engine's thread woken per ping: dispatch tick, hand-off, deletion (rest)"),
         bare.cpu.total() - threads.cpu.total()},
    };
    std::printf("\nthe engine's %.3f CPU s taken apart (differences of the runs above):\n", product.cpu.total());
    for (const Part &p : parts)
        std::printf("  %-72s %7.3f s %6.1f%%\n", qPrintable(p.name), p.seconds, 100.0 * p.seconds / product.cpu.total());
    const Part biggest = *std::max_element(parts.begin(), parts.end(),
                                           [](const Part &a, const Part &b) { return a.seconds < b.seconds; });
    std::printf("biggest cost: %s\n", qPrintable(biggest.name));
    std::printf("wake-ups per address: engine %.1f (its own thread %.1f), fping %.1f (at the engine's pace %.1f);\n"
                "a sleep and wake-up alone (1 ms, one thread) costs %.1f us of CPU here; the engine's own thread\n"
                "spends %.1f us per address\n",
                double(product.cpu.wakeUps) / count, double(product.mainWakeUps) / count, double(quick.cpu.wakeUps) / count,
                double(paced.cpu.wakeUps) / count, sleeps.cpu.total() * 1e6 / count, product.mainThreadS * 1e6 / count);
    // True only when the engine and both fping runs answered every address; the breakdown runs do
    // not count.
    return product.answered == count && quick.answered == count && paced.answered == count;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-empty reason ends the program with 77 before anything is measured.
    const QString why = whyNotRunnable();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "bench_ping: %s\n", qPrintable(why));
        return 77;
    }
    int pings = 200, addresses = 1000;
    bool doRtt = false, doPass = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // --pings is kept between 1 and 10000, and --addresses between 1 and 1000; any other
        // argument prints the usage and returns 2.
        if (args[i] == QLatin1String("--pings") && i + 1 < args.size())
            pings = std::clamp(args[++i].toInt(), 1, 10000);
        else if (args[i] == QLatin1String("--addresses") && i + 1 < args.size())
            addresses = std::clamp(args[++i].toInt(), 1, 1000);
        else if (args[i] == QLatin1String("rtt"))
            doRtt = true;
        else if (args[i] == QLatin1String("pass"))
            doPass = true;
        else {
            std::fprintf(stderr, "usage: bench_ping [--pings N] [--addresses N (at most 1000)] [rtt] [pass]\n");
            return 2;
        }
    }
    // With neither part named, both run.
    if (!doRtt && !doPass)
        doRtt = doPass = true;
    bool ok = true;
    // The call comes before `&& ok`, so the pass below still runs even when the round trips
    // failed.
    if (doRtt)
        ok = roundTrips(pings) && ok;
    if (doPass)
        ok = pass(addresses) && ok;
    return ok ? 0 : 1;
}
