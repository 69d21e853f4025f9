#pragma once
// TfrmSerialSettings, "Configuración de puerto": the port name, rate, data bits,
// parity, stop bits and flow control of one serial device, over Qt Serial Port's
// values and stored as the ordinals of qv::serial.

#include "core/settings/SerialSettings.h"

#include <QDialog>

class QComboBox;

class TfrmSerialSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSerialSettings(QWidget *parent = nullptr);
    void setSettings(const qv::serial::LineSettings &s);
    qv::serial::LineSettings settings() const;

private:
    QComboBox *m_port, *m_baud, *m_dataBits, *m_parity, *m_stopBits, *m_flow;
};
