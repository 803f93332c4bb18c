#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include "engine/analysisengine.h"
class MapWidget;
class QAction;
class QMenu;
class QWidget;

// The map's command surface for the main window: every command as a QAction
// with its exact text, the "New", "Insert (before)..." and icon-size sub-menus,
// and the machine and background context menus. The main window adds the
// actions to its menus and tool bars; entries of the context menus that belong
// to other windows are given as disabled actions for the main window to connect.
class MapCommands : public QObject
{
    Q_OBJECT

public:
    enum Id {
        // Machine menu and its tool buttons
        LinkTo,              // "Link to..." (main menu: refuses an empty selection)
        LinkToTool,          // "Link to..." (tool button and machine menu: no check)
        Unlink,              // "Unlink..."
        UnlinkTool,          // "Unlink..." (tool button and machine menu)
        UnlinkAll,           // "Unlink all"
        MoveTo,              // "Move to... (xy)"
        MoveToMenu,          // "Move to... (X,Y)" (machine menu)
        Delete,              // "Delete"
        DeleteTool,          // "Delete machine"
        DeleteMenu,          // "Delete selected machines" (machine menu)
        SelectAll,           // "Select all machines"
        SelectAllTool,       // "Select all project machines"
        Select,              // "Select" (machine menu, the menu machine)
        Deselect,            // "Deselect"
        AlignHorizontal,     // "Align machines horizontally" (tool button)
        AlignVertical,       // "Align machines vertically"
        AlignHorizontalMenu, // "Alinear horizontalmente con..."
        AlignVerticalMenu,   // "Alinear verticalmente con..."
        MachineProperties,   // "Machine properties..." (machine menu: the menu machine)
        // Branch menu
        SelectBranch,        // "Select all branch machines"
        SelectTree,          // "Select all tree machines" (tool button)
        DeleteBranchLinks,   // "Delete all branch links"
        DeleteBranchLinksTool, // "Unlink all branch machines"
        DeleteBranchLinksMenu, // "Delete all connections branch" (machine menu: asks first)
        DeleteBranch,        // "Delete all branch machines"
        DeleteBranchMenu,    // "Delete branch" (machine menu)
        // Background
        OpenBackground,      // "Open an image for background"
        OpenBackgroundTool,  // "Open an image for background..."
        ModifyBackground,    // "Modify..."
        LoadModifyBackground,// "Load/Modify background..." (background menu)
        ClearBackground,     // "Clear background image"
        RedrawAll,           // "Redraw all" (tool button)
        RefreshBackground,   // "Refresh background" (background menu)
        // Entries of the context menus served by other windows: disabled until the main window connects them
        DoNotAnalyze, ContinueAnalyzing, PingNow, ScanPorts, HttpBrowser, MultipleProperties,
        ProjectProperties, AnalysisConfiguration, VisualOptions,
    };

    explicit MapCommands(MapWidget *map);

    QAction *action(Id id) const { return m_actions.value(id); }
    // "New" ▸ twelve types, "Insert (before)..." ▸ twelve types (main-menu texts).
    QMenu *newMenu() const { return m_newMenu; }
    QMenu *insertMenu() const { return m_insertMenu; }
    // View ▸ "Icons size" (silent on an empty selection) and the tool-button sizes (with the message).
    QMenu *iconSizeMenu() const { return m_iconSizeMenu; }
    // Size actions by code 1..5: the View menu's (quiet) and the tool buttons' (with the message).
    QAction *iconSizeAction(int size, bool tool) const;
    QMenu *nodeMenu() const { return m_nodeMenu; }
    QMenu *backgroundMenu() const { return m_backgroundMenu; }

    void setEngine(AnalysisEngine *engine) { m_engine = engine; }
    // The list area, hidden with the map while more than nine machines are deleted.
    void setListWidget(QWidget *list) { m_list = list; }
    // The Delete key: released anywhere in this window (except in a text or drop-down box) deletes.
    void installDeleteKey(QWidget *window);

    // The operations behind the actions (the tests call them too).
    void createMachine(int type);
    void createMachineAtMenuPoint(int type);
    void insertBefore(int type);
    void deleteSelected();
    void deleteBranch(bool askEvenWhenEmpty);
    void deleteBranchLinks(bool askFirst);
    void unlinkAll();
    void setIconSize(int size, bool tellWhenEmpty);
    void moveTo();
    void redrawAll();
    void clearBackground();

signals:
    void propertiesRequested(int node);
    // After machines were deleted (the tree window rebuilds).
    void machinesDeleted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *make(Id id, const QString &text);
    void buildMenus();
    void message(const QString &text);
    bool question(const QString &title, const QString &text);
    void afterDeleting(bool bulk);

    MapWidget *m_map;
    QPointer<AnalysisEngine> m_engine;
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_window;
    QHash<int, QAction *> m_actions;
    QHash<int, QAction *> m_sizeActions;   // size + 10 * tool
    QMenu *m_newMenu = nullptr;
    QMenu *m_insertMenu = nullptr;
    QMenu *m_iconSizeMenu = nullptr;
    QMenu *m_nodeMenu = nullptr;
    QMenu *m_backgroundMenu = nullptr;
};
