#pragma once
// The product list's small windows (rules in ListTools.h), each created by the
// main window, shown modally and freed; the caller reads the controls after OK:
// - Tfrmfilterdate, "Filtro": the date range of a manual cloud synchronisation and
//   its two resets (the caller shows chReset to administrators only);
// - TfrmFilterprod, "Filtra tipo de productos": the product list's filter;
// - TfrmEditfull, "Editor general": one set of changes for several products;
// - TfrmListnotqty, "Lista de productos sin sin existencia": out-of-stock products.

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace qv {
class MemoryTable;
}
namespace qv::products {
class CaptionedList;
}

class Tfrmfilterdate : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmfilterdate(QWidget *parent = nullptr);
    int Tag = 0;
    QDateEdit *dtStart = nullptr, *dtEnd = nullptr;
    QCheckBox *chReset = nullptr, *chProducto = nullptr;
};

class TfrmFilterprod : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilterprod(QWidget *parent = nullptr);
    // "Tipo de productos": 0 "Inactivos", 1 "Activos".
    int rgName() const;
    void setRgName(int index);
    QRadioButton *rbInactivos = nullptr, *rbActivos = nullptr;
    QCheckBox *cbxByProv = nullptr, *cbxByCat = nullptr, *chDesc = nullptr, *chNotas = nullptr, *chcode = nullptr,
              *chCodebar = nullptr;
    QComboBox *lucbProv = nullptr, *lucbCat = nullptr;
    QLineEdit *edDesc = nullptr, *edNotas = nullptr, *edCode = nullptr, *edCodebar = nullptr;
    // The chosen ids, 0 when the box is not ticked.
    int supplierId() const;
    int categoryId() const;
};

class TfrmEditfull : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditfull(QWidget *parent = nullptr);

    // One option: its check and its value box.
    struct Option {
        QCheckBox *check = nullptr;
        QComboBox *value = nullptr;
    };
    // In the table's order: Proveedor, Marca, Categoría, Grupo 1, Grupo 2, Unidad, IVA,
    // Moneda, Sincronizar, $ de venta (custom), $ de venta (fixed).
    enum OptionId { Prov, Brand, Cat, Group1, Group2, Unit, Tax, Moneda, Sincronizar, CustomPrices, FixedPrice, Count };
    Option options[Count];
    QCheckBox *chSat = nullptr, *chCapturar = nullptr;
    QLineEdit *edClaveSat = nullptr;

    // The checked option's value: the id of a list, the item index of a choice.
    int value(OptionId id) const;
    // Ticked and offered (the online option only with the cloud module).
    bool checked(OptionId id) const;
    // What OK accepted: the value of each ticked option, nothing for the rest.
    std::optional<int> chosen[Count];

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Refills the lists, keeping each choice; `all` false: only those the catalogue manager edits.
    void refreshLists(bool all);
};

class TfrmListnotqty : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListnotqty(QWidget *parent = nullptr);
    QTableView *tvNotQty = nullptr;
    qv::MemoryTable *rows = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    qv::products::CaptionedList *m_list = nullptr;
};
