/*
 * Lets the user choose which supplier's pending quantity covers a wanted amount of one product.
 * The caller sets FIDProd and FQty before showing it; showEvent then loads one row per supplier
 * and description, and cmdAceptarClick writes the answer into the public fields just before
 * accepting. Cancelling leaves those fields as the caller set them.
 */
#include "inventory/pending/frm_SelectInPendientes.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/ui/DialogParts.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;
using Supply = inv::PendingSupply;

TfrmSelectInPendientes::TfrmSelectInPendientes(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectInPendientes"));
    setWindowTitle(QStringLiteral("Entradas pendientes"));
    sqlProductos = new Model({{{QStringLiteral("Proveedor"), [](const Supply &s) { return QVariant(s.supplierName); }},
                               {QStringLiteral("Producto"), [](const Supply &s) { return QVariant(s.desc); }},
                               {QStringLiteral("Cantidad"), [](const Supply &s) { return QVariant(s.qty); },
                                Qt::AlignRight | Qt::AlignVCenter}}},
                             this);
    auto *root = new QVBoxLayout(this);
    tvProductos = named(new QTableView, "tvProductos");
    tvProductos->setModel(sqlProductos);
    inv::ui::readOnlyRows(tvProductos);
    root->addWidget(tvProductos);
    cmdAceptar = button("cmdAceptar", QStringLiteral("&Aceptar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    inv::ui::addButtonRow(root, {cmdAceptar, cmdCancelar});
    connect(cmdAceptar, &QPushButton::clicked, this, &TfrmSelectInPendientes::cmdAceptarClick);
    connect(tvProductos, &QTableView::doubleClicked, this, &TfrmSelectInPendientes::cmdAceptarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 320);
}

void TfrmSelectInPendientes::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    try {
        sqlProductos->load(inv::pendingBySupplier(dmData->dbQXV2(), FIDProd));
    } catch (const qv::DbError &) {
        sqlProductos->load({});
    }
    // The first row is selected so that Aceptar works without a click, since cmdAceptarClick acts
    // on the view's current index.
    if (sqlProductos->rowCount() > 0)
        tvProductos->selectRow(0);
}

void TfrmSelectInPendientes::cmdAceptarClick()
{
    const QModelIndex at = tvProductos->currentIndex();
    if (sqlProductos->rowCount() == 0 || !at.isValid())
        return;
    const Supply s = sqlProductos->row(at.row());
    // With 10 wanted and 6 pending the user is asked: yes lowers FQty to 6, any other answer keeps
    // the dialog open and FQty at 10. With 4 wanted, FQty stays 4 and FQtyInv still becomes 6.
    if (s.qty < FQty) {
        if (TSpanishDialog::MessageDlg(QString::fromUtf8(inv::PendingBelowWanted), mtConfirmation, mbYes | mbNo) !=
            mrYes)
            return;
        FQty = s.qty;
    }
    FQtyInv = s.qty;
    FIDProv = s.supplier;
    accept();
}
