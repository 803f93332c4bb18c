// The action configuration dialog: its three pages on the working alarm
// configuration of an errors page, the test sound and its play number, the
// missing-file checks, the address rules and book, and the file it runs.
#include "tst_shell_support.h"

#include "alarms/players.h"
#include "dialogs/actionsdialog.h"
#include "dialogs/errorspage.h"
#include "engine/alarmactions.h"
#include "engine/livelog.h"
#include "engine/mailer.h"
#include "model/emailaddress.h"
#include "model/project.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Tests the action dialog that an errors page opens from one of its action pictures. Each test
// checks what the dialog does to the page's working alarm configuration and to the fakes it calls.
// init builds a fresh project, engine, live log and alarm actions, and gives the actions the fake
// sound player and the fake windows. It also fills the dialog's shared services with the actions,
// the fake opener and the temporary directory as program folder. Tests open dialogs through
// openDialog and answer prompts through the scripted prompts. cleanup fails on any unexpected
// prompt, then deletes the dialogs and releases everything in the reverse order of init.
struct FakeSound : AlarmSoundPlayer {
    // Last file passed to play, so a test can tell the test sound from a real alarm played later
    // through the same player.
    QString file;
    // Last play mode passed to play; true means once, so a looping test sound turns it false.
    bool once = true;
    // Set by play and cleared by stop, so after the dialog closes it shows whether a stop came
    // after the last play.
    bool playing = false;
    void play(const QString &f, bool o) override
    {
        file = f;
        once = o;
        playing = true;
    }
    void stop() override { playing = false; }
};

// Keeps only the silence window's state; the other windows are accepted and ignored.
struct FakeWindows : AlarmWindows {
    bool silenceShown = false;
    void showAlarmWindow(const LogRuns &) override {}
    void showConnectionWindow(const LogRuns &) override {}
    void showSilenceWindow() override { silenceShown = true; }
    void hideSilenceWindow() override { silenceShown = false; }
    void scrollLogToEnd() override {}
};

// Records each path instead of opening it, so a test can compare the exact string the dialog
// handed on.
struct FakeOpener : FileOpener {
    QStringList opened;
    void open(const QString &path) override { opened << path; }
};

// Gives an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestActionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensModalWithoutWaiting();
    void soundPageEnableAndDisable();
    void testSoundStoppedByClosing_data();
    void testSoundStoppedByClosing();
    void missingFiles_data();
    void missingFiles();
    void browseRefusesLineBreaks();
    void addressRules_data();
    void addressRules();
    void addressBookOnlyForNewEntries();
    void enterAddsAndDoesNotClose();
    void mailEnableNeedsAnAddress();
    void mailMarkFollowsTheAccount();
    void executeReachesTheOpenerExactly();
    void executeRunsTheFileNotACommand();

private:
    Taccionesatomar *openDialog(int condition, int column);

    // Owned per test: init creates them and cleanup releases them in the reverse order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Project> m_project;
    std::unique_ptr<AnalysisEngine> m_engine;
    std::unique_ptr<LiveLog> m_log;
    std::unique_ptr<AlarmActions> m_actions;
    std::unique_ptr<ErrorsPage> m_page;
    // Held by value and reset by assignment in init, so each test starts with nothing played,
    // shown or opened.
    FakeSound m_sound;
    FakeWindows m_windows;
    FakeOpener m_opener;
};

void TestActionsDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_project = std::make_unique<Project>();
    m_project->createNode(40, 40);
    // The actions are built from the project, engine and log, so those three must exist first.
    m_engine = std::make_unique<AnalysisEngine>(*m_project);
    m_log = std::make_unique<LiveLog>();
    m_actions = std::make_unique<AlarmActions>(*m_project, *m_engine, *m_log);
    // The members live as long as the test object, so reassigning them clears whatever the
    // previous test left in them.
    m_sound = FakeSound();
    m_windows = FakeWindows();
    m_opener = FakeOpener();
    m_actions->setSound(&m_sound);
    m_actions->setWindows(&m_windows);
    m_page = std::make_unique<ErrorsPage>();
    // A default configuration as the page's working copy; dialogs edit it and the tests read it
    // back.
    m_page->showConfig(AlarmConfig());
    auto &s = Taccionesatomar::services();
    // Cleared first, so a mail-account query or an opener set by an earlier test cannot remain.
    s = {};
    s.actions = m_actions.get();
    s.opener = &m_opener;
    s.programFolder = m_dir->path();
    Taccionesatomar::registerOpener();
}

void TestActionsDialog::cleanup()
{
    // Any prompt that was not scripted is counted as unexpected, and that fails the test here.
    QCOMPARE(m_prompts->unexpected, 0);
    // Open dialogs are deleted and deferred deletes are flushed before the services, the page and
    // the actions go away.
    for (auto *d : m_page->findChildren<Taccionesatomar *>())
        delete d;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Static state shared by all tests, reset so the next init starts from nothing.
    ErrorsPage::actionDialogOpener() = nullptr;
    Taccionesatomar::services() = {};
    m_page.reset();
    m_actions.reset();
    m_log.reset();
    m_engine.reset();
    m_project.reset();
    m_prompts.reset();
    m_dir.reset();
}

Taccionesatomar *TestActionsDialog::openDialog(int condition, int column)
{
    // A condition whose enabled entry is negative is switched on first; the action picture is
    // clicked only after that.
    if (m_page->working().matrix[size_t(condition)][AlarmEnabled] < 0)
        m_page->conditionBox(condition)->click();
    m_page->actionPicture(condition, column)->click();
    // The newest dialog child of the page is taken as the one just opened; the result is null if
    // the click opened none.
    const auto dialogs = m_page->findChildren<Taccionesatomar *>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

void TestActionsDialog::opensModalWithoutWaiting()
{
    // the click returns with the dialog shown: no event loop of its own
    Taccionesatomar *d = openDialog(1, AlarmMail);
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QCOMPARE(d->windowModality(), Qt::ApplicationModal);
    QCOMPARE(d->page(), int(Taccionesatomar::MailPage));
    QCOMPARE(d->windowTitle(), QStringLiteral("Action"));
    // Esc acts as "Disable": nothing changes, the dialog goes
    QPointer<Taccionesatomar> alive(d);
    const AlarmConfig before = m_page->working();
    QTest::keyClick(d, Qt::Key_Escape);
    // Flushes the deferred delete, so the QPointer can show that Esc destroyed the dialog rather
    // than just hiding it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
    // The whole working configuration is compared, so no field may have changed.
    QCOMPARE(m_page->working(), before);
    QVERIFY(!ErrorsPage::showsOn(m_page->actionPicture(1, AlarmMail)));
}

void TestActionsDialog::soundPageEnableAndDisable()
{
    const QString wav = m_dir->filePath(QStringLiteral("alarm.wav"));
    // Created empty: the dialog only needs the path to exist, not a real sound.
    QFile(wav).open(QIODevice::WriteOnly);
    m_page->working().soundFile[4] = wav;
    // A play mode of 0 is stored, which the dialog is expected to show as looping.
    m_page->working().soundOnce[4] = 0;
    Taccionesatomar *d = openDialog(4, AlarmSound);
    QVERIFY(d);
    // the stored file and play mode; the box shows the name, the hint the path; it cannot be typed in
    QCOMPARE(d->soundBox()->text(), QStringLiteral("alarm.wav"));
    QCOMPARE(d->soundBox()->toolTip(), wav);
    QVERIFY(d->soundBox()->isReadOnly());
    QVERIFY(d->loopButton()->isChecked());
    // "Disable" after changing the play mode leaves it unchanged
    d->onceButton()->setChecked(true);
    // Disable drops the change to "once": the stored mode stays 0 and the action stays off.
    d->disableButton()->click();
    QCOMPARE(m_page->working().soundOnce[4], 0);
    QVERIFY(!m_page->working().isOn(4, AlarmSound));

    // "Enable" without browsing keeps the stored file
    d = openDialog(4, AlarmSound);
    d->onceButton()->setChecked(true);
    // Enable without browsing: the stored path is kept and the mode becomes 1.
    d->enableButton()->click();
    QCOMPARE(m_page->working().soundFile[4], wav);
    QCOMPARE(m_page->working().soundOnce[4], 1);
    QVERIFY(m_page->working().isOn(4, AlarmSound));
    QVERIFY(ErrorsPage::showsOn(m_page->actionPicture(4, AlarmSound)));

    // no file at all: the message, the dialog stays, the action off
    d = openDialog(5, AlarmSound);
    // Condition 5 has no sound file; the single Ok answers the no-file message, and texts must
    // hold exactly that one message.
    m_prompts->answers.push_back(QMessageBox::Ok);
    d->enableButton()->click();
    QCOMPARE(m_prompts->texts(), QStringList{Taccionesatomar::noFileText()});
    QVERIFY(d->isVisible());
    QVERIFY(!m_page->working().isOn(5, AlarmSound));
}

void TestActionsDialog::testSoundStoppedByClosing_data()
{
    // false: nothing else plays after the test sound; true: a real alarm is played before the
    // dialog closes.
    QTest::addColumn<bool>("alarmSince");
    QTest::newRow("closing stops the test") << false;
    QTest::newRow("a real alarm raised since survives") << true;
}

void TestActionsDialog::testSoundStoppedByClosing()
{
    QFETCH(bool, alarmSince);
    const QString wav = m_dir->filePath(QStringLiteral("loop.wav"));
    QFile(wav).open(QIODevice::WriteOnly);
    m_page->working().soundFile[0] = wav;
    Taccionesatomar *d = openDialog(0, AlarmSound);
    // Looping is chosen so the test sound would keep playing until something stops it.
    d->loopButton()->setChecked(true);
    d->soundTestButton()->click();
    QVERIFY(m_sound.playing);
    QVERIFY(!m_sound.once);
    QCOMPARE(m_sound.file, wav);
    QVERIFY(m_windows.silenceShown);
    // The dialog keeps the play number of its own test sound, which at this point is the actions'
    // latest.
    QCOMPARE(d->testPlayNumber(), m_actions->lastPlayNumber());
    if (alarmSince) {
        // a condition's alarm, through the same player
        const quint64 real = m_actions->PlayAlarm(QStringLiteral("/alarms/real.wav"), false);
        QVERIFY(real > d->testPlayNumber());
    }
    // Closing stops the sound and hides the silence window only while the test sound is still the
    // latest one played.
    d->close();
    QCOMPARE(m_sound.playing, alarmSince);
    QCOMPARE(m_windows.silenceShown, alarmSince);
    if (alarmSince)
        QCOMPARE(m_sound.file, QStringLiteral("/alarms/real.wav"));
}

void TestActionsDialog::missingFiles_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // Paths under a directory that does not exist, so the file checks always fail.
    const QString gone = QStringLiteral("/nonexistent/dir/alarm.wav");
    const QString goneRun = QStringLiteral("/nonexistent/dir/run.sh");
    QTest::newRow("sound, none") << int(AlarmSound) << QString() << Taccionesatomar::noFileText();
    QTest::newRow("sound, missing") << int(AlarmSound) << gone << Taccionesatomar::missingSoundText(gone);
    QTest::newRow("execute, none") << int(AlarmExecute) << QString() << Taccionesatomar::noFileText();
    QTest::newRow("execute, missing") << int(AlarmExecute) << goneRun << Taccionesatomar::missingFileText(goneRun);
}

void TestActionsDialog::missingFiles()
{
    QFETCH(int, column);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // Condition 3 gets the file in the list that matches the column under test.
    if (column == AlarmSound)
        m_page->working().soundFile[3] = file;
    else
        m_page->working().execFile[3] = file;
    Taccionesatomar *d = openDialog(3, column);
    // One Ok for the one message expected; a second prompt would count as unexpected.
    m_prompts->answers.push_back(QMessageBox::Ok);
    (column == AlarmSound ? d->soundTestButton() : d->executeTestButton())->click();
    QCOMPARE(m_prompts->texts(), QStringList{message});
    // no seam called: no sound, no silence window, nothing opened
    QCOMPARE(m_actions->lastPlayNumber(), quint64(0));
    QVERIFY(!m_sound.playing);
    QVERIFY(!m_windows.silenceShown);
    QVERIFY(m_opener.opened.isEmpty());
}

void TestActionsDialog::browseRefusesLineBreaks()
{
    Taccionesatomar *d = openDialog(2, AlarmExecute);
    // A file name with a line break in it, handed back by the scripted file chooser.
    const QString bad = m_dir->filePath(QStringLiteral("two\nlines.sh"));
    m_prompts->files.push_back(bad);
    m_prompts->answers.push_back(QMessageBox::Ok);
    d->browseExecutable();
    QCOMPARE(m_prompts->texts(), QStringList{Taccionesatomar::lineBreakInNameText(bad)});
    // The refused name is not kept as the chosen executable.
    QVERIFY(d->chosenExecutable().isEmpty());
    // the sound chooser lists both spellings of the suffix
    m_prompts->files.push_back(QString());
    d->browseSound();
    QVERIFY(m_prompts->fileDialogs.last().filter.contains(QStringLiteral("*.[wW][aA][vV]")));
    QCOMPARE(m_prompts->fileDialogs.last().title, QStringLiteral("Buscar sonido..."));
}

void TestActionsDialog::addressRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("added");   // empty: refused
    QTest::newRow("plain") << "user@example.com" << "user@example.com";
    QTest::newRow("no @, dot in the middle") << "host.example" << "host.example";
    QTest::newRow("blanks trimmed") << "  ops@example.com \t" << "ops@example.com";
    QTest::newRow("no dot") << "user@localhost" << "";
    QTest::newRow("dot first") << ".user@example.com" << "";
    QTest::newRow("@ before the first dot") << "user@.example.com" << "";
    QTest::newRow("comma") << "a@x.com,b@y.com" << "";
    QTest::newRow("line break") << "a@x.com\nb@y.com" << "";
}

void TestActionsDialog::addressRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, added);
    // The shared address check and the dialog must agree: a refusal text exists exactly for the
    // rows expected to be refused.
    QCOMPARE(emailAddressRefusal(typed).isEmpty(), !added.isEmpty());
    Taccionesatomar *d = openDialog(6, AlarmMail);
    d->addressBox()->setEditText(typed);
    if (added.isEmpty())
        m_prompts->answers.push_back(QMessageBox::Ok);
    d->addEmail();
    if (added.isEmpty()) {
        QCOMPARE(m_prompts->texts(), QStringList{invalidEmailAddressText()});
        QCOMPARE(d->addressList()->count(), 0);
        // A refused address never creates the address book file.
        QVERIFY(!QFile::exists(AddressBook::path(m_dir->path())));
        return;
    }
    QCOMPARE(d->addressList()->count(), 1);
    QCOMPARE(d->addressList()->item(0)->text(), added);
    QCOMPARE(AddressBook::load(m_dir->path()), QStringList{added});
    // the same address again, in other letters: not listed twice
    d->addressBox()->setEditText(added.toUpper());
    d->addEmail();
    QCOMPARE(d->addressList()->count(), 1);
    QCOMPARE(AddressBook::load(m_dir->path()), QStringList{added});
}

void TestActionsDialog::addressBookOnlyForNewEntries()
{
    // an unsorted book: a rewrite would sort it
    const QString book = AddressBook::path(m_dir->path());
    QDir().mkpath(QFileInfo(book).absolutePath());
    {
        QFile f(book);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // CRLF lines in reverse order, so any rewrite of the file would be visible in its bytes.
        f.write("zeta@example.com\r\nalpha@example.com\r\n");
    }
    const QByteArray original = readAll(book);
    Taccionesatomar *d = openDialog(1, AlarmMail);
    // The box lists the book sorted, alpha first.
    QCOMPARE(d->addressBox()->count(), 2);
    QCOMPARE(d->addressBox()->itemText(0), QStringLiteral("alpha@example.com"));
    // ZETA in other letters is already in the book: it joins the list, but the file stays byte for
    // byte the same.
    d->addressBox()->setEditText(QStringLiteral("ZETA@example.com"));
    d->addEmail();
    QCOMPARE(d->addressList()->count(), 1);
    QCOMPARE(readAll(book), original);
    d->addressBox()->setEditText(QStringLiteral("new@example.com"));
    d->addEmail();
    // A new address rewrites the book sorted, with CRLF line ends.
    QCOMPARE(readAll(book), QByteArray("alpha@example.com\r\nnew@example.com\r\nzeta@example.com\r\n"));
    QCOMPARE(d->addressBox()->itemText(1), QStringLiteral("new@example.com"));
    d->enableButton()->click();
    // The mail list keeps the addresses as typed, joined by commas in the order they were added.
    QCOMPARE(m_page->working().mailList[1], QStringLiteral("ZETA@example.com,new@example.com"));
    QVERIFY(m_page->working().isOn(1, AlarmMail));
}

void TestActionsDialog::enterAddsAndDoesNotClose()
{
    Taccionesatomar *d = openDialog(1, AlarmMail);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QPointer<Taccionesatomar> alive(d);
    QSignalSpy finished(d, &QDialog::finished);
    d->addressBox()->setFocus();
    d->addressBox()->setEditText(QStringLiteral("a@b.com"));
    // Both Return and Enter in the address line are sent; the dialog must stay open and emit no
    // finished signal.
    QTest::keyClick(d->addressBox()->lineEdit(), Qt::Key_Return);
    QTest::keyClick(d->addressBox()->lineEdit(), Qt::Key_Enter);
    QVERIFY(alive);
    QVERIFY(d->isVisible());
    QCOMPARE(finished.count(), 0);
    // One entry after both keys, and the action stays off until Enable is pressed.
    QCOMPARE(d->addressList()->count(), 1);
    QVERIFY(!m_page->working().isOn(1, AlarmMail));
}

void TestActionsDialog::mailEnableNeedsAnAddress()
{
    Taccionesatomar *d = openDialog(7, AlarmMail);
    // Condition 7 has no address in its list, so Enable must answer with the no-address message.
    m_prompts->answers.push_back(QMessageBox::Ok);
    d->enableButton()->click();
    QCOMPARE(m_prompts->texts(), QStringList{Taccionesatomar::noAddressText()});
    QVERIFY(d->isVisible());
    QVERIFY(!m_page->working().isOn(7, AlarmMail));
    QVERIFY(m_page->working().mailList[7].isEmpty());
}

void TestActionsDialog::mailMarkFollowsTheAccount()
{
    // Configured only when the first flag is true and the server text is not blank.
    QCOMPARE(mailAccountConfigured(true, QStringLiteral("smtp.example.com")), true);
    QCOMPARE(mailAccountConfigured(true, QStringLiteral("   ")), false);
    QCOMPARE(mailAccountConfigured(false, QStringLiteral("smtp.example.com")), false);
    bool configured = false;
    // The dialog asks this service for the account state; the test expects the mark to follow its
    // answer between two openings.
    Taccionesatomar::services().mailAccountConfigured = [&configured] { return configured; };
    Taccionesatomar *d = openDialog(1, AlarmMail);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QVERIFY(d->mailMark()->isVisible());
    // without an opener of the configuration window its button stays hidden
    QVERIFY(!d->mailConfigurationButton()->isVisible());
    d->close();
    configured = true;
    d = openDialog(1, AlarmMail);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QVERIFY(!d->mailMark()->isVisible());
}

void TestActionsDialog::executeReachesTheOpenerExactly()
{
    // Quotes, $( ), ;, # and %20 in the name, so any shell use or escaping of the path would
    // change the string that arrives.
    const QString name = QStringLiteral("run me \"quoted\" 'x' $(touch x) ; # %20.sh");
    const QString path = m_dir->filePath(name);
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    // Made executable, so the program's own opener can start it.
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    Taccionesatomar *d = openDialog(0, AlarmExecute);
    m_prompts->files.push_back(path);
    d->browseExecutable();
    // The box shows the file name and its hint the full path.
    QCOMPARE(d->executeBox()->text(), name);
    QCOMPARE(d->executeBox()->toolTip(), path);
    d->executeTestButton()->click();
    QCOMPARE(m_opener.opened, QStringList{path});
    // and through the program's opener: the path reaches the start of a program as it is
    DesktopFileOpener desktop;
    QStringList started;
    // Replaces the start of a program, so the exact path is caught without running anything.
    desktop.startProgram = [&started](const QString &p) {
        started << p;
        return true;
    };
    Taccionesatomar::services().opener = &desktop;
    d->executeTestButton()->click();
    QCOMPARE(started, QStringList{path});
    // Enable stores the full path, not the name shown in the box.
    d->enableButton()->click();
    QCOMPARE(m_page->working().execFile[0], path);
}

void TestActionsDialog::executeRunsTheFileNotACommand()
{
    const QString work = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    const QString marker = m_dir->filePath(QStringLiteral("marker"));
    // A name holding "touch x" and "touch y", which would create those files if the name were ever
    // run as a shell command.
    const QString path = m_dir->filePath(QStringLiteral("run me \"q\" $(touch x) ; touch y # %20.sh"));
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes only the marker, quoting its path, so "ran" proves that the file itself
    // was run.
    script.write("#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    const QString oldCurrent = QDir::currentPath();
    // A relative "touch" in the name would create its file in this working directory, which is
    // checked afterwards.
    QDir::setCurrent(work);
    DesktopFileOpener desktop;   // the real one: a program is started without a shell
    Taccionesatomar::services().opener = &desktop;
    m_page->working().execFile[0] = path;
    Taccionesatomar *d = openDialog(0, AlarmExecute);
    d->executeTestButton()->click();
    // Polls until the marker appears, for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QDir::setCurrent(oldCurrent);
    QCOMPARE(readAll(marker), QByteArray("ran\n"));
    // the text in the name was never run as a command
    QVERIFY(!QFile::exists(QDir(work).filePath(QStringLiteral("x"))));
    QVERIFY(!QFile::exists(QDir(work).filePath(QStringLiteral("y"))));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("x"))));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("y"))));
}

QTEST_MAIN(TestActionsDialog)
#include "tst_actionsdialog.moc"
