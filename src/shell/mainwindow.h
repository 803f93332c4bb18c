#pragma once

#include "engine/analysisengine.h"
#include "engine/livelog.h"
#include "model/project.h"
#include "model/recentprojects.h"
#include "ports/portchecker.h"
#include "discovery/maclookup.h"
#include "shell/programfolder.h"
#include "shell/programsettings.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class AlarmActions;
class AlarmGui;
class ClosingWindow;
class ConnectionWatchdog;
class MapPrompts;
class MapWidget;
class QPushButton;
class THistorial;
class TPropiedades;
class TProperties;
class ListView;
class LoadingWindow;
class MachineSearch;
class PictureButton;
class QAction;
class QCheckBox;
class QFrame;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTextEdit;
class QToolButton;
class SplashWindow;
class TraceRoutePanel;
class TVentanaDeArbol;
class TConfiguracion;
class PasswordStore;
struct ProgramConfiguration;

// TForm1: the main window. It owns the project, the analysis engine and the live
// log, routes the commands of its menus, tool buttons and control panel, and runs
// the program's start-up and shutdown.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const QString &programFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Start-up up to the first show: the single instance, the folders, the splash, the
    // settings, the recent list, the MAC prefix list and the local machine. False when
    // another program runs on the same folder (the user has been told).
    bool startUp();
    // Shows the window in the stored state (a stored "minimized" starts maximized).
    void showAsStored();
    bool isStartUpFinished() const { return m_startUpFinished; }

    Project &project() { return m_project; }
    AnalysisEngine &engine() { return *m_engine; }
    LiveLog &liveLog() { return m_log; }
    const ProgramSettings &programSettings() const { return m_settings; }
    ProgramSettings &programSettings() { return m_settings; }
    const ProgramFolder &folder() const { return m_folder; }
    const RecentProjects &recentProjects() const { return m_recent; }
    const ManufacturerList &manufacturers() const { return m_manufacturers; }
    bool isNetworkConnected() const { return m_engine->isNetworkConnected(); }

    // The commands of the File menu; New and the open commands return whether a
    // project was replaced.
    enum class SaveResult { Saved, Cancelled, Failed };
    bool newProject();
    bool openProject();
    bool openRecentProject(const QString &path);
    SaveResult saveProject();
    SaveResult saveProjectAs();
    // The shared reader path (Open, Open recent and start-up). A file the reader
    // refuses leaves the open project as it was.
    enum class LoadKind { Command, StartUp };
    bool loadProjectFile(const QString &path, LoadKind kind = LoadKind::Command);

    // The window's controls, for the tests and the map view that will replace the placeholder.
    QAction *action(const QString &objectName) const;
    QGraphicsView *mapView() const;
    MapWidget *map() const { return m_map; }
    AlarmActions *alarmActions() const { return m_alarmActions.get(); }
    AlarmGui *alarmGui() const { return m_alarmGui; }
    ConnectionWatchdog *watchdog() const { return m_watchdog; }
    THistorial *logViewer() const { return m_historial; }
    MachineSearch *search() const { return m_search; }
    QPushButton *viewLogButton() const { return m_viewLogButton; }
    QFrame *listArea() const { return m_listArea; }
    ListView *listView() const { return m_listView; }
    QFrame *paletteArea() const { return m_palette; }
    QWidget *logPane() const { return m_logPane; }
    QTabWidget *pages() const { return m_pages; }
    PictureButton *playPicture() const { return m_play; }
    PictureButton *pausePicture() const { return m_pause; }
    PictureButton *stopPicture() const { return m_stop; }
    PictureButton *forzarPicture() const { return m_forzar; }
    QLabel *connectionLed() const { return m_connectionLed; }
    QLabel *analysisLed() const { return m_analysisLed; }
    QLabel *countdownLabel() const { return m_countdownLabel; }
    QLabel *intervalLabel() const { return m_intervalLabel; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    bool settingsWritten() const { return m_settingsWritten; }

    QMenu *recentMenu() const { return m_recentMenu; }
    QMenu *trayMenu() const { return m_trayMenu; }
    SplashWindow *splash() const { return m_splash; }
    LoadingWindow *loadingWindow() const { return m_loadingWindow; }
    ClosingWindow *closingWindow() const { return m_closingWindow; }
    QTextEdit *logView() const { return m_logView; }
    TraceRoutePanel *tracePanel() const { return m_tracePanel; }
    PictureButton *trazarRutaPicture() const { return m_trazarRuta; }
    TVentanaDeArbol *treeWindow() const { return m_treeWindow; }

    static QString projectFilter() { return QStringLiteral("Archivo de Proyectos (*.pry)"); }

    // A machine's properties window (opened or brought forward), on a page; an open
    // window keeps its page unless forcePage.
    TPropiedades *openProperties(int node, int page = 0, bool forcePage = false);
    // "Machine properties..." (page 0) and "Modify machine properties..." (page 3) on the selection.
    void machinePropertiesCommand(int page);
    // "Multiple machines properties..." (the open window, or a new one for the selection).
    TPropiedades *openMultipleProperties();
    // Closes every properties window for real (the program's end).
    void closeAllPropertiesWindows();

public slots:
    // Analysis: start, pause, stop (with its question), analyse now.
    void ToolButton42Click();
    void ToolButton43Click();
    void ToolButton44Click();
    void ForzarAnalisisClick();
    void showAbout();
    void showHelp();

signals:
    void startUpFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void FormShow();
    void finishStartUp();
    void updateControls();
    void updateCountdown();
    void appendLogRuns(const LogRuns &runs);
    void updateTitle();
    void trayClose();
    void pageChanged(int index);

private:
    void buildActions();
    void buildMenusAndToolBars();
    QWidget *buildControlPanel();
    QWidget *buildDesignPage();
    QWidget *buildLogPane();
    void buildTray();
    // The map's commands in the Machine, Branch, Background and View menus and their tool bars.
    void buildMapCommands();
    // The alarm actions with their windows, the connection watchdog and the log viewer.
    void buildAlarms();
    // The machine search: its page, results panel, pictures, menu and tool bar.
    void buildSearch();
    // The trace-route panel beside the map, with the commands that show it.
    void buildTraceRoute();
    // The properties commands and the map's and the list's events that open the windows.
    void buildPropertiesCommands();
    // The mail account of the alarm e-mails, from the program settings.
    void applyMailAccount();
    void scrollLogToEnd();
    void applySettings();
    void applyPanelHeights();
    void collectSettings();
    void installHelpPage();
    void loadPrefixList();
    void startUpLog();
    void shutDown();
    void createLocalMachine();
    void rebuildRecentMenu();
    void setConnectionLed(bool on);

    // The checks before New, Open and Open recent: ports being analysed (open
    // commands only), the "Finish processes" question, the save question.
    enum class SaveQuestion { YesNoCancel, YesNo };
    bool checksBeforeReplacing(bool openCommand, SaveQuestion question);
    bool finishProcesses();
    bool analysisOrScansRunning() const;
    // Closes the open project, or replaces it by a new one (New project).
    bool closeCurrentProject(bool startNew = false);
    QString recentFile() const;
    bool writeProject(const QString &path);
    // Red lines for a background picture an opened project names but does not show: missing
    // (the reader's finding) or found but not shown (the background window's).
    void logBackgroundProblem(const QString &missing);
    void projectSavedAs(const QString &path);
    void setBusy(bool busy);
    // A project event in the live log: the time stamp navy, the text bold (navy, or red for an error).
    void projectEvent(const QString &text, bool error = false, bool save = true);
    void forceClose();
    QString projectsFolder(bool create) const;
    void splashStep(int step);

    ProgramFolder m_folder;
    ProgramSettings m_settings;
    Project m_project;
    LiveLog m_log;
    std::unique_ptr<AnalysisEngine> m_engine;
    // The alarm actions outlive their windows (AlarmGui, a child of the window).
    std::unique_ptr<AlarmActions> m_alarmActions;
    std::unique_ptr<MapPrompts> m_mapPrompts;
    RecentProjects m_recent;
    ManufacturerList m_manufacturers;
    bool m_startUpFinished = false;
    bool m_shownOnce = false;
    bool m_closing = false;          // the close was confirmed; a save for the close closes after it
    bool m_forceClose = false;
    bool m_settingsWritten = false;
    bool m_haveLock = false;
    QString m_lastDialogFile;

    SplashWindow *m_splash = nullptr;
    LoadingWindow *m_loadingWindow = nullptr;
    ClosingWindow *m_closingWindow = nullptr;
    TVentanaDeArbol *m_treeWindow = nullptr;

    QAction *m_newAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_startAction = nullptr;
    QAction *m_pauseAction = nullptr;
    QAction *m_stopAction = nullptr;
    QAction *m_paletteAction = nullptr;
    QAction *m_realtimeLogAction = nullptr;
    QAction *m_treeAction = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_visitAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_propertiesAction = nullptr;            // Machine menu "Machine properties..."
    QAction *m_propertiesToolAction = nullptr;        // tool button "Machine properties..."
    QAction *m_modifyPropertiesToolAction = nullptr;  // tool button "Modify machine properties..."
    QList<QPointer<TPropiedades>> m_knownPropertiesWindows;
    QAction *m_multiplePropertiesAction = nullptr;      // Machine menu "Multiple machines properties..."
    QAction *m_multiplePropertiesToolAction = nullptr;  // tool button "Selected machines properties..."
    QToolButton *m_newButton = nullptr;
    QToolButton *m_openButton = nullptr;
    QToolButton *m_saveButton = nullptr;
    QToolButton *m_startButton = nullptr;
    QToolButton *m_pauseButton = nullptr;
    QToolButton *m_stopButton = nullptr;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_trayMenu = nullptr;
    QSystemTrayIcon *m_tray = nullptr;

    QTabWidget *m_pages = nullptr;
    QSplitter *m_designSplitter = nullptr;   // map over list
    QSplitter *m_logSplitter = nullptr;      // pages over the live log
    MapWidget *m_map = nullptr;
    AlarmGui *m_alarmGui = nullptr;
    ConnectionWatchdog *m_watchdog = nullptr;
    THistorial *m_historial = nullptr;
    MachineSearch *m_search = nullptr;
    QPushButton *m_viewLogButton = nullptr;
    class QVBoxLayout *m_silencePanelHolder = nullptr;   // under the control panel
    QFrame *m_listArea = nullptr;
    ListView *m_listView = nullptr;
    QFrame *m_palette = nullptr;
    QWidget *m_logPane = nullptr;
    QTextEdit *m_logView = nullptr;
    QCheckBox *m_autoScroll = nullptr;

    PictureButton *m_play = nullptr;
    PictureButton *m_pause = nullptr;
    PictureButton *m_stop = nullptr;
    PictureButton *m_forzar = nullptr;
    QLabel *m_analysisLed = nullptr;
    QLabel *m_connectionLed = nullptr;
    QLabel *m_countdownLabel = nullptr;
    QLabel *m_intervalLabel = nullptr;
    QProgressBar *m_countdownBar = nullptr;

    TraceRoutePanel *m_tracePanel = nullptr;
    QAction *m_traceAction = nullptr;
    PictureButton *m_trazarRuta = nullptr;

    // The port checker (mainwindow_ports.cpp); it goes before the project it reads.
    void buildPorts();
    void loadPortTable();
    void scanPortsCommand();
    void shutDownPorts();
    std::unique_ptr<PortChecker> m_portChecker;
    QAction *m_scanPortsToolAction = nullptr;
    QAction *m_portsAnalyzerAction = nullptr;
public:
    PortChecker *portChecker() const { return m_portChecker.get(); }

    // The telnet page (mainwindow_telnet.cpp): built in the third page, its hosts read at
    // start-up, its connection dropped when the program closes.
    class TelnetPage *telnetPage() const { return m_telnetPage; }
private:
    void buildTelnet();
    void loadTelnetHosts();
    void closeTelnet();
    class TelnetPage *m_telnetPage = nullptr;
private:
    // "HTTP browser" (mainwindow_http.cpp): the Machine menu item, its tool button, the machine menu's entry.
    void buildHttpBrowser();
    void httpBrowserCommand();
    QAction *m_httpAction = nullptr;
    QAction *m_httpToolAction = nullptr;
    // The Tools menu, the bars' order and hints, and no empty menu or tool bar (mainwindow_commands.cpp).
    void buildCommandSurface();

public:
    // The program configuration window (mainwindow_configuration.cpp): shown on its
    // General or mail page; modal on demand (an open modeless one becomes modal, unrefilled).
    void showProgramConfiguration(bool mailPage, bool modal);
    TConfiguracion *configurationWindow() const { return m_configuration; }
    PasswordStore *passwordStore() const { return m_passwordStore; }
signals:
    // The configuration window applied its values (the mail account may have changed).
    void mailAccountApplied();
private:
    void buildConfiguration();
    void startPasswordStore();
    QString mailPassword() const;
    bool mailPasswordPending() const;
    bool applyProgramConfiguration(const ProgramConfiguration &c);
    void closeProgramConfiguration();
    std::function<void(QWidget *, std::function<void()>)> mailConfigurationOpener();
    TConfiguracion *m_configuration = nullptr;
    PasswordStore *m_passwordStore = nullptr;
    QAction *m_configurationAction = nullptr;
public:
    // The project properties window (mainwindow_projectproperties.cpp): opened on a page,
    // or only switched to it when open (the "Analysis configuration..." commands then do nothing).
    TProperties *openProjectProperties(int page, bool analysisCommand = false);
    TProperties *projectProperties() const;
    // Closes it as Cancel does (New, Open, Open recent, "Finish processes").
    void closeProjectProperties();
private:
    void buildProjectPropertiesCommands();
    QPointer<TProperties> m_projectProperties;
};
