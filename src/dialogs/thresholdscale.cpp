/*
 * A threshold scale widget whose drawing and dragging happen on a child ThresholdPanel, which
 * forwards its paint and mouse events to ThresholdScale. ThresholdScale holds the time-out, the
 * yellow and orange values and both marker tops. placeMarkers derives the tops from the values
 * (setValues and millisecond "+"/"-"). moveMarker derives the values from a moved top (drags and
 * pixel steps), so after a drag a top need not equal valueToTop of its value. changed() repaints
 * and emits thresholdsChanged; editFinished follows at the end of a drag or step.
 */
#include "dialogs/thresholdscale.h"

#include "map/mapcolors.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// These rows are the marker middles at the extreme tops: LowestTop 201 + HalfMarker 9 = 210, and
// HighestTop 1 + 9 = 10.
constexpr int ZeroRow = 210;        // the scale's row of 0 ms
constexpr int TimeoutRow = 10;      // its row of the time-out
constexpr int HalfMarker = 9;       // a marker's middle lies this far below its top
constexpr int LabelGap = 4;

const QColor ScaleRed(0xFF, 0x00, 0x00);
const QColor ScaleYellow(0xFF, 0xFF, 0x00);
const QColor ScaleGreen(0x00, 0xFF, 0x00);
const QColor UpperFill = mapColor(0x00059AFE);   // the orange of the charts
const QColor LowerFill(0xFF, 0xE0, 0x40);

// A marker: an arrow pointing at the scale, its top row at top, 19 rows tall.
QPolygon markerShape(int left, int top)
{
    // With top 0, the marker covers rows 0..18.
    const int bottom = top + ThresholdScale::MarkerHeight - 1;
    const int right = left + ThresholdScale::MarkerWidth - 1;
    // The tip sits at the left middle, pointing at the bar to its left, and slants over 7 columns
    // to the flat right side.
    return QPolygon({QPoint(left, top + HalfMarker), QPoint(left + 7, top), QPoint(right, top),
                     QPoint(right, bottom), QPoint(left + 7, bottom)});
}

// The same shape as on the panel, used as a legend beside each pair of buttons.
QPixmap markerPicture(const QColor &fill)
{
    QPixmap picture(ThresholdScale::MarkerWidth, ThresholdScale::MarkerHeight);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(fill.darker(170));
    p.setBrush(fill);
    p.drawPolygon(markerShape(0, 0));
    return picture;
}

QString msText(int value)
{
    return QString::number(value) + QStringLiteral(" ms.");
}

} // namespace

// The panel the scale is drawn on and the markers are dragged on.
class ThresholdPanel : public QWidget
{
public:
    explicit ThresholdPanel(ThresholdScale *scale) : QWidget(scale), m_scale(scale)
    {
        setFixedSize(ThresholdScale::PanelWidth, ThresholdScale::PanelHeight);
        // Tracking lets moves without a pressed button switch the cursor over markers.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_scale->paintPanel(p);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const auto marker = m_scale->markerAt(e->position().toPoint());
        if (marker != ThresholdScale::Marker::None)
            m_scale->beginDrag(marker, e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_scale->m_dragging != ThresholdScale::Marker::None) {
            m_scale->dragTo(e->position().toPoint().y());
            return;
        }
        // The cursor is only switched when no drag is running, since a drag keeps it blank.
        const bool over = m_scale->markerAt(e->position().toPoint()) != ThresholdScale::Marker::None;
        setCursor(over ? Qt::SizeVerCursor : Qt::ArrowCursor);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && m_scale->m_dragging != ThresholdScale::Marker::None)
            m_scale->endDrag();
    }

private:
    ThresholdScale *m_scale;
};

int ThresholdScale::valueToTop(int value, int timeout)
{
    // The time-out is held to at least 1 so there is no division by zero. qint64 keeps 200 * v
    // from overflowing for large time-outs.
    const qint64 t = qMax(1, timeout);
    const qint64 v = qBound<qint64>(0, qint64(value), t);
    // 201 - 200 v / t lies within 1..201, so truncation toward zero is 201 - ceil(200 v / t)
    return LowestTop - int((200 * v + t - 1) / t);
}

int ThresholdScale::topToValue(int top, int timeout)
{
    const qint64 t = qMax(1, timeout);
    const qint64 rows = LowestTop - qBound(HighestTop, top, LowestTop);
    // With t 5000, top 101 gives rows 100, so 2500. Top 200 gives 25, so a value of 1 placed on
    // row 200 reads back as 25 once dragged there.
    return int(t * rows / 200);
}

ThresholdScale::ThresholdScale(QWidget *parent)
    : QWidget(parent), m_panel(new ThresholdPanel(this)), m_upperPlus(new QToolButton(this)),
      m_upperMinus(new QToolButton(this)), m_lowerPlus(new QToolButton(this)), m_lowerMinus(new QToolButton(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->addWidget(m_panel, 0, 0, 1, 4, Qt::AlignHCenter);
    const struct {
        QToolButton *minus, *plus;
        QColor fill;
        int row;
    } pairs[] = {{m_upperMinus, m_upperPlus, UpperFill, 1}, {m_lowerMinus, m_lowerPlus, LowerFill, 2}};
    for (const auto &pair : pairs) {
        auto *picture = new QLabel(this);
        picture->setPixmap(markerPicture(pair.fill));
        pair.minus->setText(QStringLiteral("-"));
        pair.plus->setText(QStringLiteral("+"));
        for (QToolButton *b : {pair.minus, pair.plus}) {
            // Auto-repeat steps again and again while a button is held.
            b->setAutoRepeat(true);
            b->setFixedSize(26, 22);
        }
        grid->addWidget(picture, pair.row, 1, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(pair.minus, pair.row, 2);
        grid->addWidget(pair.plus, pair.row, 3);
    }
    // Column 0 stretches, pushing the legend and buttons to the right under the panel.
    grid->setColumnStretch(0, 1);
    connect(m_upperPlus, &QToolButton::clicked, this, &ThresholdScale::upperPlus);
    connect(m_upperMinus, &QToolButton::clicked, this, &ThresholdScale::upperMinus);
    connect(m_lowerPlus, &QToolButton::clicked, this, &ThresholdScale::lowerPlus);
    connect(m_lowerMinus, &QToolButton::clicked, this, &ThresholdScale::lowerMinus);
    // The default values 5000, 500 and 2500 give tops 101 and 181, equal to the initializers.
    placeMarkers();
}

void ThresholdScale::setValues(int timeout, int yellow, int orange)
{
    // An outside update ends a running drag without editFinished.
    if (m_dragging != Marker::None) {
        m_dragging = Marker::None;
        m_panel->unsetCursor();
    }
    m_timeout = qMax(1, timeout);
    // Orange is bounded first so that yellow can be bounded below it. For example, (1000, 800,
    // 600) gives orange 600 and yellow 600.
    m_orange = qBound(0, orange, m_timeout);
    m_yellow = qBound(0, yellow, m_orange);
    // No signal is emitted here.
    placeMarkers();
}

void ThresholdScale::placeMarkers()
{
    m_upperTop = valueToTop(m_orange, m_timeout);
    m_lowerTop = valueToTop(m_yellow, m_timeout);
    m_panel->update();
}

void ThresholdScale::changed()
{
    m_panel->update();
    emit thresholdsChanged(m_yellow, m_orange);
}

void ThresholdScale::upperPlus()
{
    // Rows count downward, so "+" moves the marker up by -1.
    if (m_pixelSteps) {
        stepMarker(Marker::Upper, -1);
        return;
    }
    // At the cap nothing happens and no signal is emitted.
    if (m_orange >= m_timeout)
        return;
    ++m_orange;
    // Tops follow the values only coarsely. At t 5000 the upper top moves from 101 to 100 at 2501
    // and stays there up to 2525.
    placeMarkers();
    changed();
    emit editFinished();
}

void ThresholdScale::upperMinus()
{
    if (m_pixelSteps) {
        stepMarker(Marker::Upper, 1);
        return;
    }
    // Orange cannot go below yellow; at equality "-" does nothing.
    if (m_yellow >= m_orange)
        return;
    --m_orange;
    placeMarkers();
    changed();
    emit editFinished();
}

void ThresholdScale::lowerPlus()
{
    if (m_pixelSteps) {
        stepMarker(Marker::Lower, -1);
        return;
    }
    if (m_yellow >= m_orange)
        return;
    ++m_yellow;
    placeMarkers();
    changed();
    emit editFinished();
}

void ThresholdScale::lowerMinus()
{
    if (m_pixelSteps) {
        stepMarker(Marker::Lower, 1);
        return;
    }
    if (m_yellow <= 0)
        return;
    --m_yellow;
    placeMarkers();
    changed();
    emit editFinished();
}

ThresholdScale::Marker ThresholdScale::markerAt(const QPoint &pos) const
{
    // Only the marker columns can hit; the bar and labels never do.
    if (pos.x() < MarkerLeft || pos.x() >= MarkerLeft + MarkerWidth)
        return Marker::None;
    // the upper marker lies over the lower one where they meet
    if (pos.y() >= m_upperTop && pos.y() < m_upperTop + MarkerHeight)
        return Marker::Upper;
    if (pos.y() >= m_lowerTop && pos.y() < m_lowerTop + MarkerHeight)
        return Marker::Lower;
    return Marker::None;
}

void ThresholdScale::beginDrag(Marker marker, int pointerY)
{
    m_dragging = marker;
    // The grab offset keeps the grabbed point under the pointer. A press at row 110 on top 101
    // gives offset 9, so a move to row 120 puts the top at 111.
    m_grabOffset = pointerY - (marker == Marker::Upper ? m_upperTop : m_lowerTop);
    m_dragStartYellow = m_yellow;
    m_dragStartOrange = m_orange;
    // The values at the press let endDrag tell whether the drag changed anything.
    m_panel->setCursor(Qt::BlankCursor);
}

void ThresholdScale::dragTo(int pointerY)
{
    // Repaints even without a change; beginDrag does not repaint, so this is what shows the
    // dragged marker's lighter fill.
    if (!moveMarker(m_dragging, pointerY - m_grabOffset))
        m_panel->update();
}

void ThresholdScale::stepMarker(Marker marker, int rows)
{
    const int top = (marker == Marker::Upper ? m_upperTop : m_lowerTop) + rows;
    // A step that changes nothing, such as "+" with the top already at HighestTop, finishes no
    // edit.
    if (moveMarker(marker, top))
        emit editFinished();
}

bool ThresholdScale::moveMarker(Marker marker, int top)
{
    const int yellow = m_yellow, orange = m_orange;
    const int upperTop = m_upperTop, lowerTop = m_lowerTop;
    if (marker == Marker::Upper) {
        // The upper top stays between HighestTop and the lower top. When both tops are equal, the
        // values are made equal too.
        m_upperTop = qBound(HighestTop, top, m_lowerTop);
        // With t 5000, top 111 gives rows 90, so 2250, then bounded to yellow..timeout.
        m_orange = m_upperTop == m_lowerTop ? m_yellow : qBound(m_yellow, topToValue(m_upperTop, m_timeout), m_timeout);
    } else {
        m_lowerTop = qBound(m_upperTop, top, LowestTop);
        m_yellow = m_lowerTop == m_upperTop ? m_orange : qBound(0, topToValue(m_lowerTop, m_timeout), m_orange);
    }
    // A moved top counts even when the value stays the same. With t 100, tops 101 and 100 both
    // read 50, yet a step between them still emits changed() and editFinished.
    if (m_yellow != yellow || m_orange != orange || m_upperTop != upperTop || m_lowerTop != lowerTop) {
        changed();
        return true;
    }
    return false;
}

void ThresholdScale::endDrag()
{
    m_dragging = Marker::None;
    m_panel->setCursor(Qt::SizeVerCursor);
    m_panel->update();
    // A drag that returns to its start values emits no editFinished.
    if (m_yellow != m_dragStartYellow || m_orange != m_dragStartOrange)
        emit editFinished();
}

void ThresholdScale::paintPanel(QPainter &p) const
{
    const QRect all(0, 0, PanelWidth, PanelHeight);
    p.fillRect(all, palette().base());
    p.setPen(palette().mid().color());
    p.drawRect(all.adjusted(0, 0, -1, -1));

    // the bars: red above the upper marker's middle, yellow to the lower one's, green below
    const int upperMid = m_upperTop + HalfMarker;
    const int lowerMid = m_lowerTop + HalfMarker;
    // With tops 101 and 181: red fills rows 10..109, yellow 110..189 and green 190..210.
    p.fillRect(ScaleLeft, TimeoutRow, ScaleWidth, upperMid - TimeoutRow, ScaleRed);
    p.fillRect(ScaleLeft, upperMid, ScaleWidth, lowerMid - upperMid, ScaleYellow);
    p.fillRect(ScaleLeft, lowerMid, ScaleWidth, ZeroRow - lowerMid + 1, ScaleGreen);
    p.setPen(palette().dark().color());
    p.drawRect(ScaleLeft - 1, TimeoutRow - 1, ScaleWidth + 1, ZeroRow - TimeoutRow + 2);
    // ticks every tenth of the scale
    for (int i = 0; i <= 10; ++i) {
        // Ticks fall on rows 210, 190, ... 10. Those at 0, half and full scale (i 0, 5, 10) are 7
        // pixels long, the others 4.
        const int y = ZeroRow - i * 20;
        p.drawLine(ScaleLeft - (i % 5 == 0 ? 7 : 4), y, ScaleLeft - 2, y);
    }

    // "0 ms." at the bottom and the time-out at the top, left of the scale
    const QFontMetrics fm = p.fontMetrics();
    const int lineHeight = fm.height();
    p.setPen(palette().text().color());
    // The labels end 9 columns left of the bar, clear of the longest tick.
    const int labelRight = ScaleLeft - 9;
    p.drawText(QRect(0, TimeoutRow - lineHeight / 2, labelRight, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
               msText(m_timeout));
    p.drawText(QRect(0, ZeroRow - lineHeight / 2, labelRight, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
               msText(0));

    // the markers, the lower one first so that the upper lies over it where they meet
    const struct {
        int top;
        QColor fill;
        bool dragged;
    } markers[] = {{m_lowerTop, LowerFill, m_dragging == Marker::Lower},
                   {m_upperTop, UpperFill, m_dragging == Marker::Upper}};
    // Lower first, then upper: the same order markerAt uses for the upper marker on top.
    for (const auto &m : markers) {
        p.setPen(m.fill.darker(170));
        p.setBrush(m.dragged ? m.fill.lighter(115) : m.fill);
        p.drawPolygon(markerShape(MarkerLeft, m.top));
    }
    p.setBrush(Qt::NoBrush);

    // each marker's value beside it; labels of markers close together move apart
    int upperLabel = upperMid, lowerLabel = lowerMid;
    // Labels closer than a line are spread around their midpoint. With line height 16 and middles
    // 110 and 115, the midpoint is 112, so the labels land at 104 and 120.
    if (lowerLabel - upperLabel < lineHeight) {
        const int middle = (upperLabel + lowerLabel) / 2;
        upperLabel = middle - (lineHeight + 1) / 2;
        lowerLabel = upperLabel + lineHeight;
        // The pair is shifted back inside the panel when spreading pushed one label over an edge.
        if (upperLabel < lineHeight / 2) {
            upperLabel = lineHeight / 2;
            lowerLabel = upperLabel + lineHeight;
        } else if (lowerLabel > PanelHeight - lineHeight / 2) {
            lowerLabel = PanelHeight - lineHeight / 2;
            upperLabel = lowerLabel - lineHeight;
        }
    }
    // The value labels sit right of the markers, LabelGap pixels away.
    const int labelLeft = MarkerLeft + MarkerWidth + LabelGap;
    p.setPen(palette().text().color());
    p.drawText(QRect(labelLeft, upperLabel - lineHeight / 2, PanelWidth - labelLeft - 2, lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, msText(m_orange));
    p.drawText(QRect(labelLeft, lowerLabel - lineHeight / 2, PanelWidth - labelLeft - 2, lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, msText(m_yellow));
}
