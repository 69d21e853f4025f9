/*
 * Shows the pending lines of one entry and lets the user mark them and set what arrives now. Edits
 * go into the PendingLine rows held by memInfo, through the column setters, and nothing reaches
 * the database until Ok hands those rows to receivePendingGoods. FIDIn must be set before the
 * dialog is shown, because showEvent does the loading. Ok closes the dialog only after the
 * reception has succeeded.
 */
#include "inventory/pending/frm_EditorEntradapendiente.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "inventory/ui/DialogParts.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;
using Line = inv::PendingLine;

namespace {

// "Entrada" is typed in a spin box from 1 up to the line's pending quantity.
class EntradaDelegate : public QStyledItemDelegate
{
public:
    EntradaDelegate(const TfrmEditorEntradapendiente::Model *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The limits belong to the row: 5 pending allows 1 to 5, while 0.4 pending leaves 0.4 as
        // the sole value.
        const inv::ReceivableBounds b = inv::receivableBounds(m_model->row(index.row()));
        auto *spin = qv::ui::numberSpin("spnEntrada", 3, b.min, b.max, QStringLiteral("La cantidad"));
        spin->setParent(parent);
        return spin;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QDoubleSpinBox *>(editor)->setValue(m_model->row(index.row()).qty);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // A refused text is said and leaves the line as it was.
        if (qv::ui::numberAccepted(editor))
            model->setData(index, static_cast<QDoubleSpinBox *>(editor)->value());
    }

private:
    // Rows are looked up here by the index's row number, so the view must show this model
    // directly, with no sorting proxy between them.
    const TfrmEditorEntradapendiente::Model *m_model;
};

} // namespace

TfrmEditorEntradapendiente::TfrmEditorEntradapendiente(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorEntradapendiente"));
    setWindowTitle(QStringLiteral("Editor de entradas pendientes"));
    // The columns stand in the order of the Column enum, whose values pick the delegate's column
    // and the one chTodos writes. Seleccionar has no text, just the check state given by its last
    // function.
    memInfo = new Model(
        {{{QStringLiteral("Seleccionar"), [](const Line &) { return QVariant(); }, Qt::AlignCenter,
           [](Line &l, const QVariant &v) {
               l.selected = v.toBool();
               return true;
           },
           [](const Line &l) { return l.selected; }},
          {QStringLiteral("Entrada"), [](const Line &l) { return QVariant(l.qty); }, Qt::AlignRight | Qt::AlignVCenter,
           [](Line &l, const QVariant &v) {
               // Clamped here as well as in the spin box, so a value set by another path obeys the
               // same limits: 9 for a line with 4 pending is stored as 4.
               l.qty = inv::receivableQty(l, v.toDouble());
               return true;
           }},
          {QStringLiteral("Descripción"), [](const Line &l) { return QVariant(l.desc); }}}},
        this);
    auto *root = new QVBoxLayout(this);
    auto *head = new QFormLayout;
    lbProveedor = named(new QLabel, "lbProveedor");
    lbFecha = named(new QLabel, "lbFecha");
    lbFactura = named(new QLabel, "lbFactura");
    head->addRow(QStringLiteral("Proveedor"), lbProveedor);
    head->addRow(QStringLiteral("Fecha"), lbFecha);
    head->addRow(QStringLiteral("Folio factura"), lbFactura);
    root->addLayout(head);
    chTodos = named(new QCheckBox(QStringLiteral("Marcar todos como entrada física  ")), "chTodos");
    root->addWidget(chTodos);
    tvInfo = named(new QTableView, "tvInfo");
    tvInfo->setModel(memInfo);
    tvInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvInfo->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // A view does not own its delegates, so tvInfo is passed as the parent that will delete this
    // one.
    tvInfo->setItemDelegateForColumn(int(Column::Entrada), new EntradaDelegate(memInfo, tvInfo));
    tvInfo->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(tvInfo);
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    inv::ui::addButtonRow(root, {cmdOk, cmdCancelar});
    // Overwrites the mark of every row, so unticking also drops marks set by hand.
    connect(chTodos, &QCheckBox::toggled, this, [this](bool on) {
        for (int r = 0; r < memInfo->rowCount(); ++r)
            memInfo->setData(memInfo->index(r, int(Column::Seleccionar)), on ? Qt::Checked : Qt::Unchecked,
                             Qt::CheckStateRole);
    });
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditorEntradapendiente::cmdOkClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
}

void TfrmEditorEntradapendiente::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Emptied first so that a failed read leaves no lines of an entry shown earlier; Ok then
    // answers that there is nothing to process.
    memInfo->load({});
    try {
        if (const auto h = inv::pendingHeader(dmData->dbQXV2(), FIDIn)) {
            lbProveedor->setText(h->supplier);
            lbFecha->setText(h->date.toString(QStringLiteral("dd/MM/yyyy")));
            lbFactura->setText(h->billNo);
        }
        memInfo->load(inv::pendingLines(dmData->dbQXV2(), FIDIn));
    } catch (const qv::DbError &) {
    }
    tvInfo->resizeColumnsToContents();
}

void TfrmEditorEntradapendiente::cmdOkClick()
{
    // All rows go in, marked or not, and the callee skips the unmarked ones. On failure the dialog
    // stays open with marks and quantities as they were.
    const inv::ReceiveResult r = inv::receivePendingGoods(*dmData, memInfo->rows());
    if (!r.received) {
        TSpanishDialog::MessageDlg(r.message, mtInformation, mbOK);
        return;
    }
    accept();
}
