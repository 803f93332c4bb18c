// The main window's wiring of the map's commands and of the alarms: which menu,
// tool bar and pane each of them lives in. The commands themselves belong to
// the map (src/map) and to the alarm actions (src/engine, src/alarms).

#include "shell/mainwindow.h"

#include "alarms/alarmgui.h"
#include "alarms/historial.h"
#include "engine/alarmactions.h"
#include "engine/connectionwatchdog.h"
#include "engine/mailer.h"
#include "map/mapcommands.h"
#include "map/mapwidget.h"
#include "shell/pictures.h"
#include "dialogs/prompts.h"
#include "shell/systemhooks.h"

#include <QAction>
#include <QCheckBox>
#include <QVBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Prefixes the picture name, so "pingnow" asks Pictures for "tool-pingnow".
QIcon toolIcon(const QString &name)
{
    return Pictures::icon(QStringLiteral("tool-") + name);
}

// Searches only the bar's top-level menus by object name, not submenus, and returns nullptr when
// none matches.
QMenu *menuNamed(QMenuBar *bar, const QString &objectName)
{
    for (QAction *a : bar->actions())
        if (a->menu() && a->menu()->objectName() == objectName)
            return a->menu();
    return nullptr;
}

} // namespace

// Gives the map's commands the engine, the list area and the Delete key. Then it turns on the
// analysis entries, hides unbuilt ones, sets icons, and places the commands in the Machine, Branch
// and Background menus and on a second row of tool bars.
void MainWindow::buildMapCommands()
{
    MapCommands *c = m_map->commands();
    c->setEngine(m_engine.get());
    c->setListWidget(m_listArea);
    c->installDeleteKey(this);

    // The entries the analysis serves.
    QAction *pingNow = c->action(MapCommands::PingNow);
    QAction *exclude = c->action(MapCommands::DoNotAnalyze);
    QAction *include = c->action(MapCommands::ContinueAnalyzing);
    // The three analysis entries are enabled here, because the engine now serves them.
    for (QAction *a : {pingNow, exclude, include})
        a->setEnabled(true);
    connect(pingNow, &QAction::triggered, m_engine.get(), &AnalysisEngine::pingNow);
    connect(exclude, &QAction::triggered, m_engine.get(), &AnalysisEngine::excludeSelected);
    connect(include, &QAction::triggered, m_engine.get(), &AnalysisEngine::includeSelected);
    // Entries of windows the program does not have yet stay out of sight rather than do nothing.
    for (MapCommands::Id id : {MapCommands::ScanPorts, MapCommands::HttpBrowser,
                               MapCommands::ProjectProperties, MapCommands::AnalysisConfiguration,
                               MapCommands::VisualOptions})
        c->action(id)->setVisible(false);
    // Runs before the menus and bars below add m_propertiesAction and the other properties
    // actions.
    buildPropertiesCommands();

    // Pairs each command with its picture name. The tool variant and the menu variant of a command
    // share one picture, as DeleteTool and Delete both use "delete".
    const struct {
        MapCommands::Id id;
        const char *icon;
    } icons[] = {
        {MapCommands::PingNow, "pingnow"},          {MapCommands::DoNotAnalyze, "exclude"},
        {MapCommands::DeleteTool, "delete"},        {MapCommands::Delete, "delete"},
        {MapCommands::SelectAllTool, "selectall"},  {MapCommands::LinkTo, "link"},
        {MapCommands::LinkToTool, "link"},          {MapCommands::Unlink, "unlink"},
        {MapCommands::UnlinkTool, "unlink"},        {MapCommands::UnlinkAll, "unlinkall"},
        {MapCommands::MoveTo, "move"},              {MapCommands::AlignHorizontal, "alignh"},
        {MapCommands::AlignVertical, "alignv"},     {MapCommands::SelectTree, "selecttree"},
        {MapCommands::SelectBranch, "selectbranch"}, {MapCommands::DeleteBranch, "deletebranch"},
        {MapCommands::DeleteBranchLinksTool, "unlinkbranch"}, {MapCommands::DeleteBranchLinks, "unlinkbranch"},
        {MapCommands::OpenBackgroundTool, "background"}, {MapCommands::OpenBackground, "background"},
        {MapCommands::RedrawAll, "redraw"},
    };
    for (const auto &entry : icons)
        c->action(entry.id)->setIcon(toolIcon(QString::fromLatin1(entry.icon)));
    // Sizes 1 to 5 get "tool-size1" through "tool-size5".
    for (int size = 1; size <= 5; ++size)
        c->iconSizeAction(size, true)->setIcon(toolIcon(QStringLiteral("size") + QString::number(size)));

    // Main menu: File, Analysis, View, Machine, Branch, Background, Help.
    QMenuBar *bar = menuBar();
    QMenu *help = menuNamed(bar, QStringLiteral("Ayuda2"));
    QMenu *view = menuNamed(bar, QStringLiteral("Ver1"));
    // With no Help menu this is null, and each insertMenu below appends at the end instead.
    QAction *before = help ? help->menuAction() : nullptr;
    if (view) {
        // View is removed and inserted again before Help, so it comes after the menus already on
        // the bar. Machine, Branch and Background then each go in before Help in turn, which gives
        // the order View, Machine, Branch, Background, Help.
        bar->removeAction(view->menuAction());
        bar->insertMenu(before, view);
        view->addMenu(c->iconSizeMenu());
    }

    // The New and Insert submenus are the same QMenu objects that the Machine and Links bars'
    // drop-down buttons open. A title or entry changed here also shows there.
    QMenu *machine = new QMenu(QStringLiteral("Machine"), this);
    machine->setObjectName(QStringLiteral("Maquina1"));
    c->newMenu()->setTitle(QStringLiteral("New"));
    c->newMenu()->setIcon(toolIcon(QStringLiteral("newmachine")));
    machine->addMenu(c->newMenu());
    c->insertMenu()->setTitle(QStringLiteral("Insert (before)..."));
    c->insertMenu()->setIcon(toolIcon(QStringLiteral("insert")));
    machine->addMenu(c->insertMenu());
    machine->addAction(c->action(MapCommands::MoveTo));
    machine->addAction(c->action(MapCommands::LinkTo));
    machine->addAction(c->action(MapCommands::Unlink));
    machine->addAction(c->action(MapCommands::UnlinkAll));
    machine->addAction(c->action(MapCommands::Delete));
    machine->addSeparator();
    // pingNow, exclude and include are the same actions as on the tool bars, so enabling or hiding
    // one affects every place it appears.
    machine->addAction(pingNow);
    machine->addSeparator();
    machine->addAction(exclude);
    machine->addAction(include);
    machine->addAction(m_propertiesAction);
    machine->addAction(m_multiplePropertiesAction);
    bar->insertMenu(before, machine);

    QMenu *branch = new QMenu(QStringLiteral("Branch"), this);
    branch->setObjectName(QStringLiteral("Rama1"));
    branch->addAction(c->action(MapCommands::SelectBranch));
    branch->addAction(c->action(MapCommands::DeleteBranchLinks));
    branch->addAction(c->action(MapCommands::DeleteBranch));
    bar->insertMenu(before, branch);

    QMenu *background = new QMenu(QStringLiteral("Background"), this);
    background->setObjectName(QStringLiteral("Fondo1"));
    background->addAction(c->action(MapCommands::OpenBackground));
    background->addAction(c->action(MapCommands::ClearBackground));
    background->addAction(c->action(MapCommands::ModifyBackground));
    bar->insertMenu(before, background);

    // Tool bars, in the window's order, on a second row under the project's and the analysis'.
    addToolBarBreak();
    // Each bar is fixed in place with 24x24 icons and goes after the break. The order of the calls
    // below is therefore the left-to-right order of the second row.
    auto newBar = [this](const QString &title, const QString &name) {
        QToolBar *tb = addToolBar(title);
        tb->setObjectName(name);
        tb->setMovable(false);
        tb->setIconSize(QSize(24, 24));
        return tb;
    };
    // The button has no action of its own; InstantPopup makes a click open the menu. The bar holds
    // it as a widget entry, whose hint the command surface's watcher does not rewrite.
    auto dropDown = [](QToolBar *tb, QMenu *menu, const QString &hint, const QString &icon, const QString &name) {
        auto *b = new QToolButton(tb);
        b->setObjectName(name);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolTip(hint);
        b->setIcon(toolIcon(icon));
        b->setAutoRaise(true);
        tb->addWidget(b);
    };
    // Bars are named ToolBar2 to ToolBar10; other steps find some of them by these names, such as
    // ToolBar10 in buildHttpBrowser.
    QToolBar *machineBar = newBar(QStringLiteral("Machine"), QStringLiteral("ToolBar2"));
    dropDown(machineBar, c->newMenu(), QStringLiteral("New machine..."), QStringLiteral("newmachine"),
             QStringLiteral("ToolButtonNuevo"));
    machineBar->addAction(m_propertiesToolAction);
    machineBar->addAction(m_modifyPropertiesToolAction);
    machineBar->addAction(exclude);
    machineBar->addAction(c->action(MapCommands::DeleteTool));
    machineBar->addAction(c->action(MapCommands::SelectAllTool));
    machineBar->addAction(m_multiplePropertiesToolAction);

    QToolBar *linksBar = newBar(QStringLiteral("Links"), QStringLiteral("ToolBar3"));
    linksBar->addAction(c->action(MapCommands::LinkToTool));
    linksBar->addAction(c->action(MapCommands::UnlinkTool));
    dropDown(linksBar, c->insertMenu(), QStringLiteral("Insert (before)..."), QStringLiteral("insert"),
             QStringLiteral("ToolButtonInsertar"));
    linksBar->addAction(c->action(MapCommands::UnlinkAll));
    linksBar->addAction(c->action(MapCommands::MoveTo));

    QToolBar *alignBar = newBar(QStringLiteral("Align"), QStringLiteral("ToolBar4"));
    alignBar->addAction(c->action(MapCommands::AlignHorizontal));
    alignBar->addAction(c->action(MapCommands::AlignVertical));

    QToolBar *sizeBar = newBar(QStringLiteral("Icon size"), QStringLiteral("ToolBar5"));
    for (int size = 1; size <= 5; ++size)
        sizeBar->addAction(c->iconSizeAction(size, true));

    QToolBar *branchBar = newBar(QStringLiteral("Branch"), QStringLiteral("ToolBar6"));
    branchBar->addAction(c->action(MapCommands::SelectTree));
    branchBar->addAction(c->action(MapCommands::SelectBranch));
    branchBar->addAction(c->action(MapCommands::DeleteBranch));
    branchBar->addAction(c->action(MapCommands::DeleteBranchLinksTool));

    QToolBar *backgroundBar = newBar(QStringLiteral("Background"), QStringLiteral("ToolBar8"));
    backgroundBar->addAction(c->action(MapCommands::OpenBackgroundTool));
    backgroundBar->addAction(c->action(MapCommands::RedrawAll));

    // This bar must exist before buildHttpBrowser runs, which looks it up by name to append the
    // HTTP button after "Ping now".
    QToolBar *toolsBar = newBar(QStringLiteral("Tools"), QStringLiteral("ToolBar10"));
    toolsBar->addAction(pingNow);
}

// Does nothing before buildAlarms has created the alarm actions. It is also the slot for the
// store's passwordRead, so the account is handed over again whenever the keyring answers.
void MainWindow::applyMailAccount()
{
    if (!m_alarmActions)
        return;
    m_alarmActions->setMailAccount({m_settings.mailFromName, m_settings.mailFromAddress, m_settings.mailServer,
                                    m_settings.mailPort, m_settings.mailUser, m_settings.mailPassword,
                                    m_settings.mailAuthenticate, m_settings.mailCaFile});
}

void MainWindow::scrollLogToEnd()
{
    // Moves to the end only while the auto-scroll box is checked. Setting the bar to its maximum
    // brings the newest log entry into view.
    if (m_autoScroll->isChecked())
        m_logView->verticalScrollBar()->setValue(m_logView->verticalScrollBar()->maximum());
}

void MainWindow::buildAlarms()
{
    // The alarm actions are created first, because the engine, the alarm GUI and the watchdog all
    // take them.
    m_alarmActions = std::make_unique<AlarmActions>(m_project, *m_engine, m_log);
    m_engine->setConditionActions(m_alarmActions.get());
    m_alarmGui = new AlarmGui(*m_alarmActions, *m_engine, this);
    m_alarmGui->setScrollToEnd([this] { scrollLogToEnd(); });
    m_silencePanelHolder->addWidget(m_alarmGui->silencePanel());

    m_watchdog = new ConnectionWatchdog(m_project, *m_engine, m_log, this);
    m_watchdog->setAlarmActions(m_alarmActions.get());
    m_watchdog->setScrollToEnd([this] { scrollLogToEnd(); });
    // What this computer is and whether it is connected come from one place, which the tests stand in for.
    m_watchdog->setConnectedQuery([] { return systemHooks().connected(); });
    // Each call looks the address up again, so a changed address is picked up.
    m_watchdog->setAddressLookup([] { return systemHooks().localIdentity().address; });
    connect(m_watchdog, &ConnectionWatchdog::connectionLedChanged, this, &MainWindow::setConnectionLed);

    m_historial = new THistorial(m_log, this);
    m_historial->openFile = [](const QString &path) { openUrl(QUrl::fromLocalFile(path)); };
    m_historial->showMessage = [this](const QString &text) { Prompts::instance().message(m_historial, text); };
    // The same history window is reused; raise and activate bring it to the front when it is
    // already open.
    connect(m_viewLogButton, &QPushButton::clicked, this, [this] {
        m_historial->show();
        m_historial->raise();
        m_historial->activateWindow();
    });
}
