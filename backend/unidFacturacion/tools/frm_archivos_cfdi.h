#pragma once
// "Mover Archivos" (TfrmMoveFiles): copies the XML, PDF or folders of the stamped
// documents of a date range into a chosen folder. "Solicitudes de cancelación"
// (Tfrmconsultasolicitudes): the cancellation requests addressed to the company
// as receiver, and the company's answer.
#include "core/ui/RowTableModel.h"
#include "tools/ArchivosCfdi.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

class TfrmMoveFiles : public QDialog {
public:
    enum class ColumnElec { Seleccionar, Folio, UUID, Monto, Tipo, Cliente, Count };
    enum class ColumnComple { Seleccionar, Folio, UUID, Monto, Cliente, Count };
    explicit TfrmMoveFiles(QWidget *parent = nullptr);

    QRadioButton *rbXml, *rbPdf, *rbCarpeta;
    QDateEdit *date1, *date2;
    QPushButton *cmdFiltrar, *cmdOk, *cmdCancel;
    QTabWidget *pages;
    QTableView *tvElec, *tvComple;
    QCheckBox *chSelect, *select2;
    qv::ui::RowTableModel<qv::cfdi::DocumentoArchivo, ColumnElec> *memElec;
    qv::ui::RowTableModel<qv::cfdi::DocumentoArchivo, ColumnComple> *memComple;

    void cmdFiltrarClick();
    void cmdOkClick();
    qv::cfdi::QueMover queMover() const;
};

class Tfrmconsultasolicitudes : public QDialog {
public:
    struct Solicitud {
        int id = 0;
        QString uuid;
    };
    enum class Column { id, uuid, Count };
    explicit Tfrmconsultasolicitudes(QWidget *parent = nullptr);

    QString FreceptorRFC, FuserId, FuserPass, FurlCancelado, FkeyPem, FcerPem;
    QPushButton *cmdConsultar, *cmdResponse;
    QTableView *tvUUIDS;
    QLabel *lbCount;
    QComboBox *lcRespuesta;
    qv::ui::RowTableModel<Solicitud, Column> *memUIDS;

    // The company's access values and its key and certificate in PEM.
    void prepare();
    void cmdConsultarClick();
    void cmdResponseClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_prepared = false;
};
