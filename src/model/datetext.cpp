/*
 * Writes dates in one fixed day-first form and parses the day-first forms with one regular
 * expression. The parsed parts are then checked through QDate and QTime, which reject dates such
 * as 31/02 and times such as 10:75.
 */
#include "model/datetext.h"

#include <QLocale>
#include <QRegularExpression>

QString writeDateText(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

std::optional<QDateTime> readDateText(const QString &text)
{
    // day, month, year (2 or 4 digits) with "/", "-" or "." between them, then an
    // optional time of hours and minutes, optional seconds, optional AM/PM.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{1,2})\s*([/.-])\s*(\d{1,2})\s*\2\s*(\d{4}|\d{2}))"
        R"((?:[\sT,]+(\d{1,2})[:.](\d{1,2})(?:[:.](\d{1,2}))?\s*([AaPp]\.?\s*[Mm]\.?)?)?\s*$)"));
    // The backreference makes both date separators the same, so 05/03-2024 does not match.
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int day = m.captured(1).toInt();
    const int month = m.captured(3).toInt();
    int year = m.captured(4).toInt();
    if (m.captured(4).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    if (m.hasCaptured(5) && !m.captured(5).isEmpty()) {
        hour = m.captured(5).toInt();
        minute = m.captured(6).toInt();
        second = m.captured(7).isEmpty() ? 0 : m.captured(7).toInt();
        const QString half = m.captured(8).toUpper();
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            const bool pm = half.startsWith(QLatin1Char('P'));
            // 12 AM is midnight and 12 PM is noon; 1 PM becomes 13, and an hour of 0 or 13 with
            // AM/PM is refused.
            if (hour == 12)
                hour = pm ? 12 : 0;
            else if (pm)
                hour += 12;
        }
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}
