// The README's pictures of the program configuration window: its General page and
// its mail page with an account whose password went into the system keyring.
//   screenshot_configuration DIR   writes DIR/configuration-general.png, DIR/configuration-mail.png
// Run it under tools/with-keyring.sh (tools/screenshot-configuration.sh does), so
// that the keyring is a private one. Nothing is sent on the network.
#include "dialogs/configurationwindow.h"
#include "shell/mainwindow.h"
#include "shell/passwordstore.h"
#include "shell/systemhooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

int save(QWidget *w, const QString &path)
{
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QTemporaryDir home;
    {
        QFile ini(home.filePath(QStringLiteral("Centinex.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Form1]\nmostrarayuda=0\nWindowState=0\nAbrirUltimoProyecto=1\nIniciarAnalisisAlCargar=1\n"
                  "FromName=Centinex - Head office\nFromMail=centinex@example.com\nServer=smtp.example.com\n"
                  "PuertoMail=587\nUsuario=centinex@example.com\nautenticar=1\n");
    }
    // this computer as a documentation address: nothing is looked up or sent
    systemHooks().localIdentity = [] { return LocalIdentity{QStringLiteral("noc-desk"), QStringLiteral("192.0.2.10")}; };
    systemHooks().localMac = [] { return QStringLiteral("No MAC."); };
    systemHooks().connected = [] { return true; };

    MainWindow w(home.path());
    if (!w.startUp())
        return 1;
    QSignalSpy answered(w.passwordStore(), &PasswordStore::jobFinished);
    if (w.passwordStore()->isWaiting() && !answered.wait(20000))
        return 1;

    w.showProgramConfiguration(false, false);
    TConfiguracion *c = w.configurationWindow();
    if (!QTest::qWaitForWindowExposed(c))
        return 1;
    int failures = save(c, dir + QStringLiteral("/configuration-general.png"));

    w.showProgramConfiguration(true, false);
    c->passwordBox()->setFocus();
    QTest::keyClicks(c->passwordBox(), QStringLiteral("correct horse"));
    c->toNameBox()->setText(QStringLiteral("Network team"));
    c->toAddressBox()->setText(QStringLiteral("it-oncall@example.com"));
    answered.clear();
    QTest::mouseClick(c->applyButton(), Qt::LeftButton);
    if (!answered.wait(20000))
        return 1;
    if (!w.passwordStore()->keyringAvailable())
        std::fprintf(stderr, "no keyring answered: %s\n", qPrintable(w.passwordStore()->keyringError()));
    failures += save(c, dir + QStringLiteral("/configuration-mail.png"));
    c->close();
    w.project().setModified(false);
    w.close();
    return failures;
}
