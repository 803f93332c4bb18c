// The alarm and connection mails as composed, the message as sent, the account's
// client settings, the stored password form and the address book.
#include "engine/mailer.h"
#include "model/project.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {

// The alert time handed to the mail builders as text. Its trailing space is kept verbatim, so the
// expected "Alert time:" body lines end in a space too.
const QString Stamp = QStringLiteral("17/05/2008 03:04.05 PM ");

// A project plus a sending account, shared by the alarm and connection tests. The first node
// created is the one read back as node(0): connectionMail takes the local machine's names and
// address label from it.
struct Net {
    Project project;
    MailAccount account;
    Net()
    {
        project.createNode(40, 200);
        Tico &local = *project.node(0);
        local.machineName = QStringLiteral("ADMIN-PC");
        local.dnsName = QStringLiteral("admin.example");
        local.addressLabel = QStringLiteral("010.213.000.002");
        account.fromName = QStringLiteral("Centinex monitor");
        account.fromAddress = QStringLiteral("monitor@example.org");
        account.server = QStringLiteral("127.0.0.1");
        account.port = QStringLiteral("2525");
    }
    // Creates one more node and returns its id. The name and address label set here are the values
    // the alarm subject and body print for that machine.
    int add(const QString &name, const QString &address)
    {
        const int id = project.createNode(0, 0);
        project.node(id)->machineName = name;
        project.node(id)->addressLabel = address;
        return id;
    }
};

// The body of a message as one text, lines joined with "\n" as they were split.
QString bodyText(const MailMessage &m)
{
    // Joining the body lines makes a whole-tail comparison possible across line breaks. An empty
    // QString() entry becomes an empty line, so two body lines around it read as "\n\n".
    return m.body.join(u'\n');
}

// The decoded text of a quoted-printable body.
QByteArray decodeQuotedPrintable(QByteArray qp)
{
    // Soft line breaks are removed first. Otherwise an escape that was folded across lines would
    // not be rejoined before decoding.
    qp.replace("=\r\n", "");
    QByteArray out;
    for (int i = 0; i < qp.size(); ++i) {
        // An '=' in either of the last two positions has no room for two hex digits after it, so
        // it is copied unchanged.
        if (qp[i] == '=' && i + 2 < qp.size()) {
            // The two characters after '=' are read as a hex byte; for example "=C3" appends byte
            // 0xC3. The index then skips those two digits.
            out += char(qp.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += qp[i];
        }
    }
    return out;
}

} // namespace

// Data-driven Qt tests for the alarm and connection mail builders, recipient parsing, SMTP client
// settings, the stored password form, message composition and the address book file.
class TestMailMessage : public QObject
{
    Q_OBJECT

private slots:
    void conditionText_data();
    void conditionText();
    void alarmMailOfRouter();
    void alarmBodyPieces_data();
    void alarmBodyPieces();
    void connectionMail();
    void recipients_data();
    void recipients();
    void testMessage();
    void clientSettings_data();
    void clientSettings();
    void storedPassword();
    void composedMessage();
    void composedMessageEncodesWhatIsNotAscii();
    void headerValuesStayOnOneLine();
    void addressBook();
};

// Each condition index selects one sentence. Each sentence is filled from conditionLimits as set
// in conditionText.
void TestMailMessage::conditionText_data()
{
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("text");
    // limits: 5 minutes, 11, 12, 13 runs, 2000 ms over 14 answers, 15, 16, 17 totals
    QTest::newRow("0") << 0 << "Without response in 5 minutes.";
    QTest::newRow("1") << 1 << "has exceeded the maximum response time 11 consecutive times";
    QTest::newRow("2") << 2 << "Commnucation error 12 consecutive times";
    QTest::newRow("3") << 3 << "Impossible to find the host in the last 13 tries.";
    // Condition 4 is the only one that prints two limits, the time and the count. Every later
    // condition therefore reads its limit one slot further on: condition 5 prints 15, the seventh
    // entry.
    QTest::newRow("4") << 4 << "Response time 2000 exceeded in the last 14 times";
    QTest::newRow("5") << 5 << "Response time  exceeded 15 times.";
    QTest::newRow("6") << 6 << "Impossible to find the host 16 times.";
    QTest::newRow("7") << 7 << "Commnucation error 17 times.";
}

void TestMailMessage::conditionText()
{
    QFETCH(int, condition);
    QFETCH(QString, text);
    Tico n;
    // Nine limits cover eight conditions, because condition 4 takes entries 4 and 5.
    n.conditionLimits = {5, 11, 12, 13, 2000, 14, 15, 16, 17};
    QCOMPARE(conditionMailText(n, condition), text);
}

void TestMailMessage::alarmMailOfRouter()
{
    Net net;
    const int id = net.add(QStringLiteral("ROUTER1"), QStringLiteral("010.213.000.001"));
    Tico &n = *net.project.node(id);
    // Overriding slot 2 makes condition 2's text read "10 consecutive times" in both the subject
    // and the body.
    n.conditionLimits[2] = 10;
    // mailList is indexed by condition. The comma-separated text becomes the recipients in order,
    // each named by its own address.
    n.mailList[2] = QStringLiteral("first@example.org,second@example.org");
    // The subject is the fixed prefix, the machine name, "ERROR:" and the condition sentence. The
    // sender's name and address are copied from the account.
    const MailMessage m = alarmMail(net.project, id, 2, Stamp, net.account);
    QCOMPARE(m.subject, QStringLiteral("-Centinex- ROUTER1 ERROR: Commnucation error 10 consecutive times"));
    QCOMPARE(m.fromName, net.account.fromName);
    QCOMPARE(m.fromAddress, net.account.fromAddress);
    QCOMPARE(m.recipients.size(), 2);
    QCOMPARE(m.recipients[0].address, QStringLiteral("first@example.org"));
    QCOMPARE(m.recipients[0].name, QStringLiteral("first@example.org"));
    QCOMPARE(m.recipients[1].address, QStringLiteral("second@example.org"));
    // no parent and no other data: the body ends right after the condition text
    QCOMPARE(m.body, QStringList({QStringLiteral("ERROR in ROUTER1"), QString(),
                                  QStringLiteral("Alert time: 17/05/2008 03:04.05 PM "),
                                  QStringLiteral("The machine ROUTER1, IP: 010.213.000.001 has generated the following error: "),
                                  QStringLiteral("Commnucation error 10 consecutive times")}));
}

void TestMailMessage::alarmBodyPieces_data()
{
    // Each entry is "index=value" and is written into the node's otherData slot of that index.
    QTest::addColumn<QStringList>("otherData");   // index=value pairs
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<QString>("tail");            // what follows the condition text

    // Without a location, the phone text is appended straight after the condition sentence on the
    // same line. With a location, it follows the location on the location's line.
    QTest::newRow("phone without location") << QStringList{"5=555 12 34"} << false << " (Phone number: 555 12 34). ";
    QTest::newRow("location and phone") << QStringList{"4=Room 2", "5=555"} << false
                                        << "\nPhysical location of the machine: Room 2  (Phone number: 555). ";
    QTest::newRow("parent only") << QStringList{} << true << "\nThis machine is connected to SWITCH-A, IP: 010.213.000.011. ";
    // The pieces always come in this order: identification (slot 3, after an empty line), parent,
    // location with phone (4, 5), support (9), responsible person (10) and that person's phone
    // (11).
    QTest::newRow("every piece") << QStringList{"3=ID-7", "4=Rack", "5=12", "9=Helpdesk", "10=Ana", "11=99"} << true
                                 << "\n\nMachine identification code: ID-7. "
                                    "\nThis machine is connected to SWITCH-A, IP: 010.213.000.011. "
                                    "\nPhysical location of the machine: Rack "
                                    " (Phone number: 12). "
                                    "\nTechnical support: Helpdesk. "
                                    "\nResponsible person: Ana. "
                                    "\nResponsible person phone number: 99. ";
    // Slots 0, 1, 2, 6, 7 and 8 never reach the mail, so the tail stays empty.
    QTest::newRow("data not mailed") << QStringList{"0=Trademark", "1=Model", "2=Serial", "6=Alt", "7=Date", "8=Date"}
                                     << false << "";
}

void TestMailMessage::alarmBodyPieces()
{
    QFETCH(QStringList, otherData);
    QFETCH(bool, withParent);
    QFETCH(QString, tail);
    Net net;
    // The parent is created in every row so node ids stay the same. It is attached only when the
    // row asks for it.
    const int parent = net.add(QStringLiteral("SWITCH-A"), QStringLiteral("010.213.000.011"));
    const int id = net.add(QStringLiteral("PC-7"), QStringLiteral("010.213.000.020"));
    if (withParent)
        net.project.attachChild(parent, id);
    for (const QString &pair : otherData)
        net.project.node(id)->otherData[size_t(pair.section(u'=', 0, 0).toInt())] = pair.section(u'=', 1);
    // Condition 0 relies on the node's untouched first limit, which produces the same five-minute
    // sentence as in conditionText.
    const QString body = bodyText(alarmMail(net.project, id, 0, Stamp, net.account));
    const QString s = QStringLiteral("Without response in 5 minutes.");
    QVERIFY2(body.contains(s), qPrintable(body));
    // The whole remainder after the sentence is compared. An empty expected tail therefore proves
    // nothing at all is appended.
    QCOMPARE(body.mid(body.indexOf(s) + s.size()), tail);
}

void TestMailMessage::connectionMail()
{
    Net net;
    // The connection mail goes to the project-wide restored list, not to any node's mailList.
    net.project.settings.restoredMailList = QStringLiteral("noc@example.org");
    Tico &local = *net.project.node(0);
    local.otherData[3] = QStringLiteral("SRV-1");
    local.otherData[10] = QStringLiteral("Luis");
    // the local machine's parent is never mailed
    const int up = net.add(QStringLiteral("ROUTER"), QStringLiteral("010.213.000.001"));
    // Making node 0 a child would add a parent line if the builder printed one for the local
    // machine. The expected body has none.
    net.project.attachChild(up, 0);
    // The global qualifier calls the free builder instead of this slot of the same name.
    const MailMessage m = ::connectionMail(net.project, Stamp, net.account);
    QCOMPARE(m.subject, QStringLiteral("-Centinex- Connection recovered!"));
    QCOMPARE(m.recipients.size(), 1);
    QCOMPARE(m.recipients[0].address, QStringLiteral("noc@example.org"));
    // The first line carries the stamp. The second gives the local node's machine name, DNS name
    // and address label. The otherData pieces then follow in the same form as in alarm mails.
    QCOMPARE(bodyText(m), QStringLiteral("The NETWORK connection has been recovered: 17/05/2008 03:04.05 PM \n"
                                         "Machine executing Centinex: ADMIN-PC DNS: admin.example IP:010.213.000.002"
                                         "\n\nMachine identification code: SRV-1. "
                                         "\nResponsible person: Luis. "));
}

void TestMailMessage::recipients_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("addresses");
    // Order is kept as written, with no sorting.
    QTest::newRow("two in order") << "b@x.org,a@x.org" << QStringList{"b@x.org", "a@x.org"};
    QTest::newRow("blanks around") << " a@x.org , b@x.org " << QStringList{"a@x.org", "b@x.org"};
    QTest::newRow("empty") << "" << QStringList{};
    // Empty entries, including a trailing one, are dropped instead of producing blank recipients.
    QTest::newRow("empty entries") << "a@x.org,,b@x.org," << QStringList{"a@x.org", "b@x.org"};
}

void TestMailMessage::recipients()
{
    QFETCH(QString, list);
    QFETCH(QStringList, addresses);
    QStringList got;
    for (const MailRecipient &r : mailRecipients(list)) {
        // Every parsed recipient uses its address as its display name.
        QCOMPARE(r.name, r.address);
        got << r.address;
    }
    QCOMPARE(got, addresses);
}

void TestMailMessage::testMessage()
{
    TestMailValues v;
    v.account.fromName = QStringLiteral("Me");
    v.account.fromAddress = QStringLiteral("me@x.org");
    v.toName = QStringLiteral("You");
    v.toAddress = QStringLiteral("you@x.org");
    v.subject = QStringLiteral("Warning message example -Centinex-");
    // The test mail has exactly one recipient, taken from toName and toAddress, and a single fixed
    // body line.
    const MailMessage m = testMail(v);
    QCOMPARE(m.recipients.size(), 1);
    QCOMPARE(m.recipients[0].name, QStringLiteral("You"));
    QCOMPARE(m.recipients[0].address, QStringLiteral("you@x.org"));
    QCOMPARE(m.subject, v.subject);
    QCOMPARE(m.body, QStringList{QStringLiteral("Example of error warning message in the analysis of network N.")});
    // The refusal text is fixed and independent of any values.
    QCOMPARE(testMailRefusal(), QStringLiteral("Error: Not available.Currently Not connected."));
}

void TestMailMessage::clientSettings_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("authenticate");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("portNumber");
    // "opportunistic": STARTTLS when offered, a plain session when it fails; "try": STARTTLS
    // when offered, and then it must succeed; "required": STARTTLS or nothing
    QTest::addColumn<QString>("tls");
    QTest::newRow("plain") << "mail.example.org" << "25" << false << true << 25 << "opportunistic";
    QTest::newRow("no login on loopback") << "127.0.0.1" << "2525" << false << true << 2525 << "opportunistic";
    QTest::newRow("login needs TLS") << "mail.example.org" << "587" << true << true << 587 << "required";
    QTest::newRow("login on loopback") << "127.0.0.1" << "2525" << true << true << 2525 << "try";
    QTest::newRow("login on localhost") << "localhost" << "2525" << true << true << 2525 << "try";
    QTest::newRow("login on 127.x") << "127.4.5.6" << "2525" << true << true << 2525 << "try";
    QTest::newRow("login on own address") << "10.213.0.2" << "2525" << true << true << 2525 << "required";
    // A port that is not entirely decimal, is blank, or exceeds 65535 makes the account unusable.
    // The expected port of 0 is then never checked.
    QTest::newRow("port not a number") << "mail.example.org" << "25a" << false << false << 0 << "";
    QTest::newRow("port blank") << "mail.example.org" << "" << false << false << 0 << "";
    QTest::newRow("port out of range") << "mail.example.org" << "70000" << false << false << 0 << "";
}

void TestMailMessage::clientSettings()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(bool, authenticate);
    QFETCH(bool, usable);
    QFETCH(int, portNumber);
    QFETCH(QString, tls);
    MailAccount a;
    a.server = server;
    a.port = port;
    a.user = QStringLiteral("user");
    // the account's password is plain: the client takes it as it is
    a.password = QStringLiteral("s3cret");
    a.authenticate = authenticate;
    SmtpSettings s;
    // setupSmtp reports whether the account can be used and fills s only in that case.
    QCOMPARE(setupSmtp(a, &s), usable);
    if (!usable) {
        // On refusal the output settings are left empty rather than half filled.
        QVERIFY(s.server.isEmpty());
        return;
    }
    QCOMPARE(s.server, server);
    QCOMPARE(s.port, portNumber);
    QCOMPARE(s.user, QStringLiteral("user"));
    QCOMPARE(s.password, QStringLiteral("s3cret"));
    QCOMPARE(s.authenticate, authenticate);
    // Maps the enum back to the row's text so one string column can express all three modes.
    const char *mode = s.tls == SmtpTls::Opportunistic ? "opportunistic" : s.tls == SmtpTls::Try ? "try" : "required";
    QCOMPARE(QString::fromLatin1(mode), tls);
}

void TestMailMessage::storedPassword()
{
    // The stored form is five filler characters, then for each password character that character
    // raised by one followed by five more fillers. Two characters give 5 + 2 × 6 = 17.
    const QString stored = scramblePassword(QStringLiteral("ab"));
    QCOMPARE(stored.size(), 17);
    QCOMPARE(stored[5], QChar(u'b'));
    QCOMPARE(stored[11], QChar(u'c'));
    static const QRegularExpression filler(QStringLiteral("^[A-Za-z0-9]{5}b[A-Za-z0-9]{5}c[A-Za-z0-9]{5}$"));
    // Fillers are ASCII letters and digits only, so the stored form can never contain punctuation
    // or separators.
    QVERIFY(filler.match(stored).hasMatch());
    QCOMPARE(unscramblePassword(stored), QStringLiteral("ab"));
    // An empty password still yields the five leading fillers.
    QCOMPARE(scramblePassword(QString()).size(), 5);
    // Five characters hold no password character, so unscrambling returns empty.
    QCOMPARE(unscramblePassword(QStringLiteral("Xy7Qa")), QString());
    // a stored form written by hand: characters 6 and 12, each lowered by one
    QCOMPARE(unscramblePassword(QStringLiteral("AAAAAqBBBBBfCCCCC")), QStringLiteral("pe"));
}

void TestMailMessage::composedMessage()
{
    MailMessage m;
    m.fromName = QStringLiteral("Centinex");
    m.fromAddress = QStringLiteral("monitor@example.org");
    m.recipients = mailRecipients(QStringLiteral("b@x.org,a@x.org"));
    m.subject = QStringLiteral("-Centinex- ROUTER1 ERROR: Commnucation error 10 consecutive times");
    m.body = QStringList{QStringLiteral("ERROR in ROUTER1"), QString(), QStringLiteral(".starts with a dot")};
    // QTimeZone(7200) is an offset in seconds, which shows up as +0200 in the Date header.
    const QDateTime date(QDate(2008, 5, 17), QTime(15, 4, 5), QTimeZone(7200));
    // The Message-ID is passed in so the header can be compared exactly. newMessageId is checked
    // separately below.
    const QByteArray text = composeMessage(m, date, "<id.1@example.org>");
    // Head and body are split at the first empty line, the CRLF CRLF pair.
    const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
    const QByteArray body = text.mid(text.indexOf("\r\n\r\n") + 4);
    QVERIFY2(head.contains("From: \"Centinex\" <monitor@example.org>\r\n"), head.constData());
    // Recipients stay in list order. Each one after the first goes on a folded continuation line
    // starting with a space.
    QVERIFY(head.contains("To: \"b@x.org\" <b@x.org>,\r\n \"a@x.org\" <a@x.org>\r\n"));
    QVERIFY(head.contains("Subject: -Centinex- ROUTER1 ERROR: Commnucation error 10 consecutive times\r\n"));
    QVERIFY(head.contains("Date: Sat, 17 May 2008 15:04:05 +0200\r\n"));
    QVERIFY(head.contains("Message-ID: <id.1@example.org>\r\n"));
    QVERIFY(head.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    // Plain ASCII in every field keeps the body unencoded.
    QVERIFY(head.contains("Content-Transfer-Encoding: 7bit"));
    // Each body line, the empty one included, ends in CRLF. The line starting with a dot is left
    // unchanged by composeMessage.
    QCOMPARE(body, QByteArray("ERROR in ROUTER1\r\n\r\n.starts with a dot\r\n"));
    QVERIFY(!text.contains("\n\n"));   // every line ends in CRLF
    // The id takes its domain from the sender address and adds two lowercase alphanumeric parts.
    const QByteArray id = newMessageId(QStringLiteral("monitor@example.org"));
    QVERIFY2(QRegularExpression(QStringLiteral("^<[0-9a-z]+\\.[0-9a-z]+@example\\.org>$")).match(QString::fromLatin1(id)).hasMatch(),
             id.constData());
    // Two calls in a row must not repeat an id.
    QVERIFY(newMessageId(QStringLiteral("monitor@example.org")) != id);
}

void TestMailMessage::composedMessageEncodesWhatIsNotAscii()
{
    MailMessage m;
    m.fromName = QStringLiteral("Señal");
    m.fromAddress = QStringLiteral("s@x.org");
    m.subject = QStringLiteral("-Centinex- CÁMARA-ÑANDÚ ERROR: ") + QString(40, QChar(u'é'));
    m.body = QStringList{QStringLiteral("Cámara = sala ") + QString(100, QChar(u'x'))};
    const QByteArray text = composeMessage(m, QDateTime::currentDateTime(), "<a@b>");
    const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
    // A display name with non-ASCII characters is sent as one UTF-8 base64 encoded word, while the
    // address stays bare.
    QVERIFY(head.contains("From: =?UTF-8?B?" + QStringLiteral("Señal").toUtf8().toBase64() + "?= <s@x.org>"));
    // the subject: encoded words of at most 75 characters that decode to the subject
    const qsizetype at = head.indexOf("Subject: ") + 9;
    // This slice assumes the Date header comes directly after Subject.
    const QByteArray folded = head.mid(at, head.indexOf("\r\nDate:") - at);
    QString decoded;
    // Splitting on '\n' and trimming removes both the CR and the leading folding space of each
    // continuation line.
    for (const QByteArray &word : folded.split('\n')) {
        const QByteArray w = word.trimmed();
        QVERIFY2(w.startsWith("=?UTF-8?B?") && w.endsWith("?=") && w.size() <= 75, w.constData());
        // mid(10, size - 12) strips the 10-character "=?UTF-8?B?" opener and the 2-character "?=".
        // Joining the decoded pieces matches the subject only if no UTF-8 character is split
        // between words.
        decoded += QString::fromUtf8(QByteArray::fromBase64(w.mid(10, w.size() - 12)));
    }
    QCOMPARE(decoded, m.subject);
    QVERIFY(head.contains("Content-Transfer-Encoding: quoted-printable"));
    const QByteArray body = text.mid(text.indexOf("\r\n\r\n") + 4);
    // A quoted-printable line may be 76 characters. The CR left by splitting on '\n' accounts for
    // the 77th.
    for (const QByteArray &line : body.split('\n'))
        QVERIFY(line.size() <= 77);
    // The literal '=' in the body must be escaped on the way out for this round trip to match. The
    // decoded body ends in CRLF.
    QCOMPARE(QString::fromUtf8(decodeQuotedPrintable(body)), m.body[0] + QStringLiteral("\r\n"));
}

void TestMailMessage::headerValuesStayOnOneLine()
{
    MailMessage m;
    // Display names, recipient addresses and the subject all carry CRLF followed by text that
    // would look like a new header or SMTP command.
    m.fromName = QStringLiteral("A\r\nBcc: x@evil.example");
    m.fromAddress = QStringLiteral("a@x.org");
    m.recipients = {{QStringLiteral("b@x.org>\r\nRCPT TO:<c@x.org"), QStringLiteral("b")}};
    m.subject = QStringLiteral("Name\r\nBcc: y@evil.example");
    const QByteArray text = composeMessage(m, QDateTime::currentDateTime(), "<a@b>");
    const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
    // No header line may begin with the injected names, so composeMessage must keep each value on
    // one line.
    for (const QByteArray &line : head.split('\n'))
        QVERIFY2(!line.startsWith("Bcc") && !line.startsWith("RCPT"), line.constData());
    // envelopeAddress drops CR, LF, spaces and angle brackets and joins what remains, so no second
    // command can survive into the envelope.
    QCOMPARE(envelopeAddress(m.recipients[0].address), QStringLiteral("b@x.orgRCPTTO:c@x.org"));
    // Surrounding spaces and the enclosing brackets go, leaving the bare address.
    QCOMPARE(envelopeAddress(QStringLiteral(" <a@x.org> ")), QStringLiteral("a@x.org"));
}

void TestMailMessage::addressBook()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A missing file loads as an empty list, not a failure.
    QVERIFY(AddressBook::load(dir.path()).isEmpty());   // no file: an empty drop-down
    // Saving keeps the given order and the first spelling of entries that differ only in case. It
    // drops empty entries and writes each address with CRLF.
    QVERIFY(AddressBook::save(dir.path(), {"zed@x.org", "Ann@x.org", "ann@X.org", "", "bob@x.org"}));
    QFile f(AddressBook::path(dir.path()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("zed@x.org\r\nAnn@x.org\r\nbob@x.org\r\n"));
    f.close();
    // Adding an address already present in another case still returns true but leaves the list
    // unchanged. Loading returns the entries sorted without regard to case.
    QVERIFY(AddressBook::add(dir.path(), QStringLiteral("BOB@x.org")));   // known ignoring case
    QCOMPARE(AddressBook::load(dir.path()), QStringList({"Ann@x.org", "bob@x.org", "zed@x.org"}));
    QVERIFY(AddressBook::add(dir.path(), QStringLiteral("carl@x.org")));
    QCOMPARE(AddressBook::load(dir.path()), QStringList({"Ann@x.org", "bob@x.org", "carl@x.org", "zed@x.org"}));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Bytes that are not valid UTF-8 are read in that single-byte form, so the 0xE9 byte loads as
    // é.
    f.write("old@x.org\r\n\xe9mile@x.org\r\n");   // Windows-1252 from the first version
    f.close();
    QCOMPARE(AddressBook::load(dir.path()), QStringList({"old@x.org", QStringLiteral("émile@x.org")}));
}

QTEST_GUILESS_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
