/*
 * Turns a PingRecords list into text lines, "<stamp>: <ms>" or "<stamp>: WITHOUT ANSWER", built by
 * forEachPiece in pieces of about 64 KiB that go to a callback. recordLines gathers the pieces
 * into one buffer, and writeRecordLines streams them through a QSaveFile. The stamps come from one
 * RecordStampWriter per export, which keeps state for one UTC hour at a time. Once per hour it
 * checks that the offset holds and that its own output matches recordTimeStamp. It then builds
 * each stamp by arithmetic, and otherwise calls recordTimeStamp for every record.
 */
#include "dialogs/recordexport.h"

#include "model/pingrecords.h"
#include "model/tico.h"

#include <QDateTime>
#include <QSaveFile>

#include <functional>

namespace {

constexpr qint64 WindowMs = 60 * 60 * 1000;
constexpr qint64 DaySeconds = 24 * 60 * 60;

// Rounds toward minus infinity, where C++ division truncates toward zero. For example,
// floorDiv(-1, 1000) is -1, not 0, so a moment before the epoch falls in the previous second or
// window. b must not be zero.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Takes v in 0..99 and keeps the leading zero, so 7 becomes "07".
inline void appendTwoDigits(QByteArray &out, int v)
{
    out.append(char('0' + v / 10));
    out.append(char('0' + v % 10));
}

// Calls emit for each piece of the lines, at most about chunkBytes each.
template <typename Emit>
bool forEachPiece(const PingRecords &records, int timeout, qsizetype chunkBytes, Emit emitPiece)
{
    RecordStampWriter stamps;
    QByteArray piece;
    // The extra 64 bytes leave room for the line that pushes the piece past chunkBytes.
    piece.reserve(chunkBytes + 64);
    // Holds any int with its sign, at most 11 characters.
    char number[16];
    for (int i = 0; i < records.size(); ++i) {
        stamps.append(piece, records.timeAt(i));
        piece.append(": ", 2);
        const int v = records.responseAt(i);
        if (v < timeout) {
            // a whole number written backwards into the buffer's end
            char *end = number + sizeof number;
            char *p = end;
            // Widened to qint64 so that negating the lowest int cannot overflow.
            qint64 x = v;
            const bool negative = x < 0;
            if (negative)
                x = -x;
            do {
                *--p = char('0' + x % 10);
                x /= 10;
            } while (x);
            if (negative)
                *--p = '-';
            piece.append(p, end - p);
        } else {
            piece.append("WITHOUT ANSWER", 14);
        }
        piece.append('\n');
        // A piece ends at the first line end at or past chunkBytes, so a line is never split
        // between pieces.
        if (piece.size() >= chunkBytes) {
            if (!emitPiece(piece))
                return false;
            piece.clear();
        }
    }
    // With no records, emitPiece is never called and the result is true.
    return piece.isEmpty() || emitPiece(piece);
}

} // namespace

void RecordStampWriter::enterWindow(qint64 ms)
{
    // For example, ms 5,400,000 (1.5 h) gives the window 3,600,000 to 7,200,000.
    m_windowStart = floorDiv(ms, WindowMs) * WindowMs;
    m_windowEnd = m_windowStart + WindowMs;
    const int first = QDateTime::fromMSecsSinceEpoch(m_windowStart).offsetFromUtc();
    const int last = QDateTime::fromMSecsSinceEpoch(m_windowEnd - 1).offsetFromUtc();
    m_fast = first == last;
    m_offsetSeconds = first;
    if (!m_fast)
        return;
    // the window's first moment, made both ways, must agree
    QByteArray made;
    m_haveDate = false;
    // The date is cleared so that append, which takes the fast path here, fetches it anew.
    append(made, m_windowStart);
    m_fast = made == recordTimeStamp(QDateTime::fromMSecsSinceEpoch(m_windowStart)).toLatin1();
}

void RecordStampWriter::append(QByteArray &out, qint64 ms)
{
    // Both bounds start at 0, so the first call always enters a window.
    if (ms < m_windowStart || ms >= m_windowEnd)
        enterWindow(ms);
    if (!m_fast) {
        out.append(recordTimeStamp(QDateTime::fromMSecsSinceEpoch(ms)).toLatin1());
        return;
    }
    // Local seconds: ms 1,500 with offset 3600 gives 1 + 3600 = 3601.
    const qint64 local = floorDiv(ms, 1000) + m_offsetSeconds;
    const qint64 day = floorDiv(local, DaySeconds);
    // The local day can change inside a window when the offset is not whole hours, and between
    // windows.
    if (!m_haveDate || day != m_day) {
        // "dd/MM/yyyy " of the local day, taken from the stamp of this very moment
        m_date = recordTimeStamp(QDateTime::fromMSecsSinceEpoch(ms)).toLatin1().left(11);
        m_day = day;
        m_haveDate = true;
    }
    // For example, second 49,530 gives h 13, m 45, s 30, written "01:45.30 PM ". Hour 0 is written
    // 12 AM.
    const int second = int(local - day * DaySeconds);
    const int h = second / 3600, m = second / 60 % 60, s = second % 60;
    out.append(m_date);
    appendTwoDigits(out, h % 12 == 0 ? 12 : h % 12);
    out.append(':');
    appendTwoDigits(out, m);
    out.append('.');
    appendTwoDigits(out, s);
    out.append(h < 12 ? " AM " : " PM ", 4);
}

QByteArray recordLines(const PingRecords &records, int timeout)
{
    QByteArray all;
    // 1 << 16 is 65,536 bytes per piece. The callback never refuses, so the result is ignored.
    forEachPiece(records, timeout, 1 << 16, [&](const QByteArray &piece) {
        all.append(piece);
        return true;
    });
    return all;
}

bool writeRecordLines(const PingRecords &records, int timeout, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool written = forEachPiece(records, timeout, 1 << 16, [&](const QByteArray &piece) {
        // A short write returns false, which stops the remaining pieces.
        return file.write(piece) == piece.size();
    });
    // Short-circuit evaluation skips commit when writing already failed. The error text is read
    // before cancelWriting discards the temporary file.
    if (!written || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
