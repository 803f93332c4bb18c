// The main window's side of the port checker: the checker registered behind the
// machines' "Ports" pages, its table loaded under the splash, the scan-ports
// commands, and the scan parts of the list rows and the map it keeps drawn.
#include "shell/mainwindow.h"


#include "dialogs/portspage.h"
#include "dialogs/prompts.h"
#include "dialogs/propertieswindow.h"
#include "map/mapcommands.h"
#include "map/mapscene.h"
#include "map/mapwidget.h"
#include "map/nodeitem.h"
#include "model/tico.h"
#include "ports/portchecker.h"
#include "ports/portknowledgebase.h"
#include "search/machinesearch.h"
#include "search/searchpage.h"
#include "shell/pictures.h"
#include "shell/splashwindow.h"
#include "shell/systemhooks.h"
#include "views/listview.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

QMenu *menuNamed(QMenuBar *bar, const QString &objectName)
{
    for (QAction *a : bar->actions())
        if (a->menu() && a->menu()->objectName() == objectName)
            return a->menu();
    return nullptr;
}

} // namespace

void MainWindow::buildPorts()
{
    m_portChecker = std::make_unique<PortChecker>(m_project, &PortKnowledgeBase::shared());
    PortChecker *checker = m_portChecker.get();
    checker->setConnectedQuery([] { return systemHooks().connected(); });
    checker->setRefusalLogger([this](const QString &text) {
        m_log.AppendEntry({m_log.timeStamp(LogColor::Red), {text, LogColor::Red, false}});
    });
    connect(checker, &PortChecker::scanRefused, this,
            [this](const PortScanNode &, const QString &text) { Prompts::instance().message(this, text); });
    PortScanner::setInstance(checker);

    // The list rows repaint their scan parts only; the map its 13 x 13 indicators only.
    auto rowParts = [this](const PortScanNode &node) { m_listView->refreshPortScan(node.index); };
    connect(checker, &PortScanner::progressChanged, this, rowParts);
    connect(checker, &PortScanner::portFound, this, rowParts);
    connect(checker, &PortScanner::indicatorPhase, this, [this](const PortScanNode &node, int phase) {
        m_listView->refreshPortScan(node.index);
        if (phase == 0)
            return;   // phase 0 keeps the frame
        const Tico *n = m_project.node(node.index);
        NodeItem *item = m_map->scene()->nodeItem(node.index);
        if (n && item)
            item->update(NodeItem::scanIndicatorRect(n->iconSize));
    });
    connect(checker, &PortScanner::idle, this, rowParts);

    // The row's "Info": the window the row's click opened shows the port's information.
    connect(m_listView, &ListView::portInfoRequested, this, [this](int node, const QString &text) {
        TPropiedades *w = openProperties(node, TPropiedades::PortsPageIndex, true);
        if (w && w->portsPage())
            w->portsPage()->showPortInformation(text, PortInfoCaller::ListRow);
    });

    // "Scan ports..." of the machine menu, the tool button "Scan ports of selected
    // machines", and the main menu's "Ports analyzer...", which runs the same command.
    QAction *scanPorts = m_map->commands()->action(MapCommands::ScanPorts);
    scanPorts->setVisible(true);
    scanPorts->setEnabled(true);
    m_scanPortsToolAction = new QAction(QStringLiteral("Scan ports of selected machines"), this);
    m_scanPortsToolAction->setObjectName(QStringLiteral("ToolButtonEscanearPuertos"));
    m_scanPortsToolAction->setIcon(Pictures::icon(QStringLiteral("tool-properties")));
    m_scanPortsToolAction->setToolTip(m_scanPortsToolAction->text());
    connect(m_scanPortsToolAction, &QAction::triggered, this, &MainWindow::scanPortsCommand);
    connect(scanPorts, &QAction::triggered, m_scanPortsToolAction, &QAction::trigger);
    m_portsAnalyzerAction = new QAction(QStringLiteral("Ports analyzer..."), this);
    m_portsAnalyzerAction->setObjectName(QStringLiteral("Analizadordepuertos1"));
    connect(m_portsAnalyzerAction, &QAction::triggered, m_scanPortsToolAction, &QAction::trigger);

    QAction *pingNow = m_map->commands()->action(MapCommands::PingNow);
    if (QMenu *machine = menuNamed(menuBar(), QStringLiteral("Maquina1"))) {
        const QList<QAction *> actions = machine->actions();
        const qsizetype at = actions.indexOf(pingNow);
        machine->insertAction(at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr, m_portsAnalyzerAction);
    }
    if (auto *tools = findChild<QToolBar *>(QStringLiteral("ToolBar10")))
        tools->addAction(m_scanPortsToolAction);
}

void MainWindow::scanPortsCommand()
{
    if (m_project.selection.isEmpty()) {
        Prompts::instance().message(this, QStringLiteral("Error: Cannot analize ports. Please select a machine first."));
        return;
    }
    openProperties(m_project.selection.first(), TPropiedades::PortsPageIndex, true);
}

void MainWindow::loadPortTable()
{
    // The splash's gauge counts the table's lines twice: copied, then parsed.
    int shown = -1;
    PortKnowledgeBase::sharedForLoading().loadFile(
        PortKnowledgeBase::resourcePath(),
        [this, &shown](int done, int total) {
            const int percent = total > 0 ? int(qint64(done) * 100 / total) : 100;
            if (percent != shown) {
                shown = percent;
                m_splash->setProgress(done, total);
            }
        },
        [this](const QString &text) { m_splash->setStartUpText(text); });
    m_splash->setStartUpText(QStringLiteral("Initializing application..."));
    // the machine search's "By process" lists the table's applications, games and trojans
    m_search->page()->setProcessList(PortKnowledgeBase::shared().processList());
}

void MainWindow::shutDownPorts()
{
    if (m_portChecker)
        m_portChecker->shutDown();
}
