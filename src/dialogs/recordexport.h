#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class PingRecords;

// Writes record time stamps as recordTimeStamp does ("dd/mm/yyyy hh:mm.ss AM/PM "
// in local time), for many records in a row: the local offset and the date are
// looked up once per hour (UTC) instead of once per record. An hour whose
// offset changes inside it (a daylight-saving change), or whose first stamp does
// not agree with recordTimeStamp, is written record by record through
// recordTimeStamp itself.
class RecordStampWriter
{
public:
    void append(QByteArray &out, qint64 msSinceEpoch);

private:
    void enterWindow(qint64 msSinceEpoch);

    qint64 m_windowStart = 0;
    qint64 m_windowEnd = 0;        // empty at first
    bool m_fast = false;           // the window's stamps are made here
    int m_offsetSeconds = 0;
    qint64 m_day = 0;              // local day of m_date
    bool m_haveDate = false;
    QByteArray m_date;             // "dd/MM/yyyy "
};

// "View records": one line per record, oldest first, "<time stamp>: <ms>" for a
// record below the time-out and "<time stamp>: WITHOUT ANSWER" for the others.
// Writes them to the file (replacing it) through a temporary file in its folder,
// in pieces, so that the text of every record is never held at once. On failure
// returns false with the reason in error.
bool writeRecordLines(const PingRecords &records, int timeout, const QString &path, QString *error);

// The lines above as one text (tests and small exports).
QByteArray recordLines(const PingRecords &records, int timeout);
