#include "model/pingrecords.h"

#include "model/tico.h"

namespace {

// The first room a node's records get; it doubles up to the node's limit.
constexpr int FirstCapacity = 8;

} // namespace

QString PingRecords::timeStampAt(int i) const
{
    return recordTimeStamp(QDateTime::fromMSecsSinceEpoch(timeAt(i)));
}

QList<int> PingRecords::responses() const
{
    QList<int> out;
    out.reserve(m_size);
    for (int i = 0; i < m_size; ++i)
        out.append(responseAt(i));
    return out;
}

void PingRecords::append(int responseMs, qint64 msSinceEpoch, int limit)
{
    limit = qMax(1, limit);
    // Full (or over a limit lowered since): the oldest go, leaving room for one.
    while (m_size >= limit) {
        m_sum -= m_response[m_head];
        m_head = m_head + 1 == m_capacity ? 0 : m_head + 1;
        --m_size;
    }
    if (m_capacity > limit)
        reallocate(limit);   // a lowered limit gives its room back
    else if (m_size == m_capacity)
        reallocate(qMin(limit, qMax(FirstCapacity, m_capacity * 2)));
    const int s = (m_head + m_size) % m_capacity;
    m_time[s] = msSinceEpoch;
    m_response[s] = responseMs;
    ++m_size;
    m_sum += responseMs;
}

void PingRecords::clear()
{
    m_time.reset();
    m_response.reset();
    m_capacity = m_head = m_size = 0;
    m_sum = 0;
}

void PingRecords::reallocate(int capacity)
{
    Q_ASSERT(capacity >= m_size && capacity > 0);
    auto time = std::make_unique_for_overwrite<qint64[]>(size_t(capacity));
    auto response = std::make_unique_for_overwrite<qint32[]>(size_t(capacity));
    for (int i = 0; i < m_size; ++i) {
        const int s = slot(i);
        time[i] = m_time[s];
        response[i] = m_response[s];
    }
    m_time = std::move(time);
    m_response = std::move(response);
    m_capacity = capacity;
    m_head = 0;
}
