#pragma once
// TfrmOutHist, "Historial de salidas": every output, its printout and its
// stock-transfer XML ("Generar").

#include "core/ui/RowTableModel.h"
#include "inventory/history/InOutHistory.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

class TfrmOutHist : public QDialog
{
public:
    explicit TfrmOutHist(QWidget *parent = nullptr);

    enum class Column { Id, Tipo, Fecha, Articulos, Notas, Usuario, FechaCaptura, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::OutputRow, Column>;

    QLineEdit *edBuscar;
    QTableView *tvOut;
    QPushButton *cmdImprimir, *cmdGenerar, *cmdCerrar;
    Model *tblOut;

    void cmdImprimirClick();
    void cmdGenerarClick();
    // The focused output's id, 0 when there is none.
    int focusedOutput() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QSortFilterProxyModel *m_search;
};
