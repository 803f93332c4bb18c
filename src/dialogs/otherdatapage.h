#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class TextBox;
struct Tico;

// Page 6, "Other data": the machine's inventory data (Tico::otherData): ten text
// boxes and two date pickers. A picker the user never touched leaves its field
// as it was, whatever it shows; a touched one writes its date in the one form
// the program writes (see model/datetext.h).
class OtherDataPage : public QWidget
{
    Q_OBJECT
public:
    explicit OtherDataPage(QWidget *parent = nullptr);

    // The labels of the twelve fields, in otherData order.
    static QString fieldLabel(int index);
    static bool isDateField(int index) { return index == 7 || index == 8; }

    // Fills the page (the showing step): the text boxes from their fields, each
    // picker from its field's date, or the current date and time when the field is
    // empty or holds no date.
    void showNode(const Tico &node);
    // The multiple-machine window's page: MAC address and manufacturer hidden, each
    // text box "-Do not modify-", the pickers on today, "Changing dates." shown, unchecked.
    void showMultiple(const QString &doNotModify);
    QCheckBox *changeDatesBox() const { return m_changeDates; }
    // The MAC address and manufacturer displays.
    void showIdentity(const QString &mac, const QString &manufacturer);
    // The fields as Apply stores them: the text boxes through singleLine, a touched
    // picker's date as text, an untouched picker's field unchanged (from old).
    std::array<QString, 12> fields(const std::array<QString, 12> &old) const;
    bool dateTouched(int index) const { return m_touched[size_t(index == 8 ? 1 : 0)]; }

    TextBox *textBox(int index) const { return m_texts[size_t(index)]; }
    QDateTimeEdit *datePicker(int index) const { return m_dates[size_t(index == 8 ? 1 : 0)]; }
    QLabel *heading() const { return m_heading; }
    QLabel *macLabel() const { return m_mac; }
    QLabel *manufacturerLabel() const { return m_manufacturer; }

private:
    QLabel *m_heading;
    QLabel *m_mac;
    QLabel *m_manufacturer;
    std::array<TextBox *, 12> m_texts{};       // null at the two dates
    std::array<QDateTimeEdit *, 2> m_dates{};
    std::array<bool, 2> m_touched{};
    QCheckBox *m_changeDates;
};
