/*
 * Describes the small catalogue editors as data and runs them all through the same code. A
 * definition names the table, its fields, the checks, the duplicate test and an optional finishing
 * step; the raw control values travel as a vector in field order. Loading fills that vector,
 * validation tests it, editorColumns turns it into column values and saveEditor writes them in one
 * transaction. For an edit, the columns read by editorRowAsLoaded are compared again just before
 * the update, so a row changed meanwhile is not overwritten. Tag 1 means edit the row fid; other
 * tags insert.
 */
#include "products/catalogues/CatalogueEditors.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"

#include <QLocale>

namespace qv::products {

namespace {

// Lookup queries return the id first and the texts to show after it, which is the layout
// lookupRows reads.
const QString kCountries = QStringLiteral("select id, name from cat_countries order by name");
// The single ? takes the value of the parent field, here the chosen country. A query with a ?
// therefore needs a dependsOn index in its lookup field.
const QString kStatesOfCountry =
    QStringLiteral("select s.id, s.name from cat_states s where s.id_pais = ? order by s.name");
const QString kCitiesOfState =
    QStringLiteral("select s.id, s.name from cat_cities s where s.id_state = ? order by s.name");
const QString kBrands = QStringLiteral("select id, name from cat_brands order by name");
const QString kModelsOfBrand =
    QStringLiteral("select m.id, m.name from cat_modelo m where m.id_marca = ? order by m.name");

// A text field is stored as typed unless upper or trim is set; fieldValue applies both when the
// value is saved or compared.
EditorField text(const char *column, const char *object, const QString &caption, bool upper = false, bool trim = false)
{
    EditorField f{column, object, caption};
    f.upper = upper;
    f.trim = trim;
    return f;
}

EditorField field(const char *column, const char *object, const QString &caption, FieldKind kind)
{
    EditorField f{column, object, caption};
    f.kind = kind;
    return f;
}

// dependsOn is the index, within the same definition, of the field whose value fills the query's
// ?; -1 means the list stands alone.
EditorField lookup(const char *column, const char *object, const QString &caption, const QString &sql,
                   int dependsOn = -1)
{
    EditorField f = field(column, object, caption, FieldKind::Lookup);
    f.lookupSql = sql;
    f.dependsOn = dependsOn;
    return f;
}

EditorField choice(const char *column, const char *object, const QString &caption, std::vector<EditorChoice> choices)
{
    EditorField f = field(column, object, caption, FieldKind::Choice);
    f.choices = std::move(choices);
    return f;
}

// Shorthand for the usual check. What counts as empty depends on the field's kind, see
// isEmptyValue.
EditorCheck empty(int fieldIndex, BoxKind box, const QString &message)
{
    return {fieldIndex, CheckRule::Empty, box, message};
}

// Adds the tax columns that have no control of their own. Kind -1 gives B_EXENTO 1 and FACTOR
// "Exento"; kinds 0 to 3 give 0 and "Tasa". It reads value 0, so TIPO must stay the first field of
// the tax definition.
void finishTax(const std::vector<QVariant> &values, const EditorContext &, ColumnValues &columns)
{
    const int kind = values.at(0).toInt();
    columns.emplace_back(QStringLiteral("B_EXENTO"), kind == -1 ? 1 : 0);
    columns.emplace_back(QStringLiteral("FACTOR"), kind == -1 ? QStringLiteral("Exento") : QStringLiteral("Tasa"));
    columns.emplace_back(QStringLiteral("B_VIEW"), 1);
    columns.emplace_back(QStringLiteral("B_FACTOR"), 0);
    columns.emplace_back(QStringLiteral("B_APLICARIVA"), 0);
}

// Overwrites a column already in the list and adds nothing when the name is absent, so the set of
// columns stays the same whatever the values are. editorRowAsLoaded depends on that.
void set(ColumnValues &columns, const QString &column, const QVariant &value)
{
    for (auto &c : columns)
        if (c.first.compare(column, Qt::CaseInsensitive) == 0)
            c.second = value;
}

// Clears the print area when it does not apply. With printing by category on, the box unticked and
// area 7 still selected, ID_PRINT_AREA is saved as 0; with the box ticked both columns keep what
// editorColumns put there. Value 1 is the box, so B_IMPRESORA must stay the second field.
void finishCategory(const std::vector<QVariant> &values, const EditorContext &context, ColumnValues &columns)
{
    // Without kitchen printing by category the printer box is disabled and never counts.
    if (!context.printByCategory || values.at(1).toInt() != 1) {
        set(columns, QStringLiteral("B_IMPRESORA"), context.printByCategory ? values.at(1).toInt() : 0);
        set(columns, QStringLiteral("ID_PRINT_AREA"), 0);
    }
}

// Drops the second printer's name when its box (value 2) is off, so a name left in the disabled
// choice is not stored.
void finishPrintArea(const std::vector<QVariant> &values, const EditorContext &, ColumnValues &columns)
{
    if (values.at(2).toInt() != 1)
        set(columns, QStringLiteral("PRINT_NAME2"), QString());
}

// Builds each editor's definition. Checks, duplicate tests, dependsOn and the finishing steps all
// refer to fields by their index in the field list, so inserting or moving a field means adjusting
// those numbers too. Checks run in the order written here, and the first that fails decides the
// message.
std::vector<EditorDef> buildSpecs()
{
    const QString country = QStringLiteral("País");
    std::vector<EditorDef> s;
    // A chain of three lists: the state depends on field 0 (country) and the municipality on field
    // 1 (state). The duplicate test uses field 3, the name, over the whole table and not per
    // municipality.
    s.push_back({EditorKind::Localidad, "TfrmEditorloc", QStringLiteral("Editor localidad"), "CAT_LOCS",
                 {lookup("ID_PAIS", "lucbPais", country, kCountries),
                  lookup("ID_EDO", "lucbState", QStringLiteral("Estado"), kStatesOfCountry, 0),
                  lookup("ID_CITIE", "lucbCity", QStringLiteral("Municipio"), kCitiesOfState, 1),
                  text("NAME", "edName", QStringLiteral("Localidad"), true, true),
                  text("CLAVE", "edClave", QStringLiteral("Clave"), false, true)},
                 {empty(0, BoxKind::Error, QStringLiteral("No se ha selecionado un pais.")),
                  empty(1, BoxKind::Error, QStringLiteral("No se ha selecionado un estado.")),
                  empty(2, BoxKind::Error, QStringLiteral("No se ha seleccionado un municipio.")),
                  empty(3, BoxKind::Error, QStringLiteral("No se ha capturado un nombre de localidad."))},
                 {DuplicateRule::Trimmed, 3, "name", -1, BoxKind::Error, QStringLiteral("La localidad ya existe.")}});
    s.push_back({EditorKind::Municipio, "TfrmEditorcities", QStringLiteral("Editor municipios"), "CAT_CITIES",
                 {lookup("ID_PAIS", "lucbPais", country, kCountries),
                  lookup("ID_STATE", "lucbState", QStringLiteral("Estado"), kStatesOfCountry, 0),
                  text("NAME", "edName", QStringLiteral("Municipio"), true, true),
                  text("CLAVE", "edClave", QStringLiteral("Clave"), false, true)},
                 {empty(0, BoxKind::Error, QStringLiteral("No se ha selecionado un país.")),
                  empty(1, BoxKind::Error, QStringLiteral("No se ha selecionado un estado.")),
                  empty(2, BoxKind::Error, QStringLiteral("No se ha capturado un nombre de municipio."))},
                 {DuplicateRule::Trimmed, 2, "name", -1, BoxKind::Error, QStringLiteral("El Municipio ya existe.")}});
    s.push_back({EditorKind::Estado, "TfrmEditorEdo", QStringLiteral("Editor de estados"), "CAT_STATES",
                 {lookup("ID_PAIS", "lucbPais", country, kCountries),
                  text("NAME", "edName", QStringLiteral("Estado"), false, true),
                  text("CLAVE", "edClave", QStringLiteral("Clave"), false, true)},
                 {empty(0, BoxKind::Error, QStringLiteral("No se ha selecionado un país.")),
                  empty(1, BoxKind::Error, QStringLiteral("No se ha capturado el nombre del estado."))},
                 {DuplicateRule::Trimmed, 1, "name", -1, BoxKind::Error, QStringLiteral("El Estado ya existe.")}});
    // The colour field is built in a lambda because field() leaves trim off and it is needed here.
    // The duplicate test looks at the description, field 1, so two rows may hold the same colour
    // under different descriptions.
    s.push_back({EditorKind::Color, "TfrmEditorColores", QStringLiteral("Editor de colores"), "CAT_COLOR",
                 {[] {
                      EditorField f = field("NAME", "cbColor", QStringLiteral("Color"), FieldKind::Color);
                      f.trim = true;
                      return f;
                  }(),
                  text("DESC_", "edDesc", QStringLiteral("Descripción"), true, true)},
                 {empty(0, BoxKind::Information, QStringLiteral("No se ha capturado el color."))},
                 {DuplicateRule::BlankInsensitive, 1, "desc_", -1, BoxKind::Error,
                  QStringLiteral("La descripción de color ya existe.")}});
    // Both checks carry the same text, so the user reads one message whichever value is absent;
    // the outcome still tells which field was refused. Equal models are not searched for.
    s.push_back({EditorKind::Modelo, "TfrmModelEditor", QStringLiteral("Modelo"), "CAT_MODELO",
                 {lookup("ID_MARCA", "lucbMarca", QStringLiteral("Marca"), kBrands),
                  text("NAME", "edModelo", QStringLiteral("Modelo"), false, true)},
                 {empty(0, BoxKind::Information, QStringLiteral("Es necesario introducir los datos de marca y de modelo.")),
                  empty(1, BoxKind::Information, QStringLiteral("Es necesario introducir los datos de marca y de modelo."))},
                 {}});
    s.push_back({EditorKind::Mecanico, "TfrmMecanicoEditor", QStringLiteral("Editor de mecánicos"), "MECANICOS",
                 {text("RFC", "edRfc", QStringLiteral("RFC"), false, true),
                  text("CURP", "edCurp", QStringLiteral("Curp"), false, true),
                  text("NAME", "edName", QStringLiteral("Nombre"), false, true),
                  text("ADDR", "edAddr", QStringLiteral("Dirección"), false, true),
                  text("PHONE", "edPhone", QStringLiteral("Teléfono"), false, true),
                  field("STATUS", "chActivo", QStringLiteral("Mecánico activo"), FieldKind::Check)},
                 {empty(2, BoxKind::Information, QStringLiteral("No se ha capturado el nombre del mecánico."))},
                 {DuplicateRule::BlankInsensitive, 2, "name", -1, BoxKind::Error,
                  QStringLiteral("El nombre ya se encuentra capturado.")}});
    s.push_back({EditorKind::Chofer, "Tfrmeditorchoferes", QStringLiteral("Choferes"), "CAT_CHOFERES",
                 {text("NAME", "edName", QStringLiteral("Nombre"), false, true),
                  text("PHONE", "edPhone", QStringLiteral("Teléfono"), false, true),
                  text("LICENCIA", "edLicencia", QStringLiteral("Licencia"), false, true),
                  text("RFC", "edRfc", QStringLiteral("RFC"), false, true),
                  lookup("ID_FIG_TRANS", "lucbCategoria", QStringLiteral("Categoría"),
                         QStringLiteral("select id, desc_ from sat_clv_fig_transporte order by id"))},
                 {empty(0, BoxKind::Information, QStringLiteral("No se ha capturado el nombre del chofer.")),
                  empty(2, BoxKind::Information, QStringLiteral("No se ha capturado el Número de licencia."))},
                 {}});
    // Only the plate is required; a list left without a choice is stored as 0. The plate is
    // compared without blanks or case, so "ABC 123" and "abc123" count as the same vehicle.
    s.push_back({EditorKind::Camion, "TfrmEditorcamiones", QStringLiteral("Editor de camiones"), "CAT_CAMIONES",
                 {lookup("ID_MARCA", "lucbMarca", QStringLiteral("Marca"), kBrands),
                  lookup("ID_MODELO", "lucbModelo", QStringLiteral("Modelo"), kModelsOfBrand, 0),
                  lookup("ID_COLOR", "lucbColor", QStringLiteral("Color"),
                         QStringLiteral("select id, desc_ from cat_color order by desc_")),
                  text("YEAR_", "edYear", QStringLiteral("Año"), false, true),
                  text("PLACA", "edPlaca", QStringLiteral("Placa"), true, true),
                  lookup("ID_PERMISO", "lucbPermiso", QStringLiteral("Permiso"),
                         QStringLiteral("select c.id, c.num_permiso, cp.clave from cat_permisosct c "
                                        "left join sat_clv_permisos cp on cp.id = c.id_tipopermiso order by c.id")),
                  lookup("ID_CONFVEHICULAR", "lucbConfig", QStringLiteral("Configuración autotransporte"),
                         QStringLiteral("select id, desc_, clave from sat_clv_conf_autotrans order by id")),
                  lookup("ID_ASEGURADORA", "lucbAseguradora", QStringLiteral("Aseguradora"),
                         QStringLiteral("select id, poliza, name from cat_aseguradora order by id"))},
                 {empty(4, BoxKind::Information, QStringLiteral("No se ha capturado la placa del vehículo."))},
                 {DuplicateRule::BlankInsensitive, 4, "placa", -1, BoxKind::Error,
                  QStringLiteral("El número de placa ya se encuentra capturado para el cliente seleccionado.")}});
    // The print area is required only while field 1, the printer box, is ticked; the last number
    // of that check names the box. finishCategory later clears the area when the box is off.
    s.push_back({EditorKind::Categoria, "TfrmEditorCategoria", QStringLiteral("Editor de categorías"), "CAT_CATS",
                 {text("NAME", "edDesc", QStringLiteral("Descripción")),
                  field("B_IMPRESORA", "chAsigprint", QStringLiteral("Asignar impresora"), FieldKind::Check),
                  lookup("ID_PRINT_AREA", "lucbPrintArea", QStringLiteral("Área de impresión"),
                         QStringLiteral("select id, print_name, name from cat_print_area order by id")),
                  field("B_SHOW", "chShow", QStringLiteral("Mostrar en punto de venta"), FieldKind::Check),
                  field("B_NOTVENTA", "chNoventa", QStringLiteral("Insumos"), FieldKind::Check),
                  field("ONLY_TABLET", "chTablet", QStringLiteral("Mostrar en tabletas"), FieldKind::Check)},
                 {empty(0, BoxKind::Warning, QStringLiteral("La descripción es obligatoria.")),
                  {2, CheckRule::EmptyWhenOn, BoxKind::Warning, QStringLiteral("Seleccione la impresora."), 1}},
                 {},
                 finishCategory});
    // The first printer is always required, the second only when field 2 is ticked.
    // finishPrintArea reads that same index.
    s.push_back({EditorKind::AreaImpresion, "TfrmeditorAreaprint", QStringLiteral("Area de impresión"),
                 "CAT_PRINT_AREA",
                 {text("NAME", "edDesc", QStringLiteral("Descripción")),
                  field("PRINT_NAME", "cbPrint1", QStringLiteral("Impresora 1"), FieldKind::Printer),
                  field("B_USEPRINT2", "chPrint2",
                        QStringLiteral("Usar impresora 2 (Esta puede configurarse para usuario especificos con "
                                       "áreas especificas)"),
                        FieldKind::Check),
                  field("PRINT_NAME2", "cbPrint2", QStringLiteral("Impresora 2"), FieldKind::Printer)},
                 {empty(0, BoxKind::Warning, QStringLiteral("La descripción es obligatoria.")),
                  empty(1, BoxKind::Warning, QStringLiteral("La impresora es obligatoria.")),
                  {3, CheckRule::EmptyWhenOn, BoxKind::Warning, QStringLiteral("No ha seleccionado la impresora 2"), 2}},
                 {},
                 finishPrintArea});
    s.push_back({EditorKind::MotEntrada, "TfrmEditorMotEntradas", QStringLiteral("Motivos de entrada a inventarios"),
                 "CAT_IN_DESC",
                 {text("NAME", "edDesc", QStringLiteral("Descripción")),
                  field("B_ENTRADA", "chCompras", QStringLiteral("Entrada por motivo de compra a proveedor"),
                        FieldKind::Check)},
                 {empty(0, BoxKind::Error, QStringLiteral("No se capturó la descripción."))},
                 {}});
    // There are no checks and no duplicate test, so any table number and description is accepted.
    // The status is stored as the number beside its text, 0 to 5.
    s.push_back({EditorKind::Mesa, "TfrmEditorMesas", QStringLiteral("Editor de mesas"), "CAT_MESAS",
                 {field("NO_MESA", "spnNoMesa", QStringLiteral("No. Mesa"), FieldKind::Spin),
                  text("NAME", "edDesc", QStringLiteral("Descripción")),
                  choice("ESTATUS", "cbEstatus", QStringLiteral("Estatus"),
                         {{0, QStringLiteral("DISPONIBE")},
                          {1, QStringLiteral("OCUPADO")},
                          {2, QStringLiteral("RESERVADO")},
                          {3, QStringLiteral("SUCIO")},
                          {4, QStringLiteral("FUERA DE SERVICIO")},
                          {5, QStringLiteral("OCULTAR MESA")}})},
                 {},
                 {}});
    s.push_back({EditorKind::Aseguradora, "TfrmCfdiAseguradora", QStringLiteral("Aseguradora"), "CAT_ASEGURADORA",
                 {text("NAME", "edName", QStringLiteral("Nombre")), text("POLIZA", "edPoliza", QStringLiteral("Póliza"))},
                 {empty(0, BoxKind::Warning, QStringLiteral("La descripción es obligatoria.")),
                  empty(1, BoxKind::Warning, QStringLiteral("No se ha capturado la póliza."))},
                 {}});
    s.push_back({EditorKind::PermisoSct, "TfrmCfdiPermisoSCT", QStringLiteral("Permiso SCT"), "CAT_PERMISOSCT",
                 {text("NUM_PERMISO", "edNumPermiso", QStringLiteral("Número de permiso")),
                  lookup("ID_TIPOPERMISO", "lucbTipoPermiso", QStringLiteral("Tipo de permiso"),
                         QStringLiteral("select id, desc_ from sat_clv_permisos order by id"))},
                 {empty(0, BoxKind::Warning, QStringLiteral("La descripción es obligatoria.")),
                  empty(1, BoxKind::Warning, QStringLiteral("No se ha seleccionado el tipo de permiso."))},
                 {}});
    // The subgroup name must be unique only within its class: field 0 supplies the class id, so
    // the same name may exist under another one.
    s.push_back({EditorKind::SubGrupo, "TfrmSubGrupoCliente", QStringLiteral("Subgrupo de clientes"),
                 "CAT_CLIENTS_CLASS_SUB",
                 {lookup("ID_CLASS", "lucbGiro", QStringLiteral("Giro cliente"),
                         QStringLiteral("select id, name from cat_client_class order by id")),
                  text("NAME", "edSubGrupo", QStringLiteral("SubGrupo del cliente"), true, true)},
                 {empty(0, BoxKind::Error, QStringLiteral("No se ha selecionado el giro de negocio."))},
                 {DuplicateRule::TrimmedInClass, 1, "name", 0, BoxKind::Error, QStringLiteral("El SubGrupo ya existe.")}});
    // Field 1 is checked twice and the order matters: a blank factor also reads as zero, so with
    // the checks swapped the user would get the message about zero instead of the one about
    // required fields.
    s.push_back({EditorKind::Unidad, "TfrmUnitEditor", QStringLiteral("Unidad de medida"), "CAT_UNITS",
                 {text("NAME", "edName", QStringLiteral("Nombre")),
                  field("FACTOR", "edFactor", QStringLiteral("Factor"), FieldKind::Factor),
                  text("CLAVE", "edClave", QStringLiteral("Clave"))},
                 {empty(0, BoxKind::Error, QStringLiteral("Ambos campos son requeridos.")),
                  empty(1, BoxKind::Error, QStringLiteral("Ambos campos son requeridos.")),
                  {1, CheckRule::ZeroNumber, BoxKind::Error, QStringLiteral("El factor no puede ser cero.")}},
                 {}});
    // The kind comes first because finishTax reads it at index 0. Its number is stored in TIPO,
    // and finishTax derives the exempt flag and FACTOR from it.
    s.push_back({EditorKind::Impuesto, "TfrmTaxEditor", QStringLiteral("Modulo de Captura"), "CAT_TAXES",
                 {choice("TIPO", "lucbTipo", QStringLiteral("Tipo"),
                         {{-1, QStringLiteral("Exento"), QStringLiteral("002")},
                          {0, QStringLiteral("Iva"), QStringLiteral("002")},
                          {1, QStringLiteral("Ieps"), QStringLiteral("003")},
                          {2, QStringLiteral("Isr"), QStringLiteral("001")},
                          {3, QStringLiteral("Ret Impuesto"), QStringLiteral("002")}}),
                  text("CLAVE", "edClave", QStringLiteral("Clave")),
                  text("NAME", "edDesc", QStringLiteral("Descripción")),
                  field("PERC", "spnPerc", QStringLiteral("Porcentaje"), FieldKind::Spin),
                  text("VALOR_TASA", "edTasa", QStringLiteral("Tasa")),
                  field("B_RETENCION", "chRetencion", QStringLiteral("MARCAR COMO RETENCIÓN"), FieldKind::Check)},
                 {empty(2, BoxKind::Error, QStringLiteral("La descripción es obligatoria."))},
                 {},
                 finishTax});
    s.push_back({EditorKind::Cuenta, "TfrmAccntEditor", QStringLiteral("Editor de cuenta"), "CAT_ACCOUNTS",
                 {lookup("ID_BANK", "lucbBanco", QStringLiteral("Banco"),
                         QStringLiteral("select id, name from cat_banks order by name")),
                  text("ACCOUNT", "edCuenta", QStringLiteral("Cuenta")),
                  text("NOTES", "edNotas", QStringLiteral("Notas"))},
                 {empty(0, BoxKind::Error, QStringLiteral("Es necesario seleccionar un banco.")),
                  empty(1, BoxKind::Error, QStringLiteral("Es obligatorio introducir una cuenta."))},
                 {}});
    // A blank name is refused with box kind None and no text, so the outcome is not ok but carries
    // nothing to show.
    s.push_back({EditorKind::Vendedor, "TfrmeditorSeller", QStringLiteral("Editor de vendedores"), "CAT_SELLER",
                 {text("NOMBRE", "edNombre", QStringLiteral("Nombre")),
                  text("TELEFONO", "edTelefono", QStringLiteral("Teléfono")),
                  field("AMOUNT_COMISION", "spnComision", QStringLiteral("% de comisión"), FieldKind::Spin)},
                 {empty(0, BoxKind::None, QString())},
                 {}});
    return s;
}

// Tells whether a raw value counts as not filled in. A lookup is empty at id 0, which is also what
// a null gives; texts are empty when only blanks remain. Choice, spin and check fields always hold
// a value, so an Empty check on one of them never refuses.
bool isEmptyValue(const EditorField &f, const QVariant &v)
{
    switch (f.kind) {
    case FieldKind::Lookup:
        return v.toInt() == 0;
    case FieldKind::Text:
    case FieldKind::Factor:
    case FieldKind::Color:
    case FieldKind::Printer:
        return v.toString().trimmed().isEmpty();
    default:
        return false;
    }
}

} // namespace

const EditorDef &editorSpec(EditorKind kind)
{
    // Built once, on the first call, and never changed afterwards, so the returned reference stays
    // valid while the program runs.
    static const std::vector<EditorDef> defs = buildSpecs();
    for (const EditorDef &s : defs)
        if (s.kind == kind)
            return s;
    // A kind without a definition gets the first one, the locality editor, since a reference has
    // to be returned.
    return defs.front();
}

// Turns the raw value of one control into what the column stores. validateEditor uses it for the
// duplicate test as well, so the name compared is the name that would be saved. An index outside
// the definition throws, because at() checks it.
QVariant fieldValue(const EditorDef &def, int index, const QVariant &raw)
{
    const EditorField &f = def.fields.at(std::size_t(index));
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Color:
    case FieldKind::Printer: {
        QString t = raw.toString();
        if (f.trim)
            t = t.trimmed();
        if (f.upper)
            t = t.toUpper();
        return t;
    }
    case FieldKind::Factor:
        // Text that cannot be read as a number is stored as 0.
        return readNumber(raw.toString()).value_or(0.0);
    case FieldKind::Lookup:
    case FieldKind::Choice:
    case FieldKind::Spin:
        return raw.toInt();
    case FieldKind::Check:
        // Anything other than 1 is stored as 0, a null included.
        return raw.toInt() == 1 ? 1 : 0;
    }
    return raw;
}

// Runs the checks in order and stops at the first refusal, returning its text, box kind and field
// index. The database is asked only once all checks have passed. A database error is not caught
// here; saveEditor turns it into an outcome. The values vector needs one entry per field, in field
// order.
EditorOutcome validateEditor(const QSqlDatabase &db, const EditorDef &def, int tag, int fid,
                             const std::vector<QVariant> &values)
{
    for (const EditorCheck &c : def.checks) {
        const EditorField &f = def.fields.at(std::size_t(c.field));
        const QVariant &v = values.at(std::size_t(c.field));
        bool refused = false;
        switch (c.rule) {
        case CheckRule::Empty:
            refused = isEmptyValue(f, v);
            break;
        case CheckRule::EmptyWhenOn:
            // The c.when index points to the box that switches this requirement on.
            refused = values.at(std::size_t(c.when)).toInt() == 1 && isEmptyValue(f, v);
            break;
        case CheckRule::ZeroNumber:
            // Unreadable text is treated as zero and refused too, so it cannot reach fieldValue
            // and be stored as 0.
            refused = readNumber(v.toString()).value_or(0.0) == 0.0;
            break;
        }
        if (refused)
            return {false, c.message, c.box, c.field};
    }
    const DuplicateTest &d = def.duplicate;
    if (d.rule != DuplicateRule::None) {
        const QString table = QString::fromLatin1(def.table);
        const QString column = QString::fromLatin1(d.column);
        QString name = fieldValue(def, d.field, values.at(std::size_t(d.field))).toString();
        QString sql;
        QVariantList binds;
        if (d.rule == DuplicateRule::BlankInsensitive) {
            // Table and column names cannot be bound, so they are put into the text; they come
            // from the definitions above. What the user typed is always bound.
            sql = QStringLiteral("select count(c.id) from %1 c where replace(upper(trim(c.%2)), ' ', '') = upper(?)")
                      .arg(table, column);
            // Blanks are removed on both sides: "Juan  Pérez " becomes "JUANPÉREZ" and matches a
            // stored "juan pérez". The other rules ignore only outer blanks and case, so there a
            // double space inside makes a different name.
            binds << name.remove(QLatin1Char(' ')).trimmed().toUpper();
        } else {
            sql = QStringLiteral("select count(c.id) from %1 c where trim(upper(c.%2)) = trim(upper(?))")
                      .arg(table, column);
            binds << name;
            if (d.rule == DuplicateRule::TrimmedInClass) {
                sql += QStringLiteral(" and c.ID_CLASS = ?");
                binds << values.at(std::size_t(d.classField)).toInt();
            }
        }
        // An edited row must not be compared with itself, or saving it with its name unchanged
        // would be refused as a duplicate.
        if (tag == 1) {
            sql += QStringLiteral(" and c.id <> ?");
            binds << fid;
        }
        if (scalarInt(db, sql, binds) > 0)
            return {false, d.message, d.box, d.field};
    }
    return {true};
}

// Lists the columns to write in field order, then lets the definition's finishing step change or
// add some. That step runs last because it overrides values taken from the controls, and it
// receives the raw values, not the converted ones. A field without a column is skipped.
ColumnValues editorColumns(const EditorDef &def, const std::vector<QVariant> &values, const EditorContext &context)
{
    ColumnValues columns;
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].column)
            columns.emplace_back(QString::fromLatin1(def.fields[i].column), fieldValue(def, int(i), values.at(i)));
    if (def.finish)
        def.finish(values, context, columns);
    return columns;
}

// Reads the row as it stands now, for saveEditor to compare later. The column names come from a
// run of editorColumns over null values, one per field, so derived columns such as FACTOR are
// compared too and not just those with a control.
ReadCheck::Columns editorRowAsLoaded(const QSqlDatabase &db, const EditorDef &def, int fid,
                                     const EditorContext &context)
{
    // The derived columns are the same whatever the controls hold.
    QStringList names;
    for (const auto &c : editorColumns(def, std::vector<QVariant>(def.fields.size()), context))
        names << c.first;
    return ReadCheck::columnsNow(db, QString::fromLatin1(def.table), fid, names);
}

// Validates, builds the statement and writes it in one transaction. Each failure comes back as an
// outcome: a refused check keeps its field index, while database errors carry index -1 and a final
// true that sets them apart. Returning early leaves the transaction uncommitted.
EditorOutcome saveEditor(TdmData &dm, const EditorDef &def, int tag, int fid, const std::vector<QVariant> &values,
                         const EditorContext &context, const ReadCheck::Columns &loaded)
{
    EditorOutcome outcome;
    try {
        outcome = validateEditor(dm.dbQXV2(), def, tag, fid, values);
    } catch (const DbError &e) {
        return {false, QString::fromUtf8(e.what()), BoxKind::Error, -1, true};
    }
    if (!outcome.ok)
        return outcome;
    const ColumnValues columns = editorColumns(def, values, context);
    QStringList names;
    QVariantList binds;
    for (const auto &c : columns) {
        names << c.first;
        binds << c.second;
    }
    const QString table = QString::fromLatin1(def.table);
    QString sql;
    if (tag == 1) {
        // Joining A and B with " = ?, " gives "set A = ?, B = ? where id = ?". The id is bound
        // after the column values because its mark comes last.
        sql = QStringLiteral("update %1 set %2 = ? where id = ?").arg(table, names.join(QStringLiteral(" = ?, ")));
        binds << fid;
    } else {
        // One mark per column, so two columns give "values (?, ?)". No definition lists an id, so
        // the table has to supply it.
        sql = QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(table, names.join(QStringLiteral(", ")),
                       QStringList(QList<QString>(names.size(), QStringLiteral("?"))).join(QStringLiteral(", ")));
    }
    ScriptTransaction tx(dm);
    if (!tx.active())
        return {false, tx.error(), BoxKind::Error, -1, true};
    // The comparison happens inside the transaction, right before the update. An empty loaded set
    // skips it, as does an insert, which has no earlier row to compare.
    if (tag == 1 && !loaded.empty()) {
        bool holds = false;
        try {
            holds = ReadCheck().row(table, fid, loaded).holds(dm.dbQXV2());
        } catch (const DbError &e) {
            return {false, QString::fromUtf8(e.what()), BoxKind::Error, -1, true};
        }
        if (!holds)
            return {false, ChangedMeanwhileMessage, BoxKind::Warning};
    }
    // The commit is tried only if the statement succeeded; either failure leaves its text in
    // tx.error().
    if (!tx.exec({sql, binds}) || !tx.commit())
        return {false, tx.error(), BoxKind::Error, -1, true};
    return {true};
}

// Reads a row into the raw form the controls and validateEditor use. The select lists the columns
// in field order, so result column i belongs to field i, and every field needs a column name here.
// A missing row gives nullopt, not a vector of blanks.
std::optional<std::vector<QVariant>> loadEditorRow(const QSqlDatabase &db, const EditorDef &def, int fid)
{
    QStringList names;
    for (const EditorField &f : def.fields)
        names << QString::fromLatin1(f.column);
    QSqlQuery q = run(db, QStringLiteral("select %1 from %2 where id = ?").arg(names.join(QStringLiteral(", ")),
                                                                              QString::fromLatin1(def.table)),
                      {fid});
    if (!q.next())
        return std::nullopt;
    std::vector<QVariant> values;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const QVariant v = q.value(int(i));
        switch (def.fields[i].kind) {
        case FieldKind::Text:
        case FieldKind::Color:
        case FieldKind::Printer:
            values.push_back(dbText(v));
            break;
        case FieldKind::Factor:
            // Written in the user's number format because readNumber tries that format first when
            // the value comes back: 2.5 becomes "2.50", or "2,50" where the comma is the decimal
            // sign.
            values.push_back(QLocale().toString(v.toDouble(), 'f', 2));
            break;
        default:
            // A null number loads as 0, which for a lookup means that nothing is chosen.
            values.push_back(v.isNull() ? 0 : v.toInt());
        }
    }
    return values;
}

// Runs a lookup query with its bound parent value, if it has one. The first column becomes the id
// and all others become texts, so a query may show one text or several, as the insurer list does
// with policy and name.
std::vector<LookupRow> lookupRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    std::vector<LookupRow> rows;
    QSqlQuery q = run(db, sql, values);
    const int columns = q.record().count();
    while (q.next()) {
        LookupRow r{q.value(0).toInt(), {}};
        for (int c = 1; c < columns; ++c)
            r.texts << dbText(q.value(c));
        rows.push_back(std::move(r));
    }
    return rows;
}

// Packs the colour into one decimal number, red in the lowest byte: 255, 128, 0 gives 255 + 32768
// + 0 = "33023". Each part must lie in 0 to 255, since a larger one would run into the next byte.
QString colorText(int red, int green, int blue)
{
    return QString::number(qint64(red) | (qint64(green) << 8) | (qint64(blue) << 16));
}

// Undoes colorText: "33023" gives 255, 128, 0. Text that is not a whole number, or a value below 0
// or above 16777215, gives nullopt, so the caller must handle a stored colour that cannot be
// shown.
std::optional<std::tuple<int, int, int>> colorFromText(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return std::nullopt;
    return std::make_tuple(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

std::optional<double> readNumber(const QString &text)
{
    // The user's format goes first, so a text that both formats can read takes the user's meaning.
    // The C format is the fallback for numbers written with a decimal point. When neither reads it
    // the result is nullopt, which callers here turn into 0.
    if (auto v = parseAmount(text.trimmed(), QLocale()))
        return v->toDouble();
    if (auto v = parseAmount(text.trimmed(), QLocale::c()))
        return v->toDouble();
    return std::nullopt;
}

} // namespace qv::products
