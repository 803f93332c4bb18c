#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QTimer>

class MapPrompts;
class MapScene;
class MapView;
class Project;
class QWidget;

// What the mouse does on the map: selection (click, Ctrl+click, band), dragging
// one machine or a group, the link, unlink and align picks, double click, and the
// operations that place machines (create, move, pull inside). Every editing
// operation marks the project modified.
class MapEditor : public QObject
{
    Q_OBJECT

public:
    enum class PickMode { None, Link, Unlink, AlignVertical, AlignHorizontal };

    MapEditor(Project &project, MapScene &scene, MapPrompts &prompts, QObject *parent = nullptr);

    void setView(MapView *view);
    MapView *view() const { return m_view; }
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    QWidget *dialogParent() const;
    MapPrompts &prompts() const { return m_prompts; }
    Project &project() const { return m_project; }
    MapScene &scene() const { return m_scene; }

    // Selection
    void selectNode(int id);
    void deselectNode(int id);
    void deselectAll();
    void selectOnly(int id);

    // Placing machines
    int createTypedNode(int type, int viewX, int viewY);
    void moveNodeTo(int id, int mapX, int mapY);
    bool nodesOutside(int width, int height) const;
    void pullNodesInside(int width, int height);

    // Pick modes: the next click on a machine completes them.
    void setPickMode(PickMode mode);
    PickMode pickMode() const { return m_pickMode; }

    QPoint createPoint() const { return m_createPoint; }
    int menuMachine() const { return m_menuMachine; }
    bool isDragging() const { return m_dragging; }
    bool isBanding() const { return m_banding; }

    // Mouse events of the view (map coordinates, view position for the background press).
    void nodePressed(int id, Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPointF &mapPos);
    void backgroundPressed(const QPoint &viewPos, Qt::MouseButton button, Qt::KeyboardModifiers mods,
                           const QPointF &mapPos);
    void mouseMoved(const QPointF &mapPos, Qt::KeyboardModifiers mods);
    void mouseReleased(int idUnderMouse, Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPointF &mapPos);
    void nodeDoubleClicked(int id);
    void contextMenuRequested(int id, const QPoint &globalPos);

    // A machine clicked away from the map (its list row). A pending link, unlink or
    // align pick is completed on it as a click on its icon completes it; without Ctrl,
    // after a link or unlink pick it is the only selected machine. The pick mode ends.
    // False when no pick was pending.
    bool completePickOn(int id, Qt::KeyboardModifiers mods);
    // A right press on a machine away from the map. In a pick mode it only cancels the
    // pick (false: no menu). Otherwise the machine becomes the menu machine, and the only
    // selected one unless it was selected already (true: the machine menu opens).
    bool menuPressOn(int id);

    // The machines a band between two corners takes, in index order.
    QList<int> bandNodes(const QPoint &a, const QPoint &b) const;

signals:
    // A double click on a machine: the properties of this node are wanted.
    void propertiesRequested(int node);
    void nodeMenuRequested(int node, const QPoint &globalPos);
    void backgroundMenuRequested(const QPoint &globalPos);
    void pickModeChanged(MapEditor::PickMode mode);

private:
    void startDrag(const QPointF &mapPos);
    void dragTo(const QPointF &mapPos);
    void endDrag();
    void completePick(int id);
    void showBand(const QPointF &mapPos, Qt::KeyboardModifiers mods);
    void finishBand(const QPointF &mapPos, Qt::KeyboardModifiers mods);
    // The machines a band to `corner` selects, with the Ctrl rule.
    QList<int> bandChoice(const QPoint &corner, Qt::KeyboardModifiers mods) const;
    void setPreview(const QList<int> &ids);
    void restoreCursor();

    Project &m_project;
    MapScene &m_scene;
    MapPrompts &m_prompts;
    MapView *m_view = nullptr;
    QWidget *m_dialogParent = nullptr;

    PickMode m_pickMode = PickMode::None;
    bool m_pickAtPress = false;
    int m_alignReference = -1;
    int m_menuMachine = -1;
    QPoint m_createPoint{30, 30};

    // press and drag
    int m_pressNode = -1;
    bool m_ctrlAtPress = false;
    QPoint m_pressPosition{1000000, 1000000};
    QPointF m_pressMouse;
    QList<int> m_pressSelection;
    QHash<int, QPointF> m_dragOrigins;
    bool m_dragging = false;
    bool m_doubleClick = false;

    // selection band
    bool m_banding = false;
    QPoint m_bandAnchor;
    QList<int> m_bandPressSelection;
    QSet<int> m_preview;
};
