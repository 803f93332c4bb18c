/*
 * Presents the search cards as rows of a read-only six-column table. While it has no cards, the
 * model reports one placeholder row. The first append fills that row in place, and later appends
 * insert new rows. The view maps clicks and selections back to card indexes, leaving out the
 * placeholder, and the context-menu action emits the selected indexes for adding to the map.
 */
#include "search/resultsgrid.h"

#include <QAction>
#include <QHeaderView>

QStringList ResultsGridModel::headers()
{
    return {QStringLiteral("IP Address"), QStringLiteral("Response (ms)"), QStringLiteral("DNS"),
            QStringLiteral("Manufacturer"), QStringLiteral("MAC Address"), QStringLiteral("Opened ports")};
}

int ResultsGridModel::rowCount(const QModelIndex &parent) const
{
    // At least one row: zero cards still give rowCount 1.
    return parent.isValid() ? 0 : qMax(1, int(m_cards.size()));
}

int ResultsGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QStringList ResultsGridModel::rowTexts(int row) const
{
    // The placeholder row, or any row without a card, gives six empty texts.
    if (row < 0 || row >= m_cards.size())
        return QStringList(6, QString());
    const SearchCard &c = m_cards.at(row);
    // The column order matches headers(). An empty MAC shows "Not available.".
    return {c.addressText, c.responseTime, c.name, c.manufacturer,
            c.mac.isEmpty() ? QStringLiteral("Not available.") : c.mac, c.ports};
}

QVariant ResultsGridModel::data(const QModelIndex &index, int role) const
{
    // Only the display role has data; all other roles return an invalid QVariant.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return rowTexts(index.row()).value(index.column());
}

QVariant ResultsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ResultsGridModel::clear()
{
    // A reset is used because the row count drops to the single placeholder, not to zero.
    beginResetModel();
    m_cards.clear();
    endResetModel();
}

void ResultsGridModel::append(const SearchCard &card)
{
    // rowCount is 1 both before and after the first card, so the existing row is updated instead
    // of announcing an insert.
    if (m_cards.isEmpty()) {
        // the empty first row takes the first card
        m_cards.append(card);
        emit dataChanged(index(0, 0), index(0, 5));
        return;
    }
    // From the second card on, the new row is the old size; with 3 cards, row 3 is inserted and
    // rowCount goes from 3 to 4.
    const int row = int(m_cards.size());
    beginInsertRows(QModelIndex(), row, row);
    m_cards.append(card);
    endInsertRows();
}

ResultsGrid::ResultsGrid(QWidget *parent)
    : QTableView(parent), m_model(new ResultsGridModel(this))
{
    setObjectName(QStringLiteral("StringGrid1"));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    // Rows are the font height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // the initial widths, widened where this font needs more for an address
    const int address = fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 12;
    const int mac = fontMetrics().horizontalAdvance(QStringLiteral("DD:DD:DD:DD:DD:DD")) + 12;
    // The address and MAC columns keep 105 and 99 pixels unless the padded sample text plus 12
    // pixels needs more in this font.
    const int widths[] = {qMax(105, address), 97, 160, 135, qMax(99, mac), 1264};
    for (int i = 0; i < 6; ++i)
        setColumnWidth(i, widths[i]);
    setWordWrap(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_addSelected = new QAction(QStringLiteral("Add selected machines to the design area"), this);
    m_addSelected->setObjectName(QStringLiteral("Aadirmaquinasseleccionadas1"));
    addAction(m_addSelected);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Emits the sorted card indexes of the selection, which may be empty.
    connect(m_addSelected, &QAction::triggered, this, [this] { emit addSelectedRequested(selectedCards()); });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // the empty row stands for no card
        if (index.isValid() && index.row() < m_model->cardCount())
            emit cardRowClicked(index.row());
    });
}

QList<int> ResultsGrid::selectedCards() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        if (i.row() < m_model->cardCount())
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}
