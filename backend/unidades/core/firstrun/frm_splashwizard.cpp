/*
 * Builds the small frameless wait window that the set-up wizard shows while it connects, with a
 * bold caption above a progress bar.
 */
#include "core/firstrun/frm_splashwizard.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmSplashWizard::TfrmSplashWizard(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("frmSplashWizard"));
    setStyleSheet(QStringLiteral("background: white;"));
    auto *layout = new QVBoxLayout(this);
    auto *busy = new QProgressBar(this);
    // A range of 0 to 0 puts the bar in busy mode, so it moves without a percentage to report.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto *label = new QLabel(QStringLiteral("Estableciendo conexión con la base de datos"), this);
    label->setObjectName(QStringLiteral("lbConexion"));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    layout->addWidget(label);
    layout->addWidget(busy);
    resize(360, 110);
}
