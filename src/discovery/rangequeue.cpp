/*
 * Turns the typed ranges and the network list into address cursors and hands the addresses out one
 * at a time. A range cursor walks .0 to .253 of each /24 and then carries into the next /24; a
 * network cursor walks .0 to .254 of a single /24. RangeQueue drains its cursors in the order they
 * were appended, and checkBoxes validates the eight octet boxes before a range is made.
 */
#include "discovery/rangequeue.h"

#include "model/address.h"

namespace {

constexpr quint32 LastPrefix = 0xFEFFFF;   // 254.255.255: a first part of 255 is never reached
constexpr quint32 LoopbackFirst = 127u << 24;
constexpr quint32 LoopbackLast = (128u << 24) - 1;

// An integer typed in a box: digits only (a sign or blank is not one).
std::optional<int> boxInteger(const QString &text)
{
    // At most nine digits are read, so the value stays below 10^9 and cannot overflow an int.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

AddressCursor AddressCursor::range(quint32 initial, quint32 final)
{
    AddressCursor c;
    c.m_current = initial;
    c.m_left = rangeCount(initial, final);
    c.m_rangeRule = true;
    return c;
}

AddressCursor AddressCursor::network(quint32 anyAddressOfTheNetwork)
{
    AddressCursor c;
    // Starts at .0 of the address's /24 and counts 255 addresses, .0 through .254.
    c.m_current = anyAddressOfTheNetwork & 0xFFFFFF00u;
    c.m_left = 255;
    c.m_rangeRule = false;
    return c;
}

void AddressCursor::step()
{
    if (m_left == 0)
        return;
    --m_left;
    // On its last address the cursor stops without moving, so current keeps that final address.
    if (m_left == 0)
        return;
    // Range mode skips .254 and .255: after .253, the next address is .0 of the following /24.
    if (!m_rangeRule || (m_current & 0xFF) + 1 < 254)
        ++m_current;
    else
        m_current = ((m_current >> 8) + 1) << 8;   // .0 of the next /24: the carry runs up the parts
}

quint64 AddressCursor::rangeCount(quint32 initial, quint32 final)
{
    if (initial > final || (initial >> 24) == 255)
        return 0;
    quint32 pi = initial >> 8;
    quint32 di = initial & 0xFF;
    quint32 pf = final >> 8;
    quint32 df = final & 0xFF;
    if (pf > LastPrefix) {
        // a final address in 255.x.x.x: the walk stops where the first part reaches 255
        pf = LastPrefix;
        df = 255;
    }
    const auto lastOf = [](quint32 d) { return qMin<quint32>(d, 253); };
    if (pi == pf)
        return di >= 254 ? 1 : quint64(lastOf(df)) - di + 1;
    const quint64 first = di >= 254 ? 1 : 254 - di;
    const quint64 middle = quint64(pf - pi - 1) * 254;
    const quint64 last = quint64(lastOf(df)) + 1;
    return first + middle + last;
}

void RangeQueue::append(const AddressCursor &cursor)
{
    if (cursor.atEnd())
        return;
    m_cursors.append(cursor);
    m_total += cursor.remaining();
}

std::optional<quint32> RangeQueue::takeNext()
{
    // Drops any exhausted cursors at the front before taking from the first live one.
    while (!m_cursors.isEmpty() && m_cursors.first().atEnd())
        m_cursors.removeFirst();
    if (m_cursors.isEmpty())
        return std::nullopt;
    AddressCursor &c = m_cursors.first();
    const quint32 address = c.current();
    c.step();
    if (c.atEnd())
        m_cursors.removeFirst();
    return address;
}

quint64 RangeQueue::remaining() const
{
    quint64 n = 0;
    for (const AddressCursor &c : m_cursors)
        n += c.remaining();
    return n;
}

RangeChecks::RangeCheck RangeChecks::checkBoxes(const QStringList &eightParts)
{
    RangeCheck check;
    if (eightParts.size() != 8) {
        check.refusal = IncorrectAddressesText;
        return check;
    }
    quint32 addresses[2] = {0, 0};
    for (int i = 0; i < 8; ++i) {
        const std::optional<int> part = boxInteger(eightParts.at(i));
        // Each part must be at most 255, and the first part of either address must not be 127.
        if (!part || *part > 255 || (i % 4 == 0 && *part == 127)) {
            check.refusal = IncorrectAddressesText;
            return check;
        }
        addresses[i / 4] = (addresses[i / 4] << 8) | quint32(*part);
    }
    const quint32 initial = addresses[0];
    const quint32 final = addresses[1];
    if (initial > final) {
        check.refusal = InitialGreaterText;
        return check;
    }
    // Ends outside 127 can still hold it between them.
    if (initial <= LoopbackLast && final >= LoopbackFirst) {
        check.refusal = IncorrectAddressesText;
        return check;
    }
    check.range = Range{initial, final};
    return check;
}

QList<AddressCursor> networkStretches(const QStringList &networks)
{
    QList<AddressCursor> out;
    for (const QString &text : networks) {
        const std::optional<quint32> a = parseDottedAddress(text);
        // Texts that do not parse and loopback networks are skipped without a message.
        if (!a || (*a >> 24) == 127)
            continue;
        out.append(AddressCursor::network(*a));
    }
    return out;
}

int scaledProgress(quint64 done, quint64 total, int barMaximum)
{
    if (total == 0 || barMaximum <= 0)
        return 0;
    done = qMin(done, total);
    // Small totals map one to one: 40 done of 60 on a bar of 100 shows 40. Larger totals are
    // scaled, so 500 done of 1000 on a bar of 100 gives 50.
    if (total <= quint64(barMaximum))
        return int(done);
    // done * barMaximum fits in 64 bits: both factors stay below 2^32
    return int(done * quint64(barMaximum) / total);
}
