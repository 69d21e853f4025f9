/*
 * Lets the user edit the line settings of one serial port. The caller fills the boxes with
 * setSettings(), runs the dialog and reads settings() back if it was accepted; nothing is stored
 * here. Apart from the port, which is kept as text, values travel as list positions, so the order
 * of the entries is part of the stored format and must not change.
 */
#include "core/settings/frm_serialsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSerialPortInfo>

namespace {
QComboBox *box(QWidget *parent, const char *name)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

TfrmSerialSettings::TfrmSerialSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSerialSettings"));
    setWindowTitle(QStringLiteral("Configuración de puerto"));
    auto *form = new QFormLayout(this);
    m_port = box(this, "cbPort");
    m_port->setEditable(true); // pseudo-terminals and adapters the system does not list
    // Listed once, at construction: a device plugged in later does not appear but can still be
    // typed.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        m_port->addItem(info.systemLocation());
    m_baud = box(this, "cbBaudRate");
    m_baud->addItem(QStringLiteral("Personalizada"));
    // The custom entry takes index 0, so rate i lands on index i and the index can be stored as
    // the ordinal without conversion.
    for (int i = 1; i <= 15; ++i)
        m_baud->addItem(QString::number(qv::serial::baudFromOrdinal(i)));
    m_dataBits = box(this, "cbDataBits");
    m_dataBits->addItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    m_parity = box(this, "cbParity");
    m_parity->addItems({QStringLiteral("Ninguna"), QStringLiteral("Impar"), QStringLiteral("Par"),
                        QStringLiteral("Marca"), QStringLiteral("Espacio")});
    m_stopBits = box(this, "cbStopBits");
    m_stopBits->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    m_flow = box(this, "cbFlowControl");
    // The index is cast to and from qv::serial::Flow, so these four entries must keep the order of
    // that enum.
    m_flow->addItem(QStringLiteral("Hardware"), QStringLiteral("Hardware"));
    m_flow->addItem(QStringLiteral("Software"), QStringLiteral("Software"));
    m_flow->addItem(QStringLiteral("Ninguno"), QStringLiteral("None"));
    m_flow->addItem(QStringLiteral("Personalizado"), QStringLiteral("Custom"));
    form->addRow(QStringLiteral("Puerto"), m_port);
    form->addRow(QStringLiteral("Velocidad"), m_baud);
    form->addRow(QStringLiteral("Bits de datos"), m_dataBits);
    form->addRow(QStringLiteral("Paridad"), m_parity);
    form->addRow(QStringLiteral("Bits de parada"), m_stopBits);
    form->addRow(QStringLiteral("Control de flujo"), m_flow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Out-of-range ordinals are pulled to the nearest entry instead of leaving a box blank: the rate
// list has indexes 0 to 15, so 20 selects 15 and -1 selects 0. A port missing from the list is
// still shown, since that box is editable.
void TfrmSerialSettings::setSettings(const qv::serial::LineSettings &s)
{
    m_port->setCurrentText(s.port);
    m_baud->setCurrentIndex(qBound(0, s.baudOrdinal, m_baud->count() - 1));
    m_dataBits->setCurrentIndex(qBound(0, s.dataBitsOrdinal, 3));
    m_parity->setCurrentIndex(qBound(0, s.parityOrdinal, 4));
    m_stopBits->setCurrentIndex(qBound(0, s.stopBitsOrdinal, 2));
    m_flow->setCurrentIndex(int(qv::serial::flowFromName(s.flow)));
}

// Without an earlier setSettings() each fixed list stands on its first entry, as Qt selects the
// first item added; data bits would then read ordinal 0, which is "5".
qv::serial::LineSettings TfrmSerialSettings::settings() const
{
    qv::serial::LineSettings s;
    s.port = m_port->currentText().trimmed();
    s.baudOrdinal = m_baud->currentIndex();
    s.dataBitsOrdinal = m_dataBits->currentIndex();
    s.parityOrdinal = m_parity->currentIndex();
    s.stopBitsOrdinal = m_stopBits->currentIndex();
    s.flow = qv::serial::flowName(qv::serial::Flow(m_flow->currentIndex()));
    return s;
}
