#pragma once
// TfrmeditorEntrega, "Formulario de entrega": what a layaway still owes, the
// portion handed over now (the working copy) and the note it becomes. The
// caller sets FID and FCID, runs it and on Accepted reopens its list. Rules:
// Deliveries.h.

#include "accounts/editing/ui/WorkLineGrid.h"
#include "accounts/layaway/Deliveries.h"
#include "sales/checkout/Finish.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace qv::acct::layaway::ui {
class NotePanel;
}

class TfrmeditorEntrega : public QDialog {
    Q_OBJECT
public:
    explicit TfrmeditorEntrega(QWidget *parent = nullptr);
    ~TfrmeditorEntrega() override;

    int FID = 0;
    int FCID = 0;
    qv::Currency FTSub, FTTax, FTTotal, Frecibido, Fcambio;
    int FIDNote = 0, FIDExit = 0; // written by the last finish

    // Windows this one opens; tests replace them. The delivery quantity dialog
    // (in: the line, whether its price may change; out: quantity and unit price
    // with tax); the line editor; the seller (false when cancelled); the charge
    // screen; the print of the exit.
    std::function<bool(const qv::acct::layaway::LayawayLine &, bool priceList, double &qty, qv::Currency &price)>
        askDelivery;
    std::function<bool(QString &desc, qv::Currency &price, bool &taxIncluded, QString &obs)> editLine;
    std::function<bool(int &seller, qv::Currency &percent)> pickSeller;
    std::function<bool(const qv::checkout::ChargeRequest &, qv::checkout::ChargeResult &)> charge;
    std::function<void(int doc, int report)> print;

    enum class Column { Codigo, Cantidad, Pendiente, Descripcion, CodigoBarras, CodigoProv, Precio, Iva, Total, Count };
    using LayawayModel = qv::ui::RowTableModel<qv::acct::layaway::LayawayLine, Column>;

    QLabel *lbFolio, *lbCliente, *lbFecha, *lbHora, *lbDocumento, *lbFooter;
    QTableView *tvApartados, *tvParts;
    QPushButton *cmdEntregar, *cmdFullentrega, *cmdEdit, *cmdNoentregar, *cmdCatalogos, *cmdOk, *cmdCancel;
    qv::acct::layaway::ui::NotePanel *pnNota;
    QGroupBox *gbAdicional;
    QCheckBox *chVehiculo, *chMecanico;
    QComboBox *cbVehiculo, *cbMecanico;
    LayawayModel *layawayModel() const { return m_layaway; }
    qv::acct::editing::ui::WorkLineModel *partsModel() const { return m_parts; }

    void load_apartado(int id);
    void cmdEntregarClick();
    void cmdFullentregaClick();
    void cmdEditClick();
    void cmdNoentregarClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reload();
    void loadMechanics();

    LayawayModel *m_layaway;
    qv::acct::editing::ui::WorkLineModel *m_parts;
    std::vector<qv::acct::layaway::LayawayLine> m_lines;
    bool m_shown = false;
};
