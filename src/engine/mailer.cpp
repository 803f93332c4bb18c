/*
 * Builds outgoing mail messages (alarm, connection-recovered and test mails) from a project's
 * machines and the mail account, and sends each one on its own MiHiloMail thread. Every thread
 * registers itself in a mutex-guarded static set, so abortAll(), runningCount() and waitForAll()
 * can reach all live threads. abortAll() also sets a file-wide flag that each thread checks
 * between attempts and passes to SmtpClient::send. startMailThread wires a thread's log lines to a
 * LiveLog and has it delete itself when finished. Also handles the scrambled password form of the
 * settings file and the case-insensitive address book file.
 */
#include "engine/mailer.h"

#include "engine/livelog.h"
#include "model/project.h"
#include "model/settingsfile.h"
#include "model/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>

namespace {

QChar randomCharacter(QRandomGenerator &g)
{
    // Each group (upper case, lower case, digit) is chosen with equal chance first, so any single
    // digit is likelier than any single letter.
    switch (g.bounded(3)) {
    case 0: return QChar(u'A' + g.bounded(26));
    case 1: return QChar(u'a' + g.bounded(26));
    default: return QChar(u'0' + g.bounded(10));
    }
}

// The threshold a condition counts to, and condition 4's milliseconds.
int conditionCount(const Tico &n, int k)
{
    // Conditions 0–3 read their own slot; later ones skip slot 4, which holds condition 4's
    // milliseconds. For example, k=4 counts with conditionLimits[5].
    return n.conditionLimits[size_t(k <= 3 ? k : k + 1)];
}

// The optional pieces of a machine's identification in the mails (4 and 6 to 10),
// the parent line (5) between them when wanted.
QString identificationPieces(const Project &project, const Tico &n, bool withParent)
{
    // Only non-empty fields add text. The phone number continues the location's line rather than
    // starting a new one.
    const auto &d = n.otherData;
    QString body;
    if (!d[3].isEmpty())
        body += QStringLiteral("\n\nMachine identification code: ") + d[3] + QStringLiteral(". ");
    // The parent line appears only when asked for and the parent index resolves to a node.
    if (withParent && n.parent != NoNode) {
        if (const Tico *p = project.node(n.parent))
            body += QStringLiteral("\nThis machine is connected to ") + p->machineName + QStringLiteral(", IP: ")
                + p->addressLabel + QStringLiteral(". ");
    }
    if (!d[4].isEmpty())
        body += QStringLiteral("\nPhysical location of the machine: ") + d[4] + QStringLiteral(" ");
    if (!d[5].isEmpty())
        body += QStringLiteral(" (Phone number: ") + d[5] + QStringLiteral("). ");
    if (!d[9].isEmpty())
        body += QStringLiteral("\nTechnical support: ") + d[9] + QStringLiteral(". ");
    if (!d[10].isEmpty())
        body += QStringLiteral("\nResponsible person: ") + d[10] + QStringLiteral(". ");
    if (!d[11].isEmpty())
        body += QStringLiteral("\nResponsible person phone number: ") + d[11] + QStringLiteral(". ");
    return body;
}

MailMessage accountMessage(const MailAccount &account, const QString &addressList)
{
    MailMessage m;
    m.fromName = account.fromName;
    m.fromAddress = account.fromAddress;
    // An empty list gives no recipients.
    m.recipients = mailRecipients(addressList);
    return m;
}

// Function-local statics are built on first use, so the registry exists before any thread
// constructor touches it.
QMutex &registryMutex()
{
    static QMutex m;
    return m;
}
QSet<MiHiloMail *> &registry()
{
    static QSet<MiHiloMail *> s;
    return s;
}
// Nothing in this file resets the flag, so after abortAll() every later mail thread returns at its
// first check.
std::atomic<bool> s_abortAll{false};

} // namespace

QString scramblePassword(const QString &plain)
{
    QRandomGenerator &g = *QRandomGenerator::global();
    QString out;
    for (QChar c : plain) {
        for (int i = 0; i < 5; ++i)
            out += randomCharacter(g);
        out += QChar(char16_t(c.unicode() + 1));
    }
    for (int i = 0; i < 5; ++i)
        out += randomCharacter(g);
    return out;
}

QString unscramblePassword(const QString &stored)
{
    QString out;
    // Takes every sixth character starting at index 5, skipping each run of five random fillers,
    // and lowers its code by one.
    for (qsizetype i = 5; i < stored.size(); i += 6)
        out += QChar(char16_t(stored[i].unicode() - 1));
    return out;
}

std::optional<QString> scrambledSettingsValue(const QString &plain)
{
    const QString scrambled = scramblePassword(plain);
    SettingsFile ini;
    // Writing the value through a settings file and parsing it back tests the exact form the file
    // will hold.
    if (!ini.setValue(QStringLiteral("Form1"), QStringLiteral("P"), scrambled))
        return std::nullopt;
    SettingsFile check;
    check.parse(ini.toBytes());
    // Any difference after the round trip rejects the value, so a caller never stores a password
    // it cannot read back.
    if (unscramblePassword(check.value(QStringLiteral("Form1"), QStringLiteral("P"), QString())) != plain)
        return std::nullopt;
    return scrambled;
}

namespace {

// The client settings of an account whose password is given in clear; false when the port is not a number.
bool smtpSettingsFor(const MailAccount &account, const QString &plainPassword, SmtpSettings *settings)
{
    bool ok = false;
    const int port = account.port.trimmed().toInt(&ok);
    // On failure `settings` is returned untouched, because nothing is assigned before this check.
    if (!ok || port < 0 || port > 65535)
        return false;
    settings->server = account.server.trimmed();
    settings->port = port;
    settings->user = account.user;
    settings->authenticate = account.authenticate;
    settings->password = plainPassword;
    // The TLS mode depends on the server name and on whether authentication is on.
    settings->tls = smtpTlsFor(settings->server, account.authenticate);
    settings->caFile = account.caFile;
    return true;
}

} // namespace

bool setupSmtp(const MailAccount &account, SmtpSettings *settings)
{
    return smtpSettingsFor(account, account.password, settings);
}

QList<MailRecipient> mailRecipients(const QString &addressList)
{
    QList<MailRecipient> out;
    for (const QString &entry : addressList.split(u',')) {
        const QString address = entry.trimmed();
        // Blank pieces are skipped, so "a, ,b" gives two recipients, each using its address as its
        // name.
        if (!address.isEmpty())
            out.append({address, address});
    }
    return out;
}

QString conditionMailText(const Tico &n, int k)
{
    const QString count = QString::number(conditionCount(n, k));
    switch (k) {
    case 0: return QStringLiteral("Without response in ") + count + QStringLiteral(" minutes.");
    case 1: return QStringLiteral("has exceeded the maximum response time ") + count + QStringLiteral(" consecutive times");
    case 2: return QStringLiteral("Commnucation error ") + count + QStringLiteral(" consecutive times");
    case 3: return QStringLiteral("Impossible to find the host in the last ") + count + QStringLiteral(" tries.");
    // Condition 4 shows its milliseconds and its count, which come from different slots.
    case 4:
        return QStringLiteral("Response time ") + QString::number(n.conditionLimits[4])
            + QStringLiteral(" exceeded in the last ") + count + QStringLiteral(" times");
    case 5: return QStringLiteral("Response time  exceeded ") + count + QStringLiteral(" times.");
    case 6: return QStringLiteral("Impossible to find the host ") + count + QStringLiteral(" times.");
    default: return QStringLiteral("Commnucation error ") + count + QStringLiteral(" times.");
    }
}

MailMessage alarmMail(const Project &project, int node, int k, const QString &timeStamp, const MailAccount &account)
{
    MailMessage m = accountMessage(account, QString());
    const Tico *n = project.node(node);
    // With an unknown node, the message has only its sender and no recipients.
    if (!n)
        return m;
    // Each condition has its own recipient list on the node, replacing the account's empty list.
    m.recipients = mailRecipients(n->mailList[size_t(k)]);
    const QString s = conditionMailText(*n, k);
    m.subject = QStringLiteral("-Centinex- ") + n->machineName + QStringLiteral(" ERROR: ") + s;
    const QString body = QStringLiteral("ERROR in ") + n->machineName + QStringLiteral("\n\n")
        + QStringLiteral("Alert time: ") + timeStamp + QStringLiteral("\n")
        + QStringLiteral("The machine ") + n->machineName + QStringLiteral(", IP: ") + n->addressLabel
        + QStringLiteral(" has generated the following error: \n") + s + identificationPieces(project, *n, true);
    // The body is kept as lines split at each newline.
    m.body = body.split(u'\n');
    return m;
}

MailMessage connectionMail(const Project &project, const QString &timeStamp, const MailAccount &account)
{
    MailMessage m = accountMessage(account, project.settings.restoredMailList);
    m.subject = QStringLiteral("-Centinex- Connection recovered!");
    QString body = QStringLiteral("The NETWORK connection has been recovered: ") + timeStamp + QStringLiteral("\n");
    // Without a local node, the body holds only the recovery line.
    if (const Tico *local = project.localNode()) {
        body += QStringLiteral("Machine executing Centinex: ") + local->machineName + QStringLiteral(" DNS: ")
            + local->dnsName + QStringLiteral(" IP:") + local->addressLabel + identificationPieces(project, *local, false);
    }
    m.body = body.split(u'\n');
    return m;
}

MailMessage testMail(const TestMailValues &v)
{
    MailMessage m;
    m.fromName = v.account.fromName;
    m.fromAddress = v.account.fromAddress;
    m.recipients.append({v.toAddress.trimmed(), v.toName});
    m.subject = v.subject;
    m.body = QStringList{QStringLiteral("Example of error warning message in the analysis of network N.")};
    return m;
}

QString testMailRefusal()
{
    return QStringLiteral("Error: Not available.Currently Not connected.");
}

// ---------------------------------------------------------------- the mail thread

MiHiloMail::MiHiloMail(const SmtpSettings &settings, const MailMessage &message, QObject *parent)
    : QThread(parent), m_settings(settings), m_message(message)
{
    // A thread is in the registry from construction until its destructor starts, whether it has
    // started or not.
    QMutexLocker lock(&registryMutex());
    registry().insert(this);
}

MiHiloMail::~MiHiloMail()
{
    {
        // Leaving the registry before waiting keeps abortAll() from reaching a thread that is
        // being destroyed.
        QMutexLocker lock(&registryMutex());
        registry().remove(this);
    }
    // Raising the abort flag makes run() return at its next check, so wait() does not block for
    // the whole retry window.
    m_abort.store(true);
    wait();
}

void MiHiloMail::abortAll()
{
    // The global flag is set before the registry is walked, so a thread starting meanwhile still
    // sees it.
    s_abortAll.store(true);
    QMutexLocker lock(&registryMutex());
    for (MiHiloMail *t : std::as_const(registry()))
        t->abort();
}

int MiHiloMail::runningCount()
{
    QMutexLocker lock(&registryMutex());
    int n = 0;
    for (MiHiloMail *t : std::as_const(registry()))
        if (t->isRunning())
            ++n;
    return n;
}

bool MiHiloMail::waitForAll(int ms)
{
    // Threads free themselves through the GUI thread's event loop, which does not
    // run while we wait here: every thread listed stays alive until we return.
    QList<MiHiloMail *> threads;
    {
        QMutexLocker lock(&registryMutex());
        threads = registry().values();
    }
    // One deadline serves every thread, so the whole wait lasts at most `ms` rather than `ms` per
    // thread.
    QDeadlineTimer deadline(ms);
    bool all = true;
    for (MiHiloMail *t : std::as_const(threads))
        all = t->wait(deadline) && all;
    return all;
}

// Loops over connection attempts until the message is sent, the send fails after connecting, an
// abort is seen, or the retry window runs out. Only ConnectFailed leads to another try.
void MiHiloMail::run()
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QString server = m_settings.server;
    for (;;) {
        if (m_abort.load() || s_abortAll.load())
            return;
        ++m_attempts;
        SmtpSettings settings = m_settings;
        // Each attempt's connect timeout is the time left, bounded between 1 s and the configured
        // timeout. For example, with a 30000 ms window and 29500 ms elapsed, 500 ms left becomes
        // 1000.
        const qint64 left = m_retryWindowMs - elapsed.elapsed();
        settings.connectTimeoutMs = int(qBound(qint64(1000), left, qint64(m_settings.connectTimeoutMs)));
        const SmtpClient::Outcome out = SmtpClient::send(settings, m_message, &m_abort, &s_abortAll);
        switch (out.result) {
        case SmtpClient::Result::Sent:
            // opportunistic TLS that fell back to a plain session says so, once
            if (!out.unencryptedReason.isEmpty())
                emit logLine(QStringLiteral("Mail: The message went to the SMTP server ") + server
                             + QStringLiteral(" unencrypted: the encrypted session (STARTTLS) failed: ")
                             + out.unencryptedReason);
            emit sent();
            return;
        case SmtpClient::Result::Aborted:
            return;
        case SmtpClient::Result::SendFailed:
            emit logLine(QStringLiteral("Mail: Error when connecting to the SMTP server: ") + server
                         + QStringLiteral(". Error: ") + out.errorText);
            return;
        case SmtpClient::Result::ConnectFailed:
            break;
        }
        // Gives up when the pause before another attempt would reach the window's end.
        if (elapsed.elapsed() + RetryPauseMs >= m_retryWindowMs) {
            emit logLine(QStringLiteral("Mail : Error when connecting to the SMTP server: ") + server);
            return;
        }
        // The pause is taken in 20 ms steps so an abort ends it within about one step.
        for (int waited = 0; waited < RetryPauseMs; waited += 20) {
            if (m_abort.load() || s_abortAll.load())
                return;
            msleep(20);
        }
    }
}

MiHiloMail *startMailThread(const SmtpSettings &settings, const MailMessage &message, LiveLog *log)
{
    auto *thread = new MiHiloMail(settings, message);
    // The connection is queued because the signal comes from the mail thread while the lambda runs
    // in the log's thread.
    if (log) {
        // queued to the log's thread; dropped when the log is gone
        QObject::connect(thread, &MiHiloMail::logLine, log, [log](const QString &text) {
            log->AppendEntry({{text + QStringLiteral("\r\n"), LogColor::Purple, false}});
        });
    }
    // deleteLater runs in the event loop of the thread that created the object, freeing it after
    // run() returns.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

QString SendTestMail(const TestMailValues &values, bool networkConnected, LiveLog *log)
{
    if (!networkConnected)
        return testMailRefusal();
    SmtpSettings settings;
    // The password is used as typed in the dialog, not unscrambled.
    if (!smtpSettingsFor(values.account, values.account.password, &settings))
        return QStringLiteral("'") + values.account.port + QStringLiteral("' is not a valid integer value");
    // The returned thread is not kept; it deletes itself when it ends.
    startMailThread(settings, testMail(values), log);
    return QString();
}

// ---------------------------------------------------------------- the address book

QString AddressBook::path(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("data/maill.lde"));
}

QStringList AddressBook::load(const QString &programFolder)
{
    QFile f(path(programFolder));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Splits at LF and strips a trailing CR, so both LF and CRLF files load. Blank lines are
    // skipped.
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString address = decodeLine(line).trimmed();
        if (!address.isEmpty())
            out.append(address);
    }
    return out;
}

bool AddressBook::save(const QString &programFolder, const QStringList &addresses)
{
    QSet<QString> seen;
    QByteArray data;
    for (const QString &a : addresses) {
        // Duplicates are detected by case-folded text, so the first spelling of an address is the
        // one kept.
        const QString address = singleLine(a).trimmed();
        if (address.isEmpty() || seen.contains(address.toCaseFolded()))
            continue;
        seen.insert(address.toCaseFolded());
        data += address.toUtf8() + "\r\n";
    }
    // The folder is created first, because QSaveFile cannot create the data folder itself.
    QDir().mkpath(QFileInfo(path(programFolder)).absolutePath());
    // QSaveFile replaces the old file only on commit, so a failed save leaves the previous book
    // intact.
    QSaveFile f(path(programFolder));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    return f.commit();
}

bool AddressBook::add(const QString &programFolder, const QString &address)
{
    QStringList entries = load(programFolder);
    const QString a = singleLine(address).trimmed();
    // A blank address starts out as known, so it is never appended.
    bool known = a.isEmpty();
    for (const QString &e : std::as_const(entries))
        known = known || e.compare(a, Qt::CaseInsensitive) == 0;
    if (!known)
        entries.append(a);
    // Sorting ignores case, and save() then removes any duplicates already in the file.
    std::sort(entries.begin(), entries.end(),
              [](const QString &x, const QString &y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
    return save(programFolder, entries);
}
