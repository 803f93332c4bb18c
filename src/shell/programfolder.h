#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

// The program's folder: the per-user base folder that holds the settings file,
// the logs, the projects and the data files. "--home DIR" or CENTINEX_HOME
// choose it; otherwise it is the application data location.
class ProgramFolder
{
public:
    // The folder the arguments and the environment name (not created).
    static QString resolve(const QStringList &arguments);
    // The sub-folders start-up creates when missing, relative to the program's folder.
    static QStringList subFolders();

    explicit ProgramFolder(const QString &path);

    QString path() const { return m_path; }
    QString filePath(const QString &relative) const;
    // Creates the folder and its sub-folders; false when the folder cannot be made.
    bool create();

    // The single-instance lock, one per program folder. False when another
    // running program holds it.
    bool lockInstance();

    // Read-only data that ships with the program: the program's folder first,
    // then the build or installed data folder. Empty when found nowhere.
    QString findDataFile(const QString &relative) const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
