#pragma once
// TfrmModuloCaja, "Módulo de caja ": the cashier's touch sale screen. Lines are
// captured by code, barcode, name, "code*qty" or an order's ticket code into
// the terminal's working copy; the bottom bar changes quantities, prices and
// lines; the right column charges ("COBRAR F6"), parks ("PEDIDO F5"), loads
// orders ("PEDIDOS F4"), cancels, prints and closes. The main window creates
// it, shows it modally and frees it. Rules: cashier/till/Till.h.

#include "cashier/orders/OrderCapture.h"
#include "cashier/till/Till.h"
#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class Tfrmscrenservice;

class TfrmModuloCaja : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModuloCaja(QWidget *parent = nullptr);
    ~TfrmModuloCaja() override;

    enum class Column { Cantidad, Descripcion, Unitario, Total, Count };
    using Model = qv::ui::RowTableModel<qv::orders::CaptureLine, Column>;

    int Tag = 0;
    int FIDCliente = 0, FIDEspera = 0, FIDMesa = 0, FIDUserMesa = 0;
    bool FMultiImpuesto = false;
    qv::Currency FTSub, FTTax, FTTotal, FTotalComparativo, Frecibido, Fcambio;
    bool FBOpenSEgundM = false;

    QLabel *cxImage1 = nullptr, *pnUser = nullptr, *lbCliente = nullptr, *lbFooter = nullptr, *lbEmpty = nullptr;
    QWidget *Panel7 = nullptr, *panelMesa = nullptr, *panelDatos = nullptr, *Panel9 = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *SpeedButton3 = nullptr, *cmdCliente = nullptr, *SpeedButton2 = nullptr, *cmdEscaner = nullptr,
                *cmdCategorias = nullptr;
    QCheckBox *chCredito = nullptr;
    QDoubleSpinBox *spnQty = nullptr;
    QLineEdit *edCodebar = nullptr, *edQtyT = nullptr, *edTotal = nullptr;
    QTableView *tvPartsAddS = nullptr;
    Model *partsModel = nullptr;
    QPushButton *cmdCarr = nullptr, *cmdinc = nullptr, *cmdDec = nullptr, *cmdDelete = nullptr, *cmdEdit = nullptr,
                *cmdPantalla = nullptr, *cmdLetra = nullptr;
    // The right column, top to bottom.
    QPushButton *cmdClose = nullptr, *cmdPrintlastFolio = nullptr, *SpeedButton7 = nullptr, *SpeedButton9 = nullptr,
                *SpeedButton6 = nullptr, *SpeedButton1 = nullptr, *cmdOk = nullptr, *cmdCancel = nullptr;
    QTimer *Timer1 = nullptr;
    int searchMode() const { return m_searchMode; } // cmdEscaner's Tag: 0 by code, 1 by name

    // The dialogs the screen opens; the program's windows unless a caller sets
    // its own. Each answers false (or 0) when cancelled.
    std::function<bool(double &qty, bool weighed, QString &notes)> askQuantity; // TfrmQty, Tag 1
    std::function<bool(int &size)> askLettering;                               // TfrmQty, Tag 10
    std::function<int(const QString &text, double &qty)> pickProduct;          // TfrmSelectProductEx2, Tag 100
    std::function<bool(int productId, double qty, const QString &desc, int &lot, QString &noLote, QDate &date)>
        pickLot;                                                               // Tfrmlistalotesptv
    std::function<bool(int seq)> editPrice;                                    // TfrmProductEditorEx, Tag 150
    std::function<bool(qv::till::ParkInput &in, const QString &client)> askPark; // TfrmEditorsaveTmp, Tag -100
    std::function<int()> pickOrder;                                            // TfrmListaEspera, Tag 5000
    std::function<bool()> openTables;                                          // Tfrmmesas

    void selectCliente(int n);
    void UpdateAmounts();
    // Totals refresh: the lines read again (the line `keepSeq` focused), the
    // total, the line count and the empty text.
    void refreshTotals(int keepSeq = -1);
    void capture();
    void cmdEscanerClick();
    void change_existencias(bool edit);
    void fincre_decrekey(bool plus);
    void editar_registro();
    void delete_registro();
    void cmdCancelClick();
    void cmdCloseClick();
    void cmdLetraClick();
    void refresh_sizeFont(int size);
    void rezise_button();
    void cmdPantallaClick();
    void tablesClick();
    void parkClick();
    void ordersClick();
    void cmdOkClick();
    // cargar_informacion_pedido under the order's lock; `fromTicket` replaces
    // the cart first. False when the order was not loaded.
    bool cargar_informacion_pedido(int id, bool fromTicket);
    int focusedSeq() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusCode(bool clear = true);
    // Closing: a cart with lines is kept with the sale's state, an empty one lets the order go.
    void leaveScreen();
    void setButtonsEnabled(bool on);
    void blink();
    bool m_shown = false;
    int m_searchMode = 0;
    int m_fontSize = 0;
    unsigned m_blink = qv::till::BlinkSteady;
    QPointer<Tfrmscrenservice> m_display;
};

namespace qv::till::ui {
// "Módulo cajero" of the main window: the screen shown modally.
void openCashierScreen(QWidget *parent);
} // namespace qv::till::ui
