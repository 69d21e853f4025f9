/*
 * Builds three modal dialogs and the functions that run them for the sale screens. The caller
 * fills public fields before exec, showEvent turns them into widget contents, and the buttons
 * write the outcome back to fields that are read after exec returns. Queries and rules come from
 * LineDialogs, so the classes here mostly move data between it and the widgets. A database error
 * while loading goes to the log, and the dialog stays open with whatever was loaded.
 */
#include "cashier/linedialogs/frm_linedialogs.h"
#include "cashier/seams/CashierSeams.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/ui/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace ld = qv::linedialogs;

namespace {

void logged(const qv::DbError &e)
{
    TdmData::Bitacora(QString::fromUtf8(e.what()));
}

// Totals are typed with a point or the locale's comma alike.
double typedNumber(const QLineEdit *e)
{
    QString t = e->text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

QString numberText(double v)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3. The decimal mark is a
    // point, which typedNumber reads back.
    return QString::number(v, 'g', 15);
}

} // namespace

// ---- Pictures --------------------------------------------------------------------------

TfrmImagenes::TfrmImagenes(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImagenes"));
    setWindowTitle(QStringLiteral("Lista de imagenes"));
    auto *root = new QVBoxLayout(this);
    lbName = named(new QLabel, "lbName");
    root->addWidget(lbName);
    imgView = named(new QLabel, "imgView");
    imgView->setAlignment(Qt::AlignCenter);
    // The width is that of the widest stored picture; the height is less than the 540 a stored one
    // can reach, so showCurrent scales tall pictures down.
    imgView->setMinimumSize(ld::PictureWidth, 420);
    root->addWidget(imgView, 1);
    lbPosicion = named(new QLabel, "lbPosicion");
    root->addWidget(lbPosicion);
    auto *row = new QHBoxLayout;
    cmdAnterior = button("cmdAnterior", QStringLiteral("Anterior"));
    cmdSiguiente = button("cmdSiguiente", QStringLiteral("Siguiente"));
    cmdAgregar = button("cmdAgregar", QStringLiteral("Agregar"));
    cmdEliminar = button("cmdEliminar", QStringLiteral("Eliminar"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    for (QPushButton *b : {cmdAnterior, cmdSiguiente, cmdAgregar, cmdEliminar})
        row->addWidget(b);
    row->addStretch();
    row->addWidget(cmdCerrar);
    root->addLayout(row);
    // On an empty list m_current is -1 and neither button moves: -1 > 0 fails here, and 0 < 0
    // fails in cmdSiguiente.
    connect(cmdAnterior, &QPushButton::clicked, this, [this] {
        if (m_current > 0) {
            --m_current;
            showCurrent();
        }
    });
    connect(cmdSiguiente, &QPushButton::clicked, this, [this] {
        if (m_current + 1 < int(m_pictures.size())) {
            ++m_current;
            showCurrent();
        }
    });
    connect(cmdAgregar, &QPushButton::clicked, this, &TfrmImagenes::cmdAgregarClick);
    connect(cmdEliminar, &QPushButton::clicked, this, &TfrmImagenes::cmdEliminarClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    resize(600, 560);
}

void TfrmImagenes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Tag is read at each showing, so it must be set before exec. The value 1 means editing: it
    // shows both buttons and makes reload leave out the main picture.
    cmdAgregar->setVisible(Tag == 1);
    cmdEliminar->setVisible(Tag == 1);
    reload();
}

// Reads the list afresh and returns to the first picture, also after an addition or a deletion. A
// failed query is treated as an empty list, so m_current stays in step with m_pictures.
void TfrmImagenes::reload()
{
    try {
        m_pictures = ld::pictures(dmData->dbQXV2(), FID, fBcliente, Tag == 1);
    } catch (const qv::DbError &e) {
        logged(e);
        m_pictures.clear();
    }
    m_current = m_pictures.empty() ? -1 : 0;
    showCurrent();
}

void TfrmImagenes::showCurrent()
{
    // Must come before the indexing below: -1 converted to size_t would lie far outside the list.
    if (m_current < 0) {
        imgView->clear();
        lbPosicion->clear();
        return;
    }
    QPixmap p;
    p.loadFromData(m_pictures[size_t(m_current)].bytes);
    // Bytes that cannot be decoded give an empty pixmap, which clears the picture shown before
    // while the position text still counts the entry. Others are scaled to the view with their
    // proportions: 550 x 540 in a 550 x 420 view becomes roughly 428 x 420.
    imgView->setPixmap(p.isNull() ? QPixmap()
                                  : p.scaled(imgView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lbPosicion->setText(QStringLiteral("%1 / %2").arg(m_current + 1).arg(m_pictures.size()));
}

void TfrmImagenes::cmdAgregarClick()
{
    const QString file = qv::askFileName({qv::FileRequest::Open, QStringLiteral("Imagen"), QString(), QString(),
                                          QStringLiteral("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File "
                                                         "(*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)")});
    if (file.isEmpty())
        return;
    // An unreadable file gives a null image and that gives empty bytes, so one test covers both
    // steps.
    const QByteArray bmp = ld::storedPicture(ld::readPictureFile(file));
    if (bmp.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo leer la imagen."), mtError, mbOK);
        return;
    }
    ld::addPicture(*dmData, FID, fBcliente, bmp);
    // Reads the rows again instead of appending to m_pictures, so the new entry gets its database
    // id, which deletion needs.
    reload();
}

void TfrmImagenes::cmdEliminarClick()
{
    if (m_current < 0)
        return;
    // The main picture and a failed script both return false, and then the list and the position
    // stay as they are.
    if (ld::deletePicture(*dmData, m_pictures[size_t(m_current)].id, fBcliente))
        reload();
}

// ---- Line total -----------------------------------------------------------------------------

TfrmadminEdditTotal::TfrmadminEdditTotal(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmadminEdditTotal"));
    setWindowTitle(QStringLiteral("Editar"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lbQty = named(new QLabel, "lbQty");
    edTotal = named(new QLineEdit, "edTotal");
    edUnitario = named(new QLineEdit, "edUnitario");
    // Only showEvent and cmdAplicarClick write this box, so the unit price is calculated and never
    // typed.
    edUnitario->setReadOnly(true);
    form->addRow(QStringLiteral("Cantidad :"), lbQty);
    form->addRow(QStringLiteral("Total :"), edTotal);
    form->addRow(QStringLiteral("Unitario :"), edUnitario);
    root->addLayout(form);
    auto *row = new QHBoxLayout;
    cmdAplicar = button("cmdAplicar", QStringLiteral("Aplicar"));
    cmdGuardar = button("cmdGuardar", QStringLiteral("Guardar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    row->addWidget(cmdAplicar);
    row->addStretch();
    row->addWidget(cmdGuardar);
    row->addWidget(cmdCancelar);
    root->addLayout(row);
    connect(cmdAplicar, &QPushButton::clicked, this, &TfrmadminEdditTotal::cmdAplicarClick);
    connect(cmdGuardar, &QPushButton::clicked, this, &TfrmadminEdditTotal::cmdGuardarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 180);
}

// Copies the fields into the boxes each time the dialog is shown, so FQty, FcTotal and FcUnitario
// have to be set before exec.
void TfrmadminEdditTotal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    lbQty->setText(numberText(FQty));
    edTotal->setText(numberText(FcTotal));
    edUnitario->setText(numberText(FcUnitario));
}

void TfrmadminEdditTotal::cmdAplicarClick()
{
    // The quantity is the one given by the caller, not an input here. A total of 250 with quantity
    // 4 shows 62.5; quantity 0 brings the message and leaves the unit box unchanged.
    const std::optional<double> unit = ld::unitOfTotal(typedNumber(edTotal), FQty);
    if (!unit) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(ld::CantidadCero), mtError, mbOK);
        return;
    }
    edUnitario->setText(numberText(*unit));
}

void TfrmadminEdditTotal::cmdGuardarClick()
{
    // The results are read back from the text, so they carry at most 15 digits: 100 / 3 is kept as
    // 33.3333333333333. The fields change only here, so cancelling leaves them alone.
    FcTotal = typedNumber(edTotal);
    FcUnitario = typedNumber(edUnitario);
    accept();
}

// ---- Mechanic and vehicle -------------------------------------------------------------------

TfrmselectmecanicoAuto::TfrmselectmecanicoAuto(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmselectmecanicoAuto"));
    setWindowTitle(QStringLiteral("Selector de mecanicosy vehículos "));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lucbOrder = named(new QComboBox, "lucbOrder");
    lbOrder = new QLabel(QStringLiteral("No. Servicio "));
    form->addRow(lbOrder, lucbOrder);
    lucbVehiculo = named(new QComboBox, "lucbVehiculo");
    form->addRow(QStringLiteral("Vehículo"), lucbVehiculo);
    root->addLayout(form);
    auto *panel = new QFormLayout;
    // Each row pairs the address of a label member with its object name and caption; the loop
    // creates the label and stores it through that address. The captions are plain char strings
    // and need fromUtf8 for "Año".
    for (auto [label, name, caption] : {std::tuple{&lbMarca, "lbMarca", "Marca"},
                                        {&lbmodelo, "lbmodelo", "Modelo"},
                                        {&lbColor, "lbColor", "Color"},
                                        {&lbYear, "lbYear", "Año"},
                                        {&lbPlaca, "lbPlaca", "Placa"},
                                        {&lbSerie, "lbSerie", "Serie"}}) {
        *label = named(new QLabel, name);
        panel->addRow(QString::fromUtf8(caption), *label);
    }
    auto *datos = new QLabel(QStringLiteral("Datos del vehículo"));
    root->addWidget(datos);
    root->addLayout(panel);
    chSalida = named(new QCheckBox(QStringLiteral("¿El vehículo saldrá del taller? ")), "chSalida");
    root->addWidget(chSalida);
    auto *mech = new QHBoxLayout;
    lucbMecanico = named(new QComboBox, "lucbMecanico");
    cmdAddMecanico = button("cmdAddMecanico", QStringLiteral("+"));
    // Checked once, when the dialog is built, so addMechanic must be installed in the seams before
    // that.
    cmdAddMecanico->setEnabled(bool(qv::cashierSeams().addMechanic));
    connect(cmdAddMecanico, &QPushButton::clicked, this, &TfrmselectmecanicoAuto::addMechanic);
    mech->addWidget(new QLabel(QStringLiteral("Mécanico que atendió")));
    mech->addWidget(lucbMecanico, 1);
    mech->addWidget(cmdAddMecanico);
    root->addLayout(mech);
    auto *row = new QHBoxLayout;
    cmdAplicar = button("cmdAplicar", QStringLiteral("&Aplicar"));
    cmdOmitir = button("cmdOmitir", QStringLiteral("&Omitir"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    row->addStretch();
    row->addWidget(cmdAplicar);
    row->addWidget(cmdOmitir);
    row->addWidget(cmdCancelar);
    root->addLayout(row);
    connect(lucbOrder, &QComboBox::currentIndexChanged, this, &TfrmselectmecanicoAuto::orderChosen);
    connect(lucbVehiculo, &QComboBox::currentIndexChanged, this, &TfrmselectmecanicoAuto::vehicleChosen);
    connect(cmdAplicar, &QPushButton::clicked, this, &TfrmselectmecanicoAuto::cmdAplicarClick);
    connect(cmdOmitir, &QPushButton::clicked, this, &TfrmselectmecanicoAuto::cmdOmitirClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 420);
}

// A new mechanic is offered at once, the last one selected.
void TfrmselectmecanicoAuto::addMechanic()
{
    const auto &add = qv::cashierSeams().addMechanic;
    // When the called function returns false the list and its selection stay untouched.
    if (!add || !add(this))
        return;
    lucbMecanico->clear();
    try {
        for (const ld::Mechanic &m : ld::activeMechanics(dmData->dbQXV2()))
            lucbMecanico->addItem(m.name, m.id);
    } catch (const qv::DbError &e) {
        logged(e);
    }
    // activeMechanics sorts by id, so the last item has the highest one. On an empty list the
    // index is -1, which means no selection.
    lucbMecanico->setCurrentIndex(lucbMecanico->count() - 1);
}

void TfrmselectmecanicoAuto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A combo box selects its first item by itself when it is filled. Without the blockers
    // orderChosen and vehicleChosen would run during loading and fill the ids and labels with a
    // choice nobody made. lucbMecanico has no slot connected and needs none.
    const QSignalBlocker b1(lucbOrder), b2(lucbVehiculo);
    lucbOrder->clear();
    lucbVehiculo->clear();
    lucbMecanico->clear();
    try {
        // The three queries share one try, so a failure skips those after it.
        m_orders = ld::openServiceOrders(dmData->dbQXV2(), FCID);
        m_vehicles = ld::clientVehicles(dmData->dbQXV2(), FCID);
        for (const ld::Mechanic &m : ld::activeMechanics(dmData->dbQXV2()))
            lucbMecanico->addItem(m.name, m.id);
    } catch (const qv::DbError &e) {
        logged(e);
    }
    // Items are added in the order of m_orders, because orderChosen uses the box index as index
    // into that list; the same holds for m_vehicles and vehicleChosen. The texts go through a
    // single arg call, so a "%1" inside a brand or colour is not replaced again.
    for (const ld::ServiceOrder &o : m_orders)
        lucbOrder->addItem(
            QStringLiteral("%1  %2 %3 %4  %5 %6").arg(o.id).arg(o.marca, o.modelo, o.color, o.fecha, o.hora), o.id);
    for (const ld::Vehicle &v : m_vehicles)
        lucbVehiculo->addItem(QStringLiteral("%1  %2  %3 %4 %5").arg(v.placa, v.serie, v.marca, v.modelo, v.color),
                              v.id);
    // Undoes the automatic selection of the first item, so that cmdAplicarClick can tell an
    // untouched box from a chosen one.
    lucbOrder->setCurrentIndex(-1);
    lucbVehiculo->setCurrentIndex(-1);
    lucbMecanico->setCurrentIndex(-1);
    // Exactly one of the order and vehicle boxes is enabled: a client with orders must choose an
    // order, any other a vehicle. The check box goes with the orders.
    const bool orders = dmdataPermisos->tiene_ordenes(FCID);
    lucbOrder->setEnabled(orders);
    lbOrder->setEnabled(orders);
    chSalida->setEnabled(orders);
    lucbVehiculo->setEnabled(!orders);
    // With the signals blocked no slot resets these, so ids from an earlier showing have to be
    // cleared here.
    FIDServicio = FIDVehiculo = 0;
}

void TfrmselectmecanicoAuto::orderChosen(int index)
{
    // An index of -1 arrives when the selection is cleared; the ids and labels then keep their
    // last values.
    if (index < 0 || index >= int(m_orders.size()))
        return;
    const ld::ServiceOrder &o = m_orders[size_t(index)];
    FIDServicio = o.id;
    // The order brings its vehicle along, so both ids come from one choice. The vehicle is 0 when
    // the order has none.
    FIDVehiculo = o.vehicle;
    lbMarca->setText(o.marca);
    lbmodelo->setText(o.modelo);
    lbColor->setText(o.color);
    lbYear->setText(o.year);
    lbPlaca->setText(o.placa);
    lbSerie->setText(o.serie);
}

void TfrmselectmecanicoAuto::vehicleChosen(int index)
{
    if (index < 0 || index >= int(m_vehicles.size()))
        return;
    const ld::Vehicle &v = m_vehicles[size_t(index)];
    // A vehicle chosen directly belongs to no order, so the order id returns to 0.
    FIDServicio = 0;
    FIDVehiculo = v.id;
    lbMarca->setText(v.marca);
    lbmodelo->setText(v.modelo);
    lbColor->setText(v.color);
    // Vehicle has no year, so a fixed text replaces whatever the label held.
    lbYear->setText(QStringLiteral("S/D"));
    lbPlaca->setText(v.placa);
    lbSerie->setText(v.serie);
}

int TfrmselectmecanicoAuto::mecanico() const
{
    // Returns 0 when no mechanic is selected.
    return lucbMecanico->currentIndex() >= 0 ? lucbMecanico->currentData().toInt() : 0;
}

void TfrmselectmecanicoAuto::cmdAplicarClick()
{
    // Passes the state of the boxes as plain flags; on an error the dialog stays open so that the
    // user can complete the choice.
    const QString e = ld::workshopChoiceError(lucbOrder->isEnabled(), lucbOrder->currentIndex() >= 0,
                                              lucbVehiculo->isEnabled(), lucbVehiculo->currentIndex() >= 0,
                                              lucbMecanico->isEnabled(), lucbMecanico->currentIndex() >= 0);
    if (!e.isEmpty()) {
        TSpanishDialog::MessageDlg(e, mtError, mbOK);
        return;
    }
    accept();
}

void TfrmselectmecanicoAuto::cmdOmitirClick()
{
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de continuar sin asociar los datos del servicio?"),
                                   mtConfirmation, mbYes | mbNo) == mrYes)
        done(ld::Omitir);
}

namespace qv::linedialogs::ui {

bool showProductImages(QWidget *parent, int productId, const QString &title)
{
    TfrmImagenes w(parent);
    w.FID = productId;
    w.lbName->setText(title);
    // True when the dialog was left with "Cerrar", false when it was dismissed with Escape or the
    // window's close button.
    return w.exec() == QDialog::Accepted;
}

bool editLineTotal(QWidget *parent, double qty, Currency unit, Currency total, Currency &newUnit)
{
    TfrmadminEdditTotal w(parent);
    w.FQty = qty;
    w.FcUnitario = unit.toDouble();
    w.FcTotal = total.toDouble();
    if (w.exec() != QDialog::Accepted)
        return false;
    // Hands back the unit price alone, not the edited total, and newUnit is written only after
    // "Guardar".
    newUnit = Currency::fromDouble(w.FcUnitario);
    return true;
}

checkout::DialogAnswer askWorkshopData(QWidget *parent, int client, checkout::WorkshopChoice &choice)
{
    TfrmselectmecanicoAuto w(parent);
    // Must be set before exec, since showEvent uses it to load the client's orders and vehicles.
    w.FCID = client;
    const int r = w.exec();
    // Tested before the general comparison, which would otherwise report a skipped dialog as
    // cancelled. In both of these cases choice is left untouched.
    if (r == Omitir)
        return checkout::DialogAnswer::Other;
    if (r != QDialog::Accepted)
        return checkout::DialogAnswer::Cancel;
    choice.mechanic = w.mecanico();
    // This is 0 when the vehicle was picked directly and not through an order.
    choice.serviceSheet = w.FIDServicio;
    choice.vehicle = w.FIDVehiculo;
    // The tick counts only while the box is enabled, that is, when the client has orders.
    choice.vehicleLeaves = w.chSalida->isEnabled() && w.chSalida->isChecked();
    return checkout::DialogAnswer::Ok;
}

} // namespace qv::linedialogs::ui
