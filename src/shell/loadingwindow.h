#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
struct Tico;

// Tcargar: shown while a project is loaded or emptied; lists the loaded machines newest first.
class LoadingWindow : public QDialog
{
    Q_OBJECT

public:
    explicit LoadingWindow(QWidget *parent = nullptr);

    void reset();
    // One loaded machine: the progress bar advances and the machine goes to the top of the list.
    void addNode(int loaded, int total, const Tico &node);

    QListWidget *list() const { return m_list; }
    QProgressBar *progressBar() const { return m_progress; }

private:
    QLabel *m_object;
    QProgressBar *m_progress;
    QListWidget *m_list;
};
