/*
 * Reads an INI-style settings file into a list of lines. Each line keeps its raw bytes next to its
 * parsed kind, name and value, so a save writes back comments, blank lines, spacing and quoting
 * unchanged and rewrites only the entries that changed or were added. Lookups walk the lines in
 * order while tracking the current section, compare section and key names case-insensitively, and
 * use the first match. QSaveFile replaces the file in one step.
 */
#include "model/settingsfile.h"

#include "model/textcodec.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool enclosedInQuotes(QStringView text)
{
    // Both ends must carry the same quote character. "'a'" and "\"a\"" count as quoted, but "\"a'"
    // does not, and neither does a lone quote character.
    return text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front();
}

bool blankLine(const QByteArray &raw)
{
    return raw.trimmed().isEmpty();
}

} // namespace

QString SettingsFile::decodeValue(QStringView text)
{
    const QStringView t = text.trimmed();
    // Example: '  " x " ' trims to '" x "' and yields ' x ', with the inner spaces kept.
    return (enclosedInQuotes(t) ? t.mid(1, t.size() - 2) : t).toString();
}

std::optional<QString> SettingsFile::encodeValue(const QString &value)
{
    // Refuses text that fitsOnOneLine rejects and text that does not survive a UTF-8 round trip,
    // such as a lone surrogate.
    if (!fitsOnOneLine(value) || QString::fromUtf8(value.toUtf8()) != value)
        return std::nullopt;
    // Quoting lets decodeValue return the same text. " a" would otherwise lose its leading space,
    // and "'b'" would lose its own quotes.
    if (value != value.trimmed() || enclosedInQuotes(value))
        return u'"' + value + u'"';
    return value;
}

SettingsFile::Line SettingsFile::parseLine(QByteArray raw, bool first)
{
    Line line;
    QByteArrayView bytes(raw);
    if (first && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);   // a byte-order mark some editors put first
    const QString text = decodeLine(bytes).trimmed();
    line.raw = std::move(raw);
    // Comment and empty lines keep no kind and are written back exactly as they were.
    if (text.isEmpty() || text.front() == u';' || text.front() == u'#')
        return line;
    if (text.front() == u'[') {
        const qsizetype close = text.indexOf(u']');
        line.kind = Kind::Section;
        // A header without ']' takes the rest of the line, so "[net" names "net". Text after ']'
        // is dropped from the name.
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        return line;
    }
    const qsizetype eq = text.indexOf(u'=');
    // A line with no '=' or starting with '=' stays unparsed text.
    if (eq <= 0)
        return line;
    line.name = text.left(eq).trimmed();
    if (line.name.isEmpty())
        return line;
    line.kind = Kind::Entry;
    line.value = decodeValue(QStringView(text).mid(eq + 1));
    return line;
}

void SettingsFile::parse(QByteArrayView bytes)
{
    m_lines.clear();
    // Only the first line break decides the style. If it is CRLF, the whole file is written back
    // with CRLF.
    m_crlf = false;
    bool sawBreak = false;
    qsizetype start = 0;
    // A last line without a break is still read, and a trailing break adds no empty line, so both
    // "a\nb" and "a\nb\n" give two lines.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool hasBreak = end >= 0;
        if (!hasBreak)
            end = bytes.size();
        QByteArray raw = bytes.sliced(start, end - start).toByteArray();
        if (hasBreak && raw.endsWith('\r')) {
            raw.chop(1);
            if (!sawBreak)
                m_crlf = true;
        }
        sawBreak = sawBreak || hasBreak;
        m_lines.append(parseLine(std::move(raw), m_lines.isEmpty()));
        start = end + 1;
    }
}

bool SettingsFile::load(const QString &path)
{
    m_error.clear();
    // Clears the lines and resets the break style, so a missing or unreadable file leaves an empty
    // list that writes LF.
    parse({});
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return false;
    }
    parse(f.readAll());
    return true;
}

qsizetype SettingsFile::findEntry(const QString &section, const QString &key) const
{
    QString current;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        // Entries before any header belong to the section with an empty name.
        if (line.kind == Kind::Section)
            current = line.name;
        else if (line.kind == Kind::Entry && sameName(current, section) && sameName(line.name, key))
            return i;
    }
    return -1;
}

std::optional<QString> SettingsFile::value(const QString &section, const QString &key) const
{
    const qsizetype i = findEntry(section, key);
    if (i < 0)
        return std::nullopt;
    return m_lines[i].value;
}

QString SettingsFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

bool SettingsFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const std::optional<QString> encoded = encodeValue(value);
    // When encoding fails, the entry is still written as "key=" with an empty value, and false is
    // returned.
    const QString stored = encoded ? value : QString();
    const qsizetype i = findEntry(section, key);
    if (i >= 0) {
        Line &line = m_lines[i];
        // Compares decoded values, so an unchanged value keeps its quoting and spacing.
        if (line.value != stored) {   // an unchanged entry keeps its bytes
            // Keeps the key name as the file spells it, not as passed in.
            line.raw = (line.name + u'=' + encoded.value_or(QString())).toUtf8();
            line.value = stored;
        }
        return encoded.has_value();
    }

    Line entry;
    entry.kind = Kind::Entry;
    entry.name = key;
    entry.value = stored;
    entry.raw = (key + u'=' + encoded.value_or(QString())).toUtf8();

    // after the last non-blank line of the section's last block
    qsizetype header = -1;
    // If the section occurs twice, the new key goes into its last block.
    for (qsizetype j = 0; j < m_lines.size(); ++j)
        if (m_lines[j].kind == Kind::Section && sameName(m_lines[j].name, section))
            header = j;
    if (header >= 0) {
        qsizetype at = header + 1;
        // Inserts before the trailing blank lines. For "[a]", "x=1", "", "[b]", the new entry
        // lands at index 2, ahead of the blank line.
        for (qsizetype j = header + 1; j < m_lines.size() && m_lines[j].kind != Kind::Section; ++j)
            if (!blankLine(m_lines[j].raw))
                at = j + 1;
        m_lines.insert(at, entry);
        return encoded.has_value();
    }

    // Separates the new section with a blank line unless the file is empty or already ends with
    // one.
    if (!m_lines.isEmpty() && !blankLine(m_lines.last().raw))
        m_lines.append(Line{});
    Line heading;
    heading.kind = Kind::Section;
    heading.name = section;
    heading.raw = (u'[' + section + u']').toUtf8();
    m_lines.append(heading);
    m_lines.append(entry);
    return encoded.has_value();
}

void SettingsFile::remove(const QString &section, const QString &key)
{
    QString current;
    for (qsizetype i = 0; i < m_lines.size();) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Section)
            current = line.name;
        // Removes every matching entry in all blocks of the section, and does not advance i after
        // a removal.
        if (line.kind == Kind::Entry && sameName(current, section) && sameName(line.name, key))
            m_lines.removeAt(i);
        else
            ++i;
    }
}

QByteArray SettingsFile::toBytes() const
{
    // Every line gets a break, including the last, so the output always ends with one.
    const QByteArray lineBreak = m_crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray out;
    for (const Line &line : m_lines)
        out += line.raw + lineBreak;
    return out;
}

bool SettingsFile::save(const QString &path)
{
    m_error.clear();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    // owner-only before a byte is written: the file holds the mail account
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = toBytes();
    // A short write or a failed commit leaves the previous file in place.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}
