#pragma once
// TfrmViewIOHist, "Ver historial por entrada y salida": the signed movements of
// product FPID in a date range, the footer the net movement. Shown modally.

#include "core/ui/RowTableModel.h"
#include "inventory/kardex/Kardex.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

class TfrmViewIOHist : public QDialog
{
public:
    explicit TfrmViewIOHist(QWidget *parent = nullptr);
    ~TfrmViewIOHist() override;

    int FPID = 0;

    enum class Column {
        Folio,
        Fecha,
        Hora,
        Documento,
        Cantidad,
        Descripcion,
        Unitario,
        Total,
        Usuario,
        ClienteProv,
        Count
    };
    using Model = qv::ui::RowTableModel<qv::inventory::KardexRow, Column>;

    QLineEdit *edCode, *edCodeEx, *edBarcode, *edName, *edBuscar;
    QDateEdit *dtDel, *dtAl;
    QPushButton *cmdFiltro, *cmdImprimir, *cmdExportar, *cmdCerrar;
    QTableView *tvKardex;
    QLabel *lbSuma;
    Model *sqlKardex;

    void cmdFiltroClick();
    void cmdImprimirClick();
    void cmdExportarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QSortFilterProxyModel *m_search;
};
