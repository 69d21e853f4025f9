/*
 * Asks for the period, user and clients of a cash cut and then starts it. PrintCashCut runs the
 * dialog modally and copies its widgets into a CutRequest once it is accepted. Ticking the hour
 * filter proposes the hours and remembers in m_marks the cut marks read at that moment; OK hands
 * m_marks back when it stores a new mark, so a mark added in between is noticed. The client list
 * is settled only on OK.
 */
#include "cashier/cashcut/frm_filtercut.h"

#include "cashier/cashcut/CashCut.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QVBoxLayout>

using qv::ui::named;

Tfrmfiltercut::Tfrmfiltercut(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfiltercut"));
    setWindowTitle(QStringLiteral("Filtro de corte de caja"));
    auto *l = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    dtStart = named(new QDateEdit, "dtStart");
    dtEnd = named(new QDateEdit, "dtEnd");
    for (QDateEdit *d : {dtStart, dtEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    f->addRow(QStringLiteral("Del"), dtStart);
    f->addRow(QStringLiteral("Al"), dtEnd);
    chTm = named(new QCheckBox(QStringLiteral("Filtrar por hora")), "chTm");
    f->addRow(chTm);
    pnTime = named(new QWidget, "pnTime");
    auto *t = new QHBoxLayout(pnTime);
    t->setContentsMargins(0, 0, 0, 0);
    spnTmini = named(new QTimeEdit, "spnTmini");
    spnTmFin = named(new QTimeEdit, "spnTmFin");
    for (QTimeEdit *e : {spnTmini, spnTmFin})
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    t->addWidget(new QLabel(QStringLiteral("De")));
    t->addWidget(spnTmini);
    t->addWidget(new QLabel(QStringLiteral("a")));
    t->addWidget(spnTmFin);
    f->addRow(pnTime);
    chCut = named(new QCheckBox(QStringLiteral("Guardar hora de corte de caja del usuario")), "chCut");
    chCut->setVisible(false);
    f->addRow(chCut);
    lucbEmps = named(new QComboBox, "lucbEmps");
    f->addRow(QStringLiteral("Usuario"), lucbEmps);
    cbCliente = named(new QComboBox, "cbCliente");
    // The position of each entry is its meaning: cbClienteChange and cmdOkClick test the index,
    // and PrintCashCut passes it on as clientKind. Reordering the entries changes the filter.
    cbCliente->addItems({QStringLiteral("Todos "), QStringLiteral("Público en General"),
                         QStringLiteral("Excepto Público en General"), QStringLiteral("Cliente...")});
    f->addRow(QStringLiteral("Clientes"), cbCliente);
    auto *c = new QHBoxLayout;
    lbCliente = named(new QLabel, "lbCliente");
    cmdSelect = qv::ui::button("cmdSelect", QStringLiteral("Seleccionar"));
    c->addWidget(lbCliente, 1);
    c->addWidget(cmdSelect);
    f->addRow(c);
    l->addLayout(f);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const qv::ui::OkCancel buttons = qv::ui::addDefaultOkCancel(row);
    cmdOk = buttons.ok;
    cmdCancel = buttons.cancel;
    l->addLayout(row);

    connect(chTm, &QCheckBox::toggled, this, &Tfrmfiltercut::chTmClick);
    connect(cbCliente, &QComboBox::currentIndexChanged, this, &Tfrmfiltercut::cbClienteChange);
    connect(cmdSelect, &QPushButton::clicked, this, &Tfrmfiltercut::cmdSelectClick);
    connect(cmdOk, &QPushButton::clicked, this, &Tfrmfiltercut::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The combo took its first entry before the signals were connected, so neither slot has run
    // yet. These two calls bring the label, the button and the time boxes in line with the initial
    // choices.
    cbClienteChange();
    chTmClick();
}

int Tfrmfiltercut::chosenEmployee() const
{
    // Gives 0 both for the blank entry and for a list not yet filled, since an invalid QVariant
    // converts to 0.
    return lucbEmps->currentData().toInt();
}

// Each showing resets both dates to today and reloads the employees.
void Tfrmfiltercut::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    dtStart->setDate(QDate::currentDate());
    dtEnd->setDate(QDate::currentDate());
    // Read before clear(), which would lose it, so the selection can be restored by id.
    const int current = chosenEmployee();
    lucbEmps->clear();
    lucbEmps->addItem(QString(), 0);
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id, name from cat_employees order by name"));
    while (q.next())
        lucbEmps->addItem(qv::dbText(q.value(1)), q.value(0).toInt());
    // findData gives -1 when the employee is no longer listed; qMax turns that into row 0, the
    // blank entry.
    lucbEmps->setCurrentIndex(qMax(0, lucbEmps->findData(current)));
}

void Tfrmfiltercut::chTmClick()
{
    const bool on = chTm->isChecked();
    spnTmini->setEnabled(on);
    spnTmFin->setEnabled(on);
    chCut->setEnabled(on);
    if (!on) {
        spnTmini->setTime(QTime(0, 0));
        spnTmFin->setTime(QTime(0, 0));
        // Unticking here means a mark is stored only with the hour filter on, hence after m_marks
        // was read.
        chCut->setChecked(false);
        return;
    }
    spnTmini->setTime(qv::cashcut::proposedStartHour(dmData->dbQXV2(), QDate::currentDate(), dmData->FIdUser));
    spnTmFin->setTime(QTime::currentTime());
    try {
        m_marks = qv::cashcut::cutMarksRead(dmData->dbQXV2(), QDate::currentDate(), dmData->FIdUser);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Marcas de corte: ") + QString::fromUtf8(e.what()));
        // Drops the marks of an earlier tick, so a failed read doesn't leave them behind as if
        // current. The dialog stays usable.
        m_marks = {};
    }
}

void Tfrmfiltercut::cbClienteChange()
{
    const bool pick = cbCliente->currentIndex() == 3;
    lbCliente->setEnabled(pick);
    cmdSelect->setEnabled(pick && bool(qv::salesSeams().pickClient));
    if (pick) {
        // Coming back to the single-client entry starts without a client; an earlier pick is not
        // kept.
        FStrCliente.clear();
        FIdCliente = 0;
        lbCliente->clear();
    } else {
        lbCliente->setText(cbCliente->currentText());
    }
}

void Tfrmfiltercut::cmdSelectClick()
{
    const auto &pick = qv::salesSeams().pickClient;
    int id = 0;
    // Backing out of the picker leaves the previously picked client and its label as they were.
    if (!pick || !pick(this, id))
        return;
    FIdCliente = id;
    lbCliente->setText(
        qv::dbText(qv::scalar(dmData->dbQXV2(), QStringLiteral("select name from cat_clients where id = ?"), {id})));
}

void Tfrmfiltercut::cmdOkClick()
{
    switch (cbCliente->currentIndex()) {
    case 1:
    case 2:
        // Both kinds use the same ids; only clientKind, sent along with the list, tells "only
        // these" from "all but these".
        FStrCliente = qv::cashcut::genericPublicClients(dmData->dbQXV2());
        break;
    case 3:
        // The list is plain text, so client 42 becomes "42". FIdCliente may still hold a pick
        // while another kind is selected, but it is read only in this case.
        FStrCliente = FIdCliente > 0 ? QString::number(FIdCliente) : QString();
        break;
    default:
        FStrCliente.clear();
    }
    // A mark that cannot be stored leaves the cut to run all the same; one another
    // till's mark overtook is refused, and the proposed start hour with it.
    if (chCut->isChecked()) {
        const qv::CheckedSave saved = qv::cashcut::storeCutMark(*dmData, m_marks, QDate::currentDate(),
                                                                spnTmFin->time(), dmData->FIdUser);
        if (saved.changedMeanwhile()) {
            // The dialog stays open with m_marks unchanged. Only unticking and ticking the hour
            // filter again reads the marks anew and proposes a new start hour; chCut must then be
            // ticked again too.
            TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
            return;
        }
        if (!saved.saved())
            TdmData::Bitacora(QStringLiteral("No se guardó la hora de corte: ") + saved.error);
    }
    accept();
}

void PrintCashCut(QWidget *parent)
{
    Tfrmfiltercut dlg(parent);
    // Set before exec() and read back below as employeeEnabled, which is how the privilege reaches
    // the choice of the cut's user.
    dlg.lucbEmps->setEnabled(dmData->VerifyAccess(qv::cashcut::GeneralSummaryMask));
    if (dlg.exec() != QDialog::Accepted)
        return;
    qv::cashcut::CutRequest request;
    request.dStart = dlg.dtStart->date();
    request.dEnd = dlg.dtEnd->date();
    request.byTime = dlg.chTm->isChecked();
    // Both times are midnight when the hour filter is off; byTime tells whether they count.
    request.tStart = dlg.spnTmini->time();
    request.tEnd = dlg.spnTmFin->time();
    request.employeeEnabled = dlg.lucbEmps->isEnabled();
    request.chosenEmployee = dlg.chosenEmployee();
    request.clientKind = dlg.cbCliente->currentIndex();
    // Filled by cmdOkClick, so it matches clientKind only after the dialog was accepted.
    request.clientList = dlg.FStrCliente;
    qv::cashcut::runCashCut(request);
}
