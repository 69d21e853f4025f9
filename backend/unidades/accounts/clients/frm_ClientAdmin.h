#pragma once
// TfrmClientAdmin, "Administrador de clientes": the client list with search,
// add, modify, delete, the client's agreed products and balances in favour. With
// Tag 3 (double click selects) or 4 (it does not) it is the client picker: the
// caller reads FIDCliente and FstrName after Accepted. Rules: Clients.h.

#include "accounts/clients/Clients.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class TfrmClientAdmin : public QDialog {
    Q_OBJECT
public:
    enum class Column {
        Id, Nombre, Rfc, Direccion, Curp, Telefono, Correo, DireccionAdicional, Dependencia, Cargo, CargoContacto,
        Contacto, Celular, Telefono3, Default, Count
    };
    using Model = qv::ui::RowTableModel<qv::acct::ClientRow, Column>;
    static constexpr int PageSize = 200;
    static constexpr const char *LayoutKey = "tvClientsFAdm.view";

    explicit TfrmClientAdmin(QWidget *parent = nullptr);
    ~TfrmClientAdmin() override;

    int Tag = 0;
    int FIDCliente = 0;
    QString FstrName;
    // The comments panel below the list, shown when its caller sets its Tag to 100;
    // FstrComentario is its memo's text after OK.
    QWidget *pncomentarios;
    QPlainTextEdit *memComentar;
    QString FstrComentario;

    QLineEdit *edSearch;
    QPushButton *cmdBuscar, *cmdAdd, *cmdEdit, *cmdDelete, *cmdRelacionados, *cmdSaldos, *cmdSelect, *cmdCancel,
        *cmdClose;
    QTableView *tvClients;

    void cmdBuscarClick();
    void cmdSelectClick();
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdRelacionadosClick();
    void cmdSaldosClick();
    Model *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Reopens the list (search text kept in m_search) and focuses client `id`,
    // fetching pages until it is held; the first row when it is not there.
    void reopen(int focusId);
    void gridDoubleClicked();
    const qv::acct::ClientRow *current() const;

    Model *m_model;
    QString m_search;
    bool m_shown = false;
};
