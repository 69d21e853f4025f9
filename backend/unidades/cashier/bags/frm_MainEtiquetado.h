#pragma once
// TfrmMainEtiquetado, "Módulo de etiquetado": the unlabelled lines of order
// FID ticked into the next bag ("Etiquetar"), the bags as cards with their
// lines, a bag removed, its label printed with the chosen template, and the
// bag-label templates edited ("Formato"). Rules: cashier/bags/Bags.h.

#include "cashier/bags/Bags.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListView;
class QPushButton;
class QStringListModel;
class QTableView;

class TfrmMainEtiquetado : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMainEtiquetado(QWidget *parent = nullptr);

    enum class Column { Seleccionar, Cantidad, Descripcion, Count };
    using Model = qv::ui::RowTableModel<qv::bags::BagLine, Column>;

    int FID = 0;
    Model *memNotEtiquetado = nullptr;
    Model *qryProductos = nullptr;
    QTableView *tvNotEtiquetado = nullptr, *tvProductos = nullptr;
    QStringListModel *qryEtiquetas = nullptr;
    QListView *cvEtiquetas = nullptr;
    QCheckBox *chSelect = nullptr;
    QComboBox *lucbReport = nullptr;
    QPushButton *cmdEtiquetar = nullptr, *cmdEliminar = nullptr, *cmdImprimir = nullptr, *cmdFormato = nullptr,
                *cmdCerrar = nullptr;

    void reloadUnlabelled();
    void reloadBags();
    void reloadTemplates();
    void cmdEtiquetarClick();
    void cmdEliminarClick();
    void cmdImprimirClick();
    void cmdFormatoClick();
    // The focused bag's number, 0 when there is none.
    int focusedBag() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showBag(int bag);
    std::vector<int> m_bags;
};
