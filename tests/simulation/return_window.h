// The return as the shop makes it: "Lista de documentos", the note's row and
// "Devolución"; in the return editor the line's row, "▼" and its units typed
// in the quantity window, the note typed, and "&Ok" once another till had its
// turn. A save refused says so, writes nothing, and stays refused on a second
// press; the cashier then closes the window with "&Cancelar".
#pragma once

#include "window_commands.h"
#include "accounts/documents/frm_ListDocs.h"
#include "accounts/returns/ReturnSave.h"
#include "accounts/returns/frm_EditorReturn.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <exception>

namespace qvsim {

inline void clickRow(QTableView *view, int row)
{
    int column = 0;
    while (column < view->model()->columnCount() && view->isColumnHidden(column))
        ++column;
    const QModelIndex cell = view->model()->index(row, column);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

// A check box takes a click only on its box and caption, not across the width a layout gives it.
inline void clickBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    QTest::mouseClick(box, Qt::LeftButton, {},
                      box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
}

struct ReturnWindowStep {
    int note = 0;          // DOCUMENTS.id of the sale
    int seq = 0;           // the line's seq
    int units = 1;
    bool favour = false;   // "Saldo a favor" asked for when money goes back, else cash
    bool saved = true;     // what the save must do
    std::function<void()> meanwhile; // the other till's turn, the editor open
};

// The till's cashier, who sees every document and captures entries by hand,
// logged for one window step.
class CashierLogged {
public:
    CashierLogged() : CashierLogged(windowCashier(), 1) {}
    // Another user with these rights, for a step whose window asks for them.
    CashierLogged(int user, int rights)
        : m_user(dmData->GetLoggedUser()), m_rights(dmData->GetCurrentPrivileges()), m_id(dmData->FIdUser)
    {
        dmData->SetLoginData(user, rights);
    }
    ~CashierLogged()
    {
        dmData->SetLoginData(m_user, m_rights);
        dmData->FIdUser = m_id;
    }
    CashierLogged(const CashierLogged &) = delete;
    CashierLogged &operator=(const CashierLogged &) = delete;

private:
    static int windowCashier()
    {
        int cashier = value("select id from cat_employees where username = 'cajaventanas'").toInt();
        if (cashier == 0)
            cashier = qvtest::addEmployee(QStringLiteral("cajaventanas"), QStringLiteral("clave"), 1);
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_employees set b_manual_in = 1 where id = ?"), {cashier});
        return cashier;
    }
    int m_user, m_rights, m_id;
};

// The return document the window saved, 0 when refused as it had to be; any
// other outcome fails the step with what the windows showed.
inline int returnInWindow(const ReturnWindowStep &step)
{
    CashierLogged cashier;
    std::string failure;
    int saved = 0;
    {
        ProgramWindows program;
        TfrmListDocs list;
        list.Tag = 9; // every class
        qvtest::showActive(&list);
        int row = -1;
        for (int r = 0; r < list.docs()->rowCount(); ++r)
            if (list.docs()->value(r, QStringLiteral("ID")).toInt() == step.note)
                row = r;
        if (row < 0)
            RC_FAIL("the document list does not list note " + std::to_string(step.note));
        clickRow(list.tvDocsConvert, row);
        std::exception_ptr thrown;
        WindowAnswer editing("frmEditorReturn", [&step, &program, &failure, &saved, &thrown](QWidget *w) {
            auto *editor = static_cast<TfrmEditorReturn *>(w);
            const auto fail = [&](const std::string &why) {
                failure = why + " (\"" + program.said() + "\")";
                editor->reject();
            };
            int line = -1;
            for (int r = 0; r < editor->saleModel()->rowCount(); ++r)
                if (editor->saleModel()->row(r).seq == step.seq)
                    line = r;
            if (line < 0)
                return fail("the return editor does not show line " + std::to_string(step.seq));
            clickRow(editor->tvParts, line);
            const int units = step.units;
            WindowAnswer quantity("frmQtyreturn", [units](QWidget *d) {
                typeKeys(QString::number(units)); // the box opens focused, its value selected
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
                if (d->isVisible())
                    static_cast<QDialog *>(d)->reject();
            });
            QTest::mouseClick(editor->cmdSelect, Qt::LeftButton);
            if (!quantity.answered())
                return fail("the quantity window did not open");
            if (editor->returnModel()->rowCount() != 1 || editor->returnModel()->row(0).qty != units)
                return fail("the returned list does not hold the " + std::to_string(units) + " units typed");
            // The quantity window closed, the editor is the cashier's window again.
            QApplication::setActiveWindow(editor);
            (void)QTest::qWaitForWindowActive(editor, 1000);
            QTest::mouseClick(editor->edNotas->viewport(), Qt::LeftButton);
            if (QApplication::focusWidget() != editor->edNotas)
                return fail("a click in the note did not put the caret there");
            typeKeys(QStringLiteral("devuelto por el cliente"));
            // What the other till's turn threw is thrown again once the windows are closed.
            try {
                if (step.meanwhile)
                    step.meanwhile();
            } catch (...) {
                thrown = std::current_exception();
                return editor->reject();
            }
            const double returns = number("select count(*) from documents where id_class = 6");
            const bool favour = step.favour;
            const auto press = [&] {
                // Money due: the options window; nothing due, none opens.
                WindowAnswer options("frmdialogreturn", [favour](QWidget *d) {
                    if (favour)
                        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdSaldofavor")), Qt::LeftButton);
                    // A note still pending takes no balance: as the window says, the money goes back in cash.
                    if (d->isVisible())
                        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdEfectivo")), Qt::LeftButton);
                    if (d->isVisible())
                        static_cast<QDialog *>(d)->reject();
                });
                const int said = program.count();
                QTest::mouseClick(editor->cmdOk, Qt::LeftButton);
                return program.count() > said;
            };
            const bool spoke = press();
            if (step.saved) {
                if (editor->isVisible() || editor->result() != QDialog::Accepted || editor->FIDReturn <= 0)
                    return fail("the return editor did not save");
                saved = editor->FIDReturn;
                return;
            }
            const std::string taken = qv::acct::ReturnTaken;
            if (!editor->isVisible())
                return fail(editor->result() == QDialog::Accepted ? "the return editor closed as saved"
                                                                  : "the return editor closed");
            if (!spoke || program.said() != taken)
                return fail("the return editor did not say another till changed the sale");
            if (number("select count(*) from documents where id_class = 6") != returns)
                return fail("the refused return wrote a return document");
            // Pressed again it is refused again: nothing the window holds writes now.
            const bool spokeAgain = press();
            if (!editor->isVisible() || !spokeAgain || program.said() != taken ||
                number("select count(*) from documents where id_class = 6") != returns)
                return fail("a second \"&Ok\" on the refused return was not refused again");
            QTest::mouseClick(editor->cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(list.cmdDevolucion, Qt::LeftButton);
        windowStepEnded(thrown, editing, "the return editor did not open", program, failure);
        if (saved > 0 && program.said() != "Operación finalizada con éxito.")
            RC_FAIL("the document list did not say the return was made: \"" + program.said() + "\"");
        if (saved == 0 && program.said() != qv::acct::ReturnTaken)
            RC_FAIL("the document list said more after the refused return: \"" + program.said() + "\"");
        list.close();
    }
    // The list empties the working tables after the editor, whatever it did.
    RC_ASSERT(qv::scalar(dmData->dbLocal(), QStringLiteral("select count(*) from parts")).toInt() == 0);
    return saved;
}

} // namespace qvsim
