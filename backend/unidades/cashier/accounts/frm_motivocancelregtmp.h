#pragma once
// Tfrmmotivocancelregtmp, "Motivo eliminación": the reason an account is
// cancelled or lines are removed. One card per reason of the catalogue; a card
// puts its reason in edMotivo, "Otro motivo" lets the user type one. The
// caller reads edMotivo after OK (also when empty); Cancel removes nothing.
// Rules: cashier/accounts/AccountDialogs.h.

#include <QDialog>

class QCheckBox;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;

class Tfrmmotivocancelregtmp : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmmotivocancelregtmp(QWidget *parent = nullptr);

    QListView *lvMotivos = nullptr; // the reason cards
    QStringListModel *tblMotivoDeltmp = nullptr;
    QPlainTextEdit *edMotivo = nullptr;
    QCheckBox *chOtro = nullptr;
    QPushButton *cmdGuardar = nullptr;
    QPushButton *cmdCancelar = nullptr;

    QString motivo() const;

protected:
    void showEvent(QShowEvent *event) override;
};
