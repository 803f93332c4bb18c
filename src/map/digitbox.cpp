#include "map/digitbox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

DigitBox::DigitBox(int minimum, int maximum, int maxLength, QWidget *parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum)
{
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(maxLength);
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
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
    connect(m_edit, &QLineEdit::textChanged, this, &DigitBox::textChanged);
}

QString DigitBox::text() const
{
    return m_edit->text();
}

void DigitBox::setText(const QString &text)
{
    m_edit->setText(text);
}

void DigitBox::stepBy(int steps)
{
    bool ok = false;
    const int value = m_edit->text().toInt(&ok);
    const int next = qBound(m_minimum, (ok ? value : m_minimum) + steps, m_maximum);
    m_edit->setText(QString::number(next));
}
