/*
 * Builds the two warning windows that the alarm code fills with coloured log runs. The alarm
 * window stays on top, asks before clearing, and only re-emits pause and stop as signals for
 * others to connect. The connection window can be closed only through its own button, which also
 * empties its list. Both share one layout helper and a read-only, word-wrapped list, and both
 * re-centre themselves on every show.
 */
#include "alarms/alarmwindows.h"

#include "alarms/richtext.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

void centreOnScreen(QWidget *window)
{
    // Falls back to the primary screen when the window has none yet; with no screen at all, the
    // window stays where it is.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    // The frame rectangle, not the client area, is centred, so the title bar counts too; a 620x360
    // frame on a 1920x1040 area ends up with its top-left near (650, 340).
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    // A quarter larger than the label's font: 9 pt becomes 11.25 pt.
    f.setPointSizeF(f.pointSizeF() * 1.25);
    label->setFont(f);
    return label;
}

namespace {

// The top of the alarm and connection windows: the warning picture, the bold
// heading, and the list under them. Returns the window's layout.
QVBoxLayout *warningLayout(QWidget *window, const QString &headingText, QTextEdit *list)
{
    auto *layout = new QVBoxLayout(window);
    auto *title = new QHBoxLayout;
    auto *icon = new QLabel(window);
    icon->setPixmap(window->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    title->addWidget(icon);
    title->addWidget(heading(headingText, window), 1);
    layout->addLayout(title);
    // Stretch 1 gives the list all spare height; callers add their button row below it through the
    // returned layout.
    layout->addWidget(list, 1);
    return layout;
}

QTextEdit *richList(QWidget *parent)
{
    auto *list = new QTextEdit(parent);
    list->setReadOnly(true);
    list->setLineWrapMode(QTextEdit::WidgetWidth);
    // With the bar always present, the wrap width stays the same when the list grows past one
    // screen.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return list;
}

} // namespace

// ---------------------------------------------------------------- alarm window

TVentanaDeErrores::TVentanaDeErrores(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_list(richList(this)),
      m_clear(new QPushButton(QStringLiteral("Clear list"), this)),
      m_pause(new QPushButton(QStringLiteral("Pause analysis"), this)),
      m_stop(new QPushButton(QStringLiteral("Stop analysis"), this))
{
    setObjectName(QStringLiteral("VentanaDeErrores"));
    setWindowTitle(QStringLiteral("Window alarm"));
    // Non-modal, so the rest of the program stays usable while entries keep arriving.
    setModal(false);
    auto *layout = warningLayout(this, QStringLiteral("Found errors"), m_list);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(m_pause);
    buttons->addWidget(m_stop);
    layout->addLayout(buttons);
    resize(620, 360);

    // confirmClear is a public hook: by default it asks with a message box, and it can be replaced
    // to answer without one.
    confirmClear = [this] {
        return QMessageBox::information(this, QStringLiteral("Clear list"), clearQuestion(),
                                        QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    connect(m_clear, &QPushButton::clicked, this, &TVentanaDeErrores::BotonLimpiarClick);
    // Pause and stop are only re-emitted here; what they do depends on who connects to the
    // signals.
    connect(m_pause, &QPushButton::clicked, this, &TVentanaDeErrores::pauseRequested);
    connect(m_stop, &QPushButton::clicked, this, &TVentanaDeErrores::stopRequested);
}

QString TVentanaDeErrores::clearQuestion()
{
    return QStringLiteral("Attention, all the error informationwill be deleted.\nOnce eliminated, you won't be able to "
                          "recover it.\n\nDo you really want to erase the list?");
}

void TVentanaDeErrores::appendEntry(const LogRuns &runs)
{
    appendRuns(m_list, runs);
}

QString TVentanaDeErrores::plainText() const
{
    return m_list->toPlainText();
}

void TVentanaDeErrores::BotonLimpiarClick()
{
    // Nothing is cleared when the hook is empty or answers false.
    if (confirmClear && confirmClear())
        m_list->clear();
}

void TVentanaDeErrores::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base handler on every show, so a window that was moved away comes back to the
    // middle.
    centreOnScreen(this);
}

// ---------------------------------------------------------------- connection window

TVentanaDeErroresGenerales::TVentanaDeErroresGenerales(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint),
      m_list(richList(this)), m_close(new QPushButton(QStringLiteral("Cerrar y limpiar"), this))
{
    setObjectName(QStringLiteral("VentanaDeErroresGenerales"));
    setWindowTitle(QStringLiteral("Centinex"));
    setModal(false);
    auto *layout = warningLayout(this, QStringLiteral("Warning about connection"), m_list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    resize(560, 300);
    connect(m_close, &QPushButton::clicked, this, &TVentanaDeErroresGenerales::BotonCerrarClick);
}

void TVentanaDeErroresGenerales::appendEntry(const LogRuns &runs)
{
    appendRuns(m_list, runs);
}

QString TVentanaDeErroresGenerales::plainText() const
{
    return m_list->toPlainText();
}

void TVentanaDeErroresGenerales::BotonCerrarClick()
{
    m_list->clear();
    // m_closing is true only for the duration of this hide; closeEvent lets a close through only
    // while it is set.
    m_closing = true;
    hide();
    m_closing = false;
}

void TVentanaDeErroresGenerales::closeEvent(QCloseEvent *event)
{
    // Any close that is not started by the button is refused, so the list cannot be dismissed
    // without being emptied.
    if (!m_closing)
        event->ignore();
}

void TVentanaDeErroresGenerales::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}
