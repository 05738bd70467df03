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
    auto* f = dc->DeclaredField<TkxStringField>(QString::fromLatin1(name));
    f->SetDisplayLabel(label);
    f->GetAnnex()->SetIsCode(true);
    f->GetAnnex()->NullIfBlank = true;
    if (TkxLookUpListClass c = LookUpListClassByName(QString::fromLatin1(list))) f->GetAnnex()->LookupListClass = c;
    return f;
}

} // namespace

void TdcCategoriasDtos::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(SalesTables(), QStringLiteral("CategoriasDtos"));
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
        auto* dto = DeclaredField<TkxBCDField>(QStringLiteral("Dto%1").arg(n));
        dto->SetDisplayLabel(QStringLiteral("% Dto. %1").arg(n));
        if (!format.isEmpty()) dto->SetDisplayFormat(format);
    }
    DeclaredField<TkxDateTimeField>(QStringLiteral("FechaInicio"))->SetDisplayLabel(QStringLiteral("Fecha Inicio"));
    DeclaredField<TkxDateTimeField>(QStringLiteral("FechaFin"))->SetDisplayLabel(QStringLiteral("Fecha Fin"));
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
    params.Table = &TableOf(SalesTables(), QStringLiteral("Clientes"));
}

void TdcClientes::DefineFields()
{
    SetCaption(QStringLiteral("Clientes"));
    DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código"));
    DeclaredField(QStringLiteral("Nombre"))->SetDisplayLabel(QStringLiteral("Nombre"));
    DeclaredField(QStringLiteral("Estatus"))->SetDisplayLabel(QStringLiteral("Estatus"));
    DeclaredField(QStringLiteral("NIF"))->SetDisplayLabel(QStringLiteral("NIF"));
}

void TdcClientesCtaPago::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(SalesTables(), QStringLiteral("ClientesCtaPago"));
}

void TdcClientesCtaPago::DefineFields()
{
    SetCaption(QStringLiteral("Cuentas de Pago de Clientes"));
    DeclaredField(QStringLiteral("NumeroCuenta"))->SetDisplayLabel(QStringLiteral("Número Cuenta"));
    DeclaredField(QStringLiteral("Swift"))->SetDisplayLabel(QStringLiteral("Swift"));
}

} // namespace sales
