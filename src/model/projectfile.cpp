/*
 * Saves and loads the project as a line-based text file: 20 header lines of project settings, then
 * one block per node slot opened by "[new]", and a closing "[FINAL]". A slot with "-1" after its
 * marker is empty; a live block holds 54 field lines at fixed offsets, then one child index per
 * line. ProjectWriter::serialize builds the whole text in memory and writeFile commits it through
 * QSaveFile. ProjectReader::read parses into a staging Project through ProjectParser, checks every
 * link and loop, and only then hands the nodes to the target with adopt, so a failed read leaves
 * the open project untouched.
 */
#include "model/projectfile.h"

#include "model/commalist.h"
#include "model/refusal.h"
#include "model/textcodec.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <charconv>
#include <climits>
#include <string>

#include <vector>

namespace {

constexpr int HeaderLines = 20;
// Children start at offset 55 from the marker.
constexpr int BlockFieldLines = 55;   // the marker and offsets 1..54; children follow

const QByteArray NewMarker = QByteArrayLiteral("[new]");
const QByteArray EndMarker = QByteArrayLiteral("[FINAL]");
// In place of the index after a marker, this marks an empty slot.
const QByteArray EmptySlot = QByteArrayLiteral("-1");

// Ranges the engine and the map can run with; a value outside is brought to the nearest end.
struct Range {
    int low;
    int high;
};
// A value read outside its range is clamped by ProjectParser::adjusted, which records the change.
constexpr Range LinkWidthRange{1, 20};
constexpr Range ThreadLimitRange{1, 4096};
// the map sizes the background window can show and apply: a value beyond its boxes would be cut or refused there
constexpr Range MapWidthRange{800, 9999};
constexpr Range MapHeightRange{600, 9999};
constexpr Range TimeoutRange{1, 600000};
constexpr Range BufferSizeRange{1, 65500};
constexpr Range MaxRecordsRange{1, 100000};

// A decimal whole number with an optional sign; blanks around it are allowed.
bool parseInt(QByteArrayView t, int *out)
{
    // Blanks around the number are dropped before parsing.
    t = t.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    // A sign alone or an empty field fails; at most 11 characters after the sign keep the sum
    // within qint64 before the int range test.
    if (i == t.size() || t.size() - i > 11)
        return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    // 2147483648 fails here, while -2147483648 passes.
    if (v < INT_MIN || v > INT_MAX)
        return false;
    *out = int(v);
    return true;
}

// A comma list of whole numbers. Lines of digits, signs and commas only (as the
// program writes them) are split in place; any other goes through the comma list rules.
bool parseIntList(QByteArrayView line, QList<int> *values, qsizetype *count)
{
    values->clear();
    bool plain = true;
    // A blank, quote or any other byte makes the line not plain.
    for (char c : line)
        if (!((c >= '0' && c <= '9') || c == '-' || c == ','))
            plain = false;
    if (plain) {
        qsizetype start = 0;
        bool ok = true;
        *count = 0;
        // An empty plain line is a list of no values with count 0.
        if (line.isEmpty())
            return true;
        // Reaching the line's end closes the last item. In "1,,2" the empty middle item fails
        // parseInt yet still counts and appends 0, so the count is 3 and the caller can report it.
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ',') {
                int v = 0;
                // After the first bad item parseInt is no longer called, but the count keeps
                // growing.
                ok = ok && parseInt(line.sliced(start, i - start), &v);
                values->append(v);
                ++*count;
                start = i + 1;
            }
        }
        return ok;
    }
    // Quoted items or blanks go through splitCommaList on the decoded text; a toInt failure marks
    // the list bad, while every item is still counted.
    const QStringList items = splitCommaList(decodeLine(line));
    *count = items.size();
    bool ok = true;
    for (const QString &item : items) {
        bool itemOk = false;
        values->append(item.toInt(&itemOk));
        ok = ok && itemOk;
    }
    return ok;
}

QByteArray boolA(bool b)
{
    // True is written as -1 and false as 0.
    return b ? QByteArrayLiteral("-1") : QByteArrayLiteral("0");
}

} // namespace

// ---------------------------------------------------------------- writer

namespace {

// Builds the file text in a std::string, one value per CR LF line; only the first text error is
// kept, and later writes still go on.
class LineSink
{
public:
    std::string out;
    QString error;

    void number(qint64 value)
    {
        appendNumber(value);
        out += "\r\n";
    }
    void appendNumber(qint64 value)
    {
        char buf[24];
        // 24 bytes hold any qint64 in decimal with its sign.
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        out.append(buf, size_t(r.ptr - buf));
    }
    void raw(QByteArrayView line)
    {
        out.append(line.data(), size_t(line.size()));
        out += "\r\n";
    }
    // A text value; refuses one that would break the line layout. node is -1 for a project setting.
    bool text(const QString &value, const char *what, int node = -1)
    {
        // A value that fitsOnOneLine rejects is not written at all; the save then fails, because
        // error holds the first such value.
        if (!fitsOnOneLine(value)) {
            if (error.isEmpty()) {
                const QString where = node < 0 ? QStringLiteral("the %1").arg(QLatin1String(what))
                                               : QStringLiteral("the %1 of machine %2").arg(QLatin1String(what)).arg(node);
                error = QStringLiteral("The project cannot be saved: %1 holds a line break.").arg(where);
            }
            return false;
        }
        // Texts go out as UTF-8.
        raw(value.toUtf8());
        return true;
    }
    // A comma list of whole numbers: numbers never need the list's quotes.
    template <typename Values>
    void numberList(const Values &values)
    {
        bool first = true;
        for (int v : values) {
            // The comma goes before every value but the first, with no blanks.
            if (!first)
                out += ',';
            first = false;
            appendNumber(v);
        }
        out += "\r\n";
    }
};

QStringList toStringList(const std::array<QString, ConditionCount> &a)
{
    return QStringList(a.begin(), a.end());
}

} // namespace

bool ProjectWriter::serialize(const Project &project, QByteArray *result)
{
    LineSink s;
    const ProjectSettings &ps = project.settings;
    // About 1500 bytes are reserved per live node as a guess; the string still grows as needed.
    s.out.reserve(1024 + size_t(project.icos.liveCount()) * 1500);
    // The header order here must match readHeader's fixed line positions 0 to 19.
    s.text(ps.backgroundImageFile, "background picture path");
    s.number(ps.backgroundWidth);
    s.number(ps.backgroundHeight);
    s.text(ps.backgroundImageMode, "background picture mode");
    s.raw(colorToText(ps.linkColor).toLatin1());
    s.number(ps.linkWidth);
    s.number(ps.analysisInterval);
    s.number(ps.portCheckThreadLimit);
    s.number(ps.searchThreadLimit);
    s.number(ps.analysisMode);
    s.raw(boolA(ps.lostShowWindow));
    s.raw(boolA(ps.lostPlaySound));
    s.text(ps.lostSoundFile, "sound file played on loss of the connection");
    s.raw(boolA(ps.lostSoundOnce));
    s.raw(boolA(ps.restoredShowWindow));
    s.raw(boolA(ps.restoredPlaySound));
    s.text(ps.restoredSoundFile, "sound file played when the connection returns");
    s.raw(boolA(ps.restoredSoundOnce));
    s.raw(boolA(ps.restoredSendMail));
    s.text(ps.restoredMailList, "e-mail list of the connection's return");

    // Empty slots after the last live node are not written.
    size_t endOfLastNode = s.out.size();
    for (int i = 0; i < project.icos.size(); ++i) {
        const Tico *n = project.icos.at(i);
        s.raw(NewMarker);
        // A node being deleted is saved as an empty slot, so every later index keeps its place.
        if (!n || n->analysisState == StateDeleting) {
            s.raw(EmptySlot);
            continue;
        }
        // n->id equals the slot index, which the reader checks against the block's position.
        s.number(n->id);
        s.number(n->x);
        s.number(n->y);
        s.number(n->dragOriginX);
        s.number(n->dragOriginY);
        s.number(n->dragGrabX);
        s.number(n->dragGrabY);
        // The selected flag is written as 1, not as boolA's -1.
        s.raw(n->selected ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
        s.number(n->parent);
        s.number(n->nodeType);
        s.number(n->iconSize);
        s.text(n->nameLabel, "name label", i);
        s.text(n->addressLabel, "address", i);
        s.text(n->smallLabel, "small-icon label", i);
        s.text(n->dnsName, "DNS name", i);
        s.raw(boolA(n->showMachineName));
        // The description goes through its own encoding rather than text(), so the line-break
        // check does not apply to it.
        s.raw(encodeDescription(n->description));
        s.text(n->machineName, "machine name", i);
        s.number(n->timeout);
        s.number(n->bufferSize);
        s.number(n->pingPort);
        s.number(n->pingProtocol);
        s.number(n->yellowThreshold);
        s.number(n->orangeThreshold);
        s.number(n->maxRecords);
        s.number(n->analysisState);
        // Offsets from 27 on, up to the alarm matrix the reader expects at offset 39.
        for (const QString &d : n->otherData)
            s.text(d, "other data", i);
        // Flattened row by row into element r*AlarmColumnCount+c, which readNode splits back with
        // k / AlarmColumnCount and k % AlarmColumnCount.
        std::array<int, ConditionCount * AlarmColumnCount> matrix;
        for (int r = 0; r < ConditionCount; ++r)
            for (int c = 0; c < AlarmColumnCount; ++c)
                matrix[size_t(r * AlarmColumnCount + c)] = n->alarmMatrix[size_t(r)][size_t(c)];
        s.numberList(matrix);
        s.numberList(n->soundOnce);
        s.text(joinCommaList(toStringList(n->mailList)), "e-mail lists", i);
        s.text(joinCommaList(toStringList(n->soundFile)), "sound files", i);
        s.text(joinCommaList(toStringList(n->execFile)), "files to execute", i);
        for (int v : n->conditionLimits)
            s.number(v);
        s.text(n->macAddress, "MAC address", i);
        s.text(n->manufacturer, "manufacturer", i);
        // Every child entry is written, including the NoNode placeholder, so a block always has
        // the one child line the reader requires.
        for (int c : n->children)
            s.number(c);
        // Moved past each live block, so the trailing empty-slot markers are cut off below.
        endOfLastNode = s.out.size();
    }
    s.out.resize(endOfLastNode);
    s.raw(EndMarker);
    // Text errors are checked only at the end, and the built text is then discarded.
    if (!s.error.isEmpty()) {
        m_error = s.error;
        return false;
    }
    *result = QByteArray(s.out.data(), qsizetype(s.out.size()));
    return true;
}

bool ProjectWriter::writeFile(const Project &project, const QString &path)
{
    QByteArray data;
    if (!serialize(project, &data))
        return false;
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write the project file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(data) != data.size() || !file.commit()) {
        m_error = QStringLiteral("Cannot write the project file %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- reader

class ProjectParser
{
public:
    // The line views point into data, so data must outlive the parser.
    ProjectParser(ProjectReader &reader, const QByteArray &data) : r(reader), m_data(data) {}
    bool parse(const QString &path, Project &staging);

private:
    bool fail(qsizetype line, const QString &what)
    {
        // The stored error line counts from 1.
        r.m_errorLine = int(line) + 1;
        r.m_error = QStringLiteral("Line %1: %2").arg(line + 1).arg(what);
        return false;
    }
    bool need(qsizetype line, const char *what)
    {
        if (line < qsizetype(m_lines.size()))
            return true;
        // A missing line is reported at the end of the file.
        return fail(qsizetype(m_lines.size()),
                    QStringLiteral("the file ends where %1 should stand.").arg(QLatin1String(what)));
    }
    QByteArrayView line(qsizetype i) const { return m_lines[size_t(i)]; }
    bool integer(qsizetype i, const char *what, int *out);
    bool boolean(qsizetype i, const char *what, bool *out);
    bool text(qsizetype i, const char *what, QString *out);
    int adjusted(int value, Range range, const QString &what);
    void splitLines();
    bool readHeader(ProjectSettings &ps);
    bool readNode(qsizetype at, int slot, Project &staging, qsizetype *next);
    bool checkLinks(Project &staging);

    ProjectReader &r;
    const QByteArray &m_data;
    std::vector<QByteArrayView> m_lines;
    // Per slot, the line of the parent field, or the marker line for an empty slot; checkLinks
    // points its errors there.
    std::vector<qsizetype> m_parentLine;
    // Per slot, the line of the first child entry, so child k's line is this plus k.
    std::vector<qsizetype> m_childLine;
    int m_loaded = 0;
    // Live blocks counted ahead of reading, for the progress total.
    int m_total = 0;
};

void ProjectParser::splitLines()
{
    // A line ends at CR LF, at a lone LF or at a lone CR.
    const char *p = m_data.constData();
    const qsizetype n = m_data.size();
    // A first guess of one line per 8 bytes.
    m_lines.reserve(size_t(n / 8));
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n') {
            m_lines.emplace_back(p + start, i - start);
            // CR LF gives one break, not an extra empty line.
            if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // A last line without a break is kept; a trailing break adds no empty line.
    if (start < n)
        m_lines.emplace_back(p + start, n - start);
}

bool ProjectParser::integer(qsizetype i, const char *what, int *out)
{
    if (!need(i, what))
        return false;
    int v = 0;
    // The error quotes at most the first 60 bytes of the line.
    if (!parseInt(line(i), &v))
        return fail(i, QStringLiteral("expected a whole number (%1), found \"%2\".")
                           .arg(QLatin1String(what), decodeLine(line(i).first(qMin<qsizetype>(60, line(i).size())))));
    *out = v;
    return true;
}

bool ProjectParser::boolean(qsizetype i, const char *what, bool *out)
{
    int v = 0;
    if (!integer(i, what, &v))
        return false;
    *out = v != 0;
    return true;
}

bool ProjectParser::text(qsizetype i, const char *what, QString *out)
{
    if (!need(i, what))
        return false;
    *out = decodeLine(line(i));
    return true;
}

int ProjectParser::adjusted(int value, Range range, const QString &what)
{
    const int v = qBound(range.low, value, range.high);
    if (v != value)
        r.m_adjustments.append(QStringLiteral("%1: %2 was read as %3").arg(what).arg(value).arg(v));
    return v;
}

bool ProjectParser::readHeader(ProjectSettings &ps)
{
    int v = 0;
    if (!text(0, "the background picture path", &ps.backgroundImageFile)
        || !integer(1, "the map width", &ps.backgroundWidth)
        || !integer(2, "the map height", &ps.backgroundHeight)
        || !text(3, "the background picture mode", &ps.backgroundImageMode))
        return false;
    // The map size is clamped before it bounds the local machine's position in readNode.
    ps.backgroundWidth = adjusted(ps.backgroundWidth, MapWidthRange, QStringLiteral("map width"));
    ps.backgroundHeight = adjusted(ps.backgroundHeight, MapHeightRange, QStringLiteral("map height"));
    if (!need(4, "the link colour"))
        return false;
    const auto color = colorFromText(decodeLine(line(4)));
    if (!color)
        return fail(4, QStringLiteral("expected a colour (a name such as clSilver, $00C0C0C0 or a number), found \"%1\".")
                           .arg(decodeLine(line(4).first(qMin<qsizetype>(60, line(4).size())))));
    ps.linkColor = *color;
    if (!integer(5, "the link width", &v))
        return false;
    ps.linkWidth = adjusted(v, LinkWidthRange, QStringLiteral("link width"));
    if (!integer(6, "the analysis interval", &v))
        return false;
    // A value under 1 becomes 5000 without a note among the adjustments.
    ps.analysisInterval = v < 1 ? 5000 : v;
    if (!integer(7, "the port analysis thread limit", &v))
        return false;
    ps.portCheckThreadLimit = adjusted(v, ThreadLimitRange, QStringLiteral("port analysis thread limit"));
    if (!integer(8, "the search thread limit", &v))
        return false;
    ps.searchThreadLimit = adjusted(v, ThreadLimitRange, QStringLiteral("search thread limit"));
    if (!integer(9, "the analysis mode", &v))
        return false;
    // Outside 1 to 3 the mode becomes 1; 7 gives the note "analysis mode: 7 was read as 1".
    ps.analysisMode = (v >= 1 && v <= 3) ? v : 1;
    if (ps.analysisMode != v)
        r.m_adjustments.append(QStringLiteral("analysis mode: %1 was read as 1").arg(v));
    // The first failure stops the chain, and the remaining settings are left as they were.
    return boolean(10, "the show-window-on-loss flag", &ps.lostShowWindow)
        && boolean(11, "the play-sound-on-loss flag", &ps.lostPlaySound)
        && text(12, "the sound file played on loss", &ps.lostSoundFile)
        && boolean(13, "the play-once-on-loss flag", &ps.lostSoundOnce)
        && boolean(14, "the show-window-on-return flag", &ps.restoredShowWindow)
        && boolean(15, "the play-sound-on-return flag", &ps.restoredPlaySound)
        && text(16, "the sound file played on return", &ps.restoredSoundFile)
        && boolean(17, "the play-once-on-return flag", &ps.restoredSoundOnce)
        && boolean(18, "the send-mail-on-return flag", &ps.restoredSendMail)
        && text(19, "the e-mail list of the return", &ps.restoredMailList);
}

bool ProjectParser::readNode(qsizetype at, int slot, Project &staging, qsizetype *next)
{
    int id = 0, x = 0, y = 0;
    if (!integer(at + 1, "the machine's index", &id))
        return false;
    // The index must equal the block's position among all blocks, empty ones included, so ids
    // match slots.
    if (id != slot)
        return fail(at + 1, QStringLiteral("expected the machine's index %1 (its place in the file), found %2.")
                                .arg(slot).arg(id));
    if (!integer(at + 2, "the machine's x position", &x) || !integer(at + 3, "the machine's y position", &y))
        return false;
    // every field line must be there before anything is built
    if (!need(at + BlockFieldLines - 1, "the rest of the machine's block"))
        return false;

    int nodeType = 1;
    if (!integer(at + 10, "the machine type", &nodeType))
        return false;
    // Slot 0 must be the local machine and no other slot may be one.
    if (slot == 0 && nodeType != LocalNodeType)
        return fail(at + 10, QStringLiteral("expected the local machine (type 0) as the first machine, found type %1.")
                                 .arg(nodeType));
    if (slot != 0 && nodeType == LocalNodeType)
        return fail(at + 10, QStringLiteral("a second local machine (type 0): only the first machine can be the local machine."));

    const ProjectSettings &ps = staging.settings;
    int nid;
    if (slot == 0) {
        // The staging project's fixed viewport has scroll 0 and nothing scrolls while loading, so
        // the node lands at x, y plus any cascade offset.
        nid = staging.createNode(x, y);
        // the local machine stands where it was saved, pulled back inside the map
        const int px = qMax(0, qMin(x, ps.backgroundWidth - PanelWidth));
        const int py = qMax(0, qMin(y, ps.backgroundHeight - PanelHeight));
        staging.moveNode(nid, px, py);
    } else {
        // A node saved exactly on an earlier node's point is pushed 10 pixels down and right by
        // the cascade.
        nid = staging.createNode(x, y);
    }
    Tico &n = *staging.node(nid);
    n.nodeType = nodeType;
    int v = 0;
    // v ends up holding the icon size, the last value read into it; the chain stops at the first
    // bad line.
    bool ok = integer(at + 4, "the drag origin x", &n.dragOriginX) && integer(at + 5, "the drag origin y", &n.dragOriginY)
        && integer(at + 6, "the drag point x", &n.dragGrabX) && integer(at + 7, "the drag point y", &n.dragGrabY)
        && integer(at + 8, "the selected flag", &v) && integer(at + 9, "the parent machine", &n.parent)
        && integer(at + 11, "the icon size", &v);
    if (!ok)
        return false;
    // Recorded as soon as the parent field is read, for checkLinks.
    m_parentLine[size_t(slot)] = at + 9;
    const QString who = QStringLiteral("machine %1").arg(slot);
    staging.setIconSize(nid, adjusted(v, Range{1, 5}, who + QStringLiteral(" icon size")));

    QString nameText;
    // These text results need no check: need() already proved every field line exists, and text
    // fails only when a line is missing.
    text(at + 12, "the name label", &nameText);
    text(at + 13, "the address", &n.addressLabel);
    text(at + 15, "the DNS name", &n.dnsName);
    if (!boolean(at + 16, "the show-machine-name flag", &n.showMachineName))
        return false;
    // With the flag off, the DNS name is shown as the label instead of the saved name.
    n.nameLabel = n.showMachineName ? nameText : n.dnsName;
    n.smallLabel = n.nameLabel;
    // The local machine takes this computer's host name and address from the reader's identity
    // when they are available, instead of the saved ones.
    if (slot == 0) {
        if (!r.m_identity.hostName.isEmpty())
            n.nameLabel = singleLine(r.m_identity.hostName);
        if (parseDottedAddress(r.m_identity.address))
            n.addressLabel = padAddress(r.m_identity.address);
    }
    n.description = decodeDescription(line(at + 17));
    text(at + 18, "the machine name", &n.machineName);
    ok = integer(at + 19, "the time-out", &n.timeout) && integer(at + 20, "the buffer size", &n.bufferSize)
        && integer(at + 21, "the ping port", &n.pingPort) && integer(at + 22, "the ping protocol", &n.pingProtocol)
        && integer(at + 23, "the yellow threshold", &n.yellowThreshold)
        && integer(at + 24, "the orange threshold", &n.orangeThreshold)
        && integer(at + 25, "the number of records", &n.maxRecords)
        && integer(at + 26, "the analysis state", &n.analysisState);
    if (!ok)
        return false;
    n.timeout = adjusted(n.timeout, TimeoutRange, who + QStringLiteral(" time-out"));
    n.bufferSize = adjusted(n.bufferSize, BufferSizeRange, who + QStringLiteral(" buffer size"));
    n.maxRecords = adjusted(n.maxRecords, MaxRecordsRange, who + QStringLiteral(" number of records"));
    // Analysis states outside 0 to 3 are clamped and noted.
    n.analysisState = adjusted(n.analysisState, Range{0, 3}, who + QStringLiteral(" analysis state"));
    for (int k = 0; k < OtherDataCount; ++k)
        text(at + 27 + k, "other data", &n.otherData[size_t(k)]);

    QList<int> values;
    values.reserve(ConditionCount * AlarmColumnCount);
    qsizetype count = 0;
    // The count is tested before validity, so the message says how many values were found.
    const bool matrixOk = parseIntList(line(at + 39), &values, &count);
    if (count != ConditionCount * AlarmColumnCount)
        return fail(at + 39, QStringLiteral("expected the alarm matrix as 56 comma-separated numbers, found %1 values.")
                                 .arg(count));
    if (!matrixOk)
        return fail(at + 39, QStringLiteral("expected the alarm matrix as 56 whole numbers."));
    for (int k = 0; k < ConditionCount * AlarmColumnCount; ++k)
        n.alarmMatrix[size_t(k / AlarmColumnCount)][size_t(k % AlarmColumnCount)] = values[k];
    const QStringList once = splitCommaList(decodeLine(line(at + 40)));
    if (once.size() != ConditionCount)
        return fail(at + 40, QStringLiteral("expected 8 play-once values, found %1.").arg(once.size()));
    for (int k = 0; k < ConditionCount; ++k) {
        bool numOk = true;
        // An empty play-once item reads as 1.
        const int value = once[k].isEmpty() ? 1 : once[k].toInt(&numOk);
        if (!numOk)
            return fail(at + 40, QStringLiteral("expected a whole number as play-once value %1, found \"%2\".")
                                     .arg(k + 1).arg(once[k].left(60)));
        n.soundOnce[size_t(k)] = value;
    }
    const char *listNames[3] = {"e-mail lists", "sound files", "files to execute"};
    // The three per-condition text lists are filled in one loop through these pointers.
    std::array<QString, ConditionCount> *lists[3] = {&n.mailList, &n.soundFile, &n.execFile};
    for (int l = 0; l < 3; ++l) {
        const QStringList items = splitCommaList(decodeLine(line(at + 41 + l)));
        if (items.size() != ConditionCount)
            return fail(at + 41 + l, QStringLiteral("expected the %1 of the 8 conditions, found %2 entries.")
                                         .arg(QLatin1String(listNames[l])).arg(items.size()));
        for (int k = 0; k < ConditionCount; ++k)
            (*lists[l])[size_t(k)] = items[k];
    }
    // One condition limit per line from offset 44, up to the MAC address at offset 53.
    for (int k = 0; k < ConditionLimitCount; ++k)
        if (!integer(at + 44 + k, "a condition limit", &n.conditionLimits[size_t(k)]))
            return false;
    text(at + 53, "the MAC address", &n.macAddress);
    text(at + 54, "the manufacturer", &n.manufacturer);

    // children, one per line, up to the next block or the end marker
    n.children.clear();
    qsizetype k = at + BlockFieldLines;
    m_childLine[size_t(slot)] = k;
    // Children run up to the next marker; with no end marker, the list ends at the file's last
    // line.
    while (k < qsizetype(m_lines.size()) && line(k) != NewMarker && line(k) != EndMarker) {
        int child = 0;
        if (!integer(k, "a connected machine", &child))
            return false;
        n.children.append(child);
        ++k;
    }
    // At least one child line is required, even for a node without children.
    if (k == at + BlockFieldLines)
        return fail(k, QStringLiteral("expected the machine's connections (\"-3\" for none)."));
    *next = k;

    ++m_loaded;
    // qMax keeps the reported total from falling below the count already loaded.
    if (r.m_progress)
        r.m_progress(m_loaded, qMax(m_loaded, m_total), n);
    return true;
}

bool ProjectParser::checkLinks(Project &staging)
{
    const NodeList &icos = staging.icos;
    const int size = icos.size();
    for (int i = 0; i < size; ++i) {
        const Tico *n = icos.at(i);
        if (!n)
            continue;
        const qsizetype pl = m_parentLine[size_t(i)];
        if (n->parent != NoNode) {
            if (i == staging.localNodeIndex)
                return fail(pl, QStringLiteral("the local machine cannot come from another machine (found %1).").arg(n->parent));
            if (n->parent == i)
                return fail(pl, QStringLiteral("machine %1 comes from itself.").arg(i));
            const Tico *p = icos.at(n->parent);
            // icos.at returns null for an out-of-range index, so reading p first does no harm, and
            // the range test still gives its own message.
            if (n->parent < 0 || n->parent >= size)
                return fail(pl, QStringLiteral("machine %1 comes from machine %2, which is not in the file.").arg(i).arg(n->parent));
            if (!p)
                return fail(pl, QStringLiteral("machine %1 comes from machine %2, a deleted slot.").arg(i).arg(n->parent));
            // The parent must list this node, so both sides of the link agree.
            if (!p->children.contains(i))
                return fail(pl, QStringLiteral("machine %1 comes from machine %2, but machine %2 does not list it among its connections.")
                                    .arg(i).arg(n->parent));
        }
        QSet<int> seen;
        for (qsizetype k = 0; k < n->children.size(); ++k) {
            const int c = n->children[k];
            const qsizetype cl = m_childLine[size_t(i)] + k;
            if (c == NoNode)
                continue;
            const Tico *child = icos.at(c);
            if (c == i)
                return fail(cl, QStringLiteral("machine %1 goes to itself.").arg(i));
            if (c < 0 || c >= size)
                return fail(cl, QStringLiteral("machine %1 goes to machine %2, which is not in the file.").arg(i).arg(c));
            if (!child)
                return fail(cl, QStringLiteral("machine %1 goes to machine %2, a deleted slot.").arg(i).arg(c));
            // Each child must name this node as its parent, the other half of the agreement.
            if (child->parent != i)
                return fail(cl, QStringLiteral("machine %1 goes to machine %2, but machine %2 comes from %3.")
                                    .arg(i).arg(c).arg(child->parent));
            // A child listed twice fails, at its second line.
            if (seen.contains(c))
                return fail(cl, QStringLiteral("machine %1 lists machine %2 twice among its connections.").arg(i).arg(c));
            seen.insert(c);
        }
    }
    // Parents and children agree, so a loop is a ring of parents: follow each chain once.
    std::vector<char> state(size_t(size), 0);   // 0 unseen, 1 on the current walk, 2 known to reach a root
    for (int i = 0; i < size; ++i) {
        int k = i;
        // Each node on the walk is marked 1 until it reaches a root, an empty slot or a node
        // already seen.
        while (k != NoNode && icos.at(k) && state[size_t(k)] == 0) {
            state[size_t(k)] = 1;
            k = icos.at(k)->parent;
        }
        // Stopping on a 1 means the walk came back onto its own path. With 3's parent 5 and 5's
        // parent 3, the walk from 3 marks 3 and 5, then meets 3 again, so machine 3 is reported.
        if (k != NoNode && state[size_t(k)] == 1)
            return fail(m_parentLine[size_t(k)], QStringLiteral("machine %1 lies in a loop of connections.").arg(k));
        // Otherwise the walk's nodes become 2, so later walks stop at them at once and each node
        // is walked through once overall.
        for (k = i; k != NoNode && icos.at(k) && state[size_t(k)] == 1; k = icos.at(k)->parent)
            state[size_t(k)] = 2;
    }
    return true;
}

bool ProjectParser::parse(const QString &path, Project &staging)
{
    splitLines();
    if (m_lines.size() < size_t(HeaderLines))
        return fail(qsizetype(m_lines.size()), QStringLiteral("the file ends inside the project header (20 lines)."));
    if (!readHeader(staging.settings))
        return false;
    // Markers followed by something other than "-1" are live blocks, counted for the progress
    // total.
    for (size_t i = HeaderLines; i + 1 < m_lines.size(); ++i)
        if (m_lines[i] == NewMarker && m_lines[i + 1] != EmptySlot)
            ++m_total;

    // beginLoading builds the position index, so each node's cascade looks positions up instead of
    // walking every node.
    staging.beginLoading();
    qsizetype at = HeaderLines;
    int slot = 0;
    const qsizetype n = qsizetype(m_lines.size());
    // With no end marker, the loop stops at the end of the file and the load still goes on.
    while (at < n && line(at) != EndMarker) {
        if (line(at) != NewMarker)
            return fail(at, QStringLiteral("expected \"[new]\" or \"[FINAL]\", found \"%1\".").arg(decodeLine(line(at).first(qMin<qsizetype>(60, line(at).size())))));
        // Pushed for every block, empty or live, so both vectors are indexed by slot.
        m_parentLine.push_back(at);
        m_childLine.push_back(at);
        if (!need(at + 1, "the machine's index"))
            return false;
        if (line(at + 1) == EmptySlot) {
            if (slot == 0)
                return fail(at + 1, QStringLiteral("expected the local machine as the first machine, found a deleted slot."));
            // The empty slot keeps its place, so later ids still match their positions.
            staging.icos.appendEmptySlot();
            at += 2;
        } else if (!readNode(at, slot, staging, &at)) {
            return false;
        }
        ++slot;
    }
    if (slot == 0)
        return fail(at, QStringLiteral("expected the local machine's block (\"[new]\"), found none."));
    if (!checkLinks(staging))
        return false;
    // a stray "none" among real connections is dropped
    for (int i = 0; i < staging.icos.size(); ++i) {
        if (Tico *t = staging.icos.at(i)) {
            t->children.removeAll(NoNode);
            if (t->children.isEmpty())
                t->children.append(NoNode);
        }
    }
    // Loading ends here and the position index is dropped.
    staging.endLoading();
    // Every node starts unselected.
    staging.deselectAll();

    ProjectSettings &ps = staging.settings;
    if (!ps.backgroundImageFile.isEmpty() && !QFile::exists(ps.backgroundImageFile)) {
        r.m_missingBackground = ps.backgroundImageFile;
        // The missing path is kept for the caller to report, and the project opens without a
        // background picture.
        ps.backgroundImageFile.clear();
    }
    ps.projectFile = path;
    // A freshly loaded project starts unmodified.
    ps.projectModified = false;
    return true;
}

bool ProjectReader::read(const QByteArray &data, const QString &path, Project &target)
{
    m_error.clear();
    m_errorLine = 0;
    m_missingBackground.clear();
    m_adjustments.clear();
    // Refused before anything is read, leaving the open project untouched.
    if (target.hasPortScanRunning()) {
        m_error = refusalText(Refusal::OpenWhilePortsAnalysed);
        return false;
    }
    Project staging;
    // Staging starts from the current settings, so settings the header does not hold carry over.
    staging.settings = target.settings;
    ProjectParser parser(*this, data);
    // On failure staging is destroyed with its nodes and target is not touched.
    if (!parser.parse(path, staging))
        return false;
    target.adopt(staging);
    return true;
}

bool ProjectReader::readFile(const QString &path, Project &target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot open the project file %1: %2").arg(path, file.errorString());
        m_errorLine = 0;
        return false;
    }
    return read(file.readAll(), path, target);
}
