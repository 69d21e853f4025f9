#pragma once
// TfrmEditorOptions, "Selector de estatus": the kitchen state picker. A state
// button sets Fstatus and closes with OK; "Cerrar" closes with Cancel. With
// Tag 1000 it shows "apply to all", which the caller reads.
// Rules: cashier/accounts/AccountDialogs.h.

#include <QDialog>

class QCheckBox;
class QPushButton;

class TfrmEditorOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorOptions(QWidget *parent = nullptr);

    int Tag = 0;
    int Fstatus = 0;
    QCheckBox *chStatus = nullptr;
    QPushButton *cmdStatus[4] = {};
    QPushButton *cmdClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
