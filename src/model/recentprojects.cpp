/*
 * Keeps the list of recently opened project paths in memory, newest first and capped at
 * MaxEntries, and reads and writes it as a file with one path per line. The list starts empty
 * until load fills it, and save writes it back whole.
 */
#include "model/recentprojects.h"

#include "model/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void RecentProjects::add(const QString &path)
{
    // a path that cannot stand on one line of the file is not kept
    if (path.isEmpty() || !fitsOnOneLine(path))
        return;
    // Only an identical first entry is skipped, so a path already further down is added again at
    // the top and can then appear twice.
    if (m_paths.isEmpty() || m_paths.front() != path)
        m_paths.prepend(path);
    while (m_paths.size() > MaxEntries)
        m_paths.removeLast();
}

bool RecentProjects::load(const QString &file)
{
    m_paths.clear();
    QFile f(file);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    // A final line break leaves an empty last piece, and the isEmpty test skips it.
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Lines past the tenth kept entry are ignored, so a longer file is cut to MaxEntries.
        if (!line.isEmpty() && fitsOnOneLine(line) && m_paths.size() < MaxEntries)
            m_paths.append(decodeLine(line));
    }
    return true;
}

bool RecentProjects::save(const QString &file)
{
    // Creates the folder the file goes in so a first save can succeed.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    QByteArray data;
    for (const QString &p : std::as_const(m_paths))
        data += p.toUtf8() + "\r\n";
    f.write(data);
    if (!f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}
