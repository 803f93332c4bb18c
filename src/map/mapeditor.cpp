/*
 * Turns mouse presses, moves and releases on the map into edits of the Project: selecting
 * machines, dragging the pressed selection, band (rubber-rectangle) selection, and finishing link,
 * unlink and align picks. A press (nodePressed or backgroundPressed) records state in members such
 * as m_pressNode, m_pressSelection, m_banding and m_pickMode. mouseMoved then routes to dragTo or
 * showBand, and mouseReleased or finishBand commits the result. While dragging, only the scene
 * items move; their positions reach the project in endDrag. Moves made through moveNodeTo keep
 * each panel, sized by NodeItem::panelSize, inside the map's right and bottom edges.
 */
#include "map/mapeditor.h"

#include "map/mappictures.h"
#include "map/mapprompts.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "map/nodeitem.h"
#include "model/project.h"
#include "model/topology.h"

#include <QScrollBar>

// The project, scene and prompts are held by reference, so they must outlive the editor.
MapEditor::MapEditor(Project &project, MapScene &scene, MapPrompts &prompts, QObject *parent)
    : QObject(parent), m_project(project), m_scene(scene), m_prompts(prompts)
{
}

void MapEditor::setView(MapView *view)
{
    m_view = view;
}

// Falls back to the view when no separate dialog parent was set; it is null if neither exists.
QWidget *MapEditor::dialogParent() const
{
    return m_dialogParent ? m_dialogParent : m_view;
}

void MapEditor::selectNode(int id)
{
    m_project.selectNode(id);
}

void MapEditor::deselectNode(int id)
{
    m_project.deselectNode(id);
}

void MapEditor::deselectAll()
{
    m_project.deselectAll();
}

// Clearing first leaves id as the only selected machine, whatever was selected before.
void MapEditor::selectOnly(int id)
{
    m_project.deselectAll();
    m_project.selectNode(id);
}

// Types outside 1..NodeTypeCount-1 become 1, so type 0 or NodeTypeCount both create a type-1
// machine. The id is returned even when the node lookup fails.
int MapEditor::createTypedNode(int type, int viewX, int viewY)
{
    const int id = m_project.createNode(viewX, viewY);
    if (Tico *n = m_project.node(id)) {
        n->nodeType = (type >= 1 && type < NodeTypeCount) ? type : 1;
        emit m_project.nodeChanged(id);
    }
    return id;
}

// Only the right and bottom edges are enforced; negative coordinates pass through. Example: map
// width 800, panel width 100, mapX 750 is stored as 700.
void MapEditor::moveNodeTo(int id, int mapX, int mapY)
{
    const Tico *n = m_project.node(id);
    if (!n)
        return;
    const QSize panel = NodeItem::panelSize(n->iconSize);
    const QSize map = m_scene.mapSize();
    // the whole panel stays inside the map's right and bottom edges
    if (mapX + panel.width() > map.width())
        mapX = map.width() - panel.width();
    if (mapY + panel.height() > map.height())
        mapY = map.height() - panel.height();
    m_project.moveNode(id, mapX, mapY);
    m_project.setModified(true);
}

// Returns true at the first live machine whose panel would cross the right or bottom edge of a
// width×height map; dead slots in icos are skipped.
bool MapEditor::nodesOutside(int width, int height) const
{
    for (int i = 0; i < m_project.icos.size(); ++i) {
        if (!m_project.icos.isLive(i))
            continue;
        const Tico *n = m_project.node(i);
        const QSize panel = NodeItem::panelSize(n->iconSize);
        if (n->x > width - panel.width() || n->y > height - panel.height())
            return true;
    }
    return false;
}

// Scrolls the view to the origin, then moves each overflowing live machine back inside
// width×height. Each axis is moved separately through moveNodeTo, which also clamps to the scene's
// current map size. The project is marked modified even when nothing moved.
void MapEditor::pullNodesInside(int width, int height)
{
    if (m_view)
        m_view->setScroll(0, 0);
    for (int i = 0; i < m_project.icos.size(); ++i) {
        if (!m_project.icos.isLive(i))
            continue;
        const Tico *n = m_project.node(i);
        const QSize panel = NodeItem::panelSize(n->iconSize);
        if (n->x > width - panel.width())
            moveNodeTo(i, width - panel.width(), n->y);
        if (n->y > height - panel.height())
            moveNodeTo(i, n->x, height - panel.height());
    }
    m_project.setModified(true);
}

// Any pick mode shows the pick cursor on the viewport. The signal is emitted even when the mode is
// unchanged.
void MapEditor::setPickMode(PickMode mode)
{
    m_pickMode = mode;
    if (m_view) {
        if (mode == PickMode::None)
            m_view->viewport()->unsetCursor();
        else
            m_view->viewport()->setCursor(MapPictures::pickCursor());
    }
    emit pickModeChanged(mode);
}

void MapEditor::restoreCursor()
{
    if (m_view)
        m_view->viewport()->unsetCursor();
}

// In an align pick, the press only records the reference machine; alignment happens on release. A
// non-left press records the menu machine and keeps an existing selection that contains it, so the
// menu acts on all selected machines.
void MapEditor::nodePressed(int id, Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPointF &mapPos)
{
    const Tico *n = m_project.node(id);
    if (!n)
        return;
    m_pressNode = id;
    m_pickAtPress = m_pickMode != PickMode::None;
    if (m_pickMode == PickMode::AlignVertical || m_pickMode == PickMode::AlignHorizontal) {
        m_alignReference = id;
        return;
    }
    if (button != Qt::LeftButton) {
        m_menuMachine = id;
        if (!n->selected)
            selectOnly(id);
        return;
    }
    // The press position lets mouseReleased tell a click from a drag.
    m_pressPosition = QPoint(n->x, n->y);
    m_pressMouse = mapPos;
    if (NodeItem *item = m_scene.nodeItem(id))
        item->setZValue(++m_scene.m_topZ);
    m_ctrlAtPress = mods.testFlag(Qt::ControlModifier);
    // Without Ctrl, the selection at press time is kept. In a pick mode the early return below
    // leaves it unchanged.
    if (!m_ctrlAtPress)
        m_pressSelection = m_project.selection;
    if (m_pickMode != PickMode::None)
        return;
    if (!n->selected) {
        if (m_ctrlAtPress)
            selectNode(id);
        else
            selectOnly(id);
    } else if (m_ctrlAtPress) {
        deselectNode(id);
    }
    // Taken again after the toggle so the drag moves the selection as it now stands.
    m_pressSelection = m_project.selection;
    if (m_ctrlAtPress)
        return;   // Ctrl+click only toggles membership; it never starts a drag
    startDrag(mapPos);
}

// Stores each pressed-selection machine's grab point and origin in its Tico, and its item position
// in m_dragOrigins, which dragTo and endDrag rely on. Links of the moving machines stay hidden
// until endDrag.
void MapEditor::startDrag(const QPointF &mapPos)
{
    m_dragging = true;
    m_dragOrigins.clear();
    for (int id : std::as_const(m_pressSelection)) {
        Tico *n = m_project.node(id);
        NodeItem *item = m_scene.nodeItem(id);
        if (!n || !item)
            continue;
        n->dragGrabX = int(mapPos.x());
        n->dragGrabY = int(mapPos.y());
        n->dragOriginX = n->x;
        n->dragOriginY = n->y;
        m_dragOrigins.insert(id, item->pos());
        item->setZValue(++m_scene.m_topZ);
    }
    m_scene.setLinksHidden(m_pressSelection, true);
}

// dx and dy are the mouse travel since the press minus what the pressed panel already moved.
// Example: mouse pressed at (100,100), now at (140,105), panel already moved (30,0): dx=10, dy=5.
// If any item would leave the map on an axis, the whole group holds on that axis, so the machines
// keep their spacing.
void MapEditor::dragTo(const QPointF &mapPos)
{
    const NodeItem *pressed = m_scene.nodeItem(m_pressNode);
    if (!pressed || !m_dragOrigins.contains(m_pressNode))
        return;
    // the movement not yet followed: where the mouse is from its grab, less where the pressed panel went
    const QPointF followed = pressed->pos() - m_dragOrigins.value(m_pressNode);
    const QPointF want = mapPos - m_pressMouse;
    const int dx = int(want.x() - followed.x());
    const int dy = int(want.y() - followed.y());
    const QSize map = m_scene.mapSize();
    bool moveX = dx != 0, moveY = dy != 0;
    // The loop stops early once both axes are blocked.
    for (auto it = m_dragOrigins.cbegin(); it != m_dragOrigins.cend() && (moveX || moveY); ++it) {
        const NodeItem *item = m_scene.nodeItem(it.key());
        if (!item)
            continue;
        const QSize panel = NodeItem::panelSize(m_project.node(it.key())->iconSize);
        const qreal nx = item->x() + dx, ny = item->y() + dy;
        if (nx < 0 || nx + panel.width() > map.width())
            moveX = false;
        if (ny < 0 || ny + panel.height() > map.height())
            moveY = false;
    }
    if (!moveX && !moveY)
        return;
    const QPointF step(moveX ? dx : 0, moveY ? dy : 0);
    for (auto it = m_dragOrigins.cbegin(); it != m_dragOrigins.cend(); ++it)
        if (NodeItem *item = m_scene.nodeItem(it.key()))
            item->setPos(item->pos() + step);
}

// Item positions are truncated to int and written to the project; the links hidden by startDrag
// are shown again.
void MapEditor::endDrag()
{
    m_project.setModified(true);
    m_dragging = false;
    for (int id : std::as_const(m_pressSelection)) {
        const NodeItem *item = m_scene.nodeItem(id);
        if (item && m_project.node(id))
            m_project.moveNode(id, int(item->x()), int(item->y()));
    }
    m_scene.setLinksHidden(m_pressSelection, false);
    m_dragOrigins.clear();
}

// Builds a Topology over the project for each pick and shows one message per refusal it returns.
void MapEditor::completePick(int id)
{
    Topology topology(m_project);
    Refusals refusals;
    switch (m_pickMode) {
    case PickMode::Link:
        refusals = topology.linkSelectionTo(id);
        break;
    case PickMode::Unlink:
        refusals = topology.unlinkSelectionFrom(id);
        break;
    // Vertical copies the reference machine's x to every selected machine, forming a column;
    // horizontal copies its y. Each move is clamped by moveNodeTo.
    case PickMode::AlignVertical:
    case PickMode::AlignHorizontal: {
        const bool vertical = m_pickMode == PickMode::AlignVertical;
        const Tico *ref = m_project.node(m_alignReference);
        if (m_project.selection.isEmpty()) {
            m_prompts.message(dialogParent(), vertical
                ? QStringLiteral("Error: Cannot align vertically. There are no selected machines.")
                : QStringLiteral("Error: Cannot align horizontally. There are no selected machines."));
        } else if (m_project.icos.size() < 2) {
            m_prompts.message(dialogParent(), vertical
                ? QStringLiteral("Error: Cannot align vertically. you must select at least two machines.")
                : QStringLiteral("Error: Cannot align horizontally. you must select at least two machines."));
        } else if (ref) {
            const int rx = ref->x, ry = ref->y;
            const QList<int> selected = m_project.selection;
            for (int s : selected)
                if (const Tico *n = m_project.node(s))
                    moveNodeTo(s, vertical ? rx : n->x, vertical ? n->y : ry);
        }
        break;
    }
    case PickMode::None:
        break;
    }
    for (Refusal r : std::as_const(refusals))
        m_prompts.message(dialogParent(), refusalText(r));
}

// A release during a band is consumed here. m_pressNode is reset so a later release without a
// press does nothing. A non-left release cancels any pick.
void MapEditor::mouseReleased(int idUnderMouse, Qt::MouseButton button, Qt::KeyboardModifiers mods,
                              const QPointF &mapPos)
{
    if (m_banding) {
        if (button == Qt::LeftButton)
            finishBand(mapPos, mods);
        return;
    }
    const int id = m_pressNode;
    m_pressNode = -1;
    if (id < 0 || !m_project.node(id))
        return;
    if (button != Qt::LeftButton) {
        setPickMode(PickMode::None);
        return;
    }
    // a click (press and release on the same machine) completes a pick first
    if (m_pickMode != PickMode::None && idUnderMouse == id)
        completePick(id);
    const bool align = m_pickMode == PickMode::AlignVertical || m_pickMode == PickMode::AlignHorizontal;
    if (!align) {
        if (!m_ctrlAtPress && m_pickMode == PickMode::None && m_dragging)
            endDrag();
        const Tico *n = m_project.node(id);
        // An unmoved, Ctrl-free click narrows the selection to the clicked machine. The press
        // position is then set to a far point so a later release cannot match it again.
        if (n && QPoint(n->x, n->y) == m_pressPosition && !m_ctrlAtPress) {
            selectOnly(id);
            m_pressPosition = QPoint(1000000, 1000000);
        }
        // The flag set by nodeDoubleClicked is consumed on the next release and opens properties
        // for the first selected machine.
        if (m_doubleClick && !m_project.selection.isEmpty()) {
            m_doubleClick = false;
            emit propertiesRequested(m_project.selection.first());
        }
        // moves and selection changes reach the overview through the project's signals
    }
    if (m_pickMode != PickMode::None)
        setPickMode(PickMode::None);
    m_dragging = false;
}

void MapEditor::nodeDoubleClicked(int)
{
    m_doubleClick = true;
}

void MapEditor::mouseMoved(const QPointF &mapPos, Qt::KeyboardModifiers mods)
{
    if (m_banding)
        showBand(mapPos, mods);
    else if (m_dragging)
        dragTo(mapPos);
}

// While the project is loading, no band starts; Ctrl keeps the current selection so the band adds
// to it.
void MapEditor::backgroundPressed(const QPoint &viewPos, Qt::MouseButton button, Qt::KeyboardModifiers mods,
                                  const QPointF &mapPos)
{
    m_createPoint = viewPos;
    m_pressNode = -1;
    m_pickAtPress = false;
    if (button == Qt::LeftButton && !m_project.isLoading()) {
        if (!mods.testFlag(Qt::ControlModifier))
            deselectAll();
        m_banding = true;
        m_bandAnchor = mapPos.toPoint();
        m_bandPressSelection = m_project.selection;
        setPreview({});
    }
    restoreCursor();
}

// A machine counts if any of its four panel corners lies in the band, edges included. A band drawn
// wholly inside one panel touches no corner and chooses nothing.
QList<int> MapEditor::bandNodes(const QPoint &a, const QPoint &b) const
{
    const int l = qMin(a.x(), b.x()), r = qMax(a.x(), b.x());
    const int t = qMin(a.y(), b.y()), btm = qMax(a.y(), b.y());
    auto inside = [&](int x, int y) { return x >= l && x <= r && y >= t && y <= btm; };
    QList<int> out;
    for (int i = 0; i < m_project.icos.size(); ++i) {
        if (!m_project.icos.isLive(i))
            continue;
        const Tico *n = m_project.node(i);
        const QSize s = NodeItem::panelSize(n->iconSize);
        const int x2 = n->x + s.width(), y2 = n->y + s.height();
        if (inside(n->x, n->y) || inside(x2, n->y) || inside(n->x, y2) || inside(x2, y2))
            out.append(i);
    }
    return out;
}

// Compares the new set with m_preview so only the changed items get setBandPreview calls.
void MapEditor::setPreview(const QList<int> &ids)
{
    // only the machines that enter or leave the band are repainted
    const QSet<int> wanted(ids.cbegin(), ids.cend());
    for (int id : std::as_const(m_preview))
        if (!wanted.contains(id))
            if (NodeItem *item = m_scene.nodeItem(id))
                item->setBandPreview(false);
    for (int id : wanted)
        if (!m_preview.contains(id))
            if (NodeItem *item = m_scene.nodeItem(id))
                item->setBandPreview(true);
    m_preview = wanted;
}

// The kept selection comes first, then band machines in table order.
QList<int> MapEditor::bandChoice(const QPoint &corner, Qt::KeyboardModifiers mods) const
{
    // Ctrl keeps what was selected when the band began and adds without duplicates.
    QList<int> chosen;
    if (mods.testFlag(Qt::ControlModifier))
        chosen = m_bandPressSelection;
    QSet<int> taken(chosen.cbegin(), chosen.cend());
    for (int id : bandNodes(m_bandAnchor, corner))
        if (!taken.contains(id)) {
            taken.insert(id);
            chosen.append(id);
        }
    return chosen;
}

void MapEditor::showBand(const QPointF &mapPos, Qt::KeyboardModifiers mods)
{
    const QPoint corner = mapPos.toPoint();
    m_scene.setBand(QRect(m_bandAnchor, corner).normalized());
    setPreview(bandChoice(corner, mods));
}

// The band's choice replaces the whole selection; its outline and preview highlighting are
// cleared.
void MapEditor::finishBand(const QPointF &mapPos, Qt::KeyboardModifiers mods)
{
    const QPoint corner = mapPos.toPoint();
    const QList<int> chosen = bandChoice(corner, mods);
    m_banding = false;
    m_scene.setBand(QRect());
    setPreview({});
    m_project.deselectAll();
    for (int id : std::as_const(chosen))
        m_project.selectNode(id);
    restoreCursor();
}

// Returns true when the press finished a pick. In an align pick, the clicked machine becomes the
// reference. In a link or unlink pick without Ctrl, it becomes the only selection afterwards.
bool MapEditor::completePickOn(int id, Qt::KeyboardModifiers mods)
{
    if (m_pickMode == PickMode::None || !m_project.node(id))
        return false;
    const bool align = m_pickMode == PickMode::AlignVertical || m_pickMode == PickMode::AlignHorizontal;
    if (align)
        m_alignReference = id;
    completePick(id);
    if (!align && !mods.testFlag(Qt::ControlModifier))
        selectOnly(id);
    setPickMode(PickMode::None);
    return true;
}

// In a pick mode the press only cancels the pick and returns false, so no menu machine is
// recorded.
bool MapEditor::menuPressOn(int id)
{
    const Tico *n = m_project.node(id);
    if (!n)
        return false;
    if (m_pickMode != PickMode::None) {
        setPickMode(PickMode::None);
        return false;
    }
    m_menuMachine = id;
    if (!n->selected)
        selectOnly(id);
    return true;
}

void MapEditor::contextMenuRequested(int id, const QPoint &globalPos)
{
    // a right click that ended a pick mode only cancels it
    if (m_pickAtPress) {
        m_pickAtPress = false;
        return;
    }
    if (id >= 0 && m_project.node(id))
        emit nodeMenuRequested(id, globalPos);
    else
        emit backgroundMenuRequested(globalPos);
}
