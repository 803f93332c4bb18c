/*
 * Writes and reads the log's RTF. RtfColorTable keeps the colours in \colortbl order, with entry 0
 * automatic, and a hash from each colour to its first non-zero index. The writer emits a header
 * carrying that table, then the runs as escaped 7-bit text with \cfN and \b switches, then a
 * closing brace. The reader is a Parser that walks the bytes once: it pushes a GroupState at each
 * '{' and restores it at each '}', sends text to the runs, to the colour table or nowhere
 * according to the destination, and merges characters into runs of equal colour and boldness.
 * RtfReader::read resets its results before every parse and empties the runs when the parse fails.
 */
#include "engine/rtf.h"

#include "model/textcodec.h"

#include <algorithm>
#include <array>
#include <cstring>

// ---------------------------------------------------------------- colour table

RtfColorTable::RtfColorTable()
{
    // Every table starts with the automatic entry 0, so the first colour added gets index 1 and
    // \cf0 keeps the reader's default meaning.
    addEntry(0, true);
}

// Black goes through add() like the rest and lands at index 1, not 0, because the automatic entry
// is never in the hash; the twenty distinct colours give a table of 21 entries.
RtfColorTable RtfColorTable::standard()
{
    // black, the log's own colours first (navy, red, purple, green), then the other named colours
    static constexpr BgrColor Named[] = {
        0x000000, 0x800000, 0x0000FF, 0x800080, 0x008000, 0x000080, 0x008080, 0x808000, 0x808080, 0xC0C0C0,
        0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
    };
    RtfColorTable t;
    for (BgrColor c : Named)
        t.add(c);
    return t;
}

int RtfColorTable::indexOf(BgrColor color) const
{
    // Only the low 24 bits count, so a colour with higher bits set finds the same entry; an absent
    // colour gives -1.
    return m_index.value(color & 0xFFFFFF, -1);
}

void RtfColorTable::add(BgrColor color)
{
    // A colour already present is not added again, so addColorsOf grows the table once per
    // distinct colour.
    if (indexOf(color) < 0)
        addEntry(color, false);
}

void RtfColorTable::addEntry(BgrColor color, bool automatic)
{
    // The new entry's index is the current size. When the reader meets a colour twice, the hash
    // keeps its first index. A non-automatic entry at index 0, which is possible after clear(),
    // stays out of the hash, so the writer still never picks \cf0.
    const int index = int(m_colors.size());
    color &= 0xFFFFFF;
    // An automatic entry is stored as 0, and color() reports it as black by looking it up in
    // m_automatic.
    m_colors.append(automatic ? 0 : color);
    // \cf0 means "automatic" to many readers: the writer never picks entry 0
    if (automatic)
        m_automatic.append(index);
    else if (index > 0 && !m_index.contains(color))
        m_index.insert(color, index);
}

void RtfColorTable::addColorsOf(const LogRuns &runs)
{
    for (const LogRun &r : runs)
        add(r.color);
}

// Runs with empty text are ignored here, as appendRuns skips them; true means appendRuns finds
// every colour and never falls back to entry 1.
bool RtfColorTable::covers(const LogRuns &runs) const
{
    for (const LogRun &r : runs)
        if (!r.text.isEmpty() && indexOf(r.color) < 0)
            return false;
    return true;
}

BgrColor RtfColorTable::color(qsizetype index) const
{
    // Automatic entries and indexes outside the table both read as 0; the reader relies on this
    // for a \cfN past the table and for \plain.
    if (index < 0 || index >= m_colors.size() || m_automatic.contains(int(index)))
        return 0;
    return m_colors[index];
}

// Entry 0 goes too, so the reader's first \colortbl entry becomes index 0, as the file numbers it.
void RtfColorTable::clear()
{
    m_colors.clear();
    m_index.clear();
    m_automatic.clear();
}

// Colours are stored as BGR: 0x123456 writes \red86\green52\blue18. An automatic entry writes only
// its ';', so a table starting with entry 0 begins "{\colortbl ;".
QByteArray RtfColorTable::toRtf() const
{
    QByteArray out = QByteArrayLiteral("{\\colortbl ");
    for (qsizetype i = 0; i < m_colors.size(); ++i) {
        if (!m_automatic.contains(int(i))) {
            const BgrColor c = m_colors[i];
            out += "\\red" + QByteArray::number(c & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF) + "\\blue"
                   + QByteArray::number((c >> 16) & 0xFF);
        }
        out += ';';
    }
    out += '}';
    return out;
}

// ---------------------------------------------------------------- writer

namespace RtfWriter {

QByteArray header(const RtfColorTable &colors)
{
    QByteArray out = QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
                                       "{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}}\r\n");
    out += colors.toRtf();
    out += "\r\n{\\*\\generator Centinex;}\\viewkind4\\uc1\\pard\\f0\\fs20\r\n";
    return out;
}

void appendRuns(QByteArray &out, const LogRuns &runs, const RtfColorTable &colors)
{
    // Every property the text depends on is set here, whatever came before.
    out += "\\pard\\plain\\f0\\fs20\\uc1";
    int cf = 0;           // \plain: automatic colour, not bold
    bool bold = false;
    bool delimit = true;  // the last thing written is a control word
    // Writes one literal character. After a control word a space comes first, as the delimiter a
    // reader swallows, so "\cf3" followed by "5" is not read as "\cf35".
    auto plain = [&](char c) {
        if (delimit)
            out += ' ';
        delimit = false;
        out += c;
    };
    for (const LogRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        // A colour missing from the table falls back to entry 1, which is black in the standard
        // table. Entry 0 is never chosen, so the first run with text always writes its \cfN.
        const int index = qMax(1, colors.indexOf(run.color));
        if (index != cf) {
            out += "\\cf" + QByteArray::number(index);
            cf = index;
            delimit = true;
        }
        if (run.bold != bold) {
            out += run.bold ? "\\b" : "\\b0";
            bold = run.bold;
            delimit = true;
        }
        const QString &t = run.text;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t c = t[i].unicode();
            if (c == u'\r' || c == u'\n') {
                // CR LF counts as one break: "a\r\nb" gives one \par, while "a\n\rb" gives two.
                if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
                    ++i;
                out += "\\par\r\n";   // the line break only keeps the file readable
                // The CR LF after \par ends the control word and readers ignore it, so the next
                // character needs no space.
                delimit = false;
            } else if (c == u'\t') {
                // \tab is a control word, so the next literal character gets its delimiting space.
                out += "\\tab";
                delimit = true;
            } else if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
                out += char(c);
                delimit = false;
            } else if (c < 0x20) {
                continue;   // no other control character has a place in RTF text
            } else if (c < 0x7F) {
                plain(char(c));
            } else {
                out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
                delimit = false;
            }
        }
    }
    // Ending not bold lets further text follow without inheriting \b.
    if (bold)
        out += "\\b0";
    // a final blank would be document text before the closing brace
}

QByteArray closing()
{
    return QByteArrayLiteral("}\r\n");
}

// Adding the runs' own colours makes covers() hold, so no run falls back to entry 1.
QByteArray document(const LogRuns &runs)
{
    RtfColorTable colors = RtfColorTable::standard();
    colors.addColorsOf(runs);
    QByteArray out = header(colors);
    appendRuns(out, runs, colors);
    out += closing();
    return out;
}

} // namespace RtfWriter

// ---------------------------------------------------------------- reader

namespace {

qint64 clampParam(qint64 value, qint64 high)
{
    // Negative parameters clamp to 0, so \red-5 reads as 0.
    return std::clamp<qint64>(value, 0, high);
}

// Windows-1252 byte to UTF-16.
const std::array<char16_t, 256> &cp1252Table()
{
    // Built once, on first use, by decoding each byte value on its own; later bytes are only
    // looked up.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            t[size_t(b)] = decodeWindows1252(QByteArrayView(&c, 1)).at(0).unicode();
        }
        return t;
    }();
    return table;
}

// Text feeds the runs, ColorTable feeds the colour table, and Skip drops everything until the
// group closes.
enum class Destination { Text, ColorTable, Skip };

// The state that a '{' saves and the matching '}' restores. color is a BGR value, not a table
// index.
struct GroupState {
    BgrColor color = 0;
    bool bold = false;
    int uc = 1;
    Destination destination = Destination::Text;
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations that hold no document text.
bool isSkippedDestination(QByteArrayView w)
{
    // A word matches by its letters alone, so \pn1 still counts as "pn"; the comparison is exact
    // and case-sensitive.
    static constexpr const char *Names[] = {
        "fonttbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable", "listoverridetable",
        "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
        "datastore", "filetbl", "pn", "pgdsctbl", "mmathPr", "annotation", "atnid", "atnauthor",
    };
    for (const char *n : Names)
        if (w == QByteArrayView(n))
            return true;
    return false;
}

class Parser
{
public:
    // Keeps a raw pointer into the data, which must stay alive while run() works.
    explicit Parser(QByteArrayView data) : p(data.data()), n(data.size()) {}

    bool run(LogRuns &runs, RtfColorTable &colors, qsizetype &documentEnd, QString &error);

private:
    void controlWord(QByteArrayView word, bool hasParam, qint64 param);
    void controlSymbol(char c);
    void textByte(unsigned char b);
    void put(char16_t c);
    void lineBreak();

    const char *p;
    qsizetype n;
    qsizetype i = 0;
    // One saved state per open group: size 1 means the parser is inside the document's outer
    // group.
    QList<GroupState> stack;
    GroupState st;
    int fallback = 0;   // characters still to skip after \uN
    LogRuns *out = nullptr;
    RtfColorTable *table = nullptr;
    // Only the first \colortbl is read; any later one is skipped, so each \cfN keeps the numbering
    // it was read with.
    bool colorTableRead = false;
    // The components of the entry being read, red first. rgbSeen records whether any of \red,
    // \green or \blue appeared since the last ';'; an entry without one is automatic.
    int rgb[3] = {0, 0, 0};
    bool rgbSeen = false;
};

bool Parser::run(LogRuns &runs, RtfColorTable &colors, qsizetype &documentEnd, QString &error)
{
    out = &runs;
    table = &colors;
    // Leading whitespace before "{\rtf" is allowed, and documentEnd counts it, because offsets
    // start at the beginning of the data.
    while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n'))
        ++i;
    if (n - i < 5 || std::memcmp(p + i, "{\\rtf", 5) != 0) {
        error = QStringLiteral("Not an RTF document.");
        return false;
    }
    while (i < n) {
        const char c = p[i];
        if (c == '{') {
            // A brace ends any pending fallback count, so fallback characters never cross a group
            // boundary.
            fallback = 0;
            // At most MaxDepth groups are open at once; the next '{' fails the whole read.
            if (stack.size() >= RtfReader::MaxDepth) {
                error = QStringLiteral("The RTF groups are nested more than %1 deep.").arg(RtfReader::MaxDepth);
                return false;
            }
            stack.append(st);
            ++i;
        } else if (c == '}') {
            fallback = 0;
            // The outermost group's brace ends reading. Bytes after it stay unread, and
            // documentEnd points at that brace. The stack cannot empty before this, because the
            // data must start with '{'.
            if (stack.size() == 1) {
                documentEnd = i;
                return true;
            }
            st = stack.takeLast();
            ++i;
        } else if (c == '\\') {
            // A lone backslash at the end of the data is dropped.
            if (i + 1 >= n) {
                ++i;
                continue;
            }
            const char d = p[i + 1];
            if (isLetter(d)) {
                qsizetype j = i + 1;
                while (j < n && isLetter(p[j]))
                    ++j;
                const QByteArrayView word(p + i + 1, j - i - 1);
                bool hasParam = false;
                bool negative = false;
                qint64 param = 0;
                // A '-' belongs to the parameter only when a digit follows it, so "\b-" is \b
                // followed by the text "-".
                if (j + 1 < n && p[j] == '-' && isDigit(p[j + 1])) {
                    negative = true;
                    ++j;
                }
                while (j < n && isDigit(p[j])) {
                    hasParam = true;
                    if (param < 100000000000LL)   // anything longer is out of every range anyway
                        param = param * 10 + (p[j] - '0');
                    ++j;
                }
                if (negative)
                    param = -param;
                // A single space after a control word is its delimiter and is consumed; any
                // further spaces are text.
                if (j < n && p[j] == ' ')
                    ++j;
                // i moves past the word before controlWord runs, because \bin skips bytes counted
                // from i.
                i = j;
                controlWord(word, hasParam, param);
            } else if (d == '\'') {
                // Both hex digits are required. Example: \'e9 gives 14*16+9 = 233, which is then
                // read through the Windows-1252 table.
                const int hi = i + 2 < n ? hexValue(p[i + 2]) : -1;
                const int lo = i + 3 < n ? hexValue(p[i + 3]) : -1;
                if (hi >= 0 && lo >= 0) {
                    i += 4;
                    textByte(static_cast<unsigned char>(hi * 16 + lo));
                } else {
                    i += 2;   // a broken escape: the characters after it are read as they are
                }
            } else {
                // Any other character after a backslash is a control symbol, including CR or LF,
                // which controlSymbol turns into a line break.
                i += 2;
                controlSymbol(d);
            }
        } else if (c == '\r' || c == '\n') {
            ++i;   // line breaks of the file are not text
        } else {
            ++i;
            textByte(static_cast<unsigned char>(c));
        }
    }
    // documentEnd is left as the caller set it, -1 when the call comes from RtfReader::read.
    return true;   // a document cut short: what it holds is still read
}

void Parser::controlWord(QByteArrayView w, bool hasParam, qint64 param)
{
    // \bin is handled before the fallback check, so its binary bytes are always skipped, even when
    // the word itself is a fallback character; the length is cut to what remains of the data.
    if (w == "bin") {
        // binary data of the given length follows; it is never text
        const qint64 skip = hasParam && param > 0 ? qMin<qint64>(param, n - i) : 0;
        i += qsizetype(skip);
        if (fallback > 0)
            --fallback;
        return;
    }
    // While fallback characters are pending, each control word counts as one of them and is
    // dropped.
    if (fallback > 0) {
        --fallback;
        return;
    }
    // Inside a skipped group every word is ignored until the group's '}' restores the previous
    // destination.
    if (st.destination == Destination::Skip)
        return;
    // Naming such a destination turns the rest of the current group into Skip, wherever in the
    // group the word stands.
    if (isSkippedDestination(w)) {
        st.destination = Destination::Skip;
        return;
    }
    // On the first table the constructor's automatic entry is cleared too, so entries are numbered
    // exactly as the file lists them.
    if (w == "colortbl") {
        if (colorTableRead) {
            st.destination = Destination::Skip;
        } else {
            colorTableRead = true;
            table->clear();
            st.destination = Destination::ColorTable;
            rgb[0] = rgb[1] = rgb[2] = 0;
            rgbSeen = false;
        }
        return;
    }
    if (st.destination == Destination::ColorTable) {
        // A word without a parameter reads as 0, so a bare \red sets red to 0 and still marks the
        // entry as not automatic.
        const int value = int(clampParam(param, 255));
        if (w == "red")
            rgb[0] = value;
        else if (w == "green")
            rgb[1] = value;
        else if (w == "blue")
            rgb[2] = value;
        else
            return;
        rgbSeen = true;
        return;
    }
    // document text
    if (w == "par" || w == "line" || w == "sect" || w == "page") {
        lineBreak();
    } else if (w == "tab") {
        put(u'\t');
    } else if (w == "b") {
        // \b and \b1 turn bold on; only \b0 turns it off.
        st.bold = !hasParam || param != 0;
    } else if (w == "cf") {
        // The colour is looked up at once, so the state carries its value. \cf without a parameter
        // picks entry 0, and an index past the table gives black.
        st.color = table->color(hasParam ? qsizetype(clampParam(param, 1 << 20)) : 0);
    } else if (w == "plain") {
        st.bold = false;
        st.color = table->color(0);
    } else if (w == "uc") {
        st.uc = int(clampParam(param, 255));
    } else if (w == "u") {
        qint64 code = param;
        if (code < 0)
            code += 65536;
        if (hasParam && code >= 0 && code <= 0xFFFF)
            put(char16_t(code));
        fallback = st.uc;
    } else if (w == "lquote") {
        put(u'\u2018');
    } else if (w == "rquote") {
        put(u'\u2019');
    } else if (w == "ldblquote") {
        put(u'\u201C');
    } else if (w == "rdblquote") {
        put(u'\u201D');
    } else if (w == "bullet") {
        put(u'\u2022');
    } else if (w == "endash") {
        put(u'\u2013');
    } else if (w == "emdash") {
        put(u'\u2014');
    } else if (w == "enspace" || w == "emspace" || w == "qmspace") {
        put(u' ');
    }
}

void Parser::controlSymbol(char c)
{
    if (fallback > 0) {
        --fallback;
        return;
    }
    switch (c) {
    // \* turns the group into Skip, so an unknown {\* ...} destination never reaches the text.
    case '*':
        st.destination = Destination::Skip;
        break;
    case '\\':
    case '{':
    case '}':
        // Escaped braces and the backslash go through textByte, so the fallback and colour-table
        // rules still apply to them.
        textByte(static_cast<unsigned char>(c));
        break;
    case '~':
        put(u'\u00A0');
        break;
    case '_':
        put(u'\u2011');
        break;
    case '\r':
    case '\n':
        lineBreak();
        break;
    default:
        break;   // optional hyphen, index and formula marks
    }
}

void Parser::textByte(unsigned char b)
{
    if (fallback > 0) {
        --fallback;
        return;
    }
    if (st.destination == Destination::ColorTable) {
        // A ';' closes one entry, assembled as BGR: \red255\green128\blue0; gives 0x0080FF. Other
        // bytes inside the table, such as spaces, are ignored.
        if (b == ';') {
            table->addEntry(BgrColor(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16)), !rgbSeen);
            rgb[0] = rgb[1] = rgb[2] = 0;
            rgbSeen = false;
        }
        return;
    }
    // Every byte is read as Windows-1252, whatever \ansicpg the document names.
    put(cp1252Table()[b]);
}

void Parser::put(char16_t c)
{
    // Characters outside a Text destination stop here, for example a \~ or \tab inside a colour
    // table.
    if (st.destination != Destination::Text)
        return;
    // Control characters but the tab carry nothing a log can show; line breaks
    // come only from \par and its kin, never from an escaped CR or LF.
    if (c < 0x20 && c != u'\t')
        return;
    // A new run starts only when colour or bold changes, and only once a character is at hand, so
    // runs are never empty and neighbours always differ.
    if (out->isEmpty() || out->last().color != st.color || out->last().bold != st.bold)
        out->append(LogRun{QString(), st.color, st.bold});
    out->last().text.append(QChar(c));
}

void Parser::lineBreak()
{
    if (st.destination != Destination::Text)
        return;
    if (out->isEmpty() || out->last().color != st.color || out->last().bold != st.bold)
        out->append(LogRun{QString(), st.color, st.bold});
    // \par and its kin always add CR LF, the line break LogRun uses.
    out->last().text.append(u"\r\n");
}

} // namespace

bool RtfReader::read(QByteArrayView data)
{
    // Results of an earlier read are cleared. The colour table restarts with only its automatic
    // entry, so in a document without \colortbl every \cfN reads as black.
    m_runs.clear();
    m_colors = RtfColorTable();
    m_documentEnd = -1;
    m_error.clear();
    Parser parser(data);
    // On failure the runs and documentEnd are reset but the error text stays, and the colour table
    // keeps whatever was parsed before the failure.
    if (!parser.run(m_runs, m_colors, m_documentEnd, m_error)) {
        m_runs.clear();
        m_documentEnd = -1;
        return false;
    }
    return true;
}
