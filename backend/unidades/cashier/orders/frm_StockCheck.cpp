/*
 * Runs three modal windows that settle an order line whose stock is in doubt: one compares stock
 * with the order, one records what was bought and one adds a substitute product. Callers set the
 * public fields first, since each showEvent reads them to fill the window. The second window can
 * hand its remaining shortfall to the third, which writes the new line and the cut of the old one
 * together. A refusal or a failed write leaves the window open.
 */
#include "cashier/orders/frm_StockCheck.h"

#include "cashier/orders/ReadOrLog.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "sales/pickers/frm_sel_product_ex2.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace od = qv::orders;

namespace {

bool yes(const QString &text)
{
    return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes;
}
void tell(const char *text, TMsgDlgType type = mtInformation)
{
    TSpanishDialog::MessageDlg(QString::fromUtf8(text), type, mbOK);
}
QString number(double v)
{
    // Fifteen digits in g format drop trailing zeros and binary noise: 3.000 shows as 3, and 0.1 +
    // 0.2 as 0.3.
    return QString::number(v, 'g', 15);
}

QDoubleSpinBox *quantityBox(const char *name)
{
    return qv::ui::numberSpin(name, 3, 0, 1e9, QStringLiteral("La cantidad"));
}

const QString kAjustarPregunta = QStringLiteral("¿Está seguro de ajustar la cantidad del producto seleccionado?");

// Runs the re-pricing of a line cut to n; true when it was written.
bool cutLine(const od::OrderLine &line, double n, double uncovered)
{
    return dmData->executeScript(
        od::repriceScript(line, n, uncovered, Config::TaxIncluded(), dmData->multi_impuesto_activado()));
}

// Empty both when the line is gone and when the read failed; only the second case is logged.
// Callers cannot tell the two apart, and a cut is not run without a line.
std::optional<od::OrderLine> readLine(int idEspera, int seq)
{
    return od::readOrLog([=] { return od::orderLine(dmData->dbQXV2(), idEspera, seq); });
}

} // namespace

// ---- Stock assistant ----------------------------------------------------------------------

TfrmasistenteInstalacion::TfrmasistenteInstalacion(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmasistenteInstalacion"));
    setWindowTitle(QStringLiteral("Asistente de instalación"));
    auto *root = new QVBoxLayout(this);
    lbProducto = named(new QLabel, "lbProducto");
    root->addWidget(lbProducto);
    auto *form = new QFormLayout;
    lbSistema = named(new QLabel, "lbSistema");
    lbPedido = named(new QLabel, "lbPedido");
    spncompra = quantityBox("spncompra");
    form->addRow(QStringLiteral("# Sistema"), lbSistema);
    form->addRow(QStringLiteral("# Pedido"), lbPedido);
    form->addRow(QStringLiteral("# Comprar"), spncompra);
    root->addLayout(form);
    pnNotificacion = named(new QLabel, "pnNotificacion");
    pnNotificacion->setAlignment(Qt::AlignCenter);
    pnNotificacion->setAutoFillBackground(true);
    root->addWidget(pnNotificacion);
    cmdCompleto = button("cmdCompleto", QStringLiteral("Marcar producto como completo para entrega"));
    cmdComprar = button("cmdComprar", QStringLiteral("En proceso de compra"));
    cmdAjustar = button("cmdAjustar", QStringLiteral("Ajustar pedido solo con lo encontrado en inventario"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    for (QPushButton *b : {cmdCompleto, cmdComprar, cmdAjustar, cmdCancelar})
        root->addWidget(b);
    connect(cmdCompleto, &QPushButton::clicked, this, &TfrmasistenteInstalacion::cmdCompletoClick);
    connect(cmdComprar, &QPushButton::clicked, this, &TfrmasistenteInstalacion::cmdComprarClick);
    connect(cmdAjustar, &QPushButton::clicked, this, &TfrmasistenteInstalacion::cmdAjustarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 360);
}

// The stock and the line are read each time the window is shown, and the button handlers work from
// this snapshot, not from a fresh read. FIDProducto, FIDTmp and FnSeq must be set before. A
// product that cannot be read counts as not virtual with stock 0.
void TfrmasistenteInstalacion::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const od::ProductStock stock = od::readOrLog([this] { return od::productStock(dmData->dbQXV2(), FIDProducto); });
    m_line = readLine(FIDTmp, FnSeq);
    FnQty = stock.stock;
    FnQtyTmp = m_line ? m_line->qty : 0;
    lbProducto->setText(m_line ? m_line->desc : QString());
    lbSistema->setText(number(FnQty));
    lbPedido->setText(number(FnQtyTmp));
    check = od::stockCheck(stock.isVirtual, FnQty, FnQtyTmp);
    pnNotificacion->setText(check.text);
    // The low byte is red: 249 gives rgb(249,0,0), 0xDF00 gives rgb(0,223,0) and 60652, which is
    // 0xECEC, gives rgb(236,236,0).
    const int c = check.colour; // the colour values are blue-green-red
    pnNotificacion->setStyleSheet(
        QStringLiteral("background-color: rgb(%1,%2,%3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
    spncompra->setValue(check.toBuy);
    cmdAjustar->setEnabled(check.cutOffered);
}

// An Enough notice is marked at once, a virtual product needs a confirmation because it has no
// stock to compare, and a Short one is refused.
void TfrmasistenteInstalacion::cmdCompletoClick()
{
    if (check.notice == od::StockNotice::Virtual &&
        !yes(QStringLiteral("El producto es virtual. Significa que no tiene control de existencias en sistema\n\r"
                            "¿Está seguro de marcar como completo?")))
        return;
    if (check.notice == od::StockNotice::Short) {
        tell(od::SinExistencias);
        return;
    }
    if (od::markComplete(*dmData, FIDTmp, FnSeq))
        accept();
}

void TfrmasistenteInstalacion::cmdComprarClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    double q = spncompra->value();
    if (check.notice == od::StockNotice::Virtual) {
        if (!yes(QStringLiteral("El producto es virtual\n\r¿Está seguro de marcar ") + number(q) +
                 QStringLiteral(" para compra?")))
            return;
        q = FnQtyTmp;
    }
    // With enough stock the box starts at 0, so pressing the button without typing a quantity ends
    // here instead of storing an empty purchase.
    if (q <= 0) {
        tell(od::CantidadCero, mtError);
        spncompra->setFocus();
        return;
    }
    if (!yes(QStringLiteral("¿Esta seguro de marcar para comprar el producto selecionado?")))
        return;
    if (od::markToBuy(*dmData, FIDTmp, FnSeq, q))
        accept();
}

void TfrmasistenteInstalacion::cmdAjustarClick()
{
    // Offered only while the stock covers part of the line.
    if (!check.cutOffered || !m_line || !yes(kAjustarPregunta))
        return;
    // The stock becomes the new quantity and the rest is recorded as not covered: 10 ordered with
    // 4 in stock writes 4 and 6.
    if (cutLine(*m_line, FnQty, FnQtyTmp - FnQty))
        accept();
}

// ---- Purchase adjustment ----------------------------------------------------------------------

Tfrmajustarcompra::Tfrmajustarcompra(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmajustarcompra"));
    setWindowTitle(QStringLiteral("Ajuste"));
    auto *root = new QVBoxLayout(this);
    lbOriginal = named(new QLabel, "lbOriginal");
    lbInventario = named(new QLabel, "lbInventario");
    lbCompra = named(new QLabel, "lbCompra");
    for (QLabel *l : {lbOriginal, lbInventario, lbCompra})
        root->addWidget(l);
    auto *form = new QFormLayout;
    spnComprado = quantityBox("spnComprado");
    form->addRow(QStringLiteral("Cantidad comprada : "), spnComprado);
    root->addLayout(form);
    cmdAjustar = button("cmdAjustar", QStringLiteral("Ajustar pedido solo con lo encontrado en inventario"));
    cmdAjustarComprar = button("cmdAjustarComprar", QStringLiteral("Ajustar cantidad del pedido con lo encontrado en "
                                                                   "inventario y marcar lo restante para sustitución"));
    cmdCompleto = button("cmdCompleto", QStringLiteral("Activar como registro completado y listo"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    for (QPushButton *b : {cmdAjustar, cmdAjustarComprar, cmdCompleto, cmdCancelar})
        root->addWidget(b);
    connect(spnComprado, &QDoubleSpinBox::valueChanged, this, &Tfrmajustarcompra::enableButtons);
    connect(cmdAjustar, &QPushButton::clicked, this, &Tfrmajustarcompra::cmdAjustarClick);
    connect(cmdCompleto, &QPushButton::clicked, this, &Tfrmajustarcompra::cmdCompletoClick);
    connect(cmdAjustarComprar, &QPushButton::clicked, this, &Tfrmajustarcompra::cmdAjustarComprarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Opens the substitution with what can be kept and what is still missing. The fields are set
    // before exec because showEvent uses them. The function can be replaced, and
    // cmdAjustarComprarClick tests it for empty before calling.
    substitute = [this](double keep, double shortfall) {
        TfrmAddSustitucionPedido w(this);
        w.FIDEspera = FIDPedido;
        w.FSeq = FnSeq;
        w.FQtySumaInvCom = keep;
        w.FQtyNoCubiertos = shortfall;
        w.lbProducto->setText(FstrProducto);
        w.exec();
    };
    resize(560, 320);
}

void Tfrmajustarcompra::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    lbOriginal->setText(QStringLiteral("Cantidad original del pedido : ") + number(FQtyOriginal));
    lbInventario->setText(QStringLiteral("Cantidad encontrada en inventario : ") + number(FQtyInventario));
    lbCompra->setText(QStringLiteral("Cantidad enviado a compra : ") + number(FQtyCompra));
    spnComprado->setRange(0, FQtyCompra);
    spnComprado->setValue(0);
    // setValue emits no signal when the box already holds 0, so the buttons are set here
    // explicitly; otherwise they could keep the state they were built with.
    enableButtons();
}

void Tfrmajustarcompra::enableButtons()
{
    const od::AdjustButtons b = od::adjustButtons(spnComprado->value(), FQtyCompra);
    cmdAjustar->setEnabled(b.ajustar);
    cmdAjustarComprar->setEnabled(b.ajustarComprar);
    cmdCompleto->setEnabled(b.completo);
}

void Tfrmajustarcompra::cmdAjustarClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    if (!yes(kAjustarPregunta))
        return;
    const std::optional<od::OrderLine> line = readLine(FIDPedido, FnSeq);
    // Found plus bought is what can be delivered: 10 ordered, 4 in stock and 3 bought cut the line
    // to 7 with 3 not covered.
    const double n = FQtyInventario + spnComprado->value();
    if (line && cutLine(*line, n, FQtyOriginal - n)) {
        dmdataPermisos->cambiar_estatus_compra_listo(FIDPedido);
        accept();
    }
}

// The button is enabled only when the bought amount equals the amount sent to buy. The line's
// quantity and price then stay as they are and only its state changes, so no re-pricing is needed.
void Tfrmajustarcompra::cmdCompletoClick()
{
    if (!yes(QStringLiteral("¿Está seguro de marcar el producto como completo?")))
        return;
    if (od::completeLine(*dmData, FIDPedido, FnSeq)) {
        dmdataPermisos->cambiar_estatus_compra_listo(FIDPedido);
        accept();
    }
}

// Nothing is written in this handler. The quantity to keep and the shortfall, 7 and 3 for 10
// ordered with 4 in stock and 3 bought, go to the substitution, which cuts the line only if the
// substitute is saved as well.
void Tfrmajustarcompra::cmdAjustarComprarClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    const double n = FQtyInventario + spnComprado->value();
    if (substitute)
        substitute(n, FQtyOriginal - n);
}

// ---- Substitution -----------------------------------------------------------------------------

TfrmAddSustitucionPedido::TfrmAddSustitucionPedido(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddSustitucionPedido"));
    setWindowTitle(QStringLiteral("Módulo de sustitución"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lbProducto = named(new QLabel, "lbProducto");
    lbProductoNew = named(new QLabel, "lbProductoNew");
    spnQty = quantityBox("spnQty");
    cmdSeleccionar = button("cmdSeleccionar", QStringLiteral("Seleccionar"));
    form->addRow(QStringLiteral("Producto a sustituir :"), lbProducto);
    form->addRow(cmdSeleccionar, lbProductoNew);
    form->addRow(QStringLiteral("Cantidad :"), spnQty);
    root->addLayout(form);
    auto *row = new QHBoxLayout;
    cmdGuardar = button("cmdGuardar", QStringLiteral("Guardar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    row->addStretch();
    row->addWidget(cmdGuardar);
    row->addWidget(cmdCancelar);
    root->addLayout(row);
    pickProduct = [this](int &product, QString &desc) {
        TfrmSelectProductEx2 picker(this);
        picker.Tag = 100;
        if (picker.exec() != QDialog::Accepted)
            return false;
        product = picker.FPID;
        desc = picker.FStrDEsc;
        return true;
    };
    connect(cmdSeleccionar, &QPushButton::clicked, this, &TfrmAddSustitucionPedido::cmdSeleccionarClick);
    connect(cmdGuardar, &QPushButton::clicked, this, &TfrmAddSustitucionPedido::cmdGuardarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 220);
}

void TfrmAddSustitucionPedido::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A product chosen during an earlier showing is dropped, so saving needs a new choice; 0 is
    // refused in cmdGuardarClick.
    FIDProducto = 0;
    lbProductoNew->clear();
    // The shortfall is only a proposal for the new line's quantity; the cut and the recorded
    // substituted quantity keep using FQtyNoCubiertos even if the user types another number.
    spnQty->setValue(FQtyNoCubiertos);
}

void TfrmAddSustitucionPedido::cmdSeleccionarClick()
{
    int product = 0;
    QString desc;
    if (pickProduct && pickProduct(product, desc)) {
        FIDProducto = product;
        lbProductoNew->setText(desc);
    }
}

// Puts the substitute into an emptied working copy, then appends it to the order and cuts the
// replaced line in one transaction, so neither is stored without the other. The early returns
// leave the order unchanged.
void TfrmAddSustitucionPedido::cmdGuardarClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    const bool multiTax = dmData->multi_impuesto_activado();
    // Lines left from another capture would otherwise be appended to this order too.
    dmData->ClearTempParts();
    // The product is tested before Insertlocal runs, so without a choice nothing is inserted. The
    // count catches an insert that reported success but left no line.
    if (FIDProducto <= 0 ||
        !dmDatalocal->Insertlocal(1, QString::number(FIDProducto), qv::Currency(), spnQty->value(), multiTax, false) ||
        dmDatalocal->count_regpartes() <= 0)
        return;
    const std::optional<od::OrderLine> replaced = readLine(FIDEspera, FSeq);
    if (!replaced)
        return;
    qv::parking::Round r;
    {
        // The working copy is read before repriceScript runs, which may put scratch tax rows into
        // the same local database.
        const qv::parking::WorkingCopy wc = qv::parking::readWorkingCopy(dmData->dbLocal());
        const qv::SqlScript cut =
            od::repriceScript(*replaced, FQtySumaInvCom, FQtyNoCubiertos, Config::TaxIncluded(), multiTax);
        // The inner block ends the lock before the result is handled, so it is not held while a
        // message waits for the user.
        QMutexLocker lock(&dmData->scriptLock());
        r = od::appendLines(dmData->dbQXV2(), FIDEspera, wc, od::serverNow(dmData->dbQXV2()), replaced->desc,
                            FQtyNoCubiertos, od::Completo, cut);
    }
    // An order id of 0 or less means the append failed. The window stays open, and a new try
    // begins by clearing the working copy again.
    if (r.idEspera <= 0) {
        if (!r.error.isEmpty())
            TdmData::Bitacora(QStringLiteral("Sustitución no guardada: ") + r.error);
        tell(od::SustitucionMal, mtError);
        return;
    }
    dmData->ClearTempParts();
    dmdataPermisos->cambiar_estatus_compra_listo(FIDEspera);
    tell(od::SustitucionOk);
    accept();
}
