#include "dialogs/nodelookups.h"

#include "dialogs/propertieswindow.h"
#include "discovery/maclookup.h"
#include "model/project.h"

#include <QStringList>

namespace {

// The lookups the windows' starter runs now.
NodeLookups *g_registered = nullptr;

} // namespace

NodeLookups::NodeLookups(Project &project, const ManufacturerList *manufacturers, QObject *parent)
    : QObject(parent), m_project(project), m_projectAlive(&project), m_manufacturers(manufacturers),
      m_obtained(std::make_shared<ResultMailbox<ObtainIpOutcome>>(this, "drainObtained")),
      m_resolved(std::make_shared<ResultMailbox<ResolveDnsOutcome>>(this, "drainResolved"))
{
}

NodeLookups::~NodeLookups()
{
    // workers still running keep the mailboxes alive and find them closed
    m_obtained->close();
    m_resolved->close();
    if (g_registered == this) {
        g_registered = nullptr;
        nodeLookupStarter() = nullptr;
    }
}

void NodeLookups::registerStarter()
{
    g_registered = this;
    nodeLookupStarter() = [this](const NodeLookupRequest &request) { return start(request); };
}

bool NodeLookups::start(const NodeLookupRequest &request)
{
    const Tico *n = m_projectAlive ? m_project.node(request.node) : nullptr;
    if (!n || n->serial != request.serial || n->analysisState == StateDeleting)
        return false;
    if (request.kind == NodeLookupRequest::Kind::ObtainIp) {
        ObtainIpJob job;
        job.node = request.node;
        job.serial = request.serial;
        job.generation = request.generation;
        job.dnsText = request.text;
        job.timeoutMs = n->timeout;
        job.bufferSize = n->bufferSize;
        (new MiHiloDNS(job, m_probes, m_obtained))->start();
    } else {
        ResolveDnsJob job;
        job.node = request.node;
        job.serial = request.serial;
        job.generation = request.generation;
        // the four boxes, which hold no dot; any other count of parts is no address
        const QStringList parts = request.text.split(u'.');
        if (parts.size() == 4)
            for (int i = 0; i < 4; ++i)
                job.octetTexts[size_t(i)] = parts[i];
        else
            job.octetTexts[0] = request.text;
        (new MiResolverDNS(job, m_probes, m_resolved))->start();
    }
    ++m_pending;
    return true;
}

namespace {

QString manufacturerOf(const QString &mac, const ManufacturerList *manufacturers)
{
    return manufacturers ? manufacturers->getManufacturer(mac) : NoManufacturerText;
}

} // namespace

NodeLookupAnswer NodeLookups::answerOf(const ObtainIpOutcome &outcome, const ManufacturerList *manufacturers)
{
    NodeLookupAnswer answer;
    answer.node = outcome.job.node;
    answer.serial = outcome.job.serial;
    answer.generation = outcome.job.generation;
    answer.octets = outcome.octets;   // "---" each when nothing answered
    answer.macAddress = outcome.macAddress;
    answer.manufacturer = outcome.found ? manufacturerOf(outcome.macAddress, manufacturers) : NotAvailableText;
    return answer;
}

NodeLookupAnswer NodeLookups::answerOf(const ResolveDnsOutcome &outcome, const ManufacturerList *manufacturers)
{
    NodeLookupAnswer answer;
    answer.node = outcome.job.node;
    answer.serial = outcome.job.serial;
    answer.generation = outcome.job.generation;
    answer.dnsText = outcome.name;
    if (outcome.valid)
        answer.octets = outcome.octets;
    answer.macAddress = outcome.macAddress;
    answer.manufacturer = outcome.answered ? manufacturerOf(outcome.macAddress, manufacturers) : NotAvailableText;
    return answer;
}

void NodeLookups::deliver(const NodeLookupAnswer &answer)
{
    --m_pending;
    // the machine's open window, if it still is that machine's; the window drops an
    // answer for an earlier lookup
    const Tico *n = m_projectAlive ? m_project.node(answer.node) : nullptr;
    if (n && n->serial == answer.serial)
        if (TPropiedades *w = TPropiedades::windowOf(*n))
            w->lookupFinished(answer);
    emit answered(answer);
}

void NodeLookups::drainObtained()
{
    for (const ObtainIpOutcome &outcome : m_obtained->take())
        deliver(answerOf(outcome, m_manufacturers));
}

void NodeLookups::drainResolved()
{
    for (const ResolveDnsOutcome &outcome : m_resolved->take())
        deliver(answerOf(outcome, m_manufacturers));
}
