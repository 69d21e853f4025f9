#pragma once
// Tfrmpasswordconfirm, "Confirmación  de clave de Administrador": the logged user
// types his credentials again before a dangerous operation; the caller goes on
// only on Accepted with FBContinue true. Another employee's credentials are refused.

#include <QDialog>

class QLineEdit;

class Tfrmpasswordconfirm : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmpasswordconfirm(QWidget *parent = nullptr);
    bool FBContinue = false;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_user = nullptr, *m_pwd = nullptr;
};
