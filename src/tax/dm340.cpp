/*
 * Encodes a form 340 declaration into records of 500 bytes, writes them to a file and checks
 * single lines for missing data. The field writers share one pointer that each moves past its own
 * field, so the order of calls in the two record functions is the file's layout. CrearArchivo
 * writes the declarant's record, then worker threads build blocks of line records while the
 * calling thread writes them in order. The workers read the declaration without a lock, so it must
 * not change until CrearArchivo returns, not even from OnProgreso.
 */
#include "tax/dm340.h"

#include "tax/pcLiquidacionIVA.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxUtils.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <exception>
#include <system_error>
#include <thread>

namespace tax {

// ------------------------------------------------------------ the lines

TM340FacturasLin& TM340Facturas::Add()
{
    // The reference returned lasts until a later Add makes the vector grow; Reserve with enough
    // room beforehand avoids that.
    m_items.emplace_back();
    return m_items.back();
}

Money TM340Facturas::SumaBases() const
{
    Money s;
    for (const auto& l : m_items) s += l.BaseImponible;
    return s;
}

// Goes into the declarant's grand total, while SumaCuotas gives the separate tax field, without
// surcharges.
Money TM340Facturas::SumaCuotasYRecargos() const
{
    Money s;
    for (const auto& l : m_items) s += l.CuotaImpuesto + l.CuotaRecargo;
    return s;
}

Money TM340Facturas::SumaCuotas() const
{
    Money s;
    for (const auto& l : m_items) s += l.CuotaImpuesto;
    return s;
}

// ------------------------------------------------------------ encodings

namespace {

char LetraLibro(int tipoLibro) { return tipoLibro == 0 ? 'E' : tipoLibro == 2 ? 'R' : ' '; }

// The letters skip E and end in Z, so they come from a table and not from arithmetic: key 5 reads
// index 4, "F".
char LetraClave(int clave) { return clave >= 1 && clave <= 12 ? "ABCDFGHIJKLZ"[clave - 1] : ' '; }

} // namespace

QString LetraTipoLibro340(int tipoLibro) { return QString(QChar::fromLatin1(LetraLibro(tipoLibro))); }

QString LetraClaveOperacion340(int clave) { return QString(QChar::fromLatin1(LetraClave(clave))); }

namespace {

// The field writers of the records: each writes its field, exactly `ancho`
// bytes of Windows-1252, at `p` and moves `p` past it.

char LetraClaveIdentificacion(int clave) { return clave >= 0 && clave <= 5 ? char('0' + clave) : '6'; }

// n must not be negative, since it is converted to size_t. Callers therefore cut or refuse a long
// value before they subtract its length from the width.
void Blancos(char*& p, int n)
{
    std::memset(p, ' ', size_t(n));
    p += n;
}

void Ceros(char*& p, int n)
{
    std::memset(p, '0', size_t(n));
    p += n;
}

void Letra(char*& p, char c) { *p++ = c; }

void Literal(char*& p, const char* texto, int n)
{
    std::memcpy(p, texto, size_t(n));
    p += n;
}

// Cut to the width, or completed with blanks on the right. A character
// outside Latin-1, or in its 0x80..0x9F, goes through the code page's
// converter.
void Texto(char*& p, int ancho, QStringView texto)
{
    ancho = std::max(ancho, 0);
    const qsizetype n = std::min<qsizetype>(texto.size(), ancho);
    const char16_t* u = texto.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        // ASCII and 0xA0 to 0xFF have the same byte in Windows-1252 and are copied directly. The
        // euro sign, U+20AC, is byte 0x80 there and needs the converter.
        if (c >= 0x80 && (c < 0xA0 || c > 0xFF)) {
            // The whole field is converted again from its start. p has not moved yet, so the bytes
            // already copied are simply overwritten.
            const QByteArray bytes = ToWindows1252(texto.first(n).toString());
            const qsizetype k = std::min<qsizetype>(bytes.size(), ancho);
            std::memcpy(p, bytes.constData(), size_t(k));
            std::memset(p + k, ' ', size_t(ancho - k));
            p += ancho;
            return;
        }
        p[i] = static_cast<char>(c);
    }
    std::memset(p + n, ' ', size_t(ancho - n));
    p += ancho;
}

void Limpio(char*& p, int ancho, QStringView texto) { p = AppendCleanTextForTaxFile(p, texto, ancho); }

// A whole number in its digits (a "-" before them when negative).
struct TDigitos {
    explicit TDigitos(int64_t v) : n(int(std::to_chars(c, c + sizeof c, v).ptr - c)) {}
    // The longest int64_t takes 20 characters, sign included. No terminator is written, so n has
    // to carry the length.
    char c[24];
    int n;
};

// The number left-aligned in the width (cut to it).
void Numero(char*& p, int ancho, int64_t v)
{
    ancho = std::max(ancho, 0);
    const TDigitos d(v);
    const int n = std::min(d.n, ancho);
    Literal(p, d.c, n);
    Blancos(p, ancho - n);
}

// ZeroPad: the number right-aligned, the leading blanks zeros. More digits
// than the width: EStop, as an amount.
void CerosDelante(char*& p, int ancho, int64_t v)
{
    // 7 in a width of 8 gives "00000007".
    const TDigitos d(v);
    if (d.n > ancho) throw EStop(QStringLiteral("El número ") + QString::number(v) + QStringLiteral(" no cabe en el fichero"));
    Ceros(p, ancho - d.n);
    Literal(p, d.c, d.n);
}

// The amount in units of 10 to the minus `decimales`, rounded (halves away
// from zero), as Money::Rounded.
int64_t Redondeado(Money importe, int decimales)
{
    // Money counts in units of 10 to the minus Money::Decimals, which is 4. For 2 decimals paso is
    // therefore 100, and for 4 it stays 1 and nothing is rounded.
    int64_t paso = 1;
    for (int i = decimales; i < Money::Decimals; ++i) paso *= 10;
    const int64_t u = importe.Units();
    int64_t q = u / paso;
    const int64_t r = u % paso;
    // Division truncates towards zero and the remainder keeps the sign, so its absolute value is
    // compared. 12.345 is 123450 units: q is 1234, r is 50, and 2 * 50 reaches 100, which gives
    // 1235. The same amount negative gives -1235.
    if (2 * (r < 0 ? -r : r) >= paso) q += u < 0 ? -1 : 1;
    return q;
}

void AnadirImporteSinSigno(char*& p, Money importe, int ancho, int decimales)
{
    if (decimales > Money::Decimals) throw EkxException(QStringLiteral("Demasiados Decimales"));
    if (ancho <= 0) return;
    const int d = decimales < 0 ? 0 : decimales;
    const int64_t valor = Redondeado(importe, d);
    char c[24];
    // The sign is dropped here; a caller that needs it writes it separately. The negation is done
    // unsigned because the lowest int64_t has no positive counterpart.
    const int n = int(std::to_chars(c, c + sizeof c, valor < 0 ? 0 - uint64_t(valor) : uint64_t(valor)).ptr - c);
    if (n > ancho) throw EStop(QStringLiteral("El importe ") + importe.Format(d) + QStringLiteral(" no cabe en el fichero"));
    Ceros(p, ancho - n);
    Literal(p, c, n);
}

void AnadirImporteConSigno(char*& p, Money importe, int ancho)
{
    // The sign is taken from the rounded amount, so -0.004 gives a blank and not an "N" before
    // zeros. -12.34 in a width of 7 gives "N001234".
    Letra(p, Redondeado(importe, 2) < 0 ? 'N' : ' ');
    AnadirImporteSinSigno(p, importe, ancho - 1, 2);
}

void AnadirFecha(char*& p, const QDate& fecha)
{
    if (!fecha.isValid()) return Ceros(p, 8);
    int y = 0, m = 0, d = 0;
    fecha.getDate(&y, &m, &d);
    // A year that does not fit four digits goes through Texto, which keeps the field at 8 bytes.
    if (y < 0 || y > 9999) return Texto(p, 8, fecha.toString(QStringLiteral("yyyyMMdd")));
    // Each digit is taken by division: 5 March 2024 gives "20240305".
    const char c[8] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                       char('0' + m / 10),   char('0' + m % 10),       char('0' + d / 10),      char('0' + d % 10)};
    Literal(p, c, 8);
}

// A field written alone, as its text: `escribir` writes at most `ancho`
// bytes.
template <class Escribir>
QString Campo(int ancho, Escribir&& escribir)
{
    // The extra byte keeps the buffer from being empty at width 0. The text's length comes from
    // how far the writer moved p, not from the buffer.
    QByteArray b(std::max(ancho, 0) + 1, ' ');
    char* p = b.data();
    escribir(p);
    return QString::fromLatin1(b.constData(), p - b.constData());
}

} // namespace

QString ImporteSinSigno340(Money importe, int ancho, int decimales)
{
    return Campo(ancho, [&](char*& p) { AnadirImporteSinSigno(p, importe, ancho, decimales); });
}

QString ImporteConSigno340(Money importe, int ancho)
{
    return Campo(ancho, [&](char*& p) { AnadirImporteConSigno(p, importe, ancho); });
}

QString Fecha340(const QDate& fecha)
{
    return Campo(8, [&](char*& p) { AnadirFecha(p, fecha); });
}

namespace {

constexpr int kRegistro = 500;

// The record of one line, its 500 bytes written at `p`.
void AnadirRegistroLinea(char* p, const TEstructuraModelo340& e, const TM340FacturasLin& l)
{
    // Kept to measure the record once all its fields are written.
    char* const inicio = p;
    Literal(p, "2340", 4);
    Numero(p, 4, e.Ejercicio);
    Texto(p, 9, e.NIF);
    Texto(p, 9, l.NIFDeclarado);
    Texto(p, 9, l.NIFRepresentante);
    Limpio(p, 40, l.Nombre);
    Texto(p, 2, l.CodigoPais);
    Letra(p, LetraClaveIdentificacion(l.ClaveIdentificacion));
    Texto(p, 17, l.NIFPaisResidencia);
    Blancos(p, 3);
    Letra(p, LetraLibro(l.TipoLibro));
    Letra(p, LetraClave(l.ClaveOperacion));
    AnadirFecha(p, l.FechaExpedicion);
    AnadirFecha(p, l.FechaOperacion);
    // A rate of 21 is written as "02100": two decimals, no decimal point.
    AnadirImporteSinSigno(p, l.TipoImpositivo, 5, 2);
    AnadirImporteConSigno(p, l.BaseImponible, 14);
    AnadirImporteConSigno(p, l.CuotaImpuesto, 14);
    AnadirImporteConSigno(p, l.BaseImponible + l.CuotaImpuesto + l.CuotaRecargo, 14);
    AnadirImporteConSigno(p, l.BaseCoste, 14);
    Limpio(p, 40, l.IdentificacionFactura);
    Numero(p, 18, l.NumeroRegistro);
    // The fields above take 235 bytes and each tail takes the other 265. A width changed in one
    // tail has to be made up within that tail, and one changed above affects both.
    if (l.TipoLibro == 0) {
        CerosDelante(p, 8, l.NumeroFacturas);
        CerosDelante(p, 2, l.NumeroRegistros);
        Limpio(p, 40, l.FacturaInicial);
        Limpio(p, 40, l.FacturaFinal);
        Texto(p, 40, l.FacturaRectificada);
        AnadirImporteSinSigno(p, l.TipoRecargo, 5, 2);
        AnadirImporteConSigno(p, l.CuotaRecargo, 14);
        Letra(p, '0');
        Blancos(p, 25);
        AnadirImporteSinSigno(p, l.ImporteMetalico, 15, 2);
        // The year goes in only with a cash amount and a valid operation date; otherwise the field
        // is "0000". Passing it as Money with 0 decimals reuses the width check of the amounts.
        AnadirImporteSinSigno(p,
                              Money::FromInt(!l.ImporteMetalico.IsZero() && l.FechaOperacion.isValid() ? l.FechaOperacion.year() : 0),
                              4, 0);
        Ceros(p, 15);
        AnadirFecha(p, l.FechaCobro);
        AnadirImporteSinSigno(p, l.ImporteCobro, 13, 2);
        Texto(p, 1, l.Medio);
        Texto(p, 34, l.CuentaMedio);
    } else {
        CerosDelante(p, 18, l.NumeroFacturas);
        CerosDelante(p, 2, l.NumeroRegistros);
        Limpio(p, 40, l.FacturaInicial);
        Limpio(p, 40, l.FacturaFinal);
        AnadirImporteConSigno(p, l.CuotaDeducible, 14);
        AnadirFecha(p, l.FechaCobro);
        AnadirImporteSinSigno(p, l.ImporteCobro, 13, 2);
        Texto(p, 1, l.Medio);
        Texto(p, 34, l.CuentaMedio);
        Blancos(p, 95);
    }
    // One wrong width would displace the fields after it, so the sum of all of them is checked
    // here.
    if (p - inicio != kRegistro) throw EkxException(QStringLiteral("TEstructuraModelo340: registro de longitud incorrecta"));
}

// The declarant's record, its 500 bytes written at `p`.
void AnadirRegistroDeclarante(char* p, const TEstructuraModelo340& e)
{
    // The sums keep all the decimals of Money and are rounded once, when written. Two bases of
    // 0.005 are each written as 0.01 in their lines, and their sum is also written as 0.01.
    const Money bases = e.FacturasRecibidas.SumaBases() + e.FacturasEmitidas.SumaBases();
    const Money cuotas = e.FacturasRecibidas.SumaCuotas() + e.FacturasEmitidas.SumaCuotas();
    const Money total = bases + e.FacturasRecibidas.SumaCuotasYRecargos() + e.FacturasEmitidas.SumaCuotasYRecargos();
    char* const inicio = p;
    Literal(p, "1340", 4);
    Numero(p, 4, e.Ejercicio);
    Texto(p, 9, e.NIF);
    Limpio(p, 40, e.Nombre);
    Letra(p, e.TipoSoporte == 1 ? 'T' : 'C');
    Texto(p, 9, e.Telefono);
    Limpio(p, 40, e.PersonaContacto);
    Texto(p, 13, e.Justificante());
    Letra(p, e.Complementaria ? 'C' : ' ');
    Letra(p, e.Sustitutiva ? 'S' : ' ');
    Texto(p, 13, e.DeclaracionAnterior);
    Texto(p, 2, e.Periodo);
    // Counts the line records of both books; the declarant's own record is not included.
    CerosDelante(p, 9, e.FacturasRecibidas.Count() + e.FacturasEmitidas.Count());
    AnadirImporteConSigno(p, bases, 18);
    AnadirImporteConSigno(p, cuotas, 18);
    AnadirImporteConSigno(p, total, 18);
    Blancos(p, 190);
    Texto(p, 9, e.NIFRepresentante);
    Texto(p, 16, e.CodigoElectronico);
    Blancos(p, 85);
    if (p - inicio != kRegistro) throw EkxException(QStringLiteral("TEstructuraModelo340: registro de longitud incorrecta"));
}

} // namespace

// ------------------------------------------------------------ the declaration

TEstructuraModelo340::TEstructuraModelo340(QObject* owner) : QObject(owner) {}

// These values repeat the member initialisers of the class, so a new field needs its default in
// both places. OnProgreso is left connected.
void TEstructuraModelo340::Limpiar()
{
    Ejercicio = 0;
    NIF.clear();
    Nombre.clear();
    TipoSoporte = 1;
    Telefono.clear();
    PersonaContacto.clear();
    Complementaria = false;
    Sustitutiva = false;
    DeclaracionAnterior = QStringLiteral("0000000000000");
    Periodo.clear();
    NIFRepresentante.clear();
    CodigoElectronico.clear();
    FacturasEmitidas.Clear();
    FacturasRecibidas.Clear();
    NumeroSecuencia = 0;
}

void TEstructuraModelo340::SetPeriodo(const QString& periodo)
{
    // Upper case serves the comparison alone: "1t" becomes "03", while an unknown code is stored
    // in the case it was given.
    const QString p = periodo.toUpper();
    if (p == QLatin1String("1T")) Periodo = QStringLiteral("03");
    else if (p == QLatin1String("2T")) Periodo = QStringLiteral("06");
    else if (p == QLatin1String("3T")) Periodo = QStringLiteral("09");
    else if (p == QLatin1String("4T")) Periodo = QStringLiteral("12");
    else Periodo = periodo;
}

QString TEstructuraModelo340::Justificante() const
{
    // A four-digit year and a two-character period make 3 + 4 + 2 + 4 = 13 characters, the width
    // of its field in the declarant's record. Year 2024, period "03" and sequence 7 give
    // "3402024030007".
    return QStringLiteral("340") + QString::number(Ejercicio) + Periodo + ZeroPad(4, NumeroSecuencia);
}

QString TEstructuraModelo340::RegistroDeclarante() const
{
    char r[kRegistro];
    AnadirRegistroDeclarante(r, *this);
    // fromRawData borrows r without copying it, so the text has to be decoded before r goes out of
    // scope.
    return FromWindows1252(QByteArray::fromRawData(r, kRegistro));
}

QString TEstructuraModelo340::RegistroLinea(const TM340FacturasLin& l) const
{
    // The line need not belong to either book; the declaration supplies just the year and the NIF.
    char r[kRegistro];
    AnadirRegistroLinea(r, *this, l);
    return FromWindows1252(QByteArray::fromRawData(r, kRegistro));
}

QString TEstructuraModelo340::NombreArchivo(const QString& carpeta) const
{
    // Trailing separators go because one is added below. CrearArchivo trims the folder it creates
    // in the same way, and the two must agree.
    QString base = carpeta.trimmed();
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\'))) base.chop(1);
    return base + u'/' + ParteNombreFichero(NIF) + u'_' + QString::number(Ejercicio) + u'_' + ParteNombreFichero(Periodo) +
           QStringLiteral(".340");
}

QString TEstructuraModelo340::CrearArchivo(const QString& carpeta)
{
    // Steps are counted in lines, without the declarant's record.
    const int pasos = FacturasRecibidas.Count() + FacturasEmitidas.Count();
    const QString fase = QStringLiteral("Fase 3 de 3");
    const QString tarea = QStringLiteral("Creando Archivo Modelo 340");
    if (OnProgreso) OnProgreso(fase, tarea, 0, pasos);
    if (carpeta.trimmed().isEmpty())
        throw EStop(QStringLiteral("TEstructuraModelo340: No se ha indicado el la carpeta destino."));
    const QString fichero = NombreArchivo(carpeta);
    QString folder = carpeta.trimmed();
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
    if (!CreateFolderPath(folder)) throw EStop(QStringLiteral("No se pudo crear la carpeta ") + folder);
    TkxTextFile f;
    f.SetFileName(fichero);
    f.SetMode(TkxTextFileMode::Rewrite);
    f.SetEncoding(TkxTextFileEncoding::Windows1252);
    f.Open();
    constexpr int kLinea = kRegistro + 2;
    {
        char r[kLinea];
        AnadirRegistroDeclarante(r, *this);
        r[kRegistro] = '\r';
        r[kRegistro + 1] = '\n';
        f.WriteEncodedLines(r, kLinea, 1);
    }
    // The lines' records, built a block of lines at a time on several
    // threads while this one writes the blocks built, in their order. A
    // record that cannot be built, or a write that fails, stops the file
    // at its block (Close then keeps the old file).
    const int recibidas = FacturasRecibidas.Count();
    // Numbers both books as one sequence, received lines first. With 3 received lines, i = 3 is
    // the first issued one.
    const auto linea = [&](int i) -> const TM340FacturasLin& {
        return i < recibidas ? FacturasRecibidas.Items(i) : FacturasEmitidas.Items(i - recibidas);
    };
    constexpr int kBloque = 2048;
    // Rounded up: 5000 lines make 3 blocks, of 2048, 2048 and 904. Without lines there are no
    // blocks and the file holds just the declarant's record.
    const int bloques = (pasos + kBloque - 1) / kBloque;
    // One processor is left for the thread that writes. With 8 of them, 7 workers share a ring of
    // 14 blocks, each of 2048 * 502 bytes, about 1 MB.
    const int hilos = std::clamp(QThread::idealThreadCount() - 1, 1, 8);
    // Blocks in flight at most: each in its own room of the ring.
    const int ventana = 2 * hilos;
    struct TBloque {
        std::unique_ptr<char[]> bytes;
        bool listo = false;
        std::exception_ptr error;
    };
    // Block k uses slot k % ventana. The slot belongs to the thread building it until listo is
    // set, then to the writing thread until escritos passes k. Its buffer is allocated at first
    // use and kept for later blocks.
    std::vector<TBloque> anillo(static_cast<size_t>(ventana));
    // Guards siguiente, escritos, parar and every listo. A slot's bytes and error are used outside
    // the lock, and the change of listo under it hands them over.
    std::mutex m;
    std::condition_variable cambio;
    int siguiente = 0; // the next block to build
    int escritos = 0;  // the blocks written
    bool parar = false;
    const auto construir = [&](int k) {
        TBloque& b = anillo[size_t(k % ventana)];
        try {
            if (!b.bytes) b.bytes = std::make_unique<char[]>(size_t(kBloque) * kLinea);
            char* p = b.bytes.get();
            const int hasta = std::min((k + 1) * kBloque, pasos);
            for (int i = k * kBloque; i < hasta; ++i, p += kLinea) {
                AnadirRegistroLinea(p, *this, linea(i));
                p[kRegistro] = '\r';
                p[kRegistro + 1] = '\n';
            }
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept in the
            // slot and the writing thread raises it again.
            b.error = std::current_exception();
        }
    };
    const auto trabajar = [&] {
        std::unique_lock lock(m);
        for (;;) {
            // A block may start once the one that last used its slot is written. With a window of
            // 4, block 5 shares slot 1 with block 1 and waits until escritos is 2.
            cambio.wait(lock, [&] { return parar || siguiente >= bloques || siguiente < escritos + ventana; });
            if (parar || siguiente >= bloques) return;
            const int k = siguiente++;
            // Building happens without the lock; otherwise the workers would run one after
            // another.
            lock.unlock();
            construir(k);
            lock.lock();
            anillo[size_t(k % ventana)].listo = true;
            // Workers and the writing thread wait on the same condition, so waking a single one
            // could pick a thread that has nothing to do.
            cambio.notify_all();
        }
    };
    std::vector<std::thread> otros;
    // The workers use this function's local variables, so they must be joined before it is left,
    // also on an error. Destroying a thread not yet joined would end the program as well.
    const auto terminar = [&] {
        {
            // Set under the lock, so a worker that has just tested the condition and is about to
            // sleep cannot miss it.
            std::lock_guard lock(m);
            parar = true;
        }
        cambio.notify_all();
        for (std::thread& t : otros) t.join();
        otros.clear();
    };
    try {
        // A single block is not worth a thread: otros stays empty and the loop below builds it
        // itself.
        for (int i = 0; i < hilos && bloques > 1; ++i) otros.emplace_back(trabajar);
    } catch (const std::system_error&) {
        // No more threads to be had: those started build, or this one.
    }
    try {
        for (int k = 0; k < bloques; ++k) {
            TBloque& b = anillo[size_t(k % ventana)];
            if (otros.empty()) {
                construir(k);
            } else {
                std::unique_lock lock(m);
                cambio.wait(lock, [&] { return b.listo; });
            }
            // Errors come out in block order: a failure in block 3 is raised after blocks 0 to 2
            // are written, even if it happened earlier.
            if (b.error) std::rethrow_exception(b.error);
            const int cuantas = std::min(kBloque, pasos - k * kBloque);
            f.WriteEncodedLines(b.bytes.get(), qsizetype(cuantas) * kLinea, cuantas);
            {
                // Comes after the write, because raising escritos lets a worker overwrite this
                // slot. listo is cleared in the same locked step, or the old block could be taken
                // for block k + ventana.
                std::lock_guard lock(m);
                b.listo = false;
                escritos = k + 1;
                if (otros.empty()) siguiente = k + 1;
            }
            cambio.notify_all();
            // Runs on the calling thread, after the block is written: 5000 lines report 2048, 4096
            // and 5000. An exception from the handler stops the file like a failed write.
            if (OnProgreso) OnProgreso(fase, tarea, std::min((k + 1) * kBloque, pasos), pasos);
        }
    } catch (...) {
        terminar();
        throw;
    }
    // Every block has been claimed by now, so the workers have nothing left to build and the join
    // is short.
    terminar();
    f.Close();
    return fichero;
}

// ------------------------------------------------------------ checks

QString ValidarLinea340(const TM340FacturasLin& l)
{
    QStringList problemas;
    // Key 9 skips the checks of identity, name and document; the payment check at the end still
    // applies. Problems are collected, not stopped at the first, so one call reports them all.
    if (l.ClaveOperacion != 9) {
        if (l.ClaveIdentificacion == 2) {
            const QString nif = l.NIFPaisResidencia;
            // The empty case is tested first, which makes at(0) valid in the next one. The text is
            // not trimmed there, so a leading blank is reported like a leading digit: "12345678"
            // lacks the country prefix, "FR123" has one.
            if (nif.trimmed().isEmpty()) problemas << QStringLiteral("Falta NIF");
            else if (nif.at(0) == u' ' || nif.at(0).isDigit())
                problemas << QString::fromUtf8("Falta incluir siglas País en el inicio del NIF");
            if (l.CodigoPais.trimmed().isEmpty())
                problemas << QString::fromUtf8("Falta Indicar el \"Código de País\" en el campo País de la Ficha contable");
        }
        if (l.ClaveIdentificacion == 1) {
            // The comparison is exact, so an empty code or "es" is reported too.
            if (l.CodigoPais != QLatin1String("ES"))
                problemas << QString::fromUtf8(
                    "País Incorrecto. El valor del campo País en la Ficha contable debe ser ES o dejarlo en blanco");
            if (!IsValidNIF(l.NIFDeclarado)) problemas << QString::fromUtf8("NIF No Reconocido: ") + l.NIFDeclarado;
        }
        if (l.Nombre.trimmed().isEmpty()) problemas << QStringLiteral("Falta Indicar el Nombre del Declarado");
        if (l.IdentificacionFactura.trimmed().isEmpty()) problemas << QStringLiteral("Falta Indicar el Documento");
    }
    // Applies to key 12, written as "Z", once there is a collection date; before that no account
    // is asked for.
    if (l.ClaveOperacion == 12 && l.FechaCobro.isValid() && l.CuentaMedio.trimmed().isEmpty())
        problemas << QStringLiteral("Falta Indicar la cuenta bancaria o el medio utilizado para el cobro/pago de la factura");
    return problemas.join(QStringLiteral("; "));
}

} // namespace tax
