#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date fields of a machine's "Other data" (date of purchase, guarantee
// expiration) are free text in the project file. The program writes one fixed,
// locale-independent form and reads back that form and the other day-first
// forms earlier versions wrote ("05/03/2024", "5/3/2024 9:07", "05-03-2024
// 09:07:00", "05.03.2024", with or without AM/PM), so that a date written under
// one locale reads the same under another.

// "dd/MM/yyyy HH:mm:ss", e.g. "05/03/2024 14:30:00".
QString writeDateText(const QDateTime &when);
// nullopt for an empty text or one that is no day-first date.
std::optional<QDateTime> readDateText(const QString &text);
