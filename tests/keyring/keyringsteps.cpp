// The mail password against a real system keyring. Each function is one step of
// a case and runs in its own process under tools/with-keyring.sh (libsecret and
// QtKeychain keep their bus and back end for the life of a process, so one
// process sees one keyring state); keyring-cases.sh chains the steps. The
// program's folder is CNX_KEYRING_FOLDER, kept between the steps of a case.
#include "dialogs/configurationwindow.h"
#include "engine/alarmactions.h"
#include "engine/mailer.h"
#include "model/settingsfile.h"
#include "shell/passwordstore.h"
#include "../gui/tst_shell_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>

namespace {

const QString Password = QString::fromUtf8("s3cret ñ€");
const QString LegacyPassword = QString::fromUtf8("ñ+:![pw");

QString folder()
{
    return qEnvironmentVariable("CNX_KEYRING_FOLDER");
}

// secret-tool's view of the entry: its secret, or nothing when there is none.
std::optional<QString> lookup(const QString &key)
{
    QProcess p;
    p.start(QStringLiteral("secret-tool"),
            {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Centinex"), QStringLiteral("user"), key});
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Changes the program's entry from outside, as another keyring client would.
bool storeOutside(const QString &key, const QString &secret)
{
    QProcess p;
    // the same item the program wrote (its schema and attributes), replaced
    p.start(QStringLiteral("secret-tool"), {QStringLiteral("store"), QStringLiteral("--label=Centinex"),
                                            QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain"),
                                            QStringLiteral("server"), QStringLiteral("Centinex"),
                                            QStringLiteral("user"), key, QStringLiteral("type"),
                                            QStringLiteral("plaintext")});
    p.write(secret.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

QByteArray iniBytes()
{
    QFile f(folder() + QStringLiteral("/Centinex.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<QString> iniP()
{
    SettingsFile ini;
    ini.parse(iniBytes());
    return ini.value(QStringLiteral("Form1"), QStringLiteral("P"));
}

// The settings file of an older version: P scrambled, written in Windows-1252.
QByteArray legacyP()
{
    // fixed filler, so that every run writes the same bytes
    const QString scrambled = QStringLiteral("Ab1cD") + QChar(LegacyPassword[0].unicode() + 1) + QStringLiteral("xY2zQ")
                            + QChar(LegacyPassword[1].unicode() + 1) + QStringLiteral("Kk9Lm")
                            + QChar(LegacyPassword[2].unicode() + 1) + QStringLiteral("Rr7St")
                            + QChar(LegacyPassword[3].unicode() + 1) + QStringLiteral("Uu6Vw")
                            + QChar(LegacyPassword[4].unicode() + 1) + QStringLiteral("Hh5Ij")
                            + QChar(LegacyPassword[5].unicode() + 1) + QStringLiteral("Gg4Fe")
                            + QChar(LegacyPassword[6].unicode() + 1) + QStringLiteral("Zz3Yx");
    QByteArray bytes;
    for (QChar c : scrambled)
        bytes += char(c.unicode());
    return bytes;
}

// Starts the window and waits until the keyring answered its start-up job.
std::unique_ptr<MainWindow> start()
{
    auto w = startWindow(folder());
    if (w && w->passwordStore() && !QTest::qWaitFor([&w] { return !w->passwordStore()->isWaiting(); }, 20000))
        qWarning("the keyring did not answer within 20 s");
    return w;
}

void closeWindow(std::unique_ptr<MainWindow> &w)
{
    w->project().setModified(false);
    w->close();
    w.reset();
}

// Types a password into the window's box and applies; waits for the keyring.
void applyPassword(MainWindow &w, const QString &password)
{
    w.showProgramConfiguration(true, false);
    TConfiguracion *c = w.configurationWindow();
    c->passBox()->setChecked(true);
    c->passwordBox()->selectAll();
    QTest::keyClick(c->passwordBox(), Qt::Key_Delete);
    // one key event carrying the text, as a keyboard of any layout sends it
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, password);
    QApplication::sendEvent(c->passwordBox(), &press);
    QVERIFY(c->passwordBox()->text() == password);
    QSignalSpy done(w.passwordStore(), &PasswordStore::jobFinished);
    QTest::mouseClick(c->applyButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(done.size() >= 1, 20000);
}

} // namespace

class KeyringSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // an Apply stores in the keyring; nothing in the file, before or after the close
    void applyStores();
    // a restart shows it; an untouched box keeps the entry as it is
    void restartShowsAndUntouchedKeeps();
    // an older version's P: migrated exactly and removed
    void writeLegacy();
    void legacyMigrated();
    // without a keyring: P stays exact through a close and a restart
    void legacyKeptWithoutKeyring();
    // a keyring that refuses the write, or none at all: the question, and its two answers
    void refusedAsksYes();
    void refusedAsksNo();
    // a P the user consented to moves into the keyring once one answers
    void consentedMigrated();

private:
    ScriptedPrompts *m_prompts = nullptr;
    std::unique_ptr<ScriptedPrompts> m_ownPrompts;
    std::unique_ptr<FakeComputer> m_computer;
};

void KeyringSteps::initTestCase()
{
    QVERIFY2(!folder().isEmpty(), "CNX_KEYRING_FOLDER names the program's folder of the case");
    QDir().mkpath(folder());
    m_ownPrompts = std::make_unique<ScriptedPrompts>();
    m_prompts = m_ownPrompts.get();
    m_computer = std::make_unique<FakeComputer>();
    if (!QFileInfo::exists(folder() + QStringLiteral("/Centinex.ini")))
        writeIni(folder(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
}

void KeyringSteps::applyStores()
{
    auto w = start();
    QVERIFY(w->passwordStore()->keyringAvailable());
    QVERIFY(!iniP());
    applyPassword(*w, Password);
    QVERIFY(w->passwordStore()->keyringAvailable());
    QCOMPARE(lookup(w->passwordStore()->key()), Password);
    QCOMPARE(w->passwordStore()->key(), QStringLiteral("smtp:") + QFileInfo(folder()).canonicalFilePath());
    QCOMPARE(w->configurationWindow()->passwordNotice()->text(), PasswordStore::keyringNotice());
    QCOMPARE(w->alarmActions()->mailAccount().password, Password);
    QVERIFY(!iniP());
    w->configurationWindow()->close();
    closeWindow(w);
    QVERIFY(!iniP());
    QVERIFY(m_prompts->asked.isEmpty());
}

void KeyringSteps::restartShowsAndUntouchedKeeps()
{
    auto w = start();
    QCOMPARE(w->passwordStore()->password(), Password);
    QCOMPARE(w->alarmActions()->mailAccount().password, Password);
    w->showProgramConfiguration(true, false);
    TConfiguracion *c = w->configurationWindow();
    QCOMPARE(c->passwordBox()->text(), Password);
    QCOMPARE(c->passwordNotice()->text(), PasswordStore::keyringNotice());
    // the entry changes outside; an Apply with the box untouched leaves it so
    QVERIFY(storeOutside(w->passwordStore()->key(), QStringLiteral("outside")));
    c->serverBox()->setText(QStringLiteral("mail.example.org"));
    QTest::mouseClick(c->okButton(), Qt::LeftButton);
    QTest::qWait(300);
    QVERIFY(!w->passwordStore()->isWaiting());
    QCOMPARE(lookup(w->passwordStore()->key()), QStringLiteral("outside"));
    closeWindow(w);
    QVERIFY(!iniP());
    QVERIFY(m_prompts->asked.isEmpty());
}

void KeyringSteps::writeLegacy()
{
    QFile f(folder() + QStringLiteral("/Centinex.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Form1]\r\nmostrarayuda=0\r\nWindowState=0\r\nServer=mail.example.org\r\nP=" + legacyP()
            + "\r\nautenticar=1\r\n");
}

void KeyringSteps::legacyKeptWithoutKeyring()
{
    for (int run = 0; run < 2; ++run) {
        auto w = start();
        QVERIFY(!w->passwordStore()->keyringAvailable());
        QCOMPARE(w->passwordStore()->password(), LegacyPassword);
        QCOMPARE(w->alarmActions()->mailAccount().password, LegacyPassword);
        w->showProgramConfiguration(true, false);
        QVERIFY(w->configurationWindow()->passwordNotice()->text().endsWith(PasswordStore::iniNotice()));
        w->configurationWindow()->close();
        closeWindow(w);
        QVERIFY2(iniBytes().contains("\r\nP=" + legacyP() + "\r\n"), iniBytes().constData());
    }
    QVERIFY(m_prompts->asked.isEmpty());
}

void KeyringSteps::legacyMigrated()
{
    auto w = start();
    QVERIFY(w->passwordStore()->keyringAvailable());
    QCOMPARE(w->passwordStore()->password(), LegacyPassword);
    QCOMPARE(lookup(w->passwordStore()->key()), LegacyPassword);
    QVERIFY(!iniP());
    // the rest of the file as it was
    QVERIFY(iniBytes().startsWith("[Form1]\r\nmostrarayuda=0\r\nWindowState=0\r\nServer=mail.example.org\r\n"));
    QVERIFY(!w->passwordStore()->passwordInSettingsFile());
    closeWindow(w);
    QVERIFY(!iniP());

    // not twice: a changed entry is what the next start reads
    QVERIFY(storeOutside(QStringLiteral("smtp:") + QFileInfo(folder()).canonicalFilePath(), QStringLiteral("later")));
    w = start();
    QCOMPARE(w->passwordStore()->password(), QStringLiteral("later"));
    closeWindow(w);
    QVERIFY(m_prompts->asked.isEmpty());
}

void KeyringSteps::refusedAsksYes()
{
    auto w = start();
    m_prompts->answers = {QMessageBox::Yes};
    applyPassword(*w, Password);
    QTRY_COMPARE(m_prompts->asked.size(), 1);
    QCOMPARE(m_prompts->asked[0].title, QStringLiteral("Email configuration"));
    QCOMPARE(m_prompts->asked[0].text, PasswordStore::consentQuestion(w->passwordStore()->keyringError()));
    QCOMPARE(m_prompts->asked[0].defaultButton, QMessageBox::No);
    QCOMPARE(unscramblePassword(iniP().value_or(QString())), Password);
    QCOMPARE(w->configurationWindow()->passwordNotice()->text(),
             PasswordStore::unavailableNotice(w->passwordStore()->keyringError()) + QLatin1Char('\n')
                 + PasswordStore::iniNotice());
    w->configurationWindow()->close();
    closeWindow(w);
    QCOMPARE(unscramblePassword(iniP().value_or(QString())), Password);
}

void KeyringSteps::refusedAsksNo()
{
    auto w = start();
    QVERIFY(!w->passwordStore()->keyringAvailable());
    m_prompts->answers = {QMessageBox::No};
    applyPassword(*w, Password);
    QTRY_COMPARE(m_prompts->asked.size(), 1);
    QCOMPARE(m_prompts->asked[0].text, PasswordStore::consentQuestion(w->passwordStore()->keyringError()));
    QVERIFY(!iniP());
    QCOMPARE(w->passwordStore()->password(), Password);
    QCOMPARE(w->alarmActions()->mailAccount().password, Password);
    QVERIFY(w->configurationWindow()->passwordNotice()->text().endsWith(PasswordStore::memoryNotice()));
    w->configurationWindow()->close();
    closeWindow(w);
    QVERIFY(!iniP());
    // kept until the program closed: the next start knows nothing
    w = start();
    QCOMPARE(w->passwordStore()->password(), QString());
    closeWindow(w);
}

void KeyringSteps::consentedMigrated()
{
    QVERIFY(iniP());
    auto w = start();
    QVERIFY(w->passwordStore()->keyringAvailable());
    QCOMPARE(lookup(w->passwordStore()->key()), Password);
    QVERIFY(!iniP());
    closeWindow(w);
    QVERIFY(m_prompts->asked.isEmpty());
}

QTEST_MAIN(KeyringSteps)
#include "keyringsteps.moc"
