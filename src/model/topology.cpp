/*
 * Edits and queries the parent/child links between nodes of the project, and deletes and selects
 * by branch. Each node has one parent (NoNode for a root) and a children list that holds the
 * single entry NoNode when empty. Links are made only through makeChild, which refuses loops, and
 * removed through unlinkNodes, which requires both sides of the link to agree. normalizeChildren
 * restores the NoNode sentinel afterwards. The selection-wide operations work on a copy of the
 * selection, because deleting or selecting nodes may change it while they run.
 */
#include "model/topology.h"

#include <QSet>

// True when ancestor is found among the parents above node; node itself does not count as its own
// ancestor.
bool Topology::isInBranchOf(int node, int ancestor) const
{
    // Walk up from node; parents are acyclic, the step bound guards a damaged tree.
    int steps = m_project.icos.size() + 1;
    for (const Tico *n = m_project.node(node); n && n->parent != NoNode && steps-- > 0;
         n = m_project.node(n->parent)) {
        if (n->parent == ancestor)
            return true;
    }
    return false;
}

bool Topology::makeChild(int parent, int child)
{
    // a link that would close a loop: the parent lies below the child
    if (parent == child || isInBranchOf(parent, child))
        return false;
    m_project.attachChild(parent, child);
    m_project.setModified(true);
    return true;
}

// Only a node without a parent can become a child. Among ordinary nodes, target is tried as the
// parent first and other second. The local node can only be a parent; if its partner already has a
// parent, both local and impossible are reported.
bool Topology::linkNodes(int target, int other, LinkErrors *errors)
{
    LinkErrors local;
    LinkErrors &e = errors ? *errors : local;
    Tico *t = m_project.node(target);
    Tico *o = m_project.node(other);
    if (!t || !o || target == other) {
        e.impossible = true;
        return false;
    }
    bool linked = false;
    if (target == m_project.localNodeIndex || other == m_project.localNodeIndex) {
        if (target == m_project.localNodeIndex) {
            if (o->parent == NoNode)
                linked = makeChild(target, other);
            else
                e.local = true;
        } else {
            if (t->parent == NoNode)
                linked = makeChild(other, target);
            else
                e.local = true;
        }
    } else if (o->parent == NoNode) {
        linked = makeChild(target, other);
    } else if (t->parent == NoNode) {
        linked = makeChild(other, target);
    }
    // This also covers a refusal by makeChild, such as a loop, and a pair where both nodes already
    // have parents.
    if (!linked)
        e.impossible = true;
    return linked;
}

bool Topology::unlinkNodes(int a, int b)
{
    Tico *na = m_project.node(a);
    Tico *nb = m_project.node(b);
    if (!na || !nb)
        return false;
    int parent, child;
    // The link must be recorded on both ends. A one-sided entry left by a damaged tree is not
    // removed here.
    if (na->children.contains(b) && nb->parent == a) {
        parent = a;
        child = b;
    } else if (nb->children.contains(a) && na->parent == b) {
        parent = b;
        child = a;
    } else {
        return false;
    }
    m_project.detachChild(parent, child);
    m_project.setModified(true);
    return true;
}

void Topology::normalizeChildren(int node)
{
    Tico *n = m_project.node(node);
    if (!n)
        return;
    n->children.removeAll(NoNode);
    if (n->children.isEmpty())
        n->children.append(NoNode);
}

void Topology::removeAllLinks(int node)
{
    Tico *n = m_project.node(node);
    if (!n)
        return;
    // A copy is iterated because unlinkNodes edits the children list.
    const QList<int> kids = n->children;
    for (int c : kids)
        if (c != NoNode)
            unlinkNodes(node, c);
    normalizeChildren(node);
    if (n->parent != NoNode) {
        const int parent = n->parent;
        unlinkNodes(node, parent);
        normalizeChildren(parent);
    }
    m_project.setModified(true);
}

// Returns the descendants of node in depth-first preorder, without node itself. The seen set drops
// repeats and stops a cycle in a damaged tree from looping forever.
QList<int> Topology::collectBranch(int node) const
{
    QList<int> out;
    const Tico *root = m_project.node(node);
    if (!root)
        return out;
    // Depth first with an explicit stack: a deep chain must not exhaust the call stack.
    QList<int> stack;
    // Children are pushed in reverse, so they are popped in list order.
    for (qsizetype i = root->children.size() - 1; i >= 0; --i)
        if (root->children[i] != NoNode)
            stack.append(root->children[i]);
    QSet<int> seen{node};
    while (!stack.isEmpty()) {
        const int id = stack.takeLast();
        const Tico *n = m_project.node(id);
        if (!n || seen.contains(id))
            continue;
        seen.insert(id);
        out.append(id);
        for (qsizetype i = n->children.size() - 1; i >= 0; --i)
            if (n->children[i] != NoNode)
                stack.append(n->children[i]);
    }
    return out;
}

Refusals Topology::linkSelectionTo(int target)
{
    bool localError = false, impossible = false, self = false;
    const QList<int> selected = m_project.selection;
    for (int id : selected) {
        if (id == target) {
            self = true;
            continue;
        }
        LinkErrors e;
        linkNodes(target, id, &e);
        localError |= e.local;
        impossible |= e.impossible;
    }
    Refusals out;
    if (localError)
        out << Refusal::LinkLocalHasParent;
    if (impossible)
        out << Refusal::LinkImpossible;
    if (self)
        out << Refusal::LinkSelf;
    return out;
}

Refusals Topology::unlinkSelectionFrom(int clicked)
{
    bool notAdjacent = false, self = false;
    const QList<int> selected = m_project.selection;
    for (int id : selected) {
        if (id == clicked) {
            self = true;
            continue;
        }
        if (!unlinkNodes(id, clicked))
            notAdjacent = true;
        // Both ends are normalized even when unlinking failed, which restores the NoNode entry of
        // any list left empty.
        normalizeChildren(id);
        normalizeChildren(clicked);
    }
    Refusals out;
    if (notAdjacent)
        out << Refusal::UnlinkNotAdjacent;
    if (self)
        out << Refusal::UnlinkSelf;
    return out;
}

void Topology::deleteSelectionConnections()
{
    const QList<int> selected = m_project.selection;
    for (int id : selected)
        removeAllLinks(id);
}

void Topology::deleteBranchConnections()
{
    const QList<int> selected = m_project.selection;
    for (int id : selected) {
        const QList<int> branch = collectBranch(id);
        for (int b : branch)
            removeAllLinks(b);
    }
}

// portsKept must point to a flag. A node with a running port scan is kept, and the flag is set.
void Topology::deleteKeepingScans(const QList<int> &ids, bool *portsKept)
{
    for (int id : ids) {
        const Tico *n = m_project.node(id);
        // a node already deleted on the way (it lay in another branch) is skipped
        if (!n || id == m_project.localNodeIndex)
            continue;
        if (n->portScanRunning) {
            *portsKept = true;
            continue;
        }
        m_project.deleteNode(id);
    }
}

Refusals Topology::deleteSelected(bool *bulk)
{
    if (m_project.selection.isEmpty())
        return {Refusal::DeleteNeedsSelection};
    QList<int> doomed;
    for (int id : std::as_const(m_project.selection))
        if (id != m_project.localNodeIndex)
            doomed.append(id);
    if (bulk)
        *bulk = doomed.size() > 9;
    bool portsKept = false;
    deleteKeepingScans(doomed, &portsKept);
    m_project.deselectAll();
    if (!doomed.isEmpty())
        m_project.setModified(true);
    return portsKept ? Refusals{Refusal::PortsBeingAnalysed} : Refusals{};
}

// The selected nodes themselves are kept; only the nodes below them are deleted, because
// collectBranch leaves out its root.
Refusals Topology::deleteBranches()
{
    bool portsKept = false;
    const QList<int> selected = m_project.selection;
    for (int id : selected) {
        const Tico *n = m_project.node(id);
        if (!n)
            continue;   // it lay in the branch of a selected node deleted before it
        if (n->portScanRunning) {
            portsKept = true;
            continue;
        }
        const QList<int> branch = collectBranch(id);
        deleteKeepingScans(branch, &portsKept);
        if (!branch.isEmpty())
            m_project.setModified(true);
    }
    return portsKept ? Refusals{Refusal::PortsBeingAnalysed} : Refusals{};
}

int Topology::insertBefore(int node, int type, Refusals *refusals)
{
    Tico *n = m_project.node(node);
    if (!n || node == m_project.localNodeIndex || n->parent == NoNode) {
        // The refusal is added only once, however many selected nodes are refused.
        if (refusals && !refusals->contains(Refusal::InsertBeforeImpossible))
            refusals->append(Refusal::InsertBeforeImpossible);
        return -1;
    }
    const int oldParent = n->parent;
    unlinkNodes(node, oldParent);
    const Tico *p = m_project.node(oldParent);
    // the middle of the two, half differences rounded toward zero
    const int mx = qMin(n->x, p->x) + qAbs(n->x - p->x) / 2;
    const int my = qMin(n->y, p->y) + qAbs(n->y - p->y) / 2;
    const MapViewport *view = m_project.viewport();
    // createNode is given the point minus the viewport's scroll offset, not the map coordinates
    // computed above.
    const int id = m_project.createNode(mx - view->scrollX(), my - view->scrollY());
    Tico *fresh = m_project.node(id);
    // Types outside 1..12, including the local type 0, become 1.
    fresh->nodeType = (type >= 1 && type < NodeTypeCount) ? type : 1;
    emit m_project.nodeChanged(id);
    // Order matters: the old parent takes the new node first, then the new node takes node. Both
    // new nodes are parent-less at that point, so both links succeed.
    linkNodes(oldParent, id);
    linkNodes(id, node);
    m_project.setModified(true);
    return id;
}

Refusals Topology::insertBeforeSelected(int type)
{
    Refusals refusals;
    const QList<int> selected = m_project.selection;
    for (int id : selected)
        insertBefore(id, type, &refusals);
    return refusals;
}

void Topology::selectBranches()
{
    const QList<int> selected = m_project.selection;
    for (int id : selected)
        for (int b : collectBranch(id))
            m_project.selectNode(b);
}

void Topology::selectWholeTree()
{
    for (int b : collectBranch(m_project.localNodeIndex))
        m_project.selectNode(b);
}

void Topology::selectAll()
{
    // Slots that no longer hold a live node are skipped.
    for (int i = 0; i < m_project.icos.size(); ++i)
        if (m_project.icos.isLive(i))
            m_project.selectNode(i);
}
