#pragma once

#include <QTimer>
#include <QWidget>

#include <array>

class MemoBox;
class OctetBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TextBox;
struct Tico;

// Page 1, "Modify properties": the machine's exclusion, type, address, names and
// description as working values that reach the node only through Apply, and the
// two lookups "Resolve DNS" and "Obtain IP".
class ModifyPage : public QWidget
{
    Q_OBJECT
public:
    explicit ModifyPage(QWidget *parent = nullptr);

    // The type list's entries (types 1..12 in order).
    static QStringList typeEntries();

    // Fills the page from the node (the showing step). For the local machine the
    // type list is disabled and shows "Local"; a type outside 1..12 shows "PC".
    void showNode(const Tico &node, bool local);
    // The multiple-machine window's page: the address and name groups hidden, the
    // start values "PC", included and the memo "-Do not modify-".
    void showMultiple(const QString &doNotModify);

    // The type list: the entry shown when the page was filled and the one shown now (-1: "Local").
    int shownTypeIndex() const { return m_shownTypeIndex; }
    int typeIndex() const;
    QPixmap typePreview() const;

    std::array<QString, 4> octetTexts() const;
    void setOctetTexts(const std::array<QString, 4> &texts);
    // The four boxes joined with dots, as typed.
    QString joinedOctets() const;

    QString dnsText() const;
    void setDnsText(const QString &text);
    QString nameText() const;
    void setNameText(const QString &text);
    bool sameAsDns() const;
    void setSameAsDns(bool on);
    bool showMachineName() const;
    void setShowMachineName(bool on);
    QString macText() const;
    QString manufacturerText() const;
    void setMac(const QString &text);
    void setManufacturer(const QString &text);
    // The memo's lines joined by CR LF.
    QString descriptionText() const;

    void setExcluded(bool excluded);
    bool isExcluded() const;
    // The warning picture of a machine without an address (state 0).
    void setAddressWarning(bool shown);

    // Whether lookups can be started at all (a starter is registered).
    void setLookupsAvailable(bool available);
    // A lookup begins: the buttons and text boxes are disabled and the busy
    // animation runs (1: the octet boxes show dashes, 2: the DNS box "Resolviendo" and dots).
    void beginBusy(int mode);
    // The lookup ended: the animation stops, the boxes are enabled again, "Obtain IP"
    // is disabled when the DNS box is empty.
    void endBusy();
    // A lookup that never started: the texts the animation covered come back.
    void abandonBusy();
    bool isBusy() const { return m_busyMode != 0; }
    int busyMode() const { return m_busyMode; }
    // One step of the busy animation (the 100 ms timer runs it).
    void animationTick();
    QTimer &animationTimer() { return m_animation; }

    QCheckBox *excludedBox() const { return m_excluded; }
    QLabel *excludedWarning() const { return m_excludedWarning; }
    QLabel *addressWarning() const { return m_addressWarning; }
    QComboBox *typeList() const { return m_type; }
    QLabel *typePicture() const { return m_typePicture; }
    OctetBox *octetBox(int i) const { return m_octets[size_t(i)]; }
    QPushButton *resolveDnsButton() const { return m_resolveDns; }
    QPushButton *obtainIpButton() const { return m_obtainIp; }
    TextBox *dnsBox() const { return m_dns; }
    TextBox *nameBox() const { return m_name; }
    QCheckBox *sameAsDnsBox() const { return m_sameAsDns; }
    QCheckBox *showNameBox() const { return m_showName; }
    QLabel *macLabel() const { return m_mac; }
    QLabel *manufacturerLabel() const { return m_manufacturer; }
    MemoBox *descriptionBox() const { return m_description; }

signals:
    void excludedToggled(bool excluded);
    void obtainIpRequested();
    void resolveDnsRequested();

private:
    void dnsEdited(const QString &text);
    void sameAsDnsClicked(bool on);
    void setControlsEnabled(bool enabled);
    void updateObtainIp();

    QCheckBox *m_excluded;
    QLabel *m_excludedWarning;
    QComboBox *m_type;
    QLabel *m_typePicture;
    std::array<OctetBox *, 4> m_octets{};
    QLabel *m_addressWarning;
    QPushButton *m_resolveDns;
    QPushButton *m_obtainIp;
    TextBox *m_dns;
    QLabel *m_manufacturer;
    QLabel *m_mac;
    TextBox *m_name;
    QCheckBox *m_sameAsDns;
    QCheckBox *m_showName;
    MemoBox *m_description;

    int m_shownTypeIndex = 0;
    bool m_lookupsAvailable = false;
    int m_busyMode = 0;
    int m_animationStep = 0;
    std::array<QString, 4> m_savedOctets;
    QString m_savedDns;
    QTimer m_animation;
};
