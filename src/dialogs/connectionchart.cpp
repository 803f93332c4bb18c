/*
 * Turns a machine's ping records into the chart's 30 coloured bars and paints them. barsFor is
 * static: the owner computes the bars and hands them to setBars, which repaints only when they
 * differ. paintEvent takes the axis top from the tallest bar through axisTop, draws the grid over
 * plotArea and puts each bar in the column barColumns gives it.
 */
#include "dialogs/connectionchart.h"

#include "map/mapcolors.h"
#include "model/pingrecords.h"

#include <QPainter>

namespace {

const QColor Lime(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Orange = mapColor(0x00059AFE);
const QColor Red(0xFF, 0x00, 0x00);

constexpr int AxisLabelWidth = 44;
constexpr int Margin = 6;

} // namespace

ConnectionChart::Bars ConnectionChart::barsFor(const PingRecords &records, int timeout, int yellowThreshold,
                                               int orangeThreshold)
{
    Bars bars{};
    const int n = records.size();
    const int shown = qMin(BarCount, n);
    // Record n - shown + k goes to bar BarCount - shown + k: with 5 records, record 0 lands in bar
    // 25 and record 4 in bar 29; with 40, records 10..39 fill bars 0..29.
    for (int k = 0; k < shown; ++k) {
        const int v = records.responseAt(n - shown + k);
        Bar &bar = bars[size_t(BarCount - shown + k)];
        // A time-out bar is drawn at the time-out's height whatever the recorded value. With
        // thresholds 200 and 500, 150 is lime, 300 yellow and 600 orange.
        if (v >= timeout) {
            bar = {timeout, Red};
        } else {
            const QColor &c = v <= yellowThreshold ? Lime : v <= orangeThreshold ? Yellow : Orange;
            bar = {v, c};
        }
    }
    return bars;
}

int ConnectionChart::axisTop(int tallest)
{
    // Starting at 10 makes 10 the lowest top, even for an empty chart. For 37, 10 and 20 fail and
    // 50 holds; for 120, the tens fail, 100 fails and 200 holds.
    qint64 step = 10;
    while (true) {
        for (int factor : {1, 2, 5}) {
            if (tallest <= step * factor)
                return int(step * factor);
        }
        step *= 10;
    }
}

ConnectionChart::ConnectionChart(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ConnectionChart::setBars(const Bars &bars)
{
    if (bars == m_bars)
        return;
    m_bars = bars;
    update();
}

void ConnectionChart::clear()
{
    setBars(Bars{});
}

QRect ConnectionChart::plotArea() const
{
    const int top = Margin + fontMetrics().height() / 2;
    const int bottom = height() - Margin - fontMetrics().height() / 2;
    // whole columns for every bar, the spare pixels shared by both sides
    const int room = width() - AxisLabelWidth - Margin;
    // At width 330, room is 280 and bars are 9 pixels wide, so 270 are used and the plot starts 5
    // pixels in, at 49.
    const int barWidth = qMax(2, room / BarCount);
    const int left = AxisLabelWidth + qMax(0, room - barWidth * BarCount) / 2;
    return QRect(left, top, barWidth * BarCount, qMax(10, bottom - top));
}

QRect ConnectionChart::barColumns(int i) const
{
    const QRect area = plotArea();
    // Exact, because plotArea's width is barWidth * BarCount.
    const int w = area.width() / BarCount;
    return QRect(area.left() + i * w, area.top(), w, area.height());
}

void ConnectionChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QRect area = plotArea();
    int tallest = 0;
    for (const Bar &b : m_bars)
        tallest = qMax(tallest, b.value);
    const int top = axisTop(tallest);

    // the grid and the axis values: 0, the middle and the top
    const QFontMetrics fm = fontMetrics();
    for (int i = 0; i <= 4; ++i) {
        // Five lines at quarters of the height, the first at the bottom; only i = 0, 2 and 4 get a
        // label, showing 0, top / 2 and top.
        const int y = area.bottom() - (area.height() - 1) * i / 4;
        p.setPen(i == 0 ? palette().dark().color() : palette().midlight().color());
        p.drawLine(area.left(), y, area.right(), y);
        if (i % 2 == 0) {
            p.setPen(palette().text().color());
            p.drawText(QRect(0, y - fm.height() / 2, area.left() - 5, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(qint64(top) * i / 4));
        }
    }
    p.setPen(palette().dark().color());
    p.drawLine(area.left() - 1, area.top(), area.left() - 1, area.bottom());

    for (int i = 0; i < BarCount; ++i) {
        const Bar &b = m_bars[size_t(i)];
        if (b.value <= 0)
            continue;
        const QRect column = barColumns(i);
        // Scaled to the axis top, at least one pixel: with top 50 and a 101-pixel area, 37 gives
        // 37 * 100 / 50 = 74 pixels.
        const int h = qMax(1, int(qint64(b.value) * (area.height() - 1) / top));
        const QRect bar(column.left() + 1, area.bottom() - h, qMax(1, column.width() - 2), h);
        p.fillRect(bar, b.color);
        p.setPen(b.color.darker(150));
        p.drawRect(bar.adjusted(0, 0, -1, -1));
    }
}
