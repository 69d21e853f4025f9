/*
 * Asks who carries a route output and leaves the answer in FIDChofer. The caller must look at the
 * exec result first, since 0 means a counter sale when the dialog is accepted and no choice when
 * it is rejected. The driver list is read again at each showing.
 */
#include "inventory/outputs/frm_selectChofer.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/outputs/Drivers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

TfrmselectChofer::TfrmselectChofer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmselectChofer"));
    setWindowTitle(QStringLiteral("Selector de chofer"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(named(new QLabel(QStringLiteral("Seleccionar al chofer en la lista desplegable")), "lbHeading"));
    lucbChofer = named(new QComboBox, "lucbChofer");
    root->addWidget(lucbChofer);
    auto *row = new QHBoxLayout;
    cmdEnviar = button("cmdEnviar", QStringLiteral(" Enviar con chofer"));
    cmdMostrador = button("cmdMostrador", QStringLiteral("Venta de mostrador"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar operación"));
    row->addWidget(cmdEnviar);
    row->addWidget(cmdMostrador);
    row->addWidget(cmdCancelar);
    root->addLayout(row);
    connect(cmdEnviar, &QPushButton::clicked, this, &TfrmselectChofer::cmdEnviarClick);
    // Accepts with driver 0, so the save goes on without a driver; cancelling also sets 0 but
    // rejects, which stops it.
    connect(cmdMostrador, &QPushButton::clicked, this, [this] {
        FIDChofer = 0;
        accept();
    });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] {
        FIDChofer = 0;
        reject();
    });
}

void TfrmselectChofer::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Forgets the previous answer before the list is rebuilt, so a reused dialog cannot return an
    // old driver.
    FIDChofer = 0;
    lucbChofer->clear();
    for (const qv::inventory::Driver &d : qv::inventory::driverList(dmData->dbQXV2()))
        lucbChofer->addItem(d.name, d.id);
    lucbChofer->setCurrentIndex(lucbChofer->count() > 0 ? 0 : -1);
    cmdMostrador->setFocus();
}

// Accepts only with a named driver selected; otherwise it shows a message and stays open with
// FIDChofer at 0.
void TfrmselectChofer::cmdEnviarClick()
{
    FIDChofer = 0;
    if (lucbChofer->currentIndex() < 0 || lucbChofer->currentText().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha selecionado los datos de un chofer"), mtCustom, mbOK);
        return;
    }
    FIDChofer = lucbChofer->currentData().toInt();
    accept();
}
