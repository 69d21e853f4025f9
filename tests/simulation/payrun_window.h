// The pay run as the shop makes it: "Pagar" on a planned note opens its
// instalments; a row's late charge is removed with "Quitar penalización" or
// "Quitar Recargo" and the question answered, each instalment chosen by a
// double click and its amount typed in "Guardar pago", then "&Ok", and the
// credit payment window's "&Aceptar" once another till had its turn. A payment
// refused says why, writes nothing, and stays refused on a second press of
// either window; the cashier then cancels both.
#pragma once

#include "return_window.h"
#include "accounts/payments/PaymentSave.h"
#include "accounts/payrun/frm_pagarCorrida.h"
#include "accounts/payrun/frm_savepagol.h"

#include <cmath>
#include <optional>

namespace qvsim {

struct PayRunRow {
    qv::Currency monto, penalty, surcharge; // what the window must load
    bool remove = false;                    // its late charge removed first
    bool choose = false;
    std::optional<qv::Currency> typed; // typed in "Guardar pago"; none takes the amount proposed
};

struct PayRunWindowStep {
    int note = 0; // DOCUMENTS.id
    std::vector<PayRunRow> rows;
    qv::Currency amount; // what the payment window must take
    bool saved = true;
    std::function<void()> meanwhile; // the other till's turn, both windows open
};

// The payment the pay run took, 0 when refused as it had to be; any other
// outcome fails the step with what the windows showed.
inline int payRunInWindow(const PayRunWindowStep &step)
{
    CashierLogged cashier;
    const QString plan = QStringLiteral("select list(monto || '/' || coalesce(monto_penalizacion, 0) || '/' || "
                                        "coalesce(recargo, 0) || '/' || estatus, ' ') from (select * from "
                                        "documents_corrida where id_doc = ? order by seq)");
    const auto state = [&] {
        return value(plan, {step.note}).toString() + QLatin1Char('|') +
               value("select amount_saldo from documents where id = ?", {step.note}).toString() + QLatin1Char('|') +
               value("select count(*) from documents_cred_payment").toString();
    };
    const QStringList refusals{QString::fromUtf8(qv::acct::pay::RecordTaken),
                               QString::fromUtf8(qv::acct::pay::BalanceTaken),
                               QString::fromUtf8(qv::acct::pay::BalanceMoved)};
    std::string failure;
    std::exception_ptr thrown;
    int saved = 0;
    {
        ProgramWindows program;
        WindowAnswer running("frmPagarcorrida", [&](QWidget *w) {
            auto *run = static_cast<TfrmPagarcorrida *>(w);
            const auto fail = [&](const std::string &why) {
                failure = why + " (\"" + program.said() + "\")";
                run->reject();
            };
            const auto active = [run] {
                QApplication::setActiveWindow(run);
                (void)QTest::qWaitForWindowActive(run, 1000);
            };
            if (run->model().rowCount() != int(step.rows.size()))
                return fail("the pay run shows " + std::to_string(run->model().rowCount()) + " instalments, not " +
                            std::to_string(step.rows.size()));
            for (size_t k = 0; k < step.rows.size(); ++k) {
                const PayRunRow &r = step.rows[k];
                const auto &i = run->model().rows()[k].plan;
                if (i.monto != r.monto || i.penalizacion != r.penalty || i.recargo != r.surcharge)
                    return fail("the pay run loaded instalment " + std::to_string(k) + " as " +
                                i.monto.toString(2).toStdString() + "/" + i.penalizacion.toString(2).toStdString() +
                                "/" + i.recargo.toString(2).toStdString());
            }
            for (size_t k = 0; k < step.rows.size(); ++k) {
                if (!step.rows[k].remove)
                    continue;
                clickRow(run->tvCorrida, int(k));
                QTest::mouseClick(step.rows[k].penalty > qv::Currency() ? run->cmdQuitarPenalizacion
                                                                        : run->cmdQuitarRecargo,
                                  Qt::LeftButton);
                const PayRunRow &r = step.rows[k];
                const auto &i = run->model().rows()[k].plan;
                if (i.penalizacion + i.recargo != (r.penalty > qv::Currency() ? r.surcharge : r.penalty))
                    return fail("the late charge of instalment " + std::to_string(k) + " was not removed");
            }
            for (size_t k = 0; k < step.rows.size(); ++k) {
                if (!step.rows[k].choose)
                    continue;
                const std::optional<qv::Currency> typed = step.rows[k].typed;
                WindowAnswer amount("frmsavepagol", [typed](QWidget *d) {
                    if (typed)
                        typeKeys(typed->toString(2)); // the box opens focused, its amount selected
                    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
                    if (d->isVisible())
                        static_cast<QDialog *>(d)->reject();
                });
                clickRow(run->tvCorrida, int(k));
                QTest::mouseDClick(run->tvCorrida->viewport(), Qt::LeftButton, {},
                                   run->tvCorrida->visualRect(run->tvCorrida->currentIndex()).center());
                if (!amount.answered())
                    return fail("\"Guardar pago\" did not open on instalment " + std::to_string(k));
                active();
                if (!run->model().rows()[k].selected)
                    return fail("instalment " + std::to_string(k) + " is not chosen after \"Guardar pago\"");
            }
            QString before; // what the save found, once the other till had its turn
            // "&Aceptar" in the payment window, after the other till's turn on the first time; what it did.
            struct Press {
                bool opened = false, refused = false;
            };
            const auto pay = [&](bool first) {
                Press p;
                WindowAnswer paying("frmCredpayment", [&](QWidget *d) {
                    auto *payment = static_cast<TfrmCredpayment *>(d);
                    const auto failHere = [&](const std::string &why) {
                        failure = why + " (\"" + program.said() + "\")";
                        payment->reject();
                    };
                    p.opened = true;
                    // The box shows the amount to the cent.
                    if (std::abs(payment->edMonto->value() - step.amount.toDouble()) > 0.0051)
                        return failHere("the payment window offers " + std::to_string(payment->edMonto->value()) +
                                        ", not " + step.amount.toString(4).toStdString());
                    if (first) {
                        try {
                            if (step.meanwhile)
                                step.meanwhile();
                        } catch (...) {
                            thrown = std::current_exception();
                            return payment->reject();
                        }
                        before = state();
                    }
                    const int said = program.count();
                    QTest::mouseClick(payment->cmdOk, Qt::LeftButton);
                    if (!payment->isVisible()) {
                        if (!step.saved)
                            failHere(payment->result() == QDialog::Accepted
                                         ? "the payment window closed as paid"
                                         : "the payment window closed on the refused payment");
                        return;
                    }
                    p.refused = true;
                    if (step.saved)
                        return failHere("the payment window did not take the payment");
                    // The first refusal names why; a second press of either window writes nothing.
                    const QString words = QString::fromStdString(program.said());
                    if (program.count() == said || (first && !refusals.contains(words)) || state() != before)
                        return failHere(first ? "the payment window did not refuse in the program's words, writing "
                                                "nothing"
                                              : "a second \"&Ok\" on the refused pay run was not refused again");
                    if (first) {
                        const int again = program.count();
                        QTest::mouseClick(payment->cmdOk, Qt::LeftButton);
                        if (!payment->isVisible() || program.count() == again ||
                            !refusals.contains(QString::fromStdString(program.said())) || state() != before)
                            return failHere("a second \"&Aceptar\" on the refused payment was not refused again");
                    }
                    QTest::mouseClick(payment->cmdCancel, Qt::LeftButton);
                });
                QTest::mouseClick(run->cmdOk, Qt::LeftButton);
                return p;
            };
            const Press first = pay(true);
            if (thrown)
                return run->reject();
            if (!failure.empty())
                return run->reject();
            if (!first.opened)
                return fail("the payment window did not open");
            if (step.saved) {
                if (run->isVisible() || run->result() != QDialog::Accepted)
                    return fail("the pay run did not close as paid");
                saved = int(number("select max(id) from documents_cred_payment"));
                return;
            }
            if (!run->isVisible())
                return fail(run->result() == QDialog::Accepted ? "the pay run closed as paid" : "the pay run closed");
            // "&Ok" again opens the payment window again on the same choice: refused, nothing written.
            const Press second = pay(false);
            if (!failure.empty())
                return run->reject();
            if (!run->isVisible() || state() != before || (second.opened && !second.refused))
                return fail("a second \"&Ok\" on the refused pay run was not refused again");
            QTest::mouseClick(run->cmdCancel, Qt::LeftButton);
        });
        const bool paid = qv::mainwin::documentWindows().payInstalments(nullptr, step.note);
        windowStepEnded(thrown, running, "the pay run did not open", program, failure);
        if (paid != (saved > 0))
            RC_FAIL("the pay run's answer is not what its window did");
    }
    return saved;
}

} // namespace qvsim
