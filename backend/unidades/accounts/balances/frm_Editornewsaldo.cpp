/*
 * Lets the user pick a client, type an amount and save it as a balance in favour. The picker's
 * answer goes through cargar_cliente(), which sets m_client and the name on the client bar
 * together; cmdOkClick() relies on that id, has the amount checked, and closes the window only
 * once the row is written. Database work goes through the global dmData, which must exist before a
 * client is loaded.
 */
#include "accounts/balances/frm_Editornewsaldo.h"

#include "core/db/EngineError.h"
#include "accounts/balances/NewBalance.h"
#include "accounts/clients/frm_ClientAdmin.h"
#include "core/ui/NumberBoxes.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

TfrmEditornewsaldo::TfrmEditornewsaldo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditornewsaldo"));
    setWindowTitle(QStringLiteral("Editor saldo a favor"));
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Editor saldo a favor"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    head->addWidget(title, 1);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("X"));
    head->addWidget(SpeedButton1);
    root->addLayout(head);
    lbCliente = button("lbCliente", QStringLiteral("De click para seleccionar al cliente"));
    lbCliente->setToolTip(QStringLiteral("De click para seleccionar al cliente"));
    lbCliente->setFlat(true);
    root->addWidget(lbCliente);
    root->addWidget(new QLabel(QStringLiteral("Monto del saldo a favor")));
    // Kept in a local of the derived type because setWhat() is not part of QDoubleSpinBox, the
    // type of the curMonto member.
    auto *amount = named(new qv::ui::NumberSpinBox, "curMonto");
    amount->setWhat(QStringLiteral("El monto"));
    curMonto = amount;
    curMonto->setDecimals(6);
    // Negative amounts can be typed on purpose of the check: -5 reaches newBalanceRefusal() and
    // gets its message instead of being clamped to 0. Without a range, Qt's default maximum of
    // 99.99 would apply.
    curMonto->setRange(-999999999.0, 999999999.0);
    curMonto->setPrefix(QStringLiteral("$"));
    root->addWidget(curMonto);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("Guardar"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancelar"));
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    // The default picker; being a public std::function, it can be replaced after construction. The
    // id is written only when a client was accepted.
    pickClient = [this](int &id) {
        TfrmClientAdmin picker(this);
        picker.Tag = 3;
        if (picker.exec() != QDialog::Accepted)
            return false;
        id = picker.FIDCliente;
        return true;
    };
    connect(lbCliente, &QPushButton::clicked, this, &TfrmEditornewsaldo::lbClienteClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditornewsaldo::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 200);
}

void TfrmEditornewsaldo::lbClienteClick()
{
    int id = 0;
    // A cancelled or missing picker passes 0, which loads the main client rather than leaving the
    // bar as it was.
    cargar_cliente(pickClient && pickClient(id) ? id : 0);
}

void TfrmEditornewsaldo::cargar_cliente(int id)
{
    try {
        // A positive id selects that client; otherwise the first one flagged b_main = 1 is taken.
        QSqlQuery q = id > 0 ? qv::run(dmData->dbQXV2(),
                                       QStringLiteral("select id,name,no_cuenta,b_tipo,rfc from cat_clients where id = ?"),
                                       {id})
                             : qv::run(dmData->dbQXV2(), QStringLiteral("select first 1 id,name,no_cuenta,b_tipo,rfc "
                                                                        "from cat_clients where b_main = 1"));
        // When no row comes back, the former id and name both stay, so the bar never shows one
        // client while another is saved.
        if (q.next()) {
            m_client = q.value(0).toInt();
            lbCliente->setText(qv::dbText(q.value(1)).trimmed());
        }
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmEditornewsaldo::cargar_cliente")),
                                   mtError, mbOK);
    }
}

void TfrmEditornewsaldo::cmdOkClick()
{
    // With no client loaded the button does nothing and shows no message here; m_client is 0 until
    // the first successful load.
    if (m_client <= 0 || !qv::ui::numbersAccepted(this))
        return;
    const qv::Currency amount = qv::Currency::fromDouble(curMonto->value());
    if (const QString refusal = qv::acct::newBalanceRefusal(amount); !refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        curMonto->setFocus();
        return;
    }
    // On failure the window stays open with the client and amount in place, so the user can try
    // again.
    if (!qv::acct::recordNewBalance(*dmData, m_client, amount, QDate::currentDate())) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se guardó el saldo a favor: ") + dmData->lastScriptError(), mtError,
                                   mbOK);
        return;
    }
    accept();
}
