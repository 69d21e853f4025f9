#pragma once
// TfrmEditorEmail ("Editor correo"): the outgoing mail account and the mail body
// texts. SMTP accounts are typed in; an account of the mail provider's API is set
// up through its authorisation flow. A failed save keeps the window open with its
// error and writes no audit row; the password stays masked until "Ver", and an
// access token is never put into it. TfrmEditorBodyEmail edits one body text.

#include "core/db/ReadCheck.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTabWidget;

class TfrmEditorBodyEmail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorBodyEmail(QWidget *parent = nullptr);
    QPlainTextEdit *memBody = nullptr;
    QLineEdit *edtTopLogo = nullptr;
    QPushButton *btnGuardar = nullptr;
    QPushButton *btnCancelar = nullptr;
};

class TfrmEditorEmail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorEmail(QWidget *parent = nullptr);

    QTabWidget *tabs = nullptr;
    QLineEdit *edtUsuario = nullptr;
    QComboBox *cbTipo = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnVer = nullptr;
    QLineEdit *edtServidor = nullptr;
    QSpinBox *spnPuerto = nullptr;
    QCheckBox *chkCopia = nullptr;
    QLineEdit *edtCopias = nullptr;
    QComboBox *cbVersion = nullptr;
    QComboBox *cbModo = nullptr;
    QLineEdit *edtAsunto = nullptr;
    QComboBox *cbConexion = nullptr;
    QComboBox *cbAuth = nullptr;
    QPushButton *btnGuardar = nullptr;
    QPushButton *btnPrueba = nullptr;
    QPushButton *btnGmail = nullptr;
    QPushButton *btnEditarMensaje = nullptr;
    QTableView *grdFormatos = nullptr;

    void guardar();
    void prueba();
    void autorizar();
    void editarMensaje();

private:
    void loadAccount();
    void loadFormats();
    void followKind();
    bool needUser();

    QList<int> m_formatIds;
    qv::ReadCheck m_loaded; // the account as loaded or last written here
};
