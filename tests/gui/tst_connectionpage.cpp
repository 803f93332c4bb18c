// The "Connection" page of a machine's properties: the colour scale (conversions,
// drags, "+" and "-", the project marked at the end of each edit), the chart of the
// newest records, the statistics texts, and the refresh after each processed ping.
#include "tst_pagesfixture.h"

#include "dialogs/connectionchart.h"
#include "dialogs/thresholdscale.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using Bar = ConnectionChart::Bar;
// Lets QTest::addColumn and QFETCH carry QList<int> columns, which the chart and statistics rows
// use.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Exact RGB values, compared by QColor equality against grabbed pixels and bar colours, so a
// channel that is off by one fails the test.
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Orange(0xFE, 0x9A, 0x05);
const QColor Red(0xFF, 0x00, 0x00);

// Drag picks which marker a drag row grabs, and Press picks which of the four scale buttons a
// plus/minus row clicks.
enum class Drag { Upper, Lower };
enum class Press { UpperPlus, UpperMinus, LowerPlus, LowerMinus };

} // namespace
// Declared at global scope, outside the anonymous namespace, so the two enums can serve as
// test-data column types.
Q_DECLARE_METATYPE(Drag)
Q_DECLARE_METATYPE(Press)

class TestConnectionPage : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init and torn down by cleanup, so each test function and each data row starts
    // from a fresh project and node.
    std::unique_ptr<PagesFixture> f;

    // A page on screen, showing the machine with the given time-out and thresholds.
    void showWith(int timeout, int yellow, int orange)
    {
        // The node is filled in before showNode reads it. The chart and statistics tests call
        // f->store before showWith, so their records already exist when the page is shown.
        f->node().timeout = timeout;
        f->node().yellowThreshold = yellow;
        f->node().orangeThreshold = orange;
        // A fixed size keeps the scale and chart geometry the same on every run, and the pixel
        // checks depend on that geometry.
        f->connection->resize(760, 420);
        f->connection->show();
        // Grabs and synthetic mouse events need the window to be mapped first.
        QVERIFY(QTest::qWaitForWindowExposed(f->connection.get()));
        f->connection->showNode();
    }

private slots:
    // QtTest calls init before and cleanup after every test function, once for each data row.
    void init() { f = std::make_unique<PagesFixture>(); }
    void cleanup() { f.reset(); }

    // The scale spans 200 rows: row 1 is the time-out and row 201 is 0 ms, so 2500 of 5000 lands
    // half way, at 101. The conversion truncates: 510 of 5000 gives row 180, and row 180 reads
    // back as 525, so a round trip need not return the value. With a 600000 ms time-out one row is
    // 3000 ms, so 500 ms gives row 200, which reads back as 3000.
    void scaleConversions_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("valueOfTop");
        QTest::newRow("500 of 5000") << 5000 << 500 << 181 << 500;
        QTest::newRow("2500 of 5000") << 5000 << 2500 << 101 << 2500;
        QTest::newRow("0 ms.") << 5000 << 0 << 201 << 0;
        QTest::newRow("the time-out") << 5000 << 5000 << 1 << 5000;
        QTest::newRow("truncated toward zero") << 5000 << 510 << 180 << 525;
        QTest::newRow("a short time-out") << 7 << 1 << 172 << 1;
        // 29 * 0.005 * 200 is 28.999... in binary floating point: the top must still give the time-out
        QTest::newRow("time-out 29 at the top") << 29 << 29 << 1 << 29;
        QTest::newRow("the longest time-out") << 600000 << 500 << 200 << 3000;
        QTest::newRow("above the time-out is held to it") << 1000 << 1500 << 1 << 1000;
    }
    void scaleConversions()
    {
        QFETCH(int, timeout);
        QFETCH(int, value);
        QFETCH(int, top);
        QFETCH(int, valueOfTop);
        // Both directions are checked for each row. valueOfTop is what the computed top converts
        // back to, not the original value.
        QCOMPARE(ThresholdScale::valueToTop(value, timeout), top);
        QCOMPARE(ThresholdScale::topToValue(top, timeout), valueOfTop);
    }

    // At 5000 ms the markers of 500 and 2500 stand at rows 181 and 101, drawn 19 rows
    // tall, with the red, yellow and green bars between them.
    void scaleIsDrawnAtTheMarkers()
    {
        showWith(5000, 500, 2500);
        ThresholdScale *scale = f->connection->scale();
        QCOMPARE(scale->lowerTop(), 181);
        QCOMPARE(scale->upperTop(), 101);
        // The background is sampled at row 60 in the marker column, above the upper marker at 101.
        // Every marker row must differ from it, and the rows just outside each marker must match
        // it.
        const QImage img = scale->panel()->grab().toImage();
        const QRgb background = img.pixel(ThresholdScale::MarkerLeft + 10, 60);
        for (int top : {101, 181}) {
            const int x = ThresholdScale::MarkerLeft + 10;
            for (int y = top; y < top + ThresholdScale::MarkerHeight; ++y)
                QVERIFY2(img.pixel(x, y) != background, qPrintable(QStringLiteral("row %1").arg(y)));
            QCOMPARE(img.pixel(x, top - 1), background);
            QCOMPARE(img.pixel(x, top + ThresholdScale::MarkerHeight), background);
        }
        // The bars are sampled at the scale's horizontal middle. Colour boundaries fall at the
        // marker middles, top + 9 for a 19-row marker, which gives 110 and 190.
        const int barX = ThresholdScale::ScaleLeft + ThresholdScale::ScaleWidth / 2;
        QCOMPARE(QColor(img.pixel(barX, 50)), Red);       // above the upper marker's middle (110)
        QCOMPARE(QColor(img.pixel(barX, 150)), Yellow);   // between the middles
        QCOMPARE(QColor(img.pixel(barX, 200)), Lime);     // below the lower marker's middle (190)
    }

    // Dragging: the node holds the values while the marker moves, the pointer is hidden,
    // and the release marks the project once.
    void drag_data()
    {
        // At 5000 ms each row is 25 ms. Dragging the upper marker's middle to y 60 puts its top at
        // 51, 150 rows above 201, which gives 3750. Dragging the lower marker to y 160 gives top
        // 151, 50 rows, which gives 1250. Out-of-range drags clamp to row 1 (the time-out), to row
        // 201 (0 ms), or to the other marker's top.
        QTest::addColumn<Drag>("marker");
        QTest::addColumn<int>("toY");
        QTest::addColumn<int>("yellow");
        QTest::addColumn<int>("orange");
        QTest::addColumn<int>("upperTop");
        QTest::addColumn<int>("lowerTop");
        // the pointer grabs a marker at its middle (top + 9)
        QTest::newRow("upper past the top") << Drag::Upper << -60 << 500 << 5000 << 1 << 181;
        QTest::newRow("upper to row 51") << Drag::Upper << 60 << 500 << 3750 << 51 << 181;
        QTest::newRow("upper down onto the lower") << Drag::Upper << 400 << 500 << 500 << 181 << 181;
        QTest::newRow("lower never above the upper") << Drag::Lower << -60 << 2500 << 2500 << 101 << 101;
        QTest::newRow("lower past the bottom") << Drag::Lower << 500 << 0 << 2500 << 101 << 201;
        QTest::newRow("lower to row 151") << Drag::Lower << 160 << 1250 << 2500 << 101 << 151;
    }
    void drag()
    {
        QFETCH(Drag, marker);
        QFETCH(int, toY);
        QFETCH(int, yellow);
        QFETCH(int, orange);
        QFETCH(int, upperTop);
        QFETCH(int, lowerTop);
        showWith(5000, 500, 2500);
        ThresholdScale *scale = f->connection->scale();
        QWidget *panel = scale->panel();
        QSignalSpy edited(f->connection.get(), &ConnectionPage::thresholdsEdited);
        const int x = ThresholdScale::MarkerLeft + 8;
        // The pointer grabs at top + 9, the marker's middle, so the marker's top ends at toY - 9
        // unless it is clamped.
        const int grabY = (marker == Drag::Upper ? scale->upperTop() : scale->lowerTop()) + 9;

        QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(x, grabY));
        QCOMPARE(panel->cursor().shape(), Qt::BlankCursor);
        // An intermediate move comes before the final one, so the drag passes through a middle
        // position instead of jumping.
        QTest::mouseMove(panel, QPoint(x, (grabY + toY) / 2));
        QTest::mouseMove(panel, QPoint(x, toY));
        // the node follows the marker before the release; nothing is marked yet
        QCOMPARE(f->node().yellowThreshold, yellow);
        QCOMPARE(f->node().orangeThreshold, orange);
        QVERIFY(!f->project.isModified());
        QCOMPARE(edited.count(), 0);

        QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(x, toY));
        // The release restores a visible pointer and commits the edit: exactly one
        // thresholdsEdited and the project marked, however many moves came before.
        QVERIFY(panel->cursor().shape() != Qt::BlankCursor);
        QCOMPARE(scale->upperTop(), upperTop);
        QCOMPARE(scale->lowerTop(), lowerTop);
        QCOMPARE(f->node().yellowThreshold, yellow);
        QCOMPARE(f->node().orangeThreshold, orange);
        // Whatever the clamping, the thresholds keep 0 <= yellow <= orange <= time-out.
        QVERIFY(0 <= yellow && yellow <= orange && orange <= 5000);
        QVERIFY(f->project.isModified());
        QCOMPARE(edited.count(), 1);
    }

    // A press and release that moves nothing changes nothing and marks nothing.
    void clickOnMarkerMarksNothing()
    {
        showWith(5000, 500, 2500);
        QWidget *panel = f->connection->scale()->panel();
        // Row 101 + 9 is the upper marker's middle at the 2500 threshold. A click without movement
        // must leave 2500 and the project untouched.
        const QPoint at(ThresholdScale::MarkerLeft + 8, 101 + 9);
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(f->node().orangeThreshold, 2500);
        QVERIFY(!f->project.isModified());
    }

    // Each press moves a threshold by 1 ms, and a press that hits a limit changes nothing and is
    // not counted. From yellow 2, three lower "-" presses give 1, 0, 0, so two edits. From orange
    // 4999, the upper "+" reaches 5000 once, so one edit.
    void plusMinus_data()
    {
        QTest::addColumn<int>("yellow");
        QTest::addColumn<int>("orange");
        QTest::addColumn<Press>("button");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("newYellow");
        QTest::addColumn<int>("newOrange");
        QTest::addColumn<int>("edits");   // presses that changed something
        QTest::newRow("lower - stops at 0") << 2 << 2500 << Press::LowerMinus << 3 << 0 << 2500 << 2;
        QTest::newRow("lower + stops at the upper") << 2498 << 2500 << Press::LowerPlus << 3 << 2500 << 2500 << 2;
        QTest::newRow("upper - stops at the lower") << 500 << 502 << Press::UpperMinus << 3 << 500 << 500 << 2;
        QTest::newRow("upper + stops at the time-out") << 500 << 4999 << Press::UpperPlus << 3 << 500 << 5000 << 1;
        QTest::newRow("upper + moves the marker") << 500 << 2500 << Press::UpperPlus << 1 << 500 << 2501 << 1;
    }
    void plusMinus()
    {
        QFETCH(int, yellow);
        QFETCH(int, orange);
        QFETCH(Press, button);
        QFETCH(int, presses);
        QFETCH(int, newYellow);
        QFETCH(int, newOrange);
        QFETCH(int, edits);
        showWith(5000, yellow, orange);
        ThresholdScale *scale = f->connection->scale();
        QToolButton *b = button == Press::UpperPlus    ? scale->upperPlusButton()
                         : button == Press::UpperMinus ? scale->upperMinusButton()
                         : button == Press::LowerPlus  ? scale->lowerPlusButton()
                                                       : scale->lowerMinusButton();
        QSignalSpy edited(f->connection.get(), &ConnectionPage::thresholdsEdited);
        for (int i = 0; i < presses; ++i)
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(f->node().yellowThreshold, newYellow);
        QCOMPARE(f->node().orangeThreshold, newOrange);
        // The markers must be redrawn at the rows that the static conversion gives for the new
        // values.
        QCOMPARE(scale->lowerTop(), ThresholdScale::valueToTop(newYellow, 5000));
        QCOMPARE(scale->upperTop(), ThresholdScale::valueToTop(newOrange, 5000));
        QCOMPARE(edited.count(), edits);
        // The project is marked only if some press changed a value.
        QCOMPARE(f->project.isModified(), edits > 0);
    }

    // Showing lowers thresholds above the time-out to it and never marks the project
    // (nor clears a mark it already had); Apply's new time-out does the same.
    void showingLowersThresholdsUnmarked()
    {
        // Thresholds of 1500 and 3000 exceed the 1000 ms time-out, so both drop to 1000 and both
        // markers sit at row 1.
        showWith(1000, 1500, 3000);
        QCOMPARE(f->node().yellowThreshold, 1000);
        QCOMPARE(f->node().orangeThreshold, 1000);
        QCOMPARE(f->connection->scale()->upperTop(), 1);
        QCOMPARE(f->connection->scale()->lowerTop(), 1);
        QVERIFY(!f->project.isModified());
        QCOMPARE(f->connection->timeoutBox()->text(), QStringLiteral("1000"));
        // A freshly shown page shows " - " as its last state.
        QCOMPARE(f->connection->lastStateText(), QStringLiteral(" - "));

        // A mark set beforehand must survive another showNode, which only clamps the thresholds.
        f->project.setModified(true);
        f->connection->showNode();
        QVERIFY(f->project.isModified());

        // Only the node is changed here. timeoutApplied then clamps the thresholds to 400 and
        // gives the scale the new time-out.
        f->node().timeout = 400;   // as Apply stores it
        f->connection->timeoutApplied();
        QCOMPARE(f->node().yellowThreshold, 400);
        QCOMPARE(f->node().orangeThreshold, 400);
        QCOMPARE(f->connection->scale()->timeout(), 400);
    }

    void chart_data()
    {
        QTest::addColumn<QList<int>>("values");
        // heights lists the expected newest bars, oldest first, and every bar before them must be
        // 0. Colours are compared only where the height is positive, so QColor() marks an entry
        // that is not checked.
        QTest::addColumn<QList<int>>("heights");   // the last bars, oldest first
        QTest::addColumn<QList<QColor>>("colors");
        QTest::newRow("no records") << QList<int>{} << QList<int>{0} << QList<QColor>{QColor()};
        // a single record is shown, not held back until a second one
        QTest::newRow("one record") << QList<int>{120} << QList<int>{0, 120} << QList<QColor>{QColor(), Lime};
        // With thresholds 500 and 2500 and a 5000 ms time-out: up to 500 is lime, 501 to 2500
        // yellow, 2501 to 4999 orange, and the time-out red. 7000 is held to 5000 and is red. The
        // leading 0 is the empty bar before the oldest record.
        QTest::newRow("classes") << QList<int>{100, 500, 501, 2500, 2501, 4999, 5000, 7000}
                                 << QList<int>{0, 100, 500, 501, 2500, 2501, 4999, 5000, 5000}
                                 << QList<QColor>{QColor(), Lime, Lime, Yellow, Yellow, Orange, Orange, Red, Red};
        QList<int> many;
        for (int v = 1; v <= 31; ++v)
            many << v;
        // The records run from 1 to 31. mid(1) drops the oldest, so only the newest 30 are
        // expected, all lime because each is under 500.
        QTest::newRow("31 records: the newest 30") << many << many.mid(1) << QList<QColor>(30, Lime);
    }
    void chart()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<int>, heights);
        QFETCH(QList<QColor>, colors);
        f->store(values);
        showWith(5000, 500, 2500);
        const ConnectionChart::Bars &bars = f->connection->chart()->bars();
        // Aligns heights to the right end of the bar array: k counts from the first expected bar,
        // and earlier positions expect 0.
        const int first = ConnectionChart::BarCount - int(heights.size());
        for (int i = 0; i < ConnectionChart::BarCount; ++i) {
            const int k = i - first;
            const int height = k >= 0 ? heights[k] : 0;
            QCOMPARE(bars[size_t(i)].value, height);
            if (height > 0)
                QCOMPARE(bars[size_t(i)].color, colors[k]);
        }
        // and it is painted: the newest bar's column holds its colour half-way up
        if (!values.isEmpty()) {
            ConnectionChart *chart = f->connection->chart();
            const QImage img = chart->grab().toImage();
            const QRect column = chart->barColumns(ConnectionChart::BarCount - 1);
            const Bar &newest = bars.back();
            // The bar height scales the value by the plot area's height minus one against
            // axisTop(value), with the product formed in 64 bits. Sampling h/2 above the bottom
            // hits the middle of the bar.
            const int h = int(qint64(newest.value) * (chart->plotArea().height() - 1) /
                              ConnectionChart::axisTop(newest.value));
            QCOMPARE(QColor(img.pixel(column.center().x(), chart->plotArea().bottom() - h / 2)), newest.color);
        }
    }

    void statistics_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("errors");
        // The texts come in the order records, maximum, average, minimum, exceeded. The exceeded
        // count comes from the node's errorCount, not from the records.
        QTest::addColumn<QStringList>("texts");   // records, maximum, average, minimum, exceeded
        QTest::newRow("no records") << QList<int>{} << 0
                                    << QStringList{"0", "0 ms.", "-----", "0 ms.", "0 veces."};
        // The average truncates: 3020 / 4 is 755, and 10100 / 3 is 3366.33, shown as 3366. With no
        // records the average shows "-----".
        QTest::newRow("1000 1000 1000 20") << QList<int>{1000, 1000, 1000, 20} << 0
                                           << QStringList{"4", "1000 ms.", "755 ms.", "20 ms.", "0 times."};
        QTest::newRow("time-outs count at the time-out")
            << QList<int>{5000, 100, 5000} << 2 << QStringList{"3", "5000 ms.", "3366 ms.", "100 ms.", "2 times."};
    }
    void statistics()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, errors);
        QFETCH(QStringList, texts);
        f->store(values);
        f->node().errorCount = errors;
        showWith(5000, 500, 2500);
        const QStringList shown{f->connection->recordsText(), f->connection->maximumText(),
                                f->connection->averageText(), f->connection->minimumText(),
                                f->connection->exceededText()};
        QCOMPARE(shown, texts);
    }

    // The extremes are checked against every record and the sum does not overflow:
    // 4,000 records of 599,999 ms add up to more than 2^31.
    void statisticsWalkAndSixtyFourBitSum()
    {
        // A maxRecords of 5000 keeps all 4001 records.
        f->node().timeout = 600000;
        f->node().maxRecords = 5000;
        f->storeMany(4000, 599999);
        f->store({7});
        // After the store the cached maximum is 7. Zeroing it makes the check prove that showNode
        // recomputes the extremes from the records instead of trusting the fields.
        QCOMPARE(f->node().maxResponse, 7);   // as if the fields had missed the records
        f->node().maxResponse = 0;
        f->connection->showNode();
        QCOMPARE(f->node().maxResponse, 599999);
        QCOMPARE(f->node().minResponse, 7);
        // 4000 * 599999 is 2,399,996,000, above 2^31 - 1 (2,147,483,647), so the expected average
        // is computed in long long.
        QCOMPARE(f->connection->averageText(), QStringLiteral("%1 ms.").arg((4000LL * 599999 + 7) / 4001));
        QCOMPARE(f->connection->recordsText(), QStringLiteral("4001"));
    }

    // The window refreshes the page on the engine's pingProcessed, after the record is
    // stored: the page shows the record just processed. A refresh with no records leaves
    // the texts alone.
    void refreshAfterEachPing()
    {
        showWith(5000, 500, 2500);
        // With no records, a refresh must leave the placeholder average in place.
        f->connection->refreshStatistics();
        QCOMPARE(f->connection->averageText(), QStringLiteral("-----"));
        // Each answer is checked right after it returns: the record count, the average, the newest
        // bar and the log's total must already include it.
        f->answer(120);
        QCOMPARE(f->connection->recordsText(), QStringLiteral("1"));
        QCOMPARE(f->connection->averageText(), QStringLiteral("120 ms."));
        QCOMPARE(f->connection->chart()->bars().back(), (Bar{120, Lime}));
        QCOMPARE(f->log->totalText(), QStringLiteral("1"));
        // A failed answer (-1) is recorded at the 5000 ms time-out, coloured red, and counted once
        // as exceeded.
        f->answer(-1);
        QCOMPARE(f->connection->recordsText(), QStringLiteral("2"));
        QCOMPARE(f->connection->maximumText(), QStringLiteral("5000 ms."));
        QCOMPARE(f->connection->exceededText(), QStringLiteral("1 times."));
        QCOMPARE(f->connection->chart()->bars().back(), (Bar{5000, Red}));
        QCOMPARE(f->log->totalText(), QStringLiteral("2"));
    }

    void pingNowAndLastState()
    {
        showWith(5000, 500, 2500);
        // Clicking the button emits pingNowRequested once. A later showNode resets the last state
        // shown to " - ".
        QSignalSpy ping(f->connection.get(), &ConnectionPage::pingNowRequested);
        QTest::mouseClick(f->connection->pingNowButton(), Qt::LeftButton);
        QCOMPARE(ping.count(), 1);
        f->connection->setLastState(QStringLiteral("Correct answer"));
        QCOMPARE(f->connection->lastStateText(), QStringLiteral("Correct answer"));
        f->connection->showNode();
        QCOMPARE(f->connection->lastStateText(), QStringLiteral(" - "));
    }
};

QTEST_MAIN(TestConnectionPage)
#include "tst_connectionpage.moc"
