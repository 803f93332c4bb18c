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
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += u',';
        const QString &item = items[i];
        if (needsQuotes(item)) {
            out += u'"';
            for (QChar c : item) {
                if (c == u'"')
                    out += u'"';
                out += c;
            }
            out += u'"';
        } else {
            out += item;
        }
    }
    return out;
}

QStringList splitCommaList(QStringView text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    // A NUL ends the text, as it ends the string the list was first read from.
    auto at = [&](qsizetype i) { return i < n ? text[i] : QChar(0); };
    while (isBlankOrControl(at(p)))
        ++p;
    while (at(p).unicode() != 0) {
        QString item;
        if (at(p) == u'"') {
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    if (at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (at(p).unicode() > u' ' && at(p) != u',')
                ++p;
            item = text.mid(start, p - start).toString();
        }
        items.append(item);
        while (isBlankOrControl(at(p)))
            ++p;
        if (at(p) == u',') {
            if (at(p + 1).unicode() == 0)
                items.append(QString());
            do
                ++p;
            while (isBlankOrControl(at(p)));
        }
    }
    return items;
}
