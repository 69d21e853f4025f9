/*
 * Lets the user register a tip, either as a percentage of FTotalVenta or as an amount typed by
 * hand, together with its tender. The caller sets FTotalVenta before showing the dialog, because
 * the show event calculates the first amount from it. Percentage changes rewrite the amount box,
 * and saving reads only that box, whichever mode is active. FTotalPropina and FIDPagPropina are
 * written just before the dialog accepts, so a cancelled dialog leaves them as they were.
 */
#include "sales/tip/frm_editopropina.h"

#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "sales/lineeditor/frm_sale_dialog.h"
#include "sales/tip/TipEditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

TfrmEditopropina::TfrmEditopropina(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Editor te propina"));
    auto *layout = new QVBoxLayout(this);
    QLabel *heading = qv::ui::heading(QStringLiteral("Registrar propina"));
    layout->addWidget(heading);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("Total a pagar")));
    m_total = named(new QLabel, "lblTotal");
    m_total->setFont(heading->font());
    totalRow->addWidget(m_total, 1);
    layout->addLayout(totalRow);

    auto *group = named(new QGroupBox, "rgTipo");
    auto *groupLayout = new QHBoxLayout(group);
    m_percentual = named(new QRadioButton(QStringLiteral("Porcentual")), "rbPorcentual");
    m_manual = named(new QRadioButton(QStringLiteral("Manual")), "rbManual");
    m_percentual->setChecked(true);
    groupLayout->addWidget(m_percentual);
    groupLayout->addWidget(m_manual);
    layout->addWidget(group);

    auto *row = new QHBoxLayout;
    m_less = button("cmdMenos", QStringLiteral("-"));
    m_percent = qv::ui::numberSpin("spnPercent", 0, 0, 100, QStringLiteral("El porcentaje"));
    m_percent->setValue(10);
    m_percent->setSuffix(QStringLiteral(" %"));
    m_more = button("cmdMas", QStringLiteral("+"));
    m_tender = named(new QComboBox, "lucbPmtMtd");
    m_tender->addItems(qv::tip::tenderNames());
    row->addWidget(m_less);
    row->addWidget(m_percent);
    row->addWidget(m_more);
    row->addWidget(m_tender, 1);
    layout->addLayout(row);

    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("Total de propina")));
    m_amount = named(new QLineEdit, "edEfectivo");
    qv::ui::makeNumberBox(m_amount, qv::amountBounds(QStringLiteral("La propina")));
    amountRow->addWidget(m_amount, 1);
    layout->addLayout(amountRow);

    auto *note = new QLabel(QStringLiteral("Las propinas no se consideran en el total de las cuentas, ya que es una "
                                           "transacción cliente-empleado y no representa un ingreso para su "
                                           "establecimiento"));
    note->setWordWrap(true);
    layout->addWidget(note);

    QPushButton *ok = qv::ui::okCancelRow(this, layout, QStringLiteral("&Guardar"), QStringLiteral("&Cancelar"));

    // The two radio buttons share a parent and exclude each other, so this one signal covers
    // switching in both directions.
    connect(m_percentual, &QRadioButton::toggled, this, &TfrmEditopropina::modeChanged);
    connect(m_percent, &QDoubleSpinBox::valueChanged, this, &TfrmEditopropina::percentChanged);
    // The step buttons only move the spin box; its valueChanged signal then recalculates the
    // amount. At 100 the value stays the same, so no signal follows.
    connect(m_more, &QPushButton::clicked, this, [this] { m_percent->setValue(qv::tip::stepUp(percent())); });
    connect(m_less, &QPushButton::clicked, this, [this] { m_percent->setValue(qv::tip::stepDown(percent())); });
    connect(ok, &QPushButton::clicked, this, &TfrmEditopropina::save);
}

// Calls both handlers directly because the constructor set the mode and the 10 percent before
// connecting their signals. With a total of 350.00 and 10 percent, the box opens at 35.00. The
// tender goes back to index 1 on each show.
void TfrmEditopropina::showEvent(QShowEvent *event)
{
    modeChanged();
    m_total->setText(QLocale(QLocale::Spanish, QLocale::Mexico).toCurrencyString(FTotalVenta.toDouble(), QStringLiteral("$")));
    m_tender->setCurrentIndex(1);
    percentChanged();
    QDialog::showEvent(event);
}

// Leaves the amount text alone, so switching to manual starts from the last calculated tip.
void TfrmEditopropina::modeChanged()
{
    const bool percentual = m_percentual->isChecked();
    m_less->setEnabled(percentual);
    m_more->setEnabled(percentual);
    m_percent->setEnabled(percentual);
    m_amount->setEnabled(!percentual);
}

void TfrmEditopropina::percentChanged()
{
    m_amount->setText(qv::tip::tipForPercent(FTotalVenta, percent()).toString(2));
}

int TfrmEditopropina::percent() const
{
    // The spin box holds a double, while the step and tip functions take whole percentages.
    return qRound(m_percent->value());
}

void TfrmEditopropina::save()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    // An amount without a value becomes zero, which tipCanBeSaved refuses, so the dialog stays
    // open with the message.
    const qv::Currency amount = qv::ui::readingOf(m_amount).value.value_or(qv::Currency());
    if (!qv::tip::tipCanBeSaved(amount, m_amount->text())) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha capturado el monto de la propina."), mtError, mbOK);
        return;
    }
    FIDPagPropina = m_tender->currentIndex();
    FTotalPropina = amount;
    accept();
}
