#pragma once
// Tfrmcobrar, "Módulo de cobros": an open account in the terminal's working
// copy, held under the account's edit lock from the moment it opens until it
// closes. Its lines can be removed or repriced, written back ("Guardar los
// cambios") or charged as a note ("Cobrar"). Tag says who opened it (see
// qv::accounts::ChargeMode). OK after a charge or a write-back, Cancel
// otherwise; a refused opening closes at once with Cancel.
// Rules: cashier/accounts/AccountCharge.h.

#include "cashier/accounts/AccountCharge.h"
#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

class Tfrmcobrar : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcobrar(QWidget *parent = nullptr);
    ~Tfrmcobrar() override;

    struct Line {
        int seq = 0;
        double qty = 0;
        QString desc, obs;
        qv::Currency precioReal, total, price, tax;
    };
    enum class Column { No, Cantidad, Descripcion, Unitario, Total, Observaciones, Precio, IVA, Count };
    using Model = qv::ui::RowTableModel<Line, Column>;

    int Tag = 0;
    int FIDEspera = 0;
    int FIDCliente = 0;
    int FIDMesa = 0;
    int FIDUserMesa = 0;
    bool FMultiImpuesto = false;
    qv::Currency FTSub, FTTax, FTTotal, FTDescuent, FSumSubTotalNeto;
    qv::Currency FSumRentencion, FSumRentencionISR, FTotalComparativo;
    QList<int> FstrRegCancelados;

    QLabel *cxImage1 = nullptr;
    QLabel *lbEmpresa = nullptr;
    QWidget *Panel3 = nullptr; // client bar
    QPushButton *cmdCliente = nullptr;
    QLabel *lbCliente = nullptr;
    QCheckBox *chPagado = nullptr; // "Crédito"
    QLabel *lbMesa = nullptr;
    QTableView *tvPartsMesa = nullptr;
    Model *sqlPartsMesa = nullptr;
    QLabel *lbFooter = nullptr;
    QCheckBox *chOrden = nullptr; // "Descontar existencias"
    QLineEdit *edTotal = nullptr;
    QWidget *Panel2 = nullptr; // button column
    QPushButton *cmdEdit2 = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdComentario = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancelar = nullptr;
    QPushButton *cmdClose = nullptr;

    // The account could be opened (its lock taken); false after a refusal.
    bool opened() const { return m_opened; }

    void selectCliente(int id);
    void UpdateAmounts();
    void editClick();
    void deleteClick();
    void saveChangesClick();
    void chargeClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openAccount();
    void refreshLines(int keepSeq = -1);
    int focusedSeq() const;

    bool m_shown = false;
    bool m_opened = false;
};

namespace qv::accounts {
// "Modificar precio/concepto" of working-copy line `seq`: the line editor
// (TfrmProductEditorEx with `editorTag`) and the new price through
// applyLinePrice; with `satAndArea` the SAT key, tax object and delivery area
// are offered and read too. True when the line changed.
bool editLinePriceDialog(QWidget *parent, int seq, int editorTag, bool satAndArea, bool multiTax);
// The charge window over account `id` (named `cuenta`) opened in mode `tag`;
// true when it closed with OK.
bool openChargeWindow(QWidget *parent, int tag, int id, const QString &cuenta, int mesa, int waiter, int client = 0);
} // namespace qv::accounts
