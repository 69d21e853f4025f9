/*
 * Modal dialogs for picking a size, printers, a quantity, unpaid lines, a lot, ingredients or
 * cancellation options. Inputs such as Tag and the ids must be set before the window is shown,
 * because showEvent uses them to load rows and hide controls. Where a choice has rules, the accept
 * handler asks qv::selection; a refusal is shown and the dialog stays open. Accepted results are
 * left in the dialog's members, or in dmDatalocal->memDetalles for unpaid lines. The helpers in
 * qv::selection::ui run a dialog and hand back its result.
 */
#include "sales/selection/frm_selection_dialogs.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace sel = qv::selection;

namespace {

using qv::selection::ui::gridView;
using qv::selection::ui::keyedOkCancelRow;

// Falls back to the first row when none is current, so accepting works without a click. An empty
// grid gives -1, which callers must test before indexing.
int focusedRow(const QTableView *view)
{
    const QModelIndex i = view->currentIndex();
    return i.isValid() ? i.row() : (view->model()->rowCount() > 0 ? 0 : -1);
}

void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }

// Grid cells hold formatted text; calculations must use the row structs, which keep the
// unformatted values.
QVariant money(Currency c) { return c.toString(2); }
QVariant right(double v, int decimals) { return QString::number(v, 'f', decimals); }
using qv::ui::RightAligned;

} // namespace

// ---- Size and colour ----------------------------------------------------

TfrmSelectTallasColores::TfrmSelectTallasColores(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectTallasColores"));
    setWindowTitle(QStringLiteral("Seleccione la talla a vender"));
    using R = sel::SizeRow;
    // The stock column shows two decimals while chooseSize works with the whole number, so a row
    // showing 2.50 yields an FQty of 2.
    m_model = new Model({{{QStringLiteral("Clave"), [](const R &r) { return QVariant(r.clave); }},
                          {QStringLiteral("Color"), [](const R &r) { return QVariant(r.color); }},
                          {QStringLiteral("Talla"), [](const R &r) { return QVariant(r.tallas); }},
                          {QStringLiteral("Precio Menudeo"), [](const R &r) { return money(r.retail); }, RightAligned},
                          {QStringLiteral("Precio Mayoreo"), [](const R &r) { return money(r.wholesale); }, RightAligned},
                          {QStringLiteral("Existencia"), [](const R &r) { return right(r.stock, 2); }, RightAligned}}},
                        this);
    auto *root = new QVBoxLayout(this);
    tvTallas = gridView(m_model, "tvTallas");
    root->addWidget(tvTallas, 1);
    auto *group = named(new QGroupBox(QStringLiteral("Precio a usar")), "rgPrecio");
    auto *g = new QHBoxLayout(group);
    rbMenudeo = named(new QRadioButton(QStringLiteral("Precio al Menudeo")), "rbMenudeo");
    rbMayoreo = named(new QRadioButton(QStringLiteral("Precio al Mayoreo")), "rbMayoreo");
    rbMenudeo->setChecked(true);
    g->addWidget(rbMenudeo);
    g->addWidget(rbMayoreo);
    root->addWidget(group);
    QPushButton *ok = qv::ui::okCancelRow(this, root);
    ok->setDefault(true); // Enter takes the highlighted size
    connect(ok, &QPushButton::clicked, this, &TfrmSelectTallasColores::cmdOkClick);
    connect(tvTallas, &QTableView::doubleClicked, this, &TfrmSelectTallasColores::cmdOkClick);
    resize(720, 420);
}

void TfrmSelectTallasColores::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs at each show, so stock and prices are read again for the product in FIDP.
    m_model->load(sel::sizeRows(dmData->dbQXV2(), FIDP));
    if (m_model->rowCount() > 0)
        tvTallas->selectRow(0);
}

void TfrmSelectTallasColores::cmdOkClick()
{
    const int row = focusedRow(tvTallas);
    if (row < 0)
        return;
    // The grid shows the model directly, without a sorting proxy, so a view row is also an index
    // into rows(). Tag 10000 skips the stock check, and FBVirtual marks the product as a service.
    const sel::SizeChoice c = sel::chooseSize(m_model->rows()[size_t(row)], rbMayoreo->isChecked(), FBVirtual, Tag == 10000);
    if (!c.refusal.isEmpty()) {
        info(c.refusal);
        return;
    }
    // Results are copied only after the rule accepts, so a refusal or a cancel leaves the earlier
    // values in place.
    FQty = c.FQty;
    FIDT = c.FIDT;
    FDesc = c.FDesc;
    Fprice = c.Fprice;
    FColor_ = c.FColor_;
    FTallas_ = c.FTallas_;
    accept();
}

// ---- Extra printers -----------------------------------------------------

Tfrmselectprinter::Tfrmselectprinter(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmselectprinter"));
    setWindowTitle(QStringLiteral("Selector de otras impresoras"));
    auto *root = new QVBoxLayout(this);
    auto *header = named(new QPushButton(QStringLiteral("Selector de otras impresoras")), "pnHeader");
    header->setFlat(true);
    // The cashier starts in the list; the heading only closes the window.
    header->setFocusPolicy(Qt::NoFocus);
    root->addWidget(header);
    lstPrinters = named(new QListWidget, "lstPrinters");
    root->addWidget(lstPrinters, 1);
    // There is no rule to ask here: accepting with nothing ticked is allowed and gives an empty
    // selection.
    keyedOkCancelRow(this, root, [this] { accept(); });
    connect(header, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 320);
}

void Tfrmselectprinter::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Showing the dialog again would otherwise list each printer twice. Earlier ticks are lost
    // with the old items.
    lstPrinters->clear();
    for (const QString &name : sel::activeOtherPrinters(dmData->dbLocal())) {
        auto *item = new QListWidgetItem(name, lstPrinters);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lstPrinters->setFocus();
}

// Both accept and reject pass through done, so this is the one place that copies the ticks.
// memPrinter is therefore filled after a cancel too, and the caller must look at the result of
// exec. Names are cut to 200 characters.
void Tfrmselectprinter::done(int r)
{
    memPrinter.clear();
    for (int i = 0; i < lstPrinters->count(); ++i)
        memPrinter.append({lstPrinters->item(i)->text().left(200), lstPrinters->item(i)->checkState() == Qt::Checked ? 1 : 0});
    QDialog::done(r);
}

// Reads memPrinter and not the list on screen, so it is meaningful only once done has run.
QStringList Tfrmselectprinter::chosen() const
{
    QStringList names;
    for (const Printer &p : memPrinter)
        if (p.use_ == 1)
            names << p.name;
    return names;
}

QTableView *qv::selection::ui::gridView(QAbstractItemModel *model, const char *name, bool severalRows)
{
    auto *view = named(new QTableView, name);
    // The view does not take ownership of the model; the dialogs here create theirs with the
    // dialog as parent, which deletes it.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(severalRows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The button and its key run the same handler. `ok` has to close the dialog itself, which lets it
// refuse and keep the window open; cancelling always rejects. The dialog is the context of the
// connections, so `ok` is not called after it is destroyed.
void qv::selection::ui::keyedOkCancelRow(QDialog *dialog, QBoxLayout *layout, const std::function<void()> &ok)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *bOk = button("cmdOk", QStringLiteral("Guardar F1"));
    auto *bCancel = button("cmdCancel", QStringLiteral("Cancelar F2"));
    row->addWidget(bOk);
    row->addWidget(bCancel);
    layout->addLayout(row);
    QObject::connect(bOk, &QPushButton::clicked, dialog, ok);
    QObject::connect(bCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F1), dialog), &QShortcut::activated, dialog, ok);
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F2), dialog), &QShortcut::activated, dialog, &QDialog::reject);
}

// On cancel `printers` keeps what the caller had. True can come with an empty list, when the user
// accepts without ticking a printer.
bool qv::selection::ui::selectPrinter(QStringList &printers)
{
    Tfrmselectprinter dlg;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    printers = dlg.chosen();
    return true;
}

// ---- Quantity -------------------------------------------------------------

TfrmQtyreturn::TfrmQtyreturn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQtyreturn"));
    setWindowTitle(QStringLiteral("Cantidad"));
    auto *root = new QVBoxLayout(this);
    lbProds = named(new QLabel, "lbProds");
    lbUnidad = named(new QLabel, "lbUnidad");
    auto *qty = named(new qv::ui::NumberSpinBox, "spnQty");
    qty->setDecimals(3);
    // Zero is inside the range so that quantityRefusal can answer it with its own message.
    qty->setRange(0, qv::quantityBounds().maximum.toDouble());
    spnQty = qty;
    chInventarios = named(new QCheckBox(QStringLiteral(" &Devolver y agregar a inventario ")), "chInventarios");
    root->addWidget(lbProds);
    auto *row = new QHBoxLayout;
    row->addWidget(spnQty, 1);
    row->addWidget(lbUnidad);
    root->addLayout(row);
    root->addWidget(chInventarios);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("&Aceptar"));
    ok->setDefault(true); // Enter accepts, as "Aceptar" does
    connect(ok, &QPushButton::clicked, this, &TfrmQtyreturn::cmdAceptarClick);
}

void TfrmQtyreturn::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // For tag 100 the option is hidden before the next step, so it is not ticked here.
    if (Tag == 100)
        chInventarios->hide();
    // Tag 10 keeps the state the caller gave the box; for other tags a box not hidden starts
    // ticked.
    if (Tag != 10 && !chInventarios->isHidden())
        chInventarios->setChecked(true);
    // This comes after the tick on purpose of order: a box the caller disabled is ticked first and
    // then hidden, so its value still reads as ticked.
    if (!chInventarios->isEnabled())
        chInventarios->hide();
    spnQty->setFocus();
    // With the whole value selected, the first key typed replaces the proposed quantity.
    spnQty->selectAll();
}

void TfrmQtyreturn::cmdAceptarClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    // Takes the text still being typed into the value, so that value() below is what the user
    // sees.
    spnQty->interpretText();
    const QString refusal = sel::quantityRefusal(Tag, spnQty->value(), FQty);
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    accept();
}

// ---- Unpaid lines -----------------------------------------------------------

TfrmSelectdetailDocs::TfrmSelectdetailDocs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectdetailDocs"));
    setWindowTitle(QStringLiteral("Lista de productos NO pagados"));
    using R = sel::UnpaidLine;
    m_model = new Model({{{QStringLiteral("Cantidad"), [](const R &r) { return right(r.qty, 3); }, RightAligned},
                          {QStringLiteral("Descripción"), [](const R &r) { return QVariant(r.desc_); }},
                          {QStringLiteral("Unitario"), [](const R &r) { return money(r.unitario); }, RightAligned},
                          {QStringLiteral("Pagados"), [](const R &r) { return right(r.qty_payment, 3); }, RightAligned},
                          {QStringLiteral("Activos"), [](const R &r) { return right(r.qty_activos, 3); }, RightAligned},
                          {QStringLiteral("Por pagar"), [](const R &r) { return right(r.qty_x_pagar, 3); }, RightAligned}}},
                        this);
    auto *root = new QVBoxLayout(this);
    auto *head = new QFormLayout;
    lbFolio = named(new QLabel, "lbFolio");
    lbFecha = named(new QLabel, "lbFecha");
    lbHora = named(new QLabel, "lbHora");
    lbCliente = named(new QLabel, "lbCliente");
    head->addRow(QStringLiteral("Folio :"), lbFolio);
    head->addRow(QStringLiteral("Fecha :"), lbFecha);
    head->addRow(QStringLiteral("Hora :"), lbHora);
    head->addRow(QStringLiteral("Cliente :"), lbCliente);
    root->addLayout(head);
    tvDetalles = gridView(m_model, "tvDetalles");
    root->addWidget(tvDetalles, 1);
    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("Total :")));
    edTotal = named(new QLineEdit, "edTotal");
    edTotal->setReadOnly(true);
    totalRow->addWidget(edTotal);
    root->addLayout(totalRow);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("Guardar"), QStringLiteral("Cancelar"));
    connect(ok, &QPushButton::clicked, this, &TfrmSelectdetailDocs::cmdGuardarClick);
    connect(tvDetalles, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { editLine(i.row()); });
    resize(760, 480);
}

void TfrmSelectdetailDocs::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The folio comes from doc_no when t_folio is 0 and from doc_noid when it is 1; other values
    // leave it blank. The left join keeps a document whose client is not found, with an empty
    // name.
    QSqlQuery q = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select case d.t_folio when 0 then d.doc_no when 1 then d.doc_noid end Folio, "
                                         "d.doc_date, d.doc_time, c.name from documents d left join cat_clients c on "
                                         "c.id = d.id_client where d.id = ?"),
                          {FID});
    if (q.next()) {
        lbFolio->setText(q.value(0).toString());
        lbFecha->setText(q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        lbHora->setText(q.value(2).toTime().toString(QStringLiteral("hh:mm:ss")));
        lbCliente->setText(q.value(3).toString());
    }
    dmDatalocal->clearmemDetalles();
    // Each show starts again from the database, so quantities chosen earlier in this dialog are
    // dropped.
    lines = sel::unpaidLines(dmData->dbQXV2(), FID);
    m_model->load(lines);
    suma_reg();
}

void TfrmSelectdetailDocs::suma_reg()
{
    edTotal->setText(sel::chosenTotal(lines).toString(2));
}

// Asks how many units of one line to pay. With 5 sold and 2 paid, the box starts at the 3 active
// units; 4 is refused as above the limit and 0 is refused as empty. A cancel leaves the line as it
// was. The result says whether the line changed.
bool TfrmSelectdetailDocs::editLine(int row)
{
    if (row < 0 || row >= int(lines.size()))
        return false;
    sel::UnpaidLine &l = lines[size_t(row)];
    TfrmQtyreturn dlg(this);
    // Tag 100 makes FQty the upper limit and hides the inventory option, which has no use for a
    // payment.
    dlg.Tag = 100;
    dlg.lbProds->setText(l.desc_);
    dlg.lbUnidad->setText(l.unidad);
    dlg.FQty = l.qty_activos;
    dlg.spnQty->setValue(l.qty_activos);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    l.qty_x_pagar = dlg.spnQty->value();
    // Loading again refreshes the "Por pagar" column before the total is recalculated from the
    // same lines.
    m_model->load(lines);
    suma_reg();
    return true;
}

void TfrmSelectdetailDocs::cmdGuardarClick()
{
    // FTotalSaldo must hold the document's balance before this runs. With a balance of 100, a
    // total of 100 passes and 100.01 is refused.
    const QString refusal = sel::unpaidRefusal(sel::chosenTotal(lines), Currency::fromDouble(FTotalSaldo));
    if (!refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtCustom, mbOK);
        return;
    }
    dmDatalocal->memDetalles.clear();
    dmDatalocal->memDetalles.setFields(sel::unpaidLineFields());
    // Lines with nothing chosen are copied as well, with qty_x_pagar 0, so whoever reads
    // memDetalles has to look at that column.
    for (const sel::UnpaidLine &l : lines)
        dmDatalocal->memDetalles.appendRow(sel::unpaidLineValues(l));
    accept();
}

// ---- Lots -------------------------------------------------------------------

Tfrmlistalotesptv::Tfrmlistalotesptv(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistalotesptv"));
    setWindowTitle(QStringLiteral("Lista de lotes"));
    using R = sel::LotRow;
    m_model = new Model({{{QStringLiteral("$ Venta"), [](const R &r) { return money(r.venta); }, RightAligned},
                          {QStringLiteral("Captura"), [](const R &r) { return QVariant(r.captura.toString(QStringLiteral("dd/MM/yyyy"))); }},
                          {QStringLiteral("Num. Lote"), [](const R &r) { return QVariant(r.noLote); }},
                          {QStringLiteral("Caducidad"), [](const R &r) { return QVariant(r.caducidad.toString(QStringLiteral("dd/MM/yyyy"))); }},
                          {QStringLiteral("Existencia"), [](const R &r) { return right(r.qty, 5); }, RightAligned},
                          {QStringLiteral("Proveedor"), [](const R &r) { return QVariant(r.proveedor); }}}},
                        this);
    auto *root = new QVBoxLayout(this);
    lbName = named(new QLabel, "lbName");
    root->addWidget(lbName);
    auto *counts = new QHBoxLayout;
    lbGeneral = named(new QLabel, "lbGeneral");
    lbEnLote = named(new QLabel, "lbEnLote");
    lbDiferencia = named(new QLabel, "lbDiferencia");
    counts->addWidget(lbGeneral);
    counts->addWidget(lbEnLote);
    counts->addWidget(lbDiferencia);
    root->addLayout(counts);
    tvLotes = gridView(m_model, "tvLotes");
    root->addWidget(tvLotes, 1);

    pnAjuste = named(new QWidget, "pnAjuste");
    auto *adj = new QHBoxLayout(pnAjuste);
    cmdAjustar = button("cmdAjustar", QStringLiteral("Ajustar lote seleccionado"));
    adj->addWidget(cmdAjustar);
    adj->addStretch();
    root->addWidget(pnAjuste);

    pnAdmin = named(new QGroupBox, "pnAdmin");
    auto *admin = new QHBoxLayout(pnAdmin);
    auto *price = named(new qv::ui::NumberSpinBox, "edPrecioVenta");
    price->setWhat(QStringLiteral("El precio"));
    edPrecioVenta = price;
    edPrecioVenta->setRange(0, 1e9);
    edPrecioVenta->setDecimals(2);
    auto *stock = named(new qv::ui::NumberSpinBox, "edExistencias");
    stock->setWhat(QStringLiteral("La existencia"));
    edExistencias = stock;
    // A spin box clamps a value to its range. Negative stock must fit, because rowFocused loads
    // the lot's quantity here and saving writes the box back. The five decimals matter for the
    // same reason, as the box also rounds.
    edExistencias->setRange(-1e9, 1e9);
    edExistencias->setDecimals(5);
    chEditar = named(new QCheckBox(QStringLiteral("Editar datos")), "chEditar");
    cmdGuardarCambios = button("cmdGuardarCambios", QStringLiteral("Guardar cambios."));
    admin->addWidget(new QLabel(QStringLiteral("Precio de venta neto")));
    admin->addWidget(edPrecioVenta);
    admin->addWidget(new QLabel(QStringLiteral("Existencias")));
    admin->addWidget(edExistencias);
    admin->addWidget(chEditar);
    admin->addWidget(cmdGuardarCambios);
    root->addWidget(pnAdmin);

    auto *row = new QHBoxLayout;
    row->addStretch();
    cmdPrint = button("cmdPrint", QStringLiteral("&Guardar"));
    auto *cancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    row->addWidget(cmdPrint);
    row->addWidget(cancel);
    root->addLayout(row);

    connect(cmdPrint, &QPushButton::clicked, this, &Tfrmlistalotesptv::cmdPrintClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // When the caller has hidden the accept button, a double click must not choose a lot either.
    connect(tvLotes, &QTableView::doubleClicked, this, [this] {
        if (!cmdPrint->isHidden())
            cmdPrintClick();
    });
    connect(cmdAjustar, &QPushButton::clicked, this, &Tfrmlistalotesptv::cmdAjustarClick);
    connect(cmdGuardarCambios, &QPushButton::clicked, this, &Tfrmlistalotesptv::cmdGuardarCambiosClick);
    connect(chEditar, &QCheckBox::toggled, this, &Tfrmlistalotesptv::enabledisable);
    resize(860, 480);
}

void Tfrmlistalotesptv::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reload();
    // The boxes start locked; ticking chEditar unlocks them through the same method.
    enabledisable(false);
}

// Reads the totals and the lots again and brings the panels and boxes in line with them. It runs
// at each show and after each change to a lot, so its steps must bear repeating.
void Tfrmlistalotesptv::reload()
{
    const sel::LotSummary s = sel::lotSummary(dmData->dbQXV2(), FIDProducto);
    FqtyP = s.FqtyP;
    FqtyL = s.FqtyL;
    FqtyD = s.FqtyD;
    lbGeneral->setText(QStringLiteral("# General ") + QString::number(FqtyP));
    lbEnLote->setText(QStringLiteral("# En lote") + QLatin1Char(' ') + QString::number(FqtyL));
    lbDiferencia->setText(QStringLiteral("# Diferencia para ajuste") + QLatin1Char(' ') + QString::number(FqtyD));
    // Replaces the vector that focused() points into, so a lot pointer obtained before this call
    // must not be used after it.
    m_rows = sel::lotRows(dmData->dbQXV2(), FIDProducto);
    m_model->load(m_rows);
    if (!m_rows.empty())
        tvLotes->selectRow(0);
    // Adjusting is offered only when the dialog is not used for choosing and the product has more
    // stock than its lots: 10 in general and 7 in lots leave 3 to assign. A difference of 0 or
    // less hides the panel.
    pnAjuste->setVisible(cmdPrint->isHidden() && FqtyD > 0);
    // The access check is made only for tag 100, since the first condition decides for the others.
    pnAdmin->setVisible(Tag == 100 && dmData->VerifyAccess(1));
    // A unique connection keeps repeated reloads from connecting rowFocused again and running it
    // several times per move.
    connect(tvLotes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfrmlistalotesptv::rowFocused,
            Qt::UniqueConnection);
    // The first row may have been selected before the connection existed, so its values are loaded
    // by hand.
    rowFocused();
}

// Null when there are no lots. The pointer goes into m_rows and lasts only until the next reload.
const sel::LotRow *Tfrmlistalotesptv::focused() const
{
    const int row = focusedRow(tvLotes);
    return row < 0 ? nullptr : &m_rows[size_t(row)];
}

// Moving to another lot replaces whatever was typed in the boxes. With no lot they keep their last
// values.
void Tfrmlistalotesptv::rowFocused()
{
    if (const sel::LotRow *lot = focused()) {
        edPrecioVenta->setValue(lot->venta.toDouble());
        edExistencias->setValue(lot->qty);
    }
}

void Tfrmlistalotesptv::enabledisable(bool on)
{
    edPrecioVenta->setEnabled(on);
    edExistencias->setEnabled(on);
    cmdGuardarCambios->setEnabled(on);
}

// Checks the lot against FQty, the quantity the sale needs, and fills the output members. The
// listed quantity may be older than the database, so the lot's stock is asked for again along with
// what the working copy already holds.
void Tfrmlistalotesptv::cmdPrintClick()
{
    const sel::LotRow *lot = focused();
    const QString refusal =
        sel::lotRefusal(lot != nullptr, lot ? lot->qty : 0, FQty, lot ? dmDatalocal->cantidad_productos(lot->id, true) : 0,
                        lot ? dmDatalocal->qty_lote(lot->id) : 0);
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    // lotRefusal refuses a missing lot, so the pointer is not null from here on.
    FIDLote = lot->id;
    FstrLote = lot->noLote;
    FDate = lot->caducidad;
    FstrDateL.clear();
    // FDate receives the date in either case; the text is filled only for a lot flagged with an
    // expiry, and is otherwise empty.
    if (lot->bCaducidad == 1)
        FstrDateL = lot->caducidad.toString(QStringLiteral("dd/MM/yyyy"));
    FVentaL = lot->venta.toDouble();
    FCostoL = lot->costo.toDouble();
    FIDProveedor = lot->idProveedor;
    accept();
}

void Tfrmlistalotesptv::cmdAjustarClick()
{
    const sel::LotRow *lot = focused();
    if (!lot || TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de ajustar el lote seleccioando?"), mtConfirmation,
                                           mbYes | mbNo) != mrYes)
        return;
    // Adds the whole difference from the last reload to this one lot. With 10 in general and 7 in
    // lots, the lot gains 3; once stored, the reload finds a difference of 0 and hides the panel.
    sel::adjustLot(*dmData, lot->id, FqtyD);
    reload();
}

void Tfrmlistalotesptv::cmdGuardarCambiosClick()
{
    const sel::LotRow *lot = focused();
    // The order matters: the numbers are checked before the question, so the user is not asked to
    // confirm values that would then be rejected.
    if (!lot || !qv::ui::numbersAccepted(this) || TSpanishDialog::MessageDlg(
                    QStringLiteral("¿Está seguro de aplicar los cambios sobre el registros seleccionado?"), mtConfirmation,
                    mbYes | mbNo) != mrYes)
        return;
    // Both boxes take in text still being typed before their values are read.
    edExistencias->interpretText();
    edPrecioVenta->interpretText();
    // The lot's id is used before reload, which replaces the row it is read from.
    sel::saveLotChanges(*dmData, lot->id, FIDProducto, edExistencias->value(), Currency::fromDouble(edPrecioVenta->value()));
    reload();
    // Unticking fires toggled, which locks the boxes and the save button again.
    chEditar->setChecked(false);
}

// ---- Ingredients ------------------------------------------------------------

Tfrmlistaingredientes::Tfrmlistaingredientes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistaingredientes"));
    setWindowTitle(QStringLiteral("Ingredientes"));
    auto *root = new QVBoxLayout(this);
    pnHeader = named(new QLabel, "pnHeader");
    root->addWidget(pnHeader);
    lstIngredientes = named(new QListWidget, "lstIngredientes");
    root->addWidget(lstIngredientes, 1);
    pnOptions = named(new QWidget, "pnOptions");
    auto *opt = new QHBoxLayout(pnOptions);
    chcombinar = named(new QCheckBox(QStringLiteral(" Combinar ingredientes")), "chcombinar");
    opt->addWidget(chcombinar);
    root->addWidget(pnOptions);
    keyedOkCancelRow(this, root, [this] { cmdGuardarClick(); });
    resize(420, 420);
}

void Tfrmlistaingredientes::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // List items are added in the order of memIng, and cmdGuardarClick relies on that to match
    // ticks by index; sorting the list would tick the wrong ingredients.
    memIng = sel::ingredientRows(dmData->dbQXV2(), Tag, FIDCategoria);
    lstIngredientes->clear();
    for (const sel::Ingredient &i : memIng) {
        auto *item = new QListWidgetItem(i.name, lstIngredientes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tfrmlistaingredientes::cmdGuardarClick()
{
    // The ticks live in the list widget until here. They are copied first because the rule counts
    // them in memIng.
    for (int i = 0; i < lstIngredientes->count() && i < int(memIng.size()); ++i)
        memIng[size_t(i)].ticked = lstIngredientes->item(i)->checkState() == Qt::Checked;
    // FIDCount is the largest number of ticks allowed. FstrCombinado receives the names joined,
    // such as "Queso + Jamón".
    const QString refusal = sel::ingredientRefusal(memIng, FIDCount, FstrCombinado);
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    accept();
}

// Runs the picker and returns the ticked rows. On accept there is at least one and at most
// `count`; on cancel neither `chosen` nor `combine` is touched. A null `combine` means the caller
// has no use for the option, so its panel is hidden.
bool qv::selection::ui::pickListRows(QWidget *parent, int tag, int category, int count, const QString &title,
                                     std::vector<sel::Ingredient> &chosen, bool *combine)
{
    Tfrmlistaingredientes dlg(parent);
    dlg.Tag = tag;
    dlg.FIDCount = count;
    dlg.FIDCategoria = category;
    dlg.pnHeader->setText(title);
    dlg.pnOptions->setVisible(combine != nullptr);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    chosen.clear();
    for (const sel::Ingredient &i : dlg.memIng)
        if (i.ticked)
            chosen.push_back(i);
    if (combine)
        *combine = dlg.chcombinar->isChecked();
    return true;
}

// Tag 0 lists the ingredient catalogue, where the category is not read, so 0 is passed for it.
// `names` is replaced only when the user accepts.
bool qv::selection::ui::pickIngredients(QWidget *parent, int count, QStringList &names, bool *combine)
{
    std::vector<sel::Ingredient> chosen;
    if (!pickListRows(parent, 0, 0, count, QStringLiteral("Lista de ingredientes"), chosen, combine))
        return false;
    names.clear();
    for (const sel::Ingredient &i : chosen)
        names << i.name;
    return true;
}

// ---- Invoice cancellation options -------------------------------------------

Tfrmdialogcancelbill::Tfrmdialogcancelbill(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmdialogcancelbill"));
    setWindowTitle(QStringLiteral("Cancelar facturas"));
    auto *root = new QVBoxLayout(this);
    auto *group = named(new QGroupBox(QStringLiteral("Seleccionar opciones")), "grpOpciones");
    auto *g = new QVBoxLayout(group);
    chnotas = named(new QCheckBox(QStringLiteral("Cancelar notas relacionadas")), "chnotas");
    chQty = named(new QCheckBox(QStringLiteral("Reintegrar inventarios")), "chQty");
    // Starts disabled because it depends on chnotas, which starts unticked.
    chQty->setEnabled(false);
    g->addWidget(chnotas);
    g->addWidget(chQty);
    root->addWidget(group);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("&Si"), QStringLiteral("&No"));
    connect(ok, &QPushButton::clicked, this, &Tfrmdialogcancelbill::cmdSiClick);
    // Returning stock goes only with cancelling the notes. Unticking chnotas also clears chQty,
    // since a disabled box would otherwise keep its tick and still read as chosen.
    connect(chnotas, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            chQty->setChecked(false);
        chQty->setEnabled(on);
    });
}

// Acceptance requires chnotas, so after it the only open question for the caller is whether chQty
// is ticked.
void Tfrmdialogcancelbill::cmdSiClick()
{
    const QString refusal = sel::cancelBillRefusal(chnotas->isChecked());
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    accept();
}
