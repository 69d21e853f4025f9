/*
 * Builds a split of account FID by product and stores it once the user confirms. Opening the
 * window copies the account's lines into a local draft; the buttons change that draft through
 * acc::draft and then call reload, which fills the three grids from it again. The selected
 * sub-account decides where a line is moved and which placed lines are listed. okClick hands the
 * finished plan to splitByProduct together with m_shown, the lines as read at opening, so that a
 * change made elsewhere in the meantime can be detected.
 */
#include "cashier/accounts/frm_EditorUnirdividir.h"
#include "core/db/EngineError.h"

#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/ui/FormWidgets.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMutexLocker>
#include <QTableView>
#include <QVBoxLayout>

namespace acc = qv::accounts;
using Row = qv::accounts::draft::Row;
using Sub = qv::accounts::draft::Sub;

namespace {

TfrmeditarDivunir::LineModel::Columns lineColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Shared by sqlMain and sqlRest, so both line grids look alike. The entries follow the order
    // of LineColumn; a new column needs its place in both.
    return {{
        {QStringLiteral("No"), [](const Row &r) { return r.seq; }, right},
        {QStringLiteral("Cantidad"), [](const Row &r) { return r.qty; }, right},
        {QStringLiteral("Unitario"), [](const Row &r) { return qv::formatMaskMoney(r.precioReal); }, right},
        {QStringLiteral("Total"), [](const Row &r) { return qv::formatMaskMoney(r.total); }, right},
        {QStringLiteral("Descripción"), [](const Row &r) { return r.desc; }},
    }};
}

QTableView *grid(const char *name, QAbstractItemModel *model)
{
    auto *v = qv::ui::named(new QTableView, name);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

// Row the buttons act on: the current one, or the first when nothing has been picked yet. With
// three rows and no current index it gives 0, with an empty grid -1, so test the result before
// reading a row.
int focusedRow(const QTableView *v)
{
    const QModelIndex i = v->currentIndex();
    return i.isValid() ? i.row() : (v->model()->rowCount() > 0 ? 0 : -1);
}

} // namespace

TfrmeditarDivunir::TfrmeditarDivunir(QWidget *parent) : QDialog(parent)
{
    using qv::ui::button;
    setObjectName(QStringLiteral("frmeditarDivunir"));
    setWindowTitle(QStringLiteral("Modificar cuenta"));
    resize(980, 640);
    auto *l = new QGridLayout(this);
    lbCuenta = qv::ui::named(new QLabel, "lbCuenta");
    l->addWidget(lbCuenta, 0, 0, 1, 2);
    sqlMain = new LineModel(lineColumns(), this);
    sqlRest = new LineModel(lineColumns(), this);
    sqlCuentas = new SubModel({{{QStringLiteral("#"), [](const Sub &s) { return s.id; }},
                                {QStringLiteral("SubCuenta"), [](const Sub &s) { return s.name; }}}},
                              this);
    tvTk1 = grid("tvTk1", sqlMain);
    tvCuentas = grid("tvCuentas", sqlCuentas);
    tvTk2 = grid("tvTk2", sqlRest);
    l->addWidget(tvTk1, 1, 0, 3, 1);
    l->addWidget(tvCuentas, 1, 1);
    l->addWidget(tvTk2, 3, 1);
    auto *subButtons = new QHBoxLayout;
    cxButton4 = button("cxButton4", QStringLiteral("Crear subcuenta"));
    cmdDelete = button("cmdDelete", QStringLiteral("Eliminar subcuenta"));
    btnSave = button("btnSave", QStringLiteral("Mover a la cuenta seleccionada"));
    btnReturn = button("btnReturn", QStringLiteral("Eliminar"));
    for (QPushButton *b : {cxButton4, cmdDelete, btnSave, btnReturn})
        subButtons->addWidget(b);
    l->addLayout(subButtons, 2, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    l->addLayout(bottom, 4, 0, 1, 2);

    // name goes in as the suggestion and comes back as typed. Both prompts are public function
    // members, so another way of asking can be put in their place.
    askName = [this](QString &name) {
        bool ok = false;
        name = QInputDialog::getText(this, QStringLiteral("Subcuenta"), QStringLiteral("Nom. Cuenta : "),
                                     QLineEdit::Normal, name, &ok);
        return ok;
    };
    askQuantity = [this](const Row &line, double &qty) {
        TfrmQtyreturn dlg(this);
        dlg.Tag = 10000;
        dlg.FQty = line.qty;
        // For a line of 3 the box accepts 1 to 3 and starts at 3, so plain acceptance moves the
        // whole line. qty is written only on acceptance.
        dlg.spnQty->setRange(1, line.qty);
        dlg.spnQty->setValue(line.qty);
        dlg.chInventarios->hide();
        dlg.lbProds->setText(line.desc);
        dlg.lbUnidad->setText(line.unid);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.spnQty->value();
        return true;
    };
    connect(cxButton4, &QPushButton::clicked, this, &TfrmeditarDivunir::createSub);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmeditarDivunir::deleteSub);
    connect(btnSave, &QPushButton::clicked, this, &TfrmeditarDivunir::moveLine);
    connect(tvTk1, &QTableView::doubleClicked, this, &TfrmeditarDivunir::moveLine);
    connect(btnReturn, &QPushButton::clicked, this, &TfrmeditarDivunir::returnLine);
    connect(tvTk2, &QTableView::doubleClicked, this, &TfrmeditarDivunir::returnLine);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmeditarDivunir::okClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Covers the user's clicks only: selecting a row from code emits no clicked signal, so reload
    // fills tvTk2 itself.
    connect(tvCuentas, &QTableView::clicked, this, [this](const QModelIndex &i) {
        sqlRest->load(acc::draft::placed(dmData->dbLocal(), sqlCuentas->row(i.row()).id));
    });
}

void TfrmeditarDivunir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FBRepetir = false;
    lbCuenta->setText(QStringLiteral("Cuenta seleccionada : ") + FcuentaMain);
    // Read before the draft copies them: a change in between shows as a change.
    m_shown = acc::linesAsRead(dmData->dbQXV2(), FID);
    acc::draft::start(dmData->dbLocal(), dmData->dbQXV2(), FID);
    reload();
}

// Id of the selected sub-account, or 0 when there is none; moveLine takes 0 as having no target.
int TfrmeditarDivunir::focusedSub() const
{
    const int r = focusedRow(tvCuentas);
    return r >= 0 ? sqlCuentas->row(r).id : 0;
}

// keepSub is the id to keep selected. With ids 1, 2, 3 and keepSub 2 it selects row 1; an id no
// longer listed, or the default 0, falls back to the first row.
void TfrmeditarDivunir::reload(int keepSub)
{
    const QSqlDatabase local = dmData->dbLocal();
    sqlMain->load(acc::draft::lines(local));
    sqlCuentas->load(acc::draft::subAccounts(local));
    int row = sqlCuentas->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < sqlCuentas->rowCount(); ++i)
        if (sqlCuentas->row(i).id == keepSub)
            row = i;
    if (row >= 0)
        tvCuentas->selectRow(row);
    // With no sub-account left the list is emptied; otherwise the lines of a deleted one would
    // stay on screen.
    sqlRest->load(row >= 0 ? acc::draft::placed(local, sqlCuentas->row(row).id) : std::vector<Row>{});
}

// n is both the new id and part of the suggested name: FcuentaMain "Mesa 4" and n 2 suggest "Mesa
// 4 SubCuenta - 2". A blank name counts as cancelling, and the draft is not touched before that
// test.
void TfrmeditarDivunir::createSub()
{
    const int n = acc::draft::nextSubAccount(dmData->dbLocal());
    QString name = FcuentaMain + QStringLiteral(" SubCuenta - ") + QString::number(n);
    if (!askName(name) || name.trimmed().isEmpty())
        return;
    acc::draft::addSubAccount(dmData->dbLocal(), n, name, FcuentaMain);
    reload(n);
}

void TfrmeditarDivunir::deleteSub()
{
    // An empty text means there was no refusal; anything else is shown to the user as the reason.
    const QString refusal = acc::draft::deleteSubAccount(dmData->dbLocal(), focusedSub());
    if (!refusal.isEmpty())
        TSpanishDialog::MessageDlg(refusal, mtInformation, mbOK);
    reload();
}

void TfrmeditarDivunir::moveLine()
{
    const int line = focusedRow(tvTk1);
    const int sub = focusedSub();
    if (line < 0 || sub <= 0)
        return;
    const Row r = sqlMain->row(line);
    double qty = r.qty;
    if (!askQuantity(r, qty))
        return;
    // The amount moved may be less than the line's quantity. Selecting sub again afterwards shows
    // the moved line at once.
    acc::draft::place(dmData->dbLocal(), sub, r.seq, qty);
    reload(sub);
}

void TfrmeditarDivunir::returnLine()
{
    const int row = focusedRow(tvTk2);
    const int sub = focusedSub();
    if (row < 0)
        return;
    // A placed row is addressed by its key, unlike moveLine, which names the account's line by
    // seq.
    acc::draft::takeBack(dmData->dbLocal(), sqlRest->row(row).key);
    reload(sub);
}

void TfrmeditarDivunir::okClick()
{
    const QSqlDatabase local = dmData->dbLocal();
    if (!acc::draft::anyLineLeft(local))
        return;
    acc::Reshape r;
    {
        // The lock covers building the plan and the split itself. It is released before the
        // message boxes, so it is not held while the user reads.
        QMutexLocker lock(&dmData->scriptLock());
        r = acc::splitByProduct(dmData->dbQXV2(), FID, acc::draft::plan(local), dmData->FNO_DIGITS, m_shown);
    }
    // Both failures return without accept(), so the window stays open and the user can go on from
    // the same draft or cancel.
    if (r.changedMeanwhile) {
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
        return;
    }
    if (!r.ok) {
        TSpanishDialog::MessageDlg(QStringLiteral("La cuenta no se dividió: ") +
                                       qv::shownText(r.error, QStringLiteral("Dividir cuenta")),
                                   mtError, mbOK);
        return;
    }
    TSpanishDialog::MessageDlg(QString::fromUtf8(acc::DivididaProductos), mtInformation, mbOK);
    accept();
}
