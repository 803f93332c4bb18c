/*
 * Builds the read-only "Machine properties" page and fills it from one node of the project. The
 * constructor creates its labels through the helpers link, value and warningPicture and stacks
 * them top to bottom: type picture and title, the identity facts, the parent and children group
 * boxes, the description, the position and the exclusion row. It also wires the links and the
 * check box to the signals pageRequested and excludedToggled. showNode is the filling step: it
 * calls setTitle, showType, showIdentity and setExcluded, then looks up the parent and each child
 * through the project. Only a user click on the check box is reported; the setters change widgets
 * silently.
 */
#include "dialogs/machinepage.h"

#include "map/mappictures.h"
#include "model/project.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Makes a label whose whole text is one link. The caption is HTML-escaped first, so a '<' or '&'
// in it shows literally instead of being read as markup. Only linkActivated is used, so the "#"
// target is never opened.
QLabel *link(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">") + text.toHtmlEscaped() + QStringLiteral("</a>"), parent);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// A bold value label the user can select with the mouse. PlainText keeps names and descriptions
// taken from the node from being read as rich text.
QLabel *value(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Sizes the label to the pixmap's logical size: a 2x pixmap of 32 device pixels takes 16 pixels,
// not 32. It starts hidden, and its callers show it.
QLabel *warningPicture(const QPixmap &picture, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(picture);
    l->setFixedSize(picture.size() / picture.devicePixelRatio());
    l->hide();
    return l;
}

} // namespace

MachinePage::MachinePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetPropiedades"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("LabelTitulo"));
    m_title->setTextFormat(Qt::PlainText);
    QFont big = m_title->font();
    // The title uses 1.6 times the default point size, so 9 pt becomes 14.4 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_title->setFont(big);
    m_type = new QLabel(this);
    m_type->setTextFormat(Qt::PlainText);
    m_typePicture = new QLabel(this);
    m_typePicture->setFixedSize(64, 64);

    m_dns = value(this);
    m_address = value(this);
    m_addressWarning = warningPicture(MapPictures::missingAddress(MapPictures::OverlaySize::Small), this);
    m_addressWarning->setToolTip(QStringLiteral("Undefined or unresolved IP address"));
    m_mac = value(this);
    m_manufacturer = value(this);
    m_parentDns = value(this);
    m_parentAddress = value(this);
    m_children = new QPlainTextEdit(this);
    m_children->setReadOnly(true);
    m_children->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_description = new QPlainTextEdit(this);
    m_description->setReadOnly(true);
    m_position = new QLabel(this);
    m_excluded = new QCheckBox(QStringLiteral("Do not analyze this machine."), this);
    m_excludedWarning = warningPicture(MapPictures::excluded(MapPictures::OverlaySize::Small), this);
    m_modifyValues = link(QStringLiteral("Modify values:"), this);
    m_moreData = link(QStringLiteral("More data..."), this);
    m_moreInformation = link(QStringLiteral("More information..."), this);

    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    head->addWidget(m_typePicture, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->addWidget(m_title);
    names->addWidget(m_type);
    names->addStretch();
    head->addLayout(names, 1);
    layout->addLayout(head);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(10);
    int row = 0;
    // Adds the caption in column 0 and, in column 1, a row holding the value, an optional extra
    // widget and a stretch, which keeps both packed to the left. row is captured by reference and
    // advances on each call, so the order of the calls below is the order of the rows.
    auto fact = [&](const QString &caption, QLabel *v, QWidget *extra = nullptr) {
        facts->addWidget(new QLabel(caption, this), row, 0);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(v);
        if (extra)
            line->addWidget(extra);
        line->addStretch();
        facts->addLayout(line, row, 1);
        ++row;
    };
    fact(QStringLiteral("DNS....................."), m_dns);
    fact(QStringLiteral("IP address............"), m_address, m_addressWarning);
    fact(QStringLiteral("MAC address........"), m_mac);
    fact(QStringLiteral("Manufacturer........"), m_manufacturer);
    facts->setColumnStretch(1, 1);
    layout->addLayout(facts);

    auto *links = new QHBoxLayout;
    auto *from = new QGroupBox(QStringLiteral("Comes from machine..."), this);
    auto *fromGrid = new QGridLayout(from);
    fromGrid->addWidget(new QLabel(QStringLiteral("DNS:"), from), 0, 0);
    fromGrid->addWidget(m_parentDns, 0, 1);
    fromGrid->addWidget(new QLabel(QStringLiteral("IP address:"), from), 1, 0);
    fromGrid->addWidget(m_parentAddress, 1, 1);
    fromGrid->setColumnStretch(1, 1);
    // The empty row 2 takes the spare height, so the two parent lines stay at the top of their
    // group box.
    fromGrid->setRowStretch(2, 1);
    auto *to = new QGroupBox(QStringLiteral("Connected to..."), this);
    auto *toLayout = new QVBoxLayout(to);
    toLayout->addWidget(m_children);
    // Each group gets half the width. In the page's column, this row gets stretch 1 and the
    // description gets 2, so the description takes twice its share of the spare height.
    links->addWidget(from, 1);
    links->addWidget(to, 1);
    layout->addLayout(links, 1);

    layout->addWidget(new QLabel(QStringLiteral("Description and observations..."), this));
    layout->addWidget(m_description, 2);

    auto *position = new QHBoxLayout;
    position->addWidget(new QLabel(QStringLiteral("Position coordinates on the plan:"), this));
    position->addWidget(m_position);
    position->addStretch();
    layout->addLayout(position);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_excluded);
    bottom->addWidget(m_excludedWarning);
    bottom->addStretch();
    bottom->addWidget(m_modifyValues);
    bottom->addSpacing(12);
    bottom->addWidget(m_moreData);
    bottom->addSpacing(12);
    bottom->addWidget(m_moreInformation);
    layout->addLayout(bottom);

    // clicked fires only on user action, not on setChecked, so setExcluded never emits
    // excludedToggled. The warning picture follows the box.
    connect(m_excluded, &QCheckBox::clicked, this, [this](bool on) {
        m_excludedWarning->setVisible(on);
        emit excludedToggled(on);
    });
    connect(m_modifyValues, &QLabel::linkActivated, this, [this] { emit pageRequested(3); });
    // "More data..." and "More information..." both ask for the same page 6.
    connect(m_moreData, &QLabel::linkActivated, this, [this] { emit pageRequested(6); });
    connect(m_moreInformation, &QLabel::linkActivated, this, [this] { emit pageRequested(6); });
}

void MachinePage::setTitle(const QString &title)
{
    m_title->setText(title);
}

void MachinePage::showType(int nodeType)
{
    m_type->setText(nodeTypeName(nodeType));
    m_typePicture->setPixmap(MapPictures::icon(nodeType, 64));
}

void MachinePage::setAddressWarning(bool shown)
{
    m_addressWarning->setVisible(shown);
}

void MachinePage::showIdentity(const Tico &node)
{
    m_dns->setText(node.dnsName);
    m_address->setText(node.addressLabel);
    // The warning shows only while analysisState equals StateNotAnalysed.
    setAddressWarning(node.analysisState == StateNotAnalysed);
}

void MachinePage::setExcluded(bool excluded)
{
    m_excluded->setChecked(excluded);
    m_excludedWarning->setVisible(excluded);
}

void MachinePage::showNode(const Project &project, const Tico &node)
{
    // An empty machineName falls back to the node's nameLabel.
    setTitle(node.machineName.isEmpty() ? node.nameLabel : node.machineName);
    showType(node.nodeType);
    showIdentity(node);
    m_mac->setText(node.macAddress);
    m_manufacturer->setText(node.manufacturer);

    const Tico *parent = project.node(node.parent);
    // Both a NoNode parent and an id the project cannot find show dashes on both lines.
    if (node.parent == NoNode || !parent) {
        m_parentDns->setText(QStringLiteral("-----"));
        m_parentAddress->setText(QStringLiteral("-----"));
    } else {
        m_parentDns->setText(parent->dnsName);
        m_parentAddress->setText(parent->addressLabel);
    }

    // Each child found adds two lines, its DNS name and then its address, so two children give
    // four lines. NoNode entries and ids the project lacks are skipped, and if every child is
    // skipped the box is left empty.
    if (!node.hasChildren()) {
        m_children->setPlainText(QStringLiteral("This machine is not linked to any others."));
    } else {
        QStringList lines;
        for (int c : node.children) {
            const Tico *child = c == NoNode ? nullptr : project.node(c);
            if (!child)
                continue;
            lines << child->dnsName << child->addressLabel;
        }
        m_children->setPlainText(lines.join(QLatin1Char('\n')));
    }

    // CR LF is replaced before lone CR, so "a\r\nb" becomes "a\nb" rather than "a\n\nb".
    QString description = node.description;
    description.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    description.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_description->setPlainText(description);
    // Shows, for example, "Pos. X= 120, Pos. Y= 45.".
    m_position->setText(QStringLiteral("Pos. X= ") + QString::number(node.x) + QStringLiteral(", Pos. Y= ")
                        + QString::number(node.y) + QStringLiteral("."));
    setExcluded(node.analysisState == StateExcluded);
}
