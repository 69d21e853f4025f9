/*
 * Connects the callbacks of the shared LineDialogs registry to modal windows. The callbacks follow
 * one path: the caller's struct fills the dialog, exec() runs it, and only an accepted dialog
 * writes its results back and returns true. A cancel returns false and leaves the caller's data as
 * it was. The kit slots window also needs another callback of the registry, the ingredient picker,
 * and fetches it at the moment it opens.
 */
#include "sales/editor/ui/LineDialogsUi.h"

#include "sales/lineeditor/frm_Listprice.h"
#include "sales/lineeditor/frm_editComunprd.h"
#include "sales/lineeditor/frm_listcuntoming.h"
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

namespace qv::sales {

namespace {

// Asked anew at each call, because the callbacks outlive the windows they open over. With no
// active window the result is null and the dialog opens without a parent.
QWidget *parentWindow() { return QApplication::activeWindow(); }

} // namespace

void installLineDialogs()
{
    // Held by reference so that the assignments land in the registry itself; a copy would vanish
    // when this function returns.
    LineDialogs &d = lineDialogs();
    d.openPrice = [](OpenPrice &op) {
        TfrmeditComunprd dlg(parentWindow());
        dlg.edText->setText(op.desc);
        dlg.spnQty->setValue(op.qty);
        // Starts at zero, which the dialog's own save refuses, so the user has to type a price
        // before the window can be accepted.
        dlg.edTotal->setValue(0);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        op.desc = dlg.edText->text();
        op.qty = dlg.spnQty->value();
        op.price = Currency::fromDouble(dlg.edTotal->value());
        return true;
    };
    d.priceLevel = [](ChosenPrice &cp) {
        TfrmListprice dlg(parentWindow());
        // Tag and the product must be set before exec(), since the picker loads its rows while
        // being shown. The two costs matter only with Tag 245, the lot mode.
        dlg.Tag = cp.tag;
        dlg.FidP = cp.productId;
        dlg.FpriceCostOriginal = cp.costOriginal;
        dlg.FpriceCostLote = cp.costLote;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // Already holds the increment that the picker's save() adds to the level's price. valueInc
        // below travels as a separate amount and is not added here.
        cp.price = dlg.Fprice;
        cp.name = dlg.FstrPrice;
        cp.pdef = dlg.FPdef;
        cp.bConcat = dlg.FbTAction;
        cp.valueInc = dlg.FcMontoIncremento;
        cp.validateQty = dlg.FnQtyIng;
        cp.renta = dlg.FbRenta;
        return true;
    };
    d.extraPrice = [](ExtraPrice &ep) {
        TfrmProductEditorEx dlg(parentWindow());
        dlg.Tag = 150;
        dlg.SetParams(false, true, ep.desc, Currency());
        if (dlg.exec() != QDialog::Accepted)
            return false;
        ep.desc = dlg.FDesc;
        ep.price = dlg.FCost;
        // The checkbox can still be read after exec() because the dialog lives on the stack until
        // the lambda returns.
        ep.taxIncluded = dlg.chTax->isChecked();
        return true;
    };
    d.pickSize = [](SizeChoice &sc) {
        TfrmSelectTallasColores dlg(parentWindow());
        dlg.FIDP = sc.productId;
        dlg.FBVirtual = sc.isVirtual;
        if (sc.anyStock)
            dlg.Tag = 10000; // the picker's own check is left out
        if (dlg.exec() != QDialog::Accepted)
            return false;
        sc.qty = dlg.FQty;
        sc.idTalla = dlg.FIDT;
        sc.desc = dlg.FDesc;
        sc.price = dlg.Fprice;
        return true;
    };
    d.pickLot = [](LotChoice &lot) {
        Tfrmlistalotesptv dlg(parentWindow());
        dlg.FIDProducto = lot.productId;
        dlg.FQty = lot.qty;
        dlg.lbName->setText(lot.title);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        lot.idLote = dlg.FIDLote;
        lot.lote = dlg.FstrLote;
        lot.date = dlg.FDate;
        lot.dateText = dlg.FstrDateL;
        lot.venta = Currency::fromDouble(dlg.FVentaL);
        lot.costo = Currency::fromDouble(dlg.FCostoL);
        lot.idProveedor = dlg.FIDProveedor;
        return true;
    };
    d.pickProduct = [](PickedProduct &pp) {
        TfrmSelectProductEx2 dlg(parentWindow());
        dlg.Tag = 100;
        dlg.FStrDEsc = pp.text;
        dlg.FQtySearch = pp.qty;
        // Acceptance alone is not enough: a product id of zero or less counts as no choice, and pp
        // keeps its values.
        if (dlg.exec() != QDialog::Accepted || dlg.FPID <= 0)
            return false;
        pp.id = dlg.FPID;
        // Only a positive quantity from the dialog replaces the one asked for: with pp.qty 3, an
        // Fqty of 2 gives 2 and an Fqty of 0 leaves 3.
        pp.qty = dlg.Fqty > 0 ? dlg.Fqty : pp.qty;
        pp.notes = dlg.FstrNotas;
        return true;
    };
    // Ingredients of a price level and the products chosen for a kit's category slot.
    const auto pickRows = [](int tag, int category, int count, const QString &title, std::vector<PickedItem> &chosen) {
        // Rows are gathered apart from `chosen`, so a cancelled list does not lose the earlier
        // choice.
        std::vector<qv::selection::Ingredient> rows;
        if (!qv::selection::ui::pickListRows(parentWindow(), tag, category, count, title, rows))
            return false;
        // The new choice replaces the old one; without the clear, a second pick would append to
        // the first.
        chosen.clear();
        for (const auto &r : rows)
            chosen.push_back({r.id, r.name});
        return true;
    };
    // pickRows is captured by value because it is local to this function, while the stored
    // callback runs after it has returned.
    d.parts.pickIngredients = [pickRows](int count, std::vector<PickedItem> &chosen) {
        return pickRows(0, 0, count, QStringLiteral("Lista de ingredientes"), chosen);
    };
    d.parts.pickCategoryProducts = [pickRows](int category, int count, std::vector<PickedItem> &chosen) {
        return pickRows(1, category, count, QStringLiteral("Lista de productos"), chosen);
    };
    d.parts.fillSlots = [](std::vector<PartsDialogs::Slot> &slotList) {
        Tfrmlistcuntoming dlg(parentWindow());
        // Copied in the order of slotList, which the write-back by position further down relies
        // on.
        for (const auto &s : slotList)
            dlg.memIng.push_back({s.id, s.desc, s.tipo, s.ing});
        // Looked up when the window opens, so a picker installed later is the one used. When the
        // registry has none, the dialog's own pickIngredients is left as constructed.
        const auto &pick = lineDialogs().parts.pickIngredients;
        if (pick)
            dlg.pickIngredients = [pick](int count, QStringList &chosen) {
                std::vector<PickedItem> items;
                if (!pick(count, items))
                    return false;
                // Only the names go back, since a slot keeps its choice as text; the ids are
                // dropped here.
                for (const auto &i : items)
                    chosen << i.name;
                return true;
            };
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // Slots are matched by index, and the double bound keeps the loop inside the shorter list.
        // Only desc returns; id, tipo and ing of the caller's slots stay unchanged.
        for (size_t i = 0; i < slotList.size() && i < dlg.memIng.size(); ++i)
            slotList[i].desc = dlg.memIng[i].desc;
        return true;
    };
}

} // namespace qv::sales
