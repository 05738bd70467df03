#include "sales/dmFacturasVentas.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/kxPrecios.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/kxLineasVentas.h"
#include "sales/salesDocumentos_p.h"
#include "sales/salesFields_p.h"
#include "sales/salesSchema.h"

#include <QDateTime>

namespace sales {

using namespace fields;

namespace {

const TDocField kFacturasVentasFields[] = {
    {Any, "Numero", "Numero", Required | Code, 10, nullptr, "TqzVE401"},
    {Any, "Serie", "Serie", Required | Serie, 3},
    {Any, "Fecha", "Fecha Factura", Required, -1},
    {Any, "Estado", "Estado", 0, -1, nullptr, nullptr, nullptr, nullptr, "|Retrocedida|Facturada|Impresa|Contabilizada|Histórico"},
    {Any, "Cliente", "Cliente", Required, 8, nullptr, "TqzVE010"},
    {Any, "Nombre", "Nombre Cliente", Words, 35},
    {Any, "NombreFiscal", "Nombre Fiscal", Words, 35},
    {Any, "Direc1", "Dirección 1", 0, -1},
    {Any, "Direc2", "Dirección 2", 0, -1},
    {Any, "Poblacion", "Población", 0, -1},
    {Any, "CPostal", "C. Postal", 0, -1, nullptr, "TqzGN039B"},
    {Any, "ClienteEstado", "Provincia", Code | NullBlank, -1},
    {Any, "Pais", "País", Code | NullBlank, -1, "TluPaises"},
    {Any, "Responsable", "Responsable", 0, -1},
    {Any, "NIF", "NIF", 0, -1},
    {Any, "Proyecto", "Proyecto", Code | NullBlank, -1, "TluProyectos", "TqzPY010"},
    {Any, "MetodoFacturacion", "Metodo Facturación", 0, -1, nullptr, nullptr, nullptr, nullptr, "|Normal|Certificación a Origen"},
    {Any, "FormaPago", "Forma Pago", Required | Code | NullBlank, -1, "TluFormasPago"},
    {Any, "CtaPago", "Cta. Pago", Code | NullBlank, -1, "TluClientesCtaPago", nullptr, nullptr, "Cliente"},
    {Any, "PagoTarjetaTipo", "Tipo Tarjeta", 0, -1},
    {Any, "PagoTarjetaNumero", "Numero Tarjeta", 0, -1},
    {Any, "PagoTarjetaTitular", "Titular Tarjeta", 0, -1},
    {Any, "PagoTarjetaCaduca", "Tarjeta Caduca", 0, -1},
    {Any, "RegimenIVA", "Régimen IVA", 0, -1, nullptr, nullptr, nullptr, nullptr, "|Normal|Con Recargo|Exento|Especial|Intracomunitario|Exportación|Inv. Sujeto Pasivo|Criterio de Caja|Agencias de Viaje"},
    {Any, "GrupoContable", "Grupo Contable", Code | NullBlank, -1, "TluGruposContablesNegocio"},
    {Any, "Moneda", "Moneda", Code | NullBlank, -1, "TluMonedas"},
    {Any, "Cotizacion", "Cotización", 0, -1, nullptr, nullptr, "FmtCotizacion"},
    {Any, "MonedaDecimales", "Decimales Moneda", 0, -1},
    {Any, "PreciosConIVAIncluido", "Impuestos Incluidos", SiNo | ReadOnly, -1},
    {Any, "ImporteDtos", "Importe Dtos.", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "ImporteNeto", "Importe Neto", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "ImporteIVA", "Importe IVA", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "PorcFinan", "% Financiación", 0, -1, nullptr, nullptr, "FmtDtos"},
    {Any, "TipoIRPF", "Tipo IRPF", Code | NullBlank, -1, "TluTiposIRPF"},
    {Any, "CalculoIRPF", "Tipo Calculo IRPF", 0, 12, nullptr, nullptr, nullptr, nullptr, "|Base Imponible|Base Imp. + Cuota IVA"},
    {Any, "GrupoIRPF", "Grupo IRPF", 0, 12, nullptr, nullptr, nullptr, nullptr, "||Profesionales|Alquileres|Agricolas y Ganaderas|Estimación Objetiva|Consejeros|Intereses de préstamos no bancarios|Atribución de cargos"},
    {Any, "PorcIRPF", "% IRPF", 0, -1, nullptr, nullptr, "FmtPorcImptos"},
    {Any, "ImporteIRPF", "Importe IRPF", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "ImporteFinan", "Imp. Financiación", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "ImporteSuplidos", "Importe Suplidos", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "ImporteIPV", "Importe Impto. Especial (RAEE/IBEE/PV, ...)", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "TotalFactura", "Total Factura", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "ImporteCobrado", "Importe Cobrado", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "ImporteCobradoACuenta", "Importe Cobrado a Cuenta", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "ImporteAbonado", "Importe Abonado", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "FacturaAbonada", "Factura Abonada", 0, -1},
    {Any, "CosteDL", "Coste (DL)", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
    {Any, "Comision", "Comisión", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {Any, "CopiasImpresas", "Copias Impresas", ReadOnly, -1},
    {Any, "FechaPrimeraImpr", "Fecha Primera Impresión", ReadOnly, -1},
    {Any, "FechaUltimaImpr", "Fecha Ultima Impresión", ReadOnly, -1},
    {Any, "EDINumRelacion", "EDI Nº Relación", NullBlank, -1},
    {Any, "EDIFechaRelacion", "EDI Fecha Relación", NullBlank, -1},
    {Any, "EDIFechaEnvio", "EDI Fecha Envio", NullBlank, -1},
    {Any, "PuntoOperacional", "EDI Punto Operacional", Code | NullBlank, -1, "TluPuntosOperacionales"},
    {Any, "CentralCompras", "Central de Compras", Code | NullBlank, -1, "TluCentralesCompra"},
    {Any, "CertificacionNum", "Certificación Núm.", 0, -1},
    {Any, "CertificacionTexto", "Certificación Texto", 0, -1},
    {Any, "AsientoEjercicio", "Asiento Ejercicio", ReadOnly, -1},
    {Any, "AsientoNumero", "Asiento Número", ReadOnly, -1},
    {Any, "TipoNIF", "Tipo Identificación Fiscal", 0, 12, nullptr, nullptr, nullptr, nullptr, "||NIF|NIF-IVA (Intracomunitario)|Pasaporte|Doc. Oficial Identif. País Residencia|Cert. Residencia Fiscal|Otro|No Censado", nullptr, kNone, 7},
    {Any, "TipoFiscal", "Tipo Fiscal", 0, 12, nullptr, nullptr, nullptr, nullptr, "||Persona Física|Jurídica", nullptr, kNone, 2},
    {Any, "TipoResidenciaFiscal", "Tipo Residencia Fiscal", 0, 12, nullptr, nullptr, nullptr, nullptr, "|Residente|Unión Europea|Extranjero", nullptr, kNone, 2},
    {Any, "PersonaFisicaNombre", "Persona Física Nombre", 0, -1},
    {Any, "PersonaFisicaApellido1", "Persona Física Apellido 1", 0, -1},
    {Any, "PersonaFisicaApellido2", "Persona Física Apellido 2", 0, -1},
    {Any, "eFacturaTipo", "Tipo eFactura", 0, 12, nullptr, nullptr, nullptr, nullptr, "||PDF|Factura-e 3.2", nullptr, kNone, 2},
    {Any, "eFacturaCAFiscal", "eFactura Centro Adm. Fiscal", Code | NullBlank, -1, "TluCentrosAdministrativos"},
    {Any, "eFacturaCAReceptor", "eFactura Centro Adm. Receptor", Code | NullBlank, -1, "TluCentrosAdministrativos"},
    {Any, "eFacturaCAPagador", "eFactura Centro Adm. Pagador", Code | NullBlank, -1, "TluCentrosAdministrativos"},
    {Any, "eFacturaCAComprador", "eFactura Centro Adm. Comprador", Code | NullBlank, -1, "TluCentrosAdministrativos"},
    {Any, "DescripcionOperacion", "Descripción Operación", NullBlank | LongText, -1},
    {Any, "Observaciones", "Observaciones", 0, -1},
    {Any, "FechaCreado", "Fecha Creada", ReadOnly, -1},
    {Any, "FechaActualizado", "Fecha Actualizada", ReadOnly, -1},
    {Any, "Operador", "Operador", ReadOnly, -1, "TluUsuarios"},
    {Any, "LibreTexto1", "Libre Texto 1", 0, -1},
    {Any, "LibreTexto2", "Libre Texto 2", 0, -1},
    {Any, "LibreFecha1", "Libre Fecha", 0, -1},
    {Any, "LibreEntero1", "Libre Entero", 0, -1},
    {Any, "LibreNumerico1", "Libre Numérico", 0, -1},
    {Any, "CALImporteTotal", "Importe Total", 0, -1, nullptr, nullptr, "FmtMoneda", nullptr, nullptr, nullptr, kNone, kNone, true},
    {Any, "CALImporteTotalDL", "Importe Total (DL)", 0, -1, nullptr, nullptr, "FmtMoneda", nullptr, nullptr, nullptr, kNone, kNone, true},
};

const TDocField kFacturasVentasIVAFields[] = {
    {Any, "Numero", "No. Factura", 0, -1},
    {Any, "Tipo", "Tipo", 0, -1},
    {Any, "Base", "Base", 0, 10, nullptr, nullptr, "FmtMoneda"},
    {Any, "PorcIVA", "% IVA", 0, 5, nullptr, nullptr, "FmtPorcImptos"},
    {Any, "CuotaIVA", "Cuota IVA", 0, 10, nullptr, nullptr, "FmtMoneda"},
    {Any, "PorcRE", "% RE", 0, 5, nullptr, nullptr, "FmtPorcImptos"},
    {Any, "CuotaRE", "Cuota RE", 0, 10, nullptr, nullptr, "FmtMoneda"},
};

const TDocField kFacturasVentasAlbaFields[] = {
    {Any, "Numero", "Factura", Required | Code, 10},
    {Any, "NumAlbaran", "Albarán", 0, 10},
};

const TDocField kFacturasVentasComiFields[] = {
    {Any, "Numero", "No. Factura", 0, -1},
    {Any, "Linea", "Línea", 0, -1},
    {Any, "Vendedor", "Vendedor", 0, -1},
    {Any, "Base", "Base Comisión", 0, -1},
    {Any, "PorcComision", "% Comisión", 0, -1},
    {Any, "ImporteComision", "Importe Comisión", 0, -1},
    {Any, "Pendiente", "Pendiente", 0, -1},
};

// The number with the highest sort key of a series.
QStringList UltimoNumeroSQL()
{
    return {QStringLiteral("SELECT Numero FROM FacturasVentas"),
            QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Serie = :PARAM_SERIE AND NumeroOrden ="),
            QStringLiteral("    (SELECT MAX(NumeroOrden) FROM FacturasVentas"),
            QStringLiteral("     WHERE Empresa = :PARAM_EMPRESA2 AND Serie = :PARAM_SERIE2)")};
}

QString RunUltimoNumero(TkxQuery& q, int serie)
{
    const int empresa = CurrentCompany();
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PARAM_EMPRESA2")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PARAM_SERIE")).SetAsInteger(serie);
    q.ParamByName(QStringLiteral("PARAM_SERIE2")).SetAsInteger(serie);
    RerunQuery(q);
    return q.IsEmpty() ? QString() : q.Fields()[0]->AsString();
}

} // namespace

QString OrdenNumeroFactura(const QString& numero)
{
    QString key;
    const QString text = numero.trimmed().toUpper();
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            key += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isDigit()) ++end;
        QString digits = text.mid(i, end - i);
        while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
        key += QStringLiteral("%1").arg(digits.size(), 2, 10, QLatin1Char('0')) + digits;
        i = end;
    }
    return QString::fromLatin1(key.toUtf8().toHex().toUpper());
}

// ------------------------------------------------------------ header

void TdcFacturasVentas::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("FacturasVentas"));
}

void TdcFacturasVentas::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Ventas Cabeceras"));
    AuditFieldNames = QStringLiteral("Cliente;Fecha");
    AddField(QStringLiteral("CALImporteTotal"), TFieldType::BCD);
    AddField(QStringLiteral("CALImporteTotalDL"), TFieldType::BCD);
    ApplyFields(*this, kFacturasVentasFields, Any);
    FieldByName(QStringLiteral("NumeroOrden"))->SetVisible(false);
}

void TdcFacturasVentas::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    const QDateTime now = QDateTime::currentDateTime();
    FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(now);
    FieldByName(QStringLiteral("FechaActualizado"))->SetAsDateTime(now);
    FieldByName(QStringLiteral("Cotizacion"))->SetAsFloat(1);
    for (const char* name : {"Estado", "MetodoFacturacion", "CertificacionNum", "CalculoIRPF", "GrupoIRPF"})
        FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
}

void TdcFacturasVentas::BeforePost()
{
    docs::RecortarTarjeta(*this);
    FieldByName(QStringLiteral("NumeroOrden"))->SetAsString(OrdenNumeroFactura(FieldByName(QStringLiteral("Numero"))->AsString()));
    FieldByName(QStringLiteral("FechaActualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

void TdcFacturasVentas::OnCalcFields()
{
    const auto cur = [this](const char* name) { return FieldByName(QString::fromLatin1(name))->AsCurrency(); };
    const Money total = products::CalcTotalFactura(cur("ImporteNeto"), cur("ImporteIVA"), cur("ImporteIRPF"),
                                                   cur("ImporteFinan"), cur("ImporteSuplidos"));
    FieldByName(QStringLiteral("CALImporteTotal"))->SetAsCurrency(total);
    const Money tasa = Money::FromDouble(FieldByName(QStringLiteral("Cotizacion"))->AsFloat());
    FieldByName(QStringLiteral("CALImporteTotalDL"))
        ->SetAsCurrency(RoundCurr(masters::RegistroEmpresaActiva().Decimales, MultiplicarGuardado(total, tasa)));
}

bool TdcFacturasVentas::DoNavigate(int direction)
{
    return NavigateByKey(direction);
}

QString TdcFacturasVentas::GetUltimoNumero(int serie)
{
    TkxQuery q;
    q.SetConnection(Connection());
    q.SetSQL(UltimoNumeroSQL());
    return RunUltimoNumero(q, serie);
}

bool TdcFacturasVentas::CheckOrdenCronologico(int serie, const QString& numero, const QDate& fecha)
{
    const QString clave = OrdenNumeroFactura(numero);
    // The invoices of the series numbered before (op "<") or after (">")
    // the number, or with the same number in the order ("="): how many, and
    // the latest and earliest of their dates.
    const auto vecinas = [&](const char* op, int& count, QDate& maxima, QDate& minima) {
        TkxQuery q;
        q.SetConnection(Connection());
        q.SetSQL({QStringLiteral("SELECT COUNT(*) AS N, MAX(Fecha) AS DMax, MIN(Fecha) AS DMin FROM FacturasVentas"),
                  QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Serie = :PARAM_SERIE AND NumeroOrden %1 :PARAM_CLAVE")
                      .arg(QLatin1String(op))});
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_SERIE")).SetAsInteger(serie);
        q.ParamByName(QStringLiteral("PARAM_CLAVE")).SetAsString(clave);
        q.Open();
        count = q.FieldByName(QStringLiteral("N"))->AsInteger();
        maxima = q.FieldByName(QStringLiteral("DMax"))->AsDateTime().date();
        minima = q.FieldByName(QStringLiteral("DMin"))->AsDateTime().date();
    };
    int antes = 0, despues = 0, iguales = 0;
    QDate dMax, dMin, sinUso;
    vecinas("<", antes, dMax, sinUso);
    vecinas(">", despues, sinUso, dMin);
    vecinas("=", iguales, sinUso, sinUso);
    if (antes == 0 || despues == 0 || iguales != 0) return false;
    return dMax <= fecha && fecha <= dMin;
}

// ------------------------------------------------------------ sub-tables

void TdcFacturasVentasAlba::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("FacturasVentasAlba"));
}

void TdcFacturasVentasAlba::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Ventas Lineas"));
    Audited = false;
    ApplyFields(*this, kFacturasVentasAlbaFields, Any);
}

void TdcFacturasVentasIVA::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("FacturasVentasIVA"));
}

void TdcFacturasVentasIVA::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Ventas IVA"));
    Audited = false;
    ApplyFields(*this, kFacturasVentasIVAFields, Any);
}

void TdcFacturasVentasComi::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("FacturasVentasComi"));
}

void TdcFacturasVentasComi::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Ventas Comisiones"));
    Audited = false;
    ApplyFields(*this, kFacturasVentasComiFields, Any);
}

// ------------------------------------------------------------ the invoice's lines

TqcFacturasVentasLineas::TqcFacturasVentasLineas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this)),
      m_alba(CreateDataComponent<TdcFacturasVentasAlba>(this, connection)),
      m_lineas(CreateDataComponent<TdcAlbaranesVentasLin>(this, connection))
{
    m_query->setObjectName(QStringLiteral("DSFacturasLineas"));
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQL({QStringLiteral("Select FacturasVentasAlba.*, AlbaranesVentasLin.*"),
                     QStringLiteral("from FacturasVentasAlba"),
                     QStringLiteral("left join AlbaranesVentasLin on (FacturasVentasAlba.Empresa = AlbaranesVentasLin.Empresa and "
                                    "FacturasVentasAlba.NumAlbaran = AlbaranesVentasLin.Numero )"),
                     QStringLiteral("where FacturasVentasAlba.Empresa = :PARAM_EMPRESA and FacturasVentasAlba.Numero = :Numero")});
    const auto refuse = [](TDataSet*) { throw EAbort(QString()); };
    m_query->BeforeInsert = refuse;
    m_query->BeforeEdit = refuse;
    m_query->BeforeDelete = refuse;
    m_query->BeforePost = refuse;
}

TqcFacturasVentasLineas::~TqcFacturasVentasLineas() = default;

void TqcFacturasVentasLineas::Open(const QString& numero)
{
    m_query->DisableControls();
    try {
        m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        m_query->ParamByName(QStringLiteral("Numero")).SetAsString(numero);
        RerunQuery(*m_query);
        for (TField* f : m_query->Fields()) {
            const TField* source = m_alba->FindField(f->FieldName());
            if (!source) source = m_lineas->FindField(f->FieldName());
            if (!source) continue;
            f->SetDisplayLabel(source->DisplayLabel());
            f->SetDisplayWidth(source->DisplayWidth());
        }
    } catch (...) {
        m_query->EnableControls();
        throw;
    }
    m_query->EnableControls();
}

// ------------------------------------------------------------ the last number of a series

TqzGetUltimoNumeroFactura::TqzGetUltimoNumeroFactura(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    // A query without a connection makes its own.
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQL(UltimoNumeroSQL());
}

TqzGetUltimoNumeroFactura::~TqzGetUltimoNumeroFactura() = default;

QString TqzGetUltimoNumeroFactura::Execute(int serie) { return RunUltimoNumero(*m_query, serie); }

} // namespace sales
