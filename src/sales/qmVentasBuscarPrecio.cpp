/*
 * Works out the price and discounts of a sales line by trying sources in order: promotion, project
 * price, the customer's special price, then the line's tariff refined by group and quantity
 * discounts. The sources write into one result, and any of the first three ends the search by
 * returning true. The tariff, group and quantity lookups also work alone with their own queries;
 * inside the chain they share a snapshot that LeerDeUnaVez fills for one company, one customer and
 * a list of products, and they query the database for what it does not hold.
 */
#include "sales/qmVentasBuscarPrecio.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/dmProductos.h"
#include "products/dmProductosVariantes.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "sales/dmPromociones.h"
#include "sales/qmPromocionesVentas.h"
#include "sales/salesOptions.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace sales {

namespace {

// One presenter serves the whole program. As a function-local static it is built on first use,
// whatever the order in which other static objects are made.
TPreguntaUnidadesPresenter& UnidadesPresenterSlot()
{
    static TPreguntaUnidadesPresenter presenter;
    return presenter;
}

// With no presenter installed the proposed units are accepted unchanged, so a search can run
// without a window. An empty optional means the question was declined, and Promocion then does not
// apply the promotion.
std::optional<QString> PreguntarUnidades(const TPreguntaUnidadesPromocion& pregunta)
{
    if (UnidadesPresenterSlot()) return UnidadesPresenterSlot()(pregunta);
    return pregunta.Propuesta;
}

TkxQuery* PreparedLookup(QObject* owner, TkxConnection* connection, const QStringList& lines)
{
    auto* q = new TkxQuery(owner);
    q->SetConnection(connection);
    q->SetSQL(lines);
    return q;
}

// Runs a prepared query again in the current company with the values
// given; true when it returned a row.
bool RunLookup(TkxQuery& q, std::initializer_list<std::pair<const char*, Variant>> values)
{
    // Every statement run through here must contain PARAM_EMPRESA. Callers read their fields from
    // the query right after a true result, before anything runs the same query again.
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    for (const auto& [name, value] : values) q.ParamByName(QString::fromLatin1(name)).SetValue(value);
    RerunQuery(q);
    return !q.IsEmpty();
}

// A connection of the lookup's own that only reads, when none is given.
TkxConnection* ReadingConnection(TkxConnection* given, std::unique_ptr<TkxConnection>& own)
{
    // A given connection is only borrowed. A new one is handed to `own`, so the lookup owns it and
    // the pointer returned must not be deleted.
    if (given) return given;
    own = CreateFormsConnection();
    own->SetMode(1);
    own->Open();
    return own.get();
}

QString TextOf(const TkxQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name))->AsString(); }
Money AmountOf(const TkxQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name))->AsCurrency(); }

// A bound of a validity period counts only when it is set.
std::optional<QDateTime> BoundOf(const TField* f)
{
    // A null and any date up to 30 December 1899 both count as not set, which leaves that side of
    // the period open.
    if (f->IsNull() || f->AsDateTime().date() <= QDate(1899, 12, 30)) return std::nullopt;
    return f->AsDateTime();
}

// The validity period of a row, its bounds that are set.
struct TVigencia {
    std::optional<QDateTime> Inicio, Fin;
};

TVigencia VigenciaOf(const TkxQuery& q)
{
    return {BoundOf(q.FieldByName(QStringLiteral("FechaInicio"))), BoundOf(q.FieldByName(QStringLiteral("FechaFin")))};
}

// Valid on the date: neither a set start after it nor a set end before it.
bool ValidOnDate(const TVigencia& v, const QDateTime& fecha)
{
    // The comparisons are strict, so a date equal to a bound is valid. They include the time of
    // day: an end of 31 March 00:00 accepts that very moment but not 31 March 10:00.
    if (v.Inicio && *v.Inicio > fecha) return false;
    if (v.Fin && *v.Fin < fecha) return false;
    return true;
}

bool ValidOnDate(const TkxQuery& q, const QDateTime& fecha) { return ValidOnDate(VigenciaOf(q), fecha); }

// A category one level up (A:B:C gives A:B); empty at the top.
QString ParentCategoryOf(const QString& categoria)
{
    const int at = categoria.lastIndexOf(products::ProductsOptions().SepSubCategorias);
    return at < 0 ? QString() : categoria.left(at);
}

// Reads q for the category and each category above it until a row comes.
bool ClimbCategories(TkxQuery& q, const char* keyName, const Variant& key, QString categoria)
{
    // On success the query is left on the row found, and the caller reads dates and discounts from
    // it. The nearest level wins: for A:B:C the keys tried are A:B:C, A:B and A, so a row for A:B
    // hides one for A.
    while (!categoria.isEmpty()) {
        if (RunLookup(q, {{keyName, key}, {"PARAM_CATEGORIA", Variant(categoria)}})) return true;
        categoria = ParentCategoryOf(categoria);
    }
    return false;
}

Money TimesFactor(Money factor, Money value) { return masters::ApplyCurrencyRate(factor, value); }

bool VentaIvaIncluido() { return products::ProductsOptions().PrecioVentaIVAIncluido; }

// A price taken as VAT-inclusive in a VAT-inclusive company: kept in
// precioConIVA, the net price worked out with the VAT only.
void TakeAsVatInclusive(Money iva, Money& precio, Money& precioConIVA)
{
    // Call it once for each price read from a table: it overwrites `precio` with the net amount,
    // and a second call would take the tax out again. In a company with net prices both amounts
    // stay as they were.
    if (!VentaIvaIncluido()) return;
    precioConIVA = precio;
    precio = products::CalcBaseFromPrecioConIVA(precio, iva, Money(), Money());
}

const QStringList kCodDtoCantVent{QStringLiteral("SELECT CodDtoCantVent FROM Productos"),
                                  QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PRODUCTO")};
// TqzVentasBuscarDtoCant relies on this order, because it stops at the first minimum above the
// quantity. PARAM_PRODUCTO receives the code chosen by CodigoDtoCantDe, which can differ from the
// product's own.
const QStringList kDtosVenta{QStringLiteral("SELECT CantMinima, PrecioVenta, Dto FROM ProductosDtosVenta"),
                             QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_PRODUCTO"),
                             QStringLiteral("ORDER BY CantMinima")};

// The code whose quantity prices a product uses: its CodDtoCantVent, else
// its own.
QString CodigoDtoCantDe(const QString& codigo, const QString& codDtoCantVent)
{
    // A product P1 with CodDtoCantVent G7 uses the rows stored under G7; when that field is blank
    // it uses those under P1.
    const QString code = codDtoCantVent.trimmed();
    return code.isEmpty() ? codigo : code;
}

// The same read for the product; nullopt without product.
std::optional<QString> CodigoDtoCant(TkxQuery& producto, const QString& codigo)
{
    if (!RunLookup(producto, {{"PARAM_PRODUCTO", Variant(codigo)}})) return std::nullopt;
    return CodigoDtoCantDe(codigo, TextOf(producto, "CodDtoCantVent"));
}

// The rows the search reads, as it reads them, whether per line or at once.
struct TFilaTarifa {
    QString Tarifa, Unidad, Moneda;
    TVigencia Vigencia;
    Money PrecioVenta, Dto;
};
TFilaTarifa FilaTarifaOf(const TkxQuery& q)
{
    // Filled by position, so the values must keep the order of the fields in TFilaTarifa. Both
    // tariff statements, per product and in pieces, must select all these columns.
    return {TextOf(q, "Tarifa"), TextOf(q, "Unidad"), TextOf(q, "Moneda"), VigenciaOf(q), AmountOf(q, "PrecioVenta"),
            AmountOf(q, "Dto")};
}
QList<TFilaTarifa> FilasTarifaOf(TkxQuery& q)
{
    // The query's order is kept in the list, and it matters: of the rows that fit, the price
    // search takes the last.
    QList<TFilaTarifa> filas;
    for (q.First(); !q.Eof(); q.Next()) filas << FilaTarifaOf(q);
    return filas;
}

struct TFilaDtoCant {
    Money CantMinima, PrecioVenta, Dto;
};
TFilaDtoCant FilaDtoCantOf(const TkxQuery& q)
{
    return {AmountOf(q, "CantMinima"), AmountOf(q, "PrecioVenta"), AmountOf(q, "Dto")};
}
QList<TFilaDtoCant> FilasDtoCantOf(TkxQuery& q)
{
    QList<TFilaDtoCant> filas;
    for (q.First(); !q.Eof(); q.Next()) filas << FilaDtoCantOf(q);
    return filas;
}

// The customer's own row for one product. With an empty Tarifa and a non-zero Precio it fixes the
// price; in the other cases PrecioEspecial goes through a tariff and the row only adds its
// discounts.
struct TPrecioCliente {
    QString Tarifa;
    Money Precio, Dto1, Dto2, Dto3;
    QString ReferenciaCliente;
    TVigencia Vigencia;
};
TPrecioCliente PrecioClienteOf(const TkxQuery& q)
{
    return {TextOf(q, "Tarifa"),   AmountOf(q, "Precio"), AmountOf(q, "Dto1"), AmountOf(q, "Dto2"), AmountOf(q, "Dto3"),
            TextOf(q, "ReferenciaCliente"), VigenciaOf(q)};
}

// What the search reads of a product's own row.
struct TDatosProducto {
    // LeerDeUnaVez fills this by position, so the order of the fields counts.
    // TqzVentasBuscarPrecios, when it reads by itself, sets only the first three, the ones its own
    // statement selects.
    Money TVTarifaVenta, TVDto;
    int DimVariantes = 0;
    QString Categoria;
    int PermiteDtoClieProd = 0;
    QString CodDtoCantVent;
};

struct TDatosCliente {
    QString Categoria;
    int PermiteDtoCategoria = 0;
};
TDatosCliente DatosClienteOf(const TkxQuery& q)
{
    return {TextOf(q, "Categoria"), q.FieldByName(QStringLiteral("PermiteDtoCategoria"))->AsInteger()};
}

// Products read by one statement of LeerDeUnaVez: a longer list is read in
// pieces, and a shorter one is padded with its last product, so that one
// prepared statement serves every list.
constexpr int kProductosPorLectura = 32;

// Reads `q` (conditions on IN lists of :PARAM_IN0 ...) once per piece of
// the list, `fila` called on each row.
template <class Fila> void LeerEnTrozos(TkxQuery& q, const QStringList& productos, const Fila& fila)
{
    // With 40 products the first piece binds positions 0 to 31; the second binds 32 to 39 and
    // repeats 39 in the 24 parameters left. Repeated values in an IN list do not repeat rows, so
    // `fila` sees each row once as long as the list itself has no duplicates.
    for (qsizetype desde = 0; desde < productos.size(); desde += kProductosPorLectura) {
        const qsizetype hasta = std::min<qsizetype>(productos.size(), desde + kProductosPorLectura);
        for (int n = 0; n < kProductosPorLectura; ++n)
            q.ParamByName(QStringLiteral("PARAM_IN%1").arg(n)).SetValue(Variant(productos.at(std::min(desde + n, hasta - 1))));
        // Other parameters, such as PARAM_CLIENTE, are set by the caller before the call and hold
        // for all the pieces.
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        RerunQuery(q);
        for (q.First(); !q.Eof(); q.Next()) fila(q);
    }
}

QString ListaIn()
{
    // The placeholders made here and the values bound in LeerEnTrozos both go by
    // kProductosPorLectura; change the names or the count in one place and the other must follow.
    QStringList params;
    for (int n = 0; n < kProductosPorLectura; ++n) params << QStringLiteral(":PARAM_IN%1").arg(n);
    return QStringLiteral(" IN (") + params.join(QStringLiteral(", ")) + u')';
}

} // namespace

// What LeerDeUnaVez read, by product (every product asked for is there,
// nullopt or empty when it had no row).
struct TLecturaPrecios {
    // Set as the last step of LeerDeUnaVez. While it is false, no lookup is answered from the
    // snapshot.
    bool Leida = false;
    int Empresa = 0;
    int Cliente = 0;
    std::optional<TDatosCliente> DatosCliente;
    QHash<QString, std::optional<TDatosProducto>> Productos;
    QHash<QString, QList<TFilaTarifa>> Tarifas;
    QHash<QString, std::optional<TPrecioCliente>> PreciosCliente;
    // By the code whose quantity prices the products read use.
    QHash<QString, QList<TFilaDtoCant>> DtosCant;

    // The snapshot counts only in the company it was read for; after a change of company the
    // lookups go back to their queries until the next read.
    bool DeEmpresa() const { return Leida && Empresa == CurrentCompany(); }
    // What was read under the key, or nullptr when the key was not read.
    template <class T> const T* Leido(const QHash<QString, T>& tabla, const QString& clave) const
    {
        // Callers tell two kinds of absence apart: nullptr means the key was not read, so the
        // database must be asked, while a pointer to nullopt or to an empty list means it was read
        // and has no row, so no query is needed. The pointer leads into the map and is good only
        // until the snapshot is next changed.
        if (!DeEmpresa()) return nullptr;
        const auto it = tabla.constFind(clave);
        return it == tabla.constEnd() ? nullptr : &*it;
    }
    const std::optional<TDatosProducto>* Producto(const QString& codigo) const { return Leido(Productos, codigo); }
    const QList<TFilaTarifa>* TarifasDe(const QString& producto) const { return Leido(Tarifas, producto); }
    const std::optional<TDatosCliente>* DelCliente(int cliente) const
    {
        // The data of one customer is held. Asking for another gives nullptr, which sends the
        // caller to its own query, and PrecioCliente below does the same.
        return DeEmpresa() && Cliente == cliente ? &DatosCliente : nullptr;
    }
    const std::optional<TPrecioCliente>* PrecioCliente(int cliente, const QString& producto) const
    {
        return Cliente == cliente ? Leido(PreciosCliente, producto) : nullptr;
    }
    const QList<TFilaDtoCant>* DtosCantDe(const QString& codigo) const { return Leido(DtosCant, codigo); }
};

TPreguntaUnidadesPresenter SetPreguntaUnidadesPresenter(TPreguntaUnidadesPresenter presenter)
{
    // The previous presenter is handed back so that a caller can install its own for a while and
    // then restore the old one.
    return std::exchange(UnidadesPresenterSlot(), std::move(presenter));
}

// ------------------------------------------------------------ tariff price

TqzVentasBuscarPrecios::TqzVentasBuscarPrecios(QObject* owner, TkxConnection* connection) : QObject(owner)
{
    TkxConnection* c = connection ? connection : MainConnection();
    m_producto = PreparedLookup(this, c,
                          {QStringLiteral("SELECT TVTarifaVenta, TVDto, DimVariantes FROM Productos"),
                           QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PRODUCTO")});
    // Every row of the product, in Contador order: the tariff is compared
    // here, without letter case, and the last row that passes is the same
    // on every backend.
    m_tarifas = PreparedLookup(this, c,
                         {QStringLiteral("SELECT Contador, Tarifa, Unidad, Moneda, FechaInicio, FechaFin, PrecioVenta, Dto "
                                         "FROM ProductosTarifas"),
                          QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_PRODUCTO"),
                          QStringLiteral("ORDER BY Contador")});
    m_variante = PreparedLookup(this, c,
                          {QStringLiteral("SELECT PrecioVenta, DtoVenta, CodBarras FROM ProductosVariantesPrecios"),
                           QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND CodProducto = :PARAM_PRODUCTO AND ClaveVariante = :PARAM_CLAVE")});
}

TqzVentasBuscarPrecios::~TqzVentasBuscarPrecios() = default;

void TqzVentasBuscarPrecios::Execute(const QString& producto, const QString& atributo1, const QString& atributo2,
                                     const QString& atributo3, const QString& tarifa, const QDateTime& fecha,
                                     const QString& unidadMedida, Money factor, const QString& moneda, Money iva,
                                     Money& precio, Money& dto, Money& precioConIVA, QString& codEAN)
{
    // The three amounts start at zero on every call, so nothing of an earlier source survives in
    // them. codEAN is left as it came and changes only when a variant with a barcode is found.
    precio = dto = precioConIVA = Money();
    if (producto.isEmpty()) return;
    // A negative factor counts as one. A zero factor means that nothing is multiplied, not a price
    // of zero.
    if (factor < Money()) factor = Money::FromInt(1);
    const bool hasFactor = !factor.IsZero();

    QList<TFilaTarifa> leidas;
    // An empty list from the snapshot is an answer too and avoids the query. Otherwise the rows
    // are read into `leidas`, declared outside the block because `filas` points to it through the
    // loop.
    const QList<TFilaTarifa>* filas = m_lectura ? m_lectura->TarifasDe(producto) : nullptr;
    if (!filas) {
        RunLookup(*m_tarifas, {{"PARAM_PRODUCTO", Variant(producto)}});
        leidas = FilasTarifaOf(*m_tarifas);
        filas = &leidas;
    }
    bool passed = false;
    for (const TFilaTarifa& row : *filas) {
        // Of the tariff named (letter case aside); without a name, of none.
        if (tarifa.isEmpty() ? !row.Tarifa.isEmpty() : row.Tarifa.compare(tarifa, Qt::CaseInsensitive) != 0) continue;
        // An empty unit or currency in the row fits every line; a filled one must be equal, letter
        // case included, unlike the tariff's name.
        if (!row.Unidad.isEmpty() && row.Unidad != unidadMedida) continue;
        if (!row.Moneda.isEmpty() && row.Moneda != moneda) continue;
        if (!ValidOnDate(row.Vigencia, fecha)) continue;
        // A row for a unit of measure already prices that unit.
        precio = row.PrecioVenta;
        // A row without a unit prices one base unit: 2.50 with a factor of 12 gives 30.00. The
        // loop has no break, so a later row that fits replaces price and discount together.
        if (hasFactor && row.Unidad.isEmpty()) precio = TimesFactor(factor, precio);
        dto = row.Dto;
        passed = true;
    }
    // The product's own sale price is used only when no tariff row fitted. If the product has no
    // row either, the method leaves with all amounts at zero.
    if (!passed) {
        std::optional<TDatosProducto> datos;
        if (const std::optional<TDatosProducto>* leido = m_lectura ? m_lectura->Producto(producto) : nullptr) {
            datos = *leido;
        } else if (RunLookup(*m_producto, {{"PARAM_PRODUCTO", Variant(producto)}})) {
            datos.emplace();
            datos->TVTarifaVenta = AmountOf(*m_producto, "TVTarifaVenta");
            datos->TVDto = AmountOf(*m_producto, "TVDto");
            datos->DimVariantes = m_producto->FieldByName(QStringLiteral("DimVariantes"))->AsInteger();
        }
        if (!datos) return;
        precio = datos->TVTarifaVenta;
        dto = datos->TVDto;
        if (datos->DimVariantes > 0 &&
            RunLookup(*m_variante, {{"PARAM_PRODUCTO", Variant(producto)},
                              {"PARAM_CLAVE", Variant(products::JoinAtributosVariante(atributo1, atributo2, atributo3))}})) {
            // Price and discount are replaced one by one, so a variant can carry just one of them:
            // a product at 10.00 with 5 % and a variant at 12.00 with 0 % give 12.00 with 5 %.
            const Money variantPrice = AmountOf(*m_variante, "PrecioVenta");
            if (variantPrice > Money()) precio = variantPrice;
            const Money variantDto = AmountOf(*m_variante, "DtoVenta");
            if (!variantDto.IsZero()) dto = variantDto;
            const QString barcode = TextOf(*m_variante, "CodBarras");
            if (!barcode.isEmpty()) codEAN = barcode;
        }
        // Applied after the variant's price is in, so that it multiplies whichever of the two
        // prices was kept.
        if (hasFactor) precio = TimesFactor(factor, precio);
    }
    // Comes last, once the factor is in, so that the net price and the price with VAT are for the
    // same unit of measure.
    TakeAsVatInclusive(iva, precio, precioConIVA);
}

// ------------------------------------------------------------ group discounts

TqzVentasBuscarClienteDtos::TqzVentasBuscarClienteDtos(QObject* owner, TkxConnection* connection) : QObject(owner)
{
    TkxConnection* c = ReadingConnection(connection, m_own);
    m_producto = PreparedLookup(this, c,
                          {QStringLiteral("SELECT Categoria, PermiteDtoClieProd FROM Productos"),
                           QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PRODUCTO")});
    m_cliente = PreparedLookup(this, c,
                         {QStringLiteral("SELECT Categoria, PermiteDtoCategoria FROM Clientes"),
                          QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_Cliente")});
    // Both discount statements select the same columns, because `take` and ValidOnDate read either
    // query by these names.
    const QString columns = QStringLiteral("SELECT Tarifa, Dto1, Dto2, Dto3, FechaInicio, FechaFin");
    m_categorias = PreparedLookup(this, c,
                            {columns, QStringLiteral("FROM CategoriasDtos"),
                             QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND CategoriaCliente = :PARAM_CATCLIENTE AND "
                                            "CategoriaProducto = :PARAM_CATEGORIA")});
    m_clientesDtos = PreparedLookup(this, c,
                              {columns, QStringLiteral("FROM ClientesDtos"),
                               QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cliente = :PARAM_Cliente AND "
                                              "CategoriaProducto = :PARAM_CATEGORIA")});
}

TqzVentasBuscarClienteDtos::~TqzVentasBuscarClienteDtos() = default;

void TqzVentasBuscarClienteDtos::Execute(int cliente, const QString& producto, const QDateTime& fecha,
                                         TqzDescuentosGrupo& result)
{
    result = TqzDescuentosGrupo();
    if (producto.isEmpty()) return;
    QString catCliente, catProducto;
    int permiteCategoria = 0, permiteClieProd = 0;
    std::optional<TDatosCliente> datosCliente;
    // A customer read before but without a row comes as nullopt: the category stays empty and the
    // flag 0, which rules out the category discounts below.
    if (const std::optional<TDatosCliente>* leido = m_lectura ? m_lectura->DelCliente(cliente) : nullptr)
        datosCliente = *leido;
    else if (RunLookup(*m_cliente, {{"PARAM_Cliente", Variant(static_cast<long long>(cliente))}}))
        datosCliente = DatosClienteOf(*m_cliente);
    if (datosCliente) {
        catCliente = datosCliente->Categoria;
        permiteCategoria = datosCliente->PermiteDtoCategoria;
    }
    if (const std::optional<TDatosProducto>* leido = m_lectura ? m_lectura->Producto(producto) : nullptr) {
        if (*leido) {
            catProducto = (*leido)->Categoria;
            permiteClieProd = (*leido)->PermiteDtoClieProd;
        }
    } else if (RunLookup(*m_producto, {{"PARAM_PRODUCTO", Variant(producto)}})) {
        catProducto = TextOf(*m_producto, "Categoria");
        permiteClieProd = m_producto->FieldByName(QStringLiteral("PermiteDtoClieProd"))->AsInteger();
    }
    // Tariff and discounts are replaced as a set, zeros included, so the second agreement taken
    // leaves nothing of the first.
    const auto take = [&](const TkxQuery& q) {
        result.Tarifa = TextOf(q, "Tarifa");
        result.Dto1 = AmountOf(q, "Dto1");
        result.Dto2 = AmountOf(q, "Dto2");
        result.Dto3 = AmountOf(q, "Dto3");
    };
    // ClimbCategories must run before ValidOnDate, which reads the row it found. Only that row's
    // dates are tested: when they do not cover the date, the climb is not resumed at a higher
    // category.
    if (permiteCategoria != 0 && !catCliente.isEmpty() && !catProducto.isEmpty() &&
        ClimbCategories(*m_categorias, "PARAM_CATCLIENTE", Variant(catCliente), catProducto) && ValidOnDate(*m_categorias, fecha))
        take(*m_categorias);
    // Runs second so that an agreement with this very customer replaces the one for its category.
    // It depends on the product's PermiteDtoClieProd and works for a customer without a category.
    if (permiteClieProd != 0 && !catProducto.isEmpty() &&
        ClimbCategories(*m_clientesDtos, "PARAM_Cliente", Variant(static_cast<long long>(cliente)), catProducto) &&
        ValidOnDate(*m_clientesDtos, fecha))
        take(*m_clientesDtos);
}

// ------------------------------------------------------------ quantity discount

TqzVentasBuscarDtoCant::TqzVentasBuscarDtoCant(QObject* owner, TkxConnection* connection) : QObject(owner)
{
    TkxConnection* c = ReadingConnection(connection, m_own);
    m_producto = PreparedLookup(this, c, kCodDtoCantVent);
    m_dtos = PreparedLookup(this, c, kDtosVenta);
}

TqzVentasBuscarDtoCant::~TqzVentasBuscarDtoCant() = default;

bool TqzVentasBuscarDtoCant::Execute(const QString& producto, Money& dto, Money cantidad, Money& precio)
{
    dto = precio = Money();
    if (producto.isEmpty() || cantidad.IsZero()) return false;
    std::optional<QString> code;
    // When the snapshot knows the product but it has no row, `code` stays unset and the search
    // ends without a query.
    if (const std::optional<TDatosProducto>* leido = m_lectura ? m_lectura->Producto(producto) : nullptr) {
        if (*leido) code = CodigoDtoCantDe(producto, (*leido)->CodDtoCantVent);
    } else {
        code = CodigoDtoCant(*m_producto, producto);
    }
    if (!code) return false;
    QList<TFilaDtoCant> leidas;
    const QList<TFilaDtoCant>* filas = m_lectura ? m_lectura->DtosCantDe(*code) : nullptr;
    if (!filas) {
        RunLookup(*m_dtos, {{"PARAM_PRODUCTO", Variant(*code)}});
        leidas = FilasDtoCantOf(*m_dtos);
        filas = &leidas;
    }
    // Returns, with a negative quantity, reach the same steps as sales. With minimums of 10, 50
    // and 100, a quantity of -60 counts as 60: the rows for 10 and 50 are taken in turn, 100 stops
    // the loop, and the values for 50 remain.
    const Money magnitude = cantidad < Money() ? -cantidad : cantidad;
    for (const TFilaDtoCant& fila : *filas) {
        if (fila.CantMinima > magnitude) break;
        precio = fila.PrecioVenta;
        dto = fila.Dto;
    }
    // True says that the code has quantity prices, not that one was reached: with a lowest minimum
    // of 10 and a quantity of 5 the result is true and both outputs are zero.
    return !filas->isEmpty();
}

TqzVentasTieneTarifasEscalares::TqzVentasTieneTarifasEscalares(QObject* owner, TkxConnection* connection)
    : QObject(owner)
{
    TkxConnection* c = ReadingConnection(connection, m_own);
    m_producto = PreparedLookup(this, c, kCodDtoCantVent);
    m_dtos = PreparedLookup(this, c, kDtosVenta);
}

TqzVentasTieneTarifasEscalares::~TqzVentasTieneTarifasEscalares() = default;

bool TqzVentasTieneTarifasEscalares::Execute(const QString& producto)
{
    if (producto.isEmpty()) return false;
    const std::optional<QString> code = CodigoDtoCant(*m_producto, producto);
    // The quantity prices are looked up only when the product exists. This class has no snapshot,
    // so every call asks the database.
    return code && RunLookup(*m_dtos, {{"PARAM_PRODUCTO", Variant(*code)}});
}

// ------------------------------------------------------------ the chain

TqzVentasBuscarPrecioYDtos::TqzVentasBuscarPrecioYDtos(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
    // Made before the lookups get their raw pointers to it. Those stay good because OlvidarLectura
    // assigns over the same object and does not replace it.
    m_lectura = std::make_unique<TLecturaPrecios>();
    m_precios = new TqzVentasBuscarPrecios(this, m_connection);
    // These three receive `connection` as it was given, not m_connection: when it is null each
    // opens a reading connection of its own, while the price lookup and the queries below use the
    // program's.
    m_clienteDtos = new TqzVentasBuscarClienteDtos(this, connection);
    m_dtoCant = new TqzVentasBuscarDtoCant(this, connection);
    m_escalares = new TqzVentasTieneTarifasEscalares(this, connection);
    m_precios->m_lectura = m_lectura.get();
    m_clienteDtos->m_lectura = m_lectura.get();
    m_dtoCant->m_lectura = m_lectura.get();
    m_clientesPrecios = PreparedLookup(this, m_connection,
                                 {QStringLiteral("SELECT Tarifa, Precio, Dto1, Dto2, Dto3, ReferenciaCliente, FechaInicio, FechaFin"),
                                  QStringLiteral("FROM ClientesPrecios"),
                                  QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cliente = :PARAM_CLIENTE AND Producto = :PARAM_PRODUCTO")});
    m_proyecto = PreparedLookup(this, m_connection,
                          {QStringLiteral("SELECT Precio, Dto1, Dto2, Dto3 FROM ProyectosProductos"),
                           QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PROYECTO AND Producto = :PARAM_PRODUCTO")});
}

// Defined here and not in the header because TLecturaPrecios, which the object owns, is complete
// only in this source.
TqzVentasBuscarPrecioYDtos::~TqzVentasBuscarPrecioYDtos() = default;

void TqzVentasBuscarPrecioYDtos::OlvidarLectura() { *m_lectura = TLecturaPrecios(); }

void TqzVentasBuscarPrecioYDtos::LeerDeUnaVez(int cliente, const QStringList& productos)
{
    // The old snapshot goes first, and Leida turns true only at the end, so a read that breaks off
    // half-way leaves the lookups on their own queries.
    OlvidarLectura();
    QStringList lista;
    // Duplicates must go: a product present in two pieces would be read twice and have its tariff
    // rows appended twice. Empty codes are dropped, as the lookups return early for them.
    for (const QString& p : productos)
        if (!p.isEmpty() && !lista.contains(p)) lista << p;
    // Prepared at the first call and kept, so a chain that only prices single lines does not make
    // these five queries.
    if (!m_leerCliente) {
        const QString in = ListaIn();
        m_leerCliente = PreparedLookup(this, m_connection,
                                       {QStringLiteral("SELECT Categoria, PermiteDtoCategoria FROM Clientes"),
                                        QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CLIENTE")});
        m_leerPrecios = PreparedLookup(
            this, m_connection,
            {QStringLiteral("SELECT Producto, Tarifa, Precio, Dto1, Dto2, Dto3, ReferenciaCliente, FechaInicio, FechaFin"),
             QStringLiteral("FROM ClientesPrecios"),
             QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cliente = :PARAM_CLIENTE AND Producto") + in});
        m_leerProductos = PreparedLookup(
            this, m_connection,
            {QStringLiteral("SELECT Codigo, TVTarifaVenta, TVDto, DimVariantes, Categoria, PermiteDtoClieProd, CodDtoCantVent"),
             QStringLiteral("FROM Productos WHERE Empresa = :PARAM_EMPRESA AND Codigo") + in});
        // Contador orders the rows within each product as in the per-line statement, so that both
        // ways of reading end on the same last row.
        m_leerTarifas = PreparedLookup(
            this, m_connection,
            {QStringLiteral("SELECT Producto, Contador, Tarifa, Unidad, Moneda, FechaInicio, FechaFin, PrecioVenta, Dto"),
             QStringLiteral("FROM ProductosTarifas WHERE Empresa = :PARAM_EMPRESA AND Producto") + in,
             QStringLiteral("ORDER BY Producto, Contador")});
        m_leerDtos = PreparedLookup(this, m_connection,
                                    {QStringLiteral("SELECT Producto, CantMinima, PrecioVenta, Dto FROM ProductosDtosVenta"),
                                     QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto") + in,
                                     QStringLiteral("ORDER BY Producto, CantMinima")});
    }
    TLecturaPrecios& l = *m_lectura;
    l.Empresa = CurrentCompany();
    l.Cliente = cliente;
    if (RunLookup(*m_leerCliente, {{"PARAM_CLIENTE", Variant(static_cast<long long>(cliente))}}))
        l.DatosCliente = DatosClienteOf(*m_leerCliente);
    if (!lista.isEmpty()) {
        for (const QString& p : lista) {
            // The entries go in before any row is read: those still empty afterwards record that
            // the product was asked for and has no row.
            l.Productos.insert(p, std::nullopt);
            l.Tarifas.insert(p, {});
            l.PreciosCliente.insert(p, std::nullopt);
        }
        m_leerPrecios->ParamByName(QStringLiteral("PARAM_CLIENTE")).SetValue(Variant(static_cast<long long>(cliente)));
        LeerEnTrozos(*m_leerPrecios, lista, [&](const TkxQuery& q) {
            const auto it = l.PreciosCliente.find(TextOf(q, "Producto"));
            if (it != l.PreciosCliente.end()) *it = PrecioClienteOf(q);
        });
        // Filled while the products are read, since the codes for the quantity prices are known
        // only then; those prices must therefore be read after the products. A code shared by
        // several products is read once.
        QStringList codigosDtos;
        LeerEnTrozos(*m_leerProductos, lista, [&](const TkxQuery& q) {
            const QString codigo = TextOf(q, "Codigo");
            const auto it = l.Productos.find(codigo);
            if (it == l.Productos.end()) return;
            TDatosProducto d{AmountOf(q, "TVTarifaVenta"), AmountOf(q, "TVDto"), q.FieldByName(QStringLiteral("DimVariantes"))->AsInteger(),
                             TextOf(q, "Categoria"), q.FieldByName(QStringLiteral("PermiteDtoClieProd"))->AsInteger(),
                             TextOf(q, "CodDtoCantVent")};
            const QString codigoDtos = CodigoDtoCantDe(codigo, d.CodDtoCantVent);
            if (!codigosDtos.contains(codigoDtos)) codigosDtos << codigoDtos;
            *it = std::move(d);
        });
        LeerEnTrozos(*m_leerTarifas, lista, [&](const TkxQuery& q) {
            const auto it = l.Tarifas.find(TextOf(q, "Producto"));
            if (it != l.Tarifas.end()) it->append(FilaTarifaOf(q));
        });
        for (const QString& c : codigosDtos) l.DtosCant.insert(c, {});
        if (!codigosDtos.isEmpty())
            LeerEnTrozos(*m_leerDtos, codigosDtos, [&](const TkxQuery& q) {
                const auto it = l.DtosCant.find(TextOf(q, "Producto"));
                if (it != l.DtosCant.end()) it->append(FilaDtoCantOf(q));
            });
    }
    l.Leida = true;
}

bool TqzVentasBuscarPrecioYDtos::Promocion(const TBuscarPrecioLinea& l, Money factor, TqzPrecioYDtos& r)
{
    // Returning false sends the chain on to the next source, while true ends it. One promotion
    // kind returns false further down with its quantities already in `r`.
    if (!l.PermitePromociones || !SalesOptions().PromocionesVentasActivas) return false;
    if (!m_promociones) m_promociones = new TqzPromocionesVentas(this, m_connection);
    TqzPromocionesVentas& p = *m_promociones;
    if (!p.Execute(l.Cliente, l.Producto, l.Fecha, l.DimVariantes, l.Atributo1, l.Atributo2, l.Atributo3)) return false;
    const auto magnitude = [](Money m) { return m < Money() ? -m : m; };
    const Money minimo = p.UnidadesPedidoMinimo;
    // The line already carries this promotion and still reaches its minimum, so the search ends
    // with Aplicar false and nothing new in the result. With a minimum of 10, a line of 12 or -12
    // stops here, while one of 8 goes on to the question.
    if (l.PromocionLinea.compare(p.Codigo, Qt::CaseInsensitive) == 0 &&
        (minimo.IsZero() || (minimo > Money() && !(magnitude(l.Cantidad) < magnitude(minimo))))) {
        r.Aplicar = false;
        return true;
    }
    // A line still without quantity proposes the promotion's minimum.
    Money unidades = l.Cantidad.IsZero() ? minimo : l.Cantidad;
    // The units are asked for unless the promotion only changes the price and has no minimum; in
    // that case the line's own quantity is used.
    if (p.TipoPromocion != kPromocionPrecio || !minimo.IsZero()) {
        const std::optional<QString> answer = PreguntarUnidades(
            {QStringLiteral("Promoción"), p.Descripcion + QStringLiteral("\r\n") + QStringLiteral("Unidades:"),
             unidades.ToSqlText()});
        if (!answer) return false;
        // Text that is not a number counts as zero units, which the next test turns away whenever
        // the promotion has a minimum.
        unidades = Money::Parse(*answer).value_or(Money());
    }
    if (magnitude(minimo) > magnitude(unidades)) {
        ShowWarning(QStringLiteral("Esta cantidad no es suficiente para aplicar la promoción"));
        return false;
    }
    r.CodPromocion = p.Codigo;
    // Whole numbers cut toward zero, worked out on the exact amounts.
    const auto truncDiv = [](Money a, Money b) { return Money::FromInt(b.IsZero() ? 0 : a.Units() / b.Units()); };
    Money libres;
    // Free units are counted first and then turned into whole units of measure. With 24 units, 6
    // free for every 12 and a factor of 6: 24 / 12 = 2, times 6 is 12 free units, and 12 / 6 gives
    // 2 in `libres`. Without UnidadesCalculoSinCargo the units are multiplied by UnidadesSinCargo
    // directly.
    if (p.TipoPromocion == kPromocionUnidades || p.TipoPromocion == kPromocionTodo) {
        const Money regalo = p.UnidadesCalculoSinCargo.IsZero()
                                 ? unidades * p.UnidadesSinCargo
                                 : truncDiv(unidades, p.UnidadesCalculoSinCargo) * p.UnidadesSinCargo;
        libres = truncDiv(regalo, factor);
    }
    const Money pedidas = truncDiv(unidades, factor);
    // Continuing with 24 units and a factor of 6, `pedidas` is 4 and `libres` 2. When the gift is
    // added, 4 are invoiced, 6 delivered and Unidades is 36; otherwise the gift comes out of the
    // order, so 2 are invoiced, 4 delivered and Unidades is 24.
    r.CantAFacturar = p.TipoUnidadesRegalo == kRegaloAgregar ? pedidas : pedidas - libres;
    r.Cantidad = r.CantAFacturar + libres;
    r.Unidades = factor * r.Cantidad;
    // This kind gives only free units: the code and the quantities stay in `r`, and the later
    // sources of the chain supply price and discounts.
    if (p.TipoPromocion == kPromocionUnidades) return false;
    if (!p.Precio.IsZero()) {
        r.PrecioVenta = p.Precio;
        TakeAsVatInclusive(l.IVA, r.PrecioVenta, r.PrecioVentaConIVA);
    } else {
        // Without a price of its own the promotion uses the line's tariff. That call also writes
        // Dto1, so the promotion's discounts must be set after it.
        Tarifa(l, l.Tarifa, factor, r);
    }
    r.Dto1 = p.Dto1;
    r.Dto2 = p.Dto2;
    r.Dto3 = p.Dto3;
    return true;
}

bool TqzVentasBuscarPrecioYDtos::PrecioProyecto(const TBuscarPrecioLinea& l, Money factor, TqzPrecioYDtos& r)
{
    // A line without a project skips the query. A row found replaces price and all three
    // discounts, zeros included, and ends the chain.
    if (l.Proyecto.isEmpty() ||
        !RunLookup(*m_proyecto, {{"PARAM_PROYECTO", Variant(l.Proyecto)}, {"PARAM_PRODUCTO", Variant(l.Producto)}}))
        return false;
    r.PrecioVenta = TimesFactor(factor, AmountOf(*m_proyecto, "Precio"));
    r.Dto1 = AmountOf(*m_proyecto, "Dto1");
    r.Dto2 = AmountOf(*m_proyecto, "Dto2");
    r.Dto3 = AmountOf(*m_proyecto, "Dto3");
    return true;
}

void TqzVentasBuscarPrecioYDtos::Tarifa(const TBuscarPrecioLinea& l, const QString& tarifa, Money factor, TqzPrecioYDtos& r)
{
    // The discount found lands in Dto1, and price, Dto1 and PrecioVentaConIVA are reset even when
    // nothing is found. Callers therefore apply their own discounts after this call; Dto2 and Dto3
    // are not touched.
    m_precios->Execute(l.Producto, l.Atributo1, l.Atributo2, l.Atributo3, tarifa, l.Fecha, l.UnidadMedida, factor, l.Moneda,
                       l.IVA, r.PrecioVenta, r.Dto1, r.PrecioVentaConIVA, r.CodEAN);
}

bool TqzVentasBuscarPrecioYDtos::PrecioEspecial(const TBuscarPrecioLinea& l, Money factor, TqzPrecioYDtos& r)
{
    std::optional<TPrecioCliente> fila;
    // A snapshot entry without a value means that the customer has no row for the product, so the
    // database is not asked again.
    if (const std::optional<TPrecioCliente>* leida = m_lectura->PrecioCliente(l.Cliente, l.Producto))
        fila = *leida;
    else if (RunLookup(*m_clientesPrecios,
                       {{"PARAM_CLIENTE", Variant(static_cast<long long>(l.Cliente))}, {"PARAM_PRODUCTO", Variant(l.Producto)}}))
        fila = PrecioClienteOf(*m_clientesPrecios);
    if (!fila) return false;
    // Set before the dates are tested, so the customer's reference reaches the result even when
    // the row's price is out of its period and the chain goes on.
    r.ReferenciaCliente = fila->ReferenciaCliente;
    if (!ValidOnDate(fila->Vigencia, l.Fecha)) return false;
    const QString& tarifa = fila->Tarifa;
    const Money precio = fila->Precio;
    const Money dtos[3] = {fila->Dto1, fila->Dto2, fila->Dto3};
    Money* targets[3] = {&r.Dto1, &r.Dto2, &r.Dto3};
    // A fixed price brings its three discounts as they are, zeros included. A row that names a
    // tariff goes to the branch below even when it also has a price.
    if (tarifa.isEmpty() && !precio.IsZero()) {
        r.PrecioVenta = TimesFactor(factor, precio);
        if (VentaIvaIncluido()) {
            r.PrecioVentaConIVA = precio;
            r.PrecioVenta = products::CalcBaseFromPrecioConIVA(r.PrecioVenta, l.IVA, Money(), Money());
        }
        for (int i = 0; i < 3; ++i) *targets[i] = dtos[i];
        return true;
    }
    // Here only non-zero discounts replace those of the tariff: a tariff discount of 10 with row
    // discounts of 0, 5 and 0 ends as 10 and 5. The result is true in either case, so group and
    // quantity discounts are not applied.
    Tarifa(l, tarifa.isEmpty() ? l.Tarifa.toUpper() : tarifa, factor, r);
    for (int i = 0; i < 3; ++i)
        if (!dtos[i].IsZero()) *targets[i] = dtos[i];
    return true;
}

Money TqzVentasBuscarPrecioYDtos::CosteEstandar(const QString& producto, Money factor)
{
    // The statement also selects the columns of the net cost, because CosteNeto works on the same
    // query.
    if (!m_coste)
        m_coste = PreparedLookup(this, m_connection,
                           {QStringLiteral("SELECT ") + products::kCosteNetoColumnas + QStringLiteral(" FROM Productos"),
                            QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PRODUCTO")});
    if (producto.trimmed().isEmpty() || !RunLookup(*m_coste, {{"PARAM_PRODUCTO", Variant(producto)}})) return Money();
    const Money coste = AmountOf(*m_coste, "TCCosteEstandard");
    return factor.IsZero() ? coste : TimesFactor(factor, coste);
}

std::optional<Money> TqzVentasBuscarPrecioYDtos::CosteNeto(const QString& producto)
{
    // Called for its query, not for its amount: the net cost is worked out from the row that
    // m_coste then holds. The zero factor avoids a needless multiplication.
    CosteEstandar(producto, Money());
    if (m_coste->IsEmpty()) return std::nullopt;
    return products::CosteNetoProducto(*m_coste);
}

TqzPrecioYDtos TqzVentasBuscarPrecioYDtos::Execute(const TBuscarPrecioLinea& l)
{
    TqzPrecioYDtos r;
    // From here on the factor is above zero, which Promocion relies on when it divides units by
    // it.
    const Money factor = l.CantidadPorUnidad > Money() ? l.CantidadPorUnidad : Money::FromInt(1);
    // The order of these three calls is the order of precedence. Even when Promocion returns
    // false, `r` may already hold a promotion's code and quantities, so the same `r` must go on to
    // the next ones.
    if (Promocion(l, factor, r)) return r;
    if (PrecioProyecto(l, factor, r)) return r;
    if (PrecioEspecial(l, factor, r)) return r;

    const QString tarifa = l.Tarifa.toUpper();
    // Two tariff names stand for costs and are not looked up in the tariff table. The purchase
    // tariff goes on to the group and quantity steps below; a net cost that is found returns at
    // once, without discounts.
    if (tarifa == masters::kTarifaCompra) {
        r.PrecioVenta = CosteEstandar(l.Producto, factor);
    } else if (tarifa == masters::kCosteNeto) {
        if (const std::optional<Money> coste = CosteNeto(l.Producto)) {
            r.PrecioVenta = TimesFactor(factor, *coste);
            return r;
        }
    } else {
        Tarifa(l, tarifa, factor, r);
    }

    TqzDescuentosGrupo grupo;
    m_clienteDtos->Execute(l.Cliente, l.Producto, l.Fecha, grupo);
    // A group agreement may name a tariff of its own, which prices the line again and resets Dto1.
    // Its discounts must follow, and only those that are not zero replace the tariff's.
    if (!grupo.Tarifa.isEmpty()) Tarifa(l, grupo.Tarifa, factor, r);
    Money* targets[3] = {&r.Dto1, &r.Dto2, &r.Dto3};
    const Money dtos[3] = {grupo.Dto1, grupo.Dto2, grupo.Dto3};
    for (int i = 0; i < 3; ++i)
        if (!dtos[i].IsZero()) *targets[i] = dtos[i];

    // The quantity step looks at the line's quantity, not at the one a promotion may have put in
    // `r`. Its discount goes into DtoCantidad, apart from the other three, and its price replaces
    // the one found so far only when it is not zero.
    if (!l.Cantidad.IsZero() && l.PermiteDtoCant != 0) {
        Money precio;
        m_dtoCant->Execute(l.Producto, r.DtoCantidad, l.Cantidad, precio);
        if (!precio.IsZero()) {
            // Converted like every other tariff price (never used as a net
            // price in a VAT-inclusive company); not multiplied by the factor.
            r.PrecioVenta = precio;
            TakeAsVatInclusive(l.IVA, r.PrecioVenta, r.PrecioVentaConIVA);
        }
    }
    return r;
}

// ------------------------------------------------------------ the customer's references

QString TqzVentasBuscarPrecioYDtos::GetReferenciaCliente(int cliente, const QString& producto)
{
    // Reads the table on every call, not the snapshot, and takes no account of the row's validity
    // dates.
    if (!RunLookup(*m_clientesPrecios, {{"PARAM_CLIENTE", Variant(static_cast<long long>(cliente))}, {"PARAM_PRODUCTO", Variant(producto)}}))
        return QString();
    return TextOf(*m_clientesPrecios, "ReferenciaCliente");
}

QString TqzVentasBuscarPrecioYDtos::GetProductoDeReferencia(int cliente, const QString& referencia)
{
    // A query local to the call, so the prepared ones keep their rows. An empty text means that no
    // product of this customer has the reference.
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT Producto FROM ClientesPrecios"),
              QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cliente = :PARAM_CLIENTE AND ReferenciaCliente = :PARAM_REFERENCIA")});
    if (!RunLookup(q, {{"PARAM_CLIENTE", Variant(static_cast<long long>(cliente))}, {"PARAM_REFERENCIA", Variant(referencia)}}))
        return QString();
    return TextOf(q, "Producto");
}

void TqzVentasBuscarPrecioYDtos::SetReferenciaCliente(int cliente, const QString& producto, const QString& referencia)
{
    if (producto.isEmpty()) return;
    if (!m_referencias) {
        // Made through the registry: its class is built where it is defined.
        m_referencias = CreateDataComponentByName(QStringLiteral("TdcClientesPrecios"), this, m_connection);
        m_referencias->DisableControls();
    }
    TkxDataComponent* precios = m_referencias;
    const Variant key = VarArrayOf({Variant(static_cast<long long>(cliente)), Variant(producto)});
    // An existing row is edited, so its prices and discounts are kept and only the reference
    // changes; otherwise a row is added, and its key fields must be filled before Post. An empty
    // reference is written as such and does not delete the row.
    if (precios->SelectByPK(key)) {
        precios->Edit();
    } else {
        precios->Append();
        precios->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(cliente);
        precios->FieldByName(QStringLiteral("Producto"))->SetAsString(producto);
    }
    precios->FieldByName(QStringLiteral("ReferenciaCliente"))->SetAsString(referencia);
    precios->Post();
}

bool TqzVentasBuscarPrecioYDtos::TieneTarifasEscalares(const QString& producto) { return m_escalares->Execute(producto); }

} // namespace sales
