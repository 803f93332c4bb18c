// The main window's telnet page: built into the third page of the page control,
// which is shown; its hosts come from "hosts.ldh" in the program's folder.
#include "shell/mainwindow.h"

#include "telnet/telnetpage.h"

#include <QTabWidget>
#include <QVBoxLayout>

void MainWindow::buildTelnet()
{
    QWidget *tab = m_pages->widget(2);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    m_telnetPage = new TelnetPage(tab);
    layout->addWidget(m_telnetPage);
    m_pages->setTabVisible(2, true);
}

void MainWindow::loadTelnetHosts()
{
    m_telnetPage->loadHosts(m_folder.filePath(TelnetHostList::fileName()));
}

void MainWindow::closeTelnet()
{
    if (m_telnetPage)
        m_telnetPage->closeConnection();
}
