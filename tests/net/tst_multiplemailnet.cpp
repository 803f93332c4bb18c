// An e-mail action set with the multiple-machine properties window and its action
// dialog on three machines, then raised through the engine for each: three mails
// reach the test SMTP server (aiosmtpd on the client namespace's loopback), each
// with both recipients in the order they were listed.
#include "dialogs/actionsdialog.h"
#include "dialogs/errorspage.h"
#include "dialogs/propertieswindow.h"
#include "engine/alarmactions.h"
#include "engine/livelog.h"
#include "engine/mailer.h"
#include "model/address.h"
#include "model/project.h"
#include "smtpserver.h"
#include "testnetwork.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

class TestMultipleMailNet : public QObject
{
    Q_OBJECT

private slots:
    void mailActionOnThreeMachines();
};

void TestMultipleMailNet::mailActionOnThreeMachines()
{
    QTemporaryDir home;
    SmtpServer server(home.filePath(QStringLiteral("spool")));
    QVERIFY2(server.start(freePort(), {}), server.output().constData());

    Project project;
    AnalysisEngine engine(project);
    LiveLog log;
    log.setProgramFolder(home.path());
    engine.setLiveLog(&log);
    AlarmActions actions(project, engine, log);
    engine.setConditionActions(&actions);
    MailAccount account;
    account.fromName = QStringLiteral("Centinex");
    account.fromAddress = QStringLiteral("monitor@example.org");
    account.server = SmtpTest::Loopback;
    account.port = QString::number(server.port());
    actions.setMailAccount(account);

    project.createNode(40, 200);
    const QString addresses[] = {TestNetwork::Host1, TestNetwork::Host2, TestNetwork::Router};
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        const int id = project.createNode(100 + 60 * i, 60);
        Tico &n = *project.node(id);
        n.machineName = QStringLiteral("HOST%1").arg(i + 1);
        n.nameLabel = n.machineName;
        n.addressLabel = padAddress(addresses[i]);
        ids << id;
        project.selectNode(id);
    }

    Taccionesatomar::services().programFolder = home.path();
    Taccionesatomar::services().actions = &actions;
    Taccionesatomar::registerOpener();
    TPropiedades *w = TPropiedades::openMultiple(project, engine, nullptr);
    QVERIFY(w);
    ErrorsPage *errors = w->errorsPage();
    errors->conditionBox(2)->click();
    errors->actionPicture(2, AlarmMail)->click();
    auto *dialog = w->findChild<Taccionesatomar *>();
    QVERIFY(dialog);
    for (const char *address : {"second@example.org", "first@example.org"}) {
        dialog->addressBox()->setEditText(QString::fromLatin1(address));
        dialog->addEmail();
    }
    dialog->enableButton()->click();
    QVERIFY(w->apply());
    delete w;

    for (int id : ids)
        engine.raiseCondition(id, 2);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && (MiHiloMail::runningCount() > 0 || server.messages().size() < 3))
        QTest::qWait(20);

    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 3);
    QStringList subjects;
    for (const QJsonObject &m : got) {
        QStringList to;
        for (const QJsonValue &v : m["rcpt_tos"].toArray())
            to << v.toString();
        QCOMPARE(to, (QStringList{"second@example.org", "first@example.org"}));
        subjects << m["subject"].toString();
    }
    subjects.sort();
    QCOMPARE(subjects, (QStringList{"-Centinex- HOST1 ERROR: Commnucation error 10 consecutive times",
                                    "-Centinex- HOST2 ERROR: Commnucation error 10 consecutive times",
                                    "-Centinex- HOST3 ERROR: Commnucation error 10 consecutive times"}));
    ErrorsPage::actionDialogOpener() = nullptr;
    Taccionesatomar::services() = {};
}

CENTINEX_NET_GUI_TEST_MAIN(TestMultipleMailNet)
#include "tst_multiplemailnet.moc"
