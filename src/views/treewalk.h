#pragma once

#include "model/nodelist.h"

#include <vector>

// Walks a node and the machines below it: the node first, then depth first, each
// node's children in the order of its children list. "No node" entries, empty
// slots and a node met before are skipped (the link rule and the project reader
// keep loops out; the walk stays finite even so). The walk keeps its own stack,
// so a chain of thousands of machines never deepens the call stack.
//
//     for (TreeWalk w(project.icos, project.localNodeIndex); w.next();)
//         add(w.node(), w.depth(), w.parentNode());
class TreeWalk
{
public:
    TreeWalk(const NodeList &icos, int root);

    // Moves to the next node; false once every node has been visited. The first call gives the root,
    // or false when the root's slot is empty.
    bool next();
    int node() const { return m_node; }
    // 0 for the root, 1 for its children, ...
    int depth() const { return m_depth; }
    // The node the current one hangs from in this walk; NoNode for the root.
    int parentNode() const { return m_parent; }

private:
    struct Frame {
        int node;
        int nextChild;
    };

    const NodeList &m_icos;
    int m_root;
    bool m_started = false;
    std::vector<Frame> m_stack;
    std::vector<char> m_seen;
    int m_node = NoNode;
    int m_depth = -1;
    int m_parent = NoNode;
};
