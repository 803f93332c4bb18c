#pragma once

#include <QtGlobal>

// What node creation needs to know of the map view: the map's size, the visible
// part's width and the scroll positions. The map view implements it; a node is
// created at a point of the visible part, and when the creation cascade runs
// into the map's edge it asks the view to scroll.
class MapViewport
{
public:
    virtual ~MapViewport() = default;
    virtual int mapWidth() const = 0;
    virtual int mapHeight() const = 0;
    virtual int viewWidth() const = 0;
    virtual int scrollX() const = 0;
    virtual int scrollY() const = 0;
    // Scrolls the view horizontally by delta pixels; scrollX() reads the position the view reached.
    virtual void scrollHorizontally(int delta) = 0;
};

// A viewport without a window: used before the map exists and by tests.
class FixedViewport : public MapViewport
{
public:
    FixedViewport(int mapWidth = 2000, int mapHeight = 1500, int viewWidth = 800)
        : m_mapWidth(mapWidth), m_mapHeight(mapHeight), m_viewWidth(viewWidth) {}
    int mapWidth() const override { return m_mapWidth; }
    int mapHeight() const override { return m_mapHeight; }
    int viewWidth() const override { return m_viewWidth; }
    int scrollX() const override { return m_scrollX; }
    int scrollY() const override { return m_scrollY; }
    void scrollHorizontally(int delta) override
    {
        m_scrollX = qBound(0, m_scrollX + delta, qMax(0, m_mapWidth - m_viewWidth));
    }
    void setMapSize(int w, int h) { m_mapWidth = w; m_mapHeight = h; }
    void setScroll(int x, int y) { m_scrollX = x; m_scrollY = y; }

private:
    int m_mapWidth;
    int m_mapHeight;
    int m_viewWidth;
    int m_scrollX = 0;
    int m_scrollY = 0;
};
