/*
 * Builds a window around one plain-text editor whose save button merely accepts, so storing the
 * text is up to the caller while the dialog still exists.
 */
#include "sales/lineeditor/frm_Notasparteskit.h"

#include "core/ui/FormWidgets.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmNotasparteskit::TfrmNotasparteskit(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Notas"));
    auto *layout = new QVBoxLayout(this);
    edComentario = qv::ui::named(new QPlainTextEdit, "edComentario");
    layout->addWidget(edComentario);
    QPushButton *ok = qv::ui::okCancelRow(this, layout, QStringLiteral("&Guardar"), QStringLiteral("&Cancelar"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
