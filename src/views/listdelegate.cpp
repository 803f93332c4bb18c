/*
 * Paints each list row from its node and answers tooltips for the element under the mouse. The
 * view asks for one cell per column; paint moves the painter to the row panel's origin, clips it
 * to that cell and, through paintElement, draws each shown element that meets the cell, in the
 * Element enum's back-to-front order. Positions come from ListLayout. The node, the project, the
 * held buttons and which elements are shown all come from the ListView, so the delegate keeps no
 * state beyond its view pointer.
 */
#include "views/listdelegate.h"

#include "map/mapcolors.h"
#include "map/mappictures.h"
#include "map/minigraph.h"
#include "model/project.h"
#include "views/listmodel.h"
#include "views/listpictures.h"
#include "views/listview.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <qdrawutil.h>

using namespace ListLayout;

namespace {

// The small push buttons and the drop-down need a font that fits 18 pixels.
QFont controlFont(const QFont &base)
{
    QFont f = base;
    // A fixed pixel size, so the controls' text does not grow with the view's font.
    f.setPixelSize(10);
    return f;
}

} // namespace

ListDelegate::ListDelegate(ListView *view)
    : QStyledItemDelegate(view), m_view(view)
{
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Each cell is RowPitch (28) high, the 24-pixel panel plus 4 pixels of spacing, and as wide as
    // its layout column; for example the name column is 144 - 34 = 110.
    return QSize(columnWidth(index.column()), RowPitch);
}

QString ListDelegate::toolTip(const Project &project, const Tico &n, Element e)
{
    // Controls and value labels have fixed hints. The type icon's hint is the model's text for
    // that element.
    switch (e) {
    case TypeIcon:
        return ListModel::elementText(project, n, TypeIcon);
    case Zoom:
        return QStringLiteral("Zoom on chart and change values");
    case LastLabel:
        return QStringLiteral("Last received value (in milliseconds)");
    case MaxLabel:
        return QStringLiteral("Maximum value received in this session (in milliseconds)");
    case MinLabel:
        return QStringLiteral("Minimum value received in this session (in milliseconds)");
    case AvgLabel:
        return QStringLiteral("Average of all the received values (in milliseconds)");
    case ErrorsLabel:
        return QStringLiteral("Times that it has exceeded the maximum response time");
    case RecordsLabel:
        return QStringLiteral("Total number of samples of this session.");
    case ResetButton:
        return QStringLiteral("Reset values.");
    case ScanButton:
        return QStringLiteral("Scan ports.");
    case ScanProgress:
        return QStringLiteral("Ports analysis progress bar.");
    case ScanIndicator:
        return QStringLiteral("Ports checking process indicator.");
    case PortsBox:
        return QStringLiteral("Open ports listing on this machine.");
    case InfoButton:
        return QStringLiteral("Selected port information.");
    case OriginLabel:
        return QStringLiteral("Machine from which it comes.");
    // No element means empty text, which makes helpEvent hide any tip.
    case NoElement:
        return QString();
    default:
        // the panel, the labels, the graph and the parts without a hint of their own
        return nodeHint(n);
    }
}

bool ListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *, const QStyleOptionViewItem &,
                             const QModelIndex &)
{
    // Other help events are not handled here; returning false leaves them to the view.
    if (event->type() != QEvent::ToolTip)
        return false;
    int id = -1;
    // elementAt also fills in the id of the node under the point, and a null node gives no text.
    const Element e = m_view->elementAt(event->pos(), &id);
    const Tico *n = m_view->project().node(id);
    const QString text = n ? toolTip(m_view->project(), *n, e) : QString();
    // With no node or an empty hint, any tip still showing is hidden and the event is ignored.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // The element's rectangle is passed to Qt, which hides the tip once the mouse leaves that
    // element.
    QToolTip::showText(event->globalPos(), text, m_view->viewport(), m_view->elementRect(id, e));
    return true;
}

void ListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Tico *n = m_view->listModel()->node(index.row());
    if (!n)
        return;   // the slot is empty or holds another machine: nothing until the relayout
    const int column = index.column();
    // the panel's origin in the viewport, and the part of the row this cell shows
    const QPoint origin(option.rect.left() - columnLeft(column), option.rect.top() + PanelTop);
    // The cell in panel coordinates; for the name column it is (34, 0, 110, 24).
    const QRect cell(columnLeft(column), 0, columnWidth(column), RowHeight);
    p->save();
    // Clipping to both this cell and the 24-pixel panel keeps an element that spans several
    // columns, such as the stats frame, within the current cell. It also keeps the 4 pixels above
    // the panel unpainted.
    p->setClipRect(option.rect.intersected(QRect(origin, QSize(rowWidth(), RowHeight))));
    p->translate(origin);
    // Enum order is back to front: the row panel goes first, and the unavailable marker goes last
    // over everything else.
    for (int e = RowPanel; e < ElementCount; ++e) {
        const Element element = Element(e);
        if (!m_view->isElementShown(*n, element))
            continue;
        // In the name column's cell the type icon (x 10 to 33) is skipped, while the panel and the
        // name label are drawn.
        if (elementRect(element).intersects(cell))
            paintElement(p, *n, element, option);
    }
    p->restore();
}

void ListDelegate::paintElement(QPainter *p, const Tico &n, Element e, const QStyleOptionViewItem &option) const
{
    const QRect r = elementRect(e);
    const Project &project = m_view->project();
    QStyle *style = m_view->style();
    switch (e) {
    case RowPanel:
        // The state colour goes down first, then the state background picture at the panel's size
        // on top of it.
        p->fillRect(r, mapColor(stateColor(n.analysisState)));
        p->drawPixmap(r.topLeft(), ListPictures::stateBackground(n.analysisState, r.size()));
        break;
    case Marker:
        p->drawPixmap(r.topLeft(), ListPictures::selectionMarker());
        break;
    case TypeIcon:
        p->drawPixmap(r.topLeft(), MapPictures::icon(n.nodeType, 24));
        break;
    case Unavailable:
        // An excluded node gets the excluded overlay; every other state gets the missing-address
        // one.
        p->drawPixmap(r.topLeft(), n.analysisState == StateExcluded
                                       ? MapPictures::excluded(MapPictures::OverlaySize::List)
                                       : MapPictures::missingAddress(MapPictures::OverlaySize::List));
        break;
    case GreenLed:
        // The first argument picks the green or red picture, the second whether it is lit.
        p->drawPixmap(r.topLeft(), MapPictures::led(true, n.greenLedOn));
        break;
    case RedLed:
        p->drawPixmap(r.topLeft(), MapPictures::led(false, n.redLedOn));
        break;
    case Graph:
        MiniGraph::paint(p, r.topLeft(), n);
        break;
    case Zoom:
        p->drawPixmap(r.topLeft(), ListPictures::zoom(m_view->isHeld(n, Zoom)));
        break;
    case ResetButton:
        p->drawPixmap(r.topLeft(), ListPictures::reset(m_view->isHeld(n, ResetButton)));
        break;
    case StatsFrame:
        qDrawShadeRect(p, r, option.palette, true, 1);
        break;
    case ScanIndicator:
        p->drawPixmap(r.topLeft(), MapPictures::scanFrame(n.scanFrame));
        break;
    case ScanButton:
    case InfoButton: {
        QStyleOptionButton button;
        button.rect = r;
        button.palette = option.palette;
        button.text = ListModel::elementText(project, n, e);
        button.state = QStyle::State_Raised;
        // When the buttons are disabled, State_Enabled is left off and the palette is switched to
        // the Disabled group, so the style draws them greyed.
        if (m_view->portButtonsEnabled())
            button.state |= QStyle::State_Enabled;
        else
            button.palette.setCurrentColorGroup(QPalette::Disabled);
        if (m_view->isHeld(n, e))
            button.state |= QStyle::State_Sunken;
        // save/restore keeps the small font from carrying over to the elements drawn after this
        // one.
        p->save();
        p->setFont(controlFont(option.font));
        // The metrics are taken after setFont so the style measures the text in the small font.
        button.fontMetrics = p->fontMetrics();
        style->drawControl(QStyle::CE_PushButton, &button, p, m_view);
        p->restore();
        break;
    }
    case ScanProgress: {
        QStyleOptionProgressBar bar;
        bar.rect = r;
        bar.palette = option.palette;
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        bar.minimum = 0;
        // The maximum is at least 1, so a total of 0 gives an empty 0..1 bar instead of the equal
        // minimum and maximum that Qt styles draw as a busy bar. The progress is clamped: 5
        // finished out of a total of 3 draws 3.
        bar.maximum = qMax(1, n.portScanTotal);
        bar.progress = qBound(0, n.portScanFinished, bar.maximum);
        bar.textVisible = false;
        style->drawControl(QStyle::CE_ProgressBar, &bar, p, m_view);
        break;
    }
    case PortsBox: {
        QStyleOptionComboBox box;
        box.rect = r;
        box.palette = option.palette;
        box.state = QStyle::State_Enabled;
        box.currentText = m_view->listModel()->portsBoxText(n);
        p->save();
        p->setFont(controlFont(option.font));
        box.fontMetrics = p->fontMetrics();
        // The frame and arrow are drawn first, then the current text over them; the order matters.
        style->drawComplexControl(QStyle::CC_ComboBox, &box, p, m_view);
        style->drawControl(QStyle::CE_ComboBoxLabel, &box, p, m_view);
        p->restore();
        break;
    }
    default: {
        // the labels: black text on the panel, clipped to the label
        const bool centred = e >= LastLabel && e <= RecordsLabel;
        const QRect box = r;
        p->save();
        // IntersectClip narrows the cell clip rather than replacing it, so the text stops at both
        // the label's edge and the cell's edge.
        p->setClipRect(box, Qt::IntersectClip);
        p->setPen(Qt::black);
        p->setFont(option.font);
        p->drawText(box, (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                    ListModel::elementText(project, n, e));
        p->restore();
        break;
    }
    }
}
