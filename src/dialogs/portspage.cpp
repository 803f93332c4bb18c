#include "dialogs/portspage.h"

#include "dialogs/prompts.h"
#include "map/mapcolors.h"
#include "map/mappictures.h"
#include "model/project.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int IndicatorSize = 26;

void fitFiveDigits(QLineEdit *box)
{
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("999999")) + 12);
}

// The page's boxes that take only the digits (and backspace): a validator, so
// that a paste obeys the same rule as the keys.
QLineEdit *digitsBox(const QString &name, int maxLength, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    fitFiveDigits(box);
    return box;
}

QPixmap indicatorPicture(int frame)
{
    static const char *names[] = {"scanOFF", "scan1", "scan2", "scan3"};
    return MapPictures::render(QString::fromLatin1(names[qBound(0, frame, 3)]), IndicatorSize, IndicatorSize);
}

// Coloured runs into a rich-text box, replacing what it held; "\r\n", "\n" and a
// lone "\r" are line breaks.
void showRuns(QTextEdit *box, const LogRuns &runs)
{
    box->clear();
    QTextCursor cursor(box->document());
    for (const LogRun &run : runs) {
        QTextCharFormat format;
        format.setForeground(mapColor(run.color));
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        QString text = run.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        cursor.insertText(text, format);
    }
    // the caret at the start of the first line, nothing selected, the beginning in view
    cursor.movePosition(QTextCursor::Start);
    box->setTextCursor(cursor);
    box->verticalScrollBar()->setValue(0);
    box->horizontalScrollBar()->setValue(0);
}

} // namespace

QString PortsPage::udpTimeoutHelpText()
{
    return QStringLiteral(
        "Insert a value (miliseconds) that will be the maximum time of answer delay.\n"
        "If after this time there is no answer,  it will be considered that the UDP port is open.\n"
        "This is so because UDP is not a connection-oriented protocol.\n\n"
        "In the UDP ports analysis, the answers could be incorrect.\n"
        "That is why an UDP port only sends one signal of \"closed\" or \"nonavailable \"and only if this port "
        "is programmed for this purpose.\n"
        "The only way to obtain an answer close to the reality is giving to it a maximum answer time "
        "\"closed\" (Unreachable), if the answer time has elapsed and we do not obtain an answer, the port is "
        "considered not available");
}

PortsPage::PortsPage(Project &project, int node, QWidget *parent)
    : QWidget(parent), m_project(project), m_node(node)
{
    if (const Tico *n = m_project.node(m_node))
        m_serial = n->serial;

    // "Ports interval to scan"
    auto *interval = new QGroupBox(QStringLiteral("Ports interval to scan"), this);
    m_from = digitsBox(QStringLiteral("fromPort"), 5, interval);
    m_to = digitsBox(QStringLiteral("toPort"), 5, interval);
    auto *intervalLayout = new QGridLayout(interval);
    intervalLayout->addWidget(new QLabel(QStringLiteral("From port num:"), interval), 0, 0);
    intervalLayout->addWidget(m_from, 0, 1);
    intervalLayout->addWidget(new QLabel(QStringLiteral("To port num:"), interval), 1, 0);
    intervalLayout->addWidget(m_to, 1, 1);

    // "Type of ports to analyze"
    auto *kinds = new QGroupBox(QStringLiteral("Type of ports to analyze"), this);
    m_tcp = new QCheckBox(QStringLiteral("Analyze TCP ports"), kinds);
    m_tcp->setObjectName(QStringLiteral("analyzeTcp"));
    m_tcp->setChecked(true);
    m_udp = new QCheckBox(QStringLiteral("Analyze UDP ports"), kinds);
    m_udp->setObjectName(QStringLiteral("analyzeUdp"));
    m_udpLabel = new QLabel(QStringLiteral("UDPTimeOut"), kinds);
    m_udpLabel->setObjectName(QStringLiteral("udpTimeoutLabel"));
    m_udpTimeout = new QLineEdit(QStringLiteral("5000"), kinds);   // no key filter
    m_udpTimeout->setObjectName(QStringLiteral("udpTimeout"));
    m_udpTimeout->setMaxLength(5);
    fitFiveDigits(m_udpTimeout);
    m_help = new QPushButton(QStringLiteral("?"), kinds);
    m_help->setObjectName(QStringLiteral("udpTimeoutHelp"));
    m_help->setFixedWidth(m_help->fontMetrics().horizontalAdvance(QStringLiteral("??")) + 12);
    auto *timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(m_udpLabel);
    timeoutRow->addWidget(m_udpTimeout);
    timeoutRow->addWidget(m_help);
    auto *kindsLayout = new QVBoxLayout(kinds);
    kindsLayout->addWidget(m_tcp);
    kindsLayout->addWidget(m_udp);
    kindsLayout->addLayout(timeoutRow);
    UdpClick(false);

    // "Scan", "Stop" and the scan indicator
    m_scan = new QPushButton(QStringLiteral("Scan"), this);
    m_scan->setObjectName(QStringLiteral("scan"));
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setEnabled(false);
    m_indicator = new QLabel(this);
    m_indicator->setObjectName(QStringLiteral("scanIndicator"));
    m_indicator->setFixedSize(IndicatorSize, IndicatorSize);
    m_indicator->setPixmap(indicatorPicture(0));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_scan);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_indicator, 0, Qt::AlignHCenter);
    buttons->addStretch();

    // "Ports analysis progress"
    auto *progress = new QGroupBox(QStringLiteral("Ports analysis progress"), this);
    m_started = new QLabel(QStringLiteral("0"), progress);
    m_started->setObjectName(QStringLiteral("startedCount"));
    m_finished = new QLabel(QStringLiteral("0"), progress);
    m_finished->setObjectName(QStringLiteral("finishedCount"));
    m_startedBar = new QProgressBar(progress);
    m_startedBar->setObjectName(QStringLiteral("startedBar"));
    m_finishedBar = new QProgressBar(progress);
    m_finishedBar->setObjectName(QStringLiteral("finishedBar"));
    for (QProgressBar *bar : {m_startedBar, m_finishedBar}) {
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(12);
    }
    for (QLabel *count : {m_started, m_finished})
        count->setMinimumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    auto *progressLayout = new QGridLayout(progress);
    progressLayout->addWidget(new QLabel(QStringLiteral("Started:"), progress), 0, 0);
    progressLayout->addWidget(m_started, 0, 1);
    progressLayout->addWidget(m_startedBar, 0, 2);
    progressLayout->addWidget(new QLabel(QStringLiteral("Finished:"), progress), 1, 0);
    progressLayout->addWidget(m_finished, 1, 1);
    progressLayout->addWidget(m_finishedBar, 1, 2);
    progressLayout->setColumnStretch(2, 1);

    // "Ports found"
    auto *found = new QGroupBox(QStringLiteral("Ports found"), this);
    auto *foundHint = new QLabel(QStringLiteral("Click on any found port to view information in the chart below."),
                                 found);
    foundHint->setWordWrap(true);
    m_found = new QListWidget(found);
    m_found->setObjectName(QStringLiteral("foundPorts"));
    m_found->setUniformItemSizes(true);
    auto *foundLayout = new QVBoxLayout(found);
    foundLayout->addWidget(foundHint);
    foundLayout->addWidget(m_found, 1);

    // "Port information:"
    auto *information = new QGroupBox(QStringLiteral("Port information:"), this);
    m_port = digitsBox(QStringLiteral("infoPort"), 0, information);
    m_port->setText(QStringLiteral("80"));
    m_info = new QPushButton(QStringLiteral("Info"), information);
    m_info->setObjectName(QStringLiteral("info"));
    m_information = new QTextEdit(information);
    m_information->setObjectName(QStringLiteral("portInformation"));
    m_information->setReadOnly(true);
    m_information->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *askRow = new QHBoxLayout;
    askRow->addWidget(new QLabel(QStringLiteral("Imput a port number and press \"info\":"), information));
    askRow->addWidget(m_port);
    askRow->addWidget(m_info);
    askRow->addStretch();
    auto *informationLayout = new QVBoxLayout(information);
    informationLayout->addLayout(askRow);
    informationLayout->addWidget(m_information, 1);

    auto *left = new QGridLayout;
    left->addWidget(interval, 0, 0);
    left->addWidget(kinds, 0, 1);
    left->addLayout(buttons, 0, 2);
    left->addWidget(progress, 1, 0, 1, 3);
    left->setRowStretch(2, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addWidget(found, 2);
    auto *page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(information, 1);

    connect(m_scan, &QPushButton::clicked, this, &PortsPage::ScanClick);
    connect(m_stop, &QPushButton::clicked, this, &PortsPage::StopClick);
    connect(m_info, &QPushButton::clicked, this, &PortsPage::InfoClick);
    connect(m_help, &QPushButton::clicked, this, &PortsPage::HelpClick);
    connect(m_udp, &QCheckBox::toggled, this, &PortsPage::UdpClick);
    connect(m_found, &QListWidget::itemClicked, this, &PortsPage::FoundListClick);

    bindScanner(PortScanner::instance());
}

Tico *PortsPage::liveNode() const
{
    Tico *n = m_project.node(m_node);
    return (n && n->serial == m_serial && n->analysisState != StateDeleting) ? n : nullptr;
}

PortScanner *PortsPage::scanner()
{
    PortScanner *s = PortScanner::instance();
    if (s != m_scanner && !m_closed)
        bindScanner(s);
    return m_closed ? nullptr : s;
}

void PortsPage::bindScanner(PortScanner *s)
{
    if (m_scanner)
        disconnect(m_scanner, nullptr, this, nullptr);
    m_scanner = s;
    if (s) {
        connect(s, &PortScanner::progressChanged, this, &PortsPage::scannerProgress);
        connect(s, &PortScanner::portFound, this, &PortsPage::scannerFound);
        connect(s, &PortScanner::indicatorPhase, this, &PortsPage::scannerIndicator);
        connect(s, &PortScanner::idle, this, &PortsPage::scannerIdle);
    }
    refreshButtons();
}

void PortsPage::showNode()
{
    PortScanner *s = scanner();
    const Tico *n = liveNode();
    if (!n)
        return;
    m_from->setText(n->portRangeFrom);
    m_to->setText(n->portRangeTo);
    const bool running = s && s->state(scanNode()).running;
    if (!running) {
        m_started->setText(QStringLiteral("0"));
        m_finished->setText(QStringLiteral("0"));
    }
    m_found->clear();
    m_found->addItems(n->openPorts);
    refreshButtons();
    refreshProgress(true);
    refreshIndicator();
}

bool PortsPage::scanRunning() const
{
    const Tico *n = liveNode();
    if (!n)
        return false;
    if (n->portScanRunning)
        return true;
    const PortScanner *s = PortScanner::instance();
    return s && s->state(scanNode()).running;
}

void PortsPage::closing()
{
    if (m_scanner)
        disconnect(m_scanner, nullptr, this, nullptr);
    m_scanner = nullptr;
    m_closed = true;
    m_stop->setText(QStringLiteral("Stop"));
    m_stop->setEnabled(false);
    m_scan->setEnabled(PortScanner::instance() != nullptr);
    m_started->setText(QStringLiteral("0"));
    m_finished->setText(QStringLiteral("0"));
    for (QProgressBar *bar : {m_startedBar, m_finishedBar}) {
        bar->setRange(0, 1);
        bar->setValue(0);
    }
    m_indicator->setPixmap(indicatorPicture(0));
}

void PortsPage::showPortInformation(const QString &portText, PortInfoCaller caller)
{
    PortScanner *s = scanner();
    if (!s)
        return;
    showRuns(m_information, s->portInformation(portText, caller));
    if (caller == PortInfoCaller::FoundList)
        m_information->setFocus(Qt::OtherFocusReason);
}

void PortsPage::ScanClick()
{
    PortScanner *s = scanner();
    Tico *n = liveNode();
    if (!s || !n)
        return;
    const QString from = m_from->text();
    const QString to = m_to->text();
    const std::optional<QString> refusal =
        s->start(scanNode(), from, to, m_tcp->isChecked(), m_udp->isChecked(), m_udpTimeout->text());
    if (refusal) {
        if (!refusal->isEmpty())
            Prompts::instance().message(this, *refusal);
        refreshButtons();
        return;
    }
    // the interval as typed, shown again the next time (run-time only: the project is not marked)
    if ((n = liveNode())) {
        n->portRangeFrom = from;
        n->portRangeTo = to;
    }
    syncFoundList();
    refreshButtons();
    refreshProgress(true);
    refreshIndicator();
}

void PortsPage::StopClick()
{
    PortScanner *s = scanner();
    if (!s || !liveNode())
        return;
    s->stop(scanNode());
    refreshButtons();
}

void PortsPage::InfoClick()
{
    showPortInformation(m_port->text(), PortInfoCaller::InfoButton);
}

void PortsPage::HelpClick()
{
    Prompts::instance().message(this, udpTimeoutHelpText());
}

void PortsPage::FoundListClick(QListWidgetItem *item)
{
    if (!item)
        return;
    showPortInformation(item->text().mid(4), PortInfoCaller::FoundList);
}

void PortsPage::UdpClick(bool checked)
{
    m_udpTimeout->setEnabled(checked);
    m_udpLabel->setEnabled(checked);
}

void PortsPage::scannerProgress(const PortScanNode &node)
{
    if (m_closed || node != scanNode())
        return;
    syncFoundList();   // a scan started elsewhere emptied the node's entries
    refreshButtons();
    refreshProgress(true);
}

void PortsPage::scannerFound(const PortScanNode &node)
{
    if (m_closed || node != scanNode())
        return;
    syncFoundList();
}

void PortsPage::scannerIndicator(const PortScanNode &node)
{
    if (m_closed || node != scanNode())
        return;
    refreshIndicator();
}

void PortsPage::scannerIdle(const PortScanNode &node)
{
    if (m_closed || node != scanNode())
        return;
    syncFoundList();
    refreshButtons();
    refreshProgress(false);
    refreshIndicator();
    emit scanIdle();
}

void PortsPage::refreshButtons()
{
    PortScanner *s = m_closed ? nullptr : m_scanner.data();
    const PortScanState state = (s && liveNode()) ? s->state(scanNode()) : PortScanState{};
    m_scan->setEnabled(s && !state.running);
    m_stop->setEnabled(s && state.running && !state.stopping);
    m_stop->setText(state.running && state.stopping ? QStringLiteral("Stopping...") : QStringLiteral("Stop"));
    m_info->setEnabled(s != nullptr);
}

// While a scan runs: the counts (when asked) and both bars against the scan's
// number of checks. An idle scan leaves the counts as they last were and puts the bars at 0.
void PortsPage::refreshProgress(bool counts)
{
    PortScanner *s = m_closed ? nullptr : m_scanner.data();
    const Tico *n = liveNode();
    const PortScanState state = (s && n) ? s->state(scanNode()) : PortScanState{};
    if (!state.running || !n) {
        for (QProgressBar *bar : {m_startedBar, m_finishedBar})
            bar->setValue(0);
        return;
    }
    const int total = qMax(1, n->portScanTotal);
    const int finished = qBound(0, n->portScanFinished, total);
    m_startedBar->setRange(0, total);
    m_startedBar->setValue(qBound(0, state.started, total));
    m_finishedBar->setRange(0, total);
    m_finishedBar->setValue(finished);
    if (counts) {
        m_started->setText(QString::number(state.started));
        m_finished->setText(QString::number(n->portScanFinished));
    }
}

void PortsPage::refreshIndicator()
{
    const Tico *n = liveNode();
    m_indicator->setPixmap(indicatorPicture(n ? n->scanFrame : 0));
}

// The list follows the node's entries: what was appended since the last time,
// or the whole list again when the node's list was started anew.
void PortsPage::syncFoundList()
{
    const Tico *n = liveNode();
    if (!n)
        return;
    const QStringList &entries = n->openPorts;
    const int shown = m_found->count();
    const bool continues = shown <= entries.size() &&
                           (shown == 0 || (m_found->item(0)->text() == entries.at(0) &&
                                           m_found->item(shown - 1)->text() == entries.at(shown - 1)));
    if (!continues) {
        m_found->clear();
        m_found->addItems(entries);
        return;
    }
    if (entries.size() > shown)
        m_found->addItems(entries.mid(shown));
}
