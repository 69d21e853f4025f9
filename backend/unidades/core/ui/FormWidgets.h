#pragma once
// Small builders and checks the core windows share for their widgets. Object
// names are the ones the windows have always had: tests and the stored form
// state find controls by them.

#include "core/seams/SpanishMessageDialog.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLatin1String>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace qv::ui {

// How the grids show amounts and counts.
constexpr Qt::Alignment RightAligned = Qt::AlignRight | Qt::AlignVCenter;

// Selects a box's whole text whenever it takes the focus, so what the user types
// replaces what it showed; after a click only once the button is up, since the
// press places the cursor. Owned by the box.
class SelectOnFocus : public QObject {
public:
    explicit SelectOnFocus(QLineEdit *box) : QObject(box), m_box(box) { box->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::FocusIn) {
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                m_afterClick = true;
            else
                m_box->selectAll();
        } else if (event->type() == QEvent::MouseButtonRelease && m_afterClick) {
            m_afterClick = false;
            m_box->selectAll();
        }
        return false;
    }

private:
    QLineEdit *m_box;
    bool m_afterClick = false;
};

template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A button that Enter does not press: forms with editors keep Enter for them.
inline QPushButton *button(const char *name, const QString &caption)
{
    auto *b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    return b;
}

// A right-aligned row of cmdOk and cmdCancel below layout; Cancel rejects the
// dialog, Ok is left to the caller.
inline QPushButton *okCancelRow(QDialog *dlg, QBoxLayout *layout, const QString &ok = QStringLiteral("&Ok"),
                                const QString &cancel = QStringLiteral("&Cancelar"))
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *bOk = button("cmdOk", ok);
    auto *bCancel = button("cmdCancel", cancel);
    QObject::connect(bCancel, &QPushButton::clicked, dlg, &QDialog::reject);
    row->addWidget(bOk);
    row->addWidget(bCancel);
    layout->addLayout(row);
    return bOk;
}

struct OkCancel {
    QPushButton *ok;
    QPushButton *cancel;
};

// "&Ok" as the dialog's default button, so Enter anywhere confirms, and
// "&Cancelar" beside it, appended to row.
inline OkCancel addDefaultOkCancel(QBoxLayout *row)
{
    auto *ok = named(new QPushButton(QStringLiteral("&Ok")), "cmdOk");
    ok->setDefault(true);
    auto *cancel = named(new QPushButton(QStringLiteral("&Cancelar")), "cmdCancel");
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    return {ok, cancel};
}

// The page of a user name (eduser) and a hidden password (edPwd).
inline QWidget *credentialsPage(QLineEdit *&user, QLineEdit *&password)
{
    auto *page = new QWidget;
    auto *f = new QFormLayout(page);
    user = named(new QLineEdit, "eduser");
    password = named(new QLineEdit, "edPwd");
    password->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Usuario"), user);
    f->addRow(QStringLiteral("Contraseña"), password);
    return page;
}

// True when both are filled in (blanks do not count); otherwise tells the user
// which one is missing.
inline bool credentialsEntered(const QLineEdit *user, const QLineEdit *password)
{
    if (user->text().trimmed().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha capturado el nombre de usuario."), mtInformation, mbOK);
        return false;
    }
    if (password->text().trimmed().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha capturado la clave de acceso."), mtInformation, mbOK);
        return false;
    }
    return true;
}

} // namespace qv::ui
