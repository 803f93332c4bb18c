#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class NeighbourLookup;

// A machine's hardware identity: its MAC address and the maker of its network card.
//
// MAC text: the six bytes, each as two upper-case hexadecimal digits, joined by
// ":" (00:1A:2B:3C:4D:5E). "No MAC." stands for no answer.

inline const QString NoMacText = QStringLiteral("No MAC.");
inline const QString NoManufacturerText = QStringLiteral("No Manufacturer.");

// The MAC text of hardware address bytes: every byte as "%02X", joined by ":".
// "No MAC." for no bytes.
QString macText(const QByteArray &hardwareAddress);

// GetMacAddress: the MAC text of an IPv4 address (padded or plain, every part read
// as a decimal number), or "No MAC.".
// - An address of this computer gives the hardware address of the interface that
//   holds it (a machine is never in its own neighbour table); a loopback address
//   has none. Nothing is sent.
// - Any other address is looked up in the kernel's neighbour table, after one UDP
//   datagram to it has made the kernel resolve it; an address on none of this
//   computer's subnets is sent nothing (see NeighbourLookup). This blocks for up
//   to NeighbourLookup's wait (3 s): call it from a worker thread.
// - A text that is not an address gives "No MAC." with nothing sent.
QString getMacAddress(const QString &addressText);
QString getMacAddress(const QString &addressText, const NeighbourLookup &lookup);

// The MAC text of this computer as the local machine shows it: the hardware address
// of the interface that holds firstLocalIPv4(); "No MAC." when there is none.
QString localMacAddress();

// The MAC prefix list: the lines of "data/sdat/lm.pxs", in file order. Each line is
// six hexadecimal digits (the first three bytes of a MAC address), one separator
// character, and the manufacturer's name to the end of the line. Loaded once at
// start-up; lookups are read-only and may run on several threads at once.
class ManufacturerList
{
public:
    // Below the program's folder.
    static inline const QString RelativePath = QStringLiteral("data/sdat/lm.pxs");

    // Reads the file line by line (LF, CRLF or CR ends a line); each line is read as
    // UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise. A file that
    // cannot be read leaves the list empty and returns false with errorString().
    bool load(const QString &path);
    QString errorString() const { return m_errorString; }

    void setLines(const QStringList &lines) { m_lines = lines; }
    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    qsizetype size() const { return m_lines.size(); }

    // GetManufacturer: the name on the first line that begins with the key of the
    // MAC text, letter case ignored; "No Manufacturer." for a MAC text shorter than
    // 8 characters (which covers "No MAC.") or a key on no line.
    QString getManufacturer(const QString &macText) const;

    // The key of a MAC text: its characters 1, 2, 4, 5, 7 and 8 (the first three
    // bytes without their separators); empty for a text shorter than 8 characters.
    static QString key(const QString &macText);

private:
    QStringList m_lines;
    QString m_errorString;
};
