/*
 * Keeps the mail password in the system keyring through QKeychain jobs, keyed per program folder.
 * It falls back to a scrambled "P" value in the settings file only when the user agrees. start
 * either reads the keyring or moves a P already in the file into it, and store writes or deletes
 * the keyring entry. Every request raises m_generation, and finished ignores answers from older
 * generations, so only the latest request sets the state. notice builds the user's text from the
 * pending count, m_answered, m_keyringOk and m_inIni.
 */
#include "shell/passwordstore.h"

#include "dialogs/prompts.h"
#include "engine/mailer.h"
#include "model/settingsfile.h"
#include "shell/programsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <qt6keychain/keychain.h>

namespace {

const char *const MigrationProperty = "centinexMigration";

// canonicalFilePath is empty for a folder that does not exist yet; the cleaned absolute path then
// stands in, so "x/../data" and "data" still give one key.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

} // namespace

// The key joins "smtp:" with the canonical folder, so separate program folders keep separate
// passwords under the same service name.
PasswordStore::PasswordStore(const QString &programFolder, QObject *parent)
    : PasswordKeeper(parent)
    , m_iniPath(QDir(programFolder).filePath(ProgramSettings::fileName()))
    , m_key(QStringLiteral("smtp:") + canonicalFolder(programFolder))
{
}

QString PasswordStore::unavailableNotice(const QString &reason)
{
    return QStringLiteral("The system keyring is not available (") + reason + QStringLiteral(").");
}

QString PasswordStore::consentQuestion(const QString &reason)
{
    return QStringLiteral("Warning: the system keyring is not available (") + reason
         + QStringLiteral("), so the password cannot be stored safely.\nStore it scrambled, not encrypted, in "
                          "Centinex.ini?\n\nNo: it is kept until Centinex closes.");
}

QString PasswordStore::notStorableText()
{
    return QStringLiteral("Warning: the password holds characters that Centinex.ini cannot keep in its scrambled "
                          "form.\nIt is kept until Centinex closes.");
}

// The order matters: while a job runs with no answer yet the text says it is waiting; a working
// keyring wins over any file state; only after a failure does the text tell whether the password
// lives in the file or only in memory.
QString PasswordStore::notice() const
{
    if (m_pending > 0 && !m_answered)
        return waitingNotice();
    // (a P the file could not give up yet changes nothing: the keyring holds the password)
    if (m_keyringOk)
        return keyringNotice();
    if (!m_answered)
        return waitingNotice();
    return unavailableNotice(m_error) + QLatin1Char('\n') + (m_inIni ? iniNotice() : memoryNotice());
}

void PasswordStore::start(const QString &storedP)
{
    // Raising the generation makes any job still in flight stale.
    const int generation = ++m_generation;
    if (!storedP.isEmpty()) {
        // a password the file already holds is known at once, and moves into the keyring
        m_password = unscramblePassword(storedP);
        m_known = true;
        m_inIni = true;
        auto *job = new QKeychain::WritePasswordJob(serviceName());
        job->setKey(m_key);
        job->setTextData(m_password);
        job->setProperty(MigrationProperty, true);
        startJob(job, generation);
        // The password is already known from the file, so readers get it before the keyring
        // answers.
        emit passwordRead();
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(serviceName());
    job->setKey(m_key);
    startJob(job, generation);
}

void PasswordStore::store(const QString &password)
{
    const int generation = ++m_generation;
    m_password = password;
    m_known = true;
    // An empty password deletes the keyring entry rather than writing empty text.
    if (password.isEmpty()) {
        auto *job = new QKeychain::DeletePasswordJob(serviceName());
        job->setKey(m_key);
        startJob(job, generation);
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(serviceName());
    job->setKey(m_key);
    job->setTextData(password);
    startJob(job, generation);
}

void PasswordStore::startJob(QKeychain::Job *job, int generation)
{
    // never a file of its own beside the keyring: no insecure fallback. The job has
    // no parent: the keyring's answer comes back to it even after the store is gone
    // (it frees itself then), and only reaches the store while the store exists.
    job->setAutoDelete(true);
    // m_pending counts jobs in flight; finished lowers it for stale jobs too, so notice leaves its
    // waiting state.
    ++m_pending;
    connect(job, &QKeychain::Job::finished, this, [this, generation](QKeychain::Job *j) { finished(j, generation); });
    job->start();
    emit noticeChanged();
}

void PasswordStore::finished(QKeychain::Job *job, int generation)
{
    --m_pending;
    const QKeychain::Error error = job->error();
    const QString reason = job->errorString();
    // A stale answer still signals, so listeners see the lowered pending count.
    if (generation != m_generation) {
        // a newer password was given meanwhile: its own job decides
        emit noticeChanged();
        emit jobFinished();
        return;
    }
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job)) {
        // A missing entry is a working keyring holding no password, not a failure.
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
            m_password = error == QKeychain::NoError ? read->textData() : QString();
            keyringAnswered();
        } else {
            keyringFailed(reason);
            emit readFailed(reason);
        }
        m_known = true;
        emit passwordRead();
    } else if (qobject_cast<QKeychain::WritePasswordJob *>(job)) {
        if (error == QKeychain::NoError) {
            keyringAnswered();
            // Once the keyring holds the password, the scrambled copy in the file is dropped.
            removeP();
        } else {
            keyringFailed(reason);
            // a P found at start stays where it is (removing it would lose it); a new
            // password needs the user's word before it goes into the file
            if (!job->property(MigrationProperty).toBool())
                QTimer::singleShot(0, this, [this, generation, reason] {
                    // The question waits for the event loop and checks the generation again, so a
                    // store() made in between cancels it.
                    if (generation == m_generation)
                        askToKeepInFile(reason);
                });
        }
    } else {
        // the password was emptied: nothing is kept anywhere
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
            keyringAnswered();
        else
            keyringFailed(reason);
        // Whatever the keyring said, an emptied password leaves no P in the file.
        removeP();
    }
    emit noticeChanged();
    emit jobFinished();
}

void PasswordStore::keyringAnswered()
{
    m_answered = true;
    m_keyringOk = true;
    m_error.clear();
}

void PasswordStore::keyringFailed(const QString &reason)
{
    m_answered = true;
    m_keyringOk = false;
    m_error = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

void PasswordStore::askToKeepInFile(const QString &reason)
{
    const auto answer = Prompts::instance().ask(m_promptParent, QMessageBox::Warning,
                                                QStringLiteral("Email configuration"), consentQuestion(reason),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        const std::optional<QString> scrambled = scrambledSettingsValue(m_password);
        // A password that cannot be scrambled, or a file that cannot be written, leaves no old P
        // behind, and the user is told it stays in memory.
        if (!scrambled || !writeP(*scrambled)) {
            removeP();
            Prompts::instance().message(m_promptParent, notStorableText(), QStringLiteral("Email configuration"));
        }
    } else {
        removeP();
    }
    emit noticeChanged();
}

bool PasswordStore::writeP(const QString &scrambled)
{
    SettingsFile ini;
    // If the file cannot be loaded, m_inIni keeps its old value.
    if (!ini.load(m_iniPath))
        return false;
    if (!ini.setValue(QStringLiteral("Form1"), QStringLiteral("P"), scrambled) || !ini.save(m_iniPath))
        return false;
    m_inIni = true;
    return true;
}

void PasswordStore::removeP()
{
    SettingsFile ini;
    if (ini.load(m_iniPath) && ini.contains(QStringLiteral("Form1"), QStringLiteral("P"))) {
        ini.remove(QStringLiteral("Form1"), QStringLiteral("P"));
        // If the save fails, m_inIni keeps its old value; a missing file or a missing P counts as
        // already removed.
        if (!ini.save(m_iniPath))
            return;
    }
    m_inIni = false;
}
