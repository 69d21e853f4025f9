#pragma once
// TfrmdevEnvase, "Devolución de envase": a note found by its folio and its
// pending container deposits paid back as one cash-out; TfrmlistaEnvases,
// "Lista de envase": container lines by state, overdue ones marked replaced.
// Rules: cashier/containers/Containers.h.

#include "cashier/containers/Containers.h"
#include "core/money/Currency.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ContainerLinesModel;

class TfrmdevEnvase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmdevEnvase(QWidget *parent = nullptr);

    QLineEdit *edFolio = nullptr;
    QTableView *grid = nullptr;
    QPushButton *cmdOk = nullptr, *cmdHistorial = nullptr, *cmdCancel = nullptr;

    int documentId() const { return m_idDoc; }
    qv::Currency amount() const { return m_amount; }
    const std::vector<qv::cashier::ContainerLine> &lines() const;

    void findFolio();
    void cmdOkClick();

private:
    ContainerLinesModel *m_model = nullptr;
    int m_idDoc = 0;
    qv::Currency m_amount;
};

class TfrmlistaEnvases : public QDialog {
    Q_OBJECT
public:
    explicit TfrmlistaEnvases(QWidget *parent = nullptr);

    QComboBox *cmTipo = nullptr;
    QTableView *grid = nullptr;
    QPushButton *cmdFiltrar = nullptr, *cmdRepuesto = nullptr;
    QLabel *lbCantidad = nullptr, *lbTotal = nullptr;

    const std::vector<qv::cashier::ContainerLine> &lines() const;

    void filtrar();
    void cmdRepuestoClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ContainerLinesModel *m_model = nullptr;
};
