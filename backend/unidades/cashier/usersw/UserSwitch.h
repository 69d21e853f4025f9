#pragma once
// Rules of TfrmChangeUsersoft, "Cambio de usuario": the employees who may take
// over a sale screen (CAT_EMPLOYEES.B_CHANGE_USER_CLOSE_PTV = 1), and the
// check of the chosen one's password, which makes him the logged user.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <vector>

class TdmData;

namespace qv::usersw {

struct Employee {
    int id = 0;
    QString name, username;
    int uprivs = 0;
    QByteArray photo; // empty when NULL
};
// By id. Throws qv::DbError.
std::vector<Employee> switchEmployees(const QSqlDatabase &db);

inline constexpr char SinUsuarios[] = "No se encontró información de usuarios.";
inline constexpr char SinClave[] = "No se ha capturado la clave de acceso.";
inline constexpr char NoEncontrado[] = "No se encontró al usuario.";

// The logged user as the main data module holds him. A failed "&Ingresar"
// leaves no user (the check clears the session first): a switch left without a
// new user puts the one who was working back.
struct Session {
    int id = 0, privileges = 0, shift = 0;
    QString name;
    bool pointOfSale = false;
};
Session currentSession(const TdmData &dm);
void restoreSession(TdmData &dm, const Session &s);

// "&Ingresar": the refusal, empty when `username` logged in with `password`
// (TdmData::Validate_clave, which leaves no user on a failure).
QString logIn(TdmData &dm, bool anyEmployee, const QString &username, const QString &password);

} // namespace qv::usersw
