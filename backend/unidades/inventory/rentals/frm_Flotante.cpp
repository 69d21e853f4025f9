/*
 * Keeps a small window with the rented goods due for pick-up, a strip of date cards above them and
 * the notes of the current line below. refresh fills the list with the lines due up to today and
 * then the strip; clicking a card reloads the list for that date alone. Marking a line passes the
 * listed row to markPickedUp and then refreshes, which also takes the list from a chosen date back
 * to the due lines. A failed read shows as an empty list or strip.
 */
#include "inventory/rentals/frm_Flotante.h"

#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/ui/DialogParts.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;
using PickupLine = inv::PickupLine;

namespace {

// Starts on Monday because QDate::dayOfWeek() gives 1 for Monday to 7 for Sunday; loadDates
// subtracts 1 to index it.
const QStringList DayNames = {QStringLiteral("LUNES"),  QStringLiteral("MARTES"),  QStringLiteral("MIÉRCOLES"),
                              QStringLiteral("JUEVES"), QStringLiteral("VIERNES"), QStringLiteral("SÁBADO"),
                              QStringLiteral("DOMINGO")};

} // namespace

TfrmFlotante::TfrmFlotante(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmFlotante"));
    setWindowTitle(QStringLiteral("Pendientes para pasar a recoger"));
    memData = new Model(
        {{{QStringLiteral("# Productos"), [](const PickupLine &l) { return QVariant(l.qty); }, Qt::AlignRight | Qt::AlignTop},
          {QStringLiteral("Descripción"), [](const PickupLine &l) { return QVariant(l.desc); }, Qt::AlignLeft | Qt::AlignTop},
          {QStringLiteral("Cliente"), [](const PickupLine &l) { return QVariant(l.client); }, Qt::AlignLeft | Qt::AlignTop},
          {QStringLiteral("Fecha"),
           [](const PickupLine &l) { return QVariant(l.date.toString(QStringLiteral("dd/MM/yyyy"))); },
           Qt::AlignLeft | Qt::AlignTop},
          {QStringLiteral("Hora"), [](const PickupLine &l) { return QVariant(l.time.toString(QStringLiteral("hh:mm"))); },
           Qt::AlignLeft | Qt::AlignTop}}},
        this);
    sqlFechas = new QStandardItemModel(this);
    auto *root = new QVBoxLayout(this);
    lvFechas = named(new QListView, "lvFechas");
    lvFechas->setModel(sqlFechas);
    lvFechas->setViewMode(QListView::IconMode);
    lvFechas->setFlow(QListView::LeftToRight);
    lvFechas->setWrapping(false);
    lvFechas->setMovement(QListView::Static);
    lvFechas->setGridSize(QSize(96, 44));
    lvFechas->setFixedHeight(64);
    // Items of a QStandardItemModel are editable by default, so without this a double click would
    // open a card for typing.
    lvFechas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(lvFechas);
    tvData = named(new QTableView, "tvData");
    tvData->setModel(memData);
    inv::ui::readOnlyRows(tvData);
    tvData->setWordWrap(true);
    tvData->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvData->horizontalHeader()->setSectionResizeMode(int(Column::Descripcion), QHeaderView::Stretch);
    root->addWidget(tvData, 1);
    root->addWidget(new QLabel(QStringLiteral("Notas")));
    edNotas = named(new QPlainTextEdit, "edNotas");
    edNotas->setReadOnly(true);
    edNotas->setFixedHeight(60);
    root->addWidget(edNotas);
    cmdRecibido = button("cmdRecibido", QStringLiteral("Marcar como recibido"));
    inv::ui::addButtonRow(root, {cmdRecibido});
    // The date comes from the card's user data, not from its two-line text.
    connect(lvFechas, &QListView::clicked, this, [this](const QModelIndex &index) {
        Fdate = index.data(Qt::UserRole).toDate();
        loadLines(Fdate);
    });
    // setModel gives the view its selection model, so this connection has to come after it.
    connect(tvData->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmFlotante::showNotes);
    connect(cmdRecibido, &QPushButton::clicked, this, &TfrmFlotante::cmdRecibidoClick);
    resize(560, 420);
}

void TfrmFlotante::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    refresh();
}

void TfrmFlotante::refresh()
{
    loadLines(std::nullopt);
    loadDates();
}

bool TfrmFlotante::hasLinesDue() const
{
    // Counts the rows loaded at this moment, so it answers for today only after refresh(): before
    // the first load it is false, and after a card is clicked it speaks of that date.
    return memData->rowCount() > 0;
}

void TfrmFlotante::loadLines(const std::optional<QDate> &day)
{
    try {
        memData->load(inv::pickupLines(dmData->dbQXV2(), day));
    } catch (const qv::DbError &) {
        memData->load({});
    }
    if (memData->rowCount() > 0)
        tvData->selectRow(0);
    // Called directly so the notes match the new list even if no change of current row is
    // signalled; with an empty list they are cleared.
    showNotes();
}

void TfrmFlotante::loadDates()
{
    sqlFechas->clear();
    std::vector<QDate> dates;
    try {
        dates = inv::pickupDates(dmData->dbQXV2());
    } catch (const qv::DbError &) {
    }
    for (const QDate &d : dates) {
        // Two lines per card: the day's name and the date.
        auto *card = new QStandardItem(DayNames.value(d.dayOfWeek() - 1) + QLatin1Char('\n') +
                                       d.toString(QStringLiteral("dd/MM/yyyy")));
        card->setData(d, Qt::UserRole);
        card->setTextAlignment(Qt::AlignCenter);
        sqlFechas->appendRow(card);
    }
}

void TfrmFlotante::showNotes()
{
    const QModelIndex at = tvData->currentIndex();
    edNotas->setPlainText(at.isValid() ? memData->row(at.row()).notes : QString());
}

void TfrmFlotante::cmdRecibidoClick()
{
    const QModelIndex at = tvData->currentIndex();
    if (memData->rowCount() == 0 || !at.isValid())
        return;
    if (TSpanishDialog::MessageDlg(QString::fromUtf8(inv::ConfirmPickup), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The row carries the values the user saw, so if another till has changed the line since then,
    // the save is refused and a warning shown.
    if (inv::markPickedUp(*dmData, memData->row(at.row()), dmData->FIdUser) == inv::PickupOutcome::ChangedMeanwhile)
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    // Runs after each outcome, so a line closed here or by another till leaves the list.
    refresh();
}
