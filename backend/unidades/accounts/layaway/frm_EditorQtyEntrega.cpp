/*
 * Asks how much of one layaway line to hand over and, where allowed, at which unit price. The
 * caller fills the public fields and calls setPending before showing; the first show loads the
 * product's prices, and follow() brings the remainder and the enabled boxes up to date when the
 * quantity or a tick box changes. OK packs the widgets into a QtyDialogState, and checkQtyDialog
 * decides whether the dialog may close and which price goes to FPrecio. This dialog writes no
 * delivery itself; the caller acts on the result.
 */
#include "accounts/layaway/frm_EditorQtyEntrega.h"

#include "core/db/EngineError.h"
#include "accounts/ui/AccountWidgets.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::acct::layaway;
using qv::Currency;
using qv::ui::named;

namespace {

QDoubleSpinBox *quantityBox(const char *name, bool readOnly)
{
    auto *b = named(new qv::ui::NumberSpinBox, name);
    b->setRange(0, qv::quantityBounds().maximum.toDouble());
    b->setDecimals(3);
    b->setReadOnly(readOnly);
    return b;
}

} // namespace

TfrmEditorQtyEntrega::TfrmEditorQtyEntrega(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorQtyEntrega"));
    setWindowTitle(QStringLiteral("Editor de entregas (Precios + Iva)"));
    m_model = new Model({{{QStringLiteral("Nombre"), [](const DeliveryPrice &p) { return QVariant(p.name); }},
                          {QStringLiteral("Precio de venta"),
                           [](const DeliveryPrice &p) { return QVariant(qv::acct::ui::moneyText(p.price)); },
                           Qt::AlignRight | Qt::AlignVCenter}}},
                        this);
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edExistencia = quantityBox("edExistencia", true);
    edEntregar = quantityBox("edEntregar", false);
    edRestante = quantityBox("edRestante", true);
    form->addRow(QStringLiteral("Existencia"), edExistencia);
    form->addRow(QStringLiteral("Entregar"), edEntregar);
    form->addRow(QStringLiteral("Restante"), edRestante);
    root->addLayout(form);
    chModificar = named(new QCheckBox(QStringLiteral("Modificar precio de venta")), "chModificar");
    root->addWidget(chModificar);
    auto *prices = named(new QGroupBox, "gbPrecios");
    auto *pl = new QVBoxLayout(prices);
    tvPrecios = qv::acct::ui::rowGrid("tvPrecios", m_model);
    tvPrecios->setMinimumHeight(120);
    pl->addWidget(tvPrecios);
    chPersonalizar = named(new QCheckBox(QStringLiteral("Personalizar precio de venta")), "chPersonalizar");
    pl->addWidget(chPersonalizar);
    // The local pointer keeps the derived type because setWhat is not reachable through edPrecio,
    // which is a plain QDoubleSpinBox pointer.
    auto *price = named(new qv::ui::NumberSpinBox, "edPrecio");
    price->setWhat(QStringLiteral("El precio"));
    edPrecio = price;
    edPrecio->setRange(0, qv::amountBounds().maximum.toDouble());
    edPrecio->setDecimals(2);
    pl->addWidget(edPrecio);
    root->addWidget(prices);
    cmdOk = qv::ui::okCancelRow(this, root);
    cmdOk->setDefault(true); // Enter accepts, as "Ok" does
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditorQtyEntrega::cmdOkClick);
    connect(edEntregar, &QDoubleSpinBox::valueChanged, this, &TfrmEditorQtyEntrega::follow);
    connect(chModificar, &QCheckBox::toggled, this, &TfrmEditorQtyEntrega::follow);
    connect(chPersonalizar, &QCheckBox::toggled, this, &TfrmEditorQtyEntrega::follow);
    resize(460, 420);
}

// The pending quantity also becomes the upper limit of the entry: with 5 pending, the box takes 0
// to 5 and starts at 0.
void TfrmEditorQtyEntrega::setPending(double pending, bool priceListEnabled)
{
    edExistencia->setValue(pending);
    edEntregar->setMaximum(pending);
    edEntregar->setValue(0);
    m_listEnabled = priceListEnabled;
    // Needed even after setValue(0): a box already at 0 emits no valueChanged, and the new
    // m_listEnabled would not reach the widgets.
    follow();
}

double TfrmEditorQtyEntrega::entregar() const { return edEntregar->value(); }

void TfrmEditorQtyEntrega::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog can get further show events; loading once keeps the user's chosen row and entry.
    // FIDP, FIDTalla and FBTallas must therefore be set before the first show.
    if (m_shown)
        return;
    m_shown = true;
    try {
        m_model->load(deliveryPrices(dmData->dbQXV2(), FIDP, FBTallas == 1, FIDTalla));
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmEditorQtyEntrega::showEvent")), mtError,
                                   mbOK);
    }
    // Starts with a price selected, so OK has a listPrice to pass on; an empty list leaves it
    // unset.
    if (m_model->rowCount() > 0)
        tvPrecios->selectRow(0);
    edEntregar->setFocus();
    edEntregar->selectAll();
    follow();
}

void TfrmEditorQtyEntrega::follow()
{
    edRestante->setValue(remaining(edExistencia->value(), edEntregar->value()));
    // Both conditions gate all price widgets. With the list disallowed, ticking chModificar
    // enables nothing; otherwise chPersonalizar switches between the grid and the free price box.
    const bool prices = chModificar->isChecked() && m_listEnabled;
    tvPrecios->setEnabled(prices && !chPersonalizar->isChecked());
    chPersonalizar->setEnabled(prices);
    edPrecio->setEnabled(prices && chPersonalizar->isChecked());
}

void TfrmEditorQtyEntrega::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    QtyDialogState s;
    s.entregar = edEntregar->value();
    // Read back from the box, so pending and entered quantities are compared at the same three
    // decimals.
    s.pending = edExistencia->value();
    s.modify = chModificar->isChecked();
    s.custom = chPersonalizar->isChecked();
    s.listEnabled = m_listEnabled;
    s.free = Currency::fromDouble(edPrecio->value());
    s.current = FPrecioActual;
    const QModelIndex i = tvPrecios->currentIndex();
    // A disabled grid still has a current row, so listPrice may be set while the price is not
    // being modified; the flags above tell checkQtyDialog which price counts.
    if (i.isValid())
        s.listPrice = m_model->row(i.row()).price;
    const QtyDialogVerdict v = checkQtyDialog(s);
    // Any message keeps the dialog open and leaves FPrecio untouched.
    if (!v.message.isEmpty()) {
        TSpanishDialog::MessageDlg(v.message, v.error ? mtError : mtInformation, mbOK);
        return;
    }
    FPrecio = v.price;
    accept();
}
