#include "dialogs/otherdatapage.h"

#include "dialogs/textboxes.h"
#include "model/datetext.h"
#include "model/textcodec.h"
#include "model/tico.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int MaxTextLength = 1024;
}

QString OtherDataPage::fieldLabel(int index)
{
    static const char *labels[OtherDataCount] = {
        "Trademark", "Model", "Serial number", "Identification code", "Physical location", "Phone (location)",
        "Alternative telephon", "Date of purchase", "Guarantee expiration date", "Technical support", "Responsible",
        "Telephone"};
    return index >= 0 && index < OtherDataCount ? QString::fromLatin1(labels[index]) : QString();
}

OtherDataPage::OtherDataPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetOtros"));
    m_heading = new QLabel(QStringLiteral("Machine data"), this);
    QFont bold = m_heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_heading->setFont(bold);
    auto value = [this] {
        auto *l = new QLabel(this);
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    m_mac = value();
    m_manufacturer = value();

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("MAC address"), this), row, 0);
    grid->addWidget(m_mac, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Manufacturer"), this), row, 0);
    grid->addWidget(m_manufacturer, row++, 1);
    grid->setRowMinimumHeight(row++, 6);
    for (int i = 0; i < OtherDataCount; ++i) {
        grid->addWidget(new QLabel(fieldLabel(i), this), row, 0);
        if (isDateField(i)) {
            auto *picker = new QDateTimeEdit(this);
            picker->setObjectName(i == 7 ? QStringLiteral("DateTimePicker1") : QStringLiteral("DateTimePicker2"));
            picker->setCalendarPopup(true);
            picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            picker->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 50);
            const size_t d = i == 7 ? 0 : 1;
            m_dates[d] = picker;
            grid->addWidget(picker, row, 1, Qt::AlignLeft);
            connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this, d] { m_touched[d] = true; });
        } else {
            auto *box = new TextBox(MaxTextLength, TextBox::Keys::Any, this);
            box->setObjectName(QStringLiteral("EditOtros") + QString::number(i));
            m_texts[size_t(i)] = box;
            grid->addWidget(box, row, 1);
        }
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // the multiple-machine window's switch of the two dates
    m_changeDates = new QCheckBox(QStringLiteral("Changing dates."), this);
    m_changeDates->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addLayout(grid);
    layout->addWidget(m_changeDates);
    layout->addStretch();
}

void OtherDataPage::showIdentity(const QString &mac, const QString &manufacturer)
{
    m_mac->setText(mac);
    m_manufacturer->setText(manufacturer);
}

void OtherDataPage::showNode(const Tico &node)
{
    showIdentity(node.macAddress, node.manufacturer);
    for (int i = 0; i < OtherDataCount; ++i) {
        if (!isDateField(i)) {
            m_texts[size_t(i)]->setText(node.otherData[size_t(i)]);
            continue;
        }
        const size_t d = i == 7 ? 0 : 1;
        const std::optional<QDateTime> when = readDateText(node.otherData[size_t(i)]);
        const QSignalBlocker quiet(m_dates[d]);
        m_dates[d]->setDateTime(when.value_or(QDateTime::currentDateTime()));
        m_touched[d] = false;
    }
}

std::array<QString, 12> OtherDataPage::fields(const std::array<QString, 12> &old) const
{
    std::array<QString, 12> out = old;
    for (int i = 0; i < OtherDataCount; ++i) {
        if (!isDateField(i)) {
            out[size_t(i)] = singleLine(m_texts[size_t(i)]->text());
            continue;
        }
        const size_t d = i == 7 ? 0 : 1;
        if (m_touched[d])
            out[size_t(i)] = writeDateText(m_dates[d]->dateTime());
    }
    return out;
}

void OtherDataPage::showMultiple(const QString &doNotModify)
{
    m_mac->hide();
    m_manufacturer->hide();
    for (QLabel *l : findChildren<QLabel *>())
        if (l->text() == QLatin1String("MAC address") || l->text() == QLatin1String("Manufacturer"))
            l->hide();
    for (int i = 0; i < OtherDataCount; ++i)
        if (!isDateField(i))
            m_texts[size_t(i)]->setText(doNotModify);
    for (size_t d = 0; d < 2; ++d) {
        const QSignalBlocker quiet(m_dates[d]);
        m_dates[d]->setDateTime(QDateTime::currentDateTime());
        m_touched[d] = false;
    }
    m_changeDates->setChecked(false);
    m_changeDates->show();
}
