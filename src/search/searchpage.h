#pragma once

#include "discovery/rangesearch.h"

#include <QWidget>

class LampRow;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class ResultsGrid;

// The page "Advanced search of machines": the two addresses, the networks list,
// the options and filters, the port list, "Analyze" and "Stop", the progress
// bar, nine lamps, the address display and the results grid. It only holds the
// controls and their key and tick rules; MachineSearch runs the search.
class SearchPage : public QWidget
{
    Q_OBJECT

public:
    explicit SearchPage(QWidget *parent = nullptr);

    // The eight address boxes: four initial parts, then four final parts.
    QLineEdit *addressBox(int i) const { return m_boxes.value(i); }
    QStringList boxTexts() const;
    // Puts an address's four parts into both addresses' boxes (start-up).
    void setBothAddresses(const QString &address);

    // The networks list
    QListWidget *networks() const { return m_networks; }
    QPushButton *refreshButton() const { return m_refresh; }
    void fillNetworks(const QStringList &addresses);
    void setAllNetworksChecked(bool checked);
    QStringList checkedNetworks() const;

    QLineEdit *timeoutBox() const { return m_timeout; }
    QCheckBox *nameRequiredCheck() const { return m_nameRequired; }
    QCheckBox *nameTextCheck() const { return m_nameTextOn; }
    QLineEdit *nameTextBox() const { return m_nameText; }
    QCheckBox *ignoreCaseCheck() const { return m_ignoreCase; }
    QCheckBox *responseLimitCheck() const { return m_limitOn; }
    QLineEdit *responseLimitBox() const { return m_limit; }
    QCheckBox *portsCheck() const { return m_portsOn; }
    QCheckBox *tcpCheck() const { return m_tcp; }
    QCheckBox *udpCheck() const { return m_udp; }
    QLineEdit *udpTimeoutBox() const { return m_udpTimeout; }
    QLineEdit *portBox() const { return m_portBox; }
    QPushButton *addPortButton() const { return m_addPort; }
    QPushButton *deletePortButton() const { return m_deletePort; }
    QPushButton *clearPortsButton() const { return m_clearPorts; }
    QListWidget *portList() const { return m_ports; }
    QGroupBox *byProcessBox() const { return m_byProcess; }
    QComboBox *processBox() const { return m_processes; }
    QPushButton *addProcessButton() const { return m_addProcess; }
    // Fills "By process" from the port table (loaded at start-up) and shows it.
    void setProcessList(const QStringList &processes);
    // "Add >>" under "By process": the ports of the chosen process go to the end
    // of the list, each unless an item already holds it.
    void addProcessPorts();

    QPushButton *analyzeButton() const { return m_analyze; }
    QPushButton *stopButton() const { return m_stop; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *addressDisplay() const { return m_addressDisplay; }
    QLabel *foundLabel() const { return m_found; }
    QProgressBar *progressBar() const { return m_progress; }
    LampRow *lamps() const { return m_lamps; }
    ResultsGrid *grid() const { return m_grid; }

    // "Add >>": the refusal text, or empty when the port was added or selected.
    QString addPort();

    // The options as the controls hold them (the search applies its own rules on top).
    RangeOptions options() const;
    // Prepare: a ports option without ports, a name text option without text and a
    // response limit without a value are switched off on the page too.
    void switchOffEmptyOptions();
    // Network mode: every filter option off.
    void switchOffFilters();
    // Every option control (the networks list, the boxes, the filters, the ports).
    void setOptionsEnabled(bool enabled);
    void setAddressBoxesEnabled(bool enabled);

    static inline const QString PortRefusal = QStringLiteral(
        "Error: \n\nThe port number cannot be added to the list.\nOnly numerical characters are allowed.\nThe "
        "number cannot be smaller than 0 nor greater than 65535.");

signals:
    void analyzeClicked();
    void stopClicked();
    void refreshClicked();
    // "Add >>" refused the port box: the text to show.
    void portRefused(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void networkTicked();
    QLineEdit *digitBox(int maxLength, const QString &name);

    QList<QLineEdit *> m_boxes;
    QListWidget *m_networks;
    QPushButton *m_refresh;
    QLineEdit *m_timeout;
    QCheckBox *m_nameRequired;
    QCheckBox *m_nameTextOn;
    QLineEdit *m_nameText;
    QCheckBox *m_ignoreCase;
    QCheckBox *m_limitOn;
    QLineEdit *m_limit;
    QCheckBox *m_portsOn;
    QCheckBox *m_tcp;
    QCheckBox *m_udp;
    QLineEdit *m_udpTimeout;
    QLineEdit *m_portBox;
    QPushButton *m_addPort;
    QPushButton *m_deletePort;
    QPushButton *m_clearPorts;
    QListWidget *m_ports;
    QGroupBox *m_byProcess;
    QComboBox *m_processes;
    QPushButton *m_addProcess;
    QGroupBox *m_portsGroup;
    QPushButton *m_analyze;
    QPushButton *m_stop;
    QLabel *m_status;
    QLabel *m_addressDisplay;
    QLabel *m_found;
    QProgressBar *m_progress;
    LampRow *m_lamps;
    ResultsGrid *m_grid;
    bool m_ticking = false;
};
