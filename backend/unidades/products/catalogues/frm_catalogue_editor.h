#pragma once
// The catalogue editors: one window over an EditorDef (CatalogueEditors.h),
// named after the editor it shows (TfrmEditorloc, TfrmTaxEditor, ...).
//
// The caller sets Tag (0 new, 1 edit) and, for an edit, FID, and shows it
// modally. OK validates and writes the row; a refusal or a database error keeps
// the window open with its message. Accepted means the row was written.

#include "products/catalogues/CatalogueEditors.h"

#include <QDialog>
#include <vector>

class QWidget;

class TfrmCatalogueEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCatalogueEditor(qv::products::EditorKind kind, QWidget *parent = nullptr);

    int Tag = 0;
    int FID = 0;

    const qv::products::EditorDef &def() const { return m_spec; }
    // The control of field `index`.
    QWidget *control(int index) const { return m_controls.at(std::size_t(index)); }
    std::vector<QVariant> values() const;
    void setValues(const std::vector<QVariant> &values);
    void setValue(int index, const QVariant &value);

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;
    // After a write, for the editors that hand values back.
    virtual void afterSave(const std::vector<QVariant> &values) {}

private:
    QVariant value(int index) const;
    void reloadLookup(int index);
    void updateEnabled();

    const qv::products::EditorDef &m_spec;
    qv::products::EditorContext m_context;
    qv::ReadCheck::Columns m_loaded; // what a save writes, as the row stood when loaded
    std::vector<QWidget *> m_controls;
    bool m_shown = false;
};

// The editors with values of their own for the caller.
class TfrmEditorCategoria : public TfrmCatalogueEditor {
    Q_OBJECT
public:
    explicit TfrmEditorCategoria(QWidget *parent = nullptr);
    int FBPrint = 0;
    int FIDPrintArea = 0;
    int FBShow = 0;
    int FBNoventa = 0;
    int FBtablet = 0;

protected:
    void afterSave(const std::vector<QVariant> &values) override;
};

class TfrmUnitEditor : public TfrmCatalogueEditor {
    Q_OBJECT
public:
    explicit TfrmUnitEditor(QWidget *parent = nullptr);
    QString FUnitName;
    double FFactor = 0;

protected:
    void afterSave(const std::vector<QVariant> &values) override;
};

// The window of any editor kind, as the catalogue manager opens it.
TfrmCatalogueEditor *createCatalogueEditor(qv::products::EditorKind kind, QWidget *parent);
