// "Test..." of the program configuration window against the test SMTP server
// (aiosmtpd on the client namespace's loopback) that requires a login: the
// values typed and never applied reach the server; the settings, the settings
// file and the password store stay as they were.
#include "dialogs/configurationwindow.h"
#include "engine/alarmactions.h"
#include "shell/passwordstore.h"
#include "smtpserver.h"
#include "testnetwork.h"
#include "tst_shell_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

class TestConfigurationNet : public QObject
{
    Q_OBJECT

private slots:
    void testSendsTheTypedValues();
};

void TestConfigurationNet::testSendsTheTypedValues()
{
    QTemporaryDir home;
    SmtpServer server(home.filePath(QStringLiteral("spool")));
    // The server accepts only the login tester with the password "typed pw", so an authenticated
    // delivery shows that the dialog's typed user and password were used, not the stored ones.
    QVERIFY2(server.start(freePort(), {"--login", "tester:typed pw"}), server.output().constData());

    ScriptedPrompts prompts;
    FakeComputer computer;
    // The stored account names another server, port 25, another user and no authentication. If any
    // stored value were used instead of a typed one, the mail would not reach the local server or
    // would not authenticate.
    writeIni(home.path(), {{"Form1/mostrarayuda", "0"},
                           {"Form1/WindowState", "0"},
                           {"Form1/Server", "stored.example.org"},
                           {"Form1/PuertoMail", "25"},
                           {"Form1/Usuario", "stored"},
                           {"Form1/autenticar", "0"}});
    auto w = startWindow(home.path());
    // Waits for the password store to go idle before the spy below is made, so that a job
    // finishing during start-up is not counted by the final zero-jobs check.
    QTRY_VERIFY(!w->passwordStore()->isWaiting());
    QVERIFY(w->isNetworkConnected());
    QSignalSpy jobs(w->passwordStore(), &PasswordStore::jobFinished);
    QFile ini(home.filePath(QStringLiteral("Centinex.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The file's bytes are kept to compare byte for byte once the test is done.
    const QByteArray before = ini.readAll();
    ini.close();

    w->showProgramConfiguration(true, false);
    TConfiguracion *c = w->configurationWindow();
    c->serverBox()->setText(QStringLiteral("127.0.0.1"));
    c->portBox()->setText(QString::number(server.port()));
    c->userBox()->setText(QStringLiteral("tester"));
    c->passBox()->setChecked(true);
    // The password is entered by key clicks, while the other boxes are filled with setText.
    QTest::keyClicks(c->passwordBox(), QStringLiteral("typed pw"));
    c->fromAddressBox()->setText(QStringLiteral("monitor@example.org"));
    c->fromNameBox()->setText(QStringLiteral("Centinex test"));
    c->toNameBox()->setText(QStringLiteral("Admin"));
    c->toAddressBox()->setText(QStringLiteral("admin@example.org"));
    c->subjectBox()->setText(QStringLiteral("Checking the account"));
    QTest::mouseClick(c->testButton(), Qt::LeftButton);
    // The scripted prompts must not have been asked anything by pressing "Test...".
    QVERIFY(prompts.asked.isEmpty());

    // Delivery happens while the event loop runs. The test waits up to 20 s for exactly one
    // message to reach the spool.
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 20000);
    const QJsonObject got = server.messages().first();
    QCOMPARE(got["subject"].toString(), QStringLiteral("Checking the account"));
    QStringList to;
    for (const QJsonValue &v : got["to"].toArray())
        to << v.toString();
    QCOMPARE(to, QStringList{"Admin <admin@example.org>"});
    QCOMPARE(got["body"].toString(), QStringLiteral("Example of error warning message in the analysis of network N.\r\n"));
    QVERIFY(got["authenticated"].toBool());
    // Either login mechanism is accepted; the event log only has to show the typed user logging
    // in.
    QVERIFY(server.events().join(u'\n').contains(QStringLiteral("auth LOGIN tester")) || server.events().join(u'\n').contains(QStringLiteral("auth PLAIN tester")));

    // nothing applied: the settings, the alarm mails' account, the file and the store as they were
    const ProgramSettings &s = w->programSettings();
    QCOMPARE(s.mailServer, QStringLiteral("stored.example.org"));
    QCOMPARE(s.mailPort, QStringLiteral("25"));
    QCOMPARE(s.mailUser, QStringLiteral("stored"));
    QVERIFY(!s.mailAuthenticate);
    // The alarm actions' mail account must still point at the stored server.
    QCOMPARE(w->alarmActions()->mailAccount().server, QStringLiteral("stored.example.org"));
    QCOMPARE(w->passwordStore()->password(), QString());
    QCOMPARE(jobs.size(), 0);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
    ini.close();
    c->close();
    // The project is marked unmodified before the window closes, so that closing does not depend
    // on unsaved-project handling.
    w->project().setModified(false);
    w->close();
}

CENTINEX_NET_GUI_TEST_MAIN(TestConfigurationNet)
#include "tst_configurationnet.moc"
