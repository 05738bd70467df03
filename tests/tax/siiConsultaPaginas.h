// The answers of the tax agency's invoice queries for the stand-in's plan:
// one page (IndicadorPaginacion "N") of the issued or the received book of
// a month, written from a table of records as the agency writes them.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace siitest {

// One VAT line as the agency holds it ("" leaves the element out).
struct TDetalleSII {
    // The pointers are not owned and must not be null, because SiiText looks at the first
    // character without a check. String literals meet both conditions.
    const char* Tipo;
    const char* Base;
    const char* Cuota;
    const char* TipoRE = "";
    const char* CuotaRE = "";
};

// One invoice as the agency holds it.
struct TFacturaSII {
    const char* Numero;
    const char* Fecha;          // dd-mm-yyyy
    // Takes precedence over ID: when both are filled in, the counterpart is written with the NIF
    // alone.
    const char* NIF = "";       // national counterpart
    const char* Nombre = "";
    const char* Pais = "";      // foreign counterpart: country, kind, id
    const char* IDType = "";
    // In the issued book a filled ID also changes the kind of breakdown that PaginaEmitidas
    // writes.
    const char* ID = "";
    const char* Importe = "";   // ImporteTotal
    std::vector<TDetalleSII> Bienes = {};
    std::vector<TDetalleSII> Servicios = {}; // issued book only
    const char* Estado = "Correcta";         // Correcta, AceptadaConErrores, Anulada
    const char* CSV = "";
    const char* TipoFactura = "F1";
    const char* Regimen = "01";
    // Needs exactly one bar; with none or with two, EstadoFactura writes no error elements.
    const char* Error = "";                  // "code|text"
    const char* Cuadre = "";                 // EstadoCuadre 1-5
    const char* CuotaDeducible = "";         // received book
};

// An empty value gives no element at all. The value is inserted as it stands, so a character such
// as an ampersand must already be written as an XML entity. Both texts are filled in by one arg
// call, so a "%1" inside the value is not replaced.
inline QString SiiText(const char* tag, const char* value)
{
    return *value ? QStringLiteral("<sii:%1>%2</sii:%1>").arg(QString::fromLatin1(tag), QString::fromUtf8(value)) : QString();
}

// Builds one DetalleIVA per line. recibida picks the name of the tax amount: CuotaSoportada for
// the received book, CuotaRepercutida for the issued one. With no lines the outer DesgloseIVA
// element is still written, empty.
inline QString DesgloseIVA(const std::vector<TDetalleSII>& lineas, bool recibida)
{
    QString out = QStringLiteral("<sii:DesgloseIVA>");
    for (const TDetalleSII& l : lineas)
        out += QStringLiteral("<sii:DetalleIVA>") + SiiText("TipoImpositivo", l.Tipo) + SiiText("BaseImponible", l.Base) +
               SiiText(recibida ? "CuotaSoportada" : "CuotaRepercutida", l.Cuota) +
               SiiText("TipoRecargoEquivalencia", l.TipoRE) + SiiText("CuotaRecargoEquivalencia", l.CuotaRE) +
               QStringLiteral("</sii:DetalleIVA>");
    return out + QStringLiteral("</sii:DesgloseIVA>");
}

inline QString Contraparte(const TFacturaSII& f)
{
    // A name alone gives no counterpart; one of the two identifiers is needed.
    if (!*f.NIF && !*f.ID) return QString();
    QString out = QStringLiteral("<sii:Contraparte>") + SiiText("NombreRazon", f.Nombre);
    if (*f.NIF) out += SiiText("NIF", f.NIF);
    else
        out += QStringLiteral("<sii:IDOtro>") + SiiText("CodigoPais", f.Pais) + SiiText("IDType", f.IDType) +
               SiiText("ID", f.ID) + QStringLiteral("</sii:IDOtro>");
    return out + QStringLiteral("</sii:Contraparte>");
}

inline QString EstadoFactura(const TFacturaSII& f)
{
    QString out = QStringLiteral("<siiLRRC:EstadoFactura>");
    if (*f.Cuadre) out += QStringLiteral("<siiLRRC:EstadoCuadre>%1</siiLRRC:EstadoCuadre>").arg(QString::fromLatin1(f.Cuadre));
    out += QStringLiteral("<siiLRRC:TimestampUltimaModificacion>07-01-2019 10:00:00</siiLRRC:TimestampUltimaModificacion>"
                          "<siiLRRC:EstadoRegistro>%1</siiLRRC:EstadoRegistro>")
               .arg(QString::fromLatin1(f.Estado));
    const QStringList error = QString::fromUtf8(f.Error).split(u'|');
    if (error.size() == 2)
        out += QStringLiteral("<siiLRRC:CodigoErrorRegistro>%1</siiLRRC:CodigoErrorRegistro>"
                              "<siiLRRC:DescripcionErrorRegistro>%2</siiLRRC:DescripcionErrorRegistro>")
                   .arg(error[0], error[1]);
    return out + QStringLiteral("</siiLRRC:EstadoFactura>");
}

inline QString Presentacion(const TFacturaSII& f)
{
    return QStringLiteral("<siiLRRC:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador>"
                          "<sii:TimestampPresentacion>06-01-2019 09:00:00</sii:TimestampPresentacion>") +
           SiiText("CSV", f.CSV) + QStringLiteral("</siiLRRC:DatosPresentacion>");
}

// emisor is a finished XML fragment, not a plain number: the issued book passes the holder's NIF
// element, the received book the supplier's NIF element or its IDOtro block.
inline QString IDFactura(const TFacturaSII& f, const QString& emisor)
{
    return QStringLiteral("<siiLRRC:IDFactura><sii:IDEmisorFactura>") + emisor +
           QStringLiteral("</sii:IDEmisorFactura>") + SiiText("NumSerieFacturaEmisor", f.Numero) +
           SiiText("FechaExpedicionFacturaEmisor", f.Fecha) + QStringLiteral("</siiLRRC:IDFactura>");
}

// libro completes the name of the root element at both ends. The two namespaces are declared
// there, so the fragments built by the other helpers can use the prefixes without declaring them.
inline QString Pagina(const char* libro, int ejercicio, int mes, const QString& registros)
{
    const QString l = QString::fromLatin1(libro);
    // Each single arg call fills the lowest marker left: %1 the book, %2 the year, %3 the month in
    // two digits, so 3 becomes "03". The last call fills %4 and %5 together, and registros must go
    // in there: a percent sign followed by a digit in a record could otherwise be taken for a
    // marker by a later call. Without records the result is SinDatos.
    return QStringLiteral("<siiLRRC:RespuestaConsultaLRFacturas%1 xmlns:siiLRRC=\"https://www2.agenciatributaria.gob.es/"
                          "static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/RespuestaConsultaLR.xsd\" "
                          "xmlns:sii=\"https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
                          "es/aeat/ssii/fact/ws/SuministroInformacion.xsd\"><siiLRRC:PeriodoLiquidacion><sii:Ejercicio>%2"
                          "</sii:Ejercicio><sii:Periodo>%3</sii:Periodo></siiLRRC:PeriodoLiquidacion>"
                          "<siiLRRC:IndicadorPaginacion>N</siiLRRC:IndicadorPaginacion><siiLRRC:ResultadoConsulta>%4"
                          "</siiLRRC:ResultadoConsulta>%5</siiLRRC:RespuestaConsultaLRFacturas%1>")
        .arg(l)
        .arg(ejercicio)
        .arg(mes, 2, 10, QLatin1Char('0'))
        .arg(registros.isEmpty() ? QStringLiteral("SinDatos") : QStringLiteral("ConDatos"), registros);
}

// The issued invoices of a month; the company's NIF is the issuer.
inline QString PaginaEmitidas(int ejercicio, int mes, const std::vector<TFacturaSII>& facturas,
                              const char* titular = "12345678Z")
{
    QString registros;
    for (const TFacturaSII& f : facturas) {
        QString desglose;
        // Services or a foreign identifier call for the breakdown by type of operation; anything
        // else gets the one by invoice. Goods sold to a NIF go under DesgloseFactura, the same
        // goods sold to a foreign ID under DesgloseTipoOperacion, inside Entrega.
        if (!f.Servicios.empty() || *f.ID) {
            desglose = QStringLiteral("<sii:DesgloseTipoOperacion>");
            // Goods and services get a block each, so an invoice with both carries two VAT
            // breakdowns.
            if (!f.Bienes.empty())
                desglose += QStringLiteral("<sii:Entrega><sii:Sujeta><sii:NoExenta><sii:TipoNoExenta>S1</sii:TipoNoExenta>") +
                            DesgloseIVA(f.Bienes, false) + QStringLiteral("</sii:NoExenta></sii:Sujeta></sii:Entrega>");
            if (!f.Servicios.empty())
                desglose += QStringLiteral("<sii:PrestacionServicios><sii:Sujeta><sii:NoExenta><sii:TipoNoExenta>S1"
                                           "</sii:TipoNoExenta>") +
                            DesgloseIVA(f.Servicios, false) +
                            QStringLiteral("</sii:NoExenta></sii:Sujeta></sii:PrestacionServicios>");
            desglose += QStringLiteral("</sii:DesgloseTipoOperacion>");
        } else {
            desglose = QStringLiteral("<sii:DesgloseFactura><sii:Sujeta><sii:NoExenta><sii:TipoNoExenta>S1</sii:TipoNoExenta>") +
                       DesgloseIVA(f.Bienes, false) + QStringLiteral("</sii:NoExenta></sii:Sujeta></sii:DesgloseFactura>");
        }
        // The issuer is the same titular on each record, so a test with another company has to
        // pass its own NIF.
        registros += QStringLiteral("<siiLRRC:RegistroRespuestaConsultaLRFacturasEmitidas>") +
                     IDFactura(f, SiiText("NIF", titular)) + QStringLiteral("<siiLRRC:DatosFacturaEmitida>") +
                     SiiText("TipoFactura", f.TipoFactura) + SiiText("ClaveRegimenEspecialOTrascendencia", f.Regimen) +
                     SiiText("ImporteTotal", f.Importe) + QStringLiteral("<sii:DescripcionOperacion>Venta</sii:DescripcionOperacion>") +
                     Contraparte(f) + QStringLiteral("<sii:TipoDesglose>") + desglose + QStringLiteral("</sii:TipoDesglose>") +
                     QStringLiteral("</siiLRRC:DatosFacturaEmitida>") + Presentacion(f) + EstadoFactura(f) +
                     QStringLiteral("</siiLRRC:RegistroRespuestaConsultaLRFacturasEmitidas>");
    }
    return Pagina("Emitidas", ejercicio, mes, registros);
}

// The received invoices of a month; the supplier is the issuer.
inline QString PaginaRecibidas(int ejercicio, int mes, const std::vector<TFacturaSII>& facturas)
{
    QString registros;
    for (const TFacturaSII& f : facturas) {
        // Chooses as Contraparte does, NIF before ID, but an issuer is written in either case:
        // with neither filled in, an IDOtro block without ID remains. A supplier with an
        // identifier appears twice in the record, as issuer and as counterpart.
        const QString emisor = *f.NIF ? SiiText("NIF", f.NIF)
                                      : QStringLiteral("<sii:IDOtro>") + SiiText("CodigoPais", f.Pais) +
                                            SiiText("IDType", f.IDType) + SiiText("ID", f.ID) + QStringLiteral("</sii:IDOtro>");
        // Servicios is not read here: the received book has one breakdown, built from Bienes.
        registros += QStringLiteral("<siiLRRC:RegistroRespuestaConsultaLRFacturasRecibidas>") + IDFactura(f, emisor) +
                     QStringLiteral("<siiLRRC:DatosFacturaRecibida>") + SiiText("TipoFactura", f.TipoFactura) +
                     SiiText("ClaveRegimenEspecialOTrascendencia", f.Regimen) + SiiText("ImporteTotal", f.Importe) +
                     QStringLiteral("<sii:DescripcionOperacion>Compra</sii:DescripcionOperacion><sii:DesgloseFactura>") +
                     DesgloseIVA(f.Bienes, true) + QStringLiteral("</sii:DesgloseFactura>") + Contraparte(f) +
                     QStringLiteral("<sii:FechaRegContable>03-02-2019</sii:FechaRegContable>") +
                     SiiText("CuotaDeducible", f.CuotaDeducible) + QStringLiteral("</siiLRRC:DatosFacturaRecibida>") +
                     Presentacion(f) + EstadoFactura(f) +
                     QStringLiteral("</siiLRRC:RegistroRespuestaConsultaLRFacturasRecibidas>");
    }
    return Pagina("Recibidas", ejercicio, mes, registros);
}

// The stand-in's plan: each body answered raw, one per request, in order.
inline QString PlanConsultas(std::initializer_list<QString> bodies)
{
    QStringList steps;
    for (const QString& body : bodies) {
        QString escaped = body;
        // Backslashes go first. In the other order the backslash put before a quote would be
        // doubled, and the quote would then end the JSON string early. Line breaks are not
        // escaped, so a body must not contain any; the page builders add none of their own.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        steps.append(QStringLiteral("{\"action\": \"raw\", \"body\": \"%1\"}").arg(escaped));
    }
    // The steps keep the order of the bodies, and an empty list gives an empty array.
    return u'[' + steps.join(u',') + u']';
}

} // namespace siitest
