#include "tax/qzFacturaLineaAsiento.h"

#include "accounting/accountingOptions.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "tax/qzClonarIntracomunitario.h"

#include <memory>

namespace tax {

using namespace accounting;

namespace {

// By the model line's VAT kind 0..11; -1 stands for the general kind of
// the company (7 under the cash-basis regime, else 0).
constexpr int kModeloRecibidasFLA[12] = {-1, 0, -1, 1, 3, 2, 4, 5, 1, 6, 7, 8};
constexpr int kModeloEmitidasFLA[12] = {-1, -1, 0, 1, 3, 4, 4, 5, 1, 5, 7, 8};
// By the account's VAT regime 0..8.
constexpr int kRegimenTipoFLA[9] = {0, 1, 1, 3, 2, 3, 6, 7, 8};

Variant ClaveFLA(int ejercicio, bool emitida, int numero)
{
    return Variant(VariantList{Variant(ejercicio), Variant(emitida ? 1 : 0), Variant(numero)});
}

TField* CampoFLA(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

} // namespace

int ModeloTipoToTipo(bool emitidas, int tipoModelo, bool criterioCaja)
{
    const int general = criterioCaja ? kTipoFacturaCriterioCaja : 0;
    if (tipoModelo < 0 || tipoModelo > 11) return general;
    const int tipo = emitidas ? kModeloEmitidasFLA[tipoModelo] : kModeloRecibidasFLA[tipoModelo];
    return tipo < 0 ? general : tipo;
}

int RegimenIVAToTipo(int regimen)
{
    if (regimen < 0 || regimen > 8) return 0;
    return kRegimenTipoFLA[regimen];
}

bool IsTipoAutoliquidado(bool emitidas, int tipo) { return !emitidas && (tipo == 2 || tipo == 6 || tipo == 9); }

bool IsTipoImportExport(bool emitidas, int tipo) { return emitidas ? tipo == 3 : (tipo == 3 || tipo == 10); }

bool IsEntregaIntracomunitaria(bool emitidas, int tipo) { return emitidas && tipo == 4; }

Money BaseDeTotal(Money total, Money porcIVA, Money porcRE, int decimales)
{
    decimales = std::clamp(decimales, 0, Money::Decimals);
    // total * 100 / (100 + iva + re), worked in ten-thousandths and rounded
    // once, straight to the decimals wanted.
    int64_t paso = 1;
    for (int i = decimales; i < Money::Decimals; ++i) paso *= 10;
    const __int128 divisor = static_cast<__int128>(100 * Money::Scale + porcIVA.Units() + porcRE.Units()) * paso;
    if (divisor == 0) return total;
    __int128 dividendo = static_cast<__int128>(total.Units()) * 100 * Money::Scale;
    const bool negativo = (dividendo < 0) != (divisor < 0);
    if (dividendo < 0) dividendo = -dividendo;
    const __int128 d = divisor < 0 ? -divisor : divisor;
    __int128 cociente = dividendo / d;
    if ((dividendo % d) * 2 >= d) ++cociente;
    const int64_t unidades = static_cast<int64_t>(cociente) * paso;
    return Money::FromUnits(negativo ? -unidades : unidades);
}

bool BuscarDatosUltimaFactura(TkxConnection& connection, const QString& cuenta, bool emitidas,
                              TDatosUltimaFactura& datos)
{
    const TAccountingOptions& opciones = AccountingOptions();
    datos = TDatosUltimaFactura();
    datos.PorcIVA = emitidas ? opciones.ContableRepercutidoPorcIVA : opciones.ContableSoportadoPorcIVA;
    datos.PorcRE = emitidas ? opciones.ContableRepercutidoPorcRE : opciones.ContableSoportadoPorcRE;
    const QList<VariantList> filas = KxPreparedRows(
        connection,
        QStringLiteral("SELECT ZEVFacturasCab.Tipo, ZEVFacturasCab.IRPFPorc, ZEVFacturasIVA.PorcIVA, "
                       "ZEVFacturasIVA.PorcRE, ZEVFacturasIVA.PorcDeducible, ZEVFacturasCab.DescripcionOperacion "
                       "FROM ZEVFacturasCab LEFT JOIN ZEVFacturasIVA ON (ZEVFacturasCab.Empresa = "
                       "ZEVFacturasIVA.Empresa AND ZEVFacturasCab.Ejercicio = ZEVFacturasIVA.Ejercicio AND "
                       "ZEVFacturasCab.Libro = ZEVFacturasIVA.Libro AND ZEVFacturasCab.Numero = ZEVFacturasIVA.Numero) "
                       "WHERE ZEVFacturasCab.Empresa = :PARAM_EMPRESA AND ZEVFacturasCab.Cuenta = :PARAM_CUENTA "
                       "AND ZEVFacturasCab.Libro = :PARAM_LIBRO "
                       "ORDER BY ZEVFacturasCab.Ejercicio DESC, ZEVFacturasCab.Numero DESC, ZEVFacturasIVA.Lin ASC"),
        {{QStringLiteral("PARAM_EMPRESA"), Variant(CurrentCompany())},
         {QStringLiteral("PARAM_CUENTA"), Variant(cuenta)},
         {QStringLiteral("PARAM_LIBRO"), Variant(emitidas ? 1 : 0)}});
    if (filas.isEmpty()) return false;
    const VariantList& f = filas.first();
    datos.Tipo = f[0].ToInt();
    datos.IRPFPorc = f[1].ToMoney();
    datos.PorcIVA = f[2].ToMoney();
    datos.PorcRE = f[3].ToMoney();
    if (!emitidas && !f[4].IsEmpty()) datos.PorcDeducible = f[4].ToMoney();
    datos.DescripcionOperacion = f[5].IsEmpty() ? QString() : f[5].ToString();
    return true;
}

TCifrasFactura CifrasFactura(TkxConnection& connection, int ejercicio, bool emitida, int numero)
{
    TCifrasFactura cifras;
    const QHash<QString, Variant> clave = {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                           {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
                                           {QStringLiteral("LIBRO"), Variant(emitida ? 1 : 0)},
                                           {QStringLiteral("NUMERO"), Variant(numero)}};
    const QString donde = QStringLiteral(" WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO "
                                         "AND Numero = :NUMERO");
    const QList<VariantList> bases = KxPreparedRows(
        connection, QStringLiteral("SELECT Base, CuotaIVA, CuotaRE, CuotaDeducible FROM ZEVFacturasIVA") + donde, clave);
    for (const VariantList& b : bases) {
        cifras.Bases += b[0].ToMoney();
        cifras.Cuotas += emitida ? b[1].ToMoney() + b[2].ToMoney() : b[3].ToMoney();
    }
    const QList<VariantList> cab = KxPreparedRows(
        connection,
        QStringLiteral("SELECT Suplidos, IRPFImporte, FinanciacionImporte, PPagoImporte, OtrosImpuestos "
                       "FROM ZEVFacturasCab") + donde,
        clave);
    if (!cab.isEmpty()) {
        cifras.Suplidos = cab[0][0].ToMoney();
        cifras.Retencion = cab[0][1].ToMoney();
        cifras.GastosFinancieros = cab[0][2].ToMoney();
        cifras.DtoProntoPago = cab[0][3].ToMoney();
        cifras.OtrosImpuestos = cab[0][4].ToMoney();
    }
    // The bills of the invoice: receivable for an issued one, payable for a
    // received one.
    const QList<VariantList> efectos = KxPreparedRows(
        connection,
        QStringLiteral("SELECT SUM(ImportePdte) FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = :CARTERA "
                       "AND FraContableEjercicio = :EJERCICIO AND FraContableNumero = :NUMERO"),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
         {QStringLiteral("CARTERA"),
          Variant(static_cast<int>(emitida ? portfolio::TCartera::Cobro : portfolio::TCartera::Pago))},
         {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
         {QStringLiteral("NUMERO"), Variant(numero)}});
    if (!efectos.isEmpty() && !efectos[0][0].IsEmpty()) cifras.Efectos = efectos[0][0].ToMoney();
    return cifras;
}

bool TqzFacturaLineaAsiento::Preparar(TFacturaLineaAsiento& factura)
{
    LimpiarCifrasFactura(factura.Cifras);
    m_creadaAqui = false;
    m_formaPago.clear();
    if (factura.FacturaNumero != 0) {
        std::unique_ptr<TdcZEVFacturasCab> cab(CreateDataComponent<TdcZEVFacturasCab>(nullptr, m_connection));
        cab->SetEmitidas(factura.Emitida);
        if (cab->SelectByPK(ClaveFLA(factura.Ejercicio, factura.Emitida, factura.FacturaNumero))) return true;
        const bool crear = ConfirmYesNo(QStringLiteral("La factura con el número: ") +
                                        QString::number(factura.FacturaNumero) +
                                        QStringLiteral(" no existe. ¿Desea Crear una de nueva?"));
        factura.FacturaNumero = 0;
        if (!crear) return false;
    }
    RunInTransaction(*m_connection, [&] { Crear(factura); });
    m_creadaAqui = true;
    return true;
}

void TqzFacturaLineaAsiento::Crear(TFacturaLineaAsiento& factura)
{
    const bool emitida = factura.Emitida;
    TDatosUltimaFactura ultima;
    BuscarDatosUltimaFactura(*m_connection, factura.Cuenta, emitida, ultima);

    std::unique_ptr<TdcZEVFacturasCab> cab(CreateDataComponent<TdcZEVFacturasCab>(nullptr, m_connection));
    cab->SetEmitidas(emitida);
    cab->ComprobarPeriodoDeclarado = true;
    cab->AppendRecord();
    const QDateTime fecha(factura.Fecha, QTime(0, 0));
    CampoFLA(*cab, "Ejercicio")->SetAsInteger(factura.Ejercicio);
    CampoFLA(*cab, "Fecha")->SetAsDateTime(fecha);
    CampoFLA(*cab, "FechaEmision")->SetAsDateTime(fecha);
    // The register number, drawn from the year's counter of the book.
    std::unique_ptr<TdcZEVEjercicios> ejercicios(CreateDataComponent<TdcZEVEjercicios>(nullptr, m_connection));
    ejercicios->SelectByPKForCompanyOrRaise(CurrentCompany(), Variant(factura.Ejercicio));
    CampoFLA(*cab, "Numero")
        ->SetAsInteger(emitida ? ejercicios->NextNumeroFacturaVenta() : ejercicios->NextNumeroFacturaCompra());
    if (!factura.Documento.trimmed().isEmpty()) CampoFLA(*cab, "Documento")->SetAsString(factura.Documento);
    int tipo = ModeloTipoToTipo(emitida, factura.TipoIVA, masters::RegistroEmpresaActiva().RegimenCriterioIVACaja);
    // The counterparty from the account.
    int regimen = 0;
    if (!factura.Cuenta.trimmed().isEmpty()) {
        std::unique_ptr<TdcZEVCuentas> cuentas(CreateDataComponent<TdcZEVCuentas>(nullptr, m_connection));
        cuentas->SelectByPKOrRaise(Variant(factura.Cuenta));
        CampoFLA(*cab, "Cuenta")->SetAsString(factura.Cuenta);
        CampoFLA(*cab, "Nombre")->SetValue(CampoFLA(*cuentas, "Titulo")->Value());
        CampoFLA(*cab, "NIF")->SetValue(CampoFLA(*cuentas, "NIF")->Value());
        CampoFLA(*cab, "TipoNIF")->SetValue(CampoFLA(*cuentas, "TipoNIF")->Value());
        CampoFLA(*cab, "Pais")->SetValue(CampoFLA(*cuentas, "Pais")->Value());
        m_formaPago = CampoFLA(*cuentas, "FormaPago")->AsString().trimmed();
        regimen = CampoFLA(*cuentas, "RegimenIVA")->AsInteger();
    }
    if (tipo == 0) tipo = RegimenIVAToTipo(regimen);
    CampoFLA(*cab, "Tipo")->SetAsInteger(tipo);
    CampoFLA(*cab, "Asiento")->SetAsInteger(factura.Numero);
    CampoFLA(*cab, "IRPFPorc")->SetAsCurrency(ultima.IRPFPorc);
    CampoFLA(*cab, "ImporteFactura")->SetAsCurrency(factura.Importe);
    if (IsTipoAutoliquidado(emitida, tipo)) CampoFLA(*cab, "TipoOperacion349")->SetAsInteger(1);
    else if (IsEntregaIntracomunitaria(emitida, tipo)) CampoFLA(*cab, "TipoOperacion349")->SetAsInteger(2);
    if (!ultima.DescripcionOperacion.isEmpty())
        CampoFLA(*cab, "DescripcionOperacion")->SetAsString(ultima.DescripcionOperacion);
    cab->Post();
    factura.FacturaNumero = CampoFLA(*cab, "Numero")->AsInteger();

    // One base from the line's amount.
    std::unique_ptr<TdcZEVFacturasIVA> bases(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, m_connection));
    bases->AppendRecord();
    CampoFLA(*bases, "Ejercicio")->SetAsInteger(factura.Ejercicio);
    CampoFLA(*bases, "Libro")->SetAsInteger(emitida ? 1 : 0);
    CampoFLA(*bases, "Numero")->SetAsInteger(factura.FacturaNumero);
    CampoFLA(*bases, "Lin")->SetAsInteger(10000);
    Money porcIVA = ultima.PorcIVA, porcRE = ultima.PorcRE;
    Money base = factura.Importe;
    if (IsTipoImportExport(emitida, tipo) || IsEntregaIntracomunitaria(emitida, tipo) || (!emitida && tipo == 1)) {
        porcIVA = Money();
        porcRE = Money();
    } else if (!IsTipoAutoliquidado(emitida, tipo)) {
        if (!emitida && ultima.PorcDeducible != Money::FromInt(100))
            CampoFLA(*bases, "PorcDeducible")->SetAsCurrency(ultima.PorcDeducible);
        base = BaseDeTotal(factura.Importe, porcIVA, porcRE, masters::RegistroEmpresaActiva().Decimales);
    }
    CampoFLA(*bases, "PorcIVA")->SetAsCurrency(porcIVA);
    CampoFLA(*bases, "PorcRE")->SetAsCurrency(porcRE);
    CampoFLA(*bases, "Base")->SetAsCurrency(base);
    bases->RecalcularCuotas();
    bases->Post();

    if (IsTipoAutoliquidado(emitida, tipo)) TqzClonarIntracomunitario().Execute(*cab);
}

void TqzFacturaLineaAsiento::Terminar(TFacturaLineaAsiento& factura)
{
    LimpiarCifrasFactura(factura.Cifras);
    if (factura.FacturaNumero == 0) return;
    std::unique_ptr<TdcZEVFacturasCab> cab(CreateDataComponent<TdcZEVFacturasCab>(nullptr, m_connection));
    cab->SetEmitidas(factura.Emitida);
    if (!cab->SelectByPK(ClaveFLA(factura.Ejercicio, factura.Emitida, factura.FacturaNumero))) {
        // Gone while the window was open: no invoice.
        factura.FacturaNumero = 0;
        return;
    }
    if (IsTipoAutoliquidado(factura.Emitida, CampoFLA(*cab, "Tipo")->AsInteger()))
        TqzClonarIntracomunitario().Execute(*cab);
    factura.Cifras = CifrasFactura(*m_connection, factura.Ejercicio, factura.Emitida, factura.FacturaNumero);
}

} // namespace tax
