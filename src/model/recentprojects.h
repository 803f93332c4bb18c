#pragma once

#include <QString>
#include <QStringList>

// The recent projects (data/lasts.lpr): one full path per line, newest first,
// at most ten, in the same text form as the project file.
class RecentProjects
{
public:
    static constexpr int MaxEntries = 10;

    const QStringList &paths() const { return m_paths; }
    // Opening a project puts it at the top unless it is already first; the eleventh entry falls off.
    void add(const QString &path);
    void clear() { m_paths.clear(); }

    // A missing file leaves the list empty and is not an error.
    bool load(const QString &file);
    bool save(const QString &file);
    QString errorString() const { return m_error; }

private:
    QStringList m_paths;
    QString m_error;
};
