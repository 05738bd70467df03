/*
 * Covers a supplier invoice as it is stored: the header with its totals, its VAT rows and the
 * links to the delivery notes it invoices. The header's amounts are stored fields, and the two
 * calculated totals are derived from them whenever OnCalcFields runs; nothing here sums lines or
 * VAT rows into the header. The invoice's product lines are those of its notes: the last class
 * reaches them by giving its base the note links and the notes' lines, for the current company.
 */
#include "purchases/dmFacturasCompras.h"

#include "documents/kxLineasDocumentos.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/kxPrecios.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/purchasesCampos_p.h"
#include "purchases/purchasesSchema.h"

namespace purchases {

using namespace campos;

// ------------------------------------------------------------ header

void TdcFacturasCompras::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("FacturasCompras"));
}

void TdcFacturasCompras::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Compras Cabeceras"));
    AuditFieldNames = QStringLiteral("Proveedor;FraProveedor;FechaFra");
    // The two totals are added as extra fields before the decoration below refers to them by name;
    // OnCalcFields fills them.
    AddField(QStringLiteral("CALImporteTotal"), TFieldType::BCD);
    AddField(QStringLiteral("CALImporteTotalDL"), TFieldType::BCD);
    const char* moneda = "FmtMoneda";
    // The shared header decoration of the other purchase documents does not fit, because the
    // supplier's fields have other names here (Nombre for ComNombre, Direc1 for ComDirec1).
    masters::AplicarCampos(*this, {
        {"Numero", "Número", Required | Code, 10, nullptr, "TqzPV401"},
        {"Serie", "Serie", Required | Left, 3},
        {"FechaFra", "Fecha Factura", Required},
        {"FechaRegistro", "Fecha Registro", Required},
        {"Estado", "Estado"},
        {"FraProveedor", "Fra. Proveedor", Required, 10},
        {"Proveedor", "Proveedor", Required, 8, nullptr, "TqzPV010"},
        {"Nombre", "Nombre Proveedor", Words, 35},
        {"NombreFiscal", "Nombre Fiscal", Words, 35},
        {"Direc1", "Dirección 1"},
        {"Direc2", "Dirección 2"},
        {"Poblacion", "Población"},
        {"CPostal", "C. Postal", 0, -1, nullptr, "TqzGN039B"},
        {"ProveedorEstado", "Provincia", Code | NullBlank},
        {"Pais", "País", Code | NullBlank, -1, "TluPaises"},
        {"Responsable", "Responsable"},
        {"TipoNIF", "Tipo Identificación Fiscal", Left, 12},
        {"NIF", "NIF"},
        {"FormaPago", "Forma Pago", Required | Code | NullBlank, -1, "TluFormasPago"},
        {"CtaPago", "Cód. Transferencia", Code | NullBlank, -1, "TluProveedoresCtaPago"},
        {"RegimenIVA", "Régimen IVA"},
        {"GrupoContable", "Grupo Contable", Code | NullBlank, -1, "TluGruposContablesNegocio"},
        {"Moneda", "Moneda", Code | NullBlank, -1, "TluMonedas"},
        {"Cotizacion", "Cotización", 0, -1, nullptr, nullptr, "FmtCotizacion"},
        {"MonedaDecimales", "Decimales Moneda"},
        {"ImporteDtos", "Importe Dtos.", 0, -1, nullptr, nullptr, moneda},
        {"ImporteNeto", "Importe Neto", 0, -1, nullptr, nullptr, moneda},
        {"ImporteIVA", "Importe IVA", ReadOnly, -1, nullptr, nullptr, moneda},
        {"PorcFinan", "% Financiación", 0, -1, nullptr, nullptr, "FmtDtos"},
        {"TipoIRPF", "Tipo IRPF", Code | NullBlank, -1, "TluTiposIRPF"},
        {"CalculoIRPF", "Tipo Calculo IRPF", 0, 12},
        {"GrupoIRPF", "Grupo IRPF", 0, 12},
        {"PorcIRPF", "% IRPF", 0, -1, nullptr, nullptr, "FmtPorcImptos"},
        {"ImporteIRPF", "Importe IRPF", 0, -1, nullptr, nullptr, moneda},
        {"ImporteFinan", "Imp. Financiación", 0, -1, nullptr, nullptr, moneda},
        {"ImporteIPV", "Importe Impto. Especial (RAEE/IBEE/PV, ...)", 0, -1, nullptr, nullptr, moneda},
        {"ImporteSuplidos", "Importe Suplidos", 0, -1, nullptr, nullptr, moneda},
        {"TotalFactura", "Total Factura", 0, -1, nullptr, nullptr, moneda},
        {"ImportePagado", "Importe Pagado", 0, -1, nullptr, nullptr, moneda},
        {"DescripcionOperacion", "Descripción Operación", NullBlank},
        {"Observaciones", "Observaciones"},
        {"AsientoEjercicio", "Asiento Ejercicio", ReadOnly},
        {"AsientoNumero", "Asiento Número", ReadOnly},
        {"FechaCreado", "Fecha Creada", ReadOnly},
        {"FechaActualizado", "Fecha Actualizada", ReadOnly},
        {"Operador", "Operador", ReadOnly, -1, "TluUsuarios"},
        {"LibreTexto1", "Libre Texto 1"},
        {"LibreTexto2", "Libre Texto 2"},
        {"LibreFecha1", "Libre Fecha"},
        {"LibreEntero1", "Libre Entero"},
        {"LibreNumerico1", "Libre Numerico"},
        {"CALImporteTotal", "Importe Total", 0, -1, nullptr, nullptr, moneda},
        {"CALImporteTotalDL", "Importe Total (DL)", 0, -1, nullptr, nullptr, moneda},
    });
    F(*this, "Serie")->SetDisplayFormat(GetSeriesLetterPickList());
    // The stored number is the position in the list, counted from 0: Estado 3 shows as
    // Contabilizada. An option inserted in the middle would change what rows already saved show,
    // here and in the lists below.
    F(*this, "Estado")->SetDisplayFormat(
        JoinOptions({QStringLiteral("Retrocedida"), QStringLiteral("Facturada"), QStringLiteral("Editada"), QStringLiteral("Contabilizada")}));
    F(*this, "TipoNIF")->SetDisplayFormat(JoinOptions({QString(), QStringLiteral("NIF"), QStringLiteral("NIF-IVA (Intracomunitario)"),
                                                       QStringLiteral("Pasaporte"), QString::fromUtf8("Doc. Oficial Identif. País Residencia"),
                                                       QStringLiteral("Cert. Residencia Fiscal"), QStringLiteral("Otro"),
                                                       QStringLiteral("No Censado")}));
    F(*this, "RegimenIVA")->SetDisplayFormat(JoinOptions({QStringLiteral("Normal"), QStringLiteral("Con Recargo"), QStringLiteral("Exento"),
                                                          QStringLiteral("Especial"), QStringLiteral("Intracomunitario"),
                                                          QString::fromUtf8("Importación"), QStringLiteral("Inv. Sujeto Pasivo"),
                                                          QStringLiteral("Criterio de Caja"), QStringLiteral("Agencias de Viaje")}));
    F(*this, "CalculoIRPF")->SetDisplayFormat(JoinOptions({QStringLiteral("Base Imponible"), QStringLiteral("Base Imp. + Cuota IVA")}));
    F(*this, "GrupoIRPF")->SetDisplayFormat(JoinOptions(
        {QString(), QStringLiteral("Profesionales"), QStringLiteral("Alquileres"), QStringLiteral("Agricolas y Ganaderas"),
         QString::fromUtf8("Estimación Objetiva"), QStringLiteral("Consejeros"), QString::fromUtf8("Intereses de préstamos no bancarios"),
         QString::fromUtf8("Atribución de cargos")}));
    // Transfer codes are looked up within a supplier, so the row's Proveedor goes in front of the
    // code in the key.
    GetFieldAnnex(F(*this, "CtaPago"))->KeyPrefixFields = QStringLiteral("Proveedor");
}

// Numero, Serie, Proveedor, FraProveedor, FechaFra, FechaRegistro and FormaPago are required but
// get no value in this method, so whoever adds the invoice has to fill them before posting.
void TdcFacturasCompras::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    const QDateTime ahora = CurrentDateTime();
    F(*this, "FechaCreado")->SetAsDateTime(ahora);
    F(*this, "FechaActualizado")->SetAsDateTime(ahora);
    // A rate of 1 keeps CALImporteTotalDL equal to the total, apart from rounding, until another
    // rate is set.
    F(*this, "Cotizacion")->SetAsFloat(1);
    F(*this, "Estado")->SetAsInteger(0);
}

// Each post renews the stamp; there is no switch to skip it like UpdateStamp in
// TdcAlbaranesComprasCab. FechaCreado stays as OnNewRecord left it.
void TdcFacturasCompras::BeforePost()
{
    F(*this, "FechaActualizado")->SetAsDateTime(CurrentDateTime());
    F(*this, "Operador")->SetAsInteger(CurrentUserNumber());
}

// Works from the stored amounts of the current row. TotalFactura is neither read nor written, so
// it agrees with the calculated total only if whoever stores it uses the same sum.
void TdcFacturasCompras::OnCalcFields()
{
    // The five amounts are all Money and are told apart by position alone, so a swap would compile
    // and give a wrong total. ImporteDtos and ImporteIPV are not passed.
    const Money total = products::CalcTotalFactura(Cur(*this, "ImporteNeto"), Cur(*this, "ImporteIVA"), Cur(*this, "ImporteIRPF"),
                                                   Cur(*this, "ImporteFinan"), Cur(*this, "ImporteSuplidos"));
    F(*this, "CALImporteTotal")->SetAsCurrency(total);
    // Converted at the invoice's rate but with the company's decimals, not MonedaDecimales: an
    // invoice in a currency without decimals still gets its cents in a company that works with
    // two.
    F(*this, "CALImporteTotalDL")
        ->SetAsCurrency(documents::CalcImporteTotalDL(total, F(*this, "Cotizacion")->AsFloat(),
                                                      static_cast<uint8_t>(masters::RegistroEmpresaActiva().Decimales)));
}

// The invoices by number, compared as text.
bool TdcFacturasCompras::DoNavigate(int direction) { return NavigateByKey(direction); }

// ------------------------------------------------------------ VAT rows

void TdcFacturasComprasIVA::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("FacturasComprasIVA"));
}

void TdcFacturasComprasIVA::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Compras IVA"));
    const char* moneda = "FmtMoneda";
    const char* porcentaje = "FmtPorcImptos";
    // CuotaIVA is a required figure like Base and PorcIVA and is not derived from them here: a
    // base of 100 at 21 % needs its 21.00 supplied.
    masters::AplicarCampos(*this, {
        {"Numero", "No. Factura", Required | Code},
        {"Tipo", "Tipo", Required | Code, -1, "TluTiposIVA"},
        {"Base", "Base", Required, 10, nullptr, nullptr, moneda},
        {"PorcIVA", "% IVA", Required, 5, nullptr, nullptr, porcentaje},
        {"CuotaIVA", "Cuota IVA", Required, 10, nullptr, nullptr, moneda},
        {"PorcRE", "% RE", 0, 5, nullptr, nullptr, porcentaje},
        {"CuotaRE", "Cuota RE", 0, 8, nullptr, nullptr, moneda},
    });
}

// The surcharge is optional, so it starts at 0 and a row without one holds 0 instead of null in
// both fields. The required fields are left to the caller.
void TdcFacturasComprasIVA::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    F(*this, "PorcRE")->SetAsCurrency(Money());
    F(*this, "CuotaRE")->SetAsCurrency(Money());
}

// ------------------------------------------------------------ invoiced notes

void TdcFacturasComprasAlba::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("FacturasComprasAlba"));
}

void TdcFacturasComprasAlba::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Compras Lineas"));
    // A row pairs an invoice (Numero) with a delivery note (NumAlbaran), so an invoice of three
    // notes takes three rows.
    masters::AplicarCampos(*this, {
        {"Numero", "Factura", Required | Code, 10},
        {"NumAlbaran", "Albarán", 0, 10},
    });
}

// ------------------------------------------------------------ an invoice's lines

TqcFacturasComprasLineas::TqcFacturasComprasLineas(QObject* owner, TkxConnection* connection)
    : TqcFacturasLineasDocumento(owner, connection, QStringLiteral("FacturasComprasAlba"), QStringLiteral("AlbaranesComprasLin"))
{
    // The components have to match the two table names given to the base class, in the same order:
    // the note links first, then the notes' lines. This object is passed as their owner.
    Origenes(CreateDataComponent<TdcFacturasComprasAlba>(this, connection),
             CreateDataComponent<TdcAlbaranesComprasLin>(this, connection));
    // The company is read once, at construction. A later change of the current company is not
    // followed here, so the object has to be created after it.
    FijarEmpresa(CurrentCompany());
}

} // namespace purchases
