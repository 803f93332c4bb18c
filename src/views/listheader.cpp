/*
 * Draws the list header so its captions line up with the row elements laid out by ListLayout, and
 * turns clicks on sortable columns into sort codes. The base QHeaderView paints only plain section
 * strips through paintSection. paintEvent then draws each caption and the sort arrow across the
 * whole viewport, at the places given by captionRect and arrowRect. The model's sortChanged
 * repaints the header, so the arrow follows the current sort.
 */
#include "views/listheader.h"

#include "views/listlayout.h"
#include "views/listmodel.h"
#include "views/listpictures.h"

#include <QMouseEvent>
#include <QPainter>

using namespace ListLayout;

ListHeader::ListHeader(ListModel *model, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_model(model)
{
    // Clicks feed sectionClicked. Sections cannot be moved because the columns follow the layout's
    // fixed order, and mouse tracking lets mouseMoveEvent see moves with no button pressed.
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setMinimumSectionSize(1);
    setMouseTracking(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionClicked, this, [this](int column) {
        // Sort code 0 means the column cannot be sorted, so such clicks emit nothing.
        if (const int code = sortCode(column))
            emit sortClicked(code);
    });
    connect(model, &ListModel::sortChanged, viewport(), qOverload<>(&QWidget::update));
}

QSize ListHeader::sizeHint() const
{
    return QSize(rowWidth(), HeaderHeight);
}

QFont ListHeader::captionFont(int column) const
{
    QFont f = font();
    if (sortCode(column))
        f.setUnderline(true);
    else
        f.setBold(true);
    return f;
}

QColor ListHeader::captionColor(int column) const
{
    return sortCode(column) ? QColor(0x00, 0x00, 0xFF) : QColor(0x80, 0x80, 0x80);
}

QRect ListHeader::captionRectIn(const QRect &section, int column) const
{
    const QFontMetrics fm(captionFont(column));
    const int width = fm.horizontalAdvance(caption(column));
    int left = section.left() + captionOffset(column);
    if (column >= LastColumn && column <= RecordsColumn) {
        // centred over the value's label
        static const Element labels[] = {LastLabel, MaxLabel, MinLabel, AvgLabel, ErrorsLabel, RecordsLabel};
        const QRect label = elementRect(labels[column - LastColumn]);
        // Example for the Max column: the Max label spans x 635 to 664 with centre 649, and the
        // column starts at 625. A caption 20 pixels wide then starts at the section's left plus
        // 649 + 1 - 625 - 10 = 15.
        left = section.left() + label.center().x() + 1 - columnLeft(column) - width / 2;
    }
    return QRect(left, section.top(), width, section.height());
}

QRect ListHeader::captionRect(int column) const
{
    // sectionViewportPosition includes the horizontal scroll, so the captions move with the rows.
    const QRect section(sectionViewportPosition(column), 0, sectionSize(column), height());
    return captionRectIn(section, column);
}

QRect ListHeader::arrowRect() const
{
    const int column = columnOfSortCode(m_model->sortCode());
    if (column < 0)
        return QRect();
    const QRect text = captionRect(column);
    // right() is inclusive, so +1 reaches the caption's end and +2 is the gap; the 9 by 6 arrow is
    // centred on the caption's height.
    return QRect(text.right() + 1 + 2, text.center().y() - 2, 9, 6);
}

void ListHeader::paintSection(QPainter *p, const QRect &rect, int) const
{
    // the strip only: the captions may reach over a neighbour's edge and are drawn after
    p->fillRect(rect, palette().window());
    p->setPen(palette().color(QPalette::Mid));
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
}

void ListHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    QPainter p(viewport());
    for (int column = 0; column < count(); ++column) {
        const QRect text = captionRect(column);
        if (text.right() < 0 || text.left() > viewport()->width())
            continue;
        p.setFont(captionFont(column));
        p.setPen(captionColor(column));
        // The text rectangle gets 8 pixels of slack beyond the measured width.
        p.drawText(text.adjusted(0, 0, 8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption(column));
    }
    const QRect arrow = arrowRect();
    if (arrow.isValid())
        p.drawPixmap(arrow.topLeft(), ListPictures::sortArrow(m_model->arrowDescending()));
}

void ListHeader::mouseMoveEvent(QMouseEvent *event)
{
    // The hand cursor appears only over sortable columns; the base call keeps QHeaderView's own
    // mouse handling.
    const int column = logicalIndexAt(event->position().toPoint());
    if (column >= 0 && sortCode(column))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QHeaderView::mouseMoveEvent(event);
}
