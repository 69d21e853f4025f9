// The note picker, the document picker, the related-UUID picker and the concept
// editor driven offscreen.

#include "../../core/ui/test_frm_helpers.h"
#include "test_working_copy_fixture.h"
#include "accounts/notes/frm_Listanotas.h"
#include "accounts/notes/frm_MultiSelectDatos.h"
#include "accounts/uuid/frm_Adduuid.h"
#include "accounts/uuid/frm_EditorItemsBills.h"
#include "accounts/ui/AccountsWindows.h"
#include "TestEnv.h"
#include "dialogs/frm_splashload.h"
#include "sales/seams/SalesSeams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace qv::acct;

namespace {

QString fixture(const char *name)
{
    // The macro must expand to a string literal, because the compiler joins it to the "/" beside
    // it. The name is read as Latin-1.
    return QStringLiteral(QV_ACCOUNTS_FIXTURES "/") + QLatin1String(name);
}

// What the loading window showed: its text and bar when it opened, and its text,
// bar and maximum when it closed.
class LoadingWatch : public QObject {
public:
    // A filter on the application sees the events of its widgets, so a window created deep inside
    // the code under test is caught without a pointer to it. The watch must therefore exist before
    // the call that opens the window.
    LoadingWatch() { qApp->installEventFilter(this); }
    ~LoadingWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The cast gives null for any other kind of object, and both checks below then skip the
        // event.
        auto *w = qobject_cast<Tfrmsplashload *>(o);
        // A filter runs before the receiver handles the event, so this is the state the window was
        // shown with, for example "Cargando Notas 0".
        if (w && e->type() == QEvent::Show)
            opened << QStringLiteral("%1 %2").arg(w->Panel->text()).arg(w->prbBar->value());
        // The closing entry adds the maximum: a bar that ended full after two steps reads "...
        // 2/2".
        if (w && e->type() == QEvent::Hide)
            closed << QStringLiteral("%1 %2/%3").arg(w->Panel->text()).arg(w->prbBar->value()).arg(w->prbBar->maximum());
        // False lets the event go on to its receiver; true would swallow the events of the whole
        // application.
        return false;
    }
    // One entry is added per show or hide, so comparing with a one-element list also checks that
    // the window opened and closed just once.
    QStringList opened, closed;
};

class PickerWindows : public qvtest::SaleFixture {
protected:
    // Inserts only the header of a note, for client 1 unless told otherwise. The amounts are fixed
    // at 10 + 1.6 = 11.6 so that tests can work out sums, and the date is today so that a search
    // by date can find it.
    void note(int id, int folio, int status, int client = 1)
    {
        main(QStringLiteral("insert into documents (id, doc_no, id_status, id_class, b_timbrado, id_client, doc_date, "
                            "amount_sub, amount_tax, amount_total) values (?, ?, ?, 0, 0, ?, ?, 10, 1.6, 11.6)"),
             {id, folio, status, client, QDate::currentDate()});
    }
};

// "1, 2,3" lists those notes; "1,x" is refused and nothing stays listed; the
// ticks reach memFolios on "Seleccionar".
TEST_F(PickerWindows, NotePickerByFolios)
{
    main(QStringLiteral("insert into cat_clients (id, name, rfc) values (20, 'Con RFC', 'GOMA800101AB1')"));
    // Folios 1 to 4 get ids 401 to 404, which keeps a folio from passing for an id. They belong to
    // client 1, not to the picker's client 20, and are listed all the same: the search by folio
    // does not filter by client.
    for (int f = 1; f <= 4; ++f)
        note(400 + f, f, 1);
    TfrmListanotas w;
    w.FIDCliente = 20;
    w.show();
    EXPECT_EQ(w.pnRfc->text(), QStringLiteral("GOMA800101AB1 - Con RFC"));
    EXPECT_TRUE(w.chAgrupar->isVisible());
    QTest::keyClicks(w.edFolios, QStringLiteral("1, 2,3"));
    QTest::mouseClick(w.cmdFiltro, Qt::LeftButton);
    ASSERT_EQ(w.model()->rowCount(), 3);
    // Three notes of 10, 1.6 and 11.6 add up to 30.00, 4.80 and 34.80; folio 4 was not asked for
    // and must not count.
    EXPECT_EQ(w.lbSumas->text(), QStringLiteral("Subtotal: $30.00   IVA: $4.80   Total: $34.80"));
    // Rows count from 0, so this makes the second note current, and the button then ticks that
    // one: folio 2, id 402.
    w.tvNotas->setCurrentIndex(w.model()->index(1, 1));
    QTest::mouseClick(w.cmdActivar, Qt::LeftButton);
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(tickedDocuments(memFolios()), QList<int>{402});

    TfrmListanotas again;
    again.FIDCliente = 20;
    again.show();
    // memFolios outlives the dialog and held 402 a moment ago. A new picker has to start with it
    // empty, or the earlier choice would leak into this one.
    EXPECT_TRUE(memFolios().empty());
    QTest::keyClicks(again.edFolios, QStringLiteral("1, 2"));
    QTest::mouseClick(again.cmdFiltro, Qt::LeftButton);
    ASSERT_EQ(again.model()->rowCount(), 2);
    // The text is replaced, not typed after the old one. The two rows listed just before are what
    // make the zero rows below prove that the refusal cleared the list.
    again.edFolios->setText(QStringLiteral("1,x"));
    QTest::mouseClick(again.cmdFiltro, Qt::LeftButton);
    EXPECT_TRUE(messages->last().contains(QStringLiteral("\"x\"")));
    EXPECT_EQ(again.model()->rowCount(), 0);
    EXPECT_TRUE(memFolios().empty());
    again.edFolios->clear();
    QTest::mouseClick(again.cmdFiltro, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("Los folios son obligatorios."));
}

// The pending box lists status 0 instead of 1; by date both boxes are needed;
// the generic RFC hides the grouping box.
TEST_F(PickerWindows, NotePickerPendingAndGenericRfc)
{
    // The generic RFC is stored with a space on each side, so the grouping box is hidden only if
    // the comparison ignores them.
    main(QStringLiteral("insert into cat_clients (id, name, rfc) values (21, 'Mostrador', ' XAXX010101000 ')"));
    note(501, 1, 1);
    note(502, 2, 0);
    TfrmListanotas w;
    w.FIDCliente = 21;
    w.show();
    EXPECT_FALSE(w.chAgrupar->isVisible());
    w.rbFecha->setChecked(true);
    EXPECT_FALSE(w.edFolios->isEnabled());
    QTest::mouseClick(w.cmdFiltro, Qt::LeftButton);
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.model()->row(0).Folio, 1);
    // The box swaps one status for the other instead of adding to the list: there is still one
    // row, but now it is folio 2, the note with status 0.
    w.chPendientes->setChecked(true);
    QTest::mouseClick(w.cmdFiltro, Qt::LeftButton);
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.model()->row(0).Folio, 2);
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + "/lista_notas.png"));
}

// The document picker filters by the client chosen with its button and applies the ticks.
TEST_F(PickerWindows, DocumentPicker)
{
    main(QStringLiteral("insert into cat_clients (id, name) values (22, 'Veintidos')"));
    // The two notes differ in client, 22 against 1, so the single row listed later shows that the
    // client filter was applied.
    note(601, 7, 0, 22);
    note(602, 8, 0, 1);
    TfrmMultiSelectDatos w;
    // Takes the place of the client search: it fills the id and name through the references and
    // returns true for "a client was chosen".
    w.pickClient = [](int &id, QString &name) { id = 22; name = QStringLiteral("Veintidos"); return true; };
    w.show();
    QTest::mouseClick(w.cmdOk, Qt::LeftButton); // nothing listed: stays open
    EXPECT_TRUE(w.isVisible());
    w.cbTipo->setCurrentIndex(1);
    QTest::mouseClick(w.tbClients, Qt::LeftButton);
    QTest::mouseClick(w.cxButton1, Qt::LeftButton);
    ASSERT_EQ(w.model()->rowCount(), 1);
    // visualRect answers in viewport coordinates, which is why the clicks below go to the viewport
    // and not to the table itself.
    const QRect r = w.tvNotas->visualRect(w.model()->index(0, 2));
    // The single click comes first because an item view accepts a double click only on the cell
    // that was last pressed.
    QTest::mouseClick(w.tvNotas->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.tvNotas->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FIDC, 22);
    EXPECT_EQ(tickedDocuments(memFolios()), QList<int>{601});
}

// A broken file, or one of a kind that cannot be related, is refused with its
// message and clears what a file read before had filled, so "&Ok" cannot
// relate the earlier document in its place.
TEST_F(PickerWindows, UuidPickerClearsFieldsOnARefusedFile)
{
    // Holds the same UUID as complemento_pago.xml, so loading that file has to find this row and
    // set FIDBILL to 72.
    main(QStringLiteral("insert into electronic_comple (id, uid_complemento, st_cancelado) values (72, "
                        "'7A7A7A7A-1111-4000-8000-00000000BB02', 0)"));
    TfrmAdduuid w;
    w.show();
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("No se capturó un folio de factura."));
    // Each round loads the good file first, so that there are values for the refused file to
    // clear; on an empty window the checks would pass by themselves.
    for (const char *file : {"roto.xml", "nota_credito.xml"}) {
        w.loadXml(fixture("complemento_pago.xml"));
        ASSERT_EQ(w.edUuid->text(), QStringLiteral("7A7A7A7A-1111-4000-8000-00000000BB02"));
        EXPECT_EQ(w.FIDTipo, 1);
        EXPECT_EQ(w.FIDBILL, 72);
        w.loadXml(fixture(file));
        EXPECT_EQ(w.edUuid->text(), QString()) << file;
        EXPECT_EQ(w.FIDBILL, 0) << file;
        // The cleared kind is -1, not 0, unlike FIDBILL above.
        EXPECT_EQ(w.FIDTipo, -1) << file;
        EXPECT_EQ(w.FRuta, QString()) << file;
        EXPECT_EQ(w.FTotal, qv::Currency()) << file;
        QTest::mouseClick(w.cmdOk, Qt::LeftButton);
        EXPECT_EQ(messages->last(), QStringLiteral("No se capturó un folio de factura.")) << file;
        EXPECT_NE(w.result(), QDialog::Accepted) << file;
    }
    // The whole record is searched, because the clicks on "&Ok" and the second file have since put
    // other messages last.
    EXPECT_TRUE(std::any_of(messages->asked.begin(), messages->asked.end(), [](const auto &m) {
                       return m.msg.startsWith(QStringLiteral("El archivo XML no está bien formado"));
                   }));
    // A refusal leaves the window usable: a good file loaded afterwards is accepted.
    w.loadXml(fixture("complemento_pago.xml"));
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// A price of exactly 0 needs the confirmation; No keeps the editor open.
TEST_F(PickerWindows, ConceptZeroPriceNeedsConfirmation)
{
    TfrmEditorItemsBills w;
    w.show();
    QTest::keyClicks(w.edDesc, QStringLiteral("servicio"));
    EXPECT_EQ(w.edDesc->text(), QStringLiteral("SERVICIO"));
    w.curCost->setValue(0);
    // The answer is set before the click, since the question is asked and answered while the click
    // is being handled.
    messages->answers = {mrNo};
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("Operación cancelada."));
    EXPECT_TRUE(w.isVisible());
    messages->answers = {mrYes};
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FTotal, qv::Currency());
}

// The editor's "Notas" through the installed picker: the public in general gets
// one global line per ticked note, and the choice carries the client, ids and folios.
TEST_F(PickerWindows, NotesForInvoiceFillTheWorkingCopy)
{
    installAccountsWindows();
    main(QStringLiteral("insert into cat_clients (id, name, rfc) values (23, 'Publico', 'XAXX010101000')"));
    // Notes 601 and 602 have folios 7 and 8 and one line each, 701 and 702, whose amounts match
    // those of the header.
    for (int i : {1, 2}) {
        note(600 + i, 6 + i, 1, 23);
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, price, tax, total, precio_real, "
                            "importe_neto, monto_desc) values (?, ?, 1, 1, 10, 1.6, 11.6, 11.6, 10, 0)"),
             {700 + i, 600 + i});
    }
    // Must be registered before the picker is asked for: the picker is modal, and the call below
    // returns only once this has closed it.
    qvtest::onNextModal([](QWidget *w) {
        auto *picker = qobject_cast<TfrmListanotas *>(w);
        ASSERT_NE(picker, nullptr);
        picker->edFolios->setText(QStringLiteral("7,8"));
        QTest::mouseClick(picker->cmdFiltro, Qt::LeftButton);
        picker->chSelect->setChecked(true);
        QTest::mouseClick(picker->cmdOk, Qt::LeftButton);
    });
    LoadingWatch loading;
    qv::NotesChoice choice;
    ASSERT_TRUE(qv::salesSeams().pickNotesForInvoice(nullptr, 23, choice));
    EXPECT_EQ(choice.clientId, 23);
    EXPECT_FALSE(choice.pendientes);
    EXPECT_EQ(choice.ids, (QList<int>{601, 602}));
    EXPECT_EQ(choice.folios, (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 2);
    // One step of the loading window per note, in folio order.
    EXPECT_EQ(loading.opened, QStringList{QStringLiteral("Cargando Notas 0")});
    EXPECT_EQ(loading.closed, QStringList{QStringLiteral("Cargando Nota No. 8 2/2")});
}

// For a named client the loading window steps through the notes' lines; a choice
// of no note is refused with the loader's message, loads nothing and is no choice.
TEST_F(PickerWindows, NotesOfANamedClientShowTheirLoadingAndAnEmptyChoiceIsRefused)
{
    installAccountsWindows();
    // Hides the fixture's own recorder of the same name for the rest of this test, hence the dot
    // instead of the arrow further down.
    qvtest::MessageRecorder messages;
    main(QStringLiteral("insert into cat_clients (id, name, rfc) values (24, 'Ferretería', 'XIQB891116QE4')"));
    note(610, 9, 1, 24);
    // Braced values are evaluated left to right, so the increment comes before the subtraction:
    // "Tornillo" gets id 711 and seq 1, "Tuerca" id 712 and seq 2.
    int line = 710;
    for (const char *desc : {"Tornillo", "Tuerca"})
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, price, tax, total, precio_real, "
                            "importe_neto, monto_desc, desc_short) values (?, 610, ?, 1, 10, 1.6, 11.6, 11.6, 10, 0, ?)"),
             {++line, line - 710, QLatin1String(desc)});
    for (bool tick : {true, false}) {
        SCOPED_TRACE(tick);
        qvtest::onNextModal([tick](QWidget *w) {
            auto *picker = qobject_cast<TfrmListanotas *>(w);
            ASSERT_NE(picker, nullptr);
            QTest::mouseClick(picker->edFolios, Qt::LeftButton);
            QTest::keyClicks(picker->edFolios, QStringLiteral("9"));
            QTest::mouseClick(picker->cmdFiltro, Qt::LeftButton);
            // A check box reacts only over its mark and text. The click goes near the left edge,
            // at half height, because the middle of a wide box could miss both.
            if (tick)
                QTest::mouseClick(picker->chSelect, Qt::LeftButton, {}, QPoint(4, picker->chSelect->height() / 2));
            QTest::mouseClick(picker->cmdOk, Qt::LeftButton);
        });
        LoadingWatch loading;
        qv::NotesChoice choice;
        EXPECT_EQ(qv::salesSeams().pickNotesForInvoice(nullptr, 24, choice), tick);
        if (tick) {
            EXPECT_EQ(choice.ids, QList<int>{610});
            EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 2);
            // A single note is loaded here, so the 2/2 below counts its two lines, not notes, and
            // the last text names the second line.
            EXPECT_EQ(loading.opened, QStringList{QStringLiteral("Cargando conceptos 0")});
            EXPECT_EQ(loading.closed, QStringList{QStringLiteral("Cargando registro : Tuerca 2/2")});
        } else {
            EXPECT_TRUE(choice.ids.isEmpty());
            EXPECT_TRUE(messages.saw(QStringLiteral("No se seleccionaron notas para facturar.")));
            // The refusal comes before any loading, so the window never appears.
            EXPECT_TRUE(loading.opened.isEmpty());
        }
    }
}

} // namespace
