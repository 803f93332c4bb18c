#include "shell/mainwindow.h"

#include "alarms/alarmgui.h"
#include "alarms/historial.h"
#include "alarms/richtext.h"
#include "engine/alarmactions.h"
#include "engine/connectionwatchdog.h"
#include "map/mapcommands.h"
#include "map/mapeditor.h"
#include "map/mapview.h"
#include "map/mapwidget.h"
#include "shell/closingwindow.h"
#include "shell/shellmapprompts.h"
#include "shell/loadingwindow.h"
#include "shell/picturebutton.h"
#include "shell/pictures.h"
#include "dialogs/prompts.h"
#include "dialogs/propertieswindow.h"
#include "shell/splashwindow.h"
#include "views/treewindow.h"
#include "views/listview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hints stay five seconds.
constexpr int HintDuration = 5000;

} // namespace

MainWindow::MainWindow(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_folder(programFolder)
{
    setObjectName(QStringLiteral("Form1"));
    m_engine = std::make_unique<AnalysisEngine>(m_project);
    m_engine->setLiveLog(&m_log);
    m_log.setProgramFolder(m_folder.path());
    m_mapPrompts = std::make_unique<ShellMapPrompts>();

    buildActions();
    buildMenusAndToolBars();

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(4, 4, 4, 4);
    auto *left = new QVBoxLayout;
    left->addWidget(buildControlPanel());
    m_silencePanelHolder = new QVBoxLayout;
    m_silencePanelHolder->setContentsMargins(0, 0, 0, 0);
    left->addLayout(m_silencePanelHolder);
    m_palette = new QFrame(central);
    m_palette->setObjectName(QStringLiteral("PanelPaleta"));
    m_palette->setFrameShape(QFrame::StyledPanel);
    auto *paletteLayout = new QVBoxLayout(m_palette);
    paletteLayout->setContentsMargins(2, 2, 2, 2);
    m_palette->setMinimumHeight(120);
    left->addWidget(m_palette, 1);
    row->addLayout(left);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildDesignPage(), QStringLiteral("Design enviroment"));
    auto *searchPage = new QWidget(m_pages);
    searchPage->setObjectName(QStringLiteral("TabSheet2"));
    m_pages->addTab(searchPage, QStringLiteral("Advanced search of machines"));
    auto *telnetPage = new QWidget(m_pages);
    telnetPage->setObjectName(QStringLiteral("TabSheet3"));
    m_pages->addTab(telnetPage, QStringLiteral("Telnet"));
    m_pages->setTabVisible(2, false);
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);

    m_logSplitter = new QSplitter(Qt::Vertical, central);
    m_logSplitter->setObjectName(QStringLiteral("Splitter2"));
    m_logSplitter->addWidget(m_pages);
    m_logSplitter->addWidget(buildLogPane());
    m_logSplitter->setStretchFactor(0, 1);
    m_logSplitter->setChildrenCollapsible(false);
    row->addWidget(m_logSplitter, 1);
    setCentralWidget(central);
    // The machine palette belongs to the map but stands under the control panel.
    paletteLayout->addWidget(m_map->palette());
    buildMapCommands();
    buildAlarms();
    buildSearch();
    buildTraceRoute();
    buildPorts();
    buildTelnet();
    buildHttpBrowser();
    buildConfiguration();
    buildProjectPropertiesCommands();

    m_splash = new SplashWindow(nullptr);
    m_loadingWindow = new LoadingWindow(this);
    m_closingWindow = new ClosingWindow(this);
    connect(m_closingWindow, &ClosingWindow::closureForced, this, &MainWindow::forceClose);
    // The tree view is the last window built.
    m_treeWindow = new TVentanaDeArbol(m_project, this);
    buildTray();
    buildCommandSurface();

    connect(m_engine.get(), &AnalysisEngine::controlsChanged, this, &MainWindow::updateControls);
    connect(m_engine.get(), &AnalysisEngine::countdownChanged, this, &MainWindow::updateCountdown);
    connect(m_engine.get(), &AnalysisEngine::intervalChanged, m_intervalLabel, &QLabel::setText);
    m_intervalLabel->setText(m_engine->intervalText());
    connect(m_engine.get(), &AnalysisEngine::warning, this,
            [this](const QString &text) { Prompts::instance().message(this, text); });
    connect(m_engine.get(), &AnalysisEngine::raiseRequested, this, [this] {
        if (isMinimized() || !isVisible())
            showNormal();
        raise();
        activateWindow();
    });
    connect(&m_log, &LiveLog::logAppended, this, &MainWindow::appendLogRuns);
    connect(&m_log, &LiveLog::logCleared, this, [this] {
        m_logView->clear();
        for (const LogRuns &runs : m_log.entries())
            appendLogRuns(runs);
    });
    connect(&m_project, &Project::modifiedChanged, this, [this](bool modified) {
        m_saveAction->setEnabled(modified);
        m_saveButton->setEnabled(modified);
    });

    updateControls();
    updateCountdown();
    updateTitle();
    resize(1100, 760);
}

MainWindow::~MainWindow()
{
    // The properties windows read the project: they go before it (a closed one may still wait for its deletion).
    for (TPropiedades *w : findChildren<TPropiedades *>(Qt::FindDirectChildrenOnly))
        delete w;
    delete m_tray;
    delete m_splash;
    // The windows of the alarms go before the actions they call, the watchdog before the engine.
    delete m_alarmGui;
    m_alarmGui = nullptr;
    delete m_watchdog;
    m_watchdog = nullptr;
    if (m_engine)
        m_engine->setConditionActions(nullptr);
    m_alarmActions.reset();
    // The engine goes before the project it reads; its destructor detaches its workers.
    m_engine.reset();
    // So do the windows and panels (the map gives the project its viewport back as it
    // goes): Qt would delete them after the members, the project among them.
    QList<QPointer<QObject>> children;
    for (QObject *child : this->children())
        if (child != layout())   // the main window's own layout stays with it
            children << child;
    for (const QPointer<QObject> &child : children)
        delete child.data();
}

void MainWindow::buildActions()
{
    auto make = [this](const QString &text, const QString &name, const QString &picture = QString()) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        if (!picture.isEmpty())
            a->setIcon(Pictures::icon(picture));
        return a;
    };
    m_newAction = make(QStringLiteral("New project"), QStringLiteral("Nuevoproyecto1"), QStringLiteral("new"));
    m_openAction = make(QStringLiteral("Open project..."), QStringLiteral("Abrirproyecto1"), QStringLiteral("open"));
    m_saveAction = make(QStringLiteral("Save project"), QStringLiteral("Guardarproyecto1"), QStringLiteral("save"));
    m_saveAsAction = make(QStringLiteral("Save project as..."), QStringLiteral("Guardarproyectocomo1"));
    m_exitAction = make(QStringLiteral("Exit"), QStringLiteral("Salir1"));
    m_startAction = make(QStringLiteral("Start analysis"), QStringLiteral("Iniciaranalisis1"), QStringLiteral("play-off"));
    m_pauseAction = make(QStringLiteral("Pause analysis"), QStringLiteral("Pausaranalisis1"), QStringLiteral("pause-off"));
    m_stopAction = make(QStringLiteral("Stop analysis"), QStringLiteral("DetenerAnalisis1"), QStringLiteral("stop-off"));
    m_paletteAction = make(QStringLiteral("Network components palete"), QStringLiteral("PaletadecomponentesdeRed1"));
    m_paletteAction->setCheckable(true);
    m_paletteAction->setChecked(true);
    m_realtimeLogAction = make(QStringLiteral("Realtime LOG"), QStringLiteral("LOGentiemporeal1"));
    m_realtimeLogAction->setCheckable(true);
    m_realtimeLogAction->setChecked(true);
    // The item carries the stored check mark of the settings file; a click never changes it.
    m_treeAction = make(QStringLiteral("Tree network representation"), QStringLiteral("rboldeNodos1"));
    m_treeAction->setCheckable(true);
    m_treeAction->setChecked(true);
    m_helpAction = make(QStringLiteral("Help..."), QStringLiteral("Ayuda1"), QStringLiteral("help"));
    m_visitAction = make(QStringLiteral("Visit Orvalia..."), QStringLiteral("VisitarOrvalia1"), QStringLiteral("web"));
    m_aboutAction = make(QStringLiteral("About..."), QStringLiteral("Acercade1"));

    connect(m_newAction, &QAction::triggered, this, &MainWindow::newProject);
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openProject);
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::saveProject);
    connect(m_saveAsAction, &QAction::triggered, this, &MainWindow::saveProjectAs);
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    // The menu items run the tool buttons' click actions, also while those are disabled.
    connect(m_startAction, &QAction::triggered, this, &MainWindow::ToolButton42Click);
    connect(m_pauseAction, &QAction::triggered, this, &MainWindow::ToolButton43Click);
    connect(m_stopAction, &QAction::triggered, this, &MainWindow::ToolButton44Click);
    connect(m_paletteAction, &QAction::toggled, this, [this](bool on) { m_palette->setVisible(on); });
    connect(m_realtimeLogAction, &QAction::toggled, this, [this](bool on) {
        // The pane's height is remembered while it is hidden and given back when it returns.
        if (!on && m_logPane->isVisible())
            m_settings.logPanelOldHeight = m_logPane->height();
        m_logPane->setVisible(on);
        if (on && m_logSplitter->height() > 0) {
            const int h = qBound(60, m_settings.logPanelOldHeight, qMax(60, m_logSplitter->height() - 100));
            m_logSplitter->setSizes({m_logSplitter->height() - h, h});
        }
    });
    connect(m_treeAction, &QAction::triggered, this, [this] {
        m_treeAction->setChecked(m_settings.treeChecked);
        m_treeWindow->show();
        m_treeWindow->raise();
        m_treeWindow->activateWindow();
    });
    connect(m_helpAction, &QAction::triggered, this, &MainWindow::showHelp);
    connect(m_visitAction, &QAction::triggered, this, [this] { openUrl(QUrl(m_settings.makerPage)); });
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    m_saveAction->setEnabled(false);
}

void MainWindow::buildMenusAndToolBars()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("Archivo1"));
    file->addAction(m_newAction);
    file->addAction(m_openAction);
    m_recentMenu = new QMenu(QStringLiteral("Open recent project"), this);
    m_recentMenu->setObjectName(QStringLiteral("MenuRecientes"));
    m_recentMenu->setToolTipsVisible(true);
    file->addMenu(m_recentMenu);
    file->addSeparator();
    file->addAction(m_saveAction);
    file->addAction(m_saveAsAction);
    file->addSeparator();
    file->addAction(m_exitAction);

    QMenu *view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("Ver1"));
    view->addAction(m_paletteAction);
    view->addAction(m_realtimeLogAction);
    view->addAction(m_treeAction);

    QMenu *analysis = menuBar()->addMenu(QStringLiteral("Analysis"));
    analysis->setObjectName(QStringLiteral("Analisis1"));
    analysis->addAction(m_startAction);
    analysis->addAction(m_pauseAction);
    analysis->addAction(m_stopAction);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Ayuda2"));
    help->addAction(m_helpAction);
    help->addAction(m_visitAction);
    help->addSeparator();
    help->addAction(m_aboutAction);

    auto button = [](QToolBar *bar, const QString &name, const QString &hint, const QString &picture) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setToolTipDuration(HintDuration);
        b->setIcon(Pictures::icon(picture));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    QToolBar *projectBar = addToolBar(QStringLiteral("Project"));
    projectBar->setObjectName(QStringLiteral("ToolBar1"));
    projectBar->setMovable(false);
    m_newButton = button(projectBar, QStringLiteral("ToolButton1"), QStringLiteral("New network project"), QStringLiteral("new"));
    m_openButton = button(projectBar, QStringLiteral("ToolButton2"), QStringLiteral("Open projetc..."), QStringLiteral("open"));
    m_openButton->setMenu(m_recentMenu);
    m_openButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_saveButton = button(projectBar, QStringLiteral("ToolButton3"), QStringLiteral("Save project..."), QStringLiteral("save"));
    m_saveButton->setEnabled(false);
    connect(m_newButton, &QToolButton::clicked, this, &MainWindow::newProject);
    connect(m_openButton, &QToolButton::clicked, this, &MainWindow::openProject);
    connect(m_saveButton, &QToolButton::clicked, this, &MainWindow::saveProject);

    QToolBar *analysisBar = addToolBar(QStringLiteral("Analysis"));
    analysisBar->setObjectName(QStringLiteral("ToolBar9"));
    analysisBar->setMovable(false);
    m_startButton = button(analysisBar, QStringLiteral("ToolButton42"), QStringLiteral("Start analysis"), QStringLiteral("play-off"));
    m_pauseButton = button(analysisBar, QStringLiteral("ToolButton43"), QStringLiteral("Pause analysis"), QStringLiteral("pause-off"));
    m_stopButton = button(analysisBar, QStringLiteral("ToolButton44"), QStringLiteral("Stop analysis"), QStringLiteral("stop-off"));
    connect(m_startButton, &QToolButton::clicked, this, &MainWindow::ToolButton42Click);
    connect(m_pauseButton, &QToolButton::clicked, this, &MainWindow::ToolButton43Click);
    connect(m_stopButton, &QToolButton::clicked, this, &MainWindow::ToolButton44Click);

    QToolBar *helpBar = addToolBar(QStringLiteral("Help"));
    helpBar->setObjectName(QStringLiteral("ToolBar7"));
    helpBar->setMovable(false);
    connect(button(helpBar, QStringLiteral("ToolButton30"), QStringLiteral("help..."), QStringLiteral("help")),
            &QToolButton::clicked, this, &MainWindow::showHelp);
    connect(button(helpBar, QStringLiteral("ToolButton31"), QStringLiteral("Vistit Orvalia..."), QStringLiteral("web")),
            &QToolButton::clicked, m_visitAction, &QAction::trigger);
}

QWidget *MainWindow::buildControlPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("Analysis"));
    panel->setObjectName(QStringLiteral("PanelControl"));
    auto *layout = new QVBoxLayout(panel);

    auto ledRow = [panel, layout](const QString &name, const QString &caption) {
        auto *row = new QHBoxLayout;
        auto *led = new QLabel(panel);
        led->setObjectName(name);
        led->setFixedSize(16, 16);
        row->addWidget(led);
        row->addWidget(new QLabel(caption, panel), 1);
        layout->addLayout(row);
        return led;
    };
    m_analysisLed = ledRow(QStringLiteral("LedAnalisisV"), QStringLiteral("Analysis running"));
    m_connectionLed = ledRow(QStringLiteral("LedConexion"), QStringLiteral("Network connection"));
    setConnectionLed(false);

    auto *buttons = new QGridLayout;
    m_play = new PictureButton(QStringLiteral("Play"), QStringLiteral("play"), panel);
    m_play->setToolTip(QStringLiteral("Start"));
    m_pause = new PictureButton(QStringLiteral("Pause"), QStringLiteral("pause"), panel);
    m_pause->setToolTip(QStringLiteral("Pause"));
    m_stop = new PictureButton(QStringLiteral("Stop"), QStringLiteral("stop"), panel);
    m_stop->setToolTip(QStringLiteral("Stop"));
    m_forzar = new PictureButton(QStringLiteral("ForzarAnalisis"), QStringLiteral("forzar"), panel);
    buttons->addWidget(m_play, 0, 0);
    buttons->addWidget(m_pause, 0, 1);
    buttons->addWidget(m_stop, 1, 0);
    buttons->addWidget(m_forzar, 1, 1);
    layout->addLayout(buttons);
    connect(m_play, &PictureButton::clicked, this, &MainWindow::ToolButton42Click);
    connect(m_pause, &PictureButton::clicked, this, &MainWindow::ToolButton43Click);
    connect(m_stop, &PictureButton::clicked, this, &MainWindow::ToolButton44Click);
    connect(m_forzar, &PictureButton::clicked, this, &MainWindow::ForzarAnalisisClick);

    layout->addWidget(new QLabel(QStringLiteral("Next analysis in:"), panel));
    m_countdownLabel = new QLabel(panel);
    m_countdownLabel->setObjectName(QStringLiteral("LabelCuentaAtras"));
    QFont big = m_countdownLabel->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_countdownLabel->setFont(big);
    layout->addWidget(m_countdownLabel);
    m_countdownBar = new QProgressBar(panel);
    m_countdownBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_countdownBar->setTextVisible(false);
    m_countdownBar->setMaximumHeight(10);
    layout->addWidget(m_countdownBar);
    layout->addWidget(new QLabel(QStringLiteral("Analysis interval:"), panel));
    m_intervalLabel = new QLabel(panel);
    m_intervalLabel->setObjectName(QStringLiteral("LabelIntervalo"));
    layout->addWidget(m_intervalLabel);
    panel->setFixedWidth(170);
    return panel;
}

QWidget *MainWindow::buildDesignPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_designSplitter = new QSplitter(Qt::Vertical, page);
    m_designSplitter->setObjectName(QStringLiteral("Splitter1"));
    m_map = new MapWidget(m_project, m_mapPrompts.get(), m_designSplitter);
    m_map->setObjectName(QStringLiteral("Panel3"));
    m_map->attachEngine(m_engine.get());
    m_listArea = new QFrame(m_designSplitter);
    m_listArea->setObjectName(QStringLiteral("Panel6"));
    m_listArea->setFrameShape(QFrame::StyledPanel);
    m_listArea->setAutoFillBackground(true);
    m_listArea->setBackgroundRole(QPalette::Base);
    m_listArea->setMinimumHeight(40);
    auto *listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_listView = new ListView(m_project, m_listArea);
    m_listView->setEditor(m_map->editor());
    m_listView->setNodeMenu(m_map->commands()->nodeMenu());
    m_listView->setEngine(m_engine.get());
    listLayout->addWidget(m_listView);
    m_designSplitter->addWidget(m_map);
    m_designSplitter->addWidget(m_listArea);
    m_designSplitter->setStretchFactor(0, 1);
    m_designSplitter->setChildrenCollapsible(false);
    layout->addWidget(m_designSplitter);
    return page;
}

QGraphicsView *MainWindow::mapView() const
{
    return m_map->view();
}

QWidget *MainWindow::buildLogPane()
{
    m_logPane = new QWidget;
    m_logPane->setObjectName(QStringLiteral("Panel7"));
    auto *layout = new QVBoxLayout(m_logPane);
    layout->setContentsMargins(0, 2, 0, 0);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("LOG"), m_logPane);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch();
    m_viewLogButton = new QPushButton(QStringLiteral("View LOG"), m_logPane);
    m_viewLogButton->setObjectName(QStringLiteral("Button1"));
    header->addWidget(m_viewLogButton);
    m_autoScroll = new QCheckBox(QStringLiteral("AutoScroll"), m_logPane);
    m_autoScroll->setObjectName(QStringLiteral("CheckBox1"));
    m_autoScroll->setChecked(true);
    header->addWidget(m_autoScroll);
    layout->addLayout(header);
    m_logView = new QTextEdit(m_logPane);
    m_logView->setObjectName(QStringLiteral("RichEdit1"));
    m_logView->setReadOnly(true);
    m_logView->setLineWrapMode(QTextEdit::WidgetWidth);
    layout->addWidget(m_logView);
    m_logPane->setMinimumHeight(60);
    return m_logPane;
}

void MainWindow::buildTray()
{
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("PopupMenuTray"));
    QAction *restore = m_trayMenu->addAction(QStringLiteral("Restore"));
    restore->setObjectName(QStringLiteral("Restaurar1"));
    connect(restore, &QAction::triggered, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    QAction *about = m_trayMenu->addAction(QStringLiteral("About..."));
    about->setObjectName(QStringLiteral("Acercade2"));
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
    m_trayMenu->addSeparator();
    QAction *close = m_trayMenu->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Cerrar1"));
    connect(close, &QAction::triggered, this, &MainWindow::trayClose);

    // Without a notification area (bare X servers, offscreen) there is no icon, and
    // minimizing keeps the window in the task bar so that it can never be lost.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(Pictures::icon(QStringLiteral("centinex")));
    m_tray->setToolTip(QStringLiteral("Centinex"));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) {
            showNormal();
            raise();
            activateWindow();
        }
    });
    m_tray->show();
}

void MainWindow::setConnectionLed(bool on)
{
    m_connectionLed->setPixmap(Pictures::pixmap(on ? QStringLiteral("led-green-on") : QStringLiteral("led-green-off"), QSize(16, 16)));
    m_connectionLed->setToolTip(on ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
    m_connectionLed->setProperty("lit", on);
}

void MainWindow::updateControls()
{
    const AnalysisEngine &e = *m_engine;
    m_startButton->setEnabled(e.startEnabled());
    m_pauseButton->setEnabled(e.pauseEnabled());
    m_stopButton->setEnabled(e.stopEnabled());
    m_play->setEnabled(e.startEnabled());
    m_pause->setEnabled(e.pauseEnabled());
    m_stop->setEnabled(e.stopEnabled());
    // PlayON while running, PauseON while paused, StopON after a stop.
    const bool running = !e.startEnabled();
    const bool paused = e.startEnabled() && !e.pauseEnabled() && e.stopEnabled();
    m_play->setLit(running);
    m_pause->setLit(paused);
    m_stop->setLit(e.isAnalysisStopped() && !running && !paused);
    const bool led = e.analysisLedOn();
    m_analysisLed->setPixmap(Pictures::pixmap(led ? QStringLiteral("led-green-on") : QStringLiteral("led-green-off"), QSize(16, 16)));
    m_analysisLed->setProperty("lit", led);
    updateCountdown();
}

void MainWindow::updateCountdown()
{
    m_countdownLabel->setText(m_engine->countdownText());
    m_countdownBar->setMaximum(qMax(1, m_engine->progressMaximum()));
    m_countdownBar->setValue(qBound(0, m_engine->countdownMs(), m_countdownBar->maximum()));
}

void MainWindow::appendLogRuns(const LogRuns &runs)
{
    appendRuns(m_logView, runs);
    if (m_autoScroll->isChecked())
        m_logView->verticalScrollBar()->setValue(m_logView->verticalScrollBar()->maximum());
}

void MainWindow::updateTitle()
{
    const QString file = m_project.settings.projectFile;
    setWindowTitle(projectWindowTitle(file.isEmpty() ? QStringLiteral("<Untitled project>") : file));
}

void MainWindow::pageChanged(int index)
{
    // Away from the design page the list area goes and "Realtime LOG" and the tree are disabled.
    const bool design = index == 0;
    m_listArea->setVisible(design);
    m_realtimeLogAction->setEnabled(design);
    m_treeAction->setEnabled(design);
}

QAction *MainWindow::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void MainWindow::ToolButton42Click()
{
    m_engine->start();
    updateControls();
}

void MainWindow::ToolButton43Click()
{
    m_engine->pause();
    updateControls();
}

void MainWindow::ToolButton44Click()
{
    const auto answer = Prompts::instance().ask(
        this, QMessageBox::Information, QStringLiteral("Stop analysis..."),
        QStringLiteral("Warning:\nthe analysis is going to be stopped.\nStopping the analysis implies the reseting "
                       "of all the data and connection information \nfor all elements of this network.\nOnce "
                       "removed, you won't be able to recover it.\nAll the counters will reset to 0.\nIf you do "
                       "not want to lose data click on pause rather than on stop.\n\nDo you really want to stop "
                       "the analysis of the network now?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer == QMessageBox::Ok)
        m_engine->stop();
    updateControls();
}

void MainWindow::ForzarAnalisisClick()
{
    m_engine->analyseNow();
    updateControls();
}

void MainWindow::showAbout()
{
    m_splash->showAbout(m_settings.makerPage);
}

void MainWindow::showHelp()
{
    openUrl(QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("help/index.html"))));
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimized with a notification icon, the window leaves the task bar.
    if (event->type() == QEvent::WindowStateChange && m_tray && isMinimized())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}
