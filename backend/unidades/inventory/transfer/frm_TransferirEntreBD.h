#pragma once
// TfrmTransferirEntreBD, "Transferir entre bases de datos": the product
// catalogue (Tag 0) or the client list (Tag 1) of another data source of this
// terminal copied into the main database (DatabaseTransfer.h). After OK the
// caller reads FBUpdatePrices. TfrmFormproductostmp lists the local products
// the source lacks, marked for deletion.

#include "inventory/transfer/DatabaseTransfer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TfrmFormproductostmp : public QDialog {
public:
    explicit TfrmFormproductostmp(std::vector<qv::inventory::MissingProduct> rows, QWidget *parent = nullptr);
    // memCodigosDel with the marks as the user left them.
    std::vector<qv::inventory::MissingProduct> memCodigosDel;
    QTableWidget *tvProductos;
    QPushButton *cmdTodos, *cmdNinguno, *cmdEliminar, *cmdCerrar;
    void cmdEliminarClick();

private:
    void mark(bool on);
};

class TfrmTransferirEntreBD : public QDialog {
public:
    explicit TfrmTransferirEntreBD(QWidget *parent = nullptr);
    int Tag = 0;
    bool FBUpdatePrices = false;
    QComboBox *lucbBD;
    QLabel *lbHeading;
    QCheckBox *chQty, *chOnlyNew;
    QPushButton *cmdGuardar, *cmdCancelar;
    void cmdGuardarClick();

protected:
    void showEvent(QShowEvent *e) override;
};
