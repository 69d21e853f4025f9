#pragma once
// TfrmMain: the ribbon main window, the hub from which every module opens.

#include <QMainWindow>

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
};

extern TfrmMain *frmMain;
