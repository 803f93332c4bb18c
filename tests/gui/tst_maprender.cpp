#include "tst_mapfixture.h"

#include "map/mapcommands.h"
#include "map/mapeditor.h"
#include "map/mapscene.h"
#include "map/nodeitem.h"
#include "map/overview.h"
#include "model/topology.h"

#include <QGraphicsLineItem>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>

// Drawing the map: panels per size, link lines, warnings, the overview frame.
class TstMapRender : public QObject
{
    Q_OBJECT

private slots:
    void linkEndsFollowSize_data();
    void linkEndsFollowSize();
    void sizeChangeLeavesNoTrace();
    void oneLinePerLinkAfterRedraws();
    void warningInEverySize_data();
    void warningInEverySize();
    void mediumHidesLedsUntilAnswering();
    void pingResultDoesNotMarkModified();
    void overviewShowsTypeButNotPingResults();
    void overviewFollowsBackgroundAndSize();
    void viewportFrameExact();
    void smallMapNoScrollBarsNoFrame();
    void hintFollowsTheLabels();
    void shownSelectionAtRest_data();
    void shownSelectionAtRest();
};

void TstMapRender::linkEndsFollowSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("anchor");
    QTest::newRow("small") << 1 << QPoint(16, 21);
    QTest::newRow("medium") << 4 << QPoint(38, 31);
    QTest::newRow("large") << 5 << QPoint(38, 47);
}

void TstMapRender::linkEndsFollowSize()
{
    QFETCH(int, size);
    QFETCH(QPoint, anchor);
    MapFixture f;
    const int a = f.add(100, 100);
    const int b = f.add(500, 300);
    QVERIFY(Topology(f.project).linkNodes(a, b));
    f.project.setIconSize(b, size);
    QGraphicsLineItem *line = f.map->scene()->linkItem(a, b);
    QVERIFY(line);
    QCOMPARE(line->line().p1().toPoint(), QPoint(100 + 38, 100 + 31));
    QCOMPARE(line->line().p2().toPoint(), QPoint(500, 300) + anchor);
    // the line follows a move of the child
    f.project.moveNode(b, 600, 400);
    QCOMPARE(line->line().p2().toPoint(), QPoint(600, 400) + anchor);
}

void TstMapRender::sizeChangeLeavesNoTrace()
{
    MapFixture f;
    f.project.settings.linkColor = 0x0000FF;   // red
    f.project.settings.linkWidth = 3;
    f.map->scene()->applyLinkPen();
    const int a = f.add(100, 400);
    const int b = f.add(600, 100, 5);
    QVERIFY(Topology(f.project).linkNodes(a, b));
    // a point on the line near the large end, outside both panels
    auto onLine = [&](QPoint from, QPoint to, qreal t) { return from + (to - from) * t; };
    QImage before = f.map->scene()->renderMap(QRect(0, 0, 800, 600));
    const QPoint oldEnd = QPoint(600, 100) + QPoint(38, 47);
    const QPoint probe = onLine(QPoint(138, 431), oldEnd, 0.8);
    QCOMPARE(before.pixelColor(probe), QColor(Qt::red));
    f.project.setIconSize(b, 1);   // the end moves to (616, 121): the old line must be gone
    f.project.moveNode(b, 600, 300);
    QCoreApplication::processEvents();
    QImage after = f.map->scene()->renderMap(QRect(0, 0, 800, 600));
    QCOMPARE(after.pixelColor(probe), QColor(Qt::white));
    const QPoint newProbe = onLine(QPoint(138, 431), QPoint(616, 321), 0.5);
    QCOMPARE(after.pixelColor(newProbe), QColor(Qt::red));
    QCOMPARE(f.map->scene()->linkItemCount(), 1);
}

void TstMapRender::oneLinePerLinkAfterRedraws()
{
    MapFixture f;
    Topology t(f.project);
    const int a = f.add(100, 100), b = f.add(300, 100), c = f.add(500, 100), d = f.add(700, 100);
    QVERIFY(t.linkNodes(0, a));
    QVERIFY(t.linkNodes(a, b));
    QVERIFY(t.linkNodes(c, d));   // a tree that does not hang from the local machine
    f.map->scene()->redrawMap();
    f.map->scene()->redrawMap();
    QCOMPARE(f.map->scene()->linkItemCount(), 3);
    int lines = 0;
    for (QGraphicsItem *item : f.map->scene()->items())
        lines += item->type() == QGraphicsLineItem::Type;
    QCOMPARE(lines, 3);
    QVERIFY(f.map->scene()->linkItem(c, d));
    t.unlinkNodes(a, b);
    QCOMPARE(f.map->scene()->linkItemCount(), 2);
}

void TstMapRender::warningInEverySize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("missingAt");    // inside the yellow triangle, from the panel's corner
    QTest::addColumn<QPoint>("excludedAt");   // inside the red disc
    QTest::newRow("mini") << 1 << QPoint(20, 13) << QPoint(24, 3);
    QTest::newRow("mini+ip") << 2 << QPoint(20, 13) << QPoint(24, 3);
    QTest::newRow("mini+dns") << 3 << QPoint(20, 13) << QPoint(24, 3);
    QTest::newRow("medium") << 4 << QPoint(44, 28) << QPoint(55, 8);
    QTest::newRow("large") << 5 << QPoint(42, 24) << QPoint(55, 3);
}

void TstMapRender::warningInEverySize()
{
    QFETCH(int, size);
    QFETCH(QPoint, missingAt);
    QFETCH(QPoint, excludedAt);
    MapFixture f;
    const int id = f.add(200, 200, size, 3);
    auto pixel = [&](QPoint at) { return f.map->scene()->renderMap(QRect(200, 200, 80, 100)).pixelColor(at); };
    // the missing-address picture is a yellow triangle, the excluded one a red disc
    const QColor missing = pixel(missingAt);
    QVERIFY2(missing.red() > 200 && missing.green() > 150 && missing.blue() < 100, qPrintable(missing.name()));
    f.project.node(id)->analysisState = StateExcluded;
    emit f.project.nodeChanged(id);
    const QColor excluded = pixel(excludedAt);
    QVERIFY2(excluded.red() > 180 && excluded.green() < 90, qPrintable(excluded.name()));
    f.project.node(id)->analysisState = StateAnswering;
    f.project.node(id)->addressLabel = QStringLiteral("010.213.000.010");
    emit f.project.nodeChanged(id);
    QVERIFY(pixel(missingAt) != missing);
    QVERIFY(pixel(excludedAt) != excluded);
}

void TstMapRender::mediumHidesLedsUntilAnswering()
{
    MapFixture f;
    const int id = f.add(200, 200);
    f.project.node(id)->greenLedOn = true;
    const QPoint led = QPoint(200 + 39 + 8, 200 + 26 + 4);   // the green LED's middle
    const QPoint graph = QPoint(200 + 41 + 2, 200 + 5 + 2);
    QImage img = f.map->scene()->renderMap(QRect(0, 0, 400, 400));
    QVERIFY(img.pixelColor(led).green() < 200 || img.pixelColor(led).red() > 150);   // under the warning, no LED
    QVERIFY(img.pixelColor(graph) != QColor(0x48, 0x48, 0x48));
    f.project.node(id)->addressLabel = QStringLiteral("010.213.000.011");
    f.project.node(id)->analysisState = StateAnswering;
    f.map->refreshStateDrawing(id);
    img = f.map->scene()->renderMap(QRect(0, 0, 400, 400));
    const QColor on = img.pixelColor(led);
    QVERIFY2(on.green() > 180 && on.red() < 120, qPrintable(on.name()));
    QCOMPARE(img.pixelColor(graph), QColor(0x48, 0x48, 0x48));
}

void TstMapRender::pingResultDoesNotMarkModified()
{
    MapFixture f;
    const int id = f.add(200, 200);
    f.project.setModified(false);
    f.project.node(id)->analysisState = StateNotAnswering;
    f.project.node(id)->redLedOn = true;
    f.map->refreshStateDrawing(id);
    emit f.project.nodeChanged(id);
    QVERIFY(!f.project.isModified());
}

// The overview shows the type picked right after a machine is made; a ping result leaves it alone.
void TstMapRender::overviewShowsTypeButNotPingResults()
{
    MapFixture f;
    Overview *o = f.map->overview();
    // a small map, so that a machine covers several overview pixels
    f.project.settings.backgroundWidth = 800;
    f.project.settings.backgroundHeight = 600;
    f.map->scene()->setMapSize(800, 600);
    QCoreApplication::processEvents();
    const int router = f.map->editor()->createTypedNode(7, 400, 300);
    QCoreApplication::processEvents();
    const QImage shown = o->picture();
    o->rebuildOverview();
    QCOMPARE(shown, o->picture());
    const int pc = f.map->editor()->createTypedNode(1, 400, 300);
    QCoreApplication::processEvents();
    f.project.moveNode(pc, f.project.node(router)->x, f.project.node(router)->y);
    QCoreApplication::processEvents();
    QVERIFY(o->picture() != shown);   // another type's picture in the same place

    QSignalSpy changed(f.map->scene(), &MapScene::overviewChanged);
    f.project.node(router)->analysisState = StateNotAnswering;
    f.project.node(router)->redLedOn = true;
    emit f.project.nodeChanged(router);
    QCOMPARE(changed.count(), 0);
}

// The overview keeps its reduced background only while the picture and its own size stay.
void TstMapRender::overviewFollowsBackgroundAndSize()
{
    MapFixture f;
    Overview *o = f.map->overview();
    MapScene *scene = f.map->scene();
    const QSize map = scene->mapSize();
    auto plain = [&](QColor colour) {
        QImage picture(map, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    };
    const QPoint probe(3, 3);   // away from the local machine's icon
    scene->setBackgroundPicture(plain(Qt::red));
    o->rebuildOverview();
    QCOMPARE(o->picture().pixelColor(probe), QColor(Qt::red));
    scene->setBackgroundPicture(plain(Qt::blue));
    o->rebuildOverview();
    QCOMPARE(o->picture().pixelColor(probe), QColor(Qt::blue));
    o->setImageSize(QSize(140, 80));
    QTRY_COMPARE(o->picture().size(), QSize(140, 80));   // rebuilt on the next turn
    QCOMPARE(o->picture().pixelColor(QPoint(139, 79)), QColor(Qt::blue));   // the whole overview is covered
    scene->setBackgroundPicture(QImage());
    o->rebuildOverview();
    QCOMPARE(o->picture().pixelColor(probe), QColor(Qt::white));
}

void TstMapRender::viewportFrameExact()
{
    // a 2000-pixel map in a 1200-pixel view: the frame is 84 of the overview's 140 pixels, not all of it
    MapFixture f(QSize(1400, 900));
    MapView *v = f.view();
    v->parentWidget()->resize(1200 + 40, 800);
    v->resize(1200 + v->verticalScrollBar()->width(), 700);
    QCoreApplication::processEvents();
    const int vw = v->viewWidth(), vh = v->viewHeight();
    const QRect frame = f.map->overview()->frameRect();
    QCOMPARE(frame.width(), int(140.0 * vw / 2000));
    QCOMPARE(frame.height(), int(105.0 * vh / 1500));
    QVERIFY(frame.width() < 140);
    v->setScroll(500, 300);
    QCOMPARE(f.map->overview()->frameRect().topLeft(), QPoint(int(140.0 * 500 / 2000), int(105.0 * 300 / 1500)));
}

void TstMapRender::smallMapNoScrollBarsNoFrame()
{
    MapFixture f;
    f.project.settings.backgroundWidth = 800;
    f.project.settings.backgroundHeight = 600;
    f.map->scene()->setMapSize(800, 600);
    QCoreApplication::processEvents();
    QCOMPARE(f.view()->size(), QSize(800, 600));
    QCOMPARE(f.view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(f.view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!f.map->overview()->frameVisible());
    QVERIFY(f.map->overview()->frameRect().isEmpty());
}

// A machine's hint is its summary, kept current when its labels change.
void TstMapRender::hintFollowsTheLabels()
{
    MapFixture f;
    const int id = f.add(200, 200);
    Tico &n = *f.project.node(id);
    n.nameLabel = QStringLiteral("ROUTER1");
    n.dnsName = QStringLiteral("router1.example");
    n.addressLabel = QStringLiteral("010.213.000.011");
    n.macAddress = QStringLiteral("00:1A:2B:3C:4D:5E");
    n.manufacturer = QStringLiteral("Example Corp");
    emit f.project.nodeChanged(id);
    QGraphicsItem *item = f.map->scene()->nodeItem(id);
    QVERIFY(item);
    QCOMPARE(item->toolTip(), QStringLiteral("Name: ROUTER1\nDNS: router1.example\nIP: 010.213.000.011\n"
                                             "MAC: 00:1A:2B:3C:4D:5E\nManufacturer: Example Corp"));
    n.addressLabel = QStringLiteral("---.---.---.---");
    emit f.project.nodeChanged(id);
    QVERIFY(item->toolTip().contains(QStringLiteral("\nIP: ---.---.---.---\n")));
}

void TstMapRender::shownSelectionAtRest_data()
{
    QTest::addColumn<bool>("linkPick");
    // a click on a machine, then on the machine linked to it: the line between them hides for the drag
    QTest::newRow("click, then the linked neighbour") << false;
    // a selected machine linked to a third one by the link pick
    QTest::newRow("link pick") << true;
}

// At rest the map shows every machine with the look of its selection: what the window
// holds equals a fresh rendering of the scene, machine by machine.
void TstMapRender::shownSelectionAtRest()
{
    QFETCH(bool, linkPick);
    MapFixture f;
    const int a = f.add(300, 300), b = f.add(420, 330);
    QVERIFY(Topology(f.project).linkNodes(a, b));
    MapScene *scene = f.map->scene();
    const QSize panel = NodeItem::panelSize(4);
    auto panelRect = [&](int id) { return QRect(QPoint(f.project.node(id)->x, f.project.node(id)->y), panel); };
    // what the window shows of a machine's panel, from its backing store
    auto shown = [&](int id) {
        const QPoint topLeft = f.viewport()->mapTo(f.map.get(), f.viewPoint(panelRect(id).x(), panelRect(id).y()));
        return f.map->screen()->grabWindow(f.map->winId(), topLeft.x(), topLeft.y(), panel.width(), panel.height())
            .toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto fresh = [&](int id) { return scene->renderMap(panelRect(id)); };
    auto clickOn = [&](int id) {
        const QPoint at = f.viewPoint(panelRect(id).center().x(), panelRect(id).center().y());
        f.press(at);
        QTest::qWait(30);
        f.release(at);
        QTest::qWait(30);
    };
    const QImage plain = fresh(a);
    clickOn(a);
    QVERIFY(f.project.node(a)->selected);
    QCOMPARE(shown(a), fresh(a));
    QVERIFY(fresh(a) != plain);   // the selected look differs from the plain one

    int now = b;
    if (linkPick) {
        now = f.add(360, 480);
        f.map->commands()->action(MapCommands::LinkTo)->trigger();
        clickOn(now);
        QCOMPARE(f.project.node(a)->parent, now);
    } else {
        clickOn(b);
    }
    QCOMPARE(f.project.selection, QList<int>{now});
    QCOMPARE(fresh(a), plain);
    for (int id : {a, b, now})
        QVERIFY2(shown(id) == fresh(id), qPrintable(QStringLiteral("machine %1 is shown with a stale look").arg(id)));
}

QTEST_MAIN(TstMapRender)
#include "tst_maprender.moc"
