#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installCloudWiring()
{
    auto &cloud = qv::cloud::cloudSeams();
    // The order board's driver for an order sent out.
    cloud.selectDriver = [](QWidget *parent) {
        TfrmselectChofer driver(parent);
        return driver.exec() == QDialog::Accepted ? driver.FIDChofer : 0;
    };
    cloud.openBrowser = [](const QString &url) { return QDesktopServices::openUrl(QUrl(url)); };
    // Orders on hold: their capture and the board, from the editor and the online orders.
    cloud.openOrderCapture = qv::orders::ui::openOrderCapture;
    cloud.openOrderCalendar = qv::board::ui::openOrderCalendar;
}

} // namespace qv::app
