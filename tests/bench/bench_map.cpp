// The map with many machines: time from opening the project file to the first
// painted frame, peak memory, a full redraw, and frames per second while a group
// of 100 machines is dragged. Also draws the README's screenshots.
//   bench_map write FILE NODES        writes a project of mixed sizes with NODES - 1 links
//   bench_map open FILE               opens it in a map window and measures
//   bench_map screenshots DIR         docs/map-office.png and docs/background-options.png
// Nothing here sends anything on the network.
#include "map/backgroundoptions.h"
#include "map/mapeditor.h"
#include "map/mapprompts.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "map/mapwidget.h"
#include "map/overview.h"
#include "model/address.h"
#include "model/projectfile.h"
#include "model/topology.h"
#include "views/treewindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Peak resident memory of this process as getrusage reports it; the caller divides by 1024 to
// print MiB, which matches Linux, where ru_maxrss is in KiB.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Packs four octets into one 32-bit value, the first in the top byte, and hands it to
// paddedFromIPv4; padded(10, 213, 2, 50) packs (10 << 24) | (213 << 16) | (2 << 8) | 50.
QString padded(int a, int b, int c, int d)
{
    return paddedFromIPv4((quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d));
}

// Answers every question with OK and keeps quiet: nothing may block a measurement.
class QuietPrompts : public MapPrompts
{
public:
    void message(QWidget *, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    // Gives back an empty name without opening any dialog.
    QString openImageFile(QWidget *, const QString &, const QString &) override { return QString(); }
};

// Node 0 is made before loading starts, then nodes 1 to nodes - 1 are laid out in rows of 100, 95
// px apart across and 105 px apart down; node 150 lands at x 20 + 50 * 95 = 4770, y 20 + 1 * 105 =
// 125. Type cycles 1 to 12, icon size 1 to 5, and every seventh machine is excluded from analysis.
// Returns 0 on success and 1 when the writer fails.
int writeProject(const QString &path, int nodes)
{
    Project p;
    p.createNode(40, 200);
    p.beginLoading();
    const int columns = 100;
    for (int i = 1; i < nodes; ++i) {
        const int id = p.createNode(20 + (i % columns) * 95, 20 + (i / columns) * 105);
        Tico &n = *p.node(id);
        n.nodeType = 1 + i % 12;
        n.iconSize = 1 + i % 5;
        n.nameLabel = QStringLiteral("host-%1").arg(i);
        n.addressLabel = padded(10, 213, (i >> 8) & 0xFF, 1 + (i & 0xFD));
        n.analysisState = i % 7 == 0 ? StateExcluded : StateAnswering;
    }
    // The links below use the loop index as the machine id, so machine i is the i-th node created
    // after node 0.
    p.endLoading();
    // a tree of neighbours, as machines on a plan are linked: each machine hangs from
    // the one on its left, the first of a row from the first of the row above
    for (int i = 1; i < nodes; ++i)
        p.attachChild(i % columns == 0 ? i - columns : i - 1, i);
    // The height fits the rows but stays within 9999: 1000 nodes give 40 + 11 * 105 = 1195, while
    // 10000 nodes give 40 + 101 * 105 = 10645, which is cut to 9999.
    p.settings.backgroundWidth = 9999;
    p.settings.backgroundHeight = qMin(9999, 40 + (nodes / columns + 1) * 105);
    ProjectWriter writer;
    if (!writer.writeFile(p, path)) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
        return 1;
    }
    std::printf("wrote %d machines, %d links, map %d x %d\n", nodes, nodes - 1, p.settings.backgroundWidth,
                p.settings.backgroundHeight);
    return 0;
}

// repaint() paints at once rather than queueing an update, so the timings below include the
// painting of the view and the overview.
void paintNow(MapWidget &map)
{
    map.view()->viewport()->repaint();
    map.overview()->repaint();
}

// Shows the map first with only the local node, so the memory baseline and the window setup are
// not part of the open time. It then times the reading, the adoption of the loaded project and the
// first paint, a full redraw, and a 240-frame drag of up to 100 machines.
int openProject(const QString &path)
{
    Project project;
    project.createNode(40, 200);
    project.setModified(false);
    QuietPrompts prompts;
    MapWidget map(project, &prompts);
    map.resize(1400, 900);
    map.show();
    QApplication::processEvents();
    paintNow(map);
    // Baseline taken after the empty map is shown and painted, so the later peak shows what
    // opening the project added.
    const long before = peakKiB();

    QElapsedTimer t;
    t.start();
    Project loaded;
    ProjectReader reader;
    if (!reader.readFile(path, loaded)) {
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
        return 1;
    }
    const qint64 readMs = t.elapsed();
    project.adopt(loaded);   // the map rebuilds every machine and line
    const qint64 adoptMs = t.elapsed() - readMs;
    paintNow(map);
    QApplication::processEvents();
    // Measured from the start of reading, so it holds the read and the adoption; the paint alone
    // is found at the printf by subtracting both.
    const qint64 firstPaintMs = t.elapsed();

    t.restart();
    map.scene()->redrawMap();
    map.overview()->rebuildOverview();
    paintNow(map);
    const qint64 redrawMs = t.elapsed();

    // drag a group of 100 machines of the visible part
    MapEditor *ed = map.editor();
    // Picks, in id order from 1, up to 100 live machines whose position falls within x < 1300 and
    // y < 760, inside the 1400 x 900 window, so the whole group is in view while it is dragged.
    ed->deselectAll();
    QList<int> group;
    for (int i = 1; i < project.icos.size() && group.size() < 100; ++i)
        if (project.icos.isLive(i) && project.node(i)->y < 760 && project.node(i)->x < 1300)
            group << i;
    for (int id : group)
        ed->selectNode(id);
    QApplication::processEvents();
    // The press lands 10 px inside the middle machine of the group, so the drag starts on a
    // selected item.
    const Tico *grab = project.node(group.at(group.size() / 2));
    QWidget *vp = map.view()->viewport();
    QPoint at = map.view()->mapFromScene(QPointF(grab->x + 10, grab->y + 10));
    // For a move the button that caused the event is NoButton while `buttons` still holds the left
    // button; for a press or a release the causing button is the left one.
    auto send = [vp](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent e(type, pos, vp->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    const int frames = 240;
    t.restart();
    for (int k = 0; k < frames; ++k) {
        // x steps +2 for 20 frames and then -2 for 20, and y steps +1 for 30 and then -1 for 30;
        // after 240 frames that is 6 full x cycles and 4 full y cycles, so the pointer ends where
        // it was pressed.
        at += QPoint(k % 40 < 20 ? 2 : -2, k % 60 < 30 ? 1 : -1);
        send(QEvent::MouseMove, at, Qt::LeftButton);
        // Each move is painted before the next one is sent, so every frame counted is a painted
        // frame.
        vp->repaint();
    }
    // At least 1 ms, so the frames-per-second division below never divides by zero.
    const qint64 dragMs = qMax<qint64>(1, t.elapsed());
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    QApplication::processEvents();

    std::printf("machines            %d (links %d)\n", project.icos.liveCount(), map.scene()->linkItemCount());
    std::printf("open to first paint %lld ms (read %lld, build items %lld, paint %lld)\n", firstPaintMs, readMs, adoptMs,
                firstPaintMs - readMs - adoptMs);
    std::printf("full redraw         %lld ms\n", redrawMs);
    std::printf("drag of %d machines %.1f frames per second (%d frames in %lld ms)\n", int(group.size()),
                frames * 1000.0 / dragMs, frames, dragMs);
    std::printf("peak memory         %ld MiB (%ld MiB before opening)\n", peakKiB() / 1024, before / 1024);
    return 0;
}

// A floor plan of a small office, drawn as an architect's sketch would be.
QImage drawFloorPlan()
{
    // 1800 x 1100, the background size the screenshot sets further down.
    QImage plan(1800, 1100, QImage::Format_RGB32);
    plan.fill(QColor(0xFB, 0xFA, 0xF6));
    QPainter p(&plan);
    p.setRenderHint(QPainter::Antialiasing);
    // floor grid
    p.setPen(QPen(QColor(0xE8, 0xE6, 0xDE), 1));
    for (int x = 0; x < 1800; x += 30) p.drawLine(x, 0, x, 1100);
    for (int y = 0; y < 1100; y += 30) p.drawLine(0, y, 1800, y);
    const QColor wall(0x44, 0x4A, 0x52);
    p.setPen(QPen(wall, 10, Qt::SolidLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    p.drawRect(40, 40, 1720, 1020);
    struct Room { QRect r; const char *name; QColor floor; };
    const Room rooms[] = {
        {{40, 40, 420, 380}, "RECEPTION", QColor(0xF3, 0xEE, 0xE2)},
        {{460, 40, 520, 380}, "OPEN OFFICE A", QColor(0xEE, 0xF2, 0xF6)},
        {{980, 40, 380, 380}, "MEETING ROOM", QColor(0xF1, 0xEF, 0xF7)},
        {{1360, 40, 400, 380}, "SERVER ROOM", QColor(0xE6, 0xEE, 0xE9)},
        {{40, 620, 560, 440}, "OPEN OFFICE B", QColor(0xEE, 0xF2, 0xF6)},
        {{600, 620, 420, 440}, "MANAGEMENT", QColor(0xF5, 0xF0, 0xEA)},
        {{1020, 620, 340, 440}, "PRINT / COPY", QColor(0xF2, 0xF2, 0xF2)},
        {{1360, 620, 400, 440}, "STORAGE", QColor(0xEC, 0xEA, 0xE4)},
    };
    for (const Room &room : rooms)
        p.fillRect(room.r.adjusted(5, 5, -5, -5), room.floor);
    // The strip between the top rooms, which end at y 420, and the bottom rooms, which start at y
    // 620.
    p.fillRect(QRect(45, 425, 1710, 190), QColor(0xF8, 0xF6, 0xF0));   // corridor
    p.setPen(QPen(wall, 8, Qt::SolidLine, Qt::SquareCap));
    for (const Room &room : rooms)
        p.drawRect(room.r);
    // doors: gaps with a swing arc
    p.setPen(QPen(QColor(0xFB, 0xFA, 0xF6), 10));
    const QPoint doors[] = {{250, 420}, {720, 420}, {1170, 420}, {1560, 420}, {320, 620}, {810, 620}, {1190, 620}, {1560, 620}};
    for (QPoint d : doors) p.drawLine(d.x() - 35, d.y(), d.x() + 35, d.y());
    p.setPen(QPen(QColor(0x9A, 0xA0, 0xA8), 1.5, Qt::DashLine));
    for (QPoint d : doors) {
        // Doors on the top row of rooms are at y 420, so anything above 500 counts as a door of
        // the upper row.
        const bool up = d.y() < 500;
        p.drawArc(QRect(d.x() - 35, d.y() - 70, 140, 140).translated(-35, 0), up ? 0 : 0, up ? 90 * 16 : -90 * 16);
    }
    // furniture
    p.setPen(QPen(QColor(0xA8, 0x9A, 0x86), 2));
    p.setBrush(QColor(0xE4, 0xD8, 0xC4));
    for (int i = 0; i < 3; ++i) for (int j = 0; j < 2; ++j) p.drawRect(520 + i * 150, 120 + j * 150, 110, 60);
    for (int i = 0; i < 3; ++i) for (int j = 0; j < 2; ++j) p.drawRect(110 + i * 160, 720 + j * 170, 110, 60);
    p.drawRoundedRect(1040, 160, 260, 120, 40, 40);
    p.drawRect(90, 150, 200, 70);
    p.drawRect(680, 760, 200, 80);
    p.setBrush(QColor(0xC9, 0xD2, 0xDB));
    // The racks fall inside the server room, which spans x 1360 to 1760.
    for (int i = 0; i < 4; ++i) p.drawRect(1400 + i * 85, 90, 60, 110);   // racks
    for (int i = 0; i < 3; ++i) p.drawRect(1420 + i * 110, 700, 80, 300);  // shelves
    // room names
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(22);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(QColor(0x8A, 0x92, 0x9C));
    for (const Room &room : rooms)
        p.drawText(room.r.adjusted(16, 0, 0, -16), Qt::AlignLeft | Qt::AlignBottom, QString::fromLatin1(room.name));
    p.drawText(QRect(60, 500, 600, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CORRIDOR"));
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(1500, 1066, 280, 30), Qt::AlignRight, QStringLiteral("FLOOR 2 - SCALE 1:100"));
    return plan;
}

// The floor plan is saved as a JPEG at quality 92 in a temporary folder that lives until the end
// of this function, for as long as the map uses it as background. The screenshots are then written
// into `dir`.
int screenshots(const QString &dir)
{
    QTemporaryDir tmp;
    const QString planPath = tmp.filePath(QStringLiteral("office-floor-2.jpg"));
    drawFloorPlan().save(planPath, "JPG", 92);

    Project project;
    project.createNode(40, 200);
    project.setModified(false);
    QuietPrompts prompts;
    MapWidget map(project, &prompts);
    map.resize(1600, 980);
    map.show();
    project.settings.backgroundImageFile = planPath;
    project.settings.backgroundImageMode = QStringLiteral("3");
    project.settings.backgroundWidth = 1800;
    project.settings.backgroundHeight = 1100;
    project.settings.linkColor = 0x404040;
    project.settings.linkWidth = 3;
    // Called only after every background and link setting above has been changed.
    map.projectOpened();

    // `parent` is the index in this array of the machine to link from, or -1 for none; `host` is
    // the last octet of the address, or 0 for no address.
    struct M { int type, size, x, y, parent, state; const char *name; int host; };
    // state: 1 answering, 2 not answering, 0 no address, 3 excluded
    const M machines[] = {
        {0, 5, 1450, 230, -1, 1, "ADMIN-WS", 2},
        {7, 4, 1600, 250, 0, 1, "Edge router", 1},
        {11, 3, 1660, 120, 1, 1, "Fibre modem", 254},
        {8, 5, 1250, 470, 0, 1, "Core switch", 3},
        {3, 4, 1390, 330, 3, 1, "File server", 10},
        {4, 4, 1580, 340, 3, 1, "NAS backup", 11},
        {5, 2, 1660, 440, 3, 3, "Media rack", 12},
        {9, 4, 560, 470, 3, 1, "Hub office A", 20},
        {1, 4, 500, 250, 7, 1, "PC-A01", 21},
        {1, 3, 680, 250, 7, 2, "PC-A02", 22},
        {2, 4, 840, 250, 7, 1, "Laptop-A03", 23},
        {10, 1, 1040, 500, 3, 1, "OF conv", 30},
        {8, 4, 300, 660, 11, 1, "Switch office B", 31},
        {1, 4, 100, 830, 12, 1, "PC-B01", 32},
        {2, 3, 300, 900, 12, 0, "Laptop-B02", 0},
        {1, 2, 460, 860, 12, 2, "PC-B03", 34},
        {1, 4, 700, 680, 3, 1, "PC-Manager", 40},
        {6, 5, 1100, 700, 3, 1, "Printer 2F", 50},
        {6, 1, 1260, 760, 3, 3, "Old plotter", 51},
        {12, 4, 120, 110, 3, 1, "Cam reception", 60},
        {12, 3, 1660, 960, 3, 2, "Cam storage", 61},
        {1, 4, 250, 250, 19, 1, "Reception PC", 62},
    };
    QList<int> ids;
    Topology topology(project);
    for (const M &m : machines) {
        // Type 0 reuses the project's local node instead of creating one; the first entry,
        // ADMIN-WS, becomes that machine.
        int id = project.localNodeIndex;
        if (m.type != 0)
            id = map.editor()->createTypedNode(m.type, 0, 0);
        Tico *n = project.node(id);
        n->nameLabel = QString::fromLatin1(m.name);
        n->machineName = n->nameLabel;
        // "Core switch" becomes "core-switch.office.lan".
        n->dnsName = QString::fromLatin1(m.name).toLower().replace(QLatin1Char(' '), QLatin1Char('-'))
                   + QStringLiteral(".office.lan");
        // Host 0 leaves the address empty, which is the case for Laptop-B02, marked as having no
        // address.
        if (m.host)
            n->addressLabel = padded(10, 213, 2, m.host);
        n->analysisState = m.state;
        n->greenLedOn = m.state == 1;
        n->redLedOn = m.state == 2;
        // Thirty records per machine. A machine that does not answer gets 5000 with every third
        // one at 900. Any other machine gets 2 + (k * 37 + host * 11) modulo 700 when its host is
        // a multiple of 4, and modulo 60 otherwise; for host 10 and k 0 that is 2 + 110 % 60 = 52.
        for (int k = 0; k < 30; ++k)
            n->storeRecord(m.state == 2 ? (k % 3 ? 5000 : 900) : 2 + (k * 37 + m.host * 11) % (m.host % 4 ? 60 : 700),
                           QDateTime::currentMSecsSinceEpoch());
        project.moveNode(id, m.x, m.y);
        project.setIconSize(id, m.size);
        emit project.nodeChanged(id);
        ids << id;
    }
    // Linking waits until every machine exists, because `parent` is an array index that is turned
    // into an id through `ids`.
    for (int i = 0; i < int(std::size(machines)); ++i)
        if (machines[i].parent >= 0)
            topology.linkNodes(ids.at(machines[i].parent), ids.at(i));
    // Selects the File server and the NAS backup, entries 4 and 5.
    map.editor()->selectNode(ids.at(4));
    map.editor()->selectNode(ids.at(5));
    // The view is scrolled to the origin and the overview is rebuilt before the final scroll to
    // 200, 40 is applied and grabbed.
    map.view()->setScroll(0, 0);
    QApplication::processEvents();
    map.overview()->rebuildOverview();
    map.view()->setScroll(200, 40);
    QApplication::processEvents();
    map.grab().save(dir + QStringLiteral("/map-office.png"));

    BackgroundOptions *options = map.backgroundOptions();
    // showing() is called before show(), ahead of the dialog's first paint.
    options->showing();
    options->show();
    QApplication::processEvents();
    options->grab().save(dir + QStringLiteral("/background-options.png"));
    options->hide();

    // The same office in the tree window, with the IP, the DNS name and the name of each machine.
    TVentanaDeArbol tree(project);
    tree.resize(780, 640);
    tree.show();
    tree.nameBox()->click();
    QApplication::processEvents();
    tree.grab().save(dir + QStringLiteral("/tree-view.png"));
    std::printf("wrote %s/map-office.png, %s/background-options.png and %s/tree-view.png\n", qPrintable(dir),
                qPrintable(dir), qPrintable(dir));
    return 0;
}

} // namespace

// A QApplication is made for every mode, the file-writing one too. An unknown mode or too few
// arguments prints the usage and returns 2.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("write"))
        return writeProject(args.at(2), args.at(3).toInt());
    if (args.size() >= 3 && args.at(1) == QLatin1String("open"))
        return openProject(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("screenshots"))
        return screenshots(args.at(2));
    std::fprintf(stderr, "usage: bench_map write FILE NODES | open FILE | screenshots DIR\n");
    return 2;
}
