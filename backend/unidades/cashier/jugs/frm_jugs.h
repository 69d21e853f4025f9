#pragma once
// TfrmconfigAddbotellones, "Configurar botellones": filling empty jugs on its first
// page, the products of the module on its second (Jugs.h); TfrmeditorCon,
// "Configurar": one product's jug settings.

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace qv {
class MemoryTable;
}

class TfrmeditorCon : public QDialog {
    Q_OBJECT
public:
    explicit TfrmeditorCon(QWidget *parent = nullptr);
    QDoubleSpinBox *edComision = nullptr;
    QCheckBox *cxTipoprod = nullptr;
    QRadioButton *rbVacios = nullptr, *rbLlenos = nullptr;
    QPushButton *cmdRelacionar = nullptr;
    QLabel *lbProd = nullptr;
    int FIDP = 0;
    // rgProducto: 0 empties, 1 fulls, -1 none.
    int rgProducto() const;
    void setRgProducto(int index);
    bool rgProductoEnabled() const;
    // The relation shown when the editor opens.
    void setRelation(int id, const QString &desc);
    void applyRule();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_relationDesc;
};

class TfrmconfigAddbotellones : public QDialog {
    Q_OBJECT
public:
    explicit TfrmconfigAddbotellones(QWidget *parent = nullptr);
    QComboBox *lucbVacios = nullptr;
    QDoubleSpinBox *spnQty = nullptr;
    QLabel *lbLleno = nullptr;
    QTableView *tvConfig = nullptr;
    qv::MemoryTable *sqlConfigProd = nullptr, *sqlVacios = nullptr;

    void cmdAplicarClick();
    void cmdConfigurarClick();
    // The settings editor of a product, shown modally; tests replace it.
    std::function<bool(TfrmeditorCon &editor)> runEditor;

private:
    void openLists();
};
