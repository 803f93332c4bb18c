/*
 * Builds the controls of the machine search page and keeps the rules they follow locally. The
 * controls are eight digit boxes for the two addresses, a checkable networks list, the timeout and
 * filter options, and a port list fed from the port box or from a process in the port table. The
 * constructor lays everything out and wires the buttons to the page's signals, so whoever runs the
 * search only listens to analyzeClicked, stopClicked, refreshClicked and portRefused. Editing an
 * address box unticks every network, and any ticked network disables the boxes; m_ticking keeps
 * bulk tick changes from re-entering networkTicked. options() reads the controls into a
 * RangeOptions, and switchOffEmptyOptions, switchOffFilters and setOptionsEnabled reset or lock
 * the controls around a run.
 */
#include "search/searchpage.h"

#include "ports/portknowledgebase.h"

#include "model/address.h"
#include "search/lamprow.h"
#include "search/resultsgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A whole number typed in a box, or nullopt (empty, too long, not digits).
std::optional<qint64> boxNumber(const QString &text)
{
    // Eighteen digits always fit in a qint64 (at most 999,999,999,999,999,999), so a longer text
    // is refused before conversion; empty text also gives nullopt.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    bool ok = false;
    // The conversion alone is not the whole check: the loop below also refuses any character that
    // is not an ASCII digit, whatever the conversion accepted.
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return v;
}

int timeoutOf(const QString &text)
{
    const std::optional<qint64> v = boxNumber(text);
    // Falls back to 5000 ms, the boxes' starting value, when the text is empty, not digits, or
    // above INT_MAX. For example, "" gives 5000, "250" gives 250 and "9999999999" gives 5000.
    return (v && *v <= std::numeric_limits<int>::max()) ? int(*v) : 5000;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Plain text makes a '<' in the shown text display as itself instead of being read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

SearchPage::SearchPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaginaBusqueda"));
    auto *layout = new QVBoxLayout(this);

    // Addresses, the start and stop buttons, the progress
    auto *top = new QHBoxLayout;
    // Two passes: end 0 builds the initial address group and end 1 the final one. end * 4 + part +
    // 1 names the boxes EditIP1..EditIP4, then EditIP5..EditIP8. m_boxes gets them in that order,
    // and eventFilter and setBothAddresses rely on it.
    for (int end = 0; end < 2; ++end) {
        auto *group = new QGroupBox(end == 0 ? QStringLiteral("Initial IP address") : QStringLiteral("Final IP address"), this);
        auto *row = new QHBoxLayout(group);
        row->setSpacing(2);
        for (int part = 0; part < 4; ++part) {
            QLineEdit *box = digitBox(3, QStringLiteral("EditIP%1").arg(end * 4 + part + 1));
            box->setText(QStringLiteral("0"));
            box->setFixedWidth(38);
            box->setAlignment(Qt::AlignCenter);
            // The page filters this box's key presses: "." jumps to the next box and printable
            // non-digits are swallowed.
            box->installEventFilter(this);
            // Typing an address by hand unticks every network, and networkTicked then re-enables
            // the boxes. textEdited fires only for user edits, so setText calls made by code do
            // not untick anything.
            connect(box, &QLineEdit::textEdited, this, [this] { setAllNetworksChecked(false); });
            m_boxes.append(box);
            row->addWidget(box);
            if (part < 3)
                row->addWidget(new QLabel(QStringLiteral("."), group));
        }
        top->addWidget(group);
    }
    auto *buttons = new QVBoxLayout;
    m_analyze = new QPushButton(QStringLiteral("Analyze"), this);
    m_analyze->setObjectName(QStringLiteral("BotonAnalizar"));
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("BotonParar"));
    m_stop->setEnabled(false);
    buttons->addWidget(m_analyze);
    buttons->addWidget(m_stop);
    top->addLayout(buttons);
    auto *progressColumn = new QVBoxLayout;
    m_status = plainLabel(QStringLiteral("Analyzing..."), this);
    m_status->setObjectName(QStringLiteral("LabelEstadoBusqueda"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    // Hidden until a search shows it.
    m_status->hide();
    m_addressDisplay = plainLabel(NoAddressText, this);
    m_addressDisplay->setObjectName(QStringLiteral("LabelIPActual"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBarBusqueda1"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(12);
    // Nine lamps for the page's own progress animation.
    m_lamps = new LampRow(9, this);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_addressDisplay);
    statusRow->addWidget(m_status, 1);
    progressColumn->addLayout(statusRow);
    progressColumn->addWidget(m_progress);
    progressColumn->addWidget(m_lamps);
    top->addLayout(progressColumn, 1);
    layout->addLayout(top);
    connect(m_analyze, &QPushButton::clicked, this, &SearchPage::analyzeClicked);
    connect(m_stop, &QPushButton::clicked, this, &SearchPage::stopClicked);

    auto *middle = new QHBoxLayout;
    // The networks list
    auto *nets = new QGroupBox(this);
    auto *n = new QVBoxLayout(nets);
    n->addWidget(plainLabel(QStringLiteral("Select the net in which you want to search:"), nets));
    m_networks = new QListWidget(nets);
    m_networks->setObjectName(QStringLiteral("CheckListBoxRedes"));
    m_networks->setMaximumHeight(90);
    n->addWidget(m_networks);
    m_refresh = new QPushButton(QStringLiteral("Refresh list"), nets);
    m_refresh->setObjectName(QStringLiteral("BotonRefrescarRedes"));
    n->addWidget(m_refresh, 0, Qt::AlignLeft);
    auto *note = plainLabel(
        QStringLiteral("For all the selected networks, all IP address included between x.x.x.0 and x.x.x.254 will "
                       "be analyzed (for each network). You can specify another IP address rank, changing the "
                       "initial direction IP and the final IP in the textbox of above."),
        nets);
    note->setWordWrap(true);
    n->addWidget(note);
    n->addStretch();
    middle->addWidget(nets, 2);
    connect(m_refresh, &QPushButton::clicked, this, &SearchPage::refreshClicked);
    // itemChanged also fires for check states set by code, so networkTicked checks m_ticking
    // before it re-decides whether the boxes are enabled.
    connect(m_networks, &QListWidget::itemChanged, this, &SearchPage::networkTicked);

    // Time-out and filters
    auto *filters = new QGroupBox(this);
    auto *f = new QGridLayout(filters);
    int row = 0;
    f->addWidget(plainLabel(QStringLiteral("Maximum time of answer (TimeOut)"), filters), row, 0, 1, 2);
    // Nine digits keep the value at most 999,999,999, below INT_MAX, so length alone never makes
    // timeoutOf fall back.
    m_timeout = digitBox(9, QStringLiteral("EditTimeOut"));
    m_timeout->setText(QStringLiteral("5000"));
    m_timeout->setFixedWidth(60);
    auto *timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(m_timeout);
    timeoutRow->addWidget(new QLabel(QStringLiteral("ms."), filters));
    timeoutRow->addStretch();
    f->addLayout(timeoutRow, ++row, 0, 1, 2);
    auto *timeoutNote = plainLabel(
        QStringLiteral("If there is no answer before this time it will consider that the machine is not available."),
        filters);
    timeoutNote->setWordWrap(true);
    f->addWidget(timeoutNote, ++row, 0, 1, 2);
    m_nameRequired = new QCheckBox(QStringLiteral("That IP address solves a Domain Name (DNS)"), filters);
    m_nameRequired->setObjectName(QStringLiteral("CheckBoxDNS"));
    f->addWidget(m_nameRequired, ++row, 0, 1, 2);
    m_nameTextOn = new QCheckBox(QStringLiteral("That the Dominion Name (DNS) has including the following text:"), filters);
    m_nameTextOn->setObjectName(QStringLiteral("CheckBoxTextoDNS"));
    f->addWidget(m_nameTextOn, ++row, 0, 1, 2);
    m_nameText = new QLineEdit(filters);
    m_nameText->setObjectName(QStringLiteral("EditTextoDNS"));
    f->addWidget(m_nameText, ++row, 0, 1, 2);
    m_ignoreCase = new QCheckBox(
        QStringLiteral("Not to distinguish between capital letters and small letters in the text to include."), filters);
    m_ignoreCase->setObjectName(QStringLiteral("CheckBoxMayusculas"));
    f->addWidget(m_ignoreCase, ++row, 0, 1, 2);
    m_limitOn = new QCheckBox(QStringLiteral("Only search machines with maximum response time:"), filters);
    m_limitOn->setObjectName(QStringLiteral("CheckBoxRespuesta"));
    m_limit = digitBox(9, QStringLiteral("EditRespuesta"));
    m_limit->setFixedWidth(60);
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(m_limitOn);
    limitRow->addWidget(m_limit);
    limitRow->addWidget(new QLabel(QStringLiteral("ms."), filters));
    limitRow->addStretch();
    f->addLayout(limitRow, ++row, 0, 1, 2);
    m_portsOn = new QCheckBox(
        QStringLiteral("Search for single those that have answer of some of these ports:"), filters);
    m_portsOn->setObjectName(QStringLiteral("CheckBoxPuertos"));
    f->addWidget(m_portsOn, ++row, 0, 1, 2);
    m_tcp = new QCheckBox(QStringLiteral("Include TCP ports"), filters);
    m_tcp->setObjectName(QStringLiteral("CheckBoxTCP"));
    f->addWidget(m_tcp, ++row, 0, 1, 2);
    m_udp = new QCheckBox(QStringLiteral("Include UDP ports (TimeOut"), filters);
    m_udp->setObjectName(QStringLiteral("CheckBoxUDP"));
    // Six digits at most for the UDP timeout, so it too always fits in an int.
    m_udpTimeout = digitBox(6, QStringLiteral("EditTimeOutUDP"));
    m_udpTimeout->setText(QStringLiteral("5000"));
    m_udpTimeout->setFixedWidth(60);
    auto *udpRow = new QHBoxLayout;
    udpRow->addWidget(m_udp);
    udpRow->addWidget(m_udpTimeout);
    udpRow->addWidget(new QLabel(QStringLiteral("ms.)"), filters));
    udpRow->addStretch();
    f->addLayout(udpRow, ++row, 0, 1, 2);
    f->setRowStretch(++row, 1);
    middle->addWidget(filters, 3);

    // The port list
    m_portsGroup = new QGroupBox(QStringLiteral("Ports selection"), this);
    auto *p = new QGridLayout(m_portsGroup);
    auto *byNumber = new QGroupBox(QStringLiteral("By port number"), m_portsGroup);
    auto *bn = new QHBoxLayout(byNumber);
    // Five digits allow up to 99999; addPort refuses anything above 65535.
    m_portBox = digitBox(5, QStringLiteral("EditPuerto"));
    m_portBox->setFixedWidth(60);
    // With the filter installed, Return or Enter in the port box clicks "Add >>".
    m_portBox->installEventFilter(this);
    m_addPort = new QPushButton(QStringLiteral("Add >>"), byNumber);
    m_addPort->setObjectName(QStringLiteral("BotonAnadirPuerto"));
    bn->addWidget(m_portBox);
    bn->addWidget(m_addPort);
    p->addWidget(byNumber, 0, 0);
    // The ports of a known application, game or trojan, from the port table:
    // hidden until the table's process list is given.
    m_byProcess = new QGroupBox(QStringLiteral("By process"), m_portsGroup);
    auto *bp = new QHBoxLayout(m_byProcess);
    m_processes = new QComboBox(m_byProcess);
    m_processes->setObjectName(QStringLiteral("ComboBoxProcesos"));
    // The placeholder shows while the current index is -1, which setProcessList restores after
    // each fill.
    m_processes->setPlaceholderText(PortKnowledgeBase::selectProcessText());
    m_processes->setMinimumContentsLength(16);
    m_processes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_addProcess = new QPushButton(QStringLiteral("Add >>"), m_byProcess);
    m_addProcess->setObjectName(QStringLiteral("BotonAnadirProceso"));
    bp->addWidget(m_processes, 1);
    bp->addWidget(m_addProcess);
    // Stays hidden until setProcessList receives a non-empty list.
    m_byProcess->hide();
    p->addWidget(m_byProcess, 1, 0);
    connect(m_addProcess, &QPushButton::clicked, this, &SearchPage::addProcessPorts);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(plainLabel(QStringLiteral("Ports"), m_portsGroup));
    m_ports = new QListWidget(m_portsGroup);
    m_ports->setObjectName(QStringLiteral("ListBoxPuertos"));
    listColumn->addWidget(m_ports);
    auto *listButtons = new QHBoxLayout;
    m_deletePort = new QPushButton(QStringLiteral(">> Delete"), m_portsGroup);
    m_clearPorts = new QPushButton(QStringLiteral("Clear List"), m_portsGroup);
    listButtons->addWidget(m_deletePort);
    listButtons->addWidget(m_clearPorts);
    listColumn->addLayout(listButtons);
    // The port list column spans rows 0 to 2 of column 1, beside both "By number" and "By
    // process".
    p->addLayout(listColumn, 0, 1, 3, 1);
    p->setRowStretch(2, 1);
    middle->addWidget(m_portsGroup, 2);
    layout->addLayout(middle);
    // An empty refusal means the port was added or an existing item was selected. Otherwise the
    // page only emits the text; showing it is left to the listener.
    connect(m_addPort, &QPushButton::clicked, this, [this] {
        const QString refusal = addPort();
        if (!refusal.isEmpty())
            emit portRefused(refusal);
    });
    // Deletes the selected item; with no current item this deletes a null pointer, which does
    // nothing.
    connect(m_deletePort, &QPushButton::clicked, this, [this] { delete m_ports->currentItem(); });
    connect(m_clearPorts, &QPushButton::clicked, m_ports, &QListWidget::clear);

    // The results grid and its count
    m_found = plainLabel(QStringLiteral("Found: 0"), this);
    m_found->setObjectName(QStringLiteral("LabelEncontradosPagina"));
    layout->addWidget(m_found);
    m_grid = new ResultsGrid(this);
    layout->addWidget(m_grid, 1);
}

QLineEdit *SearchPage::digitBox(int maxLength, const QString &name)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    // digits only, also when pasted
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    return box;
}

bool SearchPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are filtered; every other event keeps its normal path.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // In the port box, Return or Enter is consumed after clicking "Add >>"; every other key passes
    // through unchanged.
    if (watched == m_portBox) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_addPort->click();
            return true;
        }
        return false;
    }
    // indexOf gives the box's position 0..7, or -1 for any other watched object, which gets the
    // default handling.
    const int box = m_boxes.indexOf(qobject_cast<QLineEdit *>(watched));
    if (box < 0)
        return QWidget::eventFilter(watched, event);
    const QString text = key->text();
    if (text == QLatin1String(".")) {
        // "." moves on to the next box, from the fourth initial one to the first final one; ignored in the last
        if (box < 7) {
            // Selecting the next box's text lets the next digit typed replace the old part instead
            // of being appended to it.
            m_boxes.at(box + 1)->setFocus();
            m_boxes.at(box + 1)->selectAll();
        }
        return true;
    }
    if (!text.isEmpty() && text.at(0).isPrint() && !(text.at(0) >= u'0' && text.at(0) <= u'9'))
        return true;   // only digits (and backspace, and keys that move)
    return false;
}

QStringList SearchPage::boxTexts() const
{
    // Eight texts: the initial address's four parts, then the final address's four.
    QStringList out;
    for (QLineEdit *b : m_boxes)
        out << b->text();
    return out;
}

void SearchPage::setBothAddresses(const QString &address)
{
    // An address that does not parse leaves every box unchanged.
    const std::optional<quint32> a = parseDottedAddress(address);
    if (!a)
        return;
    for (int i = 0; i < 8; ++i)
        m_boxes.at(i)->setText(QString::number((*a >> (8 * (3 - i % 4))) & 0xFF));
}

void SearchPage::fillNetworks(const QStringList &addresses)
{
    // m_ticking stops each new item's check state from calling networkTicked while the list is
    // rebuilt.
    m_ticking = true;
    m_networks->clear();
    for (const QString &a : addresses) {
        auto *item = new QListWidgetItem(a, m_networks);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_ticking = false;
    // A freshly filled list has nothing ticked, so the boxes are enabled directly.
    setAddressBoxesEnabled(true);
}

void SearchPage::setAllNetworksChecked(bool checked)
{
    // The ticks are set with networkTicked muted, and it then runs once for the final state. All
    // ticked disables the boxes; all unticked, or an empty list, enables them.
    m_ticking = true;
    for (int i = 0; i < m_networks->count(); ++i)
        m_networks->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_ticking = false;
    networkTicked();
}

QStringList SearchPage::checkedNetworks() const
{
    QStringList out;
    for (int i = 0; i < m_networks->count(); ++i)
        if (m_networks->item(i)->checkState() == Qt::Checked)
            out << m_networks->item(i)->text();
    return out;
}

void SearchPage::networkTicked()
{
    // Returns early while fillNetworks or setAllNetworksChecked change many items at once; both
    // settle the boxes themselves.
    if (m_ticking)
        return;
    // any ticked network disables the address boxes; none ticked enables them
    setAddressBoxesEnabled(checkedNetworks().isEmpty());
}

void SearchPage::setAddressBoxesEnabled(bool enabled)
{
    for (QLineEdit *b : m_boxes)
        b->setEnabled(enabled);
}

void SearchPage::setProcessList(const QStringList &processes)
{
    m_processes->clear();
    m_processes->addItems(processes);
    m_processes->setCurrentIndex(-1);   // "Select a process..."
    // An empty list hides "By process", since it would offer nothing to choose.
    m_byProcess->setVisible(!processes.isEmpty());
}

void SearchPage::addProcessPorts()
{
    // With no row chosen the placeholder text stands in, so the single comparison below catches
    // both no selection and an entry equal to the placeholder.
    const QString entry = m_processes->currentIndex() < 0 ? PortKnowledgeBase::selectProcessText()
                                                          : m_processes->currentText();
    if (entry == PortKnowledgeBase::selectProcessText())
        return;
    // The button is disabled and a wait cursor shown while the table is queried and the list
    // grows; both are restored once the loop ends.
    m_addProcess->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString &port : PortKnowledgeBase::shared().portsOfProcess(entry)) {
        bool listed = false;
        // A port counts as listed when an item equals it after both are trimmed. Items added
        // earlier in this loop are compared too, so duplicates within the process's own ports are
        // dropped as well.
        for (int i = 0; i < m_ports->count() && !listed; ++i)
            listed = m_ports->item(i)->text().trimmed() == port.trimmed();
        if (!listed)
            m_ports->addItem(port);
    }
    QApplication::restoreOverrideCursor();
    m_addProcess->setEnabled(true);
}

QString SearchPage::addPort()
{
    const std::optional<qint64> port = boxNumber(m_portBox->text());
    // An empty, non-digit or over-long text, or any value over 65535, is refused with PortRefusal,
    // and the box keeps its text for correction.
    if (!port || *port > 65535)
        return PortRefusal;
    const QString text = QString::number(*port);
    // insertAt starts past the end and takes the first row whose number is larger. A row equal to
    // the port only selects it and sets insertAt to -1, so nothing is inserted. Example: with 21,
    // 80, 443 and port 110, row 2 (443 > 110) gives insertAt 2, so 110 lands between 80 and 443.
    int insertAt = m_ports->count();
    for (int i = 0; i < m_ports->count(); ++i) {
        if (m_ports->item(i)->text() == text) {
            m_ports->setCurrentRow(i);
            insertAt = -1;
            break;
        }
        if (insertAt == m_ports->count() && m_ports->item(i)->text().toLongLong() > *port)
            insertAt = i;
    }
    if (insertAt >= 0) {
        m_ports->insertItem(insertAt, text);
        m_ports->setCurrentRow(insertAt);
    }
    // Reached only after an add or a select; clearing and refocusing the box lets the next port be
    // typed at once.
    m_portBox->clear();
    m_portBox->setFocus();
    return QString();
}

RangeOptions SearchPage::options() const
{
    RangeOptions o;
    // An empty or invalid timeout box gives 5000 ms through timeoutOf.
    o.pingTimeout = timeoutOf(m_timeout->text());
    o.nameRequired = m_nameRequired->isChecked();
    o.nameTextOn = m_nameTextOn->isChecked();
    o.nameText = m_nameText->text().trimmed();
    o.ignoreCase = m_ignoreCase->isChecked();
    o.responseLimitOn = m_limitOn->isChecked();
    // responseLimit is nullopt for an empty box, whatever responseLimitOn says.
    o.responseLimit = boxNumber(m_limit->text());
    o.portsOn = m_portsOn->isChecked();
    for (int i = 0; i < m_ports->count(); ++i)
        o.ports.append(quint16(m_ports->item(i)->text().toUInt()));
    o.tcp = m_tcp->isChecked();
    o.udp = m_udp->isChecked();
    o.udpTimeout = timeoutOf(m_udpTimeout->text());
    return o;
}

void SearchPage::switchOffEmptyOptions()
{
    if (m_ports->count() == 0)
        m_portsOn->setChecked(false);
    // The name text is judged trimmed, as options() passes it, so a text made only of spaces also
    // switches its option off.
    if (m_nameText->text().trimmed().isEmpty())
        m_nameTextOn->setChecked(false);
    if (m_limit->text().isEmpty())
        m_limitOn->setChecked(false);
}

void SearchPage::switchOffFilters()
{
    // Every filter check box, ignore-case and the TCP and UDP choices included; the box texts and
    // the port list are left as they are.
    for (QCheckBox *c : {m_nameRequired, m_nameTextOn, m_ignoreCase, m_portsOn, m_tcp, m_udp, m_limitOn})
        c->setChecked(false);
}

void SearchPage::setOptionsEnabled(bool enabled)
{
    m_networks->setEnabled(enabled);
    m_refresh->setEnabled(enabled);
    // The address boxes follow enabled here without looking at the networks' ticks. m_portsGroup
    // carries the port box, the process choice, the port list and their buttons together.
    setAddressBoxesEnabled(enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{m_timeout, m_nameRequired, m_nameTextOn, m_nameText,
                                                       m_ignoreCase, m_limitOn, m_limit, m_portsOn, m_tcp, m_udp,
                                                       m_udpTimeout, m_portsGroup})
        w->setEnabled(enabled);
}
