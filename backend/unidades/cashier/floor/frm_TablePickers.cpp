/*
 * Runs the small modal dialogs in which a user names a table, changes its state, or picks a table
 * or one of its accounts. The caller sets the input members, calls exec and reads the output
 * members after Accepted. The pickers fill their card grid on each show, from the database or from
 * a list the caller supplied, and a card click copies the choice into the output members before it
 * accepts. When a picked table holds several accounts, the table picker opens a second picker for
 * them.
 */
#include "cashier/floor/frm_TablePickers.h"

#include "cashier/floor/ui/CardGrid.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMutexLocker>
#include <QVBoxLayout>

namespace fl = qv::plan;
using qv::ui::button;

namespace {

// Adds a right-aligned cancel button below the cards. Adding the row to the dialog's layout gives
// the button to the dialog, so the returned pointer need not be kept or deleted.
QPushButton *cancelRow(QDialog *d, QVBoxLayout *l)
{
    auto *b = button("cmdCancelar", QStringLiteral("Cancelar"));
    QObject::connect(b, &QPushButton::clicked, d, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b);
    l->addLayout(row);
    return b;
}

} // namespace

std::optional<QString> fl::askName(QWidget *parent)
{
    // The ok flag decides, not the text: an empty name confirmed with OK comes back as an empty
    // string, while a cancelled box gives nullopt.
    bool ok = false;
    const QString name = QInputDialog::getText(parent, QStringLiteral("Ingreso de datos"),
                                               QStringLiteral("Por favor, ingrese el nombre:"), QLineEdit::Normal,
                                               QString(), &ok);
    if (!ok) {
        TSpanishDialog::MessageDlg(QStringLiteral("Operación cancelada por el usuario."), mtInformation, mbOK);
        return std::nullopt;
    }
    return name;
}

// ---- TfrmchangeStatus ------------------------------------------------------------------------

TfrmchangeStatus::TfrmchangeStatus(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmchangeStatus"));
    setWindowTitle(QStringLiteral("Cambiar estatus"));
    auto *l = new QVBoxLayout(this);
    pnOptions = qv::ui::named(fl::ui::heading(), "pnOptions");
    l->addWidget(pnOptions);
    auto *g = new QGridLayout;
    cmdAsig = button("cmdAsig", QStringLiteral("Asignar mesa"));
    cmdDisponible = button("cmdDisponible", QStringLiteral("Marcar como disponibe"));
    cmdReserv = button("cmdReserv", QStringLiteral("Marcar como reservado"));
    cmdSucio = button("cmdSucio", QStringLiteral("Marcar como sucio"));
    cmdFuera = button("cmdFuera", QStringLiteral("Marcar fuera de servicio"));
    cmdEdit = button("cmdEdit", QStringLiteral("Cambiar nombre"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cerra formulario"));
    // Every button in this table accepts the dialog, the closing one included, so Accepted alone
    // does not mean that something was chosen. The caller must look at FTipo too: -2 asks for
    // nothing, and it is also the value left when the dialog is rejected.
    const std::pair<QPushButton *, int> choices[] = {{cmdAsig, -1}, {cmdDisponible, 0}, {cmdReserv, 2},
                                                     {cmdSucio, 3},  {cmdFuera, 4},      {cmdCancelar, -2}};
    int i = 0;
    for (auto [b, tipo] : choices) {
        b->setMinimumSize(200, 60);
        g->addWidget(b, i / 2, i % 2);
        ++i;
        connect(b, &QPushButton::clicked, this, [this, tipo] {
            FTipo = tipo;
            accept();
        });
    }
    // Kept out of the table above because renaming does not close the dialog. After six choices i
    // is 6, which puts it at row 3, column 0.
    cmdEdit->setMinimumSize(200, 60);
    g->addWidget(cmdEdit, i / 2, i % 2);
    l->addLayout(g);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmchangeStatus::cmdEditClick);
}

// Works like the rename in the account menu, but passes 0 for the account, since this dialog holds
// only a table id.
void TfrmchangeStatus::cmdEditClick()
{
    const auto name = fl::askName(this);
    if (!name)
        return;
    bool ok = false;
    {
        QMutexLocker lock(&dmData->scriptLock());
        ok = fl::renameTable(dmData->dbQXV2(), fIdM, 0, *name);
    }
    if (ok)
        pnOptions->setText(*name);
}

// ---- TfrmlistaMesas ----------------------------------------------------------------------------

TfrmlistaMesas::TfrmlistaMesas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistaMesas"));
    setWindowTitle(QStringLiteral("Lista de mesas"));
    resize(860, 600);
    auto *l = new QVBoxLayout(this);
    cards = new fl::ui::CardGrid(this);
    cards->setObjectName(QStringLiteral("gridMesas"));
    l->addWidget(cards);
    cancelRow(this, l);
}

// Reads the tables at show time because Tag, which selects the states to list, is set after
// construction. Clearing first keeps a second show from doubling the cards.
void TfrmlistaMesas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cards->clear();
    try {
        tables = fl::pickerTables(dmData->dbQXV2(), Tag);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        tables.clear();
    }
    // Each card remembers its index in tables, not a reference, so tables must stay as it is while
    // these cards are on screen. Both are replaced together on the next show.
    for (size_t i = 0; i < tables.size(); ++i) {
        const fl::Table &t = tables[i];
        // A state without colours passes two invalid ones, and CardGrid::add then leaves the
        // button in its default style.
        const auto c = fl::cardColours(t.estatus);
        cards->add(t.id, t.name + QLatin1Char('\n') + fl::stateName(t.estatus), [this, i] { cardClick(int(i)); },
                   c ? c->tile : QColor(), c ? c->text : QColor());
    }
}

// Fills the output members for the clicked table and accepts. If the user cancels the account
// picker, this dialog stays open with FID and FStatus already set; the next click overwrites them,
// and callers read them only after Accepted.
void TfrmlistaMesas::cardClick(int index)
{
    if (index < 0 || size_t(index) >= tables.size())
        return;
    const fl::Table &t = tables[size_t(index)];
    FID = t.id;
    FStatus = t.estatus;
    // Cleared on each click so that an account found for an earlier table is not reported with
    // this one.
    FIDEspera = 0;
    if (t.estatus == fl::Ocupado) {
        std::vector<fl::AccountRef> on;
        try {
            on = fl::accountsOnTable(dmData->dbQXV2(), t.id);
        } catch (const qv::DbError &e) {
            TdmData::Bitacora(QString::fromUtf8(e.what()));
        }
        // With one account there is nothing to ask. None, which is also the result of a failed
        // read, gives 0, and the table is still picked.
        if (on.size() < 2) {
            FIDEspera = on.empty() ? 0 : on.front().id;
        } else {
            Tfrmlistsubcuentas sub(this);
            sub.memData = on;
            if (sub.exec() != QDialog::Accepted)
                return;
            FIDEspera = sub.FIDEspera;
        }
    }
    FName = t.name;
    accept();
}

// ---- Tfrmlistsubcuentas and TfrmRegEsperasMesas ---------------------------------------------------

Tfrmlistsubcuentas::Tfrmlistsubcuentas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistsubcuentas"));
    setWindowTitle(QStringLiteral("Subcuentas"));
    resize(820, 500);
    auto *l = new QVBoxLayout(this);
    cards = new fl::ui::CardGrid(this);
    l->addWidget(cards);
    cancelRow(this, l);
}

// Shows the accounts in memData, which the caller must fill before exec. The id is copied into
// each handler, so a click does not depend on the loop variable.
void Tfrmlistsubcuentas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cards->clear();
    for (const fl::AccountRef &r : memData)
        cards->add(r.id, r.name, [this, id = r.id] {
            FIDEspera = id;
            accept();
        });
}

TfrmRegEsperasMesas::TfrmRegEsperasMesas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegEsperasMesas"));
    setWindowTitle(QStringLiteral("Mesas relacionadas"));
    resize(820, 500);
    auto *l = new QVBoxLayout(this);
    cards = new fl::ui::CardGrid(this);
    l->addWidget(cards);
    cancelRow(this, l);
}

// Unlike the picker above, this one hands back the type and user as well, so each handler keeps a
// copy of the whole record and the caller need not read the account again.
void TfrmRegEsperasMesas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cards->clear();
    for (const fl::AccountRef &r : memEspera)
        cards->add(r.id, r.name, [this, r] {
            nIDEspera = r.id;
            nIDTipo = r.tipoOper;
            FName = r.name;
            FIDUser = r.idUser;
            accept();
        });
}

// Leaves mesa and name untouched when it returns false, so the caller's earlier values survive a
// cancelled choice.
bool fl::pickFreeTable(QWidget *parent, int &mesa, QString &name)
{
    TfrmlistaMesas w(parent);
    w.Tag = 2;
    if (w.exec() != QDialog::Accepted)
        return false;
    mesa = w.FID;
    name = w.FName;
    return true;
}
