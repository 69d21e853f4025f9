/*
 * Runs the Qt application around one window, which is built after QApplication because widgets
 * need it.
 */
#include "skem_frm.h"

#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skemora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Skemora"));
    skem::ui::TSKEMForm window;
    window.show();
    return app.exec();
}
