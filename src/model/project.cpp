/*
 * Carries out node, link, selection and project-level operations on the open project and reports
 * each change through signals. Nodes live in icos. A position index, a hash from a packed x,y key
 * to ascending node indexes, exists only while loading or batch adding, and unindexPosition and
 * indexPosition must bracket every change of a node's coordinates so that cascadeOffset reads
 * current positions. createNode reads the map viewport and may scroll it, deleteNode unlinks
 * through detachChild before it frees the slot, and adopt swaps in the nodes of a project the
 * reader staged.
 */
#include "model/project.h"

#include <algorithm>

namespace {

// x fills the high 32 bits and y, taken as unsigned, the low 32, so a negative y does not spill
// into x: (1, -1) gives 0x00000001FFFFFFFF.
qint64 positionKey(int x, int y)
{
    return (qint64(x) << 32) ^ qint64(quint32(y));
}

} // namespace

Project::Project(QObject *parent)
    : QObject(parent)
{
}

Project::~Project() = default;

void Project::setViewport(MapViewport *viewport)
{
    // A null viewport falls back to the built-in fixed one, so m_viewport is never null.
    m_viewport = viewport ? viewport : &m_fixedViewport;
}

void Project::buildPositionIndex()
{
    // Indexes every occupied slot from scratch; a fresh hash replaces any earlier one.
    m_positions = std::make_unique<QHash<qint64, QList<int>>>();
    for (int i = 0; i < icos.size(); ++i)
        if (icos.at(i))
            indexPosition(i);
}

void Project::beginLoading()
{
    m_loading = true;
    buildPositionIndex();
}

void Project::endLoading()
{
    m_loading = false;
    // The index is dropped only when neither loading nor batch adding still needs it.
    if (!m_batchAdding)
        m_positions.reset();
}

void Project::setBatchAdding(bool on)
{
    if (on == m_batchAdding)
        return;
    m_batchAdding = on;
    // Turning on reuses an index already built for a load; turning off keeps it while a load is
    // still under way.
    if (on && !m_positions)
        buildPositionIndex();
    else if (!on && !m_loading)
        m_positions.reset();
}

void Project::indexPosition(int id)
{
    // Outside loading and batch adding there is no index, and this does nothing.
    if (!m_positions)
        return;
    const Tico *n = icos.at(id);
    QList<int> &ids = (*m_positions)[positionKey(n->x, n->y)];
    // Ids stay sorted within each position, so cascadeOffset finds the next higher index by binary
    // search.
    ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
}

void Project::unindexPosition(int id)
{
    if (!m_positions)
        return;
    const Tico *n = icos.at(id);
    // The key comes from the node's current coordinates, so this must run before x or y change, as
    // moveNode does.
    auto it = m_positions->find(positionKey(n->x, n->y));
    if (it != m_positions->end()) {
        it->removeOne(id);
        if (it->isEmpty())
            m_positions->erase(it);
    }
}

// Walk the other live nodes in index order; each one standing exactly at
// (x + offset, y + offset) pushes the offset 10 pixels further.
int Project::cascadeOffset(int x, int y, int self) const
{
    int offset = 0;
    if (m_positions) {
        // Same walk, jumping from one match to the next higher index at the new point.
        int after = -1;
        for (;;) {
            // Example: nodes 2 and 5 at (100,100), node 7 at (110,110), self 9. Node 2 gives
            // offset 10; at (110,110) the first index above 2 is 7, giving 20; nothing stands at
            // (120,120), so the result is 20.
            auto it = m_positions->constFind(positionKey(x + offset, y + offset));
            if (it == m_positions->cend())
                break;
            auto next = std::upper_bound(it->cbegin(), it->cend(), after);
            // The node being placed does not push itself.
            while (next != it->cend() && *next == self)
                ++next;
            if (next == it->cend())
                break;
            after = *next;
            offset += 10;
        }
        return offset;
    }
    // One pass in index order: a node that would match an offset reached only later in the pass is
    // not revisited, which the indexed walk reproduces by taking only indexes above the last
    // match.
    for (int i = 0; i < icos.size(); ++i) {
        const Tico *n = icos.at(i);
        if (i == self || !n || n->analysisState == StateDeleting)
            continue;
        if (n->x == x + offset && n->y == y + offset)
            offset += 10;
    }
    return offset;
}

int Project::createNode(int viewX, int viewY)
{
    const bool appendOnly = m_loading || m_batchAdding;
    // Only the first node created in this Project becomes the local machine; adopt sets the flag
    // so that no later node does.
    const bool first = !m_firstNodeMade;
    m_firstNodeMade = true;
    // Outside loading and batch adding the node may reuse a freed slot, so its index can be lower
    // than existing ones.
    const int id = icos.insert(std::make_unique<Tico>(), appendOnly);
    Tico *n = icos.at(id);
    n->nameLabel = QStringLiteral("Name(DNS) ") + QString::number(id);
    n->machineName = n->nameLabel;
    if (first)
        n->nodeType = LocalNodeType;

    MapViewport &view = *m_viewport;
    // View coordinates plus the scroll give map coordinates: viewX 50 with scrollX 130 gives x
    // 180.
    const int x = viewX + view.scrollX();
    const int y = viewY + view.scrollY();
    int offset = cascadeOffset(x, y, id);
    // Near the map's edge the cascade starts again and the view scrolls. While a
    // project loads the view is parked at the origin and the loaded map size is
    // not applied yet: scrolling then would move the node, so it is skipped.
    if (!m_loading) {
        // When the cascaded point would bring the panel within 11 pixels of the bottom edge, the
        // cascade restarts at 0 and the view shifts: right by 130 while scrollX is under the view
        // width, else left by 131.
        if (y + offset >= view.mapHeight() - PanelHeight - 11) {
            offset = 0;
            view.scrollHorizontally(view.scrollX() < view.viewWidth() ? 130 : -131);
        }
        // Tested after the vertical case, so one creation can scroll twice.
        if (x + offset >= view.mapWidth() - PanelWidth - 11) {
            offset = 0;
            view.scrollHorizontally(view.scrollX() < view.viewWidth() ? 130 : -131);
        }
    }
    // The scroll is read again after any scrolling, so with viewX 50 and a scroll from 0 to 130
    // the node lands at x 180; the drag origin keeps the view-relative point.
    n->x = viewX + view.scrollX() + offset;
    n->y = viewY + view.scrollY() + offset;
    n->dragOriginX = viewX + offset;
    n->dragOriginY = viewY + offset;
    // Indexed only once its final coordinates are set.
    indexPosition(id);

    // Loading, batch adding and the local machine's creation leave the modified flag alone.
    if (!appendOnly && !first)
        setModified(true);
    emit nodeCreated(id);
    emit liveCountChanged(icos.liveCount());
    return id;
}

bool Project::deleteNode(int id)
{
    Tico *n = icos.at(id);
    // The local machine and empty or out-of-range slots are refused.
    if (!n || id == localNodeIndex)
        return false;
    // Marked before any signal, so isLive already reports false to listeners.
    n->analysisState = StateDeleting;
    emit nodeAboutToBeDeleted(id);
    // unlink from the tree: the children become roots
    const QList<int> kids = n->children;
    for (int c : kids)
        if (c != NoNode)
            detachChild(id, c);
    if (n->parent != NoNode)
        detachChild(n->parent, id);
    if (n->selected)
        deselectNode(id);
    // Unindexed while the slot still holds the node, since the key comes from its coordinates.
    unindexPosition(id);
    // gone keeps the node alive until the function returns, after both signals.
    std::unique_ptr<Tico> gone = icos.take(id);
    emit nodeDeleted(id);
    emit liveCountChanged(icos.liveCount());
    return true;
}

void Project::moveNode(int id, int x, int y)
{
    Tico *n = icos.at(id);
    if (!n)
        return;
    unindexPosition(id);
    n->x = x;
    n->y = y;
    indexPosition(id);
    emit nodeMoved(id);
}

bool Project::setIconSize(int id, int size)
{
    Tico *n = icos.at(id);
    // Clamped before the comparison, so 9 on a node already at size 5 counts as no change.
    size = qBound(1, size, 5);
    if (!n || n->iconSize == size)
        return false;
    n->iconSize = size;
    emit iconSizeChanged(id);
    return true;
}

void Project::attachChild(int parent, int child)
{
    Tico *p = icos.at(parent);
    Tico *c = icos.at(child);
    if (!p || !c)
        return;
    // When hasChildren() is false the list is cleared first, which drops the lone NoNode
    // placeholder that detachChild leaves behind.
    if (!p->hasChildren())
        p->children.clear();
    p->children.append(child);
    c->parent = parent;
    emit linkAdded(parent, child);
}

void Project::detachChild(int parent, int child)
{
    Tico *p = icos.at(parent);
    Tico *c = icos.at(child);
    if (p) {
        // Any NoNode entries go as well; an emptied list gets back a single NoNode, so the list is
        // never empty.
        p->children.removeAll(child);
        p->children.removeAll(NoNode);
        if (p->children.isEmpty())
            p->children.append(NoNode);
    }
    // The child's parent is cleared only while it still points here, so a stale pair leaves a
    // re-linked child alone; its LEDs go off as it becomes a root.
    if (c && c->parent == parent) {
        c->parent = NoNode;
        c->greenLedOn = false;
        c->redLedOn = false;
        emit nodeChanged(child);
    }
    // Emitted even when neither slot holds a node.
    emit linkRemoved(parent, child);
}

void Project::setModified(bool modified)
{
    // Returning on no change keeps modifiedChanged from firing twice for one value.
    if (settings.projectModified == modified)
        return;
    settings.projectModified = modified;
    emit modifiedChanged(modified);
}

void Project::excludeNode(int id)
{
    if (Tico *n = icos.at(id)) {
        n->exclude();
        emit nodeChanged(id);
    }
}

void Project::includeNode(int id)
{
    // Whatever the state (excluded, or left out because the address was invalid
    // when the machine was last looked at), the address decides; a machine being
    // deleted stays out.
    Tico *n = icos.at(id);
    if (!n || n->analysisState == StateDeleting)
        return;
    n->analysisState = isValidAddress(n->addressLabel) ? StateAnswering : StateNotAnalysed;
    emit nodeChanged(id);
}

void Project::prepareForSave()
{
    for (int i = 0; i < icos.size(); ++i) {
        Tico *n = icos.at(i);
        // A node already answering is skipped, so nodeChanged fires only for nodes whose state
        // changes.
        if (n && n->analysisState != StateExcluded && n->analysisState != StateDeleting
            && isValidAddress(n->addressLabel) && n->analysisState != StateAnswering) {
            n->analysisState = StateAnswering;
            emit nodeChanged(i);
        }
    }
}

void Project::selectNode(int id)
{
    Tico *n = icos.at(id);
    if (!n || n->selected)
        return;
    n->selected = true;
    selection.append(id);
    emit selectionChanged();
}

void Project::deselectNode(int id)
{
    // The node's flag is cleared even when the id is missing from the list.
    const qsizetype k = selection.indexOf(id);
    if (Tico *n = icos.at(id))
        n->selected = false;
    if (k < 0)
        return;
    // Swap-with-last removal changes the order: [4,7,9] without 4 gives [9,7].
    selection[k] = selection.back();
    selection.removeLast();
    emit selectionChanged();
}

void Project::deselectAll()
{
    for (int i = 0; i < icos.size(); ++i)
        if (Tico *n = icos.at(i))
            n->selected = false;
    selection.clear();
    emit selectionChanged();
}

bool Project::hasPortScanRunning() const
{
    for (int i = 0; i < icos.size(); ++i)
        if (const Tico *n = icos.at(i); n && n->portScanRunning)
            return true;
    return false;
}

bool Project::closeProject()
{
    if (hasPortScanRunning())
        return false;
    // From the highest index down, sparing the local machine; each deleteNode unlinks its node and
    // empties the slot.
    for (int i = icos.size() - 1; i >= 0; --i)
        if (i != localNodeIndex && icos.at(i))
            deleteNode(i);
    // Every slot above the local machine is empty by now and is dropped; at least one slot
    // remains.
    icos.truncate(qMax(1, localNodeIndex + 1));
    if (Tico *local = localNode()) {
        // Reset to a lone root holding the NoNode placeholder.
        local->children = {NoNode};
        local->parent = NoNode;
        if (!m_loading)
            moveNode(localNodeIndex, 40, 200);
    }
    settings.resetOnClose();
    // Emitted unconditionally, so views hear it even if projectModified was already false.
    emit modifiedChanged(false);
    emit projectClosed();
    return true;
}

bool Project::newProject()
{
    if (!closeProject())
        return false;
    // closeProject put the local machine at (40,200); a new project places it at (30,100).
    moveNode(localNodeIndex, 30, 100);
    deselectAll();
    settings.resetForNewProject();
    setModified(false);
    return true;
}

void Project::adopt(Project &loaded)
{
    // The current nodes are marked deleting before the swap, so holders of their pointers see them
    // as gone; after the swap they sit in loaded.icos, and clear() destroys them.
    for (int i = 0; i < icos.size(); ++i)
        if (Tico *n = icos.at(i))
            n->analysisState = StateDeleting;
    icos.swap(loaded.icos);
    loaded.icos.clear();
    settings = loaded.settings;
    selection = loaded.selection;
    localNodeIndex = loaded.localNodeIndex;
    // Keeps a later createNode from making a second local machine.
    m_firstNodeMade = true;
    emit projectReplaced();
    emit liveCountChanged(icos.liveCount());
    emit selectionChanged();
    emit modifiedChanged(settings.projectModified);
}
