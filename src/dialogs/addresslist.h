#pragma once

#include <QString>

class QComboBox;
class QListWidget;
class QWidget;

// The e-mail address editors of the action dialog and the project properties: a box
// with the sorted drop-down of earlier addresses and the list being edited.
namespace AddressList {

// "Add >>" (or Enter in the box): the trimmed text, refused with the address rule's
// message; otherwise listed once and, when new to the drop-down, kept in the program
// folder's address book. The box is emptied and keeps the focus.
void addTyped(QWidget *owner, QComboBox *box, QListWidget *list, const QString &programFolder);

// "<< Delete": the selected address goes; nothing happens without one.
void deleteSelected(QListWidget *list);

} // namespace AddressList
