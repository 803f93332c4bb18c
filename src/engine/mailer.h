#pragma once

#include "net/smtpclient.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

class Project;
struct Tico;

// The outgoing mail account that serves every project (kept in Centinex.ini and
// filled in by the shell). The password is plain (the shell keeps it in the system keyring).
struct MailAccount {
    QString fromName;
    QString fromAddress;
    QString server;
    QString port;            // as typed
    QString user;
    QString password;        // as typed
    bool authenticate = false;
    QString caFile;          // certificates to trust besides the system's (PEM file); usually empty
    bool passwordPending = false;   // the password is still being read: mails made meanwhile wait for it
};

// The old stored form of the password, kept only for a settings file that holds
// it: five random letters or digits before each character (its code raised by
// one) and five after the last.
QString scramblePassword(const QString &plain);
QString unscramblePassword(const QString &stored);
// The scrambled form of a password as the settings file will hold it, or nothing
// when the file would not give the password back exactly (the form shifts each
// character's code by one: a character outside the basic plane or U+FFFF breaks).
std::optional<QString> scrambledSettingsValue(const QString &plain);

// The client settings of an account. False (nothing set) when the port is not a number.
bool setupSmtp(const MailAccount &account, SmtpSettings *settings);

// The recipients of a comma-separated address list, in order; each shows its address as its name.
QList<MailRecipient> mailRecipients(const QString &addressList);

// The condition's text in the alarm mail ("Commnucation error 10 consecutive times").
QString conditionMailText(const Tico &node, int condition);

// The alarm mail of condition k of a machine, raised at timeStamp ("dd/mm/yyyy hh:mm.ss AM/PM ").
MailMessage alarmMail(const Project &project, int node, int condition, const QString &timeStamp,
                      const MailAccount &account);
// The notice that the connection came back, for the project's restoredMailList.
MailMessage connectionMail(const Project &project, const QString &timeStamp, const MailAccount &account);

// The values of the configuration dialog's test message (its current fields, applied or not).
struct TestMailValues {
    MailAccount account;     // password as typed here (not scrambled)
    QString toName;
    QString toAddress;
    QString subject;
};
MailMessage testMail(const TestMailValues &values);

// The text of the refusal of the test message while this computer is not connected.
QString testMailRefusal();

// One message on its way: connects, retrying every 200 ms while the server
// cannot be reached, gives up after the retry window (30 s by default), sends,
// and frees itself. Failures become log lines (signal logLine, purple in the log),
// and so does a message that went unencrypted because the offered STARTTLS failed.
// Every mail thread ends soon after abortAll(): the flag is read between
// attempts and by libcurl's progress callback.
class MiHiloMail : public QThread
{
    Q_OBJECT

public:
    MiHiloMail(const SmtpSettings &settings, const MailMessage &message, QObject *parent = nullptr);
    ~MiHiloMail() override;

    // How long connection attempts go on before the thread gives up.
    void setRetryWindow(int ms) { m_retryWindowMs = ms; }
    static constexpr int DefaultRetryWindowMs = 30000;
    static constexpr int RetryPauseMs = 200;

    void abort() { m_abort.store(true); }
    int attempts() const { return m_attempts.load(); }

    // Closing the program: every mail thread stops at its next check.
    static void abortAll();
    // Waits up to `ms` for the running mail threads to end; true when none is left.
    static bool waitForAll(int ms);
    static int runningCount();

signals:
    void logLine(const QString &text);
    // The message was accepted by the server (logged only when it went unencrypted after a failed STARTTLS).
    void sent();

protected:
    void run() override;

private:
    SmtpSettings m_settings;
    MailMessage m_message;
    int m_retryWindowMs = DefaultRetryWindowMs;
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_attempts{0};
};

// Starts a mail thread whose failure lines go to `log` (when it still exists).
class LiveLog;
MiHiloMail *startMailThread(const SmtpSettings &settings, const MailMessage &message, LiveLog *log);

// "Test..." of the configuration dialog: sends the test message with the dialog's
// current values. Returns the text to show instead (not connected, or a port that
// is not a number) and sends nothing then; an empty text when the thread started.
QString SendTestMail(const TestMailValues &values, bool networkConnected, LiveLog *log);

// The address book "data/maill.lde": one address per line, CRLF, no duplicates ignoring case.
namespace AddressBook {
QString path(const QString &programFolder);
QStringList load(const QString &programFolder);
// Writes the entries in the given order, dropping later duplicates (ignoring case) and blank lines.
bool save(const QString &programFolder, const QStringList &addresses);
// Adds an address when it is new (ignoring case), keeps the entries sorted
// alphabetically ignoring case, as the drop-downs are, and rewrites the file.
bool add(const QString &programFolder, const QString &address);
} // namespace AddressBook
