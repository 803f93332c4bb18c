// Telnet console input against any bytes, cut into reads at points the fuzzer
// chooses: no crash, no sanitizer report, and the lines equal those of the same
// bytes received in one read. The first byte gives the number of cuts (0..7), the
// next ones their distances; the rest is what the server sent.
#include "net/telnetscreen.h"
#include "net/utf8stream.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList rawLines(const TelnetScreen &screen)
{
    QStringList out;
    for (int i = 0; i < screen.lineCount(); ++i) {
        const QString &line = screen.rawLine(i);
        int drawn = 0;
        for (QChar c : line)
            if (c != QChar(u'\r'))
                ++drawn;
        if (drawn > TelnetScreen::MaxLineLength)
            abort();
        for (QChar c : line)
            if ((c.unicode() < 0x20 && c != QChar(u'\t') && c != QChar(u'\r')) || c.unicode() == 0x7f)
                abort();
        out << line;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t cuts = data[0] % 8;
    if (size < 1 + cuts)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1 + cuts),
                                                     qsizetype(size - 1 - cuts));

    TelnetScreen whole;
    whole.clear();
    Utf8Stream wholeDecoder;
    whole.receive(wholeDecoder.decode(bytes));

    TelnetScreen pieces;
    pieces.clear();
    Utf8Stream pieceDecoder;
    qsizetype at = 0;
    for (size_t i = 0; i < cuts; ++i) {
        const qsizetype length = qMin<qsizetype>(data[1 + i], bytes.size() - at);
        pieces.receive(pieceDecoder.decode(bytes.mid(at, length)));
        at += length;
    }
    pieces.receive(pieceDecoder.decode(bytes.mid(at)));

    whole.receive(wholeDecoder.flush());
    pieces.receive(pieceDecoder.flush());
    if (rawLines(whole) != rawLines(pieces) || whole.displayText() != pieces.displayText()) {
        fprintf(stderr, "the cut reads gave other lines\n");
        abort();
    }
    return 0;
}
