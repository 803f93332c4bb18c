/*
 * A graphics view that passes mouse input to a MapEditor instead of QGraphicsView's own item
 * handling. Each press, move, release, double click and context menu is resolved to the top
 * machine under the cursor and passed on with map coordinates. It also exposes the map size,
 * viewport size and scroll position, and signals resizes and scrolls. Without an editor, presses
 * only take focus.
 */
#include "map/mapview.h"

#include "map/mapeditor.h"
#include "map/mapscene.h"
#include "map/nodeitem.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

MapView::MapView(MapScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent), m_scene(scene)
{
    // The map is pinned to the top-left corner when it is smaller than the viewport.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setDragMode(QGraphicsView::NoDrag);
    setFrameShape(QFrame::NoFrame);
    // With tracking off, mouseMoveEvent arrives only while a button is held, so the editor sees
    // moves only during drags and bands.
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
}

int MapView::mapWidth() const
{
    return m_scene->mapSize().width();
}

int MapView::mapHeight() const
{
    return m_scene->mapSize().height();
}

int MapView::viewWidth() const
{
    return viewport()->width();
}

int MapView::viewHeight() const
{
    return viewport()->height();
}

int MapView::scrollX() const
{
    return horizontalScrollBar()->value();
}

int MapView::scrollY() const
{
    return verticalScrollBar()->value();
}

void MapView::scrollHorizontally(int delta)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta);
}

void MapView::setScroll(int x, int y)
{
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

int MapView::nodeAt(const QPoint &viewPos) const
{
    // items() lists the topmost item first, so the first NodeItem is the machine drawn on top;
    // lines and the band are skipped. Returns -1 when no machine is hit.
    const QList<QGraphicsItem *> hits = items(viewPos);
    for (QGraphicsItem *item : hits)
        if (item->type() == NodeItem::Type)
            return static_cast<NodeItem *>(item)->id();
    return -1;
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    // A press gives the map keyboard focus.
    setFocus(Qt::MouseFocusReason);
    if (!m_editor)
        return;
    const QPoint pos = event->position().toPoint();
    const int id = nodeAt(pos);
    if (id >= 0)
        m_editor->nodePressed(id, event->button(), event->modifiers(), mapToScene(pos));
    else
        m_editor->backgroundPressed(pos, event->button(), event->modifiers(), mapToScene(pos));
    // The base class is never called, so scene items never receive presses; the editor handles
    // them all.
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_editor)
        m_editor->mouseMoved(mapToScene(event->position().toPoint()), event->modifiers());
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (m_editor) {
        const QPoint pos = event->position().toPoint();
        // The machine under the release point is passed, which may differ from the one pressed.
        m_editor->mouseReleased(nodeAt(pos), event->button(), event->modifiers(), mapToScene(pos));
    }
    event->accept();
}

void MapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_editor)
        return;
    const QPoint pos = event->position().toPoint();
    const int id = nodeAt(pos);
    // Only a left double click on a machine asks for its properties; a press with any button
    // follows.
    if (id >= 0 && event->button() == Qt::LeftButton)
        m_editor->nodeDoubleClicked(id);
    // the second press of a double click is a press like the first
    mousePressEvent(event);
}

void MapView::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click on the background passes -1.
    if (m_editor)
        m_editor->contextMenuRequested(nodeAt(event->pos()), event->globalPos());
    event->accept();
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    emit resized();
}

void MapView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // The signal comes after the base class has scrolled, so listeners read the new scroll values.
    emit scrolled();
}
