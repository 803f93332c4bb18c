// The settings file reader against any bytes: no crash, no hang, no sanitizer
// report. The first line of the input is a value, the rest a document; the value
// is set into the document, and the written document must read it back exactly
// (or empty when it cannot be written on one line); a removed key must be gone.
#include "model/settingsfile.h"
#include "model/textcodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QString value = decodeLine(lineEnd < 0 ? bytes : bytes.left(lineEnd));
    SettingsFile ini;
    ini.parse(lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1));
    const bool stored = ini.setValue(QStringLiteral("Form1"), QStringLiteral("P"), value);

    SettingsFile again;
    again.parse(ini.toBytes());
    const std::optional<QString> read = again.value(QStringLiteral("Form1"), QStringLiteral("P"));
    if (!read || *read != (stored ? value : QString())) {
        fprintf(stderr, "the value did not come back\n");
        abort();
    }
    again.remove(QStringLiteral("form1"), QStringLiteral("p"));
    SettingsFile removed;
    removed.parse(again.toBytes());
    if (removed.contains(QStringLiteral("Form1"), QStringLiteral("P")))
        abort();
    return 0;
}
