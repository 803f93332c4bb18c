/*
 * Checks what was typed into the properties windows' number boxes: wholeNumber turns a box's text
 * into a bounded signed integer, firstBadBox checks the boxes in order and returns the first one
 * out of range, and numberBoxRefusal words the message for it.
 */
#include "dialogs/boxcheck.h"

std::optional<qint64> wholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int start = (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) ? 1 : 0;
    // A lone sign is refused, and at most 12 digits are allowed, so toLongLong cannot overflow
    // qint64.
    if (start == t.size() || t.size() - start > 12)
        return std::nullopt;
    for (int i = start; i < t.size(); ++i)
        if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString numberBoxRefusal(const NumberBox &box)
{
    return QStringLiteral("Error: the value of \"") + box.label + QStringLiteral("\" must be a whole number from ")
        + QString::number(box.minimum) + QStringLiteral(" to ") + QString::number(box.maximum) + QStringLiteral(".");
}

std::optional<NumberBox> firstBadBox(const QList<NumberBox> &boxes)
{
    for (const NumberBox &b : boxes) {
        const std::optional<qint64> v = wholeNumber(b.text);
        // The lower bound can sit below the minimum: with lowestAccepted 0 and minimum 1, "0"
        // passes, but a refusal message would still say "from 1".
        const qint64 lowest = b.lowestAccepted.value_or(b.minimum);
        if (!v || *v < lowest || *v > b.maximum)
            return b;
    }
    return std::nullopt;
}
