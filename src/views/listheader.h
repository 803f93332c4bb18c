#pragma once

#include <QHeaderView>

class ListModel;

// The list's header: one caption per column, lined up with the row elements.
// Sortable captions are underlined in blue and show a hand cursor, the others are
// bold grey; the sort arrow stands 2 pixels right of the sorted column's caption.
// The captions' hints come from the model.
class ListHeader : public QHeaderView
{
    Q_OBJECT

public:
    ListHeader(ListModel *model, QWidget *parent = nullptr);

    // Where a caption and the arrow are drawn, in the header's viewport coordinates.
    QRect captionRect(int column) const;
    QRect arrowRect() const;
    QFont captionFont(int column) const;
    QColor captionColor(int column) const;

signals:
    // A click on a sortable caption's column.
    void sortClicked(int code);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    QSize sizeHint() const override;

private:
    QRect captionRectIn(const QRect &section, int column) const;

    ListModel *m_model;
};
