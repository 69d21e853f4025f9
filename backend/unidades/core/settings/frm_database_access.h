#pragma once
// The data sources of this terminal and the attachments of the main database:
// TfrmconfigPathBD ("Configurar acceso base de datos") edits the connection
// values of one local `config` row, optionally read from a terminal connection
// file; TfrmSelectConexiones ("Conexiones a la base de datos") lists the
// attachments of the main database and lets an administrator drop one.

#include "core/secrets/ConnectionFileCipher.h"
#include "core/secrets/SealedSecret.h"
#include "core/settings/DatabaseAccess.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class TfrmconfigPathBD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmconfigPathBD(QWidget *parent = nullptr);
    int FID = 1;

    qv::access::TerminalMode mode() const;
    void setMode(qv::access::TerminalMode mode);
    // Fills host, folder and file name from a terminal connection file (saying
    // why when it does not read); false when it was not valid. The server's key
    // carried beside it is taken only by "&Ok".
    bool loadConnectionFile(const QString &fileName);

    void cmdOkClick();
    void cmdGenerateconexClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void modeChanged();
    QRadioButton *m_server = nullptr, *m_terminal = nullptr;
    QButtonGroup *m_options = nullptr;
    QLineEdit *m_ip = nullptr, *m_ruta = nullptr, *m_bd = nullptr, *m_desc = nullptr;
    QPushButton *m_open = nullptr;
    // What the chosen connection file brought, held until "&Ok".
    std::optional<qv::ConnectionLine> m_fileLine;
    std::optional<qv::CarriedInstallation> m_carried;
};

class TfrmSelectConexiones : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectConexiones(QWidget *parent = nullptr);

    enum class Column { Id, Estatus, Inicio, Usuario, Proceso, Protocolo, Conectado, Count };
    using Model = qv::ui::RowTableModel<qv::access::Attachment, Column>;

    void reload();
    void cmdDesactivarClick();
    const std::vector<qv::access::Attachment> &attachments() const { return m_rows->rows(); }
    QTableView *grid() const { return m_grid; }
    Model *model() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTableView *m_grid = nullptr;
    QPushButton *m_drop = nullptr;
    Model *m_rows = nullptr;
};
