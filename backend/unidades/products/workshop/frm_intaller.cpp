/*
 * Records the arrival of a client's vehicle at the workshop and prints the entry sheet. Choosing a
 * client resets the client id, name and debt panel and then refills the vehicle list, which
 * depends on that id. OK needs a client name and a chosen vehicle, inserts the sheet, and keeps
 * the returned folio for the caller before printing. A vehicle missing from the list can be
 * created through the vehicle editor without leaving the dialog.
 */
#include "products/workshop/frm_intaller.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "products/editor/ui/EditorWidgets.h"
#include "products/seams/ProductsSeams.h"
#include "products/ui/ProductWidgets.h"
#include "products/workshop/Vehicles.h"
#include "products/workshop/frm_vehicles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using qv::ui::named;
namespace pq = qv::products;
namespace pui = qv::products::ui;

TfrminTaller::TfrminTaller(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frminTaller"));
    setWindowTitle(QStringLiteral("Hoja de servicio"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    tbClients = qv::ui::button("tbClients", QStringLiteral("Seleccionar cliente"));
    // The picker is supplied through a seam. Whether one is set is tested here once, so it must be
    // installed before this dialog is constructed for the button to be usable.
    tbClients->setEnabled(bool(pq::productsSeams().pickClient));
    lbCliente = named(new QLabel, "lbCliente");
    top->addWidget(tbClients);
    top->addWidget(lbCliente, 1);
    layout->addLayout(top);
    pnAdeudo = named(new QWidget, "pnAdeudo");
    auto *debt = new QHBoxLayout(pnAdeudo);
    debt->addWidget(new QLabel(QStringLiteral("Adeudo  del cliente")));
    lbAdeudo = named(new QLabel, "lbAdeudo");
    debt->addWidget(lbAdeudo, 1);
    pnAdeudo->hide();
    layout->addWidget(pnAdeudo);

    auto *form = new QFormLayout;
    auto *vehicle = new QHBoxLayout;
    lucbVehiculo = named(new QComboBox, "lucbVehiculo");
    cmdAdd = qv::ui::button("cmdAdd", QStringLiteral("+"));
    vehicle->addWidget(lucbVehiculo, 1);
    vehicle->addWidget(cmdAdd);
    edKilometraje = named(new QLineEdit, "edKilometraje");
    edKilometraje->setMaxLength(35);
    edCantidad = named(new QLineEdit, "edCantidad");
    edCantidad->setMaxLength(35);
    memFalla = named(new QPlainTextEdit, "memFalla");
    memNota = named(new QPlainTextEdit, "memNota");
    form->addRow(QStringLiteral("Vehículo (Placa, Serie, Marca, Modelo, Color)"), vehicle);
    form->addRow(QStringLiteral("Kilometraje"), edKilometraje);
    form->addRow(QStringLiteral("Cantidad de Gasolina"), edCantidad);
    form->addRow(QStringLiteral("Servicio solicitado"), memFalla);
    form->addRow(QStringLiteral("Comentarios"), memNota);
    layout->addLayout(form);
    QPushButton *ok = qv::ui::okCancelRow(this, layout);

    connect(ok, &QPushButton::clicked, this, &TfrminTaller::cmdOkClick);
    connect(tbClients, &QPushButton::clicked, this, [this] {
        int id = 0;
        const auto &pick = pq::productsSeams().pickClient;
        // Cancelling the picker, or having none, shows client 0 and so replaces a client chosen
        // earlier.
        showClient(pick && pick(this, id) ? id : 0);
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        // The new vehicle gets its owner inside that editor, not from this window. After the
        // reload it is listed here only if it belongs to the client shown.
        TfrmVehicleEditor editor(this);
        editor.Tag = 0;
        editor.FID = 0;
        if (editor.exec() == QDialog::Accepted)
            loadVehicles();
    });
    resize(640, 520);
}

void TfrminTaller::showClient(int id)
{
    // The old client is wiped before the queries run, so a failure cannot leave one client's name
    // or debt beside another's vehicles.
    pnAdeudo->hide();
    FCID = 0;
    lbCliente->clear();
    pui::guarded([&] {
        const QSqlDatabase db = dmData->dbQXV2();
        const pq::ShownClient c = pq::shownClient(db, id);
        // Id 0 with a name is a valid answer. Only when both are empty is there no client to show.
        if (c.id == 0 && c.name.isEmpty())
            return;
        FCID = c.id;
        lbCliente->setText(c.name);
        const qv::Currency debt = pq::clientDebt(db, FCID);
        // Zero or a negative balance keeps the panel hidden.
        if (debt > qv::Currency()) {
            lbAdeudo->setText(QStringLiteral("$") + debt.toString(2));
            pnAdeudo->show();
        }
    });
    // Stands outside the guarded block so that the list is refreshed even when the client lookup
    // fails. FCID is then 0 and the list ends up empty.
    loadVehicles();
}

void TfrminTaller::loadVehicles()
{
    lucbVehiculo->clear();
    // A client without a positive id has no vehicles to list, so cmdOkClick will stop at its
    // vehicle check.
    if (FCID <= 0)
        return;
    dmData->select_vehiculos(FCID);
    const qv::MemoryTable &rows = dmData->sqlXIDVehiculos;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList shown;
        // Empty fields keep their place between the bars: plate P1 without a serial begins as "P1
        // |  | " and goes on with the brand. The vehicle id travels as item data, which cmdOkClick
        // reads back.
        for (const char *f : {"PLACA", "SERIE", "MARCA", "MODELO", "COLOR"})
            shown << qv::dbText(rows.value(r, QLatin1String(f))).trimmed();
        lucbVehiculo->addItem(shown.join(QStringLiteral(" | ")), rows.value(r, QStringLiteral("ID")).toInt());
    }
    // A combo box selects its first item when it is filled. Clearing that makes the user choose,
    // and gives cmdOkClick an index of -1 to detect.
    lucbVehiculo->setCurrentIndex(-1);
}

void TfrminTaller::cmdOkClick()
{
    // The name is tested and not FCID, because an id of 0 can belong to a shown client.
    if (lbCliente->text().trimmed().isEmpty()) {
        pui::say(QStringLiteral("No se ha seleccionado el nombre del cliente."), mtInformation);
        return;
    }
    if (lucbVehiculo->currentIndex() < 0) {
        pui::say(QStringLiteral("No se ha seleccionado el vehículo."), mtInformation);
        lucbVehiculo->setFocus();
        return;
    }
    QString error;
    const int folio = pq::insertIntake(*dmData,
                                       {FCID, lucbVehiculo->currentData().toInt(), dmData->FIdUser,
                                        edKilometraje->text(), edCantidad->text(), memFalla->toPlainText(),
                                        memNota->toPlainText()},
                                       &error);
    // Folio 0 means that nothing was stored. The fallback text covers a failure that brings no
    // message.
    if (folio == 0) {
        pui::showRefusal(error.isEmpty() ? QStringLiteral("No se guardó la hoja de servicio.") : error);
        return;
    }
    FFolio = folio;
    // Printing needs the folio, so it comes after the insert.
    dmDatalocal->printHoja_de_endrada(folio);
    accept();
}
