/*
 * Builds two dialogs that only collect a choice and leave acting on it to the caller. The transfer
 * list asks the cloud for its rows when it is shown, keeps them in a table model and, on OK,
 * copies two ids of the current row into public fields before accepting. The XML dialog has no
 * data of its own: the caller reads the match key through option() and the check box directly. In
 * both, the results count only when the dialog was accepted.
 */
#include "inventory/transfer/frm_Traspasos.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/ui/DialogParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;

namespace {

// The entries follow the order of TfrmTraspasos::Column, so a column added, removed or moved here
// needs the same change in that enum.
TfrmTraspasos::Model::Columns transferColumns()
{
    using T = inv::WaitingTransfer;
    return {{{QStringLiteral("Folio"), [](const T &t) { return QVariant(t.folio); }},
             {QStringLiteral("Fecha"), [](const T &t) { return QVariant(t.date); }},
             {QStringLiteral("Tipo"), [](const T &t) { return QVariant(t.kind); }},
             {QStringLiteral("Notas"), [](const T &t) { return QVariant(t.notes); }},
             {QStringLiteral("Sucursal origen"), [](const T &t) { return QVariant(t.origin); }},
             {QStringLiteral("Sucursal destino"), [](const T &t) { return QVariant(t.destination); }}}};
}

} // namespace

TfrmTraspasos::TfrmTraspasos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTraspasos"));
    setWindowTitle(QStringLiteral("Traspasos"));
    auto *root = new QVBoxLayout(this);
    m_model = new Model(transferColumns(), this);
    tvTraspasos = named(new QTableView, "tvTraspasos");
    tvTraspasos->setModel(m_model);
    inv::ui::readOnlyRows(tvTraspasos);
    root->addWidget(tvTraspasos);
    cmdOk = button("cmdOk", QStringLiteral("Guardar F1"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar F2"));
    inv::ui::addButtonRow(root, {cmdOk, cmdCancelar});
    connect(cmdOk, &QPushButton::clicked, this, &TfrmTraspasos::cmdOkClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // F1 goes through cmdOkClick like the button, not straight to accept(), so the keyboard cannot
    // close the dialog without a row either.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &TfrmTraspasos::cmdOkClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &QDialog::reject);
    resize(800, 420);
}

void TfrmTraspasos::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const inv::CloudList<inv::WaitingTransfer> list = inv::waitingTransfers(*dmData);
    // A failure is told but does not end the method: whatever rows came with it are still loaded,
    // and with none the dialog stays open and empty.
    if (!list.failure.isEmpty())
        TSpanishDialog::MessageDlg(list.failure, mtCustom, mbOK);
    m_model->load(list.rows);
    if (!list.rows.empty())
        tvTraspasos->selectRow(0);
}

void TfrmTraspasos::cmdOkClick()
{
    const QModelIndex i = tvTraspasos->currentIndex();
    if (!i.isValid() || m_model->rowCount() == 0)
        return;
    // The view shows the model directly, so a view row is also an index into rows(). A sorting or
    // filtering proxy between them would need its index mapped back first, or the wrong transfer's
    // ids would be returned.
    FID = m_model->rows()[size_t(i.row())].id;
    FIDSucursal = m_model->rows()[size_t(i.row())].branch;
    accept();
}

TfrmEditorbienXML::TfrmEditorbienXML(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorbienXML"));
    setWindowTitle(QStringLiteral("Cargar xml"));
    auto *root = new QVBoxLayout(this);
    auto *group = named(new QGroupBox(QStringLiteral("Buscar por relación. [Catálogo de productos |  XML]")), "rgOption");
    auto *options = new QVBoxLayout(group);
    const char *captions[] = {"Relacionar por el código de proveedor", "Relacionar por el código SAT del producto ",
                              "Relacionar por el código del producto", "Relacionar por el código de barras"};
    // The position of a caption is the number option() returns, so reordering the captions changes
    // what callers receive. The buttons exclude each other because they share the group box as
    // parent.
    for (int i = 0; i < 4; ++i) {
        rgOption[i] = new QRadioButton(QString::fromUtf8(captions[i]));
        rgOption[i]->setObjectName(QStringLiteral("rgOption%1").arg(i));
        options->addWidget(rgOption[i]);
    }
    rgOption[0]->setChecked(true);
    root->addWidget(group);
    chTraspaso = named(new QCheckBox(QStringLiteral("Traspaso de  sucursal")), "chTraspaso");
    root->addWidget(chTraspaso);
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    inv::ui::addButtonRow(root, {cmdOk, cmdCancelar});
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmEditorbienXML::option() const
{
    for (int i = 0; i < 4; ++i)
        if (rgOption[i]->isChecked())
            return i;
    return 0;
}
