// The list over a real pass of the analysis on the test network: a host that
// answers, the silent host, the slow host above its thresholds and a machine
// without a valid address.
#include "engine/analysisengine.h"
#include "map/mapcommands.h"
#include "map/mapprompts.h"
#include "map/mapwidget.h"
#include "views/listmodel.h"
#include "views/listview.h"
#include "testnetwork.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace ListLayout;
using namespace TestNetwork;

namespace {

// Stands in for every map dialog without showing anything: messages are dropped, questions are
// answered false and the image picker returns an empty string, so no prompt can block the test.
class QuietPrompts : public MapPrompts
{
public:
    void message(QWidget *, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    QString openImageFile(QWidget *, const QString &, const QString &) override { return {}; }
};

} // namespace

class TestListNet : public QObject
{
    Q_OBJECT

private slots:
    void passColoursTheRows();
};

void TestListNet::passColoursTheRows()
{
    // The slow host's delay has to exceed the 100 ms orange threshold set below, or its bar never
    // turns orange. For example, a slowDelayMs() of 80 skips the test instead of failing the
    // colour check.
    if (slowDelayMs() <= 100)
        QSKIP("the slow host answers within the orange threshold of this test (100 ms)");
    Project project;
    // Node 0 is created first and carries the client's own padded address; the four hosts under
    // test are added after it.
    project.createNode(40, 200);
    project.node(0)->addressLabel = padAddress(Client);
    project.node(0)->analysisState = StateAnswering;
    QuietPrompts prompts;
    MapWidget map(project, &prompts);
    AnalysisEngine engine(project);
    ListView list(project);
    list.setEditor(map.editor());
    list.setEngine(&engine);
    list.resize(1500, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Each host is created at the origin with a 1500 ms time-out and starts as answering. An empty
    // address becomes NoAddressText instead of a padded address. The silent host's Last column is
    // expected to show that 1500.
    auto add = [&](const QString &address, const QString &name) {
        const int id = project.createNode(0, 0);
        Tico &n = *project.node(id);
        n.nameLabel = name;
        n.addressLabel = address.isEmpty() ? NoAddressText : padAddress(address);
        n.analysisState = StateAnswering;
        n.timeout = 1500;
        return id;
    };
    const int h1 = add(Host1, QStringLiteral("h1"));
    const int silent = add(SilentHost, QStringLiteral("silent"));
    const int slow = add(SlowHost, QStringLiteral("slow"));
    const int invalid = add(QString(), QStringLiteral("invalid"));
    Tico &slowNode = *project.node(slow);
    // Both thresholds sit below slowDelayMs(), which the skip above keeps over 100 ms, so the slow
    // host's answer lands past orange.
    slowNode.yellowThreshold = 50;
    slowNode.orangeThreshold = 100;

    QVERIFY(engine.start());
    // one pass: every machine dispatched and its answer (or time-out) back
    QElapsedTimer t;
    t.start();
    // The pass counts as busy while the dispatch timer runs, a ping is in flight, or any node
    // still has a ping pending. The null check skips empty slots in project.icos.
    auto busy = [&] {
        bool b = engine.dispatchTimer().isActive() || engine.pingsInFlight() > 0;
        for (int i = 0; i < project.icos.size(); ++i)
            b = b || (project.node(i) && project.node(i)->pingPending);
        return b;
    };
    // Events run in slices of at most 20 ms until the pass is idle or 10 s have passed. The check
    // that follows fails if the 10 s cap ended the loop.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (busy() && t.elapsed() < 10000);
    QVERIFY(!busy());
    engine.pause();

    const ListModel *m = list.listModel();
    auto text = [&](int id, int column) { return m->data(m->index(m->rowOfNode(id), column)).toString(); };
    // The viewport is grabbed once, after the pass, and converted to RGB32 so every pixel check
    // reads plain colour values from the same image.
    const QImage shown = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Samples the pixel 5 px left of a row's DNS label and 12 px below its top, which is where the
    // row's state colour is read.
    auto panel = [&](int id) {
        const QRect dns = list.elementRect(id, DnsLabel);
        return shown.pixelColor(dns.left() - 5, dns.top() + 12);
    };
    // h1 answered: green, one record
    QCOMPARE(project.node(h1)->analysisState, int(StateAnswering));
    QVERIFY(panel(h1).green() > panel(h1).red());
    QCOMPARE(text(h1, RecordsColumn), QStringLiteral("1"));
    QCOMPARE(text(h1, ErrorColumn), QStringLiteral("0"));
    // the silent host timed out: red, one error
    QCOMPARE(project.node(silent)->analysisState, int(StateNotAnswering));
    QVERIFY(panel(silent).red() > panel(silent).green() + 10);
    QCOMPARE(text(silent, ErrorColumn), QStringLiteral("1"));
    QCOMPARE(text(silent, LastColumn), QStringLiteral("1500"));
    // the slow host answered above its orange threshold: green row, orange bar
    QCOMPARE(slowNode.analysisState, int(StateAnswering));
    // This allows 20 ms of slack below the delay. For example, a 300 ms delay accepts any Last
    // value of 280 or more.
    QVERIFY(text(slow, LastColumn).toInt() >= slowDelayMs() - 20);
    const QImage graph = shown.copy(list.elementRect(slow, Graph));
    // Pixel column 28 at rows 14 and 1 of the slow host's graph must both be this exact colour, so
    // the bar spans at least that height.
    QCOMPARE(graph.pixelColor(28, 14), QColor(0xFE, 0x9A, 0x05));
    QCOMPARE(graph.pixelColor(28, 1), QColor(0xFE, 0x9A, 0x05));
    // no valid address: grey, the IP-error marker, never pinged
    QCOMPARE(project.node(invalid)->analysisState, int(StateNotAnalysed));
    const QColor grey = panel(invalid);
    // A grey panel has equal red, green and blue channels.
    QVERIFY(grey.red() == grey.green() && grey.green() == grey.blue());
    QVERIFY(!list.elementRect(invalid, Unavailable).isEmpty());
    QVERIFY(list.elementRect(invalid, Graph).isEmpty());
    QCOMPARE(text(invalid, RecordsColumn), QStringLiteral("0"));
    engine.stop();
}

CENTINEX_NET_GUI_TEST_MAIN(TestListNet)
#include "tst_listnet.moc"
