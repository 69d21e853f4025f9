/*
 * Shows a product's bookings on a month grid, lists the stock its rentals left pending, and asks
 * for the pick-up data of a rental. installRentalWindows hooks the calendar and the pick-up
 * question into the sales code; the pending list opens from a button of the calendar. The product
 * id must be set between construction and exec, because showEvent does the first read. In the
 * calendar the two date boxes drive everything: loadEvents fills m_events from them, and drawMonth
 * rebuilds the grid from the dates and the events.
 */
#include "accounts/rentals/frm_calendarRenta.h"

#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/checkout/Finish.h"
#include "sales/seams/SalesSeams.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

using qv::ui::button;
using qv::ui::named;
namespace rent = qv::acct;

namespace {

// Monday comes first to agree with QDate::dayOfWeek, which counts Monday as 1: the column of a
// date in the month grid is dayOfWeek() - 1. Another order here would put the headings over the
// wrong days.
const QStringList WeekDays = {QStringLiteral("Lunes"),  QStringLiteral("Martes"),  QStringLiteral("Miércoles"),
                              QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                              QStringLiteral("Domingo")};

QDateEdit *dateBox(const char *name)
{
    auto *d = named(new QDateEdit, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

} // namespace

// Builds and connects the widgets but reads no bookings: FIDProd is still 0 here, as the caller
// sets it after construction.
TfrmcalendarRenta::TfrmcalendarRenta(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmcalendarRenta"));
    setWindowTitle(QStringLiteral("Calendario"));
    auto *root = new QVBoxLayout(this);
    pnNombre = named(new QLabel, "pnNombre");
    QFont big = pnNombre->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    pnNombre->setFont(big);
    root->addWidget(pnNombre);
    auto *bar = new QHBoxLayout;
    dtDel = dateBox("dtDel");
    dtAl = dateBox("dtAl");
    cmdAnterior = button("cmdAnterior", QStringLiteral("<"));
    cmdSiguiente = button("cmdSiguiente", QStringLiteral(">"));
    cmdFiltrar = button("cmdFiltrar", QStringLiteral("Filtrar"));
    lbMes = named(new QLabel, "lbMes");
    lbMes->setFont(big);
    cmdInventario = button("cmdInventario", QStringLiteral("Inventario nuevo pendiente por agregar"));
    bar->addWidget(cmdAnterior);
    bar->addWidget(new QLabel(QStringLiteral("Del : ")));
    bar->addWidget(dtDel);
    bar->addWidget(new QLabel(QStringLiteral("  Al  ")));
    bar->addWidget(dtAl);
    bar->addWidget(cmdSiguiente);
    bar->addWidget(cmdFiltrar);
    bar->addSpacing(12);
    bar->addWidget(lbMes);
    bar->addStretch();
    bar->addWidget(cmdInventario);
    root->addLayout(bar);
    scMonth = named(new QWidget, "scMonth");
    // The grid belongs to scMonth and stays for the dialog's life; drawMonth empties and refills
    // it, so the scroll area keeps the same widget.
    m_days = new QGridLayout(scMonth);
    m_days->setSpacing(2);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(scMonth);
    root->addWidget(scroll, 1);
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdCerrar);
    root->addLayout(bottom);
    // The date boxes have no connection of their own: editing a date changes nothing on screen
    // until Filtrar or a month button is pressed.
    connect(cmdFiltrar, &QPushButton::clicked, this, &TfrmcalendarRenta::cmdFiltrarClick);
    connect(cmdAnterior, &QPushButton::clicked, this, [this] { moveMonth(-1); });
    connect(cmdSiguiente, &QPushButton::clicked, this, [this] { moveMonth(1); });
    // fidp has to be set before exec, since the list reads its rows as it is shown. The bookings
    // are not read again afterwards.
    connect(cmdInventario, &QPushButton::clicked, this, [this] {
        TfrmlistaAddInvPend pending(this);
        pending.fidp = FIDProd;
        pending.exec();
    });
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    resize(1000, 680);
}

// Sets the range back to the current month when the dialog is shown. The dates go in before
// loadEvents, which takes its range from the boxes.
void TfrmcalendarRenta::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const auto [first, last] = rent::monthOf(QDate::currentDate());
    dtDel->setDate(first);
    dtAl->setDate(last);
    lbMes->setText(rent::monthName(first.month()));
    loadEvents();
}

// The label names the month of the first date alone: a range from 15/01 to 10/03 is headed ENERO.
void TfrmcalendarRenta::cmdFiltrarClick()
{
    lbMes->setText(rent::monthName(dtDel->date().month()));
    loadEvents();
}

// Calls the filter step directly, because setDate by itself would leave the label and the grid on
// the old range.
void TfrmcalendarRenta::moveMonth(int months)
{
    dtDel->setDate(dtDel->date().addMonths(months));
    dtAl->setDate(dtAl->date().addMonths(months));
    cmdFiltrarClick();
}

void TfrmcalendarRenta::loadEvents()
{
    // A failed read empties the list and the grid is still redrawn, so bookings of the earlier
    // range cannot stay under the new dates.
    try {
        m_events = rent::rentalEvents(dmData->dbQXV2(), FIDProd, dtDel->date(), dtAl->date());
    } catch (const qv::DbError &) {
        m_events.clear();
    }
    drawMonth();
}

// Whole weeks from the one of the first date to the one of the last; days out of the range are grey.
void TfrmcalendarRenta::drawMonth()
{
    // takeAt only detaches an item from the layout; the cell widget and the item must both be
    // deleted, or old cells would remain visible under the new ones. Deleting a cell also deletes
    // its labels, which are its children. The loop ends when takeAt returns null on the empty
    // grid.
    while (QLayoutItem *item = m_days->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Clearing took the headings away too, so row 0 is made anew. The equal stretch keeps the
    // seven columns from sizing themselves by their captions.
    for (int c = 0; c < 7; ++c) {
        auto *head = new QLabel(WeekDays.at(c));
        head->setAlignment(Qt::AlignCenter);
        m_days->addWidget(head, 0, c);
        m_days->setColumnStretch(c, 1);
    }
    // If the second date lies before the first, the range shrinks to the first day, so its week is
    // still drawn instead of an empty grid.
    const QDate from = dtDel->date(), to = std::max(dtDel->date(), dtAl->date());
    const QColor colour = rent::rentalLabelColour();
    const QString eventStyle = QStringLiteral("background-color: %1; color: black; padding: 1px;").arg(colour.name());
    int row = 1;
    // Steps back to the Monday on or before the first date. For 01/05/2024, a Wednesday (3), it
    // adds 1 - 3 = -2 days and starts at 29/04. The inner loop advances d by seven days per row,
    // so the outer loop raises only the row number; with 31/05 as the end, five rows are drawn, up
    // to Sunday 02/06.
    for (QDate d = from.addDays(1 - from.dayOfWeek()); d <= to; ++row) {
        for (int c = 0; c < 7; ++c, d = d.addDays(1)) {
            auto *cell = new QFrame;
            cell->setObjectName(QStringLiteral("day_") + d.toString(Qt::ISODate));
            cell->setFrameShape(QFrame::Box);
            cell->setMinimumHeight(70);
            const bool inRange = d >= from && d <= to;
            if (!inRange)
                cell->setStyleSheet(QStringLiteral("QFrame { background-color: #e8e8e8; }"));
            auto *lay = new QVBoxLayout(cell);
            lay->setContentsMargins(3, 2, 3, 2);
            lay->setSpacing(1);
            auto *number = new QLabel(QString::number(d.day()));
            number->setAlignment(Qt::AlignRight);
            lay->addWidget(number);
            // Several bookings on one day stack in the order of m_events. The match is on the
            // exact start date, so a booking fills one cell however long the rental lasts.
            for (const rent::RentalEvent &ev : m_events) {
                if (ev.start != d)
                    continue;
                auto *caption = new QLabel(ev.caption);
                caption->setObjectName(QStringLiteral("event_%1").arg(ev.id));
                caption->setWordWrap(true);
                // The caption needs its own style: a QLabel is a QFrame, so the grey rule of a
                // cell outside the range would otherwise reach it as well.
                caption->setStyleSheet(eventStyle);
                lay->addWidget(caption);
            }
            // Takes up the spare height, which keeps the day number and captions at the top of the
            // cell.
            lay->addStretch();
            m_days->addWidget(cell, row, c);
        }
    }
}

TfrmlistaAddInvPend::TfrmlistaAddInvPend(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistaAddInvPend"));
    setWindowTitle(QStringLiteral("Inventario pendiente"));
    using R = rent::PendingStock;
    // An invalid date gives an empty string, so a row without that date shows a blank cell.
    const auto day = [](const QDate &d) { return QVariant(d.toString(QStringLiteral("dd/MM/yyyy"))); };
    // The column descriptions must stay in the order of the Column enum, whose values serve as
    // section numbers, as with Producto below. Finalizado returns no text; its last function
    // reports the mark, true for finished equal to 1 and no other value.
    sqlPendientes = new Model(
        {{{QStringLiteral("#"), [](const R &r) { return QVariant(r.qty); }, Qt::AlignRight | Qt::AlignVCenter},
          {QStringLiteral("Producto"), [](const R &r) { return QVariant(r.desc); }},
          {QStringLiteral("Captura"), [day](const R &r) { return day(r.captured); }},
          {QStringLiteral("Entrega"), [day](const R &r) { return day(r.due); }},
          {QStringLiteral("Finalizado"),
           [](const R &) { return QVariant(); },
           Qt::AlignCenter,
           {},
           [](const R &r) { return r.finished == 1; }}}},
        this);
    auto *root = new QVBoxLayout(this);
    tvPendientes = named(new QTableView, "tvPendientes");
    tvPendientes->setModel(sqlPendientes);
    tvPendientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPendientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPendientes->horizontalHeader()->setSectionResizeMode(int(Column::Producto), QHeaderView::Stretch);
    root->addWidget(tvPendientes);
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdCerrar);
    root->addLayout(bottom);
    connect(tvPendientes, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { applyRow(i.row()); });
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 360);
}

// The first read waits until here because fidp is assigned after the constructor has run.
void TfrmlistaAddInvPend::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reload();
}

// Replaces the whole list. After a failed read it is emptied, so no row of an earlier read can be
// double-clicked.
void TfrmlistaAddInvPend::reload()
{
    try {
        sqlPendientes->load(rent::pendingStock(dmData->dbQXV2(), fidp));
    } catch (const qv::DbError &) {
        sqlPendientes->load({});
    }
}

void TfrmlistaAddInvPend::applyRow(int row)
{
    // The row number comes from outside and the list may have been reloaded since, so it is
    // checked before it is used as an index.
    if (row < 0 || row >= sqlPendientes->rowCount())
        return;
    if (TSpanishDialog::MessageDlg(QString::fromUtf8(rent::ConfirmAddPendingStock), mtConfirmation, mbYes | mbNo) !=
        mrYes)
        return;
    // The row goes in as it was listed, because its quantity and product are what the stored row
    // is compared with.
    if (rent::applyPendingStock(*dmData, fidp, sqlPendientes->row(row), dmData->FIdUser) ==
        rent::ApplyOutcome::ChangedMeanwhile)
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    // Reads again whatever the outcome, so the list shows what the table now holds, including a
    // change made elsewhere.
    reload();
}

TfrmconfirmDatosalquiler::TfrmconfirmDatosalquiler(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconfirmDatosalquiler"));
    setWindowTitle(QStringLiteral("Confirmar los datos del alquiler"));
    auto *root = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Datos de referencia para pasar a recoger"));
    auto *form = new QGridLayout(group);
    dtRecoger = dateBox("dtRecoger");
    tmRecoger = named(new QTimeEdit, "tmRecoger");
    tmRecoger->setDisplayFormat(QStringLiteral("hh:mm"));
    edMemo = named(new QPlainTextEdit, "edMemo");
    form->addWidget(new QLabel(QStringLiteral("Fecha : ")), 0, 0);
    form->addWidget(dtRecoger, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Hora")), 0, 2);
    form->addWidget(tmRecoger, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Datos de referencia ")), 1, 0, 1, 4);
    form->addWidget(edMemo, 2, 0, 1, 4);
    root->addWidget(group);
    cmdAceptar = button("cmdAceptar", QStringLiteral("&Aceptar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdAceptar);
    bottom->addWidget(cmdCancelar);
    root->addLayout(bottom);
    connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 280);
}

// Date and time start at the present moment on showing, replacing anything set earlier. The memo
// is left alone, so notes put in before exec survive.
void TfrmconfirmDatosalquiler::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    dtRecoger->setDate(QDate::currentDate());
    tmRecoger->setTime(QTime::currentTime());
}

namespace qv::acct {

// Has to run before the sales code uses these two hooks. Both dialogs live on the stack and run
// modally, so they are gone when the hook returns.
void installRentalWindows()
{
    salesSeams().showRentalCalendar = [](QWidget *parent, int productId, const QString &desc) {
        TfrmcalendarRenta calendar(parent);
        // Set before exec, as showing the calendar already queries the bookings of this product.
        calendar.FIDProd = productId;
        calendar.pnNombre->setText(desc);
        calendar.exec();
    };
    checkout::checkoutSeams().askPickup = [](QWidget *parent, QDate &date, QTime &time, QString &notes) {
        TfrmconfirmDatosalquiler confirm(parent);
        confirm.Tag = 0;
        confirm.edMemo->setPlainText(notes);
        // On cancel the caller's date, time and notes stay as they were; the three are written
        // together after acceptance, while the dialog and its widgets still exist.
        if (confirm.exec() != QDialog::Accepted)
            return false;
        date = confirm.dtRecoger->date();
        time = confirm.tmRecoger->time();
        notes = confirm.edMemo->toPlainText();
        return true;
    };
}

} // namespace qv::acct
