/*
 * Runs the dialog in which a credit note is put together, previewed and stamped. On first show it
 * reads the source document, fills the look-up boxes and empties the terminal's cart; after that
 * the concepts live in that cart, not in the dialog. Each edit handler passes its change to the
 * qv::acct functions and then calls reloadConcepts, which reads rows and totals back. Preview and
 * Ok both gather the screen into a CreditNoteRequest through request. The result of stamping stays
 * in m_stamped, so a note that was stamped but not stored can be stored by a later Ok.
 */
#include "accounts/creditnote/frm_editorNotecredito.h"
#include "core/ui/frm_splash.h"

#include "accounts/ui/AccountWidgets.h"
#include "accounts/ui/AccountsWindows.h"
#include "accounts/uuid/frm_Adduuid.h"
#include "accounts/uuid/frm_EditorItemsBills.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "records/ElectronicRecords.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/quantity/frm_Qty.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::acct;
using qv::Currency;
using qv::ui::button;
using qv::ui::named;

namespace {

// The row id sits in Qt::UserRole, where addItem puts it and currentData() reads it by default;
// the key needs a role of its own so as not to overwrite it.
constexpr int KeyRole = Qt::UserRole + 1;

void info(const QString &text, TMsgDlgType type = mtInformation)
{
    TSpanishDialog::MessageDlg(text, type, mbOK);
}

// A look-up box: "key - description" shown, the row id as data and the key apart.
void fill(QComboBox *box, const QString &sql, const QVariantList &values = {})
{
    // Each query passed in must select id, name and key in that order. The first row added to the
    // emptied box becomes current and emits currentIndexChanged before its key is set, so a slot
    // connected to the box may rely on idOf at that moment but not on keyOf.
    box->clear();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), sql, values);
        while (q.next()) {
            const QString key = qv::dbText(q.value(2)).trimmed();
            box->addItem(key + QStringLiteral(" - ") + qv::dbText(q.value(1)).trimmed(), q.value(0).toInt());
            box->setItemData(box->count() - 1, key, KeyRole);
        }
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    // With no rows the box is left without a selection, which idOf reports as 0 and keyOf as an
    // empty string.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

// 0 stands for "nothing selected", so callers need no separate check for an empty box.
int idOf(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

// The key as text keeps its leading zeros: in lucbRelacion the id is 1 while the key is "01". The
// request carries ids and keys separately for that reason.
QString keyOf(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData(KeyRole).toString();
}


} // namespace

TfrmeditorNotecredito::TfrmeditorNotecredito(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmeditorNotecredito"));
    setWindowTitle(QStringLiteral("Generar nota de crédito"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_uuids = new UuidModel({{{QStringLiteral("Uuid"), [](const RelatedUuid &u) { return QVariant(u.uuid); }},
                              {QStringLiteral("Tipo de documento"),
                               [](const RelatedUuid &u) { return QVariant(tipoDocText(u.tipoDoc)); }}}},
                            this);
    using C = ConceptRow;
    // The grid shows rows that reloadConcepts loads from the cart. Changing the model alone would
    // change nothing in the note, so edits go to the cart first.
    m_concepts = new ConceptModel(
        {{{QStringLiteral("Cantidad"), [](const C &c) { return QVariant(QString::number(c.qty, 'f', 3)); }, right},
          {QStringLiteral("Código"), [](const C &c) { return QVariant(c.code); }},
          {QStringLiteral("Unidad"), [](const C &c) { return QVariant(c.clvUnidad); }},
          {QStringLiteral("Descripción"), [](const C &c) { return QVariant(c.desc); }},
          {QStringLiteral("SubTotal"), [](const C &c) { return QVariant(ui::moneyText(c.price)); }, right},
          {QStringLiteral("IVA"), [](const C &c) { return QVariant(ui::moneyText(c.tax)); }, right},
          {QStringLiteral("Total"), [](const C &c) { return QVariant(ui::moneyText(c.total)); }, right}}},
        this);

    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    tbClients = button("tbClients", QStringLiteral("Cliente"));
    lbCliente = named(new QLabel, "lbCliente");
    head->addWidget(tbClients, 0, 0);
    head->addWidget(lbCliente, 0, 1, 1, 3);
    lucbMetodopago = named(new QComboBox, "lucbMetodopago");
    lucbPmtMtd = named(new QComboBox, "lucbPmtMtd");
    lucbUsoCfdi = named(new QComboBox, "lucbUsoCfdi");
    lucbRelacion = named(new QComboBox, "lucbRelacion");
    lucbTax = named(new QComboBox, "lucbTax");
    lbTax = named(new QLabel(QStringLiteral("IVA")), "lbTax");
    head->addWidget(new QLabel(QStringLiteral("Método de pago")), 1, 0);
    head->addWidget(lucbMetodopago, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Forma de pago")), 1, 2);
    head->addWidget(lucbPmtMtd, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Uso del CFDI")), 2, 0);
    head->addWidget(lucbUsoCfdi, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Tipo de relación")), 2, 2);
    head->addWidget(lucbRelacion, 2, 3);
    head->addWidget(lbTax, 3, 0);
    head->addWidget(lucbTax, 3, 1);
    root->addLayout(head);

    auto *uuids = new QGroupBox(QStringLiteral("UUID relacionado"));
    auto *ul = new QHBoxLayout(uuids);
    tvUuid = ui::rowGrid("tvUuid", m_uuids);
    tvUuid->setMaximumHeight(120);
    ul->addWidget(tvUuid, 1);
    auto *ub = new QVBoxLayout;
    cmdAdd = button("cmdAdd", QStringLiteral("&Agregar"));
    cmdConcept = button("cmdConcept", QStringLiteral("&Eliminar"));
    ub->addWidget(cmdAdd);
    ub->addWidget(cmdConcept);
    ub->addStretch();
    ul->addLayout(ub);
    root->addWidget(uuids);

    auto *items = new QGroupBox(QStringLiteral("Conceptos"));
    auto *il = new QHBoxLayout(items);
    tvNC = ui::rowGrid("tvNC", m_concepts);
    il->addWidget(tvNC, 1);
    auto *ib = new QVBoxLayout;
    cmdAddProd = button("cmdAddProd", QStringLiteral("&Concepto"));
    cmdEdititems = button("cmdEdititems", QStringLiteral("&Modificar"));
    cmDeleteitems = button("cmDeleteitems", QStringLiteral("&Eliminar"));
    ib->addWidget(cmdAddProd);
    ib->addWidget(cmdEdititems);
    ib->addWidget(cmDeleteitems);
    ib->addStretch();
    il->addLayout(ib);
    root->addWidget(items, 1);

    lbTotales = named(new QLabel, "lbTotales");
    lbTotales->setAlignment(Qt::AlignRight);
    root->addWidget(lbTotales);
    auto *bottom = new QHBoxLayout;
    cmdPrevio = button("cmdPrevio", QStringLiteral("Previo"));
    bottom->addWidget(cmdPrevio);
    bottom->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    root->addLayout(bottom);

    connect(tbClients, &QPushButton::clicked, this, &TfrmeditorNotecredito::tbClientsClick);
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmeditorNotecredito::cmdAddClick);
    connect(cmdConcept, &QPushButton::clicked, this, &TfrmeditorNotecredito::cmdConceptClick);
    connect(cmdAddProd, &QPushButton::clicked, this, &TfrmeditorNotecredito::cmdAddProdClick);
    connect(cmdEdititems, &QPushButton::clicked, this, &TfrmeditorNotecredito::cmdEdititemsClick);
    connect(cmDeleteitems, &QPushButton::clicked, this, &TfrmeditorNotecredito::cmDeleteitemsClick);
    connect(tvNC, &QTableView::doubleClicked, this, &TfrmeditorNotecredito::tvNCCellDblClick);
    connect(cmdPrevio, &QPushButton::clicked, this, &TfrmeditorNotecredito::cmdPrevioClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmeditorNotecredito::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the boxes are filled, so that filling lucbMetodopago in showEvent also
    // fills lucbPmtMtd for the method selected first.
    connect(lucbMetodopago, &QComboBox::currentIndexChanged, this,
            &TfrmeditorNotecredito::lucbMetodopagoPropertiesEditValueChanged);
    resize(900, 640);
}

void TfrmeditorNotecredito::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Qt sends a show event each time the window appears again. Without this guard, a later one
    // would empty the cart and lose the concepts and related UUIDs entered so far.
    if (m_shown)
        return;
    m_shown = true;
    FBInsertSaldos = false;
    m_uuids->load({});
    const QSqlDatabase db = dmData->dbQXV2();
    // The order matters here: the UUID found through FIDR replaces the one the caller gave, and
    // only then is it added as the first related row. A database error skips the remaining reads
    // of this block, and its message is shown.
    try {
        if (FIDR > 0)
            FUUID = qv::cfdi::uuid_origendocumento(db, FIDR).trimmed();
        if (!FUUID.isEmpty())
            m_uuids->append(relatedInvoice(db, FUUID));
        // True when at least one balance row was generated by the source document. It decides
        // below whether an amount note may be edited, and travels in the request as insertSaldos.
        if (FIDR > 0)
            FBInsertSaldos = qv::scalarInt(db, QStringLiteral("select count(id) numero from saldos s where "
                                                              "s.id_doc_generate = ?"),
                                           {FIDR}) > 0;
        // Keeps the state of the source documents as the user first saw it, to be compared again
        // before sealing. A list that does not parse is passed over here without a message;
        // request parses it again and refuses the note.
        if (const auto ids = parseDocumentIds(FstrIDS))
            m_read = sourceAsRead(db, FIDR, *ids);
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    fill(lucbMetodopago, QStringLiteral("select m.id, m.name, m.clave from sat_cat_metodopago m order by m.id"));
    fill(lucbUsoCfdi, QStringLiteral("select id, desc_, clave from sat_cat_usocfdi where id in (2, 23) order by id"));
    // This table is read without an id column, so the key cast to a number serves as one: '03'
    // gives id 3 and key "03".
    fill(lucbRelacion, QStringLiteral("select cast(clave as integer), desc_, clave from sat_tiporelacion "
                                      "where clave in ('01', '03') order by clave"));
    // The tax box is filled with signals blocked and its slot is connected afterwards. Otherwise
    // selecting the first row would run applyTax on whatever the cart still held from before
    // ClearTempParts.
    lucbTax->blockSignals(true);
    fill(lucbTax, QStringLiteral("select id, name, clave from cat_taxes order by id"));
    lucbTax->blockSignals(false);
    connect(lucbTax, &QComboBox::currentIndexChanged, this,
            &TfrmeditorNotecredito::lucbTaxPropertiesEditValueChanged, Qt::UniqueConnection);
    // Called with 0, this falls back to the main client and stores its id in FIDCliente, so the
    // request gets a client even when the caller set none.
    mostrar_cliente(FIDCliente);
    dmData->ClearTempParts();
    // Tag 1 is a note for an amount: its single concept is made from FMonto at the tax just
    // selected in lucbTax. With another Tag the cart starts empty and the user adds the concepts.
    if (Tag == 1) {
        try {
            addAmountConcept(dmData->dbLocal(), noteTax(db, idOf(lucbTax)), FMonto, FUUID, dmData->FNO_DIGITS);
        } catch (const qv::DbError &err) {
            info(QString::fromUtf8(err.what()), mtError);
        }
    }
    // With Tag 1 and an existing balance row the editing buttons are hidden; with Tag 0, or
    // without that row, they are shown. The case below, a known UUID with FTipo 1, goes its own
    // way for the UUID buttons: none can be added, but one can be removed whatever `editable`
    // says.
    const bool editable = Tag == 0 || !FBInsertSaldos;
    if (!FUUID.isEmpty() && FTipo == 1) {
        cmdAdd->hide();
        cmdConcept->show();
    } else {
        cmdAdd->setVisible(editable);
        cmdConcept->setVisible(editable);
    }
    for (QPushButton *b : {cmdAddProd, cmdEdititems, cmDeleteitems})
        b->setVisible(editable);
    // One tax for the whole note makes sense only for an amount note, because applyTax splits
    // every concept again at the tax chosen. Concepts taken from products or invoices bring their
    // own.
    lucbTax->setVisible(Tag == 1);
    lbTax->setVisible(Tag == 1);
    // Must be set before reloadConcepts, which passes it to noteTotals to choose between one tax
    // per line and the lines' tax rows.
    FMultiImpuesto = dmData->multi_impuesto_activado();
    reloadConcepts();
}

void TfrmeditorNotecredito::lucbMetodopagoPropertiesEditValueChanged()
{
    // The payment forms offered depend on the selected method, so the list is rebuilt at each
    // change and the form chosen before is dropped in favour of the first row.
    fill(lucbPmtMtd, QStringLiteral("select m.id, m.name, m.clave from cat_pmtmtd m where m.id_metodopago = ? "
                                    "order by m.id"),
         {idOf(lucbMetodopago)});
}

void TfrmeditorNotecredito::lucbTaxPropertiesEditValueChanged()
{
    try {
        // The amount with tax stays and only its split moves: 116.00 is 100.00 + 16.00 at 16
        // percent and 107.41 + 8.59 at 8 percent.
        applyTax(dmData->dbLocal(), noteTax(dmData->dbQXV2(), idOf(lucbTax)), dmData->FNO_DIGITS);
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    reloadConcepts();
}

void TfrmeditorNotecredito::mostrar_cliente(int id)
{
    try {
        // A positive id looks up that client, otherwise the first one marked b_main. The value
        // list has to follow the same condition, since the second query has no placeholder.
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              id > 0 ? QStringLiteral("select id, name from cat_clients where id = ?")
                                     : QStringLiteral("select first 1 id, name from cat_clients where b_main = 1"),
                              id > 0 ? QVariantList{id} : QVariantList{});
        // When no row is found, both FIDCliente and the label keep their former values, so the
        // name shown and the id sent stay in step.
        if (q.next()) {
            FIDCliente = q.value(0).toInt();
            lbCliente->setText(qv::dbText(q.value(1)));
        }
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
}

void TfrmeditorNotecredito::reloadConcepts()
{
    // Rows and totals are both read from the cart. The handlers call this after a failed change
    // too, so the grid shows what the cart really holds.
    try {
        m_concepts->load(concepts(dmData->dbLocal()));
        const NoteTotals t = noteTotals(dmData->dbLocal(), FMultiImpuesto, dmData->FNO_DIGITS);
        lbTotales->setText(QStringLiteral("SubTotal: %1   IVA: %2   Total: %3")
                               .arg(ui::moneyText(t.sub), ui::moneyText(t.tax), ui::moneyText(t.total())));
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    // Loading may leave no current row. Selecting the first one gives Modify, Delete and the
    // double click a visible target.
    if (m_concepts->rowCount() > 0 && !tvNC->currentIndex().isValid())
        tvNC->selectRow(0);
}

void TfrmeditorNotecredito::tbClientsClick()
{
    // The picker works on a copy, so cancelling leaves FIDCliente alone. An accepted id goes
    // through mostrar_cliente, which sets the id and the label together.
    int id = FIDCliente;
    QString name;
    if (pickClient(this, id, name))
        mostrar_cliente(id);
}

void TfrmeditorNotecredito::cmdAddClick()
{
    TfrmAdduuid picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    RelatedUuid u;
    u.uuid = picker.edUuid->text().trimmed();
    u.idBill = picker.FIDBILL;
    u.tipoDoc = picker.FIDTipo;
    // The UUID is related to the note whatever happens next: declining the question, or an error
    // while copying the concepts, does not take it out again.
    m_uuids->append(u);
    try {
        // The tests run from left to right and stop at the first that fails, so the question
        // appears only for an invoice with a known bill that has lines to copy. A payment
        // complement is just related.
        if (u.tipoDoc == 0 && u.idBill > 0 && invoiceLineCount(dmData->dbQXV2(), u.idBill) > 0 &&
            TSpanishDialog::MessageDlg(QStringLiteral("¿Desea procesar los conceptos de la factura?"), mtConfirmation,
                                       mbYes | mbNo) == mrYes)
            addInvoiceConcepts(dmData->dbQXV2(), dmData->dbLocal(), u.idBill, FMultiImpuesto, dmData->FNO_DIGITS);
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    reloadConcepts();
}

void TfrmeditorNotecredito::cmdConceptClick()
{
    // Without a current row the first one is removed. Only the relation goes; concepts copied from
    // that invoice stay in the cart and have to be deleted on their own.
    const QModelIndex i = tvUuid->currentIndex();
    m_uuids->removeAt(i.isValid() ? i.row() : 0);
}

void TfrmeditorNotecredito::cmdAddProdClick()
{
    TfrmSelectProductEx2 picker(this);
    picker.Tag = 0;
    if (picker.exec() != QDialog::Accepted || picker.FPID <= 0)
        return;
    try {
        // A quantity of zero or less from the picker counts as 1. The result is not checked,
        // because addProductConcept shows its own message when it returns false, and the reload
        // below suits both outcomes.
        addProductConcept(picker.FPID, picker.Fqty > 0 ? picker.Fqty : 1, FMultiImpuesto);
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    reloadConcepts();
}

void TfrmeditorNotecredito::cmdEdititemsClick()
{
    const QModelIndex i = tvNC->currentIndex();
    if (m_concepts->rowCount() == 0)
        return;
    // A copy of the row, taken before the editor opens. The change is addressed by seq, the line's
    // number in the cart, and not by its position in the grid.
    const ConceptRow c = m_concepts->row(i.isValid() ? i.row() : 0);
    TfrmEditorItemsBills editor(this);
    editor.Tag = 1;
    editor.edDesc->setText(c.desc);
    // The user edits the amount with tax, not the subtotal; a line of 100.00 plus 16.00 opens as
    // 116.00. editConcept then works out the new split.
    editor.curCost->setValue((c.price + c.tax).toDouble());
    if (editor.exec() != QDialog::Accepted)
        return;
    try {
        editConcept(dmData->dbQXV2(), dmData->dbLocal(), c.seq, editor.edDesc->text(), editor.FTotal, FMultiImpuesto,
                    dmData->FNO_DIGITS);
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    reloadConcepts();
}

void TfrmeditorNotecredito::cmDeleteitemsClick()
{
    const QModelIndex i = tvNC->currentIndex();
    if (m_concepts->rowCount() == 0)
        return;
    const ConceptRow c = m_concepts->row(i.isValid() ? i.row() : 0);
    try {
        // Deleting by seq takes the line's kit and tax rows along, so none of them is left behind
        // to count in the totals.
        deleteConcept(c.seq);
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    reloadConcepts();
}

void TfrmeditorNotecredito::tvNCCellDblClick()
{
    if (m_concepts->rowCount() == 0) {
        info(QStringLiteral("La nota no contiene conceptos."), mtError);
        return;
    }
    const QModelIndex i = tvNC->currentIndex();
    const ConceptRow c = m_concepts->row(i.isValid() ? i.row() : 0);
    TfrmQty editor(this);
    editor.spnQty->setValue(c.qty);
    if (editor.exec() != QDialog::Accepted)
        return;
    try {
        setConceptQuantity(dmData->dbLocal(), c.seq, editor.spnQty->value(), FMultiImpuesto, dmData->FNO_DIGITS);
    } catch (const qv::DbError &err) {
        info(QString::fromUtf8(err.what()), mtError);
    }
    reloadConcepts();
}

bool TfrmeditorNotecredito::confirmUnrelated()
{
    // A note with no related UUID is allowed, but only after an explicit yes. Both callers ask
    // this before request, so a refusal ends the operation before anything is gathered or checked.
    if (m_uuids->rowCount() > 0)
        return true;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de generar una nota de credito no relacionado a un "
                                                  "UUID?"),
                                   mtConfirmation, mbYes | mbNo) == mrYes)
        return true;
    info(QStringLiteral("Operación cancelada."));
    return false;
}

bool TfrmeditorNotecredito::request(CreditNoteRequest &r)
{
    // Returns false only after telling the user why, so callers can simply stop. `r` is filled
    // once both checks have passed.
    if (m_concepts->rowCount() == 0) {
        info(QStringLiteral("La nota no contiene conceptos."), mtError);
        return false;
    }
    const auto ids = parseDocumentIds(FstrIDS);
    if (!ids) {
        info(QStringLiteral("La lista de documentos de la nota de crédito no es válida: ") + FstrIDS, mtError);
        return false;
    }
    r.fidr = FIDR;
    r.documents = *ids;
    r.client = FIDCliente;
    r.formaId = idOf(lucbPmtMtd);
    r.metodoId = idOf(lucbMetodopago);
    r.usoId = idOf(lucbUsoCfdi);
    r.formaClave = keyOf(lucbPmtMtd);
    r.metodoClave = keyOf(lucbMetodopago);
    r.usoClave = keyOf(lucbUsoCfdi);
    r.relacionClave = keyOf(lucbRelacion);
    r.related = m_uuids->rows();
    r.insertSaldos = FBInsertSaldos;
    r.multiTax = FMultiImpuesto;
    // The checks on the related documents are added to the request's copy, not to m_read. The UUID
    // list may change between two clicks, and checks added to m_read would pile up and still cover
    // rows already removed. r.related must be set before this point.
    r.read = m_read;
    r.read.add(relatedInForce(r.related));
    return true;
}

void TfrmeditorNotecredito::cmdPrevioClick()
{
    CreditNoteRequest r;
    // Preview asks for the same confirmation and builds the same request as Ok, so it shows the
    // note from the data that would be stamped.
    if (!confirmUnrelated() || !request(r))
        return;
    previewCreditNote(*dmData, r);
}

void TfrmeditorNotecredito::cmdOkClick()
{
    CreditNoteRequest r;
    // m_stamped outlives the click. If stamping failed, `stamped` is false and the next Ok starts
    // over; if only storing failed, it is true with billId 0 and this branch is taken.
    if (m_stamped.stamped && !m_stamped.stored()) {
        // Stamped already: only the rows are stored again, never a second stamp.
        if (!request(r))
            return;
        // A new failure leaves billId at 0, so the UUID and files stay in m_stamped and Ok can be
        // pressed again.
        m_stamped.billId = storeCreditNote(*dmData, r, m_stamped);
    } else {
        if (!confirmUnrelated() || !request(r))
            return;
        // Sealing and the stamping service take their time: the user sees it is working.
        TfrmSplash wait(this);
        wait.show();
        m_stamped = stampCreditNote(*dmData, r);
    }
    // After any failure the window stays open with its cart. The request carries no concepts of
    // its own, so the cart must survive until the note is stored; it is emptied only then, just
    // before closing.
    if (!m_stamped.stored())
        return;
    dmData->ClearTempParts();
    accept();
}
