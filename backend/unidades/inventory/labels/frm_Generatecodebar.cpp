/*
 * Collects product labels in the terminal's database and lets the user edit the templates that
 * print them. The generator takes products from a scanned barcode, from the product list with its
 * filter, or from a saved entry, writes label rows to the local table and reads the grid back from
 * it after each change. On acceptance it leaves the chosen template in FIDReport, and prints by
 * itself only when Tag is 100. Callers set Tag, FIDEntrada or previewData before a dialog is
 * shown, because showEvent and the button handlers read them. The template editor opens a designer
 * whose saves go back to the row it was opened from.
 */
#include "inventory/labels/frm_Generatecodebar.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/entries/frm_entry_dialogs.h"
#include "sales/selection/frm_selection_dialogs.h"

#include "report.h"
#include "report_designer.h"

#include <QCheckBox>
#include <memory>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;

namespace {

using qv::ui::RightAligned;
void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }
// An invalid date gives an empty cell, so a label without expiry or packing date shows blank in
// that column.
QVariant dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

using qv::selection::ui::gridView;

} // namespace

// ---- Label generator ----------------------------------------------------------

TfrmGeneratecodebar::TfrmGeneratecodebar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGeneratecodebar"));
    setWindowTitle(QStringLiteral("Generador de códigos de barras"));
    using L = inv::LabelRow;
    // Each column is a caption, a function that takes the cell's value from the row, and an
    // optional alignment. The price is turned into text with two decimals here, so the cell holds
    // a string and not a number.
    m_model = new Model({{{QStringLiteral("Código"), [](const L &l) { return QVariant(l.code); }},
                          {QStringLiteral("Código de barras"), [](const L &l) { return QVariant(l.barcode); }},
                          {QStringLiteral("Descripción"), [](const L &l) { return QVariant(l.desc); }},
                          {QStringLiteral("Precio público"), [](const L &l) { return QVariant(l.price.toString(2)); }, RightAligned},
                          {QStringLiteral("Categoría"), [](const L &l) { return QVariant(l.categoria); }},
                          {QStringLiteral("Grupo1"), [](const L &l) { return QVariant(l.grupo1); }},
                          {QStringLiteral("Grupo2"), [](const L &l) { return QVariant(l.grupo2); }},
                          {QStringLiteral("Caducidad"), [](const L &l) { return dateText(l.caducidad); }},
                          {QStringLiteral("Fecha"), [](const L &l) { return dateText(l.empaque); }}}},
                        this);
    auto *root = new QVBoxLayout(this);
    pnCapture = named(new QWidget, "pnCapture");
    auto *capture = new QHBoxLayout(pnCapture);
    capture->setContentsMargins(0, 0, 0, 0);
    spnQty = inv::ui::amountBox("spnQty", 0);
    // The range goes before the value because a spin box clamps what it is given to the range in
    // force.
    spnQty->setRange(0, 100000);
    spnQty->setValue(1);
    edCode = named(new QLineEdit, "edCode");
    cmdSearch = button("cmdSearch", QStringLiteral("Agregar"));
    capture->addWidget(new QLabel(QStringLiteral("Impresiones : ")));
    capture->addWidget(spnQty);
    capture->addWidget(new QLabel(QStringLiteral(" Código : ")));
    capture->addWidget(edCode, 1);
    capture->addWidget(cmdSearch);
    root->addWidget(pnCapture);

    tvLabels = gridView(m_model, "tvLabels", false);
    root->addWidget(tvLabels, 1);

    auto *row = new QHBoxLayout;
    cmdEliminar = button("cxButton1", QStringLiteral("Eliminar"));
    cmdEditFecha = button("cmdEditFecha", QStringLiteral("Editar Fechas"));
    cmdFormato = button("cxButton3", QStringLiteral("Formato"));
    cmdFormato->setToolTip(QStringLiteral("Permite modificar el nombre del formato"));
    lucbReport = named(new QComboBox, "lucbReport");
    lbCount = named(new QLabel, "lbCount");
    cmdOk = button("cmdOk", QStringLiteral("&Imprimir"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    for (QWidget *w : std::initializer_list<QWidget *>{cmdEliminar, cmdEditFecha, cmdFormato, lucbReport, lbCount})
        row->addWidget(w);
    row->addStretch();
    row->addWidget(cmdOk);
    row->addWidget(cmdCancel);
    root->addLayout(row);

    // The button opens the product list, while Enter in the code box looks up one barcode; both
    // end in agregar_etiquetas.
    connect(cmdSearch, &QPushButton::clicked, this, &TfrmGeneratecodebar::cmdSearchClick);
    connect(edCode, &QLineEdit::returnPressed, this, &TfrmGeneratecodebar::edCodeEnter);
    connect(cmdEliminar, &QPushButton::clicked, this, &TfrmGeneratecodebar::cmdEliminarClick);
    connect(cmdEditFecha, &QPushButton::clicked, this, &TfrmGeneratecodebar::cmdEditFechaClick);
    connect(cmdFormato, &QPushButton::clicked, this, &TfrmGeneratecodebar::cmdFormatoClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmGeneratecodebar::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(960, 600);
}

// Prepares the dialog on its first show only. Tag and FIDEntrada must be set by then, since a
// later change is not looked at here.
void TfrmGeneratecodebar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Qt sends a show event again when a hidden or minimized window comes back. Without this guard
    // the labels collected so far would be emptied and an entry's lines added a second time.
    if (m_opened)
        return;
    m_opened = true;
    // Emptying comes before the entry's lines are added below, otherwise it would delete them.
    inv::vaciar_etiquetas(dmData->dbLocal());
    refresh_plantillas();
    // Tag 100 means labels for the saved entry FIDEntrada: the products and copies come from its
    // lines, so manual capture and date editing are hidden. Deleting a label stays possible.
    if (Tag == 100) {
        pnCapture->hide();
        cmdEditFecha->hide();
        for (const auto &[product, qty] : inv::entryLabelLines(dmData->dbQXV2(), FIDEntrada))
            agregar_etiquetas(product, qty);
    }
    // Still needed after the loop, because without entry lines nothing else has filled the grid
    // and the counter.
    reload();
}

// Reads grid and counter again from the local table, which is the only source of both; code that
// changes the table calls this afterwards. The counter counts distinct products, not rows: two
// labels of one product and one of another give three rows and "2 Productos agregados".
void TfrmGeneratecodebar::reload()
{
    m_model->load(inv::labelRows(dmData->dbLocal()));
    lbCount->setText(QString::number(inv::contar_productos(dmData->dbLocal())) + QStringLiteral(" Productos agregados"));
}

// Shows NAME2 to the user and carries the internal number as item data, which cmdOkClick later
// reads. Clearing the list drops the earlier choice, so the first template is selected again, or
// none (-1) when the list is empty.
void TfrmGeneratecodebar::refresh_plantillas()
{
    lucbReport->clear();
    for (const inv::TemplateChoice &t : inv::labelTemplates(dmData->dbQXV2()))
        lucbReport->addItem(t.name2, t.idInternal);
    lucbReport->setCurrentIndex(lucbReport->count() > 0 ? 0 : -1);
}

// Asks for size and colour when the product has variants, then adds the rows. The picker opens
// once per call, so adding several chosen products may show it several times in a row.
void TfrmGeneratecodebar::agregar_etiquetas(int product, double copies)
{
    const bool variants = inv::hasVariants(dmData->dbQXV2(), product);
    std::optional<inv::LabelVariant> variant;
    if (variants) {
        TfrmSelectTallasColores picker(this);
        // The picker needs its product before exec, and its results are taken only when it was
        // accepted.
        picker.FIDP = product;
        if (picker.exec() == QDialog::Accepted)
            variant = inv::LabelVariant{picker.FTallas_, picker.FColor_, picker.Fprice};
    }
    // `variants` goes along with `variant` because an empty `variant` has two meanings: with true
    // the picker was cancelled, with false the product has no variants to ask about.
    inv::agregar_etiquetas(dmData->dbQXV2(), dmData->dbLocal(), product, copies, variant, variants);
    reload();
}

// Adds the same number of copies for each product chosen in the list, then puts the quantity back
// to 1, also when the list was cancelled.
void TfrmGeneratecodebar::cmdSearchClick()
{
    TfrmSearchprodcode search(this);
    if (search.exec() == QDialog::Accepted) {
        const double copies = spnQty->value();
        // chosenIds reads the list's widgets and rows, so it must run while `search` still exists.
        for (int id : search.chosenIds())
            agregar_etiquetas(id, copies);
    }
    spnQty->setValue(1);
}

// Looks up the typed or scanned code. An unknown code stays in the box with a message; a found one
// is cleared to make room for the next. Unlike cmdSearchClick, this keeps the quantity, so a run
// of scans gets the same number of copies.
void TfrmGeneratecodebar::edCodeEnter()
{
    const QString code = edCode->text();
    if (code.isEmpty())
        return;
    const int product = inv::productOfBarcode(dmData->dbQXV2(), code);
    if (product == 0) {
        info(QStringLiteral("El producto no fue encontrado."));
        return;
    }
    // A scanned code gets the copies of "Impresiones : ".
    agregar_etiquetas(product, spnQty->value());
    edCode->clear();
}

void TfrmGeneratecodebar::cmdEliminarClick()
{
    const QModelIndex i = tvLabels->currentIndex();
    if (!i.isValid())
        return;
    // The grid's row number indexes the model's rows directly, and the id found there names the
    // one label to delete; other labels of the same product stay.
    inv::deleteLabel(dmData->dbLocal(), m_model->rows()[size_t(i.row())].id);
    reload();
}

// Edits the dates of the current label only. The dialog is filled from the row first, and its
// answer is written back by label id.
void TfrmGeneratecodebar::cmdEditFechaClick()
{
    const QModelIndex i = tvLabels->currentIndex();
    if (m_model->rowCount() == 0 || !i.isValid())
        return;
    const inv::LabelRow label = m_model->rows()[size_t(i.row())];
    TfrmcaducidadCodebar dlg(this);
    dlg.chFecha->setChecked(label.caducidad.isValid());
    // A label without a date leaves the editor at today's date, which the dialog's constructor
    // set, as a starting point if the user ticks the box.
    if (label.caducidad.isValid())
        dlg.dtFecha->setDate(label.caducidad);
    dlg.chEmpaque->setChecked(label.empaque.isValid());
    if (label.empaque.isValid())
        dlg.dtEmpaque->setDate(label.empaque);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // An unticked box passes an invalid QDate, which setLabelDates takes as "remove this date".
    // Both dates are written in one call, so unticking one box and keeping the other removes just
    // the first.
    inv::setLabelDates(dmData->dbLocal(), label.id, dlg.chFecha->isChecked() ? dlg.dtFecha->date() : QDate(),
                       dlg.chEmpaque->isChecked() ? dlg.dtEmpaque->date() : QDate());
    reload();
}

// At least one label is required because no previewData is given here, so the designer fills its
// preview from the collected labels.
void TfrmGeneratecodebar::cmdFormatoClick()
{
    if (m_model->rowCount() == 0) {
        info(QStringLiteral("Es necesario seleccionar al menos un producto para editar los formatos."));
        return;
    }
    TfrmEditorReportes editor(this);
    // The tag must be set before exec: the editor's showEvent uses it to select the barcode label
    // templates.
    editor.Tag = 2;
    editor.exec();
    // Names may have changed in the editor, so the list is read again however the editor was
    // closed.
    refresh_plantillas();
}

void TfrmGeneratecodebar::cmdOkClick()
{
    if (m_model->rowCount() == 0) {
        info(QStringLiteral("No se ha capturado productos para imprimir."));
        return;
    }
    // With no template in the list, currentData is an invalid QVariant and FIDReport becomes 0.
    FIDReport = lucbReport->currentData().toInt();
    if (Tag == 100) {
        QvReport::Report &report = dmData->ppReport();
        // The report object belongs to dmData and is shared, so pipelines left by an earlier
        // report are cleared before the labels are added.
        report.clearPipelines();
        report.addPipeline(inv::labelPipeline(dmData->dbLocal()));
        dmData->printer_codigosBarra(FIDReport);
    }
    // For other tags nothing is printed here: the caller finds the template in FIDReport and the
    // labels still in the local table.
    accept();
}

// ---- Product list ----------------------------------------------------------------

TfrmSearchprodcode::TfrmSearchprodcode(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearchprodcode"));
    setWindowTitle(QStringLiteral("Lista de productos"));
    using P = inv::SearchProduct;
    m_model = new Model({{{QStringLiteral("Código"), [](const P &p) { return QVariant(p.code); }},
                          {QStringLiteral("Código Prov"), [](const P &p) { return QVariant(p.codeEx); }},
                          {QStringLiteral("Código de barras"), [](const P &p) { return QVariant(p.barcode); }},
                          {QStringLiteral("Descripción"), [](const P &p) { return QVariant(p.desc); }},
                          {QStringLiteral("Clave Sat"), [](const P &p) { return QVariant(p.claveSat); }},
                          {QStringLiteral("Existencia"), [](const P &p) { return QVariant(QString::number(p.stock, 'f', 3)); }, RightAligned},
                          {QStringLiteral("Marca"), [](const P &p) { return QVariant(p.marca); }},
                          {QStringLiteral("Proveedor"), [](const P &p) { return QVariant(p.proveedor); }},
                          {QStringLiteral("Grupo1"), [](const P &p) { return QVariant(p.grupo1); }},
                          {QStringLiteral("Grupo2"), [](const P &p) { return QVariant(p.grupo2); }},
                          {QStringLiteral("Categoría"), [](const P &p) { return QVariant(p.categoria); }}}},
                        this);
    auto *root = new QVBoxLayout(this);
    tvProducts = gridView(m_model, "tvProducts", true);
    root->addWidget(tvProducts, 1);
    auto *row = new QHBoxLayout;
    chTodos = named(new QCheckBox(QStringLiteral("Seleccionar todos")), "chTodos");
    auto *filtrar = button("cmdFiltrar", QStringLiteral("Filtrar"));
    row->addWidget(chTodos);
    row->addWidget(filtrar);
    row->addStretch();
    auto *ok = button("cmdOk", QStringLiteral("&Ok"));
    auto *cancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    row->addWidget(ok);
    row->addWidget(cancel);
    root->addLayout(row);
    connect(filtrar, &QPushButton::clicked, this, &TfrmSearchprodcode::cmdFiltrarClick);
    connect(ok, &QPushButton::clicked, this, &TfrmSearchprodcode::cmdOkClick);
    // A double click follows the same path as the Ok button, so it picks the row under the pointer
    // and closes the list.
    connect(tvProducts, &QTableView::doubleClicked, this, &TfrmSearchprodcode::cmdOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(980, 560);
}

void TfrmSearchprodcode::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The empty braces build a ProductFilter with zeros, which stands for no choice at all, so the
    // list opens with the active products not narrowed.
    m_model->load(inv::searchProducts(dmData->dbQXV2(), {}));
}

// Each accepted filter runs a new search that replaces the list; it does not narrow the previous
// result. A cancelled filter leaves the list as it was.
void TfrmSearchprodcode::cmdFiltrarClick()
{
    Tfrmfiltercategoria filter(this);
    if (filter.exec() == QDialog::Accepted)
        m_model->load(inv::searchProducts(dmData->dbQXV2(), filter.filter()));
}

// Leaves the chosen ids in FIDS as comma-separated text and accepts. An empty list does nothing,
// so an accepted dialog has at least one row to choose from.
void TfrmSearchprodcode::cmdOkClick()
{
    if (m_model->rowCount() == 0)
        return;
    QStringList ids;
    const QModelIndexList selected = tvProducts->selectionModel()->selectedRows();
    // With no or one selected row the current row counts, and without a current row the first one.
    // With two or more selected, the ids of those rows are joined: products 7 and 12 give "7,12".
    if (selected.size() < 2) {
        const QModelIndex i = tvProducts->currentIndex();
        ids << QString::number(m_model->rows()[size_t(i.isValid() ? i.row() : 0)].id);
    } else {
        for (const QModelIndex &i : selected)
            ids << QString::number(m_model->rows()[size_t(i.row())].id);
    }
    FIDS = ids.join(QLatin1Char(','));
    accept();
}

QList<int> TfrmSearchprodcode::chosenIds() const
{
    QList<int> ids;
    if (chTodos->isChecked()) {
        for (const inv::SearchProduct &p : m_model->rows())
            ids << p.id;
        return ids;
    }
    // Skipping empty parts matters for an empty FIDS: splitting it would otherwise give one empty
    // text, which toInt turns into product 0.
    for (const QString &id : FIDS.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << id.toInt();
    return ids;
}

// ---- Filter ----------------------------------------------------------------------

Tfrmfiltercategoria::Tfrmfiltercategoria(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfiltercategoria"));
    setWindowTitle(QStringLiteral("Filtro de precios de producto"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Características")));
    root->addWidget(new QLabel(
        QStringLiteral("Si no selecciona ninguna característica, significa que desea imprimir todos los productos ")));
    auto *form = new QFormLayout;
    // Builds one line of the form. The check box and list are passed as references to the member
    // pointers, so the lambda also sets the members that filter() reads later.
    const auto pair = [&](QCheckBox *&check, QComboBox *&list, const char *caption, const char *checkName,
                          const char *listName, const char *sql) {
        check = named(new QCheckBox(QString::fromUtf8(caption)), checkName);
        list = named(new QComboBox, listName);
        // A list starts disabled to match its unticked box; from then on the toggled signal keeps
        // the two in step.
        list->setEnabled(false);
        inv::ui::fillLookup(list, QString::fromUtf8(sql));
        connect(check, &QCheckBox::toggled, list, &QWidget::setEnabled);
        form->addRow(check, list);
    };
    pair(chProv, lucbProv, "Por proveedor", "chProv", "lucbProv", "select id, name from cat_provs order by name");
    pair(chCat, lucbCat, "Por categoría", "chCat", "lucbCat", "select id, name from cat_cats order by name");
    pair(chBrand, lucbBrand, "Por marca", "chBrand", "lucbBrand", "select id, name from cat_brands order by name");
    pair(chGroup1, lucbGroup1, "Por grupo 1", "chGroup1", "lucbGroup1", "select id, name from cat_group1 order by name");
    pair(chGroup2, lucbGroup2, "Por grupo 2", "chGroup2", "lucbGroup2", "select id, name from cat_group2 order by name");
    root->addLayout(form);
    QPushButton *ok = qv::ui::okCancelRow(this, root);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// A list counts only while its box is ticked; otherwise its field is 0, whatever the list shows.
// Ticking just the category with id 4 gives {0, 4, 0, 0, 0}. The values are placed by position in
// the order of ProductFilter's fields, and since they are all int the compiler would not notice a
// swap.
inv::ProductFilter Tfrmfiltercategoria::filter() const
{
    const auto id = [](const QCheckBox *c, const QComboBox *l) { return c->isChecked() ? inv::ui::lookupId(l) : 0; };
    return {id(chProv, lucbProv), id(chCat, lucbCat), id(chBrand, lucbBrand), id(chGroup1, lucbGroup1),
            id(chGroup2, lucbGroup2)};
}

// ---- Label dates -------------------------------------------------------------------

TfrmcaducidadCodebar::TfrmcaducidadCodebar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmcaducidadCodebar"));
    setWindowTitle(QStringLiteral("Caducidad"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    chEmpaque = named(new QCheckBox(QStringLiteral("Agregar fecha de empaque")), "chEmpaque");
    dtEmpaque = named(new QDateEdit(QDate::currentDate()), "dtEmpaque");
    chFecha = named(new QCheckBox(QStringLiteral("Agregar fecha de caducidad")), "chFecha");
    dtFecha = named(new QDateEdit(QDate::currentDate()), "dtFecha");
    form->addRow(chEmpaque, dtEmpaque);
    form->addRow(chFecha, dtFecha);
    root->addLayout(form);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("Guardar"), QStringLiteral("Cancelar"));
    // Ok goes through cmdGuardarClick, not straight to accept, so that a ticked date is checked
    // first.
    connect(ok, &QPushButton::clicked, this, &TfrmcaducidadCodebar::cmdGuardarClick);
    connect(chEmpaque, &QCheckBox::toggled, dtEmpaque, &QWidget::setEnabled);
    connect(chFecha, &QCheckBox::toggled, dtFecha, &QWidget::setEnabled);
}

// The caller ticks the boxes before exec, but setting an unticked box to unticked emits no toggled
// signal. Without this step the editor of such a box would open enabled.
void TfrmcaducidadCodebar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    dtEmpaque->setEnabled(chEmpaque->isChecked());
    dtFecha->setEnabled(chFecha->isChecked());
}

// Only a ticked date has to be valid. A failed check returns without accepting, which keeps the
// dialog open with what was entered.
void TfrmcaducidadCodebar::cmdGuardarClick()
{
    if (chEmpaque->isChecked() && !dtEmpaque->date().isValid()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado la fecha de empaque."), mtCustom, mbOK);
        return;
    }
    if (chFecha->isChecked() && !dtFecha->date().isValid()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado la fecha de caducidad."), mtCustom, mbOK);
        return;
    }
    accept();
}

// ---- Template editor -----------------------------------------------------------------

TfrmEditorReportes::TfrmEditorReportes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorReportes"));
    setWindowTitle(QStringLiteral("Editor de plantillas"));
    auto *root = new QVBoxLayout(this);
    m_model = new QStandardItemModel(0, 1, this);
    tvReportes = gridView(m_model, "tvReportes", false);
    root->addWidget(tvReportes, 1);
    auto *row = new QHBoxLayout;
    edReportes = named(new QLineEdit, "edReportes");
    cxButton1 = button("cxButton1", QStringLiteral("Modificar nombre"));
    row->addWidget(edReportes, 1);
    row->addWidget(cxButton1);
    root->addLayout(row);
    auto *foot = new QHBoxLayout;
    cxButton3 = button("cxButton3", QStringLiteral("Modificar plantilla"));
    cxButton2 = button("cxButton2", QStringLiteral("Salir"));
    foot->addWidget(cxButton3);
    foot->addStretch();
    foot->addWidget(cxButton2);
    root->addLayout(foot);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmEditorReportes::cxButton1Click);
    connect(cxButton3, &QPushButton::clicked, this, &TfrmEditorReportes::cxButton3Click);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    // The connection belongs to the view's selection model, which exists only once the view has
    // its model. Giving the view another model would replace the selection model and lose this
    // link, so reload refills the same model.
    connect(tvReportes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (const int r = focused(); r >= 0)
            edReportes->setText(rows[size_t(r)].name);
    });
    resize(560, 420);
}

void TfrmEditorReportes::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reload();
}

// Fills `rows` and the visible list in the same order, since a row number in the view is used as
// an index into `rows`. Afterwards the first template is current, also after a rename.
void TfrmEditorReportes::reload()
{
    rows = inv::templatesOfTag(dmData->dbQXV2(), Tag);
    // The cast holds because the constructor creates m_model as a QStandardItemModel.
    auto *model = static_cast<QStandardItemModel *>(m_model);
    model->clear();
    // clear() removes the header along with the items, so the caption is set again each time.
    model->setHorizontalHeaderLabels({QStringLiteral("Nombre")});
    for (const inv::TemplateRow &r : rows)
        model->appendRow(new QStandardItem(r.name));
    if (!rows.empty()) {
        tvReportes->selectRow(0);
        edReportes->setText(rows.front().name);
    }
}

// Gives the index into `rows` to act on: the current row, the first one when no usable row is
// current, or -1 when there are no templates. Callers must test for a negative result before
// indexing.
int TfrmEditorReportes::focused() const
{
    const QModelIndex i = tvReportes->currentIndex();
    return i.isValid() && i.row() < int(rows.size()) ? i.row() : (rows.empty() ? -1 : 0);
}

// Renames the focused template after a confirmation. Trimming serves only the test for an empty
// name; the text is passed on as typed.
void TfrmEditorReportes::cxButton1Click()
{
    const int r = focused();
    if (r < 0)
        return;
    if (edReportes->text().trimmed().isEmpty()) {
        info(QStringLiteral("No se ha capturado una descripción para el reporte."));
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro modificar el nombre del reporte?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return;
    if (!inv::renameTemplate(*dmData, rows[size_t(r)].id, edReportes->text())) {
        // The typed name stays in the box to be corrected.
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo cambiar el nombre de la plantilla. Escriba un nombre de "
                                                  "hasta 80 caracteres e intente de nuevo."),
                                   mtError, mbOK);
        return;
    }
    reload();
}

// Opens the designer on the focused template. The designer may save several times while open, and
// each save has to find in the database what this designer last read or stored.
void TfrmEditorReportes::cxButton3Click()
{
    const int r = focused();
    if (r < 0)
        return;
    // Saved back into the row it came from, by id: two rows of one name stay apart.
    const int id = rows[size_t(r)].id;
    QvReportUi::DesignerWindow designer(this);
    // What the next save must find stored: the template opened, then the one this designer stored.
    auto asRead = std::make_shared<QByteArray>(inv::templateXml(dmData->dbQXV2(), id));
    designer.setTemplateXml(*asRead);
    designer.setImageFolder(dmData->PATH_APPLICATION);
    // The caller's data, or the labels collected so far, fill the preview.
    QvReport::PipelineSet data;
    // previewData is optional; when the caller set it, its result replaces the labels completely.
    if (previewData)
        data = previewData();
    else
        data.add(inv::labelPipeline(dmData->dbLocal()));
    designer.setPipelines(data);
    // The lambda keeps its own copies of the id and the shared pointer, so it does not depend on
    // `rows` or on the focused row while the designer is open.
    designer.setSaveFunction([id, asRead](const QByteArray &xml, QString *error) {
        return inv::storeDesignedTemplate(*dmData, id, xml, *asRead, error);
    });
    designer.exec();
}
