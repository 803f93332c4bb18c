/*
 * Builds a machine's Connection page and keeps it in step with the node the project holds at index
 * m_node. Each public entry looks the node up again and returns when it is gone; rebuildChart,
 * showStatistics and placeScale dereference it directly, so every path here reaches them only
 * after such a check. The threshold scale writes straight into the node while its markers move,
 * and only a finished edit marks the project. Reset and Force ping only emit signals; the owner
 * does the work.
 */
#include "dialogs/connectionpage.h"

#include "dialogs/connectionchart.h"
#include "dialogs/prompts.h"
#include "dialogs/thresholdscale.h"
#include "model/project.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString msText(qint64 value)
{
    // Appends the unit: 250 becomes "250 ms.".
    return QString::number(value) + QStringLiteral(" ms.");
}

QLabel *valueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Wide enough for a seven-digit count, so the labels keep their width as the values grow.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000000 times.")));
    return label;
}

} // namespace

ConnectionPage::ConnectionPage(Project &project, int node, QWidget *parent)
    : QWidget(parent), m_project(project), m_node(node), m_chart(new ConnectionChart(this)),
      m_lastState(new QLabel(QStringLiteral(" - "), this)), m_scale(new ThresholdScale(this)),
      m_timeout(new QLineEdit(this)), m_pingPort(new QLineEdit(this)),
      m_records(valueLabel(QStringLiteral("0"), this)), m_maximum(valueLabel(QStringLiteral("0 ms."), this)),
      m_average(valueLabel(QStringLiteral("-----"), this)), m_minimum(valueLabel(QStringLiteral("0 ms."), this)),
      m_exceeded(valueLabel(QStringLiteral("0 veces."), this)),
      m_reset(new QPushButton(QStringLiteral("Reset data"), this)),
      m_pingNow(new QPushButton(QStringLiteral("Force ping now"), this))
{
    // Six characters for the time-out, five for the port; both boxes get the width of seven digits
    // plus padding.
    m_timeout->setMaxLength(6);
    m_pingPort->setMaxLength(5);
    const int boxWidth = m_timeout->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16;
    m_timeout->setFixedWidth(boxWidth);
    m_pingPort->setFixedWidth(boxWidth);

    // the chart in a sunken frame, "Last state:" under it
    auto *chartFrame = new QFrame(this);
    chartFrame->setFrameShape(QFrame::StyledPanel);
    chartFrame->setFrameShadow(QFrame::Sunken);
    auto *chartLayout = new QVBoxLayout(chartFrame);
    chartLayout->setContentsMargins(1, 1, 1, 1);
    chartLayout->addWidget(m_chart);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(new QLabel(QStringLiteral("Last state:"), this));
    stateRow->addWidget(m_lastState, 1);

    // "Ping options": both boxes on one line
    auto *options = new QGroupBox(QStringLiteral("Ping options"), this);
    auto *optionsRow = new QHBoxLayout(options);
    optionsRow->addWidget(new QLabel(QStringLiteral("Maximum time (TimeOut):"), options));
    optionsRow->addWidget(m_timeout);
    optionsRow->addWidget(new QLabel(QStringLiteral("ms."), options));
    optionsRow->addSpacing(24);
    optionsRow->addWidget(new QLabel(QStringLiteral("Use the following port:"), options));
    optionsRow->addWidget(m_pingPort);
    optionsRow->addStretch(1);

    // "Values"
    auto *values = new QGroupBox(QStringLiteral("Values"), this);
    auto *valuesForm = new QFormLayout(values);
    valuesForm->setVerticalSpacing(3);
    valuesForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    valuesForm->addRow(QStringLiteral("Records:"), m_records);
    valuesForm->addRow(QStringLiteral("Maximum response time:"), m_maximum);
    valuesForm->addRow(QStringLiteral("Average response time:"), m_average);
    valuesForm->addRow(QStringLiteral("Minimum response time:"), m_minimum);
    valuesForm->addRow(QStringLiteral("Has exceeded the time:"), m_exceeded);

    // "Identification colors"
    auto *colors = new QGroupBox(QStringLiteral("Identification colors"), this);
    auto *colorsLayout = new QVBoxLayout(colors);
    colorsLayout->addWidget(m_scale);
    colorsLayout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_reset);
    buttons->addWidget(m_pingNow);
    buttons->addStretch(1);

    // the chart, "Last state:" and the values left of the scale; the options and buttons under them
    auto *grid = new QGridLayout(this);
    grid->addWidget(chartFrame, 0, 0);
    grid->addLayout(stateRow, 1, 0);
    grid->addWidget(values, 2, 0);
    grid->addWidget(colors, 0, 1, 3, 1);
    grid->addWidget(options, 3, 0, 1, 2);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);

    connect(m_reset, &QPushButton::clicked, this, &ConnectionPage::askReset);
    connect(m_pingNow, &QPushButton::clicked, this, &ConnectionPage::pingNowRequested);
    // the scale's values go into the node at once; each finished edit marks the project
    connect(m_scale, &ThresholdScale::thresholdsChanged, this, [this](int yellow, int orange) {
        if (Tico *n = m_project.node(m_node)) {
            n->yellowThreshold = yellow;
            n->orangeThreshold = orange;
            rebuildChart();
        }
    });
    // Marks the project, tells the project's listeners the node changed, then tells the window.
    connect(m_scale, &ThresholdScale::editFinished, this, [this] {
        if (!m_project.node(m_node))
            return;
        m_project.setModified(true);
        emit m_project.nodeChanged(m_node);
        emit thresholdsEdited();
    });
}

QString ConnectionPage::resetQuestion()
{
    return QStringLiteral("Attention, all connection information of this machine will be deleted.\n"
                          "Once eliminated, you won't be able to recover it.\n"
                          "The counters of this Host will be reset  to 0.\n\n"
                          " Do you really want to reset the data now?");
}

void ConnectionPage::showNode()
{
    Tico *n = m_project.node(m_node);
    if (!n)
        return;
    rebuildChart();
    // The last state is reset on every show; setLastState fills it later.
    m_lastState->setText(QStringLiteral(" - "));
    m_timeout->setText(QString::number(n->timeout));
    m_pingPort->setText(QString::number(n->pingPort));
    // With no records the fixed first texts replace the statistics.
    if (n->recordCount() > 0) {
        showStatistics();
    } else {
        // the first texts
        m_average->setText(QStringLiteral("-----"));
        m_records->setText(QStringLiteral("0"));
        m_maximum->setText(QStringLiteral("0 ms."));
        m_minimum->setText(QStringLiteral("0 ms."));
        m_exceeded->setText(QStringLiteral("0 veces."));
    }
    placeScale();
}

void ConnectionPage::refreshStatistics()
{
    const Tico *n = m_project.node(m_node);
    if (!n)
        return;
    rebuildChart();
    // With no records the chart is still rebuilt but the statistics texts stay as they are.
    if (n->recordCount() > 0)
        showStatistics();
}

void ConnectionPage::showStatistics()
{
    Tico &n = *m_project.node(m_node);
    const int count = n.recordCount();
    // Starts from the node's stored extremes and widens them with every record, then stores them
    // back, so the maximum never falls here: a stored 120 with records 80 and 150 gives 150.
    int maximum = n.maxResponse, minimum = n.minResponse;
    for (int i = 0; i < count; ++i) {
        const int v = n.recordResponse(i);
        if (v > maximum)
            maximum = v;
        if (v < minimum)
            minimum = v;
    }
    n.maxResponse = maximum;
    n.minResponse = minimum;
    m_average->setText(msText(n.averageResponse()));   // the running 64-bit sum over the count
    m_records->setText(QString::number(count));
    m_maximum->setText(msText(maximum));
    m_minimum->setText(msText(minimum));
    m_exceeded->setText(QString::number(n.errorCount) + QStringLiteral(" times."));
}

void ConnectionPage::rebuildChart()
{
    // The bars use all the node's records, its time-out and current thresholds; setBars skips the
    // repaint when nothing changed.
    const Tico &n = *m_project.node(m_node);
    m_chart->setBars(ConnectionChart::barsFor(n.records, n.timeout, n.yellowThreshold, n.orangeThreshold));
}

void ConnectionPage::placeScale()
{
    Tico &n = *m_project.node(m_node);
    // Writes the clamped values into the node: with a time-out of 1000, a yellow threshold of 1500
    // becomes 1000.
    if (n.yellowThreshold >= n.timeout)
        n.yellowThreshold = n.timeout;
    if (n.orangeThreshold >= n.timeout)
        n.orangeThreshold = n.timeout;
    m_scale->setValues(n.timeout, n.yellowThreshold, n.orangeThreshold);
}

void ConnectionPage::setLastState(const QString &text)
{
    m_lastState->setText(text);
}

void ConnectionPage::showReset()
{
    // Touches only the widgets, never the node.
    m_chart->clear();
    m_maximum->setText(QStringLiteral("0 ms."));
    m_average->setText(QStringLiteral("0 ms."));
    m_minimum->setText(QStringLiteral("0 ms."));
    m_records->setText(QStringLiteral("0"));
    m_exceeded->setText(QStringLiteral("0"));
}

void ConnectionPage::askReset()
{
    // OK is the default button; only OK emits, and the page itself changes nothing.
    const auto answer = Prompts::instance().ask(this, QMessageBox::Information, QStringLiteral("Reset data"),
                                                resetQuestion(), QMessageBox::Ok | QMessageBox::Cancel,
                                                QMessageBox::Ok);
    if (answer == QMessageBox::Ok)
        emit resetConfirmed();
}

QString ConnectionPage::timeoutText() const { return m_timeout->text(); }
QString ConnectionPage::pingPortText() const { return m_pingPort->text(); }

void ConnectionPage::timeoutApplied()
{
    if (!m_project.node(m_node))
        return;
    // placeScale runs before rebuildChart so the bars are coloured with thresholds already held
    // within the new time-out.
    placeScale();
    rebuildChart();
}

QString ConnectionPage::lastStateText() const { return m_lastState->text(); }
QString ConnectionPage::recordsText() const { return m_records->text(); }
QString ConnectionPage::maximumText() const { return m_maximum->text(); }
QString ConnectionPage::averageText() const { return m_average->text(); }
QString ConnectionPage::minimumText() const { return m_minimum->text(); }
QString ConnectionPage::exceededText() const { return m_exceeded->text(); }

void ConnectionPage::showMultiple()
{
    // Adding the chart to the frame's layout made the frame its parent, so the whole frame is
    // hidden.
    m_chart->parentWidget()->hide();   // the chart's frame
    m_lastState->hide();
    // No member keeps the "Last state:" label, so it is found by its text.
    for (QLabel *l : findChildren<QLabel *>())
        if (l->text() == QLatin1String("Last state:"))
            l->hide();
    // The form layout made the "Values" group box the parent of m_records.
    m_records->parentWidget()->hide();  // "Values"
    m_pingNow->hide();
    // Nothing here reads or writes a node; these values exist only in the boxes and the scale.
    m_timeout->setText(QStringLiteral("5000"));
    m_pingPort->setText(QStringLiteral("0"));
    m_scale->setPixelSteps(true);
    m_scale->setValues(5000, 500, 2500);
}
