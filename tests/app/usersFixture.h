// The fixture of the administration's database tests: a database prepared
// as the program prepares a new one, messages collected instead of shown.
#pragma once

#include "app/appSchema.h"
#include "app/appLibrary.h"
#include "app/dmUsuarios.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/reports/kxReportsLibrary.h"
#include "masters/mastersLibrary.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>


class Users : public ::testing::Test {
protected:
    void SetUp() override
    {
        Session() = TkxSession();
        // The libraries of the administration, as the program registers them.
        RegisterLibraries({&FrameworkDataLibrary(), &FrameworkReportsLibrary(), &masters::Library(), &app::Library()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            app::InitializeDatabase(c);
        });
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return 1;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        conn.reset();
        Session() = TkxSession();
    }

    // A group of users, unless it exists: a user's group and the rights of
    // a group name one.
    void AddGroup(const QString& group)
    {
        TkxQuery found;
        found.SetConnection(conn.get());
        found.SetSQLText(QStringLiteral("SELECT 1 FROM UsuariosGrupos WHERE Nombre = :PARAM_GRUPO"));
        found.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
        found.Open();
        if (!found.IsEmpty()) return;
        TkxDBCommand insert;
        insert.SetConnection(conn.get());
        insert.SetCommandText(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES (:PARAM_GRUPO)"));
        insert.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
        insert.Execute();
    }
    // A user posted through TdcUsuarios2, in his group.
    void AddUser(int id, const QString& login, const QString& password, const QString& group = QStringLiteral("Ventas"),
                 const QString& name = QString(), int restricted = 0)
    {
        if (!group.isEmpty()) AddGroup(group);
        app::TdcUsuarios2 users(nullptr, conn.get());
        users.AppendRecord();
        users.FieldByName("ID")->SetAsInteger(id);
        users.FieldByName("Login")->SetAsString(login);
        users.FieldByName("Nombre")->SetAsString(name);
        users.FieldByName("Grupo")->SetAsString(group);
        users.FieldByName("AccesoAreasRestingidas")->SetAsInteger(restricted);
        users.SetNewPassword(password);
        users.Post();
    }

    QString Scalar(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields()[0]->AsString();
    }

    QStringList Column(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        QStringList values;
        for (q.First(); !q.Eof(); q.Next()) values << q.Fields()[0]->AsString();
        return values;
    }

    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QStringList messages;

private:
    TkxMessagePresenter m_presenter;
};

inline QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// A trigger that refuses one value of a rights table part-way through a save.
inline void RefuseValue(TkxConnection& conn, const QString& table, const QString& column, const QString& value)
{
    if (conn.Backend() == TkxBackend::SQLite) {
        conn.ExecuteDirect(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.%2 = %3 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(table, column, value));
        return;
    }
    conn.ExecuteDirect(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                      "IF NEW.%1 = %2 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                                      "LANGUAGE plpgsql")
                           .arg(column.toLower(), value));
    conn.ExecuteDirect(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse()").arg(table));
}

// A service user as the program made him before each database had a service
// password of its own: his password hashed, without a date of change.
inline void AddUndatedServiceUser(TkxConnection& conn, const QString& password)
{
    conn.ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES ('Servicio')"));
    TkxDBCommand insert;
    insert.SetConnection(&conn);
    insert.SetCommandText(QStringLiteral("INSERT INTO Usuarios (ID, Nombre, Login, Password, Grupo) "
                                         "VALUES (1, 'Servicio', 'Servicio', :PARAM_PASSWORD, 'Servicio')"));
    insert.ParamByName(QStringLiteral("PARAM_PASSWORD")).SetValue(HashPassword(password));
    insert.Execute();
}
