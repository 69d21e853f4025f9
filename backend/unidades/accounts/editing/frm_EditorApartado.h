#pragma once
// TfrmEditorApartado, "Editor de documentos": the lines, client and comments of
// a stored sales document, changed in the working copy and written back by
// "Finalizar". The caller sets FID, FIDC and FTipoDoc, runs it and on Accepted
// reopens its list. Rules: DocumentLines.h.

#include "accounts/editing/DocumentLines.h"
#include "accounts/editing/ui/WorkLineGrid.h"

#include <QDialog>
#include <functional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// TfrmProductEditorEx asking a line's description and price: true on OK with
// both and whether the price includes tax; `obs`, when given, takes the notes.
bool editLineWindow(QWidget *parent, const QString &caption, QString &desc, qv::Currency &price, bool &taxIncluded,
                    QString *obs = nullptr);

class TfrmEditorApartado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorApartado(QWidget *parent = nullptr);
    ~TfrmEditorApartado() override;

    int FID = 0;
    int FIDC = 0;
    int FTipoDoc = 0;
    qv::Currency FTSub, FTTax, FTTotal, FDescuent, FSumSubTotalNeto;

    // Windows this one opens; tests replace them. The client picker (Tag 3) with
    // the chosen id; TfrmQty with a quantity; TfrmProductEditorEx with
    // description and price (and whether the price includes tax); the print of
    // the saved document.
    std::function<bool(int &client)> pickClient;
    std::function<bool(double &qty, bool preset)> askQuantity;
    std::function<bool(QString &desc, qv::Currency &price, bool &taxIncluded)> editLine;
    std::function<void(int doc, int report)> print;

    QLabel *lbFolio, *lbFecha, *lbHora, *lbTipo, *lbCliente, *lbFooter;
    QPlainTextEdit *edNotas;
    QLineEdit *edCodebar;
    QDoubleSpinBox *spnQty, *spnDesc;
    QPushButton *cmdAdd, *cmdEdit, *cmdDelete, *cxButton1, *cmdOk, *cmdCancel;
    QTableView *tvPartsApartados;
    qv::acct::editing::ui::WorkLineModel *model() const { return m_model; }

    void load_cliente(int id);
    void load_notas(int id);
    void load_partidas(int id);
    bool add_producto(const QString &key, bool byBarcode);
    void calcula_totales();
    bool save_data();

    void cmdAddClick();
    void edCodebarEnter();
    void cmdEditClick();
    void tvPartsApartadosCellDblClick();
    void cmdDeleteClick();
    void cxButton1Click();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void reload(int keepSeq = 0);
    const qv::acct::editing::WorkLine *current() const;
    void storeLayout();

    qv::acct::editing::ui::WorkLineModel *m_model;
    qv::acct::editing::Ledger m_ledger;
    bool m_shown = false;
};
