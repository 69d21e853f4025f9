#pragma once
// TfrmEditorsaldos, "Saldos a favor": the pending balances of a client. Tag 0
// (apply): the cashier ticks balances that pay part of FTotal; on Accepted the
// caller reads FTotalN, FTotalE, FBTimbrado and the ticked rows of tmpSaldos.
// Tag 1 (browse): balances are captured and cancelled. Each shortcut acts only
// through a button shown in the current mode. Rules: sales/balances/Balances.h.

#include "core/money/Currency.h"
#include "sales/balances/Balances.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class SaldosModel;

class TfrmEditorsaldos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorsaldos(QWidget *parent = nullptr);

    int Tag = 0;   // 0 apply, 1 browse
    int FIDCliente = 0;
    qv::Currency FTotal;
    qv::Currency FTotalN;
    qv::Currency FTotalE;
    bool FBTimbrado = false;
    bool FUserbTimbrar = false;
    QString FstrCliente;
    int FBDefault = 0;

    // The list as the cashier left it (select_ 1 for the ticked balances).
    const std::vector<qv::sales::SaldoRow> &tmpSaldos() const;

    void LoadSaldos();
    void cmdOkClick();
    void cmdDivideClick();
    void cmdNewClick();
    void cmdCancelarSClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool applyMode() const { return Tag == 0; }
    int focusedRow() const;
    void focusChanged();
    // The amount typed in TfrmnewSaldos (pre-set to FTotal); false when cancelled.
    bool askAmount(qv::Currency &amount);
    void sayWhenChanged(const qv::CheckedSave &saved);

    SaldosModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_pnPrecio = nullptr, *m_sum = nullptr;
    QWidget *m_pnOptions = nullptr, *m_pnSave = nullptr;
    QPushButton *m_cmdDivide = nullptr;
};
