#pragma once
// TfrmListVentasOtherBD, "Ventas  por base de datos": connects to another data
// source of this terminal, lists its sales of a date range and copies the lines
// of the chosen one into the working copy; OK when lines were copied.
// Rules: OtherSourceSales.h; the connection: core/db/OtherDataSource.h.

#include "accounts/othersource/OtherSourceSales.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableView;

class TfrmListVentasOtherBD : public QDialog {
    Q_OBJECT
public:
    enum class Column { Timbrado, Folio, Fecha, Hora, Cliente, Total, Saldo, Estatus, Clase, Count };
    using Model = qv::ui::RowTableModel<qv::acct::OtherSale, Column>;
    static constexpr const char *ConnectionName = "Otherdatabase";

    explicit TfrmListVentasOtherBD(QWidget *parent = nullptr);
    ~TfrmListVentasOtherBD() override;

    QComboBox *lucbBD;
    QDateEdit *dtDel, *dtAl;
    QPushButton *cmdFilter, *cmdOk, *cmdCancel;
    QTableView *tvOtherBD;

    void cmdFilterClick();
    void cmdOkClick();
    Model *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool conectar_origen(int id);

    Model *m_model;
    bool m_connected = false;
};
