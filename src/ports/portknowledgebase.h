#pragma once

#include "engine/rtf.h"
#include "ports/portscanner.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The table of well-known ports: per port and protocol its service name,
// description, and the applications, trojans and worms, and games known to use
// it. One line per entry, eight fields each ended by "¿":
// port¿protocol¿name¿description¿applications¿trojans¿games¿¿
// The lines are in port order, TCP before UDP before SCTP.
class PortKnowledgeBase
{
public:
    struct Entry {
        QString port;
        QString protocol;
        QString name;
        QString description;
        QString applications;
        QString trojans;
        QString games;
    };

    // Called with (lines done, lines in all) while a table loads: twice per line.
    using Progress = std::function<void(int done, int total)>;
    // Called between the two walks of the load, and before the process list is built.
    using Step = std::function<void(const QString &text)>;

    // The table built into the program (a Qt resource).
    static QString resourcePath();
    // The one the program loaded at start-up; an empty table until then.
    static const PortKnowledgeBase &shared();
    static PortKnowledgeBase &sharedForLoading();

    // Loads a table's text (UTF-8) line by line: each line's own fields, a
    // short line never shifting the next ones. Then builds the process list.
    void load(const QByteArray &text, const Progress &progress = {}, const Step &step = {});
    bool loadFile(const QString &path, const Progress &progress = {}, const Step &step = {});

    int size() const { return int(m_entries.size()); }
    const Entry &entry(int i) const { return m_entries.at(i); }

    // What the table knows of a port number given as text, compared exactly
    // ("080" finds nothing), as coloured runs in file order. The caller decides
    // the line feeds after the port number.
    LogRuns lookupPort(const QString &portText, PortInfoCaller caller) const;

    // Every application, game and trojan name with its kind, e.g.
    // "Back Orifice  [Virus/Trojan]", sorted without regard to case, each once.
    const QStringList &processList() const { return m_processes; }
    // The ports of a process list entry: those whose applications, then
    // trojans, then games name it exactly (a whole comma-separated name), each
    // port once, in table order within each field.
    QStringList portsOfProcess(const QString &listEntry) const;

    // The texts of the process list.
    static QString selectProcessText() { return QStringLiteral("Select a process..."); }

private:
    void buildProcessList();

    QList<Entry> m_entries;
    QHash<QString, QList<int>> m_byPort;
    QStringList m_processes;
};
