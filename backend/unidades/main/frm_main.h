#pragma once
// TfrmMain: the ribbon main window, the hub from which every module opens.

#include <QMainWindow>

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // "Editor SQL": administrators only.
    void openSqlEditor();
    // "Reconfigurar sistema": administrators only, after typing their credentials again.
    void openSystemReset();

protected:
    // Sets the company row and frees a folio lock this till left (or a stale one).
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void releaseFolios();
};

extern TfrmMain *frmMain;
