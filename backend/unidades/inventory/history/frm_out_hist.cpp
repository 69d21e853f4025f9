/*
 * Lists past stock outputs in a dialog and passes the chosen one on to be printed or written as a
 * transfer XML. Rows go from the history query into tblOut, then through the proxy m_search to the
 * grid, so a grid row number must be mapped back before it indexes tblOut. The list is read again
 * at each show event. Both actions get their output from focusedOutput and stop with a message
 * when it gives none.
 */
#include "inventory/history/frm_out_hist.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/transfer/TransferXml.h"
#include "inventory/ui/DialogParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;
using OutputRow = inv::OutputRow;

TfrmOutHist::TfrmOutHist(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOutHist"));
    setWindowTitle(QStringLiteral("Historial de salidas"));
    // An invalid date turns into an empty text, so its cell stays blank.
    const auto date = [](const QDate &d) { return QVariant(d.toString(QStringLiteral("dd/MM/yyyy"))); };
    // The entries stand in the order of the Column enum; a column added or moved here must be
    // added or moved there too. Fecha, for example, has value 2 and is the third entry.
    tblOut = new Model(
        {{{QStringLiteral("ID"), [](const OutputRow &r) { return QVariant(r.id); }, Qt::AlignRight | Qt::AlignVCenter},
          {QStringLiteral("Tipo"), [](const OutputRow &r) { return QVariant(r.reason); }},
          {QStringLiteral("Fecha"), [date](const OutputRow &r) { return date(r.movement); }},
          {QStringLiteral("Artículos"), [](const OutputRow &r) { return QVariant(r.items); },
           Qt::AlignRight | Qt::AlignVCenter},
          {QStringLiteral("Notas"), [](const OutputRow &r) { return QVariant(r.notes); }},
          {QStringLiteral("Usuario"), [](const OutputRow &r) { return QVariant(r.user); }},
          {QStringLiteral("Fecha captura"), [date](const OutputRow &r) { return date(r.created); }}}},
        this);
    auto *root = new QVBoxLayout(this);
    edBuscar = named(new QLineEdit, "edBuscar");
    // The proxy must exist before the grid gets its model, as the grid shows m_search and not
    // tblOut.
    m_search = inv::ui::searchPanel(edBuscar, tblOut, this);
    root->addWidget(edBuscar);
    tvOut = named(new QTableView, "tvOut");
    tvOut->setModel(m_search);
    inv::ui::readOnlyRows(tvOut);
    root->addWidget(tvOut, 1);
    cmdImprimir = button("cmdImprimir", QStringLiteral("Imprimir"));
    cmdGenerar = button("cmdGenerar", QStringLiteral("Generar"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    inv::ui::addButtonRow(root, {cmdImprimir, cmdGenerar, cmdCerrar});
    connect(cmdImprimir, &QPushButton::clicked, this, &TfrmOutHist::cmdImprimirClick);
    connect(cmdGenerar, &QPushButton::clicked, this, &TfrmOutHist::cmdGenerarClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 560);
}

void TfrmOutHist::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    try {
        tblOut->load(inv::outputHistory(dmData->dbQXV2()));
    } catch (const qv::DbError &) {
        // A failed query empties the list, so rows from an earlier show are not left on screen.
        tblOut->load({});
    }
    tvOut->resizeColumnsToContents();
    // Starting on the first row lets the buttons act without a click first.
    if (m_search->rowCount() > 0)
        tvOut->selectRow(0);
}

int TfrmOutHist::focusedOutput() const
{
    // Searching or sorting changes grid positions: the first visible row may be row 5 of tblOut.
    // With no current row the index is invalid and the result is 0.
    const QModelIndex at = m_search->mapToSource(tvOut->currentIndex());
    return at.isValid() ? tblOut->row(at.row()).id : 0;
}

void TfrmOutHist::cmdImprimirClick()
{
    if (focusedOutput() <= 0) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(inv::NoOutputs), mtError, mbOK);
        return;
    }
    dmData->imprimir_salida(focusedOutput());
}

void TfrmOutHist::cmdGenerarClick()
{
    // Read once, before the path prompt, so the check and the export use the same id.
    const int output = focusedOutput();
    if (output <= 0) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(inv::NoOutputs), mtError, mbOK);
        return;
    }
    const QString path = inv::askTransferXmlPath();
    // An empty path ends the action with nothing written and no message.
    if (!path.isEmpty())
        inv::create_xmlout(*dmData, path, output);
}
