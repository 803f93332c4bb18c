#pragma once

#include "model/project.h"
#include "model/refusal.h"

// The link rules and the commands on links, branches and the selection. Every
// command changes what it can and returns the refusals to show, each at most
// once and in the order the user is told them.
class Topology
{
public:
    explicit Topology(Project &project) : m_project(project) {}

    // The link rule: target is the clicked node, other a selected one. A link
    // that involves the local machine makes it the parent; a link that would
    // close a loop is refused as impossible.
    struct LinkErrors {
        bool local = false;
        bool impossible = false;
    };
    bool linkNodes(int target, int other, LinkErrors *errors = nullptr);
    // Removes the direct link between a and b, whichever is the parent.
    bool unlinkNodes(int a, int b);
    void removeAllLinks(int node);
    void normalizeChildren(int node);
    // The node's descendants, depth first, children in their stored order; the node itself is not included.
    QList<int> collectBranch(int node) const;
    bool isInBranchOf(int node, int ancestor) const;

    // Link mode ended by a click on target: every selected node is linked to it.
    Refusals linkSelectionTo(int target);
    // Unlink mode ended by a click on a node.
    Refusals unlinkSelectionFrom(int clicked);
    // "Delete connections" (after the question): every link of the selected nodes.
    void deleteSelectionConnections();
    // Every link inside the branches of the selected nodes; each keeps its own parent.
    void deleteBranchConnections();
    // The selected machines (never the local one). bulk tells whether more than 9
    // will go, for the views to hide themselves meanwhile.
    Refusals deleteSelected(bool *bulk = nullptr);
    // The machines below each selected node; the selected nodes stay.
    Refusals deleteBranches();
    // Inserts a new machine of a type between a node and its parent; the new index, or -1.
    int insertBefore(int node, int type, Refusals *refusals);
    Refusals insertBeforeSelected(int type);

    void selectBranches();
    void selectWholeTree();
    void selectAll();

private:
    bool makeChild(int parent, int child);
    void deleteKeepingScans(const QList<int> &ids, bool *portsKept);

    Project &m_project;
};
