#pragma once

#include "views/listlayout.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

class Project;
struct Tico;

// The machines of the list: one row per live node, held as the node's index and
// serial (a slot reused by another machine is another row), in display order.
// Every text is read from the node when asked; nothing is copied.
//
// Structural changes of the project (machines created or deleted) mark the rows
// out of date, and one queued relayout per event-loop turn puts them back in node
// order; until it runs a row whose node is gone answers nothing. Links change only
// the origin column; an opened project resets the rows at once.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { NodeIndexRole = Qt::UserRole + 1 };

    explicit ListModel(Project &project, QObject *parent = nullptr);

    Project &project() const { return m_project; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The node a row shows, or nullptr when its slot is empty or holds another machine now.
    const Tico *node(int row) const;
    // The node index of a live row, or -1.
    int nodeIndex(int row) const;
    // The row a live node is shown in, or -1 (a machine made since the last relayout has none yet).
    int rowOfNode(int id) const;
    // The node indexes in display order (those of out-of-date rows included).
    QList<int> displayOrder() const;

    // What an element of a node's row shows ("-" and "0" before the first record).
    static QString elementText(const Project &project, const Tico &node, ListLayout::Element element);
    // The text of the open-ports box: the entry picked in its drop-down while the
    // node still lists it, else the first open port, else "-----".
    QString portsBoxText(const Tico &node) const;
    void setPortChoice(const Tico &node, const QString &entry);

    // SortList: orders the rows by a sort code (1 Name/DNS, 2 Lst.Val, 3 Max, 4 Min,
    // 5 Avg, 6 Error, 7 Records, 8 IP address, 9 DNS, 10 Origin, 12 MAC,
    // 13 Manufacturer) and direction (0 descending, 1 ascending). The arrow moves to
    // the column; its picture follows the direction only when two rows with a value
    // were compared. Returns whether they were.
    bool sortList(int code, int direction);
    int sortCode() const { return m_sortCode; }
    int sortDirection() const { return m_sortDirection; }
    bool arrowDescending() const { return m_arrowDescending; }

    // Rows back in node order, now; and the queued one structural changes ask for.
    void relayout();
    bool isRelayoutPending() const { return m_relayoutPending; }
    int relayoutCount() const { return m_relayoutCount; }

signals:
    // The rows were reordered, rebuilt or reset (the view moves what it holds open).
    void rowsRearranged();
    void sortChanged();

private:
    struct Row {
        int index;
        quint64 serial;
    };

    void scheduleRelayout();
    void resetRows();
    void setRows(QList<Row> rows);
    void refreshNode(int id);
    void refreshOrigins(int parent);
    void refreshColumn(int column);

    Project &m_project;
    QList<Row> m_rows;
    QList<int> m_rowOf;   // by node index
    QHash<quint64, QString> m_portChoice;   // by node serial
    bool m_relayoutPending = false;
    int m_relayoutCount = 0;
    int m_sortCode = 0;
    int m_sortDirection = 1;
    bool m_arrowDescending = false;
};
