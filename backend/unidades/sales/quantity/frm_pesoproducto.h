#pragma once
// Tfrmpesoproducto, "Pesos del producto": opens the scale's serial port with the
// terminal's settings, sends the request and shows what the scale answers; OK
// turns the answer into a weight. The port stays open while the window is shown.

#include <QDialog>
#include <QSerialPort>

class QLineEdit;

class Tfrmpesoproducto : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmpesoproducto(QWidget *parent = nullptr);

    double fqty = 0;     // the weight read (out)
    int FrestarChar = 0; // characters to cut, from n_restarchar

    QLineEdit *edPeso;
    QSerialPort ComPort;

    // "Balanza F5": empties the reading and asks the scale again.
    void leerBalanza();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shownOnce = false;
};
