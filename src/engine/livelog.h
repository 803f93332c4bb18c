#pragma once

#include "engine/rtf.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The colours the log's entries use, 0x00BBGGRR.
namespace LogColor {
constexpr BgrColor Black = 0x000000;
constexpr BgrColor Navy = 0x800000;
constexpr BgrColor Red = 0x0000FF;
constexpr BgrColor Purple = 0x800080;
constexpr BgrColor Green = 0x008000;
} // namespace LogColor

// The live log: every entry of the program run as coloured runs of text, and
// its daily file "<program folder>/LOGs/<project file name> yyyy-mm-dd.log.doc"
// ("nuevo_TEMP" for a project never saved) in RTF.
//
// The file of a day only grows. A save writes the whole live log when the
// day's file does not exist yet and otherwise appends what the file lacks,
// rewriting only the brace that closes the document, so that the file stays
// one RTF document and a save costs what it appends. Clearing the live log
// empties the pane, never the file. A file that changed outside the program
// since our last save (an editor saved it) is rewritten whole from the live
// log. A save that fails leaves the live log as it was and is reported in the
// log once, until a save succeeds again.
//
// GUI thread only: workers hand their text to this thread first.
class LiveLog : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit LiveLog(QObject *parent = nullptr);

    // The time source of time stamps and file names; the current local time by default.
    void setClock(Clock clock);
    QDateTime now() const;

    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    QString programFolder() const { return m_programFolder; }
    // The project's file; empty while the project has never been saved.
    void setProjectFile(const QString &projectFile) { m_projectFile = projectFile; }
    QString projectFile() const { return m_projectFile; }

    // "<project file name> yyyy-mm-dd.log.doc", the project file's name with its extension.
    static QString dailyLogFileName(const QString &projectFile, QDate date);
    // The day's file for the current project and the clock's date.
    QString dailyLogPath() const;
    // The folder of the daily files: "LOGs" in the program's folder.
    QString logsFolder() const;

    // The time stamp "dd/mm/yyyy hh:mm.ss AM/PM " of the clock's time as the first run of an entry.
    LogRun timeStamp(BgrColor color = LogColor::Navy) const;

    // Appends the runs at the end of the live log (empty runs are dropped).
    void AppendEntry(const LogRuns &runs);
    // Empties the live log. The day's file keeps what it holds.
    void clear();

    // Brings the day's file up to date with the live log. False when it cannot
    // be written (see errorString()); the live log keeps its content.
    bool SaveDailyLog();
    // Replaces the live log with the day's file of the current project, when
    // that file exists and reads as RTF; otherwise returns false and changes nothing.
    bool LoadDailyLog();

    // The entries now in the live log, oldest first (a loaded file is one entry).
    const QList<LogRuns> &entries() const { return m_entries; }
    QString plainText() const;
    QString errorString() const { return m_error; }

signals:
    // The runs just appended at the end of the live log.
    void logAppended(const LogRuns &runs);
    // The live log was emptied (it may be filled again with a loaded day's file).
    void logCleared();

private:
    // What this program knows of a daily file it wrote or read: it holds the
    // entries before sequence number heldUpTo and ends with the document's
    // closing brace at closeOffset, as long as its size and time are these.
    struct FileState {
        qint64 size = -1;
        QDateTime modified;
        qint64 closeOffset = -1;    // -1: the document cannot be appended to
        RtfColorTable colors;
        qint64 heldUpTo = 0;
    };

    qint64 endSequence() const { return m_firstSequence + m_entries.size(); }
    LogRuns runsFrom(qint64 sequence) const;
    bool writeWhole(const QString &path, const LogRuns &before, const LogRuns &runs);
    bool appendTail(const QString &path, FileState state, const LogRuns &runs);
    FileState stateOf(const QString &path, const RtfReader &reader, qint64 size, qint64 heldUpTo) const;
    bool recordWritten(const QString &path, FileState state);
    bool fail(const QString &path, const QString &reason);

    Clock m_clock;
    QString m_programFolder;
    QString m_projectFile;
    QList<LogRuns> m_entries;
    qint64 m_firstSequence = 0;   // entries removed by clear() before m_entries[0]
    QHash<QString, FileState> m_files;
    QString m_error;
    bool m_failureReported = false;
};
