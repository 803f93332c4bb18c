#include "dialogs/treepage.h"

#include "map/mappictures.h"
#include "model/project.h"
#include "views/treewalk.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

MachineTreeModel::MachineTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void MachineTreeModel::rebuild(const Project &project, int root, const QString &rootText, bool names, bool addresses)
{
    beginResetModel();
    m_lines.clear();
    m_children.clear();
    std::vector<int> pathLines;   // the line of the machine at each depth of the current path
    std::vector<int> childCount;
    for (TreeWalk walk(project.icos, root); walk.next();) {
        const Tico &n = *project.icos.at(walk.node());
        const int depth = walk.depth();
        pathLines.resize(size_t(depth));
        const int parentLine = depth > 0 ? pathLines.back() : -1;
        const int line = int(m_lines.size());
        const int row = parentLine >= 0 ? childCount[size_t(parentLine)]++ : 0;
        QString text;
        if (depth == 0) {
            text = rootText;
        } else {
            if (names)
                text.append(QLatin1Char('(')).append(n.dnsName).append(QLatin1String(") "));
            if (addresses)
                text.append(n.addressLabel);
        }
        m_lines.push_back({walk.node(), n.nodeType, parentLine, depth, row, 0, 0, std::move(text)});
        childCount.push_back(0);
        pathLines.push_back(line);
    }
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

QModelIndex MachineTreeModel::index(int row, int column, const QModelIndex &parent) const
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

QModelIndex MachineTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const int parentLine = m_lines[size_t(lineOf(child))].parentLine;
    if (parentLine < 0)
        return QModelIndex();
    return createIndex(m_lines[size_t(parentLine)].row, 0, quintptr(parentLine));
}

int MachineTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_lines.empty() ? 0 : 1;
    if (parent.column() != 0)
        return 0;
    return m_lines[size_t(lineOf(parent))].childCount;
}

int MachineTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool MachineTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant MachineTreeModel::data(const QModelIndex &index, int role) const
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

Qt::ItemFlags MachineTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_lines[size_t(lineOf(index))].childCount == 0)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

const QIcon &MachineTreeModel::typeIcon(int nodeType) const
{
    const size_t t = nodeType >= 0 && nodeType < int(m_icons.size()) ? size_t(nodeType) : 1;
    if (m_icons[t].isNull()) {
        const QPixmap picture = MapPictures::icon(int(t), IconSize);
        m_icons[t].addPixmap(picture, QIcon::Normal);
        m_icons[t].addPixmap(picture, QIcon::Selected);
    }
    return m_icons[t];
}

TreePage::TreePage(Project &project, QWidget *parent) : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("TabSheetArbol"));
    m_model = new MachineTreeModel(this);
    m_tree = new QTreeView(this);
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setAnimated(false);
    m_tree->setIconSize(QSize(MachineTreeModel::IconSize, MachineTreeModel::IconSize));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // the column fills the view, and is as wide as the widest line when that is wider
    m_tree->header()->setStretchLastSection(true);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_collapse = new QPushButton(QStringLiteral("Collapse tree"), this);
    m_expand = new QPushButton(QStringLiteral("Expand tree"), this);
    m_names = new QCheckBox(QStringLiteral("Show Names."), this);
    m_addresses = new QCheckBox(QStringLiteral("Show IP Addr."), this);
    m_names->setChecked(true);
    m_addresses->setChecked(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_collapse);
    buttons->addWidget(m_expand);
    buttons->addStretch();
    buttons->addWidget(m_names);
    buttons->addWidget(m_addresses);
    layout->addLayout(buttons);

    connect(m_refresh, &QPushButton::clicked, this, &TreePage::showWholeNetwork);
    connect(m_names, &QCheckBox::clicked, this, &TreePage::showWholeNetwork);
    connect(m_addresses, &QCheckBox::clicked, this, &TreePage::showWholeNetwork);
    connect(m_collapse, &QPushButton::clicked, m_tree, &QTreeView::collapseAll);
    connect(m_expand, &QPushButton::clicked, m_tree, &QTreeView::expandAll);
}

void TreePage::showNode(int node)
{
    const Tico *n = m_project.node(node);
    if (!n)
        return;
    m_model->rebuild(m_project, node,
                     QStringLiteral("INICIO (") + n->addressLabel + QStringLiteral("  ") + n->dnsName + QLatin1Char(')'),
                     m_names->isChecked(), m_addresses->isChecked());
    built();
}

void TreePage::showWholeNetwork()
{
    m_model->rebuild(m_project, m_project.localNodeIndex, QStringLiteral("Local"), m_names->isChecked(),
                     m_addresses->isChecked());
    built();
}

void TreePage::built()
{
    m_tree->expandAll();
    // Qt's fit to contents measures the lines near the visible ones only, so a line
    // deep down a long chain would be cut: every line is measured, as the sum of its
    // characters' advances (shaping thousands of texts costs more than the build).
    const QFontMetrics metrics(m_tree->font());
    std::array<int, 128> ascii;
    for (int c = 0; c < 128; ++c)
        ascii[size_t(c)] = metrics.horizontalAdvance(QChar(c));
    const int indent = m_tree->indentation();
    const int decoration = m_tree->iconSize().width() + 4 * m_tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    int widest = 0;
    for (int i = 0; i < m_model->lineCount(); ++i) {
        int width = 0;
        for (QChar ch : m_model->lineText(i))
            width += ch.unicode() < 128 ? ascii[ch.unicode()] : metrics.horizontalAdvance(ch);
        widest = qMax(widest, (m_model->lineDepth(i) + 1) * indent + decoration + width + width / 32);
    }
    m_tree->header()->setMinimumSectionSize(qMin(widest, m_tree->header()->maximumSectionSize()));
}
