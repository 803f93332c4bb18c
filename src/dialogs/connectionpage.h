#pragma once

#include <QWidget>

class ConnectionChart;
class Project;
class QLabel;
class QLineEdit;
class QPushButton;
class ThresholdScale;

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
    // The multiple-machine window's page: the chart, "Last state:", "Force ping now"
    // and "Values" hidden; the boxes 5000 and 0; the markers at 500 and 2500 ms on
    // a 5000 ms scale, "+" and "-" moving them by one row.
    void showMultiple();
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

    // The question "Reset data" asks.
    static QString resetQuestion();

    // The parts, for the window's tests.
    ConnectionChart *chart() const { return m_chart; }
    ThresholdScale *scale() const { return m_scale; }
    QLineEdit *timeoutBox() const { return m_timeout; }
    QLineEdit *pingPortBox() const { return m_pingPort; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *pingNowButton() const { return m_pingNow; }
    QString lastStateText() const;
    // The "Values" texts: records, maximum, average, minimum, times exceeded.
    QString recordsText() const;
    QString maximumText() const;
    QString averageText() const;
    QString minimumText() const;
    QString exceededText() const;

signals:
    // "Reset data" was answered with OK: the owner resets the node's statistics.
    void resetConfirmed();
    // "Force ping now".
    void pingNowRequested();
    // A marker was moved (drag released, "+" or "-"); the node already holds the thresholds.
    void thresholdsEdited();

private:
    void askReset();
    void rebuildChart();
    // The statistics display: the extremes checked against every record, the values shown.
    void showStatistics();
    // The thresholds held within the time-out (never marking the project), the scale placed.
    void placeScale();

    Project &m_project;
    int m_node;
    ConnectionChart *m_chart;
    QLabel *m_lastState;
    ThresholdScale *m_scale;
    QLineEdit *m_timeout = nullptr;
    QLineEdit *m_pingPort = nullptr;
    QLabel *m_records;
    QLabel *m_maximum;
    QLabel *m_average;
    QLabel *m_minimum;
    QLabel *m_exceeded;
    QPushButton *m_reset;
    QPushButton *m_pingNow;
};
