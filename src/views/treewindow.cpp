#include "views/treewindow.h"

#include "model/project.h"

#include <QCheckBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>

TVentanaDeArbol::TVentanaDeArbol(Project &project, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_project(project)
{
    setObjectName(QStringLiteral("VentanaDeArbol"));
    setWindowTitle(QStringLiteral("Tree view"));

    auto *row = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Show:"), this));
    auto box = [this, left](const QString &caption, const QString &name, bool on) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(name);
        b->setChecked(on);
        left->addWidget(b);
        connect(b, &QCheckBox::clicked, this, &TVentanaDeArbol::RebuildTree);
        return b;
    };
    m_ip = box(QStringLiteral("IP"), QStringLiteral("CheckBox1"), true);
    m_dns = box(QStringLiteral("DNS"), QStringLiteral("CheckBox2"), true);
    m_name = box(QStringLiteral("Name"), QStringLiteral("CheckBox3"), false);
    m_mac = box(QStringLiteral("MAC"), QStringLiteral("CheckBox4"), false);
    m_manufacturer = box(QStringLiteral("Manufacturer"), QStringLiteral("CheckBox5"), false);
    left->addSpacing(12);
    m_refresh = new QPushButton(QStringLiteral("Refresh tree"), this);
    m_refresh->setObjectName(QStringLiteral("Button1"));
    left->addWidget(m_refresh);
    left->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Cerrar"), this);
    m_close->setObjectName(QStringLiteral("Button2"));
    left->addWidget(m_close);
    row->addLayout(left);
    connect(m_refresh, &QPushButton::clicked, this, &TVentanaDeArbol::RebuildTree);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    m_model = new NetworkTreeModel(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setIndentation(27);
    m_tree->setIconSize(QSize(NetworkTreeModel::IconSize, NetworkTreeModel::IconSize));
    // One row height for all lines: the view then never measures thousands of rows.
    m_tree->setUniformRowHeights(true);
    m_tree->setAnimated(false);
    // The column fills the view, and is as wide as the widest line when that is wider:
    // deep or long lines scroll sideways instead of being cut (see fitColumn).
    m_tree->header()->setStretchLastSection(true);
    row->addWidget(m_tree, 1);

    // The changes of the machines and their links; never nodeChanged, which every ping result sends.
    connect(&m_project, &Project::nodeCreated, this, &TVentanaDeArbol::structureChanged);
    connect(&m_project, &Project::nodeDeleted, this, &TVentanaDeArbol::structureChanged);
    connect(&m_project, &Project::linkAdded, this, &TVentanaDeArbol::structureChanged);
    connect(&m_project, &Project::linkRemoved, this, &TVentanaDeArbol::structureChanged);
    connect(&m_project, &Project::projectReplaced, this, &TVentanaDeArbol::structureChanged);
    connect(&m_project, &Project::projectClosed, this, &TVentanaDeArbol::structureChanged);

    resize(420, 460);
}

TreeLineOptions TVentanaDeArbol::options() const
{
    return {m_ip->isChecked(), m_dns->isChecked(), m_name->isChecked(), m_mac->isChecked(),
            m_manufacturer->isChecked()};
}

void TVentanaDeArbol::RebuildTree()
{
    if (!m_open)
        return;
    m_rebuildPending = false;   // this build serves a change that was waiting too
    m_model->rebuild(m_project.icos, m_project.localNodeIndex, options());
    m_tree->expandAll();
    fitColumn();
    ++m_rebuildCount;
}

void TVentanaDeArbol::fitColumn()
{
    // Qt's fit to contents looks at the rows near the visible ones only, so a line
    // deep down a long chain would be cut: every line is measured here. Shaping
    // thousands of texts costs more than the whole rebuild, so a line's width is the
    // sum of its characters' advances (kerning only narrows Latin text; a small
    // margin covers the rest).
    const QFontMetrics metrics(m_tree->font());
    std::array<int, 128> ascii;
    for (int c = 0; c < 128; ++c)
        ascii[size_t(c)] = metrics.horizontalAdvance(QChar(c));
    QHash<char16_t, int> others;
    const int indent = m_tree->indentation();
    const int decoration = m_tree->iconSize().width() + 4 * m_tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    int widest = 0;
    for (int i = 0; i < m_model->lineCount(); ++i) {
        int width = 0;
        for (QChar ch : m_model->lineText(i)) {
            const char16_t c = ch.unicode();
            if (c < 128) {
                width += ascii[c];
            } else {
                auto it = others.constFind(c);
                if (it == others.cend())
                    it = others.insert(c, ch.isSurrogate() ? metrics.maxWidth() : metrics.horizontalAdvance(ch));
                width += *it;
            }
        }
        widest = qMax(widest, (m_model->lineDepth(i) + 1) * indent + decoration + width + width / 32);
    }
    m_tree->header()->setMinimumSectionSize(qMin(widest, m_tree->header()->maximumSectionSize()));
}

void TVentanaDeArbol::structureChanged()
{
    if (!m_open || m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &TVentanaDeArbol::runPendingRebuild, Qt::QueuedConnection);
}

void TVentanaDeArbol::runPendingRebuild()
{
    if (!m_rebuildPending)
        return;   // a direct rebuild came first
    m_rebuildPending = false;
    RebuildTree();
}

void TVentanaDeArbol::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window given back by the window manager (un-minimized) was open all along.
    if (event->spontaneous())
        return;
    m_open = true;
    RebuildTree();
}

void TVentanaDeArbol::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_open = false;
    m_rebuildPending = false;
}
