/*
 * Turns calls with Qt types into calls of C functions in a shared library loaded at run time. The
 * Call routines pick an export by member pointer and pass it to Validar, Enviar or ConsultarMes
 * (the yearly query does the same work itself), which supply UTF-8 texts and output buffers.
 * Llamar then takes the process-wide mutex, loads the library if needed and runs the export with
 * the mutex held. Once it is released, Comprobar passes on the warning and turns an error text
 * into an exception. The functions ending in Locked expect their caller to hold the mutex.
 */
#include "tax/siiLibreria.h"

#include "framework/data/kxExceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

#include <cstdint>
#include <memory>
#include <vector>

namespace tax {

namespace {

// The exports' types, as veltrix.h declares them.
using TInit = uint8_t (*)(const char*);
using TValidar = uint8_t (*)(const char*, const char*, const char*, const char*, const char*, char*, int32_t, char*,
                             int32_t);
using TEnvio = int32_t (*)(uint8_t, const char*, const char*, const char*, const char*, const char*, uint8_t, char*,
                           int32_t, char*, int32_t);
using TConsultaMes = int32_t (*)(const char*, const char*, const char*, const char*, const char*, int32_t, int32_t,
                                 uint8_t, char*, int32_t, char*, int32_t);
using TConsultaAnyo = int32_t (*)(const char*, const char*, const char*, const char*, const char*, int32_t, uint8_t,
                                  char*, int32_t, char*, int32_t);

// The bound exports, in the order they are bound after Init.
struct TExports {
    TValidar ValidarNIF = nullptr;
    TValidar ValidarNIF_IVA = nullptr;
    TEnvio LRFacturasEmitidas = nullptr;
    TConsultaMes LRFacturasEmitidasConsulta = nullptr;
    TEnvio LRFacturasRecibidas = nullptr;
    TConsultaMes LRFacturasRecibidasConsulta = nullptr;
    TEnvio LRCobrosMetalico = nullptr;
    TConsultaAnyo LRCobrosMetalicoConsulta = nullptr;
    TEnvio LRCobrosEmitidas = nullptr;
    // Held untyped because no routine here calls it; it is still bound, so a library without this
    // export is refused like one without any other.
    void* LRCobrosEmitidasConsulta = nullptr;
    TEnvio LRPagosRecibidas = nullptr;
    void* LRPagosRecibidasConsulta = nullptr;
};

// Process-wide: the library and its exports. One thread loads or calls at a
// time (the senders' calls run one after another on a worker thread).
QMutex& Mutex()
{
    // Built on first use, which C++ makes thread-safe. It is not recursive: code running under
    // Llamar must not take it again.
    static QMutex mutex;
    return mutex;
}
// A non-null pointer is the mark of a loaded library. LoadLocked sets it before the exports are
// bound, but the mutex hides that interval from other threads.
std::unique_ptr<QLibrary>& Library()
{
    static std::unique_ptr<QLibrary> library;
    return library;
}
TExports& Exports()
{
    static TExports exports;
    return exports;
}
std::function<void(const QString&)>& Aviso()
{
    static std::function<void(const QString&)> aviso;
    return aviso;
}

// Large enough for the longest message the library writes (an agency's
// fault with the answer's detail); a longer one is shortened by the library
// in its middle, its key kept.
// The library's name in the messages, whatever file was loaded.
const char* const kNombreLibreria = "libveltrix.so";

// Passed to the library as the buffer's length, so it must match the allocation in TSalida: 64 *
// 1024 is 65536 bytes.
constexpr int32_t kErrorSize = 64 * 1024;
constexpr int32_t kTextSize = 4 * 1024;

void UnloadLocked()
{
    if (Library()) {
        // Destroying a QLibrary does not unload the file, so the unload has to be explicit and
        // come before the reset.
        Library()->unload();
        Library().reset();
    }
    // The old addresses point into code that may be gone after the unload, so the whole table goes
    // back to null.
    Exports() = TExports{};
}

// Resolves one export or throws with its name, so a null address never reaches the table.
void* Bind(QLibrary& library, const char* name)
{
    void* address = reinterpret_cast<void*>(library.resolve(name));
    if (!address) throw EkxException(QStringLiteral("Error llamando funcion Externa: ") + QLatin1String(name));
    return address;
}

// The slot's own type decides the cast and nothing checks it against the library: a wrong
// signature in the types above would compile and fail only when called.
template <class F>
void Bind(QLibrary& library, F& slot, const char* name)
{
    slot = reinterpret_cast<F>(Bind(library, name));
}

void LoadLocked()
{
    // Makes repeated calls cheap and keeps the first file: a changed path has no effect until the
    // library is unloaded.
    if (Library()) return;
    const QString path = SIILibraryPath();
    auto library = std::make_unique<QLibrary>(path);
    // The path is tested before load() is reached, because a bare name would let the system's
    // search path choose the file.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !library->load())
        throw EkxException(QStringLiteral("Error Loading Library\": ") + QLatin1String(kNombreLibreria));
    // Stored before binding so that the catch block can release it through UnloadLocked.
    Library() = std::move(library);
    try {
        QLibrary& lib = *Library();
        TInit init = nullptr;
        Bind(lib, init, "Init");
        // Init comes before the other exports are looked up; a result of 0 means the library does
        // not accept this interface version.
        if (!init("1.5")) throw EkxException(QStringLiteral("Versión Incorrecta de ") + QLatin1String(kNombreLibreria));
        // Filled locally and copied only when complete, so a failure at, say, the fifth name
        // leaves no half-filled table.
        TExports e;
        Bind(lib, e.ValidarNIF, "ValidarNIF");
        Bind(lib, e.ValidarNIF_IVA, "ValidarNIF_IVA");
        Bind(lib, e.LRFacturasEmitidas, "LRFacturasEmitidas");
        Bind(lib, e.LRFacturasEmitidasConsulta, "LRFacturasEmitidasConsulta");
        Bind(lib, e.LRFacturasRecibidas, "LRFacturasRecibidas");
        Bind(lib, e.LRFacturasRecibidasConsulta, "LRFacturasRecibidasConsulta");
        Bind(lib, e.LRCobrosMetalico, "LRCobrosMetalico");
        Bind(lib, e.LRCobrosMetalicoConsulta, "LRCobrosMetalicoConsulta");
        Bind(lib, e.LRCobrosEmitidas, "LRCobrosEmitidas");
        Bind(lib, e.LRCobrosEmitidasConsulta, "LRCobrosEmitidasConsulta");
        Bind(lib, e.LRPagosRecibidas, "LRPagosRecibidas");
        Bind(lib, e.LRPagosRecibidasConsulta, "LRPagosRecibidasConsulta");
        Exports() = e;
    } catch (...) {
        UnloadLocked();
        throw;
    }
}

// The texts of one call as UTF-8, kept alive for its length.
class TTextos {
public:
    const char* operator()(const QString& text)
    {
        // The vector may grow while the arguments are evaluated, but moving a QByteArray leaves
        // its heap data in place, so pointers handed out earlier stay valid.
        m_texts.push_back(text.toUtf8());
        return m_texts.back().constData();
    }

private:
    std::vector<QByteArray> m_texts;
};

// The buffers a call writes: the error, the warning and an out text.
struct TSalida {
    // Zero-filled, so a buffer the library leaves untouched reads as an empty text, meaning no
    // error or no warning.
    std::vector<char> Error = std::vector<char>(kErrorSize, '\0');
    std::vector<char> Aviso = std::vector<char>(kTextSize, '\0');
    std::vector<char> Texto = std::vector<char>(kTextSize, '\0');

    // Raises the error text (the result is dropped); shows the warning.
    void Comprobar() const
    {
        const QString aviso = QString::fromUtf8(Aviso.data());
        // Shown before the error is raised, so a call that fails still delivers its warning. The
        // tax:: prefix is needed because the member Aviso hides the function.
        if (!aviso.isEmpty() && tax::Aviso()) tax::Aviso()(aviso);
        const QString error = QString::fromUtf8(Error.data());
        if (!error.isEmpty()) throw EkxException(error);
    }
};

// Runs `call` with the library loaded, under the lock.
template <class F>
auto Llamar(F call)
{
    // Held through the call itself, so an unload from another thread waits until the export has
    // returned.
    QMutexLocker lock(&Mutex());
    LoadLocked();
    return call(Exports());
}

// The export is chosen by member pointer and read only inside Llamar, since the table is null
// until the first load. These exports take no warning buffer, so Comprobar can only raise here.
// nombreOut changes only when the result is true.
bool Validar(TValidar TExports::*fn, const QString& nif, const QString& nombre, const QString& titularNIF,
             const QString& fichero, const QString& contrasenya, QString& nombreOut)
{
    TSalida s;
    TTextos t;
    const bool ok = Llamar([&](const TExports& e) {
        return (e.*fn)(t(nif), t(nombre), t(titularNIF), t(fichero), t(contrasenya), s.Texto.data(), kTextSize,
                       s.Error.data(), kErrorSize) != 0;
    });
    s.Comprobar();
    if (ok) nombreOut = QString::fromUtf8(s.Texto.data());
    return ok;
}

int Enviar(TEnvio TExports::*fn, quint8 operacion, const QString& titularNIF, const QString& titularNombre,
           const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet, bool modoPruebas)
{
    TSalida s;
    TTextos t;
    const int r = Llamar([&](const TExports& e) {
        return (e.*fn)(operacion, t(titularNIF), t(titularNombre), t(fichero), t(contrasenya), t(ficheroDataSet),
                       modoPruebas ? 1 : 0, s.Error.data(), kErrorSize, s.Aviso.data(), kTextSize);
    });
    // Must precede the return: with an error text, r is dropped whatever its value.
    s.Comprobar();
    return r;
}

// ejercicio and periodo are adjacent integers, so the compiler would not notice them swapped; the
// year goes first, here and in the export.
int ConsultarMes(TConsultaMes TExports::*fn, const QString& titularNIF, const QString& titularNombre,
                 const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet, int ejercicio,
                 int periodo, bool modoPruebas)
{
    TSalida s;
    TTextos t;
    const int r = Llamar([&](const TExports& e) {
        return (e.*fn)(t(titularNIF), t(titularNombre), t(fichero), t(contrasenya), t(ficheroDataSet), ejercicio,
                       periodo, modoPruebas ? 1 : 0, s.Error.data(), kErrorSize, s.Aviso.data(), kTextSize);
    });
    s.Comprobar();
    return r;
}

} // namespace

QString SIILibraryPath()
{
    const QString env = qEnvironmentVariable("KX_VELTRIX_LIBRARY");
    // A relative value is returned unchanged rather than replaced by the default, so that
    // LoadLocked refuses it: "lib/a.so" fails, while "/opt/x/../a.so" becomes "/opt/a.so".
    if (!env.isEmpty()) return QFileInfo(env).isAbsolute() ? QDir::cleanPath(env) : env;
    // The program's folder is known only once the application object exists; before that the path
    // is empty and loading fails.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folder.isEmpty()) return QString();
    return QDir(folder).absoluteFilePath(QLatin1String(kNombreLibreria));
}

void LoadSIILibrary()
{
    QMutexLocker lock(&Mutex());
    LoadLocked();
}

// Does nothing when no library is loaded; a later call loads it afresh.
void UnloadSIILibrary()
{
    QMutexLocker lock(&Mutex());
    UnloadLocked();
}

bool SIILibraryLoaded()
{
    // Waits for a library call in progress, so the answer can take as long as that call.
    QMutexLocker lock(&Mutex());
    return Library() != nullptr;
}

// An empty function turns warnings off, as Comprobar tests it before calling.
void SetAvisoSII(std::function<void(const QString&)> aviso) { Aviso() = std::move(aviso); }

bool CallValidarNIF(const QString& nif, const QString& nombre, const QString& titularNIF, const QString& fichero,
                    const QString& contrasenya, QString& nombreSII)
{
    return Validar(&TExports::ValidarNIF, nif, nombre, titularNIF, fichero, contrasenya, nombreSII);
}

bool CallValidarNIF_IVA(const QString& nif, const QString& nombre, const QString& titularNIF,
                        const QString& fichero, const QString& contrasenya, QString& nombreOficial)
{
    return Validar(&TExports::ValidarNIF_IVA, nif, nombre, titularNIF, fichero, contrasenya, nombreOficial);
}

// The five submissions differ only in the export they select; operacion goes through without a
// range check.
int CallLRFacturasEmitidas(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                           const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                           bool modoPruebas)
{
    return Enviar(&TExports::LRFacturasEmitidas, operacion, titularNIF, titularNombre, fichero, contrasenya,
                  ficheroDataSet, modoPruebas);
}

int CallLRFacturasRecibidas(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                            const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                            bool modoPruebas)
{
    return Enviar(&TExports::LRFacturasRecibidas, operacion, titularNIF, titularNombre, fichero, contrasenya,
                  ficheroDataSet, modoPruebas);
}

int CallLRCobrosMetalico(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                         const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                         bool modoPruebas)
{
    return Enviar(&TExports::LRCobrosMetalico, operacion, titularNIF, titularNombre, fichero, contrasenya,
                  ficheroDataSet, modoPruebas);
}

int CallLRCobrosEmitidas(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                         const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                         bool modoPruebas)
{
    return Enviar(&TExports::LRCobrosEmitidas, operacion, titularNIF, titularNombre, fichero, contrasenya,
                  ficheroDataSet, modoPruebas);
}

int CallLRPagosRecibidas(quint8 operacion, const QString& titularNIF, const QString& titularNombre,
                         const QString& fichero, const QString& contrasenya, const QString& ficheroDataSet,
                         bool modoPruebas)
{
    return Enviar(&TExports::LRPagosRecibidas, operacion, titularNIF, titularNombre, fichero, contrasenya,
                  ficheroDataSet, modoPruebas);
}

int CallLRFacturasEmitidasConsulta(const QString& titularNIF, const QString& titularNombre, const QString& fichero,
                                   const QString& contrasenya, const QString& ficheroDataSet, int ejercicio,
                                   int periodo, bool modoPruebas)
{
    return ConsultarMes(&TExports::LRFacturasEmitidasConsulta, titularNIF, titularNombre, fichero, contrasenya,
                        ficheroDataSet, ejercicio, periodo, modoPruebas);
}

int CallLRFacturasRecibidasConsulta(const QString& titularNIF, const QString& titularNombre, const QString& fichero,
                                    const QString& contrasenya, const QString& ficheroDataSet, int ejercicio,
                                    int periodo, bool modoPruebas)
{
    return ConsultarMes(&TExports::LRFacturasRecibidasConsulta, titularNIF, titularNombre, fichero, contrasenya,
                        ficheroDataSet, ejercicio, periodo, modoPruebas);
}

// Written out in full because it is the only export of the yearly type, which has no periodo; the
// steps and their order match ConsultarMes.
int CallLRCobrosMetalicoConsulta(const QString& titularNIF, const QString& titularNombre, const QString& fichero,
                                 const QString& contrasenya, const QString& ficheroDataSet, int ejercicio,
                                 bool modoPruebas)
{
    TSalida s;
    TTextos t;
    const int r = Llamar([&](const TExports& e) {
        return e.LRCobrosMetalicoConsulta(t(titularNIF), t(titularNombre), t(fichero), t(contrasenya),
                                          t(ficheroDataSet), ejercicio, modoPruebas ? 1 : 0, s.Error.data(),
                                          kErrorSize, s.Aviso.data(), kTextSize);
    });
    s.Comprobar();
    return r;
}

} // namespace tax
