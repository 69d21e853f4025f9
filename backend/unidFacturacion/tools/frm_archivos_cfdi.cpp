#include "tools/frm_archivos_cfdi.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/UiPort.h"
#include "core/secrets/SealedSecret.h"
#include "core/ui/FormWidgets.h"
#include "ssl/FacturaTipos.h"
#include "status/ServicioEstatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using qv::cfdi::DocumentoArchivo;
using qv::ui::button;
using qv::ui::named;

namespace {

using qv::ui::RightAligned;

QTableView *grid(QAbstractItemModel *model, const char *name)
{
    auto *v = named(new QTableView, name);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

template <typename Model>
void selectAll(Model *model, bool on)
{
    std::vector<DocumentoArchivo> rows = model->rows();
    for (DocumentoArchivo &r : rows)
        r.b_selec = on;
    model->load(std::move(rows));
}

qv::ui::GridColumn<DocumentoArchivo> selectColumn()
{
    return {QStringLiteral("Seleccionar"), [](const DocumentoArchivo &) { return QVariant(); }, Qt::AlignCenter,
            [](DocumentoArchivo &r, const QVariant &v) {
                r.b_selec = v.toBool();
                return true;
            },
            [](const DocumentoArchivo &r) { return r.b_selec; }};
}

} // namespace

TfrmMoveFiles::TfrmMoveFiles(QWidget *parent) : QDialog(parent)
{
    using Row = DocumentoArchivo;
    setObjectName(QStringLiteral("frmMoveFiles"));
    setWindowTitle(QStringLiteral("Mover Archivos"));
    resize(860, 560);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *rg = named(new QGroupBox(QStringLiteral("Información que se movera")), "rgTipo");
    auto *rgl = new QHBoxLayout(rg);
    rbXml = named(new QRadioButton(QStringLiteral("XML")), "rbXml");
    rbPdf = named(new QRadioButton(QStringLiteral("PDF")), "rbPdf");
    rbCarpeta = named(new QRadioButton(QStringLiteral("Carpeta")), "rbCarpeta");
    rbXml->setChecked(true);
    for (QRadioButton *b : {rbXml, rbPdf, rbCarpeta})
        rgl->addWidget(b);
    top->addWidget(rg);
    auto *dates = named(new QGroupBox(QStringLiteral("Fechas de filtro")), "gbFechas");
    auto *dl = new QHBoxLayout(dates);
    date1 = named(new QDateEdit(QDate::currentDate()), "date1");
    date2 = named(new QDateEdit(QDate::currentDate()), "date2");
    dl->addWidget(new QLabel(QStringLiteral("Del ")));
    dl->addWidget(date1);
    dl->addWidget(new QLabel(QStringLiteral(" Al ")));
    dl->addWidget(date2);
    cmdFiltrar = button("cmdFiltrar", QStringLiteral("Filtrar"));
    dl->addWidget(cmdFiltrar);
    top->addWidget(dates, 1);
    root->addLayout(top);

    const auto folio = [](const Row &r) { return QVariant(r.no_folio); };
    const auto uuid = [](const Row &r) { return QVariant(r.uuid); };
    const auto monto = [](const Row &r) { return QVariant(r.amount.toString(2)); };
    const auto cliente = [](const Row &r) { return QVariant(r.cliente); };
    memElec = new qv::ui::RowTableModel<Row, ColumnElec>(
        {{selectColumn(),
          {QStringLiteral("Folio"), folio, RightAligned},
          {QStringLiteral("UUID"), uuid},
          {QStringLiteral("Monto"), monto, RightAligned},
          {QStringLiteral("Tipo"), [](const Row &r) { return QVariant(r.tipo); }},
          {QStringLiteral("Cliente"), cliente}}},
        this);
    memComple = new qv::ui::RowTableModel<Row, ColumnComple>(
        {{selectColumn(),
          {QStringLiteral("Folio"), folio, RightAligned},
          {QStringLiteral("UUID"), uuid},
          {QStringLiteral("Monto"), monto, RightAligned},
          {QStringLiteral("Cliente"), cliente}}},
        this);
    pages = named(new QTabWidget, "pages");
    auto *p1 = new QWidget;
    auto *l1 = new QVBoxLayout(p1);
    tvElec = grid(memElec, "tvElec");
    chSelect = named(new QCheckBox(QStringLiteral("Seleccionar todos")), "chSelect");
    l1->addWidget(tvElec, 1);
    l1->addWidget(chSelect);
    auto *p2 = new QWidget;
    auto *l2 = new QVBoxLayout(p2);
    tvComple = grid(memComple, "tvComple");
    select2 = named(new QCheckBox(QStringLiteral("Seleccionar todos")), "select2");
    l2->addWidget(tvComple, 1);
    l2->addWidget(select2);
    pages->addTab(p1, QStringLiteral("Facturas electrónicas"));
    pages->addTab(p2, QStringLiteral("Complementos de pago"));
    root->addWidget(pages, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    row->addWidget(cmdOk);
    row->addWidget(cmdCancel);
    root->addLayout(row);

    connect(cmdFiltrar, &QPushButton::clicked, this, &TfrmMoveFiles::cmdFiltrarClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmMoveFiles::cmdOkClick);
    // The cancel button closes the window without copying.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chSelect, &QCheckBox::toggled, this, [this](bool on) { selectAll(memElec, on); });
    connect(select2, &QCheckBox::toggled, this, [this](bool on) { selectAll(memComple, on); });
}

qv::cfdi::QueMover TfrmMoveFiles::queMover() const
{
    return rbPdf->isChecked() ? qv::cfdi::QueMover::Pdf
                              : rbCarpeta->isChecked() ? qv::cfdi::QueMover::Carpeta : qv::cfdi::QueMover::Xml;
}

void TfrmMoveFiles::cmdFiltrarClick()
{
    try {
        memElec->load(qv::cfdi::listarFacturasArchivos(dmData->dbQXV2(), date1->date(), date2->date()));
        memComple->load(qv::cfdi::listarComplementosArchivos(dmData->dbQXV2(), date1->date(), date2->date()));
    } catch (const std::exception &ex) {
        memElec->load({});
        memComple->load({});
        TSpanishDialog::ShowError(QString::fromUtf8(ex.what()));
    }
}

void TfrmMoveFiles::cmdOkClick()
{
    qv::FileRequest req;
    req.kind = qv::FileRequest::Folder;
    req.purpose = QStringLiteral("MoverArchivos");
    req.title = QStringLiteral("Selecciona directorio:");
    const QString folder = qv::askFileName(req);
    if (!folder.isEmpty()) {
        QStringList failed = qv::cfdi::moverArchivos(memElec->rows(), queMover(), folder);
        failed += qv::cfdi::moverArchivos(memComple->rows(), queMover(), folder);
        if (!failed.isEmpty())
            TSpanishDialog::MessageDlg(QStringLiteral("No se pudieron copiar:\r\n") + failed.join(QStringLiteral("\r\n")),
                                       mtError, mbOK);
    }
    TSpanishDialog::MessageDlg(QStringLiteral("Operación finalizada."), mtInformation, mbOK);
    accept();
}

Tfrmconsultasolicitudes::Tfrmconsultasolicitudes(QWidget *parent) : QDialog(parent)
{
    using Row = Solicitud;
    setObjectName(QStringLiteral("frmconsultasolicitudes"));
    setWindowTitle(QStringLiteral("Solicitudes de cancelación"));
    resize(640, 480);
    auto *root = new QVBoxLayout(this);
    cmdConsultar = button("cmdConsultar", QStringLiteral("Consultar"));
    root->addWidget(cmdConsultar, 0, Qt::AlignLeft);
    memUIDS = new qv::ui::RowTableModel<Row, Column>(
        {{{QStringLiteral("id"), [](const Row &r) { return QVariant(r.id); }, RightAligned},
          {QStringLiteral("uuid"), [](const Row &r) { return QVariant(r.uuid); }}}},
        this);
    tvUUIDS = grid(memUIDS, "tvUUIDS");
    tvUUIDS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvUUIDS->setSelectionMode(QAbstractItemView::SingleSelection);
    root->addWidget(tvUUIDS, 1);
    lbCount = named(new QLabel(QStringLiteral("0")), "lbCount");
    root->addWidget(lbCount, 0, Qt::AlignLeft);
    auto *row = new QHBoxLayout;
    lcRespuesta = named(new QComboBox, "lcRespuesta");
    lcRespuesta->addItems({QStringLiteral("Aceptacion"), QStringLiteral("Rechazo")});
    // The receiver accepts or refuses; the SAT accepts a request left unanswered for 72 hours.
    lcRespuesta->setCurrentIndex(0);
    cmdResponse = button("cmdResponse", QStringLiteral("Aplicar"));
    row->addWidget(lcRespuesta);
    row->addWidget(cmdResponse);
    row->addStretch();
    root->addLayout(row);
    connect(cmdConsultar, &QPushButton::clicked, this, &Tfrmconsultasolicitudes::cmdConsultarClick);
    connect(cmdResponse, &QPushButton::clicked, this, &Tfrmconsultasolicitudes::cmdResponseClick);
}

void Tfrmconsultasolicitudes::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_prepared)
        prepare();
}

void Tfrmconsultasolicitudes::prepare()
{
    m_prepared = true;
    QString password;
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select rfc from cat_company where id = ?"),
                              {dmData->FIDCompany});
        if (q.next()) {
            FreceptorRFC = qv::dbText(q.value(0)).trimmed();
            password = qv::companyKeyPassword(dmData->dbQXV2(), dmData->FIDCompany).trimmed();
        }
    } catch (const std::exception &ex) {
        TSpanishDialog::ShowError(QString::fromUtf8(ex.what()));
    }
    FuserId = dmData->FBillUser.trimmed();
    FuserPass = dmData->FBillPw.trimmed();
    FurlCancelado = dmData->FBillUrl.trimmed();
    // A failed conversion leaves the text empty; the service then refuses and says why.
    try {
        FkeyPem = qv::cfdi::pemLlave(dmData->FRutaFileKey.trimmed(), password);
    } catch (const qv::cfdi::FacturaError &) {
        FkeyPem.clear();
    }
    password.fill(QLatin1Char(' '));
    try {
        FcerPem = qv::cfdi::pemCertificado(dmData->FRutaFileCertificado.trimmed());
    } catch (const qv::cfdi::FacturaError &) {
        FcerPem.clear();
    }
}

void Tfrmconsultasolicitudes::cmdConsultarClick()
{
    const QString uuids =
        qv::cfdi::receptorPeticionesPendientes(FurlCancelado, FuserPass, FcerPem, FkeyPem, FreceptorRFC, FuserId);
    if (uuids.isEmpty())
        return;
    std::vector<Solicitud> rows;
    for (const QString &u : uuids.split(QLatin1Char('\n')))
        rows.push_back({int(rows.size()) + 1, u});
    memUIDS->load(std::move(rows));
    lbCount->setText(QString::number(memUIDS->rowCount()));
    tvUUIDS->selectRow(0);
}

void Tfrmconsultasolicitudes::cmdResponseClick()
{
    if (memUIDS->rowCount() == 0)
        return;
    const QModelIndex i = tvUUIDS->currentIndex();
    const Solicitud &s = memUIDS->row(i.isValid() ? i.row() : 0);
    qv::cfdi::receptorAceptacionRechazo(*dmData, FurlCancelado, FuserId, FcerPem, FkeyPem,
                                        lcRespuesta->currentText().trimmed(), s.uuid, FreceptorRFC, FuserPass);
}
