#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

// The text boxes of the properties window with their key rules. The rules are
// validators, so that pasted text obeys them as typed text does. A length limit
// holds for typing and pasting only: a longer value the program puts in is shown
// whole, never cut, and an edit may shorten it but not lengthen it.

class TextBox : public QLineEdit
{
    Q_OBJECT
public:
    enum class Keys { Any, Digits };
    TextBox(int maxChars, Keys keys, QWidget *parent = nullptr);
    int maxChars() const { return m_maxChars; }
    bool digitsOnly() const { return m_keys == Keys::Digits; }
    // The program's own texts ("---" in a digits box, a long stored value) are taken
    // as they are; the rules hold for what the user adds to them.
    void setText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TextBoxValidator;
    int m_maxChars;
    Keys m_keys;
    QString m_shown;   // the text before the edit being checked
    bool m_settingText = false;
};

// One part of an address: up to three digits. In the first three parts "."
// moves the focus to the next part and is not typed; the fourth drops it.
class OctetBox : public TextBox
{
    Q_OBJECT
public:
    explicit OctetBox(QWidget *parent = nullptr);
    // The part the "." key moves to; none for the fourth.
    void setNextBox(QWidget *next) { m_next = next; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_next = nullptr;
};

// A plain text memo that holds at most a number of characters: typed or pasted
// text beyond it is cut to fit.
class MemoBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    MemoBox(int maxChars, QWidget *parent = nullptr);
    int maxChars() const { return m_maxChars; }
    // Shows a text as is (CR LF and lone CR become line breaks), never cut.
    void setText(const QString &text);
    // The number of characters the memo holds (line breaks count one each).
    int length() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // How many characters may replace the selection.
    int room() const;

    int m_maxChars;
};
