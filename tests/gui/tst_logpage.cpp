// The "LOG" page of a machine's properties: the history graph (pages of 180 records,
// bars at x = 1 + 2k on row 78, the average line, the read-out under the pointer,
// the cursor), "View records" with its file and its failures, the records box, and
// the one "Reset data" question of either page.
#include "tst_pagesfixture.h"

#include "dialogs/connectionchart.h"
#include "dialogs/historygraph.h"
#include "dialogs/recordexport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <ctime>

// Lets QList<int> be the type of a QTest data column, as the "values" column of average_data is.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// The colour each class of record is expected to draw with; barsAndAverage shows which values land
// where: 1 and 300 in Lime, 1000 and 700 in Yellow, 2600 in Orange and the time-out 5000 in Red.
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Orange(0xFE, 0x9A, 0x05);
const QColor Red(0xFF, 0x00, 0x00);
const QColor AverageLine(0x9B, 0xDC, 0xFF);
// Only these four count as bar pixels in barRows. AverageLine is left out so that a column crossed
// only by the average line still yields no rows. reset() relies on this when it checks every
// column empty while the line sits on row 77.
const QList<QColor> BarColors{Lime, Yellow, Orange, Red};

// Where reset() starts the reset from: the LOG page's button, the Connection page's button, or a
// direct engine call that must ask nothing.
enum class ResetFrom { Connection, Log, Outside };

// The rows of column x that hold a bar colour.
QList<int> barRows(const QImage &img, int x)
{
    // Rows are collected top to bottom, so the list is ascending and compares directly with
    // span().
    QList<int> rows;
    for (int y = 0; y < img.height(); ++y)
        if (BarColors.contains(QColor(img.pixel(x, y))))
            rows << y;
    return rows;
}

// The inclusive run of rows from..to in ascending order; for example span(27, 78) holds 52 rows.
// It is empty when from is greater than to.
QList<int> span(int from, int to)
{
    QList<int> rows;
    for (int y = from; y <= to; ++y)
        rows << y;
    return rows;
}

// Switches the process time zone for the C library's local-time conversions; the caller must put
// the old TZ back itself, as exportStampsAreRecordTimeStamps does.
void setZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    // tzset() makes the C runtime reread TZ; without it, later conversions could still use the
    // previous zone.
    tzset();
}

} // namespace
// Written at global scope, outside the anonymous namespace, because the macro specialises a Qt
// template there; it lets ResetFrom be a data column of reset_data.
Q_DECLARE_METATYPE(ResetFrom)

class TestLogPage : public QObject
{
    Q_OBJECT

private:
    // A new fixture for every run, built by init() and destroyed by cleanup(), so stored records,
    // prompts and opened files never carry from one test or data row to the next.
    std::unique_ptr<PagesFixture> f;

    // The page gets a fixed size and is shown, and the test waits until the window is exposed.
    // That way the graph has its real geometry before showNode() fills it and mouse moves land on
    // graph pixels.
    void showLog()
    {
        f->log->resize(640, 420);
        f->log->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->log.get()));
        f->log->showNode();
    }

private slots:
    void init() { f = std::make_unique<PagesFixture>(); }
    void cleanup() { f.reset(); }

    // Pages hold 180 records each and there is always at least one: 0 records still give one page,
    // and 100,000 / 180 = 555.6 rounds up to 556.
    void pageCount_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("180: one page, no empty second") << 180 << 1;
        QTest::newRow("181") << 181 << 2;
        QTest::newRow("360") << 360 << 2;
        QTest::newRow("361") << 361 << 3;
        QTest::newRow("100,000") << 100000 << 556;
    }
    void pageCount()
    {
        QFETCH(int, records);
        QFETCH(int, pages);
        QCOMPARE(HistoryGraph::pageCount(records), pages);
    }

    // 181 records: page 2 holds one bar at x = 1; right of it the read-out is "- Info -".
    void secondPageOfOneRecord()
    {
        QList<int> values;
        for (int i = 0; i < 181; ++i)
            values << 10 + i % 50;   // the largest is 59; record 180 is 40
        f->store(values);
        showLog();
        QCOMPARE(f->log->pageText(), QStringLiteral("1/2"));
        QVERIFY(!f->log->previousButton()->isEnabled());
        QVERIFY(f->log->nextButton()->isEnabled());
        QTest::mouseClick(f->log->nextButton(), Qt::LeftButton);
        QCOMPARE(f->log->pageText(), QStringLiteral("2/2"));
        QVERIFY(f->log->previousButton()->isEnabled());
        QVERIFY(!f->log->nextButton()->isEnabled());

        const QImage img = f->log->graph()->picture();
        // The bar height scales the record against the page maximum over 78 rows in integer
        // arithmetic: 40 * 78 = 3120, and 3120 / 59 = 52, so the bar fills rows 27 to 78.
        const int h = 40 * 78 / 59;
        QCOMPARE(barRows(img, 1), span(78 - h + 1, 78));
        QCOMPARE(QColor(img.pixel(1, 78)), Lime);
        // Every other column must hold no bar colour, so none of page 1's 180 bars is drawn on
        // page 2.
        for (int x = 0; x < HistoryGraph::GraphWidth; ++x)
            if (x != 1)
                QVERIFY2(barRows(img, x).isEmpty(), qPrintable(QStringLiteral("column %1").arg(x)));

        HistoryGraph *graph = f->log->graph();
        // Column 1 on page 2 is record 180, the first record after the 180 of page 1.
        QTest::mouseMove(graph, QPoint(1, 40));
        QCOMPARE(f->log->readoutText(),
                 QStringLiteral("Response time: 40 ms. (") + f->node().records.timeStampAt(180) + QLatin1Char(')'));
        QCOMPARE(graph->pointerX(), 1);
        // Column 3 would be the second bar of the page; page 2 has none, so the read-out falls
        // back to "- Info -".
        QTest::mouseMove(graph, QPoint(3, 40));
        QCOMPARE(f->log->readoutText(), QStringLiteral("- Info -"));
        QTest::mouseClick(f->log->previousButton(), Qt::LeftButton);
        QCOMPARE(f->log->pageText(), QStringLiteral("1/2"));
    }

    // 180 records make one page, its last bar at x = 359.
    void oneFullPage()
    {
        // 180 equal records are each the maximum, so every bar is full height from row 1 to 78.
        // The last, record 179, sits at x = 1 + 2 * 179 = 359.
        f->storeMany(180, 100);
        showLog();
        QCOMPARE(f->log->pageText(), QStringLiteral("1/1"));
        QVERIFY(!f->log->nextButton()->isEnabled());
        QVERIFY(!f->log->previousButton()->isEnabled());
        const QImage img = f->log->graph()->picture();
        QCOMPARE(barRows(img, 359), span(1, 78));
        // Column 358 lies in the gap between bars 178 and 179, so it holds no bar colour.
        QCOMPARE(barRows(img, 358), QList<int>{});
        QCOMPARE(f->log->totalText(), QStringLiteral("180"));
    }

    // Each class of record: its colour, its height on the maximum's scale, at least one
    // row; a time-out red from row 78 to row 2; the average line over the records below
    // the time-out divided by all of them.
    void barsAndAverage()
    {
        // 5000 is drawn red as a time-out and kept out of the maximum, so 2600 sets the scale for
        // every other bar.
        f->store({1000, 1, 5000, 300, 700, 2600});
        showLog();
        const QImage img = f->log->graph()->picture();
        // the maximum is 2600, the average (1000 + 1 + 300 + 700 + 2600) / 6 = 766.8
        QCOMPARE(f->log->maximumText(), QStringLiteral("2600 ms."));
        QCOMPARE(f->log->averageText(), QStringLiteral("766 ms."));
        // Expected bars, one per record in order at x = 1 + 2k, with heights of value * 78 / 2600.
        // For example, 1000 gives 30 rows (49 to 78), 300 gives 9 (70 to 78) and 700 gives 21 (58
        // to 78). The value 1 would scale to 0 but keeps its one row, 78.
        const struct {
            int x;
            QList<int> rows;
            QColor color;
        } bars[] = {{1, span(49, 78), Yellow}, {3, {78}, Lime},     {5, span(2, 78), Red},
                    {7, span(70, 78), Lime},   {9, span(58, 78), Yellow}, {11, span(1, 78), Orange}};
        for (const auto &b : bars) {
            QCOMPARE(barRows(img, b.x), b.rows);
            // Row 78 is the base every bar covers, so its colour identifies the class of the
            // record.
            QCOMPARE(QColor(img.pixel(b.x, 78)), b.color);
        }
        // trunc(78 - 766.83 * 78 / 2600) = 54
        QCOMPARE(f->log->graph()->averageRow(), 54);
        QCOMPARE(QColor(img.pixel(100, 54)), AverageLine);
        QCOMPARE(QColor(img.pixel(300, 54)), AverageLine);
        // The average line is one row thick: row 53 above it is some other colour.
        QVERIFY(QColor(img.pixel(100, 53)) != AverageLine);
        // The average's marker sits wholly left of the graph, with its centre at y = 54, the
        // line's row.
        const QRect marker = f->log->averageMarker()->geometry();
        QCOMPARE(marker.center().y(), 54);
        QVERIFY(marker.right() < f->log->graph()->geometry().left());
    }

    // The average of the graph with its sum in 64 bits: 4,000 records of 599,999 ms add up
    // to more than 2^31.
    void average_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("repeat");   // each value this many times
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QStringList>("texts");   // average, maximum, total
        // 3020 / 4 = 755. All four values lie under the time-out of 5000, so the small 20 lowers
        // the average but not the maximum of 1000.
        QTest::newRow("1000 1000 1000 20") << QList<int>{1000, 1000, 1000, 20} << 1 << 5000
                                           << QStringList{"755 ms.", "1000 ms.", "4"};
        // 4,000 * 599,999 = 2,399,996,000, which is above 2^31 - 1 = 2,147,483,647, so a 32-bit
        // sum would overflow. The average is still 599999 because every record is equal, and
        // 599999 stays below the time-out of 600000.
        QTest::newRow("sum above 2^31") << QList<int>{599999} << 4000 << 600000
                                        << QStringList{"599999 ms.", "599999 ms.", "4000"};
    }
    void average()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, repeat);
        QFETCH(int, timeout);
        QFETCH(QStringList, texts);
        // The node's time-out decides which records count as answers; 600000 keeps the 599999
        // records answers rather than time-outs.
        f->node().timeout = timeout;
        // Each value is stored repeat times in a row: the first data row stores four single
        // records, the second 4,000 copies of one.
        for (int v : values)
            f->storeMany(repeat, v);
        showLog();
        QCOMPARE((QStringList{f->log->averageText(), f->log->maximumText(), f->log->totalText()}), texts);
    }

    void readoutOfTimeOut()
    {
        f->store({120, 5000});
        showLog();
        // Column 3 is the second record, the time-out, so its read-out shows "WITHOUT ANSWER" in
        // place of a time.
        QTest::mouseMove(f->log->graph(), QPoint(3, 20));
        QCOMPARE(f->log->readoutText(),
                 QStringLiteral("WITHOUT ANSWER (") + f->node().records.timeStampAt(1) + QLatin1Char(')'));
        QCOMPARE(f->log->readoutAt(0),
                 QStringLiteral("Response time: 120 ms. (") + f->node().records.timeStampAt(0) + QLatin1Char(')'));
        // Past the two stored records, the read-out is the empty "- Info -".
        QCOMPARE(f->log->readoutAt(4), QStringLiteral("- Info -"));
    }

    // The pointer over the graph is the cursor of cursors/raya.cur.
    void graphCursor()
    {
        const QCursor cursor = f->log->graph()->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
        QCOMPARE(cursor.hotSpot(), QPoint(15, 15));
        // a copy in the program's folder is preferred to the built-in one
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("cursors")));
        // A 16 by 16 image is used so that the cursor's pixmap size tells which of the two cursors
        // was loaded.
        QImage own(16, 16, QImage::Format_ARGB32);
        own.fill(Qt::black);
        QVERIFY(own.save(home.filePath(QStringLiteral("cursors/raya.cur")), "ico"));
        // Setting the program folder makes the graph load the cursor again, now from the file just
        // saved.
        f->log->setProgramFolder(home.path());
        QCOMPARE(f->log->graph()->cursor().pixmap().size(), QSize(16, 16));
    }

    void recordsBoxTakesFiveDigits()
    {
        showLog();
        QLineEdit *box = f->log->maxRecordsBox();
        QCOMPARE(box->text(), QStringLiteral("2000"));
        box->clear();
        // Letters and the minus sign are dropped and the box takes at most five digits. Of
        // "12a3-45678" only 1, 2, 3, 4 and 5 remain; 6, 7 and 8 are refused.
        QTest::keyClicks(box, QStringLiteral("12a3-45678"));
        QCOMPARE(box->text(), QStringLiteral("12345"));
        // The page's own reading of the box matches what was typed.
        QCOMPARE(f->log->maxRecordsText(), QStringLiteral("12345"));
    }

    // Twice in a row: the same file, each time every record once, opened each time.
    void viewRecordsTwice()
    {
        QTemporaryDir home;
        f->log->setProgramFolder(home.path());
        f->store({120, 5000, 7});
        showLog();
        // The file is named from the node id and today's date and is written under the program
        // folder's temp folder.
        const QString expectedName = QStringLiteral("%1_ %2.Registros.doc")
                                         .arg(f->node().id)
                                         .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        const QString path = home.filePath(QStringLiteral("temp/") + expectedName);
        // One line per record in order, "stamp: value", with a time-out written as "WITHOUT
        // ANSWER" instead of its 5000.
        const QByteArray expected = (f->node().records.timeStampAt(0) + QStringLiteral(": 120\n") +
                                     f->node().records.timeStampAt(1) + QStringLiteral(": WITHOUT ANSWER\n") +
                                     f->node().records.timeStampAt(2) + QStringLiteral(": 7\n"))
                                        .toUtf8();
        // The second click rewrites the same file, with no appending and no second file, and opens
        // it again.
        for (int run = 1; run <= 2; ++run) {
            QTest::mouseClick(f->log->viewButton(), Qt::LeftButton);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), expected);
            QCOMPARE(f->opened.size(), run);
            QCOMPARE(f->opened.last(), QUrl::fromLocalFile(path));
        }
        // Only the one file exists in temp after both runs.
        QCOMPARE(QDir(home.filePath(QStringLiteral("temp"))).entryList(QDir::Files), QStringList{expectedName});
        // A successful export asks nothing.
        QVERIFY(f->prompts.asked.isEmpty());
    }

    void viewRecordsFailures_data()
    {
        QTest::addColumn<bool>("records");
        QTest::addColumn<QString>("block");   // "temp" or the file's name made a folder / a file
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");   // the start of the one message
        QTest::addColumn<QString>("reason");    // words in it that give the reason
        QTest::addColumn<bool>("written");
        // With no records nothing is written and not even the temp folder is made; only the
        // message is shown.
        QTest::newRow("no records") << false << QString() << true
                                    << QStringLiteral("There are no records at the moment.") << QString() << false;
        // A plain file named temp keeps the folder from being made, and the message names that
        // folder.
        QTest::newRow("temp is a file") << true << QStringLiteral("temp file") << true
                                        << QStringLiteral("The folder \"") << QStringLiteral("not a directory") << false;
        // A folder in place of the records file makes the write fail; the message names the file,
        // then ": " and the reason.
        QTest::newRow("the file is a folder")
            << true << QStringLiteral("records folder") << true << QStringLiteral("The records could not be written to \"")
            << QStringLiteral("\": ") << false;
        // The file is written but no program opens it, and the message says where it was written.
        QTest::newRow("no program opens it") << true << QString() << false << QStringLiteral("The records were written to \"")
                                             << QStringLiteral("no program") << true;
    }
    void viewRecordsFailures()
    {
        QFETCH(bool, records);
        QFETCH(QString, block);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QFETCH(bool, written);
        QTemporaryDir home;
        f->log->setProgramFolder(home.path());
        if (records)
            f->store({120, 240});
        // The records file's path is fetched before the page is shown, so the test can block that
        // exact path with a folder.
        const QString path = f->log->recordsFilePath();
        if (block == QLatin1String("temp file")) {
            QFile temp(home.filePath(QStringLiteral("temp")));
            QVERIFY(temp.open(QIODevice::WriteOnly));
        } else if (block == QLatin1String("records folder")) {
            QVERIFY(QDir().mkpath(path));
        }
        // openerAnswer is what the fixture's opener reports back. An attempt still lands in
        // f->opened, which is why the "no program" row expects one entry.
        f->openerAnswer = opens;
        showLog();
        f->log->viewRecords();
        QCOMPARE(f->prompts.asked.size(), 1);
        const QString text = f->prompts.asked.first().text;
        QVERIFY2(text.startsWith(message), qPrintable(text));
        QVERIFY2(text.contains(reason, Qt::CaseInsensitive), qPrintable(text));
        QCOMPARE(QFileInfo(path).isFile(), written);
        QCOMPARE(f->opened.size(), int(written));   // opened exactly when written
        if (!records)
            QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("temp"))));
    }

    // The fast stamps of "View records" are recordTimeStamp's, also across
    // daylight-saving changes of whole and half hours and across midnight.
    void exportStampsAreRecordTimeStamps_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("from");   // UTC, ms
        // Every zone is paired with every instant, giving 24 rows.
        for (const char *zone : {"Europe/Madrid", "Australia/Lord_Howe", "America/St_Johns", "UTC"}) {
            for (const char *when : {"2024-03-31T00:00:00Z", "2024-10-27T00:00:00Z", "2024-04-06T13:00:00Z",
                                     "2024-10-05T14:00:00Z", "2024-03-10T04:00:00Z", "2024-11-03T03:00:00Z"})
                QTest::addRow("%s %s", zone, when)
                    << QByteArray(zone) << QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate).toMSecsSinceEpoch();
        }
    }
    void exportStampsAreRecordTimeStamps()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, from);
        const QByteArray saved = qgetenv("TZ");
        setZone(zone);
        PingRecords records;
        // six hours every 37 s, then two days every 613 s (midnights included)
        qint64 t = from - 3 * 3600 * 1000;
        // 6 * 3600 / 37 = 583 records. i is incremented before the step is added, so steps run
        // from 37.001 s to 37.583 s and the milliseconds of the stamps keep changing. Every
        // seventh value is 5000, a time-out.
        for (int i = 0; i < 6 * 3600 / 37; ++i, t += 37000 + i % 1000)
            records.append(i % 7 == 0 ? 5000 : i % 400, t, 100000);
        // 2 * 86400 / 613 = 281 records, 613 s apart, cover about 47.8 hours, so at least one
        // local midnight passes.
        for (int i = 0; i < 2 * 86400 / 613; ++i, t += 613000)
            records.append(i, t, 100000);
        QByteArray expected;
        for (int i = 0; i < records.size(); ++i) {
            const int v = records.responseAt(i);
            // Expected lines come from recordTimeStamp on each record's time, with values of 5000
            // and more written as "WITHOUT ANSWER".
            expected += (recordTimeStamp(QDateTime::fromMSecsSinceEpoch(records.timeAt(i))) + QStringLiteral(": ") +
                         (v < 5000 ? QString::number(v) : QStringLiteral("WITHOUT ANSWER")) + QLatin1Char('\n'))
                            .toLatin1();
        }
        // recordLines runs while the test zone is still set. The old TZ is restored before
        // QCOMPARE, because a failing QCOMPARE returns at once and would otherwise leave the zone
        // changed for later tests.
        const QByteArray made = recordLines(records, 5000);
        // A null value means TZ was unset, which is restored with qunsetenv rather than with an
        // empty TZ.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
        QCOMPARE(made, expected);
    }

    // "Reset data" on either page asks once; OK resets the node through the engine and
    // both pages show the reset texts without asking again; Cancel changes nothing. A
    // reset from outside (the engine) asks nothing.
    void reset_data()
    {
        QTest::addColumn<ResetFrom>("from");
        QTest::addColumn<bool>("ok");
        QTest::newRow("LOG, OK") << ResetFrom::Log << true;
        QTest::newRow("LOG, Cancel") << ResetFrom::Log << false;
        QTest::newRow("Connection, OK") << ResetFrom::Connection << true;
        QTest::newRow("Connection, Cancel") << ResetFrom::Connection << false;
        QTest::newRow("from outside") << ResetFrom::Outside << true;
    }
    void reset()
    {
        QFETCH(ResetFrom, from);
        QFETCH(bool, ok);
        QList<int> values;
        // 200 records of 50 to 249 make two pages. The page can then be moved to 2/2 and the reset
        // seen to bring it back to 1/1.
        for (int i = 0; i < 200; ++i)
            values << 50 + i;
        f->store(values);
        // A non-zero error count shows whether the counters were reset.
        f->node().errorCount = 3;
        f->connection->show();
        showLog();
        // Both pages show the node, so a reset from either one must update both.
        f->connection->showNode();
        QTest::mouseClick(f->log->nextButton(), Qt::LeftButton);
        // The one answer is queued before the click, and the fixture's prompt hands it back when
        // asked.
        f->prompts.answers = {ok ? QMessageBox::Ok : QMessageBox::Cancel};
        switch (from) {
        case ResetFrom::Log:
            QTest::mouseClick(f->log->resetButton(), Qt::LeftButton);
            break;
        case ResetFrom::Connection:
            QTest::mouseClick(f->connection->resetButton(), Qt::LeftButton);
            break;
        case ResetFrom::Outside:
            // The engine call bypasses both pages' buttons, so no question is asked even though an
            // OK answer is queued.
            f->engine.resetNodeStatistics(f->id);
            break;
        }
        if (from == ResetFrom::Outside) {
            QCOMPARE(f->prompts.asked.size(), 0);
        } else {
            QCOMPARE(f->prompts.asked.size(), 1);
            const PagePrompts::Asked &q = f->prompts.asked.first();
            QCOMPARE(q.title, QStringLiteral("Reset data"));
            QCOMPARE(q.text, QStringLiteral("Attention, all connection information of this machine will be deleted.\n"
                                            "Once eliminated, you won't be able to recover it.\n"
                                            "The counters of this Host will be reset  to 0.\n\n"
                                            " Do you really want to reset the data now?"));
            QCOMPARE(q.icon, QMessageBox::Information);
            QCOMPARE(q.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        }
        // Cancel leaves the records, the error count, the Connection page's total and the LOG
        // page's place on page 2 unchanged.
        if (!ok) {
            QCOMPARE(f->node().recordCount(), 200);
            QCOMPARE(f->node().errorCount, 3);
            QCOMPARE(f->connection->recordsText(), QStringLiteral("200"));
            QCOMPARE(f->log->pageText(), QStringLiteral("2/2"));
            return;
        }
        QCOMPARE(f->node().recordCount(), 0);
        QCOMPARE(f->node().errorCount, 0);
        QCOMPARE(f->node().maxResponse, 0);
        // After a reset the minimum is 1000000, so the first answer after it, 300 below, becomes
        // the minimum.
        QCOMPARE(f->node().minResponse, 1000000);
        const QStringList connectionTexts{f->connection->recordsText(), f->connection->maximumText(),
                                          f->connection->averageText(), f->connection->minimumText(),
                                          f->connection->exceededText()};
        QCOMPARE(connectionTexts, (QStringList{"0", "0 ms.", "0 ms.", "0 ms.", "0"}));
        for (const auto &bar : f->connection->chart()->bars())
            QCOMPARE(bar.value, 0);
        QCOMPARE(f->log->pageText(), QStringLiteral("1/1"));
        QCOMPARE(f->log->averageText(), QStringLiteral("--- ms."));
        QVERIFY(!f->log->previousButton()->isEnabled());
        QVERIFY(!f->log->nextButton()->isEnabled());
        // With no records the average line drops to row 77, and no column holds a bar.
        const QImage img = f->log->graph()->picture();
        QCOMPARE(QColor(img.pixel(100, 77)), AverageLine);
        for (int x = 0; x < HistoryGraph::GraphWidth; ++x)
            QVERIFY(barRows(img, x).isEmpty());

        // new records after the reset: the minimum starts over
        f->answer(300);
        QCOMPARE(f->connection->minimumText(), QStringLiteral("300 ms."));
        QCOMPARE(f->connection->recordsText(), QStringLiteral("1"));
        QCOMPARE(f->log->pageText(), QStringLiteral("1/1"));
        QCOMPARE(barRows(f->log->graph()->picture(), 1), span(1, 78));
        // The new record asks nothing: the question count stays as it was after the reset.
        QCOMPARE(f->prompts.asked.size(), from == ResetFrom::Outside ? 0 : 1);
    }
};

QTEST_MAIN(TestLogPage)
#include "tst_logpage.moc"
