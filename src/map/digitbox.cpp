/*
 * Builds a number box from a line edit and two auto-repeating arrow buttons, and keeps typing to
 * digits through DigitValidator, which reads the box's private length fields as a friend. After
 * every change the box records the text's length in m_shownLength, so the validator can compare an
 * edit with the text it replaces. setText raises m_settingText around the change, so a value the
 * program puts in passes at any length. The arrows go through stepBy, which clamps the value and
 * then uses setText.
 */
#include "map/digitbox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

// Digits only; an edit may make the text longer than the box's limit only when the program sets it.
// (QLineEdit's own length limit would cut a longer value the program sets, silently.)
class DigitValidator : public QValidator
{
public:
    DigitValidator(const DigitBox *box, QObject *parent) : QValidator(parent), m_box(box) {}
    State validate(QString &input, int &) const override
    {
        for (const QChar c : std::as_const(input))
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        // A text over the limit passes only when the program is setting it or when it is no longer
        // than the text before the edit. Example with a limit of 4: typing a fifth digit into
        // "1234" is refused. A program-set "123456" stands, and deleting one digit from it leaves
        // five, which is accepted because 5 is not more than the 6 shown before.
        if (input.size() > m_box->m_maxLength && !m_box->m_settingText && input.size() > m_box->m_shownLength)
            return Invalid;
        return Acceptable;
    }

private:
    const DigitBox *m_box;
};

DigitBox::DigitBox(int minimum, int maximum, int maxLength, QWidget *parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_maxLength(maxLength)
{
    m_edit = new QLineEdit(this);
    m_edit->setValidator(new DigitValidator(this, m_edit));
    m_edit->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
    }
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit);
    layout->addLayout(arrows);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_shownLength = text.size();
        emit textChanged(text);
    });
}

QString DigitBox::text() const
{
    return m_edit->text();
}

void DigitBox::setText(const QString &text)
{
    m_settingText = true;
    m_edit->setText(text);
    m_settingText = false;
}

void DigitBox::stepBy(int steps)
{
    bool ok = false;
    const int value = m_edit->text().toInt(&ok);
    // An empty or unreadable text steps from the minimum. With a minimum of 800, Up on an empty
    // box gives 801. Stepping past either limit stays at that limit.
    const int next = qBound(m_minimum, (ok ? value : m_minimum) + steps, m_maximum);
    setText(QString::number(next));
}
