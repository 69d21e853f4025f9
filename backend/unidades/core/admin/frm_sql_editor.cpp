/*
 * An SQL editor window with a run log. Running hands the whole text to the script runner under the
 * data module's script lock, then logs the result and records a summary in the audit trail. The
 * window size and the text are kept in the form storage between uses, whether or not the script
 * was saved to a file. The document's modified flag decides whether clearing or opening asks
 * first, so each place that loads, clears or saves text resets it.
 */
#include "core/admin/frm_sql_editor.h"

#include "core/seams/SpanishMessageDialog.h"
#include "core/admin/SqlConsole.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_styles.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Colours the text by running a list of patterns over each block. The rules apply in list order
// and a later one replaces the format of an earlier one.
class SqlHighlighter : public QSyntaxHighlighter {
public:
    explicit SqlHighlighter(QTextDocument *doc) : QSyntaxHighlighter(doc)
    {
        QTextCharFormat reserved;
        reserved.setFontWeight(QFont::Bold);
        QTextCharFormat number;
        number.setForeground(QColor(0, 0, 128));
        QTextCharFormat string;
        string.setForeground(QColor(128, 0, 0));
        QTextCharFormat comment;
        comment.setForeground(QColor(128, 128, 0));
        comment.setFontItalic(true);
        QTextCharFormat symbol;
        symbol.setForeground(Qt::blue);
        // Order matters: strings come after keywords and symbols, and comments last. In "'from' --
        // set" both words are first made bold as keywords, then the string colour and the comment
        // format take over.
        m_rules = {
            {QRegularExpression(QStringLiteral(
                 "\\b(select|from|where|insert|into|values|update|set|delete|create|alter|drop|table|index|view|"
                 "procedure|trigger|generator|sequence|commit|rollback|work|and|or|not|null|is|in|join|left|"
                 "inner|on|order|by|group|having|as|begin|end|declare|variable|returns|execute|term|grant|to|"
                 "primary|key|foreign|references|unique|default|check|distinct|first|skip|like|between|case|when|"
                 "then|else|exists|union|all)\\b"),
                               QRegularExpression::CaseInsensitiveOption),
             reserved},
            {QRegularExpression(QStringLiteral("\\b[0-9]+(\\.[0-9]+)?\\b")), number},
            {QRegularExpression(QStringLiteral("[;,()=<>+*/-]")), symbol},
            {QRegularExpression(QStringLiteral("'[^']*'")), string},
            {QRegularExpression(QStringLiteral("--[^\n]*")), comment},
        };
    }

protected:
    void highlightBlock(const QString &text) override
    {
        for (const auto &[re, format] : m_rules) {
            auto it = re.globalMatch(text);
            while (it.hasNext()) {
                const auto m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
            }
        }
    }

private:
    std::vector<std::pair<QRegularExpression, QTextCharFormat>> m_rules;
};

// Prefix of the stored Width, Height and Script values. Reading and writing share it; with another
// prefix, values saved before would no longer be found.
const char *const kStoragePath = "frmSQLEditor\\";

} // namespace

TfrmSQLEditor::TfrmSQLEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSQLEditor"));
    setWindowTitle(QStringLiteral("Editor SQL"));
    setMinimumSize(666, 550);

    auto *warning = new QLabel(QStringLiteral(
        "Estás en territorio peligroso, amigo: por favor extrema precauciones al usar este módulo, pues está "
        "completamente abierto y si no sabes lo que haces puedes arruinar completamente esta aplicación, y lo peor "
        "de todo es que será tu entera responsabilidad."), this);
    warning->setWordWrap(true);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("JvHLEditor1"));
    // A tab is as wide as three spaces of the editor's font.
    m_editor->setTabStopDistance(3 * m_editor->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // Owned by the document, which deletes it, so no pointer is kept.
    new SqlHighlighter(m_editor->document());
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("memLog"));
    m_log->setReadOnly(true);

    auto *buttons = new QHBoxLayout;
    // Ties each button's object name and caption to the method it calls; a further button needs
    // just one more entry.
    const struct { const char *name; const char *caption; void (TfrmSQLEditor::*slot)(); } defs[] = {
        {"btnEjecutar", "Ejecutar", &TfrmSQLEditor::Ejecutar}, {"btnLimpiar", "Limpiar", &TfrmSQLEditor::Limpiar},
        {"btnAbrir", "Abrir", &TfrmSQLEditor::Abrir}, {"btnSalvar", "Salvar", &TfrmSQLEditor::Salvar},
    };
    for (const auto &d : defs) {
        auto *b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setObjectName(QLatin1String(d.name));
        connect(b, &QPushButton::clicked, this, d.slot);
        buttons->addWidget(b);
    }
    auto *salir = new QPushButton(QStringLiteral("Salir"), this);
    salir->setObjectName(QStringLiteral("btnSalir"));
    connect(salir, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(salir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(m_editor, 3);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);

    // The storage may be absent; the window then opens with an empty editor. Without stored values
    // the size is 800 by 600.
    if (dmStyles) {
        qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
        const QString p = QLatin1String(kStoragePath);
        resize(s.readInteger(p + QStringLiteral("Width"), 800), s.readInteger(p + QStringLiteral("Height"), 600));
        m_editor->setPlainText(s.readString(p + QStringLiteral("Script")));
        // Restored text does not count as an unsaved change. The file name is not restored, so
        // saving such a text asks for one.
        m_editor->document()->setModified(false);
    }
    m_editor->setFocus();
}

// The editor can still be read here, because child widgets are deleted only after this body has
// finished. The text is stored as it stands, even if it is unsaved.
TfrmSQLEditor::~TfrmSQLEditor()
{
    if (dmStyles) {
        qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
        const QString p = QLatin1String(kStoragePath);
        s.writeInteger(p + QStringLiteral("Width"), width());
        s.writeInteger(p + QStringLiteral("Height"), height());
        s.writeString(p + QStringLiteral("Script"), m_editor->toPlainText());
        s.save();
    }
}

// Tests the lowest bit only: 1 and 3 allow the editor, 0 and 2 do not.
bool TfrmSQLEditor::allowedFor(qint64 privileges)
{
    return (privileges & 1) != 0;
}

// Puts the current time directly before the text, which is why the messages passed in start with
// ": ".
void TfrmSQLEditor::appendLog(const QString &text)
{
    m_log->appendPlainText(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat) + text);
}

// Takes the text once, so that the script that runs and the one that is summarised are the same.
void TfrmSQLEditor::Ejecutar()
{
    const QString script = m_editor->toPlainText();
    appendLog(QStringLiteral(": Ejecutando el script..."));
    qv::ScriptRunResult result;
    {
        // The lock covers only the run and is released at the end of this block, before the log
        // and the audit entry. By then the script has also ended its transaction, so its rollback
        // does not take the entry with it.
        QMutexLocker lock(&dmData->scriptLock());
        QSqlDatabase db = dmData->dbQXV2();
        result = qv::runSqlScript(db, script);
    }
    if (result.ok)
        appendLog(QStringLiteral(": La operación se llevó a cabo con éxito."));
    else
        appendLog(QStringLiteral(": Error: ") + result.error + QLatin1Char('.'));
    // Every run is recorded with how it ended and what kind of statements ran on which objects;
    // never the script itself, which may hold a password or other values typed in it.
    dmDatalocal->insert_historial(QStringLiteral("SE EJECUTÓ UN SCRIPT EN EL EDITOR SQL."), 27,
                                  (result.ok ? QStringLiteral("Resultado: correcto")
                                             : QStringLiteral("Resultado: error: ") + qv::maskQuotedLiterals(result.error))
                                      + QLatin1Char('\n') + qv::scriptAuditSummary(script),
                                  0);
}

// True means the text may be replaced: either nothing has changed or the user answered Yes.
bool TfrmSQLEditor::confirmDiscard()
{
    if (!m_editor->document()->isModified())
        return true;
    return TSpanishDialog::MessageDlg(QStringLiteral("No ha guardado sus cambios. \n\n¿Está seguro de continuar?"),
                                      mtWarning, mbYes | mbNo) == mrYes;
}

void TfrmSQLEditor::Limpiar()
{
    if (!confirmDiscard())
        return;
    // Forgets the file, so that the next save asks for a name instead of overwriting the file
    // opened before.
    FFileName.clear();
    m_editor->clear();
    m_editor->document()->setModified(false);
}

// The text and file name change only once the file has been opened; a cancelled dialog or an error
// leaves both as they were.
void TfrmSQLEditor::Abrir()
{
    if (!confirmDiscard())
        return;
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Consultas SQL (*.sql)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TSpanishDialog::ShowError(f.errorString());
        return;
    }
    // Read as UTF-8, matching what Salvar() writes.
    m_editor->setPlainText(QString::fromUtf8(f.readAll()));
    m_editor->document()->setModified(false);
    FFileName = file;
}

void TfrmSQLEditor::Salvar()
{
    // With a file already named, save to it; otherwise ask for one.
    QString file = FFileName;
    if (file.isEmpty()) {
        file = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Consultas SQL (*.sql)"));
        if (file.isEmpty())
            return;
        // "ventas" becomes "ventas.sql", and "VENTAS.SQL" stays as it is.
        if (!file.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
            file += QStringLiteral(".sql");
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        TSpanishDialog::ShowError(f.errorString());
        return;
    }
    f.write(m_editor->toPlainText().toUtf8());
    // The name is taken over only after the file could be opened for writing, so a failed attempt
    // keeps the earlier name and the modified flag.
    FFileName = file;
    m_editor->document()->setModified(false);
}
