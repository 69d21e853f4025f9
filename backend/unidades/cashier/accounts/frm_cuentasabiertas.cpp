/*
 * Offers the open accounts as cards and hands the chosen one to the caller in FIDSelect. Each
 * showing reloads m_accounts and builds the card names in the same order, so a card's row is also
 * the index of its account. A card click and the accept button both end in pick, which merges
 * first when Tag is 0 and then closes with OK. Tag, FID and FstrName must be set before the window
 * is shown.
 */
#include "cashier/accounts/frm_cuentasabiertas.h"
#include "core/db/EngineError.h"

#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"

#include <QLabel>
#include <QListView>
#include <QMutexLocker>
#include <QStringListModel>
#include <QVBoxLayout>

namespace acc = qv::accounts;

Tfrmcuentasabiertas::Tfrmcuentasabiertas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmcuentasabiertas"));
    setWindowTitle(QStringLiteral("Cuentas abiertas"));
    resize(800, 560);
    auto *l = new QVBoxLayout(this);
    lbName = qv::ui::named(new QLabel, "lbName");
    l->addWidget(lbName);
    sqlCuentas = new QStringListModel(this);
    cardCategoria = qv::ui::named(new QListView, "cardCategoria");
    cardCategoria->setModel(sqlCuentas);
    cardCategoria->setViewMode(QListView::IconMode);
    cardCategoria->setResizeMode(QListView::Adjust);
    cardCategoria->setGridSize(QSize(150, 80));
    cardCategoria->setWordWrap(true);
    cardCategoria->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(cardCategoria, 1);
    cmdOk = qv::ui::okCancelRow(this, l, QStringLiteral("Aceptar"), QStringLiteral("Cancelar"));
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    // Without a current card the first account is taken; with an empty list -1 is passed, which
    // pick ignores.
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        const QModelIndex i = cardCategoria->currentIndex();
        pick(i.isValid() ? i.row() : (m_accounts.empty() ? -1 : 0));
    });
    connect(cardCategoria, &QListView::clicked, this, [this](const QModelIndex &i) { pick(i.row()); });
}

void Tfrmcuentasabiertas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    lbName->setText(QStringLiteral("Cuenta seleccionada : ") + FstrName);
    const bool own = dmData->verificate_showpendientesUser();
    // When the check restricts the user to their own accounts, both last values are that user's
    // id, for example 7 and 7; otherwise they are 0 and 10000000.
    m_accounts = acc::openAccounts(dmData->dbQXV2(), FID, own ? dmData->FIdUser : 0, own ? dmData->FIdUser : 10000000);
    QStringList names;
    for (const acc::OpenAccount &a : m_accounts)
        names << a.name;
    sqlCuentas->setStringList(names);
}

void Tfrmcuentasabiertas::pick(int row)
{
    if (row < 0 || row >= int(m_accounts.size()))
        return;
    FIDSelect = m_accounts[std::size_t(row)].id;
    if (Tag == 0) {
        acc::Reshape r;
        {
            // The inner block releases the script lock before a message box opens, so the lock is
            // not held while waiting for the user.
            QMutexLocker lock(&dmData->scriptLock());
            r = acc::moveLines(dmData->dbQXV2(), FID, FIDSelect);
        }
        if (!r.ok) {
            // A failed merge keeps the window open for another choice. FIDSelect is already set by
            // then, so it counts only after OK.
            TSpanishDialog::MessageDlg(QStringLiteral("La cuenta no se combinó: ") +
                                           qv::shownText(r.error, QStringLiteral("Combinar cuentas")),
                                       mtError, mbOK);
            return;
        }
        TSpanishDialog::MessageDlg(QString::fromUtf8(acc::Combinada), mtInformation, mbOK);
    }
    accept();
}
