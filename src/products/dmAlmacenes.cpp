#include "products/dmAlmacenes.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "masters/dmAuxiliaresProductos.h"
#include "products/productsSchema.h"

#include <QDateTime>

namespace products {

namespace {

const TkxTableDecl& WarehouseTable(const char* name)
{
    return TableOf(ProductsTables(), QString::fromLatin1(name));
}

template <class F = TField>
F* DecorateWarehouse(TkxDataComponent* dc, const char* name, const QString& label, int width = -1)
{
    F* f = dc->DeclaredField<F>(QString::fromLatin1(name));
    f->SetDisplayLabel(label);
    if (width >= 0) f->SetDisplayWidth(width);
    return f;
}

template <class L>
TkxLookUpListClass WarehouseListClass()
{
    return [](QObject* owner) -> TkxLookUpList* { return new L(owner); };
}

const QString kWarehousePercentFormat = QStringLiteral("#,##0.00;; ");

} // namespace

// ------------------------------------------------------------ warehouses

void TdcAlmacenes::GetParams(TkxDCParams& params)
{
    params.Table = &WarehouseTable("Almacenes");
}

void TdcAlmacenes::DefineFields()
{
    SetCaption(QStringLiteral("Almacenes"));
    auto* codigo = DecorateWarehouse<TkxStringField>(this, "Codigo", QStringLiteral("Código"));
    codigo->SetRequired(true);
    codigo->GetAnnex()->SetIsCode(true);
    codigo->GetAnnex()->LookupModule = QStringLiteral("TqzGN014B");
    DecorateWarehouse<TkxStringField>(this, "Descripcion", QStringLiteral("Descripción"), 30);
    DecorateWarehouse<TkxSmallintField>(this, "Activo", QStringLiteral("Activo"))->GetAnnex()->SetIsBoolean(true);
    DecorateWarehouse<TkxStringField>(this, "Poblacion", QStringLiteral("Población"), 20);
    DecorateWarehouse<TkxStringField>(this, "Responsable", QStringLiteral("Responsable"), 20);
    DecorateWarehouse<TkxStringField>(this, "Telefono1", QStringLiteral("Teléfono 1"));
    DecorateWarehouse<TkxStringField>(this, "Telefono2", QStringLiteral("Teléfono 2"));
    DecorateWarehouse<TkxStringField>(this, "Grupo", QStringLiteral("Grupo"));
    DecorateWarehouse<TField>(this, "Comentario", QStringLiteral("Comentario"));
}

void TdcAlmacenes::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Activo"))->SetAsInteger(1);
}

// ------------------------------------------------------------ inspections

void TdcAlmacenesInspecciones::GetParams(TkxDCParams& params)
{
    params.Table = &WarehouseTable("AlmacenesInspecciones");
}

void TdcAlmacenesInspecciones::DefineFields()
{
    SetCaption(QStringLiteral("Inspecciones Almacen"));
    auto* almacen = DecorateWarehouse<TkxStringField>(this, "Almacen", QStringLiteral("Almacén"));
    almacen->SetRequired(true);
    almacen->GetAnnex()->LookupListClass = WarehouseListClass<TluAlmacenes>();
    auto* fecha = DecorateWarehouse<TkxDateTimeField>(this, "Fecha", QStringLiteral("Fecha"));
    fecha->SetRequired(true);
    fecha->GetAnnex()->DateOnly = true;
    DecorateWarehouse<TkxFloatField>(this, "PorcImpurezas", QStringLiteral("% Impurezas"))->SetDisplayFormat(kWarehousePercentFormat);
    DecorateWarehouse<TkxFloatField>(this, "PorcHumedad", QStringLiteral("% Humedad"))->SetDisplayFormat(kWarehousePercentFormat);
    DecorateWarehouse<TkxFloatField>(this, "PorcAcidez", QStringLiteral("% Acidez"))->SetDisplayFormat(kWarehousePercentFormat);
    DecorateWarehouse<TkxStringField>(this, "CALAnalisis", QStringLiteral("CAL Análisis"), 20);
    DecorateWarehouse<TkxStringField>(this, "Comentario", QStringLiteral("Comentario"), 40);
}

bool TdcAlmacenesInspecciones::SelectOfWarehouse(const QString& almacen)
{
    return SelectWhere({QStringLiteral("Almacen")}, 0, QStringLiteral("Fecha"), almacen, QStringLiteral("="));
}

// ------------------------------------------------------------ analyses of an inspection

void TdcAlmacenesInspeccionesAnalisis::GetParams(TkxDCParams& params)
{
    params.Table = &WarehouseTable("AlmacenesInspeccionesAnalisis");
}

void TdcAlmacenesInspeccionesAnalisis::DefineFields()
{
    SetCaption(QStringLiteral("Analisis Almacen"));
    DecorateWarehouse<TkxStringField>(this, "Almacen", QStringLiteral("Almacén"))->SetRequired(true);
    auto* fecha = DecorateWarehouse<TkxDateTimeField>(this, "Fecha", QStringLiteral("Fecha"));
    fecha->SetRequired(true);
    fecha->GetAnnex()->DateOnly = true;
    auto* analisis = DecorateWarehouse<TkxStringField>(this, "Analisis", QStringLiteral("Análisis"));
    analisis->SetRequired(true);
    analisis->GetAnnex()->SetIsCode(true);
    analisis->GetAnnex()->LookupListClass = WarehouseListClass<masters::TluCodigosAnalisis>();
    DecorateWarehouse<TkxFloatField>(this, "Valor", QStringLiteral("Valor"));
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
    RegisterLookUpListClass(QStringLiteral("TluAlmacenes"), WarehouseListClass<TluAlmacenes>());
}

} // namespace products
