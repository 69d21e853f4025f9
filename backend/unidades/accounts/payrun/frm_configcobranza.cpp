/*
 * Edits the collection settings in a modal form. The constructor only builds the widgets; the
 * first show fills them from the main database, and OK gathers them into a new CollectionSettings
 * and stores it. Between those two steps the widgets alone hold the values, so a setting added to
 * the struct needs a widget, a line in showEvent and a line in cmdOkClick.
 */
#include "accounts/payrun/frm_configcobranza.h"

#include "accounts/payments/ui/PaymentWidgets.h"
#include "accounts/payrun/PayRun.h"
#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using qv::ui::named;
namespace payrun = qv::acct::payrun;

namespace {

// Both interest rates share these bounds, 0 to 100.
QDoubleSpinBox *percentBox(const char *name)
{
    auto *b = qv::ui::numberSpin(name, 2, 0, 100, QStringLiteral("El porcentaje"));
    b->setSuffix(QStringLiteral(" %"));
    return b;
}

} // namespace

TfrmConfigcobranza::TfrmConfigcobranza(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfigcobranza"));
    setWindowTitle(QStringLiteral("Configuración de cobranza"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edInteresIni = percentBox("edInteresIni");
    edPenalizacion = qv::acct::pay::ui::moneyBox("edPenalizacion");
    edMoratorio = percentBox("edMoratorio");
    cbPeriodicidad = named(new QComboBox, "cbPeriodicidad");
    // The position in this list is the stored period (0, 1, 2), so reordering the items would
    // change the meaning of rows already saved.
    cbPeriodicidad->addItems({QStringLiteral("Semanal"), QStringLiteral("Quincenal"), QStringLiteral("Mensual")});
    edLimite = named(new QSpinBox, "edLimite");
    edLimite->setRange(0, 999);
    edDescripcion = named(new QLineEdit, "edDescripcion");
    edDescripcion->setMaxLength(250);
    form->addRow(QStringLiteral("% Interés Inicial"), edInteresIni);
    form->addRow(QStringLiteral("Penalización por pago atrasado"), edPenalizacion);
    form->addRow(QStringLiteral("% Interés moratorio "), edMoratorio);
    form->addRow(QStringLiteral("Periodicidad de pagos"), cbPeriodicidad);
    form->addRow(QStringLiteral("Número de atrasos para ser moroso"), edLimite);
    form->addRow(QStringLiteral("Descripción"), edDescripcion);
    root->addLayout(form);
    cmdOk = qv::ui::okCancelRow(this, root);
    // okCancelRow hands back only the OK button; Cancel is looked up by its object name among this
    // dialog's children.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmConfigcobranza::cmdOkClick);
    resize(460, 260);
}

// Loads once. A dialog hidden and shown again would otherwise replace what the user has typed with
// the stored values.
void TfrmConfigcobranza::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    payrun::CollectionSettings s;
    try {
        s = payrun::readCollectionSettings(dmData->dbQXV2());
    } catch (const std::exception &) {
    }
    edInteresIni->setValue(s.percInteresIni);
    edPenalizacion->setValue(s.penalty.toDouble());
    edMoratorio->setValue(s.percMoratorio);
    // A stored period outside the list is brought to its nearest end: 5 shows "Mensual" and -1
    // shows "Semanal". Without this the combo could be left with no choice, and OK would store its
    // index of -1.
    cbPeriodicidad->setCurrentIndex(std::clamp(s.period, 0, 2));
    edLimite->setValue(s.overdueLimit);
    edDescripcion->setText(s.description);
}

// Number boxes are checked before any value is read, and a refusal leaves the dialog open.
void TfrmConfigcobranza::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    payrun::CollectionSettings s;
    s.percInteresIni = edInteresIni->value();
    s.penalty = qv::Currency::fromDouble(edPenalizacion->value());
    s.percMoratorio = edMoratorio->value();
    s.period = cbPeriodicidad->currentIndex();
    s.overdueLimit = edLimite->value();
    s.description = edDescripcion->text().trimmed();
    // A failed save keeps the dialog open with the typed values, so the user can try again.
    if (payrun::saveCollectionSettings(*dmData, s))
        accept();
}
