/*
 * Implements the two address-list buttons. addTyped checks the box's trimmed text with
 * emailAddressRefusal, adds it to the list unless it is already there (compared
 * case-insensitively), and inserts an address that is new to the drop-down at its sorted place
 * before passing it to AddressBook::add. deleteSelected removes an item only when it is both
 * current and selected.
 */
#include "dialogs/addresslist.h"

#include "dialogs/prompts.h"
#include "engine/mailer.h"
#include "model/emailaddress.h"

#include <QComboBox>
#include <QListWidget>

namespace AddressList {

void addTyped(QWidget *owner, QComboBox *box, QListWidget *list, const QString &programFolder)
{
    const QString address = box->currentText().trimmed();
    if (!address.isEmpty()) {
        const QString refusal = emailAddressRefusal(address);
        if (!refusal.isEmpty()) {
            Prompts::instance().message(owner, refusal);
        } else {
            bool listed = false;
            for (int i = 0; i < list->count(); ++i)
                listed = listed || list->item(i)->text().compare(address, Qt::CaseInsensitive) == 0;
            if (!listed)
                list->addItem(address);
            bool inBook = false;
            for (int i = 0; i < box->count(); ++i)
                inBook = inBook || box->itemText(i).compare(address, Qt::CaseInsensitive) == 0;
            if (!inBook) {
                int at = 0;
                // Stops at the first entry that sorts after the address, ignoring case, so an
                // ordered drop-down stays ordered; with "a" and "c" present, "b" goes in at index
                // 1.
                while (at < box->count() && box->itemText(at).compare(address, Qt::CaseInsensitive) < 0)
                    ++at;
                box->insertItem(at, address);
                AddressBook::add(programFolder, address);
            }
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
    }
    box->setFocus(Qt::OtherFocusReason);
}

void deleteSelected(QListWidget *list)
{
    if (QListWidgetItem *item = list->currentItem(); item && item->isSelected())
        delete list->takeItem(list->row(item));
}

} // namespace AddressList
