// The program configuration window: its boxes, the start-box rule, the filling
// on show, Apply, Cancel, the autostart entry, the password box against a
// stand-in keeper, and its openings from the main window. No test here reaches a
// keyring: CTest gives every test a session bus that does not exist.
#include "dialogs/actionsdialog.h"
#include "dialogs/configurationwindow.h"
#include "dialogs/errorspage.h"
#include "dialogs/propertieswindow.h"
#include "dialogs/passwordkeeper.h"
#include "engine/alarmactions.h"
#include "engine/mailer.h"
#include "model/settingsfile.h"
#include "shell/autostart.h"
#include "shell/passwordstore.h"
#include "tst_shell_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

// A keeper whose answers the test gives.
class FakeKeeper : public PasswordKeeper
{
public:
    QString value;
    bool known = true;
    QStringList stored;
    QString password() const override { return value; }
    bool passwordKnown() const override { return known; }
    QString notice() const override { return QStringLiteral("notice: ") + value; }
    void store(const QString &password) override
    {
        stored << password;
        value = password;
    }
    void answer(const QString &password)
    {
        value = password;
        known = true;
        emit passwordRead();
    }
};

// The inverse of a desktop entry's Exec quoting, written from the rules: string
// escapes first, then the quoted arguments, then "%%".
static QStringList parseExec(const QString &exec)
{
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar n = exec[++i];
            unescaped += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r')
                       : n == u's' ? QChar(u' ') : n;
        } else {
            unescaped += exec[i];
        }
    }
    QStringList args;
    QString current;
    bool quoted = false, inArg = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < unescaped.size())
                current += unescaped[++i];
            else if (c == u'%' && i + 1 < unescaped.size() && unescaped[i + 1] == u'%')
                current += unescaped[++i];
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            quoted = inArg = true;
        } else if (c == u' ') {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else if (c == u'%' && i + 1 < unescaped.size() && unescaped[i + 1] == u'%') {
            current += u'%';
            ++i;
            inArg = true;
        } else if (c == u'%') {
            args << QStringLiteral("<field code>");
            ++i;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    return args;
}

// Typing as a keyboard does: one key event carrying the text (any characters).
static void typeText(QWidget *box, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(box, &release);
}

class TestConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // the window alone, on a stand-in keeper
    void startBoxRule();
    void fillOnShow();
    void passwordBox_data();
    void passwordBox();
    void testRefusals_data();
    void testRefusals();

    // the desktop entry
    void execQuoting_data();
    void execQuoting();

    // in the main window
    void toolsMenu();
    void applyAndCancel();
    void commandWhileShownKeepsTyping();
    void actionDialogOpensModal();
    void finishProcessesClosesAsCancel();
    void autostartEntry_data();
    void autostartEntry();
    void autostartFailure();
    void noKeyringConsent_data();
    void noKeyringConsent();
    void legacyPasswordWithoutKeyring();
    void failedReadIsLogged_data();
    void failedReadIsLogged();

private:
    ProgramConfiguration m_current;
    QList<ProgramConfiguration> m_applied;
    QList<TestMailValues> m_tests;
    QString m_testAnswer;
    std::unique_ptr<FakeKeeper> m_keeper;
    std::unique_ptr<TConfiguracion> standalone();
    std::unique_ptr<QTemporaryDir> m_xdg;
    QByteArray m_savedXdg;
};

void TestConfiguration::init()
{
    m_current = {};
    m_applied.clear();
    m_tests.clear();
    m_testAnswer.clear();
    m_keeper = std::make_unique<FakeKeeper>();
    // never the real ~/.config: every autostart entry goes to a temporary folder
    m_xdg = std::make_unique<QTemporaryDir>();
    m_savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_xdg->path().toUtf8());
}

void TestConfiguration::cleanup()
{
    qputenv("XDG_CONFIG_HOME", m_savedXdg);
    qunsetenv("CENTINEX_HOME");
}

std::unique_ptr<TConfiguracion> TestConfiguration::standalone()
{
    TConfiguracion::Hooks hooks;
    hooks.current = [this] { return m_current; };
    hooks.apply = [this](const ProgramConfiguration &c) {
        m_applied << c;
        return c.startWithSystem;
    };
    hooks.sendTest = [this](const TestMailValues &v) {
        m_tests << v;
        return m_testAnswer;
    };
    return std::make_unique<TConfiguracion>(hooks, m_keeper.get());
}

// Unticking "load the latest open project" unticks and greys out the automatic
// start; ticking it again enables the box, which keeps its state. Filling on show
// follows the same rule.
void TestConfiguration::startBoxRule()
{
    m_current.openLastProject = true;
    m_current.startAnalysisOnLoad = true;
    auto w = standalone();
    w->show();
    QVERIFY(w->startAnalysisBox()->isChecked());
    QVERIFY(w->startAnalysisBox()->isEnabled());

    QTest::mouseClick(w->openLastProjectBox(), Qt::LeftButton, {}, QPoint(5, w->openLastProjectBox()->height() / 2));
    QVERIFY(!w->openLastProjectBox()->isChecked());
    QVERIFY(!w->startAnalysisBox()->isChecked());
    QVERIFY(!w->startAnalysisBox()->isEnabled());
    QTest::mouseClick(w->openLastProjectBox(), Qt::LeftButton, {}, QPoint(5, w->openLastProjectBox()->height() / 2));
    QVERIFY(w->startAnalysisBox()->isEnabled());
    QVERIFY(!w->startAnalysisBox()->isChecked());
    QTest::mouseClick(w->openLastProjectBox(), Qt::LeftButton, {}, QPoint(5, w->openLastProjectBox()->height() / 2));
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(m_applied.size(), 1);
    QVERIFY(!m_applied[0].openLastProject);
    QVERIFY(!m_applied[0].startAnalysisOnLoad);
    w->hide();

    // settings that hold the automatic start without the last project show it unticked and grey
    m_current.openLastProject = false;
    m_current.startAnalysisOnLoad = true;
    w->show();
    QVERIFY(!w->startAnalysisBox()->isChecked());
    QVERIFY(!w->startAnalysisBox()->isEnabled());
}

// Every showing fills the boxes from the settings: a blank sender shows
// "-Centinex-" (the setting itself stays as it was), the password box follows
// "Pass:", and the typed values of a cancelled showing are gone.
void TestConfiguration::fillOnShow()
{
    m_current.mailFromName = QStringLiteral("   ");
    m_current.mailFromAddress = QString();
    m_current.mailServer = QStringLiteral(" smtp.example.org ");
    m_current.mailPort = QStringLiteral("x25");
    m_current.mailUser = QStringLiteral("admin");
    m_current.mailAuthenticate = false;
    m_keeper->value = QStringLiteral("s3cret");
    auto w = standalone();
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("Configuration"));
    QCOMPARE(w->fromNameBox()->text(), QStringLiteral("-Centinex-"));
    QCOMPARE(w->fromAddressBox()->text(), QStringLiteral("-Centinex-"));
    QCOMPARE(w->serverBox()->text(), QStringLiteral(" smtp.example.org "));
    QCOMPARE(w->portBox()->text(), QStringLiteral("x25"));
    QCOMPARE(w->passwordBox()->text(), QStringLiteral("s3cret"));
    QCOMPARE(w->passwordBox()->echoMode(), QLineEdit::Password);
    QCOMPARE(w->passwordBox()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, w->passwordBox()),
             int(u'*'));
    QVERIFY(!w->passwordBox()->isEnabled());
    QCOMPARE(w->subjectBox()->text(), QStringLiteral("Warning message example -Centinex-"));
    QCOMPARE(w->passwordNotice()->text(), QStringLiteral("notice: s3cret"));
    QTest::mouseClick(w->passBox(), Qt::LeftButton, {}, QPoint(5, w->passBox()->height() / 2));
    QVERIFY(w->passwordBox()->isEnabled());

    // applied as typed, not trimmed
    w->fromNameBox()->clear();
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(m_applied.size(), 1);
    QCOMPARE(m_applied[0].mailFromName, QString());
    QCOMPARE(m_applied[0].mailFromAddress, QStringLiteral("-Centinex-"));
    QCOMPARE(m_applied[0].mailServer, QStringLiteral(" smtp.example.org "));
    QVERIFY(m_applied[0].mailAuthenticate);

    // Cancel drops what was typed; the next showing shows the settings again
    QTest::keyClicks(w->serverBox(), QStringLiteral("changed"));
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_applied.size(), 1);
    w->show();
    QCOMPARE(w->serverBox()->text(), QStringLiteral(" smtp.example.org "));
    QCOMPARE(w->fromNameBox()->text(), QStringLiteral("-Centinex-"));
}

// The password box and the keeper: only an edited box is stored (an edited empty
// box as well: it removes the password); an answer while shown fills the box
// only when untouched.
void TestConfiguration::passwordBox_data()
{
    QTest::addColumn<QString>("typed");          // "-" leaves the box untouched
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QString>("lateAnswer");      // the keeper answers while shown; "-" none
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("untouched: nothing stored") << "-" << false << "-" << "old" << QStringList();
    QTest::newRow("typed: stored") << "new" << true << "-" << "new" << QStringList{"new"};
    QTest::newRow("emptied: removed") << "" << true << "-" << "" << QStringList{""};
    QTest::newRow("late answer fills an untouched box") << "-" << false << "late" << "late" << QStringList();
    QTest::newRow("late answer leaves a typed box") << "mine" << true << "late" << "mine" << QStringList{"mine"};
}

void TestConfiguration::passwordBox()
{
    QFETCH(QString, typed);
    QFETCH(bool, clearFirst);
    QFETCH(QString, lateAnswer);
    QFETCH(QString, boxAfter);
    QFETCH(QStringList, stored);
    m_current.mailAuthenticate = true;
    m_keeper->value = QStringLiteral("old");
    auto w = standalone();
    w->show();
    if (typed != QLatin1String("-")) {
        w->passwordBox()->setFocus();
        if (clearFirst) {
            w->passwordBox()->selectAll();
            QTest::keyClick(w->passwordBox(), Qt::Key_Delete);
        }
        QTest::keyClicks(w->passwordBox(), typed);
    }
    if (lateAnswer != QLatin1String("-"))
        m_keeper->answer(lateAnswer);
    QCOMPARE(w->passwordBox()->text(), boxAfter);
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(m_keeper->stored, stored);
    // a second Apply without a new edit stores nothing more
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(m_keeper->stored, stored);
    QCOMPARE(m_applied.size(), 2);
}

// "Test..." sends the boxes as they are, typed password included, and shows the
// refusal it gets back.
void TestConfiguration::testRefusals_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("sent") << QString();
    QTest::newRow("not connected") << testMailRefusal();
}

void TestConfiguration::testRefusals()
{
    QFETCH(QString, answer);
    ScriptedPrompts prompts;
    m_testAnswer = answer;
    m_current.mailServer = QStringLiteral("stored.example.org");
    m_keeper->value = QStringLiteral("stored");
    auto w = standalone();
    w->show();
    w->serverBox()->setText(QStringLiteral("typed.example.org"));
    w->portBox()->setText(QStringLiteral("2525"));
    w->passBox()->setChecked(true);
    w->passwordBox()->clear();
    QTest::keyClicks(w->passwordBox(), QStringLiteral("typed pw"));
    w->toAddressBox()->setText(QStringLiteral("ops@example.org"));
    w->toNameBox()->setText(QStringLiteral("Ops"));
    if (!answer.isEmpty())
        prompts.answers = {QMessageBox::Ok};
    QTest::mouseClick(w->testButton(), Qt::LeftButton);
    QCOMPARE(m_tests.size(), 1);
    const TestMailValues v = m_tests[0];
    QCOMPARE(v.account.server, QStringLiteral("typed.example.org"));
    QCOMPARE(v.account.port, QStringLiteral("2525"));
    QCOMPARE(v.account.password, QStringLiteral("typed pw"));
    QVERIFY(v.account.authenticate);
    QCOMPARE(v.toAddress, QStringLiteral("ops@example.org"));
    QCOMPARE(v.toName, QStringLiteral("Ops"));
    QCOMPARE(v.subject, QStringLiteral("Warning message example -Centinex-"));
    QCOMPARE(prompts.texts(), answer.isEmpty() ? QStringList() : QStringList{answer});
    // nothing applied, nothing stored
    QVERIFY(m_applied.isEmpty());
    QVERIFY(m_keeper->stored.isEmpty());
}

void TestConfiguration::execQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("exec");   // empty: only the round trip is checked
    QTest::newRow("plain") << "/usr/bin/centinex" << QString() << "\"/usr/bin/centinex\"";
    QTest::newRow("blank") << "/opt/my apps/centinex" << QString() << "\"/opt/my apps/centinex\"";
    QTest::newRow("percent") << "/opt/100%/centinex" << QString() << "\"/opt/100%%/centinex\"";
    QTest::newRow("quote") << "/opt/a\"b/centinex" << QString() << "\"/opt/a\\\\\"b/centinex\"";
    QTest::newRow("backslash, dollar, backquote") << "/opt/a\\b/$X/`c`" << QString() << QString();
    QTest::newRow("home with all of it") << "/opt/my apps/centinex" << "/home/u/cnx 100% \"x\"" << QString();
    QTest::newRow("line break") << "/opt/a\nb" << "/tmp/t\tab" << QString();
}

void TestConfiguration::execQuoting()
{
    QFETCH(QString, program);
    QFETCH(QString, home);
    QFETCH(QString, exec);
    const QString line = Autostart::execLine(program, home);
    if (!exec.isEmpty())
        QCOMPARE(line, exec);
    QVERIFY(!line.contains(u'\n'));
    QStringList expected{program};
    if (!home.isEmpty())
        expected << QStringLiteral("--home") << home;
    QCOMPARE(parseExec(line), expected);
}

// "Tools" stands before "Help" and opens the window modeless on its first page.
void TestConfiguration::toolsMenu()
{
    ShellSession s;
    MainWindow &w = *s.window;
    QList<QAction *> menus = w.menuBar()->actions();
    int tools = -1, help = -1;
    for (int i = 0; i < menus.size(); ++i) {
        if (menus[i]->menu() && menus[i]->menu()->objectName() == QLatin1String("Herramientas1"))
            tools = i;
        if (menus[i]->menu() && menus[i]->menu()->objectName() == QLatin1String("Ayuda2"))
            help = i;
    }
    QVERIFY(tools >= 0);
    QCOMPARE(menus[tools]->text(), QStringLiteral("Tools"));
    QCOMPARE(tools + 1, help);
    QAction *command = w.action(QStringLiteral("Configuraciondelprograma1"));
    QVERIFY(command);
    QCOMPARE(command->text(), QStringLiteral("Program configuration..."));
    command->trigger();
    TConfiguracion *c = w.configurationWindow();
    QVERIFY(c->isVisible());
    QVERIFY(!c->isModal());
    QCOMPARE(c->windowModality(), Qt::NonModal);
    QCOMPARE(c->page(), int(TConfiguracion::GeneralPage));
    QCOMPARE(s.close(), 0);
}

// Apply sets every value into the program's settings, marks the account
// configured, gives the alarm mails the new account at once and tells it;
// Cancel leaves the settings as they were.
void TestConfiguration::applyAndCancel()
{
    ShellSession s;
    MainWindow &w = *s.window;
    QSignalSpy applied(&w, &MainWindow::mailAccountApplied);
    w.programSettings().mailConfigured = false;
    w.showProgramConfiguration(true, false);
    TConfiguracion *c = w.configurationWindow();
    QCOMPARE(c->page(), int(TConfiguracion::MailPage));
    c->serverBox()->setText(QStringLiteral("127.0.0.1"));
    c->portBox()->setText(QStringLiteral("2525"));
    c->userBox()->setText(QStringLiteral("alarm"));
    c->fromAddressBox()->setText(QStringLiteral("monitor@example.org"));
    c->passBox()->setChecked(true);
    c->openLastProjectBox()->setChecked(false);
    QTest::mouseClick(c->cancelButton(), Qt::LeftButton);
    QVERIFY(!c->isVisible());
    QCOMPARE(w.programSettings().mailServer, QString());
    QVERIFY(w.programSettings().openLastProject);
    QCOMPARE(applied.size(), 0);

    w.showProgramConfiguration(true, false);
    QCOMPARE(c->serverBox()->text(), QString());
    c->serverBox()->setText(QStringLiteral("127.0.0.1"));
    c->portBox()->setText(QStringLiteral("2525"));
    c->userBox()->setText(QStringLiteral("alarm"));
    c->fromAddressBox()->setText(QStringLiteral("monitor@example.org"));
    c->passBox()->setChecked(true);
    c->openLastProjectBox()->setChecked(false);
    QTest::mouseClick(c->okButton(), Qt::LeftButton);
    QVERIFY(!c->isVisible());
    const ProgramSettings &ps = w.programSettings();
    QVERIFY(ps.mailConfigured);
    QCOMPARE(ps.mailServer, QStringLiteral("127.0.0.1"));
    QCOMPARE(ps.mailPort, QStringLiteral("2525"));
    QCOMPARE(ps.mailUser, QStringLiteral("alarm"));
    QCOMPARE(ps.mailFromName, QStringLiteral("-Centinex-"));
    QVERIFY(ps.mailAuthenticate);
    QVERIFY(!ps.openLastProject);
    QVERIFY(!ps.startAnalysisOnLoad);
    QCOMPARE(applied.size(), 1);
    const MailAccount &account = w.alarmActions()->mailAccount();
    QCOMPARE(account.server, QStringLiteral("127.0.0.1"));
    QCOMPARE(account.port, QStringLiteral("2525"));
    QCOMPARE(account.user, QStringLiteral("alarm"));
    QVERIFY(account.authenticate);
    QCOMPARE(s.close(), 0);
}

// A command while the window is shown turns its page and keeps what was typed;
// only a new showing refills.
void TestConfiguration::commandWhileShownKeepsTyping()
{
    ShellSession s;
    MainWindow &w = *s.window;
    w.showProgramConfiguration(false, false);
    TConfiguracion *c = w.configurationWindow();
    c->serverBox()->setText(QStringLiteral("typed"));
    w.showProgramConfiguration(true, false);
    QCOMPARE(c->page(), int(TConfiguracion::MailPage));
    QCOMPARE(c->serverBox()->text(), QStringLiteral("typed"));
    w.action(QStringLiteral("Configuraciondelprograma1"))->trigger();
    QCOMPARE(c->page(), int(TConfiguracion::GeneralPage));
    QCOMPARE(c->serverBox()->text(), QStringLiteral("typed"));
    c->close();
    w.showProgramConfiguration(true, false);
    QCOMPARE(c->serverBox()->text(), QString());
    QCOMPARE(s.close(), 0);
}

// The action dialog's "Email configuration..." opens the window application-modal
// on its mail page: a shown modeless window becomes modal without being
// refilled, and modeless again when it closes; the dialog hears of the closing.
void TestConfiguration::actionDialogOpensModal()
{
    ShellSession s;
    MainWindow &w = *s.window;
    TConfiguracion *c = w.configurationWindow();
    TPropiedades *props = w.openProperties(w.project().localNodeIndex, 0);
    QVERIFY(props);
    w.showProgramConfiguration(false, false);
    c->serverBox()->setText(QStringLiteral("mail.example.org"));

    // the e-mail action of condition 0 opens the action dialog, as its picture does
    ErrorsPage::actionDialogOpener()(props->errorsPage(), 0, 3);
    Taccionesatomar *d = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<Taccionesatomar *>(top); found && found->isVisible())
            d = found;
    QVERIFY(d);
    QVERIFY(d->mailConfigurationButton()->isVisible());
    QVERIFY(d->mailMark()->isVisible());   // no server yet
    QTest::mouseClick(d->mailConfigurationButton(), Qt::LeftButton);
    QVERIFY(c->isVisible());
    QCOMPARE(c->windowModality(), Qt::ApplicationModal);
    QCOMPARE(c->page(), int(TConfiguracion::MailPage));
    QCOMPARE(c->serverBox()->text(), QStringLiteral("mail.example.org"));   // not refilled

    // its OK applies; the action dialog hears of the closing and drops its mark
    QTest::mouseClick(c->okButton(), Qt::LeftButton);
    QVERIFY(!c->isVisible());
    QCOMPARE(c->windowModality(), Qt::NonModal);
    QVERIFY(!d->mailMark()->isVisible());

    // the next opening from the menu is modeless again
    w.showProgramConfiguration(false, false);
    QCOMPARE(c->windowModality(), Qt::NonModal);
    c->close();
    d->reject();
    props->close();
    QCOMPARE(s.close(), 0);
}

// The "Finish processes" OK closes the window as Cancel does.
void TestConfiguration::finishProcessesClosesAsCancel()
{
    ShellSession s;
    MainWindow &w = *s.window;
    w.showProgramConfiguration(true, false);
    TConfiguracion *c = w.configurationWindow();
    c->serverBox()->setText(QStringLiteral("typed"));
    w.ToolButton42Click();
    QVERIFY(w.engine().analysisLedOn());
    w.project().setModified(false);
    s.prompts->answers = {QMessageBox::Ok};
    QVERIFY(w.newProject());
    QCOMPARE(s.prompts->asked.last().title, QStringLiteral("Finish processes"));
    QVERIFY(!c->isVisible());
    QCOMPARE(w.programSettings().mailServer, QString());
    QCOMPARE(s.close(), 0);
}

// Ticking and applying writes the autostart entry (the running program, and its
// folder when one was chosen); unticking removes it.
void TestConfiguration::autostartEntry_data()
{
    QTest::addColumn<bool>("folderChosen");
    QTest::newRow("default folder") << false;
    QTest::newRow("CENTINEX_HOME") << true;
}

void TestConfiguration::autostartEntry()
{
    QFETCH(bool, folderChosen);
    ShellSession s;
    MainWindow &w = *s.window;
    if (folderChosen)
        qputenv("CENTINEX_HOME", s.tmp->path().toUtf8());
    const QString entry = m_xdg->path() + QStringLiteral("/autostart/centinex.desktop");
    QCOMPARE(Autostart::filePath(), entry);
    w.showProgramConfiguration(false, false);
    TConfiguracion *c = w.configurationWindow();
    QVERIFY(!c->startWithSystemBox()->isChecked());
    c->startWithSystemBox()->setChecked(true);
    QTest::mouseClick(c->applyButton(), Qt::LeftButton);
    QVERIFY(w.programSettings().startWithSystem);
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
    QString exec;
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
    QStringList expected{QCoreApplication::applicationFilePath()};
    if (folderChosen)
        expected << QStringLiteral("--home") << w.folder().path();
    QCOMPARE(parseExec(exec), expected);
    f.close();

    c->startWithSystemBox()->setChecked(false);
    QTest::mouseClick(c->okButton(), Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(entry));
    QVERIFY(!w.programSettings().startWithSystem);
    QCOMPARE(s.close(), 0);
}

// A file where the autostart folder should be: the warning names the path and
// the reason, the rest is applied, and the box no longer promises a start.
void TestConfiguration::autostartFailure()
{
    ShellSession s;
    MainWindow &w = *s.window;
    QFile blocker(m_xdg->path() + QStringLiteral("/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w.showProgramConfiguration(false, false);
    TConfiguracion *c = w.configurationWindow();
    c->startWithSystemBox()->setChecked(true);
    c->serverBox()->setText(QStringLiteral("mail.example.org"));
    s.prompts->answers = {QMessageBox::Ok};
    QTest::mouseClick(c->applyButton(), Qt::LeftButton);
    QCOMPARE(s.prompts->asked.size(), 1);
    const QString text = s.prompts->asked[0].text;
    const QString head = QStringLiteral("Warning: Cannot change the start with the system.\n") + Autostart::filePath()
                       + QLatin1Char('\n');
    QVERIFY2(text.startsWith(head), qPrintable(text));
    QVERIFY(text.size() > head.size());   // the system's reason
    QVERIFY(!w.programSettings().startWithSystem);
    QVERIFY(!c->startWithSystemBox()->isChecked());
    QCOMPARE(w.programSettings().mailServer, QStringLiteral("mail.example.org"));
    QVERIFY(w.programSettings().mailConfigured);
    c->close();
    QCOMPARE(s.close(), 0);
}

// No keyring (the bus does not exist): an edited password asks whether to keep
// it scrambled in Centinex.ini. Yes writes P when it reads back exactly; No, or a
// password the form cannot carry, keeps it for the run only.
void TestConfiguration::noKeyringConsent_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("inFile");
    QTest::newRow("yes") << QString::fromUtf8("pa ñ+:![\"\\;=x") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << QStringLiteral("secret") << int(QMessageBox::No) << false;
    QTest::newRow("yes, outside the basic plane") << QString::fromUtf8("pw\xF0\x9F\x94\x91") << int(QMessageBox::Yes)
                                                  << false;
    QTest::newRow("yes, U+FFFF") << (QStringLiteral("pw") + QChar(0xFFFF)) << int(QMessageBox::Yes) << false;
}

void TestConfiguration::noKeyringConsent()
{
    QFETCH(QString, password);
    QFETCH(int, answer);
    QFETCH(bool, inFile);
    ShellSession s;
    MainWindow &w = *s.window;
    PasswordStore *store = w.passwordStore();
    QTRY_VERIFY(!store->isWaiting());
    QVERIFY(!store->keyringAvailable());
    w.showProgramConfiguration(true, false);
    TConfiguracion *c = w.configurationWindow();
    QVERIFY2(c->passwordNotice()->text().startsWith(QStringLiteral("The system keyring is not available (")),
             qPrintable(c->passwordNotice()->text()));
    c->passBox()->setChecked(true);
    typeText(c->passwordBox(), password);
    QCOMPARE(c->passwordBox()->text(), password);
    s.prompts->answers = {QMessageBox::StandardButton(answer)};
    const bool unstorable = answer == QMessageBox::Yes && !inFile;
    if (unstorable)
        s.prompts->answers.push_back(QMessageBox::Ok);
    QTest::mouseClick(c->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(s.prompts->asked.size(), unstorable ? 2 : 1);
    const AskedQuestion q = s.prompts->asked[0];
    QCOMPARE(q.title, QStringLiteral("Email configuration"));
    QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(q.defaultButton, QMessageBox::No);
    QVERIFY(q.text.startsWith(QStringLiteral("Warning: the system keyring is not available (")));
    QVERIFY(q.text.endsWith(QStringLiteral("), so the password cannot be stored safely.\nStore it scrambled, not "
                                           "encrypted, in Centinex.ini?\n\nNo: it is kept until Centinex closes.")));
    QCOMPARE(w.alarmActions()->mailAccount().password, password);
    QCOMPARE(store->password(), password);
    SettingsFile ini;
    QVERIFY(ini.load(store->settingsPath()));
    const std::optional<QString> p = ini.value(QStringLiteral("Form1"), QStringLiteral("P"));
    QCOMPARE(p.has_value(), inFile);
    if (inFile) {
        QCOMPARE(p->size(), 6 * password.size() + 5);
        QCOMPARE(unscramblePassword(*p), password);
    }
    QVERIFY(c->passwordNotice()->text().endsWith(inFile ? PasswordStore::iniNotice() : PasswordStore::memoryNotice()));

    // the close-time writer leaves P as the store made it, and the next start knows the password
    c->close();
    QCOMPARE(s.close(), 0);
    SettingsFile after;
    QVERIFY(after.load(s.tmp->path() + QStringLiteral("/Centinex.ini")));
    QCOMPARE(after.value(QStringLiteral("Form1"), QStringLiteral("P")), p);
    auto again = startWindow(s.tmp->path());
    QCOMPARE(again->passwordStore()->password(), inFile ? password : QString());
    again->project().setModified(false);
    again->close();
}

// A settings file of an older version holds P, written in Windows-1252 with the
// characters a plain INI reader breaks on. With no keyring P stays byte for byte
// through a close and a restart, and its password is known.
void TestConfiguration::legacyPasswordWithoutKeyring()
{
    ShellSession s;
    s.close();
    const QString plain = QString::fromUtf8("ñ+:![pw");
    const QString scrambled = scramblePassword(plain);
    QByteArray p1252;
    for (QChar ch : scrambled)
        p1252 += char(ch.unicode());   // every scrambled character is below U+0100
    QFile f(s.tmp->path() + QStringLiteral("/Centinex.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Form1]\r\nmostrarayuda=0\r\nWindowState=0\r\nP=" + p1252 + "\r\nautenticar=1\r\n");
    f.close();
    for (int run = 0; run < 2; ++run) {
        auto w = startWindow(s.tmp->path());
        QTRY_VERIFY(!w->passwordStore()->isWaiting());
        QCOMPARE(w->passwordStore()->password(), plain);
        QCOMPARE(w->alarmActions()->mailAccount().password, plain);
        QVERIFY(w->passwordStore()->passwordInSettingsFile());
        w->showProgramConfiguration(true, false);
        QCOMPARE(w->configurationWindow()->passwordBox()->text(), plain);
        QVERIFY(w->configurationWindow()->passwordNotice()->text().endsWith(PasswordStore::iniNotice()));
        w->configurationWindow()->close();
        w->project().setModified(false);
        w->close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        QVERIFY2(bytes.contains("\r\nP=" + p1252 + "\r\n"), bytes.constData());
    }
}

// A start-up read that fails while "Pass:" is ticked writes one red line; without
// a login the password is not needed and nothing is written.
void TestConfiguration::failedReadIsLogged_data()
{
    QTest::addColumn<QString>("authenticate");
    QTest::addColumn<int>("lines");
    QTest::newRow("login") << "1" << 1;
    QTest::newRow("no login") << "0" << 0;
}

void TestConfiguration::failedReadIsLogged()
{
    QFETCH(QString, authenticate);
    QFETCH(int, lines);
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    FakeComputer computer;
    writeIni(tmp.path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}, {"Form1/autenticar", authenticate}});
    auto w = startWindow(tmp.path());
    QTRY_VERIFY(!w->passwordStore()->isWaiting());
    QVERIFY(!w->passwordStore()->keyringAvailable());
    const QString head = QStringLiteral("Mail: the password cannot be read from the system keyring (");
    int found = 0;
    for (const LogRuns &runs : w->liveLog().entries())
        for (const LogRun &run : runs)
            if (run.text.startsWith(head)) {
                ++found;
                QCOMPARE(run.color, LogColor::Red);
                QVERIFY(run.text.endsWith(QStringLiteral(").\r\n")));
            }
    QCOMPARE(found, lines);
    QVERIFY(w->passwordStore()->passwordKnown());
    QCOMPARE(w->alarmActions()->mailAccount().passwordPending, false);
    w->project().setModified(false);
    w->close();
}

QTEST_MAIN(TestConfiguration)
#include "tst_configuration.moc"
