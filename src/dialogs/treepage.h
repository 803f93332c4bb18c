#pragma once

#include "views/networktreemodel.h"

#include <QWidget>

class Project;
class QCheckBox;
class QPushButton;
class QTreeView;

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

    NetworkTreeModel *model() const { return m_model; }
    QTreeView *tree() const { return m_tree; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *collapseButton() const { return m_collapse; }
    QPushButton *expandButton() const { return m_expand; }
    QCheckBox *namesBox() const { return m_names; }
    QCheckBox *addressesBox() const { return m_addresses; }

private:
    NetworkTreeModel::LineText lineText() const;
    void built();

    Project &m_project;
    NetworkTreeModel *m_model;
    QTreeView *m_tree;
    QPushButton *m_refresh;
    QPushButton *m_collapse;
    QPushButton *m_expand;
    QCheckBox *m_names;
    QCheckBox *m_addresses;
};
