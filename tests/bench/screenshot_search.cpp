// The README's pictures of the machine search, taken from a real search:
//   screenshot_search DIR     writes DIR/search.png (the page "Advanced search of
//                             machines" with its grid) and DIR/search-results.png
//                             (the map page with the results panel, after "Add all")
// It searches this computer's networks, so it must run inside the test network's
// client namespace (tools/screenshot-search.sh does that, under Xvfb): there
// "my network" is the test subnet and nothing else.
#include "map/mapwidget.h"
#include "net/localhost.h"
#include "search/machinesearch.h"
#include "search/resultspanel.h"
#include "search/searchpage.h"
#include "shell/mainwindow.h"
#include "shell/picturebutton.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    // Only inside the test network: its client has exactly one address, 10.213.0.2.
    const QList<QHostAddress> own = localIPv4Addresses();
    if (own.size() != 1 || own.first().toString() != QStringLiteral("10.213.0.2")) {
        std::fprintf(stderr, "screenshot_search: run it inside the test network's client namespace "
                             "(tools/screenshot-search.sh)\n");
        return 77;
    }
    QTemporaryDir home;
    {
        QFile ini(home.filePath(QStringLiteral("Centinex.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[Form1]\nmostrarayuda=0\nWindowState=0\n");
    }
    MainWindow w(home.path());
    if (!w.startUp())
        return 1;
    QSignalSpy startedUp(&w, &MainWindow::startUpFinished);
    w.showAsStored();
    if (!w.isStartUpFinished())
        startedUp.wait(5000);
    w.resize(1400, 980);
    QTest::qWait(300);

    MachineSearch *search = w.search();
    search->page()->timeoutBox()->setText(QStringLiteral("1000"));
    QSignalSpy ended(&search->core(), &RangeSearch::searchEnded);
    auto *picture = w.findChild<PictureButton *>(QStringLiteral("BusquedaEnMiRed"));
    QTest::mouseClick(picture, Qt::LeftButton);
    if (!ended.wait(120000)) {
        std::fprintf(stderr, "screenshot_search: the search did not end\n");
        return 1;
    }
    QTest::qWait(300);

    w.pages()->setCurrentIndex(1);
    QTest::qWait(300);
    if (!w.grab().save(dir + QStringLiteral("/search.png")))
        return 1;

    w.pages()->setCurrentIndex(0);
    // a router is a router: the type picked on its card comes to the map with it
    search->panel()->setCardType(0, 7);
    search->panel()->addAllPressed();
    QTest::qWait(500);
    if (!w.grab().save(dir + QStringLiteral("/search-results.png")))
        return 1;
    std::printf("found %d machines; pictures in %s\n", search->panel()->cardCount(), qPrintable(dir));
    w.project().setModified(false);
    w.close();
    return 0;
}
