#pragma once
// Tfrmsplashload: the loading window of the notes staged for invoicing, a text
// (`Panel`) over a progress bar (`prbBar`). Its caller creates it and hands it to
// the loader, which opens, moves and closes it; the caller frees it.

#include "cfdi/NotasFactura.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class Tfrmsplashload : public QDialog, public qv::cfdi::CargaNotas {
    Q_OBJECT
public:
    explicit Tfrmsplashload(QWidget *parent = nullptr);

    void abrir(const QString &texto) override;
    void maximo(int filas) override;
    void paso(const QString &texto) override;
    void cerrar() override;

    QLabel *Panel = nullptr;
    QProgressBar *prbBar = nullptr;
};
