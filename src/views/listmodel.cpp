/*
 * Adapts the project's nodes to a Qt table: each row is a node index paired with the serial it had
 * when the row was built, and every cell is rebuilt from the live node when the view asks. Project
 * signals drive three kinds of update: node creation and deletion queue a single relayout, a
 * replaced project resets the rows at once, and node, link and selection changes only emit
 * dataChanged for the cells concerned. setRows keeps m_rows and the reverse map m_rowOf in step.
 * node() checks the serial on every lookup, so a row whose slot was freed or reused reads as empty
 * until the next relayout. sortList rebuilds the row list in the order ListSort computes.
 */
#include "views/listmodel.h"

#include "model/project.h"
#include "views/listsort.h"

using namespace ListLayout;

namespace {

const QString NoValue = QStringLiteral("-");
const QString NoText = QStringLiteral("-----");

// Maps a column to the element whose text fills its DisplayRole cell; a column with no such
// element gives NoElement, which elementText answers with an empty string.
Element mainElement(int column)
{
    switch (column) {
    case TypeColumn: return TypeIcon;
    case NameColumn: return NameLabel;
    case IpColumn: return IpLabel;
    case MacColumn: return MacLabel;
    case ManufacturerColumn: return ManufacturerLabel;
    case LastColumn: return LastLabel;
    case MaxColumn: return MaxLabel;
    case MinColumn: return MinLabel;
    case AvgColumn: return AvgLabel;
    case ErrorColumn: return ErrorsLabel;
    case RecordsColumn: return RecordsLabel;
    case PortsColumn: return PortsBox;
    case DnsColumn: return DnsLabel;
    case OriginColumn: return OriginLabel;
    default: return NoElement;
    }
}

} // namespace

ListModel::ListModel(Project &project, QObject *parent)
    : QAbstractTableModel(parent), m_project(project)
{
    connect(&project, &Project::nodeCreated, this, &ListModel::scheduleRelayout);
    connect(&project, &Project::nodeDeleted, this, &ListModel::scheduleRelayout);
    connect(&project, &Project::projectReplaced, this, &ListModel::resetRows);
    connect(&project, &Project::nodeChanged, this, &ListModel::refreshNode);
    // A link changes only the child's origin, so the child's row is refreshed; refreshNode also
    // refreshes the origin cells of that child's own children.
    connect(&project, &Project::linkAdded, this, [this](int, int child) { refreshNode(child); });
    connect(&project, &Project::linkRemoved, this, [this](int, int child) { refreshNode(child); });
    // A selection change has no per-node signal here, so every row's type cell is marked changed.
    connect(&project, &Project::selectionChanged, this, [this] { refreshColumn(TypeColumn); });
    // The first rows are built synchronously, so the model is already populated when a view
    // attaches.
    relayout();
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const Tico *ListModel::node(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    const Row &r = m_rows.at(row);
    const Tico *n = m_project.icos.at(r.index);
    // A row is stale when its slot now holds a node with another serial, or one being deleted;
    // such rows answer nullptr, so data() and flags() show nothing for them until a relayout drops
    // them.
    return (n && n->serial == r.serial && n->analysisState != StateDeleting) ? n : nullptr;
}

int ListModel::nodeIndex(int row) const
{
    return node(row) ? m_rows.at(row).index : -1;
}

int ListModel::rowOfNode(int id) const
{
    if (id < 0 || id >= m_rowOf.size())
        return -1;
    const int row = m_rowOf.at(id);
    // m_rowOf is only rebuilt by setRows, so the round trip through nodeIndex rejects an entry
    // that points at a row now showing a different or dead node; a node created after the last
    // relayout gets -1.
    return nodeIndex(row) == id ? row : -1;
}

QList<int> ListModel::displayOrder() const
{
    QList<int> out;
    out.reserve(m_rows.size());
    for (const Row &r : m_rows)
        out.append(r.index);
    return out;
}

QString ListModel::elementText(const Project &project, const Tico &n, Element e)
{
    // Response columns show NoValue until the node has at least one record; the error and record
    // counts show their number even at zero.
    const bool records = n.recordCount() > 0;
    switch (e) {
    case TypeIcon:
        return &n == project.localNode() ? QStringLiteral("LOCAL") : nodeTypeName(n.nodeType);
    case NameLabel: return n.nameLabel;
    case IpLabel: return n.addressLabel;
    case MacLabel: return n.macAddress;
    case ManufacturerLabel: return n.manufacturer;
    case DnsLabel: return n.dnsName.isEmpty() ? NoText : n.dnsName;
    case OriginLabel:
        // The parent is read only when its slot is live; a deleted parent falls through to the
        // fixed "without origin" text.
        if (n.parent != NoNode && project.icos.isLive(n.parent))
            return project.node(n.parent)->nameLabel;
        return QStringLiteral("| Without origin |");
    // The last record is at recordCount() - 1: with 5 records this reads recordResponse(4).
    case LastLabel: return records ? QString::number(n.recordResponse(n.recordCount() - 1)) : NoValue;
    case MaxLabel: return records ? QString::number(n.maxResponse) : NoValue;
    case MinLabel: return records ? QString::number(n.minResponse) : NoValue;
    case AvgLabel: return records ? QString::number(n.averageResponse()) : NoValue;
    case ErrorsLabel: return QString::number(n.errorCount);
    case RecordsLabel: return QString::number(n.recordCount());
    case PortsBox: return n.openPorts.isEmpty() ? NoText : n.openPorts.first();
    case ScanButton: return QStringLiteral("Scan...");
    case InfoButton: return QStringLiteral("Info");
    default: return QString();
    }
}

QString ListModel::portsBoxText(const Tico &n) const
{
    // Choices are keyed by serial, not index, so a machine reusing a slot does not inherit the
    // previous one's pick; a pick the node no longer lists falls back to the first open port.
    const QString chosen = m_portChoice.value(n.serial);
    if (!chosen.isEmpty() && n.openPorts.contains(chosen))
        return chosen;
    return elementText(m_project, n, PortsBox);
}

void ListModel::setPortChoice(const Tico &n, const QString &entry)
{
    // The whole row is refreshed, which includes the PortsColumn cell that portsBoxText feeds.
    m_portChoice.insert(n.serial, entry);
    refreshNode(n.id);
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Tico *n = node(index.row());
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // PortsColumn alone goes through portsBoxText, because its text depends on the choice held
        // by this model and not only on the node.
        if (index.column() == PortsColumn)
            return portsBoxText(*n);
        return elementText(m_project, *n, mainElement(index.column()));
    case NodeIndexRole:
        // node() was checked just above, so the stored index returned here is always a live
        // node's.
        return m_rows.at(index.row()).index;
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return caption(section);
    case Qt::ToolTipRole: {
        const QString hint = headerHint(section);
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    default:
        return {};
    }
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    // Live rows are enabled but never selectable or editable; a stale or out-of-range row gets no
    // flags at all.
    return node(index.row()) ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ListModel::refreshNode(int id)
{
    const int row = rowOfNode(id);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    // Origins are refreshed even when the node has no row yet, since its children may already be
    // shown.
    refreshOrigins(id);
}

void ListModel::refreshOrigins(int parent)
{
    // the children's origin shows this node's name label
    const Tico *p = m_project.node(parent);
    if (!p || !p->hasChildren())
        return;
    // One dataChanged spans the lowest to the highest child row in the origin column: children at
    // rows 3 and 7 mark rows 3 to 7, including the rows between them.
    int first = -1, last = -1;
    for (int c : p->children) {
        const int row = rowOfNode(c);
        if (row < 0)
            continue;
        first = first < 0 ? row : qMin(first, row);
        last = qMax(last, row);
    }
    if (first >= 0)
        emit dataChanged(index(first, OriginColumn), index(last, OriginColumn));
}

void ListModel::refreshColumn(int column)
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
}

void ListModel::scheduleRelayout()
{
    // Many creations or deletions in one event-loop turn queue a single relayout.
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    QMetaObject::invokeMethod(this, [this] {
        // The flag is checked again because relayout, resetRows or sortList may have run in
        // between and cleared it; the queued call then does nothing and cannot undo a sort into
        // node order.
        if (m_relayoutPending)
            relayout();
    }, Qt::QueuedConnection);
}

void ListModel::setRows(QList<Row> rows)
{
    m_rows = std::move(rows);
    // The reverse map is sized to the project's slot count and filled with -1, so a node without a
    // row maps to -1; the bounds check skips any index beyond that count.
    m_rowOf.fill(-1, m_project.icos.size());
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).index < m_rowOf.size())
            m_rowOf[m_rows.at(r).index] = r;
}

namespace {

template<typename Row>
QList<Row> liveRows(const Project &project)
{
    QList<Row> rows;
    // Rows come out in ascending slot order, which is the node order that relayout restores.
    for (int i = 0; i < project.icos.size(); ++i)
        if (project.icos.isLive(i))
            rows.append({i, project.node(i)->serial});
    return rows;
}

} // namespace

void ListModel::relayout()
{
    m_relayoutPending = false;
    ++m_relayoutCount;
    QList<Row> rows = liveRows<Row>(m_project);
    // With the same row count the change is reported as a reorder, which keeps the views' per-row
    // state; a different count needs a full reset because rows were added or removed.
    if (rows.size() == m_rows.size()) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        setRows(std::move(rows));
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        beginResetModel();
        setRows(std::move(rows));
        endResetModel();
    }
    // Emitted after the model signals, so the view places its open drop-down against the new rows.
    emit rowsRearranged();
}

void ListModel::resetRows()
{
    m_relayoutPending = false;
    ++m_relayoutCount;
    beginResetModel();
    // Port choices are cleared together with the rows, so none carries over into the opened
    // project.
    m_portChoice.clear();
    setRows(liveRows<Row>(m_project));
    endResetModel();
    emit rowsRearranged();
}

bool ListModel::sortList(int code, int direction)
{
    const int column = columnOfSortCode(code);
    if (column < 0)
        return false;
    // A pending relayout runs first and clears the flag, so the queued call cannot later put the
    // sorted rows back into node order.
    if (m_relayoutPending)
        relayout();
    // Any column not listed here, the type and ports columns among them, sorts by the origin text.
    const Element element = [column] {
        switch (column) {
        case NameColumn: return NameLabel;
        case IpColumn: return IpLabel;
        case MacColumn: return MacLabel;
        case ManufacturerColumn: return ManufacturerLabel;
        case LastColumn: return LastLabel;
        case MaxColumn: return MaxLabel;
        case MinColumn: return MinLabel;
        case AvgColumn: return AvgLabel;
        case ErrorColumn: return ErrorsLabel;
        case RecordsColumn: return RecordsLabel;
        case DnsColumn: return DnsLabel;
        default: return OriginLabel;
        }
    }();
    // Codes 2 to 7 are the numeric columns; every other code compares texts.
    const bool numeric = code >= 2 && code <= 7;

    // the keys of the rows with a node, in node order
    QList<ListSort::Key> keys;
    keys.reserve(m_rows.size());
    // Keys are built from every live slot, in the same order as liveRows, so after the relayout
    // above they cover exactly the nodes in m_rows.
    for (int i = 0; i < m_project.icos.size(); ++i) {
        const Tico *n = m_project.icos.isLive(i) ? m_project.node(i) : nullptr;
        if (!n)
            continue;
        ListSort::Key k;
        k.index = i;
        if (numeric) {
            const bool records = n->recordCount() > 0;
            switch (code) {
            // A node without records gets hasValue false, which ListSort places after all valued
            // keys in either direction; the error and record counts always have a value.
            case 2: k.hasValue = records; k.number = records ? n->recordResponse(n->recordCount() - 1) : 0; break;
            case 3: k.hasValue = records; k.number = n->maxResponse; break;
            case 4: k.hasValue = records; k.number = n->minResponse; break;
            case 5: k.hasValue = records; k.number = records ? n->averageResponse() : 0; break;
            case 6: k.number = n->errorCount; break;
            default: k.number = n->recordCount(); break;
            }
        } else {
            k.text = elementText(m_project, *n, element);
        }
        keys.append(k);
    }
    // Counts the keys that take part in the comparison; with two or more, the arrow's picture
    // follows the direction.
    int valued = 0;
    for (const ListSort::Key &k : std::as_const(keys))
        valued += k.hasValue;
    const QList<int> order = ListSort::order(keys, numeric, direction);

    QList<Row> rows;
    rows.reserve(order.size());
    for (int id : order)
        rows.append({id, m_project.node(id)->serial});
    // The sorted list holds the same nodes as m_rows, only permuted, so a layout change is enough.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    setRows(std::move(rows));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);

    // Code and direction are stored even when nothing was compared, so resort and the next header
    // click use them.
    m_sortCode = code;
    m_sortDirection = direction;
    const bool compared = valued >= 2;
    if (compared)
        m_arrowDescending = direction == ListSort::Descending;
    emit sortChanged();
    emit rowsRearranged();
    return compared;
}
