/*
 * Lets the user tick lines of account FID and moves them to another account. Showing the dialog
 * takes a reading of the lines for the later change check and copies them into a draft in the
 * local database, which feeds the table. Each tick is written back to that draft, and acceptClick
 * takes the selection from there, asks pickTarget for the destination and calls moveLines.
 */
#include "cashier/accounts/frm_EditorTransferir.h"
#include "core/db/EngineError.h"

#include "cashier/accounts/frm_cuentasabiertas.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/ui/FormWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QTableView>
#include <QVBoxLayout>

namespace acc = qv::accounts;
using Row = qv::accounts::draft::Row;

TfrmEditorTransferir::TfrmEditorTransferir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorTransferir"));
    setWindowTitle(QStringLiteral("Selector de productos"));
    resize(820, 560);
    auto *l = new QVBoxLayout(this);
    lbName = qv::ui::named(new QLabel, "lbName");
    l->addWidget(lbName);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The first column displays no value, only a check state. Its setter updates both the row in
    // memory and the local draft; without the draft write, acceptClick would not see the tick.
    sqlLines = new Model(
        {{
            {QStringLiteral("Seleccionar"), [](const Row &) { return QVariant(); }, Qt::AlignCenter,
             [](Row &r, const QVariant &v) {
                 r.chosen = v.toBool();
                 acc::draft::choose(dmData->dbLocal(), r.seq, r.chosen);
                 return true;
             },
             [](const Row &r) { return r.chosen; }},
            {QStringLiteral("Cantidad"), [](const Row &r) { return r.qty; }, right},
            {QStringLiteral("Unitario"), [](const Row &r) { return qv::formatMaskMoney(r.precioReal); }, right},
            {QStringLiteral("Total"), [](const Row &r) { return qv::formatMaskMoney(r.total); }, right},
            {QStringLiteral("Descripción"), [](const Row &r) { return r.desc; }},
        }},
        this);
    tvTk1 = qv::ui::named(new QTableView, "tvTk1");
    tvTk1->setModel(sqlLines);
    tvTk1->verticalHeader()->hide();
    tvTk1->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(tvTk1, 1);
    auto *buttons = new QHBoxLayout;
    cxButton1 = qv::ui::button("cxButton1", QStringLiteral("Aceptar"));
    cxButton2 = qv::ui::button("cxButton2", QStringLiteral("Cancelar"));
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    l->addLayout(buttons);
    // FID and FstrName are read when the picker opens, not here, where they are not yet set.
    // target is written only on acceptance.
    pickTarget = [this](int &target) {
        Tfrmcuentasabiertas picker(this);
        picker.Tag = 1;
        picker.FID = FID;
        picker.FstrName = FstrName;
        if (picker.exec() != QDialog::Accepted)
            return false;
        target = picker.FIDSelect;
        return true;
    };
    connect(cxButton1, &QPushButton::clicked, this, &TfrmEditorTransferir::acceptClick);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditorTransferir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    lbName->setText(QStringLiteral("Cuenta seleccionada : ") + FstrName);
    // Read before the draft is filled, so a change that lands between the two reads still differs
    // from m_shown.
    m_shown = acc::linesAsRead(dmData->dbQXV2(), FID);
    acc::draft::start(dmData->dbLocal(), dmData->dbQXV2(), FID);
    sqlLines->load(acc::draft::lines(dmData->dbLocal()));
}

void TfrmEditorTransferir::acceptClick()
{
    const QList<int> chosen = acc::draft::chosenLines(dmData->dbLocal());
    int target = 0;
    // Tested from left to right: with nothing ticked the picker does not open. A cancelled picker
    // or a target of 0 or less also returns quietly, leaving the dialog open.
    if (chosen.isEmpty() || !pickTarget(target) || target <= 0)
        return;
    acc::Reshape r;
    {
        // The script lock covers only the move. It is released before the message boxes, which
        // would otherwise hold it until the user closed them.
        QMutexLocker lock(&dmData->scriptLock());
        r = acc::moveLines(dmData->dbQXV2(), FID, target, chosen, m_shown);
    }
    if (r.changedMeanwhile) {
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
        return;
    }
    if (!r.ok) {
        TSpanishDialog::MessageDlg(QStringLiteral("Los productos no se transfirieron: ") +
                                       qv::shownText(r.error, QStringLiteral("Transferir productos")),
                                   mtError, mbOK);
        return;
    }
    TSpanishDialog::MessageDlg(QString::fromUtf8(acc::Transferidos), mtInformation, mbOK);
    accept();
}
