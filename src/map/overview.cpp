/*
 * A thumbnail of the whole map, with a frame marking the part the view shows. The scene's
 * overviewChanged schedules a rebuild through a zero-interval single-shot timer, so several
 * changes in one event-loop pass produce one picture. The picture holds the scaled background, the
 * links and the icons. The frame is computed from the view's scroll position at each paint, so
 * scrolling or resizing only repaints. Pressing inside the frame drags it, pressing outside
 * centres it on the point, and both scroll the view through setScroll.
 */
#include "map/overview.h"

#include "map/mappictures.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "map/nodeitem.h"
#include "model/project.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

Overview::Overview(MapScene *scene, MapView *view, QWidget *parent)
    : QWidget(parent), m_scene(scene), m_view(view)
{
    setFixedSize(m_size);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_rebuildTimer.setSingleShot(true);
    m_rebuildTimer.setInterval(0);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &Overview::rebuildOverview);
    connect(scene, &MapScene::overviewChanged, this, &Overview::scheduleRebuild);
    connect(view, &MapView::scrolled, this, qOverload<>(&QWidget::update));
    connect(view, &MapView::resized, this, qOverload<>(&QWidget::update));
    // The first picture is built at once rather than waiting for the event loop.
    rebuildOverview();
}

void Overview::setImageSize(const QSize &size)
{
    // An unchanged or empty size is ignored.
    if (size == m_size || size.isEmpty())
        return;
    m_size = size;
    setFixedSize(size);
    scheduleRebuild();
}

void Overview::scheduleRebuild()
{
    // A rebuild that is already pending will pick up this change too, so the timer is not
    // restarted.
    if (!m_rebuildTimer.isActive())
        m_rebuildTimer.start();
}

void Overview::rebuildOverview()
{
    // Stopping the timer lets a direct call cancel a pending rebuild, so the same state is not
    // drawn twice.
    m_rebuildTimer.stop();
    ++m_rebuilds;
    const QSize map = m_scene->mapSize();
    QImage image(m_size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // An empty map would make the scale divide by zero, so the picture is left plain white.
    if (map.isEmpty()) {
        m_picture = image;
        update();
        return;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: a 1600 x 1200 map on a 160 x 120 overview gives sx = sy = 0.1, so a node at 800,
    // 600 lands at 80, 60.
    const qreal sx = qreal(m_size.width()) / map.width();
    const qreal sy = qreal(m_size.height()) / map.height();
    // The background is drawn before scaling because it is already the overview's size.
    if (const QImage &background = scaledBackground(); !background.isNull())
        p.drawImage(QPoint(0, 0), background);
    p.scale(sx, sy);
    const Project &project = m_scene->project();
    QPen pen = m_scene->linkPen();
    // The pen is 5 map pixels wide and is scaled with everything else: at 0.1 it becomes half a
    // pixel, antialiased.
    pen.setWidthF(5);
    p.setPen(pen);
    // Links are drawn before the icons, so the icons cover the link ends. Empty slots and nodes
    // being deleted are skipped, and a link is drawn only to a live child.
    for (int i = 0; i < project.icos.size(); ++i) {
        const Tico *n = project.icos.at(i);
        if (!n || n->analysisState == StateDeleting)
            continue;
        const QPoint from = m_scene->nodeCentre(i);
        for (int c : n->children)
            if (c != NoNode && project.icos.isLive(c))
                p.drawLine(from, m_scene->nodeCentre(c));
    }
    for (int i = 0; i < project.icos.size(); ++i) {
        const Tico *n = project.icos.at(i);
        if (!n || n->analysisState == StateDeleting)
            continue;
        // Icons are 32 x 32 in map coordinates at the node's position and shrink with the scale.
        p.drawPixmap(QRect(n->x, n->y, 32, 32), MapPictures::icon(n->nodeType, 32, n->selected));
    }
    p.end();
    m_picture = image;
    update();
}

const QImage &Overview::scaledBackground()
{
    const QImage &picture = m_scene->backgroundPicture();
    if (picture.isNull()) {
        m_scaledBackground = QImage();
        m_scaledKey = 0;
    } else if (picture.cacheKey() != m_scaledKey || m_scaledBackground.size() != m_size) {
        m_scaledBackground = picture.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledKey = picture.cacheKey();
    }
    return m_scaledBackground;
}

bool Overview::frameVisible() const
{
    const QSize map = m_scene->mapSize();
    // The frame appears only when the view misses part of the map in at least one direction.
    return map.width() > m_view->viewWidth() || map.height() > m_view->viewHeight();
}

QRect Overview::frameRect() const
{
    if (!frameVisible())
        return QRect();
    // exact proportions, computed in floating point and truncated
    const QSize map = m_scene->mapSize();
    // Example: a map 1600 wide, a view 800 wide and an overview 160 wide give a frame 160 * 800 /
    // 1600 = 80 wide. A scroll of 400 puts it at x = 40.
    const qreal w = qreal(m_size.width()) * qMin(m_view->viewWidth(), map.width()) / map.width();
    const qreal h = qreal(m_size.height()) * qMin(m_view->viewHeight(), map.height()) / map.height();
    const qreal x = qreal(m_size.width()) * m_view->scrollX() / map.width();
    const qreal y = qreal(m_size.height()) * m_view->scrollY() / map.height();
    // During a drag the frame stays at the dragged position rather than the one derived from the
    // scroll, so it follows the mouse exactly.
    if (m_framePressed)
        return QRect(int(m_dragFrame.x()), int(m_dragFrame.y()), int(w), int(h));
    return QRect(int(x), int(y), int(w), int(h));
}

void Overview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // After a resize the old picture no longer covers the widget, so the widget is filled white
    // under it.
    if (m_picture.size() != size())
        p.fillRect(rect(), Qt::white);   // resized, the new picture is on its way
    p.drawImage(0, 0, m_picture);
    const QRect frame = frameRect();
    if (frame.isEmpty())
        return;
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2));
    p.setBrush(QColor(0xD0, 0x20, 0x20, 28));
    // A 2-pixel pen on a rectangle inset by 1 keeps the whole line inside the frame.
    p.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
}

void Overview::scrollToFrame(qreal left, qreal top)
{
    const QSize map = m_scene->mapSize();
    const QRect frame = frameRect();
    QScrollBar *h = m_view->horizontalScrollBar();
    QScrollBar *v = m_view->verticalScrollBar();
    // the frame's right edge on the overview's edge scrolls the map fully
    const int x = left + frame.width() >= m_size.width() ? h->maximum() : int(left * map.width() / m_size.width());
    const int y = top + frame.height() >= m_size.height() ? v->maximum() : int(top * map.height() / m_size.height());
    m_view->setScroll(x, y);
}

void Overview::centreOn(const QPoint &pos)
{
    // The clamping and scrolling are done twice, each pass reading the frame again after the
    // previous scroll.
    for (int pass = 0; pass < 2; ++pass) {
        const QRect frame = frameRect();
        // Integer halves: a frame 80 wide centred on x = 30 gives left -10, which the clamp raises
        // to 0.
        qreal left = pos.x() - frame.width() / 2;
        qreal top = pos.y() - frame.height() / 2;
        left = qMax<qreal>(0, left);
        top = qMax<qreal>(0, top);
        if (left + frame.width() > m_size.width())
            left = m_size.width() - frame.width();
        if (top + frame.height() > m_size.height())
            top = m_size.height() - frame.height();
        scrollToFrame(left, top);
    }
    update();
}

void Overview::mousePressEvent(QMouseEvent *event)
{
    // Only the left button acts, and only while a frame is shown.
    if (event->button() != Qt::LeftButton || !frameVisible())
        return;
    const QPoint pos = event->position().toPoint();
    const QRect frame = frameRect();
    if (frame.contains(pos)) {
        m_framePressed = true;
        m_dragFrame = frame.topLeft();
        // The offset of the grab inside the frame keeps the same point of the frame under the
        // cursor while dragging.
        m_grab = event->position() - QPointF(frame.topLeft());
        return;
    }
    centreOn(pos);
}

void Overview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_framePressed)
        return;
    const QRect frame = frameRect();
    QPointF left = event->position() - m_grab;
    // The bounds keep the whole frame inside the overview.
    left.setX(qBound<qreal>(0, left.x(), m_size.width() - frame.width()));
    left.setY(qBound<qreal>(0, left.y(), m_size.height() - frame.height()));
    m_dragFrame = left;
    scrollToFrame(left.x(), left.y());
    update();
}

void Overview::mouseReleaseEvent(QMouseEvent *)
{
    // Releasing ends the drag, and frameRect goes back to the position derived from the scroll.
    m_framePressed = false;
    update();
}
