/*
 * Shows the modal menu of one open account and either reports the chosen action or opens the
 * window that does the work. The caller fills in the account fields between construction and exec,
 * and the first show then reads the account, sets the buttons by the user's rights and lists the
 * rounds to reprint. FIDTipo carries the result and means something only when exec returned
 * Accepted. The reading kept in seen is renewed after changes made from here, so that the caller
 * can later tell them from another till's.
 */
#include "cashier/floor/frm_Editorplaca.h"

#include "cashier/accounts/AccountCharge.h"
#include "cashier/accounts/AddServices.h"
#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/accounts/frm_EditorTransferir.h"
#include "cashier/accounts/frm_EditorUnirdividir.h"
#include "cashier/accounts/frm_Editordivpartesiguales.h"
#include "cashier/accounts/frm_cobrar.h"
#include "cashier/accounts/frm_cuentasabiertas.h"
#include "cashier/accounts/AccountReshape.h"
#include "cashier/floor/FloorPlan.h"
#include "cashier/floor/frm_TablePickers.h"
#include "cashier/floor/ui/CardGrid.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QScrollArea>
#include <QVBoxLayout>

namespace acc = qv::accounts;
namespace fl = qv::plan;
using qv::ui::button;

// The account fields still hold their defaults here. The click handlers therefore capture this and
// read FID and FstrCuenta when clicked, and whatever depends on the account waits for showEvent.
TfrmEditorplaca::TfrmEditorplaca(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorplaca"));
    setWindowTitle(QStringLiteral("Menu"));
    auto *top = new QHBoxLayout(this);
    auto *l = new QVBoxLayout;
    top->addLayout(l, 1);
    pnOptions = qv::ui::named(fl::ui::heading(), "pnOptions");
    l->addWidget(pnOptions);
    auto *g = new QGridLayout;
    cmdconsultar = button("cmdconsultar", QStringLiteral("Consultar productos"));
    cmdAdd = button("cmdAdd", QStringLiteral("Agregar productos"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancelar cuenta"));
    cmdTransfer = button("cmdTransfer", QStringLiteral("Transferir comanda"));
    cmdPrint = button("cmdPrint", QStringLiteral("Imprimir cuenta"));
    cmdDiv = button("cmdDiv", QStringLiteral("Dividir x producto"));
    cmdDivIguales = button("cmdDivIguales", QStringLiteral("Dividir en partes iguales"));
    cmdUnir = button("cmdUnir", QStringLiteral("Unir cuentas"));
    cmdTrans = button("cmdTrans", QStringLiteral("Transferir producto"));
    cmdPayment = button("cmdPayment", QStringLiteral("Pagar cuenta"));
    cmdCancelprod = button("cmdCancelprod", QStringLiteral("Cancelar producto"));
    cmdEditcuenta = button("cmdEditcuenta", QStringLiteral("Modificar cuenta"));
    cmdEdit = button("cmdEdit", QStringLiteral("Cambiar nombre"));
    btnClose = button("btnClose", QStringLiteral("Cerrar"));
    int i = 0;
    // The list order is the screen order, three to a row: cmdPayment (i = 0) goes to row 0, column
    // 0, and btnClose (i = 13) to row 4, column 1.
    for (QPushButton *b : {cmdPayment, cmdconsultar, cmdAdd, cmdPrint, cmdCancel, cmdTransfer, cmdDiv, cmdDivIguales,
                           cmdUnir, cmdTrans, cmdCancelprod, cmdEditcuenta, cmdEdit, btnClose}) {
        b->setMinimumSize(190, 54);
        g->addWidget(b, i / 3, i % 3);
        ++i;
    }
    l->addLayout(g);

    pnPrintComanda = qv::ui::named(new QWidget, "pnPrintComanda");
    auto *pl = new QVBoxLayout(pnPrintComanda);
    pl->addWidget(new QLabel(QStringLiteral("Reimprimir comandas")));
    scrollComanda = qv::ui::named(new QScrollArea, "scrollComanda");
    scrollComanda->setWidgetResizable(true);
    auto *inner = new QWidget;
    // This layout stays empty until showEvent adds one button per round. It belongs to the inner
    // widget, so the scroll area scrolls the buttons as one column.
    m_rounds = new QVBoxLayout(inner);
    m_rounds->setAlignment(Qt::AlignTop);
    scrollComanda->setWidget(inner);
    pl->addWidget(scrollComanda);
    pnPrintComanda->setFixedWidth(130);
    top->addWidget(pnPrintComanda);

    // Looking at the products leaves the menu open. FIDTipo is set without accept, so the value
    // counts for nothing until a button closes the menu with OK.
    connect(cmdconsultar, &QPushButton::clicked, this, [this] {
        FIDTipo = Hecho;
        acc::openChargeWindow(this, acc::ViewProducts, FID, FstrCuenta, 0, 0, 0);
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        // The menu closes only if the capture window reports success; otherwise it stays open with
        // FIDTipo unchanged.
        if (acc::openCaptureWindow(this, acc::AccountRound, FID, FstrCuenta, true)) {
            FIDTipo = Agregados;
            accept();
        }
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { choose(Cancelar); });
    connect(cmdTransfer, &QPushButton::clicked, this, [this] { choose(Transferir); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { choose(Imprimir); });
    connect(cmdPayment, &QPushButton::clicked, this, [this] { choose(Pagar); });
    connect(cmdDiv, &QPushButton::clicked, this, [this] {
        // The window lives on the stack of the inner lambda, so it is destroyed before run goes on
        // to accept the menu.
        run([this] {
            TfrmeditarDivunir w(this);
            w.FID = FID;
            w.FcuentaMain = FstrCuenta;
            return w.exec() == QDialog::Accepted;
        });
    });
    connect(cmdDivIguales, &QPushButton::clicked, this, [this] {
        run([this] {
            TfrmEditordivpartesiguales w(this);
            w.FID = FID;
            w.FstrCuenta = FstrCuenta;
            return w.exec() == QDialog::Accepted;
        });
    });
    connect(cmdUnir, &QPushButton::clicked, this, [this] {
        run([this] {
            Tfrmcuentasabiertas w(this);
            w.Tag = 0;
            w.FID = FID;
            w.FstrName = FstrCuenta;
            return w.exec() == QDialog::Accepted;
        });
    });
    connect(cmdTrans, &QPushButton::clicked, this, [this] {
        run([this] {
            TfrmEditorTransferir w(this);
            w.FID = FID;
            w.FstrName = FstrCuenta;
            return w.exec() == QDialog::Accepted;
        });
    });
    connect(cmdCancelprod, &QPushButton::clicked, this, [this] { charge(acc::CancelProducts); });
    connect(cmdEditcuenta, &QPushButton::clicked, this, [this] { charge(acc::EditPrices); });
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmEditorplaca::cmdEditClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Closes the menu with an action for the caller to do. FIDTipo is set first because accept ends
// exec, after which the caller reads it.
void TfrmEditorplaca::choose(int action)
{
    FIDTipo = action;
    accept();
}

// Opens the charge window in the mode given by tag and keeps the menu open. The account is read
// again whatever happened there; without that, a product cancelled here would later look like
// another till's change when the account is cancelled or moved.
void TfrmEditorplaca::charge(int tag)
{
    acc::openChargeWindow(this, tag, FID, FstrCuenta, FIDMesa, FIDUserComanda, 0);
    readAccount();
}

// Takes the reading that a later cancel or move is checked against. A failed read replaces seen as
// well, so an earlier reading of the account is never left standing in its place.
void TfrmEditorplaca::readAccount()
{
    try {
        seen = fl::accountAsRead(dmData->dbQXV2(), FID);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        seen = acc::unread(FID);
    }
}

// Can stay a template defined in this file because its callers are the lambdas of the constructor
// above. F is a callable that returns true when its window ended with OK. If it returns false the
// menu stays open, with FIDTipo already at Hecho, and the next closing button sets its own value.
template <typename F>
void TfrmEditorplaca::run(F window)
{
    FIDTipo = Hecho;
    if (window())
        accept();
}

// Does its work on the first show only, when the caller has filled in FID and FIDMesa. Running it
// again would add a second set of round buttons to m_rounds.
void TfrmEditorplaca::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    readAccount();
    fl::EmployeeSwitches s;
    bool mayCancel = false;
    // Both values start at their defaults and keep them if their read throws. A failure in the
    // first call skips the second, so mayCancel is then false.
    try {
        s = fl::employeeSwitches(dmData->dbQXV2(), dmData->FIdUser);
        mayCancel = dmData->Habilitar_eliminarcuenta();
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    const fl::MenuState m = fl::menuState(s, mayCancel, dmData->GetCurrentPrivileges(), FIDMesa);
    // Some actions are hidden and others greyed out, as menuState decides. For cmdTransfer this
    // sets only the enabled state; whether it is shown belongs to the caller, as in
    // Tfrmmesas::runAccountMenu.
    cmdEdit->setVisible(m.renameVisible);
    cmdCancel->setEnabled(m.cancelEnabled);
    cmdCancelprod->setVisible(m.cancelProductVisible);
    cmdEditcuenta->setVisible(m.editAccountVisible);
    cmdTransfer->setEnabled(m.transferEnabled);
    cmdDiv->setEnabled(m.divideEnabled);
    cmdDivIguales->setEnabled(m.divideEnabled);
    cmdUnir->setEnabled(m.mergeEnabled);
    cmdPayment->setEnabled(m.payEnabled);
    pnPrintComanda->setVisible(m.reprintVisible);
    // Without the right to reprint the panel is hidden, so the rounds are not even read.
    if (!m.reprintVisible)
        return;
    QList<int> rounds;
    try {
        rounds = fl::rounds(dmData->dbQXV2(), FID);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    // A failed read leaves the list empty, and the panel then shows its title without buttons. The
    // lambda copies r, so each button keeps its own round number after the loop.
    for (int r : rounds) {
        auto *b = new QPushButton(QStringLiteral("Comanda %1").arg(r));
        b->setObjectName(QStringLiteral("Comanda%1").arg(r));
        b->setProperty("Tag", r);
        b->setFixedSize(95, 54);
        b->setCursor(Qt::PointingHandCursor);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could start a
        // reprint.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, r] { reprintRound(r); });
        m_rounds->addWidget(b);
    }
}

// Any answer but Yes, including closing the question, prints nothing. The menu stays open either
// way, so several rounds can be reprinted one after another.
void TfrmEditorplaca::reprintRound(int round)
{
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de imprimir de nuevo la comanda?"), mtConfirmation,
                                   mbYes | mbNo)
        != mrYes)
        return;
    dmDatalocal->ReprintComada_espera(FID, round, QString());
}

// Renames the table and, given FID, its account, then shows the new name in the heading. An empty
// text confirmed with OK is still a value and goes on to renameTable; only a cancelled box stops
// here.
void TfrmEditorplaca::cmdEditClick()
{
    const auto name = fl::askName(this);
    if (!name)
        return;
    bool ok = false;
    {
        // The lock covers just the write. The name was asked for before it, so the script lock is
        // not held while the user types.
        QMutexLocker lock(&dmData->scriptLock());
        ok = fl::renameTable(dmData->dbQXV2(), FIDMesa, FID, *name);
    }
    if (ok)
        pnOptions->setText(*name);
}

// FIDMesa and FIDUserComanda stay 0 here, which is how menuState and the charge window get an
// account without a table. The answer for a menu closed without OK has to be -1, because 0 already
// means Pagar.
int fl::openAccountMenu(QWidget *parent, int id, const QString &cuenta)
{
    TfrmEditorplaca w(parent);
    w.FID = id;
    w.FstrCuenta = cuenta;
    w.pnOptions->setText(cuenta);
    return w.exec() == QDialog::Accepted ? w.FIDTipo : -1;
}
