// The list of machines: its header, what each row shows and follows, its
// structural relayout, the sort and the mini graph.
#include "tst_listfixture.h"

#include "map/mapcolors.h"
#include "map/mappictures.h"
#include "map/minigraph.h"
#include "map/nodeitem.h"
#include "model/projectfile.h"
#include "model/topology.h"
#include "views/listpictures.h"
#include "views/listsort.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>

using namespace ListLayout;

namespace {

// The colour of a row's panel where no element stands (between the Info button and the DNS label).
QColor panelColour(const ListFixture &f, int id)
{
    const QRect dns = f.list->elementRect(id, DnsLabel);
    return f.grab().pixelColor(dns.left() - 5, dns.top() + 12);
}

bool reddish(const QColor &c) { return c.red() > c.green() + 10 && c.red() > c.blue() + 10; }
bool greenish(const QColor &c) { return c.green() > c.red() + 5 && c.green() > c.blue() + 10; }
bool grey(const QColor &c) { return c.red() == c.green() && c.green() == c.blue(); }

// Whether every opaque pixel of a picture shows, unchanged, at a place of an image.
bool showsPicture(const QImage &image, const QPoint &at, const QPixmap &picture)
{
    const QImage p = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb px = p.pixel(x, y);
            if (qAlpha(px) != 255)
                continue;
            ++opaque;
            if ((image.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) != (px & 0xFFFFFF))
                return false;
        }
    return opaque > 0;
}

// A text key: each character upper-cased on its own ("ß" stays), compared as bytes.
QByteArray textKey(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper.toUtf8();
}

// The insertion scan, literally: each row in node order goes where the scan
// from the top stops (descending: past every greater key; ascending: past every
// smaller one); numeric rows reading "-" follow in node order.
QList<int> insertionScan(const QList<int> &ids, const QStringList &texts, bool numeric, int direction)
{
    QList<int> ordered, none;
    QList<qint64> numbers;
    QList<QByteArray> keys;
    for (int i = 0; i < ids.size(); ++i) {
        if (numeric && texts.at(i) == QStringLiteral("-")) {
            none.append(ids.at(i));
            continue;
        }
        const qint64 number = texts.at(i).toLongLong();
        const QByteArray key = textKey(texts.at(i));
        int pos = 0;
        while (pos < ordered.size()) {
            const bool past = numeric ? (direction == 0 ? numbers.at(pos) > number : numbers.at(pos) < number)
                                      : (direction == 0 ? keys.at(pos) > key : keys.at(pos) < key);
            if (!past)
                break;
            ++pos;
        }
        ordered.insert(pos, ids.at(i));
        numbers.insert(pos, number);
        keys.insert(pos, key);
    }
    return ordered + none;
}

// Records for a machine straight into its node, with the extremes the engine keeps.
void giveRecords(Tico &n, const QList<int> &values)
{
    for (int v : values) {
        n.storeRecord(v, QDateTime::currentDateTime());
        n.maxResponse = qMax(n.maxResponse, v);
        n.minResponse = qMin(n.minResponse, v);
    }
}

} // namespace

class TestListView : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void sortTable_data();
    void sortTable();
    void fastSortMatchesInsertionScan_data();
    void fastSortMatchesInsertionScan();
    void sortingNeverModifies();
    void scrollOnSort();
    void openedProjectRows();
    void rowsFollowTheirNode();
    void stateLooks_data();
    void stateLooks();
    void structuralChanges();
    void oneRelayoutPerTurn();
    void miniGraph_data();
    void miniGraph();
    void mapGraphEqualsRowGraph();
};

void TestListView::header_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("code");
    QTest::newRow("type") << int(TypeColumn) << "Type" << "Tipo de objeto" << 0;
    QTest::newRow("name") << int(NameColumn) << "Name/DNS" << "" << 1;
    QTest::newRow("ip") << int(IpColumn) << "IP address" << "" << 8;
    QTest::newRow("mac") << int(MacColumn) << "MAC" << "" << 12;
    QTest::newRow("manufacturer") << int(ManufacturerColumn) << "Manufacturer (card)" << "" << 13;
    QTest::newRow("state") << int(StateColumn) << "State" << QString::fromUtf8("Estado de la conexi\xc3\xb3n") << 0;
    QTest::newRow("last") << int(LastColumn) << "Lst.Val" << "Last value registered (ms)" << 2;
    QTest::newRow("max") << int(MaxColumn) << "Max" << "Maximun value registered (ms)" << 3;
    QTest::newRow("min") << int(MinColumn) << "Min" << "Minimun value registered (ms)" << 4;
    QTest::newRow("avg") << int(AvgColumn) << "Avg" << "Arithmetic time average (ms)" << 5;
    QTest::newRow("errors") << int(ErrorColumn) << "Error" << "Total errors" << 6;
    QTest::newRow("records") << int(RecordsColumn) << "Records" << "Times that has been analyzed" << 7;
    QTest::newRow("ports") << int(PortsColumn) << "Ports control"
                           << "Listado de puetos remotos abiertos y acceso al control del sistema de chequeo." << 0;
    QTest::newRow("dns") << int(DnsColumn) << "DNS" << "Domain Name Server" << 9;
    QTest::newRow("origin") << int(OriginColumn) << "Origin" << "" << 10;
}

void TestListView::header()
{
    QFETCH(int, column);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(int, code);
    ListFixture f;
    ListModel *m = f.model();
    ListHeader *h = f.list->listHeader();
    QCOMPARE(m->headerData(column, Qt::Horizontal).toString(), caption);
    QCOMPARE(m->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), hint);
    QCOMPARE(sortCode(column), code);
    // sortable: underlined blue; the others bold grey
    QCOMPARE(h->captionFont(column).underline(), code != 0);
    QCOMPARE(h->captionFont(column).bold(), code == 0);
    QCOMPARE(h->captionColor(column), code ? QColor(0, 0, 255) : QColor(128, 128, 128));
    // the caption lines up with its column's elements, and the hand cursor shows over sortable ones
    const QRect caption_ = h->captionRect(column);
    QVERIFY(caption_.left() >= h->sectionViewportPosition(column));
    const QPoint over(caption_.center().x(), h->height() / 2);
    QMouseEvent move(QEvent::MouseMove, over, h->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &move);
    QCOMPARE(h->viewport()->cursor().shape(), code ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // a click on a sortable caption sorts by it (a new column: descending) and moves the arrow there
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, over);
    if (code == 0) {
        QCOMPARE(m->sortCode(), 1);   // still the Name/DNS of the creation
    } else {
        QCOMPARE(m->sortCode(), code);
        QCOMPARE(m->sortDirection(), code == 1 ? 1 : 0);   // Name/DNS was current: it toggles
        QCOMPARE(h->arrowRect().left(), caption_.right() + 1 + 2);
    }
}

void TestListView::sortTable_data()
{
    // Machines as "name;address;records" (records comma separated; none: no record),
    // after the local machine LOCALHOST (no address, no record), then header clicks.
    QTest::addColumn<QStringList>("machines");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<bool>("arrowDown");
    const QStringList names{"PC;;", "PC;;", "ALPHA;;"};
    QTest::newRow("equal names ascending") << names << QList<int>{1} << QList<int>{3, 0, 2, 1} << false;
    QTest::newRow("equal names descending") << names << QList<int>{1, 1} << QList<int>{2, 1, 0, 3} << true;
    const QStringList last{"A;010.000.000.001;30", "B;;", "C;010.000.000.003;10"};
    QTest::newRow("Lst.Val, - rows last (descending)") << last << QList<int>{2} << QList<int>{1, 3, 0, 2} << true;
    QTest::newRow("Lst.Val, - rows last (ascending)") << last << QList<int>{2, 2} << QList<int>{3, 1, 0, 2} << false;
    const QStringList ips{"A;010.000.000.010;", "B;010.000.000.002;", "C;;"};
    QTest::newRow("IP ascending, ---.---.---.--- first") << ips << QList<int>{8, 8} << QList<int>{3, 0, 2, 1} << false;
    QTest::newRow("IP descending") << ips << QList<int>{8} << QList<int>{1, 2, 3, 0} << true;
    const QStringList extremes{"A;010.000.000.001;50,90", "B;010.000.000.002;60", "C;010.000.000.003;10,70"};
    QTest::newRow("Max: largest first") << extremes << QList<int>{3} << QList<int>{1, 3, 2, 0} << true;
    QTest::newRow("Max twice: smallest first") << extremes << QList<int>{3, 3} << QList<int>{2, 3, 1, 0} << false;
    QTest::newRow("Max, Max, Min: largest first again") << extremes << QList<int>{3, 3, 4} << QList<int>{2, 1, 3, 0} << true;
    // the arrow showed ascending after Name/DNS; Avg sorts descending but no two values were compared
    const QStringList none{"A;010.000.000.001;", "B;;", "C;010.000.000.003;"};
    QTest::newRow("all -: node order, the arrow kept") << none << QList<int>{1, 5} << QList<int>{0, 1, 2, 3} << false;
    const QStringList one{"A;;", "B;010.000.000.002;25", "C;;"};
    QTest::newRow("one valued row: the arrow kept") << one << QList<int>{1, 5} << QList<int>{2, 0, 1, 3} << false;
}

void TestListView::sortTable()
{
    QFETCH(QStringList, machines);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, order);
    QFETCH(bool, arrowDown);
    ListFixture f;
    for (const QString &spec : std::as_const(machines)) {
        const QStringList parts = spec.split(QLatin1Char(';'));
        const int id = f.add(parts.at(0), parts.at(1));
        if (!parts.at(2).isEmpty())
            for (const QString &v : parts.at(2).split(QLatin1Char(',')))
                f.answer(id, v.toInt());
    }
    f.settle();
    QCOMPARE(f.order(), (QList<int>{0, 1, 2, 3}));   // node order until a sort
    for (int code : std::as_const(clicks))
        f.list->headerClicked(code);
    QCOMPARE(f.order(), order);
    QCOMPARE(f.model()->arrowDescending(), arrowDown);
    // the arrow stands beside the last clicked column
    const QRect arrow = f.list->listHeader()->arrowRect();
    const int column = columnOfSortCode(clicks.last());
    QCOMPARE(arrow.left(), f.list->listHeader()->captionRect(column).right() + 3);
    // the columns keep their widths, the rows are 28 pixels apart from 4 below the top
    for (int c = 0; c < ColumnCount; ++c)
        QCOMPARE(f.list->listHeader()->sectionSize(c), columnWidth(c));
    for (int k = 0; k < order.size(); ++k)
        QCOMPARE(f.list->elementRect(order.at(k), RowPanel).top(), 4 + 28 * k);
}

void TestListView::fastSortMatchesInsertionScan_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("direction");
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13})
        for (int direction : {0, 1})
            QTest::addRow("code %d %s", code, direction ? "ascending" : "descending") << code << direction;
}

void TestListView::fastSortMatchesInsertionScan()
{
    QFETCH(int, code);
    QFETCH(int, direction);
    // 2,000 machines whose keys repeat a lot, some without records, a few slots empty
    static Project project;
    static ListModel *model = nullptr;
    if (!model) {
        QRandomGenerator rng(20240611);
        const QStringList words{"pc", "PC", "Pc-2", "printer", "año", "AÑO", "zeta", "", "router", "Émile", "émile",
                                "straße", "STRASSE", "Straße"};
        const QStringList macs{"Not available.", "00-11-22-33-44-55", "00-11-22-33-44-56", "aa-bb-cc-dd-ee-ff"};
        const QStringList makers{"No Manufacturer.", "Cisco", "cisco", "Dell Inc.", "HP"};
        project.createNode(40, 200);
        project.beginLoading();
        for (int i = 1; i < 2000; ++i) {
            const int id = project.createNode(0, 0);
            Tico &n = *project.node(id);
            n.nameLabel = words.at(rng.bounded(int(words.size())));
            n.addressLabel = rng.bounded(5) ? paddedFromIPv4(0x0A000000u + rng.bounded(40)) : NoAddressText;
            n.macAddress = macs.at(rng.bounded(int(macs.size())));
            n.manufacturer = makers.at(rng.bounded(int(makers.size())));
            n.dnsName = rng.bounded(3) ? words.at(rng.bounded(int(words.size()))) + QStringLiteral(".lan") : QString();
            QList<int> values;
            for (int k = rng.bounded(4); k > 0; --k)
                values << int(rng.bounded(12)) * 5;
            giveRecords(n, values);
            n.errorCount = rng.bounded(4);
            if (id > 10 && rng.bounded(3) == 0)
                Topology(project).linkNodes(int(rng.bounded(id)), id);
        }
        project.endLoading();
        for (int gone : {7, 300, 1999})
            project.deleteNode(gone);
        model = new ListModel(project, &project);
        model->relayout();
    }
    model->relayout();   // node order
    const int column = columnOfSortCode(code);
    QList<int> ids;
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        ids << model->nodeIndex(row);
        texts << model->data(model->index(row, column)).toString();
    }
    QCOMPARE(ids.size(), 1997);
    const QList<int> expected = insertionScan(ids, texts, code >= 2 && code <= 7, direction);
    model->sortList(code, direction);
    QCOMPARE(model->displayOrder(), expected);
}

void TestListView::sortingNeverModifies()
{
    ListFixture f;
    const int a = f.add(QStringLiteral("A"), QStringLiteral("010.000.000.001"));
    const int b = f.add(QStringLiteral("B"), QStringLiteral("010.000.000.002"));
    f.answer(a, 5);
    f.answer(b, 9);
    f.project.setModified(false);
    QSignalSpy modified(&f.project, &Project::modifiedChanged);
    for (int code : {1, 5, 5, 8, 10})
        f.list->headerClicked(code);
    emit f.engine->sortRequested();
    QVERIFY(!f.project.isModified());
    QCOMPARE(modified.count(), 0);
}

void TestListView::scrollOnSort()
{
    ListFixture f;
    for (int i = 1; i <= 60; ++i)
        f.answer(f.add(QStringLiteral("m%1").arg(i), padAddress(QStringLiteral("10.0.0.%1").arg(i))), i % 17);
    f.settle();
    QApplication::processEvents();   // the view lays the new rows out
    QScrollBar *bar = f.list->verticalScrollBar();
    QVERIFY(bar->maximum() > 300);
    bar->setValue(300);
    // the pass's re-sort keeps the place
    emit f.engine->sortRequested();
    QCOMPARE(bar->value(), 300);
    // a header click goes back to the top
    f.list->headerClicked(5);
    QCOMPARE(bar->value(), 0);
}

void TestListView::openedProjectRows()
{
    ListFixture f;
    Project loaded;
    ProjectReader reader;
    reader.setLocalIdentity({QStringLiteral("testhost"), QStringLiteral("10.9.8.7")});
    QVERIFY2(reader.readFile(QStringLiteral(CENTINEX_FIXTURES "/original.pry"), loaded), qPrintable(reader.errorString()));
    f.list->verticalScrollBar()->setValue(f.list->verticalScrollBar()->maximum());
    f.project.adopt(loaded);
    // rebuilt at once in node order (slot 1 is empty), every element read from the node
    QCOMPARE(f.order(), (QList<int>{0, 2, 3, 4, 5}));
    QCOMPARE(f.list->verticalScrollBar()->value(), 0);
    const QStringList names{"testhost", QString::fromUtf8("Router A\xc3\xb1o"), "printer1", "", ""};
    QCOMPARE(f.column(IpColumn).mid(0, 3),
             (QStringList{"010.009.008.007", "010.000.000.001", "010.000.000.050"}));
    QCOMPARE(f.column(NameColumn).mid(0, 3), names.mid(0, 3));
    QCOMPARE(f.column(MacColumn).at(1), QStringLiteral("00-11-22-33-44-55"));
    QCOMPARE(f.column(ManufacturerColumn).at(1), QStringLiteral("Cisco Systems, Inc"));
    QCOMPARE(f.column(OriginColumn).mid(0, 3),
             (QStringList{"| Without origin |", "testhost", "testhost"}));
    for (int row = 0; row < f.model()->rowCount(); ++row) {
        const Tico &n = *f.model()->node(row);
        QCOMPARE(f.column(IpColumn).at(row), n.addressLabel);
        QCOMPARE(f.column(MacColumn).at(row), n.macAddress);
        QCOMPARE(f.column(ManufacturerColumn).at(row), n.manufacturer);
        QCOMPARE(f.column(DnsColumn).at(row), n.dnsName.isEmpty() ? QStringLiteral("-----") : n.dnsName);
        QCOMPARE(f.column(TypeColumn).at(row), row == 0 ? QStringLiteral("LOCAL") : nodeTypeName(n.nodeType));
        for (int c : {LastColumn, MaxColumn, MinColumn, AvgColumn})
            QCOMPARE(f.column(c).at(row), QStringLiteral("-"));
        QCOMPARE(f.column(ErrorColumn).at(row), QStringLiteral("0"));
        QCOMPARE(f.column(RecordsColumn).at(row), QStringLiteral("0"));
    }
    // the router has a child: its origin names it
    const int child = f.project.node(2)->children.first();
    QCOMPARE(f.column(OriginColumn).at(f.model()->rowOfNode(child)), names.at(1));
    QVERIFY(!f.project.isModified());
}

void TestListView::rowsFollowTheirNode()
{
    ListFixture f;
    const int a = f.add(QStringLiteral("Parent"), QStringLiteral("010.000.000.001"));
    const int b = f.add(QStringLiteral("Child"), QStringLiteral("010.000.000.002"));
    f.settle();
    const int rowB = f.model()->rowOfNode(b);
    auto origin = [&] { return f.model()->data(f.model()->index(f.model()->rowOfNode(b), OriginColumn)).toString(); };
    QCOMPARE(origin(), QStringLiteral("| Without origin |"));
    QVERIFY(Topology(f.project).linkNodes(a, b));
    QCOMPARE(origin(), QStringLiteral("Parent"));
    // the parent's new name shows at once
    f.project.node(a)->nameLabel = QStringLiteral("Renamed");
    emit f.project.nodeChanged(a);
    QCOMPARE(origin(), QStringLiteral("Renamed"));
    // unlinked, and then with its parent deleted: never the old parent's name
    QVERIFY(Topology(f.project).unlinkNodes(a, b));
    QCOMPARE(origin(), QStringLiteral("| Without origin |"));
    QVERIFY(Topology(f.project).linkNodes(a, b));
    f.project.deleteNode(a);
    f.settle();
    QCOMPARE(origin(), QStringLiteral("| Without origin |"));

    // the DNS column shows the DNS name, whatever the name label says
    Tico &n = *f.project.node(b);
    QCOMPARE(f.model()->data(f.model()->index(f.model()->rowOfNode(b), DnsColumn)).toString(), QStringLiteral("-----"));
    n.dnsName = QStringLiteral("child.example.lan");
    n.showMachineName = true;
    emit f.project.nodeChanged(b);
    QCOMPARE(f.model()->data(f.model()->index(f.model()->rowOfNode(b), DnsColumn)).toString(), n.dnsName);
    QCOMPARE(f.model()->data(f.model()->index(f.model()->rowOfNode(b), NameColumn)).toString(), QStringLiteral("Child"));

    // a new type shows its own picture
    n.nodeType = 6;
    emit f.project.nodeChanged(b);
    const QRect icon = f.list->elementRect(b, TypeIcon);
    QVERIFY(showsPicture(f.grab(), icon.topLeft(), MapPictures::icon(6, 24)));
    QVERIFY(!showsPicture(f.grab(), icon.topLeft(), MapPictures::icon(1, 24)));

    // a machine not answering stays red when its look is refreshed (icon size, selection)
    f.timeOut(b);
    QCOMPARE(n.analysisState, int(StateNotAnswering));
    QVERIFY(reddish(panelColour(f, b)));
    f.project.setIconSize(b, 2);
    f.map->editor()->selectOnly(b);
    QApplication::processEvents();
    QVERIFY(reddish(panelColour(f, b)));
    f.answer(b, 12);
    QVERIFY(greenish(panelColour(f, b)));
    Q_UNUSED(rowB);
}

void TestListView::stateLooks_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("0 no address") << int(StateNotAnalysed);
    QTest::newRow("1 answering") << int(StateAnswering);
    QTest::newRow("2 not answering") << int(StateNotAnswering);
    QTest::newRow("3 excluded") << int(StateExcluded);
}

void TestListView::stateLooks()
{
    QFETCH(int, state);
    ListFixture f;
    const int id = f.add(QStringLiteral("M"), QStringLiteral("010.000.000.001"));
    f.settle();
    Tico &n = *f.project.node(id);
    n.analysisState = state;
    n.greenLedOn = true;
    emit f.project.nodeChanged(id);
    const bool available = state == StateAnswering || state == StateNotAnswering;
    for (Element e : {GreenLed, RedLed, Graph, Zoom})
        QCOMPARE(!f.list->elementRect(id, e).isEmpty(), available);
    QCOMPARE(!f.list->elementRect(id, Unavailable).isEmpty(), !available);
    const QImage shown = f.grab();
    if (available) {
        QVERIFY(showsPicture(shown, f.list->elementRect(id, GreenLed).topLeft(), MapPictures::led(true, true)));
        QVERIFY(showsPicture(shown, f.list->elementRect(id, RedLed).topLeft(), MapPictures::led(false, false)));
    } else {
        const QPixmap marker = state == StateExcluded ? MapPictures::excluded(MapPictures::OverlaySize::List)
                                                      : MapPictures::missingAddress(MapPictures::OverlaySize::List);
        QVERIFY(showsPicture(shown, f.list->elementRect(id, Unavailable).topLeft(), marker));
        // the marker stands 4 pixels left of where the graph is
        QCOMPARE(f.list->elementRect(id, Unavailable).left(), elementRect(Graph).left() - 4);
    }
    const QColor panel = panelColour(f, id);
    QVERIFY2(state == StateAnswering ? greenish(panel) : state == StateNotAnswering ? reddish(panel) : grey(panel),
             qPrintable(panel.name()));
    // the selection marker follows the node's flag
    QVERIFY(f.list->elementRect(id, Marker).isEmpty());
    f.map->editor()->selectOnly(id);
    QVERIFY(showsPicture(f.grab(), f.list->elementRect(id, Marker).topLeft(), ListPictures::selectionMarker()));
    f.map->editor()->deselectAll();
    QVERIFY(f.list->elementRect(id, Marker).isEmpty());
}

void TestListView::structuralChanges()
{
    ListFixture f;
    QCOMPARE(f.order(), QList<int>{0});
    const int a = f.add(QStringLiteral("A"));
    const int b = f.add(QStringLiteral("B"));
    const int c = f.add(QStringLiteral("C"));
    f.settle();
    QCOMPARE(f.order(), (QList<int>{0, a, b, c}));
    // a new machine has its type's icon
    QVERIFY(showsPicture(f.grab(), f.list->elementRect(c, TypeIcon).topLeft(), MapPictures::icon(1, 24)));
    f.list->headerClicked(1);   // Name/DNS ascending: A B C LOCALHOST
    QCOMPARE(f.order(), (QList<int>{a, b, c, 0}));

    // delete in the middle: until the relayout the row answers nothing, then no gap and node order
    f.project.deleteNode(b);
    const int staleRow = 1;
    QCOMPARE(f.model()->rowCount(), 4);
    QVERIFY(!f.model()->data(f.model()->index(staleRow, NameColumn)).isValid());
    QVERIFY(!f.model()->node(staleRow));
    f.settle();
    QCOMPARE(f.order(), (QList<int>{0, a, c}));
    for (int k = 0; k < 3; ++k)
        QCOMPARE(f.list->elementRect(f.order().at(k), RowPanel).top(), 4 + 28 * k);

    // the slot is reused by another machine: its row stands at its index, with its own data
    f.list->headerClicked(1);
    const int d = f.add(QStringLiteral("D"), QString(), 7);
    QCOMPARE(d, b);
    f.settle();
    QCOMPARE(f.order(), (QList<int>{0, a, d, c}));
    QCOMPARE(f.column(NameColumn), (QStringList{"LOCALHOST", "A", "D", "C"}));
    QCOMPARE(f.column(TypeColumn).at(2), QStringLiteral("Router"));

    // a slot reused before the relayout: the old row does not show the new machine
    f.project.deleteNode(d);
    const int e = f.add(QStringLiteral("E"));
    QCOMPARE(e, d);
    QVERIFY(!f.model()->node(2));
    f.settle();
    QCOMPARE(f.column(NameColumn), (QStringList{"LOCALHOST", "A", "E", "C"}));

    // links change the origin only, the order stays
    f.list->headerClicked(1);
    const QList<int> sorted = f.order();
    QVERIFY(Topology(f.project).linkNodes(a, c));
    f.settle();
    QCOMPARE(f.order(), sorted);

    // New: the local row alone, which is never deleted; until the relayout the rows
    // beyond the emptied list answer nothing
    QVERIFY(f.project.newProject());
    QCOMPARE(f.project.icos.size(), 1);
    QCOMPARE(f.model()->rowCount(), 4);
    int answering = 0;
    for (int row = 0; row < 4; ++row)
        answering += f.model()->data(f.model()->index(row, NameColumn)).isValid();
    QCOMPARE(answering, 1);   // the local machine's
    f.settle();
    QCOMPARE(f.order(), QList<int>{0});
    QCOMPARE(f.column(TypeColumn), QStringList{"LOCAL"});
}

void TestListView::oneRelayoutPerTurn()
{
    Project project;
    project.createNode(40, 200);
    project.beginLoading();
    for (int i = 1; i < 16383; ++i)
        project.createNode(0, 0);
    project.endLoading();
    ListModel model(project);
    QCOMPARE(model.rowCount(), 16383);
    const int before = model.relayoutCount();
    for (int i = 16382; i >= 1; --i)
        project.deleteNode(i);
    QCOMPARE(model.relayoutCount(), before);
    QVERIFY(model.isRelayoutPending());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCOMPARE(model.relayoutCount(), before + 1);
    QCOMPARE(model.rowCount(), 1);
}

void TestListView::miniGraph_data()
{
    // Records oldest first; the node's thresholds are yellow 50, orange 100, time-out 300
    // (a time-out is stored as 300). Pixels: "x,y=colour" with colours b (background),
    // l (average line), g (lime), y (yellow), o (orange), r (red).
    QTest::addColumn<QList<int>>("records");
    QTest::addColumn<QStringList>("pixels");
    QTest::newRow("no record: the background") << QList<int>{} << QStringList{};
    QTest::newRow("one answer") << QList<int>{40}
        << QStringList{"28,14=g", "28,1=g", "28,0=l", "0,0=l", "29,0=l", "26,14=b", "26,1=b"};
    QList<int> fourteen(14, 40);
    // 13 bars drawn (x 28 .. 4), the line touching their tops, not below them
    QTest::newRow("fourteen equal answers") << fourteen
        << QStringList{"28,1=g", "4,1=g", "4,14=g", "2,14=b", "2,1=b", "29,0=l", "29,1=b", "3,0=l", "3,1=b"};
    // scale 14/150: 150 -> 14, 70 -> 7, 40 -> 4; average 260/3 -> line at 14 - 8 = 6
    QTest::newRow("lime, yellow, orange") << QList<int>{40, 70, 150}
        << QStringList{"28,1=o", "28,14=o", "26,14=y", "26,8=y", "26,7=b", "24,14=g", "24,11=g", "24,10=b",
                       "0,6=l", "29,6=l", "29,5=b", "29,7=b"};
    // the time-out is red from 14 up to 2, counts in the divisor but not in the sum or the scale
    QTest::newRow("a time-out") << QList<int>{40, 300}
        << QStringList{"28,14=r", "28,2=r", "28,1=b", "26,1=g", "26,14=g", "0,7=l", "29,7=l", "29,6=b"};
}

void TestListView::miniGraph()
{
    QFETCH(QList<int>, records);
    QFETCH(QStringList, pixels);
    ListFixture f;
    const int id = f.add(QStringLiteral("M"), QStringLiteral("010.000.000.001"));
    f.settle();
    Tico &n = *f.project.node(id);
    n.yellowThreshold = 50;
    n.orangeThreshold = 100;
    n.timeout = 300;
    for (int v : std::as_const(records)) {
        if (v >= 300)
            f.timeOut(id);
        else
            f.answer(id, v);
    }
    n.analysisState = StateAnswering;   // the graph shows in states 1 and 2
    emit f.project.nodeChanged(id);
    const QImage graph = f.grabElement(id, Graph);
    const QImage background = MapPictures::graphBackground().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(graph.size(), QSize(30, 16));
    if (pixels.isEmpty()) {
        QCOMPARE(graph, background);
        return;
    }
    const QHash<QChar, QColor> colours{{'l', mapColor(0x00FFDC9B)}, {'g', QColor(0, 255, 0)}, {'y', QColor(255, 255, 0)},
                                       {'o', mapColor(0x00059AFE)}, {'r', QColor(255, 0, 0)}};
    for (const QString &p : std::as_const(pixels)) {
        const int x = p.section(QLatin1Char(','), 0, 0).toInt();
        const int y = p.section(QLatin1Char(','), 1).section(QLatin1Char('='), 0, 0).toInt();
        const QChar kind = p.back();
        const QColor want = kind == QLatin1Char('b') ? background.pixelColor(x, y) : colours.value(kind);
        QVERIFY2(graph.pixelColor(x, y) == want, qPrintable(p + QStringLiteral(": ") + graph.pixelColor(x, y).name()));
    }
}

void TestListView::mapGraphEqualsRowGraph()
{
    ListFixture f;
    const int id = f.add(QStringLiteral("M"), QStringLiteral("010.000.000.001"));
    f.settle();
    f.project.setIconSize(id, 4);
    Tico &n = *f.project.node(id);
    n.yellowThreshold = 20;
    n.orangeThreshold = 60;
    for (int v : {5, 30, 80, 12, 45, 90, 3, 61, 20, 21, 59, 100, 7, 33, 70})
        f.answer(id, v);
    f.timeOut(id);
    QImage map(NodeItem::panelSize(4), QImage::Format_RGB32);
    map.fill(Qt::white);
    QPainter p(&map);
    NodeItem::paintNode(&p, n, false);
    p.end();
    QCOMPARE(f.grabElement(id, Graph), map.copy(41, 5, 30, 16));
}

QTEST_MAIN(TestListView)
#include "tst_listview.moc"
