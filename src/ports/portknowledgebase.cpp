#include "ports/portknowledgebase.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr BgrColor LabelColor = 0x006A5B57;
constexpr BgrColor Black = 0x00000000;
constexpr BgrColor Green = 0x00008000;
constexpr BgrColor Blue = 0x00FF0000;
constexpr BgrColor Maroon = 0x00000080;

const QChar FieldEnd(0x00BF);   // "¿"

PortKnowledgeBase &sharedTable()
{
    static PortKnowledgeBase table;
    return table;
}

QStringList names(const QString &field)
{
    QStringList out;
    for (const QString &piece : field.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

} // namespace

QString PortKnowledgeBase::resourcePath()
{
    return QStringLiteral(":/ports/ports.tbl");
}

const PortKnowledgeBase &PortKnowledgeBase::shared()
{
    return sharedTable();
}

PortKnowledgeBase &PortKnowledgeBase::sharedForLoading()
{
    return sharedTable();
}

bool PortKnowledgeBase::loadFile(const QString &path, const Progress &progress, const Step &step)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        load({}, progress, step);
        return false;
    }
    load(f.readAll(), progress, step);
    return true;
}

void PortKnowledgeBase::load(const QByteArray &text, const Progress &progress, const Step &step)
{
    m_entries.clear();
    m_byPort.clear();
    m_processes.clear();

    // First walk: the lines.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const int total = int(lines.size()) * 2;
    QStringList texts;
    texts.reserve(lines.size());
    int done = 0;
    for (const QByteArray &line : std::as_const(lines)) {
        QString t = QString::fromUtf8(line);
        if (t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        texts << t;
        if (progress)
            progress(++done, total);
    }
    if (step)
        step(QStringLiteral("Analyzing connections..."));

    // Second walk: each line's fields, into one record per line, so a short line
    // shifts nothing after it. Text after the last "¿" is ignored.
    m_entries.reserve(texts.size());
    for (const QString &t : std::as_const(texts)) {
        QString fields[7];
        int field = 0;
        QString collected;
        for (const QChar c : t) {
            if (c != FieldEnd) {
                collected += c;
                continue;
            }
            if (field < 7)
                fields[field] = collected;
            ++field;
            collected.clear();
        }
        Entry e{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
        m_byPort[e.port].append(int(m_entries.size()));
        m_entries.append(std::move(e));
        if (progress)
            progress(++done, total);
    }
    if (step)
        step(QStringLiteral("Checking the net..."));
    buildProcessList();
}

void PortKnowledgeBase::buildProcessList()
{
    QStringList list;
    const struct {
        QString Entry::*field;
        const char *tag;
    } kinds[] = {
        {&Entry::applications, "[application]"},
        {&Entry::games, "[game]"},
        {&Entry::trojans, "[Virus/Trojan]"},
    };
    for (const auto &kind : kinds)
        for (const Entry &e : std::as_const(m_entries))
            for (const QString &name : names(e.*kind.field))
                list << name + QStringLiteral("  ") + QLatin1String(kind.tag);
    // Case-insensitive, as the list control sorts; texts equal but for case in
    // a fixed order, so that exact duplicates are neighbours and go.
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
    m_processes = list;
}

LogRuns PortKnowledgeBase::lookupPort(const QString &portText, PortInfoCaller caller) const
{
    LogRuns runs;
    auto label = [&runs](const QString &text) { runs.append({text, LabelColor, false}); };
    auto value = [&runs](const QString &text, BgrColor color, bool bold) {
        runs.append({text + QLatin1Char('\n'), color, bold});
    };
    const QList<int> matches = m_byPort.value(portText);
    bool portShown = false;   // once per lookup: a repeat reads the same
    for (int i : matches) {
        const Entry &e = m_entries.at(i);
        if (!portShown) {
            label(QStringLiteral("Port number:  "));
            runs.append({e.port + (caller == PortInfoCaller::FoundList ? QStringLiteral("\n\n") : QStringLiteral("\n")),
                         Black, true});
            portShown = true;
        }
        if (!e.protocol.isEmpty()) {
            label(QStringLiteral("Protocol:  "));
            value(e.protocol, Green, true);
        }
        if (!e.name.isEmpty()) {
            label(QStringLiteral("Port name: "));
            value(e.name, Blue, false);
        }
        if (!e.description.isEmpty()) {
            label(QStringLiteral("Port description: "));
            value(e.description, Blue, false);
        }
        if (!e.applications.isEmpty()) {
            label(QStringLiteral("Applications that could use this port: "));
            value(e.applications, Blue, false);
        }
        if (!e.trojans.isEmpty()) {
            label(QStringLiteral("Trojans and worms that could use this port: "));
            value(e.trojans, Blue, false);
        }
        if (!e.games.isEmpty()) {
            label(QStringLiteral("Games that could use this port: "));
            value(e.games, Blue, false);
        }
        label(QStringLiteral("\n"));
    }
    if (matches.isEmpty())
        runs.append({QStringLiteral("No information found about this port."), Maroon, true});
    return runs;
}

QStringList PortKnowledgeBase::portsOfProcess(const QString &listEntry) const
{
    const QString entry = listEntry.trimmed();
    if (entry.isEmpty() || entry == selectProcessText())
        return {};
    const int tag = entry.indexOf(QStringLiteral(" ["));
    const QString name = (tag < 0 ? entry : entry.left(tag)).trimmed();
    if (name.isEmpty())
        return {};
    QStringList ports;
    for (QString Entry::*field : {&Entry::applications, &Entry::trojans, &Entry::games})
        for (const Entry &e : std::as_const(m_entries))
            if (!ports.contains(e.port) && names(e.*field).contains(name))
                ports << e.port;
    return ports;
}
