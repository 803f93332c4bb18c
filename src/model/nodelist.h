#pragma once

#include "model/tico.h"

#include <memory>
#include <vector>

// icos: the project's nodes by index. A slot holds a live node or is empty; a
// node's index is its identity in links, rows, workers and the project file, so
// deleting a node leaves its slot empty and the list never shrinks while a
// project is open.
class NodeList
{
public:
    int size() const { return int(m_slots.size()); }
    // The node in a slot, or nullptr for an empty slot or an index out of range.
    Tico *at(int index) const
    {
        return (index >= 0 && index < size()) ? m_slots[size_t(index)].get() : nullptr;
    }
    Tico *operator[](int index) const { return at(index); }
    bool isLive(int index) const
    {
        const Tico *n = at(index);
        return n && n->analysisState != StateDeleting;
    }
    int liveCount() const { return m_liveCount; }
    int firstEmptySlot() const;

    // Puts a node into the first empty slot, or appends one when there is none or
    // when appendOnly is set (loading, batch adding). Sets the node's id and serial.
    int insert(std::unique_ptr<Tico> node, bool appendOnly);
    // Puts a node into a given slot, which must be empty (growing the list if needed).
    void place(int index, std::unique_ptr<Tico> node);
    void appendEmptySlot();
    // Frees a node's slot, leaving it empty; returns the node.
    std::unique_ptr<Tico> take(int index);
    // Drops the slots from newSize on; they must be empty.
    void truncate(int newSize);
    void clear();
    void swap(NodeList &other) noexcept;

private:
    std::vector<std::unique_ptr<Tico>> m_slots;
    int m_liveCount = 0;
    static std::atomic<quint64> s_nextSerial;
};
