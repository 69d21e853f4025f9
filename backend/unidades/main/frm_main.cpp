#include "frm_main.h"

#include "frm_login.h"

#include <QCoreApplication>
#include <QMetaObject>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvex"));
    resize(1024, 700);

    // The user logs in as the main window is created; giving up ends the program.
    Tfrmpassword login(this);
    if (login.exec() != QDialog::Accepted)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
