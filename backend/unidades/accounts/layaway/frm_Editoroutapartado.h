#pragma once
// TfrmEditoroutapartado, "Convertir salidas de apartado a nota": the layaway's
// exits still pending payment, ticked into the working copy and written as one
// sales note. The caller sets FID and FCID, runs it and on Accepted reopens its
// list on the layaway. Rules: Deliveries.h.

#include "accounts/editing/ui/WorkLineGrid.h"
#include "accounts/layaway/Deliveries.h"
#include "sales/checkout/Finish.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace qv::acct::layaway::ui {
class NotePanel;
}

class TfrmEditoroutapartado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditoroutapartado(QWidget *parent = nullptr);
    ~TfrmEditoroutapartado() override;

    int FID = 0;
    int FCID = 0;
    int FIDVendedor = 0;
    qv::Currency FTSub, FTTax, FTTotal, Frecibido, Fcambio;
    int FIDNote = 0;

    // The charge screen and the print of the note; tests replace them.
    std::function<bool(const qv::checkout::ChargeRequest &, qv::checkout::ChargeResult &)> charge;
    std::function<void(int doc, int report)> print;

    struct ExitRow {
        qv::acct::layaway::PendingExit exit;
        bool checked = false;
    };
    enum class Column { Folio, Fecha, Total, Seleccionar, Count };
    using ExitModel = qv::ui::RowTableModel<ExitRow, Column>;

    QTableView *tvSalidas, *tvParts;
    QLabel *lbFooter;
    qv::acct::layaway::ui::NotePanel *pnNota;
    QPushButton *cmdOk, *cmdCancel;
    ExitModel *exitModel() const { return m_exits; }
    qv::acct::editing::ui::WorkLineModel *partsModel() const { return m_parts; }

    // Ticks or unticks the exit of row `row` (its lines in or out of the working copy).
    void tickExit(int row, bool on);
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool ticked(ExitRow &row, bool on);
    void reloadParts();

    ExitModel *m_exits;
    qv::acct::editing::ui::WorkLineModel *m_parts;
    bool m_loading = false;
    bool m_shown = false;
};
