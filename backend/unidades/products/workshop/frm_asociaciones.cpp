/*
 * Two dialogs link products to the vehicles they fit. The admin window turns its filter boxes into
 * a stored filter, lists the matching associations and reruns that same filter after an edit or a
 * delete. The editor takes its mode from Tag (0 adds, 1 changes) and its record from FID, both of
 * which must be set before it is shown because its show event reads them. On OK it turns the boxes
 * and the product list into one script, and a change also carries the check taken at load time.
 * Both windows build their vehicle boxes and model lists through the same local helpers.
 */
#include "products/workshop/frm_asociaciones.h"

#include "core/modules/dm_data.h"
#include "products/catalogues/frm_catman.h"
#include "products/editor/ui/EditorWidgets.h"
#include "products/ui/GridLayouts.h"
#include "products/ui/ProductWidgets.h"
#include "products/workshop/ui/AssocColumns.h"
#include "sales/pickers/frm_select_product_qty.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using qv::ui::named;
namespace pq = qv::products;
namespace pui = qv::products::ui;

namespace {

// Serves the brand box of both dialogs, so a change in columns or order reaches the filter and the
// editor alike. The first column is the id and the second the shown name.
const char *BrandsSql = "select id, name from cat_brands order by name";
const char *ModelsSql = "select id, name from cat_modelo where id_marca = ? order by name";

// QSpinBox starts with a range of 0 to 99, so without the wider range a stored 2015 would be cut
// to 99. An untouched box holds 0, and that 0 is what the filter and the saved data receive.
QSpinBox *yearBox(const char *name)
{
    auto *box = named(new QSpinBox, name);
    box->setRange(0, 3000);
    return box;
}

// Brand, model, years, OEM and original part in a grid of labels and boxes.
void vehicleFields(QGridLayout *g, QComboBox *&brand, QComboBox *&model, QSpinBox *&year1, QSpinBox *&year2,
                   QLineEdit *&oem, QLineEdit *&original, const QString &year1Caption, const QString &year2Caption,
                   const QString &originalCaption)
{
    // The pointers are references to the caller's own members. They are unset until this runs, so
    // both constructors call it before they connect signals to the brand box.
    brand = named(new QComboBox, "lucbMarca");
    model = named(new QComboBox, "lucbModelo");
    year1 = yearBox("spnYear1");
    year2 = yearBox("spnyear2");
    oem = named(new QLineEdit, "edOem");
    oem->setMaxLength(90);
    original = named(new QLineEdit, "edOriginal");
    original->setMaxLength(90);
    g->addWidget(new QLabel(QStringLiteral("Marca")), 0, 0);
    g->addWidget(brand, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Modelo")), 0, 2);
    g->addWidget(model, 0, 3);
    g->addWidget(new QLabel(year1Caption), 1, 0);
    g->addWidget(year1, 1, 1);
    g->addWidget(new QLabel(year2Caption), 1, 2);
    g->addWidget(year2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("OEM")), 2, 0);
    g->addWidget(oem, 2, 1);
    g->addWidget(new QLabel(originalCaption), 2, 2);
    g->addWidget(original, 2, 3);
}

// The brand id is read from the box at the moment of the call and bound to the single placeholder.
// Set the brand first, then call this, or the list will belong to the previous brand. Callers pass
// -1 when no model should be preselected.
void fillModels(QComboBox *models, const QComboBox *brand, int select)
{
    pui::fillLookup(models, dmData->dbQXV2(), QLatin1String(ModelsSql), {pui::lookupId(brand)}, select);
}

} // namespace

// ---- TfrmAssocEditor -----------------------------------------------------------------------

TfrmAssocEditor::TfrmAssocEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAssocEditor"));
    setWindowTitle(QStringLiteral("Editor de asociación"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch();
    auto *catalogues = qv::ui::button("cmdOpenCatMan", QStringLiteral("Catálogos"));
    top->addWidget(catalogues);
    layout->addLayout(top);
    auto *fields = new QGridLayout;
    vehicleFields(fields, lucbMarca, lucbModelo, spnYear1, spnyear2, edOem, edOriginal, QStringLiteral("Del año"),
                  QStringLiteral("al"), QStringLiteral("Original"));
    layout->addLayout(fields);

    using P = pq::AssocProduct;
    // The columns stand in the order of the Column enum: code, supplier code, barcode,
    // description. Move an entry here and the enum has to move with it.
    m_prods = new Model({{{QStringLiteral("Código"), [](const P &p) { return p.code; }},
                          {QStringLiteral("Código proveedor"), [](const P &p) { return p.codeEx; }},
                          {QStringLiteral("Código de barras"), [](const P &p) { return p.barcode; }},
                          {QStringLiteral("Descripción"), [](const P &p) { return p.descShort; }}}},
                        this);
    pnoptions = named(new QWidget, "pnoptions");
    auto *options = new QHBoxLayout(pnoptions);
    options->setContentsMargins(0, 0, 0, 0);
    auto *add = qv::ui::button("cmdAgregar", QStringLiteral("Agregar"));
    auto *remove = qv::ui::button("cmdEliminar", QStringLiteral("Eliminar"));
    options->addWidget(add);
    options->addWidget(remove);
    options->addStretch();
    layout->addWidget(pnoptions);
    tvProds = pui::rowGrid("tvProds", m_prods);
    layout->addWidget(tvProds, 1);
    QPushButton *ok = qv::ui::okCancelRow(this, layout);

    // Default picker, kept in a member so that it can be swapped. On cancel it returns false and
    // leaves ids as it was, and cmdAgregarClick then adds nothing.
    pickProducts = [this](QList<int> &ids) {
        TfrmSelectProductQty dlg(this);
        dlg.Tag = 20;
        dlg.HideInControls();
        if (dlg.exec() != QDialog::Accepted)
            return false;
        ids = dlg.selectedIds();
        return true;
    };
    // The activated signal comes from a user's choice and not from setCurrentIndex. Loading a
    // record therefore does not trigger it, and showEvent has to call loadModels itself with the
    // stored model.
    connect(lucbMarca, &QComboBox::activated, this, [this] { loadModels(-1); });
    connect(catalogues, &QPushButton::clicked, this, [this] {
        TfrmCatMan dlg(this);
        dlg.exec();
    });
    connect(add, &QPushButton::clicked, this, &TfrmAssocEditor::cmdAgregarClick);
    connect(remove, &QPushButton::clicked, this, &TfrmAssocEditor::cmdEliminarClick);
    connect(ok, &QPushButton::clicked, this, &TfrmAssocEditor::cmdOkClick);
    resize(760, 520);
}

void TfrmAssocEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Going on would empty the product list and reload the record over whatever the user
    // had typed.
    if (event->spontaneous())
        return;
    m_prods->load({});
    pui::fillLookup(lucbMarca, dmData->dbQXV2(), QLatin1String(BrandsSql));
    // Products can be added or removed just while creating. A change works on the one product that
    // its association was stored with.
    pnoptions->setVisible(Tag == 0);
    if (Tag != 1)
        return;
    pui::guarded([&] {
        pq::AssocData d;
        pq::AssocProduct p;
        if (!pq::loadAssociation(dmData->dbQXV2(), FID, d, p))
            return;
        // Taken in the same step as the displayed values, so that cmdOkClick can tell whether the
        // record changed while the dialog was open.
        m_loaded = pq::associationAsLoaded(dmData->dbQXV2(), FID);
        // The brand must be selected before loadModels, which reads its id from this box. In the
        // opposite order the stored model would be looked up under the wrong brand.
        lucbMarca->setCurrentIndex(lucbMarca->findData(d.brand));
        loadModels(d.model);
        spnYear1->setValue(d.year1);
        spnyear2->setValue(d.year2);
        edOem->setText(d.oem);
        edOriginal->setText(d.original);
        m_prods->load({p});
    });
}

void TfrmAssocEditor::loadModels(int select)
{
    fillModels(lucbModelo, lucbMarca, select);
}

pq::AssocData TfrmAssocEditor::data() const
{
    return {pui::lookupId(lucbMarca), pui::lookupId(lucbModelo), spnYear1->value(), spnyear2->value(), edOem->text(),
            edOriginal->text()};
}

// A failed query leaves exists at false, so the caller sees the same answer as for a product that
// was not found. FID goes along with the current box values, which need not be saved yet.
bool TfrmAssocEditor::validate_existencia(int productId)
{
    bool exists = false;
    pui::guarded([&] { exists = pq::validate_existencia(dmData->dbQXV2(), productId, data(), FID); });
    return exists;
}

void TfrmAssocEditor::cmdAgregarClick()
{
    QList<int> ids;
    if (!pickProducts || !pickProducts(ids))
        return;
    for (int id : ids) {
        pq::AssocProduct p;
        // A product is skipped when its query fails or when nothing was found, which shows as an
        // idProduct of 0. The remaining picked ids are still handled.
        if (!pui::guarded([&] { pq::assocProduct(dmData->dbQXV2(), id, p); }) || p.idProduct == 0)
            continue;
        // The rows are fetched anew on each pass, so they include products added moments ago.
        // Picking 7, 9 and 7 again appends 7 and 9, then reports the second 7 as already listed.
        const auto &rows = m_prods->rows();
        if (std::any_of(rows.begin(), rows.end(), [id](const pq::AssocProduct &r) { return r.idProduct == id; })) {
            pui::say(QStringLiteral("El registro %1 se encontró en la lista.").arg(p.descShort));
            continue;
        }
        m_prods->append(p);
    }
}

void TfrmAssocEditor::cmdEliminarClick()
{
    m_prods->removeAt(tvProds->currentIndex().row());
}

void TfrmAssocEditor::cmdOkClick()
{
    pq::AssocSave save;
    // If building the script fails, the dialog stays open and nothing is written.
    if (!pui::guarded([&] { save = pq::associationScript(dmData->dbQXV2(), Tag, FID, data(), m_prods->rows()); }))
        return;
    // Duplicates are reported one by one but do not stop the save: whatever the script holds is
    // still run. With an empty script the write is skipped and the dialog closes as accepted.
    for (const QString &desc : save.duplicates)
        pui::say(QStringLiteral("El registro %1 se encontró en la base de datos.").arg(desc));
    if (!save.script.isEmpty()) {
        // A new association has no earlier state to compare with, so it passes an empty check.
        // Both failure branches below return before the list is cleared, which keeps the user's
        // input on screen.
        const qv::CheckedSave saved = qv::executeChecked(*dmData, Tag == 1 ? m_loaded : qv::ReadCheck(), save.script);
        if (saved.changedMeanwhile()) {
            pui::say(qv::ChangedMeanwhileMessage, mtWarning);
            return;
        }
        if (!saved.saved()) {
            pui::showRefusal(saved.error);
            return;
        }
    }
    m_prods->load({});
    accept();
}

// ---- TfrmAdminasociaciones -----------------------------------------------------------------

TfrmAdminasociaciones::TfrmAdminasociaciones(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdminasociaciones"));
    setWindowTitle(QStringLiteral("Asociaciones"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto *add = qv::ui::button("cxButton1", QStringLiteral("Agregar"));
    auto *edit = qv::ui::button("cxButton2", QStringLiteral("Editar"));
    auto *remove = qv::ui::button("cxButton3", QStringLiteral("Eliminar"));
    auto *exportButton = qv::ui::button("cxButton4", QStringLiteral("Exportar"));
    for (QPushButton *b : {add, edit, remove, exportButton})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto *panel = named(new QGroupBox(QStringLiteral("Parámetros de filtro")), "gbFiltro");
    auto *fields = new QGridLayout(panel);
    vehicleFields(fields, lucbMarca, lucbModelo, spnYear1, spnyear2, edOem, edOriginal, QStringLiteral("Año inicio"),
                  QStringLiteral("Año final"), QStringLiteral("Parte original"));
    auto *filter = qv::ui::button("cmdFilterAsoc", QStringLiteral("Filtrar"));
    fields->addWidget(filter, 2, 4);
    layout->addWidget(panel);
    m_model = new Model(pui::assocColumns<Column>(false), this);
    tvAsoc = pui::rowGrid("tvAsoc", m_model);
    layout->addWidget(tvAsoc, 1);

    // Tag and FID are set before exec because the editor's showEvent reads them. The true result
    // means OK was pressed, and cmdEditarClick reloads on it.
    editAssociation = [this](int tag, int id) {
        TfrmAssocEditor editor(this);
        editor.Tag = tag;
        editor.FID = id;
        return editor.exec() == QDialog::Accepted;
    };
    // Unlike the editor, this reacts to currentIndexChanged, so the model list also follows a
    // brand that code selects.
    connect(lucbMarca, &QComboBox::currentIndexChanged, this, [this] { fillModels(lucbModelo, lucbMarca, -1); });
    connect(filter, &QPushButton::clicked, this, &TfrmAdminasociaciones::cmdFilterAsocClick);
    connect(add, &QPushButton::clicked, this, &TfrmAdminasociaciones::cmdAgregarClick);
    connect(edit, &QPushButton::clicked, this, &TfrmAdminasociaciones::cmdEditarClick);
    connect(remove, &QPushButton::clicked, this, &TfrmAdminasociaciones::cmdEliminarClick);
    connect(exportButton, &QPushButton::clicked, this, &TfrmAdminasociaciones::cmdExportarClick);
    resize(1000, 640);
}

void TfrmAdminasociaciones::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    pui::fillLookup(lucbMarca, dmData->dbQXV2(), QLatin1String(BrandsSql));
    // Called directly as well, since the signal is not emitted when the brand index stays what it
    // was. No associations are read here: the grid waits for the filter button.
    fillModels(lucbModelo, lucbMarca, -1);
    pui::restoreGrid(tvAsoc, QStringLiteral("Asocc.View"));
}

// Accept and reject both end in done, which makes it the one place to store the layout. The key
// must match the one used in showEvent.
void TfrmAdminasociaciones::done(int result)
{
    pui::storeGrid(tvAsoc, QStringLiteral("Asocc.View"));
    QDialog::done(result);
}

void TfrmAdminasociaciones::cmdFilterAsocClick()
{
    // A copy of the boxes is kept. Typing in them afterwards does not alter what reload shows
    // until the filter button is pressed again.
    m_filter = pq::AssocFilter{pui::lookupId(lucbMarca), pui::lookupId(lucbModelo), spnYear1->value(),
                               spnyear2->value(),        edOem->text(),             edOriginal->text()};
    reload(0);
}

void TfrmAdminasociaciones::reload(int id)
{
    // Before the first filter there is nothing to rerun, so the grid stays as it is.
    if (!m_filter)
        return;
    pui::guarded([&] { m_model->load(pq::readAssociations(dmData->dbQXV2(), pq::assocListSql(*m_filter))); });
    // An id of 0 asks for the first row. With ids 12, 45 and 30 listed, reload(45) selects row 1,
    // reload(0) selects row 0, and reload(99) selects none, as happens when an edited record no
    // longer matches the filter.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->row(r).id == id || (id == 0 && r == 0)) {
            tvAsoc->selectRow(r);
            break;
        }
}

// Returns 0 after telling the user that there is no row to act on. Callers treat 0 as a reason to
// stop and need no message of their own.
int TfrmAdminasociaciones::focusedId()
{
    const int row = tvAsoc->currentIndex().row();
    if (m_model->rowCount() == 0 || row < 0) {
        pui::say(QStringLiteral("No se encontró registros en la base de datos."));
        return 0;
    }
    return m_model->row(row).id;
}

void TfrmAdminasociaciones::cmdAgregarClick()
{
    if (editAssociation)
        editAssociation(0, 0);
}

void TfrmAdminasociaciones::cmdEditarClick()
{
    const int id = focusedId();
    // The tests run left to right, so the editor opens just for a real id, and the list is read
    // again only after OK.
    if (id > 0 && editAssociation && editAssociation(1, id))
        reload(id);
}

void TfrmAdminasociaciones::cmdEliminarClick()
{
    const int id = focusedId();
    if (id <= 0)
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar el registro?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return;
    if (!dmData->executeScript({pq::deleteAssociationSql(id)})) {
        pui::showRefusal(dmData->lastScriptError());
        return;
    }
    // The deleted id can no longer be focused, so the first remaining row is selected instead.
    reload(0);
    pui::say(QStringLiteral("El registro fue eliminado de la base de datos."), mtInformation);
}

void TfrmAdminasociaciones::cmdExportarClick()
{
    dmData->Export_gird(m_model, this);
}
