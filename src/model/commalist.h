#pragma once

#include <QString>
#include <QStringList>

// The comma list of the project file (per-condition lists, e-mail address lists).
// Writing: an item holding a blank, a control character, a comma or a double quote
// is put between double quotes with inner quotes doubled; an empty item is written
// as nothing; a list whose only item is empty is written as "".
// Reading: items are split at commas and also at blanks outside quotes; blanks and
// control characters around an item are skipped; a trailing comma adds an empty item.
QString joinCommaList(const QStringList &items);
QStringList splitCommaList(QStringView text);
