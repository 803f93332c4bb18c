#pragma once

#include <QWidget>

class Project;
class QLineEdit;

// The "Connection" page of a machine's properties window: the chart of the
// newest records, the "Last state:" line, the colour scale, the ping options
// and the statistics.
class ConnectionPage : public QWidget
{
    Q_OBJECT
public:
    ConnectionPage(Project &project, int node, QWidget *parent = nullptr);

    // Run when the window is shown: chart, " - ", the ping option boxes from the
    // node, statistics, thresholds lowered to the time-out, markers placed.
    // Never marks the project.
    void showNode();
    // After each processed ping of the node: chart and statistics.
    void refreshStatistics();
    void setLastState(const QString &text);
    // The node's statistics were reset (from any page or window): the reset texts, an empty chart.
    void showReset();

    // The ping option boxes as typed; Apply reads and checks them.
    QString timeoutText() const;
    QString pingPortText() const;
    // Apply stored a new time-out: the scale's top label, thresholds lowered, markers placed.
    void timeoutApplied();

signals:
    // "Reset data" was answered with OK: the owner resets the node's statistics.
    void resetConfirmed();
    // "Force ping now".
    void pingNowRequested();
    // A marker was moved (drag released, "+" or "-"); the node already holds the thresholds.
    void thresholdsEdited();

private:
    Project &m_project;
    int m_node;
    QLineEdit *m_timeout = nullptr;
    QLineEdit *m_pingPort = nullptr;
};
