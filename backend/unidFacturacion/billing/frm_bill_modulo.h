#pragma once
// "Módulo de facturación" (TfrmBillModulo): an invoice captured straight from
// products, previewed, stamped and stored (rules in BillModulo.h and GuardarFactura.h).
#include "billing/GuardarFactura.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

class TfrmBillModulo : public QDialog {
public:
    enum class ColumnSearch { Existencia, Descripcion, Count };
    enum class ColumnParts { Cantidad, Descripcion, SubTotal, Impuesto, Total, Count };
    explicit TfrmBillModulo(QWidget *parent = nullptr);

    int FCID = 0;
    QString FstrCondicionPago;
    QString FstrRFC;
    bool FMultiImpuesto = false;
    qv::Currency FSumSubTotalNeto, FTSub, FTTax, FTTotal;
    // A stamp whose rows are still to be stored by the next "Guardar".
    qv::billing::FacturaPendiente FPendiente;

    QPushButton *cmdOk, *cmdCancel, *cmdPrevio, *btnSave;
    QLabel *lbCliente;
    QComboBox *lucbMetodopago, *lucbPmtMtd, *lucbUsoCfdi;
    QCheckBox *chFacturar;
    QDateEdit *dtDate;
    QTimeEdit *tmTime;
    QPlainTextEdit *memNotas;
    QLineEdit *edSubTotal, *edIva, *edTotal, *edSearch;
    QPushButton *spnBusqueda, *cmdRefreshS, *cmdClear, *cmdAdd, *cmdProds, *cmdAjustar, *cmdEdit, *cmdDel;
    QTableView *tvSearchprodBill, *tvPartsAddS;
    qv::ui::RowTableModel<qv::editor::SearchRow, ColumnSearch> *sqlProductos;
    qv::ui::RowTableModel<qv::billing::LineaFactura, ColumnParts> *dsLD_Parts;

    void FormShow();
    void load_metodopago();
    void lucbMetodopagoPropertiesEditValueChanged();
    void selectCliente(int nID);
    void cmdOkClick();
    void spnBusquedaClick();
    void cmdRefreshSClick();
    void tvSearchprodBillDblClick();
    void cmdAddClick();
    void cmdProdsClick();
    bool Insertlocal(const QString &strSearch, double nQtyAdquirido);
    void change_existencias(bool bEdit);
    void fincre_decrekey(int tecla);
    void cmdAjustarClick();
    void cmdEditClick();
    void cmdDelClick();
    void calculando_totales();
    void cmdPrevioClick();
    void btnSaveClick();
    void cmdCancelClick();

    // The module's rounding digit now.
    int digito() const;
    // The seq of the current line, 0 when none.
    int currentSeq() const;

    // Closing with a stamp still to be stored asks first.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qv::billing::CapturaFactura captura() const;
    void refreshLines(int seq = 0);
    void enableButtons(bool on);
    bool m_shown = false;
    QString m_lastSearch;
};
