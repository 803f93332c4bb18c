#pragma once

#include <QWidget>

class Project;
class QLineEdit;

// The "LOG" page of a machine's properties window: the history graph of every
// stored record page by page, the records box, "Reset data" and "View records".
class LogPage : public QWidget
{
    Q_OBJECT
public:
    LogPage(Project &project, int node, QWidget *parent = nullptr);

    // The folder "temp" of "View records" is made in (the program's folder).
    void setProgramFolder(const QString &path) { m_programFolder = path; }

    // Run when the window is shown: page 1, the graph, the records box from the node.
    void showNode();
    // After each processed ping of the node: the graph on the current page.
    void refresh();
    // The node's statistics were reset: page "1/1", the empty graph.
    void showReset();

    // The records box as typed; Apply reads and checks it.
    QString maxRecordsText() const;

signals:
    // "Reset data" was answered with OK: the owner resets the node's statistics.
    void resetConfirmed();

private:
    Project &m_project;
    int m_node;
    QString m_programFolder;
    QLineEdit *m_maxRecords = nullptr;
};
