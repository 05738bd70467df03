/*
 * Binds the delivery-note tables to data components, gives them their titles and checks their
 * records before they are stored. The header and line fields come from common sales lists, from
 * which the inAlb flag picks the delivery note's part. Amounts of a line take one path: read the
 * line, calculate with the header's currency, write the results back into the line's fields. A
 * content row of a package holds just a line number, so the line is fetched when needed and
 * supplies both the displayed columns and the upper limit for the quantity. The query of lines
 * still to pack has to deliver the two columns that the extended line adds.
 */
#include "sales/dmAlbaranesVentas.h"

#include "framework/data/kxFields.h"
#include "masters/mastersCampos.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "sales/pcEmbalajesAlbaran.h"
#include "sales/salesDocumentos_p.h"
#include "sales/salesFields_p.h"
#include "sales/salesSchema.h"

namespace sales {

// The rows of this unit's own tables.
namespace campos_albaranes {
using namespace fields;

// The entry ending in true is the calculated column, which has no place in the stored table;
// DefineFields has to add it before this list is applied.
const TDocField kAlbaranesVentasEmbalajesFields[] = {
    {inAny, "Numero", "Nº Albarán", 0, 10},
    {inAny, "Pos", "Posición", 0, -1},
    {inAny, "Nivel", "Nivel", 0, 8, nullptr, nullptr, nullptr, nullptr, "|0|1"},
    {inAny, "TipoEmbalaje", "Tipo Embalaje", 0, 12, nullptr, nullptr, nullptr, nullptr, "|Palet ISO|Caja Cartón"},
    {inAny, "TipoCodigoEAN", "Tipo Codigo EAN", 0, 12, nullptr, nullptr, nullptr, nullptr, "|EAN 128|EAN-13"},
    {inAny, "EAN", "SSCC", 0, 20},
    {inAny, "CALContenido", "Contenido", 0, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kSinLimite, kSinLimite, true},
};

// The five CAL entries are calculated from the note line. Their display widths are separate from
// the field sizes given in DefineFields: CALDescripcion holds 50 characters and shows 30.
const TDocField kAlbaranesVentasEmbalajesContenidoFields[] = {
    {inAny, "Numero", "Nº Albarán", 0, 10},
    {inAny, "Pos", "Posición", 0, -1},
    {inAny, "Linea", "Línea", 0, -1},
    {inAny, "CALProducto", "Producto", 0, 10, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kSinLimite, kSinLimite, true},
    {inAny, "CALDescripcion", "Descripción", 0, 30, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kSinLimite, kSinLimite, true},
    {inAny, "CALUnidadMedida", "Unidad Medida", 0, 12, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kSinLimite, kSinLimite, true},
    {inAny, "CALCantPorEnvase", "Cant. por Envase", 0, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kSinLimite, kSinLimite, true},
    {inAny, "CALCantidad", "Total Envases", 0, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kSinLimite, kSinLimite, true},
    {inAny, "Cantidad", "Envases en Embalaje", 0, -1},
};

} // namespace campos_albaranes

namespace {

} // namespace

// ------------------------------------------------------------ header

void TdcAlbaranesVentasCab::GetParams(TkxDCParams& params)
{
    // The address of the schema's declaration is kept, not a copy, so that declaration has to
    // outlive the component.
    params.Table = &sales::Table(QStringLiteral("AlbaranesVentasCab"));
}

void TdcAlbaranesVentasCab::DefineFields()
{
    SetCaption(QStringLiteral("Albaranes Ventas Cabeceras"));
    AuditFieldNames = QStringLiteral("VenCliente;VenNombre");
    // Validate checks ranges with this same list and flag. Change both calls together, or the
    // limits checked will no longer be those of the fields shown.
    fields::ApplyFields(*this, fields::VentasCabFields(), fields::inAlb);
}

void TdcAlbaranesVentasCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    docs::NuevaCabecera(*this);
    // Written after NuevaCabecera, so a new note ends up with 1 here whatever the common header
    // defaults are.
    FieldByName(QStringLiteral("ValorarAlbaran"))->SetAsInteger(1);
}

void TdcAlbaranesVentasCab::BeforePost()
{
    // Outside the StampOnPost test on purpose of the rule it keeps: the card number is cut on a
    // post that leaves the stamps alone as well.
    docs::RecortarTarjeta(*this);
    if (StampOnPost) docs::Estampar(*this);
}

void TdcAlbaranesVentasCab::Validate()
{
    fields::CheckRanges(*this, fields::VentasCabFields(), fields::inAlb);
}

bool TdcAlbaranesVentasCab::DoNavigate(int direction)
{
    return NavigateByKey(direction);
}

// ------------------------------------------------------------ lines

void TdcAlbaranesVentasLin::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("AlbaranesVentasLin"));
}

void TdcAlbaranesVentasLin::DefineFields()
{
    SetCaption(QString::fromUtf8("Albaranes Ventas Líneas"));
    AuditFieldNames = QStringLiteral("Producto;Descripcion");
    docs::AddCamposMedidas(*this);
    // Filled per row by OnCalcFields; it is not a column of the table.
    AddField(QStringLiteral("CALMargen"), TFieldType::BCD);
    AddField(QStringLiteral("CALDetalle"), TFieldType::String, 5);
    fields::ApplyFields(*this, fields::VentasLinFields(), fields::inAlb);
}

void TdcAlbaranesVentasLinExt::DefineFields()
{
    // The inherited definition has to come first, because the lines below look up Descripcion and
    // UnidadMedida, which it sets up.
    TdcAlbaranesVentasLin::DefineFields();
    // As narrow as the contents of a package show them.
    FieldByName(QStringLiteral("Descripcion"))->SetDisplayWidth(30);
    FieldByName(QStringLiteral("UnidadMedida"))->SetDisplayWidth(12);
    const QString formato = masters::FormatoEmpresa(QStringLiteral("FmtCantidad"));
    const std::pair<const char*, const char*> campos[] = {{"CALEnvasesAsignados", "Envases Asignados"},
                                                          {"CALEnvasesPendientes", "Envases Pdte. Asignar"}};
    for (const auto& [nombre, titulo] : campos) {
        TkxBCDField* f = AddCurrencyField(QString::fromLatin1(nombre));
        f->SetDisplayLabel(QString::fromUtf8(titulo));
        f->SetDisplayWidth(10);
        // Without a company quantity format the field keeps the one AddCurrencyField gave it.
        if (!formato.isEmpty()) f->SetDisplayFormat(formato);
    }
}

// Replaces the SQL of the component's own query with the packing query, so the rows afterwards are
// that query's result and not a plain read of the lines table. The query is closed before its text
// changes and reopened after. False means that no row came back.
bool TdcAlbaranesVentasLinExt::SelectPdtesEmbalar(int empresa, const QString& numero)
{
    Initialize();
    Query()->Close();
    BuildSQLLineasPdtesEmbalar(empresa, numero).Aplicar(*Query());
    Query()->Open();
    return !IsEmpty();
}

// The margin is worked out from PrecioCosteDL and PrecioNetoDL as the line holds them now.
// CalcularImportes writes PrecioNetoDL, so after a price change the margin is right once that
// method has run.
void TdcAlbaranesVentasLin::OnCalcFields()
{
    docs::CalcMedidasEImporteBruto(*this);
    docs::SetCur(*this, "CALMargen",
                 products::CalcMargenPct(products::ProductsOptions().TipoCalculoMArgen, docs::Cur(*this, "PrecioCosteDL"),
                                         docs::Cur(*this, "PrecioNetoDL")));
}

void TdcAlbaranesVentasLin::Validate()
{
    docs::CheckPreciosYUnidades(*this, "Unidades", "Cantidad");
    // A line with neither price nor quantity passes this test, which leaves room for lines without
    // amounts; a price of 5 with quantity 0 is refused.
    if (!docs::Cur(*this, "PrecioVenta").IsZero() && docs::Cur(*this, "Cantidad").IsZero())
        RaiseFieldError(FieldByName(QStringLiteral("Cantidad")), QStringLiteral("No puede ser 0"),
                        FieldByName(QStringLiteral("Producto")));
    fields::CheckRanges(*this, fields::VentasLinFields(), fields::inAlb);
}

void TdcAlbaranesVentasLin::CalcularImportes(const TkxDataComponent* cab)
{
    // Without a header there is no currency to round with, so the line keeps the amounts it had.
    if (!cab) return;
    // The two field names tell the common helper which columns hold the units and the quantity in
    // this table.
    docs::EscribirImportes(*this, CalcImportesLinea(docs::MonedaDe(*cab), docs::LeerLinea(*this, "Unidades", "Cantidad")));
}

void TdcAlbaranesVentasLin::CalcImporteRecargo(const TkxDataComponent* cab)
{
    if (!cab) return;
    // Of the header's currency just the number of decimals matters here; the exchange rate takes
    // no part.
    docs::SetCur(*this, "ImporteRecargo",
                 documents::CalcImporteRecargoLinea(docs::MonedaDe(*cab).Decimales, docs::Cur(*this, "Unidades"), docs::Cur(*this, "IPV")));
}

Money TdcAlbaranesVentasLin::GetCantidadFromUnidades() const { return docs::CantidadDeUnidades(*this); }

// Line type 0 takes its cost from PrecioCosteDL and other types from PrecioCosteManualDL. A
// quantity of 3 at a cost of 2.50 gives 7.50; quantity 0 returns zero before the cost is looked
// at.
Money TdcAlbaranesVentasLin::GetImporteCosteCantidad() const
{
    const Money cantidad = docs::Cur(*this, "Cantidad");
    if (cantidad.IsZero()) return Money();
    const Money coste = GetTipoLinea() == 0 ? docs::Cur(*this, "PrecioCosteDL") : docs::Cur(*this, "PrecioCosteManualDL");
    return documents::MultiplicarGuardado(coste, cantidad);
}

// ------------------------------------------------------------ kit components

void TdcAlbaranesVentasLinComponentes::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("AlbaranesVentasLinComponentes"));
}

void TdcAlbaranesVentasLinComponentes::DefineFields()
{
    SetCaption(QStringLiteral("Albaranes Ventas - Componentes Conjunto"));
    Audited = false;
    fields::ApplyFields(*this, fields::VentasLinComponentesFields(), fields::inAlb);
}

// ------------------------------------------------------------ packages

void TdcAlbaranesVentasEmbalajes::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("AlbaranesVentasEmbalajes"));
}

void TdcAlbaranesVentasEmbalajes::DefineFields()
{
    SetCaption(QStringLiteral("Albaranes Ventas Embalajes"));
    Audited = false;
    AddField(QStringLiteral("CALContenido"), TFieldType::String, 12);
    fields::ApplyFields(*this, campos_albaranes::kAlbaranesVentasEmbalajesFields, fields::inAny);
}

void TdcAlbaranesVentasEmbalajes::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // Both values are positions in the option lists of the field table, so reordering those lists
    // would change what a new package starts as.
    FieldByName(QStringLiteral("TipoEmbalaje"))->SetAsInteger(0);
    FieldByName(QStringLiteral("TipoCodigoEAN"))->SetAsInteger(0);
}

void TdcAlbaranesVentasEmbalajes::OnCalcFields()
{
    // The same word on each row: the column is a label and says nothing about whether the package
    // holds something.
    FieldByName(QStringLiteral("CALContenido"))->SetAsString(QStringLiteral("Contenido"));
}

// ------------------------------------------------------------ package contents

void TdcAlbaranesVentasEmbalajesContenido::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("AlbaranesVentasEmbalajesContenido"));
}

void TdcAlbaranesVentasEmbalajesContenido::DefineFields()
{
    SetCaption(QStringLiteral("Albaranes Ventas Embalajes Contenido"));
    Audited = false;
    AddField(QStringLiteral("CALProducto"), TFieldType::String, 20);
    AddField(QStringLiteral("CALDescripcion"), TFieldType::String, 50);
    AddField(QStringLiteral("CALUnidadMedida"), TFieldType::String, 12);
    AddField(QStringLiteral("CALCantPorEnvase"), TFieldType::BCD);
    AddField(QStringLiteral("CALCantidad"), TFieldType::BCD);
    fields::ApplyFields(*this, campos_albaranes::kAlbaranesVentasEmbalajesContenidoFields, fields::inAny);
}

// One line component is created on first use, owned by this object and reused for each row. The
// pointer returned therefore shows the line of the latest call; read what you need before calling
// again. Line number 0 or a key that is not found gives nullptr, which callers have to test.
const TdcAlbaranesVentasLin* TdcAlbaranesVentasEmbalajesContenido::Linea()
{
    const int linea = FieldByName(QStringLiteral("Linea"))->AsInteger();
    if (linea == 0) return nullptr;
    if (!m_linea) m_linea = CreateDataComponent<TdcAlbaranesVentasLin>(this, Connection());
    const Variant key = VarArrayOf({FieldByName(QStringLiteral("Numero"))->Value(), Variant(linea)});
    return m_linea->SelectByPK(key) ? m_linea : nullptr;
}

void TdcAlbaranesVentasEmbalajesContenido::OnCalcFields()
{
    const TdcAlbaranesVentasLin* linea = Linea();
    if (!linea) return;
    const auto copy = [this, linea](const char* to, const char* from) {
        FieldByName(QString::fromLatin1(to))->SetAsString(linea->FieldByName(QString::fromLatin1(from))->AsString());
    };
    copy("CALProducto", "Producto");
    copy("CALDescripcion", "Descripcion");
    copy("CALUnidadMedida", "UnidadMedida");
    // Uses the same conversion as Validate, so the total the user sees is exactly the limit that
    // is enforced.
    FieldByName(QStringLiteral("CALCantidad"))->SetAsCurrency(EnvasesDe(*linea));
    FieldByName(QStringLiteral("CALCantPorEnvase"))
        ->SetAsCurrency(Money::FromDouble(linea->FieldByName(QStringLiteral("CantPorEnvase"))->AsFloat()));
}

// Envases is read as a floating-point number and turned into Money, so that comparisons with
// Cantidad are made between two Money values and not between rounded doubles.
Money TdcAlbaranesVentasEmbalajesContenido::EnvasesDe(const TkxDataComponent& linea)
{
    return Money::FromDouble(linea.FieldByName(QStringLiteral("Envases"))->AsFloat());
}

void TdcAlbaranesVentasEmbalajesContenido::Validate()
{
    TField* cantidad = FieldByName(QStringLiteral("Cantidad"));
    TField* clave = FieldByName(QStringLiteral("Linea"));
    // The line's packages as CALCantidad shows them, read again for the
    // record being posted.
    const TdcAlbaranesVentasLin* linea = Linea();
    // A row whose line is missing gets a limit of zero. Together the two tests then refuse it
    // whatever its quantity: above zero fails the first, zero or less fails the second.
    const Money total = linea ? EnvasesDe(*linea) : Money();
    // For a line of 10 packages, 10 passes, 11 stops here and 0 stops at the next test. The limit
    // applies to this row; what other packages hold of the same line is not added up.
    if (cantidad->AsCurrency() > total)
        RaiseFieldError(cantidad, QStringLiteral("El valor no puede ser superior al campo \"Cantidad Total\" "), clave);
    if (cantidad->AsCurrency() <= Money())
        RaiseFieldError(cantidad, QStringLiteral("El valor no puede ser inferior o igual a 0"), clave);
}

} // namespace sales
