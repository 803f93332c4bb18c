#pragma once

#include "search/resultspanel.h"

#include <QAbstractTableModel>
#include <QTableView>

// The results grid's rows: one per card, and a single empty row before the
// first card comes (as the grid always showed one data row).
class ResultsGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    static QStringList headers();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void clear();
    void append(const SearchCard &card);
    // The number of rows that stand for a card.
    int cardCount() const { return int(m_cards.size()); }
    // The texts of a row's cells, as shown.
    QStringList rowTexts(int row) const;

private:
    QList<SearchCard> m_cards;
};

// The grid: six columns, whole-row and multi-row selection, and the context menu
// "Add selected machines to the design area".
class ResultsGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ResultsGrid(QWidget *parent = nullptr);
    ResultsGridModel *gridModel() const { return m_model; }
    QAction *addSelectedAction() const { return m_addSelected; }
    // The cards of the selected rows, in row order; the empty row stands for none.
    QList<int> selectedCards() const;

signals:
    // A row that stands for a card was clicked.
    void cardRowClicked(int card);
    void addSelectedRequested(const QList<int> &cards);

private:
    ResultsGridModel *m_model;
    QAction *m_addSelected;
};
