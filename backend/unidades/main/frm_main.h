#pragma once
// TfrmMain: the ribbon main window, the hub from which every module opens.

#include <QMainWindow>

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    // "Editor SQL": administrators only.
    void openSqlEditor();
    // "Reconfigurar sistema": administrators only, after typing their credentials again.
    void openSystemReset();
};

extern TfrmMain *frmMain;
