#include "views/treewalk.h"

TreeWalk::TreeWalk(const NodeList &icos, int root)
    : m_icos(icos)
    , m_root(root)
{
}

bool TreeWalk::next()
{
    if (!m_started) {
        m_started = true;
        if (!m_icos.at(m_root))
            return false;
        m_seen.assign(size_t(m_icos.size()), 0);
        m_seen[size_t(m_root)] = 1;
        m_stack.push_back({m_root, 0});
        m_node = m_root;
        m_depth = 0;
        m_parent = NoNode;
        return true;
    }
    while (!m_stack.empty()) {
        Frame &top = m_stack.back();
        const Tico *n = m_icos.at(top.node);
        const qsizetype count = n ? n->children.size() : 0;
        while (top.nextChild < count) {
            const int child = n->children.at(top.nextChild++);
            if (child == NoNode || !m_icos.at(child))
                continue;
            if (size_t(child) >= m_seen.size())
                m_seen.resize(size_t(m_icos.size()), 0);   // the list grew while the walk was paused
            if (m_seen[size_t(child)])
                continue;
            m_seen[size_t(child)] = 1;
            m_parent = top.node;
            m_node = child;
            m_depth = int(m_stack.size());
            m_stack.push_back({child, 0});   // top is not used after this
            return true;
        }
        m_stack.pop_back();
    }
    m_node = NoNode;
    m_depth = -1;
    m_parent = NoNode;
    return false;
}
