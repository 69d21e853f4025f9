/*
 * Dialog with two tabs: one empties chosen groups of data, the other rewrites stored invoice
 * paths. The check boxes are generated from the option list of the reset rules, and applying walks
 * the same list again, so a new option there shows up here by itself. All questions are asked
 * before the database is touched; the answers build one plan that is then run as a whole. The
 * outcome is shown to the user and recorded in the audit trail.
 */
#include "core/admin/frm_resetsistem.h"

#include "core/seams/SpanishMessageDialog.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>


Tfrmresetsistem::Tfrmresetsistem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmresetsistem"));
    setWindowTitle(QStringLiteral("Resetear sistema"));

    auto *warning = new QLabel(QStringLiteral("Estas opciones se aplicarán sobre su propio riesgo antes de ejecutarlas "
                                              "verificar detalladamente las opciones seleccionadas "), this);
    warning->setWordWrap(true);
    auto *tabs = new QTabWidget(this);

    auto *options = new QWidget(tabs);
    auto *optionsLayout = new QVBoxLayout(options);
    for (const auto &o : qv::reset::options()) {
        auto *c = new QCheckBox(QString::fromUtf8(o.caption), options);
        c->setObjectName(QLatin1String(o.checkName));
        optionsLayout->addWidget(c);
        // Keyed by option so that Aplicar() and check() find the box again. Both use at(), which
        // throws for an option that has no box.
        m_checks[o.option] = c;
    }
    auto *row = new QHBoxLayout;
    auto *aplicar = new QPushButton(QStringLiteral("Aplicar"), options);
    aplicar->setObjectName(QStringLiteral("btnAplicar"));
    auto *salir = new QPushButton(QStringLiteral("Salir"), options);
    salir->setObjectName(QStringLiteral("btnSalir"));
    row->addStretch();
    row->addWidget(aplicar);
    row->addWidget(salir);
    optionsLayout->addLayout(row);
    tabs->addTab(options, QStringLiteral("Opciones de registros"));

    auto *paths = new QWidget(tabs);
    auto *form = new QFormLayout(paths);
    edFact = new QLineEdit(paths);
    edFact->setObjectName(QStringLiteral("edFact"));
    edNew = new QLineEdit(paths);
    edNew->setObjectName(QStringLiteral("edNew"));
    auto *actualizar = new QPushButton(QStringLiteral("Actualizar"), paths);
    actualizar->setObjectName(QStringLiteral("btnActualizar"));
    form->addRow(QStringLiteral("Ruta anterior"), edFact);
    form->addRow(QStringLiteral("Ruta nueva"), edNew);
    form->addRow(actualizar);
    tabs->addTab(paths, QStringLiteral("Cambiar rutas de facturas"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(tabs);

    connect(aplicar, &QPushButton::clicked, this, &Tfrmresetsistem::Aplicar);
    connect(salir, &QPushButton::clicked, this, &QDialog::accept);
    connect(actualizar, &QPushButton::clicked, this, &Tfrmresetsistem::Actualizar);
}

// Asks twice in general and once more for each ticked option. Anything but Yes to a general
// question ends the action, while No to an option leaves out just that one.
void Tfrmresetsistem::Aplicar()
{
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de reconfigurar su sistema?"), mtConfirmation,
                                   mbYes | mbNo) != mrYes)
        return;
    if (TSpanishDialog::MessageDlg(
            QStringLiteral("Esta operación ajustará los datos seleccionados de su sistema. ¿Está seguro de continuar?"),
            mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    qv::reset::Plan plan;
    for (const auto &o : qv::reset::options()) {
        if (!m_checks.at(o.option)->isChecked())
            continue;
        if (TSpanishDialog::MessageDlg(QString::fromUtf8(o.question), mtConfirmation, mbYes | mbNo) == mrYes)
            qv::reset::addOption(plan, o.option);
    }
    // Reached when no box is ticked and also when every option was declined. Nothing is recorded
    // in that case.
    if (plan.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado la acción."), mtInformation, mbOK);
        return;
    }
    QString error;
    const bool ok = runResetPlan(plan, &error);
    if (ok)
        TSpanishDialog::MessageDlg(QStringLiteral("La operación se realizó con exito."), mtInformation, mbOK);
    else
        TSpanishDialog::ShowError(QStringLiteral("No se finalizo la operación realize de nuevo"));
    // Has to come after the run: the sales option empties BITACORA and would delete an entry
    // written earlier. The error detail goes only here, as the user sees a general message.
    dmDatalocal->insert_historial(QStringLiteral("SE RECONFIGURÓ/RESETEO SISTEMA Y CATALOGOS."), 16,
                                  ok ? QStringLiteral("Resultado: correcto")
                                     : QStringLiteral("Resultado: error: ") + error,
                                  0);
}

// Does nothing, without a message, if either field is blank after trimming. Both paths should end
// alike: from "C:\A\" to "D:\B", the file "C:\A\1.pdf" would become "D:\B1.pdf".
void Tfrmresetsistem::Actualizar()
{
    const QString oldText = edFact->text().trimmed();
    const QString newText = edNew->text().trimmed();
    if (oldText.isEmpty() || newText.isEmpty())
        return;
    if (dmData->executeScript(qv::reset::invoicePathChange(oldText, newText)))
        TSpanishDialog::MessageDlg(QStringLiteral("Operación finalizada."), mtCustom, mbOK);
    else
        TSpanishDialog::ShowError(QStringLiteral("No se finalizo la operación realize de nuevo"));
}
