/*
 * Computes once each row element's rectangle, each column's left edge and each caption's offset
 * from the Places list, and holds the header captions, hints and sort codes. table() walks Places
 * with a running x: each element starts gap pixels after x, and only elements marked advances move
 * x to their right end, so an element without that flag shares its start with the next one. The
 * public functions read that table and the Headers array, returning empty or zero values for
 * arguments out of range.
 */
#include "views/listlayout.h"

#include <array>

namespace ListLayout {

namespace {

// The row panel and the unavailable marker are not in Places; table() sets them after the walk.
struct Place {
    Element element;
    Column column;
    int gap;        // from the running position; the element starts there
    int top;
    int width;
    int height;
    bool advances;  // whether the running position moves past it
};

// The row's elements in the order they are laid out.
constexpr Place Places[] = {
    {Marker, TypeColumn, 0, 2, 8, 20, false},
    {TypeIcon, TypeColumn, 10, 0, 24, 24, true},
    {NameLabel, NameColumn, 10, 5, 100, 14, true},
    {IpLabel, IpColumn, 20, 5, 88, 14, true},
    {MacLabel, MacColumn, 20, 5, 100, 14, true},
    {ManufacturerLabel, ManufacturerColumn, 20, 5, 112, 14, true},
    {GreenLed, StateColumn, 10, 4, 16, 8, false},
    {RedLed, StateColumn, 10, 12, 16, 8, true},   // under the green LED
    {Graph, StateColumn, 3, 4, 30, 16, true},
    {Zoom, StateColumn, 0, 4, 16, 16, true},
    {StatsFrame, LastColumn, 8, 2, 280, 21, false},
    {LastLabel, LastColumn, 16, 5, 30, 14, true},
    {MaxLabel, MaxColumn, 10, 5, 30, 14, true},
    {MinLabel, MinColumn, 10, 5, 30, 14, true},
    {AvgLabel, AvgColumn, 10, 5, 30, 14, true},
    {ErrorsLabel, ErrorColumn, 10, 5, 30, 14, true},
    {RecordsLabel, RecordsColumn, 10, 5, 30, 14, true},
    {ResetButton, RecordsColumn, 13, 4, 16, 16, true},
    {ScanButton, PortsColumn, 10, 3, 42, 18, true},
    {ScanProgress, PortsColumn, 5, 2, 19, 7, true},
    {ScanIndicator, PortsColumn, 8, 10, 13, 13, true},
    {PortsBox, PortsColumn, 8, 2, 120, 18, true},
    {InfoButton, PortsColumn, 0, 2, 25, 18, true},
    {DnsLabel, DnsColumn, 10, 5, 100, 14, true},
    {OriginLabel, OriginColumn, 10, 5, 200, 14, true},
};

// The last column has no following element to end it, so it gets a fixed width: its left edge 1214
// + 220 gives a row width of 1434.
constexpr int OriginColumnWidth = 220;

struct Table {
    std::array<QRect, ElementCount> rects{};
    std::array<Column, ElementCount> columns{};
    // ColumnCount + 1 edges, so the last one is the row's right end and each column's width is the
    // difference of neighbouring edges.
    std::array<int, ColumnCount + 1> lefts{};
    std::array<int, ColumnCount> captions{};
};

const Table &table()
{
    // A function-local static, built by the lambda on the first call only.
    static const Table t = [] {
        Table t;
        int x = 0;
        std::array<int, ColumnCount> firstLeft;
        // -1 marks a column not met yet in the walk.
        firstLeft.fill(-1);
        std::array<int, ColumnCount> start;
        start.fill(-1);
        for (const Place &p : Places) {
            // The marker is pinned to x 0 whatever the running position is.
            const int left = p.element == Marker ? 0 : x + p.gap;
            t.rects[p.element] = QRect(left, p.top, p.width, p.height);
            t.columns[p.element] = p.column;
            // a column starts where the element before its first one ends
            if (start[p.column] < 0) {
                start[p.column] = p.element == Marker ? 0 : x;
                firstLeft[p.column] = left;
            }
            // The green LED does not advance, so the red LED also starts at 514, below it (top 12
            // against 4). The stats frame at 587 likewise leaves the Last label to start at 579 +
            // 16 = 595.
            if (p.advances)
                x = left + p.width;
        }
        // the state background fills the panel; the unavailable marker stands 4 pixels left of the graph
        t.columns[RowPanel] = TypeColumn;
        t.columns[Unavailable] = StateColumn;
        const QRect graph = t.rects[Graph];
        // The graph starts at 533, so the marker stands at 529 and is 24 by 24.
        t.rects[Unavailable] = QRect(graph.left() - 4, 0, 24, 24);
        for (int c = 0; c < ColumnCount; ++c)
            t.lefts[size_t(c)] = start[size_t(c)];
        t.lefts[ColumnCount] = t.lefts[OriginColumn] + OriginColumnWidth;
        t.rects[RowPanel] = QRect(0, 0, t.lefts[ColumnCount], RowHeight);
        // the first column takes the type icon's gap too: the marker starts at 0
        for (int c = 0; c < ColumnCount; ++c)
            t.captions[size_t(c)] = firstLeft[size_t(c)] - t.lefts[size_t(c)];
        // The Type caption sits over the icon at 10 rather than over the marker at 0; the Last
        // caption sits over the Last label at offset 16 rather than over the frame at 8.
        t.captions[TypeColumn] = t.rects[TypeIcon].left();
        t.captions[LastColumn] = t.rects[LastLabel].left() - t.lefts[LastColumn];
        return t;
    }();
    return t;
}

struct Header {
    const char *caption;
    const char *hint;
    int code;
};

// One entry per column in Column order; a code of 0 marks a column that cannot be sorted, and the
// strings are read as UTF-8.
constexpr Header Headers[ColumnCount] = {
    {"Type", "Tipo de objeto", 0},
    {"Name/DNS", "", 1},
    {"IP address", "", 8},
    {"MAC", "", 12},
    {"Manufacturer (card)", "", 13},
    {"State", "Estado de la conexi\xc3\xb3n", 0},
    {"Lst.Val", "Last value registered (ms)", 2},
    {"Max", "Maximun value registered (ms)", 3},
    {"Min", "Minimun value registered (ms)", 4},
    {"Avg", "Arithmetic time average (ms)", 5},
    {"Error", "Total errors", 6},
    {"Records", "Times that has been analyzed", 7},
    {"Ports control",
     "Listado de puetos remotos abiertos y acceso al control del sistema de chequeo.", 0},
    {"DNS", "Domain Name Server", 9},
    {"Origin", "", 10},
};

} // namespace

QRect elementRect(Element e)
{
    // Out of range gives a null rectangle.
    return (e > NoElement && e < ElementCount) ? table().rects[e] : QRect();
}

Column elementColumn(Element e)
{
    // Out of range falls back to the first column.
    return (e > NoElement && e < ElementCount) ? table().columns[e] : TypeColumn;
}

int columnLeft(int column)
{
    // The index is clamped to 0..ColumnCount, so columnLeft(ColumnCount) is the row width 1434 and
    // columnLeft(-1) is 0.
    return table().lefts[size_t(qBound(0, column, int(ColumnCount)))];
}

int columnWidth(int column)
{
    if (column < 0 || column >= ColumnCount)
        return 0;
    // For example the name column is 144 - 34 = 110 wide, and the origin column 220.
    return table().lefts[size_t(column) + 1] - table().lefts[size_t(column)];
}

int rowWidth()
{
    return table().lefts[ColumnCount];
}

int captionOffset(int column)
{
    return (column >= 0 && column < ColumnCount) ? table().captions[size_t(column)] : 0;
}

QString caption(int column)
{
    return (column >= 0 && column < ColumnCount) ? QString::fromUtf8(Headers[column].caption) : QString();
}

QString headerHint(int column)
{
    return (column >= 0 && column < ColumnCount) ? QString::fromUtf8(Headers[column].hint) : QString();
}

int sortCode(int column)
{
    return (column >= 0 && column < ColumnCount) ? Headers[column].code : 0;
}

int columnOfSortCode(int code)
{
    // The code > 0 test keeps 0, shared by every unsortable column, from matching the Type column;
    // such a code gives -1.
    for (int c = 0; c < ColumnCount; ++c)
        if (code > 0 && Headers[c].code == code)
            return c;
    return -1;
}

} // namespace ListLayout
