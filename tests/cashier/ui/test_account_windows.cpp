// The open-account dialogs driven offscreen: the deletion reason, the data of a
// new parked record, the kitchen state window and the print areas per user.

#include "../../sales/ui/sale_dialog_helpers.h"
#include "../cashier_fixture.h"

#include "cashier/accounts/frm_EditorEnespera.h"
#include "cashier/accounts/frm_EditorOptions.h"
#include "cashier/accounts/frm_EditorsaveTmp.h"
#include "cashier/accounts/frm_configimp.h"
#include "cashier/accounts/frm_motivocancelregtmp.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>

namespace {

// Drives the small dialogs around an open account and checks their result fields, their messages
// and the rows they store. Each test seeds its own catalogue rows first, sets a dialog's public
// fields before showing it, and then presses its controls. A refused entry is recognised by the
// last message together with the window still being visible, an accepted one by the dialog result.
// The shared size check names the window that fails, as several windows go through it.
class AccountWindows : public qvtest::CashierFixture {
protected:
    static void expectFits(QWidget &w)
    {
        const QSize s = w.size().expandedTo(w.minimumSizeHint());
        EXPECT_LE(s.width(), 1024) << qPrintable(w.objectName());
        EXPECT_LE(s.height(), 768) << qPrintable(w.objectName());
    }
};

// A card puts its reason in the memo; "Otro motivo" clears it for typing;
// saving with no reason at all still closes with OK.
TEST_F(AccountWindows, DeletionReason)
{
    main("insert into cat_motivo_del_reg_tmp (id, name) values (1, 'Error del mesero')");
    main("insert into cat_motivo_del_reg_tmp (id, name) values (2, 'Cliente se retiró')");
    {
        Tfrmmotivocancelregtmp w;
        qvtest::showActive(&w);
        expectFits(w);
        EXPECT_EQ(w.lvMotivos->viewMode(), QListView::IconMode);
        EXPECT_FALSE(w.edMotivo->isEnabled());
        ASSERT_EQ(w.tblMotivoDeltmp->rowCount(), 2);
        // The signal is emitted directly with the second row's index, so no card has to be located
        // on screen.
        emit w.lvMotivos->clicked(w.tblMotivoDeltmp->index(1));
        EXPECT_EQ(w.motivo(), "Cliente se retiró");
        w.chOtro->setChecked(true);
        EXPECT_TRUE(w.edMotivo->isEnabled());
        // The reason taken from the card must be gone here, or the typed text would be added to
        // it.
        EXPECT_TRUE(w.motivo().isEmpty());
        QTest::keyClicks(w.edMotivo, "Pidio otra cosa");
        w.cmdGuardar->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.motivo(), "Pidio otra cosa");
    }
    Tfrmmotivocancelregtmp empty;
    qvtest::showActive(&empty);
    empty.cmdGuardar->click();
    EXPECT_EQ(empty.result(), QDialog::Accepted);
    EXPECT_TRUE(empty.motivo().isEmpty());
}

// A blank description is refused and the dialog stays; the advance counts
// only while its panel is shown; the prints panel only with Tag -100.
TEST_F(AccountWindows, ParkData)
{
    main("insert into cat_pmtmtd (id, name, id_metodopago) values (40, 'Tarjeta', 1)");
    for (const bool paidAllowed : {false, true}) {
        SCOPED_TRACE(paidAllowed);
        setConfig("b_use_temporales_pagados", paidAllowed ? 1 : 0);
        TfrmEditorsaveTmp w;
        // Three spaces rather than nothing, to show that blanks do not pass as a description.
        w.FstrCliente = "   ";
        qvtest::showActive(&w);
        expectFits(w);
        EXPECT_TRUE(w.pnImpr->isHidden());
        // Checks isHidden, which reports the panel's own setting.
        EXPECT_EQ(w.pnPagado->isHidden(), !paidAllowed);
        w.cmdOk->click();
        EXPECT_EQ(messages->last(), "La descripción es obligatoria");
        EXPECT_TRUE(w.isVisible());
        w.edDesc->setText("MESA 3");
        // The box can be ticked from code even when its panel is hidden, so the same steps run in
        // both passes and only the setting decides FBCobrar.
        w.chCobrar->setChecked(true);
        w.cmdOk->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.FBCobrar, paidAllowed);
    }
    TfrmEditorsaveTmp prints;
    prints.Tag = -100;
    qvtest::showActive(&prints);
    EXPECT_FALSE(prints.pnImpr->isHidden());
}

// Each line in its state's colour (none for a null state); a delivered line
// cannot be changed and says so.
TEST_F(AccountWindows, KitchenStatusColours)
{
    addProduct({10, "Tacos", 10});
    for (int seq = 1; seq <= 5; ++seq)
        park(5, 1, seq, 10, 1);
    for (int seq = 1; seq <= 4; ++seq)
        main("update tbl_espera_items set b_estatus_cocina = ? where id_espera = 5 and seq = ?", {seq - 1, seq});
    main("update tbl_espera_items set b_estatus_cocina = null where id_espera = 5 and seq = 5");
    TfrmEditorEnespera w;
    w.FID = 5;
    w.pnCliente->setText("MESA 5");
    qvtest::showActive(&w);
    expectFits(w);
    const QAbstractItemModel *m = w.tvPartsSt->model();
    ASSERT_EQ(m->rowCount(), 5);
    // Background and text colour by state, indexed by row; the fifth row has no entry because a
    // null state has no colour.
    const std::pair<QColor, QColor> expected[] = {{QColor(241, 127, 99), Qt::white},
                                                   {QColor(242, 167, 101), Qt::white},
                                                   {QColor(245, 222, 15), Qt::black},
                                                   {QColor(190, 207, 190), Qt::black}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(m->data(m->index(row, 2), Qt::BackgroundRole).value<QBrush>().color(), expected[row].first);
        EXPECT_EQ(m->data(m->index(row, 2), Qt::ForegroundRole).value<QBrush>().color(), expected[row].second);
    }
    EXPECT_EQ(m->data(m->index(3, 4)).toString(), "Entregado a cliente");
    EXPECT_FALSE(m->data(m->index(4, 2), Qt::BackgroundRole).isValid());
    w.editLine(3);
    EXPECT_EQ(messages->last(), "No se puede realizar la operación por que ya se tiene estatus de entregado.");
    w.cmdCliente->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);

    TfrmEditorOptions picker;
    qvtest::showActive(&picker);
    EXPECT_TRUE(picker.chStatus->isHidden());
    // The button's position in the array is the state it returns.
    picker.cmdStatus[2]->click();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.Fstatus, 2);
}

// Opened for one user the editor is fixed to him; an area with only its second
// printer offers that one and stores 1; the same area twice is refused and
// the editor stays open; the list shows that user's rows only.
TEST_F(AccountWindows, PrintAreasPerUser)
{
    main("insert into cat_print_area (id, name, print_name, print_name2) values (1, 'Cocina', 'cocina', 'cocina2')");
    main("insert into cat_print_area (id, name, print_name, print_name2) values (2, 'Barra', '', 'barra2')");
    // A row of another user, there to prove that the list opened for Ana leaves it out and that
    // the unfiltered list includes it.
    main("insert into tbl_app_pinteruser (id_area, id_user, no_printer) values (1, 8, 0)");
    // Opens the editor for Ana with Tag 0 for a new row or Tag 1 for the row given by id. The
    // fields are set before showing, since the window reads them as it opens.
    const auto editor = [&](int tag, int id) {
        auto w = std::make_unique<TfrmEditorApp>();
        w->Tag = tag;
        w->FID = id;
        w->FIDUser = Ana;
        qvtest::showActive(w.get());
        return w;
    };
    {
        auto w = editor(0, 0);
        expectFits(*w);
        EXPECT_FALSE(w->lucbEmps->isEnabled());
        EXPECT_EQ(w->lucbEmps->currentData().toInt(), Ana);
        w->cbPrinters->setCurrentIndex(w->cbPrinters->findData(2));
        // The single entry sits at index 0 but carries the value 1, so storing the index instead
        // of the data would save the wrong printer.
        ASSERT_EQ(w->rgPrinter->count(), 1);
        EXPECT_EQ(w->rgPrinter->currentText(), "barra2");
        w->cxButton1->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    EXPECT_EQ(mainValue("select no_printer from tbl_app_pinteruser where id_user = ? and id_area = 2", {Ana}).toInt(), 1);
    {
        auto w = editor(0, 0);
        w->cbPrinters->setCurrentIndex(w->cbPrinters->findData(2));
        w->cxButton1->click();
        EXPECT_EQ(messages->last(), "No se puede asignar nuevamente el área de impeesión");
        EXPECT_TRUE(w->isVisible());
    }
    const int own = mainValue("select id from tbl_app_pinteruser where id_user = ?", {Ana}).toInt();
    {
        // Saving the existing row with its area unchanged is accepted, so the duplicate check must
        // not count the row being edited.
        auto w = editor(1, own);
        EXPECT_EQ(w->cbPrinters->currentData().toInt(), 2);
        EXPECT_EQ(w->rgPrinter->currentData().toInt(), 1);
        w->cxButton1->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    Tfrmconfigimp list;
    list.FIDUser = Ana;
    qvtest::showActive(&list);
    expectFits(list);
    ASSERT_EQ(list.tvApps->model()->rowCount(), 1);
    EXPECT_EQ(list.tvApps->model()->data(list.tvApps->model()->index(0, 4)).toString(), "barra2");
    EXPECT_TRUE(list.lbVacio->isHidden());
    // User 0 means no filter; the list has to be opened again for the change to show, and it then
    // holds Ana's row and that of user 8.
    list.FIDUser = 0;
    list.openList();
    EXPECT_EQ(list.tvApps->model()->rowCount(), 2);
}

} // namespace
