/*
 * Lists the kitchen lines of one parked record in a table coloured by state and lets the user
 * change one line at a time. showKitchenStatus sets FID before exec, and the show event runs
 * openLines, which fills the model from the database. A double click hands its row to editLine,
 * which asks TfrmEditorOptions for a state, saves it against the state on display and reloads. The
 * cells are never edited in place.
 */
#include "cashier/accounts/frm_EditorEnespera.h"
#include "core/db/EngineError.h"

#include "cashier/accounts/frm_EditorOptions.h"
#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using qv::accounts::KitchenLine;

namespace {

// The entries stand in the order of the Column enum; the constructor relies on it when it
// stretches section int(Column::Descripcion), which is 2, the third entry.
TfrmEditorEnespera::Model::Columns lineColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{
        {QStringLiteral("No"), [](const KitchenLine &l) { return l.seq; }, right},
        {QStringLiteral("Cantidad"), [](const KitchenLine &l) { return l.qty; }, right},
        {QStringLiteral("Descripción"), [](const KitchenLine &l) { return l.desc; }},
        {QStringLiteral("Categoría"), [](const KitchenLine &l) { return l.categoria; }},
        {QStringLiteral("Estatus"),
         [](const KitchenLine &l) {
             // A state that kitchenState does not know gives a null pointer and so a blank cell.
             const qv::accounts::KitchenState *s = qv::accounts::kitchenState(l.state);
             return s ? QString::fromUtf8(s->text) : QString();
         }},
    }};
}

} // namespace

QVariant TfrmEditorEnespera::Model::data(const QModelIndex &index, int role) const
{
    // Only the two colour roles are answered here, for whichever column is asked, so the whole row
    // is painted alike. An unknown state returns an empty QVariant, which leaves the view its
    // default colours.
    if (index.isValid() && index.row() < rowCount() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
        const qv::accounts::KitchenState *s = qv::accounts::kitchenState(row(index.row()).state);
        if (!s)
            return {};
        if (role == Qt::BackgroundRole)
            return QBrush(QColor(s->red, s->green, s->blue));
        return QBrush(s->whiteText ? Qt::white : Qt::black);
    }
    return RowTableModel::data(index, role);
}

TfrmEditorEnespera::TfrmEditorEnespera(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorEnespera"));
    setWindowTitle(QStringLiteral("Datos en espera"));
    resize(760, 520);
    auto *l = new QVBoxLayout(this);
    pnCliente = qv::ui::named(new QLabel, "pnCliente");
    QFont big = pnCliente->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    pnCliente->setFont(big);
    l->addWidget(pnCliente);
    sqlPartsSt = new Model(lineColumns(), this);
    tvPartsSt = qv::ui::named(new QTableView, "tvPartsSt");
    tvPartsSt->setModel(sqlPartsSt);
    tvPartsSt->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPartsSt->setSelectionMode(QAbstractItemView::SingleSelection);
    tvPartsSt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPartsSt->verticalHeader()->hide();
    tvPartsSt->horizontalHeader()->setSectionResizeMode(int(Column::Descripcion), QHeaderView::Stretch);
    l->addWidget(tvPartsSt, 1);
    cmdCliente = qv::ui::button("cmdCliente", QStringLiteral("Cerrar"));
    l->addWidget(cmdCliente, 0, Qt::AlignRight);
    connect(cmdCliente, &QPushButton::clicked, this, &QDialog::accept);
    connect(tvPartsSt, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { editLine(i.row()); });
}

// Loading waits for the show event because FID is still 0 while the constructor runs.
void TfrmEditorEnespera::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    openLines();
}

void TfrmEditorEnespera::openLines()
{
    try {
        sqlPartsSt->load(qv::accounts::kitchenLines(dmData->dbQXV2(), FID));
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("estatus de cocina: ") + QString::fromUtf8(e.what()));
        // A failed read empties the table, so no lines from an earlier load stay on screen to be
        // edited.
        sqlPartsSt->load({});
    }
}

void TfrmEditorEnespera::editLine(int row)
{
    if (row < 0 || row >= sqlPartsSt->rowCount())
        return;
    // A copy, not a reference: openLines replaces the model's rows below, and line.seq is still
    // needed afterwards to find the line again.
    const KitchenLine line = sqlPartsSt->row(row);
    const QString refusal = qv::accounts::kitchenStateRefusal(line.state);
    if (!refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    TfrmEditorOptions picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    // The state the user saw goes along with the new one, so a line changed elsewhere while the
    // picker was open is reported as changedMeanwhile.
    const qv::CheckedSave saved = qv::accounts::setKitchenState(
        *dmData, FID, line.seq, picker.Fstatus, qv::accounts::kitchenAsShown(FID, {{line.seq, line.state}}));
    if (saved.changedMeanwhile())
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    else if (!saved.saved())
        TSpanishDialog::MessageDlg(qv::shownText(saved.error, QStringLiteral("Estado de cocina")), mtError, mbOK);
    // Reloaded after a refused or failed save too, so the table shows the stored state. The row is
    // then found by seq, since its position may differ after the reload.
    openLines();
    for (int i = 0; i < sqlPartsSt->rowCount(); ++i)
        if (sqlPartsSt->row(i).seq == line.seq)
            tvPartsSt->selectRow(i);
}

namespace qv::accounts {

bool showKitchenStatus(QWidget *parent, int id, const QString &name)
{
    TfrmEditorEnespera w(parent);
    w.FID = id;
    w.pnCliente->setText(name);
    return w.exec() == QDialog::Accepted;
}

} // namespace qv::accounts
