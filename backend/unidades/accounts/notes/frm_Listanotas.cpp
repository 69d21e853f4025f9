/*
 * Lets the user search unstamped notes by folio numbers or by dates, tick some of them and choose
 * the client they go to. The grid's model holds the working rows and their ticks; memFolios is the
 * copy the caller reads, refreshed after a search and again on OK. The two radio buttons enable
 * either the folio text or the dates, and the checks and the search read that enabled state to
 * know the mode. FIDCliente must be set before the window is shown, because showing it loads the
 * client's name and RFC.
 */
#include "accounts/notes/frm_Listanotas.h"

#include "core/db/EngineError.h"
#include "accounts/clients/frm_ClientAdmin.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "accounts/ui/AccountWidgets.h"
#include "core/ui/FormWidgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::acct;
using qv::ui::button;
using qv::ui::named;


TfrmListanotas::TfrmListanotas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListanotas"));
    setWindowTitle(QStringLiteral("Lista  de notas"));
    m_model = ui::folioModel(QStringLiteral("Facturar"), this);
    auto *root = new QVBoxLayout(this);
    pnRfc = button("pnRfc", QString());
    pnRfc->setFlat(true);
    root->addWidget(pnRfc);

    auto *filter = new QGroupBox(QStringLiteral("Tipo de filtro"));
    auto *fl = new QGridLayout(filter);
    rbFolios = named(new QRadioButton(QStringLiteral("Por folios")), "rbFolios");
    rbFecha = named(new QRadioButton(QStringLiteral("Por fecha")), "rbFecha");
    edFolios = named(new QLineEdit, "edFolios");
    dtInicio = ui::blankableDate("dtInicio");
    dtFin = ui::blankableDate("dtFin");
    cmdFiltro = button("cmdFiltro", QStringLiteral("Buscar"));
    fl->addWidget(rbFolios, 0, 0);
    fl->addWidget(new QLabel(QStringLiteral("Folios (Ejemplo 1,2,3...)")), 0, 1);
    fl->addWidget(edFolios, 0, 2, 1, 3);
    fl->addWidget(rbFecha, 1, 0);
    fl->addWidget(new QLabel(QStringLiteral("Del")), 1, 1);
    fl->addWidget(dtInicio, 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("Al")), 1, 3);
    fl->addWidget(dtFin, 1, 4);
    fl->addWidget(cmdFiltro, 0, 5, 2, 1);
    root->addWidget(filter);

    auto *options = new QHBoxLayout;
    chPendientes = named(new QCheckBox(QStringLiteral("Filtra solamente pendientes")), "chPendientes");
    chAgrupar = named(new QCheckBox(QStringLiteral("Agrupar conceptos en factura global para clientes varios")),
                      "chAgrupar");
    chSelect = named(new QCheckBox(QStringLiteral("Seleccionar todos")), "chSelect");
    cmdActivar = button("Activar1", QStringLiteral("Activar"));
    cmdDesactivar = button("Desactivar1", QStringLiteral("Desactivar"));
    options->addWidget(chPendientes);
    options->addWidget(chAgrupar);
    options->addStretch();
    options->addWidget(chSelect);
    options->addWidget(cmdActivar);
    options->addWidget(cmdDesactivar);
    root->addLayout(options);

    // addFolioGrid also creates the sums label and hands it back through lbSumas. The folio column
    // is shown here, since folios are what the user searches by.
    tvNotas = ui::addFolioGrid(root, m_model, true, lbSumas);
    cmdOk = qv::ui::okCancelRow(this, root, QStringLiteral("Seleccionar"), QStringLiteral("Cancelar"));
    // okCancelRow returns only the OK button, so the cancel button is fetched by its object name;
    // renaming it there would leave this pointer null.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));

    // The member can be replaced by another function after construction. The default opens the
    // client window on the current client and changes id only when that window is accepted.
    pickClient = [this](int &id) {
        TfrmClientAdmin picker(this);
        picker.Tag = 3;
        picker.FIDCliente = id;
        if (picker.exec() != QDialog::Accepted)
            return false;
        id = picker.FIDCliente;
        return true;
    };
    connect(rbFolios, &QRadioButton::toggled, this, &TfrmListanotas::rgTipoPropertiesEditValueChanged);
    connect(cmdFiltro, &QPushButton::clicked, this, &TfrmListanotas::cmdFiltroClick);
    connect(edFolios, &QLineEdit::returnPressed, this, &TfrmListanotas::cmdFiltroClick);
    connect(tvNotas, &QTableView::doubleClicked, this, &TfrmListanotas::tvNotasCellDblClick);
    connect(cmdActivar, &QPushButton::clicked, this, [this] { setCurrentTick(true); });
    connect(cmdDesactivar, &QPushButton::clicked, this, [this] { setCurrentTick(false); });
    connect(chSelect, &QCheckBox::toggled, this, [this](bool on) { ui::tickAll(m_model, on); });
    connect(pnRfc, &QPushButton::clicked, this, &TfrmListanotas::pnRfcClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmListanotas::cmdOkClick);
    // The signals are already connected, so checking the button runs the handler. The direct call
    // that follows repeats it with the same result and fixes the starting state: folios enabled,
    // dates blank and disabled.
    rbFolios->setChecked(true);
    rgTipoPropertiesEditValueChanged();
    resize(900, 580);
}

// The client is loaded here and not in the constructor, because the caller sets FIDCliente in
// between. Emptying memFolios and the model together keeps rows left by an earlier search, or by
// the document picker that shares memFolios, from being taken as this window's.
void TfrmListanotas::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    loadClient();
    memFolios().clear();
    m_model->load({});
}

// Fills FstrName and FstrRFC from FIDCliente and refreshes the caption button. A database error is
// shown and not passed on, so the caption and the visibility of chAgrupar are still updated
// afterwards.
void TfrmListanotas::loadClient()
{
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id,name,rfc from cat_clients where id = ?"),
                              {FIDCliente});
        if (q.next()) {
            FstrName = qv::dbText(q.value(1)).trimmed();
            FstrRFC = qv::dbText(q.value(2)).trimmed();
        }
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmListanotas::loadClient")), mtError, mbOK);
    }
    pnRfc->setText(FstrRFC + QStringLiteral(" - ") + FstrName);
    // The grouping option is offered to clients with an RFC of their own; it is hidden for the
    // generic XAXX010101000.
    chAgrupar->setVisible(FstrRFC.trimmed() != QLatin1String("XAXX010101000"));
}

// Only rbFolios is connected to this handler. Both buttons sit in the same group box and exclude
// each other, so checking rbFecha unchecks rbFolios and arrives here too. The side being left is
// emptied: going to dates drops the typed folios and puts both dates on today, and going back
// blanks the dates.
void TfrmListanotas::rgTipoPropertiesEditValueChanged()
{
    const bool byFolio = rbFolios->isChecked();
    edFolios->setEnabled(byFolio);
    dtInicio->setEnabled(!byFolio);
    dtFin->setEnabled(!byFolio);
    if (byFolio) {
        ui::clearDate(dtInicio);
        ui::clearDate(dtFin);
    } else {
        edFolios->clear();
        dtInicio->setDate(QDate::currentDate());
        dtFin->setDate(QDate::currentDate());
    }
}

// Checks only the fields of the active mode, recognised by their enabled state. It runs before a
// search and again on OK.
bool TfrmListanotas::requiredFilled()
{
    if (edFolios->isEnabled() && edFolios->text().trimmed().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("Los folios son obligatorios."), mtError, mbOK);
        edFolios->setFocus();
        return false;
    }
    // Both dates are enabled and disabled together, so the state of dtInicio speaks for the pair.
    if (dtInicio->isEnabled() && (ui::isBlank(dtInicio) || ui::isBlank(dtFin))) {
        TSpanishDialog::MessageDlg(QStringLiteral("Las fechas son de tipo obligatorio."), mtError, mbOK);
        return false;
    }
    return true;
}

// Runs the search of the active mode. The old rows are dropped before anything can fail, so a
// refused folio text or a database error leaves an empty list and not the previous result.
void TfrmListanotas::cmdFiltroClick()
{
    if (!requiredFilled())
        return;
    memFolios().clear();
    m_model->load({});
    const bool pending = chPendientes->isChecked();
    try {
        if (edFolios->isEnabled()) {
            const FolioList folios = parseFolios(edFolios->text());
            // One bad piece stops the whole search. For example 1,,3 has an empty piece, so its
            // refusal is shown and folios 1 and 3 are not looked up.
            if (!folios.refusal.isEmpty()) {
                TSpanishDialog::MessageDlg(folios.refusal, mtError, mbOK);
                edFolios->setFocus();
                return;
            }
            m_model->load(notesByFolios(dmData->dbQXV2(), folios.folios, pending));
        } else {
            m_model->load(notesByDates(dmData->dbQXV2(), dtInicio->date(), dtFin->date(), pending));
        }
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmListanotas::cmdFiltroClick")), mtError,
                                   mbOK);
    }
    // After a database error the model is still empty from the reset above, so this copies an
    // empty list.
    memFolios() = m_model->rows();
}

void TfrmListanotas::tvNotasCellDblClick()
{
    ui::toggleRow(m_model, tvNotas->currentIndex().row());
}

// Sets the tick of the current row to a given state, where a double click reverses it. With no
// current row the index is invalid, its row is -1 and nothing happens.
void TfrmListanotas::setCurrentTick(bool on)
{
    const int row = tvNotas->currentIndex().row();
    if (row >= 0)
        m_model->setData(m_model->index(row, int(ui::FolioColumn::Tick)), on ? Qt::Checked : Qt::Unchecked,
                         Qt::CheckStateRole);
}

// OK does nothing on an empty list, and is refused when the filter fields were emptied after the
// search. It does not ask for a ticked row, so the caller must be ready to find none with
// b_procesar 1.
void TfrmListanotas::cmdOkClick()
{
    if (m_model->rowCount() == 0 || !requiredFilled())
        return;
    // The copy made by the search predates the user's ticks, which live in the model; without this
    // second copy the caller would not see them.
    memFolios() = m_model->rows();
    accept();
}

// Works on a copy of the id, so cancelling the picker leaves FIDCliente alone. The note searches
// take no client, so the listed rows and their ticks stay valid and are kept.
void TfrmListanotas::pnRfcClick()
{
    int id = FIDCliente;
    if (pickClient && pickClient(id)) {
        FIDCliente = id;
        loadClient();
    }
}
