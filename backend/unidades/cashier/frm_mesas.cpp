#include "cashier/frm_mesas.h"

Tfrmmesas::Tfrmmesas(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmmesas"));
    setWindowTitle(QStringLiteral("Mesas"));
    resize(1024, 700);
}
