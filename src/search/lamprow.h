#pragma once

#include <QWidget>

// A row of busy lamps: one of them lit, the light moving one step per tick
// (forwards, or backwards while a search stops); all off at rest.
class LampRow : public QWidget
{
    Q_OBJECT

public:
    LampRow(int count, QWidget *parent = nullptr);

    int count() const { return m_count; }
    // The lit lamp, -1 when all are off.
    int litLamp() const { return m_lit; }
    void step(bool backwards);
    void switchOff();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    int m_lit = -1;
};
