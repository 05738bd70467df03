#include "tax/dm340.h"

#include "tax/pcLiquidacionIVA.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxUtils.h"

#include <QStringList>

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

QString LetraClaveIdentificacion(int clave)
{
    return clave >= 0 && clave <= 5 ? QString::number(clave) : QStringLiteral("6");
}

QString Texto(int ancho, const QString& texto) { return PadRight(ancho, texto); }
QString Limpio(int ancho, const QString& texto) { return PadRight(ancho, CleanTextForTaxFile(texto)); }

} // namespace

QString ImporteSinSigno340(Money importe, int ancho, int decimales)
{
    if (decimales > Money::Decimals) throw EkxException(QStringLiteral("Demasiados Decimales"));
    if (ancho <= 0) return QString();
    const int d = decimales < 0 ? 0 : decimales;
    int64_t divisor = 1;
    for (int i = d; i < Money::Decimals; ++i) divisor *= 10;
    int64_t valor = RoundCurr(d, importe).Units() / divisor;
    if (valor < 0) valor = -valor;
    const QString digitos = QString::number(valor);
    if (digitos.size() > ancho)
        throw EStop(QStringLiteral("El importe ") + importe.Format(d) + QStringLiteral(" no cabe en el fichero"));
    return QString(ancho - digitos.size(), u'0') + digitos;
}

QString ImporteConSigno340(Money importe, int ancho)
{
    return (RoundCurr(2, importe) < Money() ? QStringLiteral("N") : QStringLiteral(" ")) + ImporteSinSigno340(importe, ancho - 1, 2);
}

QString Fecha340(const QDate& fecha)
{
    return fecha.isValid() ? fecha.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("00000000");
}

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
    r += QStringLiteral("1340");
    r += Texto(4, QString::number(Ejercicio));
    r += Texto(9, NIF);
    r += Limpio(40, Nombre);
    r += TipoSoporte == 1 ? u'T' : u'C';
    r += Texto(9, Telefono);
    r += Limpio(40, PersonaContacto);
    r += Texto(13, Justificante());
    r += Complementaria ? u'C' : u' ';
    r += Sustitutiva ? u'S' : u' ';
    r += Texto(13, DeclaracionAnterior);
    r += Texto(2, Periodo);
    r += ZeroPad(9, FacturasRecibidas.Count() + FacturasEmitidas.Count());
    r += ImporteConSigno340(bases, 18);
    r += ImporteConSigno340(cuotas, 18);
    r += ImporteConSigno340(total, 18);
    r += Spaces(190);
    r += Texto(9, NIFRepresentante);
    r += Texto(16, CodigoElectronico);
    r += Spaces(85);
    return r;
}

QString TEstructuraModelo340::RegistroLinea(const TM340FacturasLin& l) const
{
    QString r;
    r.reserve(500);
    r += QStringLiteral("2340");
    r += Texto(4, QString::number(Ejercicio));
    r += Texto(9, NIF);
    r += Texto(9, l.NIFDeclarado);
    r += Texto(9, l.NIFRepresentante);
    r += Limpio(40, l.Nombre);
    r += Texto(2, l.CodigoPais);
    r += LetraClaveIdentificacion(l.ClaveIdentificacion);
    r += Texto(17, l.NIFPaisResidencia);
    r += Spaces(3);
    r += LetraTipoLibro340(l.TipoLibro);
    r += LetraClaveOperacion340(l.ClaveOperacion);
    r += Fecha340(l.FechaExpedicion);
    r += Fecha340(l.FechaOperacion);
    r += ImporteSinSigno340(l.TipoImpositivo, 5, 2);
    r += ImporteConSigno340(l.BaseImponible, 14);
    r += ImporteConSigno340(l.CuotaImpuesto, 14);
    r += ImporteConSigno340(l.BaseImponible + l.CuotaImpuesto + l.CuotaRecargo, 14);
    r += ImporteConSigno340(l.BaseCoste, 14);
    r += Limpio(40, l.IdentificacionFactura);
    r += Texto(18, QString::number(l.NumeroRegistro));
    if (l.TipoLibro == 0) {
        r += ZeroPad(8, l.NumeroFacturas);
        r += ZeroPad(2, l.NumeroRegistros);
        r += Limpio(40, l.FacturaInicial);
        r += Limpio(40, l.FacturaFinal);
        r += Texto(40, l.FacturaRectificada);
        r += ImporteSinSigno340(l.TipoRecargo, 5, 2);
        r += ImporteConSigno340(l.CuotaRecargo, 14);
        r += u'0';
        r += Spaces(25);
        r += ImporteSinSigno340(l.ImporteMetalico, 15, 2);
        r += ImporteSinSigno340(Money::FromInt(!l.ImporteMetalico.IsZero() && l.FechaOperacion.isValid() ? l.FechaOperacion.year() : 0),
                                4, 0);
        r += Zeros(15);
        r += Fecha340(l.FechaCobro);
        r += ImporteSinSigno340(l.ImporteCobro, 13, 2);
        r += Texto(1, l.Medio);
        r += Texto(34, l.CuentaMedio);
    } else {
        r += ZeroPad(18, l.NumeroFacturas);
        r += ZeroPad(2, l.NumeroRegistros);
        r += Limpio(40, l.FacturaInicial);
        r += Limpio(40, l.FacturaFinal);
        r += ImporteConSigno340(l.CuotaDeducible, 14);
        r += Fecha340(l.FechaCobro);
        r += ImporteSinSigno340(l.ImporteCobro, 13, 2);
        r += Texto(1, l.Medio);
        r += Texto(34, l.CuentaMedio);
        r += Spaces(95);
    }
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
    int paso = 0;
    for (const TM340Facturas* libro : {&FacturasRecibidas, &FacturasEmitidas}) {
        for (int i = 0; i < libro->Count(); ++i) {
            f.Line = RegistroLinea(libro->Items(i));
            f.WriteLine();
            if (OnProgreso) OnProgreso(fase, tarea, ++paso, pasos);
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
