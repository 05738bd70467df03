/*
 * Defines three editable lists of a product's prices: special sale tariffs, quantity prices and
 * suppliers with their costs. Each component names its table, decorates its columns and then
 * checks, stamps or calculates its rows in the overridden hooks. The tariffs lean on an open
 * product component: cost, VAT and margin type come from it, and price and margin are worked out
 * from each other, with two flags that stop one calculation from setting off the other. Posting a
 * named tariff or deleting a row can also pass the product on to the e-commerce service. The
 * supplier rows carry calculated names and a net cost, using readers created when their fields are
 * defined.
 */
#include "products/dmProductosTarifas.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/mastersContributions.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/kxPrecios.h"
#include "products/productsFields_p.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "products/qmProductos.h"

#include <QDateTime>

namespace products {

namespace {

// The product's own units, keyed by the row's product.
void ProductUnitField(const TkxDataComponent& dc, const QString& name, const QString& label, bool code)
{
    // With code true the column is built as a code field, otherwise as a plain string; the list
    // and the key prefix are the same in both cases. The row must have a Producto column, since
    // the prefix names it.
    auto* f = code ? fields::Code(dc, name, label, -1, false, true) : dc.Decorate<TkxStringField>(name, label);
    f->GetAnnex()->NullIfBlank = true;
    f->GetAnnex()->LookupListClass = LookUpListClassOf<TluProductosUnidadesMed>();
    f->GetAnnex()->KeyPrefixFields = QStringLiteral("Producto");
}

// The Operador field: the user who posted last, stamped on every post.
void OperadorField(const TkxDataComponent& dc, const QString& label)
{
    // The user list is found by its registered name instead of by type, so this text has to match
    // that name exactly.
    dc.Decorate<TkxSmallintField>(QStringLiteral("Operador"), label)->GetAnnex()->LookupListClass =
        LookUpListClassByName(QStringLiteral("TluUsuarios"));
}

// A bound of the validity is set when it is after the day 0 of the date
// arithmetic (30 December 1899); null or that day leaves it open.
bool IsSet(const TField* date)
{
    // The comparison is strict: 30 December 1899 at 00:00 counts as open, one minute later counts
    // as set.
    return !date->IsNull() && date->AsDateTime() > QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

// ------------------------------------------------------------ special tariffs

void TdcProductosTarifas::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosTarifas"));
    // The product leads, so that a detail of a product takes its code; the
    // counter that the database gives picks the one row to write or delete.
    params.PrimaryKeyFields = QStringLiteral("Producto;Contador");
}

// The stored columns come first, the calculated ones last. Formats come from the active company's
// settings as they are when the fields are defined.
void TdcProductosTarifas::DefineFields()
{
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    SetCaption(QStringLiteral("Tarifas Producto"));
    AuditFieldNames = QStringLiteral("Tarifa;PrecioVenta");
    Decorate(QStringLiteral("Contador"), QStringLiteral("Contador"));
    fields::Code(*this, QStringLiteral("Producto"), QStringLiteral("Producto"), -1, true)->SetRequired(true);
    fields::Code(*this, QStringLiteral("Tarifa"), QStringLiteral("Tarifa"), -1, false, true)->GetAnnex()->LookupListClass =
        LookUpListClassOf<masters::TluTarifas>();
    ProductUnitField(*this, QStringLiteral("Unidad"), QStringLiteral("Und. Medida"), false);
    auto* moneda = Decorate<TkxStringField>(QStringLiteral("Moneda"), QStringLiteral("Moneda"));
    moneda->GetAnnex()->NullIfBlank = true;
    moneda->GetAnnex()->LookupListClass = LookUpListClassOf<masters::TluMonedas>();
    Decorate<TkxDateTimeField>(QStringLiteral("FechaInicio"), QStringLiteral("Fecha Inicio"));
    Decorate<TkxDateTimeField>(QStringLiteral("FechaFin"), QStringLiteral("Fecha Fin"));
    auto* margen = Decorate<TkxBCDField>(QStringLiteral("Margen"), QStringLiteral("% Margen"));
    fields::Format(margen, empresa.FmtMargen);
    margen->GetAnnex()->SetDecimals(6);
    // The option texts are joined into the display format while the column itself stays a number.
    // RecalcPrecioVenta passes that number through ClampRedondeo before using it as the rounding
    // mode.
    Decorate<TkxSmallintField>(QStringLiteral("Redondeo"), QStringLiteral("Redondeo"))->SetDisplayFormat(JoinOptions(OpcionesRedondeo()));
    auto* precio = Decorate<TkxBCDField>(QStringLiteral("PrecioVenta"), QStringLiteral("Precio Venta"));
    fields::Format(precio, empresa.FmtPrecioVenta);
    precio->GetAnnex()->SetDecimals(DecimalesPrecioVenta);
    fields::Format(Decorate<TkxBCDField>(QStringLiteral("Dto"), QStringLiteral("% Dto.")), empresa.FmtDtos);
    // The stored number is what GetCosteBase switches on, so the order of the option texts has to
    // stay in step with its cases 1 to 3.
    Decorate<TkxSmallintField>(QStringLiteral("BaseCalculo"), QStringLiteral("Base Cálculo"))
        ->SetDisplayFormat(JoinOptions(OpcionesBaseCalculo()));
    Decorate<TkxDateTimeField>(QStringLiteral("Actualizado"), QStringLiteral("Actualizado"));
    OperadorField(*this, QStringLiteral("Actualizado por"));

    // Everything below exists only when the prices are shown. A stored column decorated after this
    // return would be missing in TdcProductosTarifasPrecios, and OnCalcFields relies on the three
    // fields being absent there.
    if (!PreciosMostrados()) return;
    TField* conIVA = AddField(QStringLiteral("CALPrecioConIVA"), TFieldType::BCD);
    conIVA->SetDisplayLabel(QStringLiteral("Precio con IVA"));
    // With sales prices that include VAT up to four decimals are shown, so 12.3456 stays whole;
    // otherwise two.
    conIVA->SetDisplayFormat(ProductsOptions().VentasConIVAIncluido ? QStringLiteral("#,##0.00##;; ") : QStringLiteral("#,##0.00;; "));
    TField* neto = AddField(QStringLiteral("CALPrecioNeto"), TFieldType::BCD);
    neto->SetDisplayLabel(QStringLiteral("Precio Neto"));
    fields::Format(neto, empresa.FmtPrecioVenta);
    TField* netoConIVA = AddField(QStringLiteral("CALPrecioNetoConIVA"), TFieldType::BCD);
    netoConIVA->SetDisplayLabel(QStringLiteral("Precio Neto + IVA"));
    fields::Format(netoConIVA, empresa.FmtPrecioVenta);
}

bool TdcProductosTarifas::SelectOfProduct(const QString& producto)
{
    return SelectWhere({QStringLiteral("Producto")}, 0, QStringLiteral("Tarifa"), Variant(producto), Variant(QStringLiteral("=")));
}

// The QPointer turns null when the product component is destroyed, so this covers a product never
// set, one already gone and one that is closed. The methods below that read the product's fields
// or costs test it first.
bool TdcProductosTarifas::ProductOpen() const { return m_productos && m_productos->GetActive(); }

uint8_t TdcProductosTarifas::GetBaseCalculo() const
{
    // The range is tested on the int, before narrowing: a stored 257 would otherwise become 1 and
    // pass for the standard cost.
    const int base = Campos().BaseCalculo->AsInteger();
    return base >= 0 && base <= 3 ? uint8_t(base) : 0;
}

// Zero stands both for a cost of zero and for no cost at all (product closed, base 0). A caller
// that must tell them apart tests ProductOpen and GetBaseCalculo first, as the two recalculations
// do.
Money TdcProductosTarifas::GetCosteBase() const
{
    if (!ProductOpen()) return Money();
    switch (GetBaseCalculo()) {
    case 1: return m_productos->FieldByName(QStringLiteral("TCCosteEstandard"))->AsCurrency();
    case 2: return m_productos->FieldByName(QStringLiteral("CALCosteNeto"))->AsCurrency();
    case 3: return m_productos->GetCosteReferencia();
    default: return Money();
    }
}

// Writes the new price into the row but does not post it; that is left to the caller. Nothing
// happens when the product is closed, when its margin type is 0 or when the row has no cost base,
// so a price typed by hand survives in those rows.
void TdcProductosTarifas::RecalcPrecioVenta(bool confirm)
{
    // Either flag ends the call. If writing the margin in RecalcMargen leads back here, the price
    // the user typed is not replaced by one recalculated and rounded from that margin.
    if (m_recalculatingPrice || m_recalculatingMargin || !ProductOpen()) return;
    const uint8_t kind = m_productos->GetTipoCalculoMargen();
    if (kind == 0 || GetBaseCalculo() == 0) return;
    const TCampos& c = Campos();
    const uint8_t mode = uint8_t(ClampRedondeo(c.Redondeo->AsInteger()));
    const Money margen = c.Margen->AsCurrency();
    // Type 1 takes the margin on the cost, any other type takes it on the sale price. RecalcMargen
    // splits the types in the same way, and the two must stay a pair or price and margin would
    // follow different rules.
    const Money nuevo = kind == 1 ? CalcPrecioVentaMargenCoste(mode, GetCosteBase(), margen, m_productos->GetPctIVA())
                                  : CalcPrecioVentaMargenVenta(mode, GetCosteBase(), margen, m_productos->GetPctIVA());
    TField* precio = c.PrecioVenta;
    // The question is for stored rows whose price really changes. A row being inserted takes the
    // price unasked, and an equal price skips the question but is still written below.
    if (confirm && GetState() != TDataSetState::Insert && precio->AsCurrency() != nuevo) {
        const QString tarifa = FieldByName(QStringLiteral("Tarifa"))->AsString();
        TkxOptionsRequest request;
        request.message = Format(QStringLiteral("¿Confirma el cambio de la Tarifa\r\n de Venta: %s?"), {Variant(tarifa)});
        request.caption = m_productos->FieldByName(QStringLiteral("Codigo"))->AsString() + u' ' +
                          m_productos->FieldByName(QStringLiteral("Nombre"))->AsString();
        request.kind = TMsgDlgType::mtConfirmation;
        request.options = {QStringLiteral("&Si"), QStringLiteral("&No")};
        request.descriptions = {tarifa + QStringLiteral(" - Actual: ") + PrecioMostrado(precio, precio->AsCurrency()) +
                                    QStringLiteral("\r\n") + tarifa + QStringLiteral(" - Nueva: ") +
                                    PrecioMostrado(precio, nuevo)};
        request.optionIndex = 0;
        // Option 0 is "Si". Any other answer leaves before the flag is raised and before the row
        // is put in edit, so the price stays as it was.
        if (AskOptions(request) != 0) return;
    }
    // Raised only now, after the last early return. The local guard lowers it on every way out,
    // also when Edit or the assignment throws; a flag left up would block both recalculations for
    // good.
    m_recalculatingPrice = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_recalculatingPrice};
    // A row that is only being browsed must be put in edit before a field is written. A row
    // already in edit or insert is left in its state.
    if (GetState() == TDataSetState::Browse) Edit();
    precio->SetAsCurrency(nuevo);
}

// The reverse of RecalcPrecioVenta, under the same conditions. It asks nothing and does not call
// Edit, so the row must already be in edit or insert.
void TdcProductosTarifas::RecalcMargen()
{
    if (m_recalculatingPrice || m_recalculatingMargin || !ProductOpen()) return;
    const uint8_t kind = m_productos->GetTipoCalculoMargen();
    if (kind == 0 || GetBaseCalculo() == 0) return;
    const Money precio = FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency();
    // While this is up, a price recalculation set off by the new margin returns at once and the
    // price stands as entered.
    m_recalculatingMargin = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_recalculatingMargin};
    FieldByName(QStringLiteral("Margen"))
        ->SetAsCurrency(kind == 1 ? CalcMargenSobreCoste(GetCosteBase(), precio) : CalcMargenSobreVenta(GetCosteBase(), precio));
}

// Asks one question at most, and the net cost goes first. With a price of 10.00, a net cost of
// 9.50 and a last cost of 10.20 it asks about the last cost; with a net cost of 10.50 it asks only
// about the net cost. A cost equal to the price passes without asking, and so does everything
// while the product is closed.
void TdcProductosTarifas::ConfirmCosteSobreTarifa()
{
    if (!ProductOpen()) return;
    const Money precio = FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency();
    const QString tarifa = FieldByName(QStringLiteral("Tarifa"))->AsString();
    QString question;
    if (m_productos->FieldByName(QStringLiteral("CALCosteNeto"))->AsCurrency() > precio)
        question = QStringLiteral("El Coste Neto es superior a la Tarifa ") + tarifa + QStringLiteral("\r\n¿Confirma?");
    else if (m_productos->FieldByName(QStringLiteral("UltimoCoste"))->AsCurrency() > precio)
        question = QStringLiteral("El Ultimo Coste es superior a la Tarifa ") + tarifa + QStringLiteral("\r\n¿Confirma?");
    else
        return;
    // The exception is what stops the caller's operation, so this has to be called before the
    // price is kept, not after.
    if (ShowMessageDlgEx(question, QString(), TMsgDlgType::mtConfirmation, mbYesNo, 2, false, 0) != mrYes)
        throw EAbort(QString());
}

// Runs the base checks first, then the dates, the tariff name and the margin; the first failure
// ends the rest.
void TdcProductosTarifas::Validate()
{
    TkxDataComponent::Validate();
    TField* inicio = FieldByName(QStringLiteral("FechaInicio"));
    TField* fin = FieldByName(QStringLiteral("FechaFin"));
    // The dates are compared only when both are set, so a range open at one end passes here. Equal
    // start and end are accepted.
    if (IsSet(fin) && IsSet(inicio) && inicio->AsDateTime() > fin->AsDateTime())
        RaiseError(fin->DisplayLabel() + QStringLiteral(" inferior ") + inicio->DisplayLabel());
    TField* tarifa = FieldByName(QStringLiteral("Tarifa"));
    // A name made of spaces counts as blank. Such a row with only a start date is refused, and the
    // error is put on the tariff, although filling in the other date would satisfy the rule as
    // well.
    if (tarifa->AsString().trimmed().isEmpty() && (!IsSet(fin) || !IsSet(inicio)))
        RaiseFieldError(tarifa, QStringLiteral("No puede quedarse sin rellenar."), FieldByName(QStringLiteral("Producto")));
    ValidateMargenVenta();
}

void TdcProductosTarifas::ValidateMargenVenta()
{
    // Reads the general option, not the product's own margin type as the recalculations do, so the
    // check also works without an open product.
    if (ProductsOptions().TipoCalculoMArgen != 2) return;
    TField* margen = FieldByName(QStringLiteral("Margen"));
    // Units are ten-thousandths, so 999999 is 99.9999: that margin passes and 100 is refused. A
    // margin on sale is a share of the price itself, and at 100 % no price could cover a cost.
    if (margen->AsCurrency() > Money::FromUnits(999999))
        RaiseFieldError(margen, QStringLiteral("El margen sobre venta no puede ser superior al ") + Money::FromInt(100).Format(0, false) +
                                    QStringLiteral(" %"));
}

// The field pointers are kept until the data set reports another version of its field list. The
// initial version, all bits set, makes the first call look them up. Use the result at once: after
// a change of the field list its pointers may no longer be valid.
const TdcProductosTarifas::TCampos& TdcProductosTarifas::Campos() const
{
    const uint64_t version = DataSet()->FieldsVersion();
    if (m_campos.Version == version) return m_campos;
    const auto f = [this](const char* name) { return FieldByName(QString::fromLatin1(name)); };
    // The shown prices, when the component has them.
    const auto shown = [this](const char* name) { return FindField(QString::fromLatin1(name)); };
    // The values are given by position and nearly all have the same type, so they must follow the
    // order of the members in TCampos. Two swapped names would compile and write to the wrong
    // column. The stored columns use FieldByName; the shown prices use FindField, so they may be
    // null.
    m_campos = {version,               f("PrecioVenta"),             f("Dto"),         shown("CALPrecioConIVA"),
                shown("CALPrecioNeto"), shown("CALPrecioNetoConIVA"), f("Actualizado"), f("Operador"),
                f("Margen"),            f("Redondeo"),                f("BaseCalculo")};
    return m_campos;
}

// The stamps are written before the row goes to the database, so they are saved in the same post
// and replace whatever the two columns held.
void TdcProductosTarifas::BeforePost()
{
    const TCampos& c = Campos();
    c.Actualizado->SetAsDateTime(SystemDateTime());
    c.Operador->SetAsInteger(CurrentUserNumber());
}

// Runs once the row is stored. A row with a blank tariff name, the product's own price in a date
// range, sends nothing from here.
void TdcProductosTarifas::AfterPost()
{
    // Nothing to read for the service while the link is off for this component.
    if (SincronizarECommerce && !FieldByName(QStringLiteral("Tarifa"))->AsString().trimmed().isEmpty())
        SyncGuardarProductoIf(SincronizarECommerce, Connection(), FieldByName(QStringLiteral("Producto"))->AsString());
}

void TdcProductosTarifas::BeforeDelete()
{
    TkxDataComponent::BeforeDelete();
    // After the delete the current row is another one or none, so the product code has to be kept
    // now for AfterDelete.
    m_deletedProducto = FieldByName(QStringLiteral("Producto"))->AsString();
    m_deletedTarifa = FieldByName(QStringLiteral("Tarifa"))->AsString();
}

void TdcProductosTarifas::AfterDelete()
{
    // The product goes again, without the deleted tariff.
    SyncGuardarProductoIf(SincronizarECommerce, Connection(), m_deletedProducto);
}

// With a price of 10.00, a discount of 10 % and VAT of 21 %, the price with VAT is 12.10, the net
// price 9.00 and the net price with VAT 10.89. VAT is added to the net price before rounding to
// the company's decimals, not to the figure shown.
void TdcProductosTarifas::OnCalcFields()
{
    if (!ProductOpen()) return;
    const TCampos& c = Campos();
    // These are null in a component that does not show the prices; there is then nothing to fill.
    if (!c.PrecioConIVA || !c.PrecioNeto || !c.PrecioNetoConIVA) return;
    const uint8_t decimales = masters::RegistroEmpresaActiva().Decimales;
    const Money iva = m_productos->FieldByName(QStringLiteral("CALIVA"))->AsCurrency();
    const Money precio = c.PrecioVenta->AsCurrency();
    const Money neto = ApplyDescuentos({c.Dto->AsCurrency()}, precio);
    c.PrecioConIVA->SetAsCurrency(CalcPrecioConIVARounded(decimales, precio, iva, Money(), Money()));
    c.PrecioNeto->SetAsCurrency(neto);
    c.PrecioNetoConIVA->SetAsCurrency(CalcPrecioConIVARounded(decimales, neto, iva, Money(), Money()));
}

// ------------------------------------------------------------ quantity prices

void TdcProductosDtosVenta::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosDtosVenta"));
}

void TdcProductosDtosVenta::DefineFields()
{
    SetCaption(QStringLiteral("Precios/Dtos. por Cantidad"));
    AuditFieldNames = QStringLiteral("PrecioVenta;Dto");
    fields::Code(*this, QStringLiteral("Producto"), QStringLiteral("Producto"))->SetRequired(true);
    Decorate<TkxBCDField>(QStringLiteral("CantMinima"), QStringLiteral("Cant. Mínima"), 8)->SetRequired(true);
    Decorate<TkxBCDField>(QStringLiteral("PrecioVenta"), QStringLiteral("Precio Venta"), 12);
    Decorate<TkxBCDField>(QStringLiteral("Dto"), QStringLiteral("% Dto."), 8);
}

void TdcProductosDtosVenta::Validate()
{
    TkxDataComponent::Validate();
    const TField* minima = FieldByName(QStringLiteral("CantMinima"));
    // A minimum of 0.5 is refused and 1 is accepted. The price and the discount are not looked at
    // here.
    if (minima->AsCurrency() < Money::FromInt(1))
        RaiseErrorFmt(QStringLiteral("El valor mínimo permitido para el campo \"%s\" es %n"), {Variant(minima->DisplayLabel()), Variant(1.0)});
}

// ------------------------------------------------------------ suppliers of a product

TdcProductosProveedores::~TdcProductosProveedores() = default;

void TdcProductosProveedores::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosProveedores"));
}

// The three calculated columns are always added, whatever the name switches say; the switches only
// decide in OnCalcFields whether the names are filled. They can therefore be changed after the
// fields are defined.
void TdcProductosProveedores::DefineFields()
{
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    SetCaption(QStringLiteral("Productos Proveedores"));
    AuditFieldNames = QStringLiteral("Referencia");
    auto* producto = fields::Code(*this, QStringLiteral("Producto"), QStringLiteral("Producto"), 12);
    producto->SetRequired(true);
    // The lookup modules are given by name, so this unit needs no header of theirs.
    producto->GetAnnex()->LookupModule = QStringLiteral("TqzPR010");
    auto* proveedor = Decorate<TkxIntegerField>(QStringLiteral("Proveedor"), QStringLiteral("Proveedor"), 5);
    proveedor->SetRequired(true);
    proveedor->GetAnnex()->LookupModule = QStringLiteral("TqzPV010");
    Decorate<TkxFloatField>(QStringLiteral("CantMinima"), QStringLiteral("Cant. Mínima"), 8);
    Decorate<TkxStringField>(QStringLiteral("Referencia"), QStringLiteral("Referencia Proveedor"), 12);
    fields::Format(Decorate<TkxBCDField>(QStringLiteral("TCCosteEstandard"), QStringLiteral("Coste Estandard"), 10), empresa.FmtPrecioCoste);
    fields::Format(Decorate<TkxBCDField>(QStringLiteral("TCDto1"), QStringLiteral("Dto. 1"), 6), empresa.FmtDtos);
    fields::Format(Decorate<TkxBCDField>(QStringLiteral("TCDto2"), QStringLiteral("Dto. 2"), 6), empresa.FmtDtos);
    fields::Format(Decorate<TkxSmallintField>(QStringLiteral("PlazoEntrega"), QStringLiteral("Dias Plazo Entrega")), empresa.FmtEntero);
    ProductUnitField(*this, QStringLiteral("UnidadMedida"), QStringLiteral("Unidad Medida"), true);
    fields::Code(*this, QStringLiteral("IntrastatPaisOrigen"), QStringLiteral("País Origen (Intrastat)"), -1, false, true)
        ->GetAnnex()
        ->LookupListClass = LookUpListClassOf<masters::TluPaises>();
    Decorate<TkxDateTimeField>(QStringLiteral("FechaActualizacion"), QStringLiteral("Fecha Actualización"), 10);
    Decorate<TkxStringField>(QStringLiteral("Comentario"), QStringLiteral("Comentario"), 30);
    OperadorField(*this, QStringLiteral("Operador"));

    TField* nombreProveedor = AddField(QStringLiteral("CALNombreProveedor"), TFieldType::String, 50);
    nombreProveedor->SetDisplayLabel(QStringLiteral("Nombre Proveedor"));
    nombreProveedor->SetDisplayWidth(30);
    TField* nombreProducto = AddField(QStringLiteral("CALNombreProducto"), TFieldType::String, 50);
    nombreProducto->SetDisplayLabel(QStringLiteral("Nombre Producto"));
    nombreProducto->SetDisplayWidth(30);
    TField* costeNeto = AddField(QStringLiteral("CALCosteNeto"), TFieldType::BCD);
    costeNeto->SetDisplayLabel(QStringLiteral("Coste Neto"));
    costeNeto->SetDisplayWidth(10);
    fields::Format(costeNeto, empresa.FmtPrecioCoste);

    // Both readers are created here, so OnCalcFields depends on the fields having been defined
    // first. The product reader is given this component as its owner, and the defaulted destructor
    // does not delete it.
    m_nombreProveedor = masters::SupplierNameReader(this, Connection());
    m_nombreProducto = new TqzGetNombreProducto(this, Connection());
}

// Only the user is stamped; FechaActualizacion is not touched here.
void TdcProductosProveedores::BeforePost()
{
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

void TdcProductosProveedores::OnCalcFields()
{
    // The reader is tested as well as the switch, because calling an empty std::function throws.
    if (CalcNombreProveedor && m_nombreProveedor)
        FieldByName(QStringLiteral("CALNombreProveedor"))->SetAsString(m_nombreProveedor(FieldByName(QStringLiteral("Proveedor"))->AsInteger()));
    // The name is looked up for each calculated row, so the switch spares a list that does not
    // show it that work.
    if (CalcNombreProducto) {
        m_nombreProducto->Execute(FieldByName(QStringLiteral("Producto"))->AsString());
        FieldByName(QStringLiteral("CALNombreProducto"))->SetAsString(m_nombreProducto->Nombre());
    }
    // The net cost hangs on neither switch. Both discounts go in one list, TCDto1 first, and are
    // taken off the supplier's standard cost.
    FieldByName(QStringLiteral("CALCosteNeto"))
        ->SetAsCurrency(ApplyDescuentos({FieldByName(QStringLiteral("TCDto1"))->AsCurrency(), FieldByName(QStringLiteral("TCDto2"))->AsCurrency()},
                                        FieldByName(QStringLiteral("TCCosteEstandard"))->AsCurrency()));
}

// TdcProductosTarifasPrecios is not registered: it reports the class name of TdcProductosTarifas,
// and that name stands for the full component here.
void RegisterProductosTarifas()
{
    RegisterDataComponentClass<TdcProductosTarifas>();
    RegisterDataComponentClass<TdcProductosDtosVenta>();
    RegisterDataComponentClass<TdcProductosProveedores>();
}

} // namespace products
