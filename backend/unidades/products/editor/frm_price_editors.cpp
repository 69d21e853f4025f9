/*
 * Builds and runs four modal dialogs for prices and their time-bound adjustments. A caller sets
 * the public fields and the row first, then runs the dialog; showing it reads those fields, OK
 * checks the input, and the caller takes the result after acceptance. The two price dialogs change
 * a row in memory and leave storing it to their caller. The modifier list and its editor work
 * directly on dmData->dbLocal(), so an accepted change is stored before the list reloads.
 */
#include "products/editor/frm_price_editors.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/settings/frm_config_general.h"
#include "core/ui/FormWidgets.h"
#include "products/editor/ui/EditorWidgets.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace pr = qv::products;
using pr::ui::numberBox;
using pr::ui::say;

// ---- TfrmPriceEditor ------------------------------------------------------------------

TfrmPriceEditor::TfrmPriceEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPriceEditor"));
    setWindowTitle(QStringLiteral("Editor de precio"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edName = named(new QLineEdit, "edName");
    // QLineEdit cuts longer text at this limit even when setText supplies it, so a 30-character
    // name loaded here comes back with 25.
    edName->setMaxLength(25);
    spnPercent = numberBox("spnPercent", 4, -1e6, 1e6);
    chMain = named(new QCheckBox(QStringLiteral("Este es el precio de venta")), "chMain");
    chAuto = named(new QCheckBox(QStringLiteral("Crear automáticamente")), "chAuto");
    chComparativo = named(new QCheckBox(QStringLiteral("Precio comparativo")), "chComparativo");
    form->addRow(QStringLiteral("Descripción"), edName);
    form->addRow(QStringLiteral("Ganancia %"), spnPercent);
    root->addLayout(form);
    root->addWidget(chMain);
    root->addWidget(chAuto);
    root->addWidget(chComparativo);
    // OK goes through cmdOkClick instead of straight to accept, which lets a blank name keep the
    // dialog open.
    connect(qv::ui::okCancelRow(this, root), &QPushButton::clicked, this, &TfrmPriceEditor::cmdOkClick);
    resize(380, 220);
}

// Must run before exec, because showEvent may clear the check boxes afterwards. A flag counts as
// set when it is exactly 1; another value, such as 2, shows as unchecked and is returned as 0 by
// readRow.
void TfrmPriceEditor::setRow(const TPriceDefinition &row)
{
    edName->setText(row.NAME);
    spnPercent->setValue(row.PERCENT);
    chMain->setChecked(row.IS_MAIN == 1);
    chAuto->setChecked(row.F_AUTOCREATE == 1);
    chComparativo->setChecked(row.B_COMPARATIVO == 1);
}

// Overwrites the five fields that have a control and leaves the rest of the caller's row as it
// was.
void TfrmPriceEditor::readRow(TPriceDefinition &row) const
{
    row.NAME = edName->text().trimmed();
    row.PERCENT = spnPercent->value();
    row.IS_MAIN = chMain->isChecked() ? 1 : 0;
    row.F_AUTOCREATE = chAuto->isChecked() ? 1 : 0;
    row.B_COMPARATIVO = chComparativo->isChecked() ? 1 : 0;
}

void TfrmPriceEditor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // With Tag 0 the three marks start cleared, whatever setRow put there; the name and the
    // percentage from the row stay. With another Tag the row's marks stand.
    if (Tag == 0) {
        chMain->setChecked(false);
        chAuto->setChecked(false);
        chComparativo->setChecked(false);
    }
    edName->setFocus();
}

void TfrmPriceEditor::cmdOkClick()
{
    if (edName->text().trimmed().isEmpty()) {
        say(QStringLiteral("Todos los campos son obligatorios. Por favor llénelos e intente de nuevo."));
        edName->setFocus();
        return;
    }
    // Kept apart from the row so that editPriceDefinition can hand the main-price mark back as its
    // own result. It is set before accept, since the caller reads it as soon as exec returns.
    FIsMain = chMain->isChecked();
    accept();
}

// Tag is set before exec because showEvent reads it. On cancel the function returns before
// readRow, so both row and isMain keep the values the caller passed in.
bool editPriceDefinition(QWidget *parent, int tag, TPriceDefinition &row, bool &isMain)
{
    TfrmPriceEditor dlg(parent);
    dlg.Tag = tag;
    dlg.setRow(row);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.readRow(row);
    isMain = dlg.FIsMain;
    return true;
}

// ---- TfrmPriceEditorEx -------------------------------------------------------------------

TfrmPriceEditorEx::TfrmPriceEditorEx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPriceEditorEx"));
    setWindowTitle(QStringLiteral("Editor de precio"));
    auto *root = new QVBoxLayout(this);
    auto *tabs = named(new QTabWidget, "pcPrecio");
    auto *data = new QWidget;
    auto *form = new QFormLayout(data);
    edName = named(new QLineEdit, "edName");
    edName->setMaxLength(25);
    dbspnPerc = numberBox("dbspnPerc", 6, -1e6, 1e6);
    cedCost = numberBox("cedCost", 6);
    // The cost is for display; it arrives through SetCostPrice and the user cannot type over it.
    cedCost->setReadOnly(true);
    cedCost->setButtonSymbols(QAbstractSpinBox::NoButtons);
    cedFinal = numberBox("cedFinal", 6);
    cmdCalc = button("cmdCalc", QStringLiteral("Calcular %"));
    auto *finalRow = new QHBoxLayout;
    finalRow->addWidget(cedFinal, 1);
    finalRow->addWidget(cmdCalc);
    lbCost = named(new QLabel(QStringLiteral("Costo")), "lbCost");
    lbFinal = named(new QLabel(QStringLiteral("Precio de venta")), "lbFinal");
    form->addRow(QStringLiteral("Descripción"), edName);
    form->addRow(QStringLiteral("Ganancia %"), dbspnPerc);
    form->addRow(lbCost, cedCost);
    form->addRow(lbFinal, finalRow);
    chMain = named(new QCheckBox(QStringLiteral("Precio principal (Precio por default al público en general)")), "chMain");
    chComparativo = named(new QCheckBox(QStringLiteral("Habilitar como precio comparativo")), "chComparativo");
    chRenta = named(new QCheckBox(QStringLiteral("Habilitar como precio de renta")), "chRenta");
    form->addRow(chMain);
    form->addRow(chComparativo);
    form->addRow(chRenta);
    tabs->addTab(data, QStringLiteral("Datos del precio"));
    auto *extra = new QWidget;
    auto *f2 = new QFormLayout(extra);
    cbAccion = named(new QComboBox, "cbAccion");
    // The position of an item is the value stored in bConcat, 0 to 3. Reordering or inserting
    // items would change the meaning of stored rows, and the bound in setRow and the tests in
    // accionChanged depend on the same positions.
    cbAccion->addItems({QStringLiteral("Ninguna acción"), QStringLiteral("Usar concepto como ingrediente del producto"),
                        QStringLiteral("Usar catálogo de ingrediente para elegir"),
                        QStringLiteral("Concatenar el precio en descripción ")});
    edInc = numberBox("edInc", 4);
    spnQtyIng = named(new QSpinBox, "spnQtyIng");
    spnQtyIng->setRange(0, 1000);
    f2->addRow(QStringLiteral("Acción"), cbAccion);
    f2->addRow(QStringLiteral("Incrementar precio"), edInc);
    f2->addRow(QStringLiteral("Numero de ingredientes"), spnQtyIng);
    tabs->addTab(extra, QStringLiteral("Adicionales"));
    root->addWidget(tabs);
    connect(qv::ui::okCancelRow(this, root), &QPushButton::clicked, this, &TfrmPriceEditorEx::cmdOkClick);
    connect(cmdCalc, &QPushButton::clicked, this, &TfrmPriceEditorEx::cmdCalcClick);
    connect(cbAccion, &QComboBox::currentIndexChanged, this, &TfrmPriceEditorEx::accionChanged);
    // The combo already took index 0 when its items were added, before the signal was connected,
    // so the initial enabled state has to be set by hand.
    accionChanged();
    resize(520, 330);
}

// The exact amount is kept in FCostPrice besides being shown, so cmdCalcClick works from it and
// not from the value the box has rounded.
void TfrmPriceEditorEx::SetCostPrice(Currency cost)
{
    FCostPrice = cost;
    cedCost->setValue(cost.toDouble());
}

// The whole row is kept in m_row so that row() can return the fields that have no control here.
// The final price is not filled in from the row.
void TfrmPriceEditorEx::setRow(const pr::PriceRow &row)
{
    m_row = row;
    edName->setText(row.name);
    dbspnPerc->setValue(row.percent);
    chMain->setChecked(row.isMain == 1);
    chComparativo->setChecked(row.bComparativo == 1);
    chRenta->setChecked(row.bTarifaRenta == 1);
    // Holds an unknown action inside the list: 7 becomes 3 and -1 becomes 0. Without the bound the
    // combo would have no current item and row() would return -1 as the action.
    cbAccion->setCurrentIndex(qBound(0, row.bConcat, 3));
    edInc->setValue(row.valueInc.toDouble());
    spnQtyIng->setValue(row.validateQty);
}

// Starts from the row given to setRow and replaces what the controls edit. The final price is not
// part of the result; it serves to work out the percentage.
pr::PriceRow TfrmPriceEditorEx::row() const
{
    pr::PriceRow r = m_row;
    r.name = edName->text().trimmed();
    r.percent = dbspnPerc->value();
    r.isMain = chMain->isChecked() ? 1 : 0;
    r.bComparativo = chComparativo->isChecked() ? 1 : 0;
    r.bTarifaRenta = chRenta->isChecked() ? 1 : 0;
    r.bConcat = cbAccion->currentIndex();
    r.valueInc = Currency::fromDouble(edInc->value());
    r.validateQty = spnQtyIng->value();
    return r;
}

// Action 0 disables both boxes, 1 and 3 enable the increment alone, and 2 enables the increment
// and the ingredient count. Disabling does not clear a box, so row() still returns the number it
// holds.
void TfrmPriceEditorEx::accionChanged()
{
    edInc->setEnabled(cbAccion->currentIndex() > 0);
    spnQtyIng->setEnabled(cbAccion->currentIndex() == 2);
}

void TfrmPriceEditorEx::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const pr::PriceSettings s = pr::PriceSettings::current(*dmData);
    // With multiTax both captions say "without tax" and the two inclusion settings are not
    // consulted. Otherwise cost and sale price are labelled independently, so one may include tax
    // while the other does not.
    if (s.multiTax) {
        lbCost->setText(QStringLiteral("Costo sín IVA"));
        lbFinal->setText(QStringLiteral("Precio de venta sín IVA"));
    } else {
        lbCost->setText(s.costIncludesTax ? QStringLiteral("Costo con IVA") : QStringLiteral("Costo sín IVA"));
        lbFinal->setText(s.saleIncludesTax ? QStringLiteral("Precio de venta con IVA")
                                           : QStringLiteral("Precio de venta sín IVA"));
    }
    // A fixed price locks both ways of changing the percentage, typing and calculating.
    // FBPriceFijo must therefore be set before the dialog is shown.
    dbspnPerc->setEnabled(!FBPriceFijo);
    cmdCalc->setEnabled(!FBPriceFijo);
}

void TfrmPriceEditorEx::cmdCalcClick()
{
    // Turns text still being typed into the box's value, so the calculation uses what the user
    // sees.
    cedFinal->interpretText();
    const pr::PriceSettings s = pr::PriceSettings::current(*dmData);
    // This value stands if the tax lookup throws DbError; the calculation then goes on with a rate
    // of 0 instead of stopping.
    double tax = 0;
    try {
        tax = dmData->GetTaxPerc(FTaxID);
    } catch (const qv::DbError &) {
    }
    const pr::PercentBasis b = pr::percentBasis(FCostPrice, Currency::fromDouble(cedFinal->value()), tax, s);
    const std::optional<double> pct = pr::profitPercent(b);
    // An empty result means there is no percentage for this cost, so the user is told and the
    // current percentage stays.
    if (!pct) {
        say(QStringLiteral("El costo debe ser mayor a cero para calcular el porcentaje."));
        return;
    }
    // Compares the amounts prepared by percentBasis, not the figures in the boxes. A basis of cost
    // 100 and final 90 asks for confirmation, while 100 and 100 passes without a question. Any
    // answer but yes leaves the percentage unchanged.
    if (b.final < b.cost &&
        TSpanishDialog::MessageDlg(QStringLiteral("El precio de venta final es menor al precio de costo ¿Está seguro de "
                                                  "continuar?"),
                                   mtConfirmation, mbYes | mbNo) != mrYes) {
        TSpanishDialog::MessageDlg(QStringLiteral("Operación cancelada."), mtInformation, mbOK);
        return;
    }
    // row() reads the percentage from this box, so setting it is what carries the result to the
    // caller.
    dbspnPerc->setValue(*pct);
    m_row.percent = *pct;
}

void TfrmPriceEditorEx::cmdOkClick()
{
    if (edName->text().trimmed().isEmpty()) {
        say(QStringLiteral("Todos los campos son obligatorios."));
        edName->setFocus();
        return;
    }
    accept();
}

// ---- TfrmListmodificadores -----------------------------------------------------------------

namespace {

// The index is not checked, so day must be 0 to 6. An unmarked day gives an empty string, which
// leaves its cell blank.
QVariant dayMark(const pr::TimeModifier &m, int day)
{
    return m.days[size_t(day)] == 1 ? QStringLiteral("Sí") : QString();
}

// The columns must stay in the order of ModifierColumn. Day 0 is Monday and day 6 is Sunday, the
// same numbering as the check boxes of TfrmEditorTimePrices.
pr::ModifierModel::Columns modifierColumns()
{
    auto day = [](const char16_t *caption, int d) {
        // The day number is captured by value because the column's function is called long after
        // this helper has returned.
        return qv::ui::GridColumn<pr::TimeModifier>{QString::fromUtf16(caption),
                                                    [d](const pr::TimeModifier &m) { return dayMark(m, d); },
                                                    Qt::AlignCenter};
    };
    return {{{QStringLiteral("Inicial"), [](const pr::TimeModifier &m) { return m.from.toString("hh:mm:ss"); }},
             {QStringLiteral("Final"), [](const pr::TimeModifier &m) { return m.to.toString("hh:mm:ss"); }},
             day(u"Lunes", 0), day(u"Martes", 1), day(u"Miércoles", 2), day(u"Jueves", 3), day(u"Viernes", 4),
             day(u"Sábado", 5), day(u"Domingo", 6),
             {QStringLiteral("Incremento"), [](const pr::TimeModifier &m) { return m.amount.toString(2); },
              Qt::AlignRight | Qt::AlignVCenter}}};
}

} // namespace

TfrmListmodificadores::TfrmListmodificadores(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListmodificadores"));
    setWindowTitle(QStringLiteral("Lista de modificadores"));
    auto *root = new QVBoxLayout(this);
    m_model = new pr::ModifierModel(modifierColumns(), this);
    m_grid = qv::selection::ui::gridView(m_model, "tvModificadores");
    root->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout;
    auto *add = button("cmdAdd", QStringLiteral("Añadir"));
    auto *edit = button("cmdEdit", QStringLiteral("Editar"));
    auto *del = button("cmdDelete", QStringLiteral("Eliminar"));
    auto *close = button("cmdSalir", QStringLiteral("Salir"));
    row->addWidget(add);
    row->addWidget(edit);
    row->addWidget(del);
    row->addStretch();
    row->addWidget(close);
    root->addLayout(row);
    connect(add, &QPushButton::clicked, this, &TfrmListmodificadores::cmdAddClick);
    connect(edit, &QPushButton::clicked, this, &TfrmListmodificadores::cmdEditClick);
    connect(del, &QPushButton::clicked, this, &TfrmListmodificadores::cmdDeleteClick);
    // Leaving needs no save step: additions, edits and deletions were stored when they were made.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmListmodificadores::cmdEditClick);
    resize(760, 360);
}

// The rows are read at this point, so FID must hold the price's id before the dialog is shown.
void TfrmListmodificadores::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reload();
}

// Loading replaces the rows, so the selection is restored by looking for the id, not by position.
// The default 0 is the same value currentIdM uses for "no row".
void TfrmListmodificadores::reload(int selectIdM)
{
    m_model->load(pr::modifiersOf(dmData->dbLocal(), FID));
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->rows()[size_t(i)].idM == selectIdM)
            m_grid->selectRow(i);
}

// Returns 0 when there is no current row, which the edit and delete handlers take as nothing to
// do. The view's row number indexes the model's rows directly, so the grid must show them in the
// model's own order; a sorting proxy in between would pick the wrong record.
int TfrmListmodificadores::currentIdM() const
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid() || m_model->rows().empty())
        return 0;
    return m_model->rows()[size_t(i.row())].idM;
}

void TfrmListmodificadores::cmdAddClick()
{
    // The new modifier is tied to this list's price through FIDPD. After acceptance FIDM holds the
    // id of the stored record, which lets reload select it.
    TfrmEditorTimePrices dlg(this);
    dlg.Tag = 0;
    dlg.FIDPD = FID;
    if (dlg.exec() == QDialog::Accepted)
        reload(dlg.FIDM);
}

void TfrmListmodificadores::cmdEditClick()
{
    const int id = currentIdM();
    if (id == 0)
        return;
    TfrmEditorTimePrices dlg(this);
    // Tag 1 makes the editor load record FIDM when shown and store under that same id, so all
    // three fields must be set before exec.
    dlg.Tag = 1;
    dlg.FIDM = id;
    dlg.FIDPD = FID;
    if (dlg.exec() == QDialog::Accepted)
        reload(id);
}

void TfrmListmodificadores::cmdDeleteClick()
{
    const int id = currentIdM();
    if (id == 0)
        return;
    // After a deletion the list reloads without an id to select; after a failure the grid keeps
    // its rows and the user is told.
    if (pr::deleteModifier(dmData->dbLocal(), id))
        reload();
    else
        say(QStringLiteral("No se finalizo la operación realize de nuevo"));
}

// ---- TfrmEditorTimePrices ---------------------------------------------------------------------

TfrmEditorTimePrices::TfrmEditorTimePrices(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorTimePrices"));
    setWindowTitle(QStringLiteral("Modificadores de precios"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    tmIni = named(new QTimeEdit, "tmIni");
    tmFin = named(new QTimeEdit, "tmFin");
    tmIni->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tmFin->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    form->addRow(QStringLiteral("De"), tmIni);
    form->addRow(QStringLiteral("Al "), tmFin);
    root->addLayout(form);
    auto *days = named(new QGroupBox(QStringLiteral("En los días")), "grpDias");
    auto *g = new QGridLayout(days);
    // Names and captions run in parallel from Monday to Sunday, and their index is also the index
    // into TimeModifier::days. Changing the order of one list alone would store marks under the
    // wrong day.
    const char *names[] = {"chLunes", "chMartes", "chMiercoles", "chJueves", "chViernes", "chSabado", "chDomingo"};
    const QString captions[] = {QStringLiteral("Lunes"),   QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                                QStringLiteral("Jueves"),  QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                QStringLiteral("Domingo")};
    for (int i = 0; i < 7; ++i) {
        chDays[i] = named(new QCheckBox(captions[i]), names[i]);
        // Four boxes to a line: Thursday, index 3, ends the first line at column 3, and Friday,
        // index 4, starts the second at column 0.
        g->addWidget(chDays[i], i / 4, i % 4);
    }
    root->addWidget(days);
    auto *f2 = new QFormLayout;
    edMonto = numberBox("edMonto", 4);
    f2->addRow(QStringLiteral("Incrementar/Decrementar (-)"), edMonto);
    root->addLayout(f2);
    connect(qv::ui::okCancelRow(this, root), &QPushButton::clicked, this, &TfrmEditorTimePrices::cmdOkClick);
    resize(420, 260);
}

void TfrmEditorTimePrices::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A new modifier keeps the controls as the constructor left them; there is no record to read.
    if (Tag != 1)
        return;
    // The record is read again by id from the local database, so the editor does not depend on the
    // rows held by the list. If it is not found, the controls stay as they are.
    const auto m = pr::modifier(dmData->dbLocal(), FIDM);
    if (!m)
        return;
    tmIni->setTime(m->from);
    tmFin->setTime(m->to);
    for (int i = 0; i < 7; ++i)
        chDays[i]->setChecked(m->days[size_t(i)] == 1);
    edMonto->setValue(m->amount.toDouble());
}

// Gathers the controls into a record, has the rules check it and then stores it. A refusal or a
// failed store leaves the dialog open with the entries intact, so the user can correct them or try
// again.
void TfrmEditorTimePrices::cmdOkClick()
{
    edMonto->interpretText();
    pr::TimeModifier m;
    // An edit with FIDM 7 keeps id 7; an addition goes in with id 0, whatever FIDM holds.
    m.idM = Tag == 1 ? FIDM : 0;
    m.idPd = FIDPD;
    m.from = tmIni->time();
    m.to = tmFin->time();
    for (int i = 0; i < 7; ++i)
        m.days[size_t(i)] = chDays[i]->isChecked() ? 1 : 0;
    m.amount = Currency::fromDouble(edMonto->value());
    // An empty text means the modifier is accepted; otherwise it is the message for the user. The
    // check comes before the store, so a refused modifier is not written.
    const QString refusal = pr::modifierRefusal(dmData->dbLocal(), m);
    if (!refusal.isEmpty()) {
        say(refusal);
        return;
    }
    if (!pr::storeModifier(dmData->dbLocal(), m)) {
        say(QStringLiteral("No se finalizo la operación realize de nuevo"));
        return;
    }
    // Copied after the store and before accept, because cmdAddClick reads FIDM once exec returns.
    FIDM = m.idM;
    accept();
}
