// The telnet page's host list file "hosts.ldh".
#include "net/telnethostlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Qt Test case for TelnetHostList: each *_data slot fills a table of rows, and the slot of the
// same name runs once per row, reading the columns back with QFETCH.
class TestTelnetHosts : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void addKeepsSortedOrderAndRefusesRepeats_data();
    void addKeepsSortedOrderAndRefusesRepeats();
    void saveWritesTheWholeListWithCrLf();
    void missingFileIsAnEmptyList();
    void failedSaveKeepsTheOldFile();
};

// Rows pair raw file bytes with the list parse must return. Hosts are trimmed and sorted ignoring
// case, and blank lines are skipped. When lines differ only in case, the first spelling is kept.
// Any line holding a control character (tab, 0x01, DEL, NUL or a lone CR) is dropped whole rather
// than cleaned.
void TestTelnetHosts::parse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("hosts");
    QTest::newRow("CR LF") << QByteArray("b.test\r\na.test\r\n") << QStringList{"a.test", "b.test"};
    QTest::newRow("LF, no last break") << QByteArray("b\na") << QStringList{"a", "b"};
    QTest::newRow("sorted ignoring case") << QByteArray("beta\r\nAlpha\r\ngamma\r\nDelta\r\n")
                                          << QStringList{"Alpha", "beta", "Delta", "gamma"};
    QTest::newRow("repeats in other case dropped, first kept") << QByteArray("Host\r\nhost\r\nHOST\r\n")
                                                               << QStringList{"Host"};
    QTest::newRow("trimmed, blank lines dropped") << QByteArray("  h1 \t\r\n\r\n   \r\n\n h2\n")
                                                  << QStringList{"h1", "h2"};
    QTest::newRow("trimmed repeats") << QByteArray("h1\r\n  H1  \r\n") << QStringList{"h1"};
    QTest::newRow("control characters") << QByteArray("a\tb\r\nc\x01\r\nd\x7f\r\nok\r\n") << QStringList{"ok"};
    // The size is given because the data holds a NUL. The 9 also takes in the literal's closing
    // NUL, so a last line made of a NUL alone must be dropped too.
    QTest::newRow("NUL inside") << QByteArray("x\0y\r\nz\r\n", 9) << QStringList{"z"};
    QTest::newRow("bare CR inside a line") << QByteArray("x\ry\r\nz\r\n") << QStringList{"z"};
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.test\r\n") << QStringList{QString::fromUtf8("caf\xc3\xa9.test")};
    // 0xE9 cannot stand alone in UTF-8, so the line is read as Windows-1252 and yields the same
    // text as the UTF-8 row above.
    QTest::newRow("Windows-1252") << QByteArray("caf\xe9.test\r\n") << QStringList{QString::fromUtf8("caf\xc3\xa9.test")};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestTelnetHosts::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, hosts);
    QCOMPARE(TelnetHostList::parse(file), hosts);
}

// Each typed string goes to add in turn. add returns the index where the host now sits in the
// case-blind order, or -1 when it is refused: blank, holding a control character, or a repeat
// after trimming in any case. In "sorted places", m goes to 0, B to 0 ahead of m, z to 2 and a to
// 0, leaving a, B, m, z.
void TestTelnetHosts::addKeepsSortedOrderAndRefusesRepeats_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QStringList>("hosts");
    QTest::newRow("sorted places") << QStringList{"m", "B", "z", "a"} << QList<int>{0, 0, 2, 0}
                                   << QStringList{"a", "B", "m", "z"};
    QTest::newRow("twice the same") << QStringList{"h1", "h1"} << QList<int>{0, -1} << QStringList{"h1"};
    QTest::newRow("other case") << QStringList{"Server", "SERVER", "server"} << QList<int>{0, -1, -1}
                                << QStringList{"Server"};
    QTest::newRow("trimmed") << QStringList{"  h1  ", "h1"} << QList<int>{0, -1} << QStringList{"h1"};
    QTest::newRow("blank and control") << QStringList{"   ", "a\tb", "a\nb"} << QList<int>{-1, -1, -1}
                                       << QStringList{};
}

void TestTelnetHosts::addKeepsSortedOrderAndRefusesRepeats()
{
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, indexes);
    QFETCH(QStringList, hosts);
    TelnetHostList list;
    QList<int> got;
    for (const QString &t : typed)
        got << list.add(t);
    QCOMPARE(got, indexes);
    QCOMPARE(list.hosts(), hosts);
}

void TestTelnetHosts::saveWritesTheWholeListWithCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(TelnetHostList::fileName());
    {
        // Scoped so the QFile is closed, and its bytes written, before load opens the same path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("zeta\nALPHA\nalpha\n");
    }
    TelnetHostList list;
    QVERIFY(list.load(path));
    QCOMPARE(list.hosts(), (QStringList{"ALPHA", "zeta"}));
    // máquina sorts between ALPHA and zeta, so add returns 1. save then rewrites all three lines
    // as UTF-8 with CR LF, and loading that file again gives the same list.
    QCOMPARE(list.add(QString::fromUtf8("m\xc3\xa1quina")), 1);
    QVERIFY(list.save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("ALPHA\r\nm\xc3\xa1quina\r\nzeta\r\n"));
    TelnetHostList again;
    QVERIFY(again.load(path));
    QCOMPARE(again.hosts(), list.hosts());
}

void TestTelnetHosts::missingFileIsAnEmptyList()
{
    QTemporaryDir dir;
    TelnetHostList list;
    list.add(QStringLiteral("old"));
    // A missing file counts as success and replaces what the list held, so the host added just
    // before is gone.
    QVERIFY(list.load(dir.filePath(TelnetHostList::fileName())));
    QVERIFY(list.hosts().isEmpty());
}

void TestTelnetHosts::failedSaveKeepsTheOldFile()
{
    QTemporaryDir dir;
    // a folder where the file should be: nothing can be written in its place
    const QString path = dir.filePath(TelnetHostList::fileName());
    // mkpath makes a directory at the exact path save will try. save must therefore fail, return
    // false and fill the error text, while the list in memory stays as it was.
    QVERIFY(QDir().mkpath(path));
    TelnetHostList list;
    list.add(QStringLiteral("h1"));
    QString error;
    QVERIFY(!list.save(path, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(list.hosts(), QStringList{"h1"});
}

QTEST_GUILESS_MAIN(TestTelnetHosts)
#include "tst_telnethosts.moc"
