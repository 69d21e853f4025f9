/*
 * Splits account FID into a chosen number of equal accounts. showEvent reads the account's lines
 * and total, showShare recalculates the displayed share whenever the number changes, and saveClick
 * asks for confirmation and lets splitEqually do the work. FID and FstrCuenta must be set before
 * the window is shown, since showEvent uses both. The window closes as accepted only after a
 * successful split.
 */
#include "cashier/accounts/frm_Editordivpartesiguales.h"
#include "core/db/EngineError.h"

#include "cashier/accounts/AccountReshape.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/ui/FormWidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace acc = qv::accounts;

TfrmEditordivpartesiguales::TfrmEditordivpartesiguales(QWidget *parent) : QDialog(parent)
{
    using qv::ui::button;
    using qv::ui::named;
    setObjectName(QStringLiteral("frmEditordivpartesiguales"));
    setWindowTitle(QStringLiteral("División en partes iguales"));
    auto *l = new QVBoxLayout(this);
    Panel1 = named(new QLabel, "Panel1");
    QFont big = Panel1->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Panel1->setFont(big);
    l->addWidget(Panel1);
    auto *row = new QHBoxLayout;
    cxButton1 = button("cxButton1", QStringLiteral("-"));
    spnQty = named(new QSpinBox, "spnQty");
    // Two is the least that divides anything. The - and + buttons step this same spin box, so they
    // stop at 2 and 100 as well.
    spnQty->setRange(2, 100);
    spnQty->setValue(2);
    cxButton2 = button("cxButton2", QStringLiteral("+"));
    row->addWidget(new QLabel(QStringLiteral("Número de cuentas")));
    row->addWidget(cxButton1);
    row->addWidget(spnQty);
    row->addWidget(cxButton2);
    l->addLayout(row);
    l->addWidget(new QLabel(QStringLiteral("Total en subcuentas")));
    pnSubCuentas = named(new QLabel, "pnSubCuentas");
    pnSubCuentas->setFont(big);
    l->addWidget(pnSubCuentas);
    auto *buttons = new QHBoxLayout;
    cxButton3 = button("cxButton3", QStringLiteral("Guardar"));
    cxButton4 = button("cxButton4", QStringLiteral("Cancelar"));
    buttons->addStretch();
    buttons->addWidget(cxButton3);
    buttons->addWidget(cxButton4);
    l->addLayout(buttons);
    connect(cxButton1, &QPushButton::clicked, spnQty, [this] { spnQty->stepDown(); });
    connect(cxButton2, &QPushButton::clicked, spnQty, [this] { spnQty->stepUp(); });
    connect(spnQty, &QSpinBox::valueChanged, this, &TfrmEditordivpartesiguales::showShare);
    connect(cxButton3, &QPushButton::clicked, this, &TfrmEditordivpartesiguales::saveClick);
    connect(cxButton4, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditordivpartesiguales::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Read before the total: a line altered between the two reads then differs from m_shown and
    // does not pass for the state the user saw.
    m_shown = acc::linesAsRead(dmData->dbQXV2(), FID);
    // In SQL the sum over an account without lines is NULL; coalesce turns it into 0.
    FTotal = qv::Currency::fromVariant(
        qv::scalar(dmData->dbQXV2(), QStringLiteral("select coalesce(sum(p.total), 0) from tbl_espera_items p "
                                                    "where p.id_espera = ?"),
                   {FID}));
    Panel1->setText(qv::formatMaskMoney(FTotal));
    setWindowTitle(QStringLiteral("División en partes iguales (") + FstrCuenta + QLatin1Char(')'));
    // Opening does not change spnQty, so valueChanged does not fire and the share has to be drawn
    // here.
    showShare();
}

void TfrmEditordivpartesiguales::showShare()
{
    pnSubCuentas->setText(qv::formatMaskMoney(acc::equalShare(FTotal, spnQty->value())));
}

void TfrmEditordivpartesiguales::saveClick()
{
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de dividir la cuenta?"), mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    acc::Reshape r;
    {
        // Held for the split only and released before the message boxes, which wait for the user.
        QMutexLocker lock(&dmData->scriptLock());
        r = acc::splitEqually(dmData->dbQXV2(), FID, spnQty->value(), FstrCuenta, dmData->FNO_DIGITS, m_shown);
    }
    // A change by someone else gets its own warning, apart from real errors. Either way the method
    // returns before accept(), so the window stays open with the chosen number.
    if (r.changedMeanwhile) {
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
        return;
    }
    if (!r.ok) {
        TSpanishDialog::MessageDlg(QStringLiteral("La cuenta no se dividió: ") +
                                       qv::shownText(r.error, QStringLiteral("Dividir cuenta")),
                                   mtError, mbOK);
        return;
    }
    TSpanishDialog::MessageDlg(QString::fromUtf8(acc::DivididaIguales), mtInformation, mbOK);
    accept();
}
