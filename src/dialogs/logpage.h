#pragma once

#include <QWidget>

class HistoryGraph;
class Project;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The "LOG" page of a machine's properties window: the history graph of every
// stored record page by page, the records box, "Reset data" and "View records".
class LogPage : public QWidget
{
    Q_OBJECT
public:
    LogPage(Project &project, int node, QWidget *parent = nullptr);

    // The folder "temp" of "View records" is made in (the program's folder).
    void setProgramFolder(const QString &path);

    // Run when the window is shown: page 1, the graph, the records box from the node.
    void showNode();
    // The multiple-machine window's page: the graph line, the graph panel, "See all
    // recorded data..." and "View records" hidden; the records box 2000.
    void showMultiple();
    // After each processed ping of the node: the graph on the current page.
    void refresh();
    // The node's statistics were reset: page "1/1", the empty graph.
    void showReset();

    // The records box as typed; Apply reads and checks it.
    QString maxRecordsText() const;

    // The arrows: one page back or forward (nothing past the first or last page).
    void previousPage();
    void nextPage();
    // "View records": the records written to "temp/<id>_ yyyy-mm-dd.Registros.doc"
    // under the program's folder and opened with the default application.
    void viewRecords();
    // The file "View records" writes today.
    QString recordsFilePath() const;
    // The read-out for the pointer at column x of the graph.
    QString readoutAt(int x) const;

    // The parts, for the window's tests.
    HistoryGraph *graph() const { return m_graph; }
    QLabel *averageMarker() const { return m_averageMarker; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *viewButton() const { return m_view; }
    QLineEdit *maxRecordsBox() const { return m_maxRecords; }
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    QString readoutText() const;
    QString averageText() const;
    QString maximumText() const;
    QString totalText() const;
    QString pageText() const;

signals:
    // "Reset data" was answered with OK: the owner resets the node's statistics.
    void resetConfirmed();

private:
    void askReset();
    void redraw();
    void showPage();

    Project &m_project;
    int m_node;
    QString m_programFolder;
    int m_page = 1;
    int m_pageCount = 1;
    HistoryGraph *m_graph;
    QLabel *m_averageMarker;
    QLabel *m_readout;
    QLabel *m_average;
    QLabel *m_maximum;
    QLabel *m_total;
    QLabel *m_pageLabel;
    QToolButton *m_previous;
    QToolButton *m_next;
    QLineEdit *m_maxRecords = nullptr;
    QPushButton *m_reset;
    QPushButton *m_view;
};
