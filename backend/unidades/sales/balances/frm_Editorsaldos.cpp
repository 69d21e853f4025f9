/*
 * Shows a client's pending balances in a grid and works in two modes: applying ticked balances to
 * a sale, or maintaining the list by adding and cancelling. The caller fills the public F fields
 * before showing the dialog, because showEvent reads them to choose the mode and load the rows.
 * Ticks live in the model's rows, changed by mouse through the delegate and by keyboard through
 * the event filter, and cmdOkClick hands those rows to applyBalances. Splitting, adding and
 * cancelling write to the database at once and then reload the list.
 */
#include "sales/balances/frm_Editorsaldos.h"

#include "core/db/EngineError.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/balances/frm_newSaldos.h"
#include "sales/charge/frm_sale_widgets.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::sales::SaldoRow;

// tmpSaldos: the columns of the grid; "Usar" is the one editable column. The
// shared row model shows rows only, so this grid keeps its own to tick them.
class SaldosModel : public QAbstractTableModel {
public:
    // The values are the grid's column numbers and also index the captions in headerData, so both
    // change together and Count stays last.
    enum class Column { Fecha, Monto, UUID, Usar, Count };
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<SaldoRow> rows;

    // Replacing rows has to happen between the two reset calls, otherwise the view would keep
    // indexes into the old vector. The reset also fires modelReset, which the dialog uses to
    // refresh its split button.
    void load(std::vector<SaldoRow> r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    // Adds every listed balance, ticked or not; the sum of the ticked ones is worked out in
    // applyBalances.
    Currency sum() const
    {
        Currency s;
        for (const SaldoRow &r : rows)
            s += r.monto;
        return s;
    }
    // A flat table has no children, so a valid parent gets 0 rows, and 0 columns below.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(Column::Count); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char *captions[] = {"Fecha", "Monto", "UUID", "Usar"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(Column::Count))
            return QString::fromLatin1(captions[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        return Column(i.column()) == Column::Usar ? f | Qt::ItemIsUserCheckable : f;
    }
    // "Usar" answers just the check state role and has no text, so the delegate finds nothing in
    // the cell but the box.
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || i.row() >= rowCount())
            return {};
        const SaldoRow &r = rows[std::size_t(i.row())];
        switch (Column(i.column())) {
        case Column::Fecha:
            return role == Qt::DisplayRole ? QVariant(r.fecha.toString(QStringLiteral("dd/MM/yyyy"))) : QVariant();
        case Column::Monto:
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return role == Qt::DisplayRole ? QVariant(qv::formatMaskMoney(r.monto)) : QVariant();
        case Column::UUID:
            return role == Qt::DisplayRole ? QVariant(r.uuid) : QVariant();
        case Column::Usar:
            return role == Qt::CheckStateRole ? QVariant(r.select_ == 1 ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Column::Count:
            break;
        }
        return {};
    }
    bool setData(const QModelIndex &i, const QVariant &value, int role) override
    {
        if (!i.isValid() || Column(i.column()) != Column::Usar || role != Qt::CheckStateRole)
            return false;
        // Stored as exactly 1 or 0, because applyBalances counts a row as ticked when select_
        // equals 1.
        rows[std::size_t(i.row())].select_ = value.toInt() == Qt::Checked ? 1 : 0;
        emit dataChanged(i, i, {role});
        return true;
    }
    // The row must exist, as it indexes the vector directly. Going through setData makes the
    // change emit dataChanged, so the cell is repainted.
    void toggle(int row)
    {
        const QModelIndex use = index(row, int(Column::Usar));
        setData(use, rows[std::size_t(row)].select_ == 1 ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

namespace {

// "Usar" stretches across the rest of the grid: its box is drawn in the middle
// of the cell and a click anywhere in the cell ticks it, where the style's own
// box answers only on its few pixels at the cell's left edge.
class UseBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in two passes: first the style paints the cell without its check box, so background
    // and selection look as usual, then the box is painted alone in the centre.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // Read before the indicator feature is cleared, since the second pass needs the state
        // after the cell has been drawn without it.
        const bool on = cell.checkState == Qt::Checked;
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, p, cell.widget);
        QStyleOptionViewItem box(cell);
        // The feature is put back on a copy because the style is asked for the indicator's
        // rectangle, of which just the size is used.
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, cell.widget);
        // In a cell 400 pixels wide a 16 pixel box starts 192 pixels from the cell's left edge.
        box.rect = QStyle::alignedRect(cell.direction, Qt::AlignCenter, indicator.size(), option.rect);
        // Both state flags are cleared before one is set, so the style never receives On and Off
        // together.
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) | (on ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, cell.widget);
    }

    // Returning true tells the view the event is handled; false leaves it to the view's own
    // behaviour.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (!(model->flags(index) & Qt::ItemIsEnabled))
            return false;
        switch (event->type()) {
        // The press is the view's, which focuses the row; the release ticks.
        case QEvent::MouseButtonDblClick:
            // A left double click is reported as handled but does not tick by itself; the toggle
            // belongs to the release.
            return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            const auto *m = static_cast<QMouseEvent *>(event);
            // Releasing outside the cell does not tick, so a press can be abandoned by dragging
            // away.
            if (m->button() != Qt::LeftButton || !option.rect.contains(m->position().toPoint()))
                return false;
            // The cast holds because the grid uses SaldosModel directly. With a proxy model in
            // between, both the cast and the row number would be wrong.
            static_cast<SaldosModel *>(model)->toggle(index.row());
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

// Builds both button panels whatever the mode, because the mode is not looked at until the dialog
// is shown. The rows are not loaded here either.
TfrmEditorsaldos::TfrmEditorsaldos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorsaldos"));
    setWindowTitle(QStringLiteral("Saldos a favor"));
    resize(720, 480);
    auto *l = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Saldo a favor/Anticipos")));
    head->addStretch();
    auto *close = qv::ui::button("Cerra", QStringLiteral("Cerra"));
    head->addWidget(close);
    l->addLayout(head);
    m_pnPrecio = qv::ui::named(new QLabel, "pnPrecio");
    l->addWidget(m_pnPrecio);

    m_model = new SaldosModel(this);
    m_grid = qv::ui::named(new QTableView, "gridVenta");
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A view does not take ownership of a delegate, so the grid is made its parent to have it
    // deleted.
    m_grid->setItemDelegateForColumn(int(SaldosModel::Column::Usar), new UseBoxDelegate(m_grid));
    m_grid->installEventFilter(this);
    l->addWidget(m_grid);
    m_sum = qv::ui::named(new QLabel, "lbSumaMonto");
    m_sum->setAlignment(Qt::AlignRight);
    l->addWidget(m_sum);

    m_pnOptions = qv::ui::named(new QWidget, "pnOptions");
    auto *options = new QHBoxLayout(m_pnOptions);
    auto *cmdNew = qv::ui::button("cmdNew", QStringLiteral("Nuevo"));
    auto *cmdCancelarS = qv::ui::button("cmdCancelarS", QStringLiteral("Cancelar "));
    options->addWidget(cmdNew);
    options->addWidget(cmdCancelarS);
    options->addStretch();
    l->addWidget(m_pnOptions);

    m_pnSave = qv::ui::named(new QWidget, "pnSave");
    auto *save = new QHBoxLayout(m_pnSave);
    m_cmdDivide = qv::ui::button("cmdDivide", QStringLiteral("Dividir registro"));
    auto *cmdOk = qv::ui::button("cmdOk", QStringLiteral("Guardar"));
    auto *cmdCancel = qv::ui::button("cmdCancel", QStringLiteral("Cancelar"));
    save->addWidget(m_cmdDivide);
    save->addStretch();
    save->addWidget(cmdOk);
    save->addWidget(cmdCancel);
    l->addWidget(m_pnSave);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdNew, &QPushButton::clicked, this, &TfrmEditorsaldos::cmdNewClick);
    connect(cmdCancelarS, &QPushButton::clicked, this, &TfrmEditorsaldos::cmdCancelarSClick);
    connect(m_cmdDivide, &QPushButton::clicked, this, &TfrmEditorsaldos::cmdDivideClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditorsaldos::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Must come after setModel, which creates the selection model this connects to.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmEditorsaldos::focusChanged);
    // A reset clears the current row without emitting currentChanged, so an emptied list would
    // leave the split button as it was without this second connection.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmEditorsaldos::focusChanged);
    qv::ui::bindKey(this, Qt::Key_F4, m_cmdDivide, true);
    qv::ui::bindKey(this, Qt::Key_F5, cmdCancelarS, true);
    qv::ui::bindKey(this, Qt::Key_F6, cmdOk, true);
    qv::ui::bindKey(this, Qt::Key_F7, cmdCancel, true);
}

const std::vector<SaldoRow> &TfrmEditorsaldos::tmpSaldos() const
{
    return m_model->rows;
}

// Runs whenever the dialog is shown, so the list is read afresh and ticks from an earlier showing
// are lost.
void TfrmEditorsaldos::showEvent(QShowEvent *event)
{
    m_pnPrecio->setText(applyMode() ? QStringLiteral("Total de la compra : ") + qv::formatMaskMoney(FTotal)
                                    : FstrCliente);
    // Fetched before the UUID column is decided below, which depends on it.
    FUserbTimbrar = dmData->user_bills();
    // The two panels exclude each other: saving and splitting belong to applying, adding and
    // cancelling to maintenance.
    m_pnSave->setVisible(applyMode());
    m_pnOptions->setVisible(!applyMode());
    LoadSaldos();
    // The UUID column needs electronic billing switched on, a user who bills, the applying mode
    // and FBDefault 0. When any of these fails the column is hidden, though the stamped rule still
    // holds on saving.
    const bool uuidShown = dmData->FBElectronicBills && FUserbTimbrar && applyMode() && FBDefault == 0;
    m_grid->setColumnHidden(int(SaldosModel::Column::UUID), !uuidShown);
    // The list is what the window is for: its keys go there, not to "Cerra", which Space would press.
    m_grid->setFocus();
    QDialog::showEvent(event);
}

bool TfrmEditorsaldos::eventFilter(QObject *watched, QEvent *event)
{
    // Space ticks the focused balance from whichever of its cells has the focus,
    // as the whole row shows selected; on "Fecha" the view would do nothing.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // The keypad modifier is tolerated, while a combination such as Ctrl+Space passes on to
        // the view.
        if ((k->key() == Qt::Key_Space || k->key() == Qt::Key_Select) && !(k->modifiers() & ~Qt::KeypadModifier)) {
            if (const int row = focusedRow(); row >= 0)
                m_model->toggle(row);
            // Consumed even when no row has the focus, so the view does not act on the key as
            // well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces the rows, the sum and the focus together. The ticks are set again from FBDefault, so
// the user's own ticks do not survive a reload.
void TfrmEditorsaldos::LoadSaldos()
{
    std::vector<SaldoRow> rows;
    try {
        rows = qv::sales::loadSaldos(dmData->dbQXV2(), FIDCliente, FBDefault == 1);
    } catch (const qv::DbError &e) {
        // After the message the load goes on with no rows, so a failed read empties the grid and
        // sets the sum to zero instead of leaving old balances on screen.
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmEditorsaldos::LoadSaldos")), mtError, mbOK);
    }
    m_model->load(std::move(rows));
    m_sum->setText(qv::formatMaskMoney(m_model->sum()));
    // Focusing the first row gives the split button and the keyboard a balance to work on; an
    // empty list keeps no focus.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

// Gives -1 when no row has the focus or the index lies past the rows; callers test for it before
// indexing the vector.
int TfrmEditorsaldos::focusedRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() && i.row() < m_model->rowCount() ? i.row() : -1;
}

void TfrmEditorsaldos::focusChanged()
{
    const int row = focusedRow();
    // The row test stands before canDivide so that the vector is never indexed with -1.
    m_cmdDivide->setVisible(applyMode() && row >= 0 && qv::sales::canDivide(m_model->rows[std::size_t(row)]));
}

// Saves nothing to the database: the result is left in the F fields for the caller. FTotalN and
// FBTimbrado are written even on a refusal, FTotalE just on acceptance, so the three belong
// together after the dialog is accepted.
void TfrmEditorsaldos::cmdOkClick()
{
    const qv::sales::BalanceApplication a = qv::sales::applyBalances(m_model->rows, FTotal);
    FTotalN = a.totalN;
    FBTimbrado = a.timbrado;
    if (!a.accepted) {
        TSpanishDialog::MessageDlg(a.message, mtInformation, mbOK);
        return;
    }
    FTotalE = a.totalE;
    accept();
}

// Offers FTotal as the starting amount. When the user cancels it returns false and leaves `amount`
// untouched.
bool TfrmEditorsaldos::askAmount(Currency &amount)
{
    TfrmnewSaldos dlg(this);
    qv::ui::setAmount(dlg.edValor, FTotal);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    amount = dlg.amount();
    return true;
}

// A balance another till changed since the list was read: the reload shows it as it is now.
void TfrmEditorsaldos::sayWhenChanged(const qv::CheckedSave &saved)
{
    if (saved.changedMeanwhile())
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
}

void TfrmEditorsaldos::cmdDivideClick()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    // A copy, so the refusal test and the database check both use the amount that was listed when
    // the button was pressed.
    const SaldoRow balance = m_model->rows[std::size_t(row)];
    Currency amount;
    if (!askAmount(amount))
        return;
    // For a listed balance of 300, an amount of 300 or more stops here, before anything is
    // written.
    if (const QString refusal = qv::sales::splitRefusal(balance.monto, amount); !refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtInformation, mbOK);
        return;
    }
    sayWhenChanged(qv::sales::splitBalance(*dmData, balance, amount, QDate::currentDate()));
    // Reloads after a conflict too, so the user continues from the current amounts.
    LoadSaldos();
}

void TfrmEditorsaldos::cmdNewClick()
{
    Currency amount;
    if (!askAmount(amount))
        return;
    dmData->executeScript(qv::sales::newBalanceScript(FIDCliente, amount, QDate::currentDate(), dmData->FIdUser));
    LoadSaldos();
}

void TfrmEditorsaldos::cmdCancelarSClick()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    // This refers to a row inside the model, which LoadSaldos replaces, so it must not be used
    // after the reload.
    const SaldoRow &balance = m_model->rows[std::size_t(row)];
    const QString question = QStringLiteral("¿Desea cancelar el saldo a favor de %1?").arg(qv::formatMaskMoney(balance.monto));
    // Any answer other than yes, closing the question included, leaves the balance as it is.
    if (TSpanishDialog::MessageDlg(question, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    sayWhenChanged(qv::sales::cancelBalance(*dmData, balance, QDate::currentDate(), dmData->FIdUser));
    LoadSaldos();
}
