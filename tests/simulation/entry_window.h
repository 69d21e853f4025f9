// The stock entry as the shop captures it: "Entradas" opens "Entrada de
// producto"; the quantity typed, the product's code scanned (a lot's number
// typed in its window), its cost typed in the line's cost editor when it is
// not the product's own or is averaged, the reason, supplier, invoice and
// payment status chosen, and "Guardar" once another till had its turn. A save
// refused says why, writes nothing, and stays refused on a second press; the
// cashier then closes the window with "Cancelar".
#pragma once

#include "return_window.h"
#include "core/modules/dm_datapermisos.h"
#include "inventory/entries/frm_entry_dialogs.h"
#include "inventory/entries/frm_in_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

namespace qvsim {

struct EntryWindowStep {
    int product = 0;
    bool lot = false;
    int qty = 1;
    qv::Currency cost;    // typed in the cost editor; 0 with no average: the product's cost as added
    bool average = false; // "Actualizar producto con el costo promedio"
    bool updateCost = true;
    int status = 0;       // 0 no purchase, 1 paid, 2 owed
    QString refusal;      // what a refused save says; empty when it saves
    std::function<void()> meanwhile;
};

struct EntryWindowOutcome {
    int id = 0;              // the entry saved, 0 when refused as it had to be
    qv::inventory::InItem line; // the line as the window held it at "Guardar"
};

// Reasons of the entry window: a plain one and a purchase from a supplier.
constexpr int PlainReason = 61, PurchaseReason = 62;

inline void clickInto(QWidget *box)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->setFocus(); // a click on a spin box's arrows leaves the focus where it was
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
}

// A list chosen from as the cashier does: a click opens it, the start of the name typed finds the row, Enter takes it.
inline void chooseIn(QComboBox *list, const QString &start)
{
    QTest::mouseClick(list, Qt::LeftButton);
    if (QWidget *popup = QApplication::activePopupWidget()) {
        QWidget *rows = QApplication::focusWidget() && popup->isAncestorOf(QApplication::focusWidget())
                            ? QApplication::focusWidget()
                            : popup;
        QTest::keyClicks(rows, start);
        QTest::keyClick(rows, Qt::Key_Return);
    } else {
        typeKeys(start);
    }
}

inline EntryWindowOutcome entryInWindow(const EntryWindowStep &step)
{
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update or insert into cat_in_desc (id, name, b_entrada) values (?, "
                                                  "'ENTRADA SIMULADA', 0) matching (id)"),
                 {PlainReason});
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update or insert into cat_in_desc (id, name, b_entrada) values (?, "
                                                  "'PEDIDO DE PROVEEDOR', 1) matching (id)"),
                 {PurchaseReason});
    // The cashier sees costs.
    const QString code =
        value("select coalesce(nullif(trim(barcode), ''), code) from products where id = ?", {step.product}).toString();
    const bool costsShown = dmData->FViewDataCosto;
    dmData->FViewDataCosto = true;
    EntryWindowOutcome out;
    std::string failure;
    std::exception_ptr thrown;
    {
        CashierLogged cashier;
        ProgramWindows program;
        WindowAnswer editing("frmInEditor", [&](QWidget *w) {
            auto *editor = static_cast<TfrmInEditor *>(w);
            const auto fail = [&](const std::string &why) {
                failure = why + " (\"" + program.said() + "\")";
                editor->reject();
            };
            const auto active = [editor] {
                QApplication::setActiveWindow(editor);
                (void)QTest::qWaitForWindowActive(editor, 1000);
            };
            if (!editor->cxedcodebar->isVisible())
                return fail("the entry window shows no capture strip");
            clickInto(editor->cxspnC);
            typeKeys(QString::number(step.qty));
            QTest::mouseClick(editor->cxedcodebar, Qt::LeftButton);
            typeKeys(code);
            const int qty = step.qty;
            WindowAnswer lot("frmEditorlote", [qty](QWidget *d) {
                clickInto(d->findChild<QWidget *>(QStringLiteral("edLote")));
                typeKeys(QStringLiteral("E-%1").arg(qty));
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
                if (d->isVisible())
                    static_cast<QDialog *>(d)->reject();
            });
            pressKey(editor, Qt::Key_Return);
            if (step.lot && !lot.answered())
                return fail("the lot window did not open");
            active();
            if (editor->model()->rowCount() != 1 || editor->model()->rows()[0].qty != step.qty)
                return fail("the entry does not hold the line scanned");
            if (!step.updateCost)
                clickBox(editor->chUpdateCosto);
            if (editor->chUpdateCosto->isChecked() != step.updateCost)
                return fail("\"Actualizar precios de costo\" did not take the click");
            if (step.cost > qv::Currency() || step.average) {
                // The line's cost editor: the cost typed without tax, averaged when asked.
                const qv::Currency typed = step.cost > qv::Currency() ? step.cost : editor->model()->rows()[0].price;
                const bool average = step.average && step.updateCost;
                clickRow(editor->tvItems, 0);
                WindowAnswer cost("frmeditorInprecios", [typed, average](QWidget *d) {
                    auto *e = static_cast<TfrmeditorInprecios *>(d);
                    if (e->chTax->isChecked())
                        clickBox(e->chTax);
                    clickInto(e->curCost);
                    typeKeys(typed.toString(4));
                    if (average)
                        clickBox(e->chUpdateProm);
                    if (e->chTax->isChecked() || e->chUpdateProm->isChecked() != average)
                        return e->reject();
                    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
                    if (d->isVisible())
                        e->reject();
                });
                QTest::mouseClick(editor->cmdEdit, Qt::LeftButton);
                if (!cost.answered())
                    return fail("the cost editor did not open");
                active();
                const qv::inventory::InItem &line = editor->model()->rows()[0];
                if (line.price != typed || (line.b_updatecostprom == 1) != average)
                    return fail("the line does not hold the cost typed in the cost editor");
            }
            chooseIn(editor->lucbType,
                     step.status == 0 ? QStringLiteral("ENTRADA SIM") : QStringLiteral("PEDIDO DE PROV"));
            if (step.status != 0) {
                chooseIn(editor->lucbProvider, QStringLiteral("PROVEEDOR A CR"));
                clickInto(editor->edBillNo);
                typeKeys(QStringLiteral("F-PROV"));
                chooseIn(editor->cbEstatus, step.status == 1 ? QStringLiteral("PAG") : QStringLiteral("PEN"));
            }
            try {
                if (step.meanwhile)
                    step.meanwhile();
            } catch (...) {
                thrown = std::current_exception();
                return editor->reject();
            }
            active();
            out.line = editor->model()->rows()[0];
            const double entries = number("select count(*) from depot_in");
            const double stock = number("select inv_qty from products where id = ?", {step.product});
            const int said = program.count();
            QTest::mouseClick(editor->cmdPrint, Qt::LeftButton);
            if (step.refusal.isEmpty()) {
                if (editor->isVisible() || editor->result() != QDialog::Accepted || editor->FID <= 0)
                    return fail("the entry window did not save");
                if (!program.saw(QStringLiteral("Operación finalizada con éxito.")))
                    return fail("the entry window did not say the entry was saved");
                out.id = editor->FID;
                return;
            }
            const auto written = [&] {
                return number("select count(*) from depot_in") != entries ||
                       number("select inv_qty from products where id = ?", {step.product}) != stock;
            };
            if (!editor->isVisible())
                return fail(editor->result() == QDialog::Accepted ? "the entry window closed as saved"
                                                                  : "the entry window closed");
            if (program.count() == said || program.said() != step.refusal.toStdString())
                return fail("the entry window did not say why it did not save");
            if (written())
                return fail("the refused entry wrote");
            const int again = program.count();
            QTest::mouseClick(editor->cmdPrint, Qt::LeftButton);
            if (!editor->isVisible() || program.count() == again || program.said() != step.refusal.toStdString() ||
                written())
                return fail("a second \"Guardar\" on the refused entry was not refused again");
            QTest::mouseClick(editor->cmdCerrar, Qt::LeftButton);
        });
        const bool saved = dmdataPermisos->moduloEntradasInventarios();
        dmData->FViewDataCosto = costsShown;
        windowStepEnded(thrown, editing, "the entry window did not open", program, failure);
        if (saved != (out.id > 0))
            RC_FAIL("the entry module's answer is not what its window did");
    }
    return out;
}

} // namespace qvsim
