#include "dialogs/connectionpage.h"

#include "model/project.h"

#include <QFormLayout>
#include <QLineEdit>

ConnectionPage::ConnectionPage(Project &project, int node, QWidget *parent)
    : QWidget(parent), m_project(project), m_node(node), m_timeout(new QLineEdit(this)),
      m_pingPort(new QLineEdit(this))
{
    m_timeout->setMaxLength(6);
    m_pingPort->setMaxLength(5);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Maximum time (TimeOut):"), m_timeout);
    form->addRow(QStringLiteral("Use the following port:"), m_pingPort);
}

void ConnectionPage::showNode()
{
    const Tico &node = *m_project.node(m_node);
    m_timeout->setText(QString::number(node.timeout));
    m_pingPort->setText(QString::number(node.pingPort));
}

void ConnectionPage::refreshStatistics() {}
void ConnectionPage::setLastState(const QString &) {}
void ConnectionPage::showReset() {}
QString ConnectionPage::timeoutText() const { return m_timeout->text(); }
QString ConnectionPage::pingPortText() const { return m_pingPort->text(); }
void ConnectionPage::timeoutApplied() {}
