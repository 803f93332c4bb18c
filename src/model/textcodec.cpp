/*
 * Turns the bytes of the line-oriented files into text and back. decodeLine reads pure ASCII as
 * Latin-1, valid UTF-8 as UTF-8 and anything else through the Windows-1252 table. The
 * fitsOnOneLine and singleLine helpers keep CR, LF and NUL out of stored lines. A description is
 * stored by first passing it through storableDescription, whose output encodeDescription shifts
 * byte by byte, and decodeDescription undoes that shift before decoding the line as usual.
 */
#include "model/textcodec.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 control of the same value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isLineBreakOrNul(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0;
}

} // namespace

// Rejects overlong two-byte leads (0xC0, 0xC1) and leads above 0xF4 up front; the remaining
// overlong, surrogate and out-of-range cases are caught after the code point is assembled.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        quint32 cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte sits at i + extra, so it must be below n; a lead byte cut off
        // at the end of the data is invalid.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // overlong forms, surrogates and values past U+10FFFF are not UTF-8
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    // Each byte gives exactly one UTF-16 unit, so the string is sized once and filled in place.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        d[i] = (c >= 0x80 && c <= 0x9F) ? Cp1252High[c - 0x80] : char16_t(c);
    }
    return out;
}

QString decodeLine(QByteArrayView bytes)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodeWindows1252(bytes);
}

bool fitsOnOneLine(QStringView text)
{
    for (QChar c : text)
        if (isLineBreakOrNul(c.unicode()))
            return false;
    return true;
}

bool fitsOnOneLine(QByteArrayView bytes)
{
    for (char c : bytes)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

// Returns the text unchanged when there is nothing to replace. Otherwise "a\r\nb" becomes "a  b",
// one blank per break character.
QString singleLine(const QString &text)
{
    if (fitsOnOneLine(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n')
            out += u' ';
        else if (c.unicode() != 0)
            out += c;
    }
    return out;
}

QString storableDescription(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\t')
            out += u' ';
        else if (c == u'\f' || c.unicode() == 0)
            continue;
        else
            out += c;
    }
    // Only trailing breaks go; a break inside the text is kept and stored shifted, CR 13 as 14 and
    // LF 10 as 11.
    while (!out.isEmpty() && (out.back() == u'\r' || out.back() == u'\n'))
        out.chop(1);
    return out;
}

QByteArray encodeDescription(const QString &text)
{
    // UTF-8 never holds byte 0xFF, so raising a byte by one never wraps to NUL.
    QByteArray bytes = storableDescription(text).toUtf8();
    // The last byte is skipped, so "ab" (0x61 0x62) is stored as 0x62 0x62.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = char(static_cast<unsigned char>(bytes[i]) + 1);
    return bytes;
}

QString decodeDescription(QByteArrayView stored)
{
    QByteArray bytes = stored.toByteArray();
    // Mirrors encodeDescription: every byte but the last goes down by one, wrapping within a byte.
    // The result is then decoded like any other line.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = char((static_cast<unsigned char>(bytes[i]) - 1) & 0xFF);
    return decodeLine(bytes);
}
