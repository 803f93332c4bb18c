// The log viewer: the date list by the file-name rule, loading a day, the
// search with its options, "Open with an editor", the unsaved project.
#include "alarms/historial.h"
#include "engine/livelog.h"

#include <QDir>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// Holds the viewer under test with its log in a temporary program folder. Members are built in
// declaration order, so the LiveLog exists before THistorial takes it, and they are destroyed in
// reverse, viewer first and folder last.
struct Bench {
    QTemporaryDir dir;
    LiveLog log;
    THistorial viewer{log};
    QStringList messages, opened;
    Bench()
    {
        log.setProgramFolder(dir.path());
        // A fixed clock makes "today" 2008-05-17, the date in the file names the tests expect.
        log.setClock([] { return QDateTime(QDate(2008, 5, 17), QTime(10, 0)); });
        // Log files are looked up in the LOGs folder under the program folder, where write() puts
        // them.
        QDir(dir.path()).mkpath(QStringLiteral("LOGs"));
        // Messages and opened files are recorded instead of shown or launched. Only the file name
        // is kept, so tests compare names regardless of the temporary path.
        viewer.showMessage = [this](const QString &t) { messages << t; };
        viewer.openFile = [this](const QString &p) { opened << QFileInfo(p).fileName(); };
    }
    // Writes one RTF log file into LOGs, replacing any file of that name. It holds the text as a
    // single run with LogColor::Navy and the flag set, which showLoadsTheOldestDay reads back as
    // bold.
    void write(const QString &name, const QString &text)
    {
        QFile f(QDir(dir.filePath(QStringLiteral("LOGs"))).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(RtfWriter::document({{text, LogColor::Navy, true}}));
    }
};

// Grabs the widget to a PNG only when the environment variable names a folder; otherwise it does
// nothing.
void savePicture(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("CENTINEX_PICTURES");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace

class TestLogViewer : public QObject
{
    Q_OBJECT

private slots:
    void dateList_data();
    void dateList();
    void showLoadsTheOldestDay();
    void selectingADay();
    void eachDayLoadsItsOwnFile_data();
    void eachDayLoadsItsOwnFile();
    void search_data();
    void search();
    void searchTwiceFromTheStart();
    void unsavedProject();
    void openWithAnEditor();
};

// A file is listed only when its name is the project's own name, a space, a date and ".log.doc".
// Other projects, a name with one more leading character, names with more after ".log.doc" and
// unrelated files give no date.
void TestLogViewer::dateList_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("other project and one character too long")
        << QStringList{"b.pry 2008-05-17.log.doc", "xa.pry 2008-05-17.log.doc"} << QStringList{};
    QTest::newRow("only the project's own")
        << QStringList{"ab.pry 2008-05-17.log.doc", "a.pry 2008-05-17.log.doc"} << QStringList{"2008-05-17"};
    // Dates come out in file-name order, not in the order the files were made.
    QTest::newRow("in name order")
        << QStringList{"a.pry 2008-06-01.log.doc", "a.pry 2007-12-31.log.doc", "a.pry 2008-05-17.log.doc"}
        << QStringList{"2007-12-31", "2008-05-17", "2008-06-01"};
    QTest::newRow("unrelated files") << QStringList{"a.pry", "notes.txt", "a.pry 2008-05-17.log.doc.bak"} << QStringList{};
}

void TestLogViewer::dateList()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, dates);
    QTemporaryDir dir;
    // Empty files are enough to be listed.
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(THistorial::logDates(dir.path(), QStringLiteral("a.pry")), dates);
}

void TestLogViewer::showLoadsTheOldestDay()
{
    Bench b;
    b.log.setProjectFile(QStringLiteral("/projects/a.pry"));
    b.write(QStringLiteral("a.pry 2008-05-16.log.doc"), QStringLiteral("first day entry"));
    b.write(QStringLiteral("a.pry 2008-05-17.log.doc"), QStringLiteral("second day entry"));
    // Showing lists the project's days and loads row 0, the first name in order and so the oldest
    // date.
    b.viewer.show();
    QCOMPARE(b.viewer.windowTitle(), QStringLiteral("Program LOG"));
    QCOMPARE(b.viewer.dateList()->count(), 2);
    QCOMPARE(b.viewer.dateList()->currentRow(), 0);
    QCOMPARE(b.viewer.view()->toPlainText(), QStringLiteral("first day entry"));
    QCOMPARE(b.viewer.fileLabel()->text(), QStringLiteral("File: a.pry 2008-05-16.log.doc"));
    // charFormat reports the character before the cursor, so position 1 reads the first
    // character's format.
    QTextCursor c(b.viewer.view()->document());
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(c.charFormat().foreground().color(), QColor(0, 0, 0x80));
    savePicture(&b.viewer, QStringLiteral("log-viewer"));
    QVERIFY(b.messages.isEmpty());
    // shown again: the list is rebuilt, not doubled
    b.viewer.hide();
    b.viewer.show();
    QCOMPARE(b.viewer.dateList()->count(), 2);
}

void TestLogViewer::selectingADay()
{
    Bench b;
    b.log.setProjectFile(QStringLiteral("/projects/a.pry"));
    b.write(QStringLiteral("a.pry 2008-05-16.log.doc"), QStringLiteral("first"));
    b.write(QStringLiteral("a.pry 2008-05-17.log.doc"), QStringLiteral("second"));
    b.viewer.show();
    QListWidget *list = b.viewer.dateList();
    // Clicking row 1 loads its file into the view and names it in the label.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(b.viewer.view()->toPlainText(), QStringLiteral("second"));
    QCOMPARE(b.viewer.fileLabel()->text(), QStringLiteral("File: a.pry 2008-05-17.log.doc"));
    // a day whose file has vanished: reported, the view keeps what it shows
    QVERIFY(QFile::remove(QDir(b.dir.filePath(QStringLiteral("LOGs"))).filePath(QStringLiteral("a.pry 2008-05-16.log.doc"))));
    QVERIFY(!b.viewer.selectDate(0));
    QCOMPARE(b.messages.size(), 1);
    QVERIFY(b.messages[0].startsWith(u"Cannot open file"));
    QCOMPARE(b.viewer.view()->toPlainText(), QStringLiteral("second"));
    QVERIFY(b.viewer.isVisible());
}

// A listed day loads the very file it was listed from, also when its name does
// not hold an ISO date where the date should be or differs from the name a date
// would make; the first show loads the first of them.
void TestLogViewer::eachDayLoadsItsOwnFile_data()
{
    // In name order "17-05-2008" sorts before "2008-..." and ".bak" before ".doc", so the odd name
    // is row 0 and is what the first show loads.
    QTest::addColumn<QStringList>("files");   // in name order
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("not an ISO date first")
        << QStringList{"a.pry 17-05-2008.log.doc", "a.pry 2008-05-18.log.doc"}
        << QStringList{"17-05-2008", "2008-05-18"};
    QTest::newRow("same date, another file first")
        << QStringList{"a.pry 2008-05-17.log.bak", "a.pry 2008-05-17.log.doc"}
        << QStringList{"2008-05-17", "2008-05-17"};
    // The listed text need not be a date: for "xa.pry2008-05-16.log.doc" it is "008-05-16.". The
    // test only asks that this row loads that same file.
    QTest::newRow("the name inside a longer one")
        << QStringList{"a.pry 2008-05-16.log.doc", "xa.pry2008-05-16.log.doc"}
        << QStringList{"2008-05-16", "008-05-16."};
}

void TestLogViewer::eachDayLoadsItsOwnFile()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, dates);
    Bench b;
    b.log.setProjectFile(QStringLiteral("/projects/a.pry"));
    for (const QString &name : files)
        b.write(name, QStringLiteral("content of ") + name);
    b.viewer.show();
    QListWidget *list = b.viewer.dateList();
    QStringList listed;
    for (int i = 0; i < list->count(); ++i)
        listed << list->item(i)->text();
    QCOMPARE(listed, dates);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(b.viewer.view()->toPlainText(), QStringLiteral("content of ") + files[0]);
    QCOMPARE(b.viewer.fileLabel()->text(), QStringLiteral("File: ") + files[0]);
    // Row 1 is clicked first and then row 0, so each click must change the loaded file. The editor
    // button opens the file of the row now selected.
    for (int row : {1, 0}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QCOMPARE(list->currentRow(), row);
        QCOMPARE(b.viewer.view()->toPlainText(), QStringLiteral("content of ") + files[row]);
        QCOMPARE(b.viewer.fileLabel()->text(), QStringLiteral("File: ") + files[row]);
        QTest::mouseClick(b.viewer.editorButton(), Qt::LeftButton);
        // takeLast also empties opened before the next row is checked.
        QCOMPARE(b.opened.takeLast(), files[row]);
    }
    QVERIFY(b.messages.isEmpty());
}

void TestLogViewer::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("found");   // position of the match, -1 for "Not found."
    // "Router down. router2 up. ROUTER back."
    QTest::newRow("any case") << "router" << false << false << 0;
    QTest::newRow("match case") << "router" << false << true << 13;
    QTest::newRow("whole word, match case") << "ROUTER" << true << true << 25;
    // As a whole word, "router" cannot stop inside "router2", but "Router" at 0 already matches
    // with case ignored.
    QTest::newRow("whole word skips router2") << "router" << true << false << 0;
    QTest::newRow("absent") << "switch" << false << false << -1;
}

void TestLogViewer::search()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    QFETCH(int, found);
    Bench b;
    b.log.setProjectFile(QStringLiteral("/projects/a.pry"));
    b.write(QStringLiteral("a.pry 2008-05-17.log.doc"), QStringLiteral("Router down. router2 up. ROUTER back."));
    b.viewer.show();
    // through the find box, as the user searches
    QTest::mouseClick(b.viewer.searchButton(), Qt::LeftButton);
    FindDialog *find = b.viewer.findDialog();
    QVERIFY(find->isVisible());
    find->textBox()->setText(text);
    find->wholeWordBox()->setChecked(wholeWord);
    find->matchCaseBox()->setChecked(matchCase);
    QTest::mouseClick(find->findNextButton(), Qt::LeftButton);
    const QTextCursor c = b.viewer.view()->textCursor();
    if (found < 0) {
        // A failed search reports "Not found." once and leaves nothing selected.
        QCOMPARE(b.messages, QStringList{"Not found."});
        QVERIFY(!c.hasSelection());
    } else {
        QVERIFY(b.messages.isEmpty());
        QCOMPARE(c.selectionStart(), found);
        // The selection is compared ignoring case because it may differ from the typed text, as
        // "Router" does from "router".
        QCOMPARE(c.selectedText().compare(text, Qt::CaseInsensitive), 0);
    }
    if (found == 0 && !wholeWord)
        savePicture(&b.viewer, QStringLiteral("log-viewer-search"));
}

void TestLogViewer::searchTwiceFromTheStart()
{
    Bench b;
    b.log.setProjectFile(QStringLiteral("/projects/a.pry"));
    b.write(QStringLiteral("a.pry 2008-05-17.log.doc"), QStringLiteral("Error one. Error two."));
    b.viewer.show();
    // With both flags set, each call searches on from the current selection: it finds "Error" at
    // 0, then at 11, then nothing.
    QVERIFY(b.viewer.searchText(QStringLiteral("Error"), true, true));
    QCOMPARE(b.viewer.view()->textCursor().selectionStart(), 0);
    QVERIFY(b.viewer.searchText(QStringLiteral("Error"), true, true));
    QCOMPARE(b.viewer.view()->textCursor().selectionStart(), 11);
    // A third search past the last match fails and reports "Not found.".
    QVERIFY(!b.viewer.searchText(QStringLiteral("Error"), true, true));
    QCOMPARE(b.messages, QStringList{"Not found."});
    QCOMPARE(b.viewer.view()->textCursor().selectionStart(), 11);   // the last match stays selected
}

void TestLogViewer::unsavedProject()
{
    // No project file is set, so the viewer looks for today's unsaved-project file, named with
    // "nuevo_TEMP" and the clock's date.
    Bench b;
    b.write(QStringLiteral("a.pry 2008-05-17.log.doc"), QStringLiteral("saved project"));
    b.viewer.show();   // today's file does not exist yet
    // That file does not exist yet, so one message names it and no day is listed; the a.pry file
    // is not picked up.
    QCOMPARE(b.messages.size(), 1);
    QVERIFY(b.messages[0].contains(u"nuevo_TEMP 2008-05-17.log.doc"));
    QCOMPARE(b.viewer.dateList()->count(), 0);
    b.viewer.hide();
    // One entry is appended and the daily log is saved, which creates today's file for the unsaved
    // project.
    b.log.AppendEntry({b.log.timeStamp(), {QStringLiteral("Beginning of the Network analysis.\r\n"), LogColor::Navy, true}});
    QVERIFY(b.log.SaveDailyLog());
    b.viewer.show();
    // The second show finds the file: no new message appears and the view shows the entry, yet the
    // date list stays empty.
    QCOMPARE(b.messages.size(), 1);
    QCOMPARE(b.viewer.dateList()->count(), 0);
    QVERIFY(b.viewer.view()->toPlainText().contains(u"Beginning of the Network analysis."));
    // With no date listed, the editor button opens the unsaved project's file.
    QTest::mouseClick(b.viewer.editorButton(), Qt::LeftButton);
    QCOMPARE(b.opened, QStringList{"nuevo_TEMP 2008-05-17.log.doc"});
}

void TestLogViewer::openWithAnEditor()
{
    Bench b;
    b.log.setProjectFile(QStringLiteral("/projects/a.pry"));
    b.viewer.show();
    // With no log files no date is selected, and the editor button opens nothing.
    QTest::mouseClick(b.viewer.editorButton(), Qt::LeftButton);
    QVERIFY(b.opened.isEmpty());   // no date selected
    b.write(QStringLiteral("a.pry 2008-05-15.log.doc"), QStringLiteral("x"));
    b.write(QStringLiteral("a.pry 2008-05-16.log.doc"), QStringLiteral("y"));
    // The two files were written after the first show, so the viewer is hidden and shown again to
    // list them.
    b.viewer.hide();
    b.viewer.show();
    // selectDate returns true when the file loads; the editor then opens the file of row 1.
    QVERIFY(b.viewer.selectDate(1));
    QTest::mouseClick(b.viewer.editorButton(), Qt::LeftButton);
    QCOMPARE(b.opened, QStringList{"a.pry 2008-05-16.log.doc"});
}

QTEST_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
