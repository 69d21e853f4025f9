#pragma once
// "Lista de facturas" (TfrmListaBills): stamped invoices or payment complements
// with filters; on OK the chosen row's UUID, id and XML path. "Motivo de
// cancelación" (TfrmmotivoCancelbill): the SAT reason and, for "01", the UUID of
// the substitute document.
#include "dialogs/SeleccionCfdi.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

class TfrmListaBills : public QDialog {
public:
    enum class Column { Folio, Fecha, UUID, Cliente, Monto, Comprobante, Estatus, Count };
    explicit TfrmListaBills(QWidget *parent = nullptr);

    int FIDBill = 0;
    QString FstrUuid;
    QString FRuta;
    int FID = 0;
    // The kind chosen in rgTipo: 0 "Facturas", 1 "Complementos".
    int tipo() const;

    QRadioButton *rbFacturas, *rbComplementos;
    QComboBox *cbEstatus;
    QCheckBox *chCliente, *chDel;
    QPushButton *cmdSearch, *cmdFilter, *cmdOk;
    QLabel *lbCliente;
    QDateEdit *date1, *date2;
    QTableView *tvBilluuid;

    void cmdFilterClick();
    void cmdOkClick();
    void cmdSearchClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void rebuildEstatus();
    qv::ui::RowTableModel<qv::cfdi::FilaBill, Column> *m_model;
};

class TfrmmotivoCancelbill : public QDialog {
public:
    explicit TfrmmotivoCancelbill(QWidget *parent = nullptr);

    QString FClave;
    QString FUUID;
    int FIDBILL = 0;
    int FIDTipo = 0;

    QTableWidget *lucbClave;
    QGroupBox *gbUUID;
    QLineEdit *edUuid;
    QCheckBox *chManual;
    QPushButton *cmdXml, *cmdBD, *cmdOk;

    void cmdOkClick();
    void cmdBDClick();
    void cmdXmlClick();
    // The XML of a stamped document: its UUID in the box when it is an invoice or a complement.
    void cargarXml(const QString &path);
    QString claveActual() const;

private:
    void claveChanged();
};
