#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text of the line-oriented files (project, recent list). Files written by the
// first Windows version are 8-bit Windows-1252; this program writes UTF-8. A line
// is read as UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise.

bool isValidUtf8(QByteArrayView bytes);
QString decodeWindows1252(QByteArrayView bytes);
QString decodeLine(QByteArrayView bytes);

// A stored line may never hold a raw CR, LF or NUL: it would break the layout
// of the file. True when the text holds none of them.
bool fitsOnOneLine(QStringView text);
bool fitsOnOneLine(QByteArrayView bytes);
// The form values take when they enter the model: line breaks become blanks and
// NUL characters are dropped.
QString singleLine(const QString &text);

// The project file keeps a node's description on one line by raising the code of
// every byte but the last by one (so CR 13 and LF 10 become 14 and 11); the last
// byte is kept as it is. The text is first put in a form whose shifted bytes
// cannot be CR, LF or NUL: trailing line breaks are dropped, a tab (which would
// shift to LF) becomes a blank, a form feed (which would shift to CR) and NUL are
// dropped. A description without those characters is stored exactly shifted.
QString storableDescription(const QString &text);
QByteArray encodeDescription(const QString &text);
QString decodeDescription(QByteArrayView stored);
