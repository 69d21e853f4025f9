#pragma once
// TfrmNotasparteskit, "Notas": a free comment. The caller sets edComentario and
// reads it after Accepted.

#include <QDialog>

class QPlainTextEdit;

class TfrmNotasparteskit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotasparteskit(QWidget *parent = nullptr);
    QPlainTextEdit *edComentario;
};
