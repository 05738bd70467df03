/*
 * Reads, edits and prices the products of a company. DefineFields decorates the columns from one
 * table and adds the calculated fields; OnCalcFields then derives net cost, margins and VAT price
 * for a row, and BeforeEdit, Validate, BeforePost and AfterPost lean on those results to refuse
 * bad data, stamp dates and push the stored row through the sync link. Price and margin can each
 * be recalculated from the other, with two flags that stop them from calling one another in a
 * circle. Field pointers, the last VAT rate, helper queries and loaded tariff rows are kept
 * between calls, so each cache has its own condition for being valid. For a batch,
 * CargarTarifasEspeciales must run before RecalcTarifasEspeciales, which otherwise reads the rows
 * product by product.
 */
#include "products/dmProductos.h"

#include "framework/data/kxAvisoNotas.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliares.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductosTarifas.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"

#include <QDateTime>

namespace products {

namespace {

const QString kProductSearch = QStringLiteral("TqzPR010");
const QString kSupplierSearch = QStringLiteral("TqzPV010");

using TProductoField = masters::TCampo;
// The option words of the field table below.
constexpr unsigned Required = masters::kRequerido, Code = masters::kCodigo, Upper = masters::kMayusculas,
                   NullBlank = masters::kNuloSiVacio, Words = masters::kPalabras, SiNo = masters::kSiNo,
                   KeyWithCodigo = masters::kClaveConCodigo, Hidden = masters::kOculto;

// Each row gives the column, its label, the option bits, a size, the lookup, the search and the
// format. DefineFields skips a row whose column the component lacks, so the reduced component
// shares this table. A nullptr label marks a column whose title comes from the company's options,
// as with Atributo1 or LibreClave1.
const TProductoField kFields[] = {
    {"Codigo", "Código Producto", Required | Code | Upper, 8, nullptr, "TqzPR010"},
    {"Nombre", "Descripción", Required | Words, 35},
    {"Alias", "Alias", Words, 20},
    {"Estatus", "Estatus", 0, 12},
    {"AvisaFaltaStock", "Control de Stock", SiNo},
    {"Referencia", "Referencia Producto", Code},
    {"CodBarras", "Código Barras (EAN)", 0, 13},
    {"UnidadMedidaBase", "Und. Medida Base", Code | NullBlank, -1, "TluUnidadesMedida"},
    {"Categoria", "Categoría", Code | NullBlank, -1, "TluProductosCategorias", "TqzPR004B"},
    {"Atributo1", nullptr, Code | NullBlank, -1, "TluProductosAtributos1"},
    {"Atributo2", nullptr, Code | NullBlank, -1, "TluProductosAtributos2"},
    {"Atributo3", nullptr, Code | NullBlank, -1, "TluProductosAtributos3"},
    {"Atributo4", nullptr, Code | NullBlank, -1, "TluProductosAtributos4"},
    {"ProdAlternativo", "Prod. Alternativo", Code, 12, nullptr, "TqzPR010"},
    {"EnlazarCon", "Producto Asociado", Code, 12, nullptr, "TqzPR010"},
    {"Bloqueado", "Bloqueado", SiNo},
    {"Trazabilidad", "Con Trazabilidad", SiNo},
    {"AccesoRestringido", "Acceso Restringido en Producción", SiNo},
    {"EsRecurso", "Es Recurso", SiNo},
    {"Fitosanitario", "Es Fitosanitario", SiNo},
    {"NumRegistroFitosanitario", "Nº Registro Fitosanitario"},
    {"PreveedorHabitual", "Proveedor Habitual", 0, -1, nullptr, "TqzPV010"},
    {"ProveedorUltimo", "Proveedor Ultimo", 0, -1, nullptr, "TqzPV010"},
    {"TCCosteEstandard", "Coste Estandard", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
    {"TCDto1", "Dto. Compra 1", 0, -1, nullptr, nullptr, "FmtDtos"},
    {"TCDto2", "Dto. Compra 2", 0, -1, nullptr, nullptr, "FmtDtos"},
    {"TCRecargo1", "Recargo Compra 1", 0, -1, nullptr, nullptr, "FmtFlotante"},
    {"TCRecargo2", "Recargo Compra 2", 0, -1, nullptr, nullptr, "FmtFlotante"},
    {"TCActualizada", "T. Coste Actualizada"},
    {"UltimoCoste", "Último Coste", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
    {"UnidadMedidaCompra", "Und. Medida Compra", Code | NullBlank | KeyWithCodigo, -1, "TluProductosUnidadesMed"},
    {"TVBaseCalculo", "Base Cálculo"},
    {"TVMargen", "% Margen", 0, -1, nullptr, nullptr, "FmtMargen"},
    {"TVRedondeo", "Redondeo"},
    {"TVTarifaVenta", "Precio Venta", 0, -1, nullptr, nullptr, "FmtPrecioVenta"},
    {"TVDto", "% Dto. Venta", 0, -1, nullptr, nullptr, "FmtDtos"},
    {"TVRecargo1", "Rec. Venta 1"},
    {"TVRecargo2", "Rec. Venta 2"},
    {"Suplidos", "Suplidos"},
    {"TVActualizada", "T.Venta Actualizada"},
    {"UnidadMedidaVenta", "Und. Medida Venta", Code | NullBlank | KeyWithCodigo, -1, "TluProductosUnidadesMed"},
    {"GrupoContable", "Grupo Contable", Required | Code | NullBlank, -1, "TluGruposContablesProductos"},
    {"TipoIVA", "Tipo IVA", Required | Code | NullBlank, -1, "TluTiposIVA"},
    {"TipoIVAEspecial", "Tipo IVA Especial", Code | NullBlank, -1, "TluTiposIVA"},
    {"IPV", "Impto. Especial (RAEE/IBEE/PV, ...)", 0, -1, nullptr, nullptr, "FmtFlotante"},
    {"CodDtoCantVent", "Usar Dtos.del Producto", Code, -1, nullptr, "TqzPR010"},
    {"PermiteDtoClieProd", "Permite Dto. Cliente/Producto", SiNo},
    {"PermiteComision", "Permite Comisión", SiNo},
    {"PlazoEntrega", "Dias Plazo Entrega"},
    {"CantPedidoMin", "Cant. Pedido Min.", 0, -1, nullptr, nullptr, "FmtCantidad"},
    {"CantPedidoMax", "Cant. Pedido Max.", 0, -1, nullptr, nullptr, "FmtCantidad"},
    {"CantVentaMin", "Cant. Venta Min.", 0, -1, nullptr, nullptr, "FmtCantidad"},
    {"CantVentaMax", "Cant. Venta Max.", 0, -1, nullptr, nullptr, "FmtCantidad"},
    {"PesoBruto", "Peso Bruto", 0, -1, nullptr, nullptr, "FmtPeso"},
    {"PesoNeto", "Peso Neto", 0, -1, nullptr, nullptr, "FmtPeso"},
    {"Volumen", "Volumen", 0, -1, nullptr, nullptr, "FmtVolumen"},
    {"CantPorEnvase", "Cant. Por Envase"},
    {"MensajeAviso", "Mensaje Aviso"},
    {"Comentario", "Comentario", Words},
    {"FechaAlta", "Fecha Alta"},
    {"EnviarATPV", "Publicar", SiNo},
    {"RechazoToleranciaMin", "% Rechazo Mín.", 0, -1, nullptr, nullptr, "FmtMargen"},
    {"RechazoToleranciaMax", "% Rechazo Máx.", 0, -1, nullptr, nullptr, "FmtMargen"},
    {"Actualizado", "Actualizado"},
    {"Operador", "Operador", 0, -1, "TluUsuarios"},
    {"LibreClave1", nullptr, Code | NullBlank, -1, "TluCTC_Producto1"},
    {"LibreClave2", nullptr, Code | NullBlank, -1, "TluCTC_Producto2"},
    {"LibreTexto1", nullptr, 0, -1, "TluProductosLibreTexto1"},
    {"ExclusivoCentralCompras", "Exclusivo Central de Compras", Code | NullBlank, -1, "TluCentralesCompra"},
    {"CodFabricante", "Fabricante (Marca)", Code | NullBlank, -1, "TluProductosFabricantes"},
    {"IntraestatCodigoNC", "Cód. NC (Intrastat)", Code | NullBlank, -1, "TluIntraestatCodigosNC"},
    {"IntrastatPaisOrigen", "País Origen (Intrastat)", Code | NullBlank | Hidden, -1, "TluPaises"},
    {"VidaUtilPeriodo", "Vida Util Periodo"},
    {"VidaUtilValor", "Vida Util Valor"},
    {"TipoProducto", "Tipo Producto", Code | NullBlank, -1, "TluProductosTipos"},
    {"Temporada", "Temporada", Code | NullBlank, -1, "TluProductosTemporadas"},
    {"FacturacionPor", "Facturar por"},
    {"MultiploAncho", "Multiplo Ancho cm."},
    {"MultiploAlto", "Multiplo Alto cm."},
    {"Grosor", "mm. Grosor"},
    {"MinimoAFacturar", "Mínimo a Facturar"},
    {"RecargoEnergetico", "Recargo Energético", SiNo},
    {"PlantillaVariantes", "Plantilla Variantes", Code | NullBlank, -1, "TluProductosVariantesPlantillas"},
    {"DimVariantes", "Dimensiones Variantes"},
    {"eCommerceId", "eCommerce Id"},
};

// The fields refused below 0, in the order they are checked.
const char* const kNotNegative[] = {"TCCosteEstandard", "UltimoCoste", "TCRecargo1",   "TCRecargo2",    "TVTarifaVenta",
                                    "TVDto",            "TVRecargo1",  "TVRecargo2",   "IPV",           "PlazoEntrega",
                                    "CantPedidoMin",    "CantPedidoMax", "CantVentaMin", "CantVentaMax", "CantPorEnvase"};

// Keeps the option words, joined into one text, as the field's display format. A column the
// component does not have is passed over, which lets DefineFields serve components of fewer
// columns.
void SetOptions(TkxDataComponent& dc, const char* name, const QStringList& options)
{
    if (TField* f = dc.FindField(QString::fromLatin1(name))) f->SetDisplayFormat(JoinOptions(options));
}

// Sets a flag while it lives and clears it when it goes, also on an exception.
class TGuard {
public:
    // The destructor clears the flag instead of restoring its earlier value, so a guard may be
    // built only while the flag is false. Both recalculations test their flags before they make
    // one.
    explicit TGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TGuard() { m_flag = false; }
    // A copy would clear the flag when it went, while the first guard was still at work.
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

private:
    // Held by reference: the flag must outlive the guard, as a member of the component does for a
    // guard local to its method.
    bool& m_flag;
};

// The busy text and the warning of a failed push: one place for both ways.
void Sync(TkxConnection* connection, const QString& status, const QString& failure,
          const std::function<void(TkxConnection*)>& send)
{
    // A failure of the push ends here as a warning and does not reach the caller. AfterPost and
    // AfterDelete run it when the local change is already made, so an error of the other side must
    // not look like a failed post or delete.
    try {
        // Declared inside the try, so the busy text is gone before a handler below shows its
        // warning.
        TkxBusyStatus busy(status);
        send(connection);
    } catch (const EkxBase& e) {
        ShowWarning(failure + e.Message());
    } catch (const std::exception& e) {
        ShowWarning(failure + QString::fromUtf8(e.what()));
    }
}

} // namespace

// ------------------------------------------------------------ the net cost

const QString kCosteNetoColumnas = QStringLiteral("TCCosteEstandard, TCDto1, TCDto2, TCRecargo1, TCRecargo2, IPV");

Money CosteNetoProducto(const TCosteNetoColumnas& c)
{
    Money neto = ApplyDescuentos({c.TCDto1, c.TCDto2}, c.TCCosteEstandard) + c.TCRecargo1 + c.TCRecargo2;
    if (ProductsOptions().TratarRAEEComoCoste) neto += c.IPV;
    return neto;
}

QString PrecioMostrado(const TField* field, Money value)
{
    // Without a format the value is shown with four decimals.
    const QString format = field->DisplayFormat();
    if (format.isEmpty()) return value.Format(4, true);
    const QString text = FormatCurr(format, value);
    // A format may hide zero through a blank third section. With "#,##0.00;; " a zero comes out as
    // blanks, so the first section is used alone and the text becomes a visible 0.00. A question
    // that compares two prices needs both to be readable.
    if (!text.trimmed().isEmpty()) return text;
    return FormatCurr(format.section(u';', 0, 0), value);
}

Money CosteNetoProducto(const TDataSet& row)
{
    // The row must hold the six columns named in kCosteNetoColumnas, so a query that selects that
    // list can be passed here. IPV is read even when the company's option leaves it out of the
    // sum.
    const auto value = [&row](const QString& name) { return row.FieldByName(name)->AsCurrency(); };
    return CosteNetoProducto({value(QStringLiteral("TCCosteEstandard")), value(QStringLiteral("TCDto1")),
                              value(QStringLiteral("TCDto2")), value(QStringLiteral("TCRecargo1")),
                              value(QStringLiteral("TCRecargo2")), value(QStringLiteral("IPV"))});
}

// ------------------------------------------------------------ seams

TPrecioConIVALoteFactory& PrecioConIVALoteFactory()
{
    // One factory for the whole process, empty until someone assigns it through the returned
    // reference. While it is empty, GetPrecioConIVALote answers zero.
    static TPrecioConIVALoteFactory factory;
    return factory;
}

TProductoSyncLink& ProductoSyncLink()
{
    // One link for the whole process. Its functions may be unset one by one, so each is tested
    // before it is called.
    static TProductoSyncLink link;
    return link;
}

bool ProductoSyncActivo()
{
    const TProductoSyncLink& link = ProductoSyncLink();
    // Without an AutoSync function the answer is no. The function is asked again at each call and
    // its answer is not kept, so a change of setting takes effect at the next post.
    return link.AutoSync && link.AutoSync();
}

void SyncGuardarProducto(TkxConnection* connection, const QString& codigo)
{
    // Tests just that the function exists, not AutoSync: a direct call pushes even with automatic
    // sync off. SyncGuardarProductoIf is the way that respects the setting.
    if (!ProductoSyncLink().Guardar) return;
    Sync(connection, QStringLiteral("Guardando cambios Producto en vumo..."),
         QStringLiteral("Error Guardando Producto en vumo: "),
         [&codigo](TkxConnection* c) { ProductoSyncLink().Guardar(c, codigo); });
}

void SyncBorrarProducto(TkxConnection* connection, const QString& codigo)
{
    // As with the save, a direct call does not look at AutoSync. The code is captured by
    // reference, which holds because Sync calls the function before it returns.
    if (!ProductoSyncLink().Borrar) return;
    Sync(connection, QStringLiteral("Borrando Producto en vumo..."), QStringLiteral("Error Borrando Producto en vumo: "),
         [&codigo](TkxConnection* c) { ProductoSyncLink().Borrar(c, codigo, true); });
}

void SyncGuardarProductoIf(bool sincronizar, TkxConnection* connection, const QString& codigo)
{
    // The caller's own switch comes first, so with it off AutoSync is not even asked.
    if (sincronizar && ProductoSyncActivo()) SyncGuardarProducto(connection, codigo);
}

void SyncBorrarProductoIf(bool sincronizar, TkxConnection* connection, const QString& codigo)
{
    // Same order as for the save: the caller's switch, then the link's setting.
    if (sincronizar && ProductoSyncActivo()) SyncBorrarProducto(connection, codigo);
}

bool SinAccesoRestringido()
{
    // True just for a logged-in user who lacks the restricted area. A session with no user logged
    // in is not held back, so the access check and the list filter do nothing there.
    return Session().UserLoggedIn && !Session().UserRestrictedAreaAccess;
}

namespace {

// "field IN (:PARAM_IN0, ...)" for count values; an empty list matches
// nothing (IN () is no SQL).
QString InCondition(const QString& field, qsizetype count)
{
    // This text has no parameters, which is why BindIn returns at once for an empty list. Both
    // must go on treating the empty list alike.
    if (count == 0) return QStringLiteral("1 = 0");
    // The lists made are kept: a batch process asks for the same few at
    // every batch.
    thread_local QHash<QPair<QString, qsizetype>, QString> made;
    // Field and length determine the text completely, since the values are bound later. "Producto"
    // with 2 gives "Producto IN (:PARAM_IN0, :PARAM_IN1)" whatever the two codes are.
    const QPair<QString, qsizetype> key{field, count};
    if (const auto kept = made.constFind(key); kept != made.constEnd()) return *kept;
    // Keeps the store at 16 texts or fewer: when a new one would exceed that, the whole store is
    // emptied and filled again on demand.
    if (made.size() >= 16) made.clear();
    // Appended in place: a batch of 500 made as 500 formatted texts joined
    // cost more than the statement's read of its rows.
    QString text = field + QStringLiteral(" IN (");
    // Sixteen characters for each value: two for the separator, nine for ":PARAM_IN" and up to
    // five digits, so the text does not grow again while it is filled.
    text.reserve(text.size() + count * 16);
    for (qsizetype n = 0; n < count; ++n) {
        if (n > 0) text += QLatin1String(", ");
        text += QLatin1String(":PARAM_IN");
        text += QString::number(n);
    }
    text += u')';
    made.insert(key, text);
    return text;
}

// The values of the list's parameters, bound by position (they follow one
// another in the statement): a search by name for each would cost the
// square of the list's length.
void BindIn(TkxQuery& q, const QStringList& values)
{
    // An empty list produced "1 = 0", so there is no PARAM_IN0 to look for.
    if (values.isEmpty()) return;
    TkxParams& params = q.Params();
    // Finds where the list starts, as other parameters may come before it. With PARAM_EMPRESA in
    // position 0, first is 1 and value n goes to position 1 + n.
    int first = 0;
    while (first < params.Count() && params.Item(first).Name() != QLatin1String("PARAM_IN0")) ++first;
    // The statement must have been made by InCondition with this same number of values; a longer
    // list would run past its own parameters into those that follow.
    for (qsizetype n = 0; n < values.size(); ++n) params.Item(first + int(n)).SetValue(values[n]);
}

} // namespace

// Loads into the component the rows whose field is one of the values, and tells whether there were
// any. The field, extra and orderBy become SQL text as given, while values and extraParams travel
// as parameters. An empty list still opens the query, which leaves the component active without
// rows.
bool SelectWhereIn(TkxDataComponent& dc, const QString& field, const QStringList& values, const QString& orderBy,
                   const QString& extra, const QList<QPair<QString, Variant>>& extraParams)
{
    TkxDataQuery* q = dc.Query();
    QStringList where;
    if (dc.PerCompany()) where << QStringLiteral("Empresa = :PARAM_EMPRESA");
    where << InCondition(field, values.size());
    // The parentheses keep an OR inside the extra condition from undoing the company and list
    // conditions joined by AND.
    if (!extra.isEmpty()) where << u'(' + extra + u')';
    QString sql = QStringLiteral("SELECT ") + dc.SelectList() + QStringLiteral(" FROM ") + dc.TableName() + QStringLiteral(" WHERE ") +
                  where.join(QStringLiteral(" AND "));
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    TDisableControlsScope noControls(q);
    q->Close();
    // A batch of the same length makes the same text, so the statement stays in place and just the
    // parameters change.
    if (q->SQLText() != sql) q->SetSQLText(sql);
    // Set again at each call, because the current company can differ from that of the previous
    // one. The parameter exists just when the table is kept per company.
    if (dc.PerCompany()) q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(CurrentCompany());
    BindIn(*q, values);
    // Each name must appear in the extra condition, the one place where such parameters can enter
    // the statement.
    for (const auto& [name, value] : extraParams) q->ParamByName(name).SetValue(value);
    q->Open();
    return q->RecordCount() > 0;
}

// Maps each value of the field to the record number of its first row, from 1, and its number of
// rows. Rows A, A, B give A (1, 2) and B (3, 1). The pair describes a run of rows only if the rows
// are ordered by this field; otherwise the count is right but the rows need not be together.
QHash<QString, QPair<int, int>> IndexRowsBy(TkxDataComponent& dc, const QString& field)
{
    QHash<QString, QPair<int, int>> index;
    TDataSet* rows = dc.DataSet();
    TField* f = dc.FieldByName(field);
    // The stored values read in place, without moving through the rows,
    // unless something listens to the moves: a customer's script, or a
    // handler of the rows' scrolls.
    if (!f->Calculated() && !dc.HasCustomEvents() && !rows->BeforeScroll && !rows->AfterScroll) {
        // Position of the field among the stored values of a record. A calculated field is
        // excluded above because its value is not read from there.
        const auto at = static_cast<size_t>(f->Index());
        for (int n = 0; n < rows->RecordCount(); ++n) {
            const TRowValues& values = rows->RecordValues(n);
            // A value not seen before starts as (0, 0), so a zero count marks its first row. A
            // record with fewer values than the field's position counts under the empty text.
            QPair<int, int>& entry = index[at < values.size() ? values[at].ToString() : QString()];
            if (entry.second == 0) entry.first = n + 1;
            ++entry.second;
        }
        return index;
    }
    // The slow way moves through the rows, so the controls are disabled meanwhile. It leaves the
    // data set at its end, not on the row where it was.
    TDisableControlsScope noControls(rows);
    // Counted along with the moves, to give the same numbers from 1 as the quick way.
    int recNo = 1;
    for (rows->First(); !rows->Eof(); rows->Next(), ++recNo) {
        QPair<int, int>& entry = index[f->AsString()];
        if (entry.second == 0) entry.first = recNo;
        ++entry.second;
    }
    return index;
}

// Reads with a query of its own, so no component has to be open or change its row. The answer is
// nullopt when the company has no product with that code, which differs from a product with an
// empty name.
std::optional<masters::TProductoDescrito> DescribeProducto(TkxConnection* connection, int company, const QString& codigo)
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT Nombre, Atributo1, Atributo2, Atributo3, Atributo4 FROM Productos\n"
                                "WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PRODUCTO"));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(company);
    q.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetValue(codigo);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    masters::TProductoDescrito producto;
    producto.Nombre = q.Fields()[0]->AsString();
    // Column 0 is Nombre, so attribute n sits in column n + 1. The order of the SELECT and these
    // indexes must change together.
    for (int n = 0; n < 4; ++n) producto.Atributos[n] = q.Fields()[n + 1]->AsString();
    return producto;
}

// ------------------------------------------------------------ the component

TdcProductos::TdcProductos(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
}

TdcProductos::~TdcProductos() = default;

void TdcProductos::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("Productos"));
}

void TdcProductos::DefineFields()
{
    SetCaption(QStringLiteral("Productos"));
    AuditFieldNames = QStringLiteral("Nombre");
    // A component of fewer columns (TdcProductosPrecios) decorates those it has.
    for (const TProductoField& field : kFields)
        if (FindField(QString::fromLatin1(field.name))) masters::AplicarCampo(*this, field);

    // The company's titles are applied after the table, so they replace the labels given there.
    const TProductsOptions& o = ProductsOptions();
    for (int n = 1; n <= 4; ++n) {
        TField* f = FindField(QStringLiteral("Atributo%1").arg(n));
        // A component without this attribute column goes on to the next one.
        if (!f) continue;
        f->SetDisplayLabel(o.ProAtributoTitulo[n - 1]);
        f->SetEditMask(o.ProAtributoMascara[n - 1]);
    }
    // Free fields: the company's titles; those without one show the column name.
    const std::pair<const char*, const QString*> titles[] = {
        {"LibreClave1", &o.ProLibreClave1Titulo},   {"LibreClave2", &o.ProLibreClave2Titulo},
        {"LibreTexto1", &o.ProLibreTexto1Titulo},   {"LibreFecha1", &o.ProLibreFecha1Titulo},
        {"LibreFecha2", &o.ProLibreFecha2Titulo},   {"LibreEntero1", &o.ProLibreEntero1Titulo},
        {"LibreEntero2", &o.ProLibreEntero2Titulo}, {"LibreNumerico1", &o.ProLibreNumerico1Titulo},
    };
    for (const auto& [name, title] : titles)
        if (TField* f = FindField(QString::fromLatin1(name)); f && !title->isEmpty()) f->SetDisplayLabel(*title);

    // Words count from 0, so the value 1 is "Baja", the one ConfirmProductoWarnings asks about.
    // New words must go at the end, or stored values would change their meaning.
    SetOptions(*this, "Estatus", {QStringLiteral("Activo"), QStringLiteral("Baja")});
    SetOptions(*this, "TVBaseCalculo", OpcionesBaseCalculo());
    SetOptions(*this, "TVRedondeo", OpcionesRedondeo());
    SetOptions(*this, "VidaUtilPeriodo",
               {QStringLiteral("Meses"), QStringLiteral("Años"), QStringLiteral("Semanas"), QStringLiteral("Dias")});
    // The first word is blank, so the 0 that OnNewRecord writes shows as no choice.
    SetOptions(*this, "FacturacionPor", {QString(), QStringLiteral("m2"), QStringLiteral("m. Lineales"), QStringLiteral("Kg")});
    // Gives nullptr for a column the component lacks, so each line below is skipped by itself in a
    // reduced component.
    const auto annex = [this](const char* name) {
        TField* f = FindField(QString::fromLatin1(name));
        return f ? GetFieldAnnex(f) : nullptr;
    };
    if (TkxFieldAnnex* a = annex("TVMargen")) a->SetDecimals(6);
    if (TkxFieldAnnex* a = annex("UltimoCoste")) a->SetDecimals(DecimalesPrecioCoste);
    if (TkxFieldAnnex* a = annex("TVTarifaVenta")) a->SetDecimals(DecimalesPrecioVenta);
    if (TkxFieldAnnex* a = annex("Comentario")) a->OnEditButton = [this](TkxFieldAnnex*) { EditarComentario(); };
    if (TkxFieldAnnex* a = annex("MensajeAviso")) a->OnEditButton = [this](TkxFieldAnnex*) { EditarMensajeAviso(); };

    // Calculated fields.
    const auto calculated = [this](const char* name, const char* label, const char* format) {
        // Added without asking whether it exists, unlike the table's columns. The reduced
        // component therefore has the calculated fields too, and Campos can count on them.
        TField* f = AddField(QString::fromLatin1(name), TFieldType::BCD);
        f->SetDisplayLabel(QString::fromUtf8(label));
        const QString fmt = masters::FormatoEmpresa(QString::fromLatin1(format));
        // Where the company has no such format the field keeps none; PrecioMostrado is prepared
        // for that case.
        if (!fmt.isEmpty()) f->SetDisplayFormat(fmt);
        return f;
    };
    calculated("CALCosteNeto", "Coste Neto", "FmtPrecioCoste");
    calculated("CALMargenCosteNeto", "% Margen (Coste Neto)", "FmtMargen");
    calculated("CALMargenUltimoCoste", "% Margen (Ultimo Coste)", "FmtMargen");
    calculated("CALIVA", "IVA", "FmtPrecioVenta");
    TField* conIVA = calculated("CALPrecioConIVA", "Precio con IVA", "");
    // The blank third section hides a zero. With VAT-inclusive sales up to four decimals show:
    // 12.1234 stays 12.1234 and 12.1 reads 12.10, while the other format shows 12.12 and 12.10.
    conIVA->SetDisplayFormat(o.VentasConIVAIncluido ? QStringLiteral("#,##0.00##;; ") : QStringLiteral("#,##0.00;; "));
    // Marks the field as one that accepts input although its value is calculated.
    GetFieldAnnex(conIVA)->EditableCalculated = true;
    AddField(QStringLiteral("CALClasificacionFitosanitario"), TFieldType::String, 30)
        ->SetDisplayLabel(QStringLiteral("Clasificación Fitosanitario"));
}

void TdcProductos::OnNewRecord()
{
    // The base runs first, so the values set below stand over whatever it writes.
    TkxDataComponent::OnNewRecord();
    const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    const QDateTime now = QDateTime::currentDateTime();
    // The rounding option is one more than the company's number of decimals: 2 decimals select
    // option 3. RecalcTarifaVenta later passes it through ClampRedondeo.
    FieldByName(QStringLiteral("TVRedondeo"))->SetAsInteger(r.Decimales + 1);
    FieldByName(QStringLiteral("TipoIVA"))->SetAsString(r.TipoIVA);
    FieldByName(QStringLiteral("GrupoContable"))->SetAsString(r.GrupoContableProd);
    // The three dates share one instant. BeforePost moves the cost and tariff dates just for
    // edited rows, so for a new product these are the values stored.
    for (const char* name : {"FechaAlta", "TCActualizada", "TVActualizada"})
        FieldByName(QString::fromLatin1(name))->SetAsDateTime(now);
    for (const char* name : {"PermiteDtoClieProd", "PermiteComision", "AvisaFaltaStock", "EnviarATPV"})
        FieldByName(QString::fromLatin1(name))->SetAsInteger(1);
    for (const char* name : {"TCCosteEstandard", "UltimoCoste", "TVTarifaVenta"})
        FieldByName(QString::fromLatin1(name))->SetAsCurrency(Money());
    FieldByName(QStringLiteral("CantPorEnvase"))->SetAsFloat(1);
    // Zero is the first word of the option fields: "Meses" for VidaUtilPeriodo and the blank one
    // for FacturacionPor.
    for (const char* name : {"VidaUtilPeriodo", "VidaUtilValor", "FacturacionPor", "RecargoEnergetico", "DimVariantes"})
        FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
    for (const char* name : {"Grosor", "MinimoAFacturar"}) FieldByName(QString::fromLatin1(name))->SetAsFloat(0);
}

Money TdcProductos::Currency(const QString& name) const
{
    return FieldByName(name)->AsCurrency();
}

const TdcProductos::TCamposReglas& TdcProductos::Campos() const
{
    // The version tells whether the fields have been rebuilt since the pointers were taken. While
    // it is the same they are reused, which spares some twenty searches by name for each row
    // OnCalcFields handles.
    const uint64_t version = DataSet()->FieldsVersion();
    if (m_campos.Version == version) return m_campos;
    const auto f = [this](const char* name) { return FieldByName(QString::fromLatin1(name)); };
    // Filled apart and moved in at the end. If a search throws halfway, m_campos keeps its old
    // version and the next call starts over instead of using half a set.
    TCamposReglas c;
    c.CosteEstandard = f("TCCosteEstandard");
    c.Dto1 = f("TCDto1");
    c.Dto2 = f("TCDto2");
    c.Recargo1 = f("TCRecargo1");
    c.Recargo2 = f("TCRecargo2");
    c.IPV = f("IPV");
    c.TarifaVenta = f("TVTarifaVenta");
    c.UltimoCoste = f("UltimoCoste");
    c.TipoIVA = f("TipoIVA");
    c.CosteNeto = f("CALCosteNeto");
    c.MargenCosteNeto = f("CALMargenCosteNeto");
    c.MargenUltimoCoste = f("CALMargenUltimoCoste");
    c.IVA = f("CALIVA");
    c.PrecioConIVA = f("CALPrecioConIVA");
    c.TVRecargo1 = f("TVRecargo1");
    c.TVRecargo2 = f("TVRecargo2");
    c.TVDto = f("TVDto");
    c.Codigo = f("Codigo");
    // Keeps the order of kNotNegative, which is the order in which Validate reports. A column read
    // here must also be in TdcProductosPrecios::Columnas, or the reduced component could not fill
    // the set.
    for (const char* name : kNotNegative) c.NoNegativos << f(name);
    c.Version = version;
    m_campos = std::move(c);
    return m_campos;
}

// The fields BeforePost stamps, kept under the same version rule as Campos.
const TdcProductos::TCamposSellos& TdcProductos::Sellos() const
{
    const uint64_t version = DataSet()->FieldsVersion();
    if (m_sellos.Version == version) return m_sellos;
    const auto f = [this](const char* name) { return FieldByName(QString::fromLatin1(name)); };
    // Filled by position, so the order here must follow that of the struct's members.
    m_sellos = {version, f("TCActualizada"), f("TVActualizada"), f("Actualizado"), f("Operador")};
    return m_sellos;
}

void TdcProductos::OnCalcFields()
{
    const TCamposReglas& c = Campos();
    // 1. The net cost: the chained purchase discounts, the surcharges and,
    // when the company treats it as a cost, the special tax.
    const Money neto = CosteNetoProducto({c.CosteEstandard->AsCurrency(), c.Dto1->AsCurrency(), c.Dto2->AsCurrency(),
                                          c.Recargo1->AsCurrency(), c.Recargo2->AsCurrency(), c.IPV->AsCurrency()});
    // Stored first, while the margins below use the local value, so both come from the same
    // calculation.
    c.CosteNeto->SetAsCurrency(neto);
    // 2, 3. The margins of the tariff over the net and the last cost.
    const Money tarifa = c.TarifaVenta->AsCurrency();
    const auto margen = [this, tarifa](Money coste) {
        // A zero cost gives a zero margin, as the margin over cost would divide by it.
        if (coste.IsZero()) return Money();
        // For a cost of 80 and a tariff of 100 the margin is 25 % over cost and 20 % over sale.
        // Each kind other than 1 counts over sale here, also 0, for which the recalculations do
        // nothing: the margins are still shown.
        return GetTipoCalculoMargen() == 1 ? CalcMargenSobreCoste(coste, tarifa) : CalcMargenSobreVenta(coste, tarifa);
    };
    c.MargenCosteNeto->SetAsCurrency(margen(neto));
    c.MargenUltimoCoste->SetAsCurrency(margen(c.UltimoCoste->AsCurrency()));
    // 4. VAT and the VAT-inclusive price.
    TField* iva = c.IVA;
    TField* conIVA = c.PrecioConIVA;
    if (IsLote()) {
        // "Lote" is a marker and not a rate, so no percentage is shown and the price comes from
        // the lot calculation.
        iva->SetAsCurrency(Money());
        conIVA->SetAsCurrency(GetPrecioConIVALote());
    } else if (ProductsOptions().PrecioVentaIVAIncluido) {
        // The tariff already carries VAT, so it is the VAT-inclusive price as it stands.
        conIVA->SetAsCurrency(tarifa);
    } else {
        // GetPctIVA remembers the last type, so consecutive rows with the same one need no further
        // read. A rate of 21 on a tariff of 100 gives 121.
        const Money pct = GetPctIVA();
        iva->SetAsCurrency(pct);
        conIVA->SetAsCurrency(CalcPrecioConIVA(tarifa, pct, Money(), Money()));
    }
    // 5. The phytosanitary classes come with their query (ProductosFitosanitarios
    // of the product tables); until then the field stays empty.
}

void TdcProductos::BeforeEdit()
{
    TkxDataComponent::BeforeEdit();
    // Refuses before the edit starts, so a user without access cannot begin to change the row.
    CheckAccesoRestringido();
    const TCamposReglas& c = Campos();
    // The values before the edit, which BeforePost compares with the new ones. The net cost is
    // taken from the calculated field, so a change in any of its parts counts through its result.
    m_oldCosteNeto = c.CosteNeto->AsCurrency();
    m_oldTarifa = c.TarifaVenta->AsCurrency();
    m_oldRecargo1 = c.TVRecargo1->AsCurrency();
    m_oldRecargo2 = c.TVRecargo2->AsCurrency();
    m_oldDto = c.TVDto->AsCurrency();
}

void TdcProductos::Validate()
{
    TkxDataComponent::Validate();
    // Checked again because a new record does not pass through BeforeEdit. It looks at the present
    // value, so a user without access cannot store a product that he has just marked as restricted
    // either.
    CheckAccesoRestringido();
    const TCamposReglas& c = Campos();
    TField* codigo = c.Codigo;
    // 1. Nothing negative.
    for (TField* f : c.NoNegativos)
        if (f->AsCurrency() < Money()) RaiseFieldError(f, QStringLiteral("No puede ser Negativo"), codigo);
    // 2. The alternative and the associated product differ from the product.
    for (const QString& name : {QStringLiteral("ProdAlternativo"), QStringLiteral("EnlazarCon")}) {
        // An empty code is accepted: both links are optional. The comparison is exact, after
        // whatever case the field itself has applied.
        TField* f = FieldByName(name);
        if (!f->AsString().isEmpty() && f->AsString() == codigo->AsString())
            RaiseError(QStringLiteral("El contenido del campo \"") + f->DisplayLabel() +
                       QStringLiteral("\" debe ser diferente al contenido del campo ") + codigo->DisplayLabel());
    }
    // 3. The margin on sale.
    ValidateMargenVenta();
}

void TdcProductos::BeforePost()
{
    TkxDataComponent::BeforePost();
    // Read once, so the stamps of one post carry the same instant.
    const QDateTime now = SystemDateTime();
    // A new product has its dates from OnNewRecord; an edited one moves them
    // only when the net cost or the sale conditions changed.
    const TCamposReglas& c = Campos();
    // Fetched before the state is tested because the last two stamps are written for new and
    // edited rows alike.
    const TCamposSellos& sellos = Sellos();
    if (GetState() == TDataSetState::Edit) {
        // Compares the result and not its parts. A cost of 100 with a surcharge of 10 changed to
        // 110 with none is still 110, so the date stays.
        if (c.CosteNeto->AsCurrency() != m_oldCosteNeto) sellos.TCActualizada->SetAsDateTime(now);
        if (c.TarifaVenta->AsCurrency() != m_oldTarifa || c.TVRecargo1->AsCurrency() != m_oldRecargo1 ||
            c.TVDto->AsCurrency() != m_oldDto || c.TVRecargo2->AsCurrency() != m_oldRecargo2)
            sellos.TVActualizada->SetAsDateTime(now);
    }
    // A change that comes from the synchronisation keeps the date it brought, instead of looking
    // like a new local change.
    if (!DesdeSincronizacion) sellos.Actualizado->SetAsDateTime(now);
    sellos.Operador->SetAsInteger(CurrentUserNumber());
}

void TdcProductos::AfterPost()
{
    TkxDataComponent::AfterPost();
    // After the base, when the row is posted. A failed push is shown as a warning by Sync and
    // leaves the post as it is.
    SyncGuardarProductoIf(SincronizarECommerce, Connection(), FieldByName(QStringLiteral("Codigo"))->AsString());
}

void TdcProductos::BeforeDelete()
{
    // Before the base, so a refused delete does not run any of its steps.
    CheckAccesoRestringido();
    TkxDataComponent::BeforeDelete();
    // Kept now because after the delete the current row is no longer this product, and AfterDelete
    // needs the code.
    m_codigoBorrado = FieldByName(QStringLiteral("Codigo"))->AsString();
}

void TdcProductos::AfterDelete()
{
    TkxDataComponent::AfterDelete();
    // Uses the code saved by BeforeDelete; reading the field here would give another row's code or
    // none.
    SyncBorrarProductoIf(SincronizarECommerce, Connection(), m_codigoBorrado);
}

void TdcProductos::CheckAccesoRestringido() const
{
    // Looks at the current row, so AccesoRestringido has to be among the component's columns, also
    // in the reduced one.
    if (SinAccesoRestringido() && FieldByName(QStringLiteral("AccesoRestringido"))->AsInteger() == 1)
        RaiseFieldError(FieldByName(QStringLiteral("AccesoRestringido")),
                        QStringLiteral("No tiene permiso para modificar este Producto"), FieldByName(QStringLiteral("Codigo")));
}

bool TdcProductos::AddFiltroAccesoRestringido(TkxFieldFilters& filters, const QString& table)
{
    // The same rule as CheckAccesoRestringido, applied to a list: the products that could not be
    // edited are left out of it. The result tells whether a filter was added.
    if (!SinAccesoRestringido()) return false;
    filters.Add(table, QStringLiteral("AccesoRestringido"), QStringLiteral("<>1"));
    return true;
}

// ------------------------------------------------------------ costs and VAT

uint8_t TdcProductos::GetTipoCalculoMargen() const
{
    // 0 turns the recalculations off, 1 works the margin over cost and 2 over sale.
    // ValidateMargenVenta acts just on 2.
    return ProductsOptions().TipoCalculoMArgen;
}

uint8_t TdcProductos::GetBaseCalculo() const
{
    const int base = FieldByName(QStringLiteral("TVBaseCalculo"))->AsInteger();
    // A value outside 0 to 3 counts as 0, meaning no base, so a stored -1 or 7 stops the
    // recalculation instead of choosing a cost.
    return base >= 0 && base <= 3 ? uint8_t(base) : 0;
}

Money TdcProductos::GetCosteBase() const
{
    // 1 is the standard cost, 2 the net cost and 3 the last cost with the net one as fallback. The
    // recalculations leave before this point when there is no base, so the zero of the default
    // does not reach a price.
    switch (GetBaseCalculo()) {
    case 1: return Currency(QStringLiteral("TCCosteEstandard"));
    case 2: return Currency(QStringLiteral("CALCosteNeto"));
    case 3: return GetCosteReferencia();
    default: return Money();
    }
}

Money TdcProductos::GetCosteReferencia() const
{
    const Money ultimo = Currency(QStringLiteral("UltimoCoste"));
    // A product without a last cost falls back on the net one: with UltimoCoste 0 and a net cost
    // of 88.50 the base is 88.50.
    return ultimo > Money() ? ultimo : Currency(QStringLiteral("CALCosteNeto"));
}

Money TdcProductos::GetPctIVA()
{
    // Just one type is remembered, with its rate, until another type is found or the component
    // goes. The text is compared in place because OnCalcFields comes here for each row.
    const Variant& valor = Campos().TipoIVA->ValueRef();
    // The type remembered, compared without a copy of the text.
    if (m_hasIVA && valor.Type() == TVarType::String && valor.StringView() == m_tipoIVA) return m_pctIVA;
    const QString tipo = valor.ToString();
    // Second comparison, for a value that is not held as text and so could not be compared in
    // place.
    if (m_hasIVA && tipo == m_tipoIVA) return m_pctIVA;
    // A blank type, or one TiposIVA does not hold, has no rate: 0, and
    // nothing is remembered.
    if (tipo.trimmed().isEmpty()) return Money();
    // Made at the first type that needs a search, with this component as owner, and used again for
    // later ones.
    if (!m_tiposIVA) m_tiposIVA = CreateDataComponent<masters::TdcTiposIVA>(this, Connection());
    if (!m_tiposIVA->SelectByPK(tipo)) return Money();
    // The pair is replaced only after a successful search, so an unknown type in between leaves
    // the earlier type and its rate matching.
    m_tipoIVA = tipo;
    m_pctIVA = m_tiposIVA->FieldByName(QStringLiteral("IVA"))->AsCurrency();
    m_hasIVA = true;
    return m_pctIVA;
}

bool TdcProductos::IsLote() const
{
    // The VAT type holds the word "Lote", in any case, for products whose VAT-inclusive price
    // comes from the lot calculation. Text is compared in place, other values through a copy.
    const Variant& tipo = Campos().TipoIVA->ValueRef();
    return tipo.Type() == TVarType::String ? tipo.StringView().compare(QLatin1String("Lote"), Qt::CaseInsensitive) == 0
                                           : tipo.ToString().compare(QLatin1String("Lote"), Qt::CaseInsensitive) == 0;
}

Money TdcProductos::GetPrecioConIVALote()
{
    if (!IsLote()) return Money();
    // The calculator is made once and kept. While there is no factory, or it gives nothing, the
    // price is zero and the next call tries again.
    if (!m_lote) {
        if (!PrecioConIVALoteFactory()) return Money();
        m_lote = PrecioConIVALoteFactory()(Connection());
        if (!m_lote) return Money();
    }
    return m_lote->PrecioConIVA(FieldByName(QStringLiteral("Codigo"))->AsString(), Currency(QStringLiteral("TVTarifaVenta")));
}

bool TdcProductos::IsConjunto()
{
    // With the component closed there is no current product to ask about.
    if (!GetActive()) return false;
    if (!m_conjunto) {
        m_conjunto = std::make_unique<TkxQuery>();
        m_conjunto->SetConnection(Connection());
        // One row is enough: the product is a set as soon as ProductosConjuntos holds it, however
        // many components it has. The text is made once, and later calls just change the
        // parameters.
        m_conjunto->SetSQLText(QStringLiteral("SELECT Conjunto\n"
                                              "FROM\n"
                                              "    ProductosConjuntos\n"
                                              "WHERE\n"
                                              "    (\n"
                                              "\t    Empresa = :PARAM_EMPRESA AND\n"
                                              "     \tConjunto = :PARAM_PRODUCTO\n"
                                              "    )\n") +
                               Connection()->Dialect().Limit(1));
    }
    // Closed before new parameters are set, in case an earlier call failed between opening and
    // closing it.
    m_conjunto->Close();
    // Company and code come from the current row, while ConjuntosEntre, which has no row, takes
    // the current company.
    m_conjunto->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(FieldByName(QStringLiteral("Empresa"))->Value());
    m_conjunto->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetValue(FieldByName(QStringLiteral("Codigo"))->Value());
    m_conjunto->Open();
    const bool found = !m_conjunto->IsEmpty();
    m_conjunto->Close();
    return found;
}

// The batch form of IsConjunto: one query for the whole list. The result holds the codes that are
// sets, and a code missing from it is not one.
QSet<QString> TdcProductos::ConjuntosEntre(const QStringList& codigos) const
{
    QSet<QString> conjuntos;
    // An empty list needs no trip to the database.
    if (codigos.isEmpty()) return conjuntos;
    // Kept from one batch to the next: a statement of the same length is
    // not parsed again.
    if (!m_conjuntos) {
        m_conjuntos = std::make_unique<TkxQuery>();
        m_conjuntos->SetConnection(Connection());
    }
    TkxQuery& q = *m_conjuntos;
    q.Close();
    const QString sql = QStringLiteral("SELECT DISTINCT Conjunto FROM ProductosConjuntos WHERE Empresa = :PARAM_EMPRESA AND ") +
                        InCondition(QStringLiteral("Conjunto"), codigos.size());
    if (q.SQLText() != sql) q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(CurrentCompany());
    BindIn(q, codigos);
    q.Open();
    // DISTINCT already gives each set once, however many component rows it has.
    for (; !q.Eof(); q.Next()) conjuntos.insert(q.Fields()[0]->AsString());
    q.Close();
    return conjuntos;
}

// ------------------------------------------------------------ tariff and margin

bool TdcProductos::RecalcTarifaVenta(bool confirm, bool post)
{
    // If writing the tariff sets off RecalcMargen, or the reverse, the second call returns at
    // once. Without this, price and margin could go on correcting each other through rounding.
    if (m_recalculandoTarifa || m_recalculandoMargen) return false;
    const uint8_t kind = GetTipoCalculoMargen();
    // Nothing is calculated when the company has no margin calculation or the product has no cost
    // base; false tells that the tariff was not touched.
    if (kind == 0 || GetBaseCalculo() == 0) return false;
    const uint8_t mode = uint8_t(ClampRedondeo(FieldByName(QStringLiteral("TVRedondeo"))->AsInteger()));
    const Money coste = GetCosteBase();
    const Money margen = Currency(QStringLiteral("TVMargen"));
    const Money pct = GetPctIVA();
    // Leaving rounding and VAT aside, a cost of 80 gives 100 with a margin of 25 over cost and
    // also with 20 over sale, as 80 / (1 - 0.20).
    const Money nueva = kind == 1 ? CalcPrecioVentaMargenCoste(mode, coste, margen, pct)
                                  : CalcPrecioVentaMargenVenta(mode, coste, margen, pct);
    TField* tarifa = FieldByName(QStringLiteral("TVTarifaVenta"));
    // No question for a new record, nor when the price stays the same.
    if (confirm && GetState() != TDataSetState::Insert && tarifa->AsCurrency() != nueva) {
        const auto text = [tarifa](Money m) { return PrecioMostrado(tarifa, m); };
        TkxOptionsRequest ask;
        ask.message = QStringLiteral("¿Confirma el cambio de la Tarifa\r\n de Venta?");
        ask.caption = FieldByName(QStringLiteral("Codigo"))->AsString() + u' ' + FieldByName(QStringLiteral("Nombre"))->AsString();
        ask.options = {QStringLiteral("&Si"), QStringLiteral("&No")};
        ask.descriptions = {QStringLiteral("Actual: ") + text(tarifa->AsCurrency()) + QStringLiteral("\r\n") +
                                QStringLiteral("Nueva: ") + text(nueva),
                            QString()};
        ask.optionIndex = 0;
        // Just the first option goes ahead. With another answer nothing has been written, as the
        // edit starts below.
        if (AskOptions(ask) != 0) return false;
    }
    // Raised after the question and kept until the method returns, so it covers the write of the
    // tariff and the post.
    TGuard guard(m_recalculandoTarifa);
    // An edit or insert already under way is continued, and its other changes stay pending unless
    // post is given.
    if (GetState() == TDataSetState::Browse) Edit();
    tarifa->SetAsCurrency(nueva);
    if (post) Post();
    // True means that the calculation was carried out, even if the new price equals the old one.
    return true;
}

void TdcProductos::RecalcMargen()
{
    // The counterpart of the test in RecalcTarifaVenta: a margin that is being applied to the
    // tariff must not be worked out again from it.
    if (m_recalculandoTarifa || m_recalculandoMargen) return;
    const uint8_t kind = GetTipoCalculoMargen();
    if (kind == 0 || GetBaseCalculo() == 0) return;
    TGuard guard(m_recalculandoMargen);
    const Money coste = GetCosteBase();
    const Money tarifa = Currency(QStringLiteral("TVTarifaVenta"));
    Money margen;
    if (kind == 1) {
        margen = CalcMargenSobreCoste(coste, tarifa);
    } else {
        margen = CalcMargenSobreVenta(coste, tarifa);
        // A margin over sale reaches 100 when the cost is zero or less: (100 - 0) / 100. No price
        // can be worked back from it, as that would divide by zero, and ValidateMargenVenta would
        // refuse it, so 0 is stored.
        if (margen >= Money::FromInt(100)) margen = Money();
    }
    // There is no Edit here, unlike in RecalcTarifaVenta: the caller must already be editing or
    // inserting the product.
    FieldByName(QStringLiteral("TVMargen"))->SetAsCurrency(margen);
}

TdcProductosTarifas* TdcProductos::CrearTarifasEspeciales()
{
    // The one step TdcProductosPrecios replaces, so that TarifasEspeciales connects either kind in
    // the same way.
    return CreateDataComponent<TdcProductosTarifas>(this, Connection());
}

TdcProductosTarifas* TdcProductos::TarifasEspeciales()
{
    // Made at the first request and kept. It is given this component and its query as master, so
    // the tariff rows can reach the product they belong to.
    if (!m_tarifas) {
        m_tarifas = CrearTarifasEspeciales();
        m_tarifas->SetProductos(this);
        m_tarifas->SetMasterDataSet(Query());
    }
    return m_tarifas;
}

void TdcProductos::CargarTarifasEspeciales(const QStringList& codigos)
{
    // Emptied first, so that a failed load does not leave record numbers of rows no longer there.
    m_tarifasCargadas.clear();
    TdcProductosTarifas* tarifas = TarifasEspeciales();
    // Each code starts with no rows. A product without tariffs is then known as loaded, and
    // RecalcTarifasEspeciales returns without a query of its own.
    for (const QString& codigo : codigos) m_tarifasCargadas.insert(codigo, {0, 0});
    // Ordering by Producto first puts the rows of a product together, which the first number and
    // the count rely on.
    SelectWhereIn(*tarifas, QStringLiteral("Producto"), codigos, QStringLiteral("Producto, Tarifa, Contador"));
    // Replaces the (0, 0) of the products that have rows. With two rows for P1, none for P2 and
    // one for P3 the map holds (1, 2), (0, 0) and (3, 1).
    m_tarifasCargadas.insert(IndexRowsBy(*tarifas, QStringLiteral("Producto")));
}

// Forgets the record numbers but leaves the rows in the tariff component. The next recalculation
// then reads the product's own rows.
void TdcProductos::ClearTarifasEspecialesCargadas() { m_tarifasCargadas.clear(); }

bool TdcProductos::RecalcTarifasEspeciales(bool confirm)
{
    if (!GetActive()) return false;
    TdcProductosTarifas* tarifas = TarifasEspeciales();
    const QString codigo = FieldByName(QStringLiteral("Codigo"))->AsString();
    // The rows loaded for a batch, else the product's own.
    int first = 1;
    int count = 0;
    const auto cargada = m_tarifasCargadas.constFind(codigo);
    // The numbers refer to the rows now open in the tariff component, so they mean nothing once it
    // is closed.
    if (cargada != m_tarifasCargadas.constEnd() && tarifas->GetActive()) {
        first = cargada->first;
        count = cargada->second;
    } else {
        // SelectOfProduct replaces the loaded rows, so the numbers kept for the other products
        // would point to wrong ones. After a code outside the batch, the rest are read one by one.
        m_tarifasCargadas.clear();
        if (tarifas->SelectOfProduct(codigo)) count = tarifas->DataSet()->RecordCount();
    }
    if (count == 0) return false;
    // Asked once for the whole product, before anything is written.
    if (confirm && !ConfirmYesNo(QStringLiteral("¿Recalcular Tarifas Especiales?"))) return false;
    // Posts the product if it is being edited or inserted, and does nothing otherwise.
    const auto postProduct = [this] {
        if (GetState() == TDataSetState::Edit || GetState() == TDataSetState::Insert) Post();
    };
    for (int n = 0; n < count; ++n) {
        // Record numbers count from 1: first 3 and count 2 visit records 3 and 4. A post must not
        // change the order of the rows during the loop.
        tarifas->DataSet()->SetRecNo(first + n);
        // Pending changes of the product are stored before its tariff is worked out, and those the
        // calculation itself may leave are stored after it.
        postProduct();
        tarifas->RecalcPrecioVenta(false);
        postProduct();
        // A row that the calculation did not touch is still in Browse and needs no post.
        if (tarifas->GetState() != TDataSetState::Browse) tarifas->Post();
    }
    // Pushed at the end, when the tariff rows are posted. The product's own AfterPost may not have
    // run at all, or may have run before the last of them.
    SyncGuardarProductoIf(SincronizarECommerce, Connection(), codigo);
    return true;
}

void TdcProductos::ValidateMargenVenta()
{
    // A margin over cost may well pass 100, as when a price is three times the cost; the limit
    // belongs to the margin over sale.
    if (GetTipoCalculoMargen() != 2) return;
    TField* margen = FieldByName(QStringLiteral("TVMargen"));
    // A margin over sale is a part of the price, and at 100 the cost would have no share left and
    // the price could not be calculated.
    if (margen->AsCurrency() > Money::FromUnits(999999))
        RaiseFieldError(margen,
                        QStringLiteral("El margen sobre venta no puede ser superior al ") + Money::FromInt(100).Format(0, false) +
                            QStringLiteral(" %"),
                        FieldByName(QStringLiteral("Codigo")));
}

void TdcProductos::ConfirmCosteSobreTarifa()
{
    // At most one question is asked: the net cost is looked at first and the last cost just when
    // the net one is within the tariff. A cost equal to the tariff asks nothing.
    const Money tarifa = Currency(QStringLiteral("TVTarifaVenta"));
    QString question;
    if (Currency(QStringLiteral("CALCosteNeto")) > tarifa)
        question = QStringLiteral("El Coste Neto es superior a la Tarifa de Venta\r\n¿Confirma?");
    else if (Currency(QStringLiteral("UltimoCoste")) > tarifa)
        question = QStringLiteral("El Ultimo Coste es superior a la Tarifa de Venta\r\n¿Confirma?");
    else
        return;
    // Each answer other than yes raises EAbort, so the caller's operation stops there.
    if (ShowMessageDlgEx(question, QString(), TMsgDlgType::mtConfirmation, mbYesNo, 2, false, 0) != mrYes)
        throw EAbort(QString());
}

void TdcProductos::ConfirmProductoWarnings()
{
    // Inside a transaction no check runs at all, not even that of a blocked product. A question
    // there would hold the transaction open until somebody answered it.
    if (Connection() && Connection()->InTransaction()) return;
    const QString nombre = FieldByName(QStringLiteral("Nombre"))->AsString();
    // Blocked comes first because it allows no answer: the operation stops before the questions
    // that the user could accept.
    if (FieldByName(QStringLiteral("Bloqueado"))->AsInteger() == 1)
        RaiseStopFmt(QStringLiteral("Producto Bloqueado: %s\r\n\r\nSi desea realizar operaciones con este Producto debera "
                                    "cambiar el estado en su ficha."),
                     {Variant(nombre)});
    // A product marked as "Baja" can still be used if the user agrees; declining raises EAbort.
    if (FieldByName(QStringLiteral("Estatus"))->AsInteger() == 1 &&
        !ConfirmYesNo(QStringLiteral("Este producto esta de Baja.") + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                          QStringLiteral("¿Desea Continuar?"),
                      nombre, 2))
        throw EAbort(QString());
    // Last, once the product has proved usable: its own notice, with the product's code passed
    // along for the notes.
    ConfirmAvisoConNotas(FieldByName(QStringLiteral("MensajeAviso"))->AsString(), nombre, TMsgDlgType::mtConfirmation,
                         QStringLiteral("TqzPR007"), Variant(FieldByName(QStringLiteral("Codigo"))->AsString()));
}

void TdcProductos::EditarComentario()
{
    ShowTextFormOf(DataSet(), QStringLiteral("Comentario"), true);
}

void TdcProductos::EditarMensajeAviso()
{
    ShowTextFormOf(DataSet(), QStringLiteral("MensajeAviso"), true);
}

const QStringList& TdcProductosPrecios::Columnas()
{
    // Built at the first call and then shared. The names written here, together with the two lists
    // added below, must cover what Campos, Sellos, Validate and CheckAccesoRestringido read.
    static const QStringList columnas = [] {
        QStringList names{QStringLiteral("Codigo"),        QStringLiteral("Nombre"),        QStringLiteral("TipoIVA"),
                          QStringLiteral("AccesoRestringido"), QStringLiteral("TVMargen"),  QStringLiteral("TVRedondeo"),
                          QStringLiteral("TVBaseCalculo"), QStringLiteral("TCActualizada"), QStringLiteral("TVActualizada"),
                          QStringLiteral("Actualizado"),   QStringLiteral("Operador"),      QStringLiteral("ProdAlternativo"),
                          QStringLiteral("EnlazarCon")};
        // The split needs the exact separator of kCosteNetoColumnas, a comma and one space;
        // another spacing would leave names that match no column.
        for (const QString& name : kCosteNetoColumnas.split(QStringLiteral(", "))) names << name;
        // The test for names already present is needed because the lists overlap:
        // TCCosteEstandard, TCRecargo1, TCRecargo2 and IPV are in both.
        for (const char* name : kNotNegative)
            if (!names.contains(QLatin1String(name))) names << QString::fromLatin1(name);
        return names;
    }();
    return columnas;
}

void TdcProductosPrecios::GetParams(TkxDCParams& params)
{
    // The base sets the table, and then just the list of columns is narrowed, so rules and
    // calculated fields stay those of TdcProductos.
    TdcProductos::GetParams(params);
    params.Fields = Columnas().join(u';');
}

TdcProductosTarifas* TdcProductosPrecios::CrearTarifasEspeciales()
{
    // The tariffs that go with the reduced component. TarifasEspeciales calls this and connects
    // the result to the product as usual.
    return CreateDataComponent<TdcProductosTarifasPrecios>(this, Connection());
}

void RegisterProductos()
{
    RegisterDataComponentClass<TdcProductos>();
}

} // namespace products
