#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

// A node's stored ping records: for each one the moment it was stored (ms since
// the epoch) and the response time in ms, oldest first, with the running sum of
// the response times. A long-running monitor holds thousands of records for
// thousands of machines, so a record costs 12 bytes (the two values in two
// arrays of one ring), never a formatted text; the time stamp is formatted only
// where a record's time is shown or written.
class PingRecords
{
public:
    // Bytes one record takes in the store once it is full (the benchmark reports it).
    static constexpr int BytesPerRecord = int(sizeof(qint64) + sizeof(qint32));

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Record i, 0 being the oldest.
    int responseAt(int i) const { return m_response[slot(i)]; }
    qint64 timeAt(int i) const { return m_time[slot(i)]; }
    // The record's time as "dd/mm/yyyy hh:mm.ss AM/PM " in local time.
    QString timeStampAt(int i) const;
    int newest() const { return responseAt(m_size - 1); }
    // The running sum of the stored response times, never re-summed.
    qint64 sum() const { return m_sum; }
    // The truncated mean of the stored response times; 0 without records.
    qint64 average() const { return m_size ? m_sum / m_size : 0; }
    // The response times, oldest first.
    QList<int> responses() const;

    // Appends a record; then the oldest records go until at most limit (at least 1)
    // remain, also when the limit was lowered since they were stored.
    void append(int responseMs, qint64 msSinceEpoch, int limit);
    // Drops every record and gives the memory back.
    void clear();
    // Bytes of record storage held (capacity, not only the records stored).
    qsizetype bytesHeld() const { return qsizetype(m_capacity) * BytesPerRecord; }

private:
    int slot(int i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        const int s = m_head + i;
        return s < m_capacity ? s : s - m_capacity;
    }
    // Moves the records, oldest first, into new arrays of the given capacity (>= m_size).
    void reallocate(int capacity);

    std::unique_ptr<qint64[]> m_time;
    std::unique_ptr<qint32[]> m_response;
    int m_capacity = 0;
    int m_head = 0;      // slot of the oldest record
    int m_size = 0;
    qint64 m_sum = 0;
};
