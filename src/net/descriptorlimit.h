#pragma once

// The process's limit on open descriptors, and how many workers that hold
// descriptors may run at once under it. Every worker kind that holds a socket
// (the pings, the range search, the port checks) follows the same rule: it never
// has more workers running than its share allows; the others wait their turn.
//
// The program raises its soft limit to the hard one at start-up. That is safe
// only because nothing in it waits on descriptors with select()/FD_SET, which
// cannot hold a descriptor numbered 1024 or more: poll() is used throughout.
namespace DescriptorLimit {

// Descriptors kept for the program itself: the display connection, its files,
// the log, the settings, Qt's own and the few threads that have an event loop.
constexpr int Reserved = 128;

// The kinds of worker that may hold descriptors at the same time and share
// evenly what lies above the reserve: the pings, the range search, the port
// checks, and everything else (lookups, trace route, mail, the watchdog).
constexpr int WorkerKinds = 4;

// Raises the soft limit on open descriptors to the hard one; returns the soft
// limit in force afterwards.
int raiseToHard();

// The soft limit in force; INT_MAX when there is none.
int current();

// How many workers of one kind, each holding `perWorker` descriptors, fit in
// that kind's share of the current soft limit: at least 1, at most `cap`.
int workerShare(int perWorker, int cap);

} // namespace DescriptorLimit
