/*
 * Line edits and a plain-text memo with key and length rules. TextBox keeps m_shown, the text
 * before the pending edit, updated on every textChanged and by setText. TextBoxValidator compares
 * each proposed text with m_shown, so typing and pasting obey the same rules. setText raises
 * m_settingText so that the program's own text passes unchecked. keyPressEvent filters keys before
 * they reach the validator, and OctetBox turns "." into a focus move. MemoBox enforces its limit
 * itself, in keyPressEvent and insertFromMimeData, by counting the room left.
 */
#include "dialogs/textboxes.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

class TextBoxValidator : public QValidator
{
public:
    explicit TextBoxValidator(TextBox *box) : QValidator(box), m_box(box) {}
    State validate(QString &input, int &) const override
    {
        // While setText runs, any text is taken, such as "---" in a digits box.
        if (m_box->m_settingText)
            return Acceptable;
        // An edit may only add digits: the other characters of the text must be
        // ones it already had (in order), so "---" can be typed over but not added to.
        if (m_box->digitsOnly() && !onlyDigitsAdded(m_box->m_shown, input))
            return Invalid;
        // Only growth past the limit is refused. With max 3 and "12345" shown, "1234" passes and
        // "123456" does not.
        if (input.size() > m_box->m_maxChars && input.size() > m_box->m_shown.size())
            return Invalid;
        return Acceptable;
    }

private:
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    static bool onlyDigitsAdded(const QString &before, const QString &after)
    {
        // Each non-digit of after must match a later non-digit of before, in order. For example,
        // "---" to "-5-" passes, while "---" to "----" fails because the fourth '-' finds no
        // partner. Deleting characters always passes.
        qsizetype i = 0;
        for (const QChar c : after) {
            if (isDigit(c))
                continue;
            while (i < before.size() && (isDigit(before.at(i)) || before.at(i) != c))
                ++i;
            if (i == before.size())
                return false;
            ++i;
        }
        return true;
    }

public:

private:
    TextBox *m_box;
};

TextBox::TextBox(int maxChars, Keys keys, QWidget *parent)
    : QLineEdit(parent), m_maxChars(maxChars), m_keys(keys)
{
    setValidator(new TextBoxValidator(this));
    // Keeps m_shown at the last accepted text, which is what the next validation compares against.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { m_shown = text; });
}

void TextBox::setText(const QString &text)
{
    m_settingText = true;
    QLineEdit::setText(text);
    m_settingText = false;
    m_shown = text;
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    // Digits boxes: a printable key other than a digit is dropped before it reaches the box.
    if (m_keys == Keys::Digits && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString text = event->text();
        // Only single printable non-digits are dropped. Backspace, arrows and keys with an empty
        // or unprintable text pass on.
        if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isDigit()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

OctetBox::OctetBox(QWidget *parent) : TextBox(3, Keys::Digits, parent)
{
    setAlignment(Qt::AlignCenter);
}

void OctetBox::keyPressEvent(QKeyEvent *event)
{
    // "." is caught by text or by key code. Without m_next (the fourth part) it is simply dropped.
    if (event->text() == QLatin1String(".") || event->key() == Qt::Key_Period) {
        event->accept();
        if (m_next) {
            m_next->setFocus(Qt::TabFocusReason);
            // Selecting the next part's text lets typing replace it.
            if (auto *line = qobject_cast<QLineEdit *>(m_next))
                line->selectAll();
        }
        return;
    }
    TextBox::keyPressEvent(event);
}

MemoBox::MemoBox(int maxChars, QWidget *parent) : QPlainTextEdit(parent), m_maxChars(maxChars)
{
}

void MemoBox::setText(const QString &text)
{
    QString shown = text;
    // CR LF is replaced first, so it becomes one line break and not two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(shown);
}

int MemoBox::length() const
{
    // characterCount includes the document's closing paragraph separator, hence the minus one. An
    // empty memo gives 0.
    return qMax(0, document()->characterCount() - 1);
}

int MemoBox::room() const
{
    const QTextCursor c = textCursor();
    // The selection will be replaced, so its length counts as free. With max 10, length 12 and 3
    // selected, room is 1. Room is negative after setText put in a longer text.
    return m_maxChars - (length() - (c.selectionEnd() - c.selectionStart()));
}

void MemoBox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Return, Enter and Tab count as typing although they are not printable.
    const bool typing = !text.isEmpty() && (text.at(0).isPrint() || event->key() == Qt::Key_Return
                                            || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab);
    if (typing && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && room() < text.size()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoBox::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Negative room is held at 0. With room 4, pasting "abcdef" inserts "abcd".
    const int allowed = qMax(0, room());
    if (text.size() > allowed)
        text.truncate(allowed);
    if (!text.isEmpty())
        textCursor().insertText(text);
}
