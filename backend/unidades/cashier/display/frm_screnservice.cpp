/*
 * Shows the current sale in a second window that never keeps the keyboard. A timer runs while the
 * window is open and calls refresh, which reads the working lines again and redraws only when they
 * differ from the last read. Showing the window places it, loads the logo and starts the timer;
 * closing it stops the timer. Events that could take the focus end in giveFocusBack, which returns
 * it to codeBox.
 */
#include "cashier/display/frm_screnservice.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/money/MoneyText.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace ds = qv::display;
using Line = ds::Line;

Tfrmscrenservice::Tfrmscrenservice(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmscrenservice"));
    setWindowTitle(QStringLiteral("Pantalla de servicio"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto *l = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *heading = new QLabel(QStringLiteral("Lista de productos"));
    QFont hf = heading->font();
    hf.setPointSize(16);
    hf.setBold(true);
    heading->setFont(hf);
    left->addWidget(heading);
    parts = new Model({{
                          {QStringLiteral("Cantidad"), [](const Line &r) { return r.qty; },
                           Qt::AlignRight | Qt::AlignVCenter},
                          {QStringLiteral("Descripción"), [](const Line &r) { return r.desc; }},
                          {QStringLiteral("Unitario"), [](const Line &r) { return qv::formatMoney(r.unitario); },
                           Qt::AlignRight | Qt::AlignVCenter},
                          {QStringLiteral("Total"), [](const Line &r) { return qv::formatMoney(r.total); },
                           Qt::AlignRight | Qt::AlignVCenter},
                      }},
                      this);
    tvPartsAddS = new QTableView;
    tvPartsAddS->setObjectName(QStringLiteral("tvPartsAddS"));
    tvPartsAddS->setModel(parts);
    tvPartsAddS->setFocusPolicy(Qt::NoFocus);
    tvPartsAddS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPartsAddS->horizontalHeader()->setSectionResizeMode(int(Column::Descripcion), QHeaderView::Stretch);
    left->addWidget(tvPartsAddS, 1);
    auto *totalRow = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("TOTAL : "));
    caption->setFont(hf);
    edTotal = new QLineEdit;
    edTotal->setObjectName(QStringLiteral("edTotal"));
    edTotal->setReadOnly(true);
    edTotal->setFocusPolicy(Qt::NoFocus);
    edTotal->setAlignment(Qt::AlignRight);
    edTotal->setFont(hf);
    totalRow->addStretch();
    totalRow->addWidget(caption);
    totalRow->addWidget(edTotal);
    left->addLayout(totalRow);
    l->addLayout(left, 1);
    cxImage1 = new QLabel;
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setEnabled(false);
    cxImage1->setFixedSize(450, 440);
    cxImage1->setAlignment(Qt::AlignCenter);
    l->addWidget(cxImage1, 0, Qt::AlignTop);
    // Only prepared here; the timer starts in showEvent, so a window that was never shown reads
    // nothing.
    m_poll = new QTimer(this);
    m_poll->setInterval(PollMs);
    connect(m_poll, &QTimer::timeout, this, &Tfrmscrenservice::refresh);
}

void Tfrmscrenservice::refresh()
{
    std::vector<Line> now;
    try {
        now = ds::workingLines(dmData->dbLocal());
    } catch (const qv::DbError &) {
        return; // the next tick reads again
    }
    // m_read lets the first read through even when the sale is empty. Without it an empty list
    // would equal the initial m_last and the total would never be written.
    if (m_read && now == m_last)
        return;
    m_read = true;
    m_last = now;
    parts->load(now);
    edTotal->setText(qv::formatMoney(ds::workingTotal(now)));
}

void Tfrmscrenservice::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (openChanged)
        openChanged(true);
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With FBCoordenadas set the window stays where it is. Otherwise a second screen is filled if
    // there is one, and failing that the stored rectangle is used: left 100 and right 900 give a
    // width of 800. A rectangle without positive width and height supplies only the position.
    if (!FBCoordenadas) {
        if (screens.size() > 1)
            setGeometry(screens[1]->availableGeometry());
        else if (FRigth > FLeft && FBottom > FTop)
            setGeometry(FLeft, FTop, FRigth - FLeft, FBottom - FTop);
        else
            move(FLeft, FTop);
    }
    // Without a logo the label is left as it is.
    const QImage logo = dmdataPermisos ? dmdataPermisos->cargarlogotipo() : QImage();
    if (!logo.isNull())
        cxImage1->setPixmap(QPixmap::fromImage(logo));
    // Filled at once, so the customer does not wait for the first tick.
    refresh();
    m_poll->start();
    giveFocusBack();
}

void Tfrmscrenservice::closeEvent(QCloseEvent *event)
{
    // Stopped first, so no further reads are started for a closed window.
    m_poll->stop();
    if (openChanged)
        openChanged(false);
    QWidget::closeEvent(event);
    giveFocusBack();
}

void Tfrmscrenservice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    giveFocusBack();
}

// Reacts when the window becomes active in spite of its flags, for example after a click. The zero
// timer puts the focus change off until this event has been handled.
void Tfrmscrenservice::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &Tfrmscrenservice::giveFocusBack);
}

// Does nothing until codeBox is set. Its window is activated before the box gets the focus,
// because keyboard input goes to the active window.
void Tfrmscrenservice::giveFocusBack()
{
    if (!codeBox)
        return;
    if (QWidget *w = codeBox->window(); w && w != this)
        w->activateWindow();
    codeBox->setFocus();
}
