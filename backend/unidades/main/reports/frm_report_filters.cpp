#include "main/reports/frm_report_filters.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/NumberBoxes.h"
#include "main/reports/ui/ReportWidgets.h"
#include "sales/pickers/frm_sel_product_ex2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::reports;
using namespace qv::reports::ui;

namespace {


void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK); }
void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }

const QStringList &months()
{
    static const QStringList m = {QStringLiteral("ENERO"),      QStringLiteral("FEBRERO"), QStringLiteral("MARZO"),
                                  QStringLiteral("ABRIL"),      QStringLiteral("MAYO"),    QStringLiteral("JUNIO"),
                                  QStringLiteral("JULIO"),      QStringLiteral("AGOSTO"),  QStringLiteral("SEPTIEMBRE"),
                                  QStringLiteral("OCTUBRE"),    QStringLiteral("NOVIEMBRE"), QStringLiteral("DICIEMBRE")};
    return m;
}

} // namespace

// ---- TfrmfilterGeneral / Tfrmfilteregresos -----------------------------------------------------

TfrmfilterGeneral::TfrmfilterGeneral(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfilterGeneral"));
    setWindowTitle(QStringLiteral("Filtro general"));
    auto *layout = new QVBoxLayout(this);
    auto *range = named(new QGroupBox(QStringLiteral("Rango"), this), "grpRango");
    auto *form = new QFormLayout(range);
    dtStart = dateEdit("dtStart", QDate::currentDate(), range);
    dtEnd = dateEdit("dtEnd", QDate::currentDate(), range);
    lucbEmps = lookup("lucbEmps", dmData->dbQXV2(), employeesSql(), range);
    form->addRow(QStringLiteral("Inicio"), dtStart);
    form->addRow(QStringLiteral("Final"), dtEnd);
    form->addRow(QStringLiteral("Usuario"), lucbEmps);
    layout->addWidget(range);
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel));
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOkClick(); });
}

int TfrmfilterGeneral::chosenEmployee() const
{
    return lucbEmps->isEnabled() && !lookupBlank(lucbEmps) ? lookupId(lucbEmps) : 0;
}

void TfrmfilterGeneral::cmdOkClick()
{
    if (dtStart->text().trimmed().isEmpty() || dtEnd->text().trimmed().isEmpty())
        return;
    accept();
}

Tfrmfilteregresos::Tfrmfilteregresos(QWidget *parent) : TfrmfilterGeneral(parent)
{
    setObjectName(QStringLiteral("frmfilteregresos"));
    setWindowTitle(QStringLiteral("Filtro de egresos"));
    auto *group = new QGroupBox(QStringLiteral("Parametros de filtrado"), this);
    auto *form = new QFormLayout(group);
    chProv = check("chProv", QStringLiteral("Por proveedor"), group);
    chCat = check("chCat", QStringLiteral("Por categoría"), group);
    lucbProv = lookup("lucbProv", dmData->dbQXV2(), providersSql(), group);
    lucbCat = lookup("lucbCat", dmData->dbQXV2(), QStringLiteral("select id, name from cat_pmt_class order by name"), group);
    enables(chProv, lucbProv);
    enables(chCat, lucbCat);
    form->addRow(chProv, lucbProv);
    form->addRow(chCat, lucbCat);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, group);
}

void Tfrmfilteregresos::cmdOkClick()
{
    if (dtStart->text().trimmed().isEmpty() || dtEnd->text().trimmed().isEmpty())
        return error(QStringLiteral("No se ha selecionado las fechas de filtro."));
    if (chProv->isChecked() && lookupBlank(lucbProv))
        return error(QStringLiteral("No se ha selecionado un proveedor."));
    if (chCat->isChecked() && lookupBlank(lucbCat))
        return error(QStringLiteral("No se ha selecionado una categoría."));
    accept();
}

// ---- TfrmfilterEstadisticoVentas ---------------------------------------------------------------

TfrmfilterEstadisticoVentas::TfrmfilterEstadisticoVentas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfilterEstadisticoVentas"));
    setWindowTitle(QStringLiteral("Estadistico de ventas"));
    const QSqlDatabase db = dmData->dbQXV2();
    auto *layout = new QVBoxLayout(this);
    auto *range = new QGroupBox(QStringLiteral("Rango"), this);
    auto *rf = new QFormLayout(range);
    rf->addRow(new QLabel(QStringLiteral("El reporte de ventas calculará cantidades y totales de producto vendido en "
                                         "el rango especificado abajo."),
                          range));
    dtStart = dateEdit("dtStart", QDate::currentDate(), range);
    dtEnd = dateEdit("dtEnd", QDate::currentDate(), range);
    rf->addRow(QStringLiteral("Inicio"), dtStart);
    rf->addRow(QStringLiteral("Final"), dtEnd);
    layout->addWidget(range);
    auto *order = new QFormLayout;
    cbOrdenar = named(new QComboBox(this), "cbOrdenar");
    cbOrdenar->addItems({QStringLiteral("Mayor a Menor"), QStringLiteral("Menor a Mayor")});
    cbDato = named(new QComboBox(this), "cbDato");
    cbDato->addItems({QStringLiteral("Cantidad de productos vendidos"), QStringLiteral("Monto total del producto vendido"),
                      QStringLiteral("Iindice % de Venta de producto ")});
    chLimitar = check("chLimitar", QStringLiteral("Limitar registros a "), this);
    spnLimitar = named(new QSpinBox(this), "spnLimitar");
    spnLimitar->setRange(1, 1000000);
    spnLimitar->setValue(10);
    enables(chLimitar, spnLimitar);
    order->addRow(QStringLiteral("Forma de ordenar : "), cbOrdenar);
    order->addRow(QStringLiteral("Dato a ordenar"), cbDato);
    order->addRow(chLimitar, spnLimitar);
    layout->addLayout(order);
    auto *filters = new QGroupBox(QStringLiteral("Parametros de filtrado"), this);
    auto *ff = new QFormLayout(filters);
    chProducto = check("chProducto", QStringLiteral("Por producto"), filters);
    auto *prodRow = new QHBoxLayout;
    memProd = named(new QPlainTextEdit(filters), "memProd");
    memProd->setReadOnly(true);
    memProd->setMaximumHeight(40);
    cmdProd = named(new QPushButton(QStringLiteral("..."), filters), "cmdProd");
    prodRow->addWidget(memProd);
    prodRow->addWidget(cmdProd);
    enables(chProducto, memProd);
    enables(chProducto, cmdProd);
    connect(chProducto, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            FIDProd = 0;
            memProd->clear();
        }
    });
    connect(cmdProd, &QPushButton::clicked, this, [this] {
        TfrmSelectProductEx2 picker(this);
        picker.Tag = 100;
        if (picker.exec() == QDialog::Accepted) {
            FIDProd = picker.FPID;
            memProd->setPlainText(picker.FSTRP);
        }
    });
    ff->addRow(chProducto, prodRow);
    chProv = check("chProv", QStringLiteral("Por proveedor"), filters);
    lucbProv = lookup("lucbProv", db, providersSql(), filters);
    enables(chProv, lucbProv);
    ff->addRow(chProv, lucbProv);
    chCat = check("chCat", QStringLiteral("Por categoría"), filters);
    lucbCat = lookup("lucbCat", db, categoriesSql(), filters);
    enables(chCat, lucbCat);
    ff->addRow(chCat, lucbCat);
    chCliente = check("chCliente", QStringLiteral("Por cliente"), filters);
    auto *clientRow = new QHBoxLayout;
    lbCliente = named(new QLabel(QStringLiteral("Todos"), filters), "lbCliente");
    cmdSelect = named(new QPushButton(QStringLiteral("..."), filters), "cmdSelect");
    clientRow->addWidget(lbCliente, 1);
    clientRow->addWidget(cmdSelect);
    enables(chCliente, lbCliente);
    enables(chCliente, cmdSelect);
    connect(cmdSelect, &QPushButton::clicked, this, [this] {
        int id = 0;
        QString name;
        if (pickClient(this, id, name)) {
            FIdCliente = id;
            lbCliente->setText(name);
        }
    });
    ff->addRow(chCliente, clientRow);
    layout->addWidget(filters);
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmfilterEstadisticoVentas::cmdOkClick);
}

StatisticsChoice TfrmfilterEstadisticoVentas::choice() const
{
    StatisticsChoice c;
    c.start = dtStart->date();
    c.end = dtEnd->date();
    c.heading = statisticsHeading(dtStart->text(), dtEnd->text(), cbDato->currentText());
    if (chProducto->isChecked())
        c.product = FIDProd;
    if (chProv->isChecked())
        c.prov = lookupId(lucbProv);
    if (chCat->isChecked())
        c.cat = lookupId(lucbCat);
    if (chCliente->isChecked())
        c.client = FIdCliente;
    c.descending = cbOrdenar->currentIndex();
    c.dato = cbDato->currentIndex();
    c.limit = chLimitar->isChecked() ? spnLimitar->value() : 0;
    return c;
}

void TfrmfilterEstadisticoVentas::cmdOkClick()
{
    const QString dates = salesDatesError(dtStart->date(), dtEnd->date());
    if (!dates.isEmpty())
        return error(dates);
    if (chProducto->isChecked() && memProd->toPlainText().trimmed().isEmpty())
        return error(QStringLiteral("No se ha selecionado un producto."));
    if (chProv->isChecked() && lookupBlank(lucbProv))
        return error(QStringLiteral("No se ha selecionado un proveedor."));
    if (chCat->isChecked() && lookupBlank(lucbCat))
        return error(QStringLiteral("No se ha selecionado una categoría."));
    accept();
}

// ---- TfrmFilter --------------------------------------------------------------------------------

TfrmFilter::TfrmFilter(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Filtro"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    rgOptions = named(new QComboBox(this), "rgOptions");
    rgOptions->addItems({QStringLiteral("Día"), QStringLiteral("Mes"), QStringLiteral("Año")});
    form->addRow(QStringLiteral("Agrupar por"), rgOptions);
    dtIni = dateEdit("dtIni", QDate::currentDate(), this);
    dtFin = dateEdit("dtFin", QDate::currentDate(), this);
    form->addRow(QStringLiteral("De"), dtIni);
    form->addRow(QStringLiteral("a"), dtFin);
    spnYear1 = named(new QSpinBox(this), "spnYear1");
    spnYear2 = named(new QSpinBox(this), "spnYear2");
    for (QSpinBox *s : {spnYear1, spnYear2}) {
        s->setRange(0, 9999);
        s->setEnabled(false);
    }
    form->addRow(QStringLiteral("Año de"), spnYear1);
    form->addRow(QStringLiteral("Año a"), spnYear2);
    cbMesIni = named(new QComboBox(this), "cbMesIni");
    cbMesfin = named(new QComboBox(this), "cbMesfin");
    for (QComboBox *b : {cbMesIni, cbMesfin}) {
        b->addItems(months());
        b->setCurrentIndex(-1);
        b->setEnabled(false);
    }
    form->addRow(QStringLiteral("Mes de"), cbMesIni);
    form->addRow(QStringLiteral("Mes a"), cbMesfin);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel, QStringLiteral("&Filtrar")));
    cmdCancel->setText(QStringLiteral("Cancelar"));
    connect(rgOptions, &QComboBox::currentIndexChanged, this, &TfrmFilter::rgOptionsChange);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmFilter::cmdOkClick);
}

void TfrmFilter::rgOptionsChange()
{
    const int o = rgOptions->currentIndex();
    const QDate today = QDate::currentDate();
    if (o == 0) {
        dtIni->setDate(today);
        dtFin->setDate(today);
    } else {
        spnYear1->setValue(today.year());
        spnYear2->setValue(today.year());
        if (o == 1) {
            cbMesIni->setCurrentIndex(today.month() - 1);
            cbMesfin->setCurrentIndex(today.month() - 1);
        }
    }
    dtIni->setEnabled(o == 0);
    dtFin->setEnabled(o == 0);
    for (QComboBox *b : {cbMesIni, cbMesfin}) {
        b->setEnabled(o == 1);
        if (o != 1)
            b->setCurrentIndex(-1);
    }
    for (QSpinBox *s : {spnYear1, spnYear2}) {
        s->setEnabled(o != 0);
        if (o == 0)
            s->setValue(0);
    }
}

void TfrmFilter::cmdOkClick()
{
    if (dtIni->isEnabled() && (dtIni->text().trimmed().isEmpty() || dtFin->text().trimmed().isEmpty()))
        return info(QStringLiteral("Las fechas son de tipo obligatorio."));
    if (cbMesIni->isEnabled() && (cbMesIni->currentIndex() < 0 || cbMesfin->currentIndex() < 0))
        return info(QStringLiteral("Los meses son de tipo obligatorio."));
    if (spnYear1->isEnabled() && (spnYear1->value() == 0 || spnYear2->value() == 0))
        return info(QStringLiteral("Los años son de tipo obligatorio."));
    accept();
}

// ---- Tfrmfiltroadeudos -------------------------------------------------------------------------

Tfrmfiltroadeudos::Tfrmfiltroadeudos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfiltroadeudos"));
    setWindowTitle(QStringLiteral("Filtro de adeudos"));
    auto *layout = new QVBoxLayout(this);
    grid = named(new QTableView(this), "tvDeudores");
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    const qv::SqlStatement st = adeudosSql();
    showPipeline(grid, qv::queryPipeline(dmData->dbQXV2(), QStringLiteral("Deudores"), st.sql, st.values),
                 {QStringLiteral("ID"), QStringLiteral("RFC"), QStringLiteral("Nombre"), QStringLiteral("Total"),
                  QStringLiteral("Pagado"), QStringLiteral("Saldo"), QStringLiteral("No. Notas"),
                  QStringLiteral("Primera nota"), QStringLiteral("Última nota")});
    if (grid->model()->rowCount() > 0)
        grid->selectRow(0);
    layout->addWidget(grid);
    auto *bottom = new QGroupBox(QStringLiteral("Rango de fechas para las notas de venta y abonos recibidos del "
                                                "cliente seleccionado"),
                                 this);
    auto *bl = new QHBoxLayout(bottom);
    chFecha = check("chFecha", QStringLiteral("Seleccionar rango de fechas "), bottom);
    cmTipo = named(new QComboBox(bottom), "cmTipo");
    cmTipo->addItems({QStringLiteral("Todos los registros"), QStringLiteral("De un rango de fechas Del")});
    dt1 = dateEdit("dt1", QDate::currentDate(), bottom);
    dt2 = dateEdit("dt2", QDate::currentDate(), bottom);
    dt1->setEnabled(false);
    dt2->setEnabled(false);
    enables(chFecha, cmTipo);
    connect(cmTipo, &QComboBox::currentIndexChanged, this, [this](int i) {
        dt1->setEnabled(i == 1);
        dt2->setEnabled(i == 1);
    });
    bl->addWidget(chFecha);
    bl->addWidget(cmTipo);
    bl->addWidget(dt1);
    bl->addWidget(new QLabel(QStringLiteral("Al"), bottom));
    bl->addWidget(dt2);
    layout->addWidget(bottom);
    auto *row = okCancelRow(this, cmdOk, cmdCancel);
    cmdExport = named(new QPushButton(QStringLiteral("Exportar"), this), "cmdExport");
    row->insertWidget(0, cmdExport);
    connect(cmdExport, &QPushButton::clicked, this, [this] { dmData->Export_gird(grid->model(), this); });
    layout->addLayout(row);
    connect(cmdOk, &QPushButton::clicked, this, &Tfrmfiltroadeudos::cmdOkClick);
    resize(900, 560);
}

void Tfrmfiltroadeudos::cmdOkClick()
{
    if (grid->model()->rowCount() == 0)
        return error(QStringLiteral("No se encontró lista de deudores."));
    if (dt1->text().trimmed().isEmpty() && dt2->text().trimmed().isEmpty())
        return error(QStringLiteral("Las fechas son datos obligatorios."));
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    FIDC = grid->model()->index(row, 0).data().toInt();
    if (chFecha->isChecked() && cmTipo->currentIndex() == 0) {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select coalesce(min(d.doc_date),current_date) ini,current_date fin "
                                             "from documents d where d.id_client = ?"),
                              {FIDC});
        if (q.next()) {
            dt1->setDate(q.value(0).toDate());
            dt2->setDate(q.value(1).toDate());
        }
    }
    accept();
}

// ---- TfrmReportInTallas ----------------------------------------------------

TfrmReportInTallas::TfrmReportInTallas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReportInTallas"));
    setWindowTitle(QStringLiteral("Filtro de tallas"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(by.build(this, QStringLiteral("Características"),
                               QStringLiteral("Si no selecciona ninguna característica, significa que desea imprimir "
                                              "todos los productos ")));
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel));
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        statement = sizesSql(by.choice());
        FSQL = statement.sql;
        accept();
    });
}


// ---- TfrmComReport -----------------------------------------------------------------------------

TfrmComReport::TfrmComReport(QWidget *parent, int tag) : QDialog(parent), Tag(tag)
{
    setObjectName(QStringLiteral("frmComReport"));
    setWindowTitle(QStringLiteral("Reporte de comisiones"));
    auto *layout = new QVBoxLayout(this);
    auto *range = new QGroupBox(QStringLiteral("Filtro por fechas"), this);
    auto *form = new QFormLayout(range);
    dtStart = dateEdit("dtStart", QDate::currentDate(), range);
    dtEnd = dateEdit("dtEnd", QDate::currentDate(), range);
    form->addRow(QStringLiteral("Del"), dtStart);
    form->addRow(QStringLiteral("Al"), dtEnd);
    chAccion = check("chAccion", QStringLiteral("Acción"), range);
    lucbAccion = lookup("lucbAccion", dmData->dbQXV2(),
                        dmData->activate_mesas()
                            ? QStringLiteral("select id, name from bitacora_cat_act where id in (3,4,5,6,7,8,9,10)")
                            : QStringLiteral("select id, name from bitacora_cat_act where id > 10"),
                        range);
    if (lucbAccion->count() > 1)
        lucbAccion->setCurrentIndex(1);
    enables(chAccion, lucbAccion);
    form->addRow(chAccion, lucbAccion);
    chAccion->setVisible(Tag == 10);
    lucbAccion->setVisible(Tag == 10);
    layout->addWidget(range);
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmComReport::cmdOkClick);
}

void TfrmComReport::cmdOkClick()
{
    if (dtStart->text().trimmed().isEmpty() || dtEnd->text().trimmed().isEmpty())
        return error(QStringLiteral("Las fechas son obligatorias."));
    FIDM = 0;
    if (!lucbAccion->isHidden() && lucbAccion->isEnabled()) {
        if (lookupBlank(lucbAccion))
            return error(QStringLiteral("No se ha seleccionado un motivo."));
        FIDM = lookupId(lucbAccion);
    }
    accept();
}

// ---- TfrmProductReportWH -----------------------------------------------------------------------

TfrmProductReportWH::TfrmProductReportWH(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProductReportWH"));
    setWindowTitle(QStringLiteral("Reporte de productos"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(by.build(this, QStringLiteral("Características"),
                               QStringLiteral("Si no selecciona ninguna característica, significa que desea imprimir "
                                              "todos los productos ")));
    auto *stock = new QFormLayout;
    chExistencia = check("chExistencia", QStringLiteral("Por existencia"), this);
    spnIni = qv::ui::numberSpin("spnIni", 2, 0, 1e9, QStringLiteral("El límite inferior"));
    spnFin = qv::ui::numberSpin("spnFin", 2, 0, 1e9, QStringLiteral("El límite superior"));
    for (QDoubleSpinBox *s : {spnIni, spnFin}) {
        enables(chExistencia, s);
    }
    connect(chExistencia, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            spnIni->setValue(0);
            spnFin->setValue(0);
        }
    });
    stock->addRow(chExistencia);
    stock->addRow(QStringLiteral("Límite Inferior"), spnIni);
    stock->addRow(QStringLiteral("Límite Superior"), spnFin);
    layout->addLayout(stock);
    auto *mods = new QGroupBox(QStringLiteral("Modificadores"), this);
    auto *ml = new QFormLayout(mods);
    chInventario = check("chInventario", QStringLiteral("Imprimir columna para inventario físico"), mods);
    chOrder = check("chOrder", QStringLiteral("Ordenar por : "), mods);
    cbOrder = named(new QComboBox(mods), "cbOrder");
    cbOrder->addItems({QStringLiteral("Código"), QStringLiteral("Código Proveedor"), QStringLiteral("Código de Barras"),
                       QStringLiteral("Descripción"), QStringLiteral("Categoría"), QStringLiteral("Existencia"),
                       QStringLiteral("Unidad")});
    enables(chOrder, cbOrder);
    ml->addRow(chInventario);
    ml->addRow(chOrder, cbOrder);
    layout->addWidget(mods);
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel));
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        if (!qv::ui::numbersAccepted(this))
            return;
        WarehouseChoice c;
        c.by = by.choice();
        c.byStock = chExistencia->isChecked();
        c.lower = spnIni->value();
        c.upper = spnFin->value();
        c.ordered = chOrder->isChecked();
        c.order = cbOrder->currentIndex();
        statement = warehouseSql(c);
        FSQL = statement.sql;
        accept();
    });
}
