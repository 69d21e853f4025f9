#pragma once
// The small editors of the catalogue manager, described as data.
//
// Every editor that keeps a catalogue row with more than a name (localities,
// taxes, trucks, ...) is one EditorDef: its controls (each bound to one column),
// its refusals in the order they run, its duplicate test and, for a few, columns
// derived from the controls at OK. One window (TfrmCatalogueEditor) shows any
// def and one save writes any of them, so the rules below hold for all:
//
// - every value is bound; a text is upper-cased and trimmed only where its
//   field says so, and a look-up or check box never set is 0;
// - the refusals run in order and the first one stops with its message;
// - the duplicate test compares trimmed, upper-cased texts over the whole table
//   (blank-insensitive ones also drop every blank), leaving out the row edited;
// - the write is one statement in its own transaction; when the database
//   refuses it the outcome carries the database's message and the editor stays
//   open (nothing is half written).

#include "core/db/ReadCheck.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

class TdmData;

namespace qv::products {

enum class EditorKind {
    Localidad,     // TfrmEditorloc
    Municipio,     // TfrmEditorcities
    Estado,        // TfrmEditorEdo
    Color,         // TfrmEditorColores
    Modelo,        // TfrmModelEditor
    Mecanico,      // TfrmMecanicoEditor
    Chofer,        // Tfrmeditorchoferes
    Camion,        // TfrmEditorcamiones
    Categoria,     // TfrmEditorCategoria
    AreaImpresion, // TfrmeditorAreaprint
    MotEntrada,    // TfrmEditorMotEntradas
    Mesa,          // TfrmEditorMesas
    Aseguradora,   // TfrmCfdiAseguradora
    PermisoSct,    // TfrmCfdiPermisoSCT
    SubGrupo,      // TfrmSubGrupoCliente
    Unidad,        // TfrmUnitEditor
    Impuesto,      // TfrmTaxEditor
    Cuenta,        // TfrmAccntEditor
    Vendedor,      // TfrmeditorSeller
};

enum class FieldKind {
    Text,    // a line edit; the value is its text
    Lookup,  // a list of rows of lookupSql (id first, then the columns shown); the value is the id, 0 for none
    Choice,  // a fixed list (choices); the value is the chosen item's value
    Check,   // 0/1
    Spin,    // a whole number
    Factor,  // a number typed in the box's locale; the value is its text
    Color,   // a colour picker; the value is the colour as decimal text, red in the low byte
    Printer, // the printers installed; the value is the name as typed or chosen
};

struct EditorChoice {
    int value;
    QString text;
    QString extra; // a second column shown beside the text
};

struct EditorField {
    const char *column;     // written column; nullptr for none
    const char *objectName; // of the control
    QString caption;
    FieldKind kind = FieldKind::Text;
    bool upper = false;
    bool trim = false;
    // Lookup rows: "id, shown columns ..."; with `dependsOn` one value is bound, the id of that field.
    QString lookupSql;
    int dependsOn = -1;
    std::vector<EditorChoice> choices;
};

enum class BoxKind { Error, Information, Warning, None };

enum class CheckRule {
    Empty,          // blank text after trimming, or a look-up left at 0
    ZeroNumber,     // a factor that reads as 0 or not as a number
    EmptyWhenOn,    // Empty, only while the check field `when` is on
};

struct EditorCheck {
    int field;
    CheckRule rule;
    BoxKind box;
    QString message; // empty with BoxKind::None: refused without a message
    int when = -1;
};

enum class DuplicateRule { None, Trimmed, BlankInsensitive, TrimmedInClass };

struct DuplicateTest {
    DuplicateRule rule = DuplicateRule::None;
    int field = -1;      // the field whose text is compared
    const char *column = nullptr;
    int classField = -1; // TrimmedInClass: the field holding the class id
    BoxKind box = BoxKind::Error;
    QString message;
};

// What the window knows beyond its controls.
struct EditorContext {
    bool printByCategory = false; // TdmData::print_prod_x_categoria
};

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

struct EditorDef {
    EditorKind kind;
    const char *formName; // the window's class and object name
    QString caption;
    const char *table;
    std::vector<EditorField> fields;
    std::vector<EditorCheck> checks;
    DuplicateTest duplicate;
    // Columns derived at OK from the controls (taxes, categories, print areas).
    void (*finish)(const std::vector<QVariant> &values, const EditorContext &context, ColumnValues &columns) = nullptr;
};

const EditorDef &editorSpec(EditorKind kind);

// The value of field `index` as the save will write it (upper case and trimming applied).
QVariant fieldValue(const EditorDef &def, int index, const QVariant &raw);

struct EditorOutcome {
    bool ok = false;
    QString message;
    BoxKind box = BoxKind::None;
    int focusField = -1;
    bool refusedByDatabase = false;
};

// The refusals and the duplicate test, in order; ok when none refuses.
EditorOutcome validateEditor(const QSqlDatabase &db, const EditorDef &def, int tag, int fid,
                             const std::vector<QVariant> &values);
// The columns written by OK, derived columns included.
ColumnValues editorColumns(const EditorDef &def, const std::vector<QVariant> &values, const EditorContext &context);
// The columns OK writes of row `fid` as stored now, kept when the window loads it. Throws DbError.
ReadCheck::Columns editorRowAsLoaded(const QSqlDatabase &db, const EditorDef &def, int fid,
                                     const EditorContext &context = {});
// Validates and writes: an insert for tag 0, an update of row `fid` for tag 1.
// An update given `loaded` writes nothing when another till changed or deleted
// the row since, and says so.
EditorOutcome saveEditor(TdmData &dm, const EditorDef &def, int tag, int fid, const std::vector<QVariant> &values,
                         const EditorContext &context = {}, const ReadCheck::Columns &loaded = {});
// The row `fid` as the controls show it; nullopt when it is gone.
std::optional<std::vector<QVariant>> loadEditorRow(const QSqlDatabase &db, const EditorDef &def, int fid);

// One look-up list: id, then the shown columns.
struct LookupRow {
    int id = 0;
    QStringList texts;
};
std::vector<LookupRow> lookupRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// CAT_COLOR.NAME holds a colour as decimal text with red in the low byte.
QString colorText(int red, int green, int blue);
// nullopt when the text is not such a number.
std::optional<std::tuple<int, int, int>> colorFromText(const QString &text);

// A text typed in a number box, read in `locale` (or with a point); nullopt when it is no number.
std::optional<double> readNumber(const QString &text);

} // namespace qv::products
