// The RTF reader against any bytes: no crash, no hang, no sanitizer report.
// Whatever it reads, the writer writes as one document that reads back the
// same runs, and that document ends where the reader says it does.
#include "engine/rtf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RtfReader reader;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!reader.read(bytes))
        return 0;
    if (reader.documentEnd() >= 0 && (reader.documentEnd() >= bytes.size() || bytes[reader.documentEnd()] != '}'))
        abort();
    for (const LogRun &r : reader.runs())
        if (r.text.isEmpty())
            abort();

    const QByteArray written = RtfWriter::document(reader.runs());
    for (char c : written)
        if (static_cast<unsigned char>(c) >= 0x80)
            abort();
    RtfReader again;
    if (!again.read(written) || again.documentEnd() != written.size() - 3) {
        fprintf(stderr, "written document refused or cut: %s\n", qPrintable(again.errorString()));
        abort();
    }
    if (again.runs() != reader.runs()) {
        fprintf(stderr, "runs changed on the way through the writer\n");
        abort();
    }
    return 0;
}
