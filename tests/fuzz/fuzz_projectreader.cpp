// The project reader against any bytes: no crash, no hang, no sanitizer report;
// and whatever it accepts, the writer must write in a form it accepts again.
#include "model/projectfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Project project;
    project.createNode(40, 200);
    ProjectReader reader;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!reader.read(bytes, QStringLiteral("fuzz.pry"), project))
        return 0;
    QByteArray saved;
    if (!ProjectWriter().serialize(project, &saved))
        return 0;   // a value the writer refuses (a NUL in a name): refused, not written damaged
    Project again;
    again.createNode(40, 200);
    if (!reader.read(saved, QStringLiteral("fuzz.pry"), again)) {
        fprintf(stderr, "saved project refused: %s\n", qPrintable(reader.errorString()));
        abort();
    }
    if (again.icos.size() != project.icos.size() || again.icos.liveCount() != project.icos.liveCount())
        abort();
    return 0;
}
