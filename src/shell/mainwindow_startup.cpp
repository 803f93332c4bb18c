// The main window's start-up and shutdown: the single instance, the program's
// folder, the settings file, the local machine, the last project and the close questions.
#include "shell/mainwindow.h"

#include "map/mapwidget.h"

#include "engine/connectionwatchdog.h"
#include "engine/mailer.h"
#include "net/localhost.h"
#include "search/machinesearch.h"
#include "search/searchpage.h"
#include "search/tracewindow.h"
#include "shell/closingwindow.h"
#include "shell/loadingwindow.h"
#include "shell/pictures.h"
#include "dialogs/prompts.h"
#include "shell/splashwindow.h"
#include "shell/systemhooks.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// The real steps the splash's gauge counts.
enum SplashStep { StepFolders = 1, StepSettings, StepLists, StepLocalMachine, SplashSteps = StepLocalMachine };

const QString AlreadyRunningText = QStringLiteral("Centinex is already running.");

} // namespace

void MainWindow::splashStep(int step)
{
    m_splash->setProgress(step, SplashSteps);
}

bool MainWindow::startUp()
{
    // One program per program's folder: the lock is keyed by the folder, so that
    // separate folders (parallel tests) never collide.
    QDir().mkpath(m_folder.path());
    if (!m_folder.lockInstance()) {
        Prompts::instance().message(nullptr, AlreadyRunningText, QStringLiteral("Centinex"));
        return false;
    }
    m_haveLock = true;

    m_folder.create();
    installHelpPage();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_splash->move(screen->availableGeometry().center() - m_splash->rect().center());
    m_splash->showStartUp();
    m_splash->show();
    m_splash->raise();
    splashStep(StepFolders);

    m_settings.load(m_folder.filePath(ProgramSettings::fileName()));
    startPasswordStore();
    applySettings();
    splashStep(StepSettings);
    loadTelnetHosts();

    m_project.settings.linkWidth = 3;
    m_project.settings.projectFile.clear();
    m_log.setProjectFile(QString());
    updateTitle();

    m_recent.load(recentFile());
    rebuildRecentMenu();
    loadPrefixList();
    splashStep(StepLists);
    loadPortTable();

    createLocalMachine();
    // the range search starts from this computer's own address
    m_search->page()->setBothAddresses(m_project.localNode()->addressLabel);
    splashStep(StepLocalMachine);
    return true;
}

void MainWindow::installHelpPage()
{
    // The help page ships inside the program; the program's folder gets its own copy
    // so that the browser can open it. A page the user replaced is kept.
    const QString target = m_folder.filePath(QStringLiteral("help/index.html"));
    if (QFileInfo::exists(target))
        return;
    QDir().mkpath(QFileInfo(target).path());
    if (QFile::copy(QStringLiteral(":/help/index.html"), target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void MainWindow::loadPrefixList()
{
    const QString path = m_folder.findDataFile(ManufacturerList::RelativePath);
    if (!path.isEmpty() && m_manufacturers.load(path))
        return;
    // Without the prefix list every manufacturer reads "No Manufacturer."; the log says why.
    m_manufacturers.setLines({});
    m_log.AppendEntry({m_log.timeStamp(),
                       {QStringLiteral("Warning: the MAC prefix list ") + ManufacturerList::RelativePath
                            + QStringLiteral(" is missing or cannot be read; manufacturers will not be shown.\r\n"),
                        LogColor::Red, true}});
}

void MainWindow::createLocalMachine()
{
    if (m_project.icos.size() == 0) {
        m_project.localNodeIndex = m_project.createNode(40, 200);
        m_project.localNode()->nodeType = LocalNodeType;
    }
    Tico *local = m_project.localNode();
    const LocalIdentity me = systemHooks().localIdentity();
    if (!me.hostName.isEmpty()) {
        local->dnsName = me.hostName;
        local->nameLabel = me.hostName;
    }
    const QString padded = me.address.isEmpty() ? QString() : padAddress(me.address);
    const bool connected = isValidAddress(padded);
    if (connected) {
        local->addressLabel = padded;
        local->analysisState = StateAnswering;
        const QString mac = systemHooks().localMac();
        if (mac == NoMacText) {
            local->macAddress = QStringLiteral("Not available.");
            local->manufacturer = NoManufacturerText;
        } else {
            local->macAddress = mac;
            const QString maker = m_manufacturers.getManufacturer(mac);
            local->manufacturer = maker == NoManufacturerText ? QStringLiteral("Manufacturer") + QStringLiteral(": ---")
                                                              : maker;
        }
    } else {
        local->addressLabel = NoAddressText;
        local->macAddress = QStringLiteral("Not available.");
        local->manufacturer = NoManufacturerText;
        local->analysisState = StateNotAnalysed;
    }
    m_engine->setNetworkConnected(connected);
    setConnectionLed(connected);
    emit m_project.nodeChanged(m_project.localNodeIndex);
}

void MainWindow::applySettings()
{
    m_paletteAction->setChecked(m_settings.paletteChecked);
    m_palette->setVisible(m_settings.paletteChecked);
    m_realtimeLogAction->setChecked(m_settings.realtimeLogChecked);
    m_logPane->setVisible(m_settings.realtimeLogChecked);
    m_tracePanel->setTarget(m_settings.traceRouteTarget);
    m_treeAction->setChecked(m_settings.treeChecked);
    move(m_settings.left, m_settings.top);
    applyPanelHeights();
}

void MainWindow::applyPanelHeights()
{
    auto place = [](QSplitter *splitter, int lowerHeight) {
        const int total = qMax(splitter->height(), 400);
        const int lower = qBound(40, lowerHeight, qMax(40, total - 100));
        splitter->setSizes({total - lower, lower});
    };
    place(m_designSplitter, m_settings.listPanelHeight);
    if (m_logPane->isVisibleTo(this))
        place(m_logSplitter, m_settings.logPanelHeight);
}

void MainWindow::showAsStored()
{
    // 0 normal, 1 minimized, 2 maximized; a program never starts minimized.
    if (m_settings.windowState == 0)
        show();
    else
        showMaximized();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        QTimer::singleShot(0, this, &MainWindow::FormShow);
    }
}

void MainWindow::FormShow()
{
    applyPanelHeights();
    m_splash->hide();
    finishStartUp();
}

void MainWindow::finishStartUp()
{
    if (m_startUpFinished)
        return;
    const QString last = m_settings.lastProject.trimmed();
    if (m_settings.openLastProject && !last.isEmpty()) {
        // The last project opens whenever its file is there.
        if (QFileInfo::exists(last)) {
            if (!loadProjectFile(last, LoadKind::StartUp))
                m_project.settings.projectFile.clear();
        } else {
            projectEvent(QStringLiteral("Centinex initialization. ") + QFileInfo(last).fileName()
                             + QStringLiteral(".\r\n"),
                         false, false);
            projectEvent(QStringLiteral("Error when trying to open the file: ") + last
                             + QStringLiteral(". The file does not exist or is not available at this moment.\r\n"),
                         true);
            m_project.settings.projectFile.clear();
            m_log.setProjectFile(QString());
            updateTitle();
        }
    } else {
        projectEvent(QStringLiteral("Centinex initialization. ") + QStringLiteral(".\r\n"));
    }
    m_project.setModified(false);

    if (m_settings.startAnalysisOnLoad && !m_project.settings.projectFile.isEmpty())
        ToolButton42Click();
    if (m_settings.showHelpAtStart) {
        m_settings.showHelpAtStart = false;
        showHelp();
    }
    // The connection watchdog runs from the end of start-up on.
    applyMailAccount();
    m_watchdog->setStartAnalysisOnLoad(m_settings.startAnalysisOnLoad);
    m_watchdog->start();
    m_startUpFinished = true;
    emit startUpFinished();
}

void MainWindow::projectEvent(const QString &text, bool error, bool save)
{
    m_log.AppendEntry({m_log.timeStamp(), {text, error ? LogColor::Red : LogColor::Navy, true}});
    if (save)
        m_log.SaveDailyLog();
}

void MainWindow::collectSettings()
{
    m_settings.windowState = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    const QRect normal = (isMaximized() || isMinimized()) ? normalGeometry() : frameGeometry();
    if (normal.isValid()) {
        m_settings.top = normal.top();
        m_settings.left = normal.left();
    }
    if (m_logPane->isVisible())
        m_settings.logPanelHeight = m_logPane->height();
    if (m_listArea->isVisible())
        m_settings.listPanelHeight = m_listArea->height();
    m_settings.paletteChecked = m_paletteAction->isChecked();
    m_settings.realtimeLogChecked = m_realtimeLogAction->isChecked();
    m_settings.lastProject = m_project.settings.projectFile;
    m_settings.traceRouteTarget = m_tracePanel->target();
}

void MainWindow::trayClose()
{
    const auto answer = Prompts::instance().ask(
        this, QMessageBox::Warning, QStringLiteral("Close Centinex"),
        QStringLiteral("Warning: \nCentinex will close.\n\nDo you really want to close Centinex?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Ok)
        close();
}

void MainWindow::forceClose()
{
    m_forceClose = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_forceClose && !m_closing) {
        if (analysisOrScansRunning() && !finishProcesses()) {
            event->ignore();
            return;
        }
        if (m_project.isModified()) {
            const auto answer = Prompts::instance().ask(this, QMessageBox::Question, QStringLiteral("Save project"),
                                                        QStringLiteral("Do you want to save the project?"),
                                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer == QMessageBox::Yes) {
                m_closing = true;
                // Cancelling the save dialog still closes (the user chose not to pick a
                // file), but a save that fails to write keeps the program open: closing
                // would throw the project away.
                if (saveProject() == SaveResult::Failed) {
                    m_closing = false;
                    event->ignore();
                    return;
                }
            } else if (answer == QMessageBox::No) {
                m_map->hide();
                QApplication::setOverrideCursor(Qt::BusyCursor);
            } else {
                event->ignore();
                return;
            }
        }
    }
    m_closing = true;
    shutDown();
    event->accept();
    QMainWindow::closeEvent(event);
}

void MainWindow::shutDown()
{
    // an open telnet connection is dropped, never waited for
    closeTelnet();
    // Every worker is stopped or detached before anything is freed: the analysis
    // stops sending, and the engine's destructor detaches the pings still in flight.
    if (m_engine->analysisLedOn() || m_engine->isCycleRunning())
        m_engine->stopFromAlarm();
    m_engine->forgetPendingPings();
    // The machine search's timers stop; its workers end alone and their results are dropped.
    m_search->shutdown();
    // Every port scan stops; its woken checks are waited for.
    shutDownPorts();
    // The properties windows close for real, scans and lookups or not.
    closeAllPropertiesWindows();
    // A mail on its way is given up rather than waited for.
    MiHiloMail::abortAll();
    MiHiloMail::waitForAll(2000);
    // A trace waiting for a reply is left to end alone; its results are dropped.
    m_tracePanel->shutDown();
    collectSettings();
    if (m_haveLock) {
        m_settingsWritten = m_settings.save(m_folder.filePath(ProgramSettings::fileName()));
    }
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (m_tray)
        m_tray->hide();
    m_splash->hide();
}

bool MainWindow::analysisOrScansRunning() const
{
    return m_engine->analysisLedOn() || m_project.hasPortScanRunning();
}

bool MainWindow::finishProcesses()
{
    const auto answer = Prompts::instance().ask(
        this, QMessageBox::Information, QStringLiteral("Finish processes"),
        QStringLiteral("Warning:\nCurrently some machines and/or ports are being checked.\nBefore closing the program, "
                       "verify that these tasks have been completed.\nYou can suspend the checking of the machines "
                       "pressing the STOP button,\nlocated at the main toolbar.\nYou can suspend the ports analysis by "
                       "pressing the STOP button,\nlocated at the Ports tab in the machine properties window.\n\nTo "
                       "terminate all processes automatically, press OK.\n\nDo you really want to terminate all "
                       "processes automatically?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return false;
    // The analysis ends without the Stop's question: its timers and the countdown stop,
    // no pass goes on, Play enabled, Pause and Stop disabled, the LED off.
    m_engine->endAnalysis();
    updateControls();
    m_search->stop();
    // a trace route stops too: its lamps run back and go out when its worker returns
    m_tracePanel->stopTrace();
    // the properties windows close, the multiple-machine one with them
    closeAllPropertiesWindows();
    closeProgramConfiguration();
    closeProjectProperties();
    return true;
}
