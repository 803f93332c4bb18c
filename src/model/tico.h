#pragma once

#include "model/address.h"
#include "model/pingrecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>

// "No node": the parent of a root, and the single child entry of a node without children.
constexpr int NoNode = -3;

constexpr int NodeTypeCount = 13;
constexpr int LocalNodeType = 0;
constexpr int ConditionCount = 8;
constexpr int AlarmColumnCount = 7;      // column 0 enables the condition, 1..6 are its actions
constexpr int ConditionLimitCount = 9;
constexpr int OtherDataCount = 12;
constexpr int ReplyFieldCount = 6;

// Node panel of a medium icon, in pixels; the creation cascade keeps nodes this far inside the map.
constexpr int PanelWidth = 76;
constexpr int PanelHeight = 62;

enum AnalysisState : int {
    StateDeleting = -1,
    StateNotAnalysed = 0,
    StateAnswering = 1,
    StateNotAnswering = 2,
    StateExcluded = 3,
};

// The columns of a condition's row in alarmMatrix.
enum AlarmColumn : int {
    AlarmEnabled = 0,
    AlarmWindow = 1,
    AlarmSound = 2,
    AlarmMail = 3,
    AlarmExecute = 4,
    AlarmExcludeNode = 5,
    AlarmStopAnalysis = 6,
};

// The English type names the list view, the loading window and the log show.
QString nodeTypeName(int nodeType);
struct Tico;
// The node's summary, the hint of its parts on the map and in the list:
// "Name: ...\nDNS: ...\nIP: ...\nMAC: ...\nManufacturer: ...".
QString nodeHint(const Tico &node);
// Picture base name of a node type: "pc", "local", "Switch", ... (PC for a type outside 0..12).
QString nodeIconName(int nodeType);
// Background colour of a node's list row by analysis state, 0x00BBGGRR.
quint32 stateColor(int analysisState);
// "dd/mm/yyyy hh:mm.ss AM/PM " with its trailing blank, as the log, the records and the mails show it.
QString recordTimeStamp(const QDateTime &when);

using AlarmMatrix = std::array<std::array<int, AlarmColumnCount>, ConditionCount>;
AlarmMatrix defaultAlarmMatrix();

// One machine on the map. The record is read and written on the GUI thread only;
// pingPending is the one field a ping worker touches, hence atomic.
struct Tico {
    Tico() = default;
    Tico(const Tico &) = delete;
    Tico &operator=(const Tico &) = delete;

    // Identity and placement
    int id = 0;
    int x = 0;
    int y = 0;
    int dragOriginX = 0;
    int dragOriginY = 0;
    int dragGrabX = 0;
    int dragGrabY = 0;
    bool selected = false;
    int parent = NoNode;
    int nodeType = 1;
    int iconSize = 4;
    int analysisState = StateNotAnalysed;

    // Names and descriptive data. description holds the text as typed; the
    // project file keeps it in its shifted form (see textcodec.h).
    QString machineName;
    bool showMachineName = true;
    QString dnsName;
    QString description;
    QString macAddress = QStringLiteral("Not available.");
    QString manufacturer = QStringLiteral("No Manufacturer.");
    std::array<QString, OtherDataCount> otherData;

    // The three texts the node shows on the map; the address label is the node's IP address.
    QString nameLabel;
    QString addressLabel = NoAddressText;
    QString addressHint = QStringLiteral("Undefined or unresolved IP address");
    QString smallLabel;
    bool smallLabelVisible = false;

    // Links: a node without children holds the single entry NoNode.
    QList<int> children{NoNode};

    // Response statistics and history (never saved). records holds each stored
    // ping's time and response time (a failure stores the timeout) with their running sum.
    PingRecords records;
    int maxResponse = 0;
    int minResponse = 1000000;
    int errorCount = 0;
    int maxRecords = 2000;

    // Ping settings
    int timeout = 5000;
    int bufferSize = 8192;
    int pingPort = 0;
    int pingProtocol = 1;
    int yellowThreshold = 500;
    int orangeThreshold = 2500;

    // Alarm configuration; a matrix value below 0 is off, 0 or more is on.
    AlarmMatrix alarmMatrix = defaultAlarmMatrix();
    std::array<int, ConditionLimitCount> conditionLimits{5, 10, 10, 10, 2000, 10, 20, 20, 20};
    std::array<int, ConditionCount> soundOnce{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<QString, ConditionCount> mailList;
    std::array<QString, ConditionCount> soundFile;
    std::array<QString, ConditionCount> execFile;

    // Condition counters (never saved)
    int noAnswerCounter = 0;
    int timeoutRun = 0;
    int errorRun = 0;
    int notFoundRun = 0;
    int slowRun = 0;
    int timeoutTotal = 0;
    int notFoundTotal = 0;
    int errorTotal = 0;
    int lastResultKind = 0;

    // Last replies of the analysis ping and of the manual "Obtain IP" ping:
    // bytes, source or result code, sequence, TTL, "=" or "<1", round-trip ms.
    std::array<QString, ReplyFieldCount> pingReply;
    std::array<QString, ReplyFieldCount> manualReply;

    // Run-time flags and worker links
    std::atomic<bool> pingPending{false};
    bool propertiesOpen = false;
    QPointer<QObject> propertiesWindow;
    QPointer<QObject> dnsThread;
    QPointer<QObject> resolverThread;
    QList<QPointer<QObject>> portThreads;
    bool portScanRunning = false;
    QString portRangeFrom = QStringLiteral("0");
    QString portRangeTo = QStringLiteral("1024");

    // Port-scan display state the list row, the properties page and the map draw
    // (never saved, never marks the project modified): the open ports found, as
    // "TCP 80", in the order they were found; the checks of the scan and how many
    // ended; the scan indicator's frame (0 off, 1..3 the animation).
    QStringList openPorts;
    int portScanTotal = 0;
    int portScanFinished = 0;
    int scanFrame = 0;

    // Display state both views draw from: the LEDs and the "Last state:" text of the last ping
    bool greenLedOn = false;
    bool redLedOn = false;
    QString lastStatusText;

    // Unique for every node made in this run: a worker's result that comes back
    // to a slot now holding another node is recognised by it.
    quint64 serial = 0;

    bool hasChildren() const { return !(children.size() == 1 && children.front() == NoNode); }
    bool isLocal() const { return nodeType == LocalNodeType; }

    // Stores one ping record; the oldest go once maxRecords are held (also after maxRecords was lowered).
    void storeRecord(int responseMs, const QDateTime &when);
    void storeRecord(int responseMs, qint64 msSinceEpoch) { records.append(responseMs, msSinceEpoch, maxRecords); }
    // Drops every stored record (the running sum with them).
    void clearRecords() { records.clear(); }
    // The number of stored records (sampleCount).
    int recordCount() const { return records.size(); }
    // The truncated mean of the stored response times in whole ms, from the running
    // 64-bit sum (0 without records).
    qint64 averageResponse() const { return records.average(); }
    // One stored response time (0 is the oldest).
    int recordResponse(int i) const { return records.responseAt(i); }
    // "Do not analyze this machine.": state 3 and the eight condition counters at 0.
    void exclude();
    void clearConditionCounters();
    bool alarmOn(int condition, int column) const { return alarmMatrix[condition][column] >= 0; }
};
