#pragma once

#include <QPoint>

class QPainter;
struct Tico;

// The 30 x 16 response graph of a machine, drawn alike on the map's medium panel
// and in the machine's list row. Over the graph's background:
// - the newest min(13, records) response times as bars, the newest at x = 28 and each
//   older one 2 pixels further left (x = 30 - 2s for the s-th newest); a bar is drawn
//   from y = 14 toward y = 14 - h, that end left out, so it is h pixels tall, h its value
//   times the scale rounded (at least 1); lime up to the yellow threshold, yellow up to
//   the orange one, orange above it; a time-out (a value at or above the node's timeout)
//   is a red bar from y = 14 toward y = 1 (rows 2 to 14);
// - the average line across the whole width: the sum of the drawn values below the
//   timeout over the number of bars drawn (time-outs count in the divisor), at
//   y = 14 - average times the scale, rounded: a bar of the average's height ends
//   just below it;
// - the scale is 14 / m, m the largest drawn value below the timeout (at least 1).
// Without records only the background shows.
namespace MiniGraph {

constexpr int Width = 30;
constexpr int Height = 16;
constexpr int MaxBars = 13;

// Draws the node's graph with its top left corner at `at`.
void paint(QPainter *painter, const QPoint &at, const Tico &node);

} // namespace MiniGraph
