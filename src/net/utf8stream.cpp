#include "net/utf8stream.h"

namespace {

// The byte range that may follow a lead byte as its second byte (a narrower one for
// the leads whose sequences could be overlong, surrogates or past U+10FFFF).
bool fitsSecond(unsigned char lead, unsigned char b)
{
    switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return b >= 0x80 && b <= 0xBF;
    }
}

int sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// How many bytes at the end begin a character that the next piece may complete.
qsizetype incompleteTail(QByteArrayView data)
{
    const qsizetype n = data.size();
    for (qsizetype k = 1; k <= 3 && k <= n; ++k) {
        const auto lead = static_cast<unsigned char>(data[n - k]);
        if ((lead & 0xC0) == 0x80)
            continue;   // a continuation byte: look further back for its lead
        const int length = sequenceLength(lead);
        if (length <= k)
            return 0;   // complete, or not a lead at all
        for (qsizetype i = n - k + 1; i < n; ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            const bool ok = i == n - k + 1 ? fitsSecond(lead, b) : (b & 0xC0) == 0x80;
            if (!ok)
                return 0;
        }
        return k;
    }
    return 0;
}

} // namespace

QString Utf8Stream::decode(QByteArrayView bytes)
{
    if (m_pending.isEmpty()) {
        const qsizetype keep = incompleteTail(bytes);
        m_pending = bytes.last(keep).toByteArray();
        return QString::fromUtf8(bytes.first(bytes.size() - keep));
    }
    QByteArray data = m_pending + bytes.toByteArray();
    const qsizetype keep = incompleteTail(data);
    m_pending = data.right(keep);
    data.chop(keep);
    return QString::fromUtf8(data);
}

QString Utf8Stream::flush()
{
    const QString rest = QString::fromUtf8(m_pending);
    m_pending.clear();
    return rest;
}
