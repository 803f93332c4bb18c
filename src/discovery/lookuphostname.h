#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

inline const QString NoHostNameText = QStringLiteral("-Sin Nombre-");

// LookupHostName: the host name of a dotted address (padded or plain, every part
// read as decimal: "010.213.000.011" is 10.213.0.11), "-Sin Nombre-" when the
// address has no name, and an empty text when the text is not a dotted address.
// The text never reaches the C library: only the parsed address does. Blocks on
// the resolver: call it from a worker thread.
QString lookupHostName(const QString &addressText);
// The same with the reverse lookup given (the tests' scripted resolver).
QString lookupHostName(const QString &addressText,
                       const std::function<std::optional<QString>(quint32)> &nameOf);
