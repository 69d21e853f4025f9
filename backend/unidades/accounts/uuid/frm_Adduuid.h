#pragma once
// TfrmAdduuid, "Agregar UUID": the UUID of a stamped CFDI to relate to a new
// one, picked from the stamped documents or read from its XML file. After OK the
// caller reads edUuid, FIDBILL, FIDTipo, FTotal and FRuta. Rules: RelatedUuid.h.

#include "core/money/Currency.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmAdduuid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdduuid(QWidget *parent = nullptr);

    int FIDBILL = 0;
    int FIDTipo = -1;
    qv::Currency FTotal;
    QString FRuta;

    QLineEdit *edUuid;
    QPushButton *cmdBD, *cmdXml, *cmdOk, *cmdCancel;

    void cmdBDClick();
    void cmdXmlClick();
    // The file part of "Cargar desde archivo", after the open dialog.
    void loadXml(const QString &path);
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;
};
