// The telnet page against the test network's servers: the scripted server on
// 10.213.0.11 (a port per behaviour, its log of what it received) and busybox's
// telnetd on 10.213.0.12.
#include "net/telnetsession.h"
#include "telnet/telnetconsole.h"
#include "telnet/telnetpage.h"
#include "testnetwork.h"
#include "tst_shell_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

using namespace TestNetwork;

namespace {

const QString TelnetName = QStringLiteral("telnet.centinex.test");
const QString Connected = QStringLiteral("  Estado: Conectado.");
const QString Disconnected = QStringLiteral("  Estado: Desconectado.");
const QString ClosedByServer = QStringLiteral("Connection closed by the server.");

enum Port : int { Normal = 23, Garbage = 2302, Iac = 2303, Mib = 2304, Midline = 2305, Silent = 2306,
                  Flood = 2307, Compress = 2309, Closed = 2399 };

QString logPath()
{
    const QByteArray prefix = qEnvironmentVariableIsSet("CNX_TESTNET_PREFIX") ? qgetenv("CNX_TESTNET_PREFIX")
                                                                             : QByteArray("cnx-");
    return QStringLiteral("/run/") + QString::fromLatin1(prefix) + QStringLiteral("testnet/telnet.log");
}

// What the server logged from a file offset on: the lines of the connections that began there.
struct ServerLog {
    qint64 from = 0;
    ServerLog() { from = QFileInfo(logPath()).size(); }
    QStringList lines() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        f.seek(from);
        QStringList out;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (!l.isEmpty())
                out << QString::fromLatin1(l).section(QLatin1Char(' '), 1);
        return out;
    }
    // The bytes of every DATA line, joined.
    QByteArray data() const
    {
        QByteArray out;
        for (const QString &l : lines())
            if (l.startsWith(QLatin1String("DATA ")))
                out += QByteArray::fromHex(l.mid(5).toLatin1());
        return out;
    }
};

struct Page {
    ScriptedPrompts prompts;
    TelnetPage page;
    Page()
    {
        page.resize(900, 500);
        page.show();
    }
    QStringList lines() { return page.screen().displayLines(); }
    QString text() { return page.screen().displayText(); }
    bool has(const QString &line) { return lines().contains(line); }
    void connectTo(const QString &host, int port)
    {
        page.hostBox()->setEditText(host);
        page.portBox()->setText(QString::number(port));
        page.connectClicked();
    }
    bool waitConnected() { return QTest::qWaitFor([this] { return page.session()->isConnected(); }, 5000); }
    bool waitIdle(int ms = 10000)
    {
        return QTest::qWaitFor([this] { return page.session()->state() == TelnetSession::State::Idle; }, ms);
    }
    void type(const QString &keys)
    {
        QTest::keyClicks(page.console(), keys);
    }
    void enter() { QTest::keyClick(page.console(), Qt::Key_Return); }
};

QStringList blocks(const QPlainTextEdit *edit)
{
    QStringList out;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

} // namespace

class TestTelnetNet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void negotiationAndTypedBytes();
    void localEcho_data();
    void localEcho();
    void hostsThatReachTheServer_data();
    void hostsThatReachTheServer();
    void failures_data();
    void failures();
    void silentHostTimesOutWithoutFreezing();
    void cancelWhileConnecting();
    void abusivePorts_data();
    void abusivePorts();
    void longLineAndFlood_data();
    void longLineAndFlood();
    void closingTheProgramDropsTheConnection();
    void busyboxTelnetd();
};

void TestTelnetNet::initTestCase()
{
    if (!QFile::exists(logPath()))
        QSKIP("the test network runs no telnet server (cnx_telnet_server was not built beside the responder)");
}

void TestTelnetNet::negotiationAndTypedBytes()
{
    Page p;
    ServerLog log;
    p.connectTo(Host1, Normal);
    QVERIFY(p.waitConnected());
    QCOMPARE(p.page.statusBar()->text(), Connected);
    QVERIFY(!p.page.connectButton()->isEnabled());
    QVERIFY(p.page.disconnectButton()->isEnabled());
    QVERIFY2(QTest::qWaitFor([&] { return p.has(QStringLiteral("TERM=VT100")); }, 5000), qPrintable(p.text()));
    QVERIFY(p.page.session()->serverEchoes());
    p.page.echoBox()->setChecked(false);
    p.type(QStringLiteral("abc"));
    p.enter();
    QVERIFY(QTest::qWaitFor([&] { return p.has(QStringLiteral("echo: abc")); }, 5000));
    p.type(QString::fromUtf8("\xc3\xbf"));
    p.enter();
    QVERIFY(QTest::qWaitFor([&] { return p.has(QString::fromUtf8("echo: \xc3\xbf")); }, 5000));
    QCOMPARE(log.data(), QByteArray("abc\r\n\xc3\xbf\r\n"));
    // the client's answers: its terminal type, and the server's echo and go-ahead suppression taken
    QStringList negotiation;
    for (const QString &l : log.lines())
        if (!l.startsWith(QLatin1String("DATA")) && !l.startsWith(QLatin1String("CONNECT")))
            negotiation << l;
    negotiation.sort();
    QCOMPARE(negotiation, (QStringList{"DO 1", "DO 3", "TTYPE VT100", "WILL 24"}));
    p.page.disconnectClicked();
    QCOMPARE(p.page.statusBar()->text(), Disconnected);
    QVERIFY(p.page.connectButton()->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return log.lines().contains(QStringLiteral("CLOSED")); }, 3000));
    QVERIFY(p.prompts.asked.isEmpty());
}

void TestTelnetNet::localEcho_data()
{
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("on: typed and answered") << true << QStringList{"TERM=VT100", "abc", "echo: abc", ""};
    QTest::newRow("off: answered only") << false << QStringList{"TERM=VT100", "echo: abc", ""};
}

void TestTelnetNet::localEcho()
{
    QFETCH(bool, echo);
    QFETCH(QStringList, shown);
    Page p;
    p.connectTo(Host1, Normal);
    QVERIFY(p.waitConnected());
    QVERIFY(QTest::qWaitFor([&] { return p.has(QStringLiteral("TERM=VT100")); }, 5000));
    p.page.echoBox()->setChecked(echo);
    p.type(QStringLiteral("abc"));
    p.enter();
    QVERIFY(QTest::qWaitFor([&] { return p.has(QStringLiteral("echo: abc")); }, 5000));
    QTest::qWait(50);
    QStringList lines = p.lines();
    // after the status lines of the attempt
    lines = lines.mid(lines.indexOf(QStringLiteral("TERM=VT100")));
    QCOMPARE(lines, shown);
    p.page.console()->followNow();
    QCOMPARE(blocks(p.page.console()), p.lines());
}

void TestTelnetNet::hostsThatReachTheServer_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("needsNames");
    QTest::newRow("address") << Host1 << false;
    QTest::newRow("padded address, read as decimal") << QStringLiteral("010.213.000.011") << false;
    QTest::newRow("name") << TelnetName << true;
    QTest::newRow("name in capitals") << TelnetName.toUpper() << true;
    QTest::newRow("name with blanks") << QStringLiteral("  ") + TelnetName + QStringLiteral(" ") << true;
}

void TestTelnetNet::hostsThatReachTheServer()
{
    QFETCH(QString, host);
    QFETCH(bool, needsNames);
    if (needsNames && !whyNoNames().isEmpty())
        QSKIP(qPrintable(whyNoNames()));
    QTemporaryDir dir;
    Page p;
    p.page.loadHosts(dir.filePath(TelnetHostList::fileName()));
    p.connectTo(TelnetName, Closed);   // listed first: the name in any case is not listed again
    QVERIFY(p.waitIdle());
    p.connectTo(host, Normal);
    QVERIFY2(p.waitConnected(), qPrintable(p.text()));
    QVERIFY(QTest::qWaitFor([&] { return p.has(QStringLiteral("TERM=VT100")); }, 5000));
    QVERIFY(p.has(QStringLiteral("Connecting to 10.213.0.11:23.")));
    QStringList expected{TelnetName};
    if (host.trimmed().compare(TelnetName, Qt::CaseInsensitive) != 0)
        expected << host.trimmed();
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(p.page.hostList().hosts(), expected);
    QCOMPARE(p.page.hostBox()->count(), expected.size());
    p.page.disconnectClicked();
}

void TestTelnetNet::failures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << Host1 << int(Closed) << "Connection refused";
    // the test network's DNS server refuses names it does not hold, which the C library calls a temporary failure
    QTest::newRow("unknown name") << "nosuch.centinex.test" << int(Normal) << "name resolution";
    QTest::newRow("host unreachable") << RouterNoNeighbour << int(Normal) << "Host unreachable";
    QTest::newRow("no route") << NoRoute << int(Normal) << "Network unreachable";
}

void TestTelnetNet::failures()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, reason);
    if (!host.front().isDigit() && !whyNoNames().isEmpty())
        QSKIP(qPrintable(whyNoNames()));
    Page p;
    QElapsedTimer clock;
    clock.start();
    p.connectTo(host, port);
    QVERIFY(p.waitIdle(15000));
    const QStringList lines = p.lines();
    QVERIFY2(lines.size() >= 8, qPrintable(p.text()));
    // the socket's reason, then the six lines
    const int at = lines.indexOf(TelnetPage::failureLines().first());
    QVERIFY2(at >= 1, qPrintable(p.text()));
    QVERIFY2(lines.at(at - 1).contains(reason, Qt::CaseInsensitive), qPrintable(lines.at(at - 1)));
    QCOMPARE(lines.mid(at, 6), TelnetPage::failureLines());
    QCOMPARE(p.page.statusBar()->text(), Disconnected);
    QVERIFY(p.page.connectButton()->isEnabled());
    QVERIFY(!p.page.disconnectButton()->isEnabled());
    QVERIFY2(clock.elapsed() < 10000, "a failure the network reports at once is not waited for");
}

// 10.213.0.99 answers nothing: the attempt ends at its time-out, and the window
// never stops (a 10 ms timer keeps firing).
void TestTelnetNet::silentHostTimesOutWithoutFreezing()
{
    Page p;
    p.page.session()->setConnectTimeout(1000);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, this, [&] {
        longestGap = qMax(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    tick.start();
    p.connectTo(AbsentHost, Normal);
    QVERIFY(!p.page.connectButton()->isEnabled());
    QVERIFY(p.page.disconnectButton()->isEnabled());
    QVERIFY(p.waitIdle(5000));
    const qint64 took = clock.elapsed();
    tick.stop();
    QVERIFY2(took >= 900 && took < 3000, qPrintable(QString::number(took)));
    QVERIFY2(longestGap < 250, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));
    const QStringList lines = p.lines();
    QVERIFY(lines.contains(QStringLiteral("Connection timed out.")));
    QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("Connection timed out.")) + 1, 6), TelnetPage::failureLines());
}

void TestTelnetNet::cancelWhileConnecting()
{
    Page p;
    p.connectTo(AbsentHost, Normal);
    QTest::qWait(200);
    QCOMPARE(p.page.session()->state(), TelnetSession::State::Connecting);
    QTest::mouseClick(p.page.disconnectButton(), Qt::LeftButton);
    QCOMPARE(p.page.session()->state(), TelnetSession::State::Idle);
    QVERIFY(p.page.connectButton()->isEnabled());
    QVERIFY(!p.page.disconnectButton()->isEnabled());
    QTest::qWait(100);
    QVERIFY(p.has(QStringLiteral("Connection attempt cancelled.")));
    QVERIFY(!p.has(TelnetPage::failureLines().at(1)));
}

void TestTelnetNet::abusivePorts_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("expected");   // in this order, among the lines
    QTest::addColumn<QString>("endLine");        // the last status line
    QTest::addColumn<QStringList>("never");      // texts no line may hold
    QTest::newRow("garbage") << int(Garbage) << QStringList{"END OF GARBAGE"} << ClosedByServer << QStringList{};
    QTest::newRow("IAC abuse") << int(Iac) << QStringList{QStringLiteral("AB\uFFFDC"), "STILL HERE"}
                               << "Telnet protocol error: subnegotiation buffer size limit reached."
                               << QStringList{"PPPP", "AFTER SB"};
    QTest::newRow("unasked compression") << int(Compress) << QStringList{"BEFORE COMPRESS"}
                                         << "Telnet protocol error: inflate() failed: data error."
                                         << QStringList{"JUNK", "deflate"};
    QTest::newRow("close mid-line") << int(Midline) << QStringList{"first line", "last words without an end"}
                                    << ClosedByServer << QStringList{};
}

void TestTelnetNet::abusivePorts()
{
    QFETCH(int, port);
    QFETCH(QStringList, expected);
    QFETCH(QString, endLine);
    QFETCH(QStringList, never);
    Page p;
    p.connectTo(Host1, port);
    QVERIFY(p.waitConnected());
    QVERIFY(p.waitIdle(15000));
    const QStringList lines = p.lines();
    int at = 0;
    for (const QString &e : expected) {
        const int found = lines.indexOf(e, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("no line \"%1\" in:\n%2").arg(e, lines.mid(qMax(0, lines.size() - 12)).join('\n'))));
        at = found + 1;
    }
    QStringList tail = lines;
    while (!tail.isEmpty() && tail.last().isEmpty())
        tail.removeLast();
    QCOMPARE(tail.last(), endLine);
    for (const QString &n : never)
        QVERIFY2(!p.text().contains(n), qPrintable(n));
    QCOMPARE(p.page.statusBar()->text(), Disconnected);
    p.page.console()->followNow();
    QCOMPARE(blocks(p.page.console()), lines);
}

void TestTelnetNet::longLineAndFlood_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("endText");
    QTest::newRow("1 MiB without a line feed") << int(Mib) << "MIB END";
    QTest::newRow("flood") << int(Flood) << "FLOOD END";
}

void TestTelnetNet::longLineAndFlood()
{
    QFETCH(int, port);
    QFETCH(QString, endText);
    Page p;
    p.connectTo(Host1, port);
    QVERIFY(p.waitConnected());
    QVERIFY(p.waitIdle(120000));
    const QStringList lines = p.lines();
    const int end = lines.lastIndexOf(endText);
    QVERIFY2(end > 256, qPrintable(lines.mid(lines.size() - 5).join('\n')));
    // the long line came whole, split into lines of the longest length
    QString joined;
    for (int i = end - 256; i < end; ++i) {
        QCOMPARE(lines.at(i).size(), TelnetScreen::MaxLineLength);
        joined += lines.at(i);
    }
    if (port == Mib) {
        for (int i = 0; i < joined.size(); i += 4099)
            QCOMPARE(joined.at(i), QChar(u'a' + i % 26));
    } else {
        QCOMPARE(joined, QString(1 << 20, QLatin1Char('M')));
        QCOMPARE(p.page.screen().lineCount(), TelnetScreen::MaxLines);
    }
    QTest::qWait(50);
    QCOMPARE(p.page.console()->document()->blockCount(), p.page.screen().lineCount());
    QVERIFY(p.page.console()->toPlainText().endsWith(endText + QStringLiteral("\n") + ClosedByServer + QStringLiteral("\n")));
}

// The program's close drops the connection at once; a close the user cancels keeps it.
void TestTelnetNet::closingTheProgramDropsTheConnection()
{
    ShellSession s;
    TelnetPage *page = s.window->telnetPage();
    ServerLog log;
    page->hostBox()->setEditText(Host1);
    page->portBox()->setText(QString::number(Silent));
    page->connectClicked();
    QVERIFY(QTest::qWaitFor([&] { return page->session()->isConnected(); }, 5000));
    // the save question cancelled: the program and the session stay
    s.window->project().setModified(true);
    s.prompts->answers.push_back(QMessageBox::Cancel);
    QVERIFY(!s.window->close());
    QTest::qWait(300);
    QVERIFY(page->session()->isConnected());
    QVERIFY(!log.lines().contains(QStringLiteral("CLOSED")));
    // the close that goes ahead
    s.window->project().setModified(false);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(s.window->close());
    QVERIFY(QTest::qWaitFor([&] { return log.lines().contains(QStringLiteral("CLOSED")); }, 3000));
    QVERIFY2(clock.elapsed() < 1000, "the server sees the close at once");
    s.window.reset();
}

void TestTelnetNet::busyboxTelnetd()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.setStandardOutputFile(QProcess::nullDevice());
    probe.start(QStringLiteral("busybox"), {QStringLiteral("telnetd"), QStringLiteral("--help")});
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("busybox telnetd is missing (Debian package busybox-static)");
    Page p;
    p.connectTo(Host2, 23);
    QVERIFY2(p.waitConnected(), qPrintable(p.text()));
    QVERIFY2(QTest::qWaitFor([&] { return p.has(QStringLiteral("centinex test login: lines come back")); }, 5000),
             qPrintable(p.text()));
    // its DO ECHO, DO NAWS, WILL ECHO and WILL SGA were answered; the session goes on
    QVERIFY(p.page.session()->isConnected());
    QVERIFY(p.page.session()->serverEchoes());
    p.page.echoBox()->setChecked(false);
    p.type(QStringLiteral("abc"));
    p.enter();
    QVERIFY2(QTest::qWaitFor([&] { return p.lines().count(QStringLiteral("abc")) == 2; }, 5000), qPrintable(p.text()));
    QTest::keyClick(p.page.console(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY2(p.waitIdle(5000), qPrintable(p.text()));
    QCOMPARE(p.page.statusBar()->text(), Disconnected);
    QVERIFY(p.prompts.asked.isEmpty());
    p.page.console()->followNow();
    const QString shown = p.page.console()->toPlainText();
    QVERIFY(!shown.contains(QLatin1Char('\r')));
    QVERIFY2(shown.contains(QStringLiteral("lines come back\nabc\nabc\n")), qPrintable(shown));
}

CENTINEX_NET_GUI_TEST_MAIN(TestTelnetNet)
#include "tst_telnetnet.moc"
