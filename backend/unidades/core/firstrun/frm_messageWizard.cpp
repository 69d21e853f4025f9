/*
 * Builds a frameless dialog with three ready-made panels stacked on one another: a plain
 * notification, a configuration-file error and a database error. The constructor creates all of
 * them once, and which one appears is decided only when the dialog is shown, from Tag and FstrMSG,
 * so both must be set before that. The free function at the end does not touch the dialog class;
 * it hands its tag and text to the UI port.
 */
#include "core/firstrun/frm_messageWizard.h"

#include "core/firstrun/WizardSteps.h"
#include "core/seams/UiPort.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Enlarges the widget's own font by 4 points instead of setting a fixed size, so a 9-point default
// gives a 13-point heading.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    l->setFont(f);
    return l;
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}
} // namespace

// Without a window frame there is no title bar to close the dialog from, hence the "X" button,
// which rejects. The closing buttons inside the panels accept, so a caller can tell the two apart
// by the dialog's result. Child widgets and layouts belong to the Qt parent tree and need no
// delete.
TfrmmessageWizard::TfrmmessageWizard(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("frmmessageWizard"));
    setStyleSheet(QStringLiteral("QDialog { background: white; border: 1px solid rgb(2,166,141); }"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch();
    auto *close = new QPushButton(QStringLiteral("X"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(close);
    layout->addLayout(top);

    // The order of the addWidget calls below fixes the page indexes showEvent uses: 0
    // notification, 1 configuration error, 2 database error. A panel inserted between them would
    // shift those numbers.
    m_panels = new QStackedWidget(this);
    layout->addWidget(m_panels);
    // Shared by both error panels; the notification panel does not show it.
    const QString support = QStringLiteral("Si continua experimentado problemas, contactanos al coreo : ")
        + qv::wizard::supportEmail();

    auto *notice = new QWidget(m_panels);
    notice->setObjectName(QStringLiteral("pnNotificacion"));
    auto *nl = new QVBoxLayout(notice);
    nl->addWidget(boldLabel(QStringLiteral("NOTIFICACIÓN"), notice));
    m_text = wrapped(QString(), notice);
    m_text->setObjectName(QStringLiteral("lbMessage"));
    nl->addWidget(m_text);
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), notice);
    cerrar->setObjectName(QStringLiteral("btnCerrar"));
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    nl->addWidget(cerrar, 0, Qt::AlignRight);
    m_panels->addWidget(notice);

    auto *cfg = new QWidget(m_panels);
    cfg->setObjectName(QStringLiteral("pnConfigError"));
    auto *cl = new QVBoxLayout(cfg);
    cl->addWidget(boldLabel(QStringLiteral("ERROR"), cfg));
    cl->addWidget(wrapped(QStringLiteral("El archivo de configuración es no válido. Por favor, verifícalo."), cfg));
    cl->addWidget(wrapped(support, cfg));
    auto *cb = new QHBoxLayout;
    auto *verificar = new QPushButton(QStringLiteral("Verificar"), cfg);
    verificar->setObjectName(QStringLiteral("btnVerificar"));
    connect(verificar, &QPushButton::clicked, this, &QDialog::accept);
    auto *ayuda = new QPushButton(QStringLiteral("Ayuda"), cfg);
    ayuda->setObjectName(QStringLiteral("btnAyudaCfg"));
    connect(ayuda, &QPushButton::clicked, this, &TfrmmessageWizard::openHelp);
    cb->addStretch();
    cb->addWidget(verificar);
    cb->addWidget(ayuda);
    cl->addLayout(cb);
    m_panels->addWidget(cfg);

    auto *db = new QWidget(m_panels);
    db->setObjectName(QStringLiteral("pnDatabaseError"));
    auto *dl = new QVBoxLayout(db);
    dl->addWidget(boldLabel(QStringLiteral("ERROR DE BASE DE DATOS"), db));
    dl->addWidget(wrapped(QStringLiteral("No se encontró la base de datos de Quorvex. "), db));
    dl->addWidget(wrapped(QStringLiteral("Verifique si esta instalado el motor de base de datos FIREBIRD, o si algún "
                                         "programa esta bloqueando su ejecución."),
                          db));
    // Starts empty and is filled in showEvent. The text is selectable so that the user can copy
    // the reason into a support request.
    m_reason = wrapped(QString(), db);
    m_reason->setObjectName(QStringLiteral("lbDbReason"));
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dl->addWidget(m_reason);
    dl->addWidget(wrapped(support, db));
    auto *db2 = new QHBoxLayout;
    auto *cerrarDb = new QPushButton(QStringLiteral("Cerrar"), db);
    cerrarDb->setObjectName(QStringLiteral("btnCerrarDb"));
    connect(cerrarDb, &QPushButton::clicked, this, &QDialog::accept);
    auto *ayudaDb = new QPushButton(QStringLiteral("Ayuda"), db);
    ayudaDb->setObjectName(QStringLiteral("btnAyudaDb"));
    connect(ayudaDb, &QPushButton::clicked, this, &TfrmmessageWizard::openHelp);
    db2->addStretch();
    db2->addWidget(cerrarDb);
    db2->addWidget(ayudaDb);
    dl->addLayout(db2);
    m_panels->addWidget(db);
    resize(460, 220);
}

// Runs at each show, so a dialog shown again takes up the current Tag and FstrMSG.
void TfrmmessageWizard::showEvent(QShowEvent *event)
{
    m_text->setText(FstrMSG);
    // The database error says why, in the engine's words, when the wizard knows it.
    m_reason->setText(FstrMSG);
    // The reason is hidden when blank, so the database panel then shows only its fixed sentences.
    m_reason->setVisible(Tag == 3 && !FstrMSG.trimmed().isEmpty());
    // Tag 2 selects page 1 and Tag 3 page 2; any other value falls back to the notification. With
    // Tag 2 the text in FstrMSG is not seen, because that panel has only fixed wording.
    m_panels->setCurrentIndex(Tag == 2 ? 1 : Tag == 3 ? 2 : 0);
    // Wrapped lines need the height their text takes at this width, which the
    // dialog's fixed first size does not know.
    layout()->activate();
    const int needed = layout()->hasHeightForWidth() ? layout()->heightForWidth(width()) : layout()->sizeHint().height();
    // Only grows the dialog: at the initial 460 by 220, a needed height of 300 gives 460 by 300,
    // while 180 leaves 220.
    if (needed > height())
        resize(width(), needed);
    QDialog::showEvent(event);
}

// Neither accepts nor rejects, so the message stays open behind the browser.
void TfrmmessageWizard::openHelp()
{
    QDesktopServices::openUrl(QUrl(qv::wizard::supportWebPage()));
}

// The parent argument has no effect; it is accepted but not passed on.
void show_wizard_message(int tag, const QString &text, QWidget *parent)
{
    Q_UNUSED(parent);
    qv::showWizardMessage(tag, text);
}
