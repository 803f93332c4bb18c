#pragma once

#include <QTimer>
#include <QWidget>

// The interval jog control: a 20-pixel knob resting at the middle of a 215-pixel
// track. Held, the knob follows the pointer along the track (the pointer hidden)
// and the jog value moves by the step of its offset at every pointer move and at
// every tick of a repeat timer whose period shortens as the knob goes out; a
// period of 0 or less stops the timer. Released (or when the mouse grab is lost)
// the timer stops, the knob goes back to the middle and the pointer shows again.
class IntervalJog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TrackWidth = 215;
    static constexpr int KnobWidth = 20;

    explicit IntervalJog(QWidget *parent = nullptr);

    // The running value, one for the whole program: 5000 at start, kept between openings.
    static qint64 value();
    static void setValue(qint64 value);

    // The knob's offset from the middle (0 at rest) and whether it is held.
    int offset() const { return m_offset; }
    bool isHeld() const { return m_held; }
    const QTimer &repeatTimer() const { return m_repeat; }

    QSize sizeHint() const override { return {TrackWidth, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The knob was pressed ("User Defined." is chosen then).
    void pressed();
    // The jog value changed by one step.
    void valueChanged(qint64 value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect knobRect() const;
    void step();
    void updatePeriod();
    void release();

    QTimer m_repeat;
    int m_offset = 0;
    int m_grabDelta = 0;   // where in the knob it was taken
    bool m_held = false;
};
