/*
 * Offers the operations on one waiting account as a grid of buttons and runs the chosen window
 * modally on top. The caller sets the account's id and name after construction; the click handlers
 * read them when pressed, so they must be in place before exec. Each operation reports whether it
 * was accepted, and `run` closes this menu on a yes and leaves it open on a no, so another action
 * can be chosen.
 */
#include "cashier/accounts/frm_AccountActions.h"

#include "cashier/accounts/AccountCharge.h"
#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/accounts/frm_EditorTransferir.h"
#include "cashier/accounts/frm_EditorUnirdividir.h"
#include "cashier/accounts/frm_Editordivpartesiguales.h"
#include "cashier/accounts/frm_cobrar.h"
#include "cashier/accounts/frm_cuentasabiertas.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"

#include <QGridLayout>
#include <QSqlQuery>

namespace acc = qv::accounts;

namespace {

struct Header {
    int mesa = 0, waiter = 0, client = 0;
};
// Reads table, waiter and client afresh from the account's row. A missing row or a database error,
// which is logged, gives zeros, and the caller goes on with them.
Header header(int id)
{
    Header h;
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id_mesa, id_user, id_cliente from tbl_espera "
                                                               "where id = ?"),
                              {id});
        if (q.next())
            h = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    return h;
}

} // namespace

TfrmAccountActions::TfrmAccountActions(QWidget *parent) : QDialog(parent)
{
    using qv::ui::button;
    setObjectName(QStringLiteral("frmAccountActions"));
    setWindowTitle(QStringLiteral("Opciones de la cuenta"));
    auto *g = new QGridLayout(this);
    cmdPagar = button("cmdPagar", QStringLiteral("Pagar cuenta"));
    cmdConsultar = button("cmdConsultar", QStringLiteral("Consultar productos"));
    cmdCancelarProducto = button("cmdCancelarProducto", QStringLiteral("Cancelar producto"));
    cmdModificar = button("cmdModificar", QStringLiteral("Modificar cuenta"));
    cmdAgregar = button("cmdAgregar", QStringLiteral("Agregar productos"));
    cmdDividirProducto = button("cmdDividirProducto", QStringLiteral("Dividir x producto"));
    cmdDividirIguales = button("cmdDividirIguales", QStringLiteral("Dividir en partes iguales"));
    cmdUnir = button("cmdUnir", QStringLiteral("Unir cuentas"));
    cmdTransferir = button("cmdTransferir", QStringLiteral("Transferir producto"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    int i = 0;
    for (QPushButton *b : {cmdPagar, cmdConsultar, cmdCancelarProducto, cmdModificar, cmdAgregar, cmdDividirProducto,
                           cmdDividirIguales, cmdUnir, cmdTransferir, cmdCerrar}) {
        b->setMinimumSize(200, 56);
        // Two columns filled row by row: cmdAgregar, fifth in the list with i = 4, lands in row 2,
        // column 0.
        g->addWidget(b, i / 2, i % 2);
        ++i;
    }
    // Builds the action for one charge-window mode without running it. The header is queried at
    // the moment `run` calls it, so the window gets the values stored then and not those from when
    // this menu opened.
    const auto charge = [this](int tag) {
        return [this, tag] {
            const Header h = header(FID);
            return acc::openChargeWindow(this, tag, FID, FstrName, h.mesa, h.waiter, h.client);
        };
    };
    connect(cmdPagar, &QPushButton::clicked, this, [this, charge] { run(charge(acc::Charge)); });
    connect(cmdConsultar, &QPushButton::clicked, this, [this, charge] { run(charge(acc::ViewProducts)); });
    connect(cmdCancelarProducto, &QPushButton::clicked, this, [this, charge] { run(charge(acc::CancelProducts)); });
    connect(cmdModificar, &QPushButton::clicked, this, [this, charge] { run(charge(acc::EditPrices)); });
    // The final true marks the capture as adding to an existing account, which picks the audit
    // code of the saved round.
    connect(cmdAgregar, &QPushButton::clicked, this,
            [this] { run([this] { return acc::openCaptureWindow(this, acc::AccountRound, FID, FstrName, true); }); });
    // The window lives on the stack inside the action, so it is already destroyed when `run`
    // closes this menu.
    connect(cmdDividirProducto, &QPushButton::clicked, this, [this] {
        run([this] {
            TfrmeditarDivunir w(this);
            w.FID = FID;
            w.FcuentaMain = FstrName;
            return w.exec() == QDialog::Accepted;
        });
    });
    connect(cmdDividirIguales, &QPushButton::clicked, this, [this] {
        run([this] {
            TfrmEditordivpartesiguales w(this);
            w.FID = FID;
            w.FstrCuenta = FstrName;
            return w.exec() == QDialog::Accepted;
        });
    });
    connect(cmdUnir, &QPushButton::clicked, this, [this] {
        run([this] {
            Tfrmcuentasabiertas w(this);
            w.Tag = 0;
            w.FID = FID;
            w.FstrName = FstrName;
            return w.exec() == QDialog::Accepted;
        });
    });
    connect(cmdTransferir, &QPushButton::clicked, this, [this] {
        run([this] {
            TfrmEditorTransferir w(this);
            w.FID = FID;
            w.FstrName = FstrName;
            return w.exec() == QDialog::Accepted;
        });
    });
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

template <typename F>
void TfrmAccountActions::run(F window)
{
    if (window())
        accept();
}

namespace qv::accounts {

// The menu's own result is dropped: closing it without choosing anything and finishing an action
// both return -1.
int openAccountActions(QWidget *parent, int id, const QString &name)
{
    TfrmAccountActions w(parent);
    w.FID = id;
    w.FstrName = name;
    w.exec();
    return -1;
}

} // namespace qv::accounts
