// The machine properties window in its multiple-machine mode: which machines it
// lists, its start values, Apply as one batch (refused as a whole, or run block
// by block over the machines that still live), the colour scale and "Reset data".
#include "tst_propertiesfixture.h"

#include "dialogs/actionsdialog.h"
#include "dialogs/connectionchart.h"
#include "dialogs/thresholdscale.h"
#include "engine/alarmactions.h"
#include "model/datetext.h"
#include "model/textcodec.h"

#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>

class TestPropertiesMultiple : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and before every row of a data-driven one, so each row
    // starts from the fixture's five machines with the project unmodified and nothing selected.
    void init();
    void cleanup();
    void opening_data();
    void opening();
    void reopeningKeepsListAndEdits();
    void showingSteps();
    void untouchedApply();
    void allSwitchesOffChangesNothing();
    void descriptionMemo_data();
    void descriptionMemo();
    void otherDataBoxAndDates();
    void badBoxes_data();
    void badBoxes();
    void zeroLimitOncePerBox();
    void manyMachinesOneBatch();
    void reusedSlotUntouched();
    void viewListMenu();
    void scaleDrag();
    void scalePlusMinusAndApplyShowsLast();
    void resetData_data();
    void resetData();
    void soundActionReachesEveryMachine();

private:
    TPropiedades *openWith(const QList<int> &nodes);
    static void press(QWidget *panel, QEvent::Type type, int x, int y, Qt::MouseButtons buttons);

    std::unique_ptr<PropertiesFixture> f;
};

void TestPropertiesMultiple::init()
{
    f = std::make_unique<PropertiesFixture>();
}

// Every test must end with the scripted prompts' unexpected count at zero, checked before anything
// is torn down.
void TestPropertiesMultiple::cleanup()
{
    if (f)
        QCOMPARE(f->prompts.unexpected, 0);
    // The multiple window goes before the fixture is reset because it was opened on the fixture's
    // project and engine; the deferred deletes then finish whatever the window queued with
    // deleteLater.
    delete TPropiedades::multipleWindow();
    runDeferredDeletes();
    f.reset();
    // These two are static settings that a test may set, as the sound test does; clearing them
    // stops that test from reaching into later ones.
    ErrorsPage::actionDialogOpener() = nullptr;
    Taccionesatomar::services() = {};
}

// The selection is cleared first so that only the given machines are selected, and they are
// selected in list order, which the opening test expects the window to keep.
TPropiedades *TestPropertiesMultiple::openWith(const QList<int> &nodes)
{
    f->project.deselectAll();
    for (int id : nodes)
        f->project.selectNode(id);
    return TPropiedades::openMultiple(f->project, *f->engine, nullptr);
}

// Builds one event in panel coordinates and sends it straight to the panel, so no event loop is
// needed. For a move, the event's own button is NoButton while buttons says what is held, as Qt
// expects of move events; press and release report the left button.
void TestPropertiesMultiple::press(QWidget *panel, QEvent::Type type, int x, int y, Qt::MouseButtons buttons)
{
    const QPointF at(x, y);
    QMouseEvent e(type, at, panel->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(panel, &e);
}

// Fewer than two selected machines must be refused with one prompt; two or more open the window.
void TestPropertiesMultiple::opening_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("opens");
    QTest::newRow("none") << QList<int>{} << false;
    QTest::newRow("one") << QList<int>{PropertiesFixture::Pc} << false;
    QTest::newRow("two, in selection order") << QList<int>{PropertiesFixture::Printer, PropertiesFixture::Router} << true;
}

void TestPropertiesMultiple::opening()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, opens);
    // A refused opening shows a message that needs an answer, so one is queued before the call.
    if (!opens)
        f->prompts.answers.push_back(QMessageBox::Ok);
    TPropiedades *w = openWith(selected);
    QCOMPARE(w != nullptr, opens);
    // On refusal both the returned pointer and the single multiple window are null; on success
    // they are the same window.
    QCOMPARE(TPropiedades::multipleWindow(), w);
    if (!opens) {
        QCOMPARE(f->prompts.texts(), QStringList{TPropiedades::fewerThanTwoText()});
        return;
    }
    QVERIFY(f->prompts.asked.isEmpty());
    QCOMPARE(w->mode(), TPropiedades::Mode::Multiple);
    // Each listed entry pairs the machine's id with its serial, in selection order.
    QList<TPropiedades::ListedNode> expected;
    for (int id : selected)
        expected.append({id, f->node(id).serial});
    QCOMPARE(w->machineList(), expected);
    // no machine gets a window of its own
    for (int id : selected)
        QVERIFY(!TPropiedades::windowOf(f->node(id)));
}

void TestPropertiesMultiple::reopeningKeepsListAndEdits()
{
    TPropiedades *w = openWith({PropertiesFixture::Router, PropertiesFixture::Pc});
    QVERIFY(w);
    const auto list = w->machineList();
    w->connectionPage()->timeoutBox()->setText(QStringLiteral("777"));
    // The window is minimised before the second opening, which must still hand back this same
    // window.
    w->showMinimized();
    // another selection, even a single machine: the same window, list and edits unchanged
    f->project.deselectAll();
    f->project.selectNode(PropertiesFixture::Laptop);
    QCOMPARE(TPropiedades::openMultiple(f->project, *f->engine, nullptr), w);
    QCOMPARE(w->machineList(), list);
    QCOMPARE(w->connectionPage()->timeoutText(), QStringLiteral("777"));
    QVERIFY(f->prompts.asked.isEmpty());
}

void TestPropertiesMultiple::showingSteps()
{
    TPropiedades *w = openWith({PropertiesFixture::Router, PropertiesFixture::Pc});
    QVERIFY(w);
    // Waiting for exposure lets the visibility checks below reflect a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTabWidget *tabs = w->tabs();
    for (int page = 0; page < TPropiedades::PageCount; ++page) {
        // In multiple mode the machine, ports and tree pages are hidden, and every other page's
        // switch starts checked, so Apply would write that page.
        const bool hidden = page == TPropiedades::MachinePageIndex || page == TPropiedades::PortsPageIndex
            || page == TPropiedades::TreePageIndex;
        QCOMPARE(tabs->isTabVisible(page), !hidden);
        if (!hidden)
            QCOMPARE(w->pageSwitch(page)->isChecked(), true);
    }
    QCOMPARE(w->currentPage(), int(TPropiedades::ModifyPageIndex));
    QCOMPARE(w->windowTitle(), QStringLiteral("Properties of..."));
    QCOMPARE(w->modifyPage()->typeList()->currentText(), QStringLiteral("PC"));
    QVERIFY(!w->modifyPage()->isExcluded());
    QVERIFY(!w->modifyPage()->dnsBox()->isVisible());
    // The description's first line is the marker "-Do not modify-", the same text each other-data
    // text box starts with.
    QCOMPARE(w->modifyPage()->descriptionText().section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("-Do not modify-"));
    QCOMPARE(w->connectionPage()->timeoutText(), QStringLiteral("5000"));
    QCOMPARE(w->connectionPage()->pingPortText(), QStringLiteral("0"));
    QVERIFY(!w->connectionPage()->chart()->isVisible() || !w->connectionPage()->chart()->isVisibleTo(w));
    // The scale starts at yellow 500 and orange 2500 against a time-out of 5000, that is 10% and
    // 50%.
    QCOMPARE(w->connectionPage()->scale()->yellow(), 500);
    QCOMPARE(w->connectionPage()->scale()->orange(), 2500);
    QCOMPARE(w->connectionPage()->scale()->timeout(), 5000);
    QCOMPARE(w->errorsPage()->working(), AlarmConfig());
    QVERIFY(!w->errorsPage()->heading()->isVisibleTo(w));
    QCOMPARE(w->logPage()->maxRecordsText(), QStringLiteral("2000"));
    QVERIFY(!w->logPage()->viewButton()->isVisibleTo(w));
    // Date fields start on the current date; every other field holds the marker.
    for (int i = 0; i < OtherDataCount; ++i) {
        if (OtherDataPage::isDateField(i))
            QCOMPARE(w->otherDataPage()->datePicker(i)->date(), QDate::currentDate());
        else
            QCOMPARE(w->otherDataPage()->textBox(i)->text(), QStringLiteral("-Do not modify-"));
    }
    QVERIFY(!w->otherDataPage()->changeDatesBox()->isHidden());
    QVERIFY(!w->otherDataPage()->changeDatesBox()->isChecked());
    // opening never marks the project
    QVERIFY(!f->project.isModified());
}

// Applying with nothing touched still writes each checked page's start values to every listed
// machine, while the marker in the description and other-data boxes keeps those fields.
void TestPropertiesMultiple::untouchedApply()
{
    using F = PropertiesFixture;
    // an excluded router with its own alarms and dates, the local machine and an address-less laptop
    Tico &router = f->node(F::Router);
    router.exclude();
    AlarmConfig own;
    own.matrix[3][AlarmEnabled] = 1;
    own.matrix[3][AlarmMail] = 1;
    own.mailList[3] = QStringLiteral("ops@example.com");
    own.conditionLimits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    own.writeTo(router);
    router.otherData[7] = QStringLiteral("05/03/2024 14:30:00");
    router.otherData[8] = QStringLiteral("06/03/2026 09:00:00");
    router.otherData[0] = QStringLiteral("Acme");
    router.description = storableDescription(QStringLiteral("core router\r\n"));
    router.timeout = 800;
    router.yellowThreshold = 600;
    router.orangeThreshold = 700;
    router.maxRecords = 50;
    f->node(F::Laptop).timeout = 9000;
    f->node(F::Laptop).orangeThreshold = 8000;
    // Cleared again so that the spy below counts exactly one change of the modified flag.
    f->project.setModified(false);
    const QString routerDescription = router.description;
    const auto routerOther = router.otherData;
    const QString laptopDescription = f->node(F::Laptop).description;

    TPropiedades *w = openWith({F::Local, F::Router, F::Laptop});
    QVERIFY(w);
    QSignalSpy modified(&f->project, &Project::modifiedChanged);
    QVERIFY(w->apply());

    // The local machine keeps its own type, while the router and the laptop take type 1 from the
    // type list.
    QCOMPARE(f->node(F::Local).nodeType, int(LocalNodeType));
    QCOMPARE(router.nodeType, 1);
    QCOMPARE(f->node(F::Laptop).nodeType, 1);
    // back in the analysis by its address; the address-less one stays out of it
    QCOMPARE(router.analysisState, int(StateAnswering));
    QCOMPARE(f->node(F::Laptop).analysisState, int(StateNotAnalysed));
    QCOMPARE(f->node(F::Local).analysisState, int(StateAnswering));
    for (int id : {int(F::Local), int(F::Router), int(F::Laptop)}) {
        const Tico &n = f->node(id);
        QCOMPARE(n.timeout, 5000);
        QCOMPARE(n.pingPort, 0);
        QCOMPARE(AlarmConfig::fromNode(n), AlarmConfig());
        QCOMPARE(n.maxRecords, 2000);
    }
    // thresholds held within the new time-out
    QCOMPARE(f->node(F::Laptop).orangeThreshold, 5000);
    QCOMPARE(router.orangeThreshold, 700);
    // descriptions, other data and dates unchanged
    QCOMPARE(router.description, routerDescription);
    QCOMPARE(router.otherData, routerOther);
    QCOMPARE(f->node(F::Laptop).description, laptopDescription);
    QVERIFY(f->project.isModified());
    // The whole batch changes the modified flag once.
    QCOMPARE(modified.count(), 1);
    // the window stays open after Apply, OK closes it
    QVERIFY(!w->isClosed());
    w->accept();
    QVERIFY(w->isClosed());
    QVERIFY(!TPropiedades::multipleWindow());
}

// With every page switch off, Apply writes nothing: no node change, no modified flag, and
// byte-identical saved output.
void TestPropertiesMultiple::allSwitchesOffChangesNothing()
{
    TPropiedades *w = openWith({PropertiesFixture::Router, PropertiesFixture::Printer, PropertiesFixture::Laptop});
    QVERIFY(w);
    for (int page : {TPropiedades::ModifyPageIndex, TPropiedades::ConnectionPageIndex, TPropiedades::ErrorsPageIndex,
                     TPropiedades::LogPageIndex, TPropiedades::OtherDataPageIndex})
        w->pageSwitch(page)->setChecked(false);
    // even with boxes that would be refused
    w->connectionPage()->timeoutBox()->setText(QStringLiteral("abc"));
    const QByteArray saved = f->saved();
    QSignalSpy modified(&f->project, &Project::modifiedChanged);
    QSignalSpy changed(&f->project, &Project::nodeChanged);
    QVERIFY(w->apply());
    QCOMPARE(modified.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!f->project.isModified());
    QCOMPARE(f->saved(), saved);
}

// The memo is kept only when its first line, with blanks and tabs trimmed around it, is the
// marker; later lines do not matter. In "other first line" the first line lacks the final dash, so
// it counts as new text.
void TestPropertiesMultiple::descriptionMemo_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("untouched") << QStringLiteral("-Do not modify-") << false;
    QTest::newRow("blanks around") << QStringLiteral("   -Do not modify-  \nsecond line") << false;
    QTest::newRow("tab before") << QStringLiteral("\t-Do not modify-") << false;
    QTest::newRow("other text") << QStringLiteral("Floor 2\nrack B") << true;
    QTest::newRow("other first line") << QStringLiteral("-Do not modify\n-Do not modify-") << true;
}

void TestPropertiesMultiple::descriptionMemo()
{
    QFETCH(QString, memo);
    QFETCH(bool, replaces);
    using F = PropertiesFixture;
    f->node(F::Router).description = storableDescription(QStringLiteral("router text\r\n"));
    f->node(F::Pc).description = storableDescription(QStringLiteral("pc text\r\n"));
    const QString router = f->node(F::Router).description, pc = f->node(F::Pc).description;
    TPropiedades *w = openWith({F::Router, F::Pc});
    QVERIFY(w);
    w->modifyPage()->descriptionBox()->setPlainText(memo);
    QVERIFY(w->apply());
    // The expected text passes through storableDescription, the form the descriptions were stored
    // in; the first-line check shows that a typed "\n" is stored as "\r\n".
    const QString expected = storableDescription(w->modifyPage()->descriptionText());
    QCOMPARE(f->node(F::Router).description, replaces ? expected : router);
    QCOMPARE(f->node(F::Pc).description, replaces ? expected : pc);
    if (replaces)
        QCOMPARE(f->node(F::Pc).description.section(QStringLiteral("\r\n"), 0, 0), memo.section(u'\n', 0, 0));
}

void TestPropertiesMultiple::otherDataBoxAndDates()
{
    using F = PropertiesFixture;
    for (int id : {int(F::Router), int(F::Pc)}) {
        for (int i = 0; i < OtherDataCount; ++i)
            f->node(id).otherData[size_t(i)] = QStringLiteral("old%1-%2").arg(id).arg(i);
        f->node(id).otherData[7] = QStringLiteral("01/02/2020 10:00:00");
    }
    const auto routerBefore = f->node(F::Router).otherData, pcBefore = f->node(F::Pc).otherData;
    TPropiedades *w = openWith({F::Router, F::Pc});
    QVERIFY(w);
    // one box typed, stored untrimmed; the pickers moved but "Changing dates." off
    w->otherDataPage()->textBox(4)->setText(QStringLiteral(" Room 12 "));
    // The picker is moved while "Changing dates." is off, so fields 7 and 8 keep their old text.
    w->otherDataPage()->datePicker(7)->setDateTime(QDateTime(QDate(2022, 7, 1), QTime(8, 0)));
    QVERIFY(w->apply());
    auto routerExpected = routerBefore, pcExpected = pcBefore;
    // The typed box is stored with its surrounding spaces, in both machines.
    routerExpected[4] = pcExpected[4] = QStringLiteral(" Room 12 ");
    QCOMPARE(f->node(F::Router).otherData, routerExpected);
    QCOMPARE(f->node(F::Pc).otherData, pcExpected);

    // "Changing dates." on: both dates of every machine
    w->otherDataPage()->changeDatesBox()->setChecked(true);
    // On this second Apply, picker 7 still holds the value set earlier, so both dates land on both
    // machines, stored as day/month/year with seconds.
    w->otherDataPage()->datePicker(8)->setDateTime(QDateTime(QDate(2030, 12, 31), QTime(23, 59, 58)));
    QVERIFY(w->apply());
    for (int id : {int(F::Router), int(F::Pc)}) {
        QCOMPARE(f->node(id).otherData[7], QStringLiteral("01/07/2022 08:00:00"));
        QCOMPARE(f->node(id).otherData[8], QStringLiteral("31/12/2030 23:59:58"));
        QCOMPARE(readDateText(f->node(id).otherData[8])->date(), QDate(2030, 12, 31));
    }
}

// Each row puts one bad value in one box; the message names that box's label and its allowed
// range. The rows test values just outside each range, negative values, text and an empty box.
void TestPropertiesMultiple::badBoxes_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");   // "timeout", "port", "records" or a limit index
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("range");
    const QString timeout = QStringLiteral("Maximum time (TimeOut):");
    const QString port = QStringLiteral("Use the following port:");
    const QString records = QStringLiteral("Store in each session at least");
    const int c = TPropiedades::ConnectionPageIndex, l = TPropiedades::LogPageIndex, e = TPropiedades::ErrorsPageIndex;
    QTest::newRow("time-out abc") << c << "timeout" << "abc" << timeout << "1 to 600000";
    QTest::newRow("time-out 0") << c << "timeout" << "0" << timeout << "1 to 600000";
    QTest::newRow("time-out -5") << c << "timeout" << "-5" << timeout << "1 to 600000";
    QTest::newRow("time-out 600001") << c << "timeout" << "600001" << timeout << "1 to 600000";
    QTest::newRow("port -5") << c << "port" << "-5" << port << "0 to 65535";
    QTest::newRow("port 70000") << c << "port" << "70000" << port << "0 to 65535";
    QTest::newRow("port abc") << c << "port" << "abc" << port << "0 to 65535";
    QTest::newRow("records 0") << l << "records" << "0" << records << "1 to 99999";
    QTest::newRow("records empty") << l << "records" << "" << records << "1 to 99999";
    QTest::newRow("limit empty") << e << "4" << "" << ErrorsPage::limitLabel(4) << "1 to 999999";
}

void TestPropertiesMultiple::badBoxes()
{
    QFETCH(int, page);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(QString, range);
    TPropiedades *w = openWith({PropertiesFixture::Router, PropertiesFixture::Pc, PropertiesFixture::Laptop});
    QVERIFY(w);
    // every other page changed as well: nothing of it may land
    w->modifyPage()->excludedBox()->setChecked(true);
    w->modifyPage()->descriptionBox()->setPlainText(QStringLiteral("new"));
    w->otherDataPage()->textBox(0)->setText(QStringLiteral("new"));
    QLineEdit *edit = box == QLatin1String("timeout") ? w->connectionPage()->timeoutBox()
        : box == QLatin1String("port")               ? w->connectionPage()->pingPortBox()
        : box == QLatin1String("records")            ? w->logPage()->maxRecordsBox()
                                                     : w->errorsPage()->limitBox(box.toInt());
    edit->setText(text);
    QCOMPARE(edit->text(), text);
    // Another page is made current so the test can see OK switch to the page of the failing box.
    w->setCurrentPage(TPropiedades::OtherDataPageIndex);
    const QByteArray saved = f->saved();
    QSignalSpy modified(&f->project, &Project::modifiedChanged);

    f->prompts.answers.push_back(QMessageBox::Ok);
    // OK runs the same checks as Apply; the one scripted answer closes the error message.
    w->okButton()->click();
    QCOMPARE(f->prompts.texts(),
             QStringList{QStringLiteral("Error: the value of \"%1\" must be a whole number from %2.").arg(label, range)});
    QCOMPARE(f->saved(), saved);
    QCOMPARE(modified.count(), 0);
    QCOMPARE(w->currentPage(), page);
    // OK left the window open
    QVERIFY(!w->isClosed());
    QVERIFY(w->isVisible());
}

// A zero condition limit brings one prompt for the whole batch, not one per machine; that box is
// skipped while the other boxes land, and Apply still reports success.
void TestPropertiesMultiple::zeroLimitOncePerBox()
{
    using F = PropertiesFixture;
    const QList<int> machines{F::Router, F::Pc, F::Printer};
    // Router, Pc and Printer get 41, 42 and 43, so each check compares against the machine's own
    // value.
    for (int id : machines)
        f->node(id).conditionLimits[2] = 40 + id;
    TPropiedades *w = openWith(machines);
    QVERIFY(w);
    w->errorsPage()->limitBox(2)->setText(QStringLiteral("0"));
    w->errorsPage()->limitBox(7)->setText(QStringLiteral("33"));
    f->prompts.answers.push_back(QMessageBox::Ok);
    QVERIFY(w->apply());
    QCOMPARE(f->prompts.texts(), QStringList{TPropiedades::zeroLimitText()});
    for (int id : machines) {
        QCOMPARE(f->node(id).conditionLimits[2], 40 + id);
        QCOMPARE(f->node(id).conditionLimits[7], 33);
        // Box 0 was not typed in, yet every machine ends with 5 there, because the errors page is
        // written as a whole.
        QCOMPARE(f->node(id).conditionLimits[0], 5);
    }
}

void TestPropertiesMultiple::manyMachinesOneBatch()
{
    // 500 machines, each analysed, timeouts up to 3000 before
    f->project.beginLoading();
    QList<int> machines;
    for (int i = 0; i < 500; ++i) {
        // Fifty per row, 20 apart: machine 0 sits at (10, 10) and machine 51 at (30, 30).
        const int id = f->project.createNode(10 + i % 50 * 20, 10 + i / 50 * 20);
        Tico *n = f->project.node(id);
        n->nodeType = 1;
        // The third group is 1 or 2 and the fourth runs from 1 to 250, each zero-padded to three
        // digits, so all 500 labels differ.
        n->addressLabel = QStringLiteral("010.001.%1.%2")
                              .arg(i / 250 + 1, 3, 10, QLatin1Char('0'))
                              .arg(i % 250 + 1, 3, 10, QLatin1Char('0'));
        n->analysisState = StateAnswering;
        // Time-outs run from 1000 for machine 0 to 2996 for machine 499.
        n->timeout = 1000 + i * 4;
        machines.append(id);
    }
    f->project.endLoading();
    f->project.settings.analysisMode = 1;
    f->project.setModified(false);
    TPropiedades *w = openWith(machines);
    QVERIFY(w);
    QCOMPARE(w->machineList().size(), 500);
    w->connectionPage()->timeoutBox()->setText(QStringLiteral("7000"));
    QSignalSpy modified(&f->project, &Project::modifiedChanged);
    QSignalSpy applied(w, &TPropiedades::applied);
    QSignalSpy changed(&f->project, &Project::nodeChanged);
    QVERIFY(w->apply());
    QCOMPARE(modified.count(), 1);
    QCOMPARE(applied.count(), 1);
    // each machine refreshed once
    QCOMPARE(changed.count(), 500);
    // The count covers every analysed machine, the fixture's as well, since the expected interval
    // is built from all of them.
    int analysed = 0, largest = 0;
    for (int i = 0; i < f->project.icos.size(); ++i) {
        const Tico *n = f->project.node(i);
        if (n && (n->analysisState == StateAnswering || n->analysisState == StateNotAnswering)) {
            ++analysed;
            largest = qMax(largest, n->timeout);
        }
    }
    QCOMPARE(largest, 7000);
    // The interval is 75 per analysed machine plus twice the largest time-out, which is 7000 once
    // every listed machine has it.
    QCOMPARE(f->project.settings.analysisInterval, 75 * analysed + 2 * 7000);
}

void TestPropertiesMultiple::reusedSlotUntouched()
{
    using F = PropertiesFixture;
    TPropiedades *w = openWith({F::Pc, F::Laptop});
    QVERIFY(w);
    // the laptop goes; its slot is taken by a new machine nobody listed
    QVERIFY(f->project.deleteNode(F::Laptop));
    const int id = f->project.createNode(300, 300);
    QCOMPARE(id, int(F::Laptop));
    Tico &stranger = f->node(id);
    stranger.timeout = 1234;
    stranger.maxRecords = 77;
    const int type = stranger.nodeType;
    // Apply leaves the newcomer alone even though it sits at a listed id; the listed entry also
    // holds a serial, as the opening test shows.
    QVERIFY(w->apply());
    QCOMPARE(stranger.timeout, 1234);
    QCOMPARE(stranger.maxRecords, 77);
    QCOMPARE(stranger.nodeType, type);
    QCOMPARE(f->node(F::Pc).timeout, 5000);
    QCOMPARE(w->liveListed(), QList<int>{F::Pc});
}

void TestPropertiesMultiple::viewListMenu()
{
    using F = PropertiesFixture;
    TPropiedades *w = openWith({F::Printer, F::Router, F::Pc});
    QVERIFY(w);
    // The small label is changed after opening, and the menu still shows it because the menu reads
    // the label when built.
    f->node(F::Router).smallLabel = QStringLiteral("edge");
    QVERIFY(f->project.deleteNode(F::Pc));
    // built when pressed: live machines only, in list order
    QMenu *menu = w->buildListMenu();
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->text();
    // Each entry reads "address / small label"; the Pc, deleted after opening, is left out, and
    // the Printer comes before the Router as listed.
    QCOMPARE(entries, (QStringList{f->node(F::Printer).addressLabel + " / " + f->node(F::Printer).smallLabel,
                                   QStringLiteral("010.000.000.001 / edge")}));
}

void TestPropertiesMultiple::scaleDrag()
{
    using F = PropertiesFixture;
    const QList<int> machines{F::Router, F::Pc, F::Printer};
    const int timeouts[] = {1000, 5000, 20000};
    for (int i = 0; i < 3; ++i) {
        Tico &n = f->node(machines[i]);
        n.timeout = timeouts[i];
        n.yellowThreshold = 10;
        n.orangeThreshold = 100;
    }
    f->project.setModified(false);
    TPropiedades *w = openWith(machines);
    QVERIFY(w);
    w->setCurrentPage(TPropiedades::ConnectionPageIndex);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ThresholdScale *scale = w->connectionPage()->scale();
    QWidget *panel = scale->panel();
    // The markers start from the window's start values, not from the machines' 10 and 100. Every
    // expected value in this test fits fraction = (201 − top) × 0.005 of the time-out: top 181
    // gives 0.1 and top 101 gives 0.5.
    QCOMPARE(scale->lowerTop(), 181);
    QCOMPARE(scale->upperTop(), 101);
    // the lower marker dragged up to top 151: yellow = time-out x 0.005 x 50, above each orange of 100
    const int x = ThresholdScale::MarkerLeft + 4;
    // The press lands 4 pixels below the lower marker's top; after the moves to 165 and 155 the
    // top sits at 151, 4 above the pointer, so the grab offset is kept.
    press(panel, QEvent::MouseButtonPress, x, 185, Qt::LeftButton);
    press(panel, QEvent::MouseMove, x, 165, Qt::LeftButton);
    press(panel, QEvent::MouseMove, x, 155, Qt::LeftButton);
    QCOMPARE(scale->lowerTop(), 151);
    // not marked while dragging
    QVERIFY(!f->project.isModified());
    // Release writes to the machines and marks the project; the moves before it did not.
    press(panel, QEvent::MouseButtonRelease, x, 155, Qt::NoButton);
    QVERIFY(f->project.isModified());
    // Top 151 gives 50 × 0.005 = 0.25, so 250, 1250 and 5000; each orange of 100 lies below its
    // new yellow and is raised to match it.
    const int expectedYellow[] = {250, 1250, 5000};
    for (int i = 0; i < 3; ++i) {
        const Tico &n = f->node(machines[i]);
        QCOMPARE(n.yellowThreshold, expectedYellow[i]);
        // the order kept: the orange moved up to the dragged value
        QCOMPARE(n.orangeThreshold, expectedYellow[i]);
    }
    // the upper marker up to top 51: each orange from its own time-out, yellow kept
    press(panel, QEvent::MouseButtonPress, x, 105, Qt::LeftButton);
    press(panel, QEvent::MouseMove, x, 55, Qt::LeftButton);
    press(panel, QEvent::MouseButtonRelease, x, 55, Qt::NoButton);
    QCOMPARE(scale->upperTop(), 51);
    const int expectedOrange[] = {750, 3750, 15000};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(f->node(machines[i]).orangeThreshold, expectedOrange[i]);
        QCOMPARE(f->node(machines[i]).yellowThreshold, expectedYellow[i]);
        QVERIFY(f->node(machines[i]).orangeThreshold <= f->node(machines[i]).timeout);
    }
    // Cancel does not undo them
    w->reject();
    QCOMPARE(f->node(F::Printer).orangeThreshold, 15000);
}

void TestPropertiesMultiple::scalePlusMinusAndApplyShowsLast()
{
    using F = PropertiesFixture;
    f->node(F::Router).timeout = 1000;
    f->node(F::Pc).timeout = 20000;
    f->project.setModified(false);
    TPropiedades *w = openWith({F::Router, F::Pc});
    QVERIFY(w);
    ThresholdScale *scale = w->connectionPage()->scale();
    QSignalSpy modified(&f->project, &Project::modifiedChanged);
    // "-" under the upper marker: one row down, 101 -> 102
    scale->upperMinusButton()->click();
    QCOMPARE(scale->upperTop(), 102);
    QCOMPARE(f->node(F::Router).orangeThreshold, 495);
    QCOMPARE(f->node(F::Pc).orangeThreshold, 9900);
    QCOMPARE(modified.count(), 1);
    // "+" under the lower marker: 181 -> 180
    scale->lowerPlusButton()->click();
    QCOMPARE(f->node(F::Router).yellowThreshold, 105);
    QCOMPARE(f->node(F::Pc).yellowThreshold, 2100);

    // Apply of "Connection": the scale shows the last listed machine's values
    w->connectionPage()->timeoutBox()->setText(QStringLiteral("3000"));
    QVERIFY(w->apply());
    QCOMPARE(scale->timeout(), 3000);
    QCOMPARE(scale->orange(), f->node(F::Pc).orangeThreshold);
    QCOMPARE(scale->yellow(), 2100);
    QCOMPARE(f->node(F::Pc).orangeThreshold, 3000);
}

void TestPropertiesMultiple::resetData_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Cancel resets nothing") << int(QMessageBox::Cancel);
    QTest::newRow("OK resets every listed machine") << int(QMessageBox::Ok);
}

void TestPropertiesMultiple::resetData()
{
    QFETCH(int, answer);
    using F = PropertiesFixture;
    for (int id : {int(F::Router), int(F::Pc), int(F::Printer)}) {
        Tico &n = f->node(id);
        // Every machine gets two records and three errors, the unlisted Printer too, so it can
        // show that the reset reaches listed machines only.
        n.storeRecord(120, qint64(1000));
        n.storeRecord(80, qint64(2000));
        n.errorCount = 3;
    }
    TPropiedades *w = openWith({F::Router, F::Pc});
    QVERIFY(w);
    // The single prompt titled "Reset data" decides the outcome: Cancel keeps both records and OK
    // clears them on the listed machines.
    f->prompts.answers.push_back(QMessageBox::StandardButton(answer));
    w->logPage()->resetButton()->click();
    QCOMPARE(f->prompts.asked.size(), 1);
    QCOMPARE(f->prompts.asked.first().title, QStringLiteral("Reset data"));
    const bool reset = answer == QMessageBox::Ok;
    QCOMPARE(f->node(F::Router).recordCount(), reset ? 0 : 2);
    QCOMPARE(f->node(F::Pc).recordCount(), reset ? 0 : 2);
    QCOMPARE(f->node(F::Printer).recordCount(), 2);
    // Neither answer marks the project modified.
    QVERIFY(!f->project.isModified());
}

void TestPropertiesMultiple::soundActionReachesEveryMachine()
{
    using F = PropertiesFixture;
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("alarm.wav"));
    // An empty file is enough, since only its path is checked after saving.
    QFile(wav).open(QIODevice::WriteOnly);
    Taccionesatomar::registerOpener();
    TPropiedades *w = openWith({F::Router, F::Pc, F::Laptop});
    QVERIFY(w);
    ErrorsPage *errors = w->errorsPage();
    // Checking condition 2 and then clicking its sound picture opens the action dialog as a child
    // of the window, application modal.
    errors->conditionBox(2)->click();
    errors->actionPicture(2, AlarmSound)->click();
    auto *dialog = w->findChild<Taccionesatomar *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    // The scripted file answer is queued before the dialog's browse asks for it.
    f->prompts.files.push_back(wav);
    dialog->browseSound();
    // With loop checked, each machine stores 0 for playing once.
    dialog->loopButton()->setChecked(true);
    dialog->enableButton()->click();
    // The dialog's deferred deletion is finished before the picture's state is checked.
    runDeferredDeletes();
    QVERIFY(ErrorsPage::showsOn(errors->actionPicture(2, AlarmSound)));
    QVERIFY(w->apply());

    // The project is written to a file and read back into a second project, so the check covers
    // what saving keeps and not only memory.
    const QString path = dir.filePath(QStringLiteral("net.pry"));
    ProjectWriter writer;
    QVERIFY(writer.writeFile(f->project, path));
    Project loaded;
    ProjectReader reader;
    QVERIFY2(reader.readFile(path, loaded), qPrintable(reader.errorString()));
    for (int id : {int(F::Router), int(F::Pc), int(F::Laptop)}) {
        const Tico *n = loaded.node(id);
        QVERIFY(n);
        QVERIFY(n->alarmOn(2, AlarmSound));
        QCOMPARE(n->soundFile[2], wav);
        QCOMPARE(n->soundOnce[2], 0);
    }
    // The Printer was not listed and gets no sound action.
    QVERIFY(!loaded.node(F::Printer)->alarmOn(2, AlarmSound));
}

// Runs every private slot in declared order, with init and cleanup around each test function and
// each data row.
QTEST_MAIN(TestPropertiesMultiple)
#include "tst_propertiesmultiple.moc"
