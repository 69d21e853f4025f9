/*
 * Provides the two dialogs for returnable containers and the grid model they share. The refund
 * dialog loads a note's pending lines by folio, keeps its document id and total, and passes the
 * same lines to refundContainers, followed by upload and receipt on success. The list dialog shows
 * lines by state and sends the chosen one to markReplaced after a confirmation. The rows held in
 * each model are what the database is checked against, so they must stay as they were read.
 */
#include "cashier/containers/frm_envases.h"

#include "cashier/seams/CashierSeams.h"
#include "core/db/EngineError.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/RowGrid.h"
#include "core/ui/RowTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::cashier::ContainerLine;

// The order has to match the list in columns(), because the refund dialog hides columns by casting
// these values to a column index.
enum class ContainerColumn { Folio, Cantidad, Descripcion, Precio, Total, Estatus, Captura, Recibido, Vencimiento, Count };

// A real class rather than an alias, so that the header can forward declare it and leave out the
// model's template.
class ContainerLinesModel : public qv::ui::RowTableModel<ContainerLine, ContainerColumn> {
public:
    using RowTableModel::RowTableModel;
};

namespace {
using Column = ContainerColumn;
using Base = ContainerLinesModel;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// An invalid date gives an empty value and so a blank cell, as for a line not yet received.
QVariant date(const QDate &d) { return d.isValid() ? QVariant(d.toString(QStringLiteral("dd/MM/yyyy"))) : QVariant(); }
// Up to 15 significant digits without trailing zeros: 2.0 shows as 2 and 0.5 as 0.5.
QVariant qty(const ContainerLine &l) { return QString::number(l.qty, 'g', 15); }

// Both grids use these columns; only the caption of the price differs between them.
Base::Columns columns(const QString &priceCaption = QStringLiteral("Precio"))
{
    return {{{QStringLiteral("Folio"), [](const ContainerLine &l) { return QVariant(l.folio); }, kRight},
             {QStringLiteral("Cantidad"), qty, kRight},
             {QStringLiteral("Descripción"), [](const ContainerLine &l) { return QVariant(l.desc); }},
             {priceCaption, [](const ContainerLine &l) { return QVariant(qv::formatMoney(l.precioReal)); },
              kRight},
             {QStringLiteral("Total"), [](const ContainerLine &l) { return QVariant(qv::formatMoney(l.total)); }, kRight},
             {QStringLiteral("Estatus"),
              [](const ContainerLine &l) { return QVariant(qv::cashier::containerStateName(l.state)); }},
             {QStringLiteral("Captura"), [](const ContainerLine &l) { return date(l.captured); }},
             {QStringLiteral("Recibido"), [](const ContainerLine &l) { return date(l.received); }},
             {QStringLiteral("Vencimiento"), [](const ContainerLine &l) { return date(l.expires); }}}};
}

void error(const char *text) { TSpanishDialog::MessageDlg(QString::fromUtf8(text), mtError, mbOK); }

// Without a current cell the first row counts as selected, so -1 means that the grid is empty.
int currentRow(const QTableView *g)
{
    const QModelIndex i = g->currentIndex();
    return i.isValid() ? i.row() : (g->model()->rowCount() > 0 ? 0 : -1);
}
} // namespace

// ---- TfrmdevEnvase --------------------------------------------------------------------

TfrmdevEnvase::TfrmdevEnvase(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmdevEnvase"));
    setWindowTitle(QStringLiteral("Devolución de envase"));
    resize(760, 480);
    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Folio")));
    edFolio = qv::ui::named(new QLineEdit, "edFolio");
    top->addWidget(edFolio, 1);
    l->addLayout(top);
    m_model = new ContainerLinesModel(columns(QStringLiteral("Unitario")), this);
    grid = qv::ui::rowGrid("grid", m_model);
    // What stays visible is quantity, description, unit price and total. The folio and the pending
    // state are the same for every line found.
    for (Column c : {Column::Folio, Column::Estatus, Column::Captura, Column::Recibido, Column::Vencimiento})
        grid->setColumnHidden(int(c), true);
    l->addWidget(grid, 1);
    auto *buttons = new QHBoxLayout;
    cmdOk = qv::ui::button("cmdOk", QStringLiteral("Buscar"));
    cmdHistorial = qv::ui::button("cmdHistorial", QStringLiteral("Historial de tarifas"));
    cmdCancel = qv::ui::button("cmdCancel", QStringLiteral("Salir del módulo"));
    buttons->addWidget(cmdHistorial);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    l->addLayout(buttons);
    connect(edFolio, &QLineEdit::returnPressed, this, &TfrmdevEnvase::findFolio);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmdevEnvase::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The list is modal and lives on the stack, so it is gone when the handler ends. The lines
    // found in this dialog stay loaded meanwhile.
    connect(cmdHistorial, &QPushButton::clicked, this, [this] {
        TfrmlistaEnvases list(this);
        list.exec();
    });
}

const std::vector<ContainerLine> &TfrmdevEnvase::lines() const { return m_model->rows(); }

// Replaces whatever the previous search left, document id and amount included, so a failed search
// cannot leave an old note ready for refund. The focus returns to the folio box in either case.
void TfrmdevEnvase::findFolio()
{
    // Text that is not a number converts to 0, and only positive folios are looked up.
    const int folio = edFolio->text().trimmed().toInt();
    std::vector<ContainerLine> found;
    try {
        if (folio > 0)
            found = qv::cashier::pendingContainers(dmData->dbQXV2(), dmData->FIDCompany, folio);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Envases del folio %1: %2").arg(folio).arg(QString::fromUtf8(e.what())));
    }
    m_idDoc = 0;
    m_amount = Currency();
    if (found.empty()) {
        m_model->load({});
        error(qv::cashier::FolioNoEncontrado);
    } else {
        // The lines all belong to one document, so the first one gives its id. The id and the sum
        // are taken before the vector is moved into the model.
        m_idDoc = found.front().idDoc;
        for (const ContainerLine &c : found)
            m_amount += c.total;
        m_model->load(std::move(found));
        grid->selectRow(0);
    }
    edFolio->setFocus();
}

// Checks the grid, pays the refund, then uploads and prints the movement. The dialog closes as
// accepted only at the end of that path; a refusal leaves it open with its lines.
void TfrmdevEnvase::cmdOkClick()
{
    if (m_model->rowCount() == 0) {
        error(qv::cashier::ListaVacia);
        return;
    }
    // A quick answer for the selected row only. refundContainers tests every line of the note
    // against fresh data.
    const int row = currentRow(grid);
    if (row >= 0 && m_model->rows()[std::size_t(row)].overdue) {
        error(qv::cashier::FolioVencido);
        return;
    }
    // Passes the rows as displayed, so the cashier pays out only what was on screen. After a
    // refusal they are not reloaded, and a new search is needed to see the note as it stands.
    const qv::cashier::Refund r = qv::cashier::refundContainers(*dmData, m_idDoc, m_model->rows());
    if (!r.ok) {
        TSpanishDialog::MessageDlg(qv::shownText(r.message, QStringLiteral("Devolución de envase")),
                                   r.changedMeanwhile ? mtWarning : mtError, mbOK);
        return;
    }
    // The upload at once never holds the receipt back: a refused one stays pending.
    qv::uploadCashMoveAtOnce(r.movement);
    // Printed after the refund has been committed, from the movement id it returned.
    dmDatalocal->printCajaoper(r.movement, false);
    accept();
}

// ---- TfrmlistaEnvases -----------------------------------------------------------------

TfrmlistaEnvases::TfrmlistaEnvases(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistaEnvases"));
    setWindowTitle(QStringLiteral("Lista de envase"));
    resize(980, 600);
    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cmTipo = qv::ui::named(new QComboBox, "cmTipo");
    // The position of each entry is the ContainerState value that filtrar asks for: index 2 lists
    // Repuesto and index 3 Vencido. Adding or reordering entries means keeping the two aligned.
    cmTipo->addItems({QStringLiteral("PENDIENTES DE DEVOLVER"), QStringLiteral("DEVUELTOS POR EL CLIENTE"),
                      QStringLiteral("VENDIDOS Y REPUESTOS"), QStringLiteral("VENCIDOS PARA REPONER")});
    cmdFiltrar = qv::ui::button("cmdFiltrar", QStringLiteral("Filtrar"));
    cmdRepuesto = qv::ui::button("cmdRepuesto", QStringLiteral("Marcar como repuesto"));
    top->addWidget(cmTipo, 1);
    top->addWidget(cmdFiltrar);
    top->addStretch();
    top->addWidget(cmdRepuesto);
    l->addLayout(top);
    m_model = new ContainerLinesModel(columns(), this);
    grid = qv::ui::rowGrid("grid", m_model);
    l->addWidget(grid, 1);
    auto *foot = new QHBoxLayout;
    lbCantidad = qv::ui::named(new QLabel, "lbCantidad");
    lbTotal = qv::ui::named(new QLabel, "lbTotal");
    foot->addStretch();
    foot->addWidget(new QLabel(QStringLiteral("Cantidad:")));
    foot->addWidget(lbCantidad);
    foot->addWidget(new QLabel(QStringLiteral("Total:")));
    foot->addWidget(lbTotal);
    l->addLayout(foot);
    connect(cmdFiltrar, &QPushButton::clicked, this, &TfrmlistaEnvases::filtrar);
    connect(cmdRepuesto, &QPushButton::clicked, this, &TfrmlistaEnvases::cmdRepuestoClick);
}

const std::vector<ContainerLine> &TfrmlistaEnvases::lines() const { return m_model->rows(); }

// Loads the list whenever the dialog is shown. On first opening the combo stands at index 0, so
// pending lines appear.
void TfrmlistaEnvases::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    filtrar();
}

// Reloads the grid and both footer figures from the chosen state. A database error is logged and
// leaves an empty list with zero totals.
void TfrmlistaEnvases::filtrar()
{
    const int state = cmTipo->currentIndex();
    if (state < 0)
        return;
    std::vector<ContainerLine> rows;
    try {
        rows = qv::cashier::containersInState(dmData->dbQXV2(), state);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Lista de envases: ") + QString::fromUtf8(e.what()));
    }
    double qty = 0;
    Currency total;
    // Summed before the rows are moved into the model, since the vector must not be read
    // afterwards. Quantities of 2 and 1.5 show as 3.5.
    for (const ContainerLine &c : rows) {
        qty += c.qty;
        total += c.total;
    }
    m_model->load(std::move(rows));
    lbCantidad->setText(QString::number(qty, 'g', 15));
    lbTotal->setText(qv::formatMoney(total));
}

// Refuses by state first, so the question is asked only for a line that may be marked.
void TfrmlistaEnvases::cmdRepuestoClick()
{
    const int row = currentRow(grid);
    if (row < 0) {
        error(qv::cashier::ListaVacia);
        return;
    }
    // A copy, so the line stays as listed while the confirmation is open, and markReplaced
    // compares exactly that with the database.
    const ContainerLine line = m_model->rows()[std::size_t(row)];
    const QString refusal = qv::cashier::replaceRefusal(line.state);
    if (!refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de marcar como repuesto el registro seleccionado : \n") +
                                       line.desc + QStringLiteral("?"),
                                   mtConfirmation, TMsgDlgButtons(mbYes | mbNo)) != mrYes)
        return;
    const qv::SaveOutcome marked = qv::cashier::markReplaced(*dmData, line);
    if (marked == qv::SaveOutcome::ChangedMeanwhile)
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    else if (marked != qv::SaveOutcome::Saved)
        error(qv::cashier::NoFinalizada);
    // Runs after every outcome: a line just marked leaves the overdue list, and one changed
    // elsewhere shows its present state.
    filtrar();
}
