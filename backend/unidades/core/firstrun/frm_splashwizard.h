#pragma once
// TfrmSplashWizard: the wait window of the set-up wizard while it connects.

#include <QDialog>

class TfrmSplashWizard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSplashWizard(QWidget *parent = nullptr);
};
