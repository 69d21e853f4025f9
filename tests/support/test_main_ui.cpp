// Test entry of the window tests: a widget application on the offscreen platform
// with the real UI port, so windows, previews and printers are the program's own;
// each test's MessageRecorder still answers the message boxes.

#include "core/ui/WidgetUiPort.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qv::installWidgetUiPort();
    return RUN_ALL_TESTS();
}
