#include "products/dmAlmacenes.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "masters/dmAuxiliaresProductos.h"
#include "products/productsSchema.h"

#include <QDateTime>

namespace products {

namespace {

const QString kWarehousePercentFormat = QStringLiteral("#,##0.00;; ");

} // namespace

// ------------------------------------------------------------ warehouses

void TdcAlmacenes::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("Almacenes"));
}

void TdcAlmacenes::DefineFields()
{
    SetCaption(QStringLiteral("Almacenes"));
    auto* codigo = Decorate<TkxStringField>("Codigo", QStringLiteral("Código"));
    codigo->SetRequired(true);
    codigo->GetAnnex()->SetIsCode(true);
    codigo->GetAnnex()->LookupModule = QStringLiteral("TqzGN014B");
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
    Decorate<TkxSmallintField>("Activo", QStringLiteral("Activo"))->GetAnnex()->SetIsBoolean(true);
    Decorate<TkxStringField>("Poblacion", QStringLiteral("Población"), 20);
    Decorate<TkxStringField>("Responsable", QStringLiteral("Responsable"), 20);
    Decorate<TkxStringField>("Telefono1", QStringLiteral("Teléfono 1"));
    Decorate<TkxStringField>("Telefono2", QStringLiteral("Teléfono 2"));
    Decorate<TkxStringField>("Grupo", QStringLiteral("Grupo"));
    Decorate("Comentario", QStringLiteral("Comentario"));
}

void TdcAlmacenes::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Activo"))->SetAsInteger(1);
}

// ------------------------------------------------------------ inspections

void TdcAlmacenesInspecciones::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("AlmacenesInspecciones"));
}

void TdcAlmacenesInspecciones::DefineFields()
{
    SetCaption(QStringLiteral("Inspecciones Almacen"));
    auto* almacen = Decorate<TkxStringField>("Almacen", QStringLiteral("Almacén"));
    almacen->SetRequired(true);
    almacen->GetAnnex()->LookupListClass = LookUpListClassOf<TluAlmacenes>();
    auto* fecha = Decorate<TkxDateTimeField>("Fecha", QStringLiteral("Fecha"));
    fecha->SetRequired(true);
    fecha->GetAnnex()->DateOnly = true;
    Decorate<TkxFloatField>("PorcImpurezas", QStringLiteral("% Impurezas"))->SetDisplayFormat(kWarehousePercentFormat);
    Decorate<TkxFloatField>("PorcHumedad", QStringLiteral("% Humedad"))->SetDisplayFormat(kWarehousePercentFormat);
    Decorate<TkxFloatField>("PorcAcidez", QStringLiteral("% Acidez"))->SetDisplayFormat(kWarehousePercentFormat);
    Decorate<TkxStringField>("CALAnalisis", QStringLiteral("CAL Análisis"), 20);
    Decorate<TkxStringField>("Comentario", QStringLiteral("Comentario"), 40);
}

bool TdcAlmacenesInspecciones::SelectOfWarehouse(const QString& almacen)
{
    return SelectWhere({QStringLiteral("Almacen")}, 0, QStringLiteral("Fecha"), almacen, QStringLiteral("="));
}

// ------------------------------------------------------------ analyses of an inspection

void TdcAlmacenesInspeccionesAnalisis::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("AlmacenesInspeccionesAnalisis"));
}

void TdcAlmacenesInspeccionesAnalisis::DefineFields()
{
    SetCaption(QStringLiteral("Analisis Almacen"));
    Decorate<TkxStringField>("Almacen", QStringLiteral("Almacén"))->SetRequired(true);
    auto* fecha = Decorate<TkxDateTimeField>("Fecha", QStringLiteral("Fecha"));
    fecha->SetRequired(true);
    fecha->GetAnnex()->DateOnly = true;
    auto* analisis = Decorate<TkxStringField>("Analisis", QStringLiteral("Análisis"));
    analisis->SetRequired(true);
    analisis->GetAnnex()->SetIsCode(true);
    analisis->GetAnnex()->LookupListClass = LookUpListClassOf<masters::TluCodigosAnalisis>();
    Decorate<TkxFloatField>("Valor", QStringLiteral("Valor"));
}

bool TdcAlmacenesInspeccionesAnalisis::SelectOfInspection(const QString& almacen, const QDateTime& fecha)
{
    return SelectWhere({QStringLiteral("Almacen"), QStringLiteral("Fecha")}, 0, QStringLiteral("Analisis"),
                       VariantList{Variant(almacen), Variant(fecha)}, VariantList{QStringLiteral("="), QStringLiteral("=")});
}

int TdcAlmacenesInspeccionesAnalisis::SeedAnalyses(masters::TdcCodigosAnalisis* given)
{
    std::unique_ptr<masters::TdcCodigosAnalisis> own;
    if (!given) own.reset(CreateDataComponent<masters::TdcCodigosAnalisis>(nullptr, Connection()));
    masters::TdcCodigosAnalisis* codes = given ? given : own.get();
    if (!codes->SelectAll(QStringLiteral("Orden"))) return 0;
    DisableControls();
    struct Enable {
        TkxDataComponent* dc;
        ~Enable() { dc->EnableControls(); }
    } enable{this};
    int written = 0;
    for (codes->First(); !codes->Eof(); codes->Next()) {
        try {
            Append();
            FieldByName(QStringLiteral("Analisis"))->SetAsString(codes->FieldByName(QStringLiteral("Codigo"))->AsString());
            Post();
        } catch (const EkxBase&) {
            if (GetState() != TDataSetState::Browse) Cancel();
            break;
        }
        ++written;
    }
    return written;
}

// ------------------------------------------------------------ lookup list

TluAlmacenes::TluAlmacenes(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcAlmacenes>(o, connection);
          },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN014"));
}

void RegisterAlmacenes()
{
    RegisterDataComponentClass<TdcAlmacenes>();
    RegisterDataComponentClass<TdcAlmacenesInspecciones>();
    RegisterDataComponentClass<TdcAlmacenesInspeccionesAnalisis>();
    RegisterLookUpListClass(QStringLiteral("TluAlmacenes"), LookUpListClassOf<TluAlmacenes>());
}

} // namespace products
