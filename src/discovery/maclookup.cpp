/*
 * Finds the MAC text of an IPv4 address and the card maker for a MAC text. An address held by one
 * of this computer's interfaces is answered from that interface; any other address goes to a
 * neighbour lookup, whose hardware bytes must be six long. The prefix list is loaded once into
 * memory, and getManufacturer scans it with a key built from the MAC text's first three bytes.
 */
#include "discovery/maclookup.h"

#include "model/address.h"
#include "model/textcodec.h"
#include "net/localhost.h"
#include "net/neighbourtable.h"

#include <QFile>
#include <QNetworkInterface>

#include <optional>

namespace {

constexpr int MacBytes = 6;

// The interface holding `address` as one of its own; nullopt when none does.
std::optional<QNetworkInterface> interfaceHolding(quint32 address)
{
    // Scans every interface and each of its IPv4 entries in turn; the first match wins.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol
                && entry.ip().toIPv4Address() == address)
                return iface;
        }
    }
    return std::nullopt;
}

// The MAC text of an interface; "No MAC." for loopback and for an interface
// without a 6-byte hardware address.
QString interfaceMac(const QNetworkInterface &iface)
{
    if (iface.flags() & QNetworkInterface::IsLoopBack)
        return NoMacText;
    QString hex = iface.hardwareAddress();
    // fromHex skips characters that are not hex digits, so the length of the stripped text is
    // checked as well: only exactly twelve digits giving six bytes, not all of them zero, count as
    // an address.
    hex.remove(u':');
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (hex.size() != 2 * MacBytes || bytes.size() != MacBytes || bytes == QByteArray(MacBytes, '\0'))
        return NoMacText;
    return macText(bytes);
}

} // namespace

QString macText(const QByteArray &hardwareAddress)
{
    if (hardwareAddress.isEmpty())
        return NoMacText;
    // toHex gives lower-case pairs joined by colons, and upper-casing turns 00:1a:2b into
    // 00:1A:2B.
    return QString::fromLatin1(hardwareAddress.toHex(':').toUpper());
}

QString getMacAddress(const QString &addressText)
{
    return getMacAddress(addressText, NeighbourLookup());
}

QString getMacAddress(const QString &addressText, const NeighbourLookup &lookup)
{
    const auto address = parseDottedAddress(addressText);
    if (!address)
        return NoMacText;
    if (const auto own = interfaceHolding(*address))
        return interfaceMac(*own);
    const QByteArray bytes = lookup.lookup(*address).hardwareAddress;
    // Any answer that is not exactly six bytes long, including an empty one, is reported as no
    // MAC.
    return bytes.size() == MacBytes ? macText(bytes) : NoMacText;
}

QString localMacAddress()
{
    const QHostAddress address = firstLocalIPv4();
    if (address.isNull())
        return NoMacText;
    const auto own = interfaceHolding(address.toIPv4Address());
    return own ? interfaceMac(*own) : NoMacText;
}

bool ManufacturerList::load(const QString &path)
{
    // The list is cleared first, so a failed open or read leaves it empty.
    m_lines.clear();
    m_errorString.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = QStringLiteral("Cannot open the MAC prefix list %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_errorString = QStringLiteral("Cannot read the MAC prefix list %1: %2").arg(path, file.errorString());
        return false;
    }
    qsizetype start = 0;
    const qsizetype n = data.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        m_lines << decodeLine(QByteArrayView(data).sliced(start, end - start));
        // A CR followed by an LF is one break. A last line without a break is still kept, and a
        // trailing break adds no empty line: the bytes a, CR, LF, b, LF give the two lines a and
        // b.
        if (end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return true;
}

QString ManufacturerList::key(const QString &macText)
{
    if (macText.size() < 8)
        return QString();
    // Skips the separators at positions 2 and 5: 00:1A:2B:3C:4D:5E gives 001A2B.
    const QChar k[] = {macText[0], macText[1], macText[3], macText[4], macText[6], macText[7]};
    return QString(k, 6);
}

QString ManufacturerList::getManufacturer(const QString &macText) const
{
    const QString k = key(macText);
    if (k.isEmpty())
        return NoManufacturerText;
    for (const QString &line : m_lines) {
        if (line.startsWith(k, Qt::CaseInsensitive))
            return line.mid(7);
    }
    return NoManufacturerText;
}
