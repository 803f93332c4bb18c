/*
 * Holds the arithmetic behind the project properties' interval, jog and thread boxes, and counts
 * machines per type for the general page. Every function takes plain values or a Project and
 * returns a number or a text, sharing no state. countTypes walks the local machine's links with an
 * explicit stack.
 */
#include "model/intervalrules.h"

#include "model/project.h"
#include "model/tico.h"

#include <vector>

namespace IntervalRules {

namespace {

QString pad(qint64 v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

} // namespace

QString breakdown(const QString &boxText)
{
    bool ok = false;
    const qint64 v = boxText.toLongLong(&ok);
    // the box takes digits only: a sign or a blank is no number either
    bool digits = !boxText.isEmpty();
    for (QChar c : boxText)
        digits = digits && c >= u'0' && c <= u'9';
    if (!ok || !digits)
        return QStringLiteral("Error:\nOnly numerical characters are allowed.");
    if (v == 0)
        return QStringLiteral("Error: the value must be greater than 0");
    // 90061001 gives (25h, 01m, 01s, 001 ms); hours do not wrap, so they can take more than two
    // digits.
    return QStringLiteral("(") + pad(v / 3600000, 2) + QStringLiteral("h, ") + pad((v / 60000) % 60, 2)
        + QStringLiteral("m, ") + pad((v / 1000) % 60, 2) + QStringLiteral("s, ") + pad(v % 1000, 3)
        + QStringLiteral(" ms)");
}

qint64 intelligentInterval(int mode, qint64 analysedMachines, qint64 largestTimeout)
{
    // Any mode but 1 takes the time-out once: 10 machines and a 1000 ms time-out give 2750 in mode
    // 1 and 1750 otherwise.
    const qint64 v = 75 * analysedMachines + (mode == 1 ? 2 : 1) * largestTimeout;
    if (v <= 0)
        return 100;
    return qMin(v, MaxInterval);
}

qint64 jogStep(int offset)
{
    const qint64 d = offset == 0 ? 1 : offset;
    const qint64 a = d < 0 ? -d : d;
    // Offset 25 steps by 25, -30 by -100, and both 0 and 20 by 1.
    const qint64 size = a <= 20 ? 1 : (a - 20) * (a - 20);
    return d < 0 ? -size : size;
}

qint64 jogApply(qint64 value, int offset)
{
    return qBound<qint64>(1, value + jogStep(offset), MaxInterval);
}

int jogPeriod(int offset)
{
    const qint64 d = offset;
    // Division truncates: offset 0 gives 273, 30 gives 230, 75 gives 5 and 76 gives -2.
    return int((819 - d * d / 7) / 3);
}

QString exactIntervalText(qint64 ms)
{
    // hundredths of a second, rounded half away from zero as the "0.00" pattern does
    const qint64 hundredths = ms >= 0 ? (ms + 5) / 10 : -((-ms + 5) / 10);
    const qint64 a = hundredths < 0 ? -hundredths : hundredths;
    // 7445 ms gives "7.45 sec." and 7444 gives "7.44 sec."; the sign is written apart, so -5 shows
    // as "-0.01 sec.".
    return (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.')
        + pad(a % 100, 2) + QStringLiteral(" sec.");
}

QString threadLimitRefusal(const QString &portBox, const QString &searchBox)
{
    for (const QString &text : {portBox, searchBox}) {
        bool ok = false;
        // Blanks around the number are trimmed; an empty box fails to parse and gets the range
        // message.
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok || v > MaxThreads)
            return QStringLiteral("Error: the threads number value must be between 1 and 4096.");
        if (v < 1)
            return QStringLiteral("Error: the threads number value must be greater than 0.");
    }
    return QString();
}

int maximumNewMachines(int existingMachines)
{
    // 4096 existing machines would give -1, which is clamped to 0.
    return int(qMax<qint64>(0, 16383 - 4 * qint64(existingMachines)));
}

TypeCounts countTypes(const Project &project)
{
    TypeCounts c;
    // Types outside 0..12 are counted in row 0 or row 12.
    auto row = [](int type) { return qBound(0, type, 12); };
    for (int i = 0; i < project.icos.size(); ++i) {
        const Tico *n = project.icos.at(i);
        if (!n || n->analysisState == StateDeleting)
            continue;
        ++c.existing;
        ++c.total[row(n->nodeType)];
    }
    // the local machine always belongs to its tree; below it, every machine its links
    // reach (each once, whatever the order: a flat walk, no set, for 16,383 machines)
    c.inTree[0] = 1;
    const int local = project.localNodeIndex;
    if (!project.icos.isLive(local))
        return c;
    // A machine is marked when pushed, not when popped, so several parents or a loop cannot push
    // it twice.
    std::vector<char> seen(size_t(project.icos.size()), 0);
    std::vector<int> stack;
    seen[size_t(local)] = 1;
    stack.push_back(local);
    while (!stack.empty()) {
        const Tico *n = project.icos.at(stack.back());
        // The local machine adds nothing here, since inTree[0] was already set above.
        const bool below = stack.back() != local;
        stack.pop_back();
        if (below)
            ++c.inTree[row(n->nodeType)];
        for (int child : n->children)
            if (child >= 0 && child < int(seen.size()) && !seen[size_t(child)] && project.icos.isLive(child)) {
                seen[size_t(child)] = 1;
                stack.push_back(child);
            }
    }
    return c;
}

} // namespace IntervalRules
