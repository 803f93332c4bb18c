// The connection watchdog through its seams (the connected-state query and the
// interface lookup): what the connection-return actions see of this computer.
#include "engine/alarmactions.h"
#include "engine/connectionwatchdog.h"

#include <QTemporaryDir>

#include <atomic>
#include <QTest>

class TestConnectionWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void returnMailCarriesTheAddressOfThatTick_data();
    void returnMailCarriesTheAddressOfThatTick();
};

void TestConnectionWatchdog::returnMailCarriesTheAddressOfThatTick_data()
{
    QTest::addColumn<QString>("addressWhenBack");   // what the interface lookup finds on return
    QTest::addColumn<QString>("label");
    QTest::newRow("address found") << "10.213.0.2" << "010.213.000.002";
    QTest::newRow("another address") << "192.168.1.5" << "192.168.001.005";
}

void TestConnectionWatchdog::returnMailCarriesTheAddressOfThatTick()
{
    QFETCH(QString, addressWhenBack);
    QFETCH(QString, label);
    QTemporaryDir home;
    Project project;
    AnalysisEngine engine(project);
    LiveLog log;
    log.setProgramFolder(home.path());
    engine.setLiveLog(&log);
    AlarmActions actions(project, engine, log);
    QList<MailMessage> mails;
    actions.setMailSender([&](const SmtpSettings &, const MailMessage &m) { mails << m; });
    MailAccount account;
    account.server = QStringLiteral("127.0.0.1");
    account.port = QStringLiteral("2525");
    account.fromAddress = QStringLiteral("monitor@example.org");
    actions.setMailAccount(account);
    project.settings.lostShowWindow = false;
    project.settings.restoredShowWindow = false;
    project.settings.restoredSendMail = true;
    project.settings.restoredMailList = QStringLiteral("noc@example.org");
    project.createNode(40, 200);
    project.node(0)->machineName = QStringLiteral("ADMIN-PC");
    project.node(0)->addressLabel = NoAddressText;   // as the probes left it while the connection was away

    std::atomic<bool> connected{false};   // read by the probe threads too
    ConnectionWatchdog watchdog(project, engine, log);
    watchdog.setAlarmActions(&actions);
    watchdog.setConnectedQuery([&] { return connected.load(); });
    watchdog.setAddressLookup([&] { return connected ? addressWhenBack : QString(); });

    watchdog.Timer7Timer();   // the loss
    QVERIFY(!watchdog.lastConnectionState());
    QVERIFY(mails.isEmpty());
    connected = true;
    watchdog.Timer7Timer();   // the return: its mail is composed within this tick
    QVERIFY(watchdog.lastConnectionState());
    QCOMPARE(mails.size(), 1);
    const QString body = mails[0].body.join(u'\n');
    QVERIFY2(body.endsWith(QStringLiteral("Machine executing Centinex: ADMIN-PC DNS:  IP:") + label), qPrintable(body));
    QCOMPARE(project.node(0)->addressLabel, label);
}

QTEST_GUILESS_MAIN(TestConnectionWatchdog)
#include "tst_connectionwatchdog.moc"
