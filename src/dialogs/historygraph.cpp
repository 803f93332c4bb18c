/*
 * Draws one page of ping records into a fixed 360 x 80 image held by the widget, and paintEvent
 * copies that image and then lays the pointer line over it. draw computes the maximum and the
 * average over all records, redraws the background with the average line, then sets bar pixels for
 * the records of the chosen page. drawReset puts back the empty look. Mouse moves and leaving only
 * change the pointer column and repaint its one-pixel strips, so the stored image is never redrawn
 * for the pointer.
 */
#include "dialogs/historygraph.h"

#include "map/mapcolors.h"
#include "model/pingrecords.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>

namespace {

const QColor Background = mapColor(0x00352722);
const QColor AverageLine = mapColor(0x00FFDC9B);
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Orange = mapColor(0x00059AFE);
const QColor Red(0xFF, 0x00, 0x00);
const QColor PointerLine(0xC8, 0xC8, 0xC8);
const QColor GridLine = mapColor(0x00352722).lighter(135);

constexpr int ResetAverageRow = 77;

} // namespace

int HistoryGraph::pageCount(int records)
{
    // Ceiling division with a floor of one page: 0 records give max(1, 179 / 180) = 1, and 181
    // records give (181 + 179) / 180 = 2.
    return qMax(1, (records + RecordsPerPage - 1) / RecordsPerPage);
}

HistoryGraph::HistoryGraph(QWidget *parent)
    : QWidget(parent), m_picture(GraphWidth, GraphHeight, QImage::Format_RGB32)
{
    setFixedSize(GraphWidth, GraphHeight);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With an empty folder only the environment, application-data and built-in places are tried,
    // until setProgramFolder supplies a folder.
    setCursor(rayaCursor(QString()));
    drawBackground(Baseline);
}

void HistoryGraph::setProgramFolder(const QString &programFolder)
{
    setCursor(rayaCursor(programFolder));
}

QCursor HistoryGraph::rayaCursor(const QString &programFolder)
{
    const QString name = QStringLiteral("cursors/raya.cur");
    QStringList places;
    if (!programFolder.isEmpty())
        places << QDir(programFolder).filePath(name);
    // A folder named by the CENTINEX_HOME environment variable comes second. The application-data
    // candidate comes third; locate returns an empty string when nothing is found, and the loop
    // skips empty entries.
    const QByteArray home = qgetenv("CENTINEX_HOME");
    if (!home.isEmpty())
        places << QDir(QString::fromLocal8Bit(home)).filePath(name);
    places << QStandardPaths::locate(QStandardPaths::AppDataLocation, name);
    places << QStringLiteral(":/") + name;
    QPixmap picture;
    for (const QString &path : places) {
        // The first path that exists and loads as a "cur" picture wins. A file that exists but
        // fails to load passes on to the next candidate.
        if (!path.isEmpty() && QFile::exists(path) && picture.load(path, "cur"))
            break;
    }
    if (picture.isNull())
        return QCursor(Qt::SplitHCursor);
    // the line's column and the middle row are the hot spot
    return QCursor(picture, picture.width() / 2 - 1, picture.height() / 2 - 1);
}

void HistoryGraph::drawBackground(int averageRow)
{
    // Filling the whole image also wipes the previous page's bars, so each draw starts from an
    // empty background.
    m_picture.fill(Background);
    // 78 / 4 truncates to 19, so the horizontal grid rows are 59, 40, 21 and 2.
    QPainter p(&m_picture);
    // a faint grid: a line every quarter of the height and every 30 records
    for (int row = Baseline - 78 / 4; row > 1; row -= 78 / 4)
        p.fillRect(0, row, GraphWidth, 1, GridLine);
    // Vertical grid lines fall at x = 60, 120, 180, 240 and 300; x = 360 is outside the image.
    for (int x = 60; x < GraphWidth; x += 60)
        p.fillRect(x, 1, 1, Baseline, GridLine);
    // A row outside the image draws no average line.
    if (averageRow >= 0 && averageRow < GraphHeight)
        p.fillRect(0, averageRow, GraphWidth, 1, AverageLine);
}

void HistoryGraph::draw(const PingRecords &records, int timeout, int yellowThreshold, int orangeThreshold, int page)
{
    const int n = records.size();
    // Starting at 1 keeps the divisions for the average row and the bar heights off zero when
    // there are no records or every record is a time-out.
    int maximum = 1;
    qint64 sum = 0;
    for (int i = 0; i < n; ++i) {
        const int v = records.responseAt(i);
        // Time-outs add to neither the sum nor the maximum but still count in n, so they pull the
        // average down. For example, 100, 200 and one time-out give 300 / 3 = 100.
        if (v < timeout) {
            sum += v;
            if (v > maximum)
                maximum = v;
        }
    }
    m_maximum = maximum;
    m_average = n ? double(sum) / n : 0.0;
    // 78 - average * 78 / maximum, truncated toward zero
    m_averageRow = int(Baseline - m_average * Baseline / maximum);
    drawBackground(m_averageRow);

    // A page below 1 is treated as page 1. A page beyond the records makes last smaller than
    // first, so only the background shows.
    const int first = (qMax(1, page) - 1) * RecordsPerPage;
    const int last = qMin(n, first + RecordsPerPage);
    for (int i = first; i < last; ++i) {
        const int v = records.responseAt(i);
        // Record k sits at x = 1 + 2k, so record 179 lands on x = 359, the last column, and even
        // columns stay background.
        const int x = 1 + 2 * (i - first);
        // a bar from row 78 up to (not including) row 78 - h, as a line drawn from 78 to 78 - h
        if (v >= timeout) {
            for (int y = 2; y <= Baseline; ++y)
                m_picture.setPixel(x, y, Red.rgb());
            continue;
        }
        // The thresholds are inclusive: a value equal to yellowThreshold is lime, and one equal to
        // orangeThreshold is yellow.
        const QRgb c = (v <= yellowThreshold ? Lime : v <= orangeThreshold ? Yellow : Orange).rgb();
        // Heights are scaled so the maximum reaches the baseline, with at least one pixel; the
        // 64-bit product keeps v * 78 from overflowing. Example: v 50 with a maximum of 200 gives
        // h 19, so the bar fills rows 60..78.
        const int h = qMax(1, int(qint64(v) * Baseline / maximum));
        for (int y = Baseline - qMin(h, Baseline) + 1; y <= Baseline; ++y)
            m_picture.setPixel(x, y, c);
    }
    update();
}

void HistoryGraph::drawReset()
{
    m_maximum = 1;
    m_average = 0;
    m_averageRow = ResetAverageRow;
    // Row 77 puts the average line just above the baseline. maximum() and average() read back as 1
    // and 0.
    drawBackground(ResetAverageRow);
    update();
}

void HistoryGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    if (m_pointerX >= 0)
        p.fillRect(m_pointerX, 0, 1, GraphHeight, PointerLine);
}

void HistoryGraph::mouseMoveEvent(QMouseEvent *event)
{
    // Only the old and the new one-pixel columns are repainted. pointerMoved is emitted even when
    // the column has not changed.
    const int x = qBound(0, event->position().toPoint().x(), GraphWidth - 1);
    if (x != m_pointerX) {
        const int before = m_pointerX;
        m_pointerX = x;
        if (before >= 0)
            update(before, 0, 1, GraphHeight);
        update(x, 0, 1, GraphHeight);
    }
    emit pointerMoved(x);
}

void HistoryGraph::leaveEvent(QEvent *)
{
    // The old line's strip is repainted after m_pointerX becomes -1, so paintEvent no longer draws
    // the line there. pointerLeft is emitted either way.
    if (m_pointerX >= 0) {
        update(m_pointerX, 0, 1, GraphHeight);
        m_pointerX = -1;
    }
    emit pointerLeft();
}
