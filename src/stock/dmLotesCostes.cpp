/*
 * Defines the record of a batch's hand-typed unit cost and stamps who wrote it and when.
 * DefineFields closes the stamp fields to typing, so OnNewRecord and BeforePost supply what the
 * user does not enter.
 */
#include "stock/dmLotesCostes.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/mastersCampos.h"
#include "stock/stockSchema.h"

namespace stock {

namespace {

TField* LcF(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

} // namespace

void TdcProductosLotesCostesManuales::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("ProductosLotesCostesManuales"));
}

void TdcProductosLotesCostesManuales::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Productos Lotes Costes Manuales"));
    // The two dates are required yet read-only, so a record depends on BeforePost to fill them.
    AplicarCampos(*this, {
        {"Producto", "Producto", kRequerido},
        {"Lote", "Lote", kRequerido},
        {"FechaCaducidad", "Fecha Caducidad", kRequerido},
        {"Coste", "Coste Unidad (Producción)"},
        {"Activo", "Activo", kSiNo},
        {"FechaCreado", "Fecha Creado", kRequerido | kSoloLectura},
        {"FechaModificado", "Fecha Modificado", kRequerido | kSoloLectura},
        {"CreadoPorUsuario", "Creado por Usuario", kSoloLectura},
        {"ModificadoPorUsuario", "Modificado por Usuario", kSoloLectura},
    });
}

void TdcProductosLotesCostesManuales::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    LcF(*this, "Activo")->SetAsInteger(1);
}

void TdcProductosLotesCostesManuales::BeforePost()
{
    // The inherited step runs first, then the stamps are set over whatever it left.
    TkxDataComponent::BeforePost();
    TField* modificado = LcF(*this, "FechaModificado");
    modificado->SetAsDateTime(CurrentDateTime());
    // Copied from the modification stamp instead of reading the clock again, so both dates of a
    // first post are the same instant. The null test keeps the creation date on later posts.
    if (LcF(*this, "FechaCreado")->IsNull()) LcF(*this, "FechaCreado")->SetAsDateTime(modificado->AsDateTime());
    TField* usuario = LcF(*this, "ModificadoPorUsuario");
    usuario->SetAsInteger(CurrentUserNumber());
    if (LcF(*this, "CreadoPorUsuario")->IsNull()) LcF(*this, "CreadoPorUsuario")->SetAsInteger(usuario->AsInteger());
}

void RegisterLotesCostes()
{
    RegisterDataComponentClass<TdcProductosLotesCostesManuales>();
}

} // namespace stock
