// What the mouse does on the list: selection by the map's rule, the machine menu,
// picks completed on a row, the reset button, the properties requests, the open
// ports drop-down, and each element's hint.
#include "tst_listfixture.h"

#include "map/mappictures.h"
#include "model/topology.h"
#include "views/listpictures.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QToolTip>

using namespace ListLayout;

namespace {

// True when every fully opaque pixel of the picture has the same colour in the image, with the
// picture's top-left corner placed at the given point. Pixels that are not fully opaque are
// skipped, and only the colour bits are compared, since the grabbed image is RGB32. A picture with
// no opaque pixel gives false, so a blank picture can never pass.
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

// The reset question exactly as the list must ask it, spacing included. It is compared with the
// recorded question as a whole string.
const QString ResetText = QStringLiteral(
    "Attention, all connection information of this machine will be deleted.\nOnce eliminated, you won't be able to "
    "recover it.\nThe counters of this Host will be reset  to 0.\n\n Do you really want to reset the data now?");

// Three machines with records: 1 and 2 answering, 3 without an address.
struct ThreeMachines : ListFixture {
    // The ids that add() returned for Alpha, Beta and Gamma.
    int a, b, c;
    ThreeMachines()
    {
        a = add(QStringLiteral("Alpha"), QStringLiteral("010.000.000.001"));
        b = add(QStringLiteral("Beta"), QStringLiteral("010.000.000.002"));
        c = add(QStringLiteral("Gamma"));
        // The relayout queued by the additions runs before any results are fed.
        settle();
        // Alpha receives 12, 30 and 18 ms, which gives last 18, max 30, min 12, average
        // (12+30+18)/3 = 20 and 3 records. Beta has a single 7 ms answer.
        for (int v : {12, 30, 18})
            answer(a, v);
        answer(b, 7);
        // The setup counts as unmodified, so every test can check that its mouse actions leave the
        // project unmodified.
        project.setModified(false);
    }
};

} // namespace

class TestListEvents : public QObject
{
    Q_OBJECT

private slots:
    void clickSelects_data();
    void clickSelects();
    void rightPressOpensTheMachineMenu_data();
    void rightPressOpensTheMachineMenu();
    void picksCompletedOnARow_data();
    void picksCompletedOnARow();
    void resetButton();
    void stopResetsThePassRowsUnasked();
    void propertiesRequests_data();
    void propertiesRequests();
    void portsDropDown();
    void heldButtonStaysOnItsMachine();
    void tooltips_data();
    void tooltips();
};

void TestListEvents::clickSelects_data()
{
    // selection before (by letter), the element clicked on Beta, Ctrl, the selection after
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("after");
    // In each row Beta is clicked. The before and after columns spell the selected machines by
    // letter, with a for Alpha, b for Beta and c for Gamma.
    QTest::newRow("name: Beta alone") << "ac" << int(NameLabel) << false << "b";
    QTest::newRow("graph: Beta alone") << "" << int(Graph) << false << "b";
    QTest::newRow("DNS of a selected one: it alone") << "abc" << int(DnsLabel) << false << "b";
    QTest::newRow("Ctrl adds") << "a" << int(IpLabel) << true << "ab";
    QTest::newRow("Ctrl removes") << "ab" << int(AvgLabel) << true << "a";
    QTest::newRow("panel between elements") << "a" << int(RowPanel) << false << "b";
    QTest::newRow("the zoom picture selects nothing") << "a" << int(Zoom) << false << "a";
    QTest::newRow("the reset picture selects nothing") << "a" << int(ResetButton) << false << "a";
}

void TestListEvents::clickSelects()
{
    QFETCH(QString, before);
    QFETCH(int, element);
    QFETCH(bool, ctrl);
    QFETCH(QString, after);
    ThreeMachines f;
    // Only the reset button row asks a question. Answering Cancel keeps Beta's values as they
    // were.
    f.prompts.answers = {false};   // the reset question, when it comes
    // The letters are mapped to ids so that a selection can be written and compared as a short
    // sorted string.
    const QHash<QChar, int> ids{{'a', f.a}, {'b', f.b}, {'c', f.c}};
    for (QChar l : before)
        f.map->editor()->selectNode(ids.value(l));
    QSignalSpy moved(&f.project, &Project::nodeMoved);
    const Element e = Element(element);
    QPoint at = f.centre(f.b, e);
    // The row panel has no rectangle of its own to take a centre from. The point 5 pixels left of
    // the DNS label falls on the bare panel.
    if (e == RowPanel)   // where no element stands: between the Info button and the DNS label
        at = f.list->elementRect(f.b, DnsLabel).topLeft() + QPoint(-5, 2);
    // This confirms that the point hits the intended element, so a layout change fails here
    // instead of testing the wrong element.
    QCOMPARE(f.list->elementAt(at), e);
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    f.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    f.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, mods);
    QString selected;
    for (int id : f.project.selection)
        selected += ids.key(id);
    // The selection keeps the order in which machines were selected, so it is sorted before being
    // compared.
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, after);
    // Each node's own selected flag must agree with the project's selection list.
    for (QChar l : QStringLiteral("abc"))
        QCOMPARE(f.project.node(ids.value(l))->selected, after.contains(l));
    // the row's rule is the map's selection alone: no drag end, no move, nothing modified
    QCOMPARE(moved.count(), 0);
    QVERIFY(!f.project.isModified());
}

void TestListEvents::rightPressOpensTheMachineMenu_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("menu");
    QTest::newRow("unselected: it alone") << "ac" << false << "b" << true;
    QTest::newRow("selected: the selection stays") << "abc" << false << "abc" << true;
    QTest::newRow("in a pick: the pick ends, no menu") << "a" << true << "a" << false;
}

void TestListEvents::rightPressOpensTheMachineMenu()
{
    QFETCH(QString, before);
    QFETCH(bool, pick);
    QFETCH(QString, after);
    QFETCH(bool, menu);
    ThreeMachines f;
    const QHash<QChar, int> ids{{'a', f.a}, {'b', f.b}, {'c', f.c}};
    for (QChar l : before)
        f.map->editor()->selectNode(ids.value(l));
    if (pick)
        f.map->editor()->setPickMode(MapEditor::PickMode::Link);
    QMenu *nodeMenu = f.map->commands()->nodeMenu();
    // Only the press is sent at first. The menu has to be open before any release arrives.
    f.press(f.b, MinLabel, Qt::RightButton);
    QString selected;
    for (int id : f.project.selection)
        selected += ids.key(id);
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, after);
    // In the pick row the right press ends the pick. In the other rows no pick was ever started,
    // so the mode is None in every case.
    QCOMPARE(f.map->editor()->pickMode(), MapEditor::PickMode::None);
    QCOMPARE(nodeMenu->isVisible(), menu);
    // With no menu shown, no machine is recorded for the menu, which reads as -1.
    QCOMPARE(f.map->editor()->menuMachine(), menu ? f.b : -1);
    f.release(f.b, MinLabel, Qt::RightButton);
    // The map's menu is hidden by hand so that it does not stay open past the test.
    nodeMenu->hide();
    QVERIFY(!f.project.isModified());
}

void TestListEvents::picksCompletedOnARow_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("link") << int(MapEditor::PickMode::Link);
    QTest::newRow("unlink") << int(MapEditor::PickMode::Unlink);
    QTest::newRow("align horizontally") << int(MapEditor::PickMode::AlignHorizontal);
}

void TestListEvents::picksCompletedOnARow()
{
    QFETCH(int, mode);
    ThreeMachines f;
    // The two machines are given different positions, so an alignment shows up as Alpha's y
    // changing to 420 while its x stays 100.
    f.project.moveNode(f.a, 100, 100);
    f.project.moveNode(f.b, 300, 420);
    if (mode == int(MapEditor::PickMode::Unlink))
        QVERIFY(Topology(f.project).linkNodes(f.b, f.a));
    // Alpha is the machine the pick starts from. The click on Beta's name completes the pick.
    f.map->editor()->selectOnly(f.a);
    f.map->editor()->setPickMode(MapEditor::PickMode(mode));
    f.click(f.b, NameLabel);
    QCOMPARE(f.map->editor()->pickMode(), MapEditor::PickMode::None);
    switch (MapEditor::PickMode(mode)) {
    case MapEditor::PickMode::Link:
        QCOMPARE(f.project.node(f.a)->parent, f.b);
        // After linking, Alpha's Origin column shows its new parent's name.
        QCOMPARE(f.model()->data(f.model()->index(f.model()->rowOfNode(f.a), OriginColumn)).toString(),
                 QStringLiteral("Beta"));
        QCOMPARE(f.project.selection, QList<int>{f.b});   // the clicked machine alone, as on the map
        break;
    case MapEditor::PickMode::Unlink:
        QCOMPARE(f.project.node(f.a)->parent, NoNode);
        QCOMPARE(f.project.selection, QList<int>{f.b});
        break;
    default:
        QCOMPARE(f.project.node(f.a)->y, 420);   // moved to the picked machine's height
        QCOMPARE(f.project.node(f.a)->x, 100);
        // Alignment leaves the selection on the machine that was moved.
        QCOMPARE(f.project.selection, QList<int>{f.a});
        break;
    }
}

void TestListEvents::resetButton()
{
    ThreeMachines f;
    // The spy counts the resets the engine actually carries out, so a cancelled question can be
    // told apart from an accepted one.
    QSignalSpy reset(f.engine.get(), &AnalysisEngine::nodeStatisticsReset);
    auto texts = [&] {
        QStringList t;
        for (int c : {LastColumn, MaxColumn, MinColumn, AvgColumn, ErrorColumn, RecordsColumn})
            t << f.model()->data(f.model()->index(f.model()->rowOfNode(f.a), c)).toString();
        return t;
    };
    // These are the values set up in ThreeMachines, in the column order listed in texts().
    const QStringList before{"18", "30", "12", "20", "0", "3"};
    QCOMPARE(texts(), before);
    // Both LEDs are switched on so that the reset can be seen turning them off.
    f.project.node(f.a)->greenLedOn = f.project.node(f.a)->redLedOn = true;

    // held: the pressed picture; released: the normal one and the question; Cancel changes nothing
    f.prompts.answers = {false, true};
    f.press(f.a, ResetButton);
    const QRect button = f.list->elementRect(f.a, ResetButton);
    QVERIFY(showsPicture(f.grab(), button.topLeft(), ListPictures::reset(true)));
    // Pressing the button only shows the pressed picture. The question waits for the release.
    QVERIFY(f.prompts.questions.isEmpty());
    f.release(f.a, ResetButton);
    QVERIFY(showsPicture(f.grab(), button.topLeft(), ListPictures::reset(false)));
    QCOMPARE(f.prompts.titles, QStringList{"Reset data"});
    QCOMPARE(f.prompts.questions, QStringList{ResetText});
    QCOMPARE(texts(), before);
    QCOMPARE(reset.count(), 0);

    // OK: "-" and "0", the graph's background, both LEDs off, the project not modified
    f.click(f.a, ResetButton);
    QCOMPARE(f.prompts.questions.size(), 2);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(texts(), (QStringList{"-", "-", "-", "-", "0", "0"}));
    const QImage shown = f.grab();
    // The graph's area must match the empty background picture exactly, so every drawn sample is
    // gone.
    QCOMPARE(shown.copy(f.list->elementRect(f.a, Graph)),
             MapPictures::graphBackground().toImage().convertToFormat(QImage::Format_RGB32));
    QVERIFY(showsPicture(shown, f.list->elementRect(f.a, GreenLed).topLeft(), MapPictures::led(true, false)));
    QVERIFY(showsPicture(shown, f.list->elementRect(f.a, RedLed).topLeft(), MapPictures::led(false, false)));
    QVERIFY(!f.project.isModified());
    // Lst.Val now puts the reset machine after those with a value, in both directions
    f.list->headerClicked(2);
    QCOMPARE(f.order(), (QList<int>{f.b, 0, f.a, f.c}));
    f.list->headerClicked(2);
    QCOMPARE(f.order(), (QList<int>{f.b, 0, f.a, f.c}));
}

void TestListEvents::stopResetsThePassRowsUnasked()
{
    ThreeMachines f;
    // Starting the engine must succeed, and its ping list has only the two machines with an
    // address. Gamma and the local machine are left out.
    QVERIFY(f.engine->start());
    QCOMPARE(f.engine->nodePingList(), (QList<int>{f.a, f.b}));
    // Stopping clears the values of the machines that were in the pass, without asking anything
    // and without marking the project modified.
    f.engine->stop();
    for (int id : {f.a, f.b}) {
        const int row = f.model()->rowOfNode(id);
        QCOMPARE(f.model()->data(f.model()->index(row, LastColumn)).toString(), QStringLiteral("-"));
        QCOMPARE(f.model()->data(f.model()->index(row, RecordsColumn)).toString(), QStringLiteral("0"));
    }
    QVERIFY(f.prompts.questions.isEmpty());
    QVERIFY(!f.project.isModified());
}

void TestListEvents::propertiesRequests_data()
{
    // what is done on which machine ('a' answering, 'c' without address), and the page asked for
    QTest::addColumn<QString>("action");
    QTest::addColumn<QChar>("machine");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("portText");
    // The page is the second argument expected in every properties request. The port text, when
    // given, is the port expected in the info request.
    QTest::newRow("double click on the name") << "double" << QChar('a') << int(NameLabel) << 0 << "";
    QTest::newRow("double click on the graph") << "double" << QChar('a') << int(Graph) << 0 << "";
    QTest::newRow("zoom pressed and released") << "click" << QChar('a') << int(Zoom) << 1 << "";
    QTest::newRow("unavailable marker clicked") << "click" << QChar('c') << int(Unavailable) << 3 << "";
    // its click and its double click both ask: the second finds the window open
    QTest::newRow("unavailable marker double clicked") << "double" << QChar('c') << int(Unavailable) << 3 << "";
    QTest::newRow("Scan...") << "click" << QChar('a') << int(ScanButton) << 4 << "";
    // The Info button sends the port shown in the box, taken from the first open port, TCP 443.
    QTest::newRow("Info") << "click" << QChar('a') << int(InfoButton) << 4 << "443";
}

void TestListEvents::propertiesRequests()
{
    QFETCH(QString, action);
    QFETCH(QChar, machine);
    QFETCH(int, element);
    QFETCH(int, page);
    QFETCH(QString, portText);
    ThreeMachines f;
    f.project.node(f.a)->openPorts = {QStringLiteral("TCP 443"), QStringLiteral("TCP 80")};
    // the Scan and Info buttons work once the properties window listens
    QVERIFY(!f.list->portButtonsEnabled());
    QSignalSpy properties(f.list.get(), &ListView::propertiesRequested);
    QSignalSpy info(f.list.get(), &ListView::portInfoRequested);
    QVERIFY(f.list->portButtonsEnabled());
    const int id = machine == QLatin1Char('a') ? f.a : f.c;
    const Element e = Element(element);
    const QPoint at = f.centre(id, e);
    QCOMPARE(f.list->elementAt(at), e);
    // A double click is sent in the order Qt delivers one: press, release, double click, release.
    if (action == QLatin1String("double")) {
        f.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        f.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
        f.mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        f.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    } else {
        f.click(id, e);
    }
    // Only the unavailable marker asks on both its click and its double click, so only that case
    // expects two requests.
    const bool twice = e == Unavailable && action == QLatin1String("double");
    QCOMPARE(properties.count(), twice ? 2 : 1);
    // Every request must carry the machine and the expected page.
    for (const QVariantList &request : std::as_const(properties))
        QCOMPARE(request, (QVariantList{id, page}));
    QCOMPARE(info.count(), portText.isEmpty() ? 0 : 1);
    if (!portText.isEmpty())
        QCOMPARE(info.first(), (QVariantList{id, portText}));
    QVERIFY(!f.project.isModified());
}

void TestListEvents::portsDropDown()
{
    ThreeMachines f;
    Tico &a = *f.project.node(f.a);
    // A machine with no open ports shows a row of dashes in the ports box.
    QCOMPARE(f.model()->data(f.model()->index(f.model()->rowOfNode(f.a), PortsColumn)).toString(),
             QStringLiteral("-----"));
    a.openPorts = {QStringLiteral("TCP 80"), QStringLiteral("TCP 443")};
    // Changing openPorts alone is not seen by the model. The signal makes it read the node again.
    emit f.project.nodeChanged(f.a);
    QCOMPARE(f.model()->portsBoxText(a), QStringLiteral("TCP 80"));   // the first
    QVERIFY(!f.list->openDropDown());
    f.press(f.a, PortsBox);
    f.release(f.a, PortsBox);
    // The drop-down exists only after the box has been pressed and released. It is a real combo
    // box with one entry per port, placed exactly over the box.
    auto *box = qobject_cast<QComboBox *>(f.list->openDropDown());
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->geometry(), f.list->elementRect(f.a, PortsBox));
    // a re-sort moves the row: the drop-down goes with it
    f.list->headerClicked(1);
    // The first click sorts by Name/DNS ascending and the second reverses it, which moves Alpha to
    // the last row.
    f.list->headerClicked(1);   // Name/DNS descending: LOCALHOST, Gamma, Beta, Alpha
    QCOMPARE(f.order().last(), f.a);
    QCOMPARE(box->geometry(), f.list->elementRect(f.a, PortsBox));
    // Choosing the second entry makes TCP 443 the text the box shows.
    emit box->activated(1);
    box->hidePopup();
    QCoreApplication::sendPostedEvents();
    // The drop-down is deleted later. The second call delivers the deferred deletions, so the list
    // no longer reports an open drop-down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.list->openDropDown());
    QCOMPARE(f.model()->portsBoxText(a), QStringLiteral("TCP 443"));
    QVERIFY(!f.project.isModified());
}

void TestListEvents::heldButtonStaysOnItsMachine()
{
    ThreeMachines f;
    QSignalSpy properties(f.list.get(), &ListView::propertiesRequested);
    // Header 3 sorts by the Max column, descending.
    f.list->headerClicked(3);   // Max, descending: Alpha (30), Beta (7), then "-"
    QCOMPARE(f.order().first(), f.a);
    f.press(f.a, Zoom);
    // The press marks Alpha's zoom button as held on Alpha's machine itself, not on a row
    // position.
    QVERIFY(f.list->isHeld(*f.project.node(f.a), Zoom));
    f.answer(f.b, 90);
    // Beta's 90 ms answer outranks Alpha's 30 once the list re-sorts, so the two rows swap.
    emit f.engine->sortRequested();   // the next pass re-sorts: Beta first now
    QCOMPARE(f.order().first(), f.b);
    const QRect zoomA = f.list->elementRect(f.a, Zoom);
    // The pressed picture follows Alpha to its new row, while Beta, now at Alpha's old place,
    // shows the normal picture.
    QVERIFY(showsPicture(f.grab(), zoomA.topLeft(), ListPictures::zoom(true)));
    QVERIFY(showsPicture(f.grab(), f.list->elementRect(f.b, Zoom).topLeft(), ListPictures::zoom(false)));
    // The release lands away from Alpha's zoom button, yet it still completes the held press on
    // Alpha: one request for Alpha's page 1, and the normal picture comes back.
    f.mouse(QEvent::MouseButtonRelease, QPoint(5, 300), Qt::LeftButton);
    QCOMPARE(properties.count(), 1);
    QCOMPARE(properties.first(), (QVariantList{f.a, 1}));
    QVERIFY(showsPicture(f.grab(), zoomA.topLeft(), ListPictures::zoom(false)));
}

void TestListEvents::tooltips_data()
{
    QTest::addColumn<int>("element");
    // The word "summary" stands for the multi-line summary text built in tooltips().
    QTest::addColumn<QString>("hint");   // "summary": the node's summary
    QTest::newRow("panel") << int(RowPanel) << "summary";
    QTest::newRow("type icon") << int(TypeIcon) << "PC";
    QTest::newRow("name") << int(NameLabel) << "summary";
    QTest::newRow("IP") << int(IpLabel) << "summary";
    QTest::newRow("MAC") << int(MacLabel) << "summary";
    QTest::newRow("manufacturer") << int(ManufacturerLabel) << "summary";
    QTest::newRow("graph") << int(Graph) << "summary";
    QTest::newRow("zoom") << int(Zoom) << "Zoom on chart and change values";
    QTest::newRow("last") << int(LastLabel) << "Last received value (in milliseconds)";
    QTest::newRow("max") << int(MaxLabel) << "Maximum value received in this session (in milliseconds)";
    QTest::newRow("min") << int(MinLabel) << "Minimum value received in this session (in milliseconds)";
    QTest::newRow("avg") << int(AvgLabel) << "Average of all the received values (in milliseconds)";
    QTest::newRow("errors") << int(ErrorsLabel) << "Times that it has exceeded the maximum response time";
    QTest::newRow("records") << int(RecordsLabel) << "Total number of samples of this session.";
    QTest::newRow("reset") << int(ResetButton) << "Reset values.";
    QTest::newRow("scan") << int(ScanButton) << "Scan ports.";
    QTest::newRow("progress") << int(ScanProgress) << "Ports analysis progress bar.";
    QTest::newRow("indicator") << int(ScanIndicator) << "Ports checking process indicator.";
    QTest::newRow("ports") << int(PortsBox) << "Open ports listing on this machine.";
    QTest::newRow("info") << int(InfoButton) << "Selected port information.";
    QTest::newRow("DNS") << int(DnsLabel) << "summary";
    QTest::newRow("origin") << int(OriginLabel) << "Machine from which it comes.";
}

void TestListEvents::tooltips()
{
    QFETCH(int, element);
    QFETCH(QString, hint);
    ThreeMachines f;
    Tico &a = *f.project.node(f.a);
    // A DNS name and a MAC address are set so that every line of the summary has a value. The
    // manufacturer line shows its default text.
    a.dnsName = QStringLiteral("alpha.lan");
    a.macAddress = QStringLiteral("00-11-22-33-44-55");
    const Element e = Element(element);
    QPoint at = f.centre(f.a, e);
    // As in clickSelects, the bare panel is hit just left of the DNS label.
    if (e == RowPanel)
        at = f.list->elementRect(f.a, DnsLabel).topLeft() + QPoint(-5, 2);
    QCOMPARE(f.list->elementAt(at), e);
    QHelpEvent help(QEvent::ToolTip, at, f.viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.viewport(), &help);
    const QString expected = hint == QLatin1String("summary")
        ? QStringLiteral("Name: Alpha\nDNS: alpha.lan\nIP: 010.000.000.001\nMAC: 00-11-22-33-44-55\nManufacturer: No Manufacturer.")
        : hint;
    // The tooltip may show after the event returns, so the comparison is retried until it matches
    // or times out.
    QTRY_COMPARE(QToolTip::text(), expected);
    QToolTip::hideText();
    // the local machine's type icon says LOCAL
    if (e == TypeIcon) {
        const QPoint local = f.centre(0, TypeIcon);
        QHelpEvent again(QEvent::ToolTip, local, f.viewport()->mapToGlobal(local));
        QApplication::sendEvent(f.viewport(), &again);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("LOCAL"));
        QToolTip::hideText();
    }
}

QTEST_MAIN(TestListEvents)
#include "tst_listevents.moc"
