// The expense editor and its detail dialog offscreen: lines typed through the
// dialog (a malformed amount refused), the total, the receipt after the save,
// a change that reloads the document, and a failing save that prints nothing;
// screenshots under test-output.

#include "test_working_copy_fixture.h"
#include "../../../sales/ui/sale_dialog_helpers.h"
#include "../../print_catcher.h"

#include "accounts/expenses/frm_DocOutEditor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Adds the expense kind 3 and the supplier 7 that the tests pick in the combo boxes by their ids,
// then drives the real editor and its detail dialog.
class ExpenseWindows : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        dmData->FIdUser = 1;
        main(QStringLiteral("insert into cat_pmt_class (id, name) values (3, 'LUZ')"));
        main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, 'CFE', 'CFE370814QI0')"));
    }
    static QString shot(const char *name) { return QDir(qvtest::outputFolder()).filePath(QLatin1String(name)); }
    // The next detail dialog gets the kind and the typed amounts, the first ones refused.
    void typeLine(TfrmDocOutEditor &w, QStringList amounts, bool screenshot = false)
    {
        // Registered before cmdAddClick, because that call opens the modal dialog and returns only
        // once it is closed; the answer runs while the call is still waiting.
        qvtest::answerNextModal([this, amounts, screenshot](QWidget *d) {
            auto *dlg = qobject_cast<TfrmPmtDtlEditor *>(d);
            ASSERT_NE(dlg, nullptr);
            dlg->lucbTipoGasto->setCurrentIndex(dlg->lucbTipoGasto->findData(3));
            // All amounts go into the same dialog: a refused one leaves it open for the next, an
            // accepted one closes it.
            for (const QString &a : amounts) {
                dlg->edMonto->setText(a);
                if (screenshot)
                    dlg->grab().save(shot("detalle-de-pagos.png"));
                dlg->cmdOk->click();
            }
            // Still open means that even the last amount was refused. Rejecting the dialog lets
            // cmdAddClick return, so the test fails instead of hanging.
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog did not accept " << qPrintable(amounts.last());
                dlg->reject();
            }
        });
        w.cmdAddClick();
    }
};

TEST_F(ExpenseWindows, NewDocumentThroughTheDialog)
{
    accttest::PrintCatcher prints;
    TfrmDocOutEditor w;
    qvtest::showActive(&w);
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    EXPECT_EQ(w.dtPago->date(), QDate::currentDate());
    EXPECT_EQ(w.lucbTipoPago->currentIndex(), 0);

    typeLine(w, {QStringLiteral("cien"), QStringLiteral("100.50")}, true);
    EXPECT_TRUE(messages->saw(QStringLiteral("El monto tiene que ser mayor a cero.")));
    typeLine(w, {QStringLiteral("49.50")});
    // Three amounts were typed but "cien" was refused, so there are two lines: 100.50 + 49.50 =
    // 150.
    EXPECT_EQ(w.model().rowCount(), 2);
    EXPECT_EQ(w.lbTotal->text(), QStringLiteral("$150.00"));

    // The first try has no supplier and is refused with a message; the same editor is then
    // completed and saved.
    w.cmdOkClick();
    EXPECT_EQ(messages->last(), QStringLiteral("Es obligatorio seleccionar un proveedor. "));
    w.lucbProveedor->setCurrentIndex(w.lucbProveedor->findData(7));
    w.edFolio->setText(QStringLiteral("R-1"));
    w.grab().save(shot("documento-de-egreso.png"));
    w.cmdOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_TRUE(prints.printed(QStringLiteral("RECIBO DE EGRESO")));
    EXPECT_TRUE(prints.printed(QStringLiteral("CFE")));
    EXPECT_EQ(mainValue(QStringLiteral("select amnt_total from documents_out where id = ?"), {w.FIDOUT}).toDouble(), 150);

    // The change shows the stored document; editing a line dates it today.
    TfrmDocOutEditor change;
    // Tag and FIDOUT are set before show(), since the fields are expected to hold the stored
    // document right after it.
    change.Tag = 1;
    change.FIDOUT = w.FIDOUT;
    // Stands in for the detail dialog, so no modal window opens. It receives the line already
    // dated today, and returning true accepts the edit.
    change.editDetail = [](qv::acct::expenses::ExpenseLine &l, int tag) {
        EXPECT_EQ(tag, 1);
        EXPECT_EQ(l.pmtDate, QDate::currentDate());
        l.amount = *qv::Currency::fromString(QStringLiteral("60"));
        return true;
    };
    change.show();
    EXPECT_EQ(change.edFolio->text(), QStringLiteral("R-1"));
    EXPECT_EQ(change.lucbProveedor->currentData().toInt(), 7);
    EXPECT_EQ(change.lbTotal->text(), QStringLiteral("$150.00"));
    change.tvDetalle->selectRow(0);
    change.cmdEditClick();
    // The first line went from 100.50 to 60, so 60 + 49.50 = 109.50.
    EXPECT_EQ(change.lbTotal->text(), QStringLiteral("$109.50"));
    change.cmdOkClick();
    ASSERT_EQ(change.result(), QDialog::Accepted);
    EXPECT_EQ(mainValue(QStringLiteral("select b_online from documents_out where id = ?"), {w.FIDOUT}).toInt(), 2);
}

// A detail the server refuses: the failure is shown, nothing is stored and no
// receipt printed; the editor stays open with its lines.
TEST_F(ExpenseWindows, FailedSaveIsShownAndPrintsNothing)
{
    // The exception must exist before the trigger that raises it. The trigger then refuses each
    // detail row inserted in the main database, while lines typed into the editor stay local and
    // are not affected.
    unprepared(QStringLiteral("create exception e_gasto_rechazado 'gasto rechazado'"));
    unprepared(QStringLiteral("create trigger documents_out_detail_no for documents_out_detail before insert as "
                              "begin exception e_gasto_rechazado; end"));
    accttest::PrintCatcher prints;
    TfrmDocOutEditor w;
    w.show();
    typeLine(w, {QStringLiteral("10")});
    // Supplier and bill number are filled in so that the editor's own checks pass and the failure
    // comes from the database.
    w.lucbProveedor->setCurrentIndex(w.lucbProveedor->findData(7));
    w.edFolio->setText(QStringLiteral("R-2"));
    w.cmdOkClick();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("No se pudo guardar el documento de egreso.")));
    EXPECT_TRUE(prints.pages.empty());
    // No header remains either, although only the detail insert was refused: the save is undone as
    // a whole.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_out")).toInt(), 0);
    // The typed line is still there, so the user can try again without entering it anew.
    EXPECT_EQ(w.model().rowCount(), 1);
}

} // namespace
