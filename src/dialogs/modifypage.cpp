/*
 * Builds the editable "Modify properties" page and keeps its enabled states in line with three
 * inputs: whether lookups are available, whether a lookup is running (busy mode) and the "Same as
 * DNS." box. showNode or showMultiple fill the page, and the owner reads the values back through
 * the getters. A lookup runs through beginBusy and then either endBusy, when it finishes, or
 * abandonBusy, when it never started. In between, the 100 ms timer drives animationTick, which
 * overwrites the octet boxes or the DNS box. beginBusy saves those texts first so that abandonBusy
 * can put them back. The two lookup buttons are only forwarded as signals.
 */
#include "dialogs/modifypage.h"

#include "dialogs/textboxes.h"
#include "map/mappictures.h"
#include "model/tico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MaxTextLength = 1024;
constexpr int MaxDescriptionLength = 9999;

// A bold label the user can select, used for the manufacturer and MAC values that only the code
// sets.
QLabel *display(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

QStringList ModifyPage::typeEntries()
{
    // Entry i stands for node type i + 1, as typePreview and showNode convert it, so reordering
    // this list changes which type every entry means.
    return {QStringLiteral("PC"),         QStringLiteral("Portable PC"),   QStringLiteral("Server"),
            QStringLiteral("Storage Server"), QStringLiteral("CD/DVD Rack"), QStringLiteral("Printer"),
            QStringLiteral("Router"),     QStringLiteral("Switch"),        QStringLiteral("Hub"),
            QStringLiteral("O.F. conversor"), QStringLiteral("Modem"),     QStringLiteral("Camera")};
}

ModifyPage::ModifyPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetModificar"));
    m_excluded = new QCheckBox(QStringLiteral("Do not analyze this machine."), this);
    m_excludedWarning = new QLabel(this);
    m_excludedWarning->setPixmap(MapPictures::excluded(MapPictures::OverlaySize::Small));
    m_excludedWarning->hide();

    auto *typeGroup = new QGroupBox(QStringLiteral("Machine type"), this);
    m_type = new QComboBox(typeGroup);
    m_type->addItems(typeEntries());
    m_type->setMaxVisibleItems(12);
    m_typePicture = new QLabel(typeGroup);
    m_typePicture->setFixedSize(64, 64);
    auto *typeLayout = new QHBoxLayout(typeGroup);
    typeLayout->addWidget(m_type, 1, Qt::AlignVCenter);
    typeLayout->addWidget(m_typePicture);

    auto *addressGroup = new QGroupBox(QStringLiteral("DNS and IP address"), this);
    auto *octetRow = new QHBoxLayout;
    octetRow->setSpacing(2);
    // Four boxes, each as wide as "0000" plus 14 pixels and starting at "0", with a "." label
    // between neighbours but none after the last.
    for (int i = 0; i < 4; ++i) {
        m_octets[size_t(i)] = new OctetBox(addressGroup);
        m_octets[size_t(i)]->setObjectName(QStringLiteral("EditIP") + QString::number(i + 1));
        m_octets[size_t(i)]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
        m_octets[size_t(i)]->setText(QStringLiteral("0"));
        octetRow->addWidget(m_octets[size_t(i)]);
        if (i < 3)
            octetRow->addWidget(new QLabel(QStringLiteral("."), addressGroup));
    }
    // Links each of the first three boxes to the one after it; the fourth gets no next box.
    for (int i = 0; i < 3; ++i)
        m_octets[size_t(i)]->setNextBox(m_octets[size_t(i + 1)]);
    m_addressWarning = new QLabel(addressGroup);
    m_addressWarning->setPixmap(MapPictures::missingAddress(MapPictures::OverlaySize::Small));
    m_addressWarning->setToolTip(QStringLiteral("Undefined or unresolved IP address"));
    m_addressWarning->hide();
    octetRow->addWidget(m_addressWarning);
    octetRow->addStretch();
    m_resolveDns = new QPushButton(QStringLiteral("Resolve DNS"), addressGroup);
    m_obtainIp = new QPushButton(QStringLiteral("Obtain IP"), addressGroup);
    octetRow->addWidget(m_resolveDns);
    m_dns = new TextBox(MaxTextLength, TextBox::Keys::Any, addressGroup);
    m_dns->setObjectName(QStringLiteral("EditDNS"));
    auto *dnsRow = new QHBoxLayout;
    dnsRow->addWidget(new QLabel(QStringLiteral("DNS:"), addressGroup));
    dnsRow->addWidget(m_dns, 1);
    dnsRow->addWidget(m_obtainIp);
    // the two buttons stand one above the other, equally wide
    const int buttonWidth = qMax(m_resolveDns->sizeHint().width(), m_obtainIp->sizeHint().width());
    m_resolveDns->setFixedWidth(buttonWidth);
    m_obtainIp->setFixedWidth(buttonWidth);
    m_manufacturer = display(addressGroup);
    m_mac = display(addressGroup);
    auto *found = new QGridLayout;
    found->addWidget(new QLabel(QStringLiteral("Manufacturer"), addressGroup), 0, 0);
    found->addWidget(m_manufacturer, 0, 1);
    found->addWidget(new QLabel(QStringLiteral("MAC address"), addressGroup), 1, 0);
    found->addWidget(m_mac, 1, 1);
    found->setColumnStretch(1, 1);
    auto *addressLayout = new QVBoxLayout(addressGroup);
    addressLayout->addLayout(octetRow);
    addressLayout->addLayout(dnsRow);
    addressLayout->addLayout(found);

    auto *nameGroup = new QGroupBox(QStringLiteral("Name"), this);
    m_name = new TextBox(MaxTextLength, TextBox::Keys::Any, nameGroup);
    m_name->setObjectName(QStringLiteral("EditNombre"));
    m_sameAsDns = new QCheckBox(QStringLiteral("Same as DNS."), nameGroup);
    m_showName = new QCheckBox(QStringLiteral("Show machine name instead DNS."), nameGroup);
    auto *nameLayout = new QGridLayout(nameGroup);
    nameLayout->addWidget(new QLabel(QStringLiteral("Machine name"), nameGroup), 0, 0);
    nameLayout->addWidget(m_name, 0, 1);
    auto *nameChecks = new QHBoxLayout;
    nameChecks->addWidget(m_sameAsDns);
    nameChecks->addSpacing(16);
    nameChecks->addWidget(m_showName);
    nameChecks->addStretch();
    nameLayout->addLayout(nameChecks, 1, 1);
    nameLayout->setColumnStretch(1, 1);

    m_description = new MemoBox(MaxDescriptionLength, this);
    m_description->setObjectName(QStringLiteral("MemoDescripcion"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *exclusion = new QHBoxLayout;
    exclusion->addWidget(m_excluded);
    exclusion->addWidget(m_excludedWarning);
    exclusion->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(exclusion);
    left->addStretch();
    top->addLayout(left, 1);
    top->addWidget(typeGroup, 1);
    layout->addLayout(top);
    layout->addWidget(addressGroup);
    layout->addWidget(nameGroup);
    layout->addWidget(new QLabel(QStringLiteral("Description and observations..."), this));
    layout->addWidget(m_description, 1);

    // At 100 ms per tick, the dash cycle of mode 1 (5 steps) lasts 0.5 s and the dot cycle of mode
    // 2 (15 steps) lasts 1.5 s.
    m_animation.setInterval(100);
    connect(&m_animation, &QTimer::timeout, this, &ModifyPage::animationTick);
    connect(m_excluded, &QCheckBox::clicked, this, [this](bool on) {
        m_excludedWarning->setVisible(on);
        emit excludedToggled(on);
    });
    // Any index change refreshes the picture, including the changes showNode and showMultiple make
    // in code.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { m_typePicture->setPixmap(typePreview()); });
    connect(m_dns, &QLineEdit::textChanged, this, &ModifyPage::dnsEdited);
    connect(m_sameAsDns, &QCheckBox::clicked, this, &ModifyPage::sameAsDnsClicked);
    connect(m_resolveDns, &QPushButton::clicked, this, &ModifyPage::resolveDnsRequested);
    connect(m_obtainIp, &QPushButton::clicked, this, &ModifyPage::obtainIpRequested);
    // Lookups start unavailable, so both buttons stay disabled until setLookupsAvailable(true).
    setLookupsAvailable(false);
}

int ModifyPage::typeIndex() const
{
    return m_type->currentIndex();
}

QPixmap ModifyPage::typePreview() const
{
    const int index = m_type->currentIndex();
    // Index -1, the "Local" placeholder, maps to LocalNodeType. Any other index maps to type index
    // + 1, so "Router" at index 6 shows the icon of type 7.
    return MapPictures::icon(index < 0 ? LocalNodeType : index + 1, 64);
}

void ModifyPage::showNode(const Tico &node, bool local)
{
    setExcluded(node.analysisState == StateExcluded);
    setAddressWarning(node.analysisState == StateNotAnalysed);
    // Index -1 makes the list show its placeholder "Local", and disabling the list stops the user
    // from picking a type.
    if (local) {
        m_type->setPlaceholderText(QStringLiteral("Local"));
        m_type->setCurrentIndex(-1);
        m_type->setEnabled(false);
    } else {
        m_type->setPlaceholderText(QString());
        // Type 6 selects index 5, "Printer". Types outside 1..NodeTypeCount-1 fall back to index
        // 0, "PC".
        m_type->setCurrentIndex(node.nodeType >= 1 && node.nodeType < NodeTypeCount ? node.nodeType - 1 : 0);
        m_type->setEnabled(true);
    }
    // Records the starting entry so the owner can compare it with typeIndex() later.
    m_shownTypeIndex = m_type->currentIndex();
    m_typePicture->setPixmap(typePreview());

    const QString padded = padAddress(node.addressLabel.trimmed());
    // A 15-character padded text is cut into three characters at offsets 0, 4, 8 and 12, skipping
    // the separators at 3, 7 and 11. Any other length, or an address isValidAddress rejects, shows
    // "---" in all four boxes.
    if (isValidAddress(node.addressLabel) && padded.size() == 15) {
        for (int i = 0; i < 4; ++i)
            m_octets[size_t(i)]->setText(padded.mid(i * 4, 3));
    } else {
        for (OctetBox *b : m_octets)
            b->setText(QStringLiteral("---"));
    }
    m_dns->setText(node.dnsName);
    m_mac->setText(node.macAddress);
    m_manufacturer->setText(node.manufacturer);
    // An empty machineName checks "Same as DNS." and fills the name box with the DNS name. The
    // name box is editable only when that box is unchecked and no lookup runs.
    m_sameAsDns->setChecked(node.machineName.isEmpty());
    m_name->setText(node.machineName.isEmpty() ? node.dnsName : node.machineName);
    m_name->setEnabled(!m_sameAsDns->isChecked() && !isBusy());
    m_showName->setChecked(node.showMachineName);
    m_description->setText(node.description);
    // Runs after the DNS text is set, because the Obtain IP state depends on that text.
    updateObtainIp();
}

std::array<QString, 4> ModifyPage::octetTexts() const
{
    return {m_octets[0]->text(), m_octets[1]->text(), m_octets[2]->text(), m_octets[3]->text()};
}

void ModifyPage::setOctetTexts(const std::array<QString, 4> &texts)
{
    for (int i = 0; i < 4; ++i)
        m_octets[size_t(i)]->setText(texts[size_t(i)]);
}

QString ModifyPage::joinedOctets() const
{
    const auto t = octetTexts();
    // Nothing is checked: the boxes "10", "", "3" and "4" give "10..3.4".
    return t[0] + QLatin1Char('.') + t[1] + QLatin1Char('.') + t[2] + QLatin1Char('.') + t[3];
}

QString ModifyPage::dnsText() const { return m_dns->text(); }
void ModifyPage::setDnsText(const QString &text) { m_dns->setText(text); }
QString ModifyPage::nameText() const { return m_name->text(); }
void ModifyPage::setNameText(const QString &text) { m_name->setText(text); }
bool ModifyPage::sameAsDns() const { return m_sameAsDns->isChecked(); }
bool ModifyPage::showMachineName() const { return m_showName->isChecked(); }
void ModifyPage::setShowMachineName(bool on) { m_showName->setChecked(on); }
QString ModifyPage::macText() const { return m_mac->text(); }
QString ModifyPage::manufacturerText() const { return m_manufacturer->text(); }
void ModifyPage::setMac(const QString &text) { m_mac->setText(text); }
void ModifyPage::setManufacturer(const QString &text) { m_manufacturer->setText(text); }

void ModifyPage::setSameAsDns(bool on)
{
    m_sameAsDns->setChecked(on);
    // setChecked does not emit clicked, so the click handler is called by hand to copy the DNS
    // name and set the name box's enabled state.
    sameAsDnsClicked(on);
}

QString ModifyPage::descriptionText() const
{
    // each line followed by a line break, as the memo gives its lines
    const QStringList lines = m_description->toPlainText().split(QLatin1Char('\n'));
    // "a\nb" gives "a\r\nb\r\n", and an empty memo gives "\r\n", since splitting an empty text
    // yields one empty line.
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

void ModifyPage::setExcluded(bool excluded)
{
    m_excluded->setChecked(excluded);
    m_excludedWarning->setVisible(excluded);
}

bool ModifyPage::isExcluded() const
{
    return m_excluded->isChecked();
}

void ModifyPage::setAddressWarning(bool shown)
{
    m_addressWarning->setVisible(shown);
}

// textChanged also fires on setText, so showNode, abandonBusy and the mode 2 animation pass
// through here too.
void ModifyPage::dnsEdited(const QString &text)
{
    if (m_sameAsDns->isChecked())
        m_name->setText(text);
    // text in the box enables "Obtain IP" again (emptying it does not disable it), unless a lookup runs
    if (!text.isEmpty() && !isBusy())
        m_obtainIp->setEnabled(m_lookupsAvailable);
}

void ModifyPage::sameAsDnsClicked(bool on)
{
    if (on)
        m_name->setText(m_dns->text());
    m_name->setEnabled(!on && !isBusy());
}

void ModifyPage::updateObtainIp()
{
    // Obtain IP needs all three: lookups available, no lookup running and a non-empty DNS box.
    m_obtainIp->setEnabled(m_lookupsAvailable && !isBusy() && !m_dns->text().isEmpty());
}

void ModifyPage::setLookupsAvailable(bool available)
{
    m_lookupsAvailable = available;
    // Resolve DNS does not depend on the DNS text, only on availability and busy mode.
    m_resolveDns->setEnabled(available && !isBusy());
    updateObtainIp();
}

// Leaves out isBusy because beginBusy calls it after setting the mode and endBusy after clearing
// it; the flag carries that state instead. Only the text boxes and the two buttons change, while
// the type list and the check boxes keep their state.
void ModifyPage::setControlsEnabled(bool enabled)
{
    for (OctetBox *b : m_octets)
        b->setEnabled(enabled);
    m_dns->setEnabled(enabled);
    m_name->setEnabled(enabled && !m_sameAsDns->isChecked());
    m_description->setEnabled(enabled);
    m_resolveDns->setEnabled(enabled && m_lookupsAvailable);
    m_obtainIp->setEnabled(enabled && m_lookupsAvailable && !m_dns->text().isEmpty());
}

// Saves the octet and DNS texts before the animation overwrites them. The step is reset, so every
// run starts with empty boxes or no dots. A mode other than 1 or 2 still disables the controls and
// starts the timer, but animationTick draws nothing.
void ModifyPage::beginBusy(int mode)
{
    m_savedOctets = octetTexts();
    m_savedDns = m_dns->text();
    m_busyMode = mode;
    m_animationStep = 0;
    setControlsEnabled(false);
    m_animation.start();
}

// Unlike abandonBusy, nothing is restored here: the boxes keep whatever text they hold when the
// lookup ends.
void ModifyPage::endBusy()
{
    m_animation.stop();
    m_busyMode = 0;
    setControlsEnabled(true);
}

void ModifyPage::abandonBusy()
{
    m_animation.stop();
    // The mode is read before it is cleared, so only the texts of the animation that was running
    // come back: octets for mode 1, the DNS box for mode 2.
    const int mode = m_busyMode;
    m_busyMode = 0;
    if (mode == 1)
        setOctetTexts(m_savedOctets);
    else if (mode == 2)
        m_dns->setText(m_savedDns);
    setControlsEnabled(true);
}

void ModifyPage::animationTick()
{
    if (m_busyMode == 1) {
        // n dashes in every octet box, n = 0, 1, 2, 3, 4, 0, ...
        const QString dashes(m_animationStep % 5, QLatin1Char('-'));
        for (OctetBox *b : m_octets)
            b->setText(dashes);
        // The step wraps at 5 in mode 1 and at 15 in mode 2, which keeps it inside each cycle.
        m_animationStep = (m_animationStep + 1) % 5;
    } else if (m_busyMode == 2) {
        // "Resolviendo" and n dots, n = 0 ... 14
        m_dns->setText(QStringLiteral("Resolviendo") + QString(m_animationStep % 15, QLatin1Char('.')));
        m_animationStep = (m_animationStep + 1) % 15;
    }
}

void ModifyPage::showMultiple(const QString &doNotModify)
{
    // The groups are found by their title text, so a title changed in the constructor must be
    // changed here too or that group stays visible.
    for (QGroupBox *group : findChildren<QGroupBox *>())
        if (group->title() == QLatin1String("DNS and IP address") || group->title() == QLatin1String("Name"))
            group->hide();
    setExcluded(false);
    setAddressWarning(false);
    m_type->setPlaceholderText(QString());
    m_type->setEnabled(true);
    m_type->setCurrentIndex(0);
    // Setting this to 0 makes "PC" the starting entry the owner compares against.
    m_shownTypeIndex = 0;
    m_typePicture->setPixmap(typePreview());
    m_description->setText(doNotModify);
}
