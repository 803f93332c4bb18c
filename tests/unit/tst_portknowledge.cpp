// The port knowledge base: lookups on a small fixture table, the process list,
// the ports of a process, the shipped table's invariants and its generator.
#include "ports/portknowledgebase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr BgrColor Label = 0x006A5B57;
constexpr BgrColor Black = 0x00000000;
constexpr BgrColor Green = 0x00008000;
constexpr BgrColor Blue = 0x00FF0000;
constexpr BgrColor Maroon = 0x00000080;

// Eight "¿"-ended fields a line; one line short of fields, one with text after its last "¿".
const char Fixture[] =
    "0\xC2\xBF" "TCP\xC2\xBF\xC2\xBFReserved\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\n"
    "0\xC2\xBFUDP\xC2\xBF\xC2\xBFReserved\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\n"
    "21\xC2\xBF" "TCP\xC2\xBF" "ftp\xC2\xBF" "File Transfer [Control]\xC2\xBFIrc, Black and White\xC2\xBF"
    "Back Orifice 2000, Blade Runner\xC2\xBF" "COUNTER STRIKE\xC2\xBF\xC2\xBF\n"
    "21\xC2\xBFUDP\xC2\xBF" "ftp\xC2\xBF" "File Transfer [Control]\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\n"
    "80\xC2\xBF" "TCP\xC2\xBFhttp\xC2\xBF\n"
    "81\xC2\xBF" "TCP\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF" "Back Orifice\xC2\xBF\xC2\xBF\xC2\xBFignored\n"
    "31337\xC2\xBFUDP\xC2\xBF\xC2\xBF\xC2\xBF" "Back Orifice\xC2\xBF" "Back Orifice, Irc\xC2\xBF" "irc\xC2\xBF\xC2\xBF\n";

PortKnowledgeBase fixtureTable()
{
    PortKnowledgeBase t;
    t.load(QByteArray(Fixture));
    return t;
}

QString plain(const LogRuns &runs)
{
    QString s;
    for (const LogRun &r : runs)
        s += r.text;
    return s;
}

QString toolsDir()
{
    return QStringLiteral(CENTINEX_TOOLS);
}

} // namespace

class TstPortKnowledge : public QObject
{
    Q_OBJECT

private slots:
    void loadKeepsEachLineItsOwn();
    void loadReportsItsSteps();
    void lookupPort21();
    void lookupPort0AndMisses_data();
    void lookupPort0AndMisses();
    void clickFormAndRepeat();
    void processList();
    void portsOfProcess_data();
    void portsOfProcess();
    void shippedTableInvariants();
    void generatorOnFixtures();
    void generatorRefusals_data();
    void generatorRefusals();
};

void TstPortKnowledge::loadKeepsEachLineItsOwn()
{
    const PortKnowledgeBase t = fixtureTable();
    QCOMPARE(t.size(), 7);
    // the short line leaves its own missing fields empty; the next line is not shifted
    QCOMPARE(t.entry(4).port, QStringLiteral("80"));
    QCOMPARE(t.entry(4).name, QStringLiteral("http"));
    QCOMPARE(t.entry(4).description, QString());
    QCOMPARE(t.entry(5).port, QStringLiteral("81"));
    QCOMPARE(t.entry(5).trojans, QStringLiteral("Back Orifice"));
    QCOMPARE(t.entry(2).description, QStringLiteral("File Transfer [Control]"));
    QCOMPARE(t.entry(2).games, QStringLiteral("COUNTER STRIKE"));
}

void TstPortKnowledge::loadReportsItsSteps()
{
    PortKnowledgeBase t;
    QList<int> done;
    int total = 0;
    QStringList steps;
    t.load(QByteArray(Fixture), [&](int d, int all) { done << d; total = all; },
           [&](const QString &s) { steps << s << QString::number(done.size()); });
    QCOMPARE(total, 14);
    QCOMPARE(done.size(), 14);
    QCOMPARE(done.last(), 14);
    QCOMPARE(steps, (QStringList{QStringLiteral("Analyzing connections..."), QStringLiteral("7"),
                                 QStringLiteral("Checking the net..."), QStringLiteral("14")}));
}

void TstPortKnowledge::lookupPort21()
{
    const PortKnowledgeBase t = fixtureTable();
    const LogRuns runs = t.lookupPort(QStringLiteral("21"), PortInfoCaller::InfoButton);
    const LogRuns expected = {
        {QStringLiteral("Port number:  "), Label, false},
        {QStringLiteral("21\n"), Black, true},
        {QStringLiteral("Protocol:  "), Label, false},
        {QStringLiteral("TCP\n"), Green, true},
        {QStringLiteral("Port name: "), Label, false},
        {QStringLiteral("ftp\n"), Blue, false},
        {QStringLiteral("Port description: "), Label, false},
        {QStringLiteral("File Transfer [Control]\n"), Blue, false},
        {QStringLiteral("Applications that could use this port: "), Label, false},
        {QStringLiteral("Irc, Black and White\n"), Blue, false},
        {QStringLiteral("Trojans and worms that could use this port: "), Label, false},
        {QStringLiteral("Back Orifice 2000, Blade Runner\n"), Blue, false},
        {QStringLiteral("Games that could use this port: "), Label, false},
        {QStringLiteral("COUNTER STRIKE\n"), Blue, false},
        {QStringLiteral("\n"), Label, false},
        {QStringLiteral("Protocol:  "), Label, false},
        {QStringLiteral("UDP\n"), Green, true},
        {QStringLiteral("Port name: "), Label, false},
        {QStringLiteral("ftp\n"), Blue, false},
        {QStringLiteral("Port description: "), Label, false},
        {QStringLiteral("File Transfer [Control]\n"), Blue, false},
        {QStringLiteral("\n"), Label, false},
    };
    QCOMPARE(runs, expected);
}

void TstPortKnowledge::lookupPort0AndMisses_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("text");
    QTest::newRow("port 0") << "0"
                            << "Port number:  0\nProtocol:  TCP\nPort description: Reserved\n\n"
                               "Protocol:  UDP\nPort description: Reserved\n\n";
    QTest::newRow("leading zero") << "080" << "No information found about this port.";
    QTest::newRow("blank") << " 80" << "No information found about this port.";
    QTest::newRow("empty") << "" << "No information found about this port.";
    QTest::newRow("unknown") << "7" << "No information found about this port.";
    QTest::newRow("short line") << "80" << "Port number:  80\nProtocol:  TCP\nPort name: http\n\n";
}

void TstPortKnowledge::lookupPort0AndMisses()
{
    QFETCH(QString, port);
    QFETCH(QString, text);
    const LogRuns runs = fixtureTable().lookupPort(port, PortInfoCaller::InfoButton);
    QCOMPARE(plain(runs), text);
    if (text.startsWith(QStringLiteral("No information"))) {
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().color, Maroon);
        QVERIFY(runs.first().bold);
    }
}

void TstPortKnowledge::clickFormAndRepeat()
{
    const PortKnowledgeBase t = fixtureTable();
    const LogRuns click = t.lookupPort(QStringLiteral("80"), PortInfoCaller::FoundList);
    QCOMPARE(click.at(1), (LogRun{QStringLiteral("80\n\n"), Black, true}));
    const LogRuns row = t.lookupPort(QStringLiteral("80"), PortInfoCaller::ListRow);
    QCOMPARE(row.at(1).text, QStringLiteral("80\n"));
    // a repeat reads the same, "Port number:" included
    QCOMPARE(t.lookupPort(QStringLiteral("80"), PortInfoCaller::FoundList), click);
    QCOMPARE(t.lookupPort(QStringLiteral("21"), PortInfoCaller::InfoButton),
             t.lookupPort(QStringLiteral("21"), PortInfoCaller::InfoButton));
}

void TstPortKnowledge::processList()
{
    const QStringList expected = {
        QStringLiteral("Back Orifice  [application]"),
        QStringLiteral("Back Orifice  [Virus/Trojan]"),
        QStringLiteral("Back Orifice 2000  [Virus/Trojan]"),
        QStringLiteral("Black and White  [application]"),
        QStringLiteral("Blade Runner  [Virus/Trojan]"),
        QStringLiteral("COUNTER STRIKE  [game]"),
        QStringLiteral("Irc  [application]"),
        QStringLiteral("irc  [game]"),
        QStringLiteral("Irc  [Virus/Trojan]"),
    };
    QCOMPARE(fixtureTable().processList(), expected);
}

void TstPortKnowledge::portsOfProcess_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("ports");
    // whole names only: "Back Orifice" does not take "Back Orifice 2000"'s port 21
    QTest::newRow("whole name") << "Back Orifice  [Virus/Trojan]" << QStringList{"31337", "81"};
    QTest::newRow("longer name") << "Back Orifice 2000  [Virus/Trojan]" << QStringList{"21"};
    QTest::newRow("applications, trojans, games; once") << "Irc  [application]" << QStringList{"21", "31337"};
    QTest::newRow("case counts") << "irc  [game]" << QStringList{"31337"};
    QTest::newRow("nothing chosen") << "Select a process..." << QStringList{};
    QTest::newRow("unknown") << "Nobody  [game]" << QStringList{};
}

void TstPortKnowledge::portsOfProcess()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, ports);
    QCOMPARE(fixtureTable().portsOfProcess(entry), ports);
}

void TstPortKnowledge::shippedTableInvariants()
{
    PortKnowledgeBase t;
    QVERIFY(t.loadFile(PortKnowledgeBase::resourcePath()));
    QVERIFY(t.size() > 10000);
    QCOMPARE(t.entry(0).port, QStringLiteral("0"));
    QCOMPARE(t.entry(0).protocol, QStringLiteral("TCP"));
    QCOMPARE(t.entry(0).description, QStringLiteral("Reserved"));
    QCOMPARE(t.entry(1).protocol, QStringLiteral("UDP"));
    const QStringList order = {QStringLiteral("TCP"), QStringLiteral("UDP"), QStringLiteral("SCTP")};
    int lastPort = -1, lastProto = -1, trojans = 0, apps = 0, games = 0;
    for (int i = 0; i < t.size(); ++i) {
        const PortKnowledgeBase::Entry &e = t.entry(i);
        bool ok = false;
        const int port = e.port.toInt(&ok);
        QVERIFY2(ok && port >= 0 && port <= 65535 && QString::number(port) == e.port, qPrintable(e.port));
        const int proto = int(order.indexOf(e.protocol));
        QVERIFY2(proto >= 0, qPrintable(e.protocol));
        QVERIFY2(port > lastPort || (port == lastPort && proto > lastProto), qPrintable(e.port));
        lastPort = port;
        lastProto = proto;
        for (const QString *f : {&e.applications, &e.trojans, &e.games})
            QVERIFY(!f->contains(QLatin1Char('[')));
        apps += !e.applications.isEmpty();
        trojans += !e.trojans.isEmpty();
        games += !e.games.isEmpty();
    }
    QVERIFY(apps > 0 && trojans > 0 && games > 0);
    // the registry's facts
    QVERIFY(plain(t.lookupPort(QStringLiteral("1"), PortInfoCaller::InfoButton))
                .contains(QStringLiteral("Port name: tcpmux\nPort description: TCP Port Service Multiplexer\n")));
    QCOMPARE(t.lookupPort(QStringLiteral("6000"), PortInfoCaller::InfoButton).at(5).text, QStringLiteral("x11\n"));
    QCOMPARE(t.lookupPort(QStringLiteral("6063"), PortInfoCaller::InfoButton).at(5).text, QStringLiteral("x11\n"));
    // sorted, each text once
    const QStringList processes = t.processList();
    for (int i = 1; i < processes.size(); ++i)
        QVERIFY(processes.at(i - 1).compare(processes.at(i), Qt::CaseInsensitive) <= 0 && processes.at(i - 1) != processes.at(i));
}

void TstPortKnowledge::generatorOnFixtures()
{
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("services"), "# comment\n"
                                      "discard\t\t9/tcp/udp/sctp/dccp\t# Discard\n"
                                      "x11\t\t6000-6002/udp/tcp\t# X Window System\n"
                                      "vettcp\t\t78/tcp/udp\n"
                                      "dccponly\t5004/dccp\t# RTP media\n");
    write(QStringLiteral("curated.tsv"), "# port proto kind name source\n"
                                         "9\tTCP\tworm\tSome Worm\tCERT Advisory CA-0000-00\n"
                                         "9\tTCP\tapplication\tA Server\tpkg: /etc/a.conf port 9\n"
                                         "9\tTCP\tapplication\tB Server\tpkg: /etc/b.conf port 9\n"
                                         "5004\tUDP\tgame\tSome Game\tpkg: /etc/g.conf port 5004\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {toolsDir() + QStringLiteral("/gen-ports.py"), dir.filePath(QStringLiteral("services")),
                                        dir.filePath(QStringLiteral("curated.tsv"))});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString B = QStringLiteral("\u00bf");
    QStringList expected = {
        "0¿TCP¿¿Reserved¿¿¿¿¿",
        "0¿UDP¿¿Reserved¿¿¿¿¿",
        "9¿TCP¿discard¿Discard¿A Server, B Server¿Some Worm¿¿¿",
        "9¿UDP¿discard¿Discard¿¿¿¿¿",
        "9¿SCTP¿discard¿Discard¿¿¿¿¿",
        "78¿TCP¿vettcp¿¿¿¿¿¿",
        "78¿UDP¿vettcp¿¿¿¿¿¿",
        "5004¿UDP¿¿¿¿¿Some Game¿¿",
        "6000¿TCP¿x11¿X Window System¿¿¿¿¿",
        "6000¿UDP¿x11¿X Window System¿¿¿¿¿",
        "6001¿TCP¿x11¿X Window System¿¿¿¿¿",
        "6001¿UDP¿x11¿X Window System¿¿¿¿¿",
        "6002¿TCP¿x11¿X Window System¿¿¿¿¿",
        "6002¿UDP¿x11¿X Window System¿¿¿¿¿",
    };
    QCOMPARE(out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QVERIFY(out.contains(B));
    // counts printed, nothing padded
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("lines: 14")) && err.contains(QStringLiteral("lines naming games: 1")),
             qPrintable(err));
}

void TstPortKnowledge::generatorRefusals_data()
{
    QTest::addColumn<QByteArray>("services");
    QTest::addColumn<QByteArray>("curated");
    QTest::addColumn<QString>("message");
    const QByteArray ok = "echo\t7/tcp/udp\t# Echo\n";
    QTest::newRow("inverted question mark") << QByteArray("echo\t7/tcp\t# Ec\xC2\xBFho\n") << QByteArray()
                                            << "services:1:";
    QTest::newRow("CR in the registry") << QByteArray("echo\t7/tcp\t# Echo\r\n") << QByteArray() << "services:1:";
    QTest::newRow("comma in a name") << ok << QByteArray("# x\n7\tTCP\tapplication\tA, B\tpkg: f p\n")
                                     << "curated.tsv:2:";
    QTest::newRow("bracket in a name") << ok << QByteArray("7\tTCP\tgame\tA [x]\tpkg: f p\n") << "curated.tsv:1:";
    QTest::newRow("unknown kind") << ok << QByteArray("7\tTCP\tvirus\tA\tCERT CA-1\n") << "curated.tsv:1: unknown kind";
    QTest::newRow("no source") << ok << QByteArray("7\tTCP\tworm\tA\t \n") << "curated.tsv:1: no source";
    QTest::newRow("four columns") << ok << QByteArray("7\tTCP\tworm\tA\n") << "curated.tsv:1: no source";
}

void TstPortKnowledge::generatorRefusals()
{
    QFETCH(QByteArray, services);
    QFETCH(QByteArray, curated);
    QFETCH(QString, message);
    QTemporaryDir dir;
    for (const auto &[name, text] : {std::pair{QStringLiteral("services"), services},
                                     std::pair{QStringLiteral("curated.tsv"), curated}}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QProcess p;
    p.start(QStringLiteral("python3"), {toolsDir() + QStringLiteral("/gen-ports.py"), dir.filePath(QStringLiteral("services")),
                                        dir.filePath(QStringLiteral("curated.tsv")), dir.filePath(QStringLiteral("out"))});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out"))));
}

QTEST_GUILESS_MAIN(TstPortKnowledge)
#include "tst_portknowledge.moc"
