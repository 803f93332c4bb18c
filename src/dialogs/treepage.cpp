#include "dialogs/treepage.h"

#include "map/mappictures.h"
#include "model/project.h"
#include "views/networktreemodel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

TreePage::TreePage(Project &project, QWidget *parent) : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("TabSheetArbol"));
    m_model = new NetworkTreeModel(this);
    m_tree = new QTreeView(this);
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setAnimated(false);
    m_tree->setIconSize(QSize(NetworkTreeModel::IconSize, NetworkTreeModel::IconSize));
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
    m_model->rebuild(m_project.icos, node,
                     QStringLiteral("INICIO (") + n->addressLabel + QStringLiteral("  ") + n->dnsName + QLatin1Char(')'),
                     lineText());
    built();
}

void TreePage::showWholeNetwork()
{
    m_model->rebuild(m_project.icos, m_project.localNodeIndex, QStringLiteral("Local"), lineText());
    built();
}

// Each machine below the root: "(" + dnsName + ") " when names are shown, then
// its address label when addresses are shown.
NetworkTreeModel::LineText TreePage::lineText() const
{
    return [names = m_names->isChecked(), addresses = m_addresses->isChecked()](const Tico &n) {
        QString text;
        if (names)
            text.append(QLatin1Char('(')).append(n.dnsName).append(QLatin1String(") "));
        if (addresses)
            text.append(n.addressLabel);
        return text;
    };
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
