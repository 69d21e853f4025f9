/*
 * Reads a weight from a serial scale and turns the received text into a number when the user
 * accepts. The first show, F5 and the button all run leerBalanza, which reopens the port and
 * writes the request. The answer comes later through readyRead, so edPeso is the buffer between
 * the port and cmdOkClick. FrestarChar is set by the same reading and must stay paired with that
 * text.
 */
#include "sales/quantity/frm_pesoproducto.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/settings/SerialScale.h"
#include "core/settings/TerminalSettings.h"
#include "core/ui/FormWidgets.h"
#include "sales/quantity/QuantityRules.h"

#include <QGroupBox>
#include <QShortcut>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

Tfrmpesoproducto::Tfrmpesoproducto(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmpesoproducto"));
    setWindowTitle(QStringLiteral("Pesos del producto"));
    ComPort.setObjectName(QStringLiteral("ComPort"));
    auto *main = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Peso del producto"));
    auto *g = new QVBoxLayout(group);
    edPeso = named(new QLineEdit, "edPeso");
    edPeso->setReadOnly(true);
    edPeso->setMinimumHeight(40);
    edPeso->setStyleSheet(QStringLiteral("font-size: 16pt"));
    g->addWidget(edPeso);
    main->addWidget(group);

    auto *buttons = new QHBoxLayout;
    auto *again = button("cmdBalanza", QStringLiteral("Balanza F5"));
    auto *ok = button("cmdOk", QStringLiteral("&Ok"));
    auto *cancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    buttons->addWidget(again);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    connect(again, &QPushButton::clicked, this, &Tfrmpesoproducto::leerBalanza);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &Tfrmpesoproducto::leerBalanza);
    connect(ok, &QPushButton::clicked, this, &Tfrmpesoproducto::cmdOkClick);
    ok->setDefault(true); // Enter accepts the weight, as "Ok" does
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // One answer may arrive in pieces, so each is appended: "12" followed by ".5" reads 12.5.
    connect(&ComPort, &QSerialPort::readyRead, this,
            [this] { edPeso->setText(edPeso->text() + QString::fromLatin1(ComPort.readAll())); });
    // A timeout leaves the port open, so a slow scale can still answer.
    connect(&ComPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError && ComPort.isOpen())
            ComPort.close();
    });
}

void Tfrmpesoproducto::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A later show of the same dialog keeps its last reading.
    if (!m_shownOnce) {
        m_shownOnce = true;
        leerBalanza();
    }
}

void Tfrmpesoproducto::leerBalanza()
{
    // Without this, the new answer would be appended to the old one.
    edPeso->clear();
    FrestarChar = 0;
    if (ComPort.isOpen())
        ComPort.close();
    qv::terminal::HardwareRow row;
    try {
        // A terminal without an enabled scale gets no message; the box just stays empty.
        if (!qv::terminal::readHardware(dmData->dbLocal(), qv::terminal::Scale, &row) || row.use != 1)
            return;
    } catch (const std::exception &) {
        TSpanishDialog::MessageDlg(qv::quantity::ScaleNotConnected, mtError, mbOK);
        return;
    }
    FrestarChar = row.restar;
    // The port is opened even without a request text: the scale then sends on its own.
    QString refused;
    if (!qv::scale::openConfigured(ComPort, row.line(), &refused)) {
        // An empty reason means the dialog stays open without a message.
        if (!refused.isEmpty())
            TSpanishDialog::MessageDlg(qv::quantity::ScaleNotConnected + QStringLiteral("\n\r") + refused, mtError,
                                       mbOK);
        return;
    }
    if (!row.send.isEmpty() && ComPort.write(row.send.toLatin1()) < 0)
        ComPort.close();
}

void Tfrmpesoproducto::cmdOkClick()
{
    // On a refusal fqty keeps its value and the dialog stays open for another reading.
    const qv::quantity::WeightCheck w = qv::quantity::weightFromScale(edPeso->text(), FrestarChar);
    if (!w.weight) {
        TSpanishDialog::MessageDlg(w.message, mtError, mbOK);
        return;
    }
    fqty = *w.weight;
    accept();
}
