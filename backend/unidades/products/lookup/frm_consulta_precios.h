#pragma once
// TfrmConsultaPrecios, "Consulta de precios y existencias", and its quick
// editor Tfrmeditorprecios ("Editor de precios"), over PriceLookup.h.

#include <QDialog>

class QLabel;
class QLineEdit;
class QDoubleSpinBox;
class QStandardItemModel;
class QTableView;

class Tfrmeditorprecios : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmeditorprecios(QWidget *parent = nullptr);
    int FID = 0;
    int FServicio = 0;
    int FKit = 0;
    QLabel *lbProducto = nullptr;
    QDoubleSpinBox *edExistencia = nullptr, *edCosto = nullptr;
    QStandardItemModel *prices = nullptr;
    QTableView *tvPrecios = nullptr;
    void cmdAceptarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    double m_stockRead = 0;
};

class TfrmConsultaPrecios : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConsultaPrecios(QWidget *parent = nullptr);
    QLineEdit *edBuscar = nullptr;
    QTableView *tvProducts = nullptr, *tvPrecios = nullptr;
    QLabel *lbExistencia = nullptr, *lbCosto = nullptr;
    void search(const QString &text);
    void showProduct();
    void cmdModificarClick();
    int focusedProduct() const;

protected:
    void showEvent(QShowEvent *event) override;
};
