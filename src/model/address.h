#pragma once

#include <QString>

#include <optional>

// IPv4 addresses as the map shows them: the dotted form with every octet padded
// to three digits (192.168.001.010), or NoAddressText when none is set. Every
// reader takes each part as a decimal number, so 010.000.000.009 is 10.0.0.9.

inline const QString NoAddressText = QStringLiteral("---.---.---.---");

// The one test of a node's address label: a node whose label fails it is not analysed.
bool isValidAddress(const QString &text);

// Parses a dotted address (padded or plain, parts read as decimal) into its four
// octets; nullopt unless there are exactly four parts of 1..3 digits, each 0..255.
std::optional<quint32> parseDottedAddress(const QString &text);

// "192.168.1.10" -> "192.168.001.010". A text that is not a dotted address comes back unchanged.
QString padAddress(const QString &text);
// "192.168.001.010" -> "192.168.1.10". A text that is not a dotted address comes back unchanged.
QString unpadAddress(const QString &text);
// Host-order address to the padded form.
QString paddedFromIPv4(quint32 address);
