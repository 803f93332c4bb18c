/*
 * Keeps nodes in a vector of owning pointers, one per slot. insert and place give a node its slot
 * index as id and a fresh serial from a counter shared by every list. take and truncate empty or
 * drop slots, and m_liveCount follows each slot that gains or loses a node.
 */
#include "model/nodelist.h"

// Atomic and shared by every NodeList, so a staging project and the open one never hand out the
// same serial.
std::atomic<quint64> NodeList::s_nextSerial{1};

int NodeList::firstEmptySlot() const
{
    for (int i = 0; i < size(); ++i)
        if (!m_slots[size_t(i)])
            return i;
    return -1;
}

int NodeList::insert(std::unique_ptr<Tico> node, bool appendOnly)
{
    // appendOnly skips the search for a gap, so the node always gets a new slot at the end.
    int index = appendOnly ? -1 : firstEmptySlot();
    if (index < 0) {
        index = size();
        m_slots.emplace_back();
    }
    place(index, std::move(node));
    return index;
}

void NodeList::place(int index, std::unique_ptr<Tico> node)
{
    Q_ASSERT(index >= 0);
    if (index >= size())
        m_slots.resize(size_t(index) + 1);
    Q_ASSERT(!m_slots[size_t(index)]);
    node->id = index;
    node->serial = s_nextSerial.fetch_add(1);
    m_slots[size_t(index)] = std::move(node);
    ++m_liveCount;
}

void NodeList::appendEmptySlot()
{
    m_slots.emplace_back();
}

std::unique_ptr<Tico> NodeList::take(int index)
{
    if (index < 0 || index >= size() || !m_slots[size_t(index)])
        return nullptr;
    --m_liveCount;
    return std::move(m_slots[size_t(index)]);
}

void NodeList::truncate(int newSize)
{
    while (size() > newSize) {
        // Only an occupied slot lowers the live count as it is dropped.
        if (m_slots.back())
            --m_liveCount;
        m_slots.pop_back();
    }
}

void NodeList::clear()
{
    m_slots.clear();
    m_liveCount = 0;
}

void NodeList::swap(NodeList &other) noexcept
{
    m_slots.swap(other.m_slots);
    std::swap(m_liveCount, other.m_liveCount);
}
