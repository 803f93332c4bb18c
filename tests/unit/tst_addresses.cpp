/*
 * Table-driven checks of the address text helpers. `validity` tests which dotted-quad texts
 * `isValidAddress` accepts, and `padding` tests `padAddress` and `unpadAddress` on the same
 * inputs. Each `_data` function adds named rows, and QTest runs the matching test once per row,
 * reading each column with QFETCH.
 */
#include "model/address.h"

#include <QTest>

class TestAddresses : public QObject
{
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
    void padding_data();
    void padding();
};

// Surrounding blanks are accepted, but blanks inside are not. Each part may have up to three
// digits with leading zeros; four digits fail. A last part of 255 is rejected while 254 is
// accepted. Loopback and all-zero addresses are rejected whether padded or not.
void TestAddresses::validity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "192.168.1.10" << true;
    QTest::newRow("padded") << "192.168.001.010" << true;
    QTest::newRow("blanks around are trimmed") << "  10.0.0.1 " << true;
    QTest::newRow("shortest") << "1.0.0.0" << true;
    QTest::newRow("no address") << NoAddressText << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("inner blank") << "10.0. 0.1" << false;
    QTest::newRow("minus") << "10.0.0.-1" << false;
    QTest::newRow("too short") << "1.0.0." << false;
    QTest::newRow("too long") << "0010.000.000.001" << false;
    QTest::newRow("three parts") << "10.0.0001" << false;
    QTest::newRow("five parts") << "1.1.1.1.1" << false;
    QTest::newRow("empty part") << "10..0.1.1" << false;
    QTest::newRow("letters") << "10.0.0.a" << false;
    QTest::newRow("hex part") << "10.0.0.$1" << false;
    QTest::newRow("part 256") << "10.256.0.1" << false;
    QTest::newRow("last part 255") << "10.0.0.255" << false;
    QTest::newRow("last part 254") << "10.0.0.254" << true;
    QTest::newRow("loopback") << "127.0.0.1" << false;
    QTest::newRow("padded loopback") << "127.000.000.001" << false;
    QTest::newRow("all zero") << "0.0.0.0" << false;
    QTest::newRow("padded all zero") << "000.000.000.000" << false;
}

void TestAddresses::validity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidAddress(text), valid);
}

// `padAddress` writes every part as three digits and `unpadAddress` drops leading zeros. Leading
// zeros are read as decimal, so "08" becomes 8. Text that is not an address, or has a part out of
// range such as 300, passes through both unchanged.
void TestAddresses::padding_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("padded");
    QTest::addColumn<QString>("unpadded");
    QTest::newRow("plain") << "192.168.1.10" << "192.168.001.010" << "192.168.1.10";
    QTest::newRow("padded stays") << "010.000.000.009" << "010.000.000.009" << "10.0.0.9";
    QTest::newRow("leading zeros read as decimal, not octal") << "010.08.09.011" << "010.008.009.011" << "10.8.9.11";
    QTest::newRow("not an address") << "---.---.---.---" << "---.---.---.---" << "---.---.---.---";
    QTest::newRow("out of range") << "300.1.1.1" << "300.1.1.1" << "300.1.1.1";
}

void TestAddresses::padding()
{
    QFETCH(QString, plain);
    QFETCH(QString, padded);
    QFETCH(QString, unpadded);
    QCOMPARE(padAddress(plain), padded);
    QCOMPARE(unpadAddress(plain), unpadded);
}

QTEST_GUILESS_MAIN(TestAddresses)
#include "tst_addresses.moc"
