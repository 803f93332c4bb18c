#pragma once

#include "views/networktreemodel.h"

#include <QWidget>

class Project;
class QCheckBox;
class QPushButton;
class QTreeView;

// TVentanaDeArbol, "Tree view": the machines as an indented tree that follows the
// links of the map, the local machine at the root. A non-modal window that lives
// for the whole run and is only shown and hidden.
//
// The tree is rebuilt when the window is shown, on a click on any option and on
// "Refresh tree"; while the window is open also after machines are created or
// deleted, links made or removed, a project loaded, closed or replaced by a new
// one. Those changes come by the hundred in one command (a branch deletion, a
// load), so they only mark the tree and one rebuild runs per turn of the event
// loop. Nothing is built while the window is closed, and ping results
// (nodeChanged) never rebuild it.
class TVentanaDeArbol : public QWidget
{
    Q_OBJECT

public:
    explicit TVentanaDeArbol(Project &project, QWidget *parent = nullptr);

    // The main window's flag: set while the window is shown, cleared when it closes.
    bool isOpen() const { return m_open; }
    // Rebuilds the tree now if the window is open; does nothing otherwise.
    void RebuildTree();
    // How many times the tree was built since the window was made (tests, benchmark).
    int rebuildCount() const { return m_rebuildCount; }
    bool rebuildPending() const { return m_rebuildPending; }

    TreeLineOptions options() const;
    QTreeView *tree() const { return m_tree; }
    NetworkTreeModel *model() const { return m_model; }
    QCheckBox *ipBox() const { return m_ip; }
    QCheckBox *dnsBox() const { return m_dns; }
    QCheckBox *nameBox() const { return m_name; }
    QCheckBox *macBox() const { return m_mac; }
    QCheckBox *manufacturerBox() const { return m_manufacturer; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A change of the machines or their links: one rebuild at the next turn of the event loop.
    void structureChanged();
    void runPendingRebuild();
    // Makes the column as wide as the widest line.
    void fitColumn();

    Project &m_project;
    NetworkTreeModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    QCheckBox *m_ip = nullptr;
    QCheckBox *m_dns = nullptr;
    QCheckBox *m_name = nullptr;
    QCheckBox *m_mac = nullptr;
    QCheckBox *m_manufacturer = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_close = nullptr;
    bool m_open = false;
    bool m_rebuildPending = false;
    int m_rebuildCount = 0;
};
