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
#include <exception>
#include <system_error>
#include <thread>

namespace tax {

// ------------------------------------------------------------ the lines

TM340FacturasLin& TM340Facturas::Add()
{
    m_items.emplace_back();
    return m_items.back();
}

Money TM340Facturas::SumaBases() const
{
    Money s;
    for (const auto& l : m_items) s += l.BaseImponible;
    return s;
}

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

QString LetraTipoLibro340(int tipoLibro)
{
    return tipoLibro == 0 ? QStringLiteral("E") : tipoLibro == 2 ? QStringLiteral("R") : QStringLiteral(" ");
}

QString LetraClaveOperacion340(int clave)
{
    static const char* const letras = "ABCDFGHIJKLZ";
    return clave >= 1 && clave <= 12 ? QString(QChar::fromLatin1(letras[clave - 1])) : QStringLiteral(" ");
}

namespace {

// The field appenders of the records: each appends its field, `ancho`
// characters wide, to the record being built, without a text of its own.

char LetraClaveIdentificacion(int clave) { return clave >= 0 && clave <= 5 ? char('0' + clave) : '6'; }

// Cut to the width, or completed with blanks on the right.
void Texto(QString& r, int ancho, QStringView texto)
{
    const qsizetype n = std::min<qsizetype>(texto.size(), std::max(ancho, 0));
    r.append(texto.first(n));
    r.resize(r.size() + std::max(ancho, 0) - n, u' ');
}

void Limpio(QString& r, int ancho, const QString& texto) { AppendCleanTextForTaxFile(r, texto, ancho); }

void Blancos(QString& r, int n) { r.resize(r.size() + n, u' '); }
void Ceros(QString& r, int n) { r.resize(r.size() + n, u'0'); }

// A whole number in its digits (a "-" before them when negative).
struct TDigitos {
    explicit TDigitos(int64_t v) : n(int(std::to_chars(c, c + sizeof c, v).ptr - c)) {}
    QLatin1StringView Texto() const { return QLatin1StringView(c, n); }
    char c[24];
    int n;
};

// The number left-aligned in the width.
void Numero(QString& r, int ancho, int64_t v)
{
    const TDigitos d(v);
    const int n = std::min(d.n, std::max(ancho, 0));
    r.append(QLatin1StringView(d.c, n));
    Blancos(r, std::max(ancho, 0) - n);
}

// ZeroPad: the number right-aligned, the leading blanks zeros.
void CerosDelante(QString& r, int ancho, int64_t v)
{
    const TDigitos d(v);
    Ceros(r, std::max(ancho - d.n, 0));
    r.append(d.Texto());
}

void Letra(QString& r, char c) { r += QLatin1Char(c); }

void AnadirImporteSinSigno(QString& r, Money importe, int ancho, int decimales)
{
    if (decimales > Money::Decimals) throw EkxException(QStringLiteral("Demasiados Decimales"));
    if (ancho <= 0) return;
    const int d = decimales < 0 ? 0 : decimales;
    int64_t divisor = 1;
    for (int i = d; i < Money::Decimals; ++i) divisor *= 10;
    int64_t valor = RoundCurr(d, importe).Units() / divisor;
    if (valor < 0) valor = -valor;
    const TDigitos digitos(valor);
    if (digitos.n > ancho)
        throw EStop(QStringLiteral("El importe ") + importe.Format(d) + QStringLiteral(" no cabe en el fichero"));
    Ceros(r, ancho - digitos.n);
    r.append(digitos.Texto());
}

void AnadirImporteConSigno(QString& r, Money importe, int ancho)
{
    Letra(r, RoundCurr(2, importe) < Money() ? 'N' : ' ');
    AnadirImporteSinSigno(r, importe, ancho - 1, 2);
}

void AnadirFecha(QString& r, const QDate& fecha)
{
    if (!fecha.isValid()) return Ceros(r, 8);
    int y = 0, m = 0, d = 0;
    fecha.getDate(&y, &m, &d);
    if (y < 0 || y > 9999) {
        r += fecha.toString(QStringLiteral("yyyyMMdd"));
        return;
    }
    const char c[8] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                       char('0' + m / 10),   char('0' + m % 10),       char('0' + d / 10),      char('0' + d % 10)};
    r.append(QLatin1StringView(c, 8));
}

} // namespace

QString ImporteSinSigno340(Money importe, int ancho, int decimales)
{
    QString r;
    AnadirImporteSinSigno(r, importe, ancho, decimales);
    return r;
}

QString ImporteConSigno340(Money importe, int ancho)
{
    QString r;
    AnadirImporteConSigno(r, importe, ancho);
    return r;
}

QString Fecha340(const QDate& fecha)
{
    QString r;
    AnadirFecha(r, fecha);
    return r;
}

namespace {

// The record of one line, appended.
void AnadirRegistroLinea(QString& r, const TEstructuraModelo340& e, const TM340FacturasLin& l)
{
    r += QLatin1StringView("2340");
    Numero(r, 4, e.Ejercicio);
    Texto(r, 9, e.NIF);
    Texto(r, 9, l.NIFDeclarado);
    Texto(r, 9, l.NIFRepresentante);
    Limpio(r, 40, l.Nombre);
    Texto(r, 2, l.CodigoPais);
    Letra(r, LetraClaveIdentificacion(l.ClaveIdentificacion));
    Texto(r, 17, l.NIFPaisResidencia);
    Blancos(r, 3);
    r += LetraTipoLibro340(l.TipoLibro);
    r += LetraClaveOperacion340(l.ClaveOperacion);
    AnadirFecha(r, l.FechaExpedicion);
    AnadirFecha(r, l.FechaOperacion);
    AnadirImporteSinSigno(r, l.TipoImpositivo, 5, 2);
    AnadirImporteConSigno(r, l.BaseImponible, 14);
    AnadirImporteConSigno(r, l.CuotaImpuesto, 14);
    AnadirImporteConSigno(r, l.BaseImponible + l.CuotaImpuesto + l.CuotaRecargo, 14);
    AnadirImporteConSigno(r, l.BaseCoste, 14);
    Limpio(r, 40, l.IdentificacionFactura);
    Numero(r, 18, l.NumeroRegistro);
    if (l.TipoLibro == 0) {
        CerosDelante(r, 8, l.NumeroFacturas);
        CerosDelante(r, 2, l.NumeroRegistros);
        Limpio(r, 40, l.FacturaInicial);
        Limpio(r, 40, l.FacturaFinal);
        Texto(r, 40, l.FacturaRectificada);
        AnadirImporteSinSigno(r, l.TipoRecargo, 5, 2);
        AnadirImporteConSigno(r, l.CuotaRecargo, 14);
        Letra(r, '0');
        Blancos(r, 25);
        AnadirImporteSinSigno(r, l.ImporteMetalico, 15, 2);
        AnadirImporteSinSigno(r,
                              Money::FromInt(!l.ImporteMetalico.IsZero() && l.FechaOperacion.isValid() ? l.FechaOperacion.year() : 0),
                              4, 0);
        Ceros(r, 15);
        AnadirFecha(r, l.FechaCobro);
        AnadirImporteSinSigno(r, l.ImporteCobro, 13, 2);
        Texto(r, 1, l.Medio);
        Texto(r, 34, l.CuentaMedio);
    } else {
        CerosDelante(r, 18, l.NumeroFacturas);
        CerosDelante(r, 2, l.NumeroRegistros);
        Limpio(r, 40, l.FacturaInicial);
        Limpio(r, 40, l.FacturaFinal);
        AnadirImporteConSigno(r, l.CuotaDeducible, 14);
        AnadirFecha(r, l.FechaCobro);
        AnadirImporteSinSigno(r, l.ImporteCobro, 13, 2);
        Texto(r, 1, l.Medio);
        Texto(r, 34, l.CuentaMedio);
        Blancos(r, 95);
    }
}

} // namespace

// ------------------------------------------------------------ the declaration

TEstructuraModelo340::TEstructuraModelo340(QObject* owner) : QObject(owner) {}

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
    const QString p = periodo.toUpper();
    if (p == QLatin1String("1T")) Periodo = QStringLiteral("03");
    else if (p == QLatin1String("2T")) Periodo = QStringLiteral("06");
    else if (p == QLatin1String("3T")) Periodo = QStringLiteral("09");
    else if (p == QLatin1String("4T")) Periodo = QStringLiteral("12");
    else Periodo = periodo;
}

QString TEstructuraModelo340::Justificante() const
{
    return QStringLiteral("340") + QString::number(Ejercicio) + Periodo + ZeroPad(4, NumeroSecuencia);
}

QString TEstructuraModelo340::RegistroDeclarante() const
{
    const Money bases = FacturasRecibidas.SumaBases() + FacturasEmitidas.SumaBases();
    const Money cuotas = FacturasRecibidas.SumaCuotas() + FacturasEmitidas.SumaCuotas();
    const Money total = bases + FacturasRecibidas.SumaCuotasYRecargos() + FacturasEmitidas.SumaCuotasYRecargos();
    QString r;
    r.reserve(500);
    r += QLatin1StringView("1340");
    Numero(r, 4, Ejercicio);
    Texto(r, 9, NIF);
    Limpio(r, 40, Nombre);
    Letra(r, TipoSoporte == 1 ? 'T' : 'C');
    Texto(r, 9, Telefono);
    Limpio(r, 40, PersonaContacto);
    Texto(r, 13, Justificante());
    Letra(r, Complementaria ? 'C' : ' ');
    Letra(r, Sustitutiva ? 'S' : ' ');
    Texto(r, 13, DeclaracionAnterior);
    Texto(r, 2, Periodo);
    CerosDelante(r, 9, FacturasRecibidas.Count() + FacturasEmitidas.Count());
    AnadirImporteConSigno(r, bases, 18);
    AnadirImporteConSigno(r, cuotas, 18);
    AnadirImporteConSigno(r, total, 18);
    Blancos(r, 190);
    Texto(r, 9, NIFRepresentante);
    Texto(r, 16, CodigoElectronico);
    Blancos(r, 85);
    return r;
}

QString TEstructuraModelo340::RegistroLinea(const TM340FacturasLin& l) const
{
    QString r;
    r.reserve(500);
    AnadirRegistroLinea(r, *this, l);
    return r;
}

QString TEstructuraModelo340::NombreArchivo(const QString& carpeta) const
{
    QString base = carpeta.trimmed();
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\'))) base.chop(1);
    return base + u'/' + ParteNombreFichero(NIF) + u'_' + QString::number(Ejercicio) + u'_' + ParteNombreFichero(Periodo) +
           QStringLiteral(".340");
}

QString TEstructuraModelo340::CrearArchivo(const QString& carpeta)
{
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
    f.Line = RegistroDeclarante();
    f.WriteLine();
    // The lines' records, built a block of lines on each of several
    // threads at once and written block after block in their order. A
    // record that cannot be built stops the file at its block.
    const int recibidas = FacturasRecibidas.Count();
    const auto linea = [&](int i) -> const TM340FacturasLin& {
        return i < recibidas ? FacturasRecibidas.Items(i) : FacturasEmitidas.Items(i - recibidas);
    };
    constexpr int kBloque = 2048;
    const int hilos = std::clamp(QThread::idealThreadCount(), 1, 8);
    struct TBloque {
        QString texto;
        std::exception_ptr error;
    };
    std::vector<TBloque> bloques(static_cast<size_t>(hilos));
    const auto construir = [&](TBloque& b, int desde) {
        try {
            const int hasta = std::min(desde + kBloque, pasos);
            b.texto.resize(0);
            b.texto.reserve(qsizetype(hasta - desde) * 502);
            for (int i = desde; i < hasta; ++i) {
                AnadirRegistroLinea(b.texto, *this, linea(i));
                b.texto += QLatin1StringView("\r\n");
            }
        } catch (...) {
            b.error = std::current_exception();
        }
    };
    for (int paso = 0; paso < pasos;) {
        std::vector<std::thread> otros;
        int n = 0;
        for (; n < hilos && paso + n * kBloque < pasos; ++n) {
            TBloque& b = bloques[size_t(n)];
            b.error = nullptr;
            if (n == 0) continue;
            try {
                otros.emplace_back(construir, std::ref(b), paso + n * kBloque);
            } catch (const std::system_error&) {
                construir(b, paso + n * kBloque); // no thread to be had: built here
            }
        }
        construir(bloques[0], paso);
        for (std::thread& t : otros) t.join();
        for (int k = 0; k < n; ++k) {
            TBloque& b = bloques[size_t(k)];
            if (b.error) std::rethrow_exception(b.error);
            const int cuantas = std::min(kBloque, pasos - paso);
            f.WriteLines(b.texto, cuantas);
            paso += cuantas;
            if (OnProgreso) OnProgreso(fase, tarea, paso, pasos);
        }
    }
    f.Close();
    return fichero;
}

// ------------------------------------------------------------ checks

QString ValidarLinea340(const TM340FacturasLin& l)
{
    QStringList problemas;
    if (l.ClaveOperacion != 9) {
        if (l.ClaveIdentificacion == 2) {
            const QString nif = l.NIFPaisResidencia;
            if (nif.trimmed().isEmpty()) problemas << QStringLiteral("Falta NIF");
            else if (nif.at(0) == u' ' || nif.at(0).isDigit())
                problemas << QString::fromUtf8("Falta incluir siglas País en el inicio del NIF");
            if (l.CodigoPais.trimmed().isEmpty())
                problemas << QString::fromUtf8("Falta Indicar el \"Código de País\" en el campo País de la Ficha contable");
        }
        if (l.ClaveIdentificacion == 1) {
            if (l.CodigoPais != QLatin1String("ES"))
                problemas << QString::fromUtf8(
                    "País Incorrecto. El valor del campo País en la Ficha contable debe ser ES o dejarlo en blanco");
            if (!IsValidNIF(l.NIFDeclarado)) problemas << QString::fromUtf8("NIF No Reconocido: ") + l.NIFDeclarado;
        }
        if (l.Nombre.trimmed().isEmpty()) problemas << QStringLiteral("Falta Indicar el Nombre del Declarado");
        if (l.IdentificacionFactura.trimmed().isEmpty()) problemas << QStringLiteral("Falta Indicar el Documento");
    }
    if (l.ClaveOperacion == 12 && l.FechaCobro.isValid() && l.CuentaMedio.trimmed().isEmpty())
        problemas << QStringLiteral("Falta Indicar la cuenta bancaria o el medio utilizado para el cobro/pago de la factura");
    return problemas.join(QStringLiteral("; "));
}

} // namespace tax
