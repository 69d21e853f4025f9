#pragma once
// TfrmEditorspeedproduct, "Editor de productos rápidos" (SpeedProduct.h), and
// TfrmMonedas, "Editor de cambio para dolares".

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TfrmEditorspeedproduct : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorspeedproduct(QWidget *parent = nullptr);

    QLineEdit *edShortDesc = nullptr, *edClaveProdSAT = nullptr;
    QDoubleSpinBox *spnQty = nullptr, *cedCost = nullptr, *edcVenta = nullptr;
    QDoubleSpinBox *spnUtilidad = nullptr;
    QCheckBox *chIva = nullptr;
    QComboBox *lucbTax = nullptr, *lucbUnit = nullptr, *lucbMoneda = nullptr;
    QLabel *lbClaveSAT = nullptr;

    QString FclvUnidad, FclvTax, FstrTasa, FstrFactor;
    double FPerc = 0;
    double FCambio = 1;

    // "Clave de producto": the SAT key picker; true with key and description. Tests replace it.
    std::function<bool(QString &key, QString &desc)> pickSatKey;

    void cmdSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void costOrPercentChanged();
    void priceChanged();
    bool m_syncing = false;
};

class TfrmMonedas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMonedas(QWidget *parent = nullptr);
    QDoubleSpinBox *edCambio = nullptr;
};
