#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class NodeList;
struct Tico;

// What each line of the tree view shows, in this order.
struct TreeLineOptions {
    bool ip = true;
    bool dns = true;
    bool name = false;
    bool mac = false;
    bool manufacturer = false;
};

// A machine's line: "(" address ") " when IP is on, then the DNS name, the name
// label, the MAC and the manufacturer, each followed by ", " when its option is
// on. Every option off gives the empty text.
QString treeLineText(const Tico &node, const TreeLineOptions &options);

// The lines of the tree view: the local machine as the one top line ("LOCAL "
// and its line text), every machine reachable from it through the children
// lists below the machine it comes from, depth first. Read-only; the lines are
// texts and node indexes, never pointers, so a machine deleted before the next
// rebuild leaves only an old text behind.
class NetworkTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int NodeRole = Qt::UserRole;   // the machine's index in icos
    static constexpr int IconSize = 24;

    explicit NetworkTreeModel(QObject *parent = nullptr);

    // What a machine's line says (the root's text is given apart).
    using LineText = std::function<QString(const Tico &)>;

    // Rebuilds every line from the node records (a model reset).
    void rebuild(const NodeList &icos, int localNodeIndex, const TreeLineOptions &options);
    // The same from any machine: `root` as the top line with `rootText`, the
    // machines below it with `lineText`.
    void rebuild(const NodeList &icos, int root, const QString &rootText, const LineText &lineText);
    // The number of lines, the root included; line 0 is the root, the others follow in walk order.
    int lineCount() const { return int(m_lines.size()); }
    const QString &lineText(int line) const { return m_lines[size_t(line)].text; }
    int lineDepth(int line) const { return m_lines[size_t(line)].depth; }
    int lineNode(int line) const { return m_lines[size_t(line)].node; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Line {
        int node;
        int nodeType;
        int parentLine;    // -1 for the root
        int depth;
        int row;           // position under the parent line
        int firstChild;    // first of this line's entries in m_children
        int childCount;
        QString text;
    };

    int lineOf(const QModelIndex &index) const { return index.isValid() ? int(index.internalId()) : -1; }
    const QIcon &typeIcon(int nodeType) const;

    std::vector<Line> m_lines;        // in walk order: the root first
    std::vector<int> m_children;      // each line's child lines, one run per line
    mutable std::array<QIcon, 13> m_icons;
};
