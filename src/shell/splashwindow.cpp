/*
 * Serves as both the start-up splash and the About window, in one frameless, always-on-top window.
 * The constructor builds every child at a fixed position; showStartUp() and showAbout() then swap
 * which of them are visible. m_aboutMode records the current form, because only the About form may
 * be closed by the user, either with the x button or with a click anywhere on the window.
 */
#include "shell/splashwindow.h"

#include "shell/pictures.h"
#include "dialogs/prompts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Inicio"));
    // The children are placed by hand for this size. The text and version labels share one row and
    // the gauge and the page link share another, and only one of each pair is ever shown.
    setFixedSize(502, 250);
    m_text = new QLabel(QStringLiteral("Initializing application..."), this);
    m_text->setGeometry(24, 176, 454, 20);
    m_gauge = new QProgressBar(this);
    m_gauge->setGeometry(24, 202, 454, 16);
    m_gauge->setTextVisible(false);
    m_version = new QLabel(QStringLiteral("Version") + QStringLiteral(":") + QLatin1Char(' ') + versionText(), this);
    m_version->setGeometry(24, 176, 300, 20);
    m_page = new QLabel(this);
    m_page->setGeometry(24, 202, 400, 20);
    m_page->setTextFormat(Qt::RichText);
    m_page->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_page, &QLabel::linkActivated, this, [](const QString &link) { openUrl(QUrl(link)); });
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("x"));
    m_close->setGeometry(474, 6, 22, 22);
    m_close->setAutoRaise(true);
    m_close->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    connect(m_close, &QToolButton::clicked, this, &SplashWindow::closeIfAbout);
    // The window starts in the start-up form but hidden; the owner shows it.
    showStartUp();
    hide();
}

void SplashWindow::showStartUp()
{
    m_aboutMode = false;
    m_text->show();
    m_gauge->show();
    m_version->hide();
    m_page->hide();
    m_close->hide();
}

void SplashWindow::setStartUpText(const QString &text)
{
    m_text->setText(text);
}

void SplashWindow::setProgress(int value, int maximum)
{
    m_gauge->setMaximum(maximum);
    m_gauge->setValue(value);
}

void SplashWindow::showAbout(const QString &makerPage)
{
    m_aboutMode = true;
    m_text->hide();
    m_gauge->hide();
    m_version->show();
    // The page is HTML-escaped before it goes into the link, so quotes or angle brackets in it
    // cannot break the anchor markup.
    m_page->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(makerPage.toHtmlEscaped()));
    m_page->show();
    m_close->show();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

QString SplashWindow::startUpText() const
{
    // isVisibleTo(this) ignores whether the window itself is shown, so the text is reported in the
    // start-up form even while the window is hidden, and is empty in the About form.
    return m_text->isVisibleTo(this) ? m_text->text() : QString();
}

void SplashWindow::closeIfAbout()
{
    // During start-up the window closes itself; the user closes only the About window.
    if (m_aboutMode)
        hide();
}

void SplashWindow::mousePressEvent(QMouseEvent *event)
{
    closeIfAbout();
    QWidget::mousePressEvent(event);
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, Pictures::pixmap(QStringLiteral("splash"), size()));
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
