/*
 * Runs the till movements window: an editor on the left, the list of movements on the right.
 * Showing the window resets both sides and applies the user's privileges, and the list is loaded
 * through openList, which remembers its filter. Ok checks the form, asks for confirmation, stores
 * the movement, then uploads and prints it by its new key. Delete works on the selected row and
 * repeats the remembered list.
 */
#include "cashier/cash/frm_EditorFondoCaja.h"

#include "cashier/cashcut/CashCut.h"
#include "cashier/seams/CashierSeams.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/modules/dm_datalocal.h"
#include "core/ui/FormWidgets.h"
#include "sales/charge/frm_sale_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

using qv::cash::ListRow;
using qv::ui::named;

namespace {

// The privilege mask that shows the delete button and lets the user choose another employee's
// till.
constexpr int kAdministrator = 0x1;

// The entries must stay in the order of the Column enum, from Usuario to Comentario, since the
// enum and this list describe the same columns. Each one pairs a heading with a function that
// makes the cell's text from a ListRow.
TfrmEditorFondoCaja::Model::Columns listColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{
        {QStringLiteral("Usuario"), [](const ListRow &r) { return r.usuario; }},
        {QStringLiteral("Fecha"), [](const ListRow &r) { return r.fecha.toString(QStringLiteral("dd/MM/yyyy")); }},
        {QStringLiteral("Hora"), [](const ListRow &r) { return r.hora.toString(QStringLiteral("HH:mm:ss")); }},
        {QStringLiteral("Monto"), [](const ListRow &r) { return qv::formatMoney(r.monto); }, right},
        {QStringLiteral("Capturó"), [](const ListRow &r) { return r.capturo; }},
        {QStringLiteral("Tipo"), [](const ListRow &r) { return r.tipo; }},
        {QStringLiteral("Operación"), [](const ListRow &r) { return r.operacion; }},
        {QStringLiteral("Comentario"), [](const ListRow &r) { return r.comentario; }},
    }};
}

} // namespace

// Builds and connects the widgets only. No data is read here; that waits for showEvent, so a
// window shown again starts afresh.
TfrmEditorFondoCaja::TfrmEditorFondoCaja(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorFondoCaja"));
    setWindowTitle(QStringLiteral("Operaciones de caja"));
    resize(980, 600);
    auto *l = new QHBoxLayout(this);

    auto *editor = new QVBoxLayout;
    auto *f = new QFormLayout;
    lucbEmps = named(new QComboBox, "lucbEmps");
    cbTipo = named(new QComboBox, "cbTipo");
    cbTipo->addItems({QStringLiteral("Entrada"), QStringLiteral("Salida")});
    edMonto = qv::ui::amountEdit("edMonto");
    memComentario = named(new QPlainTextEdit, "memComentario");
    f->addRow(QStringLiteral("Empleado"), lucbEmps);
    f->addRow(QStringLiteral("Tipo"), cbTipo);
    f->addRow(QStringLiteral("Monto"), edMonto);
    f->addRow(QStringLiteral("Comentario"), memComentario);
    editor->addLayout(f);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = qv::ui::button("cmdOk", QStringLiteral("&Ok"));
    cmdCancel = qv::ui::button("cmdCancel", QStringLiteral("&Cancelar"));
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    editor->addLayout(buttons);
    editor->addStretch();
    // The stretch factors 2 and 5 give the editor about two sevenths of the width and the list the
    // rest.
    l->addLayout(editor, 2);

    auto *list = new QVBoxLayout;
    auto *filter = new QHBoxLayout;
    dtIni = named(new QDateEdit, "dtIni");
    dtFin = named(new QDateEdit, "dtFin");
    for (QDateEdit *d : {dtIni, dtFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cmdFilter = qv::ui::button("cmdFilter", QStringLiteral("Filtrar"));
    cmdDelete = qv::ui::button("cmdDelete", QStringLiteral("Eliminar"));
    filter->addWidget(new QLabel(QStringLiteral("Del")));
    filter->addWidget(dtIni);
    filter->addWidget(new QLabel(QStringLiteral("Al")));
    filter->addWidget(dtFin);
    filter->addWidget(cmdFilter);
    filter->addStretch();
    filter->addWidget(cmdDelete);
    list->addLayout(filter);
    tvcajaCH = named(new QTableView, "tvcajaCH");
    // The dialog is the model's parent and frees it; setModel does not take ownership.
    sqlListaCaja = new Model(listColumns(), this);
    tvcajaCH->setModel(sqlListaCaja);
    tvcajaCH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvcajaCH->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvcajaCH->setSelectionMode(QAbstractItemView::SingleSelection);
    tvcajaCH->horizontalHeader()->setStretchLastSection(true);
    list->addWidget(tvcajaCH);
    l->addLayout(list, 5);

    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditorFondoCaja::cmdOkClick);
    cmdOk->setDefault(true); // Enter saves, as "Ok" does
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmEditorFondoCaja::cmdCancelClick);
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmEditorFondoCaja::cmdFilterClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmEditorFondoCaja::cmdDeleteClick);
}

// Each showing reloads the employees, sets both dates to today and lists today's movements, so a
// change of user or privilege takes effect the next time the window is shown.
void TfrmEditorFondoCaja::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const bool admin = dmData->VerifyAccess(kAdministrator);
    cmdDelete->setVisible(admin);
    lucbEmps->clear();
    // The blank first entry carries key 0, which moveRefusal rejects, so leaving it chosen cannot
    // store a movement without an employee.
    lucbEmps->addItem(QString(), 0);
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id, name from cat_employees order by name"));
    while (q.next())
        lucbEmps->addItem(qv::dbText(q.value(1)), q.value(0).toInt());
    // findData answers -1 when the logged user is not among the employees; qMax turns that into 0,
    // the blank entry.
    lucbEmps->setCurrentIndex(qMax(0, lucbEmps->findData(dmData->FIdUser)));
    // Without the administrator privilege the choice stays on the logged user, so the movement
    // goes to that user's own till.
    lucbEmps->setEnabled(admin);
    memComentario->clear();
    dtIni->setDate(QDate::currentDate());
    dtFin->setDate(QDate::currentDate());
    openList(qv::cash::listUserOnOpen(admin, dmData->FIdUser), QDate::currentDate(), QDate::currentDate());
}

// The filter is kept apart from the date fields. If the user edits the dates without pressing the
// filter button and then deletes a row, the list that comes back still covers the period it showed
// before.
void TfrmEditorFondoCaja::openList(int idUser, const QDate &from, const QDate &to)
{
    m_listUser = idUser;
    m_from = from;
    m_to = to;
    sqlListaCaja->load(qv::cash::listMoves(dmData->dbQXV2(), idUser, from, to));
}

void TfrmEditorFondoCaja::cmdFilterClick()
{
    // Both dates are checked before anything changes, so a refused filter leaves the present list
    // and its remembered filter alone.
    if (!dtIni->date().isValid() || !dtFin->date().isValid()) {
        TSpanishDialog::MessageDlg(QStringLiteral("Las fechas son valores obligatorios."), mtWarning, mbOK);
        return;
    }
    // Filtering asks for the general summary privilege, not the administrator's one used on
    // opening, so a user may open on their own movements and see everybody's after filtering.
    const bool general = dmData->VerifyAccess(qv::cashcut::GeneralSummaryMask);
    if (!general)
        lucbEmps->setEnabled(false);
    openList(qv::cash::listUserOnFilter(general, dmData->FIdUser), dtIni->date(), dtFin->date());
}

void TfrmEditorFondoCaja::cmdOkClick()
{
    // Stops before the amount is read, so a number the form does not accept never reaches the
    // movement.
    if (!qv::ui::numbersAccepted(this))
        return;
    qv::cash::Move move;
    move.idUser = lucbEmps->currentData().toInt();
    // The logged user is recorded as the one who captured the movement, even when an administrator
    // picks another employee's till.
    move.idUserChange = dmData->FIdUser;
    move.amount = qv::ui::amountOf(edMonto);
    move.comment = memComentario->toPlainText();
    move.tipo = cbTipo->currentIndex() == 1 ? qv::cash::MoveOut : qv::cash::MoveIn;
    if (const QString refusal = qv::cash::moveRefusal(move.idUser, move.amount); !refusal.isEmpty()) {
        // After the warning the focus goes to the field at fault: the employee when the key is 0
        // or less, otherwise the amount.
        TSpanishDialog::MessageDlg(refusal, mtWarning, mbOK);
        (move.idUser <= 0 ? static_cast<QWidget *>(lucbEmps) : edMonto)->setFocus();
        return;
    }
    // The question comes after the checks, so the user confirms only a movement that can be
    // stored. Any answer but yes leaves the form as it was.
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de finalizar la operación?"), mtConfirmation,
                                   TMsgDlgButtons(mbYes | mbNo)) != mrYes)
        return;
    // Upload and receipt both work from the stored row's key, so they must follow a successful
    // insert. On 0 the method leaves with the fields untouched, and the user can try again.
    const int id = qv::cash::recordMove(*dmData, move);
    if (id <= 0)
        return;
    // The upload at once never holds the receipt back: a refused one stays pending.
    qv::uploadCashMoveAtOnce(id);
    dmDatalocal->printCajaoper(id, false);
    // Only the amount and the comment are cleared; employee and type stay for the next movement.
    edMonto->setText(QStringLiteral("0"));
    memComentario->clear();
    TSpanishDialog::MessageDlg(QStringLiteral("Operación finalizada con éxito. "), mtInformation, mbOK);
}

// Clears the entry but leaves the window open, with employee, type and list unchanged.
void TfrmEditorFondoCaja::cmdCancelClick()
{
    edMonto->setText(QStringLiteral("0"));
    memComentario->clear();
    // The user chose to cancel: that is news, not a fault, and Enter closes it.
    TSpanishDialog::MessageDlg(QStringLiteral("Operación cancelada."), mtInformation, mbOK);
}

void TfrmEditorFondoCaja::cmdDeleteClick()
{
    // The view sits directly on the model with no sorting proxy between them, so the view's row
    // number is also the model's. Adding a proxy would require mapping the index first, or another
    // movement would be deleted.
    const QModelIndex current = tvcajaCH->currentIndex();
    if (sqlListaCaja->rowCount() == 0 || !current.isValid())
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar registro seleccionado?"), mtConfirmation,
                                   TMsgDlgButtons(mbYes | mbNo)) != mrYes)
        return;
    // The list is read again only after a successful delete; otherwise the row stays visible.
    if (qv::cash::deleteMove(*dmData, sqlListaCaja->row(current.row()).id))
        openList(m_listUser, m_from, m_to);
}
