/*
 * Shows a TelnetScreen in a plain text view and turns key presses into text for the session.
 * followNow() brings the document up to date with the screen, either by replacing it whole or by
 * rewriting only the lines from the screen's first changed one, then calls markShown().
 * scheduleFollow() batches updates into one per frame timer. m_docFirst and m_docEnd record which
 * range of screen line numbers the document holds.
 */
#include "telnet/telnetconsole.h"

#include "net/telnetscreen.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TelnetConsole::TelnetConsole(TelnetScreen *screen, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("TelnetConsole"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    setPalette(p);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    // Latin text needs no complex shaping: lines of thousands of characters are laid out far faster
    mono.setStyleStrategy(QFont::PreferNoShaping);
    setFont(mono);
    m_frame.setSingleShot(true);
    m_frame.setInterval(FrameMs);
    connect(&m_frame, &QTimer::timeout, this, &TelnetConsole::followNow);
    // Changes that do not come from a sync mark the document as no longer matching the screen,
    // which forces the next follow to rebuild it.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!m_syncing && (removed || added))
            m_userEdited = true;
    });
    followNow();
}

QString TelnetConsole::keyText(const QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("\r\n");
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+A to Ctrl+Z give control codes 1 to 26, so Ctrl+C gives 3.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QString(QChar(char16_t(key - Qt::Key_A + 1)));
        switch (key) {
        case Qt::Key_BracketLeft: return QString(QChar(char16_t(27)));
        case Qt::Key_Backslash: return QString(QChar(char16_t(28)));
        case Qt::Key_BracketRight: return QString(QChar(char16_t(29)));
        case Qt::Key_AsciiCircum: return QString(QChar(char16_t(30)));
        case Qt::Key_Underscore: return QString(QChar(char16_t(31)));
        default: break;
        }
    }
    if (!event->text().isEmpty())
        return event->text();
    // keys whose character some platforms leave out of the event
    switch (key) {
    case Qt::Key_Backspace: return QString(QChar(char16_t(8)));
    case Qt::Key_Tab: return QString(QChar(char16_t(9)));
    case Qt::Key_Escape: return QString(QChar(char16_t(27)));
    case Qt::Key_Delete: return QString(QChar(char16_t(127)));
    default: return {};
    }
}

void TelnetConsole::keyPressEvent(QKeyEvent *event)
{
    // Without forwarding or a sink, the key edits the text as in a normal editor, which makes the
    // next followNow rebuild the document.
    if (!m_forwarding || !m_sink) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // The event is accepted even when it maps to no text, so the editor never handles it.
    event->accept();
    const QString text = keyText(event);
    if (!text.isEmpty())
        m_sink(text);
}

void TelnetConsole::scheduleFollow()
{
    // A running timer is not restarted, so updates arriving within FrameMs of the first one share
    // a single follow.
    if (!m_frame.isActive())
        m_frame.start();
}

void TelnetConsole::rebuild()
{
    ++m_rebuilds;
    setPlainText(m_screen->displayLines().join(QLatin1Char('\n')));
    m_docFirst = m_screen->firstLineNumber();
    m_docEnd = m_screen->endLineNumber();
    m_shownGeneration = m_screen->generation();
    m_userEdited = false;
}

void TelnetConsole::followNow()
{
    m_frame.stop();
    const TelnetScreen &s = *m_screen;
    const qint64 from = s.changedFrom();
    const qint64 end = s.endLineNumber();
    m_syncing = true;
    // A full rebuild happens when the document cannot be patched: the user edited it, the screen's
    // generation changed, the document is empty, the changed lines start above what the screen or
    // the document keep, or they span MaxLines or more.
    if (m_userEdited || s.generation() != m_shownGeneration || m_docEnd == m_docFirst || from < s.firstLineNumber()
        || from < m_docFirst || end - from >= TelnetScreen::MaxLines) {
        rebuild();
    } else if (from < end) {
        QTextCursor c(document());
        c.beginEditBlock();
        QStringList lines;
        lines.reserve(end - from);
        for (qint64 n = from; n < end; ++n)
            lines << s.displayLine(int(n - s.firstLineNumber()));
        QString text = lines.join(QLatin1Char('\n'));
        // Positions only: moving a cursor by blocks or characters lays out every block it passes.
        const int endPosition = document()->characterCount() - 1;
        if (from < m_docEnd) {
            // the changed lines go, from the separator before the first of them
            const QTextBlock block = document()->findBlockByNumber(int(from - m_docFirst));
            c.setPosition(from > m_docFirst ? block.position() - 1 : block.position());
            c.setPosition(endPosition, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        } else {
            // Lines beyond the document's end are only appended.
            c.setPosition(endPosition);
        }
        if (from > m_docFirst)
            text.prepend(QLatin1Char('\n'));
        c.insertText(text);
        // lines the screen no longer keeps leave the top
        const qint64 drop = s.firstLineNumber() - m_docFirst;
        if (drop > 0) {
            c.setPosition(0);
            c.setPosition(document()->findBlockByNumber(int(drop)).position(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        c.endEditBlock();
        m_docFirst = s.firstLineNumber();
        m_docEnd = end;
    }
    m_syncing = false;
    m_screen->markShown();
    QTextCursor caret = textCursor();
    // a selection the user is making stays; otherwise the caret waits at the end
    if (!caret.hasSelection() && caret.position() != document()->characterCount() - 1) {
        caret.movePosition(QTextCursor::End);
        setTextCursor(caret);
    }
    ensureCursorVisible();
}
