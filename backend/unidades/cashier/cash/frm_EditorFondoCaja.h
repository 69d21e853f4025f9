#pragma once
// TfrmEditorFondoCaja, "Operaciones de caja": records cash put into or taken
// out of any employee's till, and lists, filters and (administrators) deletes
// the movements. The caller creates it, shows it modally and frees it.
// Rules: cashier/cash/CashMoves.h.

#include "cashier/cash/CashMoves.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class TfrmEditorFondoCaja : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditorFondoCaja(QWidget *parent = nullptr);

    enum class Column { Usuario, Fecha, Hora, Monto, Capturo, Tipo, Operacion, Comentario, Count };
    using Model = qv::ui::RowTableModel<qv::cash::ListRow, Column>;

    QComboBox *lucbEmps = nullptr;
    QComboBox *cbTipo = nullptr;
    QLineEdit *edMonto = nullptr;
    QPlainTextEdit *memComentario = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QDateEdit *dtIni = nullptr;
    QDateEdit *dtFin = nullptr;
    QPushButton *cmdFilter = nullptr;
    QPushButton *cmdDelete = nullptr;
    QTableView *tvcajaCH = nullptr;
    Model *sqlListaCaja = nullptr;

    void cmdOkClick();
    void cmdCancelClick();
    void cmdFilterClick();
    void cmdDeleteClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openList(int idUser, const QDate &from, const QDate &to);
    int m_listUser = 0;
    QDate m_from, m_to;
};
