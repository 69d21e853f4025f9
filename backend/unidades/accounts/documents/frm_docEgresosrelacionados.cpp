/*
 * Shows the egress documents related to one invoice or payment complement and lets the user
 * request the cancellation of one or query its status. The caller sets FTipo and FID before
 * showing the window, since showEvent() loads the rows from them. Both buttons go through run(),
 * which calls a replaceable hook on the focused row, releases the documents tied to it if the hook
 * returns true, and reads the list again.
 */
#include "accounts/documents/frm_docEgresosrelacionados.h"

#include "core/db/EngineError.h"
#include "accounts/ui/AccountWidgets.h"
#include "cancel/Cancelacion.h"
#include "cancel/frm_cancelacion.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/frm_splash.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

using qv::acct::RelatedEgressRow;
using qv::ui::button;
using qv::ui::named;

TfrmdocEgresosrelacionados::TfrmdocEgresosrelacionados(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmdocEgresosrelacionados"));
    setWindowTitle(QStringLiteral("Documentos de egreso relacionados"));
    using R = RelatedEgressRow;
    // The entries follow the order of the Column enum, which must change together with them. Total
    // is turned into text for display only; the hooks take the amount from the row itself.
    m_model = new Model({{{QStringLiteral("Folio"), [](const R &r) { return QVariant(r.folio); }},
                          {QStringLiteral("UUID"), [](const R &r) { return QVariant(r.uid); }},
                          {QStringLiteral("Total"), [](const R &r) { return QVariant(qv::acct::ui::moneyText(r.total)); },
                           Qt::AlignRight | Qt::AlignVCenter},
                          {QStringLiteral("RFC Cliente"), [](const R &r) { return QVariant(r.rfc); }},
                          {QStringLiteral("Correo"), [](const R &r) { return QVariant(r.email); }},
                          {QStringLiteral("Estatus"), [](const R &r) { return QVariant(r.estatus); }}}},
                        this);
    auto *root = new QVBoxLayout(this);
    tvNoteCredito = qv::acct::ui::rowGrid("tvNoteCredito", m_model);
    root->addWidget(tvNoteCredito, 1);
    auto *row = new QHBoxLayout;
    cmdCancelBill = button("cmdCancelBill", QStringLiteral("Cancelar factura"));
    cmdStatusCancel = button("cmdStatusCancel", QStringLiteral("Estatus de factura"));
    cmdClose = button("cmdClose", QStringLiteral("Cerrar"));
    row->addWidget(cmdCancelBill);
    row->addWidget(cmdStatusCancel);
    row->addStretch();
    row->addWidget(cmdClose);
    root->addLayout(row);
    connect(cmdCancelBill, &QPushButton::clicked, this, &TfrmdocEgresosrelacionados::cmdCancelBillClick);
    connect(cmdStatusCancel, &QPushButton::clicked, this, &TfrmdocEgresosrelacionados::cmdStatusCancelClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Default hooks, kept as members so that a caller can replace them. The two calls take the
    // same data in a different order, so check the arguments one by one when changing either.
    cancelarFactura = [](QWidget *parent, const RelatedEgressRow &r) {
        return qv::cfdi::ui::cancelarFactura(parent, r.uid, r.id, r.email, 0, r.rfc, r.total.toString(2));
    };
    consultarEstatus = [](const RelatedEgressRow &r) {
        return qv::cfdi::ConsultarEstatusFactura(*dmData, r.uid, r.email, r.rfc, r.total.toString(2), 0, r.id);
    };
    liberarNotas = [](QWidget *parent, int idBill) { qv::cfdi::ui::cancelar_notas_to_Bill(parent, idBill); };
    resize(820, 360);
}

void TfrmdocEgresosrelacionados::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reopen(0);
}

// Reads the list again and selects the row with focusId, or the first row if it is gone. The 0
// passed by showEvent() is meant to match no row. After a failed read the table is emptied, so no
// action can run on old rows.
void TfrmdocEgresosrelacionados::reopen(int focusId)
{
    try {
        m_model->load(qv::acct::relatedEgress(dmData->dbQXV2(), FTipo, FID));
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmdocEgresosrelacionados::reopen")),
                                   mtError, mbOK);
        m_model->load({});
    }
    int at = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->row(i).id == focusId)
            at = i;
    if (m_model->rowCount() > 0)
        tvNoteCredito->selectRow(at);
}

void TfrmdocEgresosrelacionados::run(const std::function<bool(const RelatedEgressRow &)> &call)
{
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex i = tvNoteCredito->currentIndex();
    // A copy, not a reference, so the row's data stays valid while processEvents() and the hook
    // let other events run.
    const RelatedEgressRow r = m_model->row(i.isValid() ? i.row() : 0);
    auto wait = std::make_unique<TfrmSplash>(this);
    wait->show();
    QCoreApplication::processEvents();
    // A status query can also find that the document ended cancelled, so both buttons share this
    // release step.
    if (call(r) && liberarNotas)
        liberarNotas(this, r.id);
    // The splash goes first because reopen() may have to show an error message.
    wait.reset();
    reopen(r.id);
}

void TfrmdocEgresosrelacionados::cmdCancelBillClick()
{
    // An unset hook counts as false: nothing is released, and the list is just read again.
    run([this](const RelatedEgressRow &r) { return cancelarFactura && cancelarFactura(this, r); });
}

void TfrmdocEgresosrelacionados::cmdStatusCancelClick()
{
    run([this](const RelatedEgressRow &r) { return consultarEstatus && consultarEstatus(r); });
}
