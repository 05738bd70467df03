// The program's start as a user meets it: whole processes, started from
// outside (posix_spawn), offscreen, on an existing database (made before
// any clock runs), against a plain Qt program that does the start's work
// written directly (bench_startup_plain.cpp). Both run in turn, alternating
// which goes first, with the same probe loaded (kxStartProbe.cpp, through
// LD_PRELOAD), which notes when the login window has been painted, answers
// it (the password comes through a pipe, never the command line) and notes
// when the main menu has been painted.
//
// - start/<sqlite|postgresql>: the program (VURaru, the default profile
//   naming the database) against the plain program; for each, "login" is
//   the time from exec to the login window painted, "menu" the time from
//   the login confirmed to the main menu painted; "objects" the shared
//   objects the process had loaded when its menu showed.
// - menu/300: in this process, the main menu of a user whose group may run
//   300 entries of the catalogue (rights loaded, window built and shown),
//   against the same rights loaded without a window (menucore).
//
// Settings, secrets, the database and the error log of the runs go to a
// temporary folder (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME; the
// folder KX_START_FOLDER instead, kept, with the PostgreSQL database, when
// set); no
// D-Bus session is used. PostgreSQL uses libpq's environment (PGHOST,
// PGPORT, PGUSER) and a database of its own, dropped at the end; skipped
// when no server answers. The program's and the plain program's paths come
// from the build (KX_PROGRAM, KX_PLAIN_PROGRAM and KX_PLAIN_PROGRAM_PG, each
// linking only its client library, KX_START_PROBE).
#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/qzLogin.h"
#include "app/qzMenuModules.h"
#include "app/qzPasswordPolicy.h"
#include "app/qzProfile.h"
#include "app/qzStartup.h"
#include "app/ui/appProgram.h"
#include "app/ui/kxMainMenu.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxModuls.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

using namespace app;

namespace {

const QString kPassword = QStringLiteral("Primera#Clave-2024");

// The runs' folder: a temporary one, or KX_START_FOLDER when set (kept, to
// start the program by hand on the same database and settings, e.g. to
// profile it).
QDir Folder()
{
    static QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("KX_START_FOLDER");
    if (!kept.isEmpty()) QDir().mkpath(kept);
    return QDir(kept.isEmpty() ? temporary.path() : kept);
}

long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The database of the runs: the program's tables, its first company and an
// administrator with a password, made through the program's own code.
struct StartDatabase {
    TkxBackend Backend;
    QString Where; // SQLite file or PostgreSQL database
    std::string Error;

    explicit StartDatabase(TkxBackend backend) : Backend(backend)
    {
        try {
            TkxConnectionSettings& s = DBSettings();
            s = TkxConnectionSettings();
            s.Backend = backend;
            if (backend == TkxBackend::SQLite) {
                s.DatabaseName = QStringLiteral("VAVAZ");
                Where = DatabaseFolder() + QStringLiteral("/VAVAZ.db");
            } else {
                Where = QStringLiteral("kxstart_%1").arg(QCoreApplication::applicationPid());
                Admin(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Where));
                Admin(QStringLiteral("CREATE DATABASE %1").arg(Where));
                s.DatabaseName = Where;
            }
            // The default profile names the database.
            TkxApplicationRegistry reg(ProfileKeyOf(QString()));
            reg.WriteString(QStringLiteral("Backend"), backend == TkxBackend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql"));
            reg.WriteString(QStringLiteral("Database"), s.DatabaseName);
            TkxConnection connection;
            connection.Open();
            InitializeDatabase(connection);
            EnsureFirstCompany(connection);
            TdcUsuarios2 admin(nullptr, &connection);
            if (!admin.SelectByPK(Variant(0))) throw std::runtime_error("no administrator");
            StoreNewPassword(&admin, kPassword);
            connection.Close();
        } catch (const std::exception& e) {
            Error = std::string("no database: ") + e.what();
        }
    }
    ~StartDatabase()
    {
        // Kept with the kept folder (KX_START_FOLDER), to start the program by hand.
        if (Backend == TkxBackend::PostgreSQL && Error.empty() && qEnvironmentVariableIsEmpty("KX_START_FOLDER")) {
            try {
                Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Where));
            } catch (...) {
            }
        }
    }
    static void Admin(const QString& sql)
    {
        TkxConnectParams p;
        p.Backend = TkxBackend::PostgreSQL;
        auto driver = CreateDriver(TkxBackend::PostgreSQL);
        driver->Open(p);
        driver->ExecScript(sql);
    }
};

// What the probe noted in one start.
struct StartTimes {
    double Login = -1; // exec to the login window painted, seconds
    double Menu = -1;  // login confirmed to the main menu painted, seconds
    int Objects = 0;
};

// Starts `argv` with the probe and returns its notes; Login < 0 when the
// start failed.
StartTimes RunStart(const std::vector<std::string>& argv, const char* menuClass)
{
    StartTimes times;
    int notes[2], login[2];
    if (pipe2(notes, O_CLOEXEC) != 0 || pipe2(login, O_CLOEXEC) != 0) return times;
    const std::string answer = "Admin\n" + kPassword.toStdString() + "\n";
    if (write(login[1], answer.data(), answer.size()) != ssize_t(answer.size())) return times;
    close(login[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipes' ends as descriptors 3 and 4 of the child.
    posix_spawn_file_actions_adddup2(&actions, notes[1], 3);
    posix_spawn_file_actions_adddup2(&actions, login[0], 4);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.emplace_back(*e);
    env.emplace_back(std::string("LD_PRELOAD=") + KX_START_PROBE);
    env.emplace_back("KX_PROBE_FD=3");
    env.emplace_back("KX_PROBE_LOGIN_FD=4");
    env.emplace_back(std::string("KX_PROBE_MENU=") + menuClass);
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    pid_t pid = 0;
    const long long start = Now();
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(notes[1]);
    close(login[0]);
    if (rc != 0) {
        close(notes[0]);
        return times;
    }
    // The notes, or nothing after a minute (a start that waits for a window
    // the probe does not answer; KX_PROBE_DEBUG lists what shows).
    std::string text;
    char buffer[256];
    for (;;) {
        pollfd p{notes[0], POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) break;
        const ssize_t n = read(notes[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    close(notes[0]);
    // The notes are written once the menu shows; the program then ends.
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    long long loginAt = 0, acceptAt = 0, menuAt = 0;
    if (std::sscanf(text.c_str(), "login %lld\naccept %lld\nmenu %lld\nobjects %d", &loginAt, &acceptAt, &menuAt, &times.Objects) == 4 &&
        loginAt > 0 && menuAt > 0) {
        times.Login = double(loginAt - start) * 1e-9;
        times.Menu = double(menuAt - acceptAt) * 1e-9;
    }
    return times;
}

void Start(benchmark::State& state, TkxBackend backend)
{
    static std::map<int, std::unique_ptr<StartDatabase>> made;
    auto& db = made[int(backend)];
    if (!db) db = std::make_unique<StartDatabase>(backend);
    if (!db->Error.empty()) return state.SkipWithError(db->Error.c_str());
    const bool sqlite = backend == TkxBackend::SQLite;
    const std::vector<std::string> program = {KX_PROGRAM};
    const std::vector<std::string> plain = {sqlite ? KX_PLAIN_PROGRAM : KX_PLAIN_PROGRAM_PG, db->Where.toStdString()};
    std::vector<double> login[2], menu[2];
    int objects[2] = {0, 0};
    bool failed = false;
    auto run = [&](int side) {
        const StartTimes t = side == 0 ? RunStart(plain, "PlainMainMenu") : RunStart(program, "TMainMenuForm");
        if (t.Login < 0) {
            failed = true;
            return;
        }
        login[side].push_back(t.Login);
        menu[side].push_back(t.Menu);
        objects[side] = t.Objects;
    };
    // Once each untimed: the files in the page cache for both.
    run(0);
    run(1);
    login[0].clear(), login[1].clear(), menu[0].clear(), menu[1].clear();
    int turn = 0;
    for (auto _ : state) {
        const int first = turn++ % 2;
        run(first);
        run(1 - first);
        if (failed) break;
        state.SetIterationTime(login[1].empty() ? 0 : login[1].back());
    }
    if (failed) return state.SkipWithError("a start failed");
    const double pl = BenchMedian(login[0]), gl = BenchMedian(login[1]), pm = BenchMedian(menu[0]), gm = BenchMedian(menu[1]);
    state.counters["plain_login_ms"] = pl * 1e3;
    state.counters["program_login_ms"] = gl * 1e3;
    state.counters["login_ratio"] = pl > 0 ? gl / pl : 0;
    state.counters["plain_menu_ms"] = pm * 1e3;
    state.counters["program_menu_ms"] = gm * 1e3;
    state.counters["menu_ratio"] = pm > 0 ? gm / pm : 0;
    state.counters["plain_objects"] = objects[0];
    state.counters["program_objects"] = objects[1];
}

// A database with a group whose rights cover 300 entries of the catalogue.
struct MenuDatabase {
    MenuDatabase()
    {
        Session() = TkxSession();
        ModulesCollection().Clear();
        TkxConnectionSettings& s = DBSettings();
        s = TkxConnectionSettings();
        s.Backend = TkxBackend::SQLite;
        s.DatabaseName = Folder().filePath(QStringLiteral("menu.db"));
        connection = std::make_unique<TkxConnection>();
        connection->Open();
        InitializeDatabase(*connection);
        TkxModulesCollection catalogue;
        RegisterMenuModules(catalogue);
        QStringList codes;
        for (int i = 0; i < catalogue.Count() && codes.size() < 300; ++i)
            if (!catalogue[i]->Code.isEmpty() && !codes.contains(catalogue[i]->Code)) codes << catalogue[i]->Code;
        RunInTransaction(*connection, [&] {
            // The group first: its rights name it.
            connection->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES ('Ventas')"));
            for (const QString& code : codes)
                connection->ExecuteDirect(
                    QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', '%1', 1)").arg(code));
        });
        Session().CurrentUserGroup = QStringLiteral("Ventas");
    }
    std::unique_ptr<TkxConnection> connection;
};

void Menu(benchmark::State& state)
{
    MenuDatabase data;
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    SetModuleMdiArea(&area);
    RunAlternating(state, TimedSide("menucore",
                                    [&] {
                                        RegisterMenuModules(ModulesCollection());
                                        LoadGroupPermissions(*data.connection, CurrentUserGroup(), ModulesCollection());
                                        benchmark::DoNotOptimize(ModulesCollection().Count());
                                    }),
                   {"menu", [&](TBenchClock& clock) {
                        clock.Start();
                        RegisterMenuModules(ModulesCollection());
                        LoadGroupPermissions(*data.connection, CurrentUserGroup(), ModulesCollection());
                        auto* menu = new TMainMenuForm;
                        menu->AfterConstruction();
                        menu->SetCatalogue(&ModulesCollection());
                        menu->BuildAreas();
                        menu->ShowModule();
                        menu->Refresh();
                        QCoreApplication::processEvents();
                        clock.Stop();
                        FreeModule(menu);
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    }});
    SetModuleMdiArea(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, secrets, databases and the error log of the runs stay in a
    // temporary folder, for this process and the programs it starts.
    qputenv("XDG_CONFIG_HOME", Folder().filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", Folder().filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_STATE_HOME", Folder().filePath(QStringLiteral("state")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    InitTimeZone();
    InitMemoryAllocator();
    TkxApplication app(argc, argv);
    // The program's names, so that its settings and database folder are these.
    QApplication::setOrganizationName(QStringLiteral("VAVAZ"));
    QApplication::setApplicationName(QStringLiteral("ZIZIZUVI"));
    SetMessagePresenter([](const TkxMessageRequest& r) { return DefaultAnswer(r.buttons, r.defaultButton); });
    RegisterLibraries(ProgramLibraries());
    benchmark::RegisterBenchmark("start/sqlite", Start, TkxBackend::SQLite)->Iterations(BenchIterations(10))->Unit(benchmark::kMillisecond)->UseManualTime();
    if (!qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE"))
        benchmark::RegisterBenchmark("start/postgresql", Start, TkxBackend::PostgreSQL)
            ->Iterations(BenchIterations(10))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    benchmark::RegisterBenchmark("menu/300", Menu)->Iterations(BenchIterations(20))->Unit(benchmark::kMillisecond)->UseManualTime();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    return BenchExitCode();
}
