// The return editor and its options dialog driven offscreen: a paid note
// returned whole for cash (the drawer's bytes reach a real CUPS queue), and
// the balance in favour refused for a note still owing.

#include "../../core/ui/test_print_fixture.h"
#include "../../sales/ui/sale_dialog_helpers.h"
#include "accounts/returns/frm_EditorReturn.h"
#include "accounts/returns/frm_dialogreturn.h"
#include "core/session/Config.h"
#include "test_working_copy_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ReturnWindows : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        AppConfig = TConfig();
        dmData->FIdUser = 1;
        dmDatalocal->FolioLockMaxWaitMs = 2000;
        addProduct({1, QStringLiteral("Garrafón 20 L"), 10});
    }
    void TearDown() override
    {
        AppConfig = TConfig();
        SaleFixture::TearDown();
    }
    // A note of two units of 50 + 8 with the balance and payment given.
    void note(int status, double saldo, double payment)
    {
        main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, doc_no, doc_date, "
                            "doc_time, amount, amount_sub, amount_tax, amount_total, amount_saldo, amount_payment) "
                            "values (100, 1, 0, 1, ?, 7, current_date, current_time, 100, 100, 16, 116, ?, ?)"),
             {status, saldo, payment});
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, qty_real, price, tax, total, "
                            "unitario_neto, desc_short, code, unid, id_status) values (1, 100, 1, 1, 2, 2, 50, 8, 116, "
                            "50, 'Garrafón 20 L', 'C1', 'PZA', 1)"));
    }
    void returnAll(TfrmEditorReturn &w)
    {
        QTest::mouseClick(w.cmdSelectall, Qt::LeftButton); // "¿Desea restaurar ...?" answered Yes
        ASSERT_EQ(w.returnModel()->rowCount(), 1);
        QTest::keyClicks(w.edNotas, QStringLiteral("envase roto"));
    }
};

// Cash for a paid note returned whole: the note ends with status 3, the return
// prints on the ticket printer and the drawer opens there.
TEST_F(ReturnWindows, PaidNoteReturnedWholeForCashOpensTheDrawer)
{
    printtest::RawQueue queue;
    ASSERT_TRUE(queue.ready()) << qPrintable(queue.error());
    AppConfig.FPrnTickets = queue.name();
    local(QStringLiteral("update config_hardware set b_use = 1, str_send = '27,112,0,25,250' where n_tipo = 1"));
    note(1, 0, 116);
    TfrmEditorReturn w;
    w.FID = 100;
    w.FStatus = 1;
    qvtest::showActive(&w);
    EXPECT_EQ(w.lbFolio->text(), QStringLiteral("7"));
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    returnAll(w);
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + "/editor_devoluciones.png"));
    qvtest::answerNextModal([](QWidget *d) {
        auto *options = qobject_cast<Tfrmdialogreturn *>(d);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->edSaldo->text(), QStringLiteral("$116.00"));
        QTest::mouseClick(options->cmdEfectivo, Qt::LeftButton);
    });
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select id_status from documents where id = 100")).toInt(), 3);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select amount_devolver from documents where id = ?"), {w.FIDReturn})
                  .toDouble(),
              116.0);
    QByteArray drawer;
    for (int job = 0; job < 2 && drawer != QByteArray::fromHex("1b700019fa"); ++job)
        drawer = queue.receiveJob();
    EXPECT_EQ(drawer.toHex(' '), QByteArray("1b 70 00 19 fa"));
}

// A note still owing may not turn its return into a balance in favour; the
// operation cancelled from the options leaves the editor open and nothing saved.
TEST_F(ReturnWindows, OwingNoteRefusesTheBalanceInFavour)
{
    note(0, 50, 66);
    TfrmEditorReturn w;
    w.FID = 100;
    w.FStatus = 0;
    qvtest::showActive(&w);
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_TRUE(messages->saw(QStringLiteral("No se tiene productos para devolver en la lista.")));
    returnAll(w);
    bool refused = false;
    qvtest::answerNextModal([this, &refused](QWidget *d) {
        auto *options = qobject_cast<Tfrmdialogreturn *>(d);
        ASSERT_NE(options, nullptr);
        QTest::mouseClick(options->cmdSaldofavor, Qt::LeftButton);
        refused = options->isVisible() &&
                  messages->saw(QStringLiteral("Solo se puede aplicar saldo a favor para notas pagadas, \n\rpara "
                                               "notas pendientes aplique devolución de efectivo."));
        QTest::mouseClick(options->cmdCancel, Qt::LeftButton);
    });
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from documents")).toInt(), 1);
    EXPECT_DOUBLE_EQ(qvtest::mainValue(QStringLiteral("select qty from documents_parts where id = 1")).toDouble(), 2);
}

} // namespace
