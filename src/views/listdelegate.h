#pragma once

#include "views/listlayout.h"

#include <QStyledItemDelegate>

class ListView;
class Project;
struct Tico;

// Paints a list row from its node, cell by cell (each cell paints the part of the
// row under its column), and shows each element's own hint.
class ListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ListDelegate(ListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The hint of an element of a node's row; the node summary for the row's own parts.
    static QString toolTip(const Project &project, const Tico &node, ListLayout::Element element);

private:
    void paintElement(QPainter *p, const Tico &n, ListLayout::Element e, const QStyleOptionViewItem &option) const;

    ListView *m_view;
};
