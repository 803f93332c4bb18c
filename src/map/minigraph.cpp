/*
 * Paints one node's response graph from its record history at a given corner. It first gathers the
 * newest values and the scale, then draws the average line, then one-pixel-wide bars.
 */
#include "map/minigraph.h"

#include "map/mapcolors.h"
#include "map/mappictures.h"
#include "model/tico.h"

#include <QPainter>

#include <array>

namespace MiniGraph {

namespace {

// Row of the bars' base, counted from the graph's top.
constexpr int Baseline = 14;

const QColor Lime(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Orange = mapColor(0x00059AFE);
const QColor AverageLine = mapColor(0x00FFDC9B);

} // namespace

void paint(QPainter *p, const QPoint &at, const Tico &n)
{
    p->drawPixmap(at, MapPictures::graphBackground());
    const int len = n.recordCount();
    const int drawn = qMin(MaxBars, len);
    if (drawn == 0)
        return;

    // values[s - 1] is the s-th newest record
    std::array<int, MaxBars> values{};
    // Starting at 1 keeps the scale finite when every drawn value is a time-out or zero.
    int largest = 1;
    qint64 sum = 0;
    for (int s = 1; s <= drawn; ++s) {
        const int v = n.recordResponse(len - s);
        values[size_t(s - 1)] = v;
        if (v < n.timeout) {
            largest = qMax(largest, v);
            sum += v;
        }
    }
    const double scale = 14.0 / largest;
    // Time-outs count in the divisor: values 10, 20 and one time-out give 30 / 3 = 10.
    const double average = double(sum) / drawn;

    const int left = at.x(), top = at.y();
    // a line from a to b paints a and stops one pixel short of b
    const int lineY = Baseline - qRound(average * scale);
    // The line is skipped when the rounded average falls outside the 16 rows.
    if (lineY >= 0 && lineY < Height)
        p->fillRect(left, top + lineY, Width, 1, AverageLine);
    for (int s = 1; s <= drawn; ++s) {
        const int v = values[size_t(s - 1)];
        const int x = left + Width - 2 * s;
        if (v >= n.timeout) {
            p->fillRect(x, top + 2, 1, Baseline - 1, Red);
            continue;
        }
        const QColor &c = v <= n.yellowThreshold ? Lime : v <= n.orangeThreshold ? Yellow : Orange;
        // Example: a largest value of 20 gives a scale of 0.7. A value of 10 is then 7 pixels
        // tall, filling rows 8 to 14.
        const int h = qMax(1, qRound(v * scale));
        p->fillRect(x, top + Baseline - h + 1, 1, h, c);
    }
}

} // namespace MiniGraph
