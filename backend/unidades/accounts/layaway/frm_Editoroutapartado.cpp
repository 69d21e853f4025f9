/*
 * Turns chosen pending exits of one layaway into a single sales note. Ticking an exit loads its
 * lines into the terminal's working copy and unticking drops them; the lower grid and the footer
 * are then reread from that copy. Finishing combines the note panel, those lines and the ticked
 * exits in a NoteInput, passes through the charge step, saves, prints and closes. The working copy
 * is shared through dmData, so it is emptied on first show and again on destruction.
 */
#include "accounts/layaway/frm_Editoroutapartado.h"

#include "accounts/layaway/ui/NotePanel.h"
#include "accounts/ui/AccountWidgets.h"
#include "core/db/EngineError.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/checkout/frm_finish.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::acct::layaway;
using qv::Currency;
using qv::ui::named;
namespace editing = qv::acct::editing;

namespace {

void refuse(const QString &text) { TSpanishDialog::ShowError(text); }

} // namespace

TfrmEditoroutapartado::TfrmEditoroutapartado(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditoroutapartado"));
    setWindowTitle(QStringLiteral("Convertir salidas de apartado a nota"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The last column shows no text, only a check box; its setter hands each edit to ticked(),
    // whose result says whether the tick was taken.
    m_exits = new ExitModel(
        {{{QStringLiteral("Folio"), [](const ExitRow &r) { return QVariant(r.exit.docNo); }},
          {QStringLiteral("Fecha"),
           [](const ExitRow &r) { return QVariant(r.exit.date.toString(QStringLiteral("dd/MM/yyyy"))); }},
          {QStringLiteral("Total"), [](const ExitRow &r) { return QVariant(qv::acct::ui::moneyText(r.exit.total)); },
           right},
          {QStringLiteral("Seleccionar"), [](const ExitRow &) { return QVariant(); }, Qt::AlignCenter,
           [this](ExitRow &r, const QVariant &v) { return ticked(r, v.toBool()); },
           [](const ExitRow &r) { return r.checked; }}}},
        this);
    m_parts = editing::ui::workLineModel(this);

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    tvSalidas = qv::acct::ui::rowGrid("tvSalidas", m_exits);
    top->addWidget(tvSalidas, 1);
    pnNota = new qv::acct::layaway::ui::NotePanel;
    top->addWidget(pnNota);
    root->addLayout(top, 1);
    tvParts = qv::acct::ui::rowGrid("tvParts", m_parts);
    tvParts->setColumnHidden(int(editing::ui::WorkColumn::Entregados), true);
    root->addWidget(tvParts, 1);
    lbFooter = named(new QLabel, "lbFooter");
    lbFooter->setAlignment(Qt::AlignRight);
    root->addWidget(lbFooter);
    cmdOk = qv::ui::okCancelRow(this, root, QStringLiteral("&Finalizar"));
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditoroutapartado::cmdOkClick);
    charge = qv::checkout::chargeWindow(this);
    print = [](int doc, int report) { dmData->printDocument(doc, report); };
    resize(960, 640);
}

TfrmEditoroutapartado::~TfrmEditoroutapartado()
{
    // Leaves no lines behind for the next user of the working copy, however the dialog was closed;
    // dmData is tested because it may be null by then.
    if (dmData)
        dmData->ClearTempParts();
}

void TfrmEditoroutapartado::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    m_loading = true;
    // Must come before any tick: the note takes every line of the working copy, so leftovers would
    // be sold with it.
    dmData->ClearTempParts();
    try {
        if (const auto h = editing::documentHeader(dmData->dbQXV2(), FID))
            pnNota->FCuenta = h->account;
        std::vector<ExitRow> rows;
        for (const PendingExit &p : pendingExits(dmData->dbQXV2(), FID))
            rows.push_back({p, false});
        m_exits->load(std::move(rows));
    } catch (const qv::DbError &err) {
        refuse(qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("Convertir salidas de apartado")));
    }
    pnNota->reset(true);
    m_loading = false;
    reloadParts();
}

// Moves the exit's lines first and sets the tick only on success, so a database error leaves the
// check box as it was. An unchanged state is turned away, which keeps loadExit from running twice
// for one exit.
bool TfrmEditoroutapartado::ticked(ExitRow &row, bool on)
{
    if (m_loading || row.checked == on)
        return false;
    try {
        if (on)
            loadExit(*dmData, row.exit.id);
        else
            dropExit(*dmData, row.exit.id);
    } catch (const qv::DbError &err) {
        refuse(qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("Convertir salidas de apartado")));
        return false;
    }
    row.checked = on;
    reloadParts();
    return true;
}

void TfrmEditoroutapartado::tickExit(int row, bool on)
{
    // Goes through the model, so a tick from code takes the same path through ticked() as a click.
    m_exits->setData(m_exits->index(row, int(Column::Seleccionar)), on ? Qt::Checked : Qt::Unchecked,
                     Qt::CheckStateRole);
}

void TfrmEditoroutapartado::reloadParts()
{
    try {
        // If the read throws, load is not reached: the grid keeps its previous rows and the footer
        // below is computed from them.
        m_parts->load(editing::workLines(dmData->dbLocal()));
    } catch (const qv::DbError &err) {
        refuse(qv::shownText(QString::fromUtf8(err.what()), QStringLiteral("Convertir salidas de apartado")));
    }
    const editing::Totals t = conversionTotals(m_parts->rows());
    lbFooter->setText(QStringLiteral("%1 descripciones   %2")
                          .arg(m_parts->rowCount())
                          .arg(qv::acct::ui::moneyText(t.total)));
}

void TfrmEditoroutapartado::cmdOkClick()
{
    if (!pnNota->checkFinish(m_parts->rowCount() > 0, tvSalidas, FCID))
        return;
    NoteInput in;
    in.layaway = FID;
    in.client = FCID;
    in.user = dmData->FIdUser;
    in.seller = FIDVendedor;
    pnNota->fill(in);
    in.lines = m_parts->rows();
    // The exits come from the ticks and the lines from the working copy; ticked() keeps the two in
    // step, so the note covers exactly the exits it will mark.
    for (const ExitRow &r : m_exits->rows())
        if (r.checked)
            in.exits.push_back(r.exit.id);
    // Cleared first so that a charge given up midway does not leave amounts from an earlier
    // attempt.
    Frecibido = Fcambio = Currency();
    // Uses the conversion's own sums, as the footer does: 2 units at 10.00 with 1.60 tax each give
    // 20.00 and 3.20.
    const editing::Totals t = conversionTotals(in.lines);
    FTSub = t.sub;
    FTTax = t.tax;
    FTTotal = t.total;
    // False ends the attempt before anything is saved; the dialog stays open with its ticks. On
    // success the received amount and the change are read back from `in`.
    if (!qv::acct::layaway::ui::NotePanel::chargeCash(in, FTTotal, charge))
        return;
    Frecibido = in.received;
    Fcambio = in.change;
    const NoteResult r = saveConversion(*dmData, in);
    // The save is one transaction, so a failure, such as an exit no longer pending, writes nothing
    // and the user can change the selection and retry.
    if (!r.ok()) {
        refuse(QStringLiteral("No se pudo convertir las salidas; no se guardó nada.\r\n\r\n") +
               qv::shownText(r.error, QStringLiteral("Convertir salidas de apartado")));
        return;
    }
    FIDNote = r.note;
    // Printing follows the save because it needs the note's id; an empty `print` skips it.
    if (print)
        print(r.note, 1002);
    pnNota->edCuenta->clear();
    accept();
}
