// The program's start, measured in-process and offscreen:
//
// - Start/<sqlite|postgresql>: from the creation of the main window to the
//   main menu shown, on an empty database (the first start: the tables, the
//   first administrator and the first company are created), with the login
//   form and the first administrator's new password answered by the
//   benchmark (never a password on a command line). Its baseline,
//   StartCore/<backend>, does the same database work without windows:
//   connect, prepare the database, read the policy, check the login, store
//   the new password, load the user's rights and open the company.
// - Menu/300: the main menu of a user whose group may run 300 entries of
//   the catalogue: the rights loaded, the window built, shown on its
//   remembered area and sub-area. Its baseline, MenuCore/300, loads the same
//   rights without building the window.
//
// Each iteration gets a new empty database (a new SQLite file, a new
// PostgreSQL schema), made before the clock runs. PostgreSQL uses libpq's
// environment (PGHOST, PGPORT, PGUSER, PGDATABASE) and is skipped when no
// server answers. Settings, secrets and the error log go to a temporary
// folder.
#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/qzLogin.h"
#include "app/qzMenuModules.h"
#include "app/qzPasswordPolicy.h"
#include "app/qzProperties.h"
#include "app/qzStartup.h"
#include "app/ui/appProgram.h"
#include "app/ui/kxMainMenu.h"
#include "app/ui/qzMainForm.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/qmAudit.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxModuls.h"
#include "masters/dmEmpresa.h"
#include "masters/qzParametrosEmpresa.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <memory>

using namespace app;

namespace {

const QString kNewPassword = QStringLiteral("Primera#Clave-2024");

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// One empty database of a backend, removed with the object.
class EmptyDatabase {
public:
    explicit EmptyDatabase(TkxBackend backend) : m_backend(backend)
    {
        static int counter = 0;
        const int number = ++counter;
        TkxConnectionSettings& s = DBSettings();
        s = TkxConnectionSettings();
        s.Backend = backend;
        if (backend == TkxBackend::SQLite) {
            s.DatabaseName = Folder().filePath(QStringLiteral("start%1.db").arg(number));
            m_file = s.DatabaseName;
            return;
        }
        m_schema = QStringLiteral("kxstart_%1_%2").arg(QCoreApplication::applicationPid()).arg(number);
        Admin(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(m_schema));
        s.DatabaseName.clear();
        s.Schema = m_schema;
    }
    ~EmptyDatabase()
    {
        if (!m_schema.isEmpty()) Admin(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(m_file + QLatin1String(suffix));
    }
    static bool Available(TkxBackend backend)
    {
        if (backend == TkxBackend::SQLite) return true;
        try {
            Admin(QStringLiteral("SELECT 1"));
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    static void Admin(const QString& sql)
    {
        TkxConnectParams p;
        p.Backend = TkxBackend::PostgreSQL;
        auto driver = CreateDriver(TkxBackend::PostgreSQL);
        driver->Open(p);
        driver->ExecScript(sql);
    }
    TkxBackend m_backend;
    QString m_schema;
    QString m_file;
};

void ResetRun()
{
    Session() = TkxSession();
    ModulesCollection().Clear();
}

void Start(benchmark::State& state, TkxBackend backend)
{
    if (!EmptyDatabase::Available(backend)) {
        state.SkipWithError("no PostgreSQL server answers");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ResetRun();
        auto db = std::make_unique<EmptyDatabase>(backend);
        const TkxConnectionSettings settings = DBSettings();
        state.ResumeTiming();

        auto form = std::make_unique<TqzMainForm>();
        form->AutoStart = false;
        form->Terminate = [] {};
        form->Create({});
        DBSettings() = settings; // the empty database, as its profile would name it
        form->LoginDialog = [](QString& user, QString& password) {
            user = QStringLiteral("Admin");
            password.clear();
            return true;
        };
        form->AskNewPassword = [](TdcUsuarios2*, const QString&, QString& chosen) {
            chosen = kNewPassword;
            return true;
        };
        form->show();
        form->Start();
        QCoreApplication::processEvents();
        if (!form->MainMenu() || !form->MainMenu()->isVisible()) {
            state.SkipWithError("the main menu was not shown");
            return;
        }

        state.PauseTiming();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db.reset();
        state.ResumeTiming();
    }
}

void StartCore(benchmark::State& state, TkxBackend backend)
{
    if (!EmptyDatabase::Available(backend)) {
        state.SkipWithError("no PostgreSQL server answers");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ResetRun();
        auto db = std::make_unique<EmptyDatabase>(backend);
        state.ResumeTiming();

        TkxConnection connection;
        connection.Open();
        InitializeDatabase(connection);
        EnsureFirstCompany(connection);
        ReadSecurityPolicy(connection);
        CreateAuditComponent();
        AuditWriter()->SetConnection(&connection);
        CheckUserLogin(connection, QStringLiteral("Admin"), QString());
        RegisterMenuModules(ModulesCollection());
        CheckLoggedUser(connection, QString(), [](TdcUsuarios2*, const QString&, QString& chosen) {
            chosen = kNewPassword;
            return true;
        });
        Session().CurrentCompany = CompanyToOpen(connection, 1);
        std::unique_ptr<masters::TdcEmpresa> row(CreateDataComponent<masters::TdcEmpresa>(nullptr, &connection));
        row->SelectByPK(Variant(CurrentCompany()));
        masters::LoadCompanySettings(*row);

        state.PauseTiming();
        AuditWriter()->SetConnection(nullptr);
        connection.Close();
        db.reset();
        state.ResumeTiming();
    }
}

// A database with a group whose rights cover 300 entries of the catalogue.
struct MenuDatabase {
    MenuDatabase()
    {
        ResetRun();
        db = std::make_unique<EmptyDatabase>(TkxBackend::SQLite);
        connection = std::make_unique<TkxConnection>();
        connection->Open();
        InitializeDatabase(*connection);
        TkxModulesCollection catalogue;
        RegisterMenuModules(catalogue);
        QStringList codes;
        for (int i = 0; i < catalogue.Count() && codes.size() < 300; ++i)
            if (!catalogue[i]->Code.isEmpty() && !codes.contains(catalogue[i]->Code)) codes << catalogue[i]->Code;
        RunInTransaction(*connection, [&] {
            for (const QString& code : codes)
                connection->ExecuteDirect(
                    QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', '%1', 1)").arg(code));
        });
        Session().CurrentUserGroup = QStringLiteral("Ventas");
    }
    std::unique_ptr<EmptyDatabase> db;
    std::unique_ptr<TkxConnection> connection;
};

void Menu(benchmark::State& state)
{
    MenuDatabase data;
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    SetModuleMdiArea(&area);
    for (auto _ : state) {
        RegisterMenuModules(ModulesCollection());
        LoadGroupPermissions(*data.connection, CurrentUserGroup(), ModulesCollection());
        auto* menu = new TMainMenuForm;
        menu->AfterConstruction();
        menu->SetCatalogue(&ModulesCollection());
        menu->BuildAreas();
        menu->ShowModule();
        menu->Refresh();
        QCoreApplication::processEvents();

        state.PauseTiming();
        FreeModule(menu);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    SetModuleMdiArea(nullptr);
}

void MenuCore(benchmark::State& state)
{
    MenuDatabase data;
    for (auto _ : state) {
        RegisterMenuModules(ModulesCollection());
        LoadGroupPermissions(*data.connection, CurrentUserGroup(), ModulesCollection());
        benchmark::DoNotOptimize(ModulesCollection().Count());
    }
}

} // namespace

BENCHMARK_CAPTURE(Start, sqlite, TkxBackend::SQLite)->Name("Start/sqlite")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StartCore, sqlite, TkxBackend::SQLite)->Name("StartCore/sqlite")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Start, postgresql, TkxBackend::PostgreSQL)->Name("Start/postgresql")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StartCore, postgresql, TkxBackend::PostgreSQL)->Name("StartCore/postgresql")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Menu)->Name("Menu/300")->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MenuCore)->Name("MenuCore/300")->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, secrets and the error log of the runs stay in a temporary folder.
    qputenv("XDG_CONFIG_HOME", Folder().filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", Folder().filePath(QStringLiteral("state")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    InitTimeZone();
    InitMemoryAllocator();
    TkxApplication app(argc, argv);
    SetPasswordStoreFolder(Folder().filePath(QStringLiteral("secrets")));
    SetMessagePresenter([](const TkxMessageRequest& r) { return DefaultAnswer(r.buttons, r.defaultButton); });
    RegisterLibraries(ProgramLibraries());
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
