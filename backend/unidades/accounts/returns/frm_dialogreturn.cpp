/*
 * Lets the user choose how the money of a return goes back and leaves the answer in two public
 * fields. Every showing reloads the list of tenders from the database, and the check box decides
 * whether that list and its button can be used. The handlers that accept write both
 * FTipoDevolucion and FFormapago first, so the two are meant to be read together and only after
 * Accepted. FStatus has to be set before the user clicks, because the balance choice depends on
 * it.
 */
#include "accounts/returns/frm_dialogreturn.h"

#include "core/db/EngineError.h"
#include "accounts/ui/AccountWidgets.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

Tfrmdialogreturn::Tfrmdialogreturn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmdialogreturn"));
    setWindowTitle(QStringLiteral("Opciones de devolución"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Monto de la devolución")));
    edSaldo = named(new QLineEdit, "edSaldo");
    edSaldo->setReadOnly(true);
    edSaldo->setAlignment(Qt::AlignRight);
    root->addWidget(edSaldo);
    cmdEfectivo = button("cmdEfectivo", QStringLiteral("Devolución en efectivo"));
    cmdSaldofavor = button("cmdSaldofavor", QStringLiteral("Saldo a favor para futuras compras"));
    root->addWidget(cmdEfectivo);
    root->addWidget(cmdSaldofavor);
    auto *other = new QGroupBox;
    auto *o = new QVBoxLayout(other);
    chOtro = named(new QCheckBox(QStringLiteral("Otro método")), "chOtro");
    lucbFormapago = named(new QComboBox, "lucbFormapago");
    cmdAplicar = button("cmdAplicar", QStringLiteral("Aplicar"));
    o->addWidget(chOtro);
    o->addWidget(lucbFormapago);
    o->addWidget(cmdAplicar);
    root->addWidget(other);
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar operación"));
    root->addWidget(cmdCancel);
    connect(cmdEfectivo, &QPushButton::clicked, this, &Tfrmdialogreturn::cmdEfectivoClick);
    connect(cmdSaldofavor, &QPushButton::clicked, this, &Tfrmdialogreturn::cmdSaldofavorClick);
    connect(cmdAplicar, &QPushButton::clicked, this, &Tfrmdialogreturn::cmdAplicarClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chOtro, &QCheckBox::toggled, this, &Tfrmdialogreturn::chOtroChanged);
    // toggled fires only on a change, so the unticked starting state has to be applied by hand.
    chOtroChanged();
    resize(380, 330);
}

void Tfrmdialogreturn::setAmount(qv::Currency amount)
{
    edSaldo->setText(qv::acct::ui::moneyText(amount));
}

void Tfrmdialogreturn::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // FTipoDevolucion is not reset here, so after a cancel it can still hold the choice of an
    // earlier run.
    FFormapago = -1;
    // Without this a second showing would append the same tenders again.
    lucbFormapago->clear();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select m.id, m.name, m.clave from cat_pmtmtd m where ID_METODOPAGO < 2 "
                                             "order by m.id"));
        while (q.next())
            lucbFormapago->addItem(qv::dbText(q.value(2)).trimmed() + QStringLiteral(" - ") + qv::dbText(q.value(1)),
                                   q.value(0).toInt());
    } catch (const qv::DbError &err) {
        // A failed query leaves the dialog open with the rows read so far; the cash and balance
        // buttons do not need the list.
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("Tfrmdialogreturn::showEvent")), mtError,
                                   mbOK);
    }
    // -1 on an empty list is what cmdAplicarClick tests before it takes the row's id.
    lucbFormapago->setCurrentIndex(lucbFormapago->count() > 0 ? 0 : -1);
    chOtroChanged();
}

void Tfrmdialogreturn::chOtroChanged()
{
    lucbFormapago->setEnabled(chOtro->isChecked());
    cmdAplicar->setEnabled(chOtro->isChecked());
}

void Tfrmdialogreturn::cmdEfectivoClick()
{
    FTipoDevolucion = 0;
    // Cash stores 0 as tender, which tells it from the -1 of a balance in favour.
    FFormapago = 0;
    accept();
}

// Only a sale with FStatus 1 gets past the check; any other gets the message and the dialog stays
// open with its fields unchanged.
void Tfrmdialogreturn::cmdSaldofavorClick()
{
    if (FStatus != 1) {
        TSpanishDialog::MessageDlg(QStringLiteral("Solo se puede aplicar saldo a favor para notas pagadas, \n\rpara "
                                                  "notas pendientes aplique devolución de efectivo."),
                                   mtInformation, mbOK);
        return;
    }
    FTipoDevolucion = 1;
    FFormapago = -1;
    accept();
}

void Tfrmdialogreturn::cmdAplicarClick()
{
    if (!chOtro->isChecked())
        return;
    if (lucbFormapago->currentIndex() < 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado una forma de pago."), mtInformation, mbOK);
        return;
    }
    // Same type as cash: only FFormapago, here the id kept as the row's data, tells the two apart.
    FTipoDevolucion = 0;
    FFormapago = lucbFormapago->currentData().toInt();
    accept();
}
