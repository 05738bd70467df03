#include "sales/dmClientes.h"

#include "framework/data/kxFields.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/salesSchema.h"

#include <QDateTime>

namespace sales {

namespace {

// A code field that stores null when left blank, with the named drop-down
// when its library is part of the program.
TkxStringField* CategoryField(TkxDataComponent* dc, const char* name, const QString& label, const char* list)
{
    auto* f = dc->Decorate<TkxStringField>(QString::fromLatin1(name), label);
    f->GetAnnex()->SetIsCode(true);
    f->GetAnnex()->NullIfBlank = true;
    if (TkxLookUpListClass c = LookUpListClassByName(QString::fromLatin1(list))) f->GetAnnex()->LookupListClass = c;
    return f;
}

} // namespace

void TdcCategoriasDtos::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("CategoriasDtos"));
}

void TdcCategoriasDtos::DefineFields()
{
    SetCaption(QStringLiteral("Dtos. por Categorias"));
    CategoryField(this, "CategoriaCliente", QStringLiteral("Cat. Cliente"), "TluClientesCategorias");
    CategoryField(this, "CategoriaProducto", QStringLiteral("Cat. Producto"), "TluProductosCategorias");
    CategoryField(this, "Tarifa", QStringLiteral("Tarifa"), "")->GetAnnex()->LookupListClass = [](QObject* owner) {
        return new masters::TluTarifas(owner);
    };
    const QString format = masters::RegistroEmpresaActiva().FmtDtos;
    for (int n = 1; n <= 3; ++n) {
        auto* dto = Decorate<TkxBCDField>(QStringLiteral("Dto%1").arg(n), QStringLiteral("% Dto. %1").arg(n));
        if (!format.isEmpty()) dto->SetDisplayFormat(format);
    }
    Decorate<TkxDateTimeField>(QStringLiteral("FechaInicio"), QStringLiteral("Fecha Inicio"));
    Decorate<TkxDateTimeField>(QStringLiteral("FechaFin"), QStringLiteral("Fecha Fin"));
}

void TdcCategoriasDtos::Validate()
{
    TkxDataComponent::Validate();
    TField* inicio = FieldByName(QStringLiteral("FechaInicio"));
    TField* fin = FieldByName(QStringLiteral("FechaFin"));
    if (inicio->IsNull()) return;
    if (fin->IsNull() || inicio->AsDateTime() > fin->AsDateTime())
        RaiseError(u'"' + fin->DisplayLabel() + QStringLiteral("\" inferior a \"") + inicio->DisplayLabel() + u'"');
}

void TdcClientes::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("Clientes"));
}

void TdcClientes::DefineFields()
{
    SetCaption(QStringLiteral("Clientes"));
    Decorate(QStringLiteral("Codigo"), QStringLiteral("Código"));
    Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre"));
    Decorate(QStringLiteral("Estatus"), QStringLiteral("Estatus"));
    Decorate(QStringLiteral("NIF"), QStringLiteral("NIF"));
}

void TdcClientesCtaPago::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesCtaPago"));
}

void TdcClientesCtaPago::DefineFields()
{
    SetCaption(QStringLiteral("Cuentas de Pago de Clientes"));
    Decorate(QStringLiteral("NumeroCuenta"), QStringLiteral("Número Cuenta"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
}

} // namespace sales
