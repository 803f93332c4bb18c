#include "model/projectfile.h"
#include "model/recentprojects.h"
#include "model/textcodec.h"
#include "model/topology.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const LocalIdentity TestHost{QStringLiteral("testhost"), QStringLiteral("10.9.8.7")};

QByteArray fixture()
{
    QFile f(QStringLiteral(CENTINEX_FIXTURES "/original.pry"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return f.readAll();
}

// The fixture's lines (CR LF ends) and back.
QList<QByteArray> linesOf(const QByteArray &data)
{
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

QByteArray join(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// The fixture's node blocks start at these lines (1-based): slot 0, 1 (deleted), 2, 3, 4, 5.
constexpr int Block0 = 21, Block2 = 80, Block3 = 136, Block4 = 192, Block5 = 248;

bool load(Project &p, const QByteArray &data, ProjectReader *reader = nullptr)
{
    ProjectReader local;
    ProjectReader &r = reader ? *reader : local;
    r.setLocalIdentity(TestHost);
    return r.read(data, QStringLiteral("/projects/office.pry"), p);
}

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void fixtureLoads();
    void fixtureResavesIdentically();
    void headerColorForms_data();
    void headerColorForms();
    void malformedFilesAreRefused_data();
    void malformedFilesAreRefused();
    void loopIsRefused();
    void markersCountOnlyWhereBlocksStart();
    void fileMayEndWithoutFinal();
    void outOfRangeValuesAreBroughtIntoRange_data();
    void outOfRangeValuesAreBroughtIntoRange();
    void roundTrip();
    void trailingEmptySlotsAreNotWritten();
    void writerRefusesLineBreaks();
    void saveReplacesTheFileWhole();
    void localIdentityIsOptional();
    void backgroundPicture();
    void progressAndSignals();
    void recentList_data();
    void recentList();
    void recentListFile();
};

void TestProjectFile::fixtureLoads()
{
    Project p;
    p.createNode(40, 200);
    QVERIFY(load(p, fixture()));
    const ProjectSettings &s = p.settings;
    QCOMPARE(s.analysisInterval, 7000);
    QCOMPARE(s.linkColor, 0xC0C0C0u);
    QVERIFY(s.lostShowWindow && !s.lostPlaySound && s.restoredSendMail);
    QCOMPARE(s.restoredMailList, QStringLiteral("admin@example.org,ops@example.org"));
    QCOMPARE(s.projectFile, QStringLiteral("/projects/office.pry"));
    QVERIFY(!p.isModified());

    QCOMPARE(p.icos.size(), 6);
    QVERIFY(!p.node(1));   // the deleted slot stays empty
    QCOMPARE(p.icos.liveCount(), 5);
    const Tico &local = *p.node(0);
    QCOMPARE(local.nameLabel, QStringLiteral("testhost"));
    QCOMPARE(local.addressLabel, QStringLiteral("010.009.008.007"));
    QCOMPARE(local.children, (QList<int>{2, 3}));

    const Tico &router = *p.node(2);
    QCOMPARE(router.nameLabel, QString::fromUtf8("Router Año"));   // Windows-1252 in the file
    QCOMPARE(router.nodeType, 7);
    QCOMPARE(router.parent, 0);
    QCOMPARE(router.children, QList<int>{4});
    QCOMPARE(router.description, QStringLiteral("Main router\r\nSecond floor, rack 2\r\nPort 24"));
    QCOMPARE(router.mailList[1], QStringLiteral("noc@example.org,boss@example.org"));
    QCOMPARE(router.soundFile[1], QStringLiteral("/usr/share/sounds/my alarm.wav"));
    QCOMPARE(router.soundOnce[1], 0);
    QVERIFY(router.alarmOn(1, AlarmMail) && !router.alarmOn(1, AlarmExecute));
    QCOMPARE(router.otherData[10], QStringLiteral("Ana"));
    QCOMPARE(router.timeout, 3000);
    QCOMPARE(router.manufacturer, QStringLiteral("Cisco Systems, Inc"));
    QVERIFY(!router.selected);   // the load deselects everything
    QVERIFY(p.selection.isEmpty());

    const Tico &printer = *p.node(3);
    QCOMPARE(QPoint(printer.x, printer.y), QPoint(310, 210));   // same place as the router: cascaded
    QCOMPARE(printer.nameLabel, QStringLiteral("printer1"));     // showMachineName off: the DNS name
    QCOMPARE(printer.analysisState, int(StateExcluded));
    QCOMPARE(printer.iconSize, 2);
    const Tico &camera = *p.node(5);
    QCOMPARE(camera.children, QList<int>{NoNode});
    QCOMPARE(camera.parent, NoNode);
    QCOMPARE(camera.nodeType, 12);
}

void TestProjectFile::fixtureResavesIdentically()
{
    Project p;
    p.createNode(40, 200);
    QVERIFY(load(p, fixture()));
    QByteArray saved;
    ProjectWriter writer;
    QVERIFY2(writer.serialize(p, &saved), qPrintable(writer.errorString()));
    QVERIFY(!saved.contains("\r\r") && saved.endsWith("[FINAL]\r\n"));

    const QList<QByteArray> before = linesOf(fixture());
    const QList<QByteArray> after = linesOf(saved);
    QCOMPARE(after.size(), before.size());
    // Every line the same, except:
    const QHash<int, QByteArray> expected{
        // the local machine shows this computer's name and address
        {Block0 + 12, "testhost"},
        {Block0 + 13, "010.009.008.007"},
        // written as selected "0" after the load's deselection
        {Block2 + 8, "0"},
        {Block4 + 8, "0"},
        // the small-icon label is rebuilt from the name
        {Block2 + 14, "Router A\xc3\xb1o"},
        {Block3 + 14, "printer1"},
        // showMachineName off: the name label shows the DNS name
        {Block3 + 12, "printer1"},
        // the second machine at the same place is cascaded 10 pixels
        {Block3 + 2, "310"},
        {Block3 + 3, "210"},
        // text is written as UTF-8, not Windows-1252
        {Block2 + 12, "Router A\xc3\xb1o"},
        {Block2 + 18, "Router A\xc3\xb1o"},
    };
    for (int i = 0; i < before.size(); ++i) {
        const int lineNo = i + 1;
        const QByteArray want = expected.value(lineNo, before[i]);
        if (after[i] != want)
            QFAIL(qPrintable(QStringLiteral("line %1: \"%2\", expected \"%3\"")
                                 .arg(lineNo).arg(QString::fromLatin1(after[i]), QString::fromLatin1(want))));
    }
    // the shifted description is written byte for byte as it was read
    QCOMPARE(after[Block2 + 17 - 1], before[Block2 + 17 - 1]);
}

void TestProjectFile::headerColorForms_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<uint>("color");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("name") << QByteArray("clNavy") << 0x800000u << QByteArray("clNavy");
    QTest::newRow("dollar") << QByteArray("$00A0B0C0") << 0xA0B0C0u << QByteArray("$00A0B0C0");
    QTest::newRow("0x") << QByteArray("0x0000FF00") << 0x00FF00u << QByteArray("clLime");
    QTest::newRow("decimal") << QByteArray("1193046") << 0x123456u << QByteArray("$00123456");
}

void TestProjectFile::headerColorForms()
{
    QFETCH(QByteArray, line);
    QFETCH(uint, color);
    QFETCH(QByteArray, written);
    QList<QByteArray> lines = linesOf(fixture());
    lines[4] = line;
    Project p;
    p.createNode(40, 200);
    QVERIFY(load(p, join(lines)));
    QCOMPARE(p.settings.linkColor, color);
    QByteArray saved;
    QVERIFY(ProjectWriter().serialize(p, &saved));
    QCOMPARE(linesOf(saved)[4], written);
}

void TestProjectFile::malformedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("says");
    const QList<QByteArray> good = linesOf(fixture());
    auto with = [&](int lineNo, const QByteArray &value) {
        QList<QByteArray> l = good;
        l[lineNo - 1] = value;
        return join(l);
    };
    auto cutAt = [&](int lines) { return join(good.mid(0, lines)); };
    QTest::newRow("empty file") << QByteArray() << 1 << "header";
    QTest::newRow("header cut short") << cutAt(10) << 11 << "header";
    QTest::newRow("map width not a number") << with(2, "wide") << 2 << "map width";
    QTest::newRow("link colour unknown") << with(5, "clBtnFace") << 5 << "colour";
    QTest::newRow("flag not a number") << with(11, "yes") << 11 << "whole number";
    QTest::newRow("no machines at all") << cutAt(20) << 21 << "local machine";
    QTest::newRow("first slot deleted") << with(Block0 + 1, "-1") << Block0 + 1 << "local machine";
    QTest::newRow("first machine not the local one") << with(Block0 + 10, "1") << Block0 + 10 << "type 0";
    QTest::newRow("a second local machine") << with(Block5 + 10, "0") << Block5 + 10 << "second local";
    QTest::newRow("id is not its slot") << with(Block2 + 1, "7") << Block2 + 1 << "index 2";
    QTest::newRow("x not a number") << with(Block2 + 2, "3OO") << Block2 + 2 << "x position";
    QTest::newRow("block cut in the middle") << cutAt(Block2 + 30) << Block2 + 31 << "ends";
    QTest::newRow("no connection lines") << join(good.mid(0, Block5 + 54) << "[FINAL]") << Block5 + 55 << "connections";
    QTest::newRow("matrix of 55 values") << with(Block2 + 39, QByteArray("1").append(QByteArray(",-1").repeated(54)))
                                         << Block2 + 39 << "56";
    QTest::newRow("matrix of 57 values") << with(Block2 + 39, QByteArray("1").append(QByteArray(",-1").repeated(56)))
                                         << Block2 + 39 << "56";
    QTest::newRow("matrix value not a number") << with(Block2 + 39, QByteArray("x").append(QByteArray(",-1").repeated(55)))
                                               << Block2 + 39 << "alarm matrix";
    QTest::newRow("seven play-once values") << with(Block2 + 40, "1,1,1,1,1,1,1") << Block2 + 40 << "8";
    QTest::newRow("nine mail lists") << with(Block2 + 41, ",,,,,,,,") << Block2 + 41 << "8 conditions";
    QTest::newRow("a condition limit not a number") << with(Block2 + 47, "") << Block2 + 47 << "condition limit";
    QTest::newRow("connection outside the file") << with(Block4 + 55, "99") << Block4 + 55 << "not in the file";
    QTest::newRow("connection to a deleted slot") << with(Block0 + 56, "1") << Block0 + 56 << "deleted slot";
    QTest::newRow("connection to itself") << with(Block5 + 55, "5") << Block5 + 55 << "itself";
    QTest::newRow("parent that does not list the child") << with(Block5 + 9, "2") << Block5 + 9 << "does not list";
    QTest::newRow("child whose parent is another") << with(Block5 + 55, "4") << Block5 + 55 << "comes from 2";
    QTest::newRow("parent outside the file") << with(Block5 + 9, "-7") << Block5 + 9 << "not in the file";
    QTest::newRow("local machine with a parent") << with(Block0 + 9, "2") << Block0 + 9 << "local machine";
    QTest::newRow("garbage where a block starts") << with(Block2, "[neu]") << Block2 << "[new]";
    QTest::newRow("garbage instead of the end marker") << with(Block5 + 56, "END") << Block5 + 56 << "connected machine";
}

void TestProjectFile::malformedFilesAreRefused()
{
    QFETCH(QByteArray, data);
    QFETCH(int, line);
    QFETCH(QString, says);
    // a project is open: a refused file must leave it as it was
    Project p;
    p.createNode(40, 200);
    QVERIFY(load(p, fixture()));
    p.node(2)->dnsName = QStringLiteral("edited");
    p.setModified(true);
    QSignalSpy replaced(&p, &Project::projectReplaced);

    ProjectReader reader;
    QVERIFY(!load(p, data, &reader));
    QCOMPARE(reader.errorLine(), line);
    QVERIFY2(reader.errorString().contains(says), qPrintable(reader.errorString()));
    QVERIFY(reader.errorString().startsWith(QStringLiteral("Line %1: ").arg(line)));
    QCOMPARE(replaced.size(), 0);
    QCOMPARE(p.icos.liveCount(), 5);
    QCOMPARE(p.node(2)->dnsName, QStringLiteral("edited"));
    QVERIFY(p.isModified());
    QCOMPARE(p.settings.analysisInterval, 7000);
}

void TestProjectFile::loopIsRefused()
{
    // parents and children agree but go round in a ring
    Project ring;
    ring.createNode(40, 200);
    ring.createNode(100, 100);
    ring.createNode(200, 100);
    ring.createNode(300, 100);
    ring.attachChild(1, 2);
    ring.attachChild(2, 3);
    ring.attachChild(3, 1);
    QByteArray data;
    QVERIFY(ProjectWriter().serialize(ring, &data));
    Project p;
    p.createNode(40, 200);
    ProjectReader reader;
    QVERIFY(!load(p, data, &reader));
    QVERIFY2(reader.errorString().contains(QStringLiteral("loop")), qPrintable(reader.errorString()));
    QVERIFY(reader.errorLine() > 20);
}

void TestProjectFile::markersCountOnlyWhereBlocksStart()
{
    QList<QByteArray> lines = linesOf(fixture());
    lines[Block2 + 12 - 1] = "[new]";     // a machine named "[new]"
    lines[Block2 + 18 - 1] = "-1";        // and a machine name "-1"
    lines[Block2 + 15 - 1] = "[FINAL]";   // and a DNS name "[FINAL]"
    Project p;
    p.createNode(40, 200);
    QVERIFY(load(p, join(lines)));
    QCOMPARE(p.node(2)->nameLabel, QStringLiteral("[new]"));
    QCOMPARE(p.node(2)->machineName, QStringLiteral("-1"));
    QCOMPARE(p.node(2)->dnsName, QStringLiteral("[FINAL]"));
    QCOMPARE(p.icos.liveCount(), 5);
}

void TestProjectFile::fileMayEndWithoutFinal()
{
    QList<QByteArray> lines = linesOf(fixture());
    lines.removeLast();
    Project p;
    p.createNode(40, 200);
    QVERIFY(load(p, join(lines)));
    QCOMPARE(p.icos.liveCount(), 5);
    // also with a lone LF at each line end, as some editors leave it
    QVERIFY(load(p, lines.join('\n')));
    QCOMPARE(p.icos.liveCount(), 5);
}

void TestProjectFile::outOfRangeValuesAreBroughtIntoRange_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("reported");
    QTest::newRow("interval 0 runs every 5000 ms") << 7 << QByteArray("0") << 5000 << false;
    QTest::newRow("negative interval") << 7 << QByteArray("-20") << 5000 << false;
    QTest::newRow("link width 0") << 6 << QByteArray("0") << 1 << true;
    QTest::newRow("link width 500") << 6 << QByteArray("500") << 20 << true;
    QTest::newRow("port threads 0") << 8 << QByteArray("0") << 1 << true;
    QTest::newRow("search threads huge") << 9 << QByteArray("99999999") << 4096 << true;
    QTest::newRow("analysis mode 9") << 10 << QByteArray("9") << 1 << true;
    // the map size comes within what the background window holds: 800..9999 x 600..9999
    QTest::newRow("map width 0") << 2 << QByteArray("0") << 800 << true;
    QTest::newRow("map width -5") << 2 << QByteArray("-5") << 800 << true;
    QTest::newRow("map width 500") << 2 << QByteArray("500") << 800 << true;
    QTest::newRow("map width 799") << 2 << QByteArray("799") << 800 << true;
    QTest::newRow("map width 800") << 2 << QByteArray("800") << 800 << false;
    QTest::newRow("map width 9999") << 2 << QByteArray("9999") << 9999 << false;
    QTest::newRow("map width 10000") << 2 << QByteArray("10000") << 9999 << true;
    QTest::newRow("map width 12000") << 2 << QByteArray("12000") << 9999 << true;
    QTest::newRow("map width 65535") << 2 << QByteArray("65535") << 9999 << true;
    QTest::newRow("map height 0") << 3 << QByteArray("0") << 600 << true;
    QTest::newRow("map height 599") << 3 << QByteArray("599") << 600 << true;
    QTest::newRow("map height 600") << 3 << QByteArray("600") << 600 << false;
    QTest::newRow("map height 9999") << 3 << QByteArray("9999") << 9999 << false;
    QTest::newRow("map height 12000") << 3 << QByteArray("12000") << 9999 << true;
    QTest::newRow("time-out 0") << Block2 + 19 << QByteArray("0") << 1 << true;
    QTest::newRow("time-out of a day") << Block2 + 19 << QByteArray("86400000") << 600000 << true;
    QTest::newRow("buffer -1") << Block2 + 20 << QByteArray("-1") << 1 << true;
    QTest::newRow("records 0") << Block2 + 25 << QByteArray("0") << 1 << true;
    QTest::newRow("records two billion") << Block2 + 25 << QByteArray("2000000000") << 100000 << true;
    QTest::newRow("icon size 0") << Block2 + 11 << QByteArray("0") << 1 << true;
    QTest::newRow("state -1") << Block2 + 26 << QByteArray("-1") << 0 << true;
    QTest::newRow("type 40 is tolerated") << Block2 + 10 << QByteArray("40") << 40 << false;
}

void TestProjectFile::outOfRangeValuesAreBroughtIntoRange()
{
    QFETCH(int, line);
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QFETCH(bool, reported);
    QList<QByteArray> lines = linesOf(fixture());
    lines[line - 1] = value;
    Project p;
    p.createNode(40, 200);
    ProjectReader reader;
    QVERIFY2(load(p, join(lines), &reader), qPrintable(reader.errorString()));
    const Tico &n = *p.node(2);
    const ProjectSettings &s = p.settings;
    const QHash<int, int> read{
        {2, s.backgroundWidth},     {3, s.backgroundHeight},   {6, s.linkWidth},          {7, s.analysisInterval},
        {8, s.portCheckThreadLimit}, {9, s.searchThreadLimit}, {10, s.analysisMode},
        {Block2 + 10, n.nodeType},  {Block2 + 11, n.iconSize}, {Block2 + 19, n.timeout},
        {Block2 + 20, n.bufferSize}, {Block2 + 25, n.maxRecords}, {Block2 + 26, n.analysisState},
    };
    QCOMPARE(read.value(line), expected);
    QCOMPARE(!reader.adjustments().isEmpty(), reported);
}

void TestProjectFile::roundTrip()
{
    Project p;
    p.createNode(40, 200);
    Topology t(p);
    for (int i = 1; i < 6; ++i)
        p.createNode(50 * i, 60);
    t.linkNodes(0, 1);
    t.linkNodes(1, 2);
    t.linkNodes(1, 3);
    p.deleteNode(4);
    Tico &n = *p.node(3);
    n.nameLabel = QString::fromUtf8("Cámara “norte” €");
    n.smallLabel = n.nameLabel;
    n.addressLabel = QStringLiteral("172.016.000.009");
    n.description = QString::fromUtf8("Línea uno\r\nLínea dos\r\n\r\nfin");
    n.mailList = {QStringLiteral("a@x.org,\"quoted\" <b@y.org>"), {}, {}, {}, {}, {}, {}, QStringLiteral("z@z.org")};
    n.execFile[3] = QStringLiteral("/opt/my tools/run,me.sh");
    n.soundOnce[7] = 0;
    n.alarmMatrix[5][3] = 1;
    n.conditionLimits[4] = 1234;
    n.otherData[11] = QStringLiteral("+34 600 000 000");
    n.showMachineName = false;
    n.dnsName = n.nameLabel;
    p.settings.lostSoundFile = QStringLiteral("/snd/lost it.wav");
    p.settings.linkColor = 0x00ABCDEF;

    for (int i : {0, 1, 2, 3, 5})
        p.node(i)->smallLabel = p.node(i)->nameLabel;   // as the reader rebuilds it
    QByteArray first;
    QVERIFY(ProjectWriter().serialize(p, &first));
    Project q;
    q.createNode(40, 200);
    ProjectReader reader;
    QVERIFY2(reader.read(first, QStringLiteral("/x.pry"), q), qPrintable(reader.errorString()));
    const Tico &m = *q.node(3);
    QCOMPARE(m.nameLabel, n.nameLabel);
    QCOMPARE(m.description, n.description);
    QCOMPARE(m.mailList, n.mailList);
    QCOMPARE(m.execFile, n.execFile);
    QCOMPARE(m.soundOnce, n.soundOnce);
    QCOMPARE(m.alarmMatrix, n.alarmMatrix);
    QCOMPARE(m.conditionLimits, n.conditionLimits);
    QCOMPARE(m.otherData, n.otherData);
    QVERIFY(!q.node(4));
    QCOMPARE(q.node(1)->children, (QList<int>{2, 3}));
    QCOMPARE(q.settings.lostSoundFile, p.settings.lostSoundFile);
    QByteArray second;
    QVERIFY(ProjectWriter().serialize(q, &second));
    // the local machine's labels are this computer's on both sides; the rest is byte for byte
    QCOMPARE(second, first);
}

void TestProjectFile::trailingEmptySlotsAreNotWritten()
{
    Project p;
    p.createNode(40, 200);
    for (int i = 1; i < 5; ++i)
        p.createNode(50 * i, 60);
    p.deleteNode(4);
    p.deleteNode(3);
    p.deleteNode(1);
    QByteArray data;
    QVERIFY(ProjectWriter().serialize(p, &data));
    const QList<QByteArray> lines = linesOf(data);
    QCOMPARE(lines.back(), QByteArray("[FINAL]"));
    QVERIFY(lines[lines.size() - 2] != "-1");
    QCOMPARE(lines.count("[new]"), 3);   // slots 0, 1 (empty) and 2
    Project q;
    q.createNode(40, 200);
    QVERIFY(ProjectReader().read(data, QString(), q));
    QCOMPARE(q.icos.size(), 3);
    QVERIFY(!q.node(1));
    QCOMPARE(q.createNode(0, 0), 1);   // by hand the empty slot is reused after the load
}

void TestProjectFile::writerRefusesLineBreaks()
{
    struct Case {
        const char *name;
        std::function<void(Project &)> spoil;
    };
    const QList<Case> cases{
        {"name label", [](Project &p) { p.node(1)->nameLabel = QStringLiteral("a\nb"); }},
        {"DNS name", [](Project &p) { p.node(1)->dnsName = QStringLiteral("a\rb"); }},
        {"other data", [](Project &p) { p.node(1)->otherData[3] = QString(QChar(0)); }},
        {"e-mail lists", [](Project &p) { p.node(1)->mailList[2] = QStringLiteral("x@y\n"); }},
        {"background picture path", [](Project &p) { p.settings.backgroundImageFile = QStringLiteral("/tmp/a\nb.jpg"); }},
    };
    for (const Case &c : cases) {
        Project p;
        p.createNode(40, 200);
        p.createNode(90, 200);
        c.spoil(p);
        ProjectWriter writer;
        QByteArray data;
        QVERIFY2(!writer.serialize(p, &data), c.name);
        QVERIFY2(writer.errorString().contains(QLatin1String(c.name)), qPrintable(writer.errorString()));
        QVERIFY(data.isEmpty());
    }
    // values entering the model are made to fit on one line
    QCOMPARE(singleLine(QString::fromUtf8("a\r\nb\0c", 7)), QStringLiteral("a  bc"));
    // a description can hold line breaks: it is shifted
    Project p;
    p.createNode(40, 200);
    p.node(0)->description = QStringLiteral("x\n\r\t\f\ny\n");
    QByteArray data;
    QVERIFY(ProjectWriter().serialize(p, &data));
    QCOMPARE(linesOf(data).size(), 20 + 56 + 1);
}

void TestProjectFile::saveReplacesTheFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("net.pry"));
    Project p;
    p.createNode(40, 200);
    p.createNode(90, 200);
    ProjectWriter writer;
    QVERIFY(writer.writeFile(p, path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    // a save that fails half-way leaves the previous file as it was
    p.node(1)->machineName = QStringLiteral("broken\nname");
    QVERIFY(!writer.writeFile(p, path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), saved);
    f.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("net.pry")});
    // a folder that does not exist: an error, not a crash
    QVERIFY(!writer.writeFile(p, dir.filePath(QStringLiteral("missing/x.pry"))));
    QVERIFY(!writer.errorString().isEmpty());
    ProjectReader reader;
    QVERIFY(!reader.readFile(dir.filePath(QStringLiteral("nothing.pry")), p));
    QVERIFY(reader.errorString().contains(QStringLiteral("nothing.pry")));
}

void TestProjectFile::localIdentityIsOptional()
{
    Project p;
    p.createNode(40, 200);
    ProjectReader reader;
    reader.setLocalIdentity({});
    QVERIFY(reader.read(fixture(), QString(), p));
    QCOMPARE(p.node(0)->nameLabel, QStringLiteral("OLD-PC"));
    QCOMPARE(p.node(0)->addressLabel, QStringLiteral("192.168.001.002"));
}

void TestProjectFile::backgroundPicture()
{
    QList<QByteArray> lines = linesOf(fixture());
    lines[0] = "/nonexistent/plan.jpg";
    lines[3] = "2";
    Project p;
    p.createNode(40, 200);
    ProjectReader reader;
    QVERIFY(load(p, join(lines), &reader));
    QCOMPARE(reader.missingBackground(), QStringLiteral("/nonexistent/plan.jpg"));
    QVERIFY(p.settings.backgroundImageFile.isEmpty());
    QCOMPARE(p.settings.backgroundImageMode, QStringLiteral("2"));

    lines[0] = CENTINEX_FIXTURES "/original.pry";   // any file that exists
    QVERIFY(load(p, join(lines), &reader));
    QVERIFY(reader.missingBackground().isEmpty());
    QCOMPARE(p.settings.backgroundImageFile, QStringLiteral(CENTINEX_FIXTURES "/original.pry"));
}

void TestProjectFile::progressAndSignals()
{
    Project p;
    p.createNode(40, 200);
    QSignalSpy replaced(&p, &Project::projectReplaced);
    ProjectReader reader;
    QList<int> done;
    QStringList names;
    reader.setProgressHandler([&](int n, int total, const Tico &t) {
        done << n;
        QCOMPARE(total, 5);
        names << nodeTypeName(t.nodeType);
    });
    QVERIFY(load(p, fixture(), &reader));
    QCOMPARE(done, (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(names, (QStringList{"Local", "Router", "Printer", "PC", "Camera"}));
    QCOMPARE(replaced.size(), 1);
    // a port scan in the open project blocks opening another
    p.node(3)->portScanRunning = true;
    QVERIFY(!reader.read(fixture(), QString(), p));
    QCOMPARE(reader.errorString(), refusalText(Refusal::OpenWhilePortsAnalysed));
}

void TestProjectFile::recentList_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("first") << QStringList{"/a.pry"} << QStringList{"/a.pry"};
    QTest::newRow("newest first") << QStringList{"/a.pry", "/b.pry"} << QStringList{"/b.pry", "/a.pry"};
    QTest::newRow("same project twice is kept once at the top") << QStringList{"/a.pry", "/a.pry"}
                                                                << QStringList{"/a.pry"};
    QTest::newRow("in the list but not first is inserted again") << QStringList{"/a.pry", "/b.pry", "/a.pry"}
                                                                 << QStringList{"/a.pry", "/b.pry", "/a.pry"};
    QStringList eleven, ten;
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("/p%1.pry").arg(i);
    for (int i = 10; i >= 1; --i)
        ten << QStringLiteral("/p%1.pry").arg(i);
    QTest::newRow("at most ten") << eleven << ten;
    QTest::newRow("a path with a line feed is not kept") << QStringList{"/a.pry", "/b\n.pry"} << QStringList{"/a.pry"};
}

void TestProjectFile::recentList()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, list);
    RecentProjects recent;
    for (const QString &path : opened)
        recent.add(path);
    QCOMPARE(recent.paths(), list);
}

void TestProjectFile::recentListFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data/lasts.lpr"));
    RecentProjects recent;
    QVERIFY(recent.load(file));   // missing: empty, no error
    QVERIFY(recent.paths().isEmpty());
    recent.add(QString::fromUtf8("/home/ana/proyectos/Año.pry"));
    recent.add(QStringLiteral("/srv/b.pry"));
    QVERIFY(recent.save(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("/srv/b.pry\r\n/home/ana/proyectos/A\xc3\xb1o.pry\r\n"));
    f.close();
    // a list written by the first version, in Windows-1252
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("C:\\Centinex\\proyectos\\A\xf1o.pry\r\nC:\\x.pry\r\n");
    f.close();
    RecentProjects again;
    QVERIFY(again.load(file));
    QCOMPARE(again.paths(), (QStringList{QString::fromUtf8("C:\\Centinex\\proyectos\\Año.pry"), "C:\\x.pry"}));
}

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
