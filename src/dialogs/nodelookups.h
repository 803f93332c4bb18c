#pragma once

#include "dialogs/nodelookup.h"
#include "discovery/lookupprobes.h"
#include "discovery/namelookup.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ManufacturerList;
class Project;

// The lookups behind the properties windows' "Obtain IP" and "Resolve DNS": a
// request becomes a worker (MiHiloDNS, MiResolverDNS) that gets the node's
// index, serial, the window's generation and the texts by value and reads no
// widget. Its outcome comes back by value through a mailbox, drained on this
// object's thread, where the manufacturer is looked up in the prefix list and the
// answer goes to the machine's open window (TPropiedades::lookupFinished), which
// drops it when it belongs to another machine, window or lookup. Nothing is
// written into the machine: the page shows the answer, and Apply stores it.
//
// Nobody waits for a worker: one stuck on the resolver ends alone and its late
// outcome is dropped (the mailbox is closed when this object goes).
class NodeLookups : public QObject
{
    Q_OBJECT
public:
    NodeLookups(Project &project, const ManufacturerList *manufacturers, QObject *parent = nullptr);
    ~NodeLookups() override;

    // The probes later lookups use (the echo client, the system resolver and the
    // neighbour table by default).
    void setProbes(LookupProbes probes) { m_probes = std::move(probes); }

    // Makes this object the windows' lookup starter; its destructor takes it back
    // unless another has been registered since.
    void registerStarter();
    // Starts the worker of a request; false for a machine no longer in its slot.
    bool start(const NodeLookupRequest &request);

    // Workers started whose outcome has not been drained yet.
    int pending() const { return m_pending; }

    // The answers the windows get (the manufacturer looked up from the MAC text).
    static NodeLookupAnswer answerOf(const ObtainIpOutcome &outcome, const ManufacturerList *manufacturers);
    static NodeLookupAnswer answerOf(const ResolveDnsOutcome &outcome, const ManufacturerList *manufacturers);

signals:
    // An answer reached the machine's window (or found none to reach).
    void answered(const NodeLookupAnswer &answer);

public slots:
    void drainObtained();
    void drainResolved();

private:
    void deliver(const NodeLookupAnswer &answer);

    Project &m_project;
    QPointer<Project> m_projectAlive;
    const ManufacturerList *m_manufacturers;
    LookupProbes m_probes = LookupProbes::system();
    std::shared_ptr<ResultMailbox<ObtainIpOutcome>> m_obtained;
    std::shared_ptr<ResultMailbox<ResolveDnsOutcome>> m_resolved;
    int m_pending = 0;
};
