#pragma once
// TfrmClientEditor, "Editor de cliente": one client's tax data, address,
// contacts, credit and commercial class, and the QR image of the client card.
// The caller sets Tag (0 new, 1 edit) and, to edit, FIDCliente; after Accepted
// the client is written and committed and FIDCliente is its id. Rules: Clients.h.

#include "accounts/clients/Clients.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TfrmClientEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClientEditor(QWidget *parent = nullptr);

    int Tag = 0;
    int FIDCliente = 0;
    QImage QRCodeBitmap;

    // Datos generales
    QLineEdit *edRFC, *edName, *edCURP;
    QComboBox *lucbRazonSocial, *lucbRegimen, *lucbUsoCfdi, *lucbRetIsr;
    QCheckBox *chRetIsr;
    // Dirección
    QLineEdit *edAddress, *edNoExt, *edNoInt, *edColonia, *edCP, *edAddressAdd, *edClaveColonia, *edUbicacion,
        *edReferencia;
    QComboBox *lucbCountry, *lucbState, *lucbCity, *lucbLoc;
    // Contacto
    QLineEdit *edPhone1, *edPhone2, *edPhone3, *edFax, *edEmail, *edContact, *edContactPosition, *edDep,
        *edPosition, *edRedSocial;
    // Crédito y comercial
    QComboBox *lucbClass, *lucbSubGrupo, *lucbPromotor;
    QLabel *lbSubGrupo;
    QLineEdit *edNoCliente, *edNoCuenta;
    QDoubleSpinBox *curLimite;
    QDoubleSpinBox *spnFactor;
    QCheckBox *chDefault, *chSend, *chDistribuidor;
    QGroupBox *gbDistribuidor;
    QLabel *imgQR;
    QPushButton *cmdCatalogos, *cmdOk, *cmdCancel;
    QTabWidget *pcDatos;

    void selectSubGrupo(int idClass);
    void load_regimen(int kindOfPerson);
    bool LoadBitmapFromBlob(QImage &bitmap, const QByteArray &blob);
    void UpdateQR(int idClient, const QString &text);
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillLists();
    void loadRecord();
    qv::acct::ClientRecord record() const;
    void countryLeft();
    void stateLeft();
    void cityLeft();
    void retencionChanged();

    qv::acct::ClientRecord m_loaded;
    qv::ReadCheck::Columns m_stored; // the row as it was loaded, for the edit's check
    bool m_shown = false;
};
