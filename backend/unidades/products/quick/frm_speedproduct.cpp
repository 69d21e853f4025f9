/*
 * Runs the quick product dialog and a small exchange rate dialog. Cost, percentage and sale price
 * are kept in step by two handlers that share m_syncing, with the arithmetic left to SpeedProduct.
 * Saving validates the widgets, reads the keys of the chosen unit, tax and currency into the F
 * members and then accepts; no product is stored here. The caller reads the widgets and the F
 * members after acceptance. The rate dialog likewise just leaves its figure in edCambio.
 */
#include "products/quick/frm_speedproduct.h"

#include "core/ui/NumberBoxes.h"
#include "core/modules/dm_data.h"
#include "products/editor/frm_product_dialogs.h"
#include "products/editor/ui/EditorWidgets.h"
#include "products/quick/SpeedProduct.h"
#include "products/ui/ProductWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

using qv::ui::named;
namespace pq = qv::products;
namespace pui = qv::products::ui;

namespace {

// Brings a box value into Currency, so that arithmetic and comparisons work on decimal money and
// not on doubles.
qv::Currency moneyOf(const QDoubleSpinBox *box)
{
    return qv::Currency::fromDouble(box->value());
}

// F1 saves, F2 cancels, as on every touch-style dialog.
QPushButton *saveCancelKeys(QDialog *dlg, QVBoxLayout *layout)
{
    // F1 clicks the button, so it runs whatever the caller connects to the returned button and
    // does nothing while that button is disabled. F2 goes straight to reject().
    QPushButton *save = qv::ui::okCancelRow(dlg, layout, QStringLiteral("Guardar F1"), QStringLiteral("Cancelar F2"));
    QObject::connect(new QShortcut(Qt::Key_F1, dlg), &QShortcut::activated, save, &QPushButton::click);
    QObject::connect(new QShortcut(Qt::Key_F2, dlg), &QShortcut::activated, dlg, &QDialog::reject);
    return save;
}

} // namespace

TfrmEditorspeedproduct::TfrmEditorspeedproduct(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorspeedproduct"));
    setWindowTitle(QStringLiteral("Editor de productos rápidos"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Producto rápido"), this);
    QFont f = header->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    header->setFont(f);
    layout->addWidget(header);

    auto *form = new QFormLayout;
    edShortDesc = pui::textBox("edShortDesc", 200, true);
    spnQty = pui::numberBox("spnQty", 3, 0, 1e9, QStringLiteral("La cantidad"));
    // Starts at a valid quantity; the box itself allows 0, which checkSpeedProduct refuses on
    // saving.
    spnQty->setValue(1);
    cedCost = pui::numberBox("cedCost", 4, 0, 1e12, QStringLiteral("El costo"));
    // At -100 the sale price reaches 0, so the lower bound keeps the computed price from going
    // negative. That 0 is then refused on saving.
    spnUtilidad = qv::ui::numberSpin("spnUtilidad", 0, -100, 1000000, QStringLiteral("El porcentaje de utilidad"));
    edcVenta = pui::numberBox("edcVenta", 4, 0, 1e12, QStringLiteral("El precio"));
    chIva = named(new QCheckBox(QStringLiteral("Incluye impuestos")), "chIva");
    lucbTax = named(new QComboBox, "lucbTax");
    lucbUnit = named(new QComboBox, "lucbUnit");
    lucbMoneda = named(new QComboBox, "lucbMoneda");
    edClaveProdSAT = named(new QLineEdit, "edClaveProdSAT");
    edClaveProdSAT->setReadOnly(true);
    auto *satButton = qv::ui::button("cmdClaveSAT", QStringLiteral("..."));
    lbClaveSAT = named(new QLabel, "lbClaveSAT");
    auto *sat = new QHBoxLayout;
    sat->addWidget(edClaveProdSAT);
    sat->addWidget(satButton);
    sat->addWidget(lbClaveSAT, 1);
    form->addRow(QStringLiteral("Descripción"), edShortDesc);
    form->addRow(QStringLiteral("Cantidad"), spnQty);
    form->addRow(QStringLiteral("Costo"), cedCost);
    form->addRow(QStringLiteral("% Utilidad"), spnUtilidad);
    form->addRow(QStringLiteral("Precio de venta"), edcVenta);
    form->addRow(QString(), chIva);
    form->addRow(QStringLiteral("Iva"), lucbTax);
    form->addRow(QStringLiteral("Unidad"), lucbUnit);
    form->addRow(QStringLiteral("Moneda"), lucbMoneda);
    form->addRow(QStringLiteral("Clave de producto"), sat);
    layout->addLayout(form);
    QPushButton *save = saveCancelKeys(this, layout);

    connect(cedCost, &QDoubleSpinBox::valueChanged, this, &TfrmEditorspeedproduct::costOrPercentChanged);
    connect(spnUtilidad, &QDoubleSpinBox::valueChanged, this, &TfrmEditorspeedproduct::costOrPercentChanged);
    connect(edcVenta, &QDoubleSpinBox::valueChanged, this, &TfrmEditorspeedproduct::priceChanged);
    connect(save, &QPushButton::clicked, this, &TfrmEditorspeedproduct::cmdSaveClick);
    // The default picker writes key and description only on acceptance. It captures this, so a
    // copy of the function must not outlive the dialog.
    pickSatKey = [this](QString &key, QString &desc) {
        TfrmSelectclvProd dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        key = dlg.FstrClave;
        desc = dlg.FstrDesc;
        return true;
    };
    connect(satButton, &QPushButton::clicked, this, [this] {
        QString key, desc;
        // Calling an empty std::function throws, so a cleared picker turns the button into a
        // no-op.
        if (pickSatKey && pickSatKey(key, desc)) {
            edClaveProdSAT->setText(key);
            lbClaveSAT->setText(desc);
        }
    });
    resize(560, 420);
}

// The lists are empty until the dialog is shown, so selections made earlier have no items to refer
// to. Only currencies with status 1 are offered.
void TfrmEditorspeedproduct::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QSqlDatabase db = dmData->dbQXV2();
    pui::fillLookup(lucbUnit, db, QStringLiteral("select id, name from cat_units order by name"));
    pui::fillLookup(lucbTax, db, QStringLiteral("select id, name from cat_taxes order by name"));
    pui::fillLookup(lucbMoneda, db, QStringLiteral("select id, desc_ from cat_stmoneda where status = 1 order by id"));
}

void TfrmEditorspeedproduct::costOrPercentChanged()
{
    // setValue below emits valueChanged at once and would enter priceChanged, which could alter
    // the percentage just typed. Cost 0.0010 at 33 percent gives 0.0013 in four decimals, and that
    // price converts back to 30 percent.
    if (m_syncing)
        return;
    m_syncing = true;
    // The percentage box has no decimals, so qRound only changes the type.
    edcVenta->setValue(pq::speedSalePrice(moneyOf(cedCost), qRound(spnUtilidad->value())).toDouble());
    m_syncing = false;
}

// With a cost of 0 speedPercent returns nothing and the percentage box keeps its old value.
void TfrmEditorspeedproduct::priceChanged()
{
    if (m_syncing)
        return;
    // The typed price stays as typed; only the percentage follows it.
    if (const std::optional<int> perc = pq::speedPercent(moneyOf(cedCost), moneyOf(edcVenta))) {
        // Without the flag the new percentage would rewrite the price. Cost 80 with a typed price
        // of 99 gives 23.75, rounded to 24, and 24 percent would turn the 99 into 99.20.
        m_syncing = true;
        spnUtilidad->setValue(*perc);
        m_syncing = false;
    }
}

void TfrmEditorspeedproduct::cmdSaveClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    // The values are matched to SpeedInput by position. Tax, unit and currency are all ints, so
    // swapping two of them would still compile.
    const pq::SpeedCheck check = pq::checkSpeedProduct({spnQty->value(), edShortDesc->text(), moneyOf(cedCost),
                                                        moneyOf(edcVenta), pui::lookupId(lucbTax),
                                                        pui::lookupId(lucbUnit), pui::lookupId(lucbMoneda)});
    if (!check.ok()) {
        pui::say(check.message);
        // Indexed by the SpeedField value, so the order must follow that enum, with nullptr in the
        // place of None. A new field needs an entry here too.
        QWidget *focus[] = {nullptr, spnQty, edShortDesc, cedCost, edcVenta, lucbTax, lucbUnit, lucbMoneda};
        if (QWidget *w = focus[int(check.field)])
            w->setFocus();
        return;
    }
    const bool read = pui::guarded([this] {
        // Takes the unit before the tax, the reverse of SpeedInput. The members are assigned after
        // the call returns, so a failed read leaves them as they were.
        const pq::SpeedKeys k = pq::speedKeys(dmData->dbQXV2(), pui::lookupId(lucbUnit), pui::lookupId(lucbTax),
                                              pui::lookupId(lucbMoneda));
        FclvUnidad = k.clvUnidad;
        FclvTax = k.clvTax;
        FstrTasa = k.tasa;
        FstrFactor = k.factor;
        FPerc = k.perc;
        FCambio = k.cambio;
    });
    // A failed read keeps the dialog open with the typed data, so saving can be tried again.
    if (read)
        accept();
}

TfrmMonedas::TfrmMonedas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMonedas"));
    setWindowTitle(QStringLiteral("Editor de cambio para dolares"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The range starts at 1 with two decimals, so a rate below 1 cannot be entered.
    edCambio = pui::numberBox("edCambio", 2, 1, 1e6, QStringLiteral("El tipo de cambio"));
    edCambio->setPrefix(QStringLiteral("$"));
    form->addRow(QStringLiteral("Tipo de cambio"), edCambio);
    layout->addLayout(form);
    QPushButton *ok = qv::ui::okCancelRow(this, layout);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (qv::ui::numbersAccepted(this))
            accept();
    });
    resize(320, 120);
}
