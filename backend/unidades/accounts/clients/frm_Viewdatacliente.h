#pragma once
// TfrmViewdatacliente, "Datos del cliente": a client's card, read-only. A user
// who may modify clients (bit 2) edits it in the client editor; a client that
// was uploaded is then deleted in the cloud and marked to go up again.

#include <QDialog>
#include <QHash>
#include <functional>

class QLineEdit;
class QPushButton;

class TfrmViewdatacliente : public QDialog {
    Q_OBJECT
public:
    explicit TfrmViewdatacliente(QWidget *parent = nullptr);

    int FID = 0;

    // The cloud deletion of the client's published record (kind 2); true when
    // the service acknowledged. Starts as delete_registro_online.
    std::function<bool(int id)> deleteOnline;
    // The client editor in edit mode (Tag 1); true on OK. Starts as that window.
    std::function<bool(int id)> editClient;

    QPushButton *cmdEdit, *cmdClose;
    // The card's boxes by the column they show.
    QLineEdit *field(const QString &column) const { return m_fields.value(column); }

    void cmdEditClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QHash<QString, QLineEdit *> m_fields;
};
