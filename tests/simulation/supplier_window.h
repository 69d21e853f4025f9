// A payment to the supplier as the shop records it: "Historial de entradas"
// filtered, the entry's row, "Agregar pago", the amount typed (or "Saldar"
// for the whole balance) and "&Ok" once another till had its turn. A payment
// refused says so, writes nothing, and stays refused on a second press; the
// cashier then closes the dialog with "&Cancelar". Its cancellation goes the
// same way through "Historial pagos", the payment's row and "Cancelar".
#pragma once

#include "return_window.h"
#include "inventory/history/frm_in_hist.h"
#include "inventory/supplierpay/SupplierPayments.h"
#include "inventory/supplierpay/frm_HitorialpagosProv.h"
#include "inventory/supplierpay/frm_pagosaproveedor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeView>

namespace qvsim {

struct SupplierPayWindowStep {
    int entry = 0; // DEPOT_IN.id
    qv::Currency amount;
    bool settle = false; // "Saldar": the whole balance the dialog shows
    bool saved = true;   // what "&Ok" must do
    std::function<void()> meanwhile; // the other till's turn, the dialog open
};

// "Historial de entradas" filtered and the entry's row clicked.
inline void focusEntry(TfrmInHist &history, int entry, const ProgramWindows &program)
{
    qvtest::showActive(&history);
    QTest::mouseClick(history.cmdFiltrar, Qt::LeftButton);
    const QAbstractItemModel *rows = history.tvIn->model();
    QModelIndex cell;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const int i = rows->index(r, 0).data(Qt::UserRole + 1).toInt();
        if (i >= 0 && i < int(history.entries().size()) && history.entries()[std::size_t(i)].id == entry)
            cell = rows->index(r, 0);
    }
    if (!cell.isValid())
        RC_FAIL("the entry history does not list entry " + std::to_string(entry) + " (" + program.said() + ")");
    history.tvIn->scrollTo(cell);
    QTest::mouseClick(history.tvIn->viewport(), Qt::LeftButton, {}, history.tvIn->visualRect(cell).center());
    if (history.focusedEntry() == nullptr || history.focusedEntry()->id != entry)
        RC_FAIL("a click on entry " + std::to_string(entry) + " in the entry history did not focus it");
}

// Whether the dialog recorded the payment, as it had to; any other outcome
// fails the step with what the windows showed.
inline bool supplierPayInWindow(const SupplierPayWindowStep &step)
{
    CashierLogged cashier;
    const auto state = [&] {
        return value("select amount_saldo || '/' || amount_pagado || '/' || id_estatus from depot_in where id = ?",
                     {step.entry})
                   .toString() +
               QLatin1Char('|') + value("select count(*) from depot_in_pagos").toString();
    };
    std::string failure;
    std::exception_ptr thrown;
    bool saved = false;
    {
        ProgramWindows program;
        TfrmInHist history;
        focusEntry(history, step.entry, program);
        if (!history.cmdAgregarPago->isVisible())
            RC_FAIL("the entry history offers no \"Agregar pago\" on an entry owed");
        WindowAnswer paying("frmpagosaproveedor", [&](QWidget *w) {
            auto *pay = static_cast<Tfrmpagosaproveedor *>(w);
            const auto fail = [&](const std::string &why) {
                failure = why + " (\"" + program.said() + "\")";
                pay->reject();
            };
            if (step.settle) {
                clickBox(pay->chSaldar);
            } else {
                QTest::mouseClick(pay->edAbono, Qt::LeftButton);
                if (QApplication::focusWidget() != pay->edAbono)
                    return fail("a click in \"Abono\" did not put the caret there");
                typeKeys(step.amount.toString(2).replace(QLatin1Char('.'), pay->edAbono->locale().decimalPoint()));
            }
            try {
                if (step.meanwhile)
                    step.meanwhile();
            } catch (...) {
                thrown = std::current_exception();
                return pay->reject();
            }
            const QString before = state();
            const int said = program.count();
            QTest::mouseClick(pay->cmdOk, Qt::LeftButton);
            if (step.saved) {
                if (pay->isVisible() || pay->result() != QDialog::Accepted)
                    return fail("the payment dialog did not record the payment");
                saved = true;
                return;
            }
            if (!pay->isVisible())
                return fail(pay->result() == QDialog::Accepted ? "the payment dialog closed as recorded"
                                                               : "the payment dialog closed");
            const std::string changed = qv::ChangedMeanwhileMessage.toStdString();
            if (program.count() == said || program.said() != changed || state() != before)
                return fail("the payment dialog did not say another till changed the entry, writing nothing");
            // Pressed again it is refused again: nothing the dialog holds writes now.
            const int again = program.count();
            QTest::mouseClick(pay->cmdOk, Qt::LeftButton);
            if (!pay->isVisible() || program.count() == again || program.said() != changed || state() != before)
                return fail("a second \"&Ok\" on the refused payment was not refused again");
            QTest::mouseClick(pay->cmdCancelar, Qt::LeftButton);
        });
        QTest::mouseClick(history.cmdAgregarPago, Qt::LeftButton);
        windowStepEnded(thrown, paying, "the payment dialog did not open", program, failure);
        history.close();
    }
    return saved;
}

struct SupplierCancelWindowStep {
    int entry = 0, payment = 0; // DEPOT_IN.id, DEPOT_IN_PAGOS.id
    bool cancelled = true;      // what "Cancelar" must do
    std::function<void()> meanwhile;
};

// Whether the history cancelled the payment, as it had to; any other outcome
// fails the step with what the windows showed.
inline bool supplierCancelInWindow(const SupplierCancelWindowStep &step)
{
    CashierLogged cashier;
    const auto state = [&] {
        return value("select amount_saldo || '/' || amount_pagado || '/' || id_estatus from depot_in where id = ?",
                     {step.entry})
                   .toString() +
               QLatin1Char('|') +
               value("select list(id || ':' || coalesce(n_tipo, 0)) from depot_in_pagos where id_out = ?", {step.entry})
                   .toString();
    };
    const std::string taken = qv::inventory::PaymentAlreadyCancelled;
    std::string failure;
    std::exception_ptr thrown;
    bool cancelled = false;
    {
        ProgramWindows program;
        TfrmInHist history;
        focusEntry(history, step.entry, program);
        WindowAnswer listing("frmHitorialpagosProv", [&](QWidget *w) {
            auto *list = static_cast<TfrmHitorialpagosProv *>(w);
            const auto fail = [&](const std::string &why) {
                failure = why + " (\"" + program.said() + "\")";
                list->reject();
            };
            int row = -1;
            for (int r = 0; r < list->sqlCreditos->rowCount(); ++r)
                if (list->sqlCreditos->row(r).id == step.payment)
                    row = r;
            if (row < 0 || list->sqlCreditos->row(row).nTipo == 1)
                return fail("the payment history does not list payment " + std::to_string(step.payment) + " active");
            clickRow(list->tvCreditos, row);
            try {
                if (step.meanwhile)
                    step.meanwhile();
            } catch (...) {
                thrown = std::current_exception();
                return list->reject();
            }
            const QString before = state();
            const int said = program.count();
            QTest::mouseClick(list->cmdCancelar, Qt::LeftButton);
            if (!list->isVisible())
                return fail("the payment history closed on \"Cancelar\"");
            const auto shownCancelled = [&] {
                for (int r = 0; r < list->sqlCreditos->rowCount(); ++r)
                    if (list->sqlCreditos->row(r).id == step.payment)
                        return list->sqlCreditos->row(r).nTipo == 1;
                return false;
            };
            if (step.cancelled) {
                if (program.said() != qv::inventory::ConfirmPaymentCancel || state() == before || !shownCancelled())
                    return fail("the payment history did not cancel the payment and show it cancelled");
                cancelled = true;
            } else if (program.count() == said || program.said() != taken || state() != before || !shownCancelled()) {
                return fail("the payment history did not say the payment was cancelled meanwhile, writing nothing");
            }
            // Pressed again on the payment it now shows cancelled: refused, nothing written.
            clickRow(list->tvCreditos, row);
            const QString now = state();
            const int again = program.count();
            QTest::mouseClick(list->cmdCancelar, Qt::LeftButton);
            if (program.count() == again || program.said() != taken || state() != now)
                return fail("a second \"Cancelar\" on the cancelled payment was not refused");
            QTest::mouseClick(list->cmdCerrar, Qt::LeftButton);
        });
        QTest::mouseClick(history.cmdHistorialPagos, Qt::LeftButton);
        windowStepEnded(thrown, listing, "the payment history did not open", program, failure);
        history.close();
    }
    return cancelled;
}

} // namespace qvsim
