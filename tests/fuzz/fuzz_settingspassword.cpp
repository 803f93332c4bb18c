// The settings file's scrambled password against any bytes: the document is
// read as the program reads Centinex.ini, its P decoded as start-up decodes it,
// and the decoded password written back the way the password store writes it.
// Whatever the bytes, no crash, no sanitizer report, and a password the store
// agrees to write reads back exactly from the written document; one it refuses
// is one the form really cannot carry.
#include "engine/mailer.h"
#include "model/settingsfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString readBack(const SettingsFile &doc)
{
    SettingsFile again;
    again.parse(doc.toBytes());
    return unscramblePassword(again.value(QStringLiteral("Form1"), QStringLiteral("P"), QString()));
}

void check(SettingsFile doc, const QString &plain)
{
    const std::optional<QString> value = scrambledSettingsValue(plain);
    if (!value) {
        // refused: the form could not have carried it (a NUL, a broken pair, a line break...)
        SettingsFile probe = doc;
        const QString scrambled = scramblePassword(plain);
        if (probe.setValue(QStringLiteral("Form1"), QStringLiteral("P"), scrambled) && readBack(probe) == plain) {
            fprintf(stderr, "a password the file carries was refused\n");
            abort();
        }
        return;
    }
    if (unscramblePassword(*value) != plain || value->size() != 6 * plain.size() + 5) {
        fprintf(stderr, "the scrambled form does not hold the password\n");
        abort();
    }
    if (!doc.setValue(QStringLiteral("Form1"), QStringLiteral("P"), *value) || readBack(doc) != plain) {
        fprintf(stderr, "the written password did not come back\n");
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    SettingsFile doc;
    doc.parse(bytes);
    // P as start-up reads it from the file
    const QString stored = doc.value(QStringLiteral("Form1"), QStringLiteral("P"), QString());
    check(doc, unscramblePassword(stored));
    // and the bytes as a typed password (UTF-16 code units, pairs broken or not)
    QString typed(qsizetype(qMin<size_t>(size / 2, 64)), Qt::Uninitialized);
    memcpy(typed.data(), data, size_t(typed.size()) * 2);
    check(doc, typed);
    return 0;
}
