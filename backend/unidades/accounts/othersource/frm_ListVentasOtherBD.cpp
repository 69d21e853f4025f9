/*
 * Shows the sales of another configured database and copies the lines of the chosen one into the
 * local working copy. Filtering connects to the selected database under a fixed connection name
 * and lists its sales; OK or a double click then copies from that same connection. m_connected
 * ties the two steps together, since nothing can be copied until a connection has succeeded. The
 * connection outlasts each search and is closed when the window is destroyed.
 */
#include "accounts/othersource/frm_ListVentasOtherBD.h"

#include "core/db/EngineError.h"
#include "accounts/ui/AccountWidgets.h"
#include "core/db/OtherDataSource.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::acct::OtherSale;
using qv::ui::button;
using qv::ui::named;


TfrmListVentasOtherBD::TfrmListVentasOtherBD(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListVentasOtherBD"));
    setWindowTitle(QStringLiteral("Ventas  por base de datos"));
    using R = OtherSale;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Timbrado shows Sí for a value of 1 and stays blank for any other.
    m_model = new Model({{{QStringLiteral("Timbrado"), [](const R &r) { return QVariant(r.bTimbrado == 1 ? QStringLiteral("Sí") : QString()); }},
                          {QStringLiteral("Folio"), [](const R &r) { return QVariant(r.docNo); }, right},
                          {QStringLiteral("Fecha"), [](const R &r) { return QVariant(r.date.toString(QStringLiteral("dd/MM/yyyy"))); }},
                          {QStringLiteral("Hora"), [](const R &r) { return QVariant(r.time.toString(QStringLiteral("HH:mm"))); }},
                          {QStringLiteral("Cliente"), [](const R &r) { return QVariant(r.cliente.simplified()); }},
                          {QStringLiteral("Total"), [](const R &r) { return QVariant(qv::acct::ui::moneyText(r.total)); }, right},
                          {QStringLiteral("Saldo"), [](const R &r) { return QVariant(qv::acct::ui::moneyText(r.saldo)); }, right},
                          {QStringLiteral("Estatus"), [](const R &r) { return QVariant(r.estatus); }},
                          {QStringLiteral("Clase"), [](const R &r) { return QVariant(r.clase); }}}},
                        this);
    auto *root = new QVBoxLayout(this);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Seleccionar BD :")));
    lucbBD = named(new QComboBox, "lucbBD");
    lucbBD->setMinimumWidth(220);
    filter->addWidget(lucbBD);
    filter->addWidget(new QLabel(QStringLiteral("Del")));
    dtDel = qv::acct::ui::blankableDate("dtDel");
    filter->addWidget(dtDel);
    filter->addWidget(new QLabel(QStringLiteral("Al ")));
    dtAl = qv::acct::ui::blankableDate("dtAl");
    filter->addWidget(dtAl);
    cmdFilter = button("cmdFilter", QStringLiteral("Filtrar"));
    filter->addWidget(cmdFilter);
    filter->addStretch();
    root->addLayout(filter);
    tvOtherBD = named(new QTableView, "tvOtherBD");
    tvOtherBD->setModel(m_model);
    tvOtherBD->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvOtherBD->setSelectionMode(QAbstractItemView::SingleSelection);
    tvOtherBD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvOtherBD->verticalHeader()->hide();
    tvOtherBD->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(tvOtherBD, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("&Guardar"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    root->addLayout(bottom);
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmListVentasOtherBD::cmdFilterClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmListVentasOtherBD::cmdOkClick);
    // A double click copies the sale at once, exactly as OK does; it is not just a selection.
    connect(tvOtherBD, &QTableView::doubleClicked, this, &TfrmListVentasOtherBD::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 520);
}

// Qt keeps named connections in a registry of the whole process, so this one would outlive the
// window if it were not closed here.
TfrmListVentasOtherBD::~TfrmListVentasOtherBD()
{
    qv::closeOtherDataSource(QLatin1String(ConnectionName));
}

// Reloads the list of databases each time the window is shown, clearing the box first so that
// names are not repeated. Both dates start on today.
void TfrmListVentasOtherBD::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    lucbBD->clear();
    try {
        for (const qv::DataSourceRow &r : qv::otherDataSources(dmData->dbLocal(), dmData->FID_BD))
            lucbBD->addItem(r.name, r.id);
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmListVentasOtherBD::showEvent")), mtError,
                                   mbOK);
    }
    // With no databases, or after an error, the index is -1, which cmdFilterClick answers by
    // asking for a database.
    lucbBD->setCurrentIndex(lucbBD->count() > 0 ? 0 : -1);
    dtDel->setDate(QDate::currentDate());
    dtAl->setDate(QDate::currentDate());
}

// Opens the chosen database under the window's connection name and reports whether it can be used.
bool TfrmListVentasOtherBD::conectar_origen(int id)
{
    // Reset before trying, so that a failure on any path leaves OK without effect.
    m_connected = false;
    qv::OtherDataSource source;
    try {
        source = qv::openOtherDataSource(dmData->dbLocal(), id, QLatin1String(ConnectionName),
                                         dmData->PATH_DB_MAIN);
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmListVentasOtherBD::conectar_origen")),
                                   mtError, mbOK);
        return false;
    }
    // The message and the result are handled apart: a text is shown whenever there is one, and
    // only source.ok decides whether the connection counts.
    if (!source.message.isEmpty())
        TSpanishDialog::MessageDlg(source.message, mtError, mbOK);
    m_connected = source.ok;
    return source.ok;
}

// Checks the database, the start date and the end date in that order, stopping at the first one
// missing and moving the focus to it.
void TfrmListVentasOtherBD::cmdFilterClick()
{
    if (lucbBD->currentIndex() < 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("Seleccione una BD."), mtInformation, mbOK);
        lucbBD->setFocus();
        return;
    }
    if (qv::acct::ui::isBlank(dtDel)) {
        TSpanishDialog::MessageDlg(QStringLiteral("Seleccione una fecha de inicio."), mtInformation, mbOK);
        dtDel->setFocus();
        return;
    }
    if (qv::acct::ui::isBlank(dtAl)) {
        TSpanishDialog::MessageDlg(QStringLiteral("Seleccione una fecha final."), mtInformation, mbOK);
        dtAl->setFocus();
        return;
    }
    // Connects again on every search, because the user may have chosen another database since the
    // last one.
    if (!conectar_origen(lucbBD->currentData().toInt()))
        return;
    try {
        // The false argument stops Qt from opening the connection by itself; opening is left to
        // conectar_origen.
        m_model->load(qv::acct::otherSales(QSqlDatabase::database(QLatin1String(ConnectionName), false),
                                           dtDel->date(), dtAl->date()));
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmListVentasOtherBD::cmdFilterClick")),
                                   mtError, mbOK);
        return;
    }
    // An empty result is a valid answer and gets a notice. Otherwise the first row is selected, so
    // OK has a sale to work on straight away.
    if (m_model->rowCount() == 0)
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró registros que cumpla con el criterio de busqueda."),
                                   mtInformation, mbOK);
    else
        tvOtherBD->selectRow(0);
}

// Copies the current sale and closes the window only if that worked. The source is the connection
// opened by the last search, not the database now shown in the box, so changing the box without
// filtering has no effect here.
void TfrmListVentasOtherBD::cmdOkClick()
{
    // Nothing listed, nothing to copy: the window stays as it is.
    if (m_model->rowCount() == 0 || !m_connected)
        return;
    const QModelIndex i = tvOtherBD->currentIndex();
    // With no current cell the first listed sale is taken; the check above guarantees that there
    // is one.
    const OtherSale &sale = m_model->row(i.isValid() ? i.row() : 0);
    QString why;
    const int copied = qv::acct::copySaleLines(QSqlDatabase::database(QLatin1String(ConnectionName), false),
                                               dmData->dbLocal(), sale.id, &why);
    // Only a negative result is a failure, and it keeps the window open for another try. A sale
    // without lines returns 0 and still accepts.
    if (copied < 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se copiaron las partidas de la venta: ") +
                                       qv::shownText(why, QStringLiteral("Copiar venta")),
                                   mtError, mbOK);
        return;
    }
    accept();
}
