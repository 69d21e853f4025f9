#pragma once
// TfrmEditorItemsBills, "Editor de conceptos": the description and the price
// with tax of one concept of a credit note. The caller sets Tag (1 when editing),
// edDesc and curCost, and after OK reads edDesc and FTotal. Rules: RelatedUuid.h.

#include "core/money/Currency.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

class TfrmEditorItemsBills : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorItemsBills(QWidget *parent = nullptr);

    int Tag = 0;
    qv::Currency FTotal;

    QLineEdit *edDesc;
    QDoubleSpinBox *curCost;
    QPushButton *cmdOk, *cmdCancel;

    void cmdOkClick();
};
