/*
 * Turns a stream of received characters into a bounded list of text lines for a console view.
 * receive runs each character through a small escape-sequence state machine (escapeStep), then
 * sorts it into line breaks, kept carriage returns, erasures or drawn characters. addLine inserts
 * client status lines between received text. Each change lowers m_changedFrom to the absolute
 * number of the line it touched, and clear bumps m_generation. A view can therefore redraw from
 * changedFrom() and call markShown(), and rebuild everything when generation() differs.
 */
#include "net/telnetscreen.h"

namespace {

constexpr char16_t Lf = 0x0A;
constexpr char16_t Cr = 0x0D;
constexpr char16_t Bs = 0x08;
constexpr char16_t Tab = 0x09;
constexpr char16_t Esc = 0x1B;
constexpr char16_t Bel = 0x07;
constexpr char16_t Del = 0x7F;
// An operating-system command or device string longer than this is not a sequence
// but a server hiding text: it ends there.
constexpr int MaxEscapeLength = 4096;

// Carriage returns are kept in the line but take no place: "ab\rc" has size 4 and 3 drawn
// characters.
int drawnCount(const QString &line)
{
    return int(line.size() - line.count(QChar(Cr)));
}

} // namespace

TelnetScreen::TelnetScreen()
{
    resetToStart();
}

void TelnetScreen::resetToStart()
{
    clear();
    // Starts from no line at all and then sets exactly two empty ones, so the counters stay as
    // clear left them.
    m_lines = {QString(), QString()};
}

void TelnetScreen::clear()
{
    m_lines.clear();
    m_first = 0;
    m_changedFrom = 0;
    // Incremented, not reset, so a view holding an older value can tell the lines were replaced
    // even when the counts look the same.
    ++m_generation;
    m_lastDrawn = 0;
    m_skipNextLf = false;
    m_escape = Escape::None;
    m_escapeLength = 0;
}

QString TelnetScreen::displayLine(int index) const
{
    QString line = m_lines.at(index);
    line.remove(QChar(Cr));
    return line;
}

QStringList TelnetScreen::displayLines() const
{
    QStringList out;
    out.reserve(m_lines.size());
    for (int i = 0; i < m_lines.size(); ++i)
        out << displayLine(i);
    return out;
}

QString TelnetScreen::displayText() const
{
    return displayLines().join(QChar(Lf));
}

void TelnetScreen::touchLast()
{
    // The last line's absolute number is endLineNumber() - 1; qMin keeps an earlier change from
    // being forgotten.
    m_changedFrom = qMin(m_changedFrom, endLineNumber() - 1);
}

void TelnetScreen::newLine()
{
    m_lines.append(QString());
    m_lastDrawn = 0;
    // Computed before the oldest lines are dropped, so it is the absolute number of the new last
    // line.
    m_changedFrom = qMin(m_changedFrom, endLineNumber() - 1);
    if (m_lines.size() > MaxLines) {
        const qsizetype drop = m_lines.size() - MaxLines;
        m_lines.remove(0, drop);
        // m_first counts the dropped lines, so absolute line numbers held by a view stay valid
        // after the trim.
        m_first += drop;
    }
}

void TelnetScreen::addLine(const QString &text)
{
    // An empty last line, such as the one a line feed left, is reused, so the status text does not
    // add a blank line above itself.
    if (m_lines.isEmpty() || !m_lines.last().isEmpty())
        newLine();
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != Del)
            m_lines.last().append(c);
    }
    m_lastDrawn = drawnCount(m_lines.last());
    touchLast();
    newLine();
    // The status line already ended with its own newLine, so a line feed arriving next must break
    // again rather than be skipped.
    m_skipNextLf = false;
    m_escape = Escape::None;
}

void TelnetScreen::appendDrawn(QChar c, bool lowSurrogateFollows)
{
    const int width = lowSurrogateFollows ? 2 : 1;
    // A surrogate pair is checked as two drawn characters, so the pair is never split across a
    // forced line break.
    if (m_lastDrawn + width > MaxLineLength)
        newLine();
    m_lines.last().append(c);
    // Only the high surrogate is counted here; receive appends the low one and adds the second
    // count itself.
    m_lastDrawn += 1;
    touchLast();
}

void TelnetScreen::eraseLastDrawn()
{
    QString &line = m_lines.last();
    // Scans from the end past carriage returns to the last drawn character; a line holding nothing
    // but CRs is left as it is, and BS never reaches back into the previous line.
    for (qsizetype i = line.size() - 1; i >= 0; --i) {
        if (line.at(i).unicode() == Cr)
            continue;
        if (line.at(i).isLowSurrogate() && i > 0 && line.at(i - 1).isHighSurrogate()) {
            line.remove(i - 1, 2);
            m_lastDrawn -= 2;
        } else {
            line.remove(i, 1);
            m_lastDrawn -= 1;
        }
        touchLast();
        return;
    }
}

bool TelnetScreen::escapeStep(QChar c)
{
    const char16_t u = c.unicode();
    // The length is counted from the first character after ESC, because receive sets it to 0 on
    // ESC.
    ++m_escapeLength;
    switch (m_escape) {
    case Escape::None:
        return false;
    case Escape::Start:
        if (u == '[') {
            m_escape = Escape::Csi;
        } else if (u == ']' || u == 'P' || u == 'X' || u == '^' || u == '_') {
            m_escape = Escape::String;
        } else if (u >= 0x20 && u <= 0x2F) {
            m_escape = Escape::Intermediate;
        } else if (u >= 0x30 && u <= 0x7E) {
            // A final byte such as 'c' or '7' right after ESC completes a two-character sequence,
            // so it is taken and not drawn.
            m_escape = Escape::None;
        } else {
            // a control character (or ESC again) cuts the sequence short and is handled as itself
            m_escape = Escape::None;
            return false;
        }
        return true;
    case Escape::Intermediate:
        if (u >= 0x20 && u <= 0x2F)
            return true;
        m_escape = Escape::None;
        return u >= 0x30 && u <= 0x7E;
    case Escape::Csi:
        if (u >= 0x20 && u <= 0x3F) {
            // A CSI running past the limit ends here, but this character is still taken; what
            // follows is drawn as plain text.
            if (m_escapeLength > MaxEscapeLength)
                m_escape = Escape::None;
            return true;
        }
        m_escape = Escape::None;
        return u >= 0x40 && u <= 0x7E;
    case Escape::String:
        if (u == Bel) {
            m_escape = Escape::None;
        } else if (u == Esc) {
            m_escape = Escape::StringEsc;
        } else if (m_escapeLength > MaxEscapeLength) {
            m_escape = Escape::None;
            return false;
        }
        return true;
    case Escape::StringEsc:
        if (u == '\\') {
            m_escape = Escape::None;
            return true;
        }
        // ESC that is not a string terminator: the string ends, a new sequence begins
        m_escape = Escape::Start;
        // The ESC just seen counts as the new sequence's first character, and the current
        // character is then run through the Start state.
        m_escapeLength = 1;
        return escapeStep(c);
    }
    return false;
}

void TelnetScreen::receive(QStringView text)
{
    if (m_lines.isEmpty())
        newLine();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == Lf) {
            // a line feed always ends a sequence; the second of two in a row is skipped
            m_escape = Escape::None;
            // Clearing the escape state first means a line feed inside an unfinished sequence
            // still breaks the line.
            if (m_skipNextLf) {
                m_skipNextLf = false;
                continue;
            }
            newLine();
            m_skipNextLf = true;
            continue;
        }
        m_skipNextLf = false;
        // Only while a sequence is open; a character that escapeStep refuses (a control that cuts
        // the sequence short) falls through and is handled below.
        if (m_escape != Escape::None && escapeStep(c))
            continue;
        if (u == Esc) {
            m_escape = Escape::Start;
            m_escapeLength = 0;
        } else if (u == Cr) {
            m_lines.last().append(c);
            touchLast();
        } else if (u == Bs) {
            eraseLastDrawn();
        } else if ((u < 0x20 && u != Tab) || u == Del || u == 0x2028 || u == 0x2029) {
            // other controls are not drawn, nor the line and paragraph separators, which a
            // text document would take as breaks of its own
        } else if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            appendDrawn(c, true);
            // The low surrogate is appended directly so the pair stays together in the same line
            // that appendDrawn chose.
            m_lines.last().append(text[++i]);
            ++m_lastDrawn;
        } else {
            appendDrawn(c, false);
        }
    }
}
