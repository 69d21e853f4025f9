/*
 * Turns a click on a grid of buttons into an action number for the caller. openOptionsMenu builds
 * the dialog on the stack, fits its buttons to the user, the data and the editor, then runs it
 * modally. Showing it clears FTipoAccion, and a button made by action() stores its code there and
 * accepts, so the number is read only after exec() returns. Buttons made directly by bigButton
 * carry no code and are wired to slots of their own.
 */
#include "cashier/menu/frm_MenuPtv.h"

#include "cashier/cashcut/frm_filtercut.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/CoreSeams.h"
#include "core/db/Query.h"
#include "core/ui/FormWidgets.h"
#include "sales/editor/frm_document_editor.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

constexpr int kEntriesMask = 0x800;      // privilege bit 11
constexpr int kCataloguesMask = 0x20000; // privilege bit 17

QPushButton *bigButton(const char *name, const QString &caption)
{
    auto *b = qv::ui::button(name, caption);
    b->setFlat(true);
    b->setMinimumSize(240, 64);
    QFont f = b->font();
    f.setPointSize(f.pointSize() + 3);
    b->setFont(f);
    return b;
}

} // namespace

TfrmMenuPtv::TfrmMenuPtv(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("frmMenuPtv"));
    setWindowTitle(QStringLiteral("Opciones"));
    auto *g = new QGridLayout(this);
    // Takes column before row, the reverse of addWidget, so the calls below read column by column:
    // (1, 3) is the second column, fourth row.
    auto place = [g](QPushButton *b, int column, int row) { g->addWidget(b, row, column); };

    place(SpeedButton7 = action("SpeedButton7", QStringLiteral("Convertir a factura"), 1), 0, 0);
    place(SpeedButton6 = action("SpeedButton6", QStringLiteral("Convertir a nota"), 2), 0, 1);
    place(cmdLoadInfo = action("cmdLoadInfo", QStringLiteral("Cargar de otro registro"), 3), 0, 2);
    place(SpeedButton4 = action("SpeedButton4", QStringLiteral("Agregar pago"), 4), 0, 3);
    place(prodRapido = action("prodRapido", QStringLiteral("Agregar producto rápido"), 5), 0, 4);
    place(cmdLastventas = action("cmdLastventas", QStringLiteral("Imprimir ultima venta"), 7), 0, 5);

    place(cmdSaldo = action("cmdSaldo", QStringLiteral("Agregar saldo a favor"), 8), 1, 0);
    place(SpeedButton13 = action("SpeedButton13", QStringLiteral("Consultar precios"), 11), 1, 1);
    place(cmdCatalogos = action("cmdCatalogos", QStringLiteral("Catálogos adicionales"), 13), 1, 2);
    place(cmdCambio = action("cmdCambio", QStringLiteral("Tipo de cambio"), 15), 1, 3);
    place(cmdFondoCaja = action("cmdFondoCaja", QStringLiteral("Entrada de caja"), 16), 1, 4);
    place(cmdSalidaCaja = action("cmdSalidaCaja", QStringLiteral("Salida de caja"), 17), 1, 5);

    // Codes are independent of grid position: this button heads the third column yet returns 6.
    // Moving a button is harmless, while changing its number changes what the caller receives.
    place(cmdOtherbd = action("cmdOtherbd", QStringLiteral("Cargar venta de otra DB"), 6), 2, 0);
    place(cmdCorte = bigButton("cmdCorte", QStringLiteral("Corte de caja")), 2, 1);
    place(cmdIn = bigButton("cmdIn", QStringLiteral("Entrada de inventario")), 2, 2);
    place(spnDevolver = action("spnDevolver", QStringLiteral("Imprimir/Cancelar/Devolver"), 10), 2, 3);
    place(cmdClose = bigButton("cmdClose", QStringLiteral("Cerrar")), 2, 5);

    connect(cmdCorte, &QPushButton::clicked, this, &TfrmMenuPtv::cmdCorteClick);
    connect(cmdIn, &QPushButton::clicked, this, &TfrmMenuPtv::cmdInClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The code is captured by value in the click handler, so one lambda serves all these buttons; code
// 4, for instance, ends exec() with Accepted and leaves 4 in FTipoAccion.
QPushButton *TfrmMenuPtv::action(const char *name, const QString &caption, int code)
{
    QPushButton *b = bigButton(name, caption);
    connect(b, &QPushButton::clicked, this, [this, code] {
        FTipoAccion = code;
        accept();
    });
    return b;
}

void TfrmMenuPtv::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reset on showing, so a dialog shown twice can't report the choice of its first run.
    FTipoAccion = -1;
    cmdIn->setVisible(dmData->VerifyAccess(kEntriesMask));
    // The entry editor is reached through core's seam; without it the button cannot act.
    cmdIn->setEnabled(bool(qv::coreSeams().openInventoryEntry));
}

void TfrmMenuPtv::cmdCorteClick()
{
    PrintCashCut(this);
}

void TfrmMenuPtv::cmdInClick()
{
    dmdataPermisos->moduloEntradasInventarios();
}

int openOptionsMenu(QWidget *parent)
{
    TfrmMenuPtv menu(parent);
    // The cast gives null when the parent is absent or is another kind of widget; cmdLoadInfo then
    // stays enabled, as it does for an editor whose Tag is 0.
    const auto *editor = qobject_cast<const TfrmDocEditor *>(parent);
    // An invoice needs the stamping access and a user who may invoice.
    menu.SpeedButton7->setVisible(dmData->FBElectronicBills && dmData->user_bills());
    menu.prodRapido->setVisible(!dmData->multi_impuesto_activado());
    // With one row in config the button is greyed out; with two it can be used.
    menu.cmdOtherbd->setEnabled(qv::scalarInt(dmData->dbLocal(), QStringLiteral("select count(*) from config")) > 1);
    menu.cmdLoadInfo->setEnabled(!editor || editor->Tag == 0);
    menu.cmdCatalogos->setVisible(dmData->VerifyAccess(kCataloguesMask));
    menu.cmdCambio->setVisible(
        qv::scalarInt(dmData->dbQXV2(),
                      QStringLiteral("select count(*) from cat_stmoneda where id = 2 and status = 1")) > 0);
    // Closing by "Cerrar" or Escape rejects the dialog and gives -1, which no button uses as its
    // code.
    if (menu.exec() != QDialog::Accepted)
        return -1;
    return menu.FTipoAccion;
}
