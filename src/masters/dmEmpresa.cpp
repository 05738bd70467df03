#include "masters/dmEmpresa.h"

#include "framework/data/kxFields.h"

namespace masters {

void TdcEmpresa::GetParams(TkxDCParams& params)
{
    params.TableName = QStringLiteral("Empresa");
    params.PrimaryKeyFields = QStringLiteral("ID");
    params.PerCompany = false;
}

void TdcEmpresa::DefineFields()
{
    AddSmallintField(QStringLiteral("ID"))->SetDisplayLabel(QStringLiteral("Nº"));
    AddStringField(QStringLiteral("Nombre"))->SetDisplayWidth(35);
    AddStringField(QStringLiteral("NIF"));
    AddSmallintField(QStringLiteral("Decimales"))->SetVisible(false);
    AddMemoField(QStringLiteral("Parametros"))->SetVisible(false);
    AddDateTimeField(QStringLiteral("PeriodoProtegido"))->SetVisible(false);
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

void RegisterMastersLookUps()
{
    RegisterLookUpListClass(QStringLiteral("TluEmpresa"), [](QObject* owner) { return new TluEmpresa(owner); });
}

} // namespace masters
