/*
 * Drives a shown map through MapFixture, using synthetic mouse and key events and the map's
 * commands, then checks the project's selection, node positions, parents and modified flag, and
 * the texts that ScriptedPrompts collected. Each slot builds its own fixture, so no state passes
 * from one test to the next. Each _data slot feeds rows to the slot of the same name through
 * QFETCH. Positions are given in map coordinates and turned into viewport points by viewPoint
 * before they are sent.
 */
#include "tst_mapfixture.h"

#include "map/mapcommands.h"
#include "map/mapeditor.h"
#include "map/mapscene.h"
#include "map/movewindow.h"
#include "map/digitbox.h"
#include "map/nodeitem.h"
#include "map/overview.h"
#include "model/topology.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

// Editing the map with the mouse and the keyboard.
class TstMapEditing : public QObject
{
    Q_OBJECT

private slots:
    void bandTakesPanelsByAnyCorner_data();
    void bandTakesPanelsByAnyCorner();
    void bandWithCtrlAddsOnce();
    void bandPreviewFollowsTheBand();
    void deleteBranchLinksAsksThenUnlinksBelow();
    void typeMenusShowTheirTexts();
    void groupDragStopsAtLeftEdgeOnly();
    void ctrlClickTogglesWithoutDrag();
    void plainClickSelectsOnlyAndMarksModified();
    void linkPickLeavesTargetSelected();
    void alignVertical();
    void moveWindowLimit_data();
    void moveWindowLimit();
    void overviewPressNearRightEdge();
    void paletteGuard();
    void deleteKeyIgnoredInTextBox_data();
    void deleteKeyIgnoredInTextBox();
    void deleteKeyRunsOnce_data();
    void deleteKeyRunsOnce();
    void deleteManyHidesMap();
    void doubleClickAsksForProperties();
};

void TstMapEditing::bandTakesPanelsByAnyCorner_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<int>>("expected");   // machines by their order of creation (1, 2)
    // machine 1 at (300, 300) 76 x 62: its bottom right corner is (376, 362)
    QTest::newRow("corner on the border") << QPoint(376, 362) << QPoint(450, 450) << QList<int>{1};
    QTest::newRow("right to left") << QPoint(450, 450) << QPoint(376, 362) << QList<int>{1};
    // The band starts one pixel right of and below the corner (376, 362), so it misses the panel:
    // touching the border is enough, but one pixel outside is not.
    QTest::newRow("one pixel short") << QPoint(377, 363) << QPoint(450, 450) << QList<int>{};
    // From (290, 290) to (600, 520) the band reaches both machines, so both are taken. The next
    // row checks that the direction of the drag does not matter.
    QTest::newRow("both") << QPoint(290, 290) << QPoint(600, 520) << QList<int>{1, 2};
    QTest::newRow("both, up and left") << QPoint(600, 520) << QPoint(290, 290) << QList<int>{1, 2};
}

void TstMapEditing::bandTakesPanelsByAnyCorner()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QList<int>, expected);
    MapFixture f;
    const int one = f.add(300, 300);
    // Icon size 5 instead of the default 4, so the band rules are also checked on a panel of
    // another size.
    const int two = f.add(500, 500, 5);
    f.press(f.viewPoint(from.x(), from.y()));
    // A midway move, so the band grows over more than one move event before it reaches its end
    // point.
    f.move(f.viewPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    f.move(f.viewPoint(to.x(), to.y()));
    // Checked before the release, while the gesture must still be a band and not a drag or a
    // click.
    QVERIFY(f.map->editor()->isBanding());
    f.release(f.viewPoint(to.x(), to.y()));
    // Turns the row's creation-order numbers 1 and 2 into the ids made in this run.
    QList<int> want;
    for (int k : expected)
        want << (k == 1 ? one : two);
    // The selection is compared as an ordered list: in the "both" rows, machine 1 comes before 2
    // whichever way the band was drawn.
    QCOMPARE(f.project.selection, want);
    // Each node's own selected flag must agree with the project's selection list.
    for (int id : {one, two})
        QCOMPARE(f.project.node(id)->selected, want.contains(id));
}

void TstMapEditing::bandWithCtrlAddsOnce()
{
    MapFixture f;
    const int a = f.add(300, 300), b = f.add(420, 300), c = f.add(540, 300);
    f.project.selectNode(b);
    f.project.selectNode(a);
    // b and a are already selected, in that order. A Ctrl band from (280, 280) to (640, 400)
    // reaches all three machines.
    f.press(f.viewPoint(280, 280), Qt::ControlModifier);
    f.move(f.viewPoint(640, 400), Qt::ControlModifier);
    f.release(f.viewPoint(640, 400), Qt::ControlModifier);
    // The earlier members keep their places and are not added a second time. Only c is appended.
    QCOMPARE(f.project.selection, (QList<int>{b, a, c}));
}

// While the band grows and shrinks, exactly the machines it would take are shown taken.
void TstMapEditing::bandPreviewFollowsTheBand()
{
    MapFixture f;
    const int a = f.add(300, 300), b = f.add(420, 300), c = f.add(540, 300);
    auto previewed = [&] {
        QList<int> on;
        for (int id : {a, b, c})
            if (f.map->scene()->nodeItem(id)->bandPreview())
                on << id;
        return on;
    };
    f.press(f.viewPoint(280, 280));
    // The band (280, 280)-(400, 400) reaches a's 76 x 62 panel at (300, 300) but stops short of b,
    // which starts at x = 420.
    f.move(f.viewPoint(400, 400));
    QCOMPARE(previewed(), (QList<int>{a}));
    f.move(f.viewPoint(640, 400));
    QCOMPARE(previewed(), (QList<int>{a, b, c}));
    // Shrinking the band to x = 500 keeps b (420 to 496) and drops c, which starts at 540.
    f.move(f.viewPoint(500, 400));
    QCOMPARE(previewed(), (QList<int>{a, b}));
    // Back near the press point, the band (280, 280)-(290, 290) reaches no panel, so no preview
    // remains.
    f.move(f.viewPoint(290, 290));
    QCOMPARE(previewed(), QList<int>{});
    f.move(f.viewPoint(520, 400));
    QCOMPARE(previewed(), (QList<int>{a, b}));
    f.release(f.viewPoint(520, 400));
    // The release clears every preview and turns the last band into the selection.
    QCOMPARE(previewed(), QList<int>{});
    QCOMPARE(f.project.selection, (QList<int>{a, b}));
}

// "Delete all branch links": asked first, then every link below the selected machine goes; its own parent stays.
void TstMapEditing::deleteBranchLinksAsksThenUnlinksBelow()
{
    MapFixture f;
    const int a = f.add(300, 300), b = f.add(420, 300), c = f.add(540, 300);
    Topology t(f.project);
    // Builds the chain 0 -> a -> b -> c, with the local machine 0 at its root.
    QVERIFY(t.linkNodes(0, a));
    QVERIFY(t.linkNodes(a, b));
    QVERIFY(t.linkNodes(b, c));
    MapCommands *commands = f.map->commands();

    // With nothing selected, the command returns before it asks anything.
    commands->deleteBranchLinks(false);   // nothing selected: not even asked
    QVERIFY(f.prompts.questions.isEmpty());

    f.project.selectNode(a);
    // The scripted answer is Cancel, so all three link lines must still exist afterwards.
    f.prompts.answers = {false};
    commands->deleteBranchLinks(true);
    QCOMPARE(f.prompts.questions.size(), 1);
    QVERIFY(f.prompts.questions.first().startsWith(QStringLiteral("Delete connections: Attention, all connections")));
    QCOMPARE(f.map->scene()->linkItemCount(), 3);

    // Now OK: b and c lose their parents, while a keeps its link to 0, so one line is left.
    f.prompts.answers = {true};
    commands->deleteBranchLinks(false);
    QCOMPARE(f.prompts.questions.size(), 2);
    QCOMPARE(f.project.node(a)->parent, 0);
    QCOMPARE(f.project.node(b)->parent, NoNode);
    QCOMPARE(f.project.node(c)->parent, NoNode);
    QCOMPARE(f.map->scene()->linkItemCount(), 1);
    QVERIFY(f.map->scene()->linkItem(0, a));
    // A successful deletion shows no message.
    QVERIFY(f.prompts.messages.isEmpty());
}

// The menus that make machines name the twelve types, each menu with its own spelling.
void TstMapEditing::typeMenusShowTheirTexts()
{
    MapFixture f;
    auto texts = [](const QMenu *menu) {
        QStringList out;
        for (const QAction *a : menu->actions())
            out << a->text();
        return out;
    };
    MapCommands *commands = f.map->commands();
    QCOMPARE(texts(commands->newMenu()),
             (QStringList{"PC", "Portable PC", "Server", "Storage SVR", "CD/DVDs Rack", "Printer", "Router", "Switch",
                          "HUB", "O.F. conversor", "Modem", "Camera"}));
    const QStringList insert = texts(commands->insertMenu());
    QCOMPARE(insert.size(), 12);
    // The insert menu spells this entry without the dots that the new menu's entry has.
    QCOMPARE(insert.at(9), QStringLiteral("OF conversor"));
    // the new menu's entries make their type
    commands->newMenu()->actions().at(9)->trigger();
    // The newest node is the last one in icos.
    QCOMPARE(f.project.node(f.project.icos.size() - 1)->nodeType, 10);
}

void TstMapEditing::groupDragStopsAtLeftEdgeOnly()
{
    MapFixture f;
    const int a = f.add(20, 300), b = f.add(200, 300), c = f.add(400, 350);
    for (int id : {a, b, c})
        f.project.selectNode(id);
    // Cleared, so the final isModified check shows that the drag itself set the flag.
    f.project.setModified(false);
    // grab b in its middle and drag 15 left, 10 down: all three move
    const QPoint grab = f.viewPoint(238, 331);
    // (238, 331) is b's middle: (200, 300) plus the medium panel's anchor (38, 31).
    f.press(grab);
    f.move(grab + QPoint(-15, 10));
    // then 30 further left (a would reach x = -25) and 20 down: only the vertical part moves
    f.move(grab + QPoint(-45, 30));
    f.release(grab + QPoint(-45, 30));
    // a moved by (-15, 10) and then only (0, 20): 20 - 15 = 5 and 300 + 30 = 330. The same clipped
    // offset moves b and c.
    QCOMPARE(QPoint(f.project.node(a)->x, f.project.node(a)->y), QPoint(5, 330));
    QCOMPARE(QPoint(f.project.node(b)->x, f.project.node(b)->y), QPoint(185, 330));
    QCOMPARE(QPoint(f.project.node(c)->x, f.project.node(c)->y), QPoint(385, 380));
    QCOMPARE(f.project.selection.size(), 3);
    QVERIFY(f.project.isModified());
    // the lines are back and follow the new places
    QVERIFY(Topology(f.project).linkNodes(a, b));
    // The line's first end sits on a's new place plus the medium anchor (38, 31), which is (43,
    // 361).
    QCOMPARE(f.map->scene()->linkItem(a, b)->line().p1().toPoint(), QPoint(5 + 38, 330 + 31));
}

void TstMapEditing::ctrlClickTogglesWithoutDrag()
{
    MapFixture f;
    const int a = f.add(300, 300), b = f.add(500, 300);
    f.project.selectNode(a);
    f.project.selectNode(b);
    const QPoint onB = f.viewPoint(520, 320);
    // A Ctrl press on a selected machine must not start a drag, even when the mouse then moves 40
    // pixels.
    f.press(onB, Qt::ControlModifier);
    QVERIFY(!f.map->editor()->isDragging());
    f.move(onB + QPoint(40, 40), Qt::ControlModifier);
    f.release(onB + QPoint(40, 40), Qt::ControlModifier);
    // Ctrl toggles b out of the selection, and b stays where it was.
    QCOMPARE(f.project.selection, QList<int>{a});
    QCOMPARE(QPoint(f.project.node(b)->x, f.project.node(b)->y), QPoint(500, 300));
    f.click(onB, Qt::ControlModifier);
    // A second Ctrl click puts b back, appended after a.
    QCOMPARE(f.project.selection, (QList<int>{a, b}));
}

void TstMapEditing::plainClickSelectsOnlyAndMarksModified()
{
    MapFixture f;
    const int a = f.add(300, 300), b = f.add(500, 300), c = f.add(700, 300);
    for (int id : {a, b, c})
        f.project.selectNode(id);
    f.project.setModified(false);
    // A plain click on b drops the other two and leaves b alone in the selection. This change of
    // selection also sets the modified flag.
    f.click(f.viewPoint(520, 320));
    QCOMPARE(f.project.selection, QList<int>{b});
    QVERIFY(!f.project.node(a)->selected);
    QVERIFY(f.project.isModified());
}

void TstMapEditing::linkPickLeavesTargetSelected()
{
    MapFixture f;
    const int a = f.add(300, 300), b = f.add(500, 300), target = f.add(400, 500);
    f.project.selectNode(a);
    f.project.selectNode(b);
    // With a and b selected, LinkTo enters link-pick mode and changes the cursor to a bitmap
    // cursor.
    f.map->commands()->action(MapCommands::LinkTo)->trigger();
    QCOMPARE(f.map->editor()->pickMode(), MapEditor::PickMode::Link);
    QVERIFY(f.viewport()->cursor().shape() == Qt::BitmapCursor);
    // (420, 520) lies inside the target's panel at (400, 500). The pick makes every selected
    // machine a child of the target.
    f.click(f.viewPoint(420, 520));
    QCOMPARE(f.project.node(a)->parent, target);
    QCOMPARE(f.project.node(b)->parent, target);
    // After the pick only the target is selected, and the pick mode ends.
    QCOMPARE(f.project.selection, QList<int>{target});
    QCOMPARE(f.map->editor()->pickMode(), MapEditor::PickMode::None);
    QCOMPARE(f.map->scene()->linkItemCount(), 2);
    QVERIFY(f.prompts.messages.isEmpty());
    // the main menu's command refuses an empty selection
    f.project.deselectAll();
    f.map->commands()->action(MapCommands::LinkTo)->trigger();
    QCOMPARE(f.prompts.messages, QStringList{refusalText(Refusal::LinkNeedsSelection)});
    QCOMPARE(f.map->editor()->pickMode(), MapEditor::PickMode::None);
}

void TstMapEditing::alignVertical()
{
    MapFixture f;
    const int a = f.add(300, 300), b = f.add(500, 420), ref = f.add(650, 100);
    f.project.selectNode(a);
    f.project.selectNode(b);
    f.map->commands()->action(MapCommands::AlignVertical)->trigger();
    // The pick clicks inside ref's panel at (650, 100). Each selected machine takes ref's x and
    // keeps its own y.
    f.click(f.viewPoint(670, 120));
    QCOMPARE(QPoint(f.project.node(a)->x, f.project.node(a)->y), QPoint(650, 300));
    QCOMPARE(QPoint(f.project.node(b)->x, f.project.node(b)->y), QPoint(650, 420));
    QCOMPARE(f.project.selection, (QList<int>{a, b}));   // the reference is not selected by the pick
    Q_UNUSED(ref);
}

void TstMapEditing::moveWindowLimit_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("message");
    // An empty message means the move must succeed.
    QTest::newRow("x at the limit") << "1936" << "10" << "";
    // One past the shown limit is refused, and the refusal text names the maximum.
    QTest::newRow("x one beyond") << "1937" << "10"
        << "Error:\nX coordinate is outside the background.Insert a smaller value.\nThe maximum value is: 1936";
    QTest::newRow("y one beyond") << "10" << "1437"
        << "Error:\nY coordinate is outside the background.Insert a smaller value.\nThe maximum value is: 1436";
    // An empty box is refused with its own text, and the node does not move.
    QTest::newRow("x empty") << "" << "10" << "Error: the X coordinate does not exist.\nInsert a numeric value.";
    QTest::newRow("y empty") << "5" << "" << "Error: the Y coordinate does not exist.\nInsert a numeric value.";
}

void TstMapEditing::moveWindowLimit()
{
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, message);
    MapFixture f;
    const int id = f.add(300, 300);
    MoveWindow w(f.map->editor(), id);
    QCOMPARE(w.limitText(), QStringLiteral("X max:1936, Y max: 1436"));
    // The box starts with the node's current x.
    QCOMPARE(w.xBox()->text(), QStringLiteral("300"));
    w.xBox()->setText(x);
    w.yBox()->setText(y);
    const bool moved = w.tryMove();
    // tryMove succeeds exactly in the rows that expect no message.
    QCOMPARE(moved, message.isEmpty());
    if (moved) {
        // the whole medium panel stays inside the map
        QCOMPARE(QPoint(f.project.node(id)->x, f.project.node(id)->y), QPoint(qMin(x.toInt(), 2000 - 76), y.toInt()));
        QVERIFY(f.prompts.messages.isEmpty());
    } else {
        QCOMPARE(f.prompts.messages, QStringList{message});
        // A refused move leaves the node at (300, 300).
        QCOMPARE(QPoint(f.project.node(id)->x, f.project.node(id)->y), QPoint(300, 300));
    }
    // the boxes take digits only
    w.xBox()->lineEdit()->clear();
    QTest::keyClicks(w.xBox()->lineEdit(), QStringLiteral("1a-2.3"));
    // The letter, the minus sign and the dot are rejected, so "1a-2.3" leaves "123".
    QCOMPARE(w.xBox()->text(), QStringLiteral("123"));
}

void TstMapEditing::overviewPressNearRightEdge()
{
    MapFixture f;
    Overview *o = f.map->overview();
    QVERIFY(o->frameVisible());
    // A press two pixels from the overview's right edge scrolls the view to the far right. The
    // frame must still stay inside the overview.
    QTest::mouseClick(o, Qt::LeftButton, Qt::NoModifier, QPoint(o->width() - 2, o->height() / 2));
    QScrollBar *h = f.view()->horizontalScrollBar();
    QCOMPARE(h->value(), h->maximum());
    const QRect frame = o->frameRect();
    QVERIFY(frame.right() < o->width());
    QVERIFY(frame.left() >= 0);
    // and the left edge scrolls back to 0
    QTest::mouseClick(o, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QCOMPARE(h->value(), 0);
    QCOMPARE(f.view()->verticalScrollBar()->value(), 0);
}

void TstMapEditing::paletteGuard()
{
    MapFixture f;
    const int before = f.project.icos.liveCount();
    QToolButton *pc = f.map->palette()->button(1);
    // Two quick clicks on the PC button make only one machine while the guard runs.
    QTest::mousePress(pc, Qt::LeftButton);
    QTest::mouseRelease(pc, Qt::LeftButton);
    QTest::mousePress(pc, Qt::LeftButton);
    QTest::mouseRelease(pc, Qt::LeftButton);
    QCOMPARE(f.project.icos.liveCount(), before + 1);
    // Waits up to 2000 ms for the guard to end before the next button can make a machine.
    QTRY_VERIFY_WITH_TIMEOUT(!f.map->palette()->guardRunning(), 2000);
    // A press alone on button 7 is enough to make a machine, of type 7.
    QTest::mousePress(f.map->palette()->button(7), Qt::LeftButton);
    QCOMPARE(f.project.icos.liveCount(), before + 2);
    // the second machine cascades 10 pixels from the first
    const Tico *router = f.project.node(f.project.icos.size() - 1);
    QCOMPARE(router->nodeType, 7);
    QCOMPARE(QPoint(router->x, router->y), QPoint(40, 40));
    // Waits again, so the test ends with no guard running.
    QTRY_VERIFY_WITH_TIMEOUT(!f.map->palette()->guardRunning(), 2000);
}

void TstMapEditing::deleteKeyIgnoredInTextBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("line edit") << "line edit";
    QTest::newRow("drop-down") << "drop-down";
    QTest::newRow("editable drop-down") << "editable drop-down";
    QTest::newRow("spin box") << "spin box";
    QTest::newRow("text edit") << "text edit";
}

void TstMapEditing::deleteKeyIgnoredInTextBox()
{
    QFETCH(QString, box);
    MapFixture f;
    QWidget window;
    QWidget *edit = nullptr;
    if (box == QLatin1String("line edit")) {
        edit = new QLineEdit(&window);
    } else if (box == QLatin1String("spin box")) {
        edit = new QSpinBox(&window);
    } else if (box == QLatin1String("text edit")) {
        edit = new QTextEdit(&window);
    } else {
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        // Only the "editable drop-down" row gets an editable combo box. The plain "drop-down" row
        // keeps it read-only.
        combo->setEditable(box == QLatin1String("editable drop-down"));
        edit = combo;
    }
    // The map and the edit widget share one window, so the Delete key filter installed on that
    // window sees keys from both.
    f.map->setParent(&window);
    f.map->commands()->installDeleteKey(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int id = f.add(300, 300);
    f.project.selectNode(id);
    edit->setFocus();
    // Delete typed into the edit widget must neither ask nor delete.
    QTest::keyClick(edit, Qt::Key_Delete);
    QVERIFY(f.project.node(id));
    QVERIFY(f.prompts.questions.isEmpty());
    f.view()->setFocus();
    // Delete on the map's view asks once. The empty answers list makes the scripted answer OK, so
    // the node goes.
    QTest::keyClick(f.view(), Qt::Key_Delete);
    QCOMPARE(f.prompts.questions.size(), 1);
    QVERIFY(!f.project.node(id));
    // window is destroyed before f. Unparenting here keeps the window from deleting the map that
    // f.map also owns.
    f.map->setParent(nullptr);
}

void TstMapEditing::deleteKeyRunsOnce_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Cancel keeps the machine") << false;
    QTest::newRow("OK deletes it") << true;
}

// One release of the Delete key runs the command once, also when the question box leaves no
// focus behind it (a closed modal box does) while the release still travels up the parents.
void TstMapEditing::deleteKeyRunsOnce()
{
    QFETCH(bool, answer);
    MapFixture f;
    QWidget window;
    // An extra widget between the window and the map, so the key release passes through one more
    // parent on its way up.
    auto *frame = new QWidget(&window);
    f.map->setParent(frame);
    const auto giveBack = qScopeGuard([&] { f.map->setParent(nullptr); });   // the fixture deletes the map
    f.map->commands()->installDeleteKey(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int id = f.add(300, 300);
    f.project.selectNode(id);
    f.prompts.answers = {answer};
    // Clears the focus while the question is open, as a closed modal box would.
    f.prompts.whileAsking = [] {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
    };
    f.view()->setFocus();
    QTest::keyClick(f.view(), Qt::Key_Delete);
    QCOMPARE(f.prompts.questions.size(), 1);
    // The node is gone exactly when the answer was OK.
    QCOMPARE(!f.project.node(id), answer);
    QCOMPARE(f.prompts.messages, QStringList());   // no "No machine selected" after the deletion
}

void TstMapEditing::deleteManyHidesMap()
{
    MapFixture f;
    QList<int> ids;
    for (int i = 0; i < 12; ++i)
        ids << f.add(100 + i * 80, 300);
    for (int id : ids)
        f.project.selectNode(id);
    // The local machine 0 is selected as well, yet it must survive the deletion.
    f.project.selectNode(0);
    bool hiddenDuring = false;
    // Records whether the map was hidden at any node deletion, since it is shown again by the end.
    connect(&f.project, &Project::nodeDeleted, this, [&] { hiddenDuring = hiddenDuring || !f.map->isVisible(); });
    f.map->commands()->deleteSelected();
    QVERIFY(hiddenDuring);
    QVERIFY(f.map->isVisible());
    // No override cursor is left set once the command returns.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(f.project.icos.liveCount(), 1);   // the local machine stays
    QVERIFY(f.project.selection.isEmpty());
}

void TstMapEditing::doubleClickAsksForProperties()
{
    MapFixture f;
    const int id = f.add(300, 300);
    QList<int> asked;
    connect(f.map.get(), &MapWidget::propertiesRequested, this, [&](int n) { asked << n; });
    const QPoint at = f.viewPoint(320, 320);
    // A click and then a double-click event, so the double-click arrives after a press and
    // release, as Qt sends them.
    f.click(at);
    f.send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    f.release(at);
    // The double-click asks once, for the machine under the mouse.
    QCOMPARE(asked, QList<int>{id});
}

QTEST_MAIN(TstMapEditing)
#include "tst_mapediting.moc"
