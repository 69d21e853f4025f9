#pragma once
// TfrmSplash: the wait window shown while start-up and long operations run.

#include <QDialog>

class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);
};

extern TfrmSplash *frmSplash;
