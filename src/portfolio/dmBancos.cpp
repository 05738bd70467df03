#include "portfolio/dmBancos.h"

#include "framework/data/kxFields.h"
#include "portfolio/portfolioSchema.h"

namespace portfolio {

void TdcBancos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Bancos"));
}

void TdcBancos::DefineFields()
{
    SetCaption(QStringLiteral("Bancos"));
    Decorate(QStringLiteral("Codigo"), QStringLiteral("Código"));
    Decorate(QStringLiteral("Descripcion"), QStringLiteral("Descripción"));
    Decorate(QStringLiteral("CCC"), QStringLiteral("Cuenta Bancaria"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
    // The ledger accounts, with accounting's sub-account finder (by class name).
    const QString finder = QStringLiteral("TqzZEV512C");
    GetFieldAnnex(Decorate(QStringLiteral("CuentaContable"), QStringLiteral("Cta. Contable")))->LookupModule = finder;
    GetFieldAnnex(Decorate(QStringLiteral("CuentaEfecDescontados"), QStringLiteral("Cta. Efectos Descontados")))->LookupModule = finder;
    GetFieldAnnex(Decorate(QStringLiteral("CuentaDeudasPorEfectos"), QStringLiteral("Cta. Deudas por Efectos Descontados")))
        ->LookupModule = finder;
}

void TdcEfectos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Efectos"));
}

void TdcEfectos::DefineFields()
{
    SetCaption(QStringLiteral("Efectos"));
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"));
    TField* cartera = Decorate(QStringLiteral("Cartera"), QStringLiteral("Cartera"));
    cartera->SetDisplayFormat(JoinOptions({QStringLiteral("Cobro"), QStringLiteral("Pago")}));
    Decorate(QStringLiteral("CCC"), QStringLiteral("Cuenta Bancaria"));
    GetFieldAnnex(Decorate(QStringLiteral("Cuenta"), QStringLiteral("Cuenta")))->LookupModule = QStringLiteral("TqzZEV512C");
    Decorate(QStringLiteral("ClienteProveedor"), QStringLiteral("Cliente/Proveedor"));
    TField* situacion = Decorate(QStringLiteral("Situacion"), QStringLiteral("Situación"));
    situacion->SetDisplayFormat(JoinOptions({QStringLiteral(" "), QStringLiteral("Impagado"), QStringLiteral("Abono"),
                                             QStringLiteral("A Cuenta"), QStringLiteral("Borrador"),
                                             QStringLiteral("Procesada")}));
    Decorate(QStringLiteral("ImportePdte"), QStringLiteral("Importe Pendiente"));
    Decorate(QStringLiteral("Remesa"), QStringLiteral("Remesa"));
    Decorate(QStringLiteral("FechaVto"), QStringLiteral("Fecha Vto."));
    Decorate(QStringLiteral("FechaFra"), QStringLiteral("Fecha Factura"));
    Decorate(QStringLiteral("Documento"), QStringLiteral("Documento"));
    Decorate(QStringLiteral("Factura"), QStringLiteral("Factura"));
    Decorate(QStringLiteral("NumeroVto"), QStringLiteral("Número Vto."));
    TField* estado = Decorate(QStringLiteral("Estado"), QStringLiteral("Estado"));
    estado->SetDisplayFormat(JoinOptions({QStringLiteral("Pdte. Imprimir"), QStringLiteral("Impreso"),
                                          QStringLiteral("Remesado"), QStringLiteral("Contabilizado")}));
    Decorate(QStringLiteral("Serie"), QStringLiteral("Serie"));
    Decorate(QStringLiteral("Banco"), QStringLiteral("Banco"));
    Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre"));
    Decorate(QStringLiteral("Moneda"), QStringLiteral("Moneda"));
    Decorate(QStringLiteral("Cotizacion"), QStringLiteral("Cotización"));
    Decorate(QStringLiteral("ImporteInicial"), QStringLiteral("Importe Inicial"));
    Decorate(QStringLiteral("TipoEfecto"), QStringLiteral("Tipo Efecto"));
    Decorate(QStringLiteral("VendedorComprador"), QStringLiteral("Vendedor/Comprador"));
    Decorate(QStringLiteral("FormaPago"), QStringLiteral("Forma Pago"));
    Decorate(QStringLiteral("IBAN"), QStringLiteral("IBAN"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
    GetFieldAnnex(Decorate(QStringLiteral("Conforme"), QStringLiteral("Conforme")))->SetIsBoolean(true);
    TField* cancelado = Decorate(QStringLiteral("Cancelado"), QStringLiteral("Cancelado"));
    GetFieldAnnex(cancelado)->SetIsBoolean(true);
    Decorate(QStringLiteral("FechaCancel"), QStringLiteral("Fecha Cancelación"));
    Decorate(QStringLiteral("Comentario"), QStringLiteral("Comentario"));
    Decorate(QStringLiteral("FechaCobroPago"), QStringLiteral("Fecha Cobro/Pago"));
    Decorate(QStringLiteral("FechaImpago"), QStringLiteral("Fecha Impago"));
    TField* medio = Decorate(QStringLiteral("MedioCobroPago"), QStringLiteral("Medio Cobro/Pago"));
    medio->SetDisplayFormat(
        JoinOptions({QStringLiteral("Cta. Bancaria"), QStringLiteral("Cheque"), QStringLiteral("Otros")}));
    GetFieldAnnex(medio)->NullIfBlank = true;
    Decorate(QStringLiteral("ImpagoAsientoEjercicio"), QStringLiteral("Impago Asiento Ejercicio"));
    Decorate(QStringLiteral("ImpagoAsientoNumero"), QStringLiteral("Impago Asiento Número"));
    Decorate(QStringLiteral("FraContableEjercicio"), QStringLiteral("Fra. Contable Ejercicio"));
    Decorate(QStringLiteral("FraContableLibro"), QStringLiteral("Fra. Contable Libro"));
    Decorate(QStringLiteral("FraContableNumero"), QStringLiteral("Fra. Contable Número"));
    Decorate(QStringLiteral("FraContableIVACajaLinea"), QStringLiteral("Fra. Contable IVA Caja Línea"));
}

void TdcEfectos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Cartera"))->SetAsInteger(static_cast<int>(m_cartera));
}

void TdcRemesasCobros::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("RemesasCobros"));
}

void TdcRemesasCobros::DefineFields()
{
    SetCaption(QStringLiteral("Remesas de Cobro"));
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"));
    TField* estado = Decorate(QStringLiteral("Estado"), QStringLiteral("Estado"));
    estado->SetDisplayFormat(
        JoinOptions({QStringLiteral("Borrador"), QStringLiteral("Procesada"), QStringLiteral("Contabilizada")}));
    Decorate(QStringLiteral("FechaDescuento"), QStringLiteral("Fecha Descuento"));
}

} // namespace portfolio
