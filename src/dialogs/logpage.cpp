#include "dialogs/logpage.h"

#include "model/project.h"

#include <QFormLayout>
#include <QLineEdit>

LogPage::LogPage(Project &project, int node, QWidget *parent)
    : QWidget(parent), m_project(project), m_node(node), m_maxRecords(new QLineEdit(this))
{
    m_maxRecords->setMaxLength(5);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Store in each session at least"), m_maxRecords);
}

void LogPage::showNode() { m_maxRecords->setText(QString::number(m_project.node(m_node)->maxRecords)); }
void LogPage::refresh() {}
void LogPage::showReset() {}
QString LogPage::maxRecordsText() const { return m_maxRecords->text(); }
