#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// One recipient of a message: its address and the name shown for it.
struct MailRecipient {
    QString address;
    QString name;
};

// A plain-text message: sender, recipients in order, subject and body lines.
struct MailMessage {
    QString fromName;
    QString fromAddress;
    QList<MailRecipient> recipients;
    QString subject;
    QStringList body;
};

// Whether the connection must be encrypted before anything else is said.
enum class SmtpTls {
    Opportunistic,   // STARTTLS when the server offers it; when the upgrade or its certificate
                     // check fails, the message goes over a new plain session (never with a login)
    Try,             // STARTTLS when the server offers it, plain otherwise; a failed upgrade fails the send
    Required,        // STARTTLS or nothing: the login never travels in clear
};

// Where and how a message goes. Port 465 is SMTP over TLS from the first byte.
struct SmtpSettings {
    QString server;
    int port = 25;
    QString user;
    QString password;                // as typed (not the stored form)
    bool authenticate = false;       // AUTH LOGIN with user and password
    SmtpTls tls = SmtpTls::Try;
    QString caFile;                  // extra certificates to trust (PEM); empty: the system's
    int connectTimeoutMs = 10000;
    int transferTimeoutMs = 60000;
};

// The TLS a server needs: without a login, opportunistic; with a login, TLS is
// required unless the server is on this computer's loopback ("localhost",
// 127.0.0.0/8, ::1), where it is used when offered and must then verify.
SmtpTls smtpTlsFor(const QString &server, bool authenticate);
bool isLoopbackServer(const QString &server);

// The message as sent: headers (From, To, Subject, Date, Message-ID, MIME) and
// the body lines, CRLF line ends. A subject or name that is not ASCII is
// RFC 2047 encoded; a body that is not ASCII (or has very long lines) is
// quoted-printable UTF-8. Line breaks inside header values are replaced by blanks.
QByteArray composeMessage(const MailMessage &message, const QDateTime &date, const QByteArray &messageId);
// "<random.time@domain of the sender>"
QByteArray newMessageId(const QString &fromAddress);
// An address fit for the SMTP envelope: control characters, blanks and angle brackets removed.
QString envelopeAddress(const QString &address);

// One delivery attempt with libcurl. Thread-safe: each call has its own handle.
class SmtpClient
{
public:
    enum class Result {
        Sent,
        ConnectFailed,   // the server could not be reached (resolve, refuse, time-out before connecting)
        SendFailed,      // reached, but the conversation failed (refused login or recipient, TLS, ...)
        Aborted,         // the abort flag was raised
    };
    struct Outcome {
        Result result = Result::SendFailed;
        QString errorText;   // libcurl's text and the server's reply, or our reason
        // Sent over a plain session because the offered STARTTLS failed (opportunistic
        // TLS only): why the encrypted session failed. Empty otherwise.
        QString unencryptedReason;
    };

    // Sends the message. `abort` (may be null) is checked while libcurl works.
    // A message without a recipient address is never handed to the server
    // (SendFailed, the server not contacted). Server replies are never printed.
    static Outcome send(const SmtpSettings &settings, const MailMessage &message,
                        const std::atomic<bool> *abort = nullptr, const std::atomic<bool> *abortAll = nullptr);
};
