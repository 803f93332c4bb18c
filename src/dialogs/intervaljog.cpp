/*
 * A horizontal jog control that changes a single program-wide number. Pressing on the knob grabs
 * the mouse and hides the cursor. From then on, each pointer move recomputes the knob offset,
 * applies one step and retunes the repeat timer, and each timer tick applies a further step at the
 * current offset. release is the single way back to rest, reached from a button release, a lost
 * grab, window deactivation and hiding.
 */
#include "dialogs/intervaljog.h"

#include "model/intervalrules.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

qint64 &jogValue()
{
    // A function-local static: one value shared by every instance, kept for the program's lifetime
    // and starting at 5000.
    static qint64 v = 5000;
    return v;
}

} // namespace

IntervalJog::IntervalJog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Jog"));
    setFixedSize(sizeHint());
    connect(&m_repeat, &QTimer::timeout, this, &IntervalJog::step);
}

qint64 IntervalJog::value()
{
    return jogValue();
}

void IntervalJog::setValue(qint64 value)
{
    // Every step result passes through here, so the value stays in 1..MaxInterval however large
    // the offset step is.
    jogValue() = qBound<qint64>(1, value, IntervalRules::MaxInterval);
}

QRect IntervalJog::knobRect() const
{
    // At rest the left edge is (215 - 20) / 2 = 97. Offsets run from -97 to 97, which moves the
    // left edge from 0 to 194.
    const int left = (TrackWidth - KnobWidth) / 2 + m_offset;
    return QRect(left, 1, KnobWidth, height() - 2);
}

void IntervalJog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int mid = height() / 2;
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(QRectF(0.5, mid - 3.5, TrackWidth - 1, 7), 3, 3);
    // ticks: the 20-pixel fine zone either side of the middle
    p.setPen(palette().color(QPalette::Mid));
    for (int x : {TrackWidth / 2 - 20, TrackWidth / 2, TrackWidth / 2 + 20})
        p.drawLine(x, 2, x, 5);
    const QRect k = knobRect();
    QLinearGradient g(k.topLeft(), k.bottomLeft());
    g.setColorAt(0, m_held ? QColor(0x9c, 0xc3, 0xf0) : QColor(0xf2, 0xf4, 0xf8));
    g.setColorAt(1, m_held ? QColor(0x4a, 0x86, 0xd0) : QColor(0xb8, 0xc2, 0xd2));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x5a, 0x6a, 0x80), 1));
    p.drawRoundedRect(QRectF(k).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.drawLine(k.center().x(), k.top() + 5, k.center().x(), k.bottom() - 5);
}

void IntervalJog::mousePressEvent(QMouseEvent *event)
{
    // Presses with other buttons, or presses on the track off the knob, go to the base class and
    // do not move the knob.
    if (event->button() != Qt::LeftButton || !knobRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_held = true;
    // Keeping where in the knob it was taken stops the knob from jumping under the pointer on the
    // first move.
    m_grabDelta = event->position().toPoint().x() - knobRect().left();
    setCursor(Qt::BlankCursor);
    // The grab keeps moves outside the widget coming to mouseMoveEvent while the knob is held.
    grabMouse();
    emit pressed();
    updatePeriod();
    update();
}

void IntervalJog::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_held)
        return;
    const int limit = (TrackWidth - KnobWidth) / 2;
    const int left = event->position().toPoint().x() - m_grabDelta;
    // left - limit turns the knob's left edge into an offset from the middle. Example: taken 10
    // pixels in, with the pointer at x 157, left is 147 and the offset is 50.
    m_offset = qBound(-limit, left - limit, limit);
    update();
    // Each move steps once, on top of the timer ticks, before the period is retuned for the new
    // offset.
    step();
    updatePeriod();
}

void IntervalJog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        release();
}

bool IntervalJog::event(QEvent *event)
{
    // a grab taken away (another window, a popup) ends the hold as a release does
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)
        release();
    return QWidget::event(event);
}

void IntervalJog::hideEvent(QHideEvent *event)
{
    release();
    QWidget::hideEvent(event);
}

void IntervalJog::step()
{
    setValue(IntervalRules::jogApply(value(), m_offset));
    emit valueChanged(value());
}

void IntervalJog::updatePeriod()
{
    // a 0 ms timer would fire at every pass of the event loop: 0 or less stops it
    const int period = IntervalRules::jogPeriod(m_offset);
    if (!m_held || period <= 0) {
        m_repeat.stop();
        return;
    }
    // start resets the countdown, so the timer is restarted only when the period changes.
    // Restarting on every move would keep it from firing while the pointer moves.
    if (!m_repeat.isActive() || m_repeat.interval() != period)
        m_repeat.start(period);
}

void IntervalJog::release()
{
    if (!m_held)
        return;
    // Clearing m_held first means that an UngrabMouse caused by releaseMouse below comes back
    // through event(), finds nothing held and returns.
    m_held = false;
    m_repeat.stop();
    m_offset = 0;
    // Releases only a grab this widget still holds.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    unsetCursor();
    update();
}
