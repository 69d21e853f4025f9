#pragma once
// TfrmSelectTypeSend: WhatsApp or e-mail for a stamped document. The caller
// reads the result and rgType's choice (0 WhatsApp, 1 e-mail).
#include <QDialog>

class QButtonGroup;
class QPushButton;

class TfrmSelectTypeSend : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectTypeSend(QWidget *parent = nullptr);
    QButtonGroup *rgType = nullptr;
    QPushButton *cxButton1 = nullptr, *cxButton2 = nullptr;
    int itemIndex() const;
};
