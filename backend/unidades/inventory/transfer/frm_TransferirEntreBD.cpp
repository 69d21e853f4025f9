/*
 * Two dialogs that copy clients or products from another data source into the current one. The
 * transfer dialog lists the sources on show, and its save handler opens the chosen one under a
 * fixed connection name, runs the client or product transfer by Tag behind a progress window, and
 * closes the connection before reporting. A product run can return rows missing from the source;
 * these go to the second dialog, where the user ticks the ones to remove.
 */
#include "inventory/transfer/frm_TransferirEntreBD.h"

#include "core/db/OtherDataSource.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/ui/DialogParts.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;

namespace {

// Opening and closing must use this same name, since it is how the close call finds the
// connection.
const QString OtherConnection = QStringLiteral("Otherdatabase");

// The loading window of a run: a bar up to the source rows and the text of the next one.
class RunProgress {
public:
    RunProgress(QWidget *parent, const QString &caption)
        : m_dialog(caption, QString(), 0, 0, parent)
    {
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setCancelButton(nullptr);
        // Zero shows the window at once instead of after Qt's default delay.
        m_dialog.setMinimumDuration(0);
    }
    // The returned function captures this object, so it must not be called after the RunProgress
    // is destroyed.
    inv::TransferProgress step()
    {
        return [this](int position, int maximum, const QString &text) {
            // The maximum goes first because the bar starts with the range 0 to 0. The position is
            // capped to it: 12 of 10 shows as 10.
            m_dialog.setMaximum(maximum);
            m_dialog.setValue(std::min(position, maximum));
            m_dialog.setLabelText(text);
            // Lets the window repaint during the run while clicks and keys stay queued, so the
            // save button cannot start a second run.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    QProgressDialog m_dialog;
};

void information(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }

} // namespace

// Table row r shows memCodigosDel[r]. The check handler relies on that match, so the table must
// not be sorted or have rows removed on its own.
TfrmFormproductostmp::TfrmFormproductostmp(std::vector<inv::MissingProduct> rows, QWidget *parent)
    : QDialog(parent), memCodigosDel(std::move(rows))
{
    setObjectName(QStringLiteral("frmFormproductostmp"));
    setWindowTitle(QStringLiteral("Productos que no se encuentrán  en la base de datos origen"));
    auto *root = new QVBoxLayout(this);
    tvProductos = named(new QTableWidget(int(memCodigosDel.size()), 3), "tvProductos");
    tvProductos->setHorizontalHeaderLabels({QStringLiteral("Seleccionar"), QStringLiteral("Código"), QStringLiteral("Descripción")});
    tvProductos->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < int(memCodigosDel.size()); ++r) {
        const inv::MissingProduct &m = memCodigosDel[size_t(r)];
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(m.marked ? Qt::Checked : Qt::Unchecked);
        tvProductos->setItem(r, 0, check);
        for (int c = 1; c < 3; ++c) {
            auto *item = new QTableWidgetItem(c == 1 ? m.code : m.desc);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            tvProductos->setItem(r, c, item);
        }
    }
    // Connected after the table is filled, so building the rows does not trigger it. From here on
    // each tick is written back to the matching entry's mark.
    connect(tvProductos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 0 && item->row() < int(memCodigosDel.size()))
            memCodigosDel[size_t(item->row())].marked = item->checkState() == Qt::Checked;
    });
    root->addWidget(tvProductos);
    auto *row = new QHBoxLayout;
    cmdTodos = button("cmdTodos", QStringLiteral("Seleccionar todos"));
    cmdNinguno = button("cmdNinguno", QStringLiteral("Quitar selección de todos"));
    cmdEliminar = button("cmdEliminar", QStringLiteral("Eliminar seleccionados"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar pantalla"));
    for (QPushButton *b : {cmdTodos, cmdNinguno, cmdEliminar, cmdCerrar})
        row->addWidget(b);
    root->addLayout(row);
    connect(cmdTodos, &QPushButton::clicked, this, [this] { mark(true); });
    connect(cmdNinguno, &QPushButton::clicked, this, [this] { mark(false); });
    connect(cmdEliminar, &QPushButton::clicked, this, &TfrmFormproductostmp::cmdEliminarClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 460);
}

// Changes only the check boxes; the itemChanged handler carries each change into memCodigosDel.
void TfrmFormproductostmp::mark(bool on)
{
    for (int r = 0; r < tvProductos->rowCount(); ++r)
        tvProductos->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Hands over the whole list with its marks, not just the ticked rows.
void TfrmFormproductostmp::cmdEliminarClick()
{
    inv::removeMissingProducts(*dmData, memCodigosDel);
    accept();
}

TfrmTransferirEntreBD::TfrmTransferirEntreBD(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTransferirEntreBD"));
    setWindowTitle(QStringLiteral("Transferir entre bases de datos"));
    auto *root = new QVBoxLayout(this);
    lbHeading = named(new QLabel, "lbHeading");
    root->addWidget(lbHeading);
    lucbBD = named(new QComboBox, "lucbBD");
    root->addWidget(lucbBD);
    chQty = named(new QCheckBox(QStringLiteral("Actualizar existencias")), "chQty");
    chOnlyNew = named(new QCheckBox(QStringLiteral("Sincronizar solo nuevos ")), "chOnlyNew");
    root->addWidget(chQty);
    root->addWidget(chOnlyNew);
    cmdGuardar = button("cmdGuardar", QStringLiteral("Guardar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    inv::ui::addButtonRow(root, {cmdGuardar, cmdCancelar});
    connect(cmdGuardar, &QPushButton::clicked, this, &TfrmTransferirEntreBD::cmdGuardarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs on each show, so the list is cleared before refilling to avoid duplicates. Tag must be set
// before showing, as the texts and the stock check box depend on it.
void TfrmTransferirEntreBD::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    lucbBD->clear();
    for (const qv::DataSourceRow &r : qv::otherDataSources(dmData->dbLocal(), dmData->FID_BD))
        lucbBD->addItem(r.name, r.id);
    // With no sources the index is -1, and the save handler then reads the id as 0.
    lucbBD->setCurrentIndex(lucbBD->count() > 0 ? 0 : -1);
    const bool clients = Tag == 1;
    setWindowTitle(clients ? QStringLiteral("Transferir Clientes") : QStringLiteral("Transferir productos"));
    lbHeading->setText(clients ? QStringLiteral("Validación por RFC") : QStringLiteral("Validación por código"));
    chQty->setVisible(!clients);
}

void TfrmTransferirEntreBD::cmdGuardarClick()
{
    // Reset first, so a failed opening or a client run leaves it false.
    FBUpdatePrices = false;
    const qv::OtherDataSource other = qv::openOtherDataSource(dmData->dbLocal(), lucbBD->currentData().toInt(),
                                                              OtherConnection, dmData->PATH_DB_MAIN);
    // The dialog stays open so another source can be chosen; an empty message means leaving
    // silently.
    if (!other.ok) {
        if (!other.message.isEmpty())
            information(other.message);
        return;
    }
    const auto notice = [](const QString &m) { information(m); };
    if (Tag == 1) {
        // Declared outside the block so the result outlives the progress window, which is gone
        // before any message appears.
        inv::ClientTransfer run;
        {
            RunProgress progress(this, QStringLiteral("Procesando clientes"));
            run = inv::transferClients(*dmData, other.db, progress.step(), notice);
        }
        // Closed before the error is examined, so both outcomes release the connection.
        qv::closeOtherDataSource(OtherConnection);
        if (!run.error.isEmpty()) {
            TSpanishDialog::ShowError(run.error);
            return;
        }
        accept();
        return;
    }
    inv::ProductTransfer run;
    {
        RunProgress progress(this, QStringLiteral("Procesando productos"));
        run = inv::transferProducts(*dmData, other.db, chQty->isChecked(), chOnlyNew->isChecked(), progress.step(), notice);
    }
    qv::closeOtherDataSource(OtherConnection);
    // Kept in the member so it can still be read after the dialog closes.
    FBUpdatePrices = run.FBUpdatePrices;
    // The second dialog works on its own copy of the rows. Whether the user removes some or just
    // closes it, this dialog is then accepted.
    if (!run.missing.empty()) {
        TfrmFormproductostmp missing(run.missing, this);
        missing.exec();
    }
    accept();
}
