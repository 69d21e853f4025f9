/*
 * Creates the configured input boxes and grids that the payment dialogs place in their forms, and
 * handles their messages, tender lists, tax columns and UUID prompt. No state is kept here. The
 * widgets are created without a parent, and the layout the caller adds them to hands them to its
 * window.
 */
#include "accounts/payments/ui/PaymentWidgets.h"

#include "accounts/uuid/frm_Adduuid.h"
#include "core/money/MoneyText.h"
#include "core/ui/FormWidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include "core/ui/NumberBoxes.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimeEdit>

namespace qv::acct::pay::ui {

using qv::ui::named;

void say(const QString &text, TMsgDlgType kind) { TSpanishDialog::MessageDlg(text, kind, mbOK); }

QDoubleSpinBox *moneyBox(const char *name)
{
    auto *b = named(new qv::ui::NumberSpinBox, name);
    b->setWhat(QStringLiteral("El importe"));
    b->setDecimals(2);
    // QDoubleSpinBox stops at 99.99 by default and clamps, so 1160.00 needs this wider range; the
    // lower end keeps negative amounts out.
    b->setRange(0, 999999999.0);
    b->setPrefix(QStringLiteral("$"));
    return b;
}

QDateEdit *dateBox(const char *name)
{
    auto *d = named(new QDateEdit(QDate::currentDate()), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QTimeEdit *timeBox(const char *name)
{
    auto *t = named(new QTimeEdit(QTime::currentTime()), name);
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

// The view does not take ownership of the model, so the caller has to keep the model alive as long
// as the grid.
QTableView *grid(const char *name, QAbstractItemModel *model)
{
    auto *t = named(new QTableView, name);
    t->setModel(model);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops cell editors only. Check boxes in a column still react to clicks.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

int currentRow(const QTableView *grid)
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : (grid->model()->rowCount() > 0 ? 0 : -1);
}

// Appends without clearing, so a second call on the same box would repeat the entries. The id is
// what callers read back through currentData().
void fillTenders(QComboBox *box, const std::vector<Tender> &tenders)
{
    for (const Tender &t : tenders)
        box->addItem(t.clave + QStringLiteral(" - ") + t.name, t.id);
}

TaxModel::Columns taxColumns()
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // The entries must follow the order of TaxColumn.
    return {{{QStringLiteral("Base"), [](const StagedTax &t) { return qv::formatMoney(t.base); }, right},
             {QStringLiteral("Impuesto"), [](const StagedTax &t) { return t.impuesto; }},
             {QStringLiteral("Factor"), [](const StagedTax &t) { return t.factor; }},
             {QStringLiteral("Tasa/Cuota"), [](const StagedTax &t) { return t.tasa; }},
             {QStringLiteral("Importe"), [](const StagedTax &t) { return qv::formatMoney(t.importe); }, right}}};
}

// uuid is written only on acceptance, so a cancelled prompt leaves the caller's value alone. An
// accepted one may still be empty.
bool pickReplacedUuid(QWidget *parent, QString &uuid)
{
    TfrmAdduuid w(parent);
    if (w.exec() != QDialog::Accepted)
        return false;
    uuid = w.edUuid->text().trimmed();
    return true;
}

} // namespace qv::acct::pay::ui
