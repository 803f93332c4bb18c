#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// The check Apply runs over the number boxes of the properties windows before it
// changes anything: each box must hold a whole number in its range. The first
// box that does not is reported with one message naming it, and Apply changes
// nothing.
struct NumberBox {
    QString label;      // the box's label as the window shows it, e.g. "Maximum time (TimeOut):"
    QString text;       // the box's text as typed
    int minimum = 0;    // the range the message states
    int maximum = 0;
    // The lowest value the check lets through (normally the minimum). A condition
    // limit of 0 passes here: Apply refuses it later with its own message and keeps the old limit.
    std::optional<int> lowestAccepted;
    QWidget *box = nullptr;   // the box, shown and focused when refused (may be null)
    int page = -1;            // the page the box stands on
};

// The ranges of the boxes.
namespace BoxRange {
constexpr int TimeoutMin = 1, TimeoutMax = 600000;   // the project reader's range; 0 would divide by zero
constexpr int PortMin = 0, PortMax = 65535;
constexpr int RecordsMin = 1, RecordsMax = 99999;
constexpr int LimitMin = 1, LimitMax = 999999;
}

// The value of a box's text when it is a whole number (blanks around it allowed), else nullopt.
std::optional<qint64> wholeNumber(const QString &text);
// "Error: the value of \"<label>\" must be a whole number from <min> to <max>."
QString numberBoxRefusal(const NumberBox &box);
// The first box that fails, or nullopt when every box passes.
std::optional<NumberBox> firstBadBox(const QList<NumberBox> &boxes);
