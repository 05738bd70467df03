#include "purchases/dmProveedores.h"

#include "framework/data/kxFields.h"
#include "purchases/purchasesSchema.h"

namespace purchases {

void TdcProveedores::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("Proveedores"));
}

void TdcProveedores::DefineFields()
{
    SetCaption(QStringLiteral("Proveedores"));
    GetFieldAnnex(Decorate(QStringLiteral("Codigo"), QStringLiteral("Código")))->PositiveCode = true;
    Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre"));
    Decorate(QStringLiteral("Estatus"), QStringLiteral("Estatus"));
    Decorate(QStringLiteral("NIF"), QStringLiteral("NIF"));
    Decorate(QStringLiteral("NombreFiscal"), QStringLiteral("Nombre Fiscal Proveedor"));
    Decorate(QStringLiteral("Responsable"), QStringLiteral("Responsable"));
    // The sub-account finder of accounting, opened by class name.
    GetFieldAnnex(Decorate(QStringLiteral("CuentaContable"), QStringLiteral("Cta.Contable")))->LookupModule =
        QStringLiteral("TqzZEV512C");
    Decorate(QStringLiteral("TipoNIF"), QStringLiteral("Tipo NIF"));
    Decorate(QStringLiteral("DirFiscal1"), QStringLiteral("Dirección Fiscal"));
    Decorate(QStringLiteral("DirFiscal2"), QStringLiteral("Dirección Fiscal 2ª Línea"));
    Decorate(QStringLiteral("Poblacion"), QStringLiteral("Población"));
    Decorate(QStringLiteral("CPostal"), QStringLiteral("Código Postal"));
    Decorate(QStringLiteral("Estado"), QStringLiteral("Provincia"));
    Decorate(QStringLiteral("Pais"), QStringLiteral("País"));
    Decorate(QStringLiteral("DireccionPostal"), QStringLiteral("Dirección Postal"));
    Decorate(QStringLiteral("Telefono1"), QStringLiteral("Teléfono 1"));
    Decorate(QStringLiteral("Telefono2"), QStringLiteral("Teléfono 2"));
    Decorate(QStringLiteral("Telefono3"), QStringLiteral("Teléfono 3"));
    Decorate(QStringLiteral("Fax"), QStringLiteral("Fax"));
    Decorate(QStringLiteral("Email1"), QStringLiteral("EMail 1"));
    TField* regimen = Decorate(QStringLiteral("RegimenIVA"), QStringLiteral("Régimen IVA"));
    regimen->SetDisplayFormat(JoinOptions({QStringLiteral("Normal"), QStringLiteral("Con Recargo"), QStringLiteral("Exento"),
                                           QStringLiteral("Especial"), QStringLiteral("Intracomunitario"),
                                           QStringLiteral("Importación"), QStringLiteral("Inv. Sujeto Pasivo"),
                                           QStringLiteral("Criterio de Caja"), QStringLiteral("Agencias de Viaje")}));
}

void TdcProveedoresCtaPago::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("ProveedoresCtaPago"));
}

void TdcProveedoresCtaPago::DefineFields()
{
    SetCaption(QStringLiteral("Cuentas de Pago de Proveedores"));
    Decorate(QStringLiteral("NumeroCuenta"), QStringLiteral("Número Cuenta"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
}

} // namespace purchases
