#include "masters/dmEmpresa.h"

#include "framework/data/kxFields.h"
#include "masters/mastersSchema.h"

namespace masters {

void TdcEmpresa::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Empresa"));
}

void TdcEmpresa::DefineFields()
{
    Decorate<TkxSmallintField>(QStringLiteral("ID"), QStringLiteral("Nº"));
    DeclaredField<TkxStringField>(QStringLiteral("Nombre"))->SetDisplayWidth(35);
    DeclaredField<TkxStringField>(QStringLiteral("NIF"));
    DeclaredField<TkxSmallintField>(QStringLiteral("Decimales"))->SetVisible(false);
    DeclaredField<TkxMemoField>(QStringLiteral("Parametros"))->SetVisible(false);
    DeclaredField<TkxDateTimeField>(QStringLiteral("PeriodoProtegido"))->SetVisible(false);
}

TluEmpresa::TluEmpresa(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcEmpresa>(o, connection);
          },
          QStringLiteral("ID"), QStringLiteral("ID;Nombre"), QStringLiteral("ID"))
{
}

} // namespace masters
