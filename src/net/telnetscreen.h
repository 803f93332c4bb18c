#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// What the telnet console shows, as lines of text, without any widget.
//
// Received text is split into lines at line feeds. A line feed that directly
// follows a line feed that broke a line is skipped, whatever the read boundaries:
// two line feeds make one break, three or four make one blank line. Carriage
// returns stay in a line's text (a terminal's "back to the start of the line"),
// but they are never drawn. DEL and every C0 control but TAB, LF, CR, BS and
// ESC are dropped (so are U+2028 and U+2029, which a text document takes as
// breaks of its own); BS erases the last drawn character of the last line (never
// a line break); escape sequences are removed (there is no terminal emulation).
// A line holds at most MaxLineLength drawn characters: the next one starts a new
// line, a split that counts as no line feed for the rule above. Only the last
// MaxLines lines are kept.
class TelnetScreen
{
public:
    static constexpr int MaxLines = 20000;
    static constexpr int MaxLineLength = 4096;

    TelnetScreen();

    // The look of a console that never received anything: two empty lines.
    void resetToStart();
    // No line at all (the next text adds the first one).
    void clear();

    // Text from the server (or typed text shown by the local echo).
    void receive(QStringView text);
    // A line of its own: a status text of the client, a failure line.
    void addLine(const QString &text);

    int lineCount() const { return int(m_lines.size()); }
    // The line as kept (carriage returns included).
    const QString &rawLine(int index) const { return m_lines.at(index); }
    // The line as drawn: carriage returns left out.
    QString displayLine(int index) const;
    QStringList displayLines() const;
    // Every line as drawn, joined by line feeds.
    QString displayText() const;

    // Absolute number of the first kept line: lines dropped from the top count on.
    qint64 firstLineNumber() const { return m_first; }
    qint64 endLineNumber() const { return m_first + m_lines.size(); }
    // The first absolute line changed since the last markShown() (endLineNumber()
    // when nothing changed), and a number that changes on every clear.
    qint64 changedFrom() const { return m_changedFrom; }
    quint64 generation() const { return m_generation; }
    void markShown() { m_changedFrom = endLineNumber(); }

private:
    enum class Escape { None, Start, Intermediate, Csi, String, StringEsc };

    void newLine();
    void touchLast();
    void appendDrawn(QChar c, bool lowSurrogateFollows);
    void eraseLastDrawn();
    // True when the character was taken by an escape sequence.
    bool escapeStep(QChar c);

    QList<QString> m_lines;
    qint64 m_first = 0;
    qint64 m_changedFrom = 0;
    quint64 m_generation = 0;
    int m_lastDrawn = 0;          // drawn characters of the last line
    bool m_skipNextLf = false;    // the last character was a line feed that broke a line
    Escape m_escape = Escape::None;
    int m_escapeLength = 0;
};
