/*
 * Drives the delivery of a layaway: the upper grid shows the layaway's lines, the lower grid the
 * portion taken out now, and finishing turns that portion into a note and an exit. The lines stay
 * in memory in m_lines while the lower grid is reread from the local database, so the handlers
 * change data through helper functions and then call reload() to bring both grids back in step.
 * FID and FCID must be set before the window is shown, because the first show event loads from
 * them. The dialogs it needs are called through std::function members that the constructor fills.
 */
#include "accounts/layaway/frm_editorEntrega.h"

#include "core/db/EngineError.h"
#include "accounts/editing/frm_EditorApartado.h"
#include "accounts/layaway/frm_EditorQtyEntrega.h"
#include "accounts/layaway/ui/NotePanel.h"
#include "accounts/ui/AccountWidgets.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/checkout/frm_finish.h"
#include "sales/pickers/frm_select_seller.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::acct::layaway;
using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace editing = qv::acct::editing;

namespace {

void say(const QString &text, TMsgDlgType type = mtInformation) { TSpanishDialog::MessageDlg(text, type, mbOK); }
void refuse(const QString &text) { TSpanishDialog::ShowError(text); }
// Fixed notation with two decimals, so 1.5 shows as 1.50 and 3 as 3.00.
QVariant qtyText(double q) { return QString::number(q, 'f', 2); }
QVariant money(Currency c) { return qv::acct::ui::moneyText(c); }

} // namespace

TfrmeditorEntrega::TfrmeditorEntrega(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmeditorEntrega"));
    setWindowTitle(QStringLiteral("Formulario de entrega"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    using L = LayawayLine;
    // The nine entries stand in the order of the header's Column enum, Codigo to Total; a column
    // added here needs its enumerator at the same position.
    m_layaway = new LayawayModel(
        {{{QStringLiteral("Código"), [](const L &l) { return QVariant(l.code); }},
          {QStringLiteral("Cantidad original"), [](const L &l) { return qtyText(l.qty); }, right},
          {QStringLiteral("Pendiente de entrega"), [](const L &l) { return qtyText(l.pending()); }, right},
          {QStringLiteral("Descripción"), [](const L &l) { return QVariant(l.desc); }},
          {QStringLiteral("Código de barras"), [](const L &l) { return QVariant(l.barcode); }},
          {QStringLiteral("Código proveedor"), [](const L &l) { return QVariant(l.codeEx); }},
          {QStringLiteral("Precio"), [](const L &l) { return money(l.price); }, right},
          {QStringLiteral("IVA"), [](const L &l) { return money(l.tax); }, right},
          {QStringLiteral("Total"), [](const L &l) { return money(l.total); }, right}}},
        this);
    m_parts = editing::ui::workLineModel(this);

    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    lbFolio = named(new QLabel, "lbFolio");
    lbCliente = named(new QLabel, "lbCliente");
    lbFecha = named(new QLabel, "lbFecha");
    lbHora = named(new QLabel, "lbHora");
    lbDocumento = named(new QLabel, "lbDocumento");
    head->addWidget(lbFolio, 0, 0);
    head->addWidget(lbFecha, 0, 1);
    head->addWidget(lbHora, 0, 2);
    head->addWidget(lbDocumento, 0, 3);
    head->addWidget(lbCliente, 1, 0, 1, 4);
    root->addLayout(head);

    tvApartados = qv::acct::ui::rowGrid("tvApartados", m_layaway);
    root->addWidget(tvApartados, 1);
    auto *moves = new QHBoxLayout;
    lbFooter = named(new QLabel, "lbFooter");
    moves->addWidget(lbFooter, 1);
    cmdEntregar = button("cmdEntregar", QStringLiteral("Entrega individual"));
    cmdFullentrega = button("cmdFullentrega", QStringLiteral("Entregar Todo"));
    moves->addWidget(cmdEntregar);
    moves->addWidget(cmdFullentrega);
    root->addLayout(moves);

    auto *lower = new QHBoxLayout;
    tvParts = qv::acct::ui::rowGrid("tvParts", m_parts);
    // The work line model belongs to the line editing code and carries two columns this window
    // doesn't show. They are hidden rather than removed, so the model's column numbers still match
    // WorkColumn.
    tvParts->setColumnHidden(int(editing::ui::WorkColumn::Entregados), true);
    tvParts->setColumnHidden(int(editing::ui::WorkColumn::Unidad), true);
    lower->addWidget(tvParts, 1);
    auto *side = new QVBoxLayout;
    cmdEdit = button("cmdEdit", QStringLiteral("&Editar"));
    cmdNoentregar = button("cmdNoentregar", QStringLiteral("&Eliminar"));
    side->addWidget(cmdEdit);
    side->addWidget(cmdNoentregar);
    side->addStretch();
    lower->addLayout(side);
    root->addLayout(lower, 1);

    auto *options = new QHBoxLayout;
    pnNota = new qv::acct::layaway::ui::NotePanel;
    options->addWidget(pnNota, 1);
    gbAdicional = named(new QGroupBox(QStringLiteral("Información adicional")), "gbAdicional");
    auto *extra = new QGridLayout(gbAdicional);
    chVehiculo = named(new QCheckBox(QStringLiteral("Asignar vehículo")), "chVehiculo");
    cbVehiculo = named(new QComboBox, "cbVehiculo");
    chMecanico = named(new QCheckBox(QStringLiteral("Asignar mecánico")), "chMecanico");
    cbMecanico = named(new QComboBox, "cbMecanico");
    cmdCatalogos = button("cmdCatalogos", QStringLiteral("Catálogos"));
    extra->addWidget(chVehiculo, 0, 0);
    extra->addWidget(cbVehiculo, 0, 1);
    extra->addWidget(chMecanico, 1, 0);
    extra->addWidget(cbMecanico, 1, 1);
    extra->addWidget(cmdCatalogos, 2, 1, Qt::AlignRight);
    options->addWidget(gbAdicional, 1);
    root->addLayout(options);
    cmdOk = qv::ui::okCancelRow(this, root, QStringLiteral("&Finalizar"));
    // okCancelRow() returns just the OK button, so the other one is found by its object name; the
    // pointer is null if that name changes.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));

    connect(cmdEntregar, &QPushButton::clicked, this, &TfrmeditorEntrega::cmdEntregarClick);
    connect(cmdFullentrega, &QPushButton::clicked, this, &TfrmeditorEntrega::cmdFullentregaClick);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmeditorEntrega::cmdEditClick);
    connect(cmdNoentregar, &QPushButton::clicked, this, &TfrmeditorEntrega::cmdNoentregarClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmeditorEntrega::cmdOkClick);
    // Each box opens its own list, and unticking it also drops the choice. The init capture copies
    // the pointer, since a C++17 lambda can't capture a structured binding by name.
    for (auto [box, list] : {std::pair{chVehiculo, cbVehiculo}, std::pair{chMecanico, cbMecanico}})
        connect(box, &QCheckBox::toggled, this, [list = list](bool on) {
            list->setEnabled(on);
            if (!on)
                list->setCurrentIndex(-1);
        });
    connect(cmdCatalogos, &QPushButton::clicked, this, [this] {
        if (const auto &open = qv::salesSeams().openCatalogues)
            open(this);
        // Runs whether or not a catalogue window was opened, and clears the mechanic chosen so
        // far, because loadMechanics() ends with no selection.
        loadMechanics();
    });

    // qty and price are written only when the dialog is accepted, so a cancel leaves the caller's
    // values alone.
    askDelivery = [this](const LayawayLine &l, bool priceList, double &qty, Currency &price) {
        TfrmEditorQtyEntrega dlg(this);
        dlg.FIDP = l.idProd;
        dlg.FIDTalla = l.idTalla;
        dlg.FBTallas = l.sized ? 1 : 0;
        // The dialog works with the unit price including tax: a price of 100 with 16 of tax goes
        // in as 116.
        dlg.FPrecioActual = l.price + l.tax;
        dlg.setPending(l.pending(), priceList);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.entregar();
        price = dlg.FPrecio;
        return true;
    };
    editLine = [this](QString &desc, Currency &price, bool &taxIncluded, QString &obs) {
        return ::editLineWindow(this, QStringLiteral("Editor (Precio con iva incluido)"), desc, price,
                                       taxIncluded, &obs);
    };
    pickSeller = [this](int &seller, Currency &percent) {
        TfrmSelectSeller dlg(this);
        // The result of exec() isn't read; the seller id decides. Zero or more counts as chosen, a
        // negative id as cancelled.
        dlg.exec();
        seller = dlg.FSellerID;
        percent = dlg.Fperc;
        return seller >= 0;
    };
    charge = qv::checkout::chargeWindow(this);
    print = [](int doc, int report) { dmData->printDocument(doc, report); };
    resize(1000, 720);
}

// The working copy lives in the data module and not in this window, so it is emptied here after an
// OK and a cancel alike.
TfrmeditorEntrega::~TfrmeditorEntrega()
{
    if (dmData)
        dmData->ClearTempParts();
}

// Loads here and not in the constructor, because the caller sets FID and FCID in between. Qt sends
// further show events, for instance after a minimized window is restored; m_shown keeps those from
// reloading and wiping what the user has already taken out.
void TfrmeditorEntrega::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    // Set before the loading starts, so a show event that arrives while an error message is open
    // can't begin it a second time.
    m_shown = true;
    gbAdicional->setVisible(dmData->FBRefacionaria);
    try {
        if (const auto h = editing::documentHeader(dmData->dbQXV2(), FID)) {
            lbFolio->setText(QStringLiteral("Folio : ") + h->folio);
            lbCliente->setText(QStringLiteral("Cliente : ") + h->clientName);
            lbFecha->setText(QStringLiteral("Fecha : ") + h->date);
            lbHora->setText(QStringLiteral("Hora : ") + h->time);
            lbDocumento->setText(QStringLiteral("Documento : ") + h->kindName);
            pnNota->FCuenta = h->account;
        }
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmeditorEntrega::showEvent")), mtError);
    }
    // Must follow the header: reset() ends by copying FCuenta into the account field, so the
    // client's account has to be in place by now.
    pnNota->reset();
    if (gbAdicional->isVisible()) {
        cbVehiculo->clear();
        // Without a client the && skips the query. select_vehiculos() fills sqlXIDVehiculos, which
        // the loop then reads; when no vehicle is found, the box is disabled too.
        const bool vehicles = FCID > 0 && dmData->select_vehiculos(FCID) > 0;
        for (int r = 0; vehicles && r < dmData->sqlXIDVehiculos.rowCount(); ++r)
            cbVehiculo->addItem(dmData->sqlXIDVehiculos.value(r, QStringLiteral("placa")).toString(),
                                dmData->sqlXIDVehiculos.value(r, QStringLiteral("id")));
        chVehiculo->setEnabled(vehicles);
        loadMechanics();
        for (QCheckBox *b : {chVehiculo, chMecanico})
            b->setChecked(false);
        // Unticking a box that is already unticked emits no toggled signal, so the lists are
        // disabled explicitly.
        cbVehiculo->setEnabled(false);
        cbMecanico->setEnabled(false);
    }
    load_apartado(FID);
}

void TfrmeditorEntrega::loadMechanics()
{
    cbMecanico->clear();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select m.id, m.rfc, m.name from mecanicos m "
                                                               "where m.status = 1 order by m.name"));
        while (q.next())
            cbMecanico->addItem(q.value(2).toString(), q.value(0));
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmeditorEntrega::loadMechanics")), mtError);
    }
    // Qt selects the first item added to an empty combo box. Going back to -1 makes the user pick
    // a mechanic, and cmdOkClick() tests for that value.
    cbMecanico->setCurrentIndex(-1);
}

// Empties the working copy before reading the lines, so portions left from earlier work don't
// enter this delivery. If either step fails, m_lines keeps its previous content and the grids are
// still refreshed.
void TfrmeditorEntrega::load_apartado(int id)
{
    try {
        dmData->ClearTempParts();
        m_lines = layawayLines(dmData->dbQXV2(), id);
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmeditorEntrega::load_apartado")), mtError);
    }
    reload();
}

// Notes the current row of each grid before loading its model and selects it again afterwards, so
// the user keeps their place.
void TfrmeditorEntrega::reload()
{
    const int row = tvApartados->currentIndex().row();
    m_layaway->load(m_lines);
    // The old row is clamped to the new size: row 4 with three rows left becomes row 2, and -1 for
    // no selection becomes row 0.
    if (m_layaway->rowCount() > 0)
        tvApartados->selectRow(qBound(0, row, m_layaway->rowCount() - 1));
    const int part = tvParts->currentIndex().row();
    try {
        m_parts->load(editing::workLines(dmData->dbLocal()));
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmeditorEntrega::reload")), mtError);
    }
    if (m_parts->rowCount() > 0)
        tvParts->selectRow(qBound(0, part, m_parts->rowCount() - 1));
    // Count and sum cover the layaway's own lines; the portion in the lower grid doesn't enter the
    // footer.
    Currency total;
    for (const LayawayLine &l : m_lines)
        total += l.total;
    lbFooter->setText(QStringLiteral("%1 partidas   %2").arg(m_lines.size()).arg(qv::acct::ui::moneyText(total)));
}

// Takes a portion of the selected line into the working copy: askDelivery supplies quantity and
// price, addDelivery() records them and reload() shows the result. A cancelled dialog returns
// before anything is changed.
void TfrmeditorEntrega::cmdEntregarClick()
{
    if (m_lines.empty())
        return;
    const QModelIndex i = tvApartados->currentIndex();
    // The grid row serves directly as index into m_lines, so the grid must keep that vector's
    // order. Without a selection the first line is used; the vector is known not to be empty here.
    LayawayLine &line = m_lines[std::size_t(i.isValid() ? i.row() : 0)];
    if (line.pending() <= 0) {
        say(QStringLiteral("No se encontró productos para entregar."), mtError);
        return;
    }
    bool priceList = true;
    for (const editing::WorkLine &w : m_parts->rows())
        priceList = priceList && w.idDoc != line.id;
    double qty = 0;
    Currency price;
    if (!askDelivery || !askDelivery(line, priceList, qty, price))
        return;
    // Price comes before quantity here, the reverse of askDelivery's order.
    if (!addDelivery(*dmData, line, price, qty))
        say(QStringLiteral("No se pudo procesar el registro seleccionado."), mtError);
    reload();
}

// Hands all the lines to deliverAll() without asking for quantities or prices. The reload follows
// success and failure alike, so the grids show what is stored.
void TfrmeditorEntrega::cmdFullentregaClick()
{
    if (!deliverAll(*dmData, m_lines))
        say(QStringLiteral("No se pudo procesar el registro seleccionado."), mtError);
    reload();
}

void TfrmeditorEntrega::cmdEditClick()
{
    if (m_parts->rowCount() == 0)
        return;
    const QModelIndex i = tvParts->currentIndex();
    // A copy, since the row must stay unchanged if the editor is cancelled.
    const editing::WorkLine l = m_parts->row(i.isValid() ? i.row() : 0);
    QString desc = l.descShort, obs = l.obs;
    // The editor starts from the price with tax, and taxBox starts true to say so: 100 plus 16 is
    // offered as 116. Both values go on to editWorkLine(), which needs the flag to read the price.
    Currency price = l.price + l.tax;
    bool taxBox = true;
    if (!editLine || !editLine(desc, price, taxBox, obs))
        return;
    try {
        // Only the note text travels inside the line; description and price are passed separately.
        // The grid shows the change after reload() has read it back.
        editing::WorkLine changed = l;
        changed.obs = obs;
        editing::editWorkLine(*dmData, changed, desc, price, taxBox);
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmeditorEntrega::cmdEditClick")), mtError);
    }
    reload();
}

// Takes a portion back out of the working copy. undoDelivery() gets the layaway lines along with
// the work row because the portion came from one of them. With no row selected, the first is used.
void TfrmeditorEntrega::cmdNoentregarClick()
{
    if (m_lines.empty() || m_parts->rowCount() == 0)
        return;
    const QModelIndex i = tvParts->currentIndex();
    try {
        undoDelivery(*dmData, m_parts->row(i.isValid() ? i.row() : 0), m_lines);
    } catch (const qv::DbError &err) {
        say(qv::engineMessage(err, QStringLiteral("TfrmeditorEntrega::cmdNoentregarClick")), mtError);
    }
    reload();
}

// Checks, gathers the input, charges, asks for the seller and only then saves. A return on the way
// leaves the window open, and accept() is reached only after saveDelivery() reports success.
void TfrmeditorEntrega::cmdOkClick()
{
    if (!pnNota->checkFinish(m_parts->rowCount() > 0, tvParts, FCID))
        return;
    if (gbAdicional->isVisible()) {
        // An empty selection would convert to 0 further down, the same value an unticked box
        // gives, so the assignment would vanish without a word. The mechanic is tested for the
        // same reason.
        if (chVehiculo->isChecked() && cbVehiculo->currentIndex() < 0) {
            cbVehiculo->setFocus();
            return refuse(
                QStringLiteral("Debe de seleccionar un vehículo del listado correspondiente."));
        }
        if (chMecanico->isChecked() && cbMecanico->currentIndex() < 0) {
            cbMecanico->setFocus();
            return refuse(
                QStringLiteral("Debe de seleccionar un mecánico del listado correspondiente."));
        }
    }
    NoteInput in;
    in.layaway = FID;
    in.client = FCID;
    in.user = dmData->FIdUser;
    pnNota->fill(in);
    in.lines = m_parts->rows();
    // With the group hidden, vehicle and mechanic keep the defaults of NoteInput.
    if (gbAdicional->isVisible()) {
        in.vehicle = chVehiculo->isChecked() ? cbVehiculo->currentData().toInt() : 0;
        in.mechanic = chMecanico->isChecked() ? cbMecanico->currentData().toInt() : 0;
    }
    // Cleared first because an earlier try may have left amounts: cash charged, seller cancelled,
    // then the state changed to "Pendiente", which opens no charge screen.
    Frecibido = Fcambio = Currency();
    // The totals must exist before the charge, since FTTotal is the amount the charge screen asks
    // for.
    const editing::Totals t = editing::lineTotals(in.lines, dmData->FNO_DIGITS);
    FTSub = t.sub;
    FTTax = t.tax;
    FTTotal = t.total;
    if (!qv::acct::layaway::ui::NotePanel::chargeCash(in, FTTotal, charge))
        return;
    Frecibido = in.received;
    Fcambio = in.change;
    // One seller for the note and its exit, asked before anything is written.
    if (dmData->activate_vendedor()) {
        Currency percent;
        // A cancel here also discards the tenders just entered: the next click builds a new
        // NoteInput and charges again.
        if (!pickSeller || !pickSeller(in.seller, percent) || in.seller < 0)
            return;
        in.sellerPercent = percent.toDouble();
    }
    const NoteResult r = saveDelivery(*dmData, in);
    if (!r.ok()) {
        TSpanishDialog::ShowError(QStringLiteral("No se pudo registrar la entrega; no se guardó nada.\r\n\r\n") +
                                  r.error);
        return;
    }
    FIDNote = r.note;
    FIDExit = r.exit;
    // Only the exit is printed, with a template chosen by the note's state.
    if (print)
        print(r.exit, exitTemplate(in.state));
    pnNota->edCuenta->clear();
    accept();
}
