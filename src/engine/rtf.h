#pragma once

#include "model/colortext.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

// One run of log text: a colour and a bold flag for all of its characters.
// A line break inside the text is "\r\n".
struct LogRun {
    QString text;
    BgrColor color = 0;
    bool bold = false;

    friend bool operator==(const LogRun &, const LogRun &) = default;
};
using LogRuns = QList<LogRun>;
Q_DECLARE_METATYPE(LogRun)

// The colour table of an RTF document: \cfN picks entry N. Entry 0 is the
// reader's automatic colour (shown black); the writer never uses it.
class RtfColorTable
{
public:
    RtfColorTable();
    // The colours of the log: the twenty named colours, so that a day's file
    // seldom needs a colour its table lacks.
    static RtfColorTable standard();

    // The entry \cfN the writer uses for the colour; -1 when the table lacks it.
    int indexOf(BgrColor color) const;
    void add(BgrColor color);
    void addColorsOf(const LogRuns &runs);
    bool covers(const LogRuns &runs) const;
    // The colour of \cfN: black for an automatic entry and for an index past the table.
    BgrColor color(qsizetype index) const;
    qsizetype size() const { return m_colors.size(); }
    // Appends an entry as the reader finds it in a \colortbl (no index lookup for it).
    void addEntry(BgrColor color, bool automatic);
    void clear();

    QByteArray toRtf() const;

private:
    QList<BgrColor> m_colors;
    QHash<BgrColor, int> m_index;
    QList<int> m_automatic;
};

// Writes RTF 1.x as word processors and rich-edit controls read it: 7-bit
// ASCII only, "\", "{" and "}" escaped, every other character above 0x7E as
// \uN with "?" for readers without Unicode. Line breaks ("\r\n", "\n" or a
// lone "\r") become \par; other control characters but the tab are dropped.
namespace RtfWriter {

// "{\rtf1 ... " up to the first character of text.
QByteArray header(const RtfColorTable &colors);
// The runs as document text. Starts by setting every character property, so
// it can follow any text, also another writer's; ends not bold. Every colour
// of the runs must be in the table (see RtfColorTable::covers).
void appendRuns(QByteArray &out, const LogRuns &runs, const RtfColorTable &colors);
// What follows the text: the brace that closes the document and a line break.
QByteArray closing();
// A whole document with the standard table plus the colours of the runs.
QByteArray document(const LogRuns &runs);

} // namespace RtfWriter

// Reads the text, colours and bold flags of an RTF document: what RtfWriter
// writes and what a Windows rich-edit control writes (font and colour tables,
// \cfN, \b, \b0, \plain, \par, \line, \tab, \'hh as Windows-1252, \uN with
// its \ucN fallback characters, the quote and dash symbols). Destinations
// that hold no document text (font table, style sheet, information, pictures,
// every {\* ...} group) are skipped; unknown control words are ignored.
class RtfReader
{
public:
    // Nesting deeper than this is refused: no log document needs it.
    static constexpr int MaxDepth = 128;

    bool read(QByteArrayView data);

    // The text as runs; neighbouring runs differ in colour or bold, none is empty.
    const LogRuns &runs() const { return m_runs; }
    const RtfColorTable &colorTable() const { return m_colors; }
    // Offset of the brace that closes the document; -1 when the data ends first.
    qsizetype documentEnd() const { return m_documentEnd; }
    QString errorString() const { return m_error; }

private:
    LogRuns m_runs;
    RtfColorTable m_colors;
    qsizetype m_documentEnd = -1;
    QString m_error;
};
