/*
 * Collects the data that define a global invoice's period and hands them back through public
 * fields. The constructor builds the widgets, showEvent fills the two lists from the database the
 * first time the dialog appears, and BitBtn1Click turns the chosen texts back into keys and row
 * ids before accepting. The caller reads FstrP, FIDP, FstrM, FIDM and FstrYear_ after acceptance,
 * while tax object, date and time stay in their widgets.
 */
#include "dialogs/frm_periodicidad.h"

#include "core/db/EngineError.h"
#include "cfdi/FacturaGlobal.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

Tfrmperiodicidad::Tfrmperiodicidad(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Periodicidad"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Datos de periodicidad"));
    auto *form = new QFormLayout(group);
    // Names the widget and returns it with its concrete type, so creation, naming and assignment
    // fit in one expression.
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    cbPublicidad = named(new QComboBox, "cbPublicidad");
    cbMes = named(new QComboBox, "cbMes");
    edYear_ = named(new QLineEdit, "edYear_");
    cbObjImp = named(new QComboBox, "cbObjImp");
    cbObjImp->addItems({QStringLiteral("02 - Si objeto de impuesto"),
                        QStringLiteral("03 - Sí objeto del impuesto y no obligado al desglose")});
    dtDate = named(new QDateEdit, "dtDate");
    dtDate->setCalendarPopup(true);
    tmTime = named(new QTimeEdit, "tmTime");
    tmTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Date and time are those of construction; showEvent does not refresh them when the dialog is
    // shown later.
    dtDate->setDate(QDate::currentDate());
    tmTime->setTime(QTime::currentTime());
    form->addRow(QStringLiteral("Periodicidad "), cbPublicidad);
    form->addRow(QStringLiteral("Mes"), cbMes);
    form->addRow(QStringLiteral("Año"), edYear_);
    form->addRow(QStringLiteral("Objeto de impuesto"), cbObjImp);
    form->addRow(QStringLiteral("Fecha"), dtDate);
    form->addRow(QStringLiteral("Hora"), tmTime);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = named(new QPushButton(QStringLiteral("Aceptar")), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("Cancelar")), "BitBtn2");
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmperiodicidad::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmperiodicidad::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A filled list means an earlier show loaded it. Loading again would append duplicates and
    // reset the user's choice; a list left empty by a failed query is tried again on the next
    // show.
    if (cbPublicidad->count() > 0)
        return;
    try {
        cbPublicidad->addItems(qv::cfdi::periodicidades(dmData->dbQXV2()));
        cbMes->addItems(qv::cfdi::mesesPeriodo(dmData->dbQXV2()));
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("Tfrmperiodicidad::showEvent")), mtError, mbOK,
                                   0);
    }
    // With an empty list the index is -1, so currentText() gives an empty string to BitBtn1Click.
    cbPublicidad->setCurrentIndex(cbPublicidad->count() > 0 ? 0 : -1);
    cbMes->setCurrentIndex(cbMes->count() > 0 ? 0 : -1);
    edYear_->setText(QString::number(QDate::currentDate().year()));
}

void Tfrmperiodicidad::BitBtn1Click()
{
    try {
        const QSqlDatabase db = dmData->dbQXV2();
        FstrP = qv::cfdi::clavePeriodo(db, cbPublicidad->currentText(), false);
        FstrM = qv::cfdi::clavePeriodo(db, cbMes->currentText(), true);
        // An empty key skips the query and gives id 0. The column is trimmed in the comparison, so
        // padding in the stored key does not prevent a match.
        FIDP = FstrP.isEmpty() ? 0 : qv::scalarInt(db, QStringLiteral("select id from sat_glob_periodo where trim(clave) = ?"), {FstrP});
        FIDM = FstrM.isEmpty() ? 0 : qv::scalarInt(db, QStringLiteral("select id from SAT_GLOB_PER_MES where trim(clave) = ?"), {FstrM});
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("Tfrmperiodicidad::BitBtn1Click")), mtError,
                                   mbOK, 0);
        // Returning before accept() keeps the dialog open after a database error, so the user can
        // try again or cancel.
        return;
    }
    FstrYear_ = edYear_->text();
    accept();
}
