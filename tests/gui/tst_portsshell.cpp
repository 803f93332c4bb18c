// The port checker in the real main window, offscreen, with probes the test
// releases (no socket is opened: a stand-in address seen from here would reach
// the real network): the commands, the page's states, a found port's
// information, the map's indicator frames, and closing while a scan runs.
#include "tst_shell_support.h"

#include "dialogs/portspage.h"
#include "dialogs/propertieswindow.h"
#include "map/mapcommands.h"
#include "map/mappictures.h"
#include "map/mapwidget.h"
#include "map/nodeitem.h"
#include "model/tico.h"
#include "ports/portchecker.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>

#include <thread>

namespace {

// Probes held until released: TCP 80 and 443 open, everything else closed.
struct HeldProbes {
    std::atomic<bool> released{false};
    PortProbeSet probes()
    {
        PortProbeSet p;
        p.tcp = [this](quint32, quint16 port, const std::atomic<bool> &cancel) {
            while (!released.load() && !cancel.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (cancel.load() && !released.load())
                return PortProbeResult{PortState::NotTested, 0, true};
            return PortProbeResult{port == 80 || port == 443 ? PortState::Open : PortState::Closed, 0, false};
        };
        p.udp = [](quint32, quint16, int, const std::atomic<bool> &) {
            return PortProbeResult{PortState::Closed, 0, false};
        };
        return p;
    }
};

} // namespace

class TestPortsShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commands();
    void pageStatesAndInformation();
    void mapIndicatorFrames();
    void closeWhileScanning();

private:
    int newMachine(const QString &address);
    TPropiedades *openPorts(int node);
    template <typename T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeComputer> m_computer;
    std::unique_ptr<MainWindow> m_window;
    HeldProbes m_held;
};

void TestPortsShell::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_computer = std::make_unique<FakeComputer>();
    m_held.released = false;
    writeIni(m_tmp->path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
    m_window = startWindow(m_tmp->path());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->portChecker()->setProbes(m_held.probes());
}

void TestPortsShell::cleanup()
{
    m_held.released = true;
    if (m_window) {
        m_window->project().setModified(false);
        m_window->close();
    }
    QCOMPARE(m_prompts->unexpected, 0);
    m_window.reset();
    m_computer.reset();
    m_prompts.reset();
    m_tmp.reset();
}

int TestPortsShell::newMachine(const QString &address)
{
    Project &p = m_window->project();
    const int id = p.createNode(200, 200);
    p.node(id)->addressLabel = address;
    return id;
}

TPropiedades *TestPortsShell::openPorts(int node)
{
    Project &p = m_window->project();
    p.deselectAll();
    p.selectNode(node);
    m_window->map()->commands()->action(MapCommands::ScanPorts)->trigger();
    for (TPropiedades *w : m_window->findChildren<TPropiedades *>())
        if (w->isVisible() && w->portsPage() && w->portsPage()->scanNode().index == node)
            return w;
    return nullptr;
}

void TestPortsShell::commands()
{
    // the machine menu's "Scan ports..." and the tool button share one command
    QAction *scanPorts = m_window->map()->commands()->action(MapCommands::ScanPorts);
    QVERIFY(scanPorts->isVisible() && scanPorts->isEnabled());
    auto *tools = m_window->findChild<QToolBar *>(QStringLiteral("ToolBar10"));
    QVERIFY(tools);
    QAction *tool = nullptr;
    for (QAction *a : tools->actions())
        if (a->text() == QStringLiteral("Scan ports of selected machines"))
            tool = a;
    QVERIFY(tool);
    m_window->project().deselectAll();
    tool->trigger();
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Error: Cannot analize ports. Please select a machine first.")});
    m_prompts->asked.clear();
    m_prompts->unexpected = 0;

    // "Ports analyzer..." stands after "Ping now" in the machine menu and runs the same command
    QMenu *machine = m_window->findChild<QMenu *>(QStringLiteral("Maquina1"));
    QVERIFY(machine);
    const QList<QAction *> items = machine->actions();
    const qsizetype ping = items.indexOf(m_window->map()->commands()->action(MapCommands::PingNow));
    QVERIFY(ping >= 0 && ping + 1 < items.size());
    QCOMPARE(items.at(ping + 1)->text(), QStringLiteral("Ports analyzer..."));
    items.at(ping + 1)->trigger();
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Error: Cannot analize ports. Please select a machine first.")});
    m_prompts->asked.clear();
    m_prompts->unexpected = 0;

    // with a selection: the first selected machine's window, on its page "Ports"
    const int a = newMachine(QStringLiteral("010.213.000.030"));
    TPropiedades *w = openPorts(a);
    QVERIFY(w);
    QVERIFY(w->portsPage()->isVisible());
    QVERIFY(child<QPushButton>(w, "scan")->isEnabled());   // a scanner is registered
}

void TestPortsShell::pageStatesAndInformation()
{
    const int a = newMachine(QStringLiteral("010.213.000.030"));
    TPropiedades *w = openPorts(a);
    QVERIFY(w);
    auto *scan = child<QPushButton>(w, "scan");
    auto *stop = child<QPushButton>(w, "stop");
    child<QLineEdit>(w, "fromPort")->setText(QStringLiteral("79"));
    child<QLineEdit>(w, "toPort")->setText(QStringLiteral("81"));
    QTest::mouseClick(scan, Qt::LeftButton);
    QVERIFY(!scan->isEnabled());
    QVERIFY(stop->isEnabled());
    QVERIFY(m_window->project().node(a)->portScanRunning);
    m_held.released = true;
    QVERIFY(QTest::qWaitFor([&] { return scan->isEnabled(); }, 5000));
    QVERIFY(!stop->isEnabled());
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    auto *found = child<QListWidget>(w, "foundPorts");
    QCOMPARE(found->count(), 1);
    QCOMPARE(found->item(0)->text(), QStringLiteral("TCP 80"));
    // a click on the found port: its information, the box takes the focus
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QRect itemRect = found->visualItemRect(found->item(0));
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, itemRect.center());
    auto *info = child<QTextEdit>(w, "portInformation");
    QVERIFY(info->toPlainText().startsWith(QStringLiteral("Port number:  80\n\nProtocol:  TCP\nPort name: http\n")));
    QVERIFY(info->hasFocus());
    QCOMPARE(info->textCursor().position(), 0);


}

void TestPortsShell::mapIndicatorFrames()
{
    const int a = newMachine(QStringLiteral("010.213.000.030"));
    Project &p = m_window->project();
    Tico &n = *p.node(a);
    const QRect r = NodeItem::scanIndicatorRect(n.iconSize);
    auto panel = [&] {
        QImage img(NodeItem::panelSize(n.iconSize), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter painter(&img);
        NodeItem::paintNode(&painter, n, false);
        return img;
    };
    // the panel as drawn without a scan, with a frame's picture put where the indicator goes
    auto expected = [&](int frame) {
        const bool running = n.portScanRunning;
        n.portScanRunning = false;
        QImage img = panel();
        n.portScanRunning = running;
        QPainter painter(&img);
        painter.drawPixmap(r.topLeft(), MapPictures::scanFrame(frame));
        painter.end();
        return img;
    };
    const QImage idle = panel();
    QVERIFY(!m_window->portChecker()->start({a, n.serial}, QStringLiteral("1"), QStringLiteral("5"), true, false, QString()));
    // shown from the start (the first frame until the phases turn), then frames 1, 2, 3
    QCOMPARE(panel(), expected(1));
    QVERIFY(panel() != idle);
    QSet<int> seen;
    QVERIFY(QTest::qWaitFor([&] {
        const int frame = n.scanFrame;
        if (frame >= 1 && frame <= 3 && panel() == expected(frame))
            seen.insert(frame);
        return seen.size() == 3;
    }, 3000));
    // outside the indicator nothing changed
    QImage outside = panel();
    QImage before = idle;
    for (QImage *img : {&outside, &before}) {
        QPainter painter(img);
        painter.fillRect(r, Qt::black);
    }
    QCOMPARE(outside, before);
    m_held.released = true;
    QVERIFY(QTest::qWaitFor([&] { return !n.portScanRunning; }, 5000));
    QCOMPARE(panel(), idle);   // hidden at the stop
}

void TestPortsShell::closeWhileScanning()
{
    const int a = newMachine(QStringLiteral("010.213.000.030"));
    const Tico &n = *m_window->project().node(a);
    QVERIFY(!m_window->portChecker()->start({a, n.serial}, QStringLiteral("1"), QStringLiteral("500"), true, false, QString()));
    QVERIFY(QTest::qWaitFor([&] { return m_window->portChecker()->runningCount() > 0; }, 5000));
    // "Finish processes": OK; the held checks are woken and the program ends
    m_prompts->answers.push_back(QMessageBox::Ok);
    m_window->project().setModified(false);
    QVERIFY(m_window->close());
    QCOMPARE(m_window->portChecker()->runningCount(), 0);
    QVERIFY(!n.portScanRunning);
    m_window.reset();
}

QTEST_MAIN(TestPortsShell)
#include "tst_portsshell.moc"
