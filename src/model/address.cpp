/*
 * Reads and writes dotted IPv4 text. decimalPart reads one part of 1..3 digits. isValidAddress
 * checks a node label against stricter rules. parseDottedAddress packs four parts into a
 * host-order integer, which paddedFromIPv4, padAddress and unpadAddress turn back into text.
 */
#include "model/address.h"

#include <QStringList>

namespace {

// A part of a dotted address: 1..3 decimal digits. Returns -1 when it is not one.
int decimalPart(QStringView part)
{
    // At most three digits, so a part is 0..999; callers check the 0..255 range.
    if (part.isEmpty() || part.size() > 3)
        return -1;
    int value = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

bool isValidAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(u'-') || t.contains(u' '))
        return false;
    if (t.size() < 7 || t.size() > 15)
        return false;
    const QList<QStringView> parts = QStringView(t).split(u'.');
    if (parts.size() != 4)
        return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        values[i] = decimalPart(parts[i]);
        if (values[i] < 0)
            return false;
    }
    // The last octet stops at 254, the first cannot be 127, and the all-zero address is refused
    // below.
    if (values[0] > 255 || values[1] > 255 || values[2] > 255 || values[3] > 254)
        return false;
    if (values[0] == 127)
        return false;
    return values[0] || values[1] || values[2] || values[3];
}

std::optional<quint32> parseDottedAddress(const QString &text)
{
    const QList<QStringView> parts = QStringView(text).trimmed().split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (QStringView part : parts) {
        const int value = decimalPart(part);
        if (value < 0 || value > 255)
            return std::nullopt;
        address = (address << 8) | quint32(value);
    }
    return address;
}

QString paddedFromIPv4(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg((address >> 16) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg((address >> 8) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg(address & 0xFF, 3, 10, QLatin1Char('0'));
}

QString padAddress(const QString &text)
{
    const auto address = parseDottedAddress(text);
    // Text that does not parse, such as NoAddressText, comes back as given.
    return address ? paddedFromIPv4(*address) : text;
}

QString unpadAddress(const QString &text)
{
    const auto a = parseDottedAddress(text);
    if (!a)
        return text;
    return QStringLiteral("%1.%2.%3.%4").arg((*a >> 24) & 0xFF).arg((*a >> 16) & 0xFF).arg((*a >> 8) & 0xFF).arg(*a & 0xFF);
}
