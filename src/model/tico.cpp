/*
 * Gives the per-type lookups and presentation helpers for map nodes, plus the few Tico methods
 * that are not inline. The NodeTypes table is indexed by node type and supplies both the display
 * name and the icon base name.
 */
#include "model/tico.h"

#include <QLocale>

namespace {

struct NodeTypeInfo {
    const char *name;
    const char *icon;
};

constexpr NodeTypeInfo NodeTypes[NodeTypeCount] = {
    {"Local", "local"},          {"PC", "pc"},           {"Portable PC", "portatil"},
    {"Server", "servidor"},      {"Storage SVR", "hd"},  {"CD/DVDs Rack", "torrecd"},
    {"Printer", "impresora"},    {"Router", "router"},   {"Switch", "Switch"},
    {"HUB", "hub"},              {"O.F. conversor", "conversor"},
    {"Modem", "modem"},          {"Camera", "camara"},
};

} // namespace

QString nodeTypeName(int nodeType)
{
    // An out-of-range type gives an empty name, while nodeIconName falls back to type 1 instead.
    if (nodeType < 0 || nodeType >= NodeTypeCount)
        return QString();
    return QString::fromLatin1(NodeTypes[nodeType].name);
}

QString nodeHint(const Tico &node)
{
    return QStringLiteral("Name: ") + node.nameLabel + QStringLiteral("\nDNS: ") + node.dnsName
        + QStringLiteral("\nIP: ") + node.addressLabel + QStringLiteral("\nMAC: ") + node.macAddress
        + QStringLiteral("\nManufacturer: ") + node.manufacturer;
}

QString nodeIconName(int nodeType)
{
    if (nodeType < 0 || nodeType >= NodeTypeCount)
        nodeType = 1;
    return QString::fromLatin1(NodeTypes[nodeType].icon);
}

quint32 stateColor(int analysisState)
{
    switch (analysisState) {
    case StateAnswering:
        return 0x00D3FEED;
    case StateNotAnswering:
        return 0x00D7E3FF;
    default:
        return 0x00EEEEEE;
    }
}

// The C locale makes the AM/PM marker and digits the same whatever the user's locale is.
QString recordTimeStamp(const QDateTime &when)
{
    // In Qt's pattern language mm is minutes and MM months; AP makes hh a 12-hour clock.
    return QLocale::c().toString(when, QStringLiteral("dd/MM/yyyy hh:mm.ss AP "));
}

AlarmMatrix defaultAlarmMatrix()
{
    // Every cell starts at -1 (off). Only condition 0 is then turned on, with its window and
    // exclude-node actions.
    AlarmMatrix m;
    for (auto &row : m)
        row.fill(-1);
    m[0][AlarmEnabled] = 1;
    m[0][AlarmWindow] = 1;
    m[0][AlarmExcludeNode] = 1;
    return m;
}

void Tico::storeRecord(int responseMs, const QDateTime &when)
{
    storeRecord(responseMs, when.toMSecsSinceEpoch());
}

void Tico::clearConditionCounters()
{
    // lastResultKind is not one of the counters and keeps its value.
    noAnswerCounter = timeoutRun = errorRun = notFoundRun = slowRun = 0;
    timeoutTotal = notFoundTotal = errorTotal = 0;
}

void Tico::exclude()
{
    analysisState = StateExcluded;
    clearConditionCounters();
}
