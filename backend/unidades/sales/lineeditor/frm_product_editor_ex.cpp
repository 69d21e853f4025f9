/*
 * Edits one line of the local working copy and the parts beneath it in a two-tab dialog. The
 * caller sets Tag, FIDSeq and SetParams before exec(); showEvent then fills the controls and
 * decides what each mode shows. Part actions write to the local database straight away and call
 * refreshParts, which reloads the grid and recomputes FSumaKits; the cancel button has no undo for
 * them. save sends the typed fields and that sum through checkLineEditorSave and sets FDesc and
 * FCost only when its checks and questions are passed. editWorkingCopyLine wraps the whole round
 * for one line, from reading its row to filling the result.
 */
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "sales/seams/SalesSeams.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "sales/lineeditor/frm_Notasparteskit.h"
#include "sales/lineeditor/frm_sale_dialog.h"
#include "sales/pickers/frm_select_product_qty.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "core/db/Query.h"
#include "core/db/DbValues.h"
#include "core/session/Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QSqlQuery>
#include <cmath>

using qv::lineeditor::KitPart;
using qv::ui::button;
using qv::ui::named;

namespace {

QString money5(qv::Currency c) { return qv::lineeditor::moneyText(c, 5); }

// The entries must stay in the order of the Column enum, because showEvent hides Unitario and
// Precio by casting the enum value to a column index. Quantities are shown with five decimals, so
// 1.5 reads 1.50000.
TfrmProductEditorEx::Model::Columns partColumns()
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {{{QStringLiteral("Cantidad"), [](const KitPart &p) { return QVariant(QString::number(p.qty, 'f', 5)); },
              right},
             {QStringLiteral("Unitario"), [](const KitPart &p) { return QVariant(money5(p.unitario)); }, right},
             {QStringLiteral("Precio"), [](const KitPart &p) { return QVariant(money5(p.precio)); }, right},
             {QStringLiteral("Descripción"), [](const KitPart &p) { return QVariant(p.desc); }}}};
}

} // namespace

TfrmProductEditorEx::TfrmProductEditorEx(QWidget *parent)
    : QDialog(parent), m_model(new Model(partColumns(), this))
{
    setWindowTitle(QStringLiteral("Datos adicionales"));
    resize(760, 520);
    // The seam is looked up on every call, not copied here, so one installed after this dialog was
    // built still takes effect. With no seam the result is false, which editPart treats like a
    // cancel.
    editPartQuantity = [this](double &qty, int &fraction) {
        const auto &edit = qv::salesSeams().editKitPartQuantity;
        return edit && edit(this, qty, fraction);
    };
    pickSatKey = [this](QString &clave) {
        const auto &pick = qv::salesSeams().pickSatProductKey;
        return pick && pick(this, clave);
    };
    selectProductQty = [this](ProductChoice &choice) {
        TfrmSelectProductQty picker(this);
        if (picker.exec() != QDialog::Accepted)
            return false;
        choice = {picker.FPID, picker.FQty, picker.FDesc};
        return true;
    };
    pickIngredients = [this](QStringList &names, bool &combine) {
        int all = 0;
        try {
            all = qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select count(id) numero from cat_ingredientes"));
        } catch (const qv::DbError &) {
            // The picker then says the list is empty.
        }
        return qv::selection::ui::pickIngredients(this, all, names, &combine);
    };
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(qv::ui::heading(QStringLiteral("Datos adicionales")));

    m_tabs = named(new QTabWidget, "pcDatos");
    m_dataTab = named(new QWidget, "tabDatos");
    auto *form = new QFormLayout(m_dataTab);
    m_desc = named(new QLineEdit, "edDesc");
    m_desc->setMaxLength(1500); // a document line's description
    m_cost = named(new QLineEdit, "curCost");
    qv::ui::makeNumberBox(m_cost, qv::lineeditor::costBounds());
    chTax = named(new QCheckBox(QStringLiteral("Incluye impuestos")), "chTax");
    cbObjImp = named(new QComboBox, "cbObjImp");
    cbObjImp->addItems({QStringLiteral("01 - No objeto de impuesto"), QStringLiteral("02 - Si objeto de impuesto"),
                        QStringLiteral("03 - Sí objeto del impuesto y no obligado al desglose")});
    chClaveSat = named(new QCheckBox(QStringLiteral("Código SAT")), "chClaveSat");
    edClaveProdSAT = named(new QLineEdit, "edClaveProdSAT");
    // The key cannot be typed: it arrives from the caller or from the picker behind m_satKey. Both
    // widgets start disabled to match the unticked chClaveSat, since toggled is emitted only on a
    // change.
    edClaveProdSAT->setReadOnly(true);
    edClaveProdSAT->setEnabled(false);
    m_satKey = button("btnClaveSat", QStringLiteral("..."));
    m_satKey->setEnabled(false);
    auto *satRow = new QHBoxLayout;
    satRow->addWidget(chClaveSat);
    satRow->addWidget(edClaveProdSAT, 1);
    satRow->addWidget(m_satKey);
    edObs = named(new QLineEdit, "edObs");
    m_areaLabel = named(new QLabel(QStringLiteral("Área de entrega para el cliente")), "lbArea");
    memArea = named(new QPlainTextEdit, "memArea");
    form->addRow(QStringLiteral("Descripción"), m_desc);
    form->addRow(QStringLiteral("Precio"), m_cost);
    form->addRow(QString(), chTax);
    form->addRow(QStringLiteral("Objeto de impuesto"), cbObjImp);
    form->addRow(satRow);
    form->addRow(QStringLiteral("Notas"), edObs);
    form->addRow(m_areaLabel, memArea);
    m_tabs->addTab(m_dataTab, QStringLiteral("Datos del producto"));

    m_partsTab = named(new QWidget, "tabPartes");
    auto *partsLayout = new QVBoxLayout(m_partsTab);
    auto *tools = new QHBoxLayout;
    m_add = button("btnAgregar", QStringLiteral("Agregar"));
    auto *menu = new QMenu(m_add);
    QAction *addProductAction = menu->addAction(QStringLiteral("Agregar producto"));
    addProductAction->setObjectName(QStringLiteral("actAgregarProducto"));
    QAction *addIngredientAction = menu->addAction(QStringLiteral("Ingrediente individual"));
    addIngredientAction->setObjectName(QStringLiteral("actIngrediente"));
    m_add->setMenu(menu);
    m_delete = button("btnEliminar", QStringLiteral("Eliminar"));
    m_edit = button("btnEditar", QStringLiteral("Editar"));
    tools->addWidget(m_add);
    tools->addWidget(m_delete);
    tools->addWidget(m_edit);
    tools->addStretch();
    partsLayout->addLayout(tools);
    m_parts = qv::ui::rowGrid(m_model, "grdPartes");
    partsLayout->addWidget(m_parts, 1);
    m_sumPanel = named(new QWidget, "pnlSuma");
    auto *sumRow = new QHBoxLayout(m_sumPanel);
    sumRow->addStretch();
    sumRow->addWidget(new QLabel(QStringLiteral("Suma de partes")));
    m_sum = named(new QLineEdit, "edTotal");
    m_sum->setReadOnly(true);
    sumRow->addWidget(m_sum);
    m_apply = button("btnAplicar", QStringLiteral("Aplicar"));
    sumRow->addWidget(m_apply);
    partsLayout->addWidget(m_sumPanel);
    m_tabs->addTab(m_partsTab, QStringLiteral("Partes del producto"));
    layout->addWidget(m_tabs, 1);

    m_buttonBar = named(new QWidget, "pnlBotones");
    auto *bar = new QVBoxLayout(m_buttonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_save = qv::ui::saveCancelRow(this, bar, QStringLiteral("Cancelar F2"), "btnCancelar", [this] { save(); });
    // saveCancelRow returns only the save button, so the cancel button is found by its object
    // name. The search works because bar belongs to m_buttonBar, which makes the row's buttons its
    // children.
    m_cancel = m_buttonBar->findChild<QPushButton *>(QStringLiteral("btnCancelar"));
    layout->addWidget(m_buttonBar);

    connect(addProductAction, &QAction::triggered, this, &TfrmProductEditorEx::addProduct);
    connect(addIngredientAction, &QAction::triggered, this, &TfrmProductEditorEx::addIngredient);
    connect(m_delete, &QPushButton::clicked, this, &TfrmProductEditorEx::deletePart);
    connect(m_edit, &QPushButton::clicked, this, &TfrmProductEditorEx::editPart);
    connect(m_apply, &QPushButton::clicked, this, &TfrmProductEditorEx::applySum);
    connect(chTax, &QCheckBox::toggled, this, [this](bool on) {
        m_cost->setToolTip(on ? QStringLiteral("Precio con iva incluido") : QStringLiteral("Precio sín iva"));
    });
    connect(chClaveSat, &QCheckBox::toggled, this, [this](bool on) {
        edClaveProdSAT->setEnabled(on);
        m_satKey->setEnabled(on);
    });
    connect(m_satKey, &QPushButton::clicked, this, [this] {
        QString clave;
        if (pickSatKey && pickSatKey(clave))
            edClaveProdSAT->setText(clave.toUpper());
    });
    // pressOnKey ignores a button that is not visible, so F3 and F4 work only while the parts tab
    // is in front and showEvent has not hidden the buttons.
    qv::ui::pressOnKey(this, Qt::Key_F3, m_add);
    qv::ui::pressOnKey(this, Qt::Key_F4, m_delete);
    qv::ui::onEnter(m_cost, [this] { m_save->click(); });
    m_cost->setToolTip(QStringLiteral("Precio sín iva"));
}

// isHidden() is true only for a widget that was hidden itself, not for one whose window is closed.
// That lets editWorkingCopyLine ask after exec(), when isVisible() would be false in either case.
bool TfrmProductEditorEx::areaShown() const { return !memArea->isHidden(); }

// Stores the values without touching the controls; showEvent copies them over, so this must run
// before the dialog is shown. The two flags also go to save, where they are part of the input to
// the checks.
void TfrmProductEditorEx::SetParams(bool bUseDesc, bool bUsePrice, const QString &strCurrDesc, qv::Currency curPrice)
{
    FUseDesc = bUseDesc;
    FUsePrice = bUsePrice;
    FDesc = strCurrDesc;
    FCost = curPrice;
}

void TfrmProductEditorEx::showEvent(QShowEvent *event)
{
    m_desc->setText(FDesc);
    m_desc->setEnabled(FUseDesc);
    m_cost->setText(qv::lineeditor::costText(FCost));
    m_cost->setEnabled(FUsePrice);
    const bool lineOnly = Tag == 150;
    const bool notesOnly = Tag == 250;
    // Tags 150 and 250 both lose the sum panel and the add and delete buttons, but m_edit stays:
    // it edits the quantity under 150 and the notes under 250.
    m_sumPanel->setVisible(!lineOnly && !notesOnly);
    m_add->setVisible(!lineOnly && !notesOnly);
    m_delete->setVisible(!lineOnly && !notesOnly);
    // Has to be read before refreshParts, which passes it to the parts query.
    m_hideSupplies = dmData->ocultar_insumosKIT();
    refreshParts();
    // Relies on the row count just loaded: a line without parts gets no parts tab, except in notes
    // mode, where it is the only tab left. save later reads this visibility to tell the check
    // whether parts were on show.
    m_tabs->setTabVisible(m_tabs->indexOf(m_partsTab), notesOnly || m_model->rowCount() > 0);
    cbObjImp->setVisible(dmData->FBElectronicBills);
    const bool areas = dmData->areaentrega_conceptosactivado();
    m_areaLabel->setVisible(areas);
    memArea->setVisible(areas);
    if (areas)
        memArea->setPlainText(FArea);
    if (notesOnly) {
        m_tabs->setTabVisible(m_tabs->indexOf(m_dataTab), false);
        m_parts->setColumnHidden(int(Column::Unitario), true);
        m_parts->setColumnHidden(int(Column::Precio), true);
        // Hiding the bar also silences F1 and F2, as their shortcuts check that the button is
        // visible. Notes are stored one part at a time by editPart, so this mode has nothing left
        // to save.
        m_buttonBar->setVisible(false);
        m_parts->verticalHeader()->setDefaultSectionSize(45);
        m_parts->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        m_tabs->setCurrentWidget(m_partsTab);
    }
    QDialog::showEvent(event);
    if (FUseDesc && !notesOnly)
        m_desc->setFocus();
    else if (FUsePrice && !notesOnly)
        m_cost->setFocus();
}

// Reloads the parts of FIDSeq and takes FSumaKits from the rows just loaded, so grid and sum
// agree. Loading replaces the model's rows, so a pointer from focusedPart must not be used
// afterwards; pass the part's id as keepId to have its row selected again.
void TfrmProductEditorEx::refreshParts(int keepId)
{
    m_model->load(qv::lineeditor::kitPartsOfLine(dmData->dbLocal(), FIDSeq, m_hideSupplies));
    FSumaKits = qv::lineeditor::kitPartsSum(m_model->rows());
    m_sum->setText(qv::lineeditor::costText(FSumaKits));
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->row(r).id == keepId)
            m_parts->selectRow(r);
}

// Points into the model's own rows, so it lasts only until the next load. It is null when no cell
// is current, and the callers then do nothing.
const KitPart *TfrmProductEditorEx::focusedPart() const
{
    const QModelIndex at = m_parts->currentIndex();
    return at.isValid() && at.row() < m_model->rowCount() ? &m_model->row(at.row()) : nullptr;
}

void TfrmProductEditorEx::addProduct()
{
    ProductChoice choice;
    if (!selectProductQty || !selectProductQty(choice))
        return;
    QSqlDatabase local = dmData->dbLocal();
    switch (qv::lineeditor::addProductPart(local, dmData->dbQXV2(), FIDSeq, choice.id, choice.qty, choice.desc)) {
    case qv::lineeditor::AddPartResult::RefusedKit:
        TSpanishDialog::MessageDlg(QStringLiteral("No se puede incluir un kit dentro de un kit."), mtWarning, mbOK);
        return;
    case qv::lineeditor::AddPartResult::AlreadyListed:
        TSpanishDialog::MessageDlg(QStringLiteral("El producto ya se encuentra en la lista."), mtError, mbOK);
        return;
    case qv::lineeditor::AddPartResult::Added:
        refreshParts();
    }
}

void TfrmProductEditorEx::addIngredient()
{
    QStringList names;
    bool combine = false;
    if (!pickIngredients || !pickIngredients(names, combine))
        return;
    QSqlDatabase local = dmData->dbLocal();
    qv::lineeditor::addIngredientParts(local, FIDSeq, names, combine);
    refreshParts();
}

void TfrmProductEditorEx::deletePart()
{
    const KitPart *part = focusedPart();
    if (!part)
        return;
    QSqlDatabase local = dmData->dbLocal();
    qv::lineeditor::deletePart(local, part->id);
    refreshParts();
}

void TfrmProductEditorEx::editPart()
{
    const KitPart *part = focusedPart();
    if (!part)
        return;
    // A copy, because row is needed after the modal editor and through the reload, when part may
    // no longer point to a live entry.
    const KitPart row = *part;
    QSqlDatabase local = dmData->dbLocal();
    if (Tag == 250) {
        TfrmNotasparteskit notes(this);
        notes.edComentario->setPlainText(row.notas);
        if (notes.exec() != QDialog::Accepted)
            return;
        qv::lineeditor::setPartNotes(local, row.id, notes.edComentario->toPlainText());
    } else {
        double qty = row.qty;
        int fraction = row.noFracUnidad;
        if (!editPartQuantity || !editPartQuantity(qty, fraction))
            return;
        qv::lineeditor::setPartQuantity(local, row.id, qty, fraction);
    }
    refreshParts(row.id);
}

void TfrmProductEditorEx::applySum()
{
    // Only the text box changes here; FCost keeps its old value until save accepts the price.
    m_cost->setText(qv::lineeditor::costText(FSumaKits));
    TSpanishDialog::MessageDlg(QStringLiteral("El monto se aplicó como el precio del kit."), mtInformation, mbOK);
    m_tabs->setCurrentWidget(m_dataTab);
    m_cost->setFocus();
}

void TfrmProductEditorEx::save()
{
    using qv::lineeditor::LineEditorCheck;
    qv::lineeditor::LineEditorInput in;
    in.useDesc = FUseDesc;
    in.usePrice = FUsePrice;
    in.desc = m_desc->text();
    in.priceText = m_cost->text();
    in.partsShown = m_tabs->isTabVisible(m_tabs->indexOf(m_partsTab));
    in.partsSum = FSumaKits;
    in.pricesAtZeroAllowed = FUsePrice && dmData->b_productos_en0();
    // One verdict carries both the mismatch flag and the outcome of the other checks. The mismatch
    // question comes first, so a user can answer yes to it and still be stopped by the switch
    // below.
    const qv::lineeditor::LineEditorVerdict v = qv::lineeditor::checkLineEditorSave(in);
    if (v.partsMismatch
        && TSpanishDialog::MessageDlg(QStringLiteral("El precio de venta y la suma de partes no son iguales. ¿Está "
                                                     "seguro de guardar la información?"),
                                      mtConfirmation, mbYes | mbNo)
               != mrYes)
        return;
    switch (v.check) {
    case LineEditorCheck::DescriptionRequired:
        TSpanishDialog::MessageDlg(QStringLiteral("Es obligatorio introducir una descripción."), mtError, mbOK);
        m_tabs->setCurrentWidget(m_dataTab);
        m_desc->setFocus();
        return;
    case LineEditorCheck::PriceRefused:
        TSpanishDialog::MessageDlg(v.refusal, mtError, mbOK);
        m_tabs->setCurrentWidget(m_dataTab);
        m_cost->setFocus();
        return;
    case LineEditorCheck::NegativePrice:
        TSpanishDialog::MessageDlg(QStringLiteral("El precio de venta no puede ser negativo. "), mtError, mbOK);
        m_cost->setFocus();
        return;
    case LineEditorCheck::ZeroPriceRefused:
        TSpanishDialog::MessageDlg(QStringLiteral("El precio de venta no puede ser CERO. "), mtError, mbOK);
        m_cost->setFocus();
        return;
    case LineEditorCheck::ConfirmZeroPrice:
        if (TSpanishDialog::MessageDlg(QStringLiteral("El precio de venta es igual a cero ¿Está seguro de continuar?"),
                                       mtConfirmation, mbYes | mbNo)
            != mrYes) {
            TSpanishDialog::MessageDlg(QStringLiteral("Operación cancelada."), mtInformation, mbOK);
            m_tabs->setCurrentWidget(m_dataTab);
            m_cost->setFocus();
            return;
        }
        break;
    case LineEditorCheck::Ok:
        break;
    }
    FDesc = m_desc->text();
    // The stored price is the one the check returned, so the amount that was checked and the
    // amount handed back cannot differ.
    FCost = v.price;
    accept();
}

namespace qv::lineeditor {

// Reads the line, runs the dialog on it and packs the answers into out. out.product is set before
// the dialog opens, so after a false result out may be partly filled; use it only when the
// function returns true.
bool editWorkingCopyLine(QWidget *parent, int seq, LineEditChoice &out)
{
    QSqlQuery q = qv::run(dmData->dbLocal(),
                          QStringLiteral("select cDescIndividual, perc_desc, AREA_ENTREGA, clv_producto, price, tax, obs_, "
                                         "desc_short, B_OBJIMP_, id_prod from parts where seq = ?"),
                          {seq});
    if (!q.next())
        return false;
    // A discount amount above zero has to be confirmed before the dialog opens. The percentage is
    // rounded to a whole number for the message only, so 12.4 is shown as 12.
    if (Currency::fromVariant(q.value(0)) > Currency()
        && TSpanishDialog::MessageDlg(
               QStringLiteral("El registro tiene aplicado un descuento del : \n\r")
                   + QString::number(std::nearbyint(q.value(1).toDouble())) + QStringLiteral("\n\r")
                   + QStringLiteral("si desea modificar en el campo de precio capture el nuevo precio sin descuento"),
               mtConfirmation, mbYes | mbNo)
               != mrYes)
        return false;
    TfrmProductEditorEx dlg(parent);
    dlg.Tag = 150;
    dlg.FIDSeq = seq;
    dlg.FArea = qv::dbText(q.value(2));
    dlg.edClaveProdSAT->setText(qv::dbText(q.value(3)));
    const bool included = Config::TaxIncluded();
    dlg.chTax->setChecked(included);
    // With taxes included the box shows price plus tax: 100.00 and 16.00 appear as 116.00, and
    // otherwise as 100.00. Ticking or unticking chTax does not recalculate the amount, so e.price
    // has to be read together with e.taxIncluded to know what it contains.
    const Currency shown = included ? Currency::fromVariant(q.value(4)) + Currency::fromVariant(q.value(5))
                                    : Currency::fromVariant(q.value(4));
    dlg.edObs->setText(qv::dbText(q.value(6)));
    dlg.SetParams(true, true, qv::dbText(q.value(7)), shown);
    const QString obj = qv::dbText(q.value(8));
    // Only these three codes move the combo: "03" ends in 3 and selects index 2. After OK the
    // reverse step turns index 2 back into "03".
    if (obj == QLatin1String("01") || obj == QLatin1String("02") || obj == QLatin1String("03"))
        dlg.cbObjImp->setCurrentIndex(obj.right(1).toInt() - 1);
    out.product = q.value(9).toInt();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    qv::editor::ConceptEdit &e = out.edit;
    e.price = dlg.FCost;
    e.taxIncluded = dlg.chTax->isChecked();
    e.desc = dlg.FDesc;
    e.notes = dlg.edObs->text();
    out.objIndex = dlg.cbObjImp->currentIndex();
    e.objImp = out.objIndex >= 0 && out.objIndex <= 2 ? QStringLiteral("0%1").arg(out.objIndex + 1) : QString();
    // claveSat is filled whether or not the box is ticked, so changeClaveSat is what tells the
    // caller that a new key was asked for.
    e.changeClaveSat = dlg.chClaveSat->isChecked();
    e.claveSat = dlg.edClaveProdSAT->text();
    // When delivery areas are off showEvent does not fill the box, so its text says nothing about
    // the stored area; areaShown tells the two cases apart.
    e.areaShown = dlg.areaShown();
    e.area = dlg.memArea->toPlainText();
    return true;
}

} // namespace qv::lineeditor
