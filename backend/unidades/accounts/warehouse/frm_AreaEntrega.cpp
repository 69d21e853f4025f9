/*
 * Shows the delivery orders already written and narrows them by date and client. The area window
 * keeps the accepted filter in m_filter, and reload runs the query with it on first show, after a
 * new filter and after a hand-over captured in the editor window. The filter dialog gathers its
 * choices in its own widgets and closes with acceptance once filterRefusal has no objection; the
 * area window then reads them through filter(). Both windows reach their pickers through
 * std::function members, which a caller can replace after construction.
 */
#include "accounts/warehouse/frm_AreaEntrega.h"
#include "core/db/EngineError.h"

#include "accounts/payments/ui/PaymentWidgets.h"
#include "accounts/ui/AccountsWindows.h"
#include "accounts/warehouse/frm_EditorEntregaAlmacen.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/ui/FormWidgets.h"
#include "products/catalogues/frm_catman.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace wh = qv::acct::warehouse;
namespace pay = qv::acct::pay;
using wh::DeliveryOrder;

namespace {

// An invalid date gives an empty text, so an order without a payment date shows a blank cell. The
// same holds for hour.
QString day(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString hour(const QTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// The entries must stay in the order of the Column enum in the header, from Folio to HoraNota,
// since the enum names the columns by position.
TfrmAreaEntrega::Model::Columns columns()
{
    using O = DeliveryOrder;
    return {{{QStringLiteral("Folio"), [](const O &o) { return o.id; }, Qt::AlignRight | Qt::AlignVCenter},
             {QStringLiteral("Cliente"), [](const O &o) { return o.client; }},
             {QStringLiteral("Dirección"), [](const O &o) { return o.address; }},
             {QStringLiteral("Fecha"), [](const O &o) { return day(o.date); }},
             {QStringLiteral("Hora"), [](const O &o) { return hour(o.time); }},
             {QStringLiteral("Fecha pago"), [](const O &o) { return day(o.datePayment); }},
             {QStringLiteral("Chofer"), [](const O &o) { return o.driver; }},
             {QStringLiteral("Placa camión"), [](const O &o) { return o.plate; }},
             {QStringLiteral("Año del camión"), [](const O &o) { return o.year; }},
             {QStringLiteral("Marca del camión"), [](const O &o) { return o.brand; }},
             {QStringLiteral("Modelo de camión"), [](const O &o) { return o.model; }},
             {QStringLiteral("Empleado"), [](const O &o) { return o.user; }},
             {QStringLiteral("Folio nota"), [](const O &o) { return o.folioNota; }},
             {QStringLiteral("Fecha nota"), [](const O &o) { return day(o.docDate); }},
             {QStringLiteral("Hora nota"), [](const O &o) { return hour(o.docTime); }}}};
}

} // namespace

// Builds the window without touching the database; the rows come with the first showEvent. The
// model and the widgets belong to the window through their Qt parent.
TfrmAreaEntrega::TfrmAreaEntrega(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAreaEntrega"));
    setWindowTitle(QStringLiteral("Área de entrega"));
    auto *root = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    cmdCapturar = button("cmdCapturar", QStringLiteral("Capturar entrega"));
    cmdFiltrar = button("cmdFiltrar", QStringLiteral("Filtrar entregas"));
    cmdCatalogos = button("cmdCatalogos", QStringLiteral("Catálogos"));
    cmdImprimir = button("cmdImprimir", QStringLiteral("Imprimir"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    for (QPushButton *b : {cmdCapturar, cmdFiltrar, cmdCatalogos, cmdImprimir})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(cmdCerrar);
    root->addLayout(tools);
    m_model = new Model(columns(), this);
    tvEntregas = pay::ui::grid("tvEntregas", m_model);
    root->addWidget(tvEntregas, 1);

    // Default filter step: a new dialog each time, so earlier choices are not offered again. The
    // caller's filter is written just on acceptance.
    askFilter = [this](wh::AreaFilter &f) {
        TfrmFilterentregaout w(this);
        if (w.exec() != QDialog::Accepted)
            return false;
        f = w.filter();
        return true;
    };
    connect(cmdCapturar, &QPushButton::clicked, this, &TfrmAreaEntrega::cmdCapturarClick);
    connect(cmdFiltrar, &QPushButton::clicked, this, &TfrmAreaEntrega::cmdFiltrarClick);
    connect(cmdCatalogos, &QPushButton::clicked, this, &TfrmAreaEntrega::cmdCatalogosClick);
    connect(cmdImprimir, &QPushButton::clicked, this, &TfrmAreaEntrega::cmdImprimirClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    resize(1000, 600);
}

// Loads the rows the first time the window appears. Qt sends further show events, for example when
// a minimized window comes back, and m_shown keeps those from running the query again.
void TfrmAreaEntrega::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    reload();
}

// Applies m_filter as it stands. The query finishes before load is called, so when it throws the
// grid keeps its earlier rows and the user gets the message.
void TfrmAreaEntrega::reload()
{
    try {
        m_model->load(wh::deliveryOrders(dmData->dbQXV2(), dmData->FIDCompany, m_filter));
    } catch (const std::exception &ex) {
        pay::ui::say(qv::shownText(QString::fromUtf8(ex.what()), QStringLiteral("TfrmAreaEntrega::reload")), mtError);
    }
}

// The editor accepts after a saved hand-over, so a cancelled one costs no query. The filter stays
// in force, and a new order outside it will not appear in the list.
void TfrmAreaEntrega::cmdCapturarClick()
{
    TfrmEditorEntregaAlmacen w(this);
    if (w.exec() == QDialog::Accepted)
        reload();
}

void TfrmAreaEntrega::cmdFiltrarClick()
{
    // The answer goes into a fresh filter and replaces m_filter on acceptance, so cancelling
    // leaves the list as it was. Accepting with nothing ticked brings back the whole list of the
    // company.
    wh::AreaFilter f;
    if (!askFilter || !askFilter(f))
        return;
    m_filter = f;
    reload();
}

void TfrmAreaEntrega::cmdCatalogosClick()
{
    // The access check comes before the catalogue window is created, so a user who is refused does
    // not get to see it.
    if (!dmData->VerifyAccess(0x20000))
        return;
    TfrmCatMan w(this);
    w.exec();
}

void TfrmAreaEntrega::cmdImprimirClick()
{
    if (m_model->rowCount() == 0) {
        pay::ui::say(QStringLiteral("No hay documentos en la vista actual."));
        return;
    }
    // Passes the id of the delivery order, not that of the sale document; the editor window does
    // the same after saving.
    dmDatalocal->print_ordentrabajo(m_model->row(pay::ui::currentRow(tvEntregas)).id);
}

// Builds the filter dialog with no client chosen. Enabled states and dates are settled in
// showEvent through the same handlers that serve the check boxes.
TfrmFilterentregaout::TfrmFilterentregaout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilterentregaout"));
    setWindowTitle(QStringLiteral("Filtrar "));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    chDate = named(new QCheckBox(QStringLiteral("&Fechas del")), "chDate");
    dtInicial = pay::ui::dateBox("dtInicial");
    dtFinal = pay::ui::dateBox("dtFinal");
    chClient = named(new QCheckBox(QStringLiteral("&Cliente")), "chClient");
    cmdClient = button("cmdClient", QString());
    cmdClient->setToolTip(QStringLiteral("De click para seleccionar al cliente"));
    grid->addWidget(chDate, 0, 0);
    grid->addWidget(dtInicial, 0, 1);
    grid->addWidget(dtFinal, 0, 2);
    grid->addWidget(chClient, 1, 0);
    grid->addWidget(cmdClient, 1, 1, 1, 2);
    root->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdAceptar = button("cmdAceptar", QStringLiteral("&Aceptar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);
    root->addLayout(buttons);
    // The full qualification is needed: inside this class the plain name pickClient means the
    // member being assigned here.
    pickClient = [this](int &id, QString &name) { return qv::acct::pickClient(this, id, name); };
    // The clicked signal answers the user and is not sent by setChecked, so code that changes a
    // tick has to call the matching handler itself.
    connect(chDate, &QCheckBox::clicked, this, &TfrmFilterentregaout::chDateClick);
    connect(chClient, &QCheckBox::clicked, this, &TfrmFilterentregaout::chClientClick);
    connect(cmdClient, &QPushButton::clicked, this, &TfrmFilterentregaout::cmdClientClick);
    connect(cmdAceptar, &QPushButton::clicked, this, &TfrmFilterentregaout::cmdAceptarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 140);
}

// Each showing forgets the client but leaves the ticks as they are. The two handlers run
// afterwards to bring the enabled states in line with those ticks.
void TfrmFilterentregaout::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FIDC = 0;
    FstrName.clear();
    cmdClient->setText(QString());
    chDateClick();
    chClientClick();
}

// Each tick sets both dates to today, replacing what was there. Unticking just disables the boxes;
// their dates still travel in filter(), where deliveryOrders ignores them because dates is false.
void TfrmFilterentregaout::chDateClick()
{
    dtInicial->setEnabled(chDate->isChecked());
    dtFinal->setEnabled(chDate->isChecked());
    if (chDate->isChecked()) {
        dtInicial->setDate(QDate::currentDate());
        dtFinal->setDate(QDate::currentDate());
    }
}

// Unticking drops the chosen client, so ticking again starts without one and cmdAceptarClick
// refuses until another is picked.
void TfrmFilterentregaout::chClientClick()
{
    cmdClient->setEnabled(chClient->isChecked());
    if (!chClient->isChecked()) {
        FIDC = 0;
        FstrName.clear();
        cmdClient->setText(QString());
    }
}

void TfrmFilterentregaout::cmdClientClick()
{
    // The picker fills local variables, so a cancelled choice keeps the earlier client. Id, name
    // and button text then change together.
    int id = 0;
    QString name;
    if (!pickClient || !pickClient(id, name))
        return;
    FIDC = id;
    FstrName = name;
    cmdClient->setText(name);
}

// Copies the values whether or not their box is ticked; the two flags tell deliveryOrders which of
// them count.
wh::AreaFilter TfrmFilterentregaout::filter() const
{
    wh::AreaFilter f;
    f.dates = chDate->isChecked();
    f.from = dtInicial->date();
    f.to = dtFinal->date();
    f.client = chClient->isChecked();
    f.idClient = FIDC;
    return f;
}

// A refusal shows its message and leaves the dialog open with the choices intact.
void TfrmFilterentregaout::cmdAceptarClick()
{
    const QString refusal = wh::filterRefusal(filter(), FstrName);
    if (!refusal.isEmpty()) {
        pay::ui::say(refusal);
        return;
    }
    accept();
}
