/*
 * Writes and reads the project file's comma lists. joinCommaList quotes only the items that need
 * it. splitCommaList walks the text one character at a time: it reads a quoted or a bare item,
 * then skips blanks and at most one comma. A list whose only item is empty is written as "" and
 * reads back as one empty item.
 */
#include "model/commalist.h"

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

bool needsQuotes(const QString &item)
{
    for (QChar c : item)
        if (c.unicode() <= u' ' || c == u'"' || c == u',')
            return true;
    return false;
}

} // namespace

QString joinCommaList(const QStringList &items)
{
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    // The reserve allows one separator and two quotes per item; doubled inner quotes can still
    // make the string grow.
    qsizetype length = items.size();
    for (const QString &item : items)
        length += item.size() + 2;
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += u',';
        const QString &item = items[i];
        if (!needsQuotes(item)) {
            out += item;
            continue;
        }
        out += u'"';
        qsizetype start = 0;
        for (qsizetype k = 0; k < item.size(); ++k) {
            // Each quote is copied with the span before it and then written once more, so a"b
            // becomes "a""b".
            if (item[k] == u'"') {
                out.append(item.constData() + start, k + 1 - start);
                out += u'"';
                start = k + 1;
            }
        }
        out.append(item.constData() + start, item.size() - start);
        out += u'"';
    }
    return out;
}

QStringList splitCommaList(QStringView text)
{
    QStringList items;
    const qsizetype n = text.size();
    const QChar *d = text.data();
    qsizetype p = 0;
    // A NUL ends the text, as it ends the string the list was first read from.
    auto at = [&](qsizetype i) { return i < n ? d[i] : QChar(0); };
    while (isBlankOrControl(at(p)))
        ++p;
    while (at(p).unicode() != 0) {
        if (at(p) == u'"') {
            // copy the spans between doubled quotes in one go
            QString item;
            ++p;
            qsizetype start = p;
            while (p < n) {
                if (d[p] == u'"') {
                    item.append(d + start, p - start);
                    if (at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        start = p;
                        continue;
                    }
                    ++p;
                    // start = -1 marks a closed quote, so the tail copy below runs only for a
                    // quote left open, which takes the rest of the text.
                    start = -1;
                    break;
                }
                ++p;
            }
            if (start >= 0 && start < n)
                item.append(d + start, n - start);
            items.append(std::move(item));
        } else {
            const qsizetype start = p;
            // A bare item stops at a blank as well as at a comma, so a b reads as two items.
            while (at(p).unicode() > u' ' && at(p) != u',')
                ++p;
            items.append(QString(d + start, p - start));
        }
        while (isBlankOrControl(at(p)))
            ++p;
        if (at(p) == u',') {
            // Only a comma that ends the text adds this empty item: "a," reads as a and an empty
            // item, while ",a" gets its empty first item from the bare branch.
            if (at(p + 1).unicode() == 0)
                items.append(QString());
            do
                ++p;
            while (isBlankOrControl(at(p)));
        }
    }
    return items;
}
