/*
 * Three modal windows run the supplier upkeep, each opened by the one above it: the supplier list,
 * the record editor and the dialog for one price list. The list passes Tag and FID to the editor
 * before exec(), because the editor's first showEvent reads them to load the record and prepare
 * the staging. Price changes go from the small dialog into the staging through the editor's three
 * price buttons, and the grid is read again from the staging after each one. The editor's OK
 * gathers the fields over the loaded row and hands them to saveSupplier; the id that comes back
 * travels through FID to the list, which reloads and selects it.
 */
#include "products/suppliers/frm_suppliers.h"
#include "products/ui/GridLayouts.h"

#include "core/modules/dm_data.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "products/catalogues/CatalogueEditors.h"
#include "products/ui/ProductWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::products;

namespace {

// Each access value is one bit, shifted by the right's number: right 4 gives 1 << 4 = 16, right 5
// gives 32 and right 6 gives 64.
constexpr int kAddSupplier = 16;
constexpr int kEditSupplier = 32;
constexpr int kDeleteSupplier = 64;

// Shared set-up of both grids. They are read-only with one whole row selected, because the buttons
// act on the row of the current index and editing happens in the dialogs.
QTableView *gridView(const char *name)
{
    auto *v = qv::ui::named(new QTableView, name);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

// Only exactly 1 reads as yes; 0 and every other value show as No, the same test setPrice uses for
// its check boxes.
QString yesNo(int v) { return v == 1 ? QStringLiteral("Sí") : QStringLiteral("No"); }

} // namespace

// Builds the dialog with empty fields. For an edit the caller must call setPrice before exec();
// for a new list it sets Tag to 0 and FMAX to the id the list will take.
TfrmEditorpriceprov::TfrmEditorpriceprov(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorpriceprov"));
    setWindowTitle(QStringLiteral("Precio por proveedor"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_name = qv::ui::named(new QLineEdit, "edDesc");
    m_name->setMaxLength(25);
    qv::products::ui::upperCaseAsTyped(m_name);
    m_percent = qv::ui::numberSpin("spnGanancia", 0, 0, 100000, QStringLiteral("La ganancia"));
    m_percent->setSuffix(QStringLiteral("%"));
    m_main = qv::ui::named(new QCheckBox(QStringLiteral("Este es el precio de venta")), "chMain");
    m_auto = qv::ui::named(new QCheckBox(QStringLiteral("Crear automáticamente")), "chAuto");
    form->addRow(QStringLiteral("Descripción"), m_name);
    form->addRow(QStringLiteral("Ganancia"), m_percent);
    form->addRow(m_main);
    auto *mainNote = new QLabel(QStringLiteral("Es necesario especificar un precio como precio de venta, de modo que sea "
                                               "el que se muestre por default en los puntos de venta."));
    mainNote->setWordWrap(true);
    form->addRow(mainNote);
    form->addRow(m_auto);
    auto *autoNote = new QLabel(QStringLiteral("Especifique si desea que este precio sea creado automáticamente cada "
                                               "que introduzca un nuevo producto en su base de datos."));
    autoNote->setWordWrap(true);
    form->addRow(autoNote);
    layout->addLayout(form);
    // The OK click goes to cmdOkClick, which calls accept() only once the entries pass, so a
    // refused entry leaves the dialog open with what was typed.
    QPushButton *ok = qv::ui::okCancelRow(this, layout);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmEditorpriceprov::cmdOkClick);
    resize(420, sizeHint().height());
}

// Keeps the whole row before filling the fields. The id and the isNew and canDel marks have no
// field here, so they come back to the caller unchanged through price.
void TfrmEditorpriceprov::setPrice(const StagedPrice &p)
{
    price = p;
    m_name->setText(p.name);
    m_percent->setValue(int(p.percent));
    m_main->setChecked(p.isMain == 1);
    m_auto->setChecked(p.autoCreate == 1);
}

// Copies the fields into price, then checks it. Callers read price only after Accepted, so a
// refused attempt may leave it half way: the next OK overwrites the same members.
void TfrmEditorpriceprov::cmdOkClick()
{
    // Stops before price is touched when the number boxes are not accepted.
    if (!qv::ui::numbersAccepted(this))
        return;
    price.name = m_name->text();
    price.percent = m_percent->value();
    price.isMain = m_main->isChecked() ? 1 : 0;
    price.autoCreate = m_auto->isChecked() ? 1 : 0;
    // A new list takes the id the caller reserved in FMAX; an edited one keeps the id that
    // setPrice stored, which is how stageChangedPrice finds its row.
    if (Tag == 0)
        price.id = FMAX;
    if (const QString refusal = priceRefusal(price); !refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    accept();
}

// Only builds the three tabs and wires them. Nothing is read from the database here, since Tag and
// FID are set by the caller after construction; loading waits for showEvent.
TfrmProvEditor::TfrmProvEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProvEditor"));
    setWindowTitle(QStringLiteral("Editor de datos de proveedor"));
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    auto *cats = qv::ui::button("tbCats", QStringLiteral("Catálogos"));
    // The catalogue manager is reached through an optional hook. The button is enabled once, by
    // the hook's state at construction, so the click tests it again before calling: an empty
    // std::function would throw.
    cats->setEnabled(bool(qv::coreSeams().openCatalogueManager));
    connect(cats, &QPushButton::clicked, this, [this] {
        if (qv::coreSeams().openCatalogueManager)
            qv::coreSeams().openCatalogueManager(this);
    });
    tools->addWidget(cats);
    tools->addStretch();
    layout->addLayout(tools);
    m_tabs = new QTabWidget;
    layout->addWidget(m_tabs);

    // Makes one named line edit, adds it to the form under its caption and returns it for the
    // member to keep. Capitals are forced on all but the email field, which passes false.
    const auto line = [](QFormLayout *form, const char *name, const QString &caption, bool upper) {
        auto *e = qv::ui::named(new QLineEdit, name);
        if (upper)
            qv::products::ui::upperCaseAsTyped(e);
        form->addRow(caption, e);
        return e;
    };
    auto *data = new QWidget;
    auto *dataForm = new QFormLayout(data);
    m_rfc = line(dataForm, "edRfc", QStringLiteral("* &R.F.C."), true);
    m_name = line(dataForm, "edName", QStringLiteral("* &Nombre"), true);
    m_contact = line(dataForm, "edContact", QStringLiteral("Contacto"), true);
    m_position = line(dataForm, "edContactPosition", QStringLiteral("Cargo cto."), true);
    m_country = qv::ui::named(new QComboBox, "dblucbCountry");
    m_state = qv::ui::named(new QComboBox, "dblucbState");
    m_city = qv::ui::named(new QComboBox, "dblucbCity");
    dataForm->addRow(QStringLiteral("País"), m_country);
    dataForm->addRow(QStringLiteral("Estado"), m_state);
    dataForm->addRow(QStringLiteral("C&iudad"), m_city);
    // activated fires only when the user picks an entry, not when code sets the index. That lets
    // showEvent fill the three boxes with stored values without these handlers clearing the state
    // and city again.
    connect(m_country, &QComboBox::activated, this, &TfrmProvEditor::dblucbCountryExit);
    connect(m_state, &QComboBox::activated, this, &TfrmProvEditor::dblucbStateExit);
    m_tabs->addTab(data, QStringLiteral("Datos del proveedor"));

    auto *contact = new QWidget;
    auto *contactForm = new QFormLayout(contact);
    m_address = line(contactForm, "edAddress", QStringLiteral("&Domicilio"), true);
    m_phone = line(contactForm, "edPhone", QStringLiteral("T&eléfono"), true);
    m_cell = line(contactForm, "edCell", QStringLiteral("Celular"), true);
    m_email = line(contactForm, "edEmail", QStringLiteral("Email"), false);
    m_tabs->addTab(contact, QStringLiteral("Contacto"));

    m_pricesTab = new QWidget;
    auto *pl = new QVBoxLayout(m_pricesTab);
    auto *buttons = new QHBoxLayout;
    auto *add = qv::ui::button("cmdAnadir", QStringLiteral("Añadir"));
    add->setToolTip(QStringLiteral("Crear todos los precios"));
    auto *edit = qv::ui::button("cmdEditar", QStringLiteral("Editar"));
    edit->setToolTip(QStringLiteral("Editar precio seleccionado"));
    auto *remove = qv::ui::button("cmdEliminar", QStringLiteral("Eliminar"));
    remove->setToolTip(QStringLiteral("Eliminar precio seleccionado"));
    connect(add, &QPushButton::clicked, this, &TfrmProvEditor::cmdAnadirClick);
    connect(edit, &QPushButton::clicked, this, &TfrmProvEditor::cmdEditarClick);
    connect(remove, &QPushButton::clicked, this, &TfrmProvEditor::cmdEliminarClick);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    pl->addLayout(buttons);
    m_priceView = gridView("tvPrices");
    // The columns stand in the order of the PriceColumn enumerators; keep the two in step when
    // adding or moving one.
    m_prices = new PriceModel(
        {{{QStringLiteral("Precio"), [](const StagedPrice &p) { return p.name; }},
          {QStringLiteral("%"), [](const StagedPrice &p) { return p.percent; }, Qt::AlignRight | Qt::AlignVCenter},
          {QStringLiteral("Principal"), [](const StagedPrice &p) { return yesNo(p.isMain); }},
          {QStringLiteral("Autocreación"), [](const StagedPrice &p) { return yesNo(p.autoCreate); }},
          {QStringLiteral("Eliminado"), [](const StagedPrice &p) { return yesNo(p.canDel); }}}},
        m_priceView);
    m_priceView->setModel(m_prices);
    pl->addWidget(m_priceView);
    m_tabs->addTab(m_pricesTab, QStringLiteral("Precios"));
    m_tabs->setCurrentIndex(0);

    QPushButton *ok = qv::ui::okCancelRow(this, layout);
    connect(ok, &QPushButton::clicked, this, &TfrmProvEditor::cmdOkClick);
    resize(640, 480);
}

// Refills a box from a query of ids and texts, joining several texts with two spaces, and selects
// the entry whose id is select. When no entry has that id, findData gives -1 and the box shows no
// choice; its currentData() then converts to 0, the value cmdOkClick puts in the row.
void TfrmProvEditor::fillLookup(QComboBox *box, const QString &sql, const QVariantList &values, int select)
{
    // Cleared before the query runs, so a failed read leaves an empty box and not the entries of
    // the former parent.
    box->clear();
    try {
        for (const LookupRow &r : lookupRows(dmData->dbQXV2(), sql, values))
            box->addItem(r.texts.join(QStringLiteral("  ")), r.id);
    } catch (const qv::DbError &) {
        // The look-ups are a convenience; the record can be saved without them.
    }
    box->setCurrentIndex(box->findData(select));
}

// Loads the states of the chosen country. With no country text it leaves the other boxes as they
// are.
void TfrmProvEditor::dblucbCountryExit()
{
    if (m_country->currentText().trimmed().isEmpty())
        return;
    fillLookup(m_state, QStringLiteral("select s.id, s.name from cat_states s where s.id_pais = ? order by s.name"),
               {m_country->currentData().toInt()}, 0);
    // The listed cities belong to a state of the former country, so they go until a state is
    // picked and dblucbStateExit loads its own.
    m_city->clear();
}

// Loads the cities of the chosen state, the last step of the chain from country to state to city.
void TfrmProvEditor::dblucbStateExit()
{
    if (m_state->currentText().trimmed().isEmpty())
        return;
    fillLookup(m_city, QStringLiteral("select s.id, s.name from cat_cities s where s.id_state = ? order by s.name"),
               {m_state->currentData().toInt()}, 0);
}

// Loads the record, the look-ups and the staging the first time the window appears, when Tag and
// FID are known.
void TfrmProvEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can get more than one show event. Running the rest again would put the stored
    // values over what the user typed and empty the staged price changes.
    if (m_shown)
        return;
    m_shown = true;
    m_rfc->setFocus();
    if (Tag == 1) {
        try {
            loadSupplier(*dmData, FID, m_row);
            // Kept apart from m_row, because saveSupplier compares these stored values with the
            // database at OK to notice a change made elsewhere in the meantime.
            m_loaded = supplierAsLoaded(dmData->dbQXV2(), FID);
        } catch (const qv::DbError &e) {
            qv::products::ui::showRefusal(QString::fromUtf8(e.what()));
        }
        m_rfc->setText(m_row.rfc);
        m_name->setText(m_row.name);
        m_contact->setText(m_row.nameContact);
        m_position->setText(m_row.nameContactPosition);
        m_address->setText(m_row.address);
        m_phone->setText(m_row.phone1);
        m_cell->setText(m_row.phone2);
        m_email->setText(m_row.email);
    }
    // Each list is filtered by the stored parent id, not by what the box above shows. For a new
    // supplier m_row still holds zeros, so the ids passed are all 0.
    fillLookup(m_country, QStringLiteral("select id, name from cat_countries order by name"), {}, m_row.idCountry);
    fillLookup(m_state, QStringLiteral("select s.id, s.name from cat_states s where s.id_pais = ? order by s.name"),
               {m_row.idCountry}, m_row.idState);
    fillLookup(m_city, QStringLiteral("select s.id, s.name from cat_cities s where s.id_state = ? order by s.name"),
               {m_row.idState}, m_row.idCity);
    m_usePrices = AppConfig.FUsePriceProv == 1;
    // Hiding the tab keeps its page and its widgets, so refreshPrices works the same with the
    // switch on or off.
    m_tabs->setTabVisible(m_tabs->indexOf(m_pricesTab), m_usePrices);
    // The supplier id is passed only for an edit with price lists switched on. With FID 7 its
    // lists are copied and the highest id comes back: if that is 12, the next list added gets 13.
    // In the other cases 0 is passed and the staging is only emptied.
    qv::products::ui::guarded([&] {
        // The staging starts empty; with the switch off it stays so and nothing is written.
        FMAXID = resetStaging(*dmData, m_usePrices && Tag == 1 ? FID : 0);
    });
    refreshPrices();
}

// Reads the staging again and shows it. stagedPrices is called without its second argument, so
// lists marked as removed drop out of the grid while their rows stay staged for the save.
void TfrmProvEditor::refreshPrices()
{
    qv::products::ui::guarded([&] {
        m_prices->load(stagedPrices(*dmData));
    });
    // Selects the first row only when no row is current, so that Edit and Delete have one to act
    // on.
    if (m_prices->rowCount() > 0 && !m_priceView->currentIndex().isValid())
        m_priceView->setCurrentIndex(m_prices->index(0, 0));
}

// Id of the current price list, or 0 when no row is current; the callers treat 0 as nothing
// selected.
int TfrmProvEditor::currentPriceId() const
{
    const QModelIndex i = m_priceView->currentIndex();
    return i.isValid() ? m_prices->row(i.row()).id : 0;
}

void TfrmProvEditor::cmdAnadirClick()
{
    TfrmEditorpriceprov dlg(this);
    dlg.Tag = 0;
    // The id is only reserved here: with FMAXID at 12 the dialog gets 13, and cancelling leaves
    // FMAXID at 12, so the next attempt gets 13 again.
    dlg.FMAX = FMAXID + 1;
    if (dlg.exec() != QDialog::Accepted)
        return;
    qv::products::ui::guarded([&] {
        stageNewPrice(*dmData, dlg.price);
        // Moves on only after the list is staged. If stageNewPrice throws, this line is skipped
        // and the id stays free.
        FMAXID = dlg.FMAX;
    });
    refreshPrices();
}

// Hands the dialog a copy of the grid row and writes it to the staging only on OK; cancelling
// changes nothing.
void TfrmProvEditor::cmdEditarClick()
{
    const int id = currentPriceId();
    if (id == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró precios para editar."), mtError, mbOK);
        return;
    }
    TfrmEditorpriceprov dlg(this);
    dlg.Tag = 1;
    dlg.setPrice(m_prices->row(m_priceView->currentIndex().row()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    qv::products::ui::guarded([&] {
        stageChangedPrice(*dmData, dlg.price);
    });
    refreshPrices();
}

// Asks first, then marks the list as removed in the staging. The stored list is untouched until
// the editor's own OK, so cancelling the editor keeps it.
void TfrmProvEditor::cmdEliminarClick()
{
    const int id = currentPriceId();
    if (id == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró precios para editar."), mtError, mbOK);
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar el precio seleccionado?"), mtConfirmation,
                                   mbYes | mbNo)
        != mrYes)
        return;
    qv::products::ui::guarded([&] {
        stageRemovedPrice(*dmData, id);
    });
    // The removed list will not be in the reloaded grid. Dropping the current index makes
    // refreshPrices select the first remaining row.
    m_priceView->setCurrentIndex({});
    refreshPrices();
}

// Builds the row to save from the fields and lets saveSupplier check and write it together with
// the staged lists. The window closes only on success.
void TfrmProvEditor::cmdOkClick()
{
    // Starts from the loaded row so that the members with no field here, curp, addressAdditional
    // and phone3, are passed on as read and not blanked.
    SupplierRow row = m_row;
    // Id 0 tells saveSupplier to create the supplier; an edit passes FID. For a new supplier
    // m_loaded is still empty, as only the edit path fills it.
    row.id = Tag == 1 ? FID : 0;
    row.rfc = m_rfc->text();
    row.name = m_name->text();
    row.nameContact = m_contact->text();
    row.nameContactPosition = m_position->text();
    row.address = m_address->text();
    row.phone1 = m_phone->text();
    row.phone2 = m_cell->text();
    row.email = m_email->text();
    row.idCountry = m_country->currentData().toInt();
    row.idState = m_state->currentData().toInt();
    row.idCity = m_city->currentData().toInt();
    const SupplierOutcome outcome = saveSupplier(*dmData, row, m_loaded);
    if (!outcome.ok) {
        qv::products::ui::showRefusal(outcome.message);
        return;
    }
    // Gives the caller the saved key. For a new supplier FID was 0 until now, and the list needs
    // the real id to select the new row.
    FID = outcome.id;
    accept();
}

// Builds the list window and its buttons. Rights are checked and rows read in showEvent, so both
// are fresh each time the window is shown.
TfrmProvAdmin::TfrmProvAdmin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProvAdmin"));
    setWindowTitle(QStringLiteral("Administrador de proveedores"));
    auto *layout = new QVBoxLayout(this);
    m_view = gridView("tvProvs");
    // Turns a pointer to a QString member into a column reader. The pointer is captured by value
    // because the reader outlives this constructor.
    const auto text = [](QString SupplierListRow::*member) {
        return [member](const SupplierListRow &r) { return QVariant(r.*member); };
    };
    // The columns follow the order of the SupplierColumn enumerators; change both together.
    m_list = new SupplierModel({{{QStringLiteral("Id"), [](const SupplierListRow &r) { return QVariant(r.id); }},
                                 {QStringLiteral("Nombre"), text(&SupplierListRow::name)},
                                 {QStringLiteral("Teléfono"), text(&SupplierListRow::phone1)},
                                 {QStringLiteral("Celular"), text(&SupplierListRow::phone2)},
                                 {QStringLiteral("R.F.C."), text(&SupplierListRow::rfc)},
                                 {QStringLiteral("CURP"), text(&SupplierListRow::curp)},
                                 {QStringLiteral("Email"), text(&SupplierListRow::email)},
                                 {QStringLiteral("Ciudad"), text(&SupplierListRow::city)},
                                 {QStringLiteral("Estado"), text(&SupplierListRow::state)},
                                 {QStringLiteral("País"), text(&SupplierListRow::country)}}},
                               m_view);
    m_view->setModel(m_list);
    // A double click does not pass through the button, so it tests both the button's state and the
    // right itself. m_edit is created further down, which is fine because the lambda reads it only
    // when clicked.
    connect(m_view, &QTableView::doubleClicked, this, [this] {
        if (m_edit->isEnabled() && dmData->VerifyAccess(kEditSupplier))
            cmdEditClick();
    });
    layout->addWidget(m_view);
    auto *row = new QHBoxLayout;
    m_add = qv::ui::button("cmdAdd", QStringLiteral("&Añadir"));
    m_edit = qv::ui::button("cmdEdit", QStringLiteral("&Editar"));
    m_delete = qv::ui::button("cmdDelete", QStringLiteral("&Eliminar"));
    auto *close = qv::ui::button("cxButton5", QStringLiteral("&Cerrar"));
    connect(m_add, &QPushButton::clicked, this, &TfrmProvAdmin::cmdAddClick);
    connect(m_edit, &QPushButton::clicked, this, &TfrmProvAdmin::cmdEditClick);
    connect(m_delete, &QPushButton::clicked, this, &TfrmProvAdmin::cmdDeleteClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(m_add);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(900, 600);
}

// Sets the buttons by the user's rights, loads the list and then restores the saved window and
// grid layout.
void TfrmProvAdmin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_add->setEnabled(dmData->VerifyAccess(kAddSupplier));
    m_edit->setEnabled(dmData->VerifyAccess(kEditSupplier));
    m_delete->setEnabled(dmData->VerifyAccess(kDeleteSupplier));
    reload();
    qv::products::ui::restoreWindow(this, QStringLiteral("frmProvAdmin\\"));
    qv::products::ui::restoreGridAt(m_view, QStringLiteral("frmProvAdmin\\tvProvs.view"));
}

// QDialog's accept() and reject() both end here, so the layout is stored whether the window is
// left by the Close button or by Escape. The keys must match those showEvent restores from.
void TfrmProvAdmin::done(int result)
{
    qv::products::ui::storeWindow(this, QStringLiteral("frmProvAdmin\\"));
    qv::products::ui::storeGridAt(m_view, QStringLiteral("frmProvAdmin\\tvProvs.view"));
    QDialog::done(result);
}

// Reads the list again and selects the supplier selectId. Without a match, as with the default 0
// after a delete, the first row is selected.
void TfrmProvAdmin::reload(int selectId)
{
    try {
        m_list->load(supplierList(*dmData));
    } catch (const qv::DbError &e) {
        qv::products::ui::showRefusal(QString::fromUtf8(e.what()));
        // supplierList threw before load was called, so the rows shown before stay in place.
        return;
    }
    int row = 0;
    for (int i = 0; i < m_list->rowCount(); ++i)
        if (m_list->row(i).id == selectId)
            row = i;
    if (m_list->rowCount() > 0)
        m_view->setCurrentIndex(m_list->index(row, 0));
}

// Id of the current supplier, or 0 when no row is current.
int TfrmProvAdmin::currentId() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_list->row(i.row()).id : 0;
}

// The right is checked again at the click, as in the edit and delete handlers, and not only when
// the button was enabled. On Accepted, FID holds the new key.
void TfrmProvAdmin::cmdAddClick()
{
    if (!dmData->VerifyAccess(kAddSupplier))
        return;
    TfrmProvEditor editor(this);
    editor.Tag = 0;
    editor.FID = 0;
    if (editor.exec() == QDialog::Accepted)
        reload(editor.FID);
}

// Opens the editor on the current supplier and, after a save, reloads and returns to the same row.
void TfrmProvAdmin::cmdEditClick()
{
    if (!dmData->VerifyAccess(kEditSupplier))
        return;
    if (m_list->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay proveedores registrados en la base de datos."), mtError, mbOK);
        return;
    }
    TfrmProvEditor editor(this);
    editor.Tag = 1;
    editor.FID = currentId();
    if (editor.exec() == QDialog::Accepted)
        reload(editor.FID);
}

// Deletes the current supplier after a confirmation and reports the outcome.
void TfrmProvAdmin::cmdDeleteClick()
{
    if (!dmData->VerifyAccess(kDeleteSupplier))
        return;
    if (m_list->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay proveedores en la base de datos."), mtError, mbOK);
        return;
    }
    const int id = currentId();
    // deleteSupplier refuses ids of 0 or below, so it is called just for its message and the user
    // is not asked to confirm something that cannot happen.
    if (id <= 0) {
        TSpanishDialog::MessageDlg(deleteSupplier(*dmData, id).message, mtInformation, mbOK);
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar al proveedor seleccionado?"),
                                   mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    const SupplierOutcome outcome = deleteSupplier(*dmData, id);
    if (!outcome.ok) {
        qv::products::ui::showRefusal(outcome.message);
    } else {
        TSpanishDialog::MessageDlg(QStringLiteral("El proveedor fue eliminado de la base de datos."), mtInformation,
                                   mbOK);
    }
    // Runs after a failed delete too, so the grid shows what the database holds now.
    reload();
}
