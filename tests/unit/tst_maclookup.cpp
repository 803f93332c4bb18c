#include "discovery/maclookup.h"
#include "net/neighbourtable.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// MAC and manufacturer lookup: the prefix list's key and line rules, the reading
// of the kernel's neighbour table, the generator of the prefix list, and a lookup
// that sends nothing but one datagram to loopback.
class TestMacLookup : public QObject
{
    Q_OBJECT

private slots:
    void manufacturer_data();
    void manufacturer();
    void lineEndings_data();
    void lineEndings();
    void missingListIsEmpty();

    void neighbourTable_data();
    void neighbourTable();
    void linkOfAnAddress_data();
    void linkOfAnAddress();

    void generatorWritesTheListFormat();
    void generatorRefusesMissingInput();

    void addressWithoutNeighbourGivesNoMac_data();
    void addressWithoutNeighbourGivesNoMac();
    void offLinkAddressIsSentNothing();
    void loopbackLookupSendsOneDatagram();
    void localMacAddressForm();
};

namespace {

// Base folder of every fixture file; the macro must expand to a string literal, since
// QStringLiteral accepts nothing else.
const QString Fixtures = QStringLiteral(CENTINEX_FIXTURES);
// The script is found two folders above the fixtures; generatorWritesTheListFormat fails, with
// this path as its message, when it is absent.
const QString Generator = Fixtures + QStringLiteral("/../../tools/gen-oui.sh");

quint32 ipv4(const char *text)
{
    // Gives the address as a host-order number; text that QHostAddress cannot read as IPv4 gives
    // 0.
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so a missing fixture shows up as a failed entry
    // count rather than a crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A UDP socket bound to 127.0.0.1 on a port the system picks.
class LoopbackReceiver
{
public:
    // The port stays 0 if socket, bind or getsockname fails, and the loopback test checks that
    // before any lookup; binding to port 0 lets the system pick a free one.
    LoopbackReceiver()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        // getsockname fills in the port the system chose; ntohs turns it from network to host
        // order.
        m_port = ntohs(a.sin_port);
    }
    ~LoopbackReceiver()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }

    // Datagrams received: waits up to waitMs for the first, then takes what is queued.
    int receive(int waitMs)
    {
        int count = 0;
        pollfd p {m_fd, POLLIN, 0};
        // Only the first poll waits; after the first datagram the timeout drops to 0, draining
        // what is already queued and stopping at the first empty poll. For example, two queued
        // datagrams give 2 with no further wait.
        while (::poll(&p, 1, count == 0 ? waitMs : 0) == 1) {
            char buffer[64];
            // Sixty-four bytes is enough to count a datagram, because recv on a datagram socket
            // discards whatever part of a longer one does not fit.
            if (::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT) < 0)
                break;
            ++count;
        }
        return count;
    }

private:
    // Stays -1 when socket fails, and the destructor closes only a valid descriptor.
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace

// The prefix list of the fixture, in file order:
//   1 00000C Cisco Systems, Inc
//   2 001A2B Ayecom Technology Co., Ltd.
//   3 0001C8 THOMAS CONRAD CORP.
//   4 0001C8 CONRAD CORP.                       (the same prefix again)
//   5 00e0fc<tab>HUAWEI TECHNOLOGIES CO.,LTD     (lower case, tab as separator)
//   6 58B568 SECURITAS DIRECT ESPAÑA, SAU        (Windows-1252)
//   7 00035F Prüftechnik Condition Monitoring... (UTF-8)
//   8 3C5AB4 Google, Inc.
//   9 F4BD9E Cisco Systems, Inc                  (no line break after the last line)
// Lines end with CRLF.
void TestMacLookup::manufacturer_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("expected");

    // The text getManufacturer returns for any MAC it cannot key or cannot find.
    const QString none = QStringLiteral("No Manufacturer.");
    const QString ayecom = QStringLiteral("Ayecom Technology Co., Ltd.");

    QTest::newRow("first line") << "00:00:0C:12:34:56" << "Cisco Systems, Inc";
    QTest::newRow("upper case") << "00:1A:2B:3C:4D:5E" << ayecom;
    QTest::newRow("lower case") << "00:1a:2b:3c:4d:5e" << ayecom;
    QTest::newRow("lower-case line") << "00:E0:FC:01:02:03" << "HUAWEI TECHNOLOGIES CO.,LTD";
    QTest::newRow("dashes") << "00-1A-2B-3C-4D-5E" << ayecom;
    // The characters at positions 3 and 6 are skipped whatever they are, so the key here is
    // 001a2B, which matches regardless of case.
    QTest::newRow("any two separators") << "00.1a/2B" << ayecom;
    // Eight characters is the shortest input that still yields all six key digits.
    QTest::newRow("exactly 8 characters") << "00:1A:2B" << ayecom;
    // The prefix 0001C8 is listed twice, and the earlier line wins.
    QTest::newRow("first of two lines") << "00:01:C8:AA:BB:CC" << "THOMAS CONRAD CORP.";
    QTest::newRow("Windows-1252 line") << "58:B5:68:00:00:01" << QStringLiteral("SECURITAS DIRECT ESPA\u00d1A, SAU");
    QTest::newRow("UTF-8 line") << "00:03:5F:00:00:01"
                                << QStringLiteral("Pr\u00fcftechnik Condition Monitoring GmbH & Co. KG");
    QTest::newRow("before a CRLF") << "3C:5A:B4:00:00:01" << "Google, Inc.";
    QTest::newRow("last line") << "F4:BD:9E:00:00:01" << "Cisco Systems, Inc";

    QTest::newRow("prefix not in the list") << "AC:DE:49:00:00:01" << none;
    // the key is characters 1, 2, 4, 5, 7, 8: without separators it is another prefix
    QTest::newRow("no separators") << "001A2B3C4D5E" << none;
    // The short byte shifts everything after it: characters 1, 2, 4, 5, 7, 8 of "0:1A:2B:" give
    // "0:A:B:", which is no prefix.
    QTest::newRow("one-digit byte") << "0:1A:2B:3C:4D:5E" << none;
    QTest::newRow("leading blank") << " 00:1A:2B:3C:4D:5E" << none;
    QTest::newRow("7 characters") << "00:1A:2" << none;
    QTest::newRow("No MAC.") << "No MAC." << none;
    QTest::newRow("empty") << "" << none;
    // Lookup goes by key only; manufacturer names are never searched.
    QTest::newRow("name is not searched") << "Cisco Systems" << none;
}

void TestMacLookup::manufacturer()
{
    QFETCH(QString, mac);
    QFETCH(QString, expected);
    ManufacturerList list;
    QVERIFY2(list.load(Fixtures + QStringLiteral("/manufacturers.pxs")), qPrintable(list.errorString()));
    // Nine entries for nine lines, so the repeated prefix is kept as its own entry rather than
    // merged.
    QCOMPARE(list.size(), 9);
    QCOMPARE(list.getManufacturer(mac), expected);
}

void TestMacLookup::lineEndings_data()
{
    QTest::addColumn<QByteArray>("content");

    // Every row holds the same two entries and differs only in the line breaks around them, and
    // each row must still yield both lookups.
    QTest::newRow("LF") << QByteArray("001A2B Ayecom\n00000C Cisco\n");
    QTest::newRow("CRLF") << QByteArray("001A2B Ayecom\r\n00000C Cisco\r\n");
    QTest::newRow("CR") << QByteArray("001A2B Ayecom\r00000C Cisco\r");
    QTest::newRow("none after the last") << QByteArray("001A2B Ayecom\r\n00000C Cisco");
    QTest::newRow("empty lines") << QByteArray("\r\n001A2B Ayecom\r\n\r\n00000C Cisco\r\n\r\n");
}

void TestMacLookup::lineEndings()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lm.pxs"));
    QVERIFY(writeAll(path, content));
    ManufacturerList list;
    QVERIFY(list.load(path));
    QCOMPARE(list.getManufacturer(QStringLiteral("00:1A:2B:00:00:00")), QStringLiteral("Ayecom"));
    QCOMPARE(list.getManufacturer(QStringLiteral("00:00:0C:00:00:00")), QStringLiteral("Cisco"));
}

void TestMacLookup::missingListIsEmpty()
{
    ManufacturerList list;
    QVERIFY(list.load(Fixtures + QStringLiteral("/manufacturers.pxs")));
    QVERIFY(!list.isEmpty());

    // a failed load leaves nothing of the list loaded before
    const QString missing = Fixtures + QStringLiteral("/no-such-dir/lm.pxs");
    // The folder does not exist, so opening fails however the file is named.
    QVERIFY(!list.load(missing));
    QVERIFY(list.isEmpty());
    QVERIFY(list.errorString().contains(missing));
    // After the failed load, lookups fall back to the no-match text.
    QCOMPARE(list.getManufacturer(QStringLiteral("00:00:0C:12:34:56")), QStringLiteral("No Manufacturer."));

    QVERIFY(list.load(Fixtures + QStringLiteral("/manufacturers.pxs")));
    // A successful load clears the message left by the failed one.
    QVERIFY(list.errorString().isEmpty());
}

// The fixture lists, for 10.213.0.11 to .15 and .99:
//   .11 resolved on veth-a
//   .99 incomplete (00:00:00:00:00:00, flags 0x0) on veth-a and on veth-b
//   .12 resolved on veth-b and, with another address, on veth-a
//   .13 resolved and permanent (0x6)
//   .14 a published proxy entry (0xc), not resolved
//   .15 an InfiniBand neighbour with a 20-byte address
void TestMacLookup::neighbourTable_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");

    QTest::newRow("resolved") << "10.213.0.11" << "veth-a" << "02:00:0A:D5:00:0B";
    // An empty device matches an entry on any device.
    QTest::newRow("resolved, any device") << "10.213.0.11" << "" << "02:00:0A:D5:00:0B";
    // When the requested device has no entry, a resolved entry on another device is still
    // returned.
    QTest::newRow("resolved, other device") << "10.213.0.11" << "veth-b" << "02:00:0A:D5:00:0B";
    QTest::newRow("incomplete") << "10.213.0.99" << "veth-a" << "No MAC.";
    QTest::newRow("incomplete, any device") << "10.213.0.99" << "" << "No MAC.";
    // With entries on two devices, the entry of the requested device is preferred over table
    // order.
    QTest::newRow("two devices, first") << "10.213.0.12" << "veth-b" << "02:AA:BB:CC:DD:0C";
    QTest::newRow("two devices, second") << "10.213.0.12" << "veth-a" << "02:00:0A:D5:00:0C";
    // When neither device matches, the first entry in table order is taken.
    QTest::newRow("two devices, neither") << "10.213.0.12" << "eth9" << "02:AA:BB:CC:DD:0C";
    QTest::newRow("permanent") << "10.213.0.13" << "veth-a" << "02:00:0A:D5:00:0D";
    QTest::newRow("proxy entry") << "10.213.0.14" << "veth-a" << "No MAC.";
    QTest::newRow("not 6 bytes") << "10.213.0.15" << "ib0" << "No MAC.";
    QTest::newRow("absent") << "10.213.0.16" << "veth-a" << "No MAC.";
    QTest::newRow("text prefix of another") << "10.213.0.1" << "veth-a" << "No MAC.";
}

void TestMacLookup::neighbourTable()
{
    QFETCH(QString, address);
    QFETCH(QString, device);
    QFETCH(QString, expected);
    const QList<NeighbourEntry> entries = parseNeighbourTable(readAll(Fixtures + QStringLiteral("/proc-net-arp.txt")));
    // The six addresses give eight lines, since .99 and .12 appear twice. Incomplete, proxy and
    // non-6-byte lines are still parsed and are only rejected when looked up.
    QCOMPARE(entries.size(), 8);
    QCOMPARE(macText(findHardwareAddress(entries, ipv4(qPrintable(address)), device)), expected);
}

void TestMacLookup::linkOfAnAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expectedDevice");

    QTest::newRow("loopback") << "127.0.0.1" << "lo";
    QTest::newRow("most specific of two") << "192.0.2.77" << "eth0";
    QTest::newRow("wider subnet") << "192.0.9.1" << "eth1";
    // A /32 mask matches only the peer address itself, so .2 next to it finds no link.
    QTest::newRow("point-to-point peer") << "198.51.100.1" << "tun0";
    QTest::newRow("beside the point-to-point peer") << "198.51.100.2" << "";
    QTest::newRow("on no subnet") << "203.0.113.5" << "";
}

void TestMacLookup::linkOfAnAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, expectedDevice);
    const QList<LocalLink> links = {
        {QStringLiteral("lo"), ipv4("127.0.0.1"), ipv4("255.0.0.0"), false},
        {QStringLiteral("eth1"), ipv4("192.0.9.9"), ipv4("255.255.0.0"), true},
        {QStringLiteral("eth0"), ipv4("192.0.2.10"), ipv4("255.255.255.0"), true},
        {QStringLiteral("tun0"), ipv4("198.51.100.1"), ipv4("255.255.255.255"), false},
    };
    const auto link = linkFor(ipv4(qPrintable(address)), links);
    // An empty device string in the row means linkFor must find no link.
    QCOMPARE(link ? link->device : QString(), expectedDevice);
}

void TestMacLookup::generatorWritesTheListFormat()
{
    QVERIFY2(QFile::exists(Generator), qPrintable(Generator));
    QTemporaryDir dir;
    // the folders below the output are made as needed
    const QString output = dir.filePath(QStringLiteral("data/sdat/lm.pxs"));
    QProcess sh;
    // Arguments are the script, the registry sample and the output path.
    sh.start(QStringLiteral("sh"), {Generator, Fixtures + QStringLiteral("/oui-sample.txt"), output});
    QVERIFY(sh.waitForFinished());
    // On failure, the script's standard error becomes the test message.
    QVERIFY2(sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0, sh.readAllStandardError().constData());

    // ordered by prefix, a prefix listed twice keeping registry order; names
    // without their trailing blanks; UTF-8 copied as it is; LF line ends
    const QByteArray expected = "00000C Cisco Systems, Inc\n"
                                "0001C8 THOMAS CONRAD CORP.\n"
                                "0001C8 CONRAD CORP.\n"
                                "00035F Pr\xc3\xbc" "ftechnik Condition Monitoring GmbH & Co. KG\n"
                                "089798 COMPAL INFORMATION (KUNSHAN) CO., LTD.\n"
                                "58B568 SECURITAS DIRECT ESPA\xc3\x91" "A, SAU\n";
    QCOMPARE(readAll(output), expected);

    ManufacturerList list;
    QVERIFY(list.load(output));
    // The generated LF list loads, and a lower-case MAC finds the name stored as UTF-8.
    QCOMPARE(list.getManufacturer(QStringLiteral("58:b5:68:01:02:03")), QStringLiteral("SECURITAS DIRECT ESPA\u00d1A, SAU"));
    // The prefix listed twice still resolves to its first line, which the kept registry order
    // ensures.
    QCOMPARE(list.getManufacturer(QStringLiteral("00:01:C8:01:02:03")), QStringLiteral("THOMAS CONRAD CORP."));
}

void TestMacLookup::generatorRefusesMissingInput()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("lm.pxs"));
    QProcess sh;
    // The input names a file never created in the fresh temporary folder.
    sh.start(QStringLiteral("sh"), {Generator, dir.filePath(QStringLiteral("oui.txt")), output});
    QVERIFY(sh.waitForFinished());
    QVERIFY(sh.exitCode() != 0);
    // No output may be left behind, not even an empty file.
    QVERIFY(!QFile::exists(output));
}

// None of these sends anything: a loopback address of this computer is its own,
// and the rest are no addresses.
void TestMacLookup::addressWithoutNeighbourGivesNoMac_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("loopback") << "127.0.0.1";
    QTest::newRow("loopback, padded") << "127.000.000.001";
    QTest::newRow("no address") << "---.---.---.---";
    QTest::newRow("empty") << "";
    QTest::newRow("part above 255") << "127.0.0.256";
    QTest::newRow("three parts") << "127.0.1";
    QTest::newRow("name") << "localhost";
}

void TestMacLookup::addressWithoutNeighbourGivesNoMac()
{
    QFETCH(QString, address);
    QCOMPARE(getMacAddress(address), QStringLiteral("No MAC."));
}

void TestMacLookup::offLinkAddressIsSentNothing()
{
    const QList<LocalLink> links = {{QStringLiteral("lo"), ipv4("127.0.0.1"), ipv4("255.0.0.0"), false}};
    NeighbourLookup lookup;
    const NeighbourLookupResult r = lookup.lookup(ipv4("203.0.113.5"), links);
    QVERIFY(!r.probeSent);
    QVERIFY(r.hardwareAddress.isEmpty());
    QVERIFY(r.device.isEmpty());
}

void TestMacLookup::loopbackLookupSendsOneDatagram()
{
    LoopbackReceiver receiver;
    // Port 0 means the receiver could not bind, and a lookup against it would prove nothing.
    QVERIFY(receiver.port() != 0);
    // The device found here for the host's own links is the one the lookup must report.
    const auto link = linkFor(ipv4("127.0.0.1"), localLinks());
    if (!link)
        QSKIP("no loopback interface is up here");

    NeighbourLookup lookup;
    // The probe goes to the receiver's port so that it can be counted.
    lookup.setProbePort(receiver.port());
    // This call passes no link list, yet it must report the same device as linkFor over
    // localLinks().
    const NeighbourLookupResult r = lookup.lookup(ipv4("127.0.0.1"));
    QVERIFY2(r.probeSent, qPrintable(r.errorText));
    QCOMPARE(r.device, link->device);
    QVERIFY(r.hardwareAddress.isEmpty()); // loopback has no neighbours
    // Exactly one datagram within five seconds; a second one already queued would make the count
    // 2.
    QCOMPARE(receiver.receive(5000), 1);
}

void TestMacLookup::localMacAddressForm()
{
    const QString mac = localMacAddress();
    if (mac == QStringLiteral("No MAC."))
        QSKIP("this computer has no interface with an IPv4 address and a hardware address");
    // Six upper-case hex pairs joined by colons, the same form the neighbour-table tests expect
    // from macText.
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"));
    QVERIFY2(form.match(mac).hasMatch(), qPrintable(mac));
    QVERIFY(mac != QStringLiteral("00:00:00:00:00:00"));
}

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMacLookup)
#include "tst_maclookup.moc"
