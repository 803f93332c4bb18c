#pragma once

#include <QList>
#include <QString>

class Project;

// The rules of the project properties' analysis and advanced pages, free of any
// window: the interval box's breakdown line, the "Intelligent" intervals, the
// interval jog control's arithmetic and the thread-limit boxes.
namespace IntervalRules {

// The largest interval the box (nine digits) and the jog control can hold.
constexpr qint64 MaxInterval = 999999999;
// Where a thread-limit box stops: the project reader clamps to it, and more
// threads than that exhaust the process.
constexpr qint64 MaxThreads = 4096;

// The line under the interval box: "(hh h, mm m, ss s, mmm ms)" with at least two
// digits for the hours, minutes and seconds and three for the milliseconds,
// "Error: the value must be greater than 0" for 0 and
// "Error:\nOnly numerical characters are allowed." when the text is not a number.
QString breakdown(const QString &boxText);

// The interval of an "Intelligent" mode: 75 ms per analysed machine plus twice the
// largest time-out (mode 1) or once (mode 2), computed in 64 bits; 100 when that
// is 0 or less, never more than MaxInterval.
qint64 intelligentInterval(int mode, qint64 analysedMachines, qint64 largestTimeout);

// The jog control. offset: the knob's distance from the middle of its track in
// pixels, positive to the right; 0 counts as 1.
// The change one step makes: +-1 within 20 pixels, +-(|offset| - 20)^2 beyond.
qint64 jogStep(int offset);
// The value after one step, kept within 1..MaxInterval.
qint64 jogApply(qint64 value, int offset);
// The repeat period in ms, (819 - offset^2 / 7) / 3 in integers; 0 or less means
// the repeat stops (the value then changes only with pointer moves).
int jogPeriod(int offset);

// The interval label with the exact value: ms / 1000 with two decimals, " sec." ("7.45 sec.").
QString exactIntervalText(qint64 ms);

// Why the two thread-limit boxes cannot be taken, or an empty text. An empty box or
// a value above MaxThreads: "Error: the threads number value must be between 1 and 4096.";
// a value below 1: "Error: the threads number value must be greater than 0.". The
// first box that fails decides.
QString threadLimitRefusal(const QString &portBox, const QString &searchBox);

// "Maximum number of machines to be created:": 16383 - 4 x the existing machines, never below 0.
int maximumNewMachines(int existingMachines);

// The counts of the "General information" page: per node type (0..12) the existing
// machines and those of the local machine's tree (the local machine's own row counts it).
struct TypeCounts {
    int existing = 0;
    QList<int> total = QList<int>(13, 0);
    QList<int> inTree = QList<int>(13, 0);
};
TypeCounts countTypes(const Project &project);

} // namespace IntervalRules
