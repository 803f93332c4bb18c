/*
 * Keeps a list of host names with no repeats, sorted without regard to letter case, and reads it
 * from or writes it to a text file. parse turns file bytes into the cleaned list and serialize
 * turns a list back into bytes; load and save move m_hosts through them. listable is the single
 * check both for hosts read from the file and for hosts typed into add, so the file and the list
 * in memory follow one rule.
 */
#include "net/telnethostlist.h"

#include "model/textcodec.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

bool hasControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
    });
}

bool lessIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

QString TelnetHostList::listable(const QString &typed)
{
    // Trimming first makes "  example " and "example" the same entry, and a host made only of
    // blanks comes out empty and is refused.
    const QString host = typed.trimmed();
    if (host.isEmpty() || hasControl(host))
        return {};
    return host;
}

QStringList TelnetHostList::parse(QByteArrayView data)
{
    QStringList hosts;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArrayView line = data.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // The position moves past the LF before any line is dropped, so a rejected line never
        // stalls the loop; a last line without LF ends at data.size().
        start = end + 1;
        const QString host = listable(decodeLine(line));
        if (host.isEmpty())
            continue;
        // Compared with the hosts kept so far, so of "Host" and "host" the one read first stays.
        const bool seen = std::any_of(hosts.cbegin(), hosts.cend(), [&host](const QString &h) {
            return QString::compare(h, host, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            hosts << host;
    }
    std::stable_sort(hosts.begin(), hosts.end(), lessIgnoringCase);
    return hosts;
}

QByteArray TelnetHostList::serialize(const QStringList &hosts)
{
    QByteArray out;
    for (const QString &host : hosts) {
        out += host.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool TelnetHostList::load(const QString &path)
{
    // Cleared before any check, so a file that exists but cannot be opened leaves an empty list,
    // not the previous one.
    m_hosts.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_hosts = parse(file.readAll());
    return true;
}

bool TelnetHostList::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(serialize(m_hosts));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool TelnetHostList::contains(const QString &host) const
{
    return m_hosts.contains(host.trimmed(), Qt::CaseInsensitive);
}

int TelnetHostList::add(const QString &typed)
{
    const QString host = listable(typed);
    if (host.isEmpty() || contains(host))
        return -1;
    // upper_bound needs m_hosts sorted by this same comparison. With alpha and gamma listed, "
    // Beta " is trimmed to "Beta", placed at index 1, and 1 is returned.
    const auto at = std::upper_bound(m_hosts.begin(), m_hosts.end(), host, lessIgnoringCase);
    const int index = int(at - m_hosts.begin());
    m_hosts.insert(index, host);
    return index;
}
