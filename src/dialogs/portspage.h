#pragma once

#include <QWidget>

class Project;

// The "Ports" page of a machine's properties window: the interval and kinds of
// ports to scan, the scan's progress, the ports found and the port information.
// The scan itself runs in the port checker behind src/ports/portscanner.h.
class PortsPage : public QWidget
{
    Q_OBJECT
public:
    PortsPage(Project &project, int node, QWidget *parent = nullptr);

    // Run when the window is shown: the counts at 0, the interval boxes from the
    // node, the found list from the node's open ports.
    void showNode();
    // A scan of this machine is running (the window only hides when closed).
    bool scanRunning() const;
    // The window closes for real: the page's state goes back to its start.
    void closing();

signals:
    // The machine's scan ended; a window waiting to close may close now.
    void scanIdle();

private:
    Project &m_project;
    int m_node;
};
