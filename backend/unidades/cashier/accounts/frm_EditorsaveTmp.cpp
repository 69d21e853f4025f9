/*
 * Asks for the details of a sale to be parked or an account to be opened and hands them back to
 * the caller. askParkDetails puts the known values in, runs the dialog and copies the answers out.
 * showEvent resets the result fields and shows or hides the optional panels, and cmdOkClick checks
 * the input and sets FTipo and FBCobrar before accepting. FstrCliente and Tag must be set before
 * the dialog is shown, because showEvent reads them.
 */
#include "cashier/accounts/frm_EditorsaveTmp.h"

#include "cashier/accounts/AccountDialogs.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/ui/FormWidgets.h"
#include "sales/charge/frm_sale_widgets.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QVBoxLayout>

using qv::ui::named;

TfrmEditorsaveTmp::TfrmEditorsaveTmp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorsaveTmp"));
    setWindowTitle(QStringLiteral("Datos"));
    resize(560, 460);
    auto *l = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    edDesc = named(new QLineEdit, "edDesc");
    memComentario = named(new QPlainTextEdit, "memComentario");
    f->addRow(QStringLiteral("Descripción"), edDesc);
    f->addRow(QStringLiteral("Comentarios"), memComentario);
    l->addLayout(f);

    pnCalendar = named(new QWidget, "pnCalendar");
    auto *cal = new QFormLayout(pnCalendar);
    date_ = named(new QDateEdit, "date_");
    date_->setCalendarPopup(true);
    hora_ = named(new QTimeEdit, "hora_");
    cal->addRow(QStringLiteral("Fecha de entrega :"), date_);
    cal->addRow(QStringLiteral(" Hora de entrega  :"), hora_);
    l->addWidget(pnCalendar);

    pnPagado = named(new QWidget, "pnPagado");
    auto *paid = new QFormLayout(pnPagado);
    chCobrar = named(new QCheckBox(QStringLiteral("Desea dejar un anticipo")), "chCobrar");
    lucbPmtMtd = named(new QComboBox, "lucbPmtMtd");
    edMonto = qv::ui::amountEdit("edMonto");
    paid->addRow(chCobrar);
    paid->addRow(QStringLiteral("Forma de pago : "), lucbPmtMtd);
    paid->addRow(QStringLiteral("Monto : "), edMonto);
    l->addWidget(pnPagado);

    pnImpr = named(new QWidget, "pnImpr");
    auto *impr = new QFormLayout(pnImpr);
    spnPrint = named(new QSpinBox, "spnPrint");
    spnPrint->setRange(0, 99);
    impr->addRow(QStringLiteral(" # impresiones"), spnPrint);
    l->addWidget(pnImpr);

    auto *row = new QHBoxLayout;
    spnKey = qv::ui::button("spnKey", QStringLiteral("Teclado"));
    row->addWidget(spnKey);
    row->addStretch();
    cmdOk = qv::ui::button("cmdOk", QStringLiteral("Guardar F5"));
    cmdCliente = qv::ui::button("cmdCliente", QStringLiteral("Cerrar F6"));
    row->addWidget(cmdOk);
    row->addWidget(cmdCliente);
    l->addLayout(row);

    const auto enableAdvance = [this](bool on) {
        lucbPmtMtd->setEnabled(on);
        edMonto->setEnabled(on);
    };
    connect(chCobrar, &QCheckBox::toggled, this, enableAdvance);
    // toggled fires only on a change and the box starts unticked, so the first state has to be set
    // by hand.
    enableAdvance(false);
    connect(edDesc, &QLineEdit::returnPressed, this, &TfrmEditorsaveTmp::cmdOkClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditorsaveTmp::cmdOkClick);
    connect(cmdCliente, &QPushButton::clicked, this, &QDialog::reject);
    connect(spnKey, &QPushButton::clicked, this, [] { dmDatalocal->OpenKeyVirtual(); });
    connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this, &TfrmEditorsaveTmp::cmdOkClick);
    connect(new QShortcut(Qt::Key_F6, this), &QShortcut::activated, this, &QDialog::reject);
}

void TfrmEditorsaveTmp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FTipo = 0;
    FBCobrar = false;
    spnKey->setVisible(dmData->virtual_key_active());
    pnPagado->setVisible(dmData->estatus_pagadotmp());
    pnCalendar->setVisible(dmData->ver_calendario());
    // Replaces whatever edDesc held, which is why askParkDetails passes the text through
    // FstrCliente and not straight into the field.
    edDesc->setText(FstrCliente);
    date_->setDate(QDate::currentDate());
    hora_->setTime(QTime::currentTime());
    // showEvent can run more than once for the same dialog; without clearing, the payment forms
    // would be listed twice.
    lucbPmtMtd->clear();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select id, name from cat_pmtmtd where id_metodopago = ? order by id"), {1});
        while (q.next())
            lucbPmtMtd->addItem(qv::dbText(q.value(1)), q.value(0).toInt());
    } catch (const qv::DbError &e) {
        // A failed read is only logged and the dialog still opens. If the list is empty the index
        // below becomes -1, which askParkDetails passes on as no payment form.
        TdmData::Bitacora(QStringLiteral("formas de pago: ") + QString::fromUtf8(e.what()));
    }
    lucbPmtMtd->setCurrentIndex(lucbPmtMtd->count() > 0 ? 0 : -1);
    pnImpr->setVisible(Tag == -100);
    edDesc->setFocus();
}

// Reached from the button, F5 and Enter in edDesc. A failed check returns before accept(), so the
// dialog stays open with what was typed.
void TfrmEditorsaveTmp::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    const QString error = qv::accounts::parkDescriptionError(edDesc->text());
    if (!error.isEmpty()) {
        TSpanishDialog::MessageDlg(error, mtError, mbOK);
        edDesc->setFocus();
        return;
    }
    FTipo = dmData->activate_mesas() ? 1 : 0;
    // isHidden() looks at the panel's own flag, so a tick on a panel that the settings have hidden
    // does not count as an advance.
    FBCobrar = !pnPagado->isHidden() && chCobrar->isChecked();
    accept();
}

namespace qv::accounts {

// d is left untouched when the user cancels. Date and time are copied even when pnCalendar is
// hidden; they then hold the moment the dialog was shown.
bool askParkDetails(QWidget *parent, qv::ParkDetails &d)
{
    TfrmEditorsaveTmp w(parent);
    w.FstrCliente = d.cliente;
    w.Fbrestau = d.restaurant;
    w.memComentario->setPlainText(d.notas);
    if (w.exec() != QDialog::Accepted)
        return false;
    d.desc = w.edDesc->text();
    d.tipo = w.FTipo;
    d.notas = w.memComentario->toPlainText();
    d.date = w.date_->date();
    d.time = w.hora_->time();
    d.cobrar = w.FBCobrar;
    // Without an advance a typed amount is dropped: 50 entered and the box unticked again gives
    // monto 0 and formaPago -1.
    d.monto = d.cobrar ? qv::ui::amountOf(w.edMonto) : Currency();
    d.formaPago = d.cobrar && w.lucbPmtMtd->currentIndex() >= 0 ? w.lucbPmtMtd->currentData().toInt() : -1;
    return true;
}

} // namespace qv::accounts
