/*
 * Converts between the core's BGR colour integers and project-file text. Named colours are found
 * by scanning the table. Any other colour is written as "$" and eight upper-case hex digits.
 * Reading accepts the names in any letter case, as well as "$", "0x" and decimal numbers.
 */
#include "model/colortext.h"

namespace {

struct NamedColor {
    const char16_t *name;
    BgrColor value;
};

constexpr NamedColor NamedColors[] = {
    {u"clBlack", 0x000000},  {u"clMaroon", 0x000080},     {u"clGreen", 0x008000},
    {u"clOlive", 0x008080},  {u"clNavy", 0x800000},       {u"clPurple", 0x800080},
    {u"clTeal", 0x808000},   {u"clGray", 0x808080},       {u"clSilver", 0xC0C0C0},
    {u"clRed", 0x0000FF},    {u"clLime", 0x00FF00},       {u"clYellow", 0x00FFFF},
    {u"clBlue", 0xFF0000},   {u"clFuchsia", 0xFF00FF},    {u"clAqua", 0xFFFF00},
    {u"clWhite", 0xFFFFFF},  {u"clMoneyGreen", 0xC0DCC0}, {u"clSkyBlue", 0xF0CAA6},
    {u"clCream", 0xF0FBFF},  {u"clMedGray", 0xA4A0A0},
};

} // namespace

QString colorToText(BgrColor color)
{
    for (const NamedColor &c : NamedColors)
        if (c.value == color)
            return QString::fromUtf16(c.name);
    // Unnamed values get eight hex digits: 0x123456 gives "$00123456".
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<BgrColor> colorFromText(QStringView text)
{
    const QStringView t = text.trimmed();
    // Names are compared after trimming and ignoring case, so " CLRED " reads as clRed.
    for (const NamedColor &c : NamedColors)
        if (t.compare(QStringView(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    bool ok = false;
    qlonglong value = 0;
    if (t.startsWith(u'$'))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(u"0x", Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    // A colour is a 32-bit value; negative decimals are the same bits written signed.
    if (!ok || value < -2147483648LL || value > 0xFFFFFFFFLL)
        return std::nullopt;
    // Only decimals may be negative: "-1" reads as 0xFFFFFFFF, while "$-1" is refused.
    if ((t.startsWith(u'$') || t.startsWith(u"0x", Qt::CaseInsensitive)) && value < 0)
        return std::nullopt;
    return BgrColor(quint32(value));
}
