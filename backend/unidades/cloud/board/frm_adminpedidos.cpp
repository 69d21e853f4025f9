/*
 * Shows orders and documents as eight columns of cards and runs the actions of each column's
 * buttons. The constructor builds the columns, then refresh_datos loads every column with
 * boardCards into m_data and m_lists, where the same row number means the same record. Actions
 * read the selected row, work through markSent, markDelivered, dmdataPermisos or the hooks of
 * cloudSeams, and reload the whole board afterwards. A hook may be empty, so it is tested before
 * the call or its button is disabled.
 */
#include "cloud/board/frm_adminpedidos.h"

#include "cloud/seams/CloudSeams.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace qv::cloud;

namespace {

// One colour per column, indexed by the BoardColumn value, so the order has to follow the enum.
const char *const CardColours[] = {"#fff3c4", "#d9ecff", "#ffd9d9", "#d8f5d0",
                                   "#e8ddff", "#d0f0f0", "#f5e1c8", "#e0e0e0"};

QString cardText(BoardColumn column, const BoardCard &c)
{
    const QString when = c.date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
        + c.time.toString(QStringLiteral("HH:mm"));
    // A stamped document reads "No. 12 · Timbrado", then the client and, for example, "05/03/2024
    // 09:30". Name and date go in with one arg call, so a "%1" inside a name is left as it is.
    if (column == BoardColumn::Facturado || column == BoardColumn::Cobrado)
        return QStringLiteral("No. %1%2\n%3\n%4").arg(c.id).arg(c.stamped ? QStringLiteral(" · Timbrado") : QString(),
                                                           c.name, when);
    QString text = QStringLiteral("No. %1\n%2\n%3").arg(c.id).arg(c.name, when);
    if (column == BoardColumn::Entregado)
        text += QStringLiteral("\nCliente: %1").arg(c.clientId);
    return text;
}

} // namespace

// The order matters: refresh_datos and updateNavigation use the lists, the scroll area and the
// four navigation buttons, so all of them exist before the scroll bar signals are connected and
// the first load runs.
Tfrmadminpedidos::Tfrmadminpedidos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmadminpedidos"));
    setWindowTitle(QStringLiteral("Panel de administración"));
    resize(1000, 700);
    auto *outer = new QVBoxLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrBoard"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget;
    auto *columns = new QHBoxLayout(row);
    for (int i = 0; i < int(BoardColumn::Count); ++i)
        columns->addWidget(makeColumn(BoardColumn(i)));
    m_scroll->setWidget(row);
    outer->addWidget(m_scroll);

    auto *nav = new QHBoxLayout;
    // `move` is copied into the slot because the slot outlives this call. It returns the wanted
    // position, which the scroll bar limits to its range: "Anterior" from 40 asks for -60 and
    // lands on 0.
    const auto navButton = [&](QPushButton *&b, const char *name, const QString &caption, auto move) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, move] {
            QScrollBar *bar = m_scroll->horizontalScrollBar();
            bar->setValue(move(bar));
            updateNavigation();
        });
        nav->addWidget(b);
    };
    navButton(btnPrimero, "btnPrimero", QStringLiteral("Primero"), [](QScrollBar *b) { return b->minimum(); });
    navButton(btnAnterior, "btnAnterior", QStringLiteral("Anterior"), [](QScrollBar *b) { return b->value() - 100; });
    navButton(btnSiguiente, "btnSiguiente", QStringLiteral("Siguiente"), [](QScrollBar *b) { return b->value() + 100; });
    navButton(btnUltimo, "btnUltimo", QStringLiteral("Último"), [](QScrollBar *b) { return b->maximum(); });
    outer->addLayout(nav);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateNavigation(); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateNavigation(); });
    refresh_datos();
}

// The list is created early so that the actions can refer to it, but joins the layout last, which
// puts the caption, buttons and date fields above it. A double click calls the action directly,
// without the wrapper of addButton, so its slot has to see to the reload itself.
QWidget *Tfrmadminpedidos::makeColumn(BoardColumn column)
{
    auto *box = new QWidget;
    box->setFixedWidth(300);
    auto *layout = new QVBoxLayout(box);
    auto *caption = new QLabel(boardCaption(column), box);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    layout->addWidget(caption);
    auto *list = new QListWidget(box);
    list->setObjectName(QStringLiteral("lst") + boardCaption(column));
    list->setWordWrap(true);
    list->setSpacing(4);
    list->setStyleSheet(QStringLiteral("QListWidget::item { background: %1; border: 1px solid #999; }")
                            .arg(QLatin1String(CardColours[int(column)])));
    m_lists[int(column)] = list;
    using C = BoardColumn;
    switch (column) {
    case C::Pedidos:
        addButton(box, "btnNuevo", QStringLiteral("Nuevo"), column, [this] {
            cloudSeams().openOrderCapture(this);
        }, [] { return bool(cloudSeams().openOrderCapture); });
        addButton(box, "btnRevisar", QStringLiteral("Revisar"), column, [this] { revisar(); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { revisar(); });
        break;
    case C::Revision:
        addButton(box, "btnRevisarPedido", QStringLiteral("Revisar pedido"), column, [this] { revisarPedido(); });
        // refresh_datos sets the current row in code, which does not emit itemClicked, so the
        // reload cannot start revisarPedido again.
        connect(list, &QListWidget::itemClicked, this, [this] { revisarPedido(); });
        break;
    case C::Compra:
        addButton(box, "btnConcentrado", QStringLiteral("Imprimir concentrado"), column,
                  [] { cloudSeams().printPurchaseList(0); }, [] { return bool(cloudSeams().printPurchaseList); });
        addButton(box, "btnIndividual", QStringLiteral("Imprimir registro individual"), column,
                  [this] { cloudSeams().printPurchaseList(selected(C::Compra)); },
                  [] { return bool(cloudSeams().printPurchaseList); });
        addButton(box, "btnRevisarDetalle", QStringLiteral("Revisar detalle"), column, [this] {
            if (cloudSeams().openOrderCalendar)
                cloudSeams().openOrderCalendar(this, 200, selected(C::Compra));
        }, [] { return bool(cloudSeams().openOrderCalendar); });
        break;
    case C::Listo:
        addButton(box, "btnImprimir", QStringLiteral("Imprimir"), column,
                  [this] { cloudSeams().printWaitingTicket(selected(C::Listo)); },
                  [] { return bool(cloudSeams().printWaitingTicket); });
        addButton(box, "btnEnviar", QStringLiteral("Enviar"), column, [this] { enviar(); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { enviar(); });
        break;
    case C::Enviado:
        addButton(box, "btnEntregado", QStringLiteral("Marcar como entregado"), column, [this] { marcarEntregado(); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { marcarEntregado(); });
        break;
    case C::Entregado: {
        // Needs a current row, unlike selected(), which falls back to the first card. The row
        // number is valid in m_data because refresh_datos fills both together.
        const auto charge = [this] {
            const int row = m_lists[int(C::Entregado)]->currentRow();
            if (cloudSeams().chargeWaitingRecord && row >= 0)
                cloudSeams().chargeWaitingRecord(this, m_data[int(C::Entregado)][size_t(row)].id,
                                                 m_data[int(C::Entregado)][size_t(row)].clientId);
        };
        addButton(box, "btnFacturar", QStringLiteral("Facturar/Cobrar"), column, charge,
                  [] { return bool(cloudSeams().chargeWaitingRecord); });
        // As the button does: the charged order leaves the column.
        connect(list, &QListWidget::itemDoubleClicked, this, [this, charge] {
            charge();
            refresh_datos();
        });
        break;
    }
    case C::Facturado: {
        const auto pay = [this] {
            const int row = m_lists[int(C::Facturado)]->currentRow();
            if (cloudSeams().payDocument && row >= 0)
                cloudSeams().payDocument(this, m_data[int(C::Facturado)][size_t(row)].id,
                                         m_data[int(C::Facturado)][size_t(row)].stamped);
        };
        addButton(box, "btnCobrar", QStringLiteral("Cobrar registro"), column, pay,
                  [] { return bool(cloudSeams().payDocument); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this, pay] {
            pay();
            refresh_datos();
        });
        break;
    }
    case C::Cobrado: {
        auto *dates = new QHBoxLayout;
        dates->addWidget(new QLabel(QStringLiteral("Del : "), box));
        // Both dates start at today, so the column opens with today's collections only. A changed
        // date takes effect at the next reload, through this column's filter button or any other
        // action that reloads.
        dtDel = new QDateEdit(QDate::currentDate(), box);
        dtDel->setObjectName(QStringLiteral("dtDel"));
        dtDel->setCalendarPopup(true);
        dates->addWidget(dtDel);
        dates->addWidget(new QLabel(QStringLiteral("Al : "), box));
        dtAl = new QDateEdit(QDate::currentDate(), box);
        dtAl->setObjectName(QStringLiteral("dtAl"));
        dtAl->setCalendarPopup(true);
        dates->addWidget(dtAl);
        layout->addLayout(dates);
        auto *filter = new QPushButton(QStringLiteral("Filtrar cobros"), box);
        filter->setObjectName(QStringLiteral("btnFiltrarCobros"));
        // Connected directly and not through addButton, whose empty-column rule would block the
        // filter just when no payment matches the dates.
        connect(filter, &QPushButton::clicked, this, [this] { refresh_datos(); });
        layout->addWidget(filter);
        break;
    }
    case C::Count:
        break;
    }
    layout->addWidget(list, 1);
    return box;
}

// Wraps `action` so that a click is ignored on an empty column and the board is reloaded after it.
// `available` is kept and asked at each reload; an empty one counts as available. The column needs
// its QVBoxLayout already, as the button is added to it.
QPushButton *Tfrmadminpedidos::addButton(QWidget *column, const char *name, const QString &caption, BoardColumn of,
                                         std::function<void()> action, std::function<bool()> available)
{
    auto *b = new QPushButton(caption, column);
    b->setObjectName(QLatin1String(name));
    // btnNuevo acts on no card, so it has to work while its column is empty.
    const bool needsCards = qstrcmp(name, "btnNuevo") != 0;
    connect(b, &QPushButton::clicked, this, [this, action, of, needsCards] {
        if (needsCards && m_lists[int(of)]->count() == 0)
            return;
        action();
        refresh_datos();
    });
    static_cast<QVBoxLayout *>(column->layout())->addWidget(b);
    m_buttons.push_back({b, of, std::move(available), needsCards});
    return b;
}

// Gives 0 for an empty column, which revisar, revisarPedido, enviar and marcarEntregado treat as
// nothing to do. Without a current row, or with one past the end, the first card counts as
// selected.
int Tfrmadminpedidos::selected(BoardColumn column) const
{
    const int row = m_lists[int(column)]->currentRow();
    const auto &data = m_data[int(column)];
    if (data.empty())
        return 0;
    return data[size_t(row >= 0 && size_t(row) < data.size() ? row : 0)].id;
}

// The selection is kept by row number, not by record: when the card in row 2 leaves, the card that
// moves up to row 2 is selected; when that row no longer exists, row 0 is.
void Tfrmadminpedidos::refresh_datos()
{
    for (int i = 0; i < int(BoardColumn::Count); ++i) {
        const BoardColumn column = BoardColumn(i);
        QListWidget *list = m_lists[i];
        const int keep = list->currentRow();
        list->clear();
        // Caught per column, so a failed query leaves that column empty and the others still load.
        try {
            m_data[i] = boardCards(*dmData, column, dtDel ? dtDel->date() : QDate::currentDate(),
                                   dtAl ? dtAl->date() : QDate::currentDate());
        } catch (const qv::DbError &e) {
            m_data[i].clear();
            TdmData::Bitacora(QStringLiteral("Panel de administración: ") + QString::fromUtf8(e.what()));
        }
        for (const BoardCard &c : m_data[i])
            list->addItem(cardText(column, c));
        if (list->count() > 0)
            list->setCurrentRow(keep >= 0 && keep < list->count() ? keep : 0);
    }
    for (const Button &b : m_buttons)
        b.button->setEnabled((!b.needsCards || m_lists[int(b.column)]->count() > 0) && (!b.available || b.available()));
    updateNavigation();
}

// When all columns fit in the window, minimum, value and maximum are equal and all four buttons
// are disabled.
void Tfrmadminpedidos::updateNavigation()
{
    const QScrollBar *bar = m_scroll->horizontalScrollBar();
    btnPrimero->setEnabled(bar->value() > bar->minimum());
    btnAnterior->setEnabled(bar->value() > bar->minimum());
    btnUltimo->setEnabled(bar->value() < bar->maximum());
    btnSiguiente->setEnabled(bar->value() < bar->maximum());
}

void Tfrmadminpedidos::review(int id)
{
    if (id > 0 && dmdataPermisos)
        dmdataPermisos->cambiar_estatus_comprar(id);
}

// Opens the calendar first and passes the id to review afterwards; revisarPedido does the two in
// the opposite order. review runs even without a calendar hook.
void Tfrmadminpedidos::revisar()
{
    const int id = selected(BoardColumn::Pedidos);
    if (id <= 0)
        return;
    if (cloudSeams().openOrderCalendar)
        cloudSeams().openOrderCalendar(this, 100, id);
    review(id);
    refresh_datos();
}

void Tfrmadminpedidos::revisarPedido()
{
    const int id = selected(BoardColumn::Revision);
    if (id <= 0)
        return;
    review(id);
    if (cloudSeams().openOrderCalendar)
        cloudSeams().openOrderCalendar(this, 100, id);
    refresh_datos();
}

// Takes the id once, before any dialog, and uses it to the end, since the reload can change what
// is selected. "No" at the question, or no driver chosen when one is required, leaves the record
// as it was.
void Tfrmadminpedidos::enviar()
{
    const int id = selected(BoardColumn::Listo);
    if (id <= 0)
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de marcar como enviado el registro?"), mtConfirmation,
                                   mbYes | mbNo)
        != mrYes)
        return;
    int driver = 0;
    bool chooseDriver = false;
    // If this call fails with a DbError, no driver is asked for and the record is sent with driver
    // 0.
    try {
        chooseDriver = dmData->activate_selectchofer();
    } catch (const qv::DbError &) {
    }
    if (chooseDriver) {
        driver = cloudSeams().selectDriver ? cloudSeams().selectDriver(this) : 0;
        if (driver <= 0)
            return;
    }
    const qv::CheckedSave sent = markSent(*dmData, id, driver);
    refresh_datos();
    if (sent.changedMeanwhile())
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    // Prints only after the update was stored, for `id` and not for the selection, which may be
    // another card by now.
    if (sent.saved() && cloudSeams().printWaitingTicket)
        cloudSeams().printWaitingTicket(id);
}

void Tfrmadminpedidos::marcarEntregado()
{
    const int id = selected(BoardColumn::Enviado);
    if (id <= 0)
        return;
    // && stops at the first false, so markDelivered runs only after "Yes"; the reload below
    // happens with either answer.
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de marcar como entregado el registro?"), mtConfirmation,
                                   mbYes | mbNo)
            == mrYes
        && markDelivered(*dmData, id).changedMeanwhile())
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    refresh_datos();
}
