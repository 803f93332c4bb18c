/*
 * Builds the silence window shown during a sound alarm and the small panel for the main window
 * that mirrors it. While the window is shown, a 300 ms timer swaps the frame colour between red
 * and yellow, copies it to the panel, and raises the window on each red. Either stop button calls
 * the stopAlarm hook and closes the window. Any hide that is not spontaneous also calls the hook,
 * stops the timer and hides the panel, so the panel is visible while the window is open, minimised
 * included.
 */
#include "alarms/silence.h"

#include "alarms/alarmwindows.h"

#include <QFrame>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

void paintBackground(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    // Without autoFillBackground, a child widget does not paint its palette's Window colour.
    w->setAutoFillBackground(true);
}

} // namespace

SilencePanel::SilencePanel(QWidget *parent)
    : QWidget(parent), m_stop(new QPushButton(QStringLiteral("Stop Alarm"), this))
{
    setObjectName(QStringLiteral("PanelSilenciar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(24, 24));
    layout->addWidget(picture);
    layout->addWidget(m_stop);
    setFlashColor(Qt::red);
    // Starts hidden; TSilenciar shows and hides it together with its own window.
    setVisible(false);
    connect(m_stop, &QPushButton::clicked, this, &SilencePanel::stopRequested);
}

void SilencePanel::setFlashColor(const QColor &color)
{
    m_color = color;
    paintBackground(this, color);
}

TSilenciar::TSilenciar(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_frame(new QFrame(this)), m_stop(new QPushButton(QStringLiteral("Stop alarm"), m_frame))
{
    setObjectName(QStringLiteral("Silenciar"));
    setWindowTitle(QStringLiteral("- Centinex -   Stop alarm"));
    setModal(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    m_frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(14, 14, 14, 14);
    // the text sits on a plain panel inside the flashing frame
    auto *inner = new QWidget(m_frame);
    // The inner panel is painted in the normal window colour, so only the 14-pixel margin around
    // it shows the flashing colour.
    paintBackground(inner, palette().color(QPalette::Window));
    auto *innerLayout = new QHBoxLayout(inner);
    auto *picture = new QLabel(inner);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    picture->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(message(), inner);
    text->setWordWrap(true);
    innerLayout->addWidget(picture);
    innerLayout->addWidget(text, 1);
    auto *button = new QVBoxLayout;
    QFont bold = m_stop->font();
    bold.setBold(true);
    m_stop->setFont(bold);
    m_stop->setMinimumHeight(34);
    button->addWidget(m_stop);
    innerLayout->addLayout(button);
    layout->addWidget(inner);
    setFlashColor(Qt::red);
    resize(480, 150);

    // Each tick swaps the colour, so a full red-yellow cycle takes 600 ms.
    m_timer.setInterval(300);
    connect(&m_timer, &QTimer::timeout, this, &TSilenciar::Timer1Timer);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (stopAlarm)
            stopAlarm();
        // close() hides the window, and hideEvent calls stopAlarm again, so on this path the hook
        // runs twice.
        close();
    });
}

QString TSilenciar::message()
{
    return QStringLiteral("Some event has generated the activation of an audible alarm. To find out the reason and other "
                          "details see the LOG. To stop the sound, press the following button:");
}

void TSilenciar::setPanel(SilencePanel *panel)
{
    m_panel = panel;
    if (!panel)
        return;
    // The panel's button does the same as the window's own button: stop the sound, then close.
    connect(panel, &SilencePanel::stopRequested, this, [this] {
        if (stopAlarm)
            stopAlarm();
        close();
    });
    // Matches the panel to the window's current state, in case the panel is set while the window
    // is already open.
    panel->setVisible(isVisible());
}

void TSilenciar::setFlashColor(const QColor &color)
{
    m_color = color;
    paintBackground(m_frame, color);
    if (m_panel)
        m_panel->setFlashColor(color);
}

void TSilenciar::Timer1Timer()
{
    // Because m_red is reset to false on show, the first tick turns red, so the window comes
    // forward 300 ms after it appears.
    m_red = !m_red;
    setFlashColor(m_red ? QColor(Qt::red) : QColor(Qt::yellow));
    if (m_red) {
        // Counts the raises, one per red phase, read through raisedOnRed.
        ++m_raises;
        raise();
    }
}

void TSilenciar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // Reset on each show, so every showing starts its flashing from the same phase.
    m_red = false;
    m_timer.start();
    if (m_panel)
        m_panel->show();
}

void TSilenciar::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised;
    // the sound, the timer and the panel then keep going.
    if (event->spontaneous())
        return;   // minimised: still open
    if (stopAlarm)
        stopAlarm();
    m_timer.stop();
    if (m_panel)
        m_panel->hide();
}
