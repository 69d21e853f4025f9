/*
 * Lists documents of one kind, optionally narrowed to a client and a date range, and lets the user
 * tick some of them. A search builds a DocumentFilter from the widgets, loads the result into the
 * grid's model and mirrors it into memFolios. Ticks change the model only, so OK copies the rows
 * again before accepting. The client label and the date check box decide whether their part of the
 * filter applies.
 */
#include "accounts/notes/frm_MultiSelectDatos.h"

#include "core/db/EngineError.h"
#include "accounts/clients/frm_ClientAdmin.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "accounts/ui/AccountWidgets.h"
#include "core/ui/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::acct;
using qv::ui::button;
using qv::ui::named;

TfrmMultiSelectDatos::TfrmMultiSelectDatos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMultiSelectDatos"));
    setWindowTitle(QStringLiteral("Selector de documentos"));
    m_model = ui::folioModel(QStringLiteral("Seleccionar"), this);
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Selector de documentos")), 1);
    spnmax = button("spnmax", QStringLiteral("+"));
    cmdProductos = button("cmdProductos", QStringLiteral("X"));
    head->addWidget(spnmax);
    head->addWidget(cmdProductos);
    root->addLayout(head);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Tipo de documento")));
    cbTipo = named(new QComboBox, "cbTipo");
    // The order of these items matters, because classOfKind translates the position: 0 gives class
    // 3, 1 gives class 0 and 2 gives class 2. Items added or moved here need the same change
    // there.
    cbTipo->addItems({QStringLiteral("Cotizaciones"), QStringLiteral("Notas"), QStringLiteral("Pedidos")});
    filter->addWidget(cbTipo);
    tbClients = button("tbClients", QStringLiteral("Cliente"));
    lbCliente = named(new QLabel, "lbCliente");
    filter->addWidget(tbClients);
    filter->addWidget(lbCliente, 1);
    root->addLayout(filter);
    auto *dates = new QHBoxLayout;
    chFechas = named(new QCheckBox(QStringLiteral("Fechas del")), "chFechas");
    dtInicio = ui::blankableDate("dtInicio");
    dtFin = ui::blankableDate("dtFin");
    cxButton1 = button("cxButton1", QStringLiteral("Filtrar"));
    dates->addWidget(chFechas);
    dates->addWidget(dtInicio);
    dates->addWidget(new QLabel(QStringLiteral("al")));
    dates->addWidget(dtFin);
    dates->addStretch();
    dates->addWidget(cxButton1);
    root->addLayout(dates);
    // The folio column is hidden in this window; the model still has it.
    tvNotas = ui::addFolioGrid(root, m_model, false, lbSumas);
    cmdOk = qv::ui::okCancelRow(this, root, QStringLiteral("Aplicar"), QStringLiteral("Cancelar"));
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));

    // Unlike the picker of the notes window, this one does not start from the client chosen
    // before. It also returns the name, since this window does not query the client itself.
    pickClient = [this](int &id, QString &name) {
        TfrmClientAdmin picker(this);
        picker.Tag = 4;
        if (picker.exec() != QDialog::Accepted)
            return false;
        id = picker.FIDCliente;
        name = picker.FstrName;
        return true;
    };
    connect(tbClients, &QPushButton::clicked, this, &TfrmMultiSelectDatos::tbClientsClick);
    connect(chFechas, &QCheckBox::toggled, this, &TfrmMultiSelectDatos::chFechasPropertiesEditValueChanged);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmMultiSelectDatos::cxButton1Click);
    connect(tvNotas, &QTableView::doubleClicked, this,
            [this] { ui::toggleRow(m_model, tvNotas->currentIndex().row()); });
    connect(cmdOk, &QPushButton::clicked, this, &TfrmMultiSelectDatos::cmdOkClick);
    connect(cmdProductos, &QPushButton::clicked, this, &QDialog::reject);
    connect(spnmax, &QPushButton::clicked, this, &TfrmMultiSelectDatos::spnmaxClick);
    // chFechas starts unchecked and sends no signal by itself, so the handler is called once to
    // blank and disable the dates.
    chFechasPropertiesEditValueChanged();
    resize(900, 560);
}

void TfrmMultiSelectDatos::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    memFolios().clear();
    m_model->load({});
}

// FIDC and the label change together, because the search takes a non-empty label as the sign that
// a client was chosen. Cancelling the picker keeps the previous client.
void TfrmMultiSelectDatos::tbClientsClick()
{
    int id = 0;
    QString name;
    if (pickClient && pickClient(id, name)) {
        FIDC = id;
        lbCliente->setText(name);
    }
}

// Checking the box puts both dates on today, replacing what they held; unchecking blanks and
// disables them.
void TfrmMultiSelectDatos::chFechasPropertiesEditValueChanged()
{
    const bool on = chFechas->isChecked();
    for (QDateEdit *d : {dtInicio, dtFin}) {
        if (on)
            d->setDate(QDate::currentDate());
        else
            ui::clearDate(d);
        d->setEnabled(on);
    }
}

// Each optional part of the filter is left unset when its widget is not in use, and then does not
// restrict the result. With Notas, no client and no dates, the filter is just idClass 0 plus the
// hideProcessed setting.
void TfrmMultiSelectDatos::cxButton1Click()
{
    memFolios().clear();
    DocumentFilter f;
    f.idClass = classOfKind(cbTipo->currentIndex());
    if (!lbCliente->text().isEmpty())
        f.client = FIDC;
    try {
        f.hideProcessed = dmData->MarcarRegProcesado();
        if (chFechas->isChecked())
            f.dates = std::make_pair(dtInicio->date(), dtFin->date());
        m_model->load(documentsBy(dmData->dbQXV2(), f));
    } catch (const qv::DbError &err) {
        // The model still holds the previous search at this point, unlike memFolios. Without this
        // reset the old rows would stay on screen and be copied back into memFolios below.
        m_model->load({});
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmMultiSelectDatos::cxButton1Click")),
                                   mtError, mbOK);
    }
    memFolios() = m_model->rows();
}

// An empty list keeps the window open. Otherwise the rows are copied with their current ticks, and
// the window is accepted even when none is ticked.
void TfrmMultiSelectDatos::cmdOkClick()
{
    if (m_model->rowCount() == 0)
        return;
    memFolios() = m_model->rows();
    accept();
}

// The caption shows what the next click does: + maximizes and - restores.
void TfrmMultiSelectDatos::spnmaxClick()
{
    if (isMaximized()) {
        showNormal();
        spnmax->setText(QStringLiteral("+"));
    } else {
        showMaximized();
        spnmax->setText(QStringLiteral("-"));
    }
}
