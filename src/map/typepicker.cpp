/*
 * Shows twelve machine-type icons in one row as a modal dialog and returns the square the user
 * clicks. typeAt maps a point to a type through the same grid that paintEvent draws. Mouse moves
 * raise the square under the pointer through m_hover. A left-button release on a square stores its
 * type in m_chosen and accepts. pick() builds the dialog on the stack, runs it and reads m_chosen,
 * which stays 0 when the dialog closes without a choice.
 */
#include "map/typepicker.h"

#include "map/mappictures.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// Squares are 39 pixels wide on a 40-pixel step, leaving a 1-pixel gap, so the window is 8 + 11 x
// 40 + 39 + 8 = 495 by 55 pixels.
constexpr int Left = 8, Top = 8, Step = 40, Square = 39;
}

TypePicker::TypePicker(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Select machine type..."));
    setFixedSize(Left * 2 + Step * 11 + Square, Top * 2 + Square);
    // Tracking delivers moves with no button held, which the hover highlight needs.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

QString TypePicker::typeHint(int type)
{
    static const char *hints[] = {"PC", "Portable PC", "Server", "Storage SVR", "CD/DVD Rack", "Printer",
                                  "Router", "Switch", "Hub", "O.F. Conversor", "Modem", "Camera"};
    return (type >= 1 && type <= 12) ? QString::fromLatin1(hints[type - 1]) : QString();
}

int TypePicker::typeAt(const QPoint &pos)
{
    for (int type = 1; type <= 12; ++type)
        if (QRect(Left + (type - 1) * Step, Top, Square, Square).contains(pos))
            return type;
    // Gaps and margins give 0: x = 47 lies between square 1 (8..46) and square 2 (48..86).
    return 0;
}

int TypePicker::pick(const QPoint &globalPos, QWidget *parent)
{
    TypePicker picker(parent);
    picker.move(globalPos);
    picker.exec();
    return picker.chosenType();
}

void TypePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int type = 1; type <= 12; ++type) {
        const QRect r(Left + (type - 1) * Step, Top, Square, Square);
        const bool raised = type == m_hover;
        // a bevel: light on the top left and dark on the bottom right when raised, the other way when sunk
        const QColor light(0xFF, 0xFF, 0xFF), dark(0x80, 0x80, 0x80);
        p.fillRect(r, raised ? QColor(0xF3, 0xF6, 0xFA) : QColor(0xE8, 0xEC, 0xF0));
        p.setPen(raised ? light : dark);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(raised ? dark : light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // The raised icon sits one pixel up and to the left of the sunk one.
        p.drawPixmap(r.left() + 4 - (raised ? 1 : 0), r.top() + 4 - (raised ? 1 : 0), MapPictures::icon(type, 32));
    }
}

void TypePicker::mouseMoveEvent(QMouseEvent *event)
{
    const int type = typeAt(event->position().toPoint());
    if (type != m_hover) {
        m_hover = type;
        update();
    }
}

void TypePicker::leaveEvent(QEvent *)
{
    // Clearing the hover keeps no square raised once the pointer leaves the window.
    m_hover = 0;
    update();
}

void TypePicker::mouseReleaseEvent(QMouseEvent *event)
{
    const int type = typeAt(event->position().toPoint());
    // A release over a gap or with another button leaves the dialog open.
    if (type && event->button() == Qt::LeftButton) {
        m_chosen = type;
        accept();
    }
}

bool TypePicker::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int type = typeAt(help->pos());
        if (type)
            QToolTip::showText(help->globalPos(), typeHint(type), this);
        else
            QToolTip::hideText();
        // The tooltip event is consumed either way, so over a gap any tip already shown is hidden.
        return true;
    }
    return QDialog::event(event);
}
