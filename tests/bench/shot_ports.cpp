// The README's picture of the "Ports" page: the test network's ports host scanned
// for real (TCP 1-1100), the ports found, and one port's information.
// Runs inside the test network's client namespace (tools/bench-ports.sh screenshot).
//   shot_ports FILE
#include "dialogs/portspage.h"
#include "model/project.h"
#include "model/tico.h"
#include "ports/portchecker.h"
#include "ports/portknowledgebase.h"
#include "testnetwork.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdio>

// Runs one real scan on the ports page and saves a picture of the page to the file named by the
// first argument. It exits with 2 when no file is given and with 77 when the test network cannot
// be used. It exits with 1 when the window does not appear, the scan does not finish within 60 s,
// no "TCP 80" entry is found or the file cannot be written. The project holds two nodes, and the
// page shows the second one, whose address label names the ports host. The checker becomes the
// scanner instance before the page is built, and it is cleared again only on the success path.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shot_ports FILE\n");
        return 2;
    }
    const QString why = TestNetwork::whyNotRunnable();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "shot_ports: %s\n", qPrintable(why));
        return 77;
    }
    PortKnowledgeBase::sharedForLoading().loadFile(PortKnowledgeBase::resourcePath());
    Project project;
    project.createNode(40, 120);
    const int host = project.createNode(200, 120);
    project.node(host)->addressLabel = QStringLiteral("010.213.000.030");
    PortChecker checker(project, &PortKnowledgeBase::shared());
    checker.setConnectedQuery([] { return true; });
    PortScanner::setInstance(&checker);

    PortsPage page(project, host);
    page.resize(760, 520);
    page.showNode();
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return 1;
    page.findChild<QLineEdit *>(QStringLiteral("fromPort"))->setText(QStringLiteral("1"));
    page.findChild<QLineEdit *>(QStringLiteral("toPort"))->setText(QStringLiteral("1100"));
    page.findChild<QPushButton *>(QStringLiteral("scan"))->click();
    QTest::qWait(400);   // mid-scan: the bars and the indicator move
    auto *scan = page.findChild<QPushButton *>(QStringLiteral("scan"));
    if (!QTest::qWaitFor([scan] { return scan->isEnabled(); }, 60000))
        return 1;
    auto *found = page.findChild<QListWidget *>(QStringLiteral("foundPorts"));
    const QList<QListWidgetItem *> http = found->findItems(QStringLiteral("TCP 80"), Qt::MatchExactly);
    if (http.isEmpty())
        return 1;
    found->setCurrentItem(http.first());
    emit found->itemClicked(http.first());
    QTest::qWait(200);
    if (!page.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "shot_ports: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("shot_ports: %lld ports found, picture in %s\n", qlonglong(found->count()), argv[1]);
    PortScanner::setInstance(nullptr);
    return 0;
}
