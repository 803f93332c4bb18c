// Apply in the machine properties window: the steps in their order, the address,
// state, type and name rules, the description, the limits, and the box check that
// refuses a bad number before anything changes.
#include "tst_propertiesfixture.h"
#include "dialogs/thresholdscale.h"

#include "dialogs/boxcheck.h"
#include "model/textcodec.h"

// Qt Test runs each private slot below as a test, and a slot named X_data supplies the rows that X
// reads with QFETCH. Every test builds its own PropertiesFixture, so no state carries from one
// test or row to the next.
class TestPropertiesApply : public QObject
{
    Q_OBJECT

private slots:
    void address_data();
    void address();
    void type_data();
    void type();
    void names_data();
    void names();
    void description();
    void limitsAndOrder();
    void everythingElse();
    void badBoxes_data();
    void badBoxes();
    void okAndCancel();
    void boxCheck_data();
    void boxCheck();
};

void TestPropertiesApply::address_data()
{
    // The node column is a fixture machine index. The four octet texts go into the boxes as
    // written. The expected values are the stored label, the analysisState and whether the
    // incorrect-address prompt appears.
    QTest::addColumn<int>("node");
    QTest::addColumn<QStringList>("octets");   // as typed
    QTest::addColumn<bool>("excluded");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("message");
    const int pc = PropertiesFixture::Pc, laptop = PropertiesFixture::Laptop, local = PropertiesFixture::Local;
    const QString none = NoAddressText;
    QTest::newRow("1 2 3 4") << pc << QStringList{"1", "2", "3", "4"} << false << "001.002.003.004" << 1 << false;
    QTest::newRow("padded already") << pc << QStringList{"010", "213", "000", "099"} << false << "010.213.000.099" << 1 << false;
    // Each refused row leaves NoAddressText as the label and state 0, and shows exactly one
    // incorrect-address message.
    QTest::newRow("127 refused") << pc << QStringList{"127", "0", "0", "1"} << false << none << 0 << true;
    QTest::newRow("a part above 255") << pc << QStringList{"10", "256", "0", "1"} << false << none << 0 << true;
    QTest::newRow("fourth part 255") << pc << QStringList{"10", "0", "0", "255"} << false << none << 0 << true;
    QTest::newRow("all zero") << pc << QStringList{"0", "0", "0", "0"} << false << none << 0 << true;
    QTest::newRow("an empty box") << pc << QStringList{"", "2", "3", "4"} << false << none << 0 << true;
    // An excluded machine gets state 3 whether or not its address is valid. The address is still
    // checked, so the bad one still gets its message.
    QTest::newRow("excluded, valid address") << pc << QStringList{"1", "2", "3", "4"} << true << "001.002.003.004" << 3 << false;
    QTest::newRow("excluded, bad address") << pc << QStringList{"127", "0", "0", "1"} << true << none << 3 << true;
    // The laptop starts with no address. Leaving the four "---" boxes alone is not an error, but
    // typing into just one of them makes the address incorrect.
    QTest::newRow("no address left untouched: no message") << laptop << QStringList{"---", "---", "---", "---"} << false
                                                           << none << 0 << false;
    QTest::newRow("no address, one part typed") << laptop << QStringList{"---", "---", "---", "4"} << false << none << 0
                                                << true;
    // The local machine takes an address like any other machine, and "20" is padded to "020".
    QTest::newRow("the local machine") << local << QStringList{"192", "168", "1", "20"} << false << "192.168.001.020"
                                       << 1 << false;
}

// Steps 1, 3, 4, 5: the address as typed decides; the label is the padded form or
// "---.---.---.---" (with the message), and the state follows it unless excluded.
void TestPropertiesApply::address()
{
    QFETCH(int, node);
    QFETCH(QStringList, octets);
    QFETCH(bool, excluded);
    QFETCH(QString, address);
    QFETCH(int, state);
    QFETCH(bool, message);
    PropertiesFixture f;
    Tico &n = f.node(node);
    // The counters are made nonzero before the window opens. This lets the excluded rows show that
    // Apply zeroes timeoutRun and errorTotal while lastResultKind keeps its value of 2.
    n.timeoutRun = 4;
    n.errorTotal = 2;
    n.lastResultKind = 2;
    TPropiedades *w = f.open(node, TPropiedades::ModifyPageIndex);
    ModifyPage *p = w->modifyPage();
    p->setOctetTexts({octets[0], octets[1], octets[2], octets[3]});
    // A click toggles the box, so it is clicked only when the box's current state differs from
    // what the row wants.
    if (excluded != p->isExcluded())
        p->excludedBox()->click();
    // The spy is attached after the window opens, so it counts only signals emitted by Apply.
    QSignalSpy changed(&f.project, &Project::nodeChanged);
    QVERIFY(w->apply());
    QCOMPARE(n.addressLabel, address);
    QCOMPARE(n.analysisState, state);
    QCOMPARE(f.prompts.texts(), message ? QStringList{TPropiedades::incorrectAddressText()} : QStringList{});
    const QString box = address == NoAddressText ? QStringLiteral("---") : QString();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(p->octetBox(i)->text(), box.isEmpty() ? address.mid(i * 4, 3) : box);
    QCOMPARE(w->machinePage()->addressLabel()->text(), address);
    // Both warnings are shown only for state 0, and are hidden for states 1 and 3.
    QCOMPARE(w->machinePage()->addressWarning()->isHidden(), state != 0);
    QCOMPARE(p->addressWarning()->isHidden(), state != 0);
    if (excluded) {   // excluding clears the condition counters, not the last result's kind
        QCOMPARE(n.timeoutRun, 0);
        QCOMPARE(n.errorTotal, 0);
        QCOMPARE(n.lastResultKind, 2);
        QVERIFY(w->machinePage()->excludedBox()->isChecked());
    }
    // More than one nodeChanged may be emitted. The last one must carry this node's index as its
    // first argument.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.last().at(0).toInt(), node);
    QVERIFY(f.project.isModified());
}

void TestPropertiesApply::type_data()
{
    QTest::addColumn<int>("node");
    // The stored column is the nodeType set before the window opens. Pick holds the entries chosen
    // in turn, separated by '|'.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("pick");   // the entry chosen, empty: untouched
    QTest::addColumn<QString>("shown");  // what the list shows when the window opens
    QTest::addColumn<int>("expected");
    const int pc = PropertiesFixture::Pc, local = PropertiesFixture::Local;
    QTest::newRow("untouched Printer") << pc << 6 << "" << "Printer" << 6;
    // The stored type is position + 1, so Router at list position 6 is stored as 7.
    QTest::newRow("Router picked") << pc << 1 << "Router" << "PC" << 7;
    QTest::newRow("Camera picked") << pc << 3 << "Camera" << "Server" << 12;
    // Type 13 is outside the twelve entries, so the list shows PC. The type survives only while
    // the selection ends on the entry shown at opening, even if "Hub" was picked in between.
    QTest::newRow("unknown type 13 kept") << pc << 13 << "" << "PC" << 13;
    QTest::newRow("unknown type 13, Switch picked") << pc << 13 << "Switch" << "PC" << 8;
    QTest::newRow("unknown type 13, PC picked again after another") << pc << 13 << "Hub|PC" << "PC" << 13;
    // Type 0 on a machine other than the local one is stored as 1, the PC entry.
    QTest::newRow("type 0 on another machine becomes PC") << pc << 0 << "" << "PC" << 1;
    // For the local machine the list shows no entry and type 0 is kept.
    QTest::newRow("the local machine stays Local") << local << 0 << "" << "" << 0;
}

// Step 2: the list position + 1, never for the local machine; a type the list does
// not know stays unless another entry is picked; no other machine becomes type 0.
void TestPropertiesApply::type()
{
    QFETCH(int, node);
    QFETCH(int, stored);
    QFETCH(QString, pick);
    QFETCH(QString, shown);
    QFETCH(int, expected);
    PropertiesFixture f;
    f.node(node).nodeType = stored;
    TPropiedades *w = f.open(node, TPropiedades::ModifyPageIndex);
    QComboBox *list = w->modifyPage()->typeList();
    QCOMPARE(list->currentText(), shown);
    QCOMPARE(list->count(), 12);
    QCOMPARE(list->itemText(3), QStringLiteral("Storage Server"));
    // SkipEmptyParts makes an empty pick produce no loop at all, so the list stays untouched.
    for (const QString &entry : pick.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        list->setCurrentIndex(list->findText(entry));
    QVERIFY(w->apply());
    QCOMPARE(f.node(node).nodeType, expected);
    // The machine page label must show the name of whatever type was stored.
    QCOMPARE(w->machinePage()->typeLabel()->text(), nodeTypeName(expected));
}

void TestPropertiesApply::names_data()
{
    QTest::addColumn<QString>("dns");
    QTest::addColumn<QString>("name");
    // The sameAsDns column means the box is clicked once. The "After" columns are what the window
    // and node hold after Apply.
    QTest::addColumn<bool>("sameAsDns");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<QString>("machineName");
    QTest::addColumn<QString>("nameLabel");
    QTest::addColumn<bool>("showAfter");
    QTest::addColumn<bool>("sameAfter");
    QTest::addColumn<QString>("nameBoxAfter");
    QTest::addColumn<QString>("caption");
    // With its own name and showName on, the machine is labelled with its own name.
    QTest::newRow("own name shown") << "host.lan" << "Boss PC" << false << true << "Boss PC" << "Boss PC" << true
                                    << false << "Boss PC" << "Properties of: Boss PC";
    // With showName off, the label falls back to the DNS name while the own name is still stored.
    QTest::newRow("own name, DNS shown") << "host.lan" << "Boss PC" << false << false << "Boss PC" << "host.lan"
                                         << false << false << "Boss PC" << "Properties of: Boss PC";
    // Checking Same as DNS discards the typed name. The stored name is empty and the name box
    // shows the DNS name.
    QTest::newRow("same as DNS: stored empty") << "host.lan" << "ignored" << true << true << "" << "host.lan" << true
                                               << true << "host.lan" << "Properties of: host.lan";
    // An emptied name turns Same as DNS on and forces showMachineName to false, even though
    // showName was requested.
    QTest::newRow("name emptied: Same as DNS checked, DNS copied")
        << "host.lan" << "" << false << true << "" << "host.lan" << false << true << "host.lan"
        << "Properties of: host.lan";
    // A name made only of blanks is handled exactly like an empty one.
    QTest::newRow("blank name counts as empty") << "host.lan" << "   " << false << true << "" << "host.lan" << false
                                                << true << "host.lan" << "Properties of: host.lan";
    // The DNS name is trimmed before it is stored, shown in the caption and copied into the name
    // box.
    QTest::newRow("DNS trimmed") << "  host.lan  " << "x" << true << false << "" << "host.lan" << false << true
                                 << "host.lan" << "Properties of: host.lan";
}

// Step 6 in its order, and the caption of step 8.
void TestPropertiesApply::names()
{
    QFETCH(QString, dns);
    QFETCH(QString, name);
    QFETCH(bool, sameAsDns);
    QFETCH(bool, showName);
    QFETCH(QString, machineName);
    QFETCH(QString, nameLabel);
    QFETCH(bool, showAfter);
    QFETCH(bool, sameAfter);
    QFETCH(QString, nameBoxAfter);
    QFETCH(QString, caption);
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Router, TPropiedades::ModifyPageIndex);
    ModifyPage *p = w->modifyPage();
    // Same as DNS starts off on the Router, so the click at 189 turns it on rather than off.
    QCOMPARE(p->sameAsDns(), false);
    p->setDnsText(dns);
    p->setNameText(name);
    if (sameAsDns)
        p->sameAsDnsBox()->click();
    p->setShowMachineName(showName);
    QVERIFY(w->apply());
    const Tico &n = f.node(f.Router);
    QCOMPARE(n.dnsName, dns.trimmed());
    QCOMPARE(n.machineName, machineName);
    QCOMPARE(n.nameLabel, nameLabel);
    // In every row the small label equals the name label.
    QCOMPARE(n.smallLabel, nameLabel);
    QCOMPARE(n.showMachineName, showAfter);
    QCOMPARE(p->sameAsDns(), sameAfter);
    QCOMPARE(p->showMachineName(), showAfter);
    QCOMPARE(p->nameText(), nameBoxAfter);
    // The name box is editable only while Same as DNS is off.
    QCOMPARE(p->nameBox()->isEnabled(), !sameAfter);
    QCOMPARE(w->windowTitle(), caption);
    // The title label is the caption without its "Properties of: " prefix, e.g. "Boss PC".
    QCOMPARE(w->machinePage()->titleLabel()->text(), caption.mid(QStringLiteral("Properties of: ").size()));
    QCOMPARE(w->machinePage()->dnsLabel()->text(), dns.trimmed());
}

// Step 7: the memo's lines joined by CR LF, stored so that the project file can hold it.
void TestPropertiesApply::description()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc, TPropiedades::ModifyPageIndex);
    MemoBox *memo = w->modifyPage()->descriptionBox();
    // The text holds a tab and two trailing line breaks, to exercise both clean-up rules.
    memo->setPlainText(QStringLiteral("Rack 2, shelf 3\nsecond line\tafter a tab\n\n"));
    QVERIFY(w->apply());
    const QString stored = f.node(f.Pc).description;
    // The tab becomes a space, the trailing breaks are dropped and each remaining "\n" becomes CR
    // LF.
    QCOMPARE(stored, QStringLiteral("Rack 2, shelf 3\r\nsecond line after a tab"));
    // Apply's result must equal what storableDescription gives for the same text written with CR
    // LF breaks.
    QCOMPARE(stored, storableDescription(QStringLiteral("Rack 2, shelf 3\r\nsecond line\tafter a tab\r\n\r\n\r\n")));
    // The encoded description must fit on one line for the project file to hold it.
    QVERIFY(fitsOnOneLine(QString::fromLatin1(encodeDescription(stored))));
    // shown again as typed (without the breaks at the end)
    w->runShowingSteps();
    // Showing the machine again turns CR LF back into single line breaks on both pages.
    QCOMPARE(memo->toPlainText(), QStringLiteral("Rack 2, shelf 3\nsecond line after a tab"));
    QCOMPARE(w->machinePage()->descriptionBox()->toPlainText(), QStringLiteral("Rack 2, shelf 3\nsecond line after a tab"));
    // An emptied memo stores an empty description.
    memo->clear();
    QVERIFY(w->apply());
    QCOMPARE(f.node(f.Pc).description, QString());
}

// Step 12: a limit below 1 keeps its old value with one message per such box, the
// others are stored; the messages come in the order of the steps (the address first).
void TestPropertiesApply::limitsAndOrder()
{
    PropertiesFixture f;
    // There are nine limits with known old values, so a kept value can be told apart from a stored
    // one.
    f.node(f.Pc).conditionLimits = {5, 10, 10, 10, 2000, 10, 20, 20, 20};
    TPropiedades *w = f.open(f.Pc, TPropiedades::ErrorsPageIndex);
    ErrorsPage *e = w->errorsPage();
    // "0" and "000" are both below 1, so those two boxes keep their old value of 10 and give two
    // messages. 999999 is accepted as the top of the range.
    const QStringList typed{"7", "0", "12", "13", "1500", "000", "21", "22", "999999"};
    for (int i = 0; i < ConditionLimitCount; ++i)
        e->limitBox(i)->setText(typed[i]);
    // An invalid address forces the address message, which must come before the two limit
    // messages.
    w->modifyPage()->setOctetTexts({"127", "0", "0", "9"});
    QVERIFY(w->apply());
    QCOMPARE(f.prompts.texts(), (QStringList{TPropiedades::incorrectAddressText(), TPropiedades::zeroLimitText(),
                                             TPropiedades::zeroLimitText()}));
    // Only positions 1 and 5 keep their old value.
    QCOMPARE(f.node(f.Pc).conditionLimits, (std::array<int, ConditionLimitCount>{7, 10, 12, 13, 1500, 10, 21, 22, 999999}));
    QVERIFY(f.project.isModified());
}

// Steps 9, 10, 13, 14 and the rest of the machine: time-out, port, thresholds,
// other data, records; the project marked once, at the end.
void TestPropertiesApply::everythingElse()
{
    PropertiesFixture f;
    Tico &n = f.node(f.Pc);
    // Both thresholds start at or above 900 and the orange one is above the new time-out of 1000,
    // so Apply has to lower it.
    n.yellowThreshold = 900;
    n.orangeThreshold = 2500;
    n.otherData[4] = QStringLiteral("old place");
    TPropiedades *w = f.open(f.Pc);
    f.timeoutBox(w)->setText(QStringLiteral("1000"));
    f.pingPortBox(w)->setText(QStringLiteral("7"));
    f.recordsBox(w)->setText(QStringLiteral("300"));
    w->otherDataPage()->textBox(4)->setText(QStringLiteral("Server room\nrack 2"));
    w->otherDataPage()->textBox(10)->setText(QStringLiteral("J. Smith"));
    // A valid address keeps the prompt list empty.
    w->modifyPage()->setOctetTexts({"10", "0", "0", "5"});
    // Several fields change, yet the project must be marked modified only once.
    QSignalSpy marks(&f.project, &Project::modifiedChanged);
    QVERIFY(w->apply());
    QCOMPARE(n.timeout, 1000);
    QCOMPARE(n.pingPort, 7);
    QCOMPARE(n.yellowThreshold, 900);
    QCOMPARE(n.orangeThreshold, 1000);   // lowered to the time-out
    // the scale follows: its top is the new time-out, the upper marker on it
    const ThresholdScale *scale = w->connectionPage()->scale();
    QCOMPARE(scale->timeout(), 1000);
    QCOMPARE(scale->orange(), 1000);
    QCOMPARE(scale->yellow(), 900);
    // The orange threshold equals the time-out, so the upper marker sits at HighestTop. The lower
    // marker is placed by valueToTop(900, 1000).
    QCOMPARE(scale->upperTop(), ThresholdScale::HighestTop);
    QCOMPARE(scale->lowerTop(), ThresholdScale::valueToTop(900, 1000));
    QCOMPARE(n.maxRecords, 300);
    QCOMPARE(n.otherData[4], QStringLiteral("Server room rack 2"));   // one line
    QCOMPARE(n.otherData[10], QStringLiteral("J. Smith"));
    QCOMPARE(marks.count(), 1);
    // No box was bad, so there was no prompt of any kind.
    QCOMPARE(f.prompts.asked.size(), 0);
}

void TestPropertiesApply::badBoxes_data()
{
    QTest::addColumn<QString>("box");    // timeout, port, records, or limitN
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    // Each message names the box's label and its range in the form that numberBoxRefusal builds.
    const QString timeout = "Error: the value of \"Maximum time (TimeOut):\" must be a whole number from 1 to 600000.";
    const QString port = "Error: the value of \"Use the following port:\" must be a whole number from 0 to 65535.";
    const QString records = "Error: the value of \"Store in each session at least\" must be a whole number from 1 to 99999.";
    // The six time-out texts are letters, below the minimum, negative, above the maximum, empty
    // and a decimal.
    for (const char *t : {"abc", "0", "-5", "600001", "", "12.5"})
        QTest::addRow("time-out \"%s\"", t) << "timeout" << t << timeout << 2;
    for (const char *t : {"-5", "70000", "abc", ""})
        QTest::addRow("port \"%s\"", t) << "port" << t << port << 2;
    for (const char *t : {"0", ""})
        QTest::addRow("records \"%s\"", t) << "records" << t << records << 5;
    // An empty limit is refused, unlike a limit of "0", which the box check lets through.
    QTest::newRow("first limit empty") << "limit0" << ""
                                       << "Error: the value of \"There has been no response in the last\" must be a whole number from 1 to 999999."
                                       << 3;
    QTest::newRow("second box of row 4 empty")
        << "limit5" << "" << "Error: the value of \"for at least\" must be a whole number from 1 to 999999." << 3;
}

// A bad number box: one message naming it, its page shown, nothing of the machine
// or the project changed, even what the other pages were given.
void TestPropertiesApply::badBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, page);
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc);
    // The project is saved before any edit, and the two saved forms are compared afterwards.
    const QByteArray before = f.saved();
    // edits on every page that a partial Apply would store
    w->modifyPage()->setOctetTexts({"1", "2", "3", "4"});
    w->modifyPage()->setDnsText(QStringLiteral("changed.lan"));
    w->modifyPage()->typeList()->setCurrentIndex(6);
    w->modifyPage()->descriptionBox()->setPlainText(QStringLiteral("changed"));
    // This limit of "0" would give a zero-limit message if Apply got that far. With one message
    // expected, the refusal must stop Apply before the limit step.
    w->errorsPage()->limitBox(1)->setText(QStringLiteral("0"));
    w->errorsPage()->working().matrix[2][AlarmEnabled] = 1;
    w->otherDataPage()->textBox(0)->setText(QStringLiteral("changed"));
    QLineEdit *target = nullptr;
    if (box == "timeout")
        target = f.timeoutBox(w);
    else if (box == "port")
        target = f.pingPortBox(w);
    else if (box == "records")
        target = f.recordsBox(w);
    else
        target = w->errorsPage()->limitBox(box.mid(5).toInt());
    QVERIFY(target);
    // When the box is a TextBox, its own setText is called rather than QLineEdit's.
    if (auto *t = qobject_cast<TextBox *>(target))
        t->setText(text);
    else
        target->setText(text);
    // Starting on another page makes the switch to the bad box's page observable.
    w->setCurrentPage(TPropiedades::OtherDataPageIndex);
    // Apply returns false when a box is refused.
    QVERIFY(!w->apply());
    QCOMPARE(f.prompts.texts(), QStringList{message});
    QCOMPARE(w->currentPage(), page);
    QCOMPARE(f.saved(), before);
    QVERIFY(!f.project.isModified());
    // The DNS edit was not stored, so the fixture's name "pc5.lan" is still there.
    QCOMPARE(f.node(f.Pc).dnsName, QStringLiteral("pc5.lan"));
    // OK: the same refusal, and the window stays open
    w->okButton()->click();
    // OK repeats the same refusal, which is the second prompt in total.
    QCOMPARE(f.prompts.asked.size(), 2);
    QVERIFY(!w->isClosed());
    QVERIFY(w->isVisible());
}

// OK applies and closes; Cancel closes and changes nothing.
void TestPropertiesApply::okAndCancel()
{
    PropertiesFixture f;
    TPropiedades *w = f.open(f.Pc);
    w->modifyPage()->setDnsText(QStringLiteral("cancelled.lan"));
    // The snapshot is taken after the edit, which lives only in the window, so Cancel must leave
    // it unsaved.
    const QByteArray before = f.saved();
    w->cancelButton()->click();
    QVERIFY(w->isClosed());
    QCOMPARE(f.saved(), before);
    QVERIFY(!f.project.isModified());
    // Pending deferred deletions are processed so the closed window is gone before a new one
    // opens.
    runDeferredDeletes();
    w = f.open(f.Pc);
    QCOMPARE(w->modifyPage()->dnsText(), QStringLiteral("pc5.lan"));   // a new window: the edit is gone
    w->modifyPage()->setDnsText(QStringLiteral("ok.lan"));
    w->okButton()->click();
    QVERIFY(w->isClosed());
    // OK stores the DNS name and marks the project modified.
    QCOMPARE(f.node(f.Pc).dnsName, QStringLiteral("ok.lan"));
    QVERIFY(f.project.isModified());
}

void TestPropertiesApply::boxCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("lowest");   // -1: the minimum
    QTest::addColumn<bool>("passes");
    QTest::newRow("inside") << "5000" << 1 << 600000 << -1 << true;
    // Surrounding blanks and a leading plus sign are accepted.
    QTest::newRow("blanks around") << " 42 " << 1 << 600000 << -1 << true;
    QTest::newRow("plus sign") << "+42" << 1 << 600000 << -1 << true;
    QTest::newRow("upper bound") << "600000" << 1 << 600000 << -1 << true;
    QTest::newRow("above") << "600001" << 1 << 600000 << -1 << false;
    QTest::newRow("below") << "0" << 1 << 600000 << -1 << false;
    QTest::newRow("empty") << "" << 1 << 600000 << -1 << false;
    QTest::newRow("decimal") << "1.5" << 1 << 600000 << -1 << false;
    // Hexadecimal is refused. A value that overflows int is refused rather than wrapping into the
    // range.
    QTest::newRow("hexadecimal") << "0x10" << 0 << 65535 << -1 << false;
    QTest::newRow("huge") << "99999999999999999999" << 0 << 65535 << -1 << false;
    // Lowest 0 lets "0" pass although the minimum is 1, but an empty text still fails.
    QTest::newRow("a limit of 0 passes the check") << "0" << 1 << 999999 << 0 << true;
    QTest::newRow("an empty limit does not") << "" << 1 << 999999 << 0 << false;
}

// The shared check: whole numbers within the range (or down to a lower accepted value).
void TestPropertiesApply::boxCheck()
{
    QFETCH(QString, text);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, lowest);
    QFETCH(bool, passes);
    NumberBox b{QStringLiteral("Label:"), text, minimum, maximum, lowest < 0 ? std::nullopt : std::optional<int>(lowest),
                nullptr, 0};
    NumberBox good{QStringLiteral("Good:"), QStringLiteral("1"), 0, 9, std::nullopt, nullptr, 0};
    // The first box always passes, and "Later:" with empty text always fails. firstBadBox
    // therefore returns b when b fails and "Later:" when b passes, which shows it returns the
    // first failing box in list order.
    const auto bad = firstBadBox({good, b, {QStringLiteral("Later:"), QString(), 1, 2, std::nullopt, nullptr, 0}});
    QVERIFY(bad);
    QCOMPARE(bad->label, passes ? QStringLiteral("Later:") : QStringLiteral("Label:"));
    // The message uses the minimum, not the lower accepted value, e.g. "from 1 to 999999" even
    // when lowest is 0.
    QCOMPARE(numberBoxRefusal(b), QStringLiteral("Error: the value of \"Label:\" must be a whole number from ")
                                      + QString::number(minimum) + QStringLiteral(" to ") + QString::number(maximum)
                                      + QStringLiteral("."));
}

// QTEST_MAIN provides main, which creates the application and runs the slots. The .moc include is
// needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPropertiesApply)
#include "tst_propertiesapply.moc"
