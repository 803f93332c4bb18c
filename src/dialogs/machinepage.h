#pragma once

#include <QWidget>

class Project;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
struct Tico;

// Page 0, "Machine properties": what the project holds about the machine, for
// reading. Only its "Do not analyze this machine." box can be changed (it mirrors
// the one on "Modify properties"), and its links open other pages.
class MachinePage : public QWidget
{
    Q_OBJECT
public:
    explicit MachinePage(QWidget *parent = nullptr);

    // Fills the page from the node (the showing step).
    void showNode(const Project &project, const Tico &node);
    // The large title: machineName, or the name label text when machineName is empty.
    void setTitle(const QString &title);
    // The type line and its 64-pixel picture.
    void showType(int nodeType);
    // The DNS name and the address with its warning picture (shown while the state is 0).
    void showIdentity(const Tico &node);
    // The warning picture beside the IP address.
    void setAddressWarning(bool shown);
    // The check box and its warning picture, without telling anyone.
    void setExcluded(bool excluded);

    QLabel *titleLabel() const { return m_title; }
    QLabel *typeLabel() const { return m_type; }
    QLabel *typePicture() const { return m_typePicture; }
    QLabel *dnsLabel() const { return m_dns; }
    QLabel *addressLabel() const { return m_address; }
    QLabel *addressWarning() const { return m_addressWarning; }
    QLabel *macLabel() const { return m_mac; }
    QLabel *manufacturerLabel() const { return m_manufacturer; }
    QLabel *parentDnsLabel() const { return m_parentDns; }
    QLabel *parentAddressLabel() const { return m_parentAddress; }
    QPlainTextEdit *childrenBox() const { return m_children; }
    QPlainTextEdit *descriptionBox() const { return m_description; }
    QLabel *positionLabel() const { return m_position; }
    QCheckBox *excludedBox() const { return m_excluded; }
    QLabel *excludedWarning() const { return m_excludedWarning; }
    QLabel *modifyValuesLink() const { return m_modifyValues; }
    QLabel *moreDataLink() const { return m_moreData; }
    QLabel *moreInformationLink() const { return m_moreInformation; }

signals:
    // The user checked or unchecked "Do not analyze this machine.".
    void excludedToggled(bool excluded);
    // A link asks for another page (3 "Individual errors control", 6 "Other data").
    void pageRequested(int page);

private:
    QLabel *m_title;
    QLabel *m_type;
    QLabel *m_typePicture;
    QLabel *m_dns;
    QLabel *m_address;
    QLabel *m_addressWarning;
    QLabel *m_mac;
    QLabel *m_manufacturer;
    QLabel *m_parentDns;
    QLabel *m_parentAddress;
    QPlainTextEdit *m_children;
    QPlainTextEdit *m_description;
    QLabel *m_position;
    QCheckBox *m_excluded;
    QLabel *m_excludedWarning;
    QLabel *m_modifyValues;
    QLabel *m_moreData;
    QLabel *m_moreInformation;
};
