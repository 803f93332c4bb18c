#pragma once

#include "model/project.h"

#include <QByteArray>
#include <QString>

#include <functional>

// This computer as the local machine shows it. The reader puts it on the
// local machine's labels; an empty field leaves the label from the file.
struct LocalIdentity {
    QString hostName;
    QString address;   // dotted IPv4, padded or not
};

// Reads a project file (".pry") into a fresh project. The open project is
// replaced only when the whole file is sound; a malformed file is refused with
// the line number and what was expected there, and the open project stays.
class ProjectReader
{
public:
    void setLocalIdentity(const LocalIdentity &identity) { m_identity = identity; }
    // Called after each loaded machine with (machines loaded, machines in the file, the machine).
    void setProgressHandler(std::function<void(int, int, const Tico &)> handler) { m_progress = std::move(handler); }

    bool readFile(const QString &path, Project &target);
    // Parses data as the file at path; on success target holds the loaded project.
    bool read(const QByteArray &data, const QString &path, Project &target);

    QString errorString() const { return m_error; }
    int errorLine() const { return m_errorLine; }   // 1-based; 0 when the error is not about a line
    // A background picture the file names that does not exist (the project opens without it).
    QString missingBackground() const { return m_missingBackground; }
    // Values outside what the engine and the map can run with that were brought into range, one text
    // each; among them a map width outside 800..9999 or a map height outside 600..9999 pixels.
    QStringList adjustments() const { return m_adjustments; }

private:
    LocalIdentity m_identity;
    std::function<void(int, int, const Tico &)> m_progress;
    QString m_error;
    int m_errorLine = 0;
    QString m_missingBackground;
    QStringList m_adjustments;
    friend class ProjectParser;
};

// Writes a project file. The file is replaced in one step: an interrupted save
// leaves the previous file as it was. A value that would break the line layout
// (a raw CR, LF or NUL) makes the save fail instead of writing a damaged file.
class ProjectWriter
{
public:
    bool writeFile(const Project &project, const QString &path);
    bool serialize(const Project &project, QByteArray *out);
    QString errorString() const { return m_error; }

private:
    QString m_error;
};
