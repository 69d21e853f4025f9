/*
 * Collects a mass price change from the user and applies it. The constructor lays out the kind of
 * change and five optional filters, choice() copies the widgets into one MassChange, and
 * cmdOkClick checks that struct before handing it to massPriceChange. The helpers catalogue() and
 * picked() share a convention: id 0 is the blank entry, and an unticked box is no value at all.
 * The lists are queried during construction, so dmData has to be usable before the dialog is
 * created.
 */
#include "products/price/frm_mass_editor.h"

#include "core/ui/NumberBoxes.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace qv::products;

namespace {

// Loads id and name of a catalogue table, with the id as item data. The table name is spliced into
// the SQL because an identifier cannot be bound as a parameter, so it has to come from constants
// such as those in the constructor.
QComboBox *catalogue(const char *name, const QString &table, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // This entry becomes current as soon as it is added, so a list nobody touched reads as 0 and
    // not as the first catalogue row.
    box->addItem(QString(), 0);
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id, name from %1 order by name").arg(table));
    while (q.next())
        box->addItem(qv::dbText(q.value(1)), q.value(0).toInt());
    // Matches a check box that starts unticked; toggled fires on changes alone, so the initial
    // state is set by hand.
    box->setEnabled(false);
    return box;
}

// Unticked gives nullopt, ticked with the blank entry gives 0, ticked with a row gives its id.
// Keeping 0 apart from nullopt is what lets cmdOkClick refuse a ticked filter that has no value.
std::optional<int> picked(const QCheckBox *box, const QComboBox *list)
{
    if (!box->isChecked())
        return std::nullopt;
    return list->currentIndex() < 0 ? 0 : list->currentData().toInt();
}

} // namespace

TfrmMassEditor::TfrmMassEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMassEditor"));
    setWindowTitle(QStringLiteral("Editor en masa"));
    auto *layout = new QVBoxLayout(this);
    auto *kind = new QGroupBox(QStringLiteral("Tipo de cambio"), this);
    auto *kf = new QFormLayout(kind);
    rgTipo = new QComboBox(kind);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->addItems({QStringLiteral("Aumento o decremento por porcentaje"),
                      QStringLiteral("Aumento o decremento por cantidad fija")});
    auto *percent = new qv::ui::NumberSpinBox(kind);
    percent->setWhat(QStringLiteral("El porcentaje"));
    spnPerc = percent;
    spnPerc->setObjectName(QStringLiteral("spnPerc"));
    spnPerc->setRange(-99, 99);
    spnPerc->setDecimals(4);
    auto *fixed = new qv::ui::NumberSpinBox(kind);
    fixed->setWhat(QStringLiteral("El importe"));
    cedFixed = fixed;
    cedFixed->setObjectName(QStringLiteral("cedFixed"));
    cedFixed->setRange(0, 1e9);
    cedFixed->setDecimals(2);
    cedFixed->setPrefix(QStringLiteral("$"));
    // The combo is already at index 0 when the handler below is connected, so the handler does not
    // run for the starting state.
    cedFixed->setEnabled(false);
    connect(rgTipo, &QComboBox::currentIndexChanged, this, [this](int i) {
        spnPerc->setEnabled(i == 0);
        cedFixed->setEnabled(i == 1);
    });
    chAction = new QCheckBox(QStringLiteral("Incrementar precios"), kind);
    chAction->setObjectName(QStringLiteral("chAction"));
    chAction->setChecked(true);
    kf->addRow(rgTipo);
    kf->addRow(QStringLiteral("Porcentaje"), spnPerc);
    kf->addRow(QStringLiteral("Cantidad"), cedFixed);
    kf->addRow(chAction);
    layout->addWidget(kind);
    auto *ranges = new QGroupBox(QStringLiteral("Rangos"), this);
    auto *rf = new QFormLayout(ranges);
    // The rows hold the addresses of the member pointers, so the loop can create each pair and
    // assign the members. Row order is display order. A further filter needs a row here and its
    // own line in choice().
    const struct
    {
        QCheckBox **box;
        QComboBox **list;
        const char *boxName, *listName, *caption, *table;
    } rows[] = {{&chProv, &lucbProv, "chProv", "lucbProv", "Por proveedor", "cat_provs"},
                {&chCat, &lucbCat, "chCat", "lucbCat", "Por categoría", "cat_cats"},
                {&chBrand, &lucbBrand, "chBrand", "lucbBrand", "Por marca", "cat_brands"},
                {&chGroup1, &lucbGroup1, "chGroup1", "lucbGroup1", "Por grupo 1", "cat_group1"},
                {&chGroup2, &lucbGroup2, "chGroup2", "lucbGroup2", "Por grupo 2", "cat_group2"}};
    for (const auto &r : rows) {
        *r.box = new QCheckBox(QString::fromUtf8(r.caption), ranges);
        (*r.box)->setObjectName(QLatin1String(r.boxName));
        *r.list = catalogue(r.listName, QLatin1String(r.table), ranges);
        connect(*r.box, &QCheckBox::toggled, *r.list, &QWidget::setEnabled);
        rf->addRow(*r.box, *r.list);
    }
    chPreciosfijos = new QCheckBox(QStringLiteral("Aplicar en precios fijos"), ranges);
    chPreciosfijos->setObjectName(QStringLiteral("chPreciosfijos"));
    rf->addRow(chPreciosfijos);
    auto *note = new QLabel(QStringLiteral("Nota: si no selecciona ninguna característica, significa que desea afectar "
                                           "todos los productos de su base de datos."),
                            ranges);
    note->setWordWrap(true);
    rf->addRow(note);
    layout->addWidget(ranges);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmMassEditor::cmdOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Both figures are copied whatever the mode, since disabling a box keeps its value: 5 typed as
// percentage before switching to a fixed amount still arrives as percent = 5 with byPercent false.
// Readers must look at byPercent first.
MassChange TfrmMassEditor::choice() const
{
    MassChange c;
    c.byPercent = rgTipo->currentIndex() == 0;
    c.percent = spnPerc->value();
    c.amount = qv::Currency::fromDouble(cedFixed->value());
    c.increase = chAction->isChecked();
    c.prov = picked(chProv, lucbProv);
    c.cat = picked(chCat, lucbCat);
    c.brand = picked(chBrand, lucbBrand);
    c.group1 = picked(chGroup1, lucbGroup1);
    c.group2 = picked(chGroup2, lucbGroup2);
    c.fixedPrices = chPreciosfijos->isChecked();
    return c;
}

void TfrmMassEditor::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    const MassChange c = choice();
    const QString refusal = filterRefusal(c);
    if (!refusal.isEmpty()) {
        // Returning without accept() keeps the dialog open, so the missing filter value can be
        // chosen.
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    const QString zero = zeroChangeError(c);
    if (!zero.isEmpty()) {
        TSpanishDialog::MessageDlg(zero, mtError, mbOK);
        // A zero change closes the dialog without touching prices, so an Accepted result does not
        // mean that anything was changed.
        accept();
        return;
    }
    // The dialog closes before the change runs, and its result stays Accepted even if out.ok is
    // false; the outcome is told by the message alone.
    accept();
    const MassChangeOutcome out = massPriceChange(*dmData, c, PriceSettings::current(*dmData));
    TSpanishDialog::MessageDlg(out.message, out.ok ? mtInformation : mtError, mbOK);
}
