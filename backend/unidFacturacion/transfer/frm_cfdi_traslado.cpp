/*
 * Builds the screens for a transfer document and turns what is entered into the DocumentoTraslado
 * that gets stamped. The three row models are the store of locations, goods and drivers; the boxes
 * hold the rest, and the concept lives in the dmData working copy. The two small dialogs each edit
 * one row and hand it back as a struct, which the editor puts into its model before recomputing
 * the totals. documento() gathers everything again on each call, both for the totals and for
 * "&Ok". Checks, reads of stored data and stamping are left to qv::cfdi.
 */
#include "transfer/frm_cfdi_traslado.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "billing/frm_module_widgets.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "dialogs/frm_lista_bills.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/seams/SalesSeams.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using qv::cfdi::FiguraTransporte;
using qv::cfdi::Mercancia;
using qv::cfdi::Ubicacion;
using qv::ui::button;
using qv::billing::ui::grid;
using qv::ui::named;

namespace {

void warn(const QString &text) { TSpanishDialog::MessageDlg(text, mtWarning, mbOK, 0); }

// Closes the editor with OK, or names what is missing and keeps it open.
void acceptWhenComplete(QDialog *dlg, const QString &missing)
{
    if (missing.isEmpty())
        dlg->accept();
    else
        warn(missing);
}

QLineEdit *box(const char *name)
{
    return named(new QLineEdit, name);
}

// A display-only number: read-only stops typing and the missing buttons stop stepping, while
// setValue from the code still works. Qt rounds to the given decimals, so with 3 decimals a weight
// of 12.3456 shows as 12.346. The box is for reading only; the document itself takes its data from
// the rows.
QDoubleSpinBox *total(const char *name, int decimals)
{
    auto *s = qv::ui::numberSpin(name, decimals, 0, 1e9, QStringLiteral("El total"));
    s->setReadOnly(true);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return s;
}

// Gives the view's current row, or -1 when there is none or when it lies beyond the count the
// caller passes. Callers either test for a negative row or pass it straight to removeRow, which
// ignores it.
int currentRow(QTableView *v, int count)
{
    const QModelIndex i = v->currentIndex();
    return i.isValid() && i.row() < count ? i.row() : -1;
}

// Works on a copy of the rows and loads the whole list back, so the model is replaced in one step.
// A row outside the list, including the -1 of currentRow, leaves the model untouched: with 3 rows,
// only 0 to 2 remove something.
template <typename Row, typename Column>
void removeRow(qv::ui::RowTableModel<Row, Column> *model, int row)
{
    std::vector<Row> rows = model->rows();
    if (row < 0 || row >= int(rows.size()))
        return;
    rows.erase(rows.begin() + row);
    model->load(std::move(rows));
}

// The row goes to the end, so the order of the table is the order of entry. For locations this
// matters, because the first one entered becomes the origin.
template <typename Row, typename Column>
void appendRow(qv::ui::RowTableModel<Row, Column> *model, const Row &r)
{
    std::vector<Row> rows = model->rows();
    rows.push_back(r);
    model->load(std::move(rows));
}

} // namespace

// ---- Location dialog ------------------------------------------------------------

TfrmCfdiTrasladoUbi::TfrmCfdiTrasladoUbi(QWidget *parent) : QDialog(parent)
{
    // The boxes start read-only and are filled from a client; "Editar los datos" opens them for
    // typing. Date, time and distance stay outside that switch because they belong to the trip and
    // not to the client.
    setObjectName(QStringLiteral("frmCfdiTrasladoUbi"));
    setWindowTitle(QStringLiteral("Editor de ubicaciones"));
    auto *root = new QVBoxLayout(this);
    lbUbicacion = named(new QLabel, "lbUbicacion");
    root->addWidget(lbUbicacion);
    cmdCliente = button("cmdCliente", QStringLiteral("Cargar datos del remitente o destinatario"));
    chEditar = named(new QCheckBox(QStringLiteral("Editar los datos")), "chEditar");
    auto *top = new QHBoxLayout;
    top->addWidget(cmdCliente);
    top->addWidget(chEditar);
    root->addLayout(top);
    auto *form = new QFormLayout;
    edRfc = box("edRfc");
    edName = box("edName");
    clvPais = box("clvPais");
    clvEdo = box("clvEdo");
    clvMun = box("clvMun");
    clvLoc = box("clvLoc");
    clvCol = box("clvCol");
    codep = box("codep");
    edNumint = box("edNumint");
    edNumExt = box("edNumExt");
    edCalle = box("edCalle");
    edReferencia = box("edReferencia");
    // One list serves both to lay out the boxes and to switch them between read-only and editable,
    // so a new address box added here gets both.
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"RFC", edRfc},           {"Nombre", edName},          {"País", clvPais},         {"Estado", clvEdo},
        {"Municipio", clvMun},    {"Localidad", clvLoc},       {"Colonia", clvCol},       {"Código postal", codep},
        {"No. interior", edNumint}, {"No. exterior", edNumExt}, {"Calle", edCalle},       {"Referencia", edReferencia}};
    for (const auto &[label, e] : rows) {
        // The labels are plain char strings with accents, so they must be decoded as UTF-8; read
        // as Latin-1, "País" would show broken characters.
        form->addRow(QString::fromUtf8(label), e);
        e->setReadOnly(true);
    }
    dtFecha = named(new QDateEdit(QDate::currentDate()), "dtFecha");
    tmHora = named(new QTimeEdit(QTime::currentTime()), "tmHora");
    tmHora->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    spnRecorrido = qv::ui::numberSpin("spnRecorrido", 2, 0, 99999, QStringLiteral("La distancia recorrida"));
    form->addRow(QStringLiteral("Fecha"), dtFecha);
    form->addRow(QStringLiteral("Hora"), tmHora);
    form->addRow(QStringLiteral("Distancia recorrida (KM)"), spnRecorrido);
    root->addLayout(form);
    // Saving goes through cmdGuardarClick and not directly to accept(), so that the location is
    // checked before the dialog closes with OK.
    qv::billing::ui::saveCancelFoot(this, root, cmdGuardar, cmdCancelar, [this] { cmdGuardarClick(); });
    // The list is captured by value because the lambda runs long after the constructor's local
    // array is gone. The copied pointers stay good as the boxes belong to the dialog, and the
    // labels are string literals.
    connect(chEditar, &QCheckBox::toggled, this, [rows](bool on) {
        for (const auto &[label, e] : rows)
            e->setReadOnly(!on);
    });
    connect(cmdCliente, &QPushButton::clicked, this, [this] {
        int id = 0;
        // The client picker is a replaceable hook and may be unset, in which case the button does
        // nothing. The boxes are refilled only when the picker reports a choice, so backing out
        // keeps what was there.
        const auto &pick = qv::salesSeams().pickClient;
        if (pick && pick(this, id))
            load_datacliente(id);
    });
}

// FBOrigen is read here and not in the constructor because the caller sets it between creating the
// dialog and running it. An origin has no distance travelled, so its distance box is locked.
void TfrmCfdiTrasladoUbi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    lbUbicacion->setText(FBOrigen ? QStringLiteral("Origen") : QStringLiteral("Destino"));
    spnRecorrido->setReadOnly(FBOrigen);
}

// Overwrites all twelve boxes, including anything typed by hand; setText works on them even while
// they are read-only. The distance goes back to 0 since it depended on the previous place, whereas
// date and time are kept.
void TfrmCfdiTrasladoUbi::load_datacliente(int nIDC)
{
    const Ubicacion u = qv::cfdi::ubicacionCliente(dmData->dbQXV2(), nIDC);
    edRfc->setText(u.RFCRemitenteDestinatario);
    edName->setText(u.NombreRemitenteDestinatario);
    clvPais->setText(u.Pais);
    clvEdo->setText(u.Estado);
    clvMun->setText(u.Municipio);
    clvLoc->setText(u.Localidad);
    clvCol->setText(u.Colonia);
    codep->setText(u.CodigoPostal);
    edNumint->setText(u.NumeroInterior);
    edNumExt->setText(u.NumeroExterior);
    edCalle->setText(u.Calle);
    edReferencia->setText(u.Referencia);
    spnRecorrido->setValue(0);
}

// Reads the row from the boxes, both for the check on saving and for the caller after OK, so what
// was checked is what gets added. FBOrigen must not change in between, since it decides the type.
Ubicacion TfrmCfdiTrasladoUbi::ubicacion() const
{
    Ubicacion u;
    u.TipoUbicacion = FBOrigen ? QStringLiteral("Origen") : QStringLiteral("Destino");
    u.RFCRemitenteDestinatario = edRfc->text();
    u.NombreRemitenteDestinatario = edName->text();
    u.Pais = clvPais->text();
    u.Estado = clvEdo->text();
    u.Municipio = clvMun->text();
    u.Localidad = clvLoc->text();
    u.Colonia = clvCol->text();
    u.CodigoPostal = codep->text();
    u.NumeroInterior = edNumint->text();
    u.NumeroExterior = edNumExt->text();
    u.Calle = edCalle->text();
    u.Referencia = edReferencia->text();
    u.FechaHoraSalidaLlegada = qv::cfdi::fechaHoraTraslado(dtFecha->date(), tmHora->time());
    // Only a destination carries a distance; for an origin the text stays empty, which is
    // different from "0.00". QString::number writes a point whatever the system's language, so
    // 12.5 becomes "12.50".
    if (!FBOrigen)
        u.DistanciaRecorrida = QString::number(spnRecorrido->value(), 'f', 2);
    return u;
}

void TfrmCfdiTrasladoUbi::cmdGuardarClick()
{
    // The number boxes are checked before ubicacion() is called, because it takes the distance
    // from spnRecorrido's value. When they are not accepted the dialog stays open and the location
    // check does not run.
    if (!qv::ui::numbersAccepted(this))
        return;
    acceptWhenComplete(this, qv::cfdi::validarUbicacion(ubicacion()));
}

// ---- Goods dialog ----------------------------------------------------------------

TfrmCfdiTrasladoMercancia::TfrmCfdiTrasladoMercancia(QWidget *parent) : QDialog(parent)
{
    // Every value here is a plain text box, quantity, value and weight included, so the figures
    // are held as text until validarMercancia judges them. All boxes can be typed in directly;
    // "Buscar" is only a way to fill them from a product.
    setObjectName(QStringLiteral("frmCfdiTrasladoMercancia"));
    setWindowTitle(QStringLiteral("Editor de mercancia"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edcodeProducto = box("edcodeProducto");
    edDescripcion = box("edDescripcion");
    edCantidad = box("edCantidad");
    edValor = box("edValor");
    edMoneda = box("edMoneda");
    edclaveUnidad = box("edclaveUnidad");
    edUnidad = box("edUnidad");
    edPeso = box("edPeso");
    cmdBuscar = button("cmdBuscar", QStringLiteral("Buscar"));
    form->addRow(QStringLiteral("Clave producto"), edcodeProducto);
    form->addRow(QStringLiteral("Descripción"), edDescripcion);
    form->addRow(QStringLiteral("Cantidad"), edCantidad);
    form->addRow(QStringLiteral("Valor"), edValor);
    form->addRow(QStringLiteral("Moneda"), edMoneda);
    form->addRow(QStringLiteral("Clave unidad"), edclaveUnidad);
    form->addRow(QStringLiteral("Unidad"), edUnidad);
    form->addRow(QStringLiteral("Peso en Kg"), edPeso);
    root->addWidget(cmdBuscar);
    root->addLayout(form);
    qv::billing::ui::saveCancelFoot(this, root, cmdGuardar, cmdCancelar, [this] { cmdGuardarClick(); });
    connect(cmdBuscar, &QPushButton::clicked, this, [this] { cmdBuscarClick(); });
}

void TfrmCfdiTrasladoMercancia::cmdBuscarClick()
{
    TfrmSelectProductEx2 dlg(this);
    dlg.Tag = 0;
    // A quantity that is zero or negative counts as one piece: Fqty 0 loads the product with 1,
    // while Fqty 2.5 is passed on as it is.
    if (dlg.exec() == QDialog::Accepted && dlg.FPID > 0)
        load_info(dlg.FPID, dlg.Fqty > 0 ? dlg.Fqty : 1);
}

// Asks for the price level first, then lets mercanciaProducto work out the row from product,
// quantity and price. Without a price hook, on a cancelled choice or for a product that isn't
// found, it returns early and the boxes keep their content.
void TfrmCfdiTrasladoMercancia::load_info(int nID, double qty)
{
    qv::sales::ChosenPrice chosen;
    chosen.productId = nID;
    const auto &pick = qv::sales::lineDialogs().priceLevel;
    if (!pick || !pick(chosen))
        return;
    Mercancia m;
    if (!qv::cfdi::mercanciaProducto(dmData->dbQXV2(), nID, qty, chosen.price.toDouble(), m))
        return;
    // The id is set only once the product has been read, together with the boxes, so a failed
    // search can't leave the new id beside the old product's data.
    FIDP = nID;
    setMercancia(m);
}

// Fills the boxes only. The product id is not among them, so a caller that shows an existing row
// must set FIDP itself, as cmdEditClick does; otherwise mercancia() would return the row under
// another product.
void TfrmCfdiTrasladoMercancia::setMercancia(const Mercancia &m)
{
    edcodeProducto->setText(m.BienesTransp);
    edDescripcion->setText(m.Descripcion);
    edCantidad->setText(m.Cantidad);
    edValor->setText(m.ValorMercancia);
    edMoneda->setText(m.Moneda);
    edclaveUnidad->setText(m.ClaveUnidad);
    edUnidad->setText(m.Unidad);
    edPeso->setText(m.PesoEnKg);
}

// Keys and figures lose surrounding blanks, so " 2 " becomes "2"; description and unit name are
// kept as typed. The dialog has no box for hazardous material and answers "No", which is why
// cmdEditClick puts the row's own value back.
Mercancia TfrmCfdiTrasladoMercancia::mercancia() const
{
    Mercancia m;
    m.id_prod = FIDP;
    m.BienesTransp = edcodeProducto->text().trimmed();
    m.Descripcion = edDescripcion->text();
    m.Cantidad = edCantidad->text().trimmed();
    m.ValorMercancia = edValor->text().trimmed();
    m.Moneda = edMoneda->text().trimmed();
    m.ClaveUnidad = edclaveUnidad->text().trimmed();
    m.Unidad = edUnidad->text();
    m.PesoEnKg = edPeso->text().trimmed();
    m.materialpeligroso = QStringLiteral("No");
    return m;
}

void TfrmCfdiTrasladoMercancia::cmdGuardarClick()
{
    acceptWhenComplete(this, qv::cfdi::validarMercancia(mercancia()));
}

// ---- The editor --------------------------------------------------------------------

TfrmCfdiTraslado::TfrmCfdiTraslado(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCfdiTraslado"));
    setWindowTitle(QStringLiteral("CFDI deTraslado"));
    resize(960, 660);
    auto *root = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    cbInternacional = named(new QComboBox, "cbInternacional");
    // The chosen text itself goes into the document through currentText(), so these two entries
    // are data as well as labels. Rewording or translating them would change what is written.
    cbInternacional->addItems({QStringLiteral("No"), QStringLiteral("Si")});
    edUnidadPeso = box("edUnidadPeso");
    // Only a starting value: the box can be edited, and documento() takes whatever it holds at
    // that moment.
    edUnidadPeso->setText(QStringLiteral("KGM"));
    dtDate = named(new QDateEdit(QDate::currentDate()), "dtDate");
    tmTime = named(new QTimeEdit(QTime::currentTime()), "tmTime");
    tmTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    head->addWidget(new QLabel(QStringLiteral("Trasporte internacional : ")));
    head->addWidget(cbInternacional);
    head->addWidget(new QLabel(QStringLiteral("Unidad de peso : ")));
    head->addWidget(edUnidadPeso);
    head->addWidget(new QLabel(QStringLiteral("Fecha")));
    head->addWidget(dtDate);
    head->addWidget(new QLabel(QStringLiteral("Hora")));
    head->addWidget(tmTime);
    head->addStretch(1);
    root->addLayout(head);

    pages = named(new QTabWidget, "pages");
    root->addWidget(pages, 1);

    // General data: receiver, concept, substitution.
    auto *general = new QWidget;
    auto *gl = new QVBoxLayout(general);
    auto *cl = new QHBoxLayout;
    tbClients = button("tbClients", QStringLiteral("Cliente"));
    lbCliente = named(new QLabel, "lbCliente");
    cl->addWidget(tbClients);
    cl->addWidget(lbCliente, 1);
    gl->addLayout(cl);
    auto *kl = new QHBoxLayout;
    cmdAddConcepto = button("cmdAddConcepto", QStringLiteral("Agregar"));
    cmdDeleteConcepto = button("cmdDeleteConcepto", QStringLiteral("Eliminar"));
    lbConcepto = named(new QLabel, "lbConcepto");
    kl->addWidget(new QLabel(QStringLiteral("Concepto")));
    kl->addWidget(lbConcepto, 1);
    kl->addWidget(cmdAddConcepto);
    kl->addWidget(cmdDeleteConcepto);
    gl->addLayout(kl);
    auto *sl = new QHBoxLayout;
    chSustituir = named(new QCheckBox(QStringLiteral("Sustituir")), "chSustituir");
    edSustituir = box("edSustituir");
    edSustituir->setReadOnly(true);
    auto *cmdFactura = button("cmdFactura", QStringLiteral("&Factura"));
    cmdFactura->setEnabled(false);
    sl->addWidget(chSustituir);
    sl->addWidget(edSustituir, 1);
    sl->addWidget(cmdFactura);
    gl->addLayout(sl);
    gl->addStretch(1);
    pages->addTab(general, QStringLiteral("Datos generales"));

    // Locations.
    auto *places = new QWidget;
    auto *ul = new QVBoxLayout(places);
    // The model keeps whole Ubicacion structs, and the columns are just a view of some of their
    // fields. Street, state and the other values without a column still travel with the row into
    // documento().
    memUbicacion = new qv::ui::RowTableModel<Ubicacion, ColumnUbi>(
        {{{QStringLiteral("Tipo"), [](const Ubicacion &u) { return QVariant(u.TipoUbicacion); }},
          {QStringLiteral("RFC"), [](const Ubicacion &u) { return QVariant(u.RFCRemitenteDestinatario); }},
          {QStringLiteral("Nombre"), [](const Ubicacion &u) { return QVariant(u.NombreRemitenteDestinatario); }},
          {QStringLiteral("Fecha y hora"), [](const Ubicacion &u) { return QVariant(u.FechaHoraSalidaLlegada); }},
          {QStringLiteral("Distancia"), [](const Ubicacion &u) { return QVariant(u.DistanciaRecorrida); }},
          {QStringLiteral("C.P."), [](const Ubicacion &u) { return QVariant(u.CodigoPostal); }}}},
        this);
    tvUbicacion = grid(memUbicacion, "tvUbicacion");
    ul->addWidget(tvUbicacion, 1);
    auto *ub = new QHBoxLayout;
    cxButton1 = button("cxButton1", QStringLiteral("Agregar"));
    cxButton2 = button("cxButton2", QStringLiteral("Eliminar"));
    spnTDistancia = total("spnTDistancia", 2);
    ub->addWidget(cxButton1);
    ub->addWidget(cxButton2);
    ub->addStretch(1);
    ub->addWidget(new QLabel(QStringLiteral("Total de distancia recorrida en KM")));
    ub->addWidget(spnTDistancia);
    ul->addLayout(ub);
    pages->addTab(places, QStringLiteral("Ubicaciones"));

    // Goods.
    auto *goods = new QWidget;
    auto *ml = new QVBoxLayout(goods);
    // As with the locations, the columns show part of each row; the product id and the hazardous
    // mark have no column but are kept. Values are shown as the stored text, without formatting.
    memMercancia = new qv::ui::RowTableModel<Mercancia, ColumnMer>(
        {{{QStringLiteral("Clave"), [](const Mercancia &m) { return QVariant(m.BienesTransp); }},
          {QStringLiteral("Descripción"), [](const Mercancia &m) { return QVariant(m.Descripcion); }},
          {QStringLiteral("Cantidad"), [](const Mercancia &m) { return QVariant(m.Cantidad); }},
          {QStringLiteral("Unidad"), [](const Mercancia &m) { return QVariant(m.ClaveUnidad); }},
          {QStringLiteral("Peso en Kg"), [](const Mercancia &m) { return QVariant(m.PesoEnKg); }},
          {QStringLiteral("Valor"), [](const Mercancia &m) { return QVariant(m.ValorMercancia); }},
          {QStringLiteral("Moneda"), [](const Mercancia &m) { return QVariant(m.Moneda); }}}},
        this);
    tvMercancia = grid(memMercancia, "tvMercancia");
    ml->addWidget(tvMercancia, 1);
    auto *mb = new QHBoxLayout;
    cmdAdd = button("cmdAdd", QStringLiteral("Agregar"));
    cmdAdd->setToolTip(QStringLiteral("Factura capturada de forma previa"));
    cmdEdit = button("cmdEdit", QStringLiteral("Modificar"));
    cmddelete = button("cmddelete", QStringLiteral("Eliminar"));
    cmddelete->setToolTip(QStringLiteral("Eliminar"));
    cmdBD = button("cmdBD", QStringLiteral("Factura"));
    cmdBD->setToolTip(QStringLiteral("Factura capturada de forma previa"));
    cmdNota = button("cmdNota", QStringLiteral("Notas"));
    cmdNota->setToolTip(QStringLiteral("Notas de venta"));
    cmdXml = button("cmdXml", QStringLiteral("XML"));
    cmdXml->setToolTip(QStringLiteral("Cargar desde archivo"));
    for (QPushButton *b : {cmdAdd, cmdEdit, cmddelete, cmdBD, cmdNota, cmdXml})
        mb->addWidget(b);
    mb->addStretch(1);
    ml->addLayout(mb);
    auto *mt = new QHBoxLayout;
    spnTMercancia = total("spnTMercancia", 0);
    spnTpesoBruto = total("spnTpesoBruto", 3);
    mt->addStretch(1);
    mt->addWidget(new QLabel(QStringLiteral(" Total de mercancía : ")));
    mt->addWidget(spnTMercancia);
    mt->addWidget(new QLabel(QStringLiteral(" Total peso bruto : ")));
    mt->addWidget(spnTpesoBruto);
    ml->addLayout(mt);
    pages->addTab(goods, QStringLiteral("Mercancías"));

    // Transport.
    auto *transport = new QWidget;
    auto *tl = new QVBoxLayout(transport);
    auto *vl = new QHBoxLayout;
    lucbVehiculo = named(new QComboBox, "lucbVehiculo");
    cxButton4 = button("cxButton4", QStringLiteral("Aplicar datos seleccionados"));
    vl->addWidget(new QLabel(QStringLiteral("Vehículo")));
    vl->addWidget(lucbVehiculo, 1);
    vl->addWidget(cxButton4);
    tl->addLayout(vl);
    auto *tg = new QGridLayout;
    edPlaca = box("edPlaca");
    edModelo = box("edModelo");
    edConfigV = box("edConfigV");
    edPesoVehicular = box("edPesoVehicular");
    edAseguradora = box("edAseguradora");
    edPoliza = box("edPoliza");
    edPermiso = box("edPermiso");
    edNumpermiso = box("edNumpermiso");
    lbCongPermiso = named(new QLabel, "lbCongPermiso");
    lbPermiso = named(new QLabel, "lbPermiso");
    int r = 0;
    // Adds one line to the grid and moves r on, so the order of the calls below is the order on
    // screen. Column 2 is for an optional description: the configuration's label lands in row 2
    // and the permit's in row 6. Capturing by reference is fine because the lambda is used only
    // inside the constructor.
    const auto row = [&](const char *label, QWidget *w, QWidget *extra = nullptr) {
        tg->addWidget(new QLabel(QString::fromUtf8(label)), r, 0);
        tg->addWidget(w, r, 1);
        if (extra)
            tg->addWidget(extra, r, 2);
        ++r;
    };
    row("Placa", edPlaca);
    row("Año del modelo", edModelo);
    row("Configuración vehicular", edConfigV, lbCongPermiso);
    row("Peso bruto vehicular (t)", edPesoVehicular);
    row("Aseguradora", edAseguradora);
    row("Póliza", edPoliza);
    row("Tipo de permiso SCT", edPermiso, lbPermiso);
    row("Número de permiso", edNumpermiso);
    tl->addLayout(tg);
    auto *dl = new QHBoxLayout;
    lucbChofer = named(new QComboBox, "lucbChofer");
    cxButton3 = button("cxButton3", QStringLiteral("Agregar"));
    cxButton8 = button("cxButton8", QStringLiteral("Eliminar"));
    dl->addWidget(new QLabel(QStringLiteral("Chofer")));
    dl->addWidget(lucbChofer, 1);
    dl->addWidget(cxButton3);
    dl->addWidget(cxButton8);
    tl->addLayout(dl);
    memFigTransporte = new qv::ui::RowTableModel<FiguraTransporte, ColumnFig>(
        {{{QStringLiteral("Chofer"), [](const FiguraTransporte &f) { return QVariant(f.NombreFigura); }},
          {QStringLiteral("Licencia"), [](const FiguraTransporte &f) { return QVariant(f.NumLicencia); }},
          {QStringLiteral("RFC"), [](const FiguraTransporte &f) { return QVariant(f.RFCFigura); }},
          {QStringLiteral("Tipo Figura"), [](const FiguraTransporte &f) { return QVariant(f.TipoFigura); }},
          {QStringLiteral("Figura"), [](const FiguraTransporte &f) { return QVariant(f.descFigura); }}}},
        this);
    tvOperadores = grid(memFigTransporte, "tvOperadores");
    tl->addWidget(tvOperadores, 1);
    pages->addTab(transport, QStringLiteral("Datos de transporte"));

    auto *foot = new QHBoxLayout;
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cxButton5 = button("cxButton5", QStringLiteral("Cancelar"));
    foot->addStretch(1);
    foot->addWidget(cmdOk);
    foot->addWidget(cxButton5);
    root->addLayout(foot);

    connect(tbClients, &QPushButton::clicked, this, [this] { tbClientsClick(); });
    connect(cmdAddConcepto, &QPushButton::clicked, this, [this] { cmdAddConceptoClick(); });
    connect(cmdDeleteConcepto, &QPushButton::clicked, this, [this] { cmdDeleteConceptoClick(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    connect(cmdBD, &QPushButton::clicked, this, [this] { cmdBDClick(); });
    connect(cmdNota, &QPushButton::clicked, this, [this] { cmdNotaClick(); });
    connect(cmdXml, &QPushButton::clicked, this, [this] { cmdXmlClick(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEditClick(); });
    connect(cmddelete, &QPushButton::clicked, this, [this] { cmddeleteClick(); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { cxButton4Click(); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { cxButton3Click(); });
    connect(cxButton8, &QPushButton::clicked, this, [this] { cxButton8Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOkClick(); });
    connect(cxButton5, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCfdiTraslado::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Qt sends a show event again when a window is restored or shown after hiding. Without this
    // flag FormShow would run each time and wipe the rows and the concept already entered.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Starts an empty document. The working copy is shared through dmData and may hold lines from
// elsewhere, so it is cleared before the concept label is read from it; the totals come last, once
// the models are empty.
void TfrmCfdiTraslado::FormShow()
{
    memUbicacion->load({});
    memMercancia->load({});
    memFigTransporte->load({});
    dmData->ClearTempParts();
    refreshConcepto();
    lucbVehiculo->clear();
    // Each entry shows plate and year but carries the vehicle's id as its data, which
    // cxButton4Click reads back. The driver list below works the same way for cxButton3Click.
    QSqlQuery v = qv::run(dmData->dbQXV2(), QStringLiteral("select id, placa, year_ from cat_camiones order by placa"));
    while (v.next())
        lucbVehiculo->addItem(qv::dbText(v.value(1)) + QStringLiteral("  ") + qv::dbText(v.value(2)), v.value(0));
    lucbChofer->clear();
    QSqlQuery c = qv::run(dmData->dbQXV2(), QStringLiteral("select id, name, licencia from cat_choferes order by name"));
    while (c.next())
        lucbChofer->addItem(qv::dbText(c.value(1)) + QStringLiteral("  ") + qv::dbText(c.value(2)), c.value(0));
    dtDate->setDate(QDate::currentDate());
    tmTime->setTime(QTime::currentTime());
    total_mercancias();
    total_distancia();
}

// Client and label are reset before the look-up, so an id that isn't found ends with client 0 and
// an empty label and not with the previous client.
void TfrmCfdiTraslado::selectCliente(int nID)
{
    FIDCliente = 0;
    lbCliente->clear();
    QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id, name from cat_clients where id = ?"), {nID});
    if (q.next()) {
        FIDCliente = q.value(0).toInt();
        lbCliente->setText(qv::dbText(q.value(1)));
    }
}

void TfrmCfdiTraslado::tbClientsClick()
{
    int id = 0;
    const auto &pick = qv::salesSeams().pickClient;
    if (pick && pick(this, id))
        selectCliente(id);
}

// The label is always read back from the working copy and never set from the product picked, so it
// shows what is really stored there. Anything that changes the parts table has to call this
// afterwards.
void TfrmCfdiTraslado::refreshConcepto()
{
    lbConcepto->setText(qv::dbText(qv::scalar(dmData->dbLocal(), QStringLiteral("select desc_short from parts order by seq"))));
}

void TfrmCfdiTraslado::cmdAddConceptoClick()
{
    TfrmSelectProductEx2 dlg(this);
    dlg.Tag = 100;
    if (dlg.exec() == QDialog::Accepted && dlg.FPID > 0)
        qv::cfdi::conceptoTraslado(*dmData, dlg.FPID);
    // Runs after a cancel or a failure too: conceptoTraslado can touch the working copy before it
    // fails, and the label must follow.
    refreshConcepto();
}

void TfrmCfdiTraslado::cmdDeleteConceptoClick()
{
    dmData->ClearTempParts();
    refreshConcepto();
}

// Takes the sum from the same function and the same documento() that the goods totals use, so
// there is one rule for adding up. It must be called after every change to the locations.
void TfrmCfdiTraslado::total_distancia()
{
    spnTDistancia->setValue(qv::cfdi::totalesTraslado(documento()).distancia);
}

void TfrmCfdiTraslado::total_mercancias()
{
    // documento() copies all three row lists, so it is called once here and both figures are taken
    // from that result.
    const qv::cfdi::TotalesTraslado t = qv::cfdi::totalesTraslado(documento());
    spnTpesoBruto->setValue(t.pesoBruto);
    spnTMercancia->setValue(t.mercancias);
}

void TfrmCfdiTraslado::cxButton1Click()
{
    TfrmCfdiTrasladoUbi dlg(this);
    // The table's state decides the type: with no rows the new place is the origin, with one or
    // more it is a destination. The user can't choose it. It has to be set before exec(), since
    // the dialog reads it when shown.
    dlg.FBOrigen = memUbicacion->rowCount() == 0;
    if (dlg.exec() != QDialog::Accepted)
        return;
    appendRow(memUbicacion, dlg.ubicacion());
    total_distancia();
}

void TfrmCfdiTraslado::cxButton2Click()
{
    const int row = currentRow(tvUbicacion, memUbicacion->rowCount());
    if (row < 0)
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de cancelar el registro seleccionado?"), mtConfirmation,
                                   mbYes | mbNo, 0) != mrYes)
        return;
    // The rule is asked after the user has confirmed, so a refused row shows first the question
    // and then the reason. The row number is still good here because the dialogs in between are
    // modal.
    const QString why = qv::cfdi::validarEliminarUbicacion(memUbicacion->rows(), row);
    if (!why.isEmpty()) {
        warn(why);
        return;
    }
    removeRow(memUbicacion, row);
    total_distancia();
}

// Adds a whole batch with one load and one recount. Nothing is merged: loading the same invoice
// twice gives its lines twice, and a batch without rows leaves the table as it was.
void TfrmCfdiTraslado::addMercancias(const std::vector<Mercancia> &rows)
{
    std::vector<Mercancia> all = memMercancia->rows();
    all.insert(all.end(), rows.begin(), rows.end());
    memMercancia->load(std::move(all));
    total_mercancias();
}

void TfrmCfdiTraslado::cmdAddClick()
{
    TfrmCfdiTrasladoMercancia dlg(this);
    dlg.Tag = 0;
    // Goods typed by hand have no product, which -1 marks. If the user searches for one in the
    // dialog, load_info replaces the mark with the product's id.
    dlg.FIDP = -1;
    if (dlg.exec() == QDialog::Accepted)
        addMercancias({dlg.mercancia()});
}

void TfrmCfdiTraslado::cmdEditClick()
{
    const int row = currentRow(tvMercancia, memMercancia->rowCount());
    if (row < 0)
        return;
    std::vector<Mercancia> rows = memMercancia->rows();
    TfrmCfdiTrasladoMercancia dlg(this);
    dlg.Tag = 1;
    dlg.FIDP = rows[row].id_prod;
    dlg.setMercancia(rows[row]);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Saved before the row is overwritten, because the dialog's answer always says "No". Without
    // this, opening and saving a row marked otherwise would silently lose its mark.
    const QString hazardous = rows[row].materialpeligroso;
    rows[row] = dlg.mercancia();
    rows[row].materialpeligroso = hazardous;
    memMercancia->load(std::move(rows));
    total_mercancias();
}

void TfrmCfdiTraslado::cmddeleteClick()
{
    // No question is asked here, unlike with locations. With no current row nothing is removed and
    // the totals come out the same.
    removeRow(memMercancia, currentRow(tvMercancia, memMercancia->rowCount()));
    total_mercancias();
}

void TfrmCfdiTraslado::cmdBDClick()
{
    TfrmListaBills dlg(this);
    // The last argument tells which kind of id is passed: true for an invoice, as here and in
    // cmdXmlClick, false for a single sales document, as in cmdNotaClick. Mixing them up would
    // read the lines of some other document with the same number.
    if (dlg.exec() == QDialog::Accepted && dlg.FIDBill > 0)
        addMercancias(qv::cfdi::mercanciasDocumento(dmData->dbQXV2(), dlg.FIDBill, true));
}

void TfrmCfdiTraslado::cmdNotaClick()
{
    int client = 0;
    QList<int> documents;
    const auto &pick = qv::salesSeams().pickDocumentsToLoad;
    if (!pick || !pick(this, client, documents))
        return;
    // One batch per document, in the order picked: documents with 2, 1 and 4 lines append 7 rows.
    for (int id : documents)
        addMercancias(qv::cfdi::mercanciasDocumento(dmData->dbQXV2(), id, false));
}

void TfrmCfdiTraslado::cmdXmlClick()
{
    qv::FileRequest r;
    r.title = QStringLiteral("Abrir");
    r.filter = QStringLiteral("*.xml|*.xml");
    const QString path = qv::askFileName(r);
    if (path.isEmpty())
        return;
    const int bill = qv::cfdi::facturaDeArchivo(dmData->dbQXV2(), path);
    if (bill > 0)
        addMercancias(qv::cfdi::mercanciasDocumento(dmData->dbQXV2(), bill, true));
}

// The vehicle counts only once this button is pressed; merely choosing it in the list leaves
// FIDVehiculo alone. The boxes stay editable, and the document takes their text, while the id goes
// to timbrarTraslado separately. edPesoVehicular is not filled here and keeps what was typed.
void TfrmCfdiTraslado::cxButton4Click()
{
    if (lucbVehiculo->currentIndex() < 0)
        return;
    FIDVehiculo = lucbVehiculo->currentData().toInt();
    const qv::cfdi::Vehiculo v = qv::cfdi::vehiculoTraslado(dmData->dbQXV2(), FIDVehiculo);
    edPlaca->setText(v.datos.PlacaVM);
    edModelo->setText(v.datos.AnioModeloVM);
    edConfigV->setText(v.datos.ConfigVehicular);
    lbCongPermiso->setText(v.descConfig);
    edAseguradora->setText(v.datos.AseguraRespCivil);
    edPoliza->setText(v.datos.PolizaRespCivil);
    edPermiso->setText(v.datos.PermSCT);
    lbPermiso->setText(v.descPermiso);
    edNumpermiso->setText(v.datos.NumPermisoSCT);
}

void TfrmCfdiTraslado::cxButton3Click()
{
    if (lucbChofer->currentIndex() < 0)
        return;
    FIDChofer = lucbChofer->currentData().toInt();
    FiguraTransporte f;
    // The list was read when the editor opened, so the driver may be gone by now; then no row is
    // added.
    if (qv::cfdi::figuraChofer(dmData->dbQXV2(), FIDChofer, f))
        appendRow(memFigTransporte, f);
}

void TfrmCfdiTraslado::cxButton8Click()
{
    removeRow(memFigTransporte, currentRow(tvOperadores, memFigTransporte->rowCount()));
}

// A snapshot of the screen in which the lists are copies, so the receiver can change them without
// touching the tables. Since the totals use it too, it must also work on a half-filled form, which
// is why it checks nothing.
qv::cfdi::DocumentoTraslado TfrmCfdiTraslado::documento() const
{
    qv::cfdi::DocumentoTraslado d;
    d.nIDCliente = FIDCliente;
    // Relation key and UUID are set or left empty together. The text is trimmed first, so a box
    // holding only blanks counts as no relation.
    d.claveRelacion = edSustituir->text().trimmed().isEmpty() ? QString() : QStringLiteral("04");
    d.uuidRelacionado = edSustituir->text().trimmed();
    d.TranspInternac = cbInternacional->currentText();
    d.UnidadPeso = edUnidadPeso->text();
    d.ubicaciones = memUbicacion->rows();
    d.mercancias = memMercancia->rows();
    d.figuras = memFigTransporte->rows();
    // Filled by position, so this order must match the order of the struct's fields. All eight are
    // strings, and a swapped pair would compile and put, say, the plate where the model year
    // belongs.
    d.transporte = {edPermiso->text(),  edNumpermiso->text(),   edConfigV->text(), edPesoVehicular->text(),
                    edPlaca->text(),    edModelo->text(),       edAseguradora->text(), edPoliza->text()};
    return d;
}

void TfrmCfdiTraslado::cmdOkClick()
{
    // Stamping can take a while and show messages, so the button is locked to keep a second click
    // from starting another stamp. It is released whatever the outcome, and FIDBill is 0 after a
    // failure.
    cmdOk->setEnabled(false);
    FIDBill = qv::cfdi::timbrarTraslado(*dmData, documento(), FIDVehiculo, FIDChofer);
    cmdOk->setEnabled(true);
}
