#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

class AnalysisEngine;
class BackgroundOptions;
class MapCommands;
class MapEditor;
class MapPrompts;
class MapScene;
class MapView;
class Overview;
class Project;
class QToolButton;

// The map area (Panel3): holds the scrolling view and lays it out for the map's
// size — filling the area when the map is larger both ways, docked at the top or
// the left with one scroll bar when it is larger one way, exactly the map's size
// without scroll bars otherwise.
class MapArea : public QWidget
{
    Q_OBJECT

public:
    explicit MapArea(MapView *view, QWidget *parent = nullptr);
    void layoutMapArea();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    MapView *m_view;
};

// The machine palette: twelve buttons, one per machine type, guarded by a 200 ms timer.
class MachinePalette : public QWidget
{
    Q_OBJECT

public:
    MachinePalette(MapEditor *editor, QWidget *parent = nullptr);
    QToolButton *button(int type) const;
    bool guardRunning() const { return m_guard.isActive(); }

private:
    void press(int type);

    MapEditor *m_editor;
    QTimer m_guard;   // Timer9
    QList<QToolButton *> m_buttons;   // by type - 1
};

// The map as the main window embeds it: palette, map area with the scene, and
// overview, plus the editor, the commands and the background options window.
class MapWidget : public QWidget
{
    Q_OBJECT

public:
    // prompts may be nullptr for the real dialogs; otherwise it must outlive the widget.
    MapWidget(Project &project, MapPrompts *prompts = nullptr, QWidget *parent = nullptr);
    ~MapWidget() override;

    Project &project() const { return m_project; }
    MapScene *scene() const { return m_scene; }
    MapView *view() const { return m_view; }
    MapArea *mapArea() const { return m_area; }
    Overview *overview() const { return m_overview; }
    MachinePalette *palette() const { return m_palette; }
    MapEditor *editor() const { return m_editor; }
    MapCommands *commands() const { return m_commands; }
    BackgroundOptions *backgroundOptions() const { return m_background; }
    MapPrompts &prompts() const { return *m_prompts; }

    // Redraws a machine after a ping result; the project is not marked modified.
    void refreshStateDrawing(int node);
    // Connects the engine: deletions recalculate its cycle interval.
    void attachEngine(AnalysisEngine *engine);
    // After a project was made (New): map size, background picture (loading mode) and every machine.
    // An opened project (Project::projectReplaced) is followed without it.
    void projectOpened();

signals:
    // A double click on a machine (or "Machine properties..." of its menu).
    void propertiesRequested(int node);

private:
    // Map size, background picture and scroll position of the project (the items are the scene's).
    void showProjectSettings();

    Project &m_project;
    std::unique_ptr<MapPrompts> m_ownPrompts;
    MapPrompts *m_prompts;
    MapScene *m_scene;
    MapView *m_view;
    MapArea *m_area;
    Overview *m_overview;
    MapEditor *m_editor;
    MachinePalette *m_palette;
    MapCommands *m_commands;
    BackgroundOptions *m_background;
};
