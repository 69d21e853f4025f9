#pragma once
// TfrmSQLEditor: the SQL console. It runs the typed script as a whole against
// the main database and logs each run; it is offered to administrators only.

#include <QDialog>

class QPlainTextEdit;

class TfrmSQLEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSQLEditor(QWidget *parent = nullptr);
    ~TfrmSQLEditor() override;

    // Only an administrator (privilege bit 0) may open the console.
    static bool allowedFor(qint64 privileges);

    void Ejecutar();
    void Limpiar();
    void Abrir();
    void Salvar();

    QPlainTextEdit *editor() const { return m_editor; }
    QPlainTextEdit *log() const { return m_log; }
    QString FFileName;

private:
    bool confirmDiscard();
    void appendLog(const QString &text);

    QPlainTextEdit *m_editor;
    QPlainTextEdit *m_log;
};
