#pragma once
// TfrmconfirmCancel, "Confirmar contraseña administrativa": another employee
// authorises an operation of the current user by password alone. The caller
// sets Tag to the right asked (see SupervisorCheck.h) and goes on only on
// Accepted.

#include <QDialog>

class QLineEdit;

class TfrmconfirmCancel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmconfirmCancel(QWidget *parent = nullptr);
    int Tag = 0;
    bool Validate_clave(const QString &password);
    // The password that was accepted (the caller may need it for its own check).
    QString password() const;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_pwd = nullptr;
};
