/*
 * Provides four dialogs around the product list: a date range with reset options, a product
 * filter, a bulk editor and the out-of-stock list. The first three change no products themselves;
 * they hold the user's choices in public controls, accessors or the chosen array, which the caller
 * reads after acceptance. Boxes for catalogues are filled through fillBox, with the row id as item
 * data, and a check box paired with an editor by enables() decides whether that editor counts. The
 * out-of-stock list loads its rows on show and keeps its grid layout between openings.
 */
#include "products/list/frm_list_tools.h"

#include "core/db/MemoryTable.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "products/catalogues/frm_catman.h"
#include "products/editor/frm_product_dialogs.h"
#include "products/list/ListModel.h"
#include "products/list/ListTools.h"
#include "products/ui/GridLayouts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using qv::ui::named;

namespace {

// The name is the item's text and the id its data, read back through currentData(). The rows are
// fetched in full before the first item is added, so a database error leaves the box empty and
// goes to the log instead of the user.
void fillBox(QComboBox *box, qv::products::LookUp list)
{
    box->clear();
    try {
        for (const auto &[id, name] : qv::products::lookUpRows(dmData->dbQXV2(), list))
            box->addItem(name, id);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Listas de productos: ") + QString::fromUtf8(e.what()));
    }
}

// A check that enables its editor.
template <typename W>
void enables(QCheckBox *check, W *editor)
{
    // toggled fires only on a change, so the starting state has to be set by hand; it matches a
    // check box that starts unchecked.
    editor->setEnabled(false);
    QObject::connect(check, &QCheckBox::toggled, editor, &QWidget::setEnabled);
}

} // namespace

Tfrmfilterdate::Tfrmfilterdate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfilterdate"));
    setWindowTitle(QStringLiteral("Filtro"));
    auto *layout = new QVBoxLayout(this);
    auto *range = new QGroupBox(QStringLiteral("Rango"), this);
    auto *form = new QFormLayout(range);
    // The loop goes through the addresses of the two member pointers, so it creates both editors
    // as well as setting them up. Both start at today, which makes the untouched range a single
    // day.
    for (QDateEdit **edit : {&dtStart, &dtEnd}) {
        *edit = new QDateEdit(QDate::currentDate(), range);
        (*edit)->setCalendarPopup(true);
        (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    form->addRow(QStringLiteral("Inicio"), named(dtStart, "dtStart"));
    form->addRow(QStringLiteral("Final"), named(dtEnd, "dtEnd"));
    layout->addWidget(range);
    chReset = named(new QCheckBox(QStringLiteral("Resetear documentos online"), this), "chReset");
    chProducto = named(new QCheckBox(QStringLiteral("Resetear productos (Usar solo cuando se eliminen productos en línea)"),
                                     this),
                       "chProducto");
    layout->addWidget(chReset);
    layout->addWidget(chProducto);
    connect(qv::ui::okCancelRow(this, layout), &QPushButton::clicked, this, &QDialog::accept);
}

TfrmFilterprod::TfrmFilterprod(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilterprod"));
    setWindowTitle(QStringLiteral("Filtra tipo de productos"));
    auto *layout = new QVBoxLayout(this);
    auto *kind = named(new QGroupBox(QStringLiteral("Tipo de productos"), this), "rgName");
    auto *kl = new QHBoxLayout(kind);
    rbInactivos = named(new QRadioButton(QStringLiteral("Inactivos"), kind), "rbInactivos");
    rbActivos = named(new QRadioButton(QStringLiteral("Activos"), kind), "rbActivos");
    rbActivos->setChecked(true);
    kl->addWidget(rbInactivos);
    kl->addWidget(rbActivos);
    layout->addWidget(kind);
    auto *form = new QFormLayout;
    // Takes the member pointers by reference and fills them in. The editor's class is deduced from
    // the member's type, so the same lambda creates a combo box for lucbProv and a line edit for
    // edDesc.
    const auto row = [&](QCheckBox *&check, const char *checkName, const QString &caption, auto *&editor,
                         const char *editorName) {
        check = named(new QCheckBox(caption, this), checkName);
        using E = std::remove_reference_t<decltype(*editor)>;
        editor = named(new E(this), editorName);
        enables(check, editor);
        form->addRow(check, editor);
    };
    row(cbxByProv, "cbxByProv", QStringLiteral("Por proveedor"), lucbProv, "lucbProv");
    row(cbxByCat, "cbxByCat", QStringLiteral("Por categoría"), lucbCat, "lucbCat");
    row(chDesc, "chDesc", QStringLiteral("Descripción"), edDesc, "edDesc");
    row(chNotas, "chNotas", QStringLiteral("Notas"), edNotas, "edNotas");
    row(chcode, "chcode", QStringLiteral("Código"), edCode, "edCode");
    row(chCodebar, "chCodebar", QStringLiteral("Código de barras"), edCodebar, "edCodebar");
    layout->addLayout(form);
    // The boxes exist only after the row() calls above, so filling them has to come later. They
    // are filled once, at construction, not on each show.
    fillBox(lucbProv, qv::products::LookUp::Suppliers);
    fillBox(lucbCat, qv::products::LookUp::Categories);
    connect(qv::ui::okCancelRow(this, layout, QStringLiteral("&Aceptar")), &QPushButton::clicked, this,
            &QDialog::accept);
}

// Gives the kind as a number: 1 for active products, 0 for inactive ones.
int TfrmFilterprod::rgName() const
{
    return rbActivos->isChecked() ? 1 : 0;
}

// Only 0 selects the inactive products; any other index selects the active ones. The two radio
// buttons share a parent, so checking one unchecks the other.
void TfrmFilterprod::setRgName(int index)
{
    (index == 0 ? rbInactivos : rbActivos)->setChecked(true);
}

// Returns 0 when the filter is off, and also when the box has no current item, because an invalid
// QVariant converts to 0.
int TfrmFilterprod::supplierId() const
{
    return cbxByProv->isChecked() ? lucbProv->currentData().toInt() : 0;
}

int TfrmFilterprod::categoryId() const
{
    return cbxByCat->isChecked() ? lucbCat->currentData().toInt() : 0;
}

TfrmEditfull::TfrmEditfull(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditfull"));
    setWindowTitle(QStringLiteral("Editor general"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    QAction *catalogues = bar->addAction(QStringLiteral("Catálogos"));
    catalogues->setObjectName(QStringLiteral("tbCats"));
    layout->addWidget(bar);
    // The catalogue manager may have changed the lists behind the boxes, so they are reread once
    // it closes, whatever its result. refreshLists(false) limits this to the lists it can change
    // and keeps the current choices.
    connect(catalogues, &QAction::triggered, this, [this] {
        TfrmCatMan manager(this);
        manager.exec();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        refreshLists(false);
        QApplication::restoreOverrideCursor();
    });
    auto *box = new QGroupBox(QStringLiteral("Selectores para modificación en grupos"), this);
    auto *form = new QFormLayout(box);
    // Indexed by OptionId, so the pairs must stay in the order of that enum. The first text is the
    // object name of the check box and the second its caption.
    const std::pair<const char *, const char *> names[Count] = {
        {"chProv", "Proveedor"}, {"chMarca", "Marca"},     {"chCat", "Categoría"}, {"chGrupo1", "Grupo 1"},
        {"chGrupo2", "Grupo 2"}, {"chUnidad", "Unidad"},   {"chIva", "IVA"},       {"chMoneda", "Moneda"},
        {"chSinc", "Sincronizar"}, {"chPersonalizado", "$ de venta"}, {"chFijo", "$ de venta"}};
    for (int i = 0; i < Count; ++i) {
        options[i].check = named(new QCheckBox(QString::fromUtf8(names[i].second), box), names[i].first);
        options[i].value = new QComboBox(box);
        // The box takes the name of its check box plus Value, so chProv is paired with
        // chProvValue.
        options[i].value->setObjectName(QLatin1String(names[i].first) + QStringLiteral("Value"));
        enables(options[i].check, options[i].value);
        form->addRow(options[i].check, options[i].value);
        // The SAT row is placed after the currency but is not part of options: it has a text
        // instead of a list value, so the loops over Count don't see it and cmdOkClick handles it
        // separately.
        if (i == Moneda) {
            chSat = named(new QCheckBox(QStringLiteral("Clave SAT"), box), "chSat");
            auto *sat = new QHBoxLayout;
            edClaveSat = named(new QLineEdit(box), "edClaveSat");
            // The key normally comes from the picker; typing is possible only while chCapturar is
            // checked. Read-only still allows setText(), so the picker works in both states.
            edClaveSat->setReadOnly(true);
            chCapturar = named(new QCheckBox(QStringLiteral("Capturar"), box), "chCapturar");
            auto *select = qv::ui::button("cmdSeleccionar", QStringLiteral("Seleccionar"));
            sat->addWidget(edClaveSat);
            sat->addWidget(select);
            sat->addWidget(chCapturar);
            enables(chSat, edClaveSat);
            enables(chSat, select);
            enables(chSat, chCapturar);
            connect(select, &QPushButton::clicked, this, [this] {
                TfrmSelectclvProd picker(this);
                if (picker.exec() == QDialog::Accepted)
                    edClaveSat->setText(picker.FstrClave);
            });
            connect(chCapturar, &QCheckBox::toggled, edClaveSat, [this](bool on) { edClaveSat->setReadOnly(!on); });
            // Switching the SAT option off discards the key. Unchecking chCapturar also fires its
            // own toggled handler, which makes the text read-only again for the next use.
            connect(chSat, &QCheckBox::toggled, this, [this](bool on) {
                if (!on) {
                    edClaveSat->clear();
                    chCapturar->setChecked(false);
                }
            });
            form->addRow(chSat, sat);
        }
    }
    // These three boxes have no item data: value() returns the position, so the off or standard
    // choice has to stay first as 0 and the other second as 1.
    options[Sincronizar].value->addItems({QStringLiteral("Desactivar"), QStringLiteral("Activar")});
    options[CustomPrices].value->addItems({QStringLiteral("No personalizado"), QStringLiteral("Personalizado")});
    options[FixedPrice].value->addItems({QStringLiteral("Variable según %"), QStringLiteral("Fíjo de venta")});
    layout->addWidget(box);
    connect(qv::ui::okCancelRow(this, layout), &QPushButton::clicked, this, &TfrmEditfull::cmdOkClick);
}

void TfrmEditfull::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The lists are filled here, not in the constructor, so each showing reads them again.
    refreshLists(true);
    const bool cloud = dmData && dmData->FBNubeOrvalisTools;
    // Hidden with the cloud flag off; checked() then treats the option as not chosen, even if its
    // box is still ticked.
    options[Sincronizar].check->setVisible(cloud);
    options[Sincronizar].value->setVisible(cloud);
}

void TfrmEditfull::refreshLists(bool all)
{
    using qv::products::LookUp;
    // Runs parallel to OptionId from Prov to Moneda, since the loop uses one index for both
    // arrays.
    const LookUp lists[] = {LookUp::Suppliers, LookUp::Brands, LookUp::Categories, LookUp::Group1,
                            LookUp::Group2,    LookUp::Units,  LookUp::Taxes,      LookUp::Currencies};
    for (int i = Prov; i <= Moneda; ++i) {
        // The catalogue manager changes brands, categories, groups and units only.
        if (!all && (i == Prov || i == Tax || i == Moneda))
            continue;
        // The choice is remembered by id, not by position, because the lists are sorted by name: a
        // new brand can move id 7 from row 2 to row 3. If the id is gone, the box stays on the
        // item that refilling made current.
        const QVariant kept = options[i].value->currentData();
        fillBox(options[i].value, lists[i]);
        const int at = options[i].value->findData(kept);
        if (at >= 0)
            options[i].value->setCurrentIndex(at);
    }
}

bool TfrmEditfull::checked(OptionId id) const
{
    // Hidden, not invisible: the dialog is gone when its caller reads it.
    return options[id].check->isChecked() && !options[id].check->isHidden();
}

// Up to Moneda the value is the catalogue id held as item data; after it, the position in a fixed
// list. A tax with id 3 gives 3, and Activar under Sincronizar gives 1. An empty catalogue list
// gives 0.
int TfrmEditfull::value(OptionId id) const
{
    const QComboBox *box = options[id].value;
    return id <= Moneda ? box->currentData().toInt() : box->currentIndex();
}

void TfrmEditfull::cmdOkClick()
{
    // The SAT box counts as a choice of its own, so a change of only the SAT key passes the first
    // check of editFullRefusal.
    bool any = chSat->isChecked();
    for (int i = 0; i < Count; ++i)
        any = any || checked(OptionId(i));
    const QString refusal =
        qv::products::editFullRefusal(dmData->dbQXV2(), any, chSat->isChecked(), edClaveSat->text());
    if (!refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    // The choices are copied only once the refusal check has passed. An unchecked option becomes
    // nullopt, which keeps \"leave as it is\" distinct from a chosen 0, such as Desactivar.
    for (int i = 0; i < Count; ++i)
        chosen[i] = checked(OptionId(i)) ? std::optional<int>(value(OptionId(i))) : std::nullopt;
    accept();
}

TfrmListnotqty::TfrmListnotqty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListnotqty"));
    setWindowTitle(QStringLiteral("Lista de productos sin sin existencia"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    QAction *exportAction = bar->addAction(QStringLiteral("Exportar"));
    exportAction->setObjectName(QStringLiteral("cmdExportar"));
    layout->addWidget(bar);
    rows = new qv::MemoryTable(this);
    // The view shows the table through this proxy, so rows keeps the field names of the query
    // while the grid shows the captions.
    m_list = new qv::products::CaptionedList(rows, this);
    m_list->setCaptions({{"ID", "Id"}, {"PROVIDER", "Proveedor"}, {"CODE", "Código"}, {"CODE_EX", "Código prov"},
                         {"BARCODE", "Código de barras"}, {"DESC_SHORT", "Descripción"}, {"BRAND", "Marca"},
                         {"CATEGORY", "Categoría"}, {"GROUP1", "Grupo"}, {"GROUP2", "Grupo 2"}, {"INV_MIN", "Minimo"},
                         {"INV_MAX", "Maximo"}, {"INV_QTY", "Cantidad"}, {"F_VIRTUAL", "Vírtual"}, {"F_IS_KIT", "Kit"}});
    tvNotQty = named(new QTableView(this), "tvNotQty");
    tvNotQty->setModel(m_list);
    tvNotQty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvNotQty->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(tvNotQty);
    auto *footer = named(new QLabel(this), "lbCount");
    layout->addWidget(footer);
    // The proxy is handed over, not the raw table, so the export sees the captions.
    connect(exportAction, &QAction::triggered, this, [this] { dmData->Export_gird(m_list, this); });
    // The count follows the table's reset signal, so the loading code doesn't have to know about
    // the footer.
    connect(rows, &QAbstractItemModel::modelReset, footer,
            [this, footer] { footer->setText(QStringLiteral("Productos: %1").arg(rows->rowCount())); });
    resize(1000, 700);
}

void TfrmListnotqty::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The rows are loaded before the layout is restored, so the columns of the query are there
    // when it is applied. A failed load is not reported here and leaves the list empty.
    qv::products::loadOutOfStock(dmData->dbQXV2(), *rows);
    qv::products::ui::restoreGrid(tvNotQty, QStringLiteral("tvNotQty.view"));
}

// The layout is stored here because accept(), reject() and closing the window all pass through
// done(). The key must be the same as in showEvent, or the stored layout is not found again.
void TfrmListnotqty::done(int result)
{
    qv::products::ui::storeGrid(tvNotQty, QStringLiteral("tvNotQty.view"));
    QDialog::done(result);
}
