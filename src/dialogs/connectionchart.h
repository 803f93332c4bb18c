#pragma once

#include <QColor>
#include <QWidget>

#include <array>

class PingRecords;

// The Connection page's chart of a machine's newest records: 30 bars, the newest
// at the right. A bar's height is its response time (a time-out's is the
// time-out), its colour tells the time's class: lime up to the yellow threshold,
// yellow up to the orange one, orange above it, red for a time-out. The vertical
// axis runs from 0 to a round value above the tallest bar.
class ConnectionChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BarCount = 30;
    struct Bar {
        int value = 0;       // 0: an empty bar
        QColor color;
        bool operator==(const Bar &) const = default;
    };
    using Bars = std::array<Bar, BarCount>;

    // The bars of the newest min(30, n) records, oldest first, after as many empty
    // bars as records are missing (the chart starts with 30 empty bars and each
    // record, oldest first, pushes the oldest bar out).
    static Bars barsFor(const PingRecords &records, int timeout, int yellowThreshold, int orangeThreshold);
    // The top of the vertical axis for a tallest bar: 1, 2 or 5 times a power of ten, at least 10.
    static int axisTop(int tallest);

    explicit ConnectionChart(QWidget *parent = nullptr);

    void setBars(const Bars &bars);
    // 30 empty bars.
    void clear();
    const Bars &bars() const { return m_bars; }

    QSize sizeHint() const override { return QSize(330, 150); }
    QSize minimumSizeHint() const override { return QSize(250, 110); }

    // The plotting area (the bars' room) in widget coordinates.
    QRect plotArea() const;
    // The columns bar i (0 the oldest) is drawn in.
    QRect barColumns(int i) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Bars m_bars{};
};
