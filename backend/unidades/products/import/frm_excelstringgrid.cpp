/*
 * Builds the import dialog and moves its data between the table and the import functions. Pasted
 * columns, catalogue rows and hand edits all end up in tvProd; rows() copies the table out as
 * texts, a function changes or saves the copy, and setRows() writes a changed copy back. Tag
 * selects the mode and must be set before the dialog is shown, because showEvent arranges panels,
 * buttons and columns from it. settings() takes several flags from the visibility of buttons and
 * check boxes, so changing what is shown also changes how rows are checked and saved. Saving
 * checks the grid, asks for confirmation and then writes, except with Tag 2, which adjusts stock
 * at once.
 */
#include "products/import/frm_excelstringgrid.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "products/editor/frm_product_dialogs.h"
#include "products/import/frm_import_dialogs.h"
#include "products/ui/ProductWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace qv::products;
using qv::ui::named;

namespace {

struct ColumnSpec {
    const char *caption;
    const char *button;
};
// Indexed by the Gc column constants: entry c gives the header of column c and the caption and
// object name of its paste button, so the order here must follow those constants.
const ColumnSpec Columns[GcCount] = {
    {"Código", "cmdCode"},           {"Código de barras", "cmdCodebar"}, {"Código proveedor", "cmdCodeProv"},
    {"Descripción", "cmdDesc"},      {"Costo", "cmdCosto"},              {"Precio público", "cmdPreciop"},
    {"Precio mayorista", "cmdPrecioMay"}, {"Existencia", "cmdQty"},      {"Categoría", "cmdCate"},
    {"Marca", "cmdMarca"},           {"Proveedor", "cmdProveedor"},      {"Notas", "cmdNotas"},
    {"Talla", "cmdTallas"},          {"Color", "cmdColor"},              {"Cód. SAT Producto", "cmdCodeSATP"},
    {"Mínimo", "cmMinimo"},          {"Maximo", "cmdMaximo"},            {"Clave Unidad de medida", "cmdUnidad"},
    {"% de IVA", "cmdIva"},          {"% de IEPS", "cmdIeps"},           {"Presentacion (Kg,Lt,Mt,Pz)", "cmdPresentacion"}};

// Cells of the picked columns carry an ellipsis that opens their picker.
class PickerDelegate : public QStyledItemDelegate {
public:
    PickerDelegate(TfrmExcelStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        const int column = index.column();
        // Only these four columns have a picker in pickCell; the others get the plain editor.
        if (line && (column == GcCodeSat || column == GcUnidad || column == GcIva || column == GcIeps)) {
            QAction *pick = line->addAction(line->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                            QLineEdit::TrailingPosition);
            pick->setObjectName(QStringLiteral("pick"));
            pick->setText(QStringLiteral("..."));
            TfrmExcelStringGrid *grid = m_grid;
            // The picker runs its own event loop, during which rows may move and the editor may be
            // destroyed. The persistent index follows the cell and turns invalid if its row goes;
            // the QPointer turns null with the editor.
            const QPersistentModelIndex at(index);
            QPointer<QLineEdit> box(line);
            QObject::connect(pick, &QAction::triggered, grid, [grid, box, at, column] {
                QString value;
                if (!grid->pickCell(column, value) || !at.isValid())
                    return;
                // The picker's window may have closed the cell's editor: the cell takes the value itself.
                if (box)
                    box->setText(value);
                // Written through the model, so the value is kept whether or not the editor is
                // still there to commit it.
                grid->tvProd->model()->setData(at, value);
            });
        }
        return editor;
    }

private:
    TfrmExcelStringGrid *m_grid;
};

} // namespace

TfrmExcelStringGrid::TfrmExcelStringGrid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExcelStringGrid"));
    setWindowTitle(QStringLiteral("Importación"));
    auto *layout = new QHBoxLayout(this);
    pnPaste = named(new QWidget(this), "pnPaste");
    auto *pl = new QGridLayout(pnPaste);
    pl->addWidget(new QLabel(QStringLiteral("Selecione donde  pegará los datos."), pnPaste), 0, 0, 1, 2);
    for (int c = 0; c < GcCount; ++c) {
        m_paste[c] = qv::ui::button(Columns[c].button, QString::fromUtf8(Columns[c].caption));
        // Two buttons to a line under the label in row 0: column 5 goes to row 1 + 5/2 = 3, on the
        // right side.
        pl->addWidget(m_paste[c], 1 + c / 2, c % 2);
        connect(m_paste[c], &QPushButton::clicked, this, [this, c] { paste_data(c); });
    }
    // This row lies below the last buttons and takes the spare height, which keeps them together
    // at the top.
    pl->setRowStretch(GcCount, 1);
    layout->addWidget(pnPaste);
    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    chCodebar = named(new QCheckBox(QStringLiteral("Código de barras  "), this), "chCodebar");
    chCodebar->setChecked(true);
    chcode = named(new QCheckBox(QStringLiteral("Código  "), this), "chcode");
    chTalla = named(new QCheckBox(QStringLiteral("Talla y colores"), this), "chTalla");
    chIeps = named(new QCheckBox(QStringLiteral("Habilitar IEPS  "), this), "chIeps");
    pnValidate = named(new QWidget(this), "pnValidate");
    auto *vl = new QHBoxLayout(pnValidate);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->addWidget(new QLabel(QStringLiteral("Seleccione el campo para validar existencias. "), pnValidate));
    vl->addWidget(chCodebar);
    vl->addWidget(chcode);
    bar->addWidget(pnValidate);
    bar->addStretch();
    right->addLayout(bar);
    bar = new QHBoxLayout;
    pnOptions = named(new QWidget(this), "pnOptions");
    auto *ol = new QHBoxLayout(pnOptions);
    ol->setContentsMargins(0, 0, 0, 0);
    auto *configure = qv::ui::button("cxButton1", QStringLiteral("Configurar"));
    ol->addWidget(configure);
    ol->addWidget(chIeps);
    ol->addWidget(chTalla);
    bar->addWidget(pnOptions);
    bar->addStretch();
    right->addLayout(bar);
    // The columns are applied again however the dialog was closed, since its result is not looked
    // at.
    connect(configure, &QPushButton::clicked, this, [this] {
        TfrmconfigColImp dlg(this);
        dlg.exec();
        configColumnas();
    });
    pnSearch = named(new QWidget(this), "pnSearch");
    auto *sl = new QHBoxLayout(pnSearch);
    auto *searchLabel = new QLabel(QStringLiteral("Escanear código de barras"), pnSearch);
    edcodebar = named(new QLineEdit(pnSearch), "edcodebar");
    chFsearch = named(new QCheckBox(QStringLiteral("Buscar por descripción "), pnSearch), "chFsearch");
    sl->addWidget(searchLabel);
    sl->addWidget(edcodebar, 1);
    sl->addWidget(chFsearch);
    right->addWidget(pnSearch);
    tvProd = named(new QTableWidget(0, GcCount, this), "tvProd");
    QStringList captions;
    for (const ColumnSpec &c : Columns)
        captions << QString::fromUtf8(c.caption);
    tvProd->setHorizontalHeaderLabels(captions);
    // The view does not own its delegate; the dialog does, as its parent.
    tvProd->setItemDelegate(new PickerDelegate(this));
    right->addWidget(tvProd, 1);
    lbCount = named(new QLabel(this), "lbCount");
    right->addWidget(lbCount);
    // The label follows the model's signals, so code that adds or removes rows need not update it.
    // The direct call further down sets the text for the empty table.
    const auto count = [this] { lbCount->setText(QStringLiteral("Registros: %1").arg(tvProd->rowCount())); };
    connect(tvProd->model(), &QAbstractItemModel::rowsInserted, this, count);
    connect(tvProd->model(), &QAbstractItemModel::rowsRemoved, this, count);
    connect(tvProd->model(), &QAbstractItemModel::modelReset, this, count);
    count();
    auto *buttons = new QHBoxLayout;
    auto *add = qv::ui::button("cmdAgregar", QStringLiteral("Agregar"));
    auto *del = qv::ui::button("cmdDelete", QStringLiteral("Eliminar"));
    auto *clear = qv::ui::button("Button4", QStringLiteral("Limpiar"));
    auto *save = qv::ui::button("cmdGuardar", QStringLiteral("Guardar"));
    cmdEstatus = qv::ui::button("cmdEstatus", QString());
    for (QPushButton *b : {add, del, clear, cmdEstatus})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(save);
    right->addLayout(buttons);
    layout->addLayout(right, 1);
    connect(add, &QPushButton::clicked, this, [this] { tvProd->insertRow(tvProd->rowCount()); });
    // currentRow() is -1 when no cell is current, and then nothing is removed.
    connect(del, &QPushButton::clicked, this, [this] {
        if (tvProd->currentRow() >= 0)
            tvProd->removeRow(tvProd->currentRow());
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        tvProd->setRowCount(0);
        // With the search box in use, the focus returns to it so that the next barcode can be
        // scanned straight away.
        if (pnSearch->isVisible())
            edcodebar->setFocus();
    });
    connect(save, &QPushButton::clicked, this, &TfrmExcelStringGrid::cmdGuardarClick);
    connect(edcodebar, &QLineEdit::returnPressed, this, &TfrmExcelStringGrid::searchEntered);
    connect(cmdEstatus, &QPushButton::clicked, this, [this] { setEditable(!m_editable); });
    // A double click switches the mode instead of opening an editor, which is why setEditable
    // leaves DoubleClicked out of the edit triggers.
    connect(tvProd, &QTableWidget::doubleClicked, this, [this] { setEditable(!m_editable); });
    // Needs tvProd and cmdEstatus to exist already; it also gives the button its first caption.
    setEditable(true);
    connect(chFsearch, &QCheckBox::toggled, this, [this, searchLabel](bool on) {
        searchLabel->setText(on ? QStringLiteral("Capture una parte del nombre") : QStringLiteral("Escanear código de barras"));
        edcodebar->setFocus();
    });
    // The column and its paste button are switched together, so nothing can be pasted by button
    // into a hidden size or colour column.
    const auto sizes = [this](bool on) {
        for (int c : {GcTalla, GcColor}) {
            tvProd->setColumnHidden(c, !on);
            m_paste[c]->setVisible(on);
        }
    };
    connect(chTalla, &QCheckBox::toggled, this, sizes);
    connect(chIeps, &QCheckBox::toggled, this, [this](bool on) {
        tvProd->setColumnHidden(GcIeps, !on);
        m_paste[GcIeps]->setVisible(on);
    });
    resize(1010, 680);
}

// The order matters: the general settings come first, then the column configuration, then the
// limits of the mode, and the table columns are set last from the buttons. The global dmData must
// exist by now.
void TfrmExcelStringGrid::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TdmData &dm = *dmData;
    chTalla->setVisible(dm.FBoutique);
    for (int c : {GcTalla, GcColor, GcIeps, GcPresentacion})
        m_paste[c]->hide();
    m_paste[GcCodeSat]->setVisible(dm.FBElectronicBills);
    chIeps->setVisible(dm.multi_impuesto_activado());
    m_paste[GcPresentacion]->setVisible(dm.activar_presentacionProducto());
    m_paste[GcCodigo]->setVisible(!dm.not_use_code());
    m_paste[GcCodeEx]->setVisible(!dm.not_use_codeprov());
    m_paste[GcCategoria]->setVisible(Config::UseCat_Categoria());
    m_paste[GcMarca]->setVisible(Config::UseCat_Marcas());
    // isVisibleTo(this) tells whether the button would show along with the dialog, so the answer
    // does not depend on the dialog being on screen already. Validating by code is offered only
    // when that button is.
    chcode->setVisible(m_paste[GcCodigo]->isVisibleTo(this));
    configColumnas();
    pnPaste->setVisible(Tag != 1);
    pnValidate->setVisible(Tag == 0);
    pnSearch->setVisible(Tag == 1);
    pnOptions->setVisible(Tag != 2);
    findChild<QPushButton *>(QStringLiteral("cmdAgregar"))->setVisible(Tag != 1);
    // Stock adjustment uses just barcode and quantity. It comes after configColumnas so that the
    // quantity shows here even when the configuration hides it.
    if (Tag == 2)
        for (int c = 0; c < GcCount; ++c)
            m_paste[c]->setVisible(c == GcCodebar || c == GcCantidad);
    for (int c = 0; c < GcCount; ++c)
        tvProd->setColumnHidden(c, !m_paste[c]->isVisibleTo(this));
    if (Tag == 1)
        edcodebar->setFocus();
}

void TfrmExcelStringGrid::configColumnas()
{
    GridSettings config;
    qv::products::ui::guarded([&] { readColumnConfig(*dmData, config); });
    for (int c : {GcCosto, GcPrecioMayorista, GcCantidad, GcProv, GcNotas, GcCodeSat, GcMin, GcMax}) {
        // With Tag 2 the configuration can show none of these columns but the quantity.
        m_paste[c]->setVisible(!config.hiddenDefaults.contains(c) && (Tag != 2 || c == GcCantidad));
        tvProd->setColumnHidden(c, !m_paste[c]->isVisibleTo(this));
    }
}

// Read-only mode stops typing in cells and the pickers; the paste, add, delete and clear buttons
// go on changing the table. The caption names the mode that the next click switches to.
void TfrmExcelStringGrid::setEditable(bool on)
{
    m_editable = on;
    tvProd->setEditTriggers(on ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    cmdEstatus->setText(on ? QStringLiteral("Cambiar a modo solo lectura.") : QStringLiteral("Cambiar a modo edición."));
}

// `value` is written only when true is returned, so a cancelled picker leaves the caller's text
// alone.
bool TfrmExcelStringGrid::pickCell(int column, QString &value)
{
    if (!m_editable)
        return false;
    if (column == GcCodeSat) {
        TfrmSelectclvProd dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        value = dlg.FstrClave;
        return true;
    }
    if (column == GcUnidad) {
        TfrmcatUnidades dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        value = dlg.FstrClave;
        return true;
    }
    // Reached by any column other than the SAT key and the unit; the delegate sends only IVA and
    // IEPS here. The list's Tag is 1 for IVA and 2 otherwise.
    TfrmListTax dlg(this);
    dlg.Tag = column == GcIva ? 1 : 2;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Up to 15 significant digits without padding zeros: 16.0 becomes "16".
    value = QString::number(dlg.FPercent, 'g', 15);
    return true;
}

// Built afresh on each call, so a change in the column configuration or a check box counts from
// the next check or save.
GridSettings TfrmExcelStringGrid::settings() const
{
    GridSettings s;
    readColumnConfig(*dmData, s);
    s.codeShown = m_paste[GcCodigo]->isVisibleTo(this);
    s.codeExShown = m_paste[GcCodeEx]->isVisibleTo(this);
    s.categoryShown = m_paste[GcCategoria]->isVisibleTo(this);
    s.brandShown = m_paste[GcMarca]->isVisibleTo(this);
    // The box counts only while it is shown, so a tick left on a hidden one does not turn sizes
    // on.
    s.sizesOn = chTalla->isVisibleTo(this) && chTalla->isChecked();
    s.multiTax = chIeps->isVisibleTo(this);
    s.iepsOn = chIeps->isChecked();
    s.presentationShown = m_paste[GcPresentacion]->isVisibleTo(this);
    s.byBarcode = chCodebar->isChecked();
    s.byCode = chcode->isChecked();
    return s;
}

// Each row comes out GcCount texts wide. A row added with the Agregar button has no items until
// its cells are filled, and those cells give empty texts.
GridRows TfrmExcelStringGrid::rows() const
{
    GridRows out;
    for (int r = 0; r < tvProd->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < GcCount; ++c)
            row << (tvProd->item(r, c) ? tvProd->item(r, c)->text() : QString());
        out.push_back(row);
    }
    return out;
}

// Replaces the whole table: the row count follows `rows`, and a row shorter than GcCount is filled
// up with empty cells.
void TfrmExcelStringGrid::setRows(const GridRows &rows)
{
    tvProd->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < GcCount; ++c)
            tvProd->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].value(c)));
}

// Works on a copy of the grid and writes it back whole, so the table takes on however many rows
// the copy ends up with. An empty clipboard changes nothing.
void TfrmExcelStringGrid::paste_data(int column)
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    GridRows grid = rows();
    pasteColumn(grid, column, text);
    setRows(grid);
}

void TfrmExcelStringGrid::searchEntered()
{
    const QString text = edcodebar->text();
    // Cleared before the lookup, so the box is ready for the next entry whether or not this one is
    // found.
    edcodebar->clear();
    if (!chFsearch->isChecked()) {
        addPreloaded(text);
        return;
    }
    TfrmDataprecargado dlg(this);
    dlg.FSearch = text;
    // Barcodes chosen in that window take the same path as scanned ones, refusals included, and
    // reach the table while the window is still open.
    dlg.addBarcode = [this](const QString &barcode) { addPreloaded(barcode); };
    dlg.exec();
}

void TfrmExcelStringGrid::addPreloaded(const QString &barcode)
{
    PreloadedRow r;
    // settings() is called inside the guard because it reads the column configuration through
    // dmData too. On failure the table stays as it was.
    if (!qv::products::ui::guarded([&] { r = catalogueRow(*dmData, barcode, settings()); }))
        return;
    if (!r.refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(r.refusal, mtInformation, mbOK);
        return;
    }
    GridRows grid = rows();
    grid.push_back(r.cells);
    setRows(grid);
}

void TfrmExcelStringGrid::cmdGuardarClick()
{
    const GridRows grid = rows();
    if (grid.empty())
        return;
    // The stock mode writes without a question and without checkGrid. The table is emptied after
    // the report even if some rows were refused, so the message is where the user learns which
    // ones.
    if (Tag == 2) {
        const Adjustment a = adjustInventory(*dmData, grid);
        QString text = QStringLiteral("Operación finalizada\nProductos ajustados: %1").arg(a.adjusted);
        if (!a.refused.empty())
            text += QStringLiteral("\nNo se ajustaron:\n") + gridRefusalText(a.refused);
        if (!a.unknown.isEmpty())
            text += QStringLiteral("\nCódigos de barras sin producto: ") + a.unknown.join(QStringLiteral(", "));
        TSpanishDialog::MessageDlg(text, mtInformation, mbOK);
        tvProd->setRowCount(0);
        return;
    }
    // The same settings serve the check and the save, so both judge the rows by the same rules.
    const GridSettings s = settings();
    const auto refusals = checkGrid(grid, s);
    QList<int> skip;
    QString question = QStringLiteral("¿Desea guardar los %1 productos?").arg(grid.size());
    if (!refusals.empty()) {
        // Refused rows are handed to saveGrid to be left out; they do not stop the others if the
        // user agrees.
        for (const GridRefusal &r : refusals)
            skip << r.row;
        question = QStringLiteral("Las siguientes filas no pueden guardarse:\n") + gridRefusalText(refusals)
            + QStringLiteral("\n\n¿Desea guardar las demás filas?");
    }
    // Any answer but yes leaves the table untouched, so the rows can be corrected and saved again.
    if (TSpanishDialog::MessageDlg(question, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    const GridResult r = saveGrid(*dmData, grid, s, skip);
    // A failedRow of 0 means the failure belongs to no particular row, and the message then names
    // none. The table keeps its rows here; it is emptied only after a successful save.
    if (!r.ok) {
        TSpanishDialog::MessageDlg((r.failedRow > 0 ? QStringLiteral("La fila %1 no se pudo guardar: ").arg(r.failedRow)
                                                    : QStringLiteral("No se pudo guardar: "))
                                       + r.error + QStringLiteral("\nNo se guardó ninguna fila."),
                                   mtError, mbOK);
        return;
    }
    TSpanishDialog::MessageDlg(QStringLiteral("Operación finalizada\nProductos nuevos: %1\nProductos actualizados: %2")
                                   .arg(r.created)
                                   .arg(r.updated),
                               mtInformation, mbOK);
    tvProd->setRowCount(0);
}
