/*
 * Shows loading progress from the same thread that does the loading, so it repaints and pumps
 * events by hand. The loader calls abrir, then maximo once the row count is known, paso per step
 * and cerrar at the end.
 */
#include "dialogs/frm_splashload.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

Tfrmsplashload::Tfrmsplashload(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("frmsplashload"));
    setFixedSize(420, 90);
    auto *layout = new QVBoxLayout(this);
    Panel = new QLabel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setAlignment(Qt::AlignCenter);
    prbBar = new QProgressBar(this);
    prbBar->setObjectName(QStringLiteral("prbBar"));
    prbBar->setRange(0, 0);
    layout->addWidget(Panel);
    layout->addWidget(prbBar);
}

void Tfrmsplashload::abrir(const QString &texto)
{
    Panel->setText(texto);
    // Leaves the busy animation that the constructor's 0..0 range gives and starts an empty bar.
    prbBar->setRange(0, 1);
    prbBar->setValue(0);
    show();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfrmsplashload::maximo(int filas)
{
    // At least 1, because a 0..0 range would turn the bar back into a busy indicator.
    prbBar->setMaximum(std::max(filas, 1));
}

void Tfrmsplashload::paso(const QString &texto)
{
    prbBar->setValue(prbBar->value() + 1);
    Panel->setText(texto);
    repaint();
    // The loader runs in the main thread: the window paints while it reads.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfrmsplashload::cerrar()
{
    hide();
}
