/*
 * Turns search cards into new map nodes while keeping addresses that are already on the map from
 * being added twice. Each address label is reduced to a key by addressKey. addOne scans the live
 * nodes for the card's key, and addSeveral collects every live key once into a set and adds each
 * new key as it creates nodes. addSeveral also hides the map and the list, switches the project to
 * batch adding, and marks it modified only when something was created. Both paths create nodes
 * through create, which puts each card text on one line.
 */
#include "search/mapadder.h"

#include "map/mapwidget.h"
#include "model/address.h"
#include "model/project.h"

#include <QApplication>

namespace {

const QString Unanswered = QStringLiteral("No resuelve IP");

// A text from outside on one line, as a node keeps its labels.
QString singleLine(QString text)
{
    // Line breaks, tabs, other control characters and Unicode line and paragraph separators become
    // spaces, so the length is unchanged; "a\r\nb" becomes "a  b".
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t' || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

} // namespace

MapAdder::MapAdder(Project &project, MapWidget *map)
    : m_project(project), m_map(map)
{
}

QString MapAdder::addressKey(const QString &addressLabel)
{
    if (const std::optional<quint32> a = parseDottedAddress(addressLabel))
        return QStringLiteral("a") + QString::number(*a);
    return QStringLiteral("t") + addressLabel;
}

QSet<QString> MapAdder::liveAddressKeys() const
{
    QSet<QString> keys;
    for (int i = 0; i < m_project.icos.size(); ++i)
        if (m_project.icos.isLive(i))
            keys.insert(addressKey(m_project.node(i)->addressLabel));
    return keys;
}

int MapAdder::create(const SearchCard &card)
{
    // created at view point (30, 30), cascading past machines already there
    const int id = m_project.createNode(30, 30);
    Tico *n = m_project.node(id);
    // If the project gives no node for the new id, -1 is returned and nothing is set.
    if (!n)
        return -1;
    // A type outside 1 to 12 falls back to 1.
    n->nodeType = (card.type >= 1 && card.type <= 12) ? card.type : 1;
    n->addressLabel = singleLine(card.addressText);
    n->nameLabel = singleLine(card.name);
    n->dnsName = n->nameLabel;
    n->macAddress = singleLine(card.mac);
    n->manufacturer = singleLine(card.manufacturer);
    // Only cards whose address text contains "No resuelve IP" start as not analysed.
    n->analysisState = card.addressText.contains(Unanswered) ? StateNotAnalysed : StateAnswering;
    // Emitted after every field is set, so listeners see the complete node.
    emit m_project.nodeChanged(id);
    return id;
}

int MapAdder::addOne(const SearchCard &card)
{
    // Unanswered cards skip the duplicate check entirely.
    if (!card.addressText.contains(Unanswered)) {
        const QString key = addressKey(card.addressText);
        for (int i = 0; i < m_project.icos.size(); ++i)
            if (m_project.icos.isLive(i) && addressKey(m_project.node(i)->addressLabel) == key)
                return -1;
    }
    const int id = create(card);
    m_project.setModified(true);
    return id;
}

int MapAdder::addSeveral(const QList<SearchCard> &cards)
{
    if (cards.isEmpty())
        return 0;
    QSet<QString> keys = liveAddressKeys();
    // The visibility is recorded first, so afterwards only the widgets that were shown are shown
    // again.
    const bool mapShown = m_map && m_map->isVisible();
    const bool listShown = m_list && m_list->isVisible();
    if (m_map)
        m_map->hide();
    if (m_list)
        m_list->hide();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_project.setBatchAdding(true);
    int added = 0;
    for (const SearchCard &card : cards) {
        const QString key = addressKey(card.addressText);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        if (create(card) >= 0)
            ++added;
    }
    m_project.setBatchAdding(false);
    if (added > 0)
        m_project.setModified(true);
    // The QPointers become null if a widget was destroyed meanwhile.
    if (m_map && mapShown)
        m_map->show();
    if (m_list && listShown)
        m_list->show();
    QApplication::restoreOverrideCursor();
    return added;
}
