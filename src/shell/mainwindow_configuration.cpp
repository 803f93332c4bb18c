// The program configuration window in the main window: the Tools menu, the
// openings from the other windows, Apply (start options, autostart entry, mail
// account) and the password store behind the password box.
#include "shell/mainwindow.h"

#include "dialogs/configurationwindow.h"
#include "dialogs/prompts.h"
#include "shell/autostart.h"
#include "shell/passwordstore.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <memory>

// Builds the password store first, because both the configuration window and the mail hooks use
// it. Then it builds the window with hooks that reach back into m_settings, and adds a Tools menu
// holding the entry that opens the window. The menu goes just before Help, or at the end of the
// bar when no Help menu exists.
void MainWindow::buildConfiguration()
{
    m_passwordStore = new PasswordStore(m_folder.path(), this);
    m_passwordStore->setObjectName(QStringLiteral("PasswordStore"));
    m_passwordStore->setPromptParent(this);
    // the alarm mails take the password as soon as the keyring gives it
    connect(m_passwordStore, &PasswordStore::passwordRead, this, &MainWindow::applyMailAccount);
    // A keyring failure only matters when the account authenticates, so without authentication it
    // is dropped without a log entry.
    connect(m_passwordStore, &PasswordStore::readFailed, this, [this](const QString &reason) {
        if (!m_settings.mailAuthenticate)
            return;
        m_log.AppendEntry({m_log.timeStamp(),
                           {QStringLiteral("Mail: the password cannot be read from the system keyring (") + reason
                                + QStringLiteral(").\r\n"),
                            LogColor::Red, false}});
    });

    TConfiguracion::Hooks hooks;
    // Copies only the fields the window edits; the password, CA file and mail-configured flag stay
    // out of the values it is shown.
    hooks.current = [this] {
        ProgramConfiguration c;
        c.startWithSystem = m_settings.startWithSystem;
        c.openLastProject = m_settings.openLastProject;
        c.startAnalysisOnLoad = m_settings.startAnalysisOnLoad;
        c.mailFromName = m_settings.mailFromName;
        c.mailFromAddress = m_settings.mailFromAddress;
        c.mailServer = m_settings.mailServer;
        c.mailPort = m_settings.mailPort;
        c.mailUser = m_settings.mailUser;
        c.mailAuthenticate = m_settings.mailAuthenticate;
        return c;
    };
    hooks.apply = [this](const ProgramConfiguration &c) { return applyProgramConfiguration(c); };
    // The window holds no CA file, so the saved one is put into the test account before sending,
    // together with the current network state.
    hooks.sendTest = [this](TestMailValues v) {
        v.account.caFile = m_settings.mailCaFile;
        return SendTestMail(v, isNetworkConnected(), &m_log);
    };
    m_configuration = new TConfiguracion(hooks, m_passwordStore, this);

    auto *tools = new QMenu(QStringLiteral("Tools"), this);
    tools->setObjectName(QStringLiteral("Herramientas1"));
    auto *help = menuBar()->findChild<QMenu *>(QStringLiteral("Ayuda2"));
    menuBar()->insertMenu(help ? help->menuAction() : nullptr, tools);
    m_configurationAction = tools->addAction(QStringLiteral("Program configuration..."));
    m_configurationAction->setObjectName(QStringLiteral("Configuraciondelprograma1"));
    // Opened from the menu, the window is modeless and shows the general page.
    connect(m_configurationAction, &QAction::triggered, this, [this] { showProgramConfiguration(false, false); });
}

void MainWindow::startPasswordStore()
{
    // Needs buildConfiguration to have run first, since the store pointer is used without a check.
    m_passwordStore->start(m_settings.storedPassword);
}

QString MainWindow::mailPassword() const
{
    // Before buildConfiguration there is no store, and the password is empty.
    return m_passwordStore ? m_passwordStore->password() : QString();
}

bool MainWindow::mailPasswordPending() const
{
    // False when there is no store, so callers do not wait on a store that will never answer.
    return m_passwordStore && !m_passwordStore->passwordKnown();
}

void MainWindow::showProgramConfiguration(bool mailPage, bool modal)
{
    // The page is chosen after showing, so whatever page the window opens on is replaced.
    m_configuration->showWindow(modal);
    m_configuration->setPage(mailPage ? TConfiguracion::MailPage : TConfiguracion::GeneralPage);
}

std::function<void(QWidget *, std::function<void()>)> MainWindow::mailConfigurationOpener()
{
    // Holds a QPointer, so a destroyed main window makes the opener do nothing; in that case done
    // is never called. The QWidget argument is ignored.
    return [self = QPointer<MainWindow>(this)](QWidget *, std::function<void()> done) {
        if (!self)
            return;
        TConfiguracion *w = self->m_configuration;
        // Opens the window modally on the mail page.
        self->showProgramConfiguration(true, true);
        // done once, when this opening ends
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(w, &QDialog::finished, w, [connection, done] {
            // The shared connection lets the slot disconnect itself on the first finished signal.
            // Each opening therefore calls its own done once, and a later opening's close does not
            // call an earlier done again.
            QObject::disconnect(*connection);
            if (done)
                done();
        });
    };
}

void MainWindow::closeProgramConfiguration()
{
    // Closes only a visible window, and is harmless before the window exists.
    if (m_configuration && m_configuration->isVisible())
        m_configuration->reject();
}

// Returns the start-with-system state the system actually ended up in, not the one asked for. For
// example, asking to turn it on when Autostart::apply fails and isEnabled() is false returns
// false.
bool MainWindow::applyProgramConfiguration(const ProgramConfiguration &c)
{
    m_settings.openLastProject = c.openLastProject;
    m_settings.startAnalysisOnLoad = c.startAnalysisOnLoad;

    // the autostart entry; a failure is told and the rest is applied all the same
    const QString home = Autostart::folderWasChosen(QCoreApplication::arguments()) ? m_folder.path() : QString();
    QString reason;
    // The warning carries the autostart file's path and the reason, and appears over the
    // configuration window.
    if (!Autostart::apply(c.startWithSystem, QCoreApplication::applicationFilePath(), home, &reason))
        Prompts::instance().message(m_configuration,
                                    QStringLiteral("Warning: Cannot change the start with the system.\n")
                                        + Autostart::filePath() + QLatin1Char('\n') + reason,
                                    QStringLiteral("Configuration"));
    // the box promises what the system will do
    m_settings.startWithSystem = Autostart::isEnabled();

    // Any apply marks the mail account as configured, even one with empty fields.
    m_settings.mailConfigured = true;
    m_settings.mailFromName = c.mailFromName;
    m_settings.mailFromAddress = c.mailFromAddress;
    m_settings.mailPort = c.mailPort;
    m_settings.mailServer = c.mailServer;
    m_settings.mailUser = c.mailUser;
    m_settings.mailAuthenticate = c.mailAuthenticate;
    // Passes the new account to the alarm actions, if they exist yet, before listeners are told it
    // was applied.
    applyMailAccount();
    emit mailAccountApplied();
    return m_settings.startWithSystem;
}
