/*
 * Holds two small filter windows that only collect choices and leave the query to the caller. The
 * first combines client, date range and folio, each switched on by its own check box, and filter()
 * gathers them after the window is accepted. The second offers one choice out of five, and
 * chosen() returns its number.
 */
#include "accounts/documents/frm_filterconvert.h"

#include "core/db/EngineError.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

namespace {

// Starts disabled to match its unticked check box; the toggled signal enables it later.
QDateEdit *dateBox(const char *name)
{
    auto *d = named(new QDateEdit(QDate::currentDate()), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setEnabled(false);
    return d;
}

QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

TfrmFilterconvert::TfrmFilterconvert(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilterconvert"));
    setWindowTitle(QStringLiteral("Filtro"));
    auto *root = new QVBoxLayout(this);
    auto *head = new QLabel(QStringLiteral("Filtrar"));
    head->setStyleSheet(QStringLiteral("font-weight: bold"));
    root->addWidget(head);
    auto *grid = new QGridLayout;
    chClient = named(new QCheckBox(QStringLiteral("&Cliente")), "chClient");
    lucblistaClient = named(new QComboBox, "lucblistaClient");
    lucblistaClient->setEnabled(false);
    lucblistaClient->setMinimumWidth(260);
    grid->addWidget(chClient, 0, 0);
    grid->addWidget(lucblistaClient, 0, 1, 1, 2);
    chDate = named(new QCheckBox(QStringLiteral("&Fechas del al")), "chDate");
    dtInicial = dateBox("dtInicial");
    dtFinal = dateBox("dtFinal");
    grid->addWidget(chDate, 1, 0);
    grid->addWidget(dtInicial, 1, 1);
    grid->addWidget(dtFinal, 1, 2);
    chFolio = named(new QCheckBox(QStringLiteral("&Folio")), "chFolio");
    spnFolio = named(new QSpinBox, "spnFolio");
    // A QSpinBox stops at 99 by default, so the range has to be widened for real folio numbers.
    spnFolio->setRange(0, 999999999);
    spnFolio->setEnabled(false);
    grid->addWidget(chFolio, 2, 0);
    grid->addWidget(spnFolio, 2, 1);
    root->addLayout(grid);
    cmdAplicar = button("cmdAplicar", QStringLiteral("Aplicar"));
    cmdAplicar->setDefault(true);
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    root->addLayout(buttonRow(cmdAplicar, cmdCancelar));
    connect(chClient, &QCheckBox::toggled, lucblistaClient, &QWidget::setEnabled);
    connect(chDate, &QCheckBox::toggled, this, [this](bool on) {
        dtInicial->setEnabled(on);
        dtFinal->setEnabled(on);
        // Ticking the box puts both dates back to today, so a range typed earlier is lost once the
        // box is unticked and ticked again. Unticking leaves the dates alone.
        if (on) {
            dtInicial->setDate(QDate::currentDate());
            dtFinal->setDate(QDate::currentDate());
        }
    });
    connect(chFolio, &QCheckBox::toggled, spnFolio, &QWidget::setEnabled);
    connect(cmdAplicar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the clients again on each showing, so new ones appear, and then puts the earlier choice
// back.
void TfrmFilterconvert::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The client's id is remembered rather than its position, which can shift when names are added
    // or removed. An empty list gives 0.
    const int current = lucblistaClient->currentData().toInt();
    lucblistaClient->clear();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id, CAST(SUBSTRING(name FROM 1 FOR 250) AS "
                                                               "VARCHAR(250)) name from CAT_CLIENTS order by name"));
        while (q.next())
            lucblistaClient->addItem(qv::dbText(q.value(1)), q.value(0).toInt());
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmFilterconvert::showEvent")), mtError,
                                   mbOK);
    }
    const int at = lucblistaClient->findData(current);
    // If client 12 was chosen and is still listed, it is selected again; if it is gone, the first
    // entry is taken. With no entries the index is -1, which filter() checks.
    lucblistaClient->setCurrentIndex(at >= 0 ? at : (lucblistaClient->count() > 0 ? 0 : -1));
}

// The values are copied even when their box is unticked, so the receiver must look at byFolio,
// byDate and byClient before using them. A ticked client box with an empty list still gives
// byClient false, because there is no id to filter by.
qv::acct::ConvertFilter TfrmFilterconvert::filter() const
{
    qv::acct::ConvertFilter f;
    f.byFolio = chFolio->isChecked();
    f.folio = spnFolio->value();
    f.byDate = chDate->isChecked();
    f.from = dtInicial->date();
    f.to = dtFinal->date();
    f.byClient = chClient->isChecked() && lucblistaClient->currentIndex() >= 0;
    f.clientId = lucblistaClient->currentData().toInt();
    return f;
}

Tfrmfiltertipo::Tfrmfiltertipo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfiltertipo"));
    setWindowTitle(QStringLiteral("Filtro"));
    auto *root = new QVBoxLayout(this);
    auto *box = named(new QGroupBox(QStringLiteral("Filtros")), "rgFiltro");
    auto *l = new QVBoxLayout(box);
    rgFiltro = new QButtonGroup(this);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    // The position in this list is the number chosen() returns, so "Enviados a domicilio" is 3.
    // Reordering the texts changes the meaning for callers.
    const char *items[] = {"Todos", "Comedor", "Pendientes para entrega a domicilio", "Enviados a domicilio",
                           "Venta rápida mostrador"};
    for (int i = 0; i < 5; ++i) {
        auto *b = named(new QRadioButton(QString::fromUtf8(items[i])), "rgFiltroItem");
        // Replaces the shared name given just above, so each radio button can be found by its own
        // number.
        b->setObjectName(QStringLiteral("rgFiltro_%1").arg(i));
        rgFiltro->addButton(b, i);
        l->addWidget(b);
    }
    rgFiltro->button(0)->setChecked(true);
    root->addWidget(box);
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cmdOk->setDefault(true);
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    root->addLayout(buttonRow(cmdOk, cmdCancelar));
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

int Tfrmfiltertipo::chosen() const
{
    return rgFiltro->checkedId() < 0 ? 0 : rgFiltro->checkedId();
}
