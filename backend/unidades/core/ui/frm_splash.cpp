/*
 * Lays out a small frameless window with a moving bar above a bold waiting text and centres it on
 * the primary screen. Everything happens in the constructor; showing and closing it is left to the
 * caller.
 */
#include "core/ui/frm_splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

// Starts null and is not set by the constructor, so whoever creates the window assigns it.
TfrmSplash *frmSplash = nullptr;

TfrmSplash::TfrmSplash(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(233, 186);
    setStyleSheet(QStringLiteral("background: white;"));
    auto *layout = new QVBoxLayout(this);
    // A busy bar stands in for the animation: it moves without any resource file.
    auto *busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("imgLoad"));
    // An equal minimum and maximum of 0 puts the bar in Qt's busy mode, with no progress to
    // report.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto *label = new QLabel(QStringLiteral("Espere por favor"), this);
    label->setObjectName(QStringLiteral("lblEspere"));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(busy);
    layout->addStretch();
    layout->addWidget(label);
    // Needs the fixed size set above, as rect() supplies half the window. On a 1920 by 1080 screen
    // at the origin, (959, 539) minus (116, 92) places the corner at (843, 447).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
