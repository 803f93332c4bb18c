#include "shell/mainwindow.h"

#include "net/localhost.h"

#include <QLabel>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // the local machine is the first node of every project
    const int local = m_project.createNode(40, 200);
    const LocalIdentity me = currentLocalIdentity();
    Tico *n = m_project.node(local);
    n->nameLabel = me.hostName;
    if (!me.address.isEmpty())
        n->addressLabel = padAddress(me.address);

    auto *status = new QLabel(tr("Local machine: %1  %2").arg(n->nameLabel, n->addressLabel), this);
    status->setAlignment(Qt::AlignCenter);
    setCentralWidget(status);
    resize(1024, 700);
    updateTitle();
    connect(&m_project, &Project::modifiedChanged, this, &MainWindow::updateTitle);
}

void MainWindow::updateTitle()
{
    const QString file = m_project.settings.projectFile;
    setWindowTitle(file.isEmpty() ? QStringLiteral("- Centinex -  <Untitled project>") : m_project.windowTitle());
}
