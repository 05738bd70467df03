// The users of the program, their groups, the modules each group may open
// and the companies each group may not open (tables Usuarios,
// UsuariosGrupos, UsuariosGruposPermisos, UsuariosGruposEmpresa, shared by
// every company), with the login check, the copy of a user into the
// session's current-user values and the strength test of a password.
//
// Passwords are never kept readable: Usuarios.Password holds the Argon2id
// hash of the password (kxPasswordHash.h), empty when the user has none.
// Rows written before hashes (the password scrambled, or plain in a column
// of 18 characters or fewer) are still accepted at login, and a scrambled
// one is replaced by its hash as soon as it is found correct.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

class TkxModulesCollection;

namespace app {

// ------------------------------------------------------------ Usuarios

// The login's view of Usuarios: ID, Nombre, Login, Password (masked),
// Grupo; no validation, no defaults.
class TdcUsuariosLogin : public TkxDataComponent {
public:
    TdcUsuariosLogin(QObject* owner, TkxConnection* connection, const QString& name = QString());

    // Finds the user whose Login equals `login` (letter case ignored, as the
    // database server of the original program compared) and checks the
    // password typed. `scrambled` tells whether the Password column is
    // wider than 18 characters (a column that holds protected passwords)
    // or a narrow one of plain passwords. The component stays on the user
    // found, so the caller reads ID, Nombre, Login and Grupo.
    bool CheckLogin(const QString& login, const QString& password, bool& scrambled);
    // Selects the user by login (letter case ignored); true when found.
    bool SelectByLogin(const QString& login);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Usuarios with its rules: validation, defaults of a new user, and the
// password remembered when editing begins.
class TdcUsuarios : public TkxDataComponent {
public:
    TdcUsuarios(QObject* owner, TkxConnection* connection, const QString& name = QString());

    // The user's Nombre, else his Login; empty when the user does not exist.
    QString GetUserName(int userId);
    // Sets Password to the hash of `plain` (empty: no password); the record
    // must be in edit or insert.
    void SetNewPassword(const QString& plain);
    // True when `plain` is the current record's password (an empty one
    // matches only a user without password).
    bool PasswordMatches(const QString& plain) const;
    // Selects the user by login (letter case ignored); true when found.
    bool SelectByLogin(const QString& login);
    // The Password value the record had when editing began (empty after an
    // insert begins).
    const QString& RememberedPassword() const { return m_rememberedPassword; }

protected:
    // For subclasses, which call Initialize() at the end of their own constructor.
    struct TDeferInitialize {};
    TdcUsuarios(QObject* owner, TkxConnection* connection, const QString& name, TDeferInitialize);

    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void OnNewRecord() override;
    void AfterEdit() override;
    void BeforeInsert() override;
    void BeforeDelete() override;

    QString m_rememberedPassword;
};

// Every column of Usuarios, with the stamps of every post.
class TdcUsuarios2 : public TdcUsuarios {
public:
    TdcUsuarios2(QObject* owner, TkxConnection* connection, const QString& name = QString());

    // Empties Password, forgets the remembered password and clears
    // UltimoCambioPassword; the record must be in edit.
    void ClearPassword();

protected:
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

// ------------------------------------------------------------ groups and rights

class TdcUsuariosGrupos : public TkxDataComponent {
public:
    TdcUsuariosGrupos(QObject* owner, TkxConnection* connection, const QString& name = QString());

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    void BeforeDelete() override;
    void OnCalcFields() override;
};

class TdcUsuariosGruposPermisos : public TkxDataComponent {
public:
    TdcUsuariosGruposPermisos(QObject* owner, TkxConnection* connection, const QString& name = QString());

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    void BeforeDelete() override;
};

class TdcUsuariosGruposEmpresa : public TkxDataComponent {
public:
    TdcUsuariosGruposEmpresa(QObject* owner, TkxConnection* connection, const QString& name = QString());

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    void BeforeDelete() override;
};

// ------------------------------------------------------------ lookup lists

// Users: key ID, shown "ID;Login".
class TluUsuarios : public TkxDataComponentLookUpList {
public:
    explicit TluUsuarios(QObject* owner = nullptr);
};

// Groups: key Nombre, shown "Nombre;Descripcion", ordered by Nombre; its
// "Editar..." opens the groups window.
class TluUsuariosGrupos : public TkxDataComponentLookUpList {
public:
    explicit TluUsuariosGrupos(QObject* owner = nullptr);
};

// Selects the Usuarios rows whose Login equals `login`, letter case
// ignored, in the order of ID, through the component's query; true when
// one was found.
bool SelectUserByLogin(TkxDataComponent* users, const QString& login);


// ------------------------------------------------------------ operations

// Users, groups and their rights are kept by administrators only: raises
// EkxException "No tiene permiso para realizar esta acción" when a user
// is logged in whose group is not the administrators' group. Before a
// login the program works on its own (a new database, the login's own
// counters) and nothing is refused.
void RequireAdministrator();

// Fills the session's current-user values (centre, group, rights, sales
// agent, mail client, CRM limits) from the component's current record.
void LoadCurrentUser(TdcUsuarios2* users);

// Module rights of a group: the administrators' group gets every entry of
// the catalogue; any other group exactly the entries whose codes have a
// UsuariosGruposPermisos row of the group (letter case ignored).
void LoadGroupPermissions(TkxConnection& connection, const QString& group, TkxModulesCollection& catalogue);
// True when the current user's group may open the company: always for the
// administrators' group, else unless UsuariosGruposEmpresa denies it.
bool CanOpenCompany(TkxConnection& connection, int company);
bool GroupMayOpenCompany(TkxConnection& connection, const QString& group, int company);

// What the rights editor starts from: for each module of the group's
// UsuariosGruposPermisos rows, the first catalogue entry with that code
// (letter case ignored) gets access byte 1; every other entry 0. Rows of
// modules the catalogue lacks are ignored. Administrators only.
void MarkGroupModules(TkxConnection& connection, const QString& group, TkxModulesCollection& catalogue);
// The companies a group may not open (its UsuariosGruposEmpresa rows),
// ascending. Administrators only.
QList<int> GroupDeniedCompanies(TkxConnection& connection, const QString& group);

// Replaces the modules a group may open by the entries of the catalogue
// whose access byte is 1 and that are not restricted (each code once). In
// one transaction: on any failure the group keeps its rows as they were.
// Administrators only.
void SaveGroupPermissions(TkxConnection& connection, const QString& group, const TkxModulesCollection& catalogue);
// Replaces the companies denied to a group, in one transaction as above.
void SaveGroupDeniedCompanies(TkxConnection& connection, const QString& group, const QList<int>& companies);

} // namespace app
