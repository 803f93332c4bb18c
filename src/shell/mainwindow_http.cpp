// The main window's "HTTP browser": the Machine menu item, the tool button and
// the machine menu's entry run one operation, which opens each selected
// machine's web page through the URL opener (src/map/httpbrowser).
#include "shell/mainwindow.h"

#include "dialogs/prompts.h"
#include "map/httpbrowser.h"
#include "map/mapcommands.h"
#include "map/mapwidget.h"
#include "shell/pictures.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

void MainWindow::buildHttpBrowser()
{
    m_httpToolAction = new QAction(Pictures::icon(QStringLiteral("web")), QStringLiteral("HTTP browser"), this);
    m_httpToolAction->setObjectName(QStringLiteral("ToolButtonHTTP"));
    m_httpToolAction->setToolTip(m_httpToolAction->text());
    connect(m_httpToolAction, &QAction::triggered, this, &MainWindow::httpBrowserCommand);
    m_httpAction = new QAction(Pictures::icon(QStringLiteral("web")), QStringLiteral("HTTP browser"), this);
    m_httpAction->setObjectName(QStringLiteral("NavegadorHTTP1"));
    connect(m_httpAction, &QAction::triggered, m_httpToolAction, &QAction::trigger);
    QAction *nodeMenuHttp = m_map->commands()->action(MapCommands::HttpBrowser);
    nodeMenuHttp->setVisible(true);
    nodeMenuHttp->setEnabled(true);
    connect(nodeMenuHttp, &QAction::triggered, m_httpToolAction, &QAction::trigger);

    // Machine menu: after "Ports analyzer..." (after "Ping now" while that one is missing).
    for (QAction *top : menuBar()->actions()) {
        QMenu *machine = top->menu();
        if (!machine || machine->objectName() != QLatin1String("Maquina1"))
            continue;
        const QList<QAction *> items = machine->actions();
        qsizetype at = -1;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i)->objectName() == QLatin1String("Analizadordepuertos1")
                || (at < 0 && items.at(i) == m_map->commands()->action(MapCommands::PingNow)))
                at = i;
        machine->insertAction(at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr, m_httpAction);
    }
    // The tools tool bar: "Ping now", "Scan ports of selected machines", "HTTP browser".
    if (auto *tools = findChild<QToolBar *>(QStringLiteral("ToolBar10")))
        tools->addAction(m_httpToolAction);
}

void MainWindow::httpBrowserCommand()
{
    const QString message = HttpBrowser::openPages(m_project, m_project.selection,
                                                   [](const QUrl &page) { return openUrl(page); });
    if (!message.isEmpty())
        Prompts::instance().message(this, message);
}
