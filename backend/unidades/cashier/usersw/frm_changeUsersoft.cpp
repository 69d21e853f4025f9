/*
 * Runs two modal dialogs: one changes the logged user, the other checks the number of bags handed
 * over. The user switch copies the session while it is built, fills its cards when shown, keeps
 * the touched card as an index into employees, and passes that employee's username with the typed
 * password to logIn. Closing without a login goes through reject, which writes the copied session
 * back into dmData. The bag dialog compares the typed count with FNumero, which the caller sets
 * between construction and exec.
 */
#include "cashier/usersw/frm_changeUsersoft.h"

#include "cashier/floor/ui/CardGrid.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace us = qv::usersw;
using qv::ui::button;

TfrmChangeUsersoft::TfrmChangeUsersoft(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeUsersoft"));
    setWindowTitle(QStringLiteral("Cambio de usuario"));
    resize(900, 620);
    auto *top = new QHBoxLayout(this);
    cards = new qv::plan::ui::CardGrid(this, 3);
    cards->setObjectName(QStringLiteral("gridUsers"));
    top->addWidget(cards, 2);
    auto *side = new QVBoxLayout;
    imgUsuario = qv::ui::named(new QLabel, "imgUsuario");
    imgUsuario->setFixedSize(180, 180);
    imgUsuario->setAlignment(Qt::AlignCenter);
    lbUser = qv::ui::named(new QLabel, "lbUser");
    QFont f = lbUser->font();
    f.setPointSize(13);
    f.setBold(true);
    lbUser->setFont(f);
    edPwd = qv::ui::named(new QLineEdit, "edPwd");
    edPwd->setEchoMode(QLineEdit::Password);
    cmdOk = button("cmdOk", QStringLiteral("&Ingresar"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    spnKey = button("spnKey", QStringLiteral("Teclado"));
    side->addWidget(imgUsuario);
    side->addWidget(lbUser);
    side->addWidget(new QLabel(QStringLiteral("Contraseña")));
    side->addWidget(edPwd);
    side->addWidget(cmdOk);
    side->addWidget(cmdCancel);
    side->addWidget(spnKey);
    side->addStretch();
    top->addLayout(side, 1);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmChangeUsersoft::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmChangeUsersoft::reject);
    connect(spnKey, &QPushButton::clicked, this, [] { dmDatalocal->OpenKeyVirtual(); });
    // Taken here, before cmdOkClick can run, because a failed login clears the fields that reject
    // later restores.
    m_before = us::currentSession(*dmData);
}

// The session is restored before the base call, which ends exec, so the caller already finds the
// earlier user in dmData.
void TfrmChangeUsersoft::reject()
{
    us::restoreSession(*dmData, m_before);
    QDialog::reject();
}

// The old cards go first because their click handlers hold positions in employees, which is about
// to be replaced. After a DbError the list is empty, and logIn then answers with SinUsuarios.
void TfrmChangeUsersoft::openCards()
{
    cards->clear();
    try {
        employees = us::switchEmployees(dmData->dbQXV2());
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        employees.clear();
    }
    for (size_t i = 0; i < employees.size(); ++i) {
        // The position is captured by value, so each card keeps its own i after the loop ends. It
        // stays valid as long as employees and the cards are rebuilt together.
        QPushButton *b = cards->add(employees[i].id, employees[i].name, [this, i] { cardClick(int(i)); });
        QImage photo;
        TdmData::LoadBitmapFromBlob(photo, employees[i].photo);
        if (!photo.isNull()) {
            // The aspect ratio is kept inside the 64 by 64 box: a photo of 640 by 480 becomes 64
            // by 48.
            b->setIcon(QPixmap::fromImage(photo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            b->setIconSize(QSize(64, 64));
        }
    }
}

void TfrmChangeUsersoft::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    openCards();
    // The first employee by id is chosen from the start, so typing a password without touching a
    // card tries that one. With no employees, focused is -1 and front() is not called.
    focused = employees.empty() ? -1 : 0;
    lbUser->setText(employees.empty() ? QString() : employees.front().name);
    // A failed query leaves this false, which hides the keyboard button and lets the window open
    // as usual.
    bool keyboard = false;
    try {
        keyboard = dmData->virtual_key_active();
    } catch (const qv::DbError &) {
    }
    spnKey->setVisible(keyboard);
    edPwd->setFocus();
}

void TfrmChangeUsersoft::cardClick(int index)
{
    // Name and photo are emptied before the range check, so an employee without a usable photo
    // does not keep the picture of the one touched before.
    lbUser->clear();
    imgUsuario->clear();
    if (index < 0 || size_t(index) >= employees.size())
        return;
    focused = index;
    lbUser->setText(employees[size_t(index)].name);
    QImage photo;
    TdmData::LoadBitmapFromBlob(photo, employees[size_t(index)].photo);
    if (!photo.isNull())
        imgUsuario->setPixmap(
            QPixmap::fromImage(photo.scaled(imgUsuario->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Touching a card moves the focus to the button, so it is given back for the password to be
    // typed at once.
    edPwd->setFocus();
}

void TfrmChangeUsersoft::cmdOkClick()
{
    // The username is empty when no card is chosen. With an empty list logIn refuses before it
    // looks at the username.
    const QString username = focused >= 0 && size_t(focused) < employees.size() ? employees[size_t(focused)].username
                                                                                 : QString();
    const QString refusal = us::logIn(*dmData, !employees.empty(), username, edPwd->text());
    if (!refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtInformation, mbOK);
        // The dialog stays open after a refusal, so another card or password can be tried. The
        // earlier user is put back on reject, not here.
        return;
    }
    accept();
}

void TfrmChangeUsersoft::keyPressEvent(QKeyEvent *event)
{
    // An Enter key that the focused widget lets through logs in here, in place of QDialog's own
    // handling, which would click the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOkClick();
        return;
    }
    // Goes through reject so that the session is restored. Esc gets there too, through the base
    // handler below.
    if (event->key() == Qt::Key_F4 && event->modifiers().testFlag(Qt::AltModifier)) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- TfrmconfirmacionBolsas ---------------------------------------------------------------------

TfrmconfirmacionBolsas::TfrmconfirmacionBolsas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconfirmacionBolsas"));
    setWindowTitle(QStringLiteral("Confirmar número de bolsas a entregar"));
    auto *l = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Bolsas a entregar")));
    spnqty = qv::ui::named(new QSpinBox, "spnqty");
    // Zero can be entered, but cmdOkClick refuses it whenever FNumero is 1 or more.
    spnqty->setRange(0, 9999);
    row->addWidget(spnqty);
    row->addWidget(new QLabel(QStringLiteral("De")));
    lbBolsas = qv::ui::named(new QLabel, "lbBolsas");
    row->addWidget(lbBolsas);
    l->addLayout(row);
    auto *buttons = new QHBoxLayout;
    cmdOk = button("cmdOk", QStringLiteral("Aceptar"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancelar"));
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    l->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmconfirmacionBolsas::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sees the keys of the spin box before the box itself does, which eventFilter needs
    // to catch Enter.
    spnqty->installEventFilter(this);
}

void TfrmconfirmacionBolsas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FNumero is read at show time because confirmBags sets it after the constructor has run.
    lbBolsas->setText(QString::number(FNumero));
    spnqty->setValue(1);
    spnqty->setFocus();
}

bool TfrmconfirmacionBolsas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == spnqty && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOkClick();
            // Returning true ends the event here, so Enter does not travel on to the dialog and
            // press a button as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepts a count equal to or above FNumero: with 5 bags, 4 is refused while 5 and 6 go on to the
// question. Answering no leaves the dialog open with the count as typed.
void TfrmconfirmacionBolsas::cmdOkClick()
{
    if (spnqty->value() < FNumero) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha capturado la totalidad de las bolsas."), mtInformation,
                                   mbOK);
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Desea finalizar la entrega?"), mtConfirmation, mbYes | mbNo)
        == mrYes)
        accept();
}

bool us::confirmBags(QWidget *parent, int bags)
{
    TfrmconfirmacionBolsas w(parent);
    w.FNumero = bags;
    return w.exec() == QDialog::Accepted;
}
