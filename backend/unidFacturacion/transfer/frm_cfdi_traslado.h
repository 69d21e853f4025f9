/*
 * Declares three modal windows that keep their state in public members, so the code that opens one
 * can fill it, run it and read it back. The two small editors each yield one value, a Ubicacion or
 * a Mercancia, and the main window holds such values as rows of its table models beside the
 * transport figures. documento() gathers the main window's data for the builder, and FRutaXml and
 * FIDBill keep what the later steps produced.
 */
#pragma once
// "CFDI deTraslado" (TfrmCfdiTraslado): a transfer document with the transport
// complement, with its location editor (TfrmCfdiTrasladoUbi) and goods editor
// (TfrmCfdiTrasladoMercancia). Rules in TrasladoEditor.h and CartaPorte.h.
#include "core/ui/RowTableModel.h"
#include "transfer/TrasladoEditor.h"

#include <QDialog>

// Forward declarations suffice for the pointer members below; a source file that calls into a
// widget must include that widget's own header.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimeEdit;

// Without Q_OBJECT the class can declare no signals of its own, and its Click methods are ordinary
// members: connect() takes them by member pointer, not through SLOT().
class TfrmCfdiTrasladoUbi : public QDialog {
public:
    explicit TfrmCfdiTrasladoUbi(QWidget *parent = nullptr);
    bool FBOrigen = false;

    QLabel *lbUbicacion;
    QLineEdit *edRfc, *edName, *clvPais, *clvEdo, *clvMun, *clvLoc, *clvCol, *codep, *edNumint, *edNumExt, *edCalle,
        *edReferencia;
    QDateEdit *dtFecha;
    QTimeEdit *tmHora;
    QDoubleSpinBox *spnRecorrido;
    QCheckBox *chEditar;
    QPushButton *cmdCliente, *cmdGuardar, *cmdCancelar;

    void load_datacliente(int nIDC);
    void cmdGuardarClick();
    // The place as the editor appends it.
    qv::cfdi::Ubicacion ubicacion() const;

protected:
    void showEvent(QShowEvent *e) override;
};

class TfrmCfdiTrasladoMercancia : public QDialog {
public:
    explicit TfrmCfdiTrasladoMercancia(QWidget *parent = nullptr);
    // Starts at -1, while the ids of the main window start at 0, so a test for "nothing chosen"
    // written for one does not carry over to the other.
    int FIDP = -1;
    int Tag = 0;

    QLineEdit *edcodeProducto, *edDescripcion, *edCantidad, *edValor, *edMoneda, *edclaveUnidad, *edUnidad, *edPeso;
    QPushButton *cmdBuscar, *cmdGuardar, *cmdCancelar;

    void load_info(int nID, double qty);
    void cmdBuscarClick();
    void cmdGuardarClick();
    void setMercancia(const qv::cfdi::Mercancia &m);
    qv::cfdi::Mercancia mercancia() const;
};

class TfrmCfdiTraslado : public QDialog {
public:
    // The order fixes the column numbers, and Count, kept last, equals the number of columns:
    // TipoUbicacion is 0, CodigoPostal is 5 and Count is 6. A new column goes before Count.
    enum class ColumnUbi { TipoUbicacion, RFC, Nombre, Fecha, Distancia, CodigoPostal, Count };
    enum class ColumnMer { Clave, Descripcion, Cantidad, Unidad, Peso, Valor, Moneda, Count };
    enum class ColumnFig { Chofer, Licencia, RFC, TipoFigura, Figura, Count };
    explicit TfrmCfdiTraslado(QWidget *parent = nullptr);

    int FIDCliente = 0, FIDVehiculo = 0, FIDChofer = 0;
    // The path of the last document built, empty when none.
    QString FRutaXml;
    int FIDBill = 0; // the transfer stamped and stored by "&Ok"

    QTabWidget *pages;
    QPushButton *tbClients, *cmdAddConcepto, *cmdDeleteConcepto, *cxButton1, *cxButton2, *cmdBD, *cmdNota, *cmdXml,
        *cmdAdd, *cmdEdit, *cmddelete, *cxButton4, *cxButton3, *cxButton8, *cmdOk, *cxButton5;
    QLabel *lbCliente, *lbConcepto, *lbCongPermiso, *lbPermiso;
    QCheckBox *chSustituir;
    QLineEdit *edSustituir, *edPlaca, *edModelo, *edConfigV, *edPesoVehicular, *edAseguradora, *edPoliza, *edPermiso,
        *edNumpermiso, *edUnidadPeso;
    QComboBox *cbInternacional, *lucbVehiculo, *lucbChofer;
    QDoubleSpinBox *spnTDistancia, *spnTMercancia, *spnTpesoBruto;
    QDateEdit *dtDate;
    QTimeEdit *tmTime;
    QTableView *tvUbicacion, *tvMercancia, *tvOperadores;
    qv::ui::RowTableModel<qv::cfdi::Ubicacion, ColumnUbi> *memUbicacion;
    qv::ui::RowTableModel<qv::cfdi::Mercancia, ColumnMer> *memMercancia;
    qv::ui::RowTableModel<qv::cfdi::FiguraTransporte, ColumnFig> *memFigTransporte;

    void FormShow();
    void selectCliente(int nID);
    void tbClientsClick();
    void cmdAddConceptoClick();
    void cmdDeleteConceptoClick();
    void cxButton1Click();
    void cxButton2Click();
    void cmdBDClick();
    void cmdNotaClick();
    void cmdXmlClick();
    void cmdAddClick();
    void cmdEditClick();
    void cmddeleteClick();
    void cxButton4Click();
    void cxButton3Click();
    void cxButton8Click();
    void cmdOkClick();
    // The editor's data as the builder takes it.
    qv::cfdi::DocumentoTraslado documento() const;
    // Appends goods and recomputes the totals.
    void addMercancias(const std::vector<qv::cfdi::Mercancia> &rows);

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The models are public, so rows put straight into memMercancia do not pass through
    // addMercancias() and its recomputing of the totals.
    void total_mercancias();
    void total_distancia();
    void refreshConcepto();
    // Qt sends a show event every time the window is shown again, so work meant for the first one
    // needs a flag that outlives the event.
    bool m_shown = false;
};
