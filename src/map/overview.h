#pragma once

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

class MapScene;
class MapView;

// The overview: the whole map reduced (background, links 5 pixels wide, icons
// at 32 x 32) with the viewport frame marking the visible part. A press moves
// the frame there and scrolls the map; the frame can be dragged.
class Overview : public QWidget
{
    Q_OBJECT

public:
    Overview(MapScene *scene, MapView *view, QWidget *parent = nullptr);

    // The overview image's size: 140 x 105 until the background changes, then the preview's.
    // The picture is rebuilt for it on the next event-loop turn (or by rebuildOverview()).
    void setImageSize(const QSize &size);
    QSize imageSize() const { return m_size; }

    // The viewport frame in overview pixels; empty and hidden while the whole map is visible.
    QRect frameRect() const;
    bool frameVisible() const;

    // Rebuilds the reduced picture now (it is otherwise rebuilt once per event-loop turn after
    // changes); a rebuild already waiting for the event loop is dropped.
    void rebuildOverview();
    const QImage &picture() const { return m_picture; }
    // How many times the picture has been built.
    int rebuildCount() const { return m_rebuilds; }

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void scheduleRebuild();
    // The background picture reduced to the overview's size, made again only when the
    // picture or the size changed (smoothing a 9999 x 9999 plan costs far more than the rest).
    const QImage &scaledBackground();
    // Scrolls the map so that the frame's left top corner lands at (left, top) of the overview.
    void scrollToFrame(qreal left, qreal top);
    void centreOn(const QPoint &pos);

    MapScene *m_scene;
    MapView *m_view;
    QSize m_size{140, 105};
    QImage m_picture;
    QImage m_scaledBackground;
    qint64 m_scaledKey = 0;     // cacheKey() of the picture it was made from
    QTimer m_rebuildTimer;      // one rebuild per event-loop turn
    bool m_framePressed = false;
    int m_rebuilds = 0;
    QPointF m_grab;         // press point inside the frame
    QPointF m_dragFrame;    // the frame's left top while dragged
};
