#pragma once
// The seven selection dialogs: size and colour, extra printers, a quantity,
// unpaid lines of a note, a lot, ingredients and the invoice cancellation
// options. Each is created by its caller, given its public fields, shown
// modally and read back (Accepted is OK). Rules: Selection.h.

#include "core/ui/RowTableModel.h"
#include "sales/selection/Selection.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

class TfrmSelectTallasColores : public QDialog {
public:
    enum class Column { Clave, Color, Talla, Menudeo, Mayoreo, Existencia, Count };
    using Model = qv::ui::RowTableModel<qv::selection::SizeRow, Column>;
    explicit TfrmSelectTallasColores(QWidget *parent = nullptr);

    int FIDP = 0;
    bool FBVirtual = false;
    int Tag = 0;
    int FIDT = 0;
    double FQty = 0;
    qv::Currency Fprice;
    QString FDesc, FColor_, FTallas_;
    double FQTYSolicitado = 0;

    QTableView *tvTallas;
    QRadioButton *rbMenudeo, *rbMayoreo;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Model *m_model;
};

class Tfrmselectprinter : public QDialog {
public:
    explicit Tfrmselectprinter(QWidget *parent = nullptr);
    struct Printer {
        QString name;
        int use_ = 0;
    };
    // memPrinter, filled when the dialog is accepted.
    QList<Printer> memPrinter;
    QListWidget *lstPrinters;
    // The names with use_ = 1.
    QStringList chosen() const;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
};

class TfrmQtyreturn : public QDialog {
public:
    explicit TfrmQtyreturn(QWidget *parent = nullptr);
    int Tag = 0;
    double FQty = 0;
    double FQtyReg = 0;
    QLabel *lbProds, *lbUnidad;
    QDoubleSpinBox *spnQty;
    QCheckBox *chInventarios;
    void cmdAceptarClick();

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmSelectdetailDocs : public QDialog {
public:
    enum class Column { Cantidad, Descripcion, Unitario, Pagados, Activos, PorPagar, Count };
    using Model = qv::ui::RowTableModel<qv::selection::UnpaidLine, Column>;
    explicit TfrmSelectdetailDocs(QWidget *parent = nullptr);
    int FID = 0;
    double FTotalSaldo = 0;
    QLineEdit *edTotal;
    QLabel *lbFolio, *lbFecha, *lbHora, *lbCliente;
    QTableView *tvDetalles;
    std::vector<qv::selection::UnpaidLine> lines;
    void suma_reg();
    // The quantity dialog on a line; true when a quantity was stored.
    bool editLine(int row);
    void cmdGuardarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Model *m_model;
};

class Tfrmlistalotesptv : public QDialog {
public:
    enum class Column { Venta, Captura, NumLote, Caducidad, Existencia, Proveedor, Count };
    using Model = qv::ui::RowTableModel<qv::selection::LotRow, Column>;
    explicit Tfrmlistalotesptv(QWidget *parent = nullptr);
    int FIDProducto = 0;
    double FQty = 0;
    int Tag = 0;
    int FIDLote = 0;
    QString FstrLote;
    QDate FDate;
    QString FstrDateL;
    double FVentaL = 0, FCostoL = 0;
    int FIDProveedor = 0;
    double FqtyP = 0, FqtyL = 0, FqtyD = 0;

    QLabel *lbName, *lbGeneral, *lbEnLote, *lbDiferencia;
    QPushButton *cmdPrint, *cmdAjustar, *cmdGuardarCambios;
    QWidget *pnAjuste, *pnAdmin;
    QCheckBox *chEditar;
    QDoubleSpinBox *edPrecioVenta, *edExistencias;
    QTableView *tvLotes;
    void enabledisable(bool on);
    void cmdPrintClick();
    void cmdAjustarClick();
    void cmdGuardarCambiosClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reload();
    void rowFocused();
    const qv::selection::LotRow *focused() const;
    Model *m_model;
    std::vector<qv::selection::LotRow> m_rows;
};

class Tfrmlistaingredientes : public QDialog {
public:
    explicit Tfrmlistaingredientes(QWidget *parent = nullptr);
    int Tag = 0;
    int FIDCount = 0;
    int FIDCategoria = 0;
    QString FstrCombinado;
    // memIng: the rows with their ticks, as the caller reads them.
    std::vector<qv::selection::Ingredient> memIng;
    QLabel *pnHeader;
    QWidget *pnOptions;
    QCheckBox *chcombinar;
    QListWidget *lstIngredientes;
    void cmdGuardarClick();

protected:
    void showEvent(QShowEvent *e) override;
};

class Tfrmdialogcancelbill : public QDialog {
public:
    explicit Tfrmdialogcancelbill(QWidget *parent = nullptr);
    QCheckBox *chnotas, *chQty;
    void cmdSiClick();
};

class QAbstractItemModel;
class QBoxLayout;

namespace qv::selection::ui {
// The printer picker as the core's selectPrinter hook: the chosen names, false when cancelled.
bool selectPrinter(QStringList &printers);
// The ingredient picker over the ingredient catalogue, titled "Lista de ingredientes",
// for up to `count` choices: true on OK with the chosen names. With `combine` its
// options panel shows and *combine tells whether the names go in one row.
bool pickIngredients(QWidget *parent, int count, QStringList &names, bool *combine = nullptr);
// The same picker on its list `tag` (0 ingredients, 1 products of `category`)
// under `title`: true on OK with the ticked rows.
bool pickListRows(QWidget *parent, int tag, int category, int count, const QString &title,
                  std::vector<qv::selection::Ingredient> &chosen, bool *combine = nullptr);
// A read-only grid of whole rows, one row or several selectable.
QTableView *gridView(QAbstractItemModel *model, const char *name, bool severalRows = false);
// "Guardar F1" running `ok` and "Cancelar F2" rejecting, with their keys, below layout.
void keyedOkCancelRow(QDialog *dialog, QBoxLayout *layout, const std::function<void()> &ok);
} // namespace qv::selection::ui
