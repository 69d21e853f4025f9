#pragma once
// TfrmConfig, "Configuración": what belongs to this terminal rather than to the
// business. The station row is edited in the window and saved by "&Ok";
// devices, extra printers and format copies are saved at each action and stay
// when the window is cancelled. The scale's port is open only during a test.
// Also here: Tfrmeditorprint (one extra printer) and Tfrmlocalcomando (the
// command of one serial device).

#include "core/settings/TerminalSettings.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <QSerialPort>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QWidget;

class Tfrmeditorprint : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmeditorprint(QWidget *parent = nullptr);
    QComboBox *cbPrinter = nullptr;
    QCheckBox *chActivar = nullptr;
};

class Tfrmlocalcomando : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlocalcomando(QWidget *parent = nullptr);
    QCheckBox *chUse = nullptr;
    QLineEdit *edComando = nullptr;
    QWidget *pnBascula = nullptr;
    QSpinBox *spnChars = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfig(QWidget *parent = nullptr);
    ~TfrmConfig() override;

    enum class FormatColumn { Formato, Usado, Count };
    enum class OtherColumn { Impresora, Activo, Count };
    enum class DeviceColumn { Usar, Puerto, Comando, Dispositivo, Count };
    using FormatModel = qv::ui::RowTableModel<qv::terminal::ReportCopy, FormatColumn>;
    using OtherModel = qv::ui::RowTableModel<qv::terminal::OtherPrinter, OtherColumn>;
    using DeviceModel = qv::ui::RowTableModel<qv::terminal::HardwareRow, DeviceColumn>;

    int FrestarChar = 0;
    // Replaces the printer list of the three printer boxes (the installed CUPS queues by default).

    void cmdOkClick();
    void cmdDescargarClick();
    void cmdEditarPlantillaClick();
    void cmdAgregarClick();
    void cmdEditarPrintClick();
    void cmdEliminarClick();
    void cmdEditarPuertoClick();
    void cmdEditarComandoClick();
    void cmdProbarClick();
    void cmdLimpiarClick();

    // The device kind of the current row of the device grid; -1 without rows.
    int currentDevice() const;
    void selectDevice(int tipo);
    QSerialPort &port() { return m_port; }
    const qv::terminal::StationRow &station() const { return m_station; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillPrinters();
    void reloadFormats(int idInternal = -1);
    void reloadOtherPrinters();
    void reloadDevices(int tipo = -1);
    void editOtherPrinter(const qv::terminal::OtherPrinter &row);
    QString prepararPuerto(int tipo);
    void browseFile(QLineEdit *edit, const QString &filter);

    qv::terminal::StationRow m_station;
    bool m_mesas = false;
    QTabWidget *m_pages = nullptr;
    QComboBox *m_tickets = nullptr, *m_reports = nullptr, *m_marbs = nullptr;
    QCheckBox *m_prevTicket = nullptr, *m_prevReport = nullptr, *m_prevMarbs = nullptr;
    QCheckBox *m_comandero = nullptr, *m_teclado = nullptr, *m_notif = nullptr;
    QTableView *m_formats = nullptr, *m_others = nullptr, *m_devices = nullptr;
    FormatModel *m_formatRows = nullptr;
    OtherModel *m_otherRows = nullptr;
    DeviceModel *m_deviceRows = nullptr;
    QWidget *m_rutas = nullptr;
    QLineEdit *m_key = nullptr, *m_cer = nullptr, *m_fact = nullptr, *m_croquis = nullptr;
    QCheckBox *m_server = nullptr, *m_respaldo = nullptr, *m_grid = nullptr, *m_servicio = nullptr;
    QLineEdit *m_read = nullptr;
    QPushButton *m_limpiar = nullptr;
    QSerialPort m_port;
};
