#pragma once

#include "model/mapviewport.h"

#include <QGraphicsView>

class MapEditor;
class MapScene;

// The scrolling view of the map. It is the project's MapViewport (node creation
// reads its scroll positions) and hands every mouse event on the map to the editor.
class MapView : public QGraphicsView, public MapViewport
{
    Q_OBJECT

public:
    MapView(MapScene *scene, QWidget *parent = nullptr);

    void setEditor(MapEditor *editor) { m_editor = editor; }

    // MapViewport
    int mapWidth() const override;
    int mapHeight() const override;
    int viewWidth() const override;
    int scrollX() const override;
    int scrollY() const override;
    void scrollHorizontally(int delta) override;

    void setScroll(int x, int y);
    int viewHeight() const;
    // The node whose panel (or small label) is under a point of the viewport, -1 for the background.
    int nodeAt(const QPoint &viewPos) const;

signals:
    void scrolled();
    void resized();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    MapScene *m_scene;
    MapEditor *m_editor = nullptr;
};
