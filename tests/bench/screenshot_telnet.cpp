// The README's picture of the telnet page: screenshot_telnet DIR writes DIR/telnet.png,
// the main window on its Telnet page, connected to the demo port of the test
// network's telnet server, after two commands. It must run inside the test network's
// client namespace (tools/screenshot-telnet.sh does that, under Xvfb).
#include "net/localhost.h"
#include "net/telnetsession.h"
#include "shell/mainwindow.h"
#include "telnet/telnetconsole.h"
#include "telnet/telnetpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    const QList<QHostAddress> own = localIPv4Addresses();
    if (own.size() != 1 || own.first().toString() != QStringLiteral("10.213.0.2")) {
        std::fprintf(stderr, "screenshot_telnet: run it inside the test network's client namespace "
                             "(tools/screenshot-telnet.sh)\n");
        return 77;
    }
    QTemporaryDir home;
    {
        QFile ini(home.filePath(QStringLiteral("Centinex.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[Form1]\nmostrarayuda=0\nWindowState=0\n");
        QFile hosts(home.filePath(QStringLiteral("hosts.ldh")));
        if (!hosts.open(QIODevice::WriteOnly))
            return 1;
        hosts.write("busybox.centinex.test\r\nrouter.centinex.test\r\ntelnet.centinex.test\r\n");
    }
    MainWindow w(home.path());
    if (!w.startUp())
        return 1;
    QSignalSpy startedUp(&w, &MainWindow::startUpFinished);
    w.showAsStored();
    if (!w.isStartUpFinished())
        startedUp.wait(5000);
    w.resize(1200, 800);
    w.pages()->setCurrentIndex(2);
    QTest::qWait(300);

    TelnetPage *page = w.telnetPage();
    page->hostBox()->setEditText(QStringLiteral("10.213.0.11"));
    page->portBox()->setText(QStringLiteral("2308"));
    QSignalSpy connected(page->session(), &TelnetSession::connected);
    page->connectClicked();
    if (!connected.wait(10000)) {
        std::fprintf(stderr, "screenshot_telnet: no connection to the demo port\n");
        return 1;
    }
    auto waitFor = [page](const QString &line) {
        return QTest::qWaitFor([&] { return page->screen().displayLines().contains(line); }, 5000);
    };
    if (!waitFor(QStringLiteral("demo> ")))
        return 1;
    for (const QString &command : {QStringLiteral("help"), QStringLiteral("uptime")}) {
        QTest::qWait(300);
        QTest::keyClicks(page->console(), command);
        QTest::keyClick(page->console(), Qt::Key_Return);
    }
    QTest::qWait(800);
    page->hostBox()->showPopup();
    QTest::qWait(300);
    // the screen, not the window alone: the open host list is a window of its own
    const QRect area = w.frameGeometry();
    const bool saved = QGuiApplication::primaryScreen()
                           ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .save(dir + QStringLiteral("/telnet.png"));
    page->hostBox()->hidePopup();
    w.project().setModified(false);
    w.close();
    if (!saved)
        return 1;
    std::printf("picture in %s/telnet.png\n", qPrintable(dir));
    return 0;
}
