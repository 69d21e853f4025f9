#pragma once
// TfrmnewSaldos, "Nuevo saldo": one positive amount for a new or split balance,
// read by the caller from edValor after Accepted.

#include "core/money/Currency.h"

#include <QDialog>

class QLineEdit;

class TfrmnewSaldos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmnewSaldos(QWidget *parent = nullptr);

    QLineEdit *edValor = nullptr;
    qv::Currency amount() const;
    void cmdOkClick();
};
