// The plain Qt program that bench_startup measures the program's start
// against: Qt Widgets, the client library of the database and libsodium,
// nothing of the program. It is built twice, each linking only its client
// library: bench_startup_plain on SQLite, bench_startup_plain_pg on
// PostgreSQL (KX_PLAIN_POSTGRESQL). It does what a start must do, written
// directly:
//
//   bench_startup_plain <database file>
//   bench_startup_plain_pg <database name>   (libpq's environment)
//
// - shows a main window (maximized, a menu bar and an MDI area), opens the
//   database (SQLite: the driver's flags, pragmas and WAL; PostgreSQL: the
//   session settings), reads what the program reads before its login (the
//   users and the database's security policy) and shows a login dialog;
// - on the login: reads the user's row, checks the password against its
//   Argon2id hash (crypto_pwhash_str_verify, the program's hash), reads the
//   user's group rights and the company's record, and shows a main menu (a
//   list of the menu entries the group may run) in the MDI area.
// The probe of bench_startup times both steps as it does the program's.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sodium.h>
#ifdef KX_PLAIN_POSTGRESQL
#include <libpq-fe.h>
#else
#include <sqlite3.h>
#endif

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::optional<std::string>>;

// The database: one statement text with text parameters, its rows as text.
class Database {
public:
#ifdef KX_PLAIN_POSTGRESQL
    explicit Database(const std::string& where)
    {
        const std::string conninfo = "dbname=" + where + " application_name=plain";
        m_pg = PQconnectdb(conninfo.c_str());
        if (PQstatus(m_pg) != CONNECTION_OK) Fail(PQerrorMessage(m_pg));
        for (const char* s : {"SET client_encoding = 'UTF8'", "SET DateStyle = 'ISO, DMY'", "SET extra_float_digits = 1"})
            PQclear(PQexec(m_pg, s));
    }
    ~Database() { PQfinish(m_pg); }
#else
    explicit Database(const std::string& where)
    {
        if (sqlite3_open_v2(where.c_str(), &m_lite, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) Fail(where);
        for (const char* s : {"PRAGMA foreign_keys = ON", "PRAGMA busy_timeout = 30000", "PRAGMA case_sensitive_like = ON",
                              "PRAGMA synchronous = NORMAL", "PRAGMA threads = 4", "PRAGMA journal_mode = WAL"})
            sqlite3_exec(m_lite, s, nullptr, nullptr, nullptr);
    }
    ~Database() { sqlite3_close(m_lite); }
#endif
    // `sql` takes its parameters as ?1, ?2 (as $1, $2 on PostgreSQL).
    std::vector<Row> Run(const std::string& sql, const std::vector<std::string>& params = {})
    {
        std::vector<Row> rows;
#ifndef KX_PLAIN_POSTGRESQL
        {
            const std::string& sqliteSql = sql;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_lite, sqliteSql.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(m_lite));
            for (size_t k = 0; k < params.size(); ++k)
                sqlite3_bind_text(st, int(k) + 1, params[k].data(), int(params[k].size()), SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                Row row;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row.push_back(text ? std::optional<std::string>(text) : std::nullopt);
                }
                rows.push_back(std::move(row));
            }
            sqlite3_finalize(st);
            return rows;
        }
#else
        std::string pgSql = sql;
        for (size_t at = pgSql.find('?'); at != std::string::npos; at = pgSql.find('?', at)) pgSql[at] = '$';
        std::vector<const char*> values;
        for (const std::string& p : params) values.push_back(p.c_str());
        PGresult* res = PQexecParams(m_pg, pgSql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK) Fail(PQerrorMessage(m_pg));
        for (int r = 0; r < PQntuples(res); ++r) {
            Row row;
            for (int c = 0; c < PQnfields(res); ++c)
                row.push_back(PQgetisnull(res, r, c) ? std::nullopt : std::optional<std::string>(PQgetvalue(res, r, c)));
            rows.push_back(std::move(row));
        }
        PQclear(res);
        return rows;
#endif
    }

private:
    [[noreturn]] static void Fail(const std::string& why)
    {
        std::fprintf(stderr, "bench_startup_plain: %s\n", why.c_str());
        std::exit(2);
    }
#ifdef KX_PLAIN_POSTGRESQL
    PGconn* m_pg = nullptr;
#else
    sqlite3* m_lite = nullptr;
#endif
};

// The login dialog: user, password, OK and cancel.
class PlainLogin : public QDialog {
public:
    PlainLogin(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Acceso"));
        auto* form = new QFormLayout;
        m_user = new QLineEdit(QStringLiteral("Admin"));
        m_password = new QLineEdit;
        m_password->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Usuario"), m_user);
        form->addRow(QStringLiteral("Contraseña"), m_password);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    }
    QString User() const { return m_user->text(); }
    QString Password() const { return m_password->text(); }

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
};

// The main menu: the entries the user's group may run.
class PlainMainMenu : public QTreeWidget {
public:
    explicit PlainMainMenu(const std::vector<Row>& rights)
    {
        setHeaderLabels({QStringLiteral("Módulo"), QStringLiteral("Permiso")});
        for (const Row& r : rights)
            new QTreeWidgetItem(this, {QString::fromStdString(r[0].value_or(std::string())), QString::fromStdString(r[1].value_or(std::string()))});
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <database>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    if (sodium_init() < 0) return 2;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plain"));
    window.menuBar()->addMenu(QStringLiteral("&Archivo"));
    auto* mdi = new QMdiArea;
    window.setCentralWidget(mdi);
    window.showMaximized();

    Database db(argv[1]);
    // Before the login: the users and the security policy.
    db.Run("SELECT COUNT(*) FROM Usuarios");
    db.Run("SELECT AuditDataChanges, AuditAccessToModules, PasswordRequired, PolicyDaysofChangingPassword, "
             "PasswordStrengthPercentage, MaxNumberLoginAttempts FROM _Properties");

    PlainLogin login(&window);
    if (login.exec() != QDialog::Accepted) return 1;
    const std::vector<Row> user =
        db.Run("SELECT ID, Login, Nombre, Grupo, Password, Estatus FROM Usuarios WHERE Login = ?1", {login.User().toStdString()});
    const QByteArray password = login.Password().toUtf8();
    if (user.empty() || !user[0][4] ||
        crypto_pwhash_str_verify(user[0][4]->c_str(), password.constData(), size_t(password.size())) != 0) {
        QMessageBox::warning(&window, QStringLiteral("Acceso"), QStringLiteral("Contraseña incorrecta"));
        return 1;
    }
    const std::vector<Row> rights =
        db.Run("SELECT Modulo, Permiso FROM UsuariosGruposPermisos WHERE Grupo = ?1", {user[0][3].value_or(std::string())});
    const std::vector<Row> company = db.Run("SELECT * FROM Empresa WHERE ID = ?1", {"1"});
    window.setWindowTitle(QStringLiteral("Plain - ") + QString::fromStdString(company.empty() ? std::string() : company[0][0].value_or(std::string())));
    QMdiSubWindow* menu = mdi->addSubWindow(new PlainMainMenu(rights));
    menu->showMaximized();
    return app.exec();
}
