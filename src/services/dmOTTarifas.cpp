/*
 * Stores a customer's workshop operation prices: binds the component to its table, sets up how the
 * fields are shown, and stamps each row as it is saved. The formats for prices and discounts come
 * from the company settings through masters::FormatoEmpresa. The stamps are written in BeforePost,
 * so the user does not enter them.
 */
#include "services/dmOTTarifas.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/mastersCampos.h"
#include "services/servicesSchema.h"

#include <QDateTime>

namespace services {

void TdcOTOperacionesTarifasClientes::GetParams(TkxDCParams& params)
{
    params.Table = &services::Table(QStringLiteral("OTOperacionesTarifasClientes"));
}

void TdcOTOperacionesTarifasClientes::DefineFields()
{
    SetCaption(QString::fromUtf8("Precios por Operación Taller"));
    Decorate(QStringLiteral("Cliente"), QStringLiteral("Cliente"));
    Decorate(QStringLiteral("Tipo"), QStringLiteral("Tipo"), 20)->SetRequired(true);
    for (const char* name : {"Precio", "Coste"})
        Decorate(QString::fromLatin1(name), QString::fromLatin1(name))
            ->SetDisplayFormat(masters::FormatoEmpresa(QStringLiteral("FmtPrecioVenta")));
    // The fourth character of the name is the label's digit: "Dto1" gives "Dto. 1".
    for (const char* name : {"Dto1", "Dto2"})
        Decorate(QString::fromLatin1(name), QStringLiteral("Dto. ") + QChar(name[3]))
            ->SetDisplayFormat(masters::FormatoEmpresa(QStringLiteral("FmtDtos")));
    // Stamps: shown, never typed.
    for (const auto& [name, label] : {std::pair{"FechaCreado", "Fecha Creado"}, std::pair{"FechaActualizado", "Fecha Actualizado"},
                                      std::pair{"Operador", "Operador"}})
        GetFieldAnnex(Decorate(QString::fromLatin1(name), QString::fromLatin1(label)))->InputKind = 1;
}

void TdcOTOperacionesTarifasClientes::BeforePost()
{
    TkxDataComponent::BeforePost();
    const QDateTime now = QDateTime::currentDateTime();
    // The creation date is filled only while null, so later edits keep the first one; the change
    // date and user are overwritten on every save.
    if (FieldByName(QStringLiteral("FechaCreado"))->IsNull()) FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(now);
    FieldByName(QStringLiteral("FechaActualizado"))->SetAsDateTime(now);
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

} // namespace services
