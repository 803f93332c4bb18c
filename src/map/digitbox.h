#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A number box that takes only the digits and backspace, at most a given number
// of characters, with up and down arrows that step within limits and do not wrap.
// It can be left empty, so that the window can say so. The length limit is for typing
// only: a longer value the program puts in is shown whole (never cut), so that the
// window can refuse it; typing can shorten such a value but not lengthen it.
class DigitBox : public QWidget
{
    Q_OBJECT

public:
    DigitBox(int minimum, int maximum, int maxLength, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    void stepBy(int steps);

signals:
    void textChanged(const QString &text);

private:
    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_minimum;
    int m_maximum;
    int m_maxLength;
    qsizetype m_shownLength = 0;   // the length before the edit being checked
    bool m_settingText = false;
    friend class DigitValidator;
};
