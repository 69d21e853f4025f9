#pragma once
// The terminal's choice of ticket format and three small settings dialogs of the
// main window: TfrmEditorReports (which copy of a template this terminal prints
// with, and the designer on the terminal's copy), Tfrmconfigformatocortecaja
// (the cash-cut report grouping), TfrmEditorcaja (the opening cash fund) and
// TfrmEditorRespaldo (where a backup goes).

#include "core/money/Currency.h"
#include "core/settings/CashCutGrouping.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class TfrmEditorReports : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorReports(QWidget *parent = nullptr);
    int FIDInternal = 0;

    void cmdOkClick();
    void cmdEditReportClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateEnabled();
    QComboBox *m_kind = nullptr;
    QPushButton *m_edit = nullptr;
    QPlainTextEdit *m_head = nullptr, *m_foot = nullptr;
};

class Tfrmconfigformatocortecaja : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmconfigformatocortecaja(QWidget *parent = nullptr);

    enum class Column { Orden, Nombre, Activo, Count };
    using Model = qv::ui::RowTableModel<qv::config::CutGroupingRow, Column>;
    Model *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    // Stores the held changes; false (said to the user) when the database refused them.
    bool save();
    Model *m_model = nullptr;
    QTableView *m_view = nullptr;
    std::vector<QVariant> m_removed; // IDs of stored rows deleted in the grid
};

class TfrmEditorcaja : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorcaja(QWidget *parent = nullptr);
    qv::Currency monto() const;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDoubleSpinBox *m_monto = nullptr;
};

class TfrmEditorRespaldo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorRespaldo(QWidget *parent = nullptr);
    // 0 local backup, 1 online backup.
    int respaldo() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *m_kind = nullptr;
};
