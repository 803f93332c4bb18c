/*
 * Reads and raises the RLIMIT_NOFILE limit, then splits the soft limit above the reserve evenly
 * among worker kinds to size each kind's concurrency.
 */
#include "net/descriptorlimit.h"

#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace DescriptorLimit {

namespace {

int asInt(rlim_t value)
{
    return value == RLIM_INFINITY || value > rlim_t(INT_MAX) ? INT_MAX : int(value);
}

} // namespace

int raiseToHard()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return current();
    if (limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        // A failure here is ignored: the returned current() reports whichever limit stayed in
        // force.
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    return current();
}

int current()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    return asInt(limit.rlim_cur);
}

int workerShare(int perWorker, int cap)
{
    const long long above = std::max(0LL, (long long)current() - Reserved);
    // With a soft limit of 1024 and perWorker 2, (1024 - 128) / 4 / 2 = 112, then clamped to
    // 1..cap; perWorker below 1 counts as 1.
    const long long share = above / WorkerKinds / std::max(1, perWorker);
    return int(std::clamp<long long>(share, 1, std::max(1, cap)));
}

} // namespace DescriptorLimit
