#pragma once

#include <QImage>
#include <QWidget>

class PingRecords;

// The LOG page's history graph: a 360 x 80 picture of one page of a machine's
// stored records, 180 records a page, record k of the page a one-pixel bar at
// x = 1 + 2k standing on row 78, with the average as a line across. The pointer
// over it is the "raya" cursor and a one-pixel vertical line follows it.
class HistoryGraph : public QWidget
{
    Q_OBJECT
public:
    static constexpr int GraphWidth = 360;
    static constexpr int GraphHeight = 80;
    static constexpr int Baseline = 78;
    static constexpr int RecordsPerPage = 180;

    // Pages of n records: max(1, ceil(n / 180)), so 180 records make one page, not two.
    static int pageCount(int records);

    explicit HistoryGraph(QWidget *parent = nullptr);

    // Draws one page (from 1) of the records: the maximum (from 1, the largest record
    // below the time-out), the average (the records below the time-out summed, divided
    // by the number of all records; 0 without records), the average line and the bars.
    void draw(const PingRecords &records, int timeout, int yellowThreshold, int orangeThreshold, int page);
    // The reset look: the background with the average line at row 77, no bars.
    void drawReset();

    int maximum() const { return m_maximum; }
    double average() const { return m_average; }
    int averageRow() const { return m_averageRow; }
    // The picture as drawn (without the pointer's line).
    const QImage &picture() const { return m_picture; }
    // The pointer's column over the graph, -1 when it is not over it.
    int pointerX() const { return m_pointerX; }

    // The cursor loaded from "cursors/raya.cur": the program's folder's copy first,
    // then the one built into the program.
    static QCursor rayaCursor(const QString &programFolder);
    void setProgramFolder(const QString &programFolder);

    QSize sizeHint() const override { return QSize(GraphWidth, GraphHeight); }

signals:
    // The pointer is at column x (0..359) of the graph.
    void pointerMoved(int x);
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void drawBackground(int averageRow);

    QImage m_picture;
    int m_maximum = 1;
    double m_average = 0;
    int m_averageRow = Baseline;
    int m_pointerX = -1;
};
