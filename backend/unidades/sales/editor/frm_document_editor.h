#pragma once
// TfrmDocEditor, the sales document editor: notes, orders, quotations, invoices
// of notes and layaways are captured here into the terminal's working copy, and
// parked records are listed and reopened. The mode is the caller's Tag (0 a new
// sale, 1 the existing document FID, 45 the delivered order FIDEspera); results
// travel in the public fields. Rules in DocEditor.h; finishing the document is
// SalesSeams::finishDocument.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"
#include "sales/editor/DocEditor.h"

#include <QDate>
#include <QTime>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QWidget;

class TfrmDocEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDocEditor(QWidget *parent = nullptr);
    ~TfrmDocEditor() override;

    int Tag = 0;

    int FIDMesa = 0;
    int FIDUserMesa = 0;
    bool FDisableMesas = false;
    int FIDRetIsr = 0;
    int FIDRetIva = 0;
    bool FBMesas = false;
    int FIDEspera = 0;
    qv::Currency FTotalComparativo;
    bool FMultiImpuesto = false;
    bool FUserbTimbrar = false;
    int FNewRegOnline = 0;
    int FIDUserOnline = 0;
    int FIDIDOnline = 0;
    QDate FDateOnline;
    int FnTipoOper = 0;
    QString FstrName;
    bool FViewNotif = false;
    int FTIPO = 0;
    int FTipoCliente = 0;
    bool FBOnlyElectronicbill = false;
    int FnTypeDocPrev = 0;
    QStringList FstrListnotas, FstrListPedidos;
    qv::ReadCheck FPedidosLeidos; // the documents of FstrListPedidos as they were loaded
    qv::ReadCheck FNotasLeidas;   // the notes invoiced (or the note only stamped) as they were loaded
    int FDID = 0, FFOLIODOC_COBRADO = 0, FDType = 0, FDStatus = 0, FDPmtMtd = 0;
    QDateTime FDDPmt, FDDExpires, FDDDeliver;
    int FCID = 0;
    qv::Currency FTSub, FTTax, FTTotal, FSumSubTotalNeto, FSumRentencion, FSumRentencionISR;
    double FTDescuent = 0;
    qv::Currency FTax;
    int FID = 0;
    qv::Currency Frecibido, Fcambio;
    int FPMT = 0;
    QString FNO_CUENTA;
    QString FCuenta;
    QString FstrCondicionPago;
    QString FstrRFC;
    int FBillPendientes = 0;
    bool FBCalendarioInv = false;

    // The document kind, payment method and payment form now chosen.
    int kind() const;
    int metodoPago() const;
    int formaPago() const;
    void setKind(int k);
    void setMetodoPago(int m);
    void setFormaPago(int f);

    void calcular_totales();
    void limpiar_documento();
    // The state of the caller's mode (Tag), kind nDoc for a document; Tag 0 is a new sale.
    void aplicateshow(int nDoc);
    void selectCliente(int nID);
    void select_pedidos(bool byDate = false, int operFrom = 0, int operTo = 10000, const QDate &dateE = {});
    bool cargar_dataespera();
    void cargar_documento(int nID);

    // Actions of the buttons (their handlers).
    void addCode();
    void cmdAddClick();
    void cmdDeleteClick();
    void cmdUpClick();
    void cmdDownClick();
    void cmdConceptClick();
    void cmdAplicarDescClick();
    void cmdPercTarjetaClick();
    void change_existencias(bool edit);
    void cambiar_cantidad(bool plus);
    void cmdEraseClick();
    void cmdLoadClick();
    void select_producto(int productId);

    // Parking ("Guardar"), reopening ("Editar") and cancelling ("Cancelar F7");
    // rules in sales/parking/ParkedRecords.h (frm_document_editor_espera.cpp).
    void cmdSaveClick();
    void guardar_cuentaespera();
    // The record written, 0 when nothing was stored (the lines stay).
    int save_dataespera(const QString &name, int tipoOper, bool advance, bool append, int idEspera, bool existing,
                        const QString &notes);
    // After a note is saved: the sale kept as the waiting record "Ticket - " and the
    // document's id, with its kitchen tickets.
    void guardar_ventarapida(int document);
    void procesar_dataespera();
    void cmdProcesarClick();
    void cmdCancelClick();
    bool pendientes_impresiondataespera(int id);
    void marcar_impresodataespera(int id, int value);
    // The "En espera" tab.
    void tabESperaShow();
    void timerPendientesTimer();
    void cmdRefreshClick();
    void cmdFilterClick();
    void cmdAdminCuentaClick();
    void cmdPrinttmpClick();
    void cmdCuentaClick();
    void cmdEstatusClick();
    void cmdSearchClick();
    void cmdPedidosClick();
    // The options menu and the operation of one of its codes.
    void cmdOpcionesClick();
    void ejecutar_opcion(int code);
    void convertir_documento(int mode);
    // "Modificar" of the lines grid: the focused line's unit price.
    void Modificar1Click();
    // The focused parked record, none when the list is empty; focusing a record by id.
    std::optional<qv::editor::ParkedRow> focusedParked() const;
    void focusParked(int id);

    // The focused line's seq, 0 when none; the seqs of the selected lines.
    int focusedSeq() const;
    std::vector<int> selectedSeqs() const;
    void focusLine(int seq);

    enum class LineColumn { Codigo, Descripcion, Cantidad, Precio, Descuento, Total, Count };
    struct LineRow {
        int seq = 0, id = 0, idProd = 0, idTypeInv = 0;
        QString code, desc;
        double qty = 0, percDesc = 0;
        qv::Currency unit, total;
        QString notes; // obs_
    };
    // A grid model whose rows may carry their own colours.
    template <typename Row, typename Column>
    class ColouredModel : public qv::ui::RowTableModel<Row, Column> {
    public:
        using Base = qv::ui::RowTableModel<Row, Column>;
        ColouredModel(typename Base::Columns columns, std::function<qv::editor::RowColours(const Row &)> colours,
                      QObject *parent)
            : Base(std::move(columns), parent), m_colours(std::move(colours))
        {
        }
        QVariant data(const QModelIndex &index, int role) const override;

    private:
        std::function<qv::editor::RowColours(const Row &)> m_colours;
    };
    using LineModel = ColouredModel<LineRow, LineColumn>;
    enum class ParkedColumn { Folio, Nombre, Fecha, Usuario, Tipo, FormaPago, Entrega, Count };
    using ParkedModel = ColouredModel<qv::editor::ParkedRow, ParkedColumn>;
    enum class SearchColumn { Existencia, Descripcion, Categoria, Grupo1, Grupo2, Proveedor, Count };
    using SearchModel = qv::ui::RowTableModel<qv::editor::SearchRow, SearchColumn>;

    LineModel *lines() const { return m_lines; }
    ParkedModel *parked() const { return m_parked; }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void refreshLines(int keepSeq = 0);
    void kindChanged();
    void metodoChanged();
    void formaChanged();
    void billChanged();
    void retencionChanged();
    void titulo_documento();
    void aplicate_factura();
    void show_fechasdoc(int k, int m);
    void default_metodopago();
    void fillFormas(int metodo);
    void cmdClienteClick();
    void spnBusquedaClick();
    void searchFocusedChanged();
    void fillCategoryCards();
    void showCategory(int idCat, const QString &name);
    void applyCardSettings();
    void saveLayout();
    void restoreLayout();
    void showAlert(const QString &text);
    void agregar(bool byId, const QString &code, const QString &notes, bool noPromotion);
    bool activate_timerShowTemporales() const;
    void restartTimer();
    void placeKeyboard(bool top);
    // The options panel beside the lines: open at a width, or closed.
    void cmdShowClick();
    void openPanel(int width);
    void closePanel();
    bool panelClosed() const;
    void showPanelImage();
    // "Tarjetas": the lines as cards, rebuilt with the lines while shown.
    void refreshCards();
    bool askPercent(double &value, bool &global);
    qv::editor::AddContext addContext() const;

    bool areaPrinting() const;
    // Selects the first of `rows` rows of the view that `match` accepts.
    static void selectFirstRow(QTableView *view, int rows, const std::function<bool(int row)> &match);
    // Advance of a new parked record, from the save dialog.
    qv::Currency m_advanceAmount;
    int m_advanceForm = -1;
    // The reopened record as it was loaded: its rewrite is refused when another till changed it since.
    qv::ReadCheck m_parkedRead;
    QDate Fdate_;
    QTime Ftime_;
    bool FBRecuperate = false;
    int FSeq = 0;
    bool m_shown = false;
    // The cart and its parked order came from the till's screen; closing unsold hands them back.
    bool m_fromTill = false;
    qv::editor::CardSettings m_cards;
    bool m_changing = false;
    bool m_refreshPendiente = false; // the parked-records list refreshes by itself
    int m_kind = 0;
    int m_panelWidth = 330; // the options panel's width when last open
    bool m_viewNotes = false; // the grids show the notes of their rows under them

    QLabel *lbEmpresa, *lbCliente, *lbNameC, *lbNameCat, *lbPrecio, *m_emptyText;
    QPushButton *cmdCliente, *spnKey, *cmdenvases, *cmdSucursal, *SpeedButton12;
    QTabWidget *pcOptions;
    QSplitter *cxSplitter3;
    QPushButton *cmdShow;
    QWidget *pnOptionVenta, *m_tabInfo, *m_tabEspera, *m_tabCards, *m_tabSearch;
    QComboBox *lucbMetodopago, *lucbPmtMtd, *lucbTipoDocs, *lucbUsoCfdi, *lucbPercretIva;
    QLineEdit *edCuenta, *edCondicionp, *edCodebar, *edSearch;
    QCheckBox *chOrdenentrega, *chBill, *chRelacionarfactura, *chSendBill, *chRetencionIva, *chView, *chAsociacion,
        *chSaldo, *chNoDescontar, *chBuscador;
    QPlainTextEdit *edMemo;
    QDateEdit *dtDelivery, *dtExpiration, *dtDateCapture;
    QWidget *pndtEntrega, *pndtExpira, *pnDtCaptura, *pnKilogramo, *pnSaldo, *pnAdeudo, *pnConfigAgua, *m_captureRow;
    QGroupBox *gbBillUseCfdi, *gbRetTax;
    QDoubleSpinBox *spnQty;
    QTableView *tvParts, *tvTk, *tvSearchprod;
    QListWidget *cardCategoria, *cardSpeedproductos, *tvPartsC;
    QLabel *cxImage2;
    QPushButton *cmdAdd, *cmdConcept, *cmdDelete, *cmdPercTarjeta, *cmdAplicarDesc, *cmdUp, *cmdDown, *cmdFirst,
        *cmdPrev, *cmdNext, *cmdLast, *cmdFinalizar, *cmdCancelar, *cmdClose, *cmdLoad, *cmdPrevio, *cmdErase,
        *spnBusqueda, *cmdClear, *cmdEditp, *cmdImagenes, *cmdLotes, *cmdProcesarS, *cmdRentas, *cmdRefreshS, *spnCategoria, *cmdSave, *cmdOpciones,
        *cmdProcesar, *cmdRefresh, *cmdPrinttmp, *cmdCuenta, *cmdEstatus, *cmdFilter, *cmdAdminCuenta, *cmdPedidos,
        *cmdSearch;
    QWidget *panelCalendar;
    QLabel *lbAlerta;
    QLineEdit *edSearchtmp;
    QLabel *edTotal, *edKilogramo, *edQtyT, *edSaldo, *edSaldoValue;
    QFrame *pnKey;
    QTimer *timerPendientes;
    LineModel *m_lines;
    ParkedModel *m_parked;
    SearchModel *m_search;
};
