#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class QFrame;
class QPushButton;

// The main window's silence panel: a picture and "Stop Alarm", visible only
// while the silence window is; its colour flashes with that window's.
class SilencePanel : public QWidget
{
    Q_OBJECT

public:
    explicit SilencePanel(QWidget *parent = nullptr);
    QPushButton *stopButton() const { return m_stop; }
    void setFlashColor(const QColor &color);
    QColor flashColor() const { return m_color; }

signals:
    void stopRequested();

private:
    QPushButton *m_stop;
    QColor m_color;
};

// "- Centinex -   Stop alarm": shown with a sound alarm; its frame flashes red
// and yellow every 300 ms and comes to the front on each red. Closing it in any
// way stops the sound and hides the silence panel.
class TSilenciar : public QDialog
{
    Q_OBJECT

public:
    explicit TSilenciar(QWidget *parent = nullptr);

    // StopAlarm of the alarm actions.
    std::function<void()> stopAlarm;
    void setPanel(SilencePanel *panel);
    SilencePanel *panel() const { return m_panel; }

    QPushButton *stopButton() const { return m_stop; }
    const QTimer &flashTimer() const { return m_timer; }
    QColor flashColor() const { return m_color; }
    int raisedOnRed() const { return m_raises; }

    static QString message();

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setFlashColor(const QColor &color);

    QFrame *m_frame;
    QPushButton *m_stop;
    SilencePanel *m_panel = nullptr;
    QTimer m_timer;
    QColor m_color;
    bool m_red = false;
    int m_raises = 0;
};
