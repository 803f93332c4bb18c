#pragma once

#include <QGraphicsScene>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QVector>

class NodeItem;
class Project;
class QGraphicsLineItem;
class QGraphicsRectItem;

// The map: the background picture of backgroundWidth x backgroundHeight, one
// item per machine and exactly one line item per link, joining the centres of
// the two panels. It follows the project's signals, so every move, resize and
// size change moves the lines with the panels and leaves no trace.
class MapScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit MapScene(Project &project, QObject *parent = nullptr);
    ~MapScene() override;

    Project &project() const { return m_project; }

    // Drops every item and builds them again from the project (after a project is opened).
    void rebuild();
    // Full redraw: every machine and line again from the node records.
    void redrawMap();
    // How many full redraws ran (the tests tell a redraw from a command that does nothing).
    int redrawCount() const { return m_redrawCount; }

    NodeItem *nodeItem(int id) const;
    QGraphicsLineItem *linkItem(int parent, int child) const;
    int linkItemCount() const { return int(m_links.size()); }
    // The centre of a node's panel in map coordinates, for its current place and size.
    QPoint nodeCentre(int id) const;
    QPoint itemCentre(const NodeItem *item) const;

    // The map size (the background's) and the picture drawn on it; a null picture is plain white.
    void setMapSize(int width, int height);
    QSize mapSize() const { return m_mapSize; }
    void setBackgroundPicture(const QImage &picture);
    const QImage &backgroundPicture() const { return m_background; }

    // The link pen from the project's linkColor and linkWidth.
    void applyLinkPen();
    QPen linkPen() const { return m_linkPen; }

    // Lines touching these nodes are hidden while they are dragged and put back after.
    void setLinksHidden(const QList<int> &ids, bool hidden);
    void updateLinksOf(int id);

    // The selection band's rectangle (map coordinates); a null rectangle hides it.
    void setBand(const QRect &rect);

    // Repaints the machines whose selection changed (run after the project's selection moved).
    void refreshSelectionLook();
    // Repaints one machine (state, LEDs, graph, labels); never marks the project modified.
    void refreshStateDrawing(int id);

    // Renders a part of the map to an image (1:1), as it would be shown.
    QImage renderMap(const QRect &mapRect);

signals:
    // Anything the overview shows changed (machines, links, background).
    void overviewChanged();
    void mapSizeChanged(const QSize &size);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    int m_redrawCount = 0;
    void addNodeItem(int id);
    void addLink(int parent, int child);
    void removeLink(int parent, int child);
    void placeLink(QGraphicsLineItem *line, int parent, int child);
    void onNodeMoved(int id);
    void onIconSizeChanged(int id);
    void onNodeAboutToBeDeleted(int id);
    void scheduleSelectionRefresh();

    Project &m_project;
    QVector<NodeItem *> m_items;
    QHash<quint64, QGraphicsLineItem *> m_links;
    QImage m_background;
    QSize m_mapSize;
    QPen m_linkPen;
    QGraphicsRectItem *m_band = nullptr;
    bool m_selectionRefreshPending = false;
    qreal m_topZ = 1;
    friend class MapEditor;
};
