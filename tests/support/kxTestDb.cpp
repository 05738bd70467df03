#include "support/kxTestDb.h"

#include "framework/data/kxExceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

// One administrative connection per test program creates and drops the
// schemas, so that a new test database costs two statements and no connect.
struct AdminConnection {
    std::mutex Lock;
    std::unique_ptr<TkxDbDriver> Driver;
    QString Failure; // set when the server could not be reached: later tests fail fast

    TkxDbDriver& Get()
    {
        if (!Failure.isEmpty()) throw std::runtime_error(Failure.toStdString());
        if (!Driver) {
            auto driver = CreatePostgreSQLDriver();
            TkxConnectParams params;
            params.Backend = TkxBackend::PostgreSQL;
            params.ApplicationName = QStringLiteral("kx_tests_admin");
            try {
                driver->Open(params);
            } catch (const EDBEngineError& e) {
                Failure = QStringLiteral(
                              "Cannot reach the PostgreSQL test server (%1). The PostgreSQL tests use libpq's "
                              "environment (PGHOST, PGPORT, PGUSER, PGDATABASE); run them through scripts/test.sh, "
                              "which starts a throw-away server and sets it.")
                              .arg(e.Message());
                throw std::runtime_error(Failure.toStdString());
            }
            Driver = std::move(driver);
        }
        return *Driver;
    }
};

AdminConnection& Admin()
{
    static AdminConnection admin;
    return admin;
}

std::atomic<int> g_counter{0};

QString NewName(const char* kind)
{
    return QStringLiteral("kxt_%1_%2%3").arg(QCoreApplication::applicationPid()).arg(QLatin1String(kind)).arg(++g_counter);
}

// The schema of a PostgreSQL template and so of its copies.
const QString kTemplateSchema = QStringLiteral("kx_test");

void DropDatabase(TkxDbDriver& driver, const QString& name)
{
    // FORCE: a session a failed test left open does not keep the copy.
    driver.ExecScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(driver.Dialect().QuoteIdentifier(name)));
}

// The templates this program made, by key; the PostgreSQL ones are dropped
// when the program ends.
struct TemplateStore {
    std::mutex Lock;
    std::map<QString, TkxConnectParams> Made;
    std::unique_ptr<QTemporaryDir> Folder; // SQLite's template files
    std::vector<QString> Databases;
    // A child a test forks (EXPECT_EXIT) ends through the same destructor:
    // it leaves the templates to the program that made them.
    const qint64 Owner = QCoreApplication::applicationPid();

    ~TemplateStore()
    {
        if (QCoreApplication::applicationPid() != Owner) {
            if (Folder) Folder->setAutoRemove(false);
            return;
        }
        if (Databases.empty()) return;
        AdminConnection& admin = Admin();
        std::lock_guard lock(admin.Lock);
        try {
            TkxDbDriver& driver = admin.Get();
            for (const QString& name : Databases) DropDatabase(driver, name);
        } catch (const std::exception&) {
            // Left on the server; the next run with this process id drops them.
        }
    }
};

TemplateStore& Templates()
{
    Admin(); // made first, so that it is destroyed after the store
    static TemplateStore store;
    return store;
}

// Makes the template of a key: a new database (PostgreSQL, with its own
// schema) or file (SQLite) that build fills.
TkxConnectParams MakeTemplate(TemplateStore& store, TkxBackend backend,
                              const std::function<void(const TkxConnectParams&)>& build)
{
    TkxConnectParams params;
    params.Backend = backend;
    params.ApplicationName = QStringLiteral("kx_tests");
    if (backend == TkxBackend::SQLite) {
        if (!store.Folder) {
            store.Folder = std::make_unique<QTemporaryDir>();
            if (!store.Folder->isValid()) throw std::runtime_error("Cannot create a temporary folder for the SQLite test templates.");
        }
        params.Database = store.Folder->filePath(NewName("t") + QStringLiteral(".db"));
        build(params);
        return params;
    }
    const QString name = NewName("t");
    {
        AdminConnection& admin = Admin();
        std::lock_guard lock(admin.Lock);
        TkxDbDriver& driver = admin.Get();
        DropDatabase(driver, name); // left by an earlier run that had the same process id
        driver.ExecScript(QStringLiteral("CREATE DATABASE ") + driver.Dialect().QuoteIdentifier(name));
    }
    store.Databases.push_back(name);
    params.Database = name;
    {
        auto driver = CreatePostgreSQLDriver();
        driver->Open(params);
        driver->ExecScript(QStringLiteral("CREATE SCHEMA ") + driver->Dialect().QuoteIdentifier(kTemplateSchema));
    }
    params.Schema = kTemplateSchema;
    build(params);
    return params;
}

} // namespace

struct TkxTestDatabase::Private {
    TkxConnectParams Params;
    bool Made = false;
    bool OwnDatabase = false; // PostgreSQL: a copy of a template, a database of its own
    std::mutex MakeLock; // the threads of a test may ask for the parameters at once
    std::unique_ptr<QTemporaryDir> Dir; // SQLite
};

TkxBackend KxTestBackend()
{
    const QByteArray name = qgetenv("KX_TEST_BACKEND").trimmed().toLower();
    return name == "postgresql" ? TkxBackend::PostgreSQL : TkxBackend::SQLite;
}

QString KxTestFilePath(const QString& name)
{
    const QString backend = KxTestBackend() == TkxBackend::PostgreSQL ? QStringLiteral("_postgresql") : QStringLiteral("_sqlite");
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString marked = dot < 0 ? name + backend : name.left(dot) + backend + name.mid(dot);
    return KxScreenshotPath(marked);
}

QString KxScreenshotPath(const QString& name)
{
    // KX_SCREENSHOT_DIR: another folder, for copies of one test program
    // run side by side.
    const QString other = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    const QDir folder(other.isEmpty() ? QStringLiteral(KX_SCREENSHOT_FOLDER) : other);
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(name);
}

TkxTestDatabase::TkxTestDatabase(TkxBackend backend) : d(std::make_unique<Private>())
{
    d->Params.Backend = backend;
    d->Params.ApplicationName = QStringLiteral("kx_tests");
}

void TkxTestDatabase::NewSqliteFile() const
{
    d->Dir = std::make_unique<QTemporaryDir>();
    if (!d->Dir->isValid()) throw std::runtime_error("Cannot create a temporary folder for the SQLite test database.");
    d->Params.Database = d->Dir->filePath(QStringLiteral("test.db"));
}

void TkxTestDatabase::Make() const
{
    d->Made = true;
    if (d->Params.Backend == TkxBackend::SQLite) {
        NewSqliteFile();
        return;
    }
    const QString schema = NewName("");
    AdminConnection& admin = Admin();
    std::lock_guard lock(admin.Lock);
    TkxDbDriver& driver = admin.Get();
    const QString quoted = driver.Dialect().QuoteIdentifier(schema);
    // A schema left by an earlier run that had the same process id goes first.
    driver.ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(quoted));
    d->Params.Schema = schema;
}

void TkxTestDatabase::CopyTemplate(const QString& key, const std::function<void(const TkxConnectParams&)>& build)
{
    std::lock_guard made(d->MakeLock);
    if (d->Made) throw std::logic_error("CopyTemplate: the test database was made already.");
    TemplateStore& store = Templates();
    TkxConnectParams from;
    {
        std::lock_guard lock(store.Lock);
        auto it = store.Made.find(key);
        if (it == store.Made.end()) it = store.Made.emplace(key, MakeTemplate(store, d->Params.Backend, build)).first;
        from = it->second;
    }
    d->Made = true;
    if (d->Params.Backend == TkxBackend::SQLite) {
        NewSqliteFile();
        if (!QFile::copy(from.Database, d->Params.Database))
            throw std::runtime_error("Cannot copy the SQLite test template " + from.Database.toStdString());
        return;
    }
    const QString name = NewName("");
    AdminConnection& admin = Admin();
    std::lock_guard lock(admin.Lock);
    TkxDbDriver& driver = admin.Get();
    DropDatabase(driver, name);
    // FILE_COPY copies the template's files: the default strategy writes
    // every page of it to the server's log too, some 5 MB a test.
    driver.ExecScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                          .arg(driver.Dialect().QuoteIdentifier(name), driver.Dialect().QuoteIdentifier(from.Database)));
    d->OwnDatabase = true;
    d->Params.Database = name;
    d->Params.Schema = from.Schema;
}

void TkxTestDatabase::MakeOwnDatabase()
{
    if (d->Params.Backend == TkxBackend::PostgreSQL) CopyTemplate(QStringLiteral("an empty database"), [](const TkxConnectParams&) {});
    else Params();
}

TkxTestDatabase::~TkxTestDatabase()
{
    if (d->Params.Backend != TkxBackend::PostgreSQL || !d->Made) return;
    AdminConnection& admin = Admin();
    std::lock_guard lock(admin.Lock);
    try {
        TkxDbDriver& driver = admin.Get();
        if (d->OwnDatabase) DropDatabase(driver, d->Params.Database);
        else
            driver.ExecScript(
                QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(driver.Dialect().QuoteIdentifier(d->Params.Schema)));
    } catch (const std::exception&) {
        // It stays; the next run with this process id drops it.
    }
}

TkxBackend TkxTestDatabase::Backend() const
{
    return d->Params.Backend;
}

const TkxConnectParams& TkxTestDatabase::Params() const
{
    std::lock_guard lock(d->MakeLock);
    if (!d->Made) Make();
    return d->Params;
}

void PrintTo(const Variant& value, std::ostream* os)
{
    *os << Variant::TypeName(value.Type());
    if (value.IsEmpty() || value.IsArray()) return;
    if (const QByteArray* blob = value.AsBlobPtr()) {
        *os << " 0x" << blob->toHex().constData();
        return;
    }
    *os << " \"" << value.ToString().toStdString() << '"';
    if (const QDateTime* dt = value.AsDateTimePtr()) *os << " (" << dt->toString(Qt::ISODateWithMs).toStdString() << ')';
}
