#pragma once
// TfrmFlotante, "Pendientes para pasar a recoger": the floating list of rented
// goods to pick up, always on top and not modal. The main window creates it
// once and shows it again from its ribbon; it lives as long as its owner.

#include "core/ui/RowTableModel.h"
#include "inventory/rentals/RentalPickup.h"

#include <QDate>
#include <QWidget>

class QListView;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TfrmFlotante : public QWidget
{
public:
    explicit TfrmFlotante(QWidget *owner);

    enum class Column { Productos, Descripcion, Cliente, Fecha, Hora, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::PickupLine, Column>;

    QListView *lvFechas;
    QTableView *tvData;
    QPlainTextEdit *edNotas;
    QPushButton *cmdRecibido;
    Model *memData;
    QStandardItemModel *sqlFechas;

    // Reloads the lines due up to today and the dates strip.
    void refresh();
    // Lines are due today or earlier (show_pasarRecogerHoy decides whether to show at once).
    bool hasLinesDue() const;
    void cmdRecibidoClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadLines(const std::optional<QDate> &day);
    void loadDates();
    void showNotes();
    QDate Fdate;
};
