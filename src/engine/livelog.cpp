/*
 * Keeps the live log as a list of entries, each a list of coloured runs, and mirrors it into a
 * daily RTF file. Entries carry implicit sequence numbers (m_firstSequence plus their index), so a
 * save can tell which entries a file already holds even after clear(). m_files caches, per path,
 * the size, modification time, closing-brace offset, colour table and sequence reached at the last
 * write or read. SaveDailyLog uses that cache to choose between appending a tail and rewriting the
 * whole document. Every write failure goes through fail(), which sets errorString() and reports
 * into the log once.
 */
#include "engine/livelog.h"

#include "model/tico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

LiveLog::LiveLog(QObject *parent) : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); }) {}

void LiveLog::setClock(Clock clock)
{
    // An empty Clock is replaced by the default, so now() never calls an empty std::function.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

QDateTime LiveLog::now() const
{
    return m_clock();
}

QString LiveLog::dailyLogFileName(const QString &projectFile, QDate date)
{
    const QString name = projectFile.isEmpty() ? QStringLiteral("nuevo_TEMP") : QFileInfo(projectFile).fileName();
    // The file name keeps its extension and the date follows after a space, e.g. "plant.cfg" gives
    // "plant.cfg yyyy-MM-dd.log.doc".
    return name + date.toString(u" yyyy-MM-dd") + QStringLiteral(".log.doc");
}

QString LiveLog::logsFolder() const
{
    return m_programFolder + QStringLiteral("/LOGs");
}

QString LiveLog::dailyLogPath() const
{
    return logsFolder() + u'/' + dailyLogFileName(m_projectFile, now().date());
}

LogRun LiveLog::timeStamp(BgrColor color) const
{
    return LogRun{recordTimeStamp(now()), color, false};
}

// Runs with empty text are dropped; an entry left with no runs is ignored entirely and emits no
// signal.
void LiveLog::AppendEntry(const LogRuns &runs)
{
    LogRuns entry;
    entry.reserve(runs.size());
    for (const LogRun &r : runs)
        if (!r.text.isEmpty())
            entry.append(r);
    if (entry.isEmpty())
        return;
    m_entries.append(entry);
    emit logAppended(entry);
}

void LiveLog::clear()
{
    // Advancing m_firstSequence by the cleared count keeps later entries numbered above those
    // already saved. For example, 3 entries with first 0 become first 3, so a file whose heldUpTo
    // is 3 gets only new entries.
    m_firstSequence += m_entries.size();
    m_entries.clear();
    emit logCleared();
}

QString LiveLog::plainText() const
{
    QString text;
    for (const LogRuns &entry : m_entries)
        for (const LogRun &r : entry)
            text += r.text;
    return text;
}

LogRuns LiveLog::runsFrom(qint64 sequence) const
{
    LogRuns runs;
    // A sequence below m_firstSequence clamps to index 0. With first 5, sequence 7 starts at
    // m_entries[2]; a sequence at or past endSequence() yields nothing.
    for (qsizetype i = qsizetype(qMax<qint64>(0, sequence - m_firstSequence)); i < m_entries.size(); ++i)
        runs += m_entries[i];
    return runs;
}

// Chooses one of four paths: create a missing file, append to a known unchanged file, rewrite a
// known file changed elsewhere, or append after an unknown file's content.
bool LiveLog::SaveDailyLog()
{
    if (m_programFolder.isEmpty())
        return fail(QString(), QStringLiteral("no program folder is set"));
    const QString path = dailyLogPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(path, QStringLiteral("its folder cannot be created"));

    const QFileInfo info(path);
    bool ok = false;
    if (!info.exists()) {
        ok = writeWhole(path, {}, runsFrom(m_firstSequence));
    } else if (!info.isFile()) {
        return fail(path, QStringLiteral("it is not a file"));
    } else if (auto known = m_files.find(path); known != m_files.end()) {
        // Size and modification time are compared with the values recorded after our own last
        // write or read.
        if (info.size() == known->size && info.lastModified() == known->modified)
            ok = appendTail(path, *known, runsFrom(qMax(known->heldUpTo, m_firstSequence)));
        else
            ok = writeWhole(path, {}, runsFrom(m_firstSequence));   // changed outside: the live log replaces it
    } else {
        // A file of this day that this run has not written yet (an earlier run
        // wrote it): it keeps what it holds and gets the whole live log after it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(path, file.errorString());
        const QByteArray data = file.readAll();
        file.close();
        RtfReader reader;
        if (reader.read(data)) {
            // Its heldUpTo is m_firstSequence, so the whole current live log counts as not yet in
            // the file.
            ok = appendTail(path, stateOf(path, reader, data.size(), m_firstSequence), runsFrom(m_firstSequence));
        } else {
            ok = writeWhole(path, {}, runsFrom(m_firstSequence));   // no document to add to
        }
    }
    // Resetting the flag lets the next failure be reported again.
    if (ok) {
        m_error.clear();
        m_failureReported = false;
    }
    return ok;
}

// The file is read and parsed before anything is cleared, so a failure leaves the live log
// untouched.
bool LiveLog::LoadDailyLog()
{
    const QString path = dailyLogPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("The LOG file %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    RtfReader reader;
    if (!reader.read(data)) {
        m_error = QStringLiteral("The LOG file %1 cannot be read: %2").arg(path, reader.errorString());
        return false;
    }
    m_firstSequence += m_entries.size();
    m_entries.clear();
    emit logCleared();
    // The file's runs become a single entry.
    if (!reader.runs().isEmpty()) {
        m_entries.append(reader.runs());
        emit logAppended(reader.runs());
    }
    // heldUpTo is endSequence(), so the loaded entry counts as already in the file and the next
    // save appends only later entries.
    m_files.insert(path, stateOf(path, reader, data.size(), endSequence()));
    m_error.clear();
    return true;
}

LiveLog::FileState LiveLog::stateOf(const QString &path, const RtfReader &reader, qint64 size, qint64 heldUpTo) const
{
    FileState state;
    state.size = size;
    state.modified = QFileInfo(path).lastModified();
    state.closeOffset = reader.documentEnd();
    state.colors = reader.colorTable();
    state.heldUpTo = heldUpTo;
    return state;
}

// Builds the document in memory: header, then `before` (content kept from the file), then `runs`,
// then the closing. The colour table starts from the standard one and gains every colour either
// list uses. QSaveFile replaces the file only on commit, so a failed write leaves the old file in
// place.
bool LiveLog::writeWhole(const QString &path, const LogRuns &before, const LogRuns &runs)
{
    FileState state;
    state.colors = RtfColorTable::standard();
    state.colors.addColorsOf(before);
    state.colors.addColorsOf(runs);
    QByteArray doc = RtfWriter::header(state.colors);
    RtfWriter::appendRuns(doc, before, state.colors);
    RtfWriter::appendRuns(doc, runs, state.colors);
    // closeOffset is the length before the closing, where the next append must start.
    state.closeOffset = doc.size();
    doc += RtfWriter::closing();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(doc) != doc.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        // The cached state would be stale, so the next save treats the file as unknown.
        m_files.remove(path);
        return fail(path, reason);
    }
    state.heldUpTo = endSequence();
    return recordWritten(path, state);
}

bool LiveLog::appendTail(const QString &path, FileState state, const LogRuns &runs)
{
    bool pending = false;
    // Only runs with text count; with none, nothing is written and the cached state stays as it
    // was.
    for (const LogRun &r : runs)
        pending = pending || !r.text.isEmpty();
    if (!pending)
        return true;
    // Rereads the file's own runs so they are written back before the new ones. If the file cannot
    // be parsed, the live log alone replaces it.
    if (state.closeOffset < 0 || !state.colors.covers(runs)) {
        // The document's end or its colour table must change: write it anew
        // with what it holds, then what it lacks. Seldom: a new colour, or a
        // document that was cut short.
        QFile file(path);
        RtfReader reader;
        if (!file.open(QIODevice::ReadOnly))
            return fail(path, file.errorString());
        if (reader.read(file.readAll()))
            return writeWhole(path, reader.runs(), runs);
        return writeWhole(path, {}, runsFrom(m_firstSequence));
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fail(path, file.errorString());
    // what follows the text: the closing brace and the line break (and what another writer put there)
    const QByteArray oldEnd = file.seek(state.closeOffset) ? file.readAll() : QByteArray();
    // The bytes at closeOffset must begin with the closing brace; otherwise the cached offset does
    // not describe this file.
    if (!oldEnd.startsWith('}')) {
        file.close();
        return writeWhole(path, {}, runsFrom(m_firstSequence));   // not the document we know
    }
    QByteArray tail;
    RtfWriter::appendRuns(tail, runs, state.colors);
    const qint64 body = tail.size();
    tail += RtfWriter::closing();
    // resize truncates whatever lay beyond the old end, so the file ends exactly with the new
    // closing.
    if (!file.seek(state.closeOffset) || file.write(tail) != tail.size() || !file.flush()
        || !file.resize(state.closeOffset + tail.size())) {
        const QString reason = file.errorString();
        // put the old end back, so that the document stays whole
        const bool restored = file.seek(state.closeOffset) && file.write(oldEnd) == oldEnd.size() && file.flush()
                              && file.resize(state.closeOffset + oldEnd.size());
        file.close();
        // After a successful restore the old state is recorded with fresh size and time; otherwise
        // the cache entry is dropped.
        if (!restored || !recordWritten(path, state))
            m_files.remove(path);
        return fail(path, reason);
    }
    file.close();
    // The closing moves forward by the appended body, e.g. offset 1000 plus a 200-byte body gives
    // 1200.
    state.closeOffset += body;
    state.heldUpTo = endSequence();
    return recordWritten(path, state);
}

bool LiveLog::recordWritten(const QString &path, FileState state)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        m_files.remove(path);
        return fail(path, QStringLiteral("it vanished while it was written"));
    }
    // Recording the size and time right after our own write keeps the next save from taking it as
    // an outside change.
    state.size = info.size();
    state.modified = info.lastModified();
    m_files.insert(path, state);
    return true;
}

bool LiveLog::fail(const QString &path, const QString &reason)
{
    m_error = QStringLiteral("The LOG file %1 cannot be written: %2").arg(path, reason);
    if (!m_failureReported) {
        // once until a save succeeds again; the report reaches the file with that save
        m_failureReported = true;
        // The report enters the live log after the file's heldUpTo, so the next successful save
        // writes it into the file.
        AppendEntry({timeStamp(),
                     {QStringLiteral("Error: "), LogColor::Red, true},
                     {QStringLiteral("the LOG file "), LogColor::Black, false},
                     {QFileInfo(path).fileName(), LogColor::Black, true},
                     {QStringLiteral(" cannot be written (%1). The LOG goes on here and is saved as soon as the file "
                                     "can be written.\r\n")
                          .arg(reason),
                      LogColor::Black, false}});
    }
    return false;
}
