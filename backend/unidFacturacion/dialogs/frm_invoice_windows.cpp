/*
 * Connects the period dialog to the callback pedirPeriodicidad: it opens on the caller's date and
 * time and writes the choices back after OK.
 */
#include "dialogs/frm_invoice_windows.h"

#include "dialogs/frm_periodicidad.h"
#include "venta/EtapaFactura.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>

namespace qv::cfdi {

void installInvoiceWindows()
{
    pedirPeriodicidad() = [](Periodicidad &p) {
        Tfrmperiodicidad w;
        w.dtDate->setDate(p.fecha);
        w.tmTime->setTime(p.hora);
        // Cancelling returns before any field of p is written.
        if (w.exec() != QDialog::Accepted)
            return false;
        p.FstrP = w.FstrP;
        p.FstrM = w.FstrM;
        p.FstrYear_ = w.FstrYear_;
        p.fecha = w.dtDate->date();
        p.hora = w.tmTime->time();
        p.objetoImp = w.cbObjImp->currentIndex() == 1 ? QStringLiteral("03") : QStringLiteral("02");
        return true;
    };
}

} // namespace qv::cfdi
