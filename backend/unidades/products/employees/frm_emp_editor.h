#pragma once
// TfrmEmpEditor, "Captura de Empleados": one user with his rights, switches and
// photo (EmployeeEditor.h). The caller sets Tag (0 new, 1 edit) and FID and
// shows it modally; "&Guardar" writes the row with its audit row and closes
// with Accepted, a refusal keeps it open with its message. When the logged
// user edits himself, his new rights count at once.

#include "products/employees/EmployeeEditor.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;

class TfrmEmpEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEmpEditor(QWidget *parent = nullptr);

    int Tag = 0;
    int FID = 0;

    void cmdOkClick();
    void spnLoadimgClick();
    // Loads a picture file into the photo box; false after the reader's message.
    bool loadPhoto(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void EnablePrivileges(bool value);
    void dbPtvPropertiesEditValueChanged(bool checked);
    void showPhoto();

    qv::products::RightsContext m_rights;
    bool m_nube = false;
    bool m_mesas = false;
    bool bBoll = false;
    bool m_shown = false;
    qv::products::EmployeeRow m_row;
    int m_originalRights = 0;
    qv::ReadCheck m_loaded; // the row as read, checked again by the save

    QLineEdit *m_name = nullptr, *m_address = nullptr, *m_phone = nullptr, *m_cell = nullptr, *m_email = nullptr;
    QLineEdit *m_user = nullptr, *m_password = nullptr;
    QListWidget *m_privs = nullptr;
    std::vector<QCheckBox *> m_switches;
    QCheckBox *m_ptv = nullptr;
    QCheckBox *m_branchSale = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_waiterTab = nullptr;
    QLabel *m_photo = nullptr;
};
