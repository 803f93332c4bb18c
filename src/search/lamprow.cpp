#include "search/lamprow.h"

#include <QPainter>

namespace {
constexpr int LampSize = 10;
constexpr int LampGap = 4;
} // namespace

LampRow::LampRow(int count, QWidget *parent)
    : QWidget(parent), m_count(qMax(1, count))
{
    setFixedSize(sizeHint());
}

QSize LampRow::sizeHint() const
{
    return {m_count * (LampSize + LampGap) - LampGap + 2, LampSize + 2};
}

void LampRow::step(bool backwards)
{
    if (m_lit < 0)
        m_lit = backwards ? m_count - 1 : 0;
    else
        m_lit = (m_lit + (backwards ? m_count - 1 : 1)) % m_count;
    update();
}

void LampRow::switchOff()
{
    if (m_lit == -1)
        return;
    m_lit = -1;
    update();
}

void LampRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_count; ++i) {
        const QRectF r(1 + i * (LampSize + LampGap), 1, LampSize, LampSize);
        const bool on = i == m_lit;
        QRadialGradient g(r.center() - QPointF(2, 2), LampSize);
        g.setColorAt(0, on ? QColor(0xd8, 0xff, 0xd0) : QColor(0x70, 0x78, 0x70));
        g.setColorAt(1, on ? QColor(0x20, 0xc0, 0x20) : QColor(0x30, 0x38, 0x30));
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
        p.setBrush(g);
        p.drawEllipse(r);
    }
}
