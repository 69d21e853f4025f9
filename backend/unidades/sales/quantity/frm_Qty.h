#pragma once
// TfrmQty, "Editor de cantidad": a quantity with optional line notes, an optional
// button that reads the scale and an on-screen number pad. Rules in QuantityRules.h.

#include "core/ui/NumberBoxes.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TouchKeyboard;

class TfrmQty : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQty(QWidget *parent = nullptr);

    bool FBBalanza = false;  // show "Balanza F5 "
    bool FBEdit = false;     // set by callers that edit a line; no effect here
    QString FstrNotasEdit;   // notes shown in the notes box
    int Tag = 0;             // QuantityRules.h QtyTag

    qv::ui::NumberSpinBox *spnQty;
    QCheckBox *chDescuento; // "   % Global ": the value is a percentage, 0 is no discount
    QLineEdit *edNotas;

    // "Guardar" and Enter: the quantity must be accepted (QuantityRules.h).
    void cmdOkClick();
    void cmdBalanzaClick();
    // Whether the notes panel was shown (its text is then the line's notes).
    bool notesShown() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleKeyboard();
    QWidget *pncomentario;
    QPushButton *cmdBalanza, *spnKey;
    TouchKeyboard *keyT;
    bool m_shownOnce = false;
};
