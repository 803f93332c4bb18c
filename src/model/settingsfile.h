#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The program's settings file ("Centinex.ini"), read and written as the INI
// files of the Windows platform are, so that a file written by hand or by any
// tool that writes values raw reads as it looks:
//
// - "[Section]" starts a section; "key=value" is an entry; a line whose first
//   non-blank character is ';' or '#' is a comment. Section and key names are
//   trimmed and compared without regard to case; the first entry of a key
//   in a section counts.
// - A value is the raw text after the first '=' up to the line's end, trimmed.
//   Commas, semicolons, backslashes and quotes inside it are plain characters;
//   only a pair of matching quotes ("..." or '...') around the whole value is
//   dropped, as the platform does.
// - Each line is read as UTF-8 when it is valid UTF-8, else as Windows-1252;
//   lines are written as UTF-8.
//
// The writer puts a value inside double quotes exactly when it starts or ends
// with a blank or is itself enclosed in a matching pair of quotes, so every
// value that fits on one line reads back exactly as it was set. Setting a value
// changes only that entry's line: comments, unknown sections and keys, their
// order and their bytes stay as they were.
class SettingsFile
{
public:
    // Reads the file. A missing file is an empty document (true); a file that
    // exists but cannot be read gives false and errorString().
    bool load(const QString &path);
    // Takes the document from the bytes of a file.
    void parse(QByteArrayView bytes);

    // The value of the first `key` entry in `section`, or nothing when there is none.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    bool contains(const QString &section, const QString &key) const { return value(section, key).has_value(); }

    // Sets the value of the first `key` entry in `section`, adding the entry (and
    // the section) when missing. A value that cannot be written on one line (a
    // line break, a NUL, text that UTF-8 cannot carry) is stored empty instead:
    // false then.
    bool setValue(const QString &section, const QString &key, const QString &value);
    // Removes every `key` entry of `section`.
    void remove(const QString &section, const QString &key);

    // The document as file bytes (the file's own line breaks, CR LF or LF).
    QByteArray toBytes() const;
    // Writes the document in one step (a save never leaves a half-written file),
    // readable and writable by the owner only. False and errorString() on failure.
    bool save(const QString &path);
    QString errorString() const { return m_error; }

    // A value as read from the text after '=' (trimmed, enclosing quotes dropped).
    static QString decodeValue(QStringView text);
    // The text to write after '=' so that decodeValue gives `value` back; nothing
    // when the value cannot be written on one line.
    static std::optional<QString> encodeValue(const QString &value);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        QByteArray raw;   // as in the file, without the line break
        Kind kind = Kind::Other;
        QString name;     // the section's name or the entry's key
        QString value;    // the entry's value
    };
    static Line parseLine(QByteArray raw, bool first);
    qsizetype findEntry(const QString &section, const QString &key) const;

    QList<Line> m_lines;
    bool m_crlf = false;
    QString m_error;
};
