/*
 * Runs modal question windows whose layouts are built in code. A constructor creates the widgets
 * and connects the buttons, showEvent (where a dialog has one) fills them from the database or
 * from values preset by the caller, and the confirming handler either stays open or calls accept.
 * Callers set the public fields before showing a dialog and read the answer from its public
 * members or widgets afterwards. The size-and-colour row is the one answer stored in the database
 * from here; the others are left to the caller.
 */
#include "products/editor/frm_product_dialogs.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "products/editor/ui/EditorWidgets.h"
#include "products/ui/ColorWidgets.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace pr = qv::products;
using pr::ui::numberBox;
using pr::ui::say;
using pr::ui::textBox;

namespace {

QString yesNo(bool b)
{
    return b ? QStringLiteral("Sí") : QStringLiteral("No");
}

} // namespace

// ---- TfrmWelcome ------------------------------------------------------------------------

TfrmWelcome::TfrmWelcome(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWelcome"));
    setWindowTitle(QStringLiteral(" Quorvex 2.0"));
    auto *root = new QVBoxLayout(this);
    auto *group = named(new QGroupBox(QStringLiteral("Datos del producto duplicado que intenta sobre escribir")),
                        "grpDuplicado");
    auto *g = new QVBoxLayout(group);
    lbDatos = named(new QLabel, "lbDatos");
    // Plain text keeps product data that happens to contain markup from being rendered as rich
    // text, and lets the \n breaks show as lines.
    lbDatos->setTextFormat(Qt::PlainText);
    g->addWidget(lbDatos);
    root->addWidget(group);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = button("cmdOk", QStringLiteral("&Ok"));
    row->addWidget(ok);
    root->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, 380);
}

// Looks the product up at show time, not in the constructor, because FTipo and FCode are assigned
// between construction and showing.
void TfrmWelcome::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    std::optional<pr::DuplicateInfo> d;
    try {
        // A database error leaves d empty, so a failed read and a product that was not found both
        // end in a blank label.
        d = pr::duplicateProduct(dmData->dbQXV2(), FTipo, FCode);
    } catch (const qv::DbError &) {
    }
    if (!d) {
        lbDatos->clear();
        return;
    }
    // Each arg call fills the lowest-numbered markers still left: the id takes %1, the next eight
    // strings %2 to %9, the last six %10 to %15. A new field therefore needs its marker number and
    // its place in the argument order changed together.
    lbDatos->setText(QStringLiteral("ID = %1\nCódigo: %2\nCódigo Proveedor: %3\nCódigo de barras: %4\nDescripción: %5\n"
                                    "Clase : %6\nMarca: %7\nCategoría: %8\nGrupo 1: %9\nGrupo 2: %10\nProveedor: %11\n"
                                    "Existencia: %12\nVirtual: %13   Kit: %14   Producto activo: %15")
                         .arg(d->id)
                         .arg(d->code, d->codeEx, d->barcode, d->desc, d->clase, d->marca, d->categoria, d->grupo1)
                         .arg(d->grupo2, d->proveedor, QString::number(d->existencia, 'f', 2), yesNo(d->fVirtual),
                              yesNo(d->fKit), yesNo(d->activo)));
}

// ---- TfrmSelectclvProd ------------------------------------------------------------------------

TfrmSelectclvProd::TfrmSelectclvProd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectclvProd"));
    setWindowTitle(QStringLiteral("Selector clave de productos"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbTipo = named(new QComboBox, "cbTipo");
    cbDivision = named(new QComboBox, "cbDivision");
    cbGrupo = named(new QComboBox, "cbGrupo");
    cbClase = named(new QComboBox, "cbClase");
    edBuscar = named(new QLineEdit, "edBuscar");
    form->addRow(QStringLiteral("Tipo"), cbTipo);
    form->addRow(QStringLiteral("División"), cbDivision);
    form->addRow(QStringLiteral("Grupo"), cbGrupo);
    form->addRow(QStringLiteral("Clase"), cbClase);
    form->addRow(QStringLiteral("Buscar por texto"), edBuscar);
    root->addLayout(form);
    // The model gets the dialog as its parent because a Qt view does not own the model it shows.
    // The column order here has to follow SatKeyColumn.
    m_keys = new pr::SatKeyModel(
        {{{QStringLiteral("Clave"), [](const pr::SatItem &i) { return i.clave; }},
          {QStringLiteral("Descripción"), [](const pr::SatItem &i) { return i.desc; }},
          {QStringLiteral("Tipo"),
           [](const pr::SatItem &i) { return i.tipo == 0 ? QStringLiteral("PRINCIPAL") : QStringLiteral("SUBCLASE"); }}}},
        this);
    m_grid = qv::selection::ui::gridView(m_keys, "tvClaves");
    root->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *sel = button("cmdSeleccionar", QStringLiteral("Seleccionar"));
    auto *cancel = button("cmdCancelar", QStringLiteral("Cancelar"));
    row->addWidget(sel);
    row->addWidget(cancel);
    root->addLayout(row);
    connect(sel, &QPushButton::clicked, this, &TfrmSelectclvProd::cmdSeleccionarClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmSelectclvProd::cmdSeleccionarClick);
    connect(edBuscar, &QLineEdit::returnPressed, this, &TfrmSelectclvProd::buscar);
    // These four connections form a cascade: a change in one box reloads the next one down, and
    // the class box finally loads the key grid.
    connect(cbTipo, &QComboBox::currentIndexChanged, this, &TfrmSelectclvProd::tipoChanged);
    connect(cbDivision, &QComboBox::currentIndexChanged, this, &TfrmSelectclvProd::divisionChanged);
    connect(cbGrupo, &QComboBox::currentIndexChanged, this, &TfrmSelectclvProd::grupoChanged);
    connect(cbClase, &QComboBox::currentIndexChanged, this, &TfrmSelectclvProd::claseChanged);
    resize(760, 520);
}

namespace {

// Refills a combo box without telling its listeners, so reloading one level does not set off the
// handlers of the levels below. Callers empty those lower levels themselves.
void fillItems(QComboBox *box, const std::vector<pr::SatItem> &items)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const pr::SatItem &i : items)
        box->addItem(i.desc, i.id);
    // Qt selects the first item added to an empty combo box. Going back to -1 leaves the level
    // unchosen, so the user's first pick, even of the top item, counts as a change and fires the
    // handler.
    box->setCurrentIndex(-1);
}

// Runs a read and turns a DbError into an empty list, so a failed query looks the same as one
// without results. Other exceptions still pass through. F is any callable that returns a vector of
// SatItem.
template <typename F>
std::vector<pr::SatItem> guardedRead(F &&read)
{
    try {
        return read();
    } catch (const qv::DbError &) {
        return {};
    }
}

} // namespace

// Rebuilds the type list on showing, preselects the entry whose id is 1, and then starts the
// cascade by hand.
void TfrmSelectclvProd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const QSqlDatabase db = dmData->dbQXV2();
    {
        // Without the blocker, clearing the box and adding the first item would each run
        // tipoChanged, with queries against a half-filled list.
        const QSignalBlocker block(cbTipo);
        cbTipo->clear();
        cbTipo->addItem(QStringLiteral("0 - Ninguno"), 0);
        for (const pr::SatItem &t : guardedRead([&] { return pr::satTypes(db); }))
            cbTipo->addItem(t.desc, t.id);
        // findData gives -1 when no type has id 1, for example after a failed read that leaves
        // just the "0 - Ninguno" entry. The box then has no current data, tipoChanged reads it as
        // 0, and the lower boxes are disabled.
        cbTipo->setCurrentIndex(cbTipo->findData(1));
    }
    // The selection above was made with signals blocked, so the divisions have to be loaded
    // explicitly.
    tipoChanged();
    edBuscar->setFocus();
}

// Type 0 means no classification: the three lower boxes are disabled and emptied and no query is
// made. Any other type loads its divisions. Groups, classes and keys are cleared in both cases,
// since they belonged to the former type.
void TfrmSelectclvProd::tipoChanged()
{
    const int tipo = cbTipo->currentData().toInt();
    const bool on = tipo != 0;
    cbDivision->setEnabled(on);
    cbGrupo->setEnabled(on);
    cbClase->setEnabled(on);
    fillItems(cbGrupo, {});
    fillItems(cbClase, {});
    m_keys->load({});
    fillItems(cbDivision, on ? guardedRead([&] { return pr::satDivisions(dmData->dbQXV2(), tipo); })
                             : std::vector<pr::SatItem>{});
}

// Classes and keys hang from a group of the former division, so they are emptied before the new
// groups are read. The class list stays empty until a group is picked.
void TfrmSelectclvProd::divisionChanged()
{
    fillItems(cbClase, {});
    m_keys->load({});
    const int division = cbDivision->currentData().toInt();
    fillItems(cbGrupo, guardedRead([&] { return pr::satGroups(dmData->dbQXV2(), division); }));
}

// The old keys go at once, because they belong to a class that is no longer listed.
void TfrmSelectclvProd::grupoChanged()
{
    m_keys->load({});
    const int group = cbGrupo->currentData().toInt();
    fillItems(cbClase, guardedRead([&] { return pr::satClasses(dmData->dbQXV2(), group); }));
}

void TfrmSelectclvProd::claseChanged()
{
    // An index of -1 means no class is chosen; without this check its missing data would be read
    // as class id 0 and queried.
    if (cbClase->currentIndex() < 0)
        return;
    const int satClass = cbClase->currentData().toInt();
    m_keys->load(guardedRead([&] { return pr::satKeysOfClass(dmData->dbQXV2(), satClass); }));
}

// Text search is a second way to fill the key grid. It replaces whatever the cascade loaded, does
// not take the combo boxes into account and leaves their selection as it was.
void TfrmSelectclvProd::buscar()
{
    const QString phrase = edBuscar->text().trimmed();
    m_keys->load(guardedRead([&] { return pr::satKeysLike(dmData->dbQXV2(), phrase); }));
    // Selecting the first hit lets the user confirm straight away; selecting a row in an empty
    // grid would have no target.
    if (!m_keys->rows().empty())
        m_grid->selectRow(0);
}

// Serves both the button and a double click on the grid. The key and description are copied into
// the public fields before accept, so they are ready when exec returns.
void TfrmSelectclvProd::cmdSeleccionarClick()
{
    if (m_keys->rows().empty()) {
        say(QStringLiteral("No se encontró información para seleccionar."));
        return;
    }
    // Without a current cell the index is invalid and its row is -1, which qMax turns into 0, the
    // first key. The empty check above guarantees that row 0 exists.
    const int row = qMax(0, m_grid->currentIndex().row());
    FstrClave = m_keys->rows()[size_t(row)].clave;
    FstrDesc = m_keys->rows()[size_t(row)].desc;
    accept();
}

// ---- TfrmEditorTallasColores ---------------------------------------------------------------

TfrmEditorTallasColores::TfrmEditorTallasColores(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorTallasColores"));
    setWindowTitle(QStringLiteral("Editor de tallas y colores"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbColor = pr::ui::swatchButton("cbColor");
    edClave = textBox("edClave", 35, true);
    edDesc = textBox("edDesc", 245, true);
    edTalla = textBox("edTalla", 45, true);
    edMinorista = numberBox("edMinorista", 4, 0, 1e9);
    edMayorista = numberBox("edMayorista", 4, 0, 1e9);
    // Stock may go negative here, unlike the two prices, whose range starts at 0.
    edExistencia = numberBox("edExistencia", 2, -1e9, 1e9);
    chActivo = named(new QCheckBox(QStringLiteral("Producto activo")), "chActivo");
    form->addRow(QStringLiteral("Color"), cbColor);
    form->addRow(QStringLiteral("Clave de identificación"), edClave);
    form->addRow(QStringLiteral("Descripción del color"), edDesc);
    form->addRow(QStringLiteral("Precio Minorista"), edMinorista);
    form->addRow(QStringLiteral("Precio Mayorista"), edMayorista);
    form->addRow(QStringLiteral("Existencia"), edExistencia);
    form->addRow(QStringLiteral("Talla"), edTalla);
    form->addRow(chActivo);
    root->addLayout(form);
    // okCancelRow returns the confirming button. Its click goes to the handler and not straight to
    // accept, so a refused save can keep the window open.
    connect(qv::ui::okCancelRow(this, root, QStringLiteral("&Guardar")), &QPushButton::clicked, this,
            &TfrmEditorTallasColores::cmdGuardarClick);
    resize(420, 320);
}

// Tag 1 edits the stored row FID; any other Tag starts a new row, marked active by default. If no
// row has that id, the widgets keep what they already hold.
void TfrmEditorTallasColores::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (Tag == 1) {
        if (const auto v = pr::variant(dmData->dbLocal(), FID)) {
            pr::ui::paintSwatch(cbColor, v->codeColor.trimmed());
            edClave->setText(v->clvColor);
            edDesc->setText(v->desc);
            edMinorista->setValue(v->precioVenta.toDouble());
            // The wholesale price is optional in the record, and a missing one is shown as 0.
            edMayorista->setValue(v->precioMayoreo ? v->precioMayoreo->toDouble() : 0);
            edExistencia->setValue(v->existencia);
            edTalla->setText(v->tallas);
            chActivo->setChecked(v->bExiste == 1);
        }
    } else {
        chActivo->setChecked(true);
    }
    edClave->setFocus();
}

// Collects the widgets into a Variant and hands it to storeVariant, whose returned text decides
// the outcome: empty means stored, anything else is the reason for refusing.
void TfrmEditorTallasColores::cmdGuardarClick()
{
    // Commits text still being typed in a spin box. A shortcut or the Enter key can trigger saving
    // before the box has parsed its text, and value() could then return the previous number.
    for (QDoubleSpinBox *box : {edMinorista, edMayorista, edExistencia})
        box->interpretText();
    pr::Variant v;
    // Id 0 stands for a row that does not exist yet. FID is used just for Tag 1, so a leftover
    // value cannot overwrite another row when adding.
    v.id = Tag == 1 ? FID : 0;
    v.codeColor = pr::ui::swatchValue(cbColor);
    v.clvColor = edClave->text();
    v.desc = edDesc->text();
    v.precioVenta = Currency::fromDouble(edMinorista->value());
    v.precioMayoreo = Currency::fromDouble(edMayorista->value());
    v.existencia = edExistencia->value();
    v.tallas = edTalla->text();
    v.bExiste = chActivo->isChecked() ? 1 : 0;
    const QString refusal = pr::storeVariant(dmData->dbLocal(), v);
    if (!refusal.isEmpty()) {
        // A refused row keeps the window open with its message.
        say(refusal, v.codeColor.trimmed().isEmpty() ? mtInformation : mtError);
        // With no colour chosen, the swatch is what the user has to attend to, so it gets the
        // focus; other refusals leave the focus alone.
        if (v.codeColor.trimmed().isEmpty())
            cbColor->setFocus();
        return;
    }
    // FID is taken from v after the store, so the caller reads the id that the stored record
    // carries.
    FID = v.id;
    accept();
}

// ---- TfrmListTax ------------------------------------------------------------------------------

TfrmListTax::TfrmListTax(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListTax"));
    setWindowTitle(QStringLiteral("Lista de Impuestos"));
    auto *root = new QVBoxLayout(this);
    // The accessors are listed in the order of TaxColumn, and the two must be changed together.
    // The dialog is the model's parent, as the grid does not own it.
    m_model = new pr::TaxModel({{{QStringLiteral("Clave"), [](const pr::TaxRow &t) { return t.clave; }},
                                 {QStringLiteral("Descripción"), [](const pr::TaxRow &t) { return t.desc; }},
                                 {QStringLiteral("%"), [](const pr::TaxRow &t) { return t.percent; },
                                  Qt::AlignRight | Qt::AlignVCenter},
                                 {QStringLiteral("Tasa"), [](const pr::TaxRow &t) { return t.tasa; }},
                                 {QStringLiteral("Factor"), [](const pr::TaxRow &t) { return t.factor; }}}},
                               this);
    m_grid = qv::selection::ui::gridView(m_model, "tvImpuestos");
    root->addWidget(m_grid, 1);
    connect(qv::ui::okCancelRow(this, root), &QPushButton::clicked, this, &TfrmListTax::cmdOkClick);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmListTax::cmdOkClick);
    resize(560, 360);
}

// Loads the taxes that taxList returns for Tag, so the caller sets Tag before showing. A database
// error gives an empty grid instead of an exception leaving the event handler.
void TfrmListTax::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    try {
        m_model->load(pr::taxList(dmData->dbQXV2(), Tag));
    } catch (const qv::DbError &) {
        m_model->load({});
    }
    // Makes the first tax the default answer, so OK works without a click in the grid.
    if (!m_model->rows().empty())
        m_grid->selectRow(0);
}

// Copies the chosen tax field by field into the public members, which keeps the result independent
// of the model's rows. An empty list has nothing to choose, so OK does nothing and only cancelling
// closes the window.
void TfrmListTax::cmdOkClick()
{
    if (m_model->rows().empty())
        return;
    const pr::TaxRow &t = m_model->rows()[size_t(qMax(0, m_grid->currentIndex().row()))];
    FIDTax = t.idTax;
    FPercent = t.percent;
    FDesc = t.desc;
    FTasa = t.tasa;
    FFactor = t.factor;
    FClave = t.clave;
    FTipo = t.tipo;
    accept();
}

// ---- TfrmselectCategorias ------------------------------------------------------------------

TfrmselectCategorias::TfrmselectCategorias(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmselectCategorias"));
    setWindowTitle(QStringLiteral("Selector de categorías"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lucbCat = named(new QComboBox, "lucbCat");
    // With no decimals and a minimum of 1, the box gives whole quantities from 1 to 100000, so the
    // OK handler checks just the category.
    spnQty = numberBox("spnQty", 0, 1, 100000);
    spnQty->setValue(1);
    form->addRow(QStringLiteral("Categoría"), lucbCat);
    form->addRow(QStringLiteral("Cantidad de productos"), spnQty);
    root->addLayout(form);
    connect(qv::ui::okCancelRow(this, root), &QPushButton::clicked, this, &TfrmselectCategorias::cmdOkClick);
    resize(380, 140);
}

void TfrmselectCategorias::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    pr::ui::fillLookup(lucbCat, dmData->dbQXV2(), QStringLiteral("select id, name from cat_cats order by name"));
}

// OK is ignored, without a message, until a category is selected. The caller then reads the
// category and quantity from the widgets.
void TfrmselectCategorias::cmdOkClick()
{
    if (lucbCat->currentIndex() >= 0)
        accept();
}

// ---- TfrmEditoringCustom ---------------------------------------------------------------------

TfrmEditoringCustom::TfrmEditoringCustom(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditoringCustom"));
    setWindowTitle(QStringLiteral("Cantidad de ingredientes"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    spnqty = named(new QSpinBox, "spnqty");
    spnqty->setRange(1, 1000);
    chcustom = named(new QCheckBox(QStringLiteral("Solo mitades")), "chcustom");
    form->addRow(QStringLiteral("Ingredientes personalizados"), spnqty);
    form->addRow(chcustom);
    root->addLayout(form);
    qv::selection::ui::keyedOkCancelRow(this, root, [this] { accept(); });
    // Ticking the box fixes the count at 2 and locks it. Unticking makes it editable again,
    // starting from 2 and not from the number entered earlier.
    connect(chcustom, &QCheckBox::toggled, this, [this](bool on) {
        spnqty->setValue(2);
        spnqty->setReadOnly(on);
    });
    resize(340, 140);
}

// ---- TfrmrelaProdmodelo --------------------------------------------------------------------------

TfrmrelaProdmodelo::TfrmrelaProdmodelo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmrelaProdmodelo"));
    setWindowTitle(QStringLiteral("Modelo relacionado"));
    auto *root = new QVBoxLayout(this);
    auto *group = named(new QGroupBox(QStringLiteral("Datos de la asociación")), "grpAsociacion");
    auto *form = new QFormLayout(group);
    lucbMarca = named(new QComboBox, "lucbMarca");
    lucbModelo = named(new QComboBox, "lucbModelo");
    spnYear1 = named(new QSpinBox, "spnYear1");
    spnyear2 = named(new QSpinBox, "spnyear2");
    for (QSpinBox *s : {spnYear1, spnyear2})
        s->setRange(0, 9999);
    edOem = textBox("edOem", 90, true);
    edOriginal = textBox("edOriginal", 90, true);
    form->addRow(QStringLiteral("Marca"), lucbMarca);
    form->addRow(QStringLiteral("Modelo"), lucbModelo);
    form->addRow(QStringLiteral("Del año"), spnYear1);
    form->addRow(QStringLiteral("al"), spnyear2);
    form->addRow(QStringLiteral("OEM (Fabricante de equipo original)"), edOem);
    form->addRow(QStringLiteral("Original"), edOriginal);
    root->addWidget(group);
    connect(qv::ui::okCancelRow(this, root), &QPushButton::clicked, this, &TfrmrelaProdmodelo::cmdOkClick);
    // A brand picked by the user reloads the models with -1 as the selection, since the former
    // model belongs to another brand.
    connect(lucbMarca, &QComboBox::currentIndexChanged, this,
            [this] { loadModels(pr::ui::lookupId(lucbMarca), -1); });
    resize(440, 260);
}

// Only stores the association; showEvent copies it into the widgets, and only when Tag is 1.
void TfrmrelaProdmodelo::preset(const pr::VehicleModel &m)
{
    m_preset = m;
}

// Lists the models of one brand. A select of 0 or more is the model id to show; a negative one
// means no preference, and the first model of the brand is taken if it has any.
void TfrmrelaProdmodelo::loadModels(int brand, int select)
{
    pr::ui::fillLookup(lucbModelo, dmData->dbQXV2(),
                       QStringLiteral("select id, name from cat_modelo where id_marca = ? order by name"), {brand}, select);
    if (select < 0 && lucbModelo->count() > 0)
        lucbModelo->setCurrentIndex(0);
}

// Brands are filled before models because the model query needs the selected brand's id. Tag 1
// restores brand, model, years and part numbers from the preset; otherwise the first brand and its
// first model are offered.
void TfrmrelaProdmodelo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    pr::ui::fillLookup(lucbMarca, dmData->dbQXV2(), QStringLiteral("select id, name from cat_brands order by id"), {},
                       Tag == 1 ? m_preset.idMarca : -1);
    if (Tag != 1 && lucbMarca->count() > 0) {
        // Blocked because the brand listener would load the models, and the call below does that
        // anyway.
        const QSignalBlocker block(lucbMarca);
        lucbMarca->setCurrentIndex(0);
    }
    loadModels(pr::ui::lookupId(lucbMarca), Tag == 1 ? m_preset.idModelo : -1);
    if (Tag == 1) {
        spnYear1->setValue(m_preset.year1);
        spnyear2->setValue(m_preset.year2);
        edOem->setText(m_preset.oem);
        edOriginal->setText(m_preset.originalPart);
    }
}

// Starts from the preset so that fields the form does not show survive an edit. For example, after
// changing just the years, whatever else the record carried comes back unchanged.
pr::VehicleModel TfrmrelaProdmodelo::model() const
{
    pr::VehicleModel m = m_preset;
    m.idMarca = pr::ui::lookupId(lucbMarca);
    m.idModelo = pr::ui::lookupId(lucbModelo);
    m.year1 = spnYear1->value();
    m.year2 = spnyear2->value();
    m.oem = edOem->text().trimmed();
    m.originalPart = edOriginal->text().trimmed();
    // The model's visible name goes along with its id, so the caller can show the row without
    // another lookup.
    m.strModelo = lucbModelo->currentText();
    return m;
}

// Both boxes must show an entry before accepting, because model() takes its two ids from them. A
// brand without models is stopped here.
void TfrmrelaProdmodelo::cmdOkClick()
{
    if (!pr::ui::lookupShown(lucbMarca) || !pr::ui::lookupShown(lucbModelo)) {
        say(QStringLiteral("No se ha capturado la marca o el modelo."), mtInformation);
        return;
    }
    accept();
}

// ---- Tfrmeditorpartskits ------------------------------------------------------------------------

Tfrmeditorpartskits::Tfrmeditorpartskits(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmeditorpartskits"));
    setWindowTitle(QStringLiteral("Editar partes del kit"));
    auto *root = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("Fracción: piezas, paquetes o medidas a granel que se obtienen de cada unidad "
                                           "base.\nCantidad: lo que se descuenta de las existencias del producto base."));
    note->setWordWrap(true);
    root->addWidget(note);
    auto *form = new QFormLayout;
    spnFrac = named(new QSpinBox, "spnFrac");
    spnFrac->setRange(0, 100000);
    auto *apply = button("cmdAplicar", QStringLiteral("Aplicar"));
    auto *fracRow = new QHBoxLayout;
    fracRow->addWidget(spnFrac, 1);
    fracRow->addWidget(apply);
    spnqty = numberBox("spnqty", 5, 0, 1e6);
    form->addRow(QStringLiteral("Fracción"), fracRow);
    form->addRow(QStringLiteral("Cantidad"), spnqty);
    root->addLayout(form);
    connect(qv::ui::okCancelRow(this, root), &QPushButton::clicked, this, &Tfrmeditorpartskits::cmdOkClick);
    connect(apply, &QPushButton::clicked, this, &Tfrmeditorpartskits::cmdAplicarClick);
    resize(420, 200);
}

// Rounds the preset quantity to five decimals, the precision of the box: 0.333333 becomes 0.33333.
void Tfrmeditorpartskits::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    spnqty->setValue(qv::RoundTo(spnqty->value(), -5));
}

// Fills the quantity from the fraction. When fractionQuantity gives no value, the message appears
// and the quantity already in the box stays as it was.
void Tfrmeditorpartskits::cmdAplicarClick()
{
    const auto q = pr::fractionQuantity(spnFrac->value());
    if (!q) {
        say(QStringLiteral("No se ha capturado una fracción."), mtInformation);
        spnFrac->setFocus();
        return;
    }
    spnqty->setValue(*q);
}

// Only "Aplicar" turns the fraction into a quantity: a part opened with its own
// quantity and fraction keeps both.
bool askKitPartQuantity(QWidget *parent, double &qty, int &fraction)
{
    Tfrmeditorpartskits dlg(parent);
    // The values are set before exec, so they are in place when showEvent rounds the quantity.
    dlg.spnFrac->setValue(fraction);
    dlg.spnqty->setValue(qty);
    // On cancel the caller's two variables are left untouched; they are written only after
    // acceptance.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    qty = dlg.spnqty->value();
    fraction = dlg.spnFrac->value();
    return true;
}

// Demands a quantity above 0, whether typed or produced by "Aplicar". The fraction is not checked,
// so a quantity can be entered without one.
void Tfrmeditorpartskits::cmdOkClick()
{
    // Parses a number still being typed, so that the test below sees the text on screen and not
    // the last committed value.
    spnqty->interpretText();
    if (spnqty->value() <= 0) {
        say(QStringLiteral("No se ha capturado la cantidad."), mtInformation);
        spnFrac->setFocus();
        return;
    }
    accept();
}

// ---- TfrmqtyReceta ----------------------------------------------------------------------------------

TfrmqtyReceta::TfrmqtyReceta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmqtyReceta"));
    setWindowTitle(QStringLiteral("Cantidad de producto"));
    auto *root = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    spnQty = numberBox("spnQty", 5, 0, 1e9);
    lbUnidad = named(new QLabel, "lbUnidad");
    row->addWidget(spnQty, 1);
    row->addWidget(lbUnidad);
    root->addLayout(row);
    connect(qv::ui::okCancelRow(this, root, QStringLiteral("Aplicar"), QStringLiteral("Cancelar")), &QPushButton::clicked,
            this, &TfrmqtyReceta::cmdAplicarClick);
    spnQty->setFocus();
    resize(300, 110);
}

// Accepts only a quantity above 0. Pending text is parsed first, so typing 2.5 and confirming at
// once is judged as 2.5.
void TfrmqtyReceta::cmdAplicarClick()
{
    spnQty->interpretText();
    if (spnQty->value() <= 0) {
        say(QStringLiteral("No se ha capturado un valor valido"), mtInformation);
        return;
    }
    accept();
}

// ---- Tfrmreceta ----------------------------------------------------------------------------------------

Tfrmreceta::Tfrmreceta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmreceta"));
    setWindowTitle(QStringLiteral("Receta"));
    auto *root = new QVBoxLayout(this);
    auto *panes = new QHBoxLayout;
    auto *left = named(new QGroupBox(QStringLiteral("Insumos")), "grpInsumos");
    auto *l = new QVBoxLayout(left);
    auto *search = named(new QLineEdit, "edBuscar");
    search->setPlaceholderText(QStringLiteral("Buscar"));
    l->addWidget(search);
    // Here "Cantidad" shows qty and "Agranel" shows qtyAgranel, whereas the recipe grid below puts
    // qtyAgranel under "Cantidad". Check the accessor, not the heading, when changing either grid.
    m_supplies = new pr::SupplyModel(
        {{{QStringLiteral("Cantidad"), [](const pr::Supply &s) { return s.qty; }, Qt::AlignRight | Qt::AlignVCenter},
          {QStringLiteral("Descripción"), [](const pr::Supply &s) { return s.desc; }},
          {QStringLiteral("Agranel"), [](const pr::Supply &s) { return s.qtyAgranel; }, Qt::AlignRight | Qt::AlignVCenter},
          {QStringLiteral("Unidad"), [](const pr::Supply &s) { return s.unidad; }}}},
        this);
    m_supplyGrid = qv::selection::ui::gridView(m_supplies, "tvInsumos");
    l->addWidget(m_supplyGrid, 1);
    panes->addWidget(left, 1);
    auto *mid = new QVBoxLayout;
    auto *send = button("cmdEnviar", QStringLiteral("Enviar"));
    auto *del = button("cmdEliminar", QStringLiteral("Eliminar"));
    auto *qty = button("cmdModificar", QStringLiteral("Moficar cantidad"));
    mid->addStretch();
    mid->addWidget(send);
    mid->addWidget(del);
    mid->addWidget(qty);
    mid->addStretch();
    panes->addLayout(mid);
    auto *right = named(new QGroupBox(QStringLiteral("Receta")), "grpReceta");
    auto *r = new QVBoxLayout(right);
    m_recipe = new pr::RecipeModel(
        {{{QStringLiteral("Cantidad"), [](const pr::RecipeRow &x) { return x.qtyAgranel; },
           Qt::AlignRight | Qt::AlignVCenter},
          {QStringLiteral("Unidad"), [](const pr::RecipeRow &x) { return x.unidad; }},
          {QStringLiteral("# Representación"), [](const pr::RecipeRow &x) { return x.qty; },
           Qt::AlignRight | Qt::AlignVCenter},
          {QStringLiteral("Descripción"), [](const pr::RecipeRow &x) { return x.desc; }}}},
        this);
    m_recipeGrid = qv::selection::ui::gridView(m_recipe, "tvReceta");
    r->addWidget(m_recipeGrid, 1);
    panes->addWidget(right, 1);
    root->addLayout(panes, 1);
    // Saving only accepts the dialog; nothing is written here, and the caller takes the recipe
    // from memReceta.
    connect(qv::ui::okCancelRow(this, root, QStringLiteral("Guardar"), QStringLiteral("Cancelar")),
            &QPushButton::clicked, this, &QDialog::accept);
    connect(send, &QPushButton::clicked, this, &Tfrmreceta::cmdEnviarClick);
    connect(del, &QPushButton::clicked, this, &Tfrmreceta::cmdEliminarClick);
    connect(qty, &QPushButton::clicked, this, &Tfrmreceta::cmdModificarClick);
    connect(search, &QLineEdit::textChanged, this, &Tfrmreceta::filter);
    // The default question opens a TfrmqtyReceta preset with the current amount. It changes value
    // only on acceptance and returns false on cancel, and a replacement function should keep to
    // the same contract.
    askQuantity = [this](const QString &unit, double &value) {
        TfrmqtyReceta dlg(this);
        dlg.lbUnidad->setText(unit);
        dlg.spnQty->setValue(value);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        value = dlg.spnQty->value();
        return true;
    };
    resize(900, 520);
}

// Starts each showing with an empty recipe, so rows placed in memReceta beforehand are discarded.
// The supplies are read once into m_all, and a database error leaves that list empty.
void Tfrmreceta::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    memReceta.clear();
    m_recipe->load({});
    try {
        m_all = pr::supplies(dmData->dbQXV2());
    } catch (const qv::DbError &) {
        m_all.clear();
    }
    m_supplies->load(m_all);
}

// Narrows the supply grid in memory as the user types, working from m_all so that deleting letters
// brings rows back. Typing " har " matches "Harina", as blanks are trimmed and case is ignored; an
// empty text matches every supply.
void Tfrmreceta::filter(const QString &text)
{
    std::vector<pr::Supply> shown;
    for (const pr::Supply &s : m_all)
        if (s.desc.contains(text.trimmed(), Qt::CaseInsensitive))
            shown.push_back(s);
    m_supplies->load(shown);
}

// Adds the current supply, or the first one if none is current, to memReceta. The row is taken
// from the filtered model and not from m_all, because grid positions refer to what is shown. A
// non-empty refusal is displayed and the grid is not reloaded.
void Tfrmreceta::cmdEnviarClick()
{
    if (m_supplies->rows().empty())
        return;
    const pr::Supply &s = m_supplies->rows()[size_t(qMax(0, m_supplyGrid->currentIndex().row()))];
    const QString refusal = pr::addRecipeRow(memReceta, s);
    if (!refusal.isEmpty()) {
        say(refusal, mtInformation);
        return;
    }
    m_recipe->load(memReceta);
}

void Tfrmreceta::cmdEliminarClick()
{
    if (memReceta.empty())
        return;
    // The grid row is used directly as an index into memReceta, so the model has to hold the rows
    // in the same order. That is why it is reloaded after a change to the vector.
    memReceta.erase(memReceta.begin() + qMax(0, m_recipeGrid->currentIndex().row()));
    m_recipe->load(memReceta);
}

// Asks for a new amount and applies it to the recipe row in place. The question works on a copy,
// so cancelling leaves the row as it was.
void Tfrmreceta::cmdModificarClick()
{
    if (memReceta.empty())
        return;
    const int row = qMax(0, m_recipeGrid->currentIndex().row());
    // A reference into the vector: it stays valid only while no rows are added to or removed from
    // memReceta.
    pr::RecipeRow &r = memReceta[size_t(row)];
    double qty = r.qtyAgranel;
    // An unset askQuantity would throw when called, so it is treated like a cancelled question.
    if (!askQuantity || !askQuantity(r.unidad, qty))
        return;
    const QString refusal = pr::setRecipeQuantity(r, qty);
    if (!refusal.isEmpty()) {
        say(refusal, mtInformation);
        return;
    }
    m_recipe->load(memReceta);
    // Selects the edited row again after the reload, so further changes go to the same row and not
    // to the first.
    m_recipeGrid->selectRow(row);
}
