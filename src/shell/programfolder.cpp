/*
 * Finds, creates and locks the per-user folder the program works in, and looks up the data files
 * it ships with. resolve() picks the path from the arguments, then the environment, then the
 * platform location. A ProgramFolder built on that path makes the folder with create() and guards
 * it against a second running program with lockInstance(); the lock lasts as long as the object.
 * findDataFile() searches the folder before the application, install and build data folders.
 */
#include "shell/programfolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef CENTINEX_BUILD_DATA_DIR
#define CENTINEX_BUILD_DATA_DIR ""
#endif
#ifndef CENTINEX_INSTALL_DATA_DIR
#define CENTINEX_INSTALL_DATA_DIR ""
#endif

QString ProgramFolder::resolve(const QStringList &arguments)
{
    // Index 0 is the program itself. The first --home wins, and a trailing "--home" with nothing
    // after it is skipped rather than taken as an empty path.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (a.startsWith(QLatin1String("--home=")))
            return QDir(a.mid(7)).absolutePath();
    }
    const QString env = qEnvironmentVariable("CENTINEX_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QStringList ProgramFolder::subFolders()
{
    // The others appear when first written: "proyectos" with the save dialogs,
    // "data" with the recent list, "help" with the help page.
    return {QStringLiteral("LOGs")};
}

ProgramFolder::ProgramFolder(const QString &path)
    : m_path(QDir::cleanPath(path))
{
}

QString ProgramFolder::filePath(const QString &relative) const
{
    return m_path + QLatin1Char('/') + relative;
}

bool ProgramFolder::create()
{
    QDir dir;
    if (!dir.mkpath(m_path))
        return false;
    bool ok = true;
    for (const QString &sub : subFolders())
        ok = dir.mkpath(filePath(sub)) && ok;
    return ok;
}

bool ProgramFolder::lockInstance()
{
    // In the runtime folder when there is one, keyed by the program's folder, so that
    // two programs on separate folders (parallel tests) never collide.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty() || !QFileInfo(base).isWritable())
        base = QDir::tempPath();
    // The canonical path resolves links, so two spellings of an existing folder share one lock
    // file; only the first 16 hex digits of the SHA-1 go into its name.
    const QByteArray key = QCryptographicHash::hash((QDir(m_path).exists() ? QDir(m_path).canonicalPath() : QDir(m_path).absolutePath()).toUtf8(),
                                                    QCryptographicHash::Sha1).toHex().left(16);
    m_lock = std::make_unique<QLockFile>(base + QStringLiteral("/centinex-") + QString::fromLatin1(key)
                                         + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    // A timeout of 0 makes tryLock return at once instead of waiting for the holder to let go.
    return m_lock->tryLock(0);
}

QString ProgramFolder::findDataFile(const QString &relative) const
{
    // The order here is the search order. Roots left empty, as the two data-folder macros are by
    // default, are skipped.
    const QStringList roots{m_path, QCoreApplication::applicationDirPath(), QStringLiteral(CENTINEX_INSTALL_DATA_DIR),
                            QStringLiteral(CENTINEX_BUILD_DATA_DIR)};
    for (const QString &root : roots) {
        if (root.isEmpty())
            continue;
        const QString candidate = root + QLatin1Char('/') + relative;
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}
