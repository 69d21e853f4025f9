#pragma once
// TfrmCompanyEditor, "Información de Empresa": edits one issuing company. The
// caller loads the row (loadRow) and shows the window; "&Aceptar" checks the
// row and saves it (saveRow) before the window closes, so a refusal (a text
// longer than its column, named by its field) keeps the window open with what
// was typed. The key
// password is shown, masked, only to a user with the configuration right or an
// administrator; for any other user it is neither shown nor written.

#include "core/settings/CompanyRecord.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TfrmCompanyEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCompanyEditor(QWidget *parent = nullptr);

    int FidCompany = 0;
    int Tag = 0; // 1: edit the row FidCompany
    qv::company::CompanyRow FRow;

    // Services of other modules: the catalogue manager and the cloud's branch-key check.

    // Reads FidCompany into FRow; false (with a message) when it cannot be read.
    bool loadRow();
    // Writes FRow to the main database: only the counters changed since loadRow,
    // and none when a till advanced one meanwhile (Moved, after a message).
    qv::company::SaveOutcome saveRow();
    // The key password may be shown to the logged user.
    bool keyVisible() const { return m_keyVisible; }
    QImage logo() const { return m_logo; }
    void setLogo(const QImage &image);

    void cmdAceptarClick();
    void cmdProbarClaveClick();
    void cmdCargarImagenClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    static bool keyAllowed();
    void fillControls();
    void takeControls();
    void reloadStates();
    void reloadCities();
    void reloadRegimes();
    // Cuts a memo to the characters its column holds.
    static void limitText(QPlainTextEdit *box, int characters);
    QWidget *fieldOf(const QString &column) const;
    static void fillLookup(QComboBox *box, const QString &sql, const QVariantList &values, int current);

    QTabWidget *m_pages = nullptr;
    QLineEdit *m_nombre = nullptr, *m_rfc = nullptr, *m_telefono = nullptr, *m_colonia = nullptr, *m_cp = nullptr;
    QPlainTextEdit *m_direccion = nullptr;
    QSpinBox *m_noExt = nullptr, *m_noInt = nullptr;
    QComboBox *m_pais = nullptr, *m_estado = nullptr, *m_ciudad = nullptr, *m_regimen = nullptr;
    QCheckBox *m_principal = nullptr;
    QLabel *m_image = nullptr;
    QLineEdit *m_alias = nullptr;
    std::vector<QSpinBox *> m_counters;
    QWidget *m_billingPage = nullptr;
    QLineEdit *m_clave = nullptr, *m_serie = nullptr, *m_uuid = nullptr;
    QLabel *m_claveNote = nullptr;
    QRadioButton *m_fisica = nullptr, *m_moral = nullptr;
    QCheckBox *m_predial = nullptr, *m_facturacion = nullptr;
    QLineEdit *m_sucursal = nullptr;
    QSpinBox *m_minutos = nullptr;
    QCheckBox *m_ingresos = nullptr, *m_egresos = nullptr, *m_entradas = nullptr, *m_salidas = nullptr,
              *m_runtime = nullptr;
    QImage m_logo;
    qv::company::CompanyRow m_loaded; // FRow as loadRow read it
    bool m_keyVisible = false;
    bool m_filling = false;
};
