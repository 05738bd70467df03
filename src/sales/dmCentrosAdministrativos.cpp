/*
 * Ties the CentrosAdministrativos table to a data component with seven mandatory columns, and
 * builds a lookup list that creates that component, keeps the code and shows code and name.
 */
#include "sales/dmCentrosAdministrativos.h"

#include "framework/data/kxFields.h"
#include "sales/salesSchema.h"

namespace sales {

void TdcCentrosAdministrativos::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("CentrosAdministrativos"));
}

void TdcCentrosAdministrativos::DefineFields()
{
    SetCaption(QStringLiteral("Centros Administrativos"));
    Audited = false;
    // A column added to this list becomes mandatory too, because the loop below marks each entry
    // as required.
    const char* const fields[][2] = {{"Codigo", "Código"},       {"Nombre", "Nombre"},       {"Direccion", "Dirección"},
                                     {"Poblacion", "Población"}, {"CPostal", "C. Postal"},   {"Estado", "Provincia"},
                                     {"Pais", "País"}};
    for (const auto& f : fields) {
        auto* field = Decorate<TkxStringField>(QString::fromLatin1(f[0]), QString::fromUtf8(f[1]));
        field->SetRequired(true);
    }
}

void TdcCentrosAdministrativos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // Comes after the inherited call, so that nothing done there replaces it; Pais is mandatory
    // and starts filled.
    FieldByName(QStringLiteral("Pais"))->SetAsString(QStringLiteral("ESP"));
}

TluCentrosAdministrativos::TluCentrosAdministrativos(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcCentrosAdministrativos>(o, connection);
          },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Nombre"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN045"));
}

} // namespace sales
