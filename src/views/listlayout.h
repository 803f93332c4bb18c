#pragma once

#include <QRect>
#include <QString>

// Where everything of a list row stands. A row is a panel 24 pixels high, rows
// 28 pixels apart from 4 pixels below the top; the elements stand left to right in
// a fixed order, each position counted from the end of the element before it. The
// columns of the header group the elements under their captions.
namespace ListLayout {

constexpr int RowPitch = 28;
constexpr int PanelTop = 4;
constexpr int RowHeight = 24;   // the panel's height
constexpr int HeaderHeight = 20;

enum Column {
    TypeColumn,
    NameColumn,
    IpColumn,
    MacColumn,
    ManufacturerColumn,
    StateColumn,
    LastColumn,
    MaxColumn,
    MinColumn,
    AvgColumn,
    ErrorColumn,
    RecordsColumn,
    PortsColumn,
    DnsColumn,
    OriginColumn,
    ColumnCount
};

// The row's elements, back to front (a later one is drawn over an earlier one).
enum Element {
    NoElement = -1,
    RowPanel,            // the row panel with its state background
    Marker,           // the selection marker
    TypeIcon,
    NameLabel,
    IpLabel,
    MacLabel,
    ManufacturerLabel,
    GreenLed,
    RedLed,
    Graph,
    Zoom,
    StatsFrame,
    LastLabel,
    MaxLabel,
    MinLabel,
    AvgLabel,
    ErrorsLabel,
    RecordsLabel,
    ResetButton,
    ScanButton,
    ScanProgress,
    ScanIndicator,
    PortsBox,
    InfoButton,
    DnsLabel,
    OriginLabel,
    Unavailable,      // the IP-error or excluded marker, in front of everything when shown
    ElementCount
};

// An element's rectangle in panel coordinates (x from the row's left edge, y from
// the panel's top). The origin label is as wide as its text: its rectangle here has
// the column's width.
QRect elementRect(Element e);
Column elementColumn(Element e);

// The columns' places: left edge and width, and the whole row's width.
int columnLeft(int column);
int columnWidth(int column);
int rowWidth();
// Where a column's caption starts, from the column's left edge.
int captionOffset(int column);

// The header: caption, hint (empty: none) and sort code (0: not sortable).
QString caption(int column);
QString headerHint(int column);
int sortCode(int column);
// The column a sort code sorts by, or -1.
int columnOfSortCode(int code);

} // namespace ListLayout
