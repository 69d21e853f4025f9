/*
 * Builds three modal filter forms and turns what the user chose into plain filter values for the
 * document list. File-local helpers make the radio groups, the button row and the date pair, so
 * the dialogs share their widget names and behaviour. TfrmFilterDocIn checks its criteria in
 * accept() before it closes, TfrmFilterDocs corrects its second date while it is being edited, and
 * TfrmfilterBill closes with the criteria as they stand. The caller runs a dialog and, once it is
 * accepted, reads filter() or, for TfrmFilterDocs, the two date fields.
 */
#include "main/documents/frm_filter_docs.h"

#include "core/seams/SpanishMessageDialog.h"
#include "main/reports/ui/ReportWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using qv::reports::ui::named;

namespace {

// Returns nothing, which lets accept() write "return tell(...)" to show the message and leave in
// one statement.
void tell(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtInformation, mbOK);
}

// A titled group of radio buttons whose ids are the given values.
QButtonGroup *radioGroup(QWidget *owner, QBoxLayout *into, const char *name, const QString &title,
                         const QList<std::pair<int, const char *>> &items, int checked, int columns = 1)
{
    auto *box = named(new QGroupBox(title, owner), name);
    auto *grid = new QGridLayout(box);
    // The button group makes its members exclusive and carries the ids; the group box only frames
    // them. Belonging to the owner, the group lives as long as the dialog.
    auto *group = new QButtonGroup(owner);
    group->setObjectName(QLatin1String(name));
    int n = 0;
    for (const auto &[value, caption] : items) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), box);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(value));
        group->addButton(b, value);
        // Items fill the grid row by row. With 3 columns the item at n = 4 lands in row 1, column
        // 1, and the one at n = 8 in row 2, column 2.
        grid->addWidget(b, n / columns, n % columns);
        // A `checked` value that matches no item leaves the group without a choice, and
        // checkedId() then gives -1.
        b->setChecked(value == checked);
        ++n;
    }
    into->addWidget(box);
    return group;
}

// Creates both buttons and hands them back through the reference parameters, so it has to run
// before a constructor connects its accept button. Cancel is wired here because it means reject in
// each dialog; what accepting does differs, so that connection is left to the caller.
QHBoxLayout *buttonsRow(QDialog *dlg, QPushButton *&ok, QPushButton *&cancel, const char *okName,
                        const QString &okCaption)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = named(new QPushButton(okCaption, dlg), okName);
    cancel = named(new QPushButton(QStringLiteral("&Cancelar"), dlg), "cmdCancelar");
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// On: both dates today and enabled; off: disabled.
void dateRange(QCheckBox *check, QDateEdit *from, QDateEdit *to)
{
    // The state starts as disabled because toggled only reports changes, and a new check box is
    // already unchecked.
    from->setEnabled(false);
    to->setEnabled(false);
    QObject::connect(check, &QCheckBox::toggled, check, [from, to](bool on) {
        from->setEnabled(on);
        to->setEnabled(on);
        if (on) {
            // Each switch-on puts today in both fields again, so a range entered earlier does not
            // come back after the box was turned off and on.
            from->setDate(QDate::currentDate());
            to->setDate(QDate::currentDate());
        }
    });
}

} // namespace

TfrmFilterDocIn::TfrmFilterDocIn(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilterDocIn"));
    setWindowTitle(QStringLiteral("Filtro de documentos"));
    auto *layout = new QVBoxLayout(this);
    // Ids are values, not positions: "Apartados" stands at index 4 but has id 5, since there is no
    // item 4. Code that reads the group must use checkedId(). The last two arguments preselect 100
    // and lay the items out in 3 columns.
    rgDocs = radioGroup(this, layout, "rgDocs", QStringLiteral("Documento"),
                        {{0, "&Nota "},
                         {1, "&Factura"},
                         {2, "&Pedido"},
                         {3, "&Cotización"},
                         {5, "Apartados"},
                         {6, "Devoluciones"},
                         {7, "Salidas de apartado"},
                         {99, "Notas no timbradas"},
                         {100, "&Todos"}},
                        100, 3);
    // chMixto and chFolio share the dialog as parent and belong to no button group, so Qt keeps
    // them exclusive as siblings. The buttons of the two radio groups have their group boxes as
    // parent and are not affected.
    chMixto = named(new QRadioButton(QStringLiteral("Datos mixtos"), this), "chMixto");
    chMixto->setChecked(true);
    layout->addWidget(chMixto);
    auto *mixed = new QGridLayout;
    chDate = named(new QCheckBox(QStringLiteral("&Fechas del"), this), "chDate");
    dtInicial = qv::reports::ui::dateEdit("dtInicial", QDate::currentDate(), this);
    dtFinal = qv::reports::ui::dateEdit("dtFinal", QDate::currentDate(), this);
    dateRange(chDate, dtInicial, dtFinal);
    mixed->addWidget(chDate, 0, 0);
    mixed->addWidget(dtInicial, 0, 1);
    mixed->addWidget(dtFinal, 0, 2);
    chClient = named(new QCheckBox(QStringLiteral("&Cliente"), this), "chClient");
    cmdCliente = named(new QPushButton(QStringLiteral("..."), this), "cmdCliente");
    cmdCliente->setEnabled(false);
    lbCliente = named(new QLabel(this), "lbCliente");
    mixed->addWidget(chClient, 1, 0);
    mixed->addWidget(cmdCliente, 1, 1);
    mixed->addWidget(lbCliente, 1, 2);
    chStatus = named(new QCheckBox(QStringLiteral("&Status"), this), "chStatus");
    mixed->addWidget(chStatus, 2, 0);
    layout->addLayout(mixed);
    rgStatusdoc = radioGroup(this, layout, "rgStatusdoc", QStringLiteral("Estatus"),
                             {{0, "&Pendiente"}, {1, "&Pagado"}, {2, "&Cancelado"}}, 0, 3);
    chFolio = named(new QRadioButton(QStringLiteral("Folio del documento"), this), "chFolio");
    spnFolio = named(new QSpinBox(this), "spnFolio");
    // The range begins at 0 so that 0 can stand for "no folio given", which accept() refuses in
    // folio mode.
    spnFolio->setRange(0, 999999999);
    spnFolio->setEnabled(false);
    auto *folioRow = new QHBoxLayout;
    folioRow->addWidget(chFolio);
    folioRow->addWidget(spnFolio);
    layout->addLayout(folioRow);
    layout->addLayout(buttonsRow(this, cmdAceptar, cmdCancelar, "cmdAceptar", QStringLiteral("&Aceptar")));
    connect(cmdAceptar, &QPushButton::clicked, this, &TfrmFilterDocIn::accept);

    // Switches between the two ways of filtering. Only the enabled state changes: boxes that were
    // checked stay checked while folio mode is on, and show again as they were when the user goes
    // back.
    const auto mixedOn = [this] {
        const bool on = chMixto->isChecked();
        chDate->setEnabled(on);
        chClient->setEnabled(on);
        chStatus->setEnabled(on);
        spnFolio->setEnabled(!on);
    };
    // One connection covers both directions, because checking chFolio unchecks chMixto and so
    // emits its toggled signal too.
    connect(chMixto, &QRadioButton::toggled, this, mixedOn);
    // chMixto was checked before the connection was made, so the first state has to be applied by
    // hand.
    mixedOn();
    connect(chClient, &QCheckBox::toggled, this, [this](bool on) {
        cmdCliente->setEnabled(on);
        // Unchecking forgets the client. Checking the box again starts without a name, and
        // accept() then asks for one.
        if (!on)
            setClient(0, QString());
    });
    connect(cmdCliente, &QPushButton::clicked, this, [this] {
        int id = 0;
        QString name;
        // When the picker returns false the client chosen before is kept.
        if (qv::reports::ui::pickClient(this, id, name))
            setClient(id, name);
    });
}

// Id and caption are set together, because accept() judges by the caption whether a client was
// chosen while filter() hands out the id.
void TfrmFilterDocIn::setClient(int id, const QString &name)
{
    FIDCliente = id;
    lbCliente->setText(name);
}

// Overrides QDialog::accept, so the dialog closes with a positive result only past these checks;
// each early return leaves it open with the entries intact. Only the active mode is checked. Mixed
// mode with no box checked passes, which means no limit by date, client or status.
void TfrmFilterDocIn::accept()
{
    if (chMixto->isChecked()) {
        if (chDate->isChecked() && (dtInicial->text().isEmpty() || dtFinal->text().isEmpty()))
            return tell(QStringLiteral("La fecha de inicio y de final son obligatorios."));
        if (chClient->isChecked() && lbCliente->text().isEmpty())
            return tell(QStringLiteral("No se ha seleccionado el nombre de un cliente."));
    } else if (spnFolio->value() <= 0) {
        return tell(QStringLiteral("El folio del documento es un valor obligatorio."));
    }
    QDialog::accept();
}

qv::mainwin::docs::SalesFilter TfrmFilterDocIn::filter() const
{
    qv::mainwin::docs::SalesFilter f;
    f.kind = rgDocs->checkedId() < 0 ? 100 : rgDocs->checkedId();
    f.byFolio = chFolio->isChecked();
    f.folio = spnFolio->value();
    // The by... flags tell which values count. Dates, client id and status are filled in even when
    // their flag is false, so a status of 0 means "Pendiente" only together with byStatus.
    f.byDate = chDate->isChecked();
    f.from = dtInicial->date();
    f.to = dtFinal->date();
    f.byClient = chClient->isChecked();
    f.clientId = FIDCliente;
    f.byStatus = chStatus->isChecked();
    f.status = rgStatusdoc->checkedId() < 0 ? 0 : rgStatusdoc->checkedId();
    return f;
}

TfrmFilterDocs::TfrmFilterDocs(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilterDocs"));
    setWindowTitle(QStringLiteral("Filtro de documentos"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Información para el filtro"), this);
    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("<b>Fecha</b>"), box), 0, 0, 1, 2);
    dtDate1 = qv::reports::ui::dateEdit("dtDate1", QDate::currentDate(), box);
    dtDate2 = qv::reports::ui::dateEdit("dtDate2", QDate::currentDate(), box);
    grid->addWidget(new QLabel(QStringLiteral("De"), box), 1, 0);
    grid->addWidget(dtDate1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("A"), box), 2, 0);
    grid->addWidget(dtDate2, 2, 1);
    layout->addWidget(box);
    layout->addLayout(buttonsRow(this, cmdOk, cmdCancelar, "cmdOk", QStringLiteral("&Ok")));
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    // A second date before the first becomes the first.
    connect(dtDate2, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d < dtDate1->date()) {
            tell(QStringLiteral("La fecha final no puede ser menor a la fecha inicial."));
            // setDate emits dateChanged again and so re-enters this handler, but now both dates
            // are equal and the comparison ends it. For example, with a first date of 10 May,
            // entering 3 May shows the message and puts 10 May here.
            dtDate2->setDate(dtDate1->date());
            dtDate2->setFocus();
        }
    });
}

TfrmfilterBill::TfrmfilterBill(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfilterBill"));
    setWindowTitle(QStringLiteral("Filtro para facturas"));
    auto *layout = new QVBoxLayout(this);
    rgType = radioGroup(this, layout, "rgType", QStringLiteral("Consultar"),
                        {{0, "Todos los registros"},
                         {1, "Facturas vigentes"},
                         {2, "Facturas canceladas"},
                         {3, "Solicitudes de cancelación"}},
                        0, 2);
    auto *grid = new QGridLayout;
    chDate = named(new QCheckBox(QStringLiteral("&Fechas del"), this), "chDate");
    dtInicial = qv::reports::ui::dateEdit("dtInicial", QDate::currentDate(), this);
    dtFinal = qv::reports::ui::dateEdit("dtFinal", QDate::currentDate(), this);
    // Makes the first of two connections on chDate; the one further down adds the clearing. Qt
    // calls them in the order they were connected, so on switch-off the fields are disabled first
    // and then emptied.
    dateRange(chDate, dtInicial, dtFinal);
    grid->addWidget(chDate, 0, 0);
    grid->addWidget(dtInicial, 0, 1);
    grid->addWidget(dtFinal, 0, 2);
    chFolio = named(new QCheckBox(QStringLiteral("&Folio"), this), "chFolio");
    spnFolio = named(new QSpinBox(this), "spnFolio");
    spnFolio->setRange(0, 999999999);
    spnFolio->setEnabled(false);
    grid->addWidget(chFolio, 1, 0);
    grid->addWidget(spnFolio, 1, 1);
    chClient = named(new QCheckBox(QStringLiteral("&Cliente"), this), "chClient");
    cmdCliente = named(new QPushButton(QStringLiteral("..."), this), "cmdCliente");
    cmdCliente->setEnabled(false);
    lbCliente = named(new QLabel(this), "lbCliente");
    grid->addWidget(chClient, 2, 0);
    grid->addWidget(cmdCliente, 2, 1);
    grid->addWidget(lbCliente, 2, 2);
    chBill = named(new QCheckBox(QStringLiteral("&UID "), this), "chBill");
    edBill = named(new QLineEdit(this), "edBill");
    edBill->setEnabled(false);
    grid->addWidget(chBill, 3, 0);
    grid->addWidget(edBill, 3, 1, 1, 2);
    layout->addLayout(grid);
    layout->addLayout(buttonsRow(this, cmdAceptar, cmdCancelar, "cmdAceptar", QStringLiteral("&Aceptar")));
    connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);

    // Handles only the switch-off. On switch-on, the slot made by dateRange fills in today's date
    // again.
    connect(chDate, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            dtInicial->clear();
            dtFinal->clear();
        }
    });
    // Folio, client and UID follow one pattern: the box enables its input, and unchecking also
    // resets the value, so an unused criterion leaves 0 or an empty text in filter().
    connect(chFolio, &QCheckBox::toggled, this, [this](bool on) {
        spnFolio->setEnabled(on);
        if (!on)
            spnFolio->setValue(0);
    });
    connect(chClient, &QCheckBox::toggled, this, [this](bool on) {
        cmdCliente->setEnabled(on);
        if (!on)
            setClient(0, QString());
    });
    connect(chBill, &QCheckBox::toggled, this, [this](bool on) {
        edBill->setEnabled(on);
        if (!on)
            edBill->clear();
    });
    connect(cmdCliente, &QPushButton::clicked, this, [this] {
        int id = 0;
        QString name;
        if (qv::reports::ui::pickClient(this, id, name))
            setClient(id, name);
    });
    setClient(0, QString());
}

// Keeps the id that filter() returns and the name on screen in step; id 0 with an empty name
// stands for no client.
void TfrmfilterBill::setClient(int id, const QString &name)
{
    FIDC = id;
    lbCliente->setText(name);
}

qv::mainwin::docs::ElectronicFilter TfrmfilterBill::filter() const
{
    qv::mainwin::docs::ElectronicFilter f;
    // No checked button gives -1, which is read as 0, all records.
    f.type = rgType->checkedId() < 0 ? 0 : rgType->checkedId();
    f.byDate = chDate->isChecked();
    f.from = dtInicial->date();
    f.to = dtFinal->date();
    f.byClient = chClient->isChecked();
    f.clientId = FIDC;
    f.byUid = chBill->isChecked();
    f.uid = edBill->text();
    f.byFolio = chFolio->isChecked();
    f.folio = spnFolio->value();
    return f;
}
