#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The addresses a range search examines, as cursors rather than lists of
// texts: a search of 0.0.0.1 to 254.255.255.253 costs a few integers.
// Addresses are host-order integers.

// One stretch of addresses walked in order.
//
// A typed range steps the way the search page always has: add 1 to the fourth
// part; when it reaches 254 (or more: an initial .254 or .255) it becomes 0 and
// the third part goes up, 256 in the third carries into the second, and so on.
// So after the initial address the fourth part only runs 0..253. The walk ends
// past the final address, or when the first part reaches 255.
//
// A network stretch is a.b.c.0 .. a.b.c.254, every one of the 255.
class AddressCursor
{
public:
    AddressCursor() = default;
    static AddressCursor range(quint32 initial, quint32 final);
    static AddressCursor network(quint32 anyAddressOfTheNetwork);

    bool atEnd() const { return m_left == 0; }
    // The address now due; meaningless at the end.
    quint32 current() const { return m_current; }
    // The addresses still due, the current one included.
    quint64 remaining() const { return m_left; }
    void step();

    // The number of addresses a typed range walks, computed without walking it.
    static quint64 rangeCount(quint32 initial, quint32 final);

private:
    quint32 m_current = 0;
    quint64 m_left = 0;
    bool m_rangeRule = true;
};

// The search's queue: stretches searched one after the other.
class RangeQueue
{
public:
    void append(const AddressCursor &cursor);
    void clear() { m_cursors.clear(); m_total = 0; }
    bool isEmpty() const { return m_cursors.isEmpty(); }
    // The next address, removed from the queue; nullopt when the queue is empty.
    std::optional<quint32> takeNext();
    // Addresses still queued.
    quint64 remaining() const;
    // Addresses queued since the last clear().
    quint64 total() const { return m_total; }

private:
    QList<AddressCursor> m_cursors;
    quint64 m_total = 0;
};

namespace RangeChecks {

inline const QString NotConnectedText = QStringLiteral(
    "Error:\nCannot search for machines.\nThis machine is not connected to the Network.");
inline const QString IncorrectAddressesText = QStringLiteral(
    "Error:\nIncorrect IP addresses.\n\nUse only numeric characters.\nThe value of each part of an IP addrees "
    "has to be lower than 255.\nThe first value cannot be 127.\n\nPlease, check the values again.");
inline const QString InitialGreaterText = QStringLiteral(
    "Error:\nIncorrect IP addresses.\n\nThe initial IP is greater than final IP.\nThe initial IP must be lower or "
    "equal than the final IP.\n\nPlease, check the values again.");

struct Range {
    quint32 initial = 0;
    quint32 final = 0;
};

// The range of the eight address boxes (four initial parts, four final parts),
// or the refusal text. Every box must hold an integer 0..255; neither address
// may start with 127; the initial address may not be greater than the final
// one; and the range may not contain any 127.x.x.x address (126.0.0.0 to
// 128.0.0.0 would ping sixteen million loopback addresses, each one "found").
struct RangeCheck {
    std::optional<Range> range;
    QString refusal;
};
RangeCheck checkBoxes(const QStringList &eightParts);

} // namespace RangeChecks

// The stretches of "search my networks": a.b.c.0 .. a.b.c.254 for every ticked
// network, in the order given (an address listed twice is searched twice).
// Entries that are not dotted addresses, or are loopback, are left out.
QList<AddressCursor> networkStretches(const QStringList &networks);

// A count scaled onto a progress bar that holds at most barMaximum steps.
int scaledProgress(quint64 done, quint64 total, int barMaximum);
