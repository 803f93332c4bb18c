// The project commands of the main window: New, Open, Open recent, Save and Save as,
// the questions before them, the loading and closing windows and the recent list.
#include "shell/mainwindow.h"

#include "map/backgroundoptions.h"
#include "map/mapwidget.h"

#include "model/refusal.h"
#include "shell/closingwindow.h"
#include "shell/loadingwindow.h"
#include "dialogs/prompts.h"
#include "shell/systemhooks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QMenu>
#include <QScrollBar>

namespace {

const QString SaveTitle = QStringLiteral("Save project");

} // namespace

QString MainWindow::projectsFolder(bool create) const
{
    const QString folder = m_folder.filePath(QStringLiteral("proyectos"));
    if (create)
        QDir().mkpath(folder);
    return folder;
}

void MainWindow::setBusy(bool busy)
{
    if (busy) {
        m_map->hide();
        m_listArea->hide();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        setEnabled(false);
    } else {
        setEnabled(true);
        m_map->show();
        m_listArea->setVisible(m_pages->currentIndex() == 0);
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

void MainWindow::rebuildRecentMenu()
{
    m_recentMenu->clear();
    for (const QString &path : m_recent.paths()) {
        QAction *entry = m_recentMenu->addAction(path);
        entry->setToolTip(path);
        entry->setStatusTip(path);
        connect(entry, &QAction::triggered, this, [this, path] { openRecentProject(path); });
    }
    m_recentMenu->setEnabled(!m_recent.paths().isEmpty());
}

bool MainWindow::checksBeforeReplacing(bool openCommand, SaveQuestion question)
{
    if (openCommand && m_project.hasPortScanRunning()) {
        Prompts::instance().message(this, refusalText(Refusal::OpenWhilePortsAnalysed));
        return false;
    }
    if (analysisOrScansRunning() && !finishProcesses())
        return false;
    if (!m_project.isModified())
        return true;

    QMessageBox::StandardButton answer;
    if (question == SaveQuestion::YesNoCancel) {
        const QString text = m_project.settings.projectFile.isEmpty()
            ? QStringLiteral("Attention: \nIf you don't save the project, you will lose it.\n\nDo you want to save the project?")
            : QStringLiteral("Attention: \nIf you don't save the project, you will lose all the changes.\n\nDo you want to save the project?");
        answer = Prompts::instance().ask(this, QMessageBox::Warning, SaveTitle, text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    } else {
        answer = Prompts::instance().ask(this, QMessageBox::Question, SaveTitle,
                                         QStringLiteral("Do you want to save the project?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    }
    if (answer == QMessageBox::Yes)
        return saveProject() == SaveResult::Saved;   // nothing unsaved is thrown away
    return answer == QMessageBox::No;
}

QString MainWindow::recentFile() const
{
    return m_folder.filePath(QStringLiteral("data/lasts.lpr"));
}

bool MainWindow::closeCurrentProject(bool startNew)
{
    if (m_project.hasPortScanRunning()) {
        Prompts::instance().message(this, refusalText(Refusal::CloseWhilePortsAnalysed));
        return false;
    }
    closeProjectProperties();
    mapView()->horizontalScrollBar()->setValue(0);
    mapView()->verticalScrollBar()->setValue(0);
    m_closingWindow->show();
    m_closingWindow->raise();
    // Nothing of the analysis outlives its project: no pass goes on at the old
    // indexes, no countdown ticks, and the next project starts idle.
    m_engine->endAnalysis();
    updateControls();
    const bool closed = startNew ? m_project.newProject() : m_project.closeProject();
    m_closingWindow->hide();
    return closed;
}

bool MainWindow::newProject()
{
    if (!checksBeforeReplacing(false, SaveQuestion::YesNoCancel))
        return false;
    setBusy(true);
    m_loadingWindow->reset();
    m_loadingWindow->show();
    if (!closeCurrentProject(true)) {
        m_loadingWindow->hide();
        setBusy(false);
        return false;
    }
    m_log.clear();
    m_log.setProjectFile(QString());
    projectEvent(QStringLiteral("New project: ") + QFileInfo(m_lastDialogFile).fileName() + QStringLiteral(".\r\n"));
    updateTitle();
    m_map->projectOpened();
    m_loadingWindow->hide();
    setBusy(false);
    m_engine->recalculateCycleInterval();
    updateCountdown();
    return true;
}

bool MainWindow::openProject()
{
    if (!checksBeforeReplacing(true, SaveQuestion::YesNoCancel))
        return false;
    const QString path = Prompts::instance().openFileName(this, QStringLiteral("Abrir un proyecto..."),
                                                          projectsFolder(false), projectFilter());
    if (path.isEmpty())
        return false;
    m_lastDialogFile = path;
    return loadProjectFile(path);
}

bool MainWindow::openRecentProject(const QString &path)
{
    if (!checksBeforeReplacing(true, SaveQuestion::YesNo))
        return false;
    if (!QFileInfo::exists(path)) {
        Prompts::instance().message(this, QStringLiteral("Error: Cannot open the selected project.\nThe project does "
                                                         "not exist or is not available at this moment")
                                              + QStringLiteral(".\n") + path);
        return false;
    }
    return loadProjectFile(path);
}

bool MainWindow::loadProjectFile(const QString &path, LoadKind kind)
{
    setBusy(true);
    m_loadingWindow->reset();
    m_loadingWindow->show();
    m_loadingWindow->raise();

    // The file is read whole into a project of its own first: a file the reader
    // refuses never costs the open project.
    Project loaded;
    ProjectReader reader;
    reader.setLocalIdentity(systemHooks().localIdentity());
    reader.setProgressHandler([this](int done, int total, const Tico &node) { m_loadingWindow->addNode(done, total, node); });
    if (!reader.readFile(path, loaded)) {
        m_loadingWindow->hide();
        setBusy(false);
        const QString reason = reader.errorString();
        if (kind == LoadKind::StartUp) {
            projectEvent(QStringLiteral("Centinex initialization. ") + QFileInfo(path).fileName()
                             + QStringLiteral(".\r\n"),
                         false, false);
            projectEvent(QStringLiteral("Error when trying to open the file: ") + path + QStringLiteral(". ") + reason
                             + QStringLiteral("\r\n"),
                         true);
        } else {
            Prompts::instance().message(this, QStringLiteral("Error: Cannot open the project.\n") + path
                                                  + QStringLiteral("\n") + reason);
        }
        return false;
    }

    if (!closeCurrentProject()) {
        m_loadingWindow->hide();
        setBusy(false);
        return false;
    }
    m_project.adopt(loaded);
    m_project.deselectAll();

    m_project.settings.projectFile = path;
    m_log.setProjectFile(path);
    m_log.LoadDailyLog();
    const QString name = QFileInfo(path).fileName();
    if (kind == LoadKind::StartUp)
        projectEvent(QStringLiteral("Centinex initialization. ") + name + QStringLiteral(".\r\n"), false, false);
    projectEvent(QStringLiteral("Project opened: ") + name + QStringLiteral(".\r\n"));
    logBackgroundProblem(reader.missingBackground());
    updateTitle();

    m_recent.add(path);
    if (!m_recent.save(recentFile()))
        projectEvent(m_recent.errorString() + QStringLiteral("\r\n"), true);
    rebuildRecentMenu();

    m_loadingWindow->hide();
    setBusy(false);
    if (!reader.missingBackground().isEmpty()) {
        Prompts::instance().message(
            this, QStringLiteral("Error:\n") + QStringLiteral("The background image cannot be loaded. \nThe file do not "
                                                              "exist in the given location:")
                      + QStringLiteral("\n") + reader.missingBackground() + QStringLiteral("\n")
                      + QStringLiteral("Reload the image again from the main menu: Backgrouund, and then \"Add "
                                       "background image...\""));
    }
    m_project.setModified(false);
    m_engine->recalculateCycleInterval();
    updateCountdown();
    return true;
}

void MainWindow::logBackgroundProblem(const QString &missing)
{
    // the background picture the opened project names but does not show, in red
    auto logged = [this](const QString &file, const QString &why) {
        projectEvent(QStringLiteral("Background image ") + file + QStringLiteral(": ") + why + QStringLiteral("\r\n"), true);
    };
    if (!missing.isEmpty())
        logged(missing, QStringLiteral("the file does not exist in the given location; the project opens without it."));
    const BackgroundOptions::PictureProblem problem = m_map->backgroundOptions()->pictureProblem();
    if (!problem.file.isEmpty())
        logged(problem.file, problem.reason);
}

bool MainWindow::writeProject(const QString &path)
{
    ProjectWriter writer;
    if (writer.writeFile(m_project, path))
        return true;
    // The project stays modified; the user learns why the file was not written.
    Prompts::instance().message(this, writer.errorString(), QStringLiteral("Error"));
    return false;
}

void MainWindow::projectSavedAs(const QString &path)
{
    m_project.settings.projectFile = path;
    m_log.setProjectFile(path);
    updateTitle();
}

MainWindow::SaveResult MainWindow::saveProject()
{
    m_project.prepareForSave();
    QString path = m_project.settings.projectFile;
    const bool chosen = path.isEmpty();
    if (chosen) {
        path = Prompts::instance().saveFileName(this, SaveTitle, projectsFolder(true), projectFilter(),
                                                QStringLiteral("pry"));
        if (path.isEmpty())
            return SaveResult::Cancelled;
    }
    if (!writeProject(path))
        return SaveResult::Failed;
    if (chosen)
        projectSavedAs(path);
    m_project.setModified(false);
    return SaveResult::Saved;
}

MainWindow::SaveResult MainWindow::saveProjectAs()
{
    const QString path = Prompts::instance().saveFileName(this, QStringLiteral("Guardar como..."),
                                                          projectsFolder(true), projectFilter(), QStringLiteral("pry"));
    if (path.isEmpty())
        return SaveResult::Cancelled;
    if (!writeProject(path))
        return SaveResult::Failed;
    projectSavedAs(path);
    m_project.setModified(false);
    return SaveResult::Saved;
}
