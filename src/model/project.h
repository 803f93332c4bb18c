#pragma once

#include "model/mapviewport.h"
#include "model/nodelist.h"
#include "model/projectsettings.h"

#include <QHash>
#include <QObject>

#include <memory>

// The open project: the nodes (icos), the project-wide settings and the
// selection. Node and link operations keep both sides of every link and tell
// the views what changed through signals.
class Project : public QObject
{
    Q_OBJECT

public:
    explicit Project(QObject *parent = nullptr);
    ~Project() override;

    NodeList icos;
    ProjectSettings settings;
    QList<int> selection;       // selected node indexes, in the order they were selected
    int localNodeIndex = 0;

    Tico *node(int id) const { return icos.at(id); }
    Tico *localNode() const { return icos.at(localNodeIndex); }

    // The map view the creation cascade reads and scrolls; a built-in fixed one until set.
    void setViewport(MapViewport *viewport);
    MapViewport *viewport() const { return m_viewport; }

    // While loading (and while a batch-adding tool runs) new nodes are always appended.
    bool isLoading() const { return m_loading; }
    void beginLoading();
    void endLoading();
    bool isBatchAdding() const { return m_batchAdding; }
    // While on, nodes are appended and placed through the position index, as while loading.
    void setBatchAdding(bool on);

    // Builds a node at a point of the visible part of the map and returns its index.
    int createNode(int viewX, int viewY);
    // Removes one node: its links go first, its slot stays empty. The local machine is never deleted.
    bool deleteNode(int id);
    void moveNode(int id, int x, int y);
    // Returns whether the size changed (the views then rebuild the node's visual parts).
    bool setIconSize(int id, int size);

    // Link primitives: both sides change together.
    void attachChild(int parent, int child);
    void detachChild(int parent, int child);

    bool isModified() const { return settings.projectModified; }
    void setModified(bool modified);

    // "Do not analyze this machine." (state 3) and "Continue analyzing this machine.":
    // any machine but one being deleted goes to 1 with a valid address, else to 0.
    void excludeNode(int id);
    void includeNode(int id);
    // Before a save: every live node with a valid address that is not excluded is put in state 1.
    void prepareForSave();

    void selectNode(int id);
    // Removes a node from the selection; the last entry moves into its place.
    void deselectNode(int id);
    void deselectAll();

    bool hasPortScanRunning() const;
    // Empties the project down to the local machine; false (nothing done) while ports are being analysed.
    bool closeProject();
    // A new, empty project; false while ports are being analysed.
    bool newProject();
    // Takes over the nodes and settings of a project the reader loaded; every view rebuilds.
    void adopt(Project &loaded);

    QString windowTitle() const { return projectWindowTitle(settings.projectFile); }

signals:
    void nodeCreated(int id);
    void nodeAboutToBeDeleted(int id);
    void nodeDeleted(int id);
    void nodeChanged(int id);
    void nodeMoved(int id);
    void iconSizeChanged(int id);
    void linkAdded(int parent, int child);
    void linkRemoved(int parent, int child);
    void modifiedChanged(bool modified);
    void liveCountChanged(int count);
    void selectionChanged();
    void projectReplaced();
    // closeProject (also the start of New) emptied the project down to the local machine.
    void projectClosed();

private:
    int cascadeOffset(int x, int y, int self) const;
    void indexPosition(int id);
    void unindexPosition(int id);

    FixedViewport m_fixedViewport;
    MapViewport *m_viewport = &m_fixedViewport;
    bool m_loading = false;
    bool m_batchAdding = false;
    bool m_firstNodeMade = false;
    void buildPositionIndex();
    // While loading or batch adding, nodes by position (ascending indexes) so that the creation
    // cascade of thousands of nodes does not walk the whole list each time.
    std::unique_ptr<QHash<qint64, QList<int>>> m_positions;
};
