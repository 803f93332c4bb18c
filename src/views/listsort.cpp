/*
 * Orders rows for the list. Keys with a value sort by number or by upper-cased text, keys without
 * one follow in node order, and ties keep the later node first. order picks the key type and hands
 * sortValued an accessor; text keys are upper-cased into one shared buffer whose views serve as
 * the sort values.
 */
#include "views/listsort.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace ListSort {

char16_t upperCase(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII letters are shifted directly; other characters use QChar::toUpper, which maps one code
    // unit to one, so each key keeps its length.
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') ? char16_t(u - ('a' - 'A')) : u;
    return c.toUpper().unicode();
}

namespace {

template<typename Value, typename Get>
QList<int> sortValued(const QList<Key> &keys, int direction, Get get)
{
    struct Entry {
        Value value;
        int index;
    };
    std::vector<Entry> valued;
    QList<int> without;
    valued.reserve(size_t(keys.size()));
    // in descending node order, so that a stable sort leaves equal keys latest node first
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        const Key &k = keys.at(i);
        if (k.hasValue)
            valued.push_back({get(k), k.index});
    }
    for (const Key &k : keys)
        if (!k.hasValue)
            without.append(k.index);
    // Example: ascending, with nodes 0, 1 and 2 valued 5, 5 and 3, entries are collected as 2, 1,
    // 0 and the stable sort gives 2, 1, 0; descending gives 1, 0, 2.
    if (direction == Descending)
        std::stable_sort(valued.begin(), valued.end(), [](const Entry &a, const Entry &b) { return b.value < a.value; });
    else
        std::stable_sort(valued.begin(), valued.end(), [](const Entry &a, const Entry &b) { return a.value < b.value; });
    QList<int> out;
    out.reserve(keys.size());
    for (const Entry &e : valued)
        out.append(e.index);
    // Valueless keys are appended in ascending node order whatever the direction.
    out.append(without);
    return out;
}

} // namespace

QList<int> order(const QList<Key> &keys, bool numeric, int direction)
{
    if (numeric)
        return sortValued<qint64>(keys, direction, [](const Key &k) { return k.number; });
    // every key upper-cased once into one buffer: no allocation per row
    qsizetype total = 0;
    for (const Key &k : keys)
        total += k.text.size();
    std::u16string buffer;
    // The reserve covers every character, so push_back never reallocates and the views returned
    // for earlier keys keep pointing at valid characters.
    buffer.reserve(size_t(total));
    return sortValued<std::u16string_view>(keys, direction, [&buffer](const Key &k) {
        const size_t start = buffer.size();
        for (QChar c : k.text)
            buffer.push_back(upperCase(c));
        return std::u16string_view(buffer.data() + start, size_t(k.text.size()));
    });
}

} // namespace ListSort
