#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The telnet page's remembered hosts, kept in "hosts.ldh" in the program's folder:
// one host a line, lines ended by CR LF, sorted without regard to letter case.
class TelnetHostList
{
public:
    static QString fileName() { return QStringLiteral("hosts.ldh"); }

    // Lines ended by LF or CR LF, each read as UTF-8 when valid and as Windows-1252
    // otherwise, then trimmed; blank lines, lines holding control characters and
    // repeats (letter case aside) are dropped; the rest sorted ignoring case.
    static QStringList parse(QByteArrayView data);
    // The whole list, CR LF after every line, UTF-8.
    static QByteArray serialize(const QStringList &hosts);
    // The form a typed host takes in the list; empty when it cannot be listed.
    static QString listable(const QString &typed);

    // A missing file is an empty list (true); false only when the file exists but cannot be read.
    bool load(const QString &path);
    // Written whole through a save file: the old file stays until the new one is complete.
    bool save(const QString &path, QString *error = nullptr) const;

    const QStringList &hosts() const { return m_hosts; }
    bool contains(const QString &host) const;
    // Adds a host in its sorted place: its index, or -1 when it is listed already or cannot be listed.
    int add(const QString &typed);

private:
    QStringList m_hosts;
};
