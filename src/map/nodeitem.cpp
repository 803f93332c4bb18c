/*
 * A scene item for one node. It stores only the node's id, the last icon size it read and two look
 * flags. Each paint looks the node up in the project and draws it through paintNode. paintNode
 * lays out the medium panel (size 4), the large panel (size 5) or the small panel (any other
 * size), plus the small label of sizes 2 and 3 below it. Geometry comes from panelSize. When the
 * node's size changes, syncSize must be called so the scene learns the new bounds before it
 * repaints.
 */
#include "map/nodeitem.h"

#include "map/mappictures.h"
#include "map/minigraph.h"
#include "model/project.h"

#include <QFont>
#include <QPainter>

namespace {

// Label fonts: a narrow face at 8 points, the address 11 pixels high.
const QFont &labelFont()
{
    // Built once, on the first call. The families are tried in the order listed.
    static const QFont font = [] {
        QFont f;
        f.setFamilies({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                       QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
        f.setStyleHint(QFont::SansSerif);
        f.setPointSize(8);
        f.setStretch(QFont::SemiCondensed);
        return f;
    }();
    return font;
}

const QFont &addressFont()
{
    static const QFont font = [] {
        QFont f = labelFont();
        // The pixel size replaces the label font's 8 points and keeps its families and stretch.
        f.setPixelSize(11);
        return f;
    }();
    return font;
}

const QColor SkyBlue(0xA6, 0xCA, 0xF0);
const QColor Navy(0x00, 0x00, 0x80);
const QColor Blue(0x00, 0x00, 0xFF);
// The small label's box is wider than the 32-pixel small panel, so it reaches past the panel on
// the right.
constexpr int SmallLabelWidth = 76;
constexpr int SmallLabelHeight = 14;

// A label's text in its box; a text wider than the box is narrowed to fit, as a narrow face would be.
void drawLabel(QPainter *p, const QRect &box, Qt::Alignment align, const QString &text)
{
    // Example: a text 90 pixels wide in a 69-pixel box is drawn at its full width and then scaled
    // horizontally by 69/90, so it fills the box exactly. Its height is unchanged.
    const int width = p->fontMetrics().horizontalAdvance(text);
    if (width <= box.width()) {
        p->drawText(box, align | Qt::TextSingleLine, text);
        return;
    }
    p->save();
    p->translate(box.left(), box.top());
    p->scale(qreal(box.width()) / width, 1.0);
    // Horizontal alignment is forced to left because the scaled text already spans the whole box.
    // The vertical alignment is kept.
    p->drawText(QRect(0, 0, width, box.height()), int((align & Qt::AlignVertical_Mask) | Qt::AlignLeft | Qt::TextSingleLine), text);
    p->restore();
}

bool warningShown(const Tico &n)
{
    return n.analysisState == StateNotAnalysed || n.analysisState == StateExcluded;
}

} // namespace

NodeItem::NodeItem(const Project &project, int id)
    : m_project(project), m_id(id)
{
    if (const Tico *n = project.node(id)) {
        m_size = n->iconSize;
        // The look is taken from the node at creation, because a new item's first paint covers the
        // whole panel.
        m_lookSelected = n->selected;   // a new item is painted whole
    }
    setAcceptedMouseButtons(Qt::NoButton);   // the view handles the mouse for the whole map
}

QSize NodeItem::panelSize(int iconSize)
{
    // Sizes 1, 2, 3 and any unlisted value all share the 32 x 42 small panel.
    switch (iconSize) {
    case 4:
        return {PanelWidth, PanelHeight};
    case 5:
        return {76, 95};
    default:
        return {32, 42};
    }
}

QRect NodeItem::scanIndicatorRect(int iconSize)
{
    switch (iconSize) {
    case 4:
        return {0, 22, 13, 13};
    case 5:
        return {6, 50, 13, 13};
    default:
        return {0, 18, 13, 13};
    }
}

QRectF NodeItem::boundingRect() const
{
    const QSize s = panelSize(m_size);
    // For sizes 2 and 3 the bounds widen to the label's 76 pixels and reach its bottom: 42 - 2 +
    // 14 = 54 tall.
    if (m_size == 2 || m_size == 3)
        return QRectF(0, 0, SmallLabelWidth, s.height() - 2 + SmallLabelHeight);
    return QRectF(0, 0, s.width(), s.height());
}

QPainterPath NodeItem::shape() const
{
    QPainterPath path;
    const QSize s = panelSize(m_size);
    // The shape is the panel plus the label box, so hit tests skip the empty corner to the right
    // of the small panel above the label.
    path.addRect(0, 0, s.width(), s.height());
    if (m_size == 2 || m_size == 3)
        path.addRect(0, s.height() - 2, SmallLabelWidth, SmallLabelHeight);
    return path;
}

void NodeItem::syncSize()
{
    const Tico *n = m_project.node(m_id);
    if (n && n->iconSize != m_size) {
        // boundingRect reads m_size, so the scene must be told before m_size changes. Otherwise it
        // keeps indexing the old bounds.
        prepareGeometryChange();
        m_size = n->iconSize;
    }
    // Repainting even when the size is unchanged makes other changes to the node show.
    update();
}

void NodeItem::setBandPreview(bool on)
{
    // An unchanged flag returns early and triggers no repaint.
    if (m_bandPreview == on)
        return;
    m_bandPreview = on;
    update();
}

void NodeItem::showSelectionLook(bool on)
{
    m_lookSelected = on;
    update();
}

void NodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (const Tico *n = m_project.node(m_id))
        paintNode(painter, *n, m_bandPreview);
}

void NodeItem::paintNode(QPainter *p, const Tico &n, bool bandPreview)
{
    // Everything comes from the node record, not from the item, so this static method can paint
    // without an item.
    const int size = n.iconSize;
    const QSize panel = panelSize(size);
    const bool sel = n.selected;
    const bool warn = warningShown(n);
    // Excluded nodes get the excluded picture and any other node the missing-address one. It is
    // drawn only when warn is set, small for sizes up to 3.
    const QPixmap warning = n.analysisState == StateExcluded
        ? MapPictures::excluded(size <= 3 ? MapPictures::OverlaySize::Small : MapPictures::OverlaySize::Panel)
        : MapPictures::missingAddress(size <= 3 ? MapPictures::OverlaySize::Small : MapPictures::OverlaySize::Panel);

    // The small label is drawn before the clip is set, so it can lie outside the panel.
    if (size == 2 || size == 3) {
        // the small label stands on the map, just below the panel
        const QString text = size == 2 ? n.addressLabel : n.nameLabel;
        p->setFont(labelFont());
        p->setPen(Blue);
        drawLabel(p, QRect(0, panel.height() - 2, SmallLabelWidth, SmallLabelHeight), Qt::AlignLeft | Qt::AlignTop, text);
    }

    p->save();
    // From here on, drawing is clipped to the panel.
    p->setClipRect(QRect(QPoint(0, 0), panel));
    if (size == 4) {
        // The band preview shows only the selected background. The icon's selected look follows
        // real selection alone.
        p->drawPixmap(0, 0, MapPictures::panelBackground(sel || bandPreview));
        p->drawPixmap(4, 4, MapPictures::icon(n.nodeType, 32, sel));
        p->setFont(labelFont());
        p->setPen(SkyBlue);
        drawLabel(p, QRect(4, 37, 69, 11), Qt::AlignLeft | Qt::AlignVCenter, n.nameLabel);
        p->setFont(addressFont());
        drawLabel(p, QRect(4, 47, 72, 13), Qt::AlignLeft | Qt::AlignVCenter, n.addressLabel);
        // On the medium panel, the warning replaces the mini graph and both LEDs.
        if (warn) {
            p->drawPixmap(38, 4, warning);
        } else {
            MiniGraph::paint(p, QPoint(41, 5), n);
            p->drawPixmap(39, 26, MapPictures::led(true, n.greenLedOn));
            p->drawPixmap(57, 26, MapPictures::led(false, n.redLedOn));
        }
        // A scan frame of 0 or less is shown as frame 1.
        if (n.portScanRunning)
            p->drawPixmap(scanIndicatorRect(size).topLeft(), MapPictures::scanFrame(qMax(1, n.scanFrame)));
    } else if (size == 5) {
        p->fillRect(QRect(QPoint(0, 0), panel), Qt::white);
        // A 2-pixel frame inset by 1 marks selection or the band preview on the large panel.
        if (sel || bandPreview) {
            p->setPen(QPen(QColor(0x3B, 0x7F, 0xD1), 2));
            p->drawRect(QRectF(1, 1, panel.width() - 2, panel.height() - 2));
        }
        p->drawPixmap(6, 0, MapPictures::icon(n.nodeType, 64, sel));
        p->setFont(labelFont());
        p->setPen(Navy);
        drawLabel(p, QRect(0, 72, 76, 11), Qt::AlignHCenter | Qt::AlignVCenter, n.nameLabel);
        p->setFont(addressFont());
        p->setPen(Blue);
        drawLabel(p, QRect(6, 82, 70, 13), Qt::AlignLeft | Qt::AlignVCenter, n.addressLabel);
        if (warn) {
            // The excluded picture sits 2 pixels higher and 2 further right than the
            // missing-address one. Its top two rows fall outside the clip.
            if (n.analysisState == StateExcluded)
                p->drawPixmap(38, -2, warning);
            else
                p->drawPixmap(36, 0, warning);
        } else {
            p->drawPixmap(22, 66, MapPictures::led(true, n.greenLedOn));
            p->drawPixmap(42, 66, MapPictures::led(false, n.redLedOn));
        }
        if (n.portScanRunning)
            p->drawPixmap(scanIndicatorRect(size).topLeft(), MapPictures::scanFrame(qMax(1, n.scanFrame)));
    } else {
        p->fillRect(QRect(QPoint(0, 0), panel), Qt::white);
        p->drawPixmap(0, 0, MapPictures::icon(n.nodeType, 32, sel));
        p->drawPixmap(0, 33, MapPictures::led(true, n.greenLedOn));
        p->drawPixmap(18, 33, MapPictures::led(false, n.redLedOn));
        if (n.portScanRunning)
            p->drawPixmap(scanIndicatorRect(size).topLeft(), MapPictures::scanFrame(qMax(1, n.scanFrame)));
        // On the small panel the warning is drawn last, over the icon, and the LEDs stay visible.
        if (warn)
            p->drawPixmap(16, 0, warning);
    }
    p->restore();
}
