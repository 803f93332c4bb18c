#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QWidget>

#include <array>
#include <vector>

class Project;
class QCheckBox;
class QPushButton;
class QTreeView;

// The lines of the properties window's tree: a root line and every machine
// reachable from a node through the children lists, below the machine it comes
// from. Built with an explicit stack (TreeWalk), so a chain of thousands of
// machines builds without deepening the call stack. Texts and node indexes only.
class MachineTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int NodeRole = Qt::UserRole;
    static constexpr int IconSize = 24;

    explicit MachineTreeModel(QObject *parent = nullptr);

    // The root line gets rootText and the root's type picture; each machine below
    // it "(" + dnsName + ") " when names are shown, then its address label when
    // addresses are shown.
    void rebuild(const Project &project, int root, const QString &rootText, bool names, bool addresses);
    int lineCount() const { return int(m_lines.size()); }
    QString lineText(int line) const { return m_lines[size_t(line)].text; }
    int lineDepth(int line) const { return m_lines[size_t(line)].depth; }
    int lineNode(int line) const { return m_lines[size_t(line)].node; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Line {
        int node;
        int nodeType;
        int parentLine;
        int depth;
        int row;
        int firstChild;
        int childCount;
        QString text;
    };
    int lineOf(const QModelIndex &index) const { return index.isValid() ? int(index.internalId()) : -1; }
    const QIcon &typeIcon(int nodeType) const;

    std::vector<Line> m_lines;
    std::vector<int> m_children;
    mutable std::array<QIcon, 13> m_icons;
};

// Page 7, "Tree view": this machine's subtree when the window is shown; the
// whole network under "Local" after "Refresh" or a change of the two check boxes.
class TreePage : public QWidget
{
    Q_OBJECT
public:
    TreePage(Project &project, QWidget *parent = nullptr);

    // The showing step: "INICIO (" + address label + "  " + dnsName + ")" and the node's subtree.
    void showNode(int node);
    // "Refresh": "Local" and the local machine's subtree.
    void showWholeNetwork();

    MachineTreeModel *model() const { return m_model; }
    QTreeView *tree() const { return m_tree; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *collapseButton() const { return m_collapse; }
    QPushButton *expandButton() const { return m_expand; }
    QCheckBox *namesBox() const { return m_names; }
    QCheckBox *addressesBox() const { return m_addresses; }

private:
    void built();

    Project &m_project;
    MachineTreeModel *m_model;
    QTreeView *m_tree;
    QPushButton *m_refresh;
    QPushButton *m_collapse;
    QPushButton *m_expand;
    QCheckBox *m_names;
    QCheckBox *m_addresses;
};
