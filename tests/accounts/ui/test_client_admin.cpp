// The client administrator driven as a picker and as the maintenance window:
// bound search, F4 and double click, "Agregar" and "Modificar" through the editor,
// the client card's edit and the new balance in favour.

#include "../../core/ui/test_frm_helpers.h"
#include "test_working_copy_fixture.h"
#include "accounts/balances/frm_Editornewsaldo.h"
#include "accounts/clients/frm_ClientAdmin.h"
#include "accounts/clients/frm_ClientEditor.h"
#include "accounts/clients/frm_Viewdatacliente.h"

#include <QCheckBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using qvtest::child;
using qvtest::onNextModal;

namespace {

class ClientAdmin : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        dmData->SetLoginData(1, 0xE); // add, modify, delete
    }
    int addClient(int id, const QString &name, const QString &phone = {})
    {
        main(QStringLiteral("insert into cat_clients (id, name, phone_1, b_main) values (?, ?, ?, 0)"), {id, name, phone});
        return id;
    }
    std::unique_ptr<TfrmClientAdmin> open(int tag)
    {
        auto w = std::make_unique<TfrmClientAdmin>();
        w->Tag = tag;
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    static void search(TfrmClientAdmin &w, const QString &text)
    {
        w.edSearch->setFocus();
        QTest::keyClicks(w.edSearch, text);
        QTest::keyClick(w.edSearch, Qt::Key_Return);
    }
    static void doubleClickRow(TfrmClientAdmin &w, int row)
    {
        const QRect r = w.tvClients->visualRect(w.model()->index(row, int(TfrmClientAdmin::Column::Nombre)));
        QTest::mouseClick(w.tvClients->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w.tvClients->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// An apostrophe is searched as a letter; F4 picks the one row found.
TEST_F(ClientAdmin, PickerSearchesWithApostropheAndF4Selects)
{
    addClient(40, QStringLiteral("Taller O'Brien"));
    addClient(41, QStringLiteral("Ferretería Obrien"));
    addClient(42, QStringLiteral("Otro"), QStringLiteral("5512345678"));
    auto w = open(3);
    EXPECT_TRUE(w->cmdSelect->isVisible());
    ASSERT_GE(w->model()->rowCount(), 4);
    EXPECT_EQ(w->model()->row(w->tvClients->currentIndex().row()).bMain, 1); // the default client is focused
    search(*w, QStringLiteral("o'brien"));
    ASSERT_EQ(w->model()->rowCount(), 1);
    EXPECT_TRUE(w->edSearch->text().isEmpty());
    EXPECT_TRUE(w->grab().save(qvtest::outputFolder() + "/client_admin_picker.png"));
    QTest::keyClick(w->tvClients, Qt::Key_F4);
    ASSERT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->FIDCliente, 40);
    EXPECT_EQ(w->FstrName, QStringLiteral("Taller O'Brien"));
}

// Double click selects with Tag 3; a search with no match keeps the focus in
// the box and F4 then says there is no client.
TEST_F(ClientAdmin, DoubleClickSelectsAndEmptyListRefuses)
{
    addClient(50, QStringLiteral("Doble Clic"), QStringLiteral("777"));
    auto w = open(3);
    search(*w, QStringLiteral("777"));
    ASSERT_EQ(w->model()->rowCount(), 1);
    doubleClickRow(*w, 0);
    ASSERT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->FIDCliente, 50);

    auto again = open(3);
    search(*again, QStringLiteral("nadie se llama asi"));
    EXPECT_EQ(again->model()->rowCount(), 0);
    EXPECT_TRUE(again->edSearch->hasFocus());
    QTest::keyClick(again->edSearch, Qt::Key_F4);
    EXPECT_TRUE(messages->saw(QStringLiteral("No hay clientes en la base de datos. ")));
    EXPECT_TRUE(again->isVisible());
}

// "Agregar" writes the new client through the editor and focuses it; "Modificar"
// edits it in place. The privileges decide which buttons show.
TEST_F(ClientAdmin, AddAndModifyThroughTheEditor)
{
    auto w = open(0);
    EXPECT_FALSE(w->cmdSelect->isVisible());
    EXPECT_TRUE(w->cmdAdd->isVisible());
    onNextModal([](QWidget *dlg) {
        auto *editor = qobject_cast<TfrmClientEditor *>(dlg);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor->edRFC, QStringLiteral("GOMA800101AB1"));
        QTest::keyClicks(editor->edName, QStringLiteral("Nueva Tienda"));
        QTest::keyClicks(editor->edPhone1, QStringLiteral("5550001"));
        EXPECT_TRUE(editor->grab().save(qvtest::outputFolder() + "/client_editor_new.png"));
        QTest::mouseClick(editor->cmdOk, Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    const int id = qvtest::mainInt("select id from cat_clients where rfc = 'GOMA800101AB1'");
    ASSERT_GT(id, 0) << qPrintable(messages->last());
    EXPECT_EQ(w->model()->row(w->tvClients->currentIndex().row()).id, id);
    EXPECT_FALSE(mainValue(QStringLiteral("select foto_qr from cat_clients where id = ?"), {id}).isNull());

    onNextModal([](QWidget *dlg) {
        auto *editor = qobject_cast<TfrmClientEditor *>(dlg);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->edName->text(), QStringLiteral("Nueva Tienda"));
        EXPECT_FALSE(editor->QRCodeBitmap.isNull());
        editor->edName->clear();
        QTest::keyClicks(editor->edName, QStringLiteral("Nueva Tienda Centro"));
        EXPECT_TRUE(editor->grab().save(qvtest::outputFolder() + "/client_editor_edit.png"));
        QTest::mouseClick(editor->cmdOk, Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
    EXPECT_EQ(qv::dbText(mainValue(QStringLiteral("select name from cat_clients where id = ?"), {id})),
              QStringLiteral("Nueva Tienda Centro"));
    EXPECT_EQ(qvtest::mainInt("select b_online from cat_clients where id = ?", {id}), 2);
    EXPECT_TRUE(w->grab().save(qvtest::outputFolder() + "/client_admin_maintenance.png"));

    dmData->SetLoginData(1, 0);
    auto limited = open(0);
    EXPECT_FALSE(limited->cmdAdd->isVisible());
    EXPECT_FALSE(limited->cmdEdit->isVisible());
    EXPECT_FALSE(limited->cmdDelete->isVisible());
}

// A refused name keeps the editor open with nothing written.
TEST_F(ClientAdmin, EditorRefusalKeepsItOpen)
{
    addClient(60, QStringLiteral("Repetido"));
    TfrmClientEditor editor;
    editor.Tag = 0;
    editor.show();
    QTest::keyClicks(editor.edName, QStringLiteral("  repetido "));
    QTest::mouseClick(editor.cmdOk, Qt::LeftButton);
    EXPECT_TRUE(messages->saw(QStringLiteral("El nombre ya se encuentra en la base de datos.")));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(qvtest::mainInt("select count(*) from cat_clients where upper(name) like '%REPETIDO%'"), 1);
}

// Deleting from the window: the default client stays, a free one goes after Yes.
TEST_F(ClientAdmin, DeleteAsksAndRefusesTheDefault)
{
    addClient(70, QStringLiteral("Para borrar"), QStringLiteral("9090"));
    auto w = open(0);
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton); // the default client is focused
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("El cliente seleccionado no puede ser eliminado")));
    search(*w, QStringLiteral("9090"));
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(messages->saw(QStringLiteral("¿Está seguro de eliminar al cliente seleccionado?")));
    EXPECT_EQ(messages->last(), QStringLiteral("El cliente fue eliminado de la base de datos."));
    EXPECT_EQ(qvtest::mainInt("select count(*) from cat_clients where id = 70"), 0);
}

// A caption with an accelerator shows it underlined, never a literal "&": each
// such label of the client windows has the box it leads to.
TEST_F(ClientAdmin, CaptionsShowTheirAcceleratorsNotAnAmpersand)
{
    TfrmClientEditor editor;
    TfrmViewdatacliente card;
    TfrmEditornewsaldo balance;
    auto admin = open(0);
    for (QWidget *w : std::initializer_list<QWidget *>{&editor, &card, &balance, admin.get()}) {
        w->show();
        QStringList literal;
        for (QLabel *l : w->findChildren<QLabel *>()) {
            const QString t = l->text();
            if (l->textFormat() != Qt::RichText && t.contains(QLatin1Char('&')) &&
                !t.contains(QLatin1String("&&")) && !l->buddy())
                literal << t;
        }
        EXPECT_TRUE(literal.isEmpty()) << w->objectName().toStdString() << ": " << literal.join(QStringLiteral(", ")).toStdString();
    }
}

// The card's edit of an uploaded client asks the cloud to delete it and marks it
// to go up again; without the acknowledgement the mark stays.
TEST_F(ClientAdmin, CardEditResendsAnUploadedClient)
{
    main(QStringLiteral("insert into cat_clients (id, name, rfc, b_send, b_online) values (80, 'Tarjeta', 'TAR', 1, 1)"));
    dmData->FBNubeOrvalisTools = true;
    for (bool acknowledged : {false, true}) {
        TfrmViewdatacliente card;
        card.FID = 80;
        int asked = 0;
        card.editClient = [](int) { return true; };
        card.deleteOnline = [&](int id) { asked = id; return acknowledged; };
        card.show();
        EXPECT_EQ(card.field(QStringLiteral("RFC"))->text(), QStringLiteral("TAR"));
        EXPECT_TRUE(card.field(QStringLiteral("RFC"))->isReadOnly());
        QTest::mouseClick(card.cmdEdit, Qt::LeftButton);
        EXPECT_EQ(asked, 80);
        EXPECT_EQ(qvtest::mainInt("select b_online from cat_clients where id = 80"), acknowledged ? 0 : 1);
    }
}

// A balance typed by hand: nothing without a client, a negative one refused,
// 0 accepted and written as a pending captured balance of the logged user.
TEST_F(ClientAdmin, NewBalanceInFavour)
{
    addClient(90, QStringLiteral("Con saldo"));
    TfrmEditornewsaldo w;
    w.pickClient = [](int &id) { id = 90; return true; };
    w.show();
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(w.lbCliente, Qt::LeftButton);
    EXPECT_EQ(w.lbCliente->text(), QStringLiteral("Con saldo"));
    w.curMonto->setValue(-5);
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("El saldo a favor no puede ser negativo."));
    EXPECT_EQ(qvtest::mainInt("select count(*) from saldos where id_cliente = 90"), 0);
    w.curMonto->setValue(0);
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(qvtest::mainInt("select count(*) from saldos where id_cliente = 90 and id_tipo = 2 and f_aplicate = 0 "
                              "and b_online = 0 and id_user_generate = 1 and monto = 0"),
              1);

    TfrmEditornewsaldo fallback;
    fallback.pickClient = [](int &) { return false; };
    fallback.show();
    QTest::mouseClick(fallback.lbCliente, Qt::LeftButton);
    EXPECT_EQ(fallback.clientId(), qvtest::mainInt("select id from cat_clients where b_main = 1"));
}

} // namespace
