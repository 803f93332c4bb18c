#pragma once

#include <QGraphicsItem>
#include <QSize>

class Project;
struct Tico;

// One machine on the map: its panel laid out for the node's icon size (1..5),
// with icon, labels, LEDs, mini graph, port-scan indicator, warning overlay and,
// in sizes 2 and 3, the small label just below the panel. Everything is drawn
// from the node record when painted, so a repaint always shows the current state.
class NodeItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 1 };

    NodeItem(const Project &project, int id);

    int type() const override { return Type; }
    int id() const { return m_id; }

    // The panel of an icon size: 32 x 42 small, 76 x 62 medium, 76 x 95 large.
    static QSize panelSize(int iconSize);
    // The port-scan indicator (13 x 13) inside the panel of an icon size.
    static QRect scanIndicatorRect(int iconSize);
    // Where the node's links end, from the panel's top left corner (halves truncated).
    static QPoint linkAnchor(int iconSize) { const QSize s = panelSize(iconSize); return {s.width() / 2, s.height() / 2}; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Re-reads the size from the node (after a size change); the panel's place is left to the caller.
    void syncSize();
    // The selection band's preview: the medium panel's selected background without selecting.
    void setBandPreview(bool on);
    bool bandPreview() const { return m_bandPreview; }
    // The selection look the whole panel was last asked to show. Only the scene sets it, together
    // with a repaint of the whole panel: a paint may cover a part of the panel only, so it never
    // tells what the panel shows.
    bool lookSelected() const { return m_lookSelected; }
    void showSelectionLook(bool on);

    static void paintNode(QPainter *painter, const Tico &node, bool bandPreview);

private:
    const Project &m_project;
    int m_id;
    int m_size = 4;
    bool m_bandPreview = false;
    bool m_lookSelected = false;
};
