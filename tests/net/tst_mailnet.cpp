// Mail to a real SMTP server (aiosmtpd) on the loopback of the test network's
// client namespace: plain, AUTH LOGIN, STARTTLS with a certificate of our own,
// optional STARTTLS with a certificate nobody trusts, TLS from the first byte,
// a refused recipient, no recipient at all, a closed port, an abort.
// No other SMTP server is ever contacted.
#include "engine/alarmactions.h"
#include "engine/mailer.h"
#include "smtpserver.h"
#include "testnetwork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

// Every test server listens on this address, and every message is sent to it.
const QString Loopback = QStringLiteral("127.0.0.1");

// Turns a JSON array of strings into a list in the same order. A value that is not an array gives
// an empty list.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << e.toString();
    return out;
}

// What this process writes to its standard output while it lives (file descriptor 1
// redirected to a temporary file, put back by text() or at the end).
class StdoutCapture
{
public:
    // If the temporary file cannot be opened, m_saved stays -1: nothing is redirected and active()
    // reports false.
    StdoutCapture()
    {
        if (!m_file.open())
            return;
        // Flushing first sends anything already buffered to the real standard output, not into the
        // capture.
        std::fflush(stdout);
        // The original descriptor is kept so it can be put back. If dup fails, descriptor 1 is
        // left alone.
        m_saved = ::dup(STDOUT_FILENO);
        if (m_saved >= 0)
            ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }
    bool active() const { return m_saved >= 0; }
    // Restores standard output before reading, so every byte flushed by restore() is in the file.
    // The read then starts from offset 0.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    // A second call does nothing because m_saved is reset to -1. Flushing before dup2 makes
    // buffered stdio output land in the temporary file and not on the terminal.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    // The destructor runs restore() before this member is destroyed, so descriptor 1 never points
    // at a removed file.
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Waits for the mail threads to end while the event loop delivers their log lines.
bool settleMail(int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    // Events are processed in 20 ms slices so the log lines the mail threads queue reach their
    // LiveLog. When no thread runs any more, one extra pass delivers lines posted just before the
    // end, and deferred deletes are flushed. After ms milliseconds the function gives up and
    // returns false.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (MiHiloMail::runningCount() == 0) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return true;
        }
    }
    return false;
}

} // namespace

// Each test starts its own SmtpServer on a fresh spool directory and reads back what the server
// received as JSON objects and event names.
class TestMailNet : public QObject
{
    Q_OBJECT

private:
    // This directory holds the certificate, the key and every spool directory. It is removed when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_cert, m_key;
    int m_serial = 0;
    // The serial is incremented before use, so the first call gives spool1, the second spool2, and
    // no two servers share a spool.
    QString spool() { return m_dir.filePath(QStringLiteral("spool%1").arg(++m_serial)); }
    // Sends one message with the client directly and returns its outcome.
    SmtpClient::Outcome sendDirect(const SmtpSettings &s)
    {
        // Builds a fixed one-recipient message and sends it synchronously through
        // SmtpClient::send, with no thread and no log. Callers read the Outcome's result and
        // errorText.
        MailMessage m;
        m.fromAddress = QStringLiteral("monitor@example.org");
        m.recipients = mailRecipients(QStringLiteral("noc@example.org"));
        m.subject = QStringLiteral("direct");
        m.body = QStringList{QStringLiteral("hello")};
        return SmtpClient::send(s, m);
    }

private slots:
    void initTestCase();
    void alarmMailArrives();
    void loginIsRequiredAndHappens_data();
    void loginIsRequiredAndHappens();
    void startTlsWithATrustedCertificate_data();
    void startTlsWithATrustedCertificate();
    void untrustedOptionalTls_data();
    void untrustedOptionalTls();
    void noRecipientIsNeverSent_data();
    void noRecipientIsNeverSent();
    void implicitTlsOnPort465();
    void noLoginInClearWhereTlsIsRequired();
    void refusedRecipient();
    void closedPort();
    void testMessageUsesTheDialogPort();
    void abortEndsARetryingThread();
};

void TestMailNet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")), "python3 is missing");
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"), {"-c", "import aiosmtpd"});
    QVERIFY(check.waitForFinished(10000));
    // Without the aiosmtpd module no test server can run, so the whole class is skipped instead of
    // failing.
    if (check.exitCode() != 0)
        QSKIP("python3-aiosmtpd is not installed (tools/setup.sh installs it)");
    // the certificate of the TLS runs, made here and trusted only through the account's setting
    m_cert = m_dir.filePath(QStringLiteral("cert.pem"));
    m_key = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", m_key, "-out", m_cert, "-days", "2",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // On failure, the merged openssl output becomes the failure message.
    QVERIFY2(openssl.waitForFinished(30000) && openssl.exitCode() == 0, openssl.readAll().constData());
}

void TestMailNet::alarmMailArrives()
{
    // With no extra options the server takes mail in clear and asks for no login.
    SmtpServer server(spool());
    QVERIFY2(server.start(freePort(), {}), server.output().constData());

    QTemporaryDir home;
    Project project;
    AnalysisEngine engine(project);
    LiveLog log;
    log.setProgramFolder(home.path());
    engine.setLiveLog(&log);
    // Registering the actions with the engine is what lets raiseCondition below reach the mail
    // account.
    AlarmActions actions(project, engine, log);
    engine.setConditionActions(&actions);
    MailAccount account;
    account.fromName = QStringLiteral("Centinex");
    account.fromAddress = QStringLiteral("monitor@example.org");
    account.server = Loopback;
    account.port = QString::number(server.port());
    actions.setMailAccount(account);

    project.createNode(40, 200);
    const int id = project.createNode(0, 0);
    Tico &n = *project.node(id);
    n.machineName = QStringLiteral("ROUTER1");
    n.addressLabel = padAddress(TestNetwork::Router);
    n.otherData[5] = QStringLiteral("555 12 34");
    // Every alarm cell is first set to -1, then only condition 2 is enabled, with mail as its
    // action.
    for (auto &row : n.alarmMatrix)
        row.fill(-1);
    n.alarmMatrix[2][AlarmEnabled] = 1;
    n.alarmMatrix[2][AlarmMail] = 1;
    // The limit of 10 shows up in the subject and the body as "10 consecutive times".
    n.conditionLimits[2] = 10;
    // The recipients are expected in the order listed here, second before first, so the list is
    // not sorted.
    n.mailList[2] = QStringLiteral("second@example.org,first@example.org");
    engine.raiseCondition(id, 2);
    QVERIFY(settleMail());

    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 1);
    const QJsonObject m = got[0];
    QCOMPARE(m["subject"].toString(), QStringLiteral("-Centinex- ROUTER1 ERROR: Commnucation error 10 consecutive times"));
    QCOMPARE(m["mail_from"].toString(), QStringLiteral("monitor@example.org"));
    QCOMPARE(strings(m["rcpt_tos"]), QStringList({"second@example.org", "first@example.org"}));
    QCOMPARE(strings(m["to"]), QStringList({"\"second@example.org\" <second@example.org>",
                                            "\"first@example.org\" <first@example.org>"}));
    QCOMPARE(m["from"].toString(), QStringLiteral("Centinex <monitor@example.org>"));
    QVERIFY(!m["message_id"].toString().isEmpty());
    QVERIFY(!m["date"].toString().isEmpty());
    QCOMPARE(m["charset"].toString(), QStringLiteral("utf-8"));
    QVERIFY2(strings(m["defects"]).isEmpty(), qPrintable(strings(m["defects"]).join(u',')));
    QVERIFY(!m["authenticated"].toBool());
    // Only the first ten characters are compared, because the body carries the time of the raise,
    // not the time of this call.
    const QString stamp = recordTimeStamp(log.now()).left(10);   // the day; the time is the raise's
    const QString body = m["body"].toString();
    QVERIFY2(body.startsWith(QStringLiteral("ERROR in ROUTER1\r\n\r\nAlert time: ") + stamp), qPrintable(body));
    QVERIFY2(body.endsWith(QStringLiteral(" has generated the following error: \r\nCommnucation error 10 consecutive times"
                                          " (Phone number: 555 12 34). \r\n")),
             qPrintable(body));
    QVERIFY(body.contains(QStringLiteral("The machine ROUTER1, IP: 010.213.000.001 ")));
    // nothing is logged on success
    QVERIFY(!log.plainText().contains(u"Mail"));
}

void TestMailNet::loginIsRequiredAndHappens_data()
{
    QTest::addColumn<bool>("authenticate");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QString>("failure");   // in the log line after "Error: "
    QTest::newRow("AUTH LOGIN") << true << "pa:ss word" << true << "";
    QTest::newRow("wrong password") << true << "nope" << false << "Login denied";
    // The server demands a login here, so a client that never logs in is expected to get a 530
    // reply.
    QTest::newRow("no login") << false << "" << false << "530";
}

void TestMailNet::loginIsRequiredAndHappens()
{
    QFETCH(bool, authenticate);
    QFETCH(QString, password);
    QFETCH(bool, delivered);
    QFETCH(QString, failure);
    SmtpServer server(spool());
    // The password holds a colon and a space, and the first row still has to authenticate with it.
    QVERIFY2(server.start(freePort(), {"--login", "alarm:pa:ss word"}), server.output().constData());
    MailAccount account;
    account.fromAddress = QStringLiteral("monitor@example.org");
    account.server = Loopback;
    account.port = QString::number(server.port());
    account.user = QStringLiteral("alarm");
    account.password = password;
    account.authenticate = authenticate;
    SmtpSettings settings;
    // setupSmtp turns the account into client settings and must accept it before any thread
    // starts.
    QVERIFY(setupSmtp(account, &settings));
    LiveLog log;
    MailMessage message;
    message.fromAddress = account.fromAddress;
    message.recipients = mailRecipients(QStringLiteral("noc@example.org"));
    message.subject = QStringLiteral("login");
    message.body = QStringList{QStringLiteral("x")};
    startMailThread(settings, message, &log);
    QVERIFY(settleMail());
    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), delivered ? 1 : 0);
    if (delivered) {
        QVERIFY(got[0]["authenticated"].toBool());
        QCOMPARE(got[0]["auth"].toString(), QStringLiteral("LOGIN alarm"));
        // A delivered message adds no log entry at all.
        QVERIFY(log.entries().isEmpty());
    } else {
        QCOMPARE(log.entries().size(), 1);
        // A failure is reported as a single log entry whose first run is purple and not bold.
        const LogRun line = log.entries()[0][0];
        QVERIFY2(line.text.startsWith(u"Mail: Error when connecting to the SMTP server: 127.0.0.1. Error: "),
                 qPrintable(line.text));
        QVERIFY2(line.text.contains(failure), qPrintable(line.text));
        QCOMPARE(line.color, LogColor::Purple);
        QVERIFY(!line.bold);
    }
}

void TestMailNet::startTlsWithATrustedCertificate_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("certificate trusted by the setting") << true;
    QTest::newRow("certificate not trusted") << false;
}

void TestMailNet::startTlsWithATrustedCertificate()
{
    QFETCH(bool, trusted);
    SmtpServer server(spool());
    QVERIFY2(server.start(freePort(), {"--starttls", m_cert, m_key, "--login", "alarm:secret"}), server.output().constData());
    SmtpSettings s;
    s.server = Loopback;
    s.port = server.port();
    s.user = QStringLiteral("alarm");
    s.password = QStringLiteral("secret");
    s.authenticate = true;
    // Only the trusted row adds the self-signed certificate as extra trust. Without it the upgrade
    // is rejected, nothing is delivered and the error names the certificate.
    s.caFile = trusted ? m_cert : QString();
    const SmtpClient::Outcome out = sendDirect(s);
    if (trusted) {
        QVERIFY2(out.result == SmtpClient::Result::Sent, qPrintable(out.errorText));
        const QList<QJsonObject> got = server.messages();
        QCOMPARE(got.size(), 1);
        QVERIFY(got[0]["tls"].toBool());
        QCOMPARE(got[0]["auth"].toString(), QStringLiteral("LOGIN alarm"));
    } else {
        QVERIFY(out.result == SmtpClient::Result::SendFailed);
        QVERIFY2(out.errorText.contains(u"certificate", Qt::CaseInsensitive), qPrintable(out.errorText));
        QVERIFY(server.messages().isEmpty());
    }
}

void TestMailNet::untrustedOptionalTls_data()
{
    QTest::addColumn<bool>("authenticate");
    QTest::addColumn<bool>("trusted");     // the certificate given as the account's extra trust
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("encrypted");
    // Without a login, a failed upgrade still lets the mail go in clear, with one warning line.
    // With a login, a failed upgrade stops the send before any password is sent.
    QTest::newRow("no login: the upgrade fails, the mail goes in clear") << false << false << true << false;
    QTest::newRow("no login: a trusted certificate, encrypted") << false << true << true << true;
    QTest::newRow("login: refused, never in clear") << true << false << false << false;
}

// A relay that offers STARTTLS with a self-signed certificate and lets clients
// go on without it, and takes mail with or without a login.
void TestMailNet::untrustedOptionalTls()
{
    QFETCH(bool, authenticate);
    QFETCH(bool, trusted);
    QFETCH(bool, delivered);
    QFETCH(bool, encrypted);
    SmtpServer server(spool());
    // The server offers STARTTLS but does not insist on it, and it accepts mail both with and
    // without a login.
    QVERIFY2(server.start(freePort(), {"--optional-starttls", m_cert, m_key, "--login", "alarm:secret", "--login-optional"}),
             server.output().constData());
    MailAccount account;
    account.fromAddress = QStringLiteral("monitor@example.org");
    account.server = Loopback;
    account.port = QString::number(server.port());
    account.user = QStringLiteral("alarm");
    account.password = QStringLiteral("secret");
    account.authenticate = authenticate;
    account.caFile = trusted ? m_cert : QString();
    SmtpSettings settings;
    QVERIFY(setupSmtp(account, &settings));
    MailMessage message;
    message.fromAddress = account.fromAddress;
    message.recipients = mailRecipients(QStringLiteral("noc@example.org"));
    message.subject = QStringLiteral("relay");
    message.body = QStringList{QStringLiteral("x")};
    LiveLog log;
    startMailThread(settings, message, &log);
    QVERIFY(settleMail());

    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), delivered ? 1 : 0);
    if (delivered) {
        QCOMPARE(got[0]["tls"].toBool(), encrypted);
        QCOMPARE(got[0]["subject"].toString(), QStringLiteral("relay"));
    }
    // All runs of all entries are flattened into one list of texts, so the line count covers every
    // run.
    QStringList lines;
    for (const LogRuns &entry : log.entries())
        for (const LogRun &run : entry)
            lines << run.text;
    if (delivered && encrypted) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'|')));
    } else if (delivered) {
        // one line says that the message went unencrypted, and why
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(u"Mail: The message went to the SMTP server 127.0.0.1 unencrypted: "),
                 qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(u"certificate", Qt::CaseInsensitive), qPrintable(lines[0]));
        QCOMPARE(log.entries()[0][0].color, LogColor::Purple);
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(u"Mail: Error when connecting to the SMTP server: 127.0.0.1. Error: "),
                 qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(u"certificate", Qt::CaseInsensitive), qPrintable(lines[0]));
        // the login was never tried: not in clear, not at all
        QCOMPARE(server.events(), QStringList{"connect"});
    }
    if (!authenticate)
        QVERIFY(server.events().filter(u"auth").isEmpty());
}

void TestMailNet::noRecipientIsNeverSent_data()
{
    QTest::addColumn<QString>("addressList");
    // Every row has an address list that holds no address once blanks and commas are set aside.
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "  ";
    QTest::newRow("one comma") << ",";
    QTest::newRow("commas and blanks") << " , ,";
}

void TestMailNet::noRecipientIsNeverSent()
{
    QFETCH(QString, addressList);
    SmtpServer server(spool());
    QVERIFY2(server.start(freePort(), {}), server.output().constData());
    MailAccount account;
    account.fromAddress = QStringLiteral("monitor@example.org");
    account.server = Loopback;
    account.port = QString::number(server.port());
    SmtpSettings settings;
    QVERIFY(setupSmtp(account, &settings));
    MailMessage message;
    message.fromAddress = account.fromAddress;
    message.recipients = mailRecipients(addressList);
    message.subject = QStringLiteral("nobody");
    message.body = QStringList{QStringLiteral("x")};

    LiveLog log;
    // The thread is created by hand, not through startMailThread, so the test can spy on sent and
    // wait for it while standard output is captured.
    auto *thread = new MiHiloMail(settings, message);
    QObject::connect(thread, &MiHiloMail::logLine, &log,
                     [&log](const QString &text) { log.AppendEntry({{text, LogColor::Purple, false}}); });
    QSignalSpy sent(thread, &MiHiloMail::sent);
    QByteArray printed;
    {
        StdoutCapture capture;
        QVERIFY(capture.active());
        thread->start();
        const bool ended = thread->wait(20000);
        printed = capture.text();
        QVERIFY(ended);
    }
    // Delivers the queued logLine signal before the thread object is deleted.
    QCoreApplication::processEvents();
    delete thread;

    QCOMPARE(sent.size(), 0);
    QCOMPARE(log.entries().size(), 1);
    const QString line = log.entries()[0][0].text;
    QCOMPARE(line, QStringLiteral("Mail: Error when connecting to the SMTP server: 127.0.0.1. Error: the message has no recipient"));
    // With no recipient, the server is never even connected to.
    QVERIFY2(server.events().isEmpty(), qPrintable(server.events().join(u'|')));
    QVERIFY(server.messages().isEmpty());
    // The failure goes only to the log line; nothing is printed to standard output.
    QVERIFY2(printed.isEmpty(), printed.constData());
}

void TestMailNet::implicitTlsOnPort465()
{
    SmtpServer server(spool());
    // This is the one server started on a fixed port, 465, and not on freePort().
    QVERIFY2(server.start(465, {"--implicit-tls", m_cert, m_key}), server.output().constData());
    SmtpSettings s;
    s.server = Loopback;
    s.port = 465;
    // The client trusts the self-signed certificate through caFile, so the handshake that opens
    // the connection succeeds.
    s.caFile = m_cert;
    const SmtpClient::Outcome out = sendDirect(s);
    QVERIFY2(out.result == SmtpClient::Result::Sent, qPrintable(out.errorText));
    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 1);
    QVERIFY(got[0]["tls"].toBool());
}

void TestMailNet::noLoginInClearWhereTlsIsRequired()
{
    // A server away from loopback that offers no TLS is refused before the login;
    // the policy is what a remote server gets (this one is on loopback, as every test server).
    SmtpServer server(spool());
    QVERIFY2(server.start(freePort(), {"--login", "alarm:secret"}), server.output().constData());
    SmtpSettings s;
    s.server = Loopback;
    s.port = server.port();
    s.user = QStringLiteral("alarm");
    s.password = QStringLiteral("secret");
    s.authenticate = true;
    // Requiring TLS from a server that offers none must fail before the login, with this exact
    // error text.
    s.tls = SmtpTls::Required;
    const SmtpClient::Outcome out = sendDirect(s);
    QVERIFY(out.result == SmtpClient::Result::SendFailed);
    QCOMPARE(out.errorText, QStringLiteral("the server offers no TLS (STARTTLS), and the login is never sent in clear"));
    QVERIFY(server.messages().isEmpty());
    // on loopback the same server is used in clear
    s.tls = smtpTlsFor(s.server, true);
    const SmtpClient::Outcome local = sendDirect(s);
    QVERIFY2(local.result == SmtpClient::Result::Sent, qPrintable(local.errorText));
}

void TestMailNet::refusedRecipient()
{
    SmtpServer server(spool());
    // The server refuses one of the two recipients, and the whole message is then expected to be
    // dropped.
    QVERIFY2(server.start(freePort(), {"--refuse", "nobody@example.org"}), server.output().constData());
    SmtpSettings s;
    s.server = Loopback;
    s.port = server.port();
    MailMessage m;
    m.fromAddress = QStringLiteral("monitor@example.org");
    m.recipients = mailRecipients(QStringLiteral("noc@example.org,nobody@example.org"));
    m.subject = QStringLiteral("refused");
    LiveLog log;
    startMailThread(s, m, &log);
    QVERIFY(settleMail());
    QVERIFY(server.messages().isEmpty());
    QCOMPARE(log.entries().size(), 1);
    const QString line = log.entries()[0][0].text;
    QVERIFY2(line.startsWith(u"Mail: Error when connecting to the SMTP server: 127.0.0.1. Error: "), qPrintable(line));
    // The refusal code 550 appears in the log line, and the line keeps the server reply's trailing
    // CRLF.
    QVERIFY2(line.contains(u"550"), qPrintable(line));
    QVERIFY(line.endsWith(u"\r\n"));
}

void TestMailNet::closedPort()
{
    SmtpSettings s;
    s.server = Loopback;
    // freePort() with nothing listening on it makes every connection attempt get refused.
    s.port = freePort();   // nobody listens there
    MailMessage m;
    m.fromAddress = QStringLiteral("monitor@example.org");
    m.recipients = mailRecipients(QStringLiteral("noc@example.org"));
    LiveLog log;
    auto *thread = new MiHiloMail(s, m);
    QObject::connect(thread, &MiHiloMail::logLine, &log,
                     [&log](const QString &text) { log.AppendEntry({{text, LogColor::Purple, false}}); });
    // The retry window is 1500 ms. With a 200 ms pause, 1500 / 200 = 7, so the thread makes at
    // most 8 attempts; it must make more than 2.
    thread->setRetryWindow(1500);
    thread->start();
    QVERIFY(thread->wait(20000));
    QCoreApplication::processEvents();
    QVERIFY2(thread->attempts() > 2, "refused connections are retried every 200 ms");
    QVERIFY(thread->attempts() <= 1500 / MiHiloMail::RetryPauseMs + 1);
    delete thread;
    QCOMPARE(log.entries().size(), 1);
    // The retry failure line is spelled "Mail :" and carries no error detail, unlike the other
    // failure lines.
    QCOMPARE(log.entries()[0][0].text, QStringLiteral("Mail : Error when connecting to the SMTP server: 127.0.0.1"));
}

void TestMailNet::testMessageUsesTheDialogPort()
{
    SmtpServer server(spool());
    QVERIFY2(server.start(freePort(), {"--login", "tester:typed"}), server.output().constData());
    TestMailValues v;
    v.account.fromName = QStringLiteral("Centinex");
    v.account.fromAddress = QStringLiteral("monitor@example.org");
    v.account.server = Loopback;
    // The port is set only in these dialog values; the test checks that the test message uses it
    // as typed.
    v.account.port = QString::number(server.port());   // typed, never applied
    v.account.user = QStringLiteral("tester");
    v.account.password = QStringLiteral("typed");
    v.account.authenticate = true;
    v.toName = QStringLiteral("Admin");
    v.toAddress = QStringLiteral("admin@example.org");
    v.subject = QStringLiteral("Warning message example -Centinex-");
    LiveLog log;
    // Without a network connection, the call returns this error text and sends nothing. With a
    // connection, it returns an empty string and starts a mail thread.
    QCOMPARE(SendTestMail(v, false, &log), QStringLiteral("Error: Not available.Currently Not connected."));
    QVERIFY(SendTestMail(v, true, &log).isEmpty());
    QVERIFY(settleMail());
    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0]["subject"].toString(), v.subject);
    // The To header uses the name from the dialog, unlike the alarm mail, which repeats the
    // address in quotes.
    QCOMPARE(strings(got[0]["to"]), QStringList{"Admin <admin@example.org>"});
    QCOMPARE(got[0]["body"].toString(), QStringLiteral("Example of error warning message in the analysis of network N.\r\n"));
    QVERIFY(got[0]["authenticated"].toBool());
}

void TestMailNet::abortEndsARetryingThread()
{
    SmtpSettings s;
    s.server = Loopback;
    s.port = freePort();
    MailMessage m;
    m.recipients = mailRecipients(QStringLiteral("noc@example.org"));   // without one nothing is tried
    auto *thread = new MiHiloMail(s, m);
    // A ten-minute retry window would keep the thread retrying well beyond the test, so only
    // abortAll can end it in time.
    thread->setRetryWindow(600000);
    QSignalSpy lines(thread, &MiHiloMail::logLine);
    thread->start();
    // The 300 ms wait lets the thread get into its retry loop before it is aborted.
    QTest::qWait(300);
    QVERIFY(thread->isRunning());
    MiHiloMail::abortAll();
    QVERIFY(MiHiloMail::waitForAll(5000));
    QVERIFY(thread->isFinished());
    // An aborted thread ends without logging anything.
    QCOMPARE(lines.size(), 0);
    delete thread;
}

CENTINEX_NET_TEST_MAIN(TestMailNet)
#include "tst_mailnet.moc"
