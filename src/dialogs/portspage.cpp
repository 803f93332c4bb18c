#include "dialogs/portspage.h"

#include "model/project.h"

PortsPage::PortsPage(Project &project, int node, QWidget *parent) : QWidget(parent), m_project(project), m_node(node) {}

void PortsPage::showNode() {}
bool PortsPage::scanRunning() const { return m_project.node(m_node)->portScanRunning; }
void PortsPage::closing() {}
