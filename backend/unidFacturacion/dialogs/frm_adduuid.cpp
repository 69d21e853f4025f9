/*
 * Lets the user give the UUID of a related invoice, and connects the invoicing dialogs to the
 * callbacks that the sales side calls. Each callback opens its dialog modally, copies the results
 * into the caller's reference after OK and returns true; on cancel it returns false and leaves the
 * caller's data as it was.
 */
#include "dialogs/frm_adduuid.h"

#include "dialogs/frm_lista_bills.h"
#include "dialogs/frm_periodicidad.h"
#include "sales/checkout/InvoiceStage.h"
#include "venta/EtapaFactura.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAdduuid::TfrmAdduuid(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Relacionar factura"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("UUID de la factura cancelada a sustituir:")));
    auto *row = new QHBoxLayout;
    edUuid = new QLineEdit;
    edUuid->setObjectName(QStringLiteral("edUuid"));
    // 36 characters is the length of a UUID in text form with its four hyphens.
    edUuid->setMaxLength(36);
    edUuid->setMinimumWidth(320);
    cmdBuscar = new QPushButton(QStringLiteral("Buscar"));
    cmdBuscar->setObjectName(QStringLiteral("cmdBuscar"));
    row->addWidget(edUuid);
    row->addWidget(cmdBuscar);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    cmdOk = buttons->button(QDialogButtonBox::Ok);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdBuscar, &QPushButton::clicked, this, &TfrmAdduuid::cmdBuscarClick);
}

void TfrmAdduuid::cmdBuscarClick()
{
    TfrmListaBills list(this);
    // A chosen row without a UUID is ignored, so text already typed in the box survives.
    if (list.exec() == QDialog::Accepted && !list.FstrUuid.trimmed().isEmpty())
        edUuid->setText(list.FstrUuid.trimmed());
}

namespace qv::cfdi {

void installInvoiceWindows()
{
    // The answer tells cancel from OK, not whether a UUID was given: OK on an empty box returns
    // true with an empty uuid.
    checkout::invoiceSeams().askRelatedUuid = [](QString &uuid) {
        TfrmAdduuid w;
        if (w.exec() != QDialog::Accepted)
            return false;
        uuid = w.edUuid->text().trimmed();
        return true;
    };
    pedirPeriodicidad() = [](Periodicidad &p) {
        Tfrmperiodicidad w;
        // Set before exec so the window opens on the caller's date and time.
        w.dtDate->setDate(p.fecha);
        w.tmTime->setTime(p.hora);
        if (w.exec() != QDialog::Accepted)
            return false;
        p.FstrP = w.FstrP;
        p.FstrM = w.FstrM;
        p.FstrYear_ = w.FstrYear_;
        p.fecha = w.dtDate->date();
        p.hora = w.tmTime->time();
        // The second entry of the combo gives "03"; any other index, including -1 for no
        // selection, gives "02".
        p.objetoImp = w.cbObjImp->currentIndex() == 1 ? QStringLiteral("03") : QStringLiteral("02");
        return true;
    };
}

} // namespace qv::cfdi
