/*
 * Turns log runs with 0x00BBGGRR colours into coloured, optionally bold text appended to the end
 * of a QTextEdit.
 */
#include "alarms/richtext.h"

#include <QTextCursor>
#include <QTextEdit>

QColor bgrToColor(BgrColor c)
{
    // Red sits in the low byte: 0x0000FF gives (255, 0, 0), and 0xFF0000 gives blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void appendRuns(QTextEdit *view, const LogRuns &runs)
{
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    for (const LogRun &run : runs) {
        QTextCharFormat format;
        format.setForeground(bgrToColor(run.color));
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        QString text = run.text;
        // "\r\n" is replaced first, then any lone "\r", so a Windows line end gives one break and
        // not two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        cursor.insertText(text, format);
    }
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    cursor.setCharFormat(plain);
}
