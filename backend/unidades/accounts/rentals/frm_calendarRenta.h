#pragma once
// TfrmcalendarRenta, "Calendario": the bookings of product FIDProd as one-day
// events on a month view of our own (one cell per day, each event a caption in
// the rental colour). The caller puts the product's name into pnNombre.
// TfrmlistaAddInvPend, "Inventario pendiente": the quantities rentals left
// pending for product fidp, put back into stock by a double click.
// TfrmconfirmDatosalquiler, "Confirmar los datos del alquiler": the pick-up
// date, time and reference note of a rental being saved.

#include "accounts/rentals/RentalCalendar.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QDateEdit;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

class TfrmcalendarRenta : public QDialog
{
public:
    explicit TfrmcalendarRenta(QWidget *parent = nullptr);

    int FIDProd = 0;

    QLabel *pnNombre, *lbMes;
    QDateEdit *dtDel, *dtAl;
    QPushButton *cmdFiltrar, *cmdAnterior, *cmdSiguiente, *cmdInventario, *cmdCerrar;
    QWidget *scMonth; // the month view: one cell per day

    void cmdFiltrarClick();
    // Both dates one month forward (+1) or back (-1), then filter.
    void moveMonth(int months);
    const std::vector<qv::acct::RentalEvent> &events() const { return m_events; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadEvents();
    void drawMonth();
    QGridLayout *m_days;
    std::vector<qv::acct::RentalEvent> m_events;
};

class TfrmlistaAddInvPend : public QDialog
{
public:
    explicit TfrmlistaAddInvPend(QWidget *parent = nullptr);

    int fidp = 0;

    enum class Column { Numero, Producto, Captura, Entrega, Finalizado, Count };
    using Model = qv::ui::RowTableModel<qv::acct::PendingStock, Column>;

    QTableView *tvPendientes;
    QPushButton *cmdCerrar;
    Model *sqlPendientes;

    // The double click on a row.
    void applyRow(int row);
    void reload();

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmconfirmDatosalquiler : public QDialog
{
public:
    explicit TfrmconfirmDatosalquiler(QWidget *parent = nullptr);

    int Tag = 0;

    QDateEdit *dtRecoger;
    QTimeEdit *tmRecoger;
    QPlainTextEdit *edMemo;
    QPushButton *cmdAceptar, *cmdCancelar;

protected:
    void showEvent(QShowEvent *e) override;
};

namespace qv::acct {
// The rental windows behind the seams of the sales editor and its finish.
void installRentalWindows();
} // namespace qv::acct
