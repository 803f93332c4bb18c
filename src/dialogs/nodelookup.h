#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>

// The two lookups of a machine's "Modify properties" page: "Obtain IP" (the
// address of the DNS box's name) and "Resolve DNS" (the name of the octet boxes'
// address). The window starts one through a starter the program registers and
// gets its answer back, on the GUI thread, through TPropiedades::lookupFinished.
// A request carries everything the lookup needs by value; its answer carries the
// node's slot, serial and the request's generation back, so that an answer for
// a closed window, a deleted machine or an earlier lookup is dropped.
struct NodeLookupRequest {
    enum class Kind { ObtainIp, ResolveDns };
    Kind kind = Kind::ObtainIp;
    int node = -1;
    quint64 serial = 0;
    quint64 generation = 0;
    // ObtainIp: the DNS box as typed. ResolveDns: the four octet boxes joined with dots.
    QString text;
};

struct NodeLookupAnswer {
    int node = -1;
    quint64 serial = 0;
    quint64 generation = 0;
    // What the page shows afterwards; a field left empty leaves its box as it is.
    std::optional<std::array<QString, 4>> octets;   // "---" each when nothing was found
    std::optional<QString> dnsText;                  // the DNS box (Resolve DNS)
    std::optional<QString> macAddress;
    std::optional<QString> manufacturer;
};

// Starts a lookup; false when it could not be started (the page then ends the
// lookup at once). Until the lookups are registered there is none: the two
// buttons stay disabled.
using NodeLookupStarter = std::function<bool(const NodeLookupRequest &)>;
NodeLookupStarter &nodeLookupStarter();
