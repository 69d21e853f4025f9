/*
 * Runs the editing of a stored sales document: the first show copies it into the terminal's
 * working copy, the buttons change that copy through the DocumentLines rules, and the save writes
 * it back as a whole. The grid is a view of the working copy, so handlers write there first and
 * then call reload to read the rows again. m_ledger lives as long as the window: loadLines fills
 * it, adding and removing update it, and saveDocument takes the stock differences and the
 * unchanged-document check from it.
 */
#include "accounts/editing/frm_EditorApartado.h"

#include "core/db/EngineError.h"
#include "accounts/ui/AccountWidgets.h"
#include "accounts/ui/AccountsWindows.h"
#include "core/ui/NumberBoxes.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_styles.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/ViewLayout.h"
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/workingcopy/SaleLine.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::acct::editing;
using qv::Currency;
using qv::ui::button;
using qv::ui::named;

namespace {

// The grid layout is read and written under this one key; with another key, layouts already stored
// are no longer found.
const QString kLayoutKey = QStringLiteral("frmMain\\views\\tvPartsApartados.View");

void say(const QString &text, TMsgDlgType type = mtInformation) { TSpanishDialog::MessageDlg(text, type, mbOK); }

} // namespace

// The values go in as the dialog's starting contents and are written back after OK, so a cancel
// leaves the caller's variables as they were. An empty caption keeps the dialog's own title.
bool editLineWindow(QWidget *parent, const QString &caption, QString &desc, Currency &price, bool &taxIncluded,
                    QString *obs)
{
    TfrmProductEditorEx dlg(parent);
    dlg.Tag = 150;
    dlg.SetParams(true, true, desc, price);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    dlg.chTax->setChecked(taxIncluded);
    dlg.chTax->setToolTip(taxIncluded ? QStringLiteral("Precio con iva incluido") : QStringLiteral("Precio sín iva"));
    if (obs)
        dlg.edObs->setText(*obs);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    desc = dlg.FDesc;
    price = dlg.FCost;
    taxIncluded = dlg.chTax->isChecked();
    if (obs)
        *obs = dlg.edObs->text();
    return true;
}

// Builds the widgets and points the replaceable window functions at the real dialogs. No document
// is read here, because the caller sets the ids after construction; showEvent does the loading.
TfrmEditorApartado::TfrmEditorApartado(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorApartado"));
    setWindowTitle(QStringLiteral("Editor de documentos"));
    m_model = ui::workLineModel(this);

    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    lbFolio = named(new QLabel, "lbFolio");
    lbFecha = named(new QLabel, "lbFecha");
    lbHora = named(new QLabel, "lbHora");
    lbTipo = named(new QLabel, "lbTipo");
    head->addWidget(lbFolio, 0, 0);
    head->addWidget(lbFecha, 0, 1);
    head->addWidget(lbHora, 0, 2);
    head->addWidget(lbTipo, 0, 3);
    lbCliente = named(new QLabel, "lbCliente");
    QFont big = lbCliente->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lbCliente->setFont(big);
    cxButton1 = button("cxButton1", QStringLiteral("Editar"));
    head->addWidget(lbCliente, 1, 0, 1, 3);
    head->addWidget(cxButton1, 1, 3, Qt::AlignRight);
    root->addLayout(head);

    edNotas = named(new QPlainTextEdit, "edNotas");
    edNotas->setPlaceholderText(QStringLiteral("Comentarios"));
    edNotas->setMaximumHeight(56);
    root->addWidget(edNotas);

    auto *capture = new QHBoxLayout;
    capture->addWidget(new QLabel(QStringLiteral("Código")));
    edCodebar = named(new QLineEdit, "edCodebar");
    capture->addWidget(edCodebar, 1);
    capture->addWidget(new QLabel(QStringLiteral("Cantidad")));
    spnQty = named(new qv::ui::NumberSpinBox, "spnQty");
    spnQty->setRange(0.001, 999999);
    spnQty->setDecimals(3);
    spnQty->setValue(1);
    capture->addWidget(spnQty);
    capture->addWidget(new QLabel(QStringLiteral("% Desc.")));
    auto *discount = named(new qv::ui::NumberSpinBox, "spnDesc");
    discount->setWhat(QStringLiteral("El descuento"));
    spnDesc = discount;
    spnDesc->setRange(0, 100);
    capture->addWidget(spnDesc);
    cmdAdd = button("cmdAdd", QStringLiteral("Agregar"));
    capture->addWidget(cmdAdd);
    root->addLayout(capture);

    auto *body = new QHBoxLayout;
    tvPartsApartados = qv::acct::ui::rowGrid("tvPartsApartados", m_model);
    body->addWidget(tvPartsApartados, 1);
    auto *side = new QVBoxLayout;
    cmdEdit = button("cmdEdit", QStringLiteral("Editar"));
    cmdDelete = button("cmdDelete", QStringLiteral("Eliminar"));
    side->addWidget(cmdEdit);
    side->addWidget(cmdDelete);
    side->addStretch();
    body->addLayout(side);
    root->addLayout(body, 1);
    lbFooter = named(new QLabel, "lbFooter");
    lbFooter->setAlignment(Qt::AlignRight);
    root->addWidget(lbFooter);
    cmdOk = qv::ui::okCancelRow(this, root, QStringLiteral("&Finalizar"));
    // okCancelRow returns the OK button, so the cancel button is fetched by its object name; if
    // that name changed, this pointer would be null.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));

    connect(cmdAdd, &QPushButton::clicked, this, &TfrmEditorApartado::cmdAddClick);
    connect(edCodebar, &QLineEdit::returnPressed, this, &TfrmEditorApartado::edCodebarEnter);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmEditorApartado::cmdEditClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmEditorApartado::cmdDeleteClick);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmEditorApartado::cxButton1Click);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditorApartado::cmdOkClick);
    connect(tvPartsApartados, &QTableView::doubleClicked, this, &TfrmEditorApartado::tvPartsApartadosCellDblClick);

    // The picker also gives the name, which is dropped: load_cliente reads it again from the
    // chosen id.
    pickClient = [this](int &client) {
        QString name;
        return qv::acct::pickClient(this, client, name);
    };
    // `preset` decides whether the dialog starts at the caller's quantity: the quotation edit
    // passes true to show the line's present one, the layaway removal passes false. `qty` changes
    // on OK alone.
    askQuantity = [this](double &qty, bool preset) {
        TfrmQty dlg(this);
        if (preset)
            dlg.spnQty->setValue(qty);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.spnQty->value();
        return true;
    };
    editLine = [this](QString &desc, Currency &price, bool &taxIncluded) {
        return editLineWindow(this, QString(), desc, price, taxIncluded);
    };
    print = [](int doc, int report) { dmData->printDocument(doc, report); };
    resize(1000, 700);
}

// Empties the working copy however the window ended, so that its lines do not stay behind. dmData
// is tested for the case that the data module is already gone.
TfrmEditorApartado::~TfrmEditorApartado()
{
    if (dmData)
        dmData->ClearTempParts();
}

// Loads the document on the first show. Qt sends another show event when a hidden window is shown
// again, and without m_shown that would replace the user's changes with the stored lines.
void TfrmEditorApartado::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    dmData->ClearTempParts();
    if (dmStyles) {
        qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
        s.load();
        qv::ui::restoreViewLayout(tvPartsApartados, s.readString(kLayoutKey));
    }
    // The loading follows the restored layout because load_partidas sets the visibility of the
    // delivered column by document kind, which has to win over a stored layout.
    load_cliente(FIDC);
    load_notas(FID);
    load_partidas(FID);
    edCodebar->setFocus();
}

// QDialog's accept and reject both pass through here, so the layout is stored after a save and
// after a cancel alike.
void TfrmEditorApartado::done(int r)
{
    storeLayout();
    QDialog::done(r);
}

void TfrmEditorApartado::storeLayout()
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.writeString(kLayoutKey, qv::ui::viewLayoutText(tvPartsApartados));
    s.save();
}

// FIDC is passed by reference: clientName sets it to 0 when there is no such client, so the id
// that will be saved agrees with the name shown. An error clears both for the same reason.
void TfrmEditorApartado::load_cliente(int id)
{
    try {
        FIDC = id;
        lbCliente->setText(clientName(dmData->dbQXV2(), FIDC));
    } catch (const qv::DbError &err) {
        FIDC = 0;
        lbCliente->clear();
        say(qv::engineMessage(err, QStringLiteral("TfrmEditorApartado::load_cliente")), mtError);
    }
}

// An id without a document leaves the labels and comments as they are and shows no message.
// save_data later writes whatever text edNotas holds.
void TfrmEditorApartado::load_notas(int id)
{
    try {
        if (const auto h = documentHeader(dmData->dbQXV2(), id)) {
            lbFolio->setText(QStringLiteral("Folio : ") + h->folio);
            lbFecha->setText(QStringLiteral("Fecha : ") + h->date);
            lbHora->setText(QStringLiteral("Hora : ") + h->time);
            lbTipo->setText(QStringLiteral("Tipo de documento : ") + h->kindName);
            edNotas->setPlainText(h->notes);
        }
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmEditorApartado::load_notas")), mtError);
    }
}

// The delivered column is shown for layaways, where it limits what may be removed. reload runs
// after a failed load too, so the grid shows what the working copy then holds.
void TfrmEditorApartado::load_partidas(int id)
{
    tvPartsApartados->setColumnHidden(int(ui::WorkColumn::Entregados), FTipoDoc != Layaway);
    try {
        loadLines(*dmData, id, m_ledger);
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmEditorApartado::load_partidas")), mtError);
    }
    reload();
}

// Reads the working copy into the grid and restores the selection. The line with seq `keepSeq` is
// chosen if it still exists; otherwise, or with 0, the old row position is bounded to the rows
// left. After deleting the last of four rows, old row 3 becomes 2; without an earlier selection,
// -1 becomes 0.
void TfrmEditorApartado::reload(int keepSeq)
{
    // Taken before the load, since refilling the model can lose the current index.
    const int row = tvPartsApartados->currentIndex().row();
    try {
        m_model->load(workLines(dmData->dbLocal()));
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmEditorApartado::reload")), mtError);
    }
    if (m_model->rowCount() > 0) {
        int select = qBound(0, row, m_model->rowCount() - 1);
        for (int i = 0; keepSeq && i < m_model->rowCount(); ++i)
            if (m_model->row(i).seq == keepSeq)
                select = i;
        tvPartsApartados->selectRow(select);
    }
    lbFooter->setText(ui::footerText(*m_model));
}

// Without a current cell the first row counts as chosen; null means an empty grid. The pointer
// leads into the model's rows, which reload refills, so the handlers copy the line before going
// on.
const WorkLine *TfrmEditorApartado::current() const
{
    if (m_model->rowCount() == 0)
        return nullptr;
    const QModelIndex i = tvPartsApartados->currentIndex();
    return &m_model->row(i.isValid() ? i.row() : 0);
}

// Adds a product by id or barcode with the quantity in spnQty and tells whether it went in.
// Refusals and database errors both end up as a message in AddOutcome; a cancelled dialog gives
// false without a message and keeps the captured quantity.
bool TfrmEditorApartado::add_producto(const QString &key, bool byBarcode)
{
    if (!qv::ui::numberAccepted(spnQty))
        return false;
    AddOutcome o;
    try {
        // The values follow AddRequest's field order: docId, kind, key, byBarcode, qty.
        o = addProduct(*dmData, {FID, FTipoDoc, key, byBarcode, spnQty->value()}, m_ledger, qv::sales::lineDialogs());
    } catch (const qv::DbError &err) {
        o.message = QString::fromUtf8(err.what());
        o.error = true;
    }
    // Done after a failure as well, and before the message, so that the next code starts in an
    // empty box.
    edCodebar->clear();
    edCodebar->setFocus();
    if (!o.message.isEmpty())
        say(o.message, o.error ? mtError : mtInformation);
    if (!o.added())
        return false;
    spnQty->setValue(1);
    spnDesc->setValue(0);
    reload();
    return true;
}

// The picker starts from the captured quantity and may change it. The result goes back into spnQty
// because add_producto takes its quantity from that box, not from an argument.
void TfrmEditorApartado::cmdAddClick()
{
    if (!qv::ui::numberAccepted(spnQty))
        return;
    qv::sales::PickedProduct picked;
    picked.qty = spnQty->value();
    const auto &pick = qv::sales::lineDialogs().pickProduct;
    if (!pick || !pick(picked))
        return;
    spnQty->setValue(picked.qty);
    add_producto(QString::number(picked.id), false);
}

void TfrmEditorApartado::edCodebarEnter()
{
    const QString code = edCodebar->text().trimmed();
    if (code.isEmpty()) {
        say(QStringLiteral("No se ha capturado el código del producto"));
        return;
    }
    add_producto(code, true);
}

// Offers the price with or without tax as the configuration says. With tax included, a line of
// 100.00 plus 16.00 is offered as 116.00 with the box ticked; editWorkLine then splits the entered
// price at the product's current tax, which need not be the rate stored in the line.
void TfrmEditorApartado::cmdEditClick()
{
    const WorkLine *line = current();
    if (!line)
        return;
    WorkLine l = *line;
    const bool included = AppConfig.FTaxIncluded == 1;
    QString desc = l.descShort;
    Currency price = included ? l.price + l.tax : l.price;
    bool taxBox = included;
    if (!editLine || !editLine(desc, price, taxBox))
        return;
    try {
        editWorkLine(*dmData, l, desc, price, taxBox);
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmEditorApartado::cmdEditClick")), mtError);
    }
    reload(l.seq);
}

// Changes the quantity of a quotation line; other kinds ignore the double click. The new quantity
// must pass validateExistencia before setLineQuantity writes it, so a refusal leaves the line
// untouched.
void TfrmEditorApartado::tvPartsApartadosCellDblClick()
{
    if (FTipoDoc != Quotation)
        return;
    const WorkLine *line = current();
    if (!line) {
        say(QStringLiteral("La lista no contiene conceptos."), mtError);
        return;
    }
    const WorkLine l = *line;
    double qty = l.qty;
    if (!askQuantity || !askQuantity(qty, true))
        return;
    if (!dmData->validateExistencia(Quotation, l.idProd, qty, 0))
        return;
    try {
        QSqlDatabase local = dmData->dbLocal();
        qv::sales::setLineQuantity(local, l.seq, qty, dmData->FNO_DIGITS);
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmEditorApartado::tvPartsApartadosCellDblClick")), mtError);
    }
    reload(l.seq);
}

// Removes a whole line, or a chosen quantity on a layaway. With 5 ordered and 2 delivered, 3 may
// go: entering 3 is carried out, entering 4 is refused. Layaway removals pass through the ledger
// because the save derives the stock movement from it; for other kinds the line is deleted and the
// ledger left alone.
void TfrmEditorApartado::cmdDeleteClick()
{
    const WorkLine *line = current();
    if (!line) {
        say(QStringLiteral("El documento no contiene conceptos."), mtError);
        return;
    }
    const WorkLine l = *line;
    try {
        if (FTipoDoc != Layaway) {
            deleteWorkLine(dmData->dbLocal(), l.seq);
        } else {
            const QString refusal = QStringLiteral("No existen productos que se puedan devolver.");
            const double most = removable(l);
            if (most <= 0) {
                say(refusal, mtError);
                return;
            }
            double q = 0;
            if (!askQuantity || !askQuantity(q, false))
                return;
            // removeQuantity expects a quantity already checked against the limit, so this test
            // has to come before it.
            if (q <= 0 || q > most) {
                say(refusal, mtError);
                return;
            }
            removeQuantity(dmData->dbLocal(), l, q, m_ledger);
        }
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmEditorApartado::cmdDeleteClick")), mtError);
    }
    // If the line is gone its seq matches no row, and the selection falls back to the same
    // position.
    reload(l.seq);
}

// A cancelled picker loads id 0, which leaves the document without a client and the label empty.
void TfrmEditorApartado::cxButton1Click()
{
    int client = FIDC;
    load_cliente(pickClient && pickClient(client) ? client : 0);
}

// The fields are assigned once the whole calculation has succeeded, so an error keeps the previous
// set together. saveDocument is not given these sums.
void TfrmEditorApartado::calcula_totales()
{
    try {
        const Totals t = workingCopyTotals(dmData->dbLocal(), dmData->FNO_DIGITS);
        FTSub = t.sub;
        FTTax = t.tax;
        FTTotal = t.total;
        FDescuent = t.discount;
        FSumSubTotalNeto = t.net;
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmEditorApartado::calcula_totales")), mtError);
    }
}

// Printing waits for a successful save, and a kind whose template is 0 prints nothing.
bool TfrmEditorApartado::save_data()
{
    const SaveResult r = saveDocument(*dmData, {FID, FTipoDoc, FIDC, edNotas->toPlainText()}, m_ledger);
    if (!r.saved) {
        TSpanishDialog::ShowError(QStringLiteral("No se pudo guardar el documento; queda como estaba.\r\n\r\n") +
                                  r.error);
        return false;
    }
    if (const int report = printTemplate(FTipoDoc); report > 0 && print)
        print(FID, report);
    return true;
}

// An empty grid is refused before anything is written, so this window does not save a document
// without lines.
void TfrmEditorApartado::cmdOkClick()
{
    if (m_model->rowCount() == 0) {
        say(QStringLiteral("La lista de productos no cuenta con existencia."));
        return;
    }
    calcula_totales();
    // A failed save keeps the window and the edit for another try.
    if (save_data())
        accept();
}
