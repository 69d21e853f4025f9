/*
 * Lets the user tick the serial numbers of one product and hands the choice back as a single
 * string. Each time the dialog is shown, the available serials are read from both databases into
 * the grid's model, all unticked. OK gathers the ticked rows and closes the dialog only when the
 * choice passes the check against fQty. The caller must therefore set FIDProd and fQty before
 * showing it.
 */
#include "sales/checkout/frm_select_drawer_codes.h"

#include "core/db/EngineError.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/checkout/SerialCodes.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::named;

TfrmSelectDrawerCodes::TfrmSelectDrawerCodes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDrawerCodes"));
    setWindowTitle(QStringLiteral("Códigos de cajón de dinero"));
    using R = SerialRow;
    // The tick column shows no text: one lambda stores the tick in b_activate and the last one
    // reads it back, so the model rows hold the whole selection.
    m_model = new Model({{{QStringLiteral("No. Serie"), [](const R &r) { return QVariant(r.series); }},
                          {QStringLiteral("Seleccionar"), [](const R &) { return QVariant(); },
                           Qt::AlignCenter, [](R &r, const QVariant &v) { r.b_activate = v.toBool(); return true; },
                           [](const R &r) { return r.b_activate; }}}},
                        this);
    auto *root = new QVBoxLayout(this);
    auto *info = named(new QGroupBox(QStringLiteral("Información del producto")), "gbProducto");
    auto *il = new QVBoxLayout(info);
    lbName = named(new QLabel, "lbName");
    il->addWidget(lbName);
    root->addWidget(info);
    auto *group = named(new QGroupBox(QStringLiteral("Números de serie")), "gbSeries");
    auto *gl = new QVBoxLayout(group);
    m_grid = qv::selection::ui::gridView(m_model, "tvSeries");
    gl->addWidget(m_grid);
    root->addWidget(group, 1);
    QPushButton *ok = qv::ui::okCancelRow(this, root, QStringLiteral("&Ok"));
    connect(ok, &QPushButton::clicked, this, &TfrmSelectDrawerCodes::cmdOkClick);
    resize(480, 460);
}

void TfrmSelectDrawerCodes::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    std::vector<SerialRow> rows;
    // A database error is reported and the dialog stays open; the model is still loaded below,
    // replacing the rows of an earlier showing.
    try {
        for (const QString &s : qv::checkout::availableSerials(dmData->dbQXV2(), dmData->dbLocal(), FIDProd))
            rows.push_back({s, false});
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmSelectDrawerCodes::showEvent")), mtError,
                                   mbOK);
    }
    m_model->load(std::move(rows));
}

void TfrmSelectDrawerCodes::cmdOkClick()
{
    QStringList ticked;
    for (const SerialRow &r : m_model->rows())
        if (r.b_activate)
            ticked << r.series;
    // An empty text means the choice is accepted. Otherwise the dialog stays open with its ticks,
    // and FCodes keeps its former value.
    const QString refusal = qv::checkout::serialChoiceError(fQty, ticked);
    if (!refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    FCodes = ticked.join(QLatin1Char('|'));
    accept();
}
