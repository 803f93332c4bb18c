#include "views/networktreemodel.h"

#include "map/mappictures.h"
#include "model/nodelist.h"
#include "views/treewalk.h"

QString treeLineText(const Tico &node, const TreeLineOptions &options)
{
    // One allocation a line: thousands of lines are built at each rebuild.
    const QLatin1String comma(", ");
    qsizetype size = 0;
    if (options.ip)
        size += node.addressLabel.size() + 3;
    if (options.dns)
        size += node.dnsName.size() + 2;
    if (options.name)
        size += node.nameLabel.size() + 2;
    if (options.mac)
        size += node.macAddress.size() + 2;
    if (options.manufacturer)
        size += node.manufacturer.size() + 2;
    QString text;
    text.reserve(size + 6);   // room for the root's "LOCAL "
    if (options.ip)
        text.append(QLatin1Char('(')).append(node.addressLabel).append(QLatin1String(") "));
    if (options.dns)
        text.append(node.dnsName).append(comma);
    if (options.name)
        text.append(node.nameLabel).append(comma);
    if (options.mac)
        text.append(node.macAddress).append(comma);
    if (options.manufacturer)
        text.append(node.manufacturer).append(comma);
    return text;
}

NetworkTreeModel::NetworkTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void NetworkTreeModel::rebuild(const NodeList &icos, int localNodeIndex, const TreeLineOptions &options)
{
    const Tico *local = icos.at(localNodeIndex);
    const QString rootText = local ? QLatin1String("LOCAL ") + treeLineText(*local, options) : QString();
    rebuild(icos, localNodeIndex, rootText, [&options](const Tico &n) { return treeLineText(n, options); });
}

void NetworkTreeModel::rebuild(const NodeList &icos, int root, const QString &rootText, const LineText &lineText)
{
    beginResetModel();
    m_lines.clear();
    m_children.clear();
    // The walk gives each machine after the one it hangs from; the line of the
    // machine at each depth of the current path finds a new line's parent.
    std::vector<int> pathLines;
    std::vector<int> childCount;
    for (TreeWalk walk(icos, root); walk.next();) {
        const Tico &n = *icos.at(walk.node());
        const int depth = walk.depth();
        pathLines.resize(size_t(depth));
        const int parentLine = depth > 0 ? pathLines.back() : -1;
        const int line = int(m_lines.size());
        int row = 0;
        if (parentLine >= 0)
            row = childCount[size_t(parentLine)]++;
        QString text = depth == 0 ? rootText : lineText(n);
        m_lines.push_back({walk.node(), n.nodeType, parentLine, depth, row, 0, 0, std::move(text)});
        childCount.push_back(0);
        pathLines.push_back(line);
    }
    // Each line's children in one run of m_children, in the order they were met.
    int offset = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m_lines[i].firstChild = offset;
        m_lines[i].childCount = childCount[i];
        offset += childCount[i];
    }
    m_children.resize(size_t(offset));
    for (size_t i = 1; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        m_children[size_t(m_lines[size_t(l.parentLine)].firstChild + l.row)] = int(i);
    }
    endResetModel();
}

QModelIndex NetworkTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 && !m_lines.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const Line &p = m_lines[size_t(lineOf(parent))];
    if (row >= p.childCount)
        return QModelIndex();
    return createIndex(row, 0, quintptr(m_children[size_t(p.firstChild + row)]));
}

QModelIndex NetworkTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const int parentLine = m_lines[size_t(lineOf(child))].parentLine;
    if (parentLine < 0)
        return QModelIndex();
    return createIndex(m_lines[size_t(parentLine)].row, 0, quintptr(parentLine));
}

int NetworkTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_lines.empty() ? 0 : 1;
    if (parent.column() != 0)
        return 0;
    return m_lines[size_t(lineOf(parent))].childCount;
}

int NetworkTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool NetworkTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant NetworkTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Line &l = m_lines[size_t(lineOf(index))];
    switch (role) {
    case Qt::DisplayRole:
        return l.text;
    case Qt::DecorationRole:
        return typeIcon(l.nodeType);
    case NodeRole:
        return l.node;
    default:
        return QVariant();
    }
}

Qt::ItemFlags NetworkTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Read-only: the lines can be selected, never edited.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_lines[size_t(lineOf(index))].childCount == 0)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

const QIcon &NetworkTreeModel::typeIcon(int nodeType) const
{
    const size_t t = nodeType >= 0 && nodeType < int(m_icons.size()) ? size_t(nodeType) : 1;
    if (m_icons[t].isNull()) {
        // The same picture when the line is selected: no tint over the type picture.
        const QPixmap picture = MapPictures::icon(int(t), IconSize);
        m_icons[t].addPixmap(picture, QIcon::Normal);
        m_icons[t].addPixmap(picture, QIcon::Selected);
    }
    return m_icons[t];
}
