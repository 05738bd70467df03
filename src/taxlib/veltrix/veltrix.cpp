// The entry points: one call, one client, one operation; every error
// becomes the Error text, and no exception leaves the library.
#include "taxlib/veltrix/veltrix.h"

#include "framework/data/kxExceptions.h"
#include "taxlib/siiCobrosPagos.h"
#include "taxlib/siiFactEmitidas.h"
#include "taxlib/siiFactRecibidas.h"
#include "taxlib/siiValidarNIF.h"

#include <QCoreApplication>
#include <QDate>
#include <cstring>
#include <functional>
#include <memory>

using namespace taxlib;

namespace {

QString In(const char* text)
{
    // A null pointer counts as an empty text, so a caller may leave out an argument it has no
    // value for.
    return text ? QString::fromUtf8(text) : QString();
}

// A date of the caller: days since 30 December 1899.
QDate DateOf(double days)
{
    // The cast drops the time of day: 45292.75 becomes 45292 and gives 1 January 2024.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
}

// Writes the text as UTF-8 into the caller's buffer. A text that does not
// fit loses characters before its key " {Clave:...}" (or its end when it has
// none), so that the key reaches the caller whole.
void Out(const QString& text, char* buffer, int32_t size)
{
    if (!buffer || size <= 0) return;
    QByteArray bytes = text.toUtf8();
    // Equality counts as too long, because one byte of the size belongs to the closing NUL: a text
    // of exactly size bytes does not fit.
    if (bytes.size() >= size) {
        const qsizetype key = text.lastIndexOf(QStringLiteral(" {Clave:"));
        const QByteArray tail = key >= 0 ? text.mid(key).toUtf8() : QByteArray();
        // With size 20, "Factura duplicada {Clave:7}" (27 bytes) has a 10-byte tail, so room is 20
        // - 1 - 10 = 9 and the buffer gets "Factura d {Clave:7}", 19 bytes and the NUL.
        qsizetype room = size - 1 - tail.size();
        // The key alone is larger than the buffer: the text is then cut at its end, and the size
        // test further down keeps the tail from being added.
        if (room < 0) {
            room = size - 1;
            bytes = bytes.left(room);
        } else {
            // The part before the key is cut after its conversion, because room counts bytes and
            // an accented letter takes two.
            bytes = text.left(key >= 0 ? key : text.size()).toUtf8().left(room);
        }
        // Never end inside a character.
        while (!bytes.isEmpty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80) bytes.chop(1);
        // The loop above took the continuation bytes away; a lead byte left at the end has lost
        // them and must go too. A whole accented letter at the very end of the cut goes the same
        // way.
        if (!bytes.isEmpty() && (static_cast<unsigned char>(bytes.back()) & 0x80)) bytes.chop(1);
        // When the tail is added, bytes holds at most size - 1 less the tail's length, so the
        // total stays at size - 1 or below and the NUL written last has its place.
        if (room >= 0 && tail.size() < size) bytes += tail;
    }
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
}

QString Message(const std::exception& e)
{
    return KxExceptionMessage(e);
}

// The calls wait for the network in a local event loop, which needs an
// application object: the program has one; a bare caller gets one here.
void EnsureApplication()
{
    // An existing application object must be left alone, since Qt allows one per process.
    if (QCoreApplication::instance()) return;
    // Static because QCoreApplication keeps references to argc and argv for its whole life, beyond
    // the return of this function.
    static int argc = 1;
    static char name[] = "veltrix";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

// The arguments the book exports have in common, held as the caller's own pointers. It owns
// nothing and is read by Configure within the call, so it must not outlive the caller's texts.
struct Common {
    const char* titularNIF;
    const char* titularNombre;
    const char* ficheroCertificado;
    const char* contrasenya;
    const char* ficheroDataSet;
    uint8_t modoPruebas;
};

// Turns the common arguments into the client's own strings, so the operation no longer depends on
// the caller's buffers. It must run before the operation, as a newly made client has no holder,
// certificate or file yet.
template <class Client>
void Configure(Client& client, const Common& c)
{
    client.TitularNIF = In(c.titularNIF);
    client.TitularNombre = In(c.titularNombre);
    client.FicheroCertificado = In(c.ficheroCertificado);
    client.ContrasenyaCertificado = In(c.contrasenya);
    client.SetModoPruebas(c.modoPruebas != 0);
    client.FicheroDataSet = In(c.ficheroDataSet);
}

// The road of every book export: the result starts at its failure value,
// the client lives for the call, an error becomes the Error text.
template <class Client>
int32_t Run(const Common& c, int32_t failure, char* error, int32_t errorSize, char* aviso, int32_t avisoSize,
            const std::function<int32_t(Client&)>& operation)
{
    // Emptied before anything can fail, so that the text of an earlier call in the same buffer
    // cannot be taken for this one's.
    Out(QString(), error, errorSize);
    Out(QString(), aviso, avisoSize);
    int32_t result = failure;
    // Declared outside the try so that its CertificateWarning can still be read after an error. It
    // stays null when the failure comes before or in the constructor, and Aviso is then left
    // empty.
    std::unique_ptr<Client> client;
    try {
        EnsureApplication();
        client = std::make_unique<Client>();
        Configure(*client, c);
        result = operation(*client);
    } catch (const std::exception& e) {
        Out(Message(e), error, errorSize);
        result = failure;
    } catch (...) {
        Out(QStringLiteral("Error desconocido"), error, errorSize);
        result = failure;
    }
    // The expired-certificate warning goes back whatever the result.
    if (client) Out(client->CertificateWarning, aviso, avisoSize);
    return result;
}

// Submission by operation code: 0 alta, 1 modificación, 2 anulación;
// another code calls nothing and leaves the result at 2 with no error.
template <class Client>
int32_t Submission(uint8_t operacion, uint8_t highest, const Common& c, char* error, int32_t errorSize, char* aviso,
                   int32_t avisoSize)
{
    // Turned away before a client is made. With highest 0, code 1 returns swscIncorrecto with both
    // texts empty, so it looks the same as an answer of that value that came without a warning.
    if (operacion > highest) {
        Out(QString(), error, errorSize);
        Out(QString(), aviso, avisoSize);
        return swscIncorrecto;
    }
    // The switch is compiled for each Client, so the payments and collections clients need
    // Suministro and Anulacion too, although highest 0 keeps them from codes 1 and 2. The code is
    // captured by value, and Run calls the lambda before it returns.
    return Run<Client>(c, swscIncorrecto, error, errorSize, aviso, avisoSize, [operacion](Client& client) -> int32_t {
        switch (operacion) {
        case 0: return client.Suministro(ftcAlta);
        case 1: return client.Suministro(ftcModificacion);
        default: return client.Anulacion();
        }
    });
}

// The road of the two checks: false and empty texts at the start, the
// name written only when the answer is true, an error as its text.
template <class Checker>
uint8_t Check(const char* nif, const char* nombre, const char* titularNIF, const char* fichero, const char* contrasenya,
              char* name, int32_t nameSize, char* error, int32_t errorSize,
              const std::function<bool(Checker&, const QString&, const QString&, QString&)>& operation)
{
    Out(QString(), name, nameSize);
    Out(QString(), error, errorSize);
    try {
        EnsureApplication();
        Checker checker;
        checker.FicheroCertificado = In(fichero);
        checker.ContrasenyaCertificado = In(contrasenya);
        checker.TitularNIF = In(titularNIF);
        QString found;
        // A false answer returns with Error still empty, while an exception fills it below; both
        // give 0. A name found along with a false answer is dropped.
        if (!operation(checker, In(nif), In(nombre), found)) return 0;
        Out(found, name, nameSize);
        return 1;
    } catch (const std::exception& e) {
        Out(Message(e), error, errorSize);
    } catch (...) {
        Out(QStringLiteral("Error desconocido"), error, errorSize);
    }
    return 0;
}

} // namespace

extern "C" {

uint8_t Init(const char* Version)
{
    // The whole text is compared, so "1.50" gives 0 as well. The null test has to come first,
    // because strcmp may not be given a null pointer.
    return Version && std::strcmp(Version, "1.5") == 0 ? 1 : 0;
}

int32_t LRFacturasEmitidas(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                           const char* FicheroCertificado, const char* ContrasenyaCertificado,
                           const char* FicheroDataSet, uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso,
                           int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    // The highest code 2 admits all three operations: Suministro with ftcAlta or ftcModificacion,
    // and Anulacion.
    return Submission<TSII_FactEmitidas>(Operacion, 2, c, Error, ErrorSize, Aviso, AvisoSize);
}

int32_t LRFacturasEmitidasConsulta(const char* TitularNIF, const char* TitularNombre, const char* FicheroCertificado,
                                   const char* ContrasenyaCertificado, const char* FicheroDataSet, int32_t Ejercicio,
                                   int32_t Periodo, uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso,
                                   int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    // The failure value is 0 here and not swscIncorrecto, because the result is a count and a 2
    // would read as two records. The lambda may capture by reference because Run calls it before
    // returning.
    return Run<TSII_FactEmitidas>(c, 0, Error, ErrorSize, Aviso, AvisoSize,
                                  [&](TSII_FactEmitidas& client) { return client.Consulta(Ejercicio, Periodo); });
}

int32_t LRFacturasRecibidas(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                            const char* FicheroCertificado, const char* ContrasenyaCertificado,
                            const char* FicheroDataSet, uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso,
                            int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    return Submission<TSII_FactRecibidas>(Operacion, 2, c, Error, ErrorSize, Aviso, AvisoSize);
}

int32_t LRFacturasRecibidasConsulta(const char* TitularNIF, const char* TitularNombre, const char* FicheroCertificado,
                                    const char* ContrasenyaCertificado, const char* FicheroDataSet, int32_t Ejercicio,
                                    int32_t Periodo, uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso,
                                    int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    return Run<TSII_FactRecibidas>(c, 0, Error, ErrorSize, Aviso, AvisoSize,
                                   [&](TSII_FactRecibidas& client) { return client.Consulta(Ejercicio, Periodo); });
}

int32_t LRCobrosMetalico(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                         const char* FicheroCertificado, const char* ContrasenyaCertificado, const char* FicheroDataSet,
                         uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso, int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    return Submission<TSII_CobrosMetalico>(Operacion, 2, c, Error, ErrorSize, Aviso, AvisoSize);
}

int32_t LRCobrosMetalicoConsulta(const char* TitularNIF, const char* TitularNombre, const char* FicheroCertificado,
                                 const char* ContrasenyaCertificado, const char* FicheroDataSet, int32_t Ejercicio,
                                 uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso, int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    // This query goes by year alone: the client's Consulta gets no period.
    return Run<TSII_CobrosMetalico>(c, 0, Error, ErrorSize, Aviso, AvisoSize,
                                    [&](TSII_CobrosMetalico& client) { return client.Consulta(Ejercicio); });
}

// Payments and collections take only the registration, code 0.
int32_t LRCobrosEmitidas(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                         const char* FicheroCertificado, const char* ContrasenyaCertificado, const char* FicheroDataSet,
                         uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso, int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    // With 0 as the highest code, 1 and 2 are turned away by Submission before the certificate or
    // the record-set file is touched.
    return Submission<TSII_FactEmitidasCobros>(Operacion, 0, c, Error, ErrorSize, Aviso, AvisoSize);
}

int32_t LRPagosRecibidas(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                         const char* FicheroCertificado, const char* ContrasenyaCertificado, const char* FicheroDataSet,
                         uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso, int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    return Submission<TSII_FactRecibidasPagos>(Operacion, 0, c, Error, ErrorSize, Aviso, AvisoSize);
}

int32_t LRCobrosEmitidasConsulta(const char* TitularNIF, const char* TitularNombre, const char* FicheroCertificado,
                                 const char* ContrasenyaCertificado, const char* FicheroDataSet, const char* Numfactura,
                                 double FechaEmision, uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso,
                                 int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    return Run<TSII_FactEmitidasCobros>(c, 0, Error, ErrorSize, Aviso, AvisoSize, [&](TSII_FactEmitidasCobros& client) {
        // The conversions run inside the lambda and so within Run's try block: an exception raised
        // in them becomes Error text too.
        return client.Consulta(In(Numfactura), DateOf(FechaEmision));
    });
}

int32_t LRPagosRecibidasConsulta(const char* TitularNIF, const char* TitularNombre, const char* FicheroCertificado,
                                 const char* ContrasenyaCertificado, const char* FicheroDataSet, const char* Numfactura,
                                 double FechaEmision, const char* NIF, const char* NombreRazon, const char* Pais,
                                 const char* TipoID, const char* Id, uint8_t ModoPruebas, char* Error, int32_t ErrorSize,
                                 char* Aviso, int32_t AvisoSize)
{
    const Common c{TitularNIF, TitularNombre, FicheroCertificado, ContrasenyaCertificado, FicheroDataSet, ModoPruebas};
    return Run<TSII_FactRecibidasPagos>(c, 0, Error, ErrorSize, Aviso, AvisoSize, [&](TSII_FactRecibidasPagos& client) {
        // The five further texts also go through In, so those that do not apply may be null and
        // reach the client as empty texts.
        return client.Consulta(In(Numfactura), DateOf(FechaEmision), In(NIF), In(NombreRazon), In(Pais), In(TipoID), In(Id));
    });
}

uint8_t ValidarNIF(const char* NIF, const char* Nombre, const char* TitularNIF, const char* FicheroCertificado,
                   const char* ContrasenyaCertificado, char* NombreSII, int32_t NombreSIISize, char* Error, int32_t ErrorSize)
{
    // The name travels through the last reference: ValidarNIF sets it, and Check copies it to
    // NombreSII after a true answer. The checker handed to the lambda already has its certificate,
    // password and holder.
    return Check<TSIIValidarNIF>(NIF, Nombre, TitularNIF, FicheroCertificado, ContrasenyaCertificado, NombreSII,
                                 NombreSIISize, Error, ErrorSize,
                                 [](TSIIValidarNIF& c, const QString& nif, const QString& nombre, QString& out) {
                                     return c.ValidarNIF(nif, nombre, out);
                                 });
}

uint8_t ValidarNIF_IVA(const char* NIF, const char* Nombre, const char* TitularNIF, const char* FicheroCertificado,
                       const char* ContrasenyaCertificado, char* NombreOficial, int32_t NombreOficialSize, char* Error,
                       int32_t ErrorSize)
{
    // No test mode is passed in, as this checker's SetModoPruebas does nothing.
    return Check<TSIIValidarNIF_IVA>(NIF, Nombre, TitularNIF, FicheroCertificado, ContrasenyaCertificado, NombreOficial,
                                     NombreOficialSize, Error, ErrorSize,
                                     [](TSIIValidarNIF_IVA& c, const QString& nif, const QString& nombre, QString& out) {
                                         return c.ValidarNIF_IVA(nif, nombre, out);
                                     });
}

} // extern "C"
