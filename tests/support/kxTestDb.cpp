#include "support/kxTestDb.h"

#include "framework/data/kxExceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <ostream>
#include <stdexcept>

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

} // namespace

struct TkxTestDatabase::Private {
    TkxConnectParams Params;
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
    if (backend == TkxBackend::SQLite) {
        d->Dir = std::make_unique<QTemporaryDir>();
        if (!d->Dir->isValid()) throw std::runtime_error("Cannot create a temporary folder for the SQLite test database.");
        d->Params.Database = d->Dir->filePath(QStringLiteral("test.db"));
        return;
    }
    const QString schema =
        QStringLiteral("kxt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
    AdminConnection& admin = Admin();
    std::lock_guard lock(admin.Lock);
    TkxDbDriver& driver = admin.Get();
    const QString quoted = driver.Dialect().QuoteIdentifier(schema);
    // A schema left by an earlier run that had the same process id goes first.
    driver.ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(quoted));
    d->Params.Schema = schema;
}

TkxTestDatabase::~TkxTestDatabase()
{
    if (d->Params.Schema.isEmpty()) return;
    AdminConnection& admin = Admin();
    std::lock_guard lock(admin.Lock);
    try {
        TkxDbDriver& driver = admin.Get();
        driver.ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(driver.Dialect().QuoteIdentifier(d->Params.Schema)));
    } catch (const std::exception&) {
        // The schema stays; the next run with this process id drops it.
    }
}

TkxBackend TkxTestDatabase::Backend() const
{
    return d->Params.Backend;
}

const TkxConnectParams& TkxTestDatabase::Params() const
{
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
