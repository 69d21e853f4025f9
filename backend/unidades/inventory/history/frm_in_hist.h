#pragma once
// TfrmInHist, "Historial de entradas": entries under their filters with each
// entry's lines beneath it, the printed entry, and the doors to the supplier
// payments, their history and the goods still pending. FBrefresh is true after
// goods were received (the caller reloads its products).

#include "inventory/history/InOutHistory.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;

class TfrmInHist : public QDialog
{
public:
    explicit TfrmInHist(QWidget *parent = nullptr);

    bool FBrefresh = false;

    QCheckBox *chFecha, *chProveedor, *chEstatus;
    QDateEdit *dtDate1, *dtDate2;
    QComboBox *cbTipoFecha, *lucbProveedor, *cbEstatus;
    QPushButton *cmdFiltrar, *cmdImprimir, *cmdEntradaFisica, *cmdAgregarPago, *cmdHistorialPagos, *cmdCerrar;
    QLineEdit *edBuscar;
    QTreeView *tvIn;
    QLabel *lbTotal, *lbPagado, *lbSaldo;
    QStandardItemModel *sqlIn;

    void cmdFiltrarClick();
    void cmdImprimirClick();
    void cmdEntradaFisicaClick();
    void cmdAgregarPagoClick();
    void cmdHistorialPagosClick();

    // The entry of the focused row (a line's own entry), nullptr when none.
    const qv::inventory::EntryRow *focusedEntry() const;
    const std::vector<qv::inventory::EntryRow> &entries() const { return m_entries; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reopen(int focusId = 0);
    void focusChanged();
    std::vector<qv::inventory::EntryRow> m_entries;
    qv::inventory::EntryFilter m_filter; // the text last set
    bool m_opened = false;
    QSortFilterProxyModel *m_search;
};
