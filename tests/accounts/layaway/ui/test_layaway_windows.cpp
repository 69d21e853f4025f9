// The document line editor, the delivery form with its quantity dialog and the
// exit conversion driven offscreen over real files: each fits 1024 x 768, a
// comma-decimal locale changes no amount, and "Pagado" with cash opens the
// charge screen, whose Cancel writes nothing.

#include "../../../sales/ui/sale_dialog_helpers.h"
#include "accounts/editing/frm_EditorApartado.h"
#include "accounts/layaway/frm_EditorQtyEntrega.h"
#include "accounts/layaway/frm_Editoroutapartado.h"
#include "accounts/layaway/frm_editorEntrega.h"
#include "accounts/layaway/ui/NotePanel.h"
#include "core/money/TypedNumber.h"
#include "layaway_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

using qv::Currency;

namespace {

class LayawayWindows : public qvtest::LayawayFixture {
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        AppConfig = TConfig();
        LayawayFixture::TearDown();
    }
    static void fits(QWidget &w)
    {
        EXPECT_LE(w.frameGeometry().width(), 1024);
        EXPECT_LE(w.frameGeometry().height(), 768);
    }
    static void shoot(QWidget &w, const char *name)
    {
        EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QLatin1Char('/') + QLatin1String(name)));
    }
    Currency amount(const QString &sql, const QVariantList &v = {})
    {
        return Currency::fromVariant(qvtest::mainValue(sql, v));
    }
    // The charge screen's cash already holds the total: Enter charges it.
    static void payCash(QWidget *d)
    {
        auto *cash = d->findChild<QLineEdit *>(QStringLiteral("edEfectivo"));
        ASSERT_NE(cash, nullptr) << qPrintable(d->objectName());
        QTest::keyClick(cash, Qt::Key_Return);
    }
};

// A layaway of 5 with 2 delivered: 4 is refused, 3 goes back to stock on
// "Finalizar" under a comma-decimal locale, and the layaway prints with 1003.
TEST_F(LayawayWindows, LineEditorReturnsWhatWasNotDelivered)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    document(300, qv::acct::editing::Layaway, 0, 580);
    line({3000, 300, 1, 5, 2});
    TfrmEditorApartado w;
    w.FID = 300;
    w.FIDC = 7;
    w.FTipoDoc = qv::acct::editing::Layaway;
    std::deque<double> quantities{4, 3};
    w.askQuantity = [&](double &q, bool) {
        q = quantities.front();
        quantities.pop_front();
        return true;
    };
    std::vector<std::pair<int, int>> printed;
    w.print = [&](int doc, int report) { printed.emplace_back(doc, report); };
    qvtest::showActive(&w);
    fits(w);
    EXPECT_EQ(w.lbCliente->text(), QStringLiteral("Cliente Apartado"));
    EXPECT_FALSE(w.tvPartsApartados->isColumnHidden(int(qv::acct::editing::ui::WorkColumn::Entregados)));
    ASSERT_EQ(w.model()->rowCount(), 1);
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("No existen productos que se puedan devolver."));
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w.model()->row(0).qty, 2);
    EXPECT_EQ(w.model()->row(0).total, Currency::fromUnits(232));
    shoot(w, "editor_documentos.png");
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(w.FTTotal, Currency::fromUnits(232));
    EXPECT_DOUBLE_EQ(stock(1), 13);
    EXPECT_EQ(amount(QStringLiteral("select amount_total from documents where id = 300")), Currency::fromUnits(232));
    EXPECT_EQ(printed, (std::vector<std::pair<int, int>>{{300, 1003}}));
}

// Two of three pending handed over through the quantity dialog; "Pagado" in
// cash opens the charge screen: Cancel writes nothing, the charge writes the
// note, its payment and the exit, and the layaway is closed.
TEST_F(LayawayWindows, DeliveryChargedInCash)
{
    document(310, qv::acct::editing::Layaway, 0, 348);
    line({3100, 310, 1, 3, 1});
    TfrmeditorEntrega w;
    w.FID = 310;
    w.FCID = 7;
    std::vector<std::pair<int, int>> printed;
    w.print = [&](int doc, int report) { printed.emplace_back(doc, report); };
    qvtest::showActive(&w);
    fits(w);
    ASSERT_EQ(w.layawayModel()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.layawayModel()->row(0).pending(), 2);
    qvtest::answerNextModal([](QWidget *d) {
        auto *q = qobject_cast<TfrmEditorQtyEntrega *>(d);
        ASSERT_NE(q, nullptr);
        EXPECT_DOUBLE_EQ(q->edExistencia->value(), 2);
        q->edEntregar->setValue(2);
        EXPECT_DOUBLE_EQ(q->edRestante->value(), 0);
        shoot(*q, "editor_entregas.png");
        QTest::mouseClick(q->cmdOk, Qt::LeftButton);
    });
    QTest::mouseClick(w.cmdEntregar, Qt::LeftButton);
    ASSERT_EQ(w.partsModel()->rowCount(), 1);
    EXPECT_EQ(w.partsModel()->row(0).total, Currency::fromUnits(232));
    w.pnNota->cbStatus->setCurrentIndex(1);
    ASSERT_EQ(w.pnNota->form(), 0);
    EXPECT_TRUE(w.pnNota->edCuenta->text().isEmpty());
    shoot(w, "formulario_entrega.png");

    qvtest::answerNextModal([](QWidget *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmCharge"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents where id <> 310")), 0);
    EXPECT_EQ(count(QStringLiteral("select id_note from cat_company where id = 1")), 20);

    qvtest::answerNextModal(payCash);
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(amount(QStringLiteral("select sum(monto) from documents_cred_payment where id_doc = ?"), {w.FIDNote}),
              Currency::fromUnits(232));
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = 310")), 5);
    EXPECT_EQ(count(QStringLiteral("select id_status from documents where id = ?"), {w.FIDExit}), 7);
    EXPECT_EQ(printed, (std::vector<std::pair<int, int>>{{w.FIDExit, 1002}}));
}

// "Pendiente" offers the forms paid later and no account; a card form shows
// the client's account.
TEST_F(LayawayWindows, StateChoosesTheForms)
{
    document(320, qv::acct::editing::Layaway, 0, 116);
    line({3200, 320, 1, 1});
    TfrmeditorEntrega w;
    w.FID = 320;
    w.FCID = 7;
    qvtest::showActive(&w);
    EXPECT_GE(w.pnNota->form(), 6);
    EXPECT_TRUE(w.pnNota->dtExpires->isVisibleTo(&w));
    w.pnNota->cbStatus->setCurrentIndex(1);
    EXPECT_FALSE(w.pnNota->dtExpires->isVisibleTo(&w));
    w.pnNota->cbPmtMtd->setCurrentIndex(w.pnNota->cbPmtMtd->findData(1));
    EXPECT_EQ(w.pnNota->edCuenta->text(), QStringLiteral("4321"));
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("No se tienen productos en la lista."));
}

// Two pending exits ticked into one note charged in cash; both turn 7.
TEST_F(LayawayWindows, ConversionGathersTickedExits)
{
    document(330, qv::acct::editing::Layaway, 0, 464);
    line({3300, 330, 1, 4, 4});
    for (int exit : {331, 332}) {
        main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, doc_no, doc_date, "
                            "amount_total, no_order) values (?, 1, 7, 7, 6, ?, current_date, 232, 330)"),
             {exit, exit - 300});
        line({exit * 10, exit, 1, 2});
    }
    TfrmEditoroutapartado w;
    w.FID = 330;
    w.FCID = 7;
    int printedNote = 0;
    w.print = [&](int doc, int report) {
        EXPECT_EQ(report, 1002);
        printedNote = doc;
    };
    qvtest::showActive(&w);
    fits(w);
    ASSERT_EQ(w.exitModel()->rowCount(), 2);
    EXPECT_EQ(w.pnNota->state(), 1);
    w.tickExit(0, true);
    w.tickExit(1, true);
    w.tickExit(1, false);
    w.tickExit(1, true);
    ASSERT_EQ(w.partsModel()->rowCount(), 2);
    shoot(w, "convertir_salidas.png");
    qvtest::answerNextModal(payCash);
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(printedNote, w.FIDNote);
    EXPECT_EQ(amount(QStringLiteral("select amount_total from documents where id = ?"), {w.FIDNote}),
              Currency::fromUnits(464));
    for (int exit : {331, 332})
        EXPECT_EQ(count(QStringLiteral("select id_comprobante from documents where id = ? and id_status = 7"), {exit}),
                  w.FIDNote);
}

} // namespace

namespace {

// The quantity to hand over takes Enter as "Ok"; a quantity above what is
// pending, or letters, is refused with its reason and the window stays.
TEST_F(LayawayWindows, DeliveryQuantityTakesEnterAndRefusesWhatIsNoQuantity)
{
    struct Row { const char *typed; bool accepted; const char *said; };
    const Row rows[] = {
        {"1,5", true, nullptr},
        {"3", false, "La cantidad debe estar entre 0 y 2."},
        {"abc", false, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        messages->asked.clear();
        TfrmEditorQtyEntrega dlg;
        dlg.setPending(2, false);
        qvtest::showActive(&dlg);
        ASSERT_TRUE(dlg.edEntregar->hasFocus());
        QTest::keyClick(dlg.edEntregar, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg.edEntregar, QString::fromLatin1(r.typed));
        QTest::keyClick(dlg.edEntregar, Qt::Key_Return);
        if (r.accepted) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << qPrintable(messages->asked.empty() ? QString()
                                                                                              : messages->last());
            EXPECT_DOUBLE_EQ(dlg.entregar(), 1.5);
            continue;
        }
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_FALSE(messages->asked.empty());
        EXPECT_EQ(messages->last(), r.said ? QString::fromUtf8(r.said) : qv::notANumberMessage());
    }
}

} // namespace

namespace {

// Letters typed as the quantity of the next product are refused before any
// product is looked up: nothing is added and the quantity keeps what was typed.
TEST_F(LayawayWindows, EditorRefusesAQuantityThatIsNoNumber)
{
    document(300, qv::acct::editing::Layaway, 0, 580);
    line({3000, 300, 1, 5, 2});
    TfrmEditorApartado w;
    w.FID = 300;
    w.FIDC = 7;
    w.FTipoDoc = qv::acct::editing::Layaway;
    qvtest::showActive(&w);
    ASSERT_EQ(w.model()->rowCount(), 1);
    QTest::mouseClick(w.spnQty, Qt::LeftButton);
    QTest::keyClick(w.spnQty, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.spnQty, QStringLiteral("abc"));
    QTest::mouseClick(w.edCodebar, Qt::LeftButton);
    QTest::keyClicks(w.edCodebar, QStringLiteral("1"));
    QTest::keyClick(w.edCodebar, Qt::Key_Return);
    EXPECT_EQ(messages->last(), qv::notANumberMessage());
    EXPECT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.spnQty->text(), QStringLiteral("abc"));
}

} // namespace
