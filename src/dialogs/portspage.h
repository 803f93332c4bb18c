#pragma once

#include "ports/portscanner.h"

#include <QPointer>
#include <QWidget>

class Project;
struct Tico;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The "Ports" page of a machine's properties window: the interval and kinds of
// ports to scan, the scan's progress, the ports found and the port information.
// The scan itself runs in the port checker behind src/ports/portscanner.h; the
// page keeps none of its state: the counts come from the scanner, the entries
// found, the progress and the indicator's frame from the node's fields.
// Without a registered scanner "Scan", "Stop" and "Info" are disabled.
class PortsPage : public QWidget
{
    Q_OBJECT
public:
    PortsPage(Project &project, int node, QWidget *parent = nullptr);

    // Run when the window is shown: the counts at 0 (the scan's counts while one
    // runs), the interval boxes from the node, the found list from the node's open ports.
    void showNode();
    // A scan of this machine is running (the window only hides when closed).
    bool scanRunning() const;
    // The window closes for real: the page's state goes back to its start and
    // the page no longer follows the scanner.
    void closing();

    // Fills the information box with what the scanner knows of a port number
    // given as text. The list row's "Info" passes its open ports box text
    // without its first four characters, with the caller ListRow.
    void showPortInformation(const QString &portText, PortInfoCaller caller);

    // The machine this page belongs to, as the scanner names it.
    PortScanNode scanNode() const { return {m_node, m_serial}; }

    // The "?" text beside "UDPTimeOut".
    static QString udpTimeoutHelpText();

signals:
    // The machine's scan ended; a window waiting to close may close now.
    void scanIdle();

private:
    // Control events.
    void ScanClick();
    void StopClick();
    void InfoClick();
    void HelpClick();
    void FoundListClick(QListWidgetItem *item);
    void UdpClick(bool checked);

    // Scanner events for any machine; those of another machine are dropped.
    void scannerProgress(const PortScanNode &node);
    void scannerFound(const PortScanNode &node);
    void scannerIndicator(const PortScanNode &node);
    void scannerIdle(const PortScanNode &node);

    // The node while its slot still holds the node this page was made for.
    Tico *liveNode() const;
    // The registered scanner, following a change of registration.
    PortScanner *scanner();
    void bindScanner(PortScanner *scanner);

    void refreshButtons();
    void refreshProgress(bool counts);
    void refreshIndicator();
    void syncFoundList();

    Project &m_project;
    int m_node;
    quint64 m_serial = 0;
    bool m_closed = false;
    QPointer<PortScanner> m_scanner;

    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QCheckBox *m_tcp = nullptr;
    QCheckBox *m_udp = nullptr;
    QLabel *m_udpLabel = nullptr;
    QLineEdit *m_udpTimeout = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_scan = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_indicator = nullptr;
    QLabel *m_started = nullptr;
    QLabel *m_finished = nullptr;
    QProgressBar *m_startedBar = nullptr;
    QProgressBar *m_finishedBar = nullptr;
    QListWidget *m_found = nullptr;
    QLineEdit *m_port = nullptr;
    QPushButton *m_info = nullptr;
    QTextEdit *m_information = nullptr;
};
