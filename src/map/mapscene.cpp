/*
 * Keeps a graphics scene in step with the project: one NodeItem per live node, stored at its node
 * id, and one line per parent-child link, keyed by the packed pair. A hidden band rectangle sits
 * above everything. Project signals drive the small updates (create, delete, move, resize, link
 * added or removed), while rebuild and redrawMap reconstruct everything from the node records.
 * Most changes emit overviewChanged, and bursts of selection changes are folded into one deferred
 * repaint pass.
 */
#include "map/mapscene.h"

#include "map/mapcolors.h"
#include "map/nodeitem.h"
#include "model/project.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QTimer>

namespace {

// A link line whose bounds come straight from its ends: the stock line item strokes
// a path (with trigonometry) every time the scene asks for its bounds.
class LinkItem : public QGraphicsLineItem
{
public:
    // The bounds are the rectangle between the ends, normalized so a line running up or left still
    // has a positive size, and grown by half the pen plus one pixel. Ends (10,10) and (50,30) with
    // a 2-pixel pen give (8,8) to (52,32).
    QRectF boundingRect() const override
    {
        const qreal half = pen().widthF() / 2 + 1;
        return QRectF(line().p1(), line().p2()).normalized().adjusted(-half, -half, half, half);
    }
    // Hit tests on a line use its whole rectangle rather than its stroke; the view's nodeAt skips
    // every item that is not a node anyway.
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(boundingRect());
        return path;
    }
};

// The parent goes into the high 32 bits and the child into the low 32. Casting through quint32
// keeps a negative id from sign-extending over the parent bits. (3,5) gives 0x0000000300000005,
// which is a different key from (5,3).
quint64 linkKey(int parent, int child)
{
    return (quint64(quint32(parent)) << 32) | quint32(child);
}

} // namespace

MapScene::MapScene(Project &project, QObject *parent)
    : QGraphicsScene(parent), m_project(project)
{
    // no spatial index: a tree index re-sorts every moved item, which made dragging a
    // group on a map of 16,383 machines four times slower than a plain walk of the items
    setItemIndexMethod(QGraphicsScene::NoIndex);
    // Once added, the band belongs to the scene; at z 1e9 it is drawn above the machines (z 1) and
    // the lines (z 0).
    m_band = new QGraphicsRectItem;
    m_band->setZValue(1e9);
    // a dotted blue outline over the map's hatched band brush
    m_band->setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
    m_band->setBrush(QBrush(mapColor(0x00FFE1E8), Qt::DiagCrossPattern));
    m_band->setVisible(false);
    addItem(m_band);

    // The item is created before overviewChanged, so listeners already find the new machine.
    connect(&project, &Project::nodeCreated, this, [this](int id) {
        addNodeItem(id);
        emit overviewChanged();
    });
    // The item is removed while the node record still exists.
    connect(&project, &Project::nodeAboutToBeDeleted, this, &MapScene::onNodeAboutToBeDeleted);
    connect(&project, &Project::nodeDeleted, this, [this](int) { emit overviewChanged(); });
    // a node's state, texts and LEDs are not in the overview: a ping result redraws its machine only
    connect(&project, &Project::nodeChanged, this, &MapScene::refreshStateDrawing);
    connect(&project, &Project::nodeMoved, this, &MapScene::onNodeMoved);
    connect(&project, &Project::iconSizeChanged, this, &MapScene::onIconSizeChanged);
    connect(&project, &Project::linkAdded, this, [this](int p, int c) {
        addLink(p, c);
        emit overviewChanged();
    });
    connect(&project, &Project::linkRemoved, this, [this](int p, int c) {
        removeLink(p, c);
        emit overviewChanged();
    });
    connect(&project, &Project::selectionChanged, this, &MapScene::scheduleSelectionRefresh);
    connect(&project, &Project::projectReplaced, this, &MapScene::rebuild);

    // The map size is read from the settings only here; later changes go through setMapSize.
    m_mapSize = QSize(project.settings.backgroundWidth, project.settings.backgroundHeight);
    setSceneRect(0, 0, m_mapSize.width(), m_mapSize.height());
    // The pen must be set before rebuild, because addLink copies m_linkPen onto each new line.
    applyLinkPen();
    rebuild();
}

MapScene::~MapScene() = default;

void MapScene::rebuild()
{
    // Deleting a graphics item also takes it out of the scene. The band is in neither container,
    // so it survives a rebuild.
    for (QGraphicsLineItem *line : std::as_const(m_links))
        delete line;
    m_links.clear();
    for (NodeItem *item : std::as_const(m_items))
        delete item;
    m_items.clear();
    // Slots are indexed by node id and padded with nulls, so dead slots stay null.
    m_items.resize(m_project.icos.size(), nullptr);
    applyLinkPen();
    for (int i = 0; i < m_project.icos.size(); ++i)
        if (m_project.icos.isLive(i))
            addNodeItem(i);
    // Links are added in a second pass, once every item exists, because placeLink needs both ends'
    // items. Otherwise a line to a higher-numbered child would be left unplaced.
    for (int i = 0; i < m_project.icos.size(); ++i) {
        const Tico *n = m_project.icos.at(i);
        if (!n || n->analysisState == StateDeleting)
            continue;
        for (int c : n->children)
            if (c != NoNode && m_project.icos.isLive(c))
                addLink(i, c);
    }
    emit overviewChanged();
}

void MapScene::redrawMap()
{
    // The counter rises on every call, even when nothing on the map differs.
    ++m_redrawCount;
    applyLinkPen();
    for (NodeItem *item : std::as_const(m_items)) {
        if (!item)
            continue;
        const Tico *n = m_project.node(item->id());
        item->syncSize();
        item->setPos(n->x, n->y);
    }
    // every link once, whatever tree it stands in: lines without a link go, missing ones come
    QHash<quint64, QGraphicsLineItem *> old;
    // After the swap m_links is empty and old holds every previous line. Each link that still
    // exists takes its line back out of old, so whatever is left in old at the end has no link and
    // is deleted.
    old.swap(m_links);
    for (int i = 0; i < m_project.icos.size(); ++i) {
        const Tico *n = m_project.icos.at(i);
        if (!n || n->analysisState == StateDeleting)
            continue;
        for (int c : n->children) {
            if (c == NoNode || !m_project.icos.isLive(c))
                continue;
            if (QGraphicsLineItem *line = old.take(linkKey(i, c))) {
                m_links.insert(linkKey(i, c), line);
                line->setPen(m_linkPen);
                // This also shows a line again that a drag had hidden.
                line->setVisible(true);
                placeLink(line, i, c);
            } else {
                // addLink inserts into the now-empty m_links, and its contains check keeps a child
                // listed twice from getting two lines.
                addLink(i, c);
            }
        }
    }
    for (QGraphicsLineItem *line : std::as_const(old))
        delete line;
    update();
    emit overviewChanged();
}

NodeItem *MapScene::nodeItem(int id) const
{
    // Ids out of range, such as -1, give null.
    return (id >= 0 && id < m_items.size()) ? m_items.at(id) : nullptr;
}

QGraphicsLineItem *MapScene::linkItem(int parent, int child) const
{
    // Unknown pairs give null, including a NoNode parent passed from updateLinksOf.
    return m_links.value(linkKey(parent, child), nullptr);
}

QPoint MapScene::itemCentre(const NodeItem *item) const
{
    const Tico *n = m_project.node(item->id());
    // Without a record, the anchor for icon size 4 is used.
    const QPoint a = NodeItem::linkAnchor(n ? n->iconSize : 4);
    return item->pos().toPoint() + a;
}

QPoint MapScene::nodeCentre(int id) const
{
    const Tico *n = m_project.node(id);
    if (!n)
        return {};
    // The centre comes from the node record, not from the item's position; an unknown id gives
    // (0,0).
    return QPoint(n->x, n->y) + NodeItem::linkAnchor(n->iconSize);
}

void MapScene::setMapSize(int width, int height)
{
    const QSize size(width, height);
    // An unchanged size emits nothing and leaves the scene rectangle alone.
    if (size == m_mapSize)
        return;
    m_mapSize = size;
    setSceneRect(0, 0, width, height);
    emit mapSizeChanged(size);
    emit overviewChanged();
}

void MapScene::setBackgroundPicture(const QImage &picture)
{
    m_background = picture;
    update();
    emit overviewChanged();
}

void MapScene::applyLinkPen()
{
    // The width is at least 1, so 0 or a negative setting draws 1 pixel. Flat caps end the stroke
    // exactly at the centres.
    m_linkPen = QPen(mapColor(m_project.settings.linkColor), qMax(1, m_project.settings.linkWidth),
                     Qt::SolidLine, Qt::FlatCap);
    for (QGraphicsLineItem *line : std::as_const(m_links))
        line->setPen(m_linkPen);
}

void MapScene::addNodeItem(int id)
{
    const Tico *n = m_project.node(id);
    if (!n)
        return;
    if (id >= m_items.size())
        m_items.resize(id + 1, nullptr);
    // A second call for the same id deletes the earlier item (deleting null is a no-op), so an id
    // never has two items.
    delete m_items[id];
    auto *item = new NodeItem(m_project, id);
    item->setPos(n->x, n->y);
    item->setZValue(1);
    item->setToolTip(nodeHint(*n));
    addItem(item);
    m_items[id] = item;
}

void MapScene::addLink(int parent, int child)
{
    if (m_links.contains(linkKey(parent, child)))
        return;
    auto *line = new LinkItem;
    line->setPen(m_linkPen);
    line->setZValue(0);
    // Lines take no mouse buttons, so they never take a press.
    line->setAcceptedMouseButtons(Qt::NoButton);
    placeLink(line, parent, child);
    addItem(line);
    m_links.insert(linkKey(parent, child), line);
}

void MapScene::removeLink(int parent, int child)
{
    // take removes the entry; for an unknown pair it returns null, and deleting null does nothing.
    delete m_links.take(linkKey(parent, child));
}

void MapScene::placeLink(QGraphicsLineItem *line, int parent, int child)
{
    const NodeItem *a = nodeItem(parent);
    const NodeItem *b = nodeItem(child);
    // If either end has no item, the line keeps its old geometry.
    if (!a || !b)
        return;
    line->setLine(QLineF(itemCentre(a), itemCentre(b)));
}

void MapScene::updateLinksOf(int id)
{
    const Tico *n = m_project.node(id);
    if (!n)
        return;
    for (int c : n->children)
        if (QGraphicsLineItem *line = linkItem(id, c))
            placeLink(line, id, c);
    // For a root node the parent is not a link key, so linkItem gives null and nothing is placed.
    if (QGraphicsLineItem *line = linkItem(n->parent, id))
        placeLink(line, n->parent, id);
}

void MapScene::setLinksHidden(const QList<int> &ids, bool hidden)
{
    for (int id : ids) {
        const Tico *n = m_project.node(id);
        if (!n)
            continue;
        for (int c : n->children)
            if (QGraphicsLineItem *line = linkItem(id, c))
                line->setVisible(!hidden);
        if (QGraphicsLineItem *line = linkItem(n->parent, id))
            line->setVisible(!hidden);
        // When the lines are shown again they are placed at the current centres, since they were
        // not moved while hidden.
        if (!hidden)
            updateLinksOf(id);
    }
}

void MapScene::onNodeMoved(int id)
{
    const Tico *n = m_project.node(id);
    if (NodeItem *item = nodeItem(id); item && n)
        item->setPos(n->x, n->y);
    updateLinksOf(id);
    emit overviewChanged();
}

void MapScene::onIconSizeChanged(int id)
{
    Tico *n = m_project.node(id);
    NodeItem *item = nodeItem(id);
    if (!n || !item)
        return;
    // the small label shows the address in size 2 and the name in size 3
    n->smallLabelVisible = n->iconSize == 2 || n->iconSize == 3;
    if (n->iconSize == 2)
        n->smallLabel = n->addressLabel;
    else if (n->iconSize == 3)
        n->smallLabel = n->nameLabel;
    item->syncSize();
    updateLinksOf(id);
    emit overviewChanged();
}

void MapScene::onNodeAboutToBeDeleted(int id)
{
    if (id >= 0 && id < m_items.size()) {
        // Only the item goes here; the slot becomes null so later lookups find nothing. Link lines
        // are not touched.
        delete m_items[id];
        m_items[id] = nullptr;
    }
}

void MapScene::scheduleSelectionRefresh()
{
    // Many selection changes within one pass of the event loop schedule a single refresh. The flag
    // is cleared when the refresh starts, so a change made during it schedules another.
    if (m_selectionRefreshPending)
        return;
    m_selectionRefreshPending = true;
    QTimer::singleShot(0, this, &MapScene::refreshSelectionLook);
}

void MapScene::refreshSelectionLook()
{
    m_selectionRefreshPending = false;
    for (NodeItem *item : std::as_const(m_items)) {
        if (!item)
            continue;
        const Tico *n = m_project.node(item->id());
        // Only items whose shown look differs from the record are repainted.
        if (n && n->selected != item->lookSelected())
            item->showSelectionLook(n->selected);
    }
    emit overviewChanged();
}

void MapScene::refreshStateDrawing(int id)
{
    if (NodeItem *item = nodeItem(id)) {
        // The tooltip is rebuilt because its text comes from the node's current record; no
        // overview signal is sent.
        if (const Tico *n = m_project.node(id))
            item->setToolTip(nodeHint(*n));
        item->update();
    }
}

void MapScene::setBand(const QRect &rect)
{
    // A default-constructed QRect is null and hides the band; any other rectangle shows it.
    m_band->setVisible(!rect.isNull());
    if (!rect.isNull())
        m_band->setRect(rect);
}

void MapScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    const QRectF map(0, 0, m_mapSize.width(), m_mapSize.height());
    const QRectF area = rect & map;
    // Everything exposed outside the map is grey; the part inside the map starts white.
    painter->fillRect(rect, QColor(0x80, 0x80, 0x80));
    painter->fillRect(area, Qt::white);
    if (!m_background.isNull() && !area.isEmpty()) {
        // At the same size, only the exposed part is copied 1:1. Otherwise the whole picture is
        // scaled onto the map on every paint.
        if (m_background.size() == m_mapSize) {
            painter->drawImage(area, m_background, area);
        } else {
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(map, m_background);
            painter->restore();
        }
    }
}

QImage MapScene::renderMap(const QRect &mapRect)
{
    // The image has no alpha and starts white. The source and target rectangles have the same
    // size, so the copy is 1:1: map rectangle (100,50,200,100) becomes a 200 x 100 image whose
    // (0,0) is map point (100,50).
    QImage image(mapRect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    render(&p, QRectF(image.rect()), QRectF(mapRect));
    return image;
}
