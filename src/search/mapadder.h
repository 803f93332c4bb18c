#pragma once

#include "search/resultspanel.h"

#include <QPointer>
#include <QSet>

class MapWidget;
class Project;
class QWidget;

// Puts result cards on the map as new machines. One card ("Add") is skipped
// when a live machine has the same address label, except a card that says "No
// resuelve IP" (those are always added). Several cards (selected rows, all)
// are added in one batch: the map and the list hidden under the busy cursor,
// each card whose address label no live machine has (nor one added earlier in
// the batch), then one modified mark. The overview and the list follow the new
// machines once, on the next turn of the event loop (each schedules one rebuild).
//
// Address labels compare as the map compares them: padded addresses by value
// (010.000.000.009 is 10.0.0.9), other texts as text.
class MapAdder
{
public:
    MapAdder(Project &project, MapWidget *map);

    // The list area, hidden with the map while several machines are added.
    void setListArea(QWidget *list) { m_list = list; }

    // Returns the new node's index, or -1 when nothing was created.
    int addOne(const SearchCard &card);
    // Returns how many machines were created.
    int addSeveral(const QList<SearchCard> &cards);

    // The key an address label compares by.
    static QString addressKey(const QString &addressLabel);

private:
    int create(const SearchCard &card);
    QSet<QString> liveAddressKeys() const;

    Project &m_project;
    QPointer<MapWidget> m_map;
    QPointer<QWidget> m_list;
};
