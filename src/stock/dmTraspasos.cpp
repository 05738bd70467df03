/*
 * Defines how the records of a warehouse transfer are presented, filled in when new and checked
 * before they are stored: header, lines, packages and package contents. Each component names its
 * table, then describes its fields, and some add defaults for a new record or checks of their own.
 * The amount and unit rules of a line are not written here: the line hands itself to functions
 * shared with other stock documents. A package content row depends on its transfer line, which it
 * reads through a line component of its own, both to fill its calculated fields and to limit its
 * quantity.
 */
#include "stock/dmTraspasos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/mastersCampos.h"
#include "stock/dmDocumentosStock.h"
#include "stock/dmMovimientos.h"
#include "stock/pcEmbalajesTraspasos.h"
#include "stock/stockSchema.h"

namespace stock {

namespace {

const QString kTrSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");

// Field names go through Latin-1, so only plain names belong here; accented display texts are
// converted from UTF-8 where they are used.
TField* TrF(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

} // namespace

// ------------------------------------------------------------ header

void TdcTraspasosProductosCab::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("TraspasosProductosCab"));
}

void TdcTraspasosProductosCab::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Traspasos Productos Cab."));
    AuditFieldNames = QStringLiteral("Fecha;DocumentoExterno");
    DecorarCamposCabecera(*this);
    // FechaCreado and Operador are marked required although OnNewRecord gives them no value;
    // BeforePost is what fills them.
    AplicarCampos(*this, {
        {"Proyecto", "Proyecto", kCodigo | kNuloSiVacio, -1, "TluProyectos", "TqzPY010"},
        {"Comentario", "Comentario", 0, 30},
        {"AlmacenOrigen", "Almacén Origen", kCodigo | kNuloSiVacio, -1, "TluAlmacenes"},
        {"AlmacenDestino", "Almacén Destino", kCodigo | kNuloSiVacio, -1, "TluAlmacenes"},
        {"Transportista", "Transportista", kCodigo | kNuloSiVacio, -1, "TluTransportistas"},
        {"TransMatricula", "Trans. Matrícula", kNuloSiVacio},
        {"TransNombre", "Trans. Nombre", kNuloSiVacio},
        {"TransNIF", "Trans. NIF", kNuloSiVacio},
        {"TransTelefono", "Trans. Teléfono", kNuloSiVacio},
        {"TransLocalizador", "Trans. Localizador", kNuloSiVacio},
        {"TransMatriculaCisterna", "Trans. Matrícula Cisterna", kNuloSiVacio},
        {"TransPrecintos", "Trans. Precintos", kNuloSiVacio},
        {"FechaCreado", nullptr, kRequerido},
        {"EnviadoATPV", "Enviado a TPV", kSoloLectura | kSiNo},
        {"Operador", nullptr, kRequerido},
    });
}

void TdcTraspasosProductosCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    TrF(*this, "Serie")->SetAsInteger(1);
    // The time is set to midnight, so Fecha holds the day alone: a transfer created at 17:45 gets
    // that day at 00:00.
    TrF(*this, "Fecha")->SetAsDateTime(QDateTime(CurrentDateTime().date(), QTime(0, 0)));
}

void TdcTraspasosProductosCab::BeforePost()
{
    TkxDataComponent::BeforePost();
    // The clock is read once, so on the first post FechaCreado and FechaActualizado hold exactly
    // the same instant.
    const QDateTime now = CurrentDateTime();
    TrF(*this, "FechaActualizado")->SetAsDateTime(now);
    if (TrF(*this, "FechaCreado")->IsNull()) TrF(*this, "FechaCreado")->SetAsDateTime(now);
    // Overwritten without a test, unlike FechaCreado, so the record names the user of the latest
    // post and not the one who created it.
    TrF(*this, "Operador")->SetAsInteger(CurrentUserNumber());
}

bool TdcTraspasosProductosCab::DoNavigate(int direction)
{
    return NavigateByKey(direction);
}

// ------------------------------------------------------------ lines

void TdcTraspasosProductosLin::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("TraspasosProductosLin"));
}

void TdcTraspasosProductosLin::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Traspasos Productos Lin."));
    AuditFieldNames = QStringLiteral("Producto;Descripcion");
    DecorarCamposLinea(*this);
    AplicarCampos(*this, {
        {"Numero", "Número", kRequerido},
        {"Linea", "Línea", kRequerido},
        {"AlmacenOrigen", "Almacén Origen", kRequerido | kCodigo | kNuloSiVacio, -1, "TluAlmacenes"},
        {"AlmacenDestino", "Almacén Destino", kRequerido | kCodigo | kNuloSiVacio, -1, "TluAlmacenes"},
        {"Envases", "Envases", 0, 6},
        {"Precio", "Precio", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
        {"PrecioNeto", "Precio Neto", kSoloLectura, -1, nullptr, nullptr, "FmtPrecioCoste"},
        {"Imprimir", "Imprimir", kSiNo},
    });
    TrF(*this, "Envases")->SetDisplayFormat(QStringLiteral("#,##0.###;; "));
}

// The two warehouses get no default here, so Validate rejects the line until both have been filled
// in.
void TdcTraspasosProductosLin::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    TrF(*this, "CantPorEnvase")->SetAsFloat(1);
    TrF(*this, "Imprimir")->SetAsInteger(1);
    TrF(*this, "DimVariantes")->SetAsInteger(0);
}

void TdcTraspasosProductosLin::CalcImporte()
{
    // The calculation takes the component itself and works on its current record, so the caller
    // must have the right line selected.
    CalcImporteLinea(*this);
}

Money TdcTraspasosProductosLin::UnidadesEsperadas() const
{
    return UnidadesEsperadasLinea(*this);
}

Money TdcTraspasosProductosLin::CantidadEsperada() const
{
    return CantidadEsperadaLinea(*this);
}

void TdcTraspasosProductosLin::Validate()
{
    TkxDataComponent::Validate();
    // NoValidar skips only the checks below; those of the base class have already run by then.
    if (NoValidar) return;
    ValidarPrecioYCantidadesLinea(*this);
    const TField* key = TrF(*this, "Producto");
    // The origin is tested first, so it is the one reported when both are blank. The text is
    // trimmed, so a code made only of spaces counts as blank.
    for (const char* name : {"AlmacenOrigen", "AlmacenDestino"}) {
        const TField* almacen = TrF(*this, name);
        if (almacen->AsString().trimmed().isEmpty()) RaiseFieldError(almacen, kTrSinRellenar, key);
    }
}

// ------------------------------------------------------------ packages

void TdcTraspasosProductosLinExt::DefineFields()
{
    // The fields of the plain line are defined first and the two packing figures are added to
    // them, so this component can be used wherever a line is read.
    TdcTraspasosProductosLin::DefineFields();
    const QString formato = masters::FormatoEmpresa(QStringLiteral("FmtCantidad"));
    for (const auto& [nombre, titulo] : {std::pair{"CALEnvasesAsignados", "Envases Asignados"},
                                         std::pair{"CALEnvasesPendientes", "Envases Pdte. Asignar"}}) {
        TkxBCDField* f = AddCurrencyField(QString::fromLatin1(nombre));
        f->SetDisplayLabel(QString::fromUtf8(titulo));
        f->SetDisplayWidth(10);
        // Without a company format for quantities the field keeps the format it already has.
        if (!formato.isEmpty()) f->SetDisplayFormat(formato);
    }
}

// Replaces the component's own selection with the statement for lines still to pack. The query is
// closed before the new statement is applied and then opened, and it stays open, so the caller can
// go through the lines found. Returns false when there are none.
bool TdcTraspasosProductosLinExt::SelectPdtesEmbalar(int empresa, const QString& numero)
{
    Initialize();
    Query()->Close();
    SQLLineasPdtesEmbalar(empresa, numero).Aplicar(*Query());
    Query()->Open();
    return !IsEmpty();
}

void TdcTraspasosProductosEmbalajes::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("TraspasosProductosEmbalajes"));
}

void TdcTraspasosProductosEmbalajes::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Embalajes Traspasos Productos"));
    AplicarCampos(*this, {
        {"Numero", "Nº Traspaso", 0, 10},
        {"Pos", "Posición"},
        {"Nivel", "Nivel", kIzquierda, 8},
        {"TipoEmbalaje", "Tipo Embalaje", kIzquierda, 12},
        {"TipoCodigoEAN", "Tipo Codigo EAN", kIzquierda, 12},
        {"EAN", "SSCC", 0, 20},
    });
    // The texts of each list follow the order of the stored numbers: TipoEmbalaje 0 is "Palet ISO"
    // and 1 is "Caja Cartón". Reordering a list would change what existing records show, and the
    // defaults in OnNewRecord rely on position 0.
    OpcionesCampo(TrF(*this, "Nivel"), {QStringLiteral("0"), QStringLiteral("1")});
    OpcionesCampo(TrF(*this, "TipoEmbalaje"), {QStringLiteral("Palet ISO"), QStringLiteral("Caja Cartón")});
    OpcionesCampo(TrF(*this, "TipoCodigoEAN"), {QStringLiteral("EAN 128"), QStringLiteral("EAN-13")});
    TField* contenido = AddField(QStringLiteral("CALContenido"), TFieldType::String, 12);
    contenido->SetDisplayLabel(QStringLiteral("Contenido"));
}

void TdcTraspasosProductosEmbalajes::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    TrF(*this, "TipoCodigoEAN")->SetAsInteger(0);
    TrF(*this, "TipoEmbalaje")->SetAsInteger(0);
}

void TdcTraspasosProductosEmbalajes::OnCalcFields()
{
    TrF(*this, "CALContenido")->SetAsString(QStringLiteral("Contenido"));
}

void TdcTraspasosProductosEmbalajesContenido::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("TraspasosProductosEmbalajesContenido"));
}

void TdcTraspasosProductosEmbalajesContenido::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Contenido Embalajes Traspasos Productos"));
    AplicarCampos(*this, {
        {"Numero", "Nº Traspaso", 0, 10},
        {"Pos", "Posición"},
        {"Linea", "Línea"},
        {"Cantidad", "Envases en Embalaje"},
    });
    const QString formato = masters::FormatoEmpresa(QStringLiteral("FmtCantidad"));
    // A Width of -1 leaves the display width alone, and the company's quantity format is applied
    // only to the BCD entries. The names must match those OnCalcFields writes.
    const struct {
        const char* Name;
        TFieldType Type;
        int Size;
        const char* Label;
        int Width;
    } calculados[] = {
        {"CALProducto", TFieldType::String, 20, "Producto", 10},
        {"CALDescripcion", TFieldType::String, 50, "Descripción", 30},
        {"CALUnidadMedida", TFieldType::String, 12, "Unidad Medida", 12},
        {"CALCantPorEnvase", TFieldType::BCD, 0, "Cant. por Envase", -1},
        {"CALCantidad", TFieldType::BCD, 0, "Total Envases", -1},
    };
    for (const auto& c : calculados) {
        TField* f = AddField(QString::fromLatin1(c.Name), c.Type, c.Size);
        f->SetDisplayLabel(QString::fromUtf8(c.Label));
        if (c.Width >= 0) f->SetDisplayWidth(c.Width);
        if (c.Type == TFieldType::BCD && !formato.isEmpty()) f->SetDisplayFormat(formato);
    }
}

const TdcTraspasosProductosLin* TdcTraspasosProductosEmbalajesContenido::Linea()
{
    const int linea = TrF(*this, "Linea")->AsInteger();
    if (linea == 0) return nullptr;
    // Made at the first call and reused for later rows, so the pointer returned is the same object
    // each time: read what is needed from it before calling again, since the next call moves it to
    // another line.
    if (!m_linea) m_linea = CreateDataComponent<TdcTraspasosProductosLin>(this, Connection());
    return m_linea->SelectByPK(VarArrayOf({TrF(*this, "Numero")->Value(), Variant(linea)})) ? m_linea : nullptr;
}

void TdcTraspasosProductosEmbalajesContenido::OnCalcFields()
{
    const TdcTraspasosProductosLin* linea = Linea();
    // With no transfer line to read, the calculated fields are left without a value from here.
    if (!linea) return;
    for (const auto& [a, de] : {std::pair{"CALProducto", "Producto"}, std::pair{"CALDescripcion", "Descripcion"},
                                std::pair{"CALUnidadMedida", "UnidadMedida"}})
        TrF(*this, a)->SetAsString(linea->FieldByName(QString::fromLatin1(de))->AsString());
    // CALCantidad counts containers and not units: a line of 10 containers with 6 units each gives
    // 10 here and 6 in CALCantPorEnvase, never 60.
    TrF(*this, "CALCantidad")->SetAsCurrency(Money::FromDouble(linea->FieldByName(QStringLiteral("Envases"))->AsFloat()));
    TrF(*this, "CALCantPorEnvase")->SetAsCurrency(Money::FromDouble(linea->FieldByName(QStringLiteral("CantPorEnvase"))->AsFloat()));
}

void TdcTraspasosProductosEmbalajesContenido::Validate()
{
    TkxDataComponent::Validate();
    if (NoValidar) return;
    const TField* key = TrF(*this, "Linea");
    const TField* cantidad = TrF(*this, "Cantidad");
    const TdcTraspasosProductosLin* linea = Linea();
    // A missing line counts as a total of zero, so any positive quantity then fails the first
    // check. For a line of 10 containers, 12 fails the first check, 10 passes both, and 0 passes
    // the first but fails the second.
    const Money total = linea ? Money::FromDouble(linea->FieldByName(QStringLiteral("Envases"))->AsFloat()) : Money();
    if (total < cantidad->AsCurrency())
        RaiseFieldError(cantidad, QStringLiteral("El valor no puede ser superior al campo \"Cantidad Total\" "), key);
    if (cantidad->AsCurrency() <= Money())
        RaiseFieldError(cantidad, QStringLiteral("El valor no puede ser inferior o igual a 0"), key);
}

// TdcTraspasosProductosLinExt is not registered here, so this call does not make it available by
// name.
void RegisterTraspasos()
{
    RegisterDataComponentClass<TdcTraspasosProductosCab>();
    RegisterDataComponentClass<TdcTraspasosProductosLin>();
    RegisterDataComponentClass<TdcTraspasosProductosEmbalajes>();
    RegisterDataComponentClass<TdcTraspasosProductosEmbalajesContenido>();
}

} // namespace stock
