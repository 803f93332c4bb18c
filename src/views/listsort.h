#pragma once

#include <QList>
#include <QString>

// The list's sort: the rows with a value in order of their keys, then the rows
// without one ("-" in a numeric column) in node order, whatever the direction.
// Among equal keys the later node comes first, in both directions. This is the
// order an insertion scan gives (each row, in node order, goes in front of the
// first placed row whose key is not beyond its own), computed as a stable sort of
// the rows in descending node order.
namespace ListSort {

enum Direction { Descending = 0, Ascending = 1 };

// One row's key. Texts compare upper-cased character by character (each on its
// own: "ß" stays "ß"), code unit by code unit, never by locale.
struct Key {
    int index = 0;
    bool hasValue = true;
    qint64 number = 0;
    QString text;
};

// The upper case of one character of a text key.
char16_t upperCase(QChar c);

// keys: one per row, in node order. Returns the node indexes in display order.
QList<int> order(const QList<Key> &keys, bool numeric, int direction);

} // namespace ListSort
