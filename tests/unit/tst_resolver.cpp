#include "net/resolver.h"

#include <QTest>

// Only names this computer knows from /etc/hosts are asked here: the unit tests
// send nothing to a DNS server. Names served by DNS are tried in the test network.
class TestResolver : public QObject
{
    Q_OBJECT
private slots:
    void numericTextsAreNotNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("dotted") << "10.213.0.11";
        QTest::newRow("padded, octal to the C library") << "192.168.001.010";
        QTest::newRow("short form 10.1") << "10.1";
        QTest::newRow("one number") << "167772161";
        QTest::newRow("hexadecimal") << "0x0a000001";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("embedded NUL") << QString(QStringLiteral("local") + QChar(0) + QStringLiteral("host"));
    }
    void numericTextsAreNotNames()
    {
        QFETCH(QString, text);
        QCOMPARE(Resolver::addressOf(text), std::nullopt);
    }

    void localhostBothWays()
    {
        const auto address = Resolver::addressOf(QStringLiteral(" localhost "));
        QVERIFY(address.has_value());
        QCOMPARE(*address, quint32(0x7f000001));
        const auto name = Resolver::nameOf(0x7f000001);
        QVERIFY(name.has_value());
        QVERIFY2(name->startsWith(QStringLiteral("localhost")), qPrintable(*name));
    }
};

QTEST_GUILESS_MAIN(TestResolver)
#include "tst_resolver.moc"
