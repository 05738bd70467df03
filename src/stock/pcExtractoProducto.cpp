/*
 * Builds the stock ledger of one product: a header with the selection and its totals, and a view
 * of movements, oldest first, each with the balance after it. Cargar takes the selection from the
 * header, reads the totals and then the newest page. Pages are read from newest to oldest because
 * the balance is known only at the end: it starts from the stock total and is undone line by line.
 * The selection, page key, balance and counter stay in Private between pages, so CargarMas can put
 * older lines on top without reading the shown ones again. A marker line without date stands on
 * top while older lines remain.
 */
#include "stock/pcExtractoProducto.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "stock/dmDocumentosStock.h"

namespace stock {

const QString kExtractoProductoMarca = QStringLiteral("[F9] Más Lineas ");

namespace {

// The movement columns a line copies, in the query's order, with the type
// and size of the line's field.
struct TColumnaExtracto {
    // Serves both as the column name in the SELECT and as the field name in the view, so the two
    // must match.
    const char* Nombre;
    TFieldType Tipo;
    // Used for String fields alone; the other types leave it at 0.
    int Size;
    const char* Titulo;
};
// The position matters: DefineFields creates the fields in this order, CargarPagina selects the
// columns in it and matches column i with field i, and kClaveExtracto points into it by number.
// Inserting a row before Tipo means correcting kClaveExtracto too.
const TColumnaExtracto kColumnasExtracto[] = {
    {"Numero", TFieldType::Largeint, 0, "Número"},
    {"Producto", TFieldType::String, 20, "Producto"},
    {"Atributo1", TFieldType::String, 12, "Atributo 1"},
    {"Atributo2", TFieldType::String, 12, "Atributo 2"},
    {"Atributo3", TFieldType::String, 12, "Atributo 3"},
    {"Atributo4", TFieldType::String, 12, "Atributo 4"},
    {"Almacen", TFieldType::String, 12, "Almacén"},
    {"Fecha", TFieldType::DateTime, 0, "Fecha"},
    {"Tipo", TFieldType::Smallint, 0, "Tipo"},
    {"NumeroSerie", TFieldType::String, 20, "Lote"},
    {"FechaCaducidad", TFieldType::DateTime, 0, "Fecha Caducidad"},
    {"Origen", TFieldType::Smallint, 0, "Origen"},
    {"CodigoOrigen", TFieldType::Integer, 0, "Código Origen"},
    {"NombreOrigen", TFieldType::String, 50, "Nombre Origen"},
    {"Unidades", TFieldType::BCD, 0, "Cantidad"},
    {"UnidadMedida", TFieldType::String, 12, "Unidad Medida"},
    {"Cantidad", TFieldType::BCD, 0, "Cantidad (Obsoleto)"},
    {"PrecioNeto", TFieldType::BCD, 0, "Precio Neto"},
    {"CosteMedio", TFieldType::Float, 0, "P. Coste Medio"},
    {"Envases", TFieldType::Float, 0, "Envases"},
    {"Importe", TFieldType::BCD, 0, "Importe"},
    {"Documento", TFieldType::String, 20, "Documento"},
    {"DocumentoLin", TFieldType::Integer, 0, "Documento Línea"},
    {"Operador", TFieldType::Smallint, 0, "Operador"},
    {"FechaActualizado", TFieldType::DateTime, 0, "Fecha Actualizado"},
    {"Proyecto", TFieldType::String, 12, "Proyecto"},
};
constexpr int kNumColumnasExtracto = int(sizeof(kColumnasExtracto) / sizeof(kColumnasExtracto[0]));
// The query's columns of the page key (Fecha, Tipo, Numero), in the order
// of its ORDER BY.
const int kClaveExtracto[] = {7, 8, 0};

const QString kContador = QStringLiteral("Contador");
const QString kFecha = QStringLiteral("Fecha");

// The selection's optional conditions, in the order of the header's
// columns that give them.
struct TCondicionExtracto {
    // Must exist under this name in both Movimientos and VistaProductosStocks, since Condiciones
    // adds the same text to the page query and to the totals query.
    const char* Columna;
    // The header field that gives the value; an empty one adds no condition.
    const char* Texto;
    const char* Param;
};
// Cargar stores one value per entry, empty ones included, and Condiciones pairs them again by
// index. The header's Fecha1 has no entry here, so the expiry date does not narrow the lines.
const TCondicionExtracto kCondicionesExtracto[] = {
    {"Producto", "Texto1", "PAM_PRODUCTO"},   {"NumeroSerie", "Texto4", "PAM_LOTE"},
    {"Almacen", "Texto3", "PAM_ALMACEN"},     {"Atributo1", "Texto5", "PAM_ATRIBUTO1"},
    {"Atributo2", "Texto6", "PAM_ATRIBUTO2"}, {"Atributo3", "Texto7", "PAM_ATRIBUTO3"},
};

// The view's fields: first those copied from the movement, as the table above gives them, then the
// ones worked out while a page is read.
class TLineasExtracto : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        for (const TColumnaExtracto& c : kColumnasExtracto) {
            const QString nombre = QString::fromLatin1(c.Nombre);
            TField* f = nullptr;
            switch (c.Tipo) {
            case TFieldType::String: f = AddStringField(nombre, c.Size); break;
            case TFieldType::Smallint: f = AddSmallintField(nombre); break;
            case TFieldType::Integer: f = AddIntegerField(nombre); break;
            case TFieldType::Largeint: f = AddLargeintField(nombre); break;
            case TFieldType::BCD: f = AddBCDField(nombre); break;
            case TFieldType::Float: f = AddFloatField(nombre); break;
            default: f = AddDateTimeField(nombre); break;
            }
            // The titles in the table carry accents, hence UTF-8 here, while the header's plain
            // ASCII titles can be read as Latin-1.
            f->SetDisplayLabel(QString::fromUtf8(c.Titulo));
        }
        // The computed fields have to follow the table's: CargarPagina takes the first
        // kNumColumnasExtracto fields as the query's columns.
        AddBCDField(QStringLiteral("Entradas"))->SetDisplayLabel(QStringLiteral("Entrada"));
        AddBCDField(QStringLiteral("Salidas"))->SetDisplayLabel(QStringLiteral("Salida"));
        AddBCDField(QStringLiteral("Saldo"))->SetDisplayLabel(QStringLiteral("Saldo Stock"));
        AddIntegerField(kContador)->SetDisplayLabel(QStringLiteral("Contador"));
    }
};

// A single record that holds both sides of a load: Texto1 and Texto3 to Texto7 are the selection,
// while Texto2 and Money1 to Money3 are filled in by the load.
class TCabeceraExtracto : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        const struct {
            const char* Nombre;
            int Size;
            const char* Titulo;
        } textos[] = {{"Texto1", 20, "Producto"},    {"Texto2", 60, "Descripcion"},  {"Texto3", 12, "Almacen"},
                      {"Texto4", 20, "Lote"},        {"Texto5", 12, "Atributo 1"},   {"Texto6", 12, "Atributo 2"},
                      {"Texto7", 12, "Atributo 3"}};
        for (const auto& t : textos) AddStringField(QString::fromLatin1(t.Nombre), t.Size)->SetDisplayLabel(QString::fromLatin1(t.Titulo));
        AddDateTimeField(QStringLiteral("Fecha1"))->SetDisplayLabel(QStringLiteral("Fecha Caducidad"));
        const std::pair<const char*, const char*> importes[] = {{"Money1", "Entradas"}, {"Money2", "Salidas"}, {"Money3", "Saldo"}};
        for (const auto& [nombre, titulo] : importes) AddBCDField(QString::fromLatin1(nombre))->SetDisplayLabel(QString::fromLatin1(titulo));
    }
};

// Sets a flag for a scope.
struct TBanderaExtracto {
    bool& flag;
    explicit TBanderaExtracto(bool& f) : flag(f) { flag = true; }
    // Runs on an exception as well, so a statement that fails does not leave the flag set and
    // block later loads.
    ~TBanderaExtracto() { flag = false; }
    TBanderaExtracto(const TBanderaExtracto&) = delete;
    TBanderaExtracto& operator=(const TBanderaExtracto&) = delete;
};

// A ledger line: the values of the view's fields, each at its field's
// place in a record (Index()).
using TLineaExtracto = std::vector<Variant>;

// Whether a value read is of the kind the field keeps it in already (the
// field's own conversion would give it back unchanged).
bool DelTipoDelCampo(const TField* f, const Variant& v)
{
    switch (f->DataType()) {
    case TFieldType::String: return v.Type() == TVarType::String;
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Largeint: return v.Type() == TVarType::Int;
    case TFieldType::BCD: return v.Type() == TVarType::Money;
    // An invalid date is left to the field rather than stored as it is.
    case TFieldType::DateTime: return v.Type() == TVarType::DateTime && v.AsDateTimePtr()->isValid();
    // Float fields, CosteMedio and Envases here, end up in this case and are written through the
    // field.
    default: return false;
    }
}

// Appends a line to the view without a field write per value: the values
// of the field's kind go straight into the new record, the others through
// the field, which converts them. `propios`: values the view held already.
void AnadirLinea(TDataSet* V, TLineaExtracto& linea, bool propios)
{
    V->Append();
    const std::span<Variant> registro = V->ActiveValuesForWrite();
    const QList<TField*>& campos = V->Fields();
    for (TField* f : campos) {
        const size_t i = size_t(f->Index());
        if (i >= linea.size() || i >= registro.size() || linea[i].IsEmpty()) continue;
        Variant& v = linea[i];
        if (propios || DelTipoDelCampo(f, v)) registro[i] = std::move(v);
        else f->SetValue(v);
    }
    V->Post();
}

} // namespace

// Gives the class that opens a movement's document and the key it expects: for some origins the
// document alone, for others a pair with a fixed first number. Origin 0 with document "15" gives
// TqzPR310 and the pair (0, "15"); origin 4 gives TqzPV302 and just "15". An origin not listed
// gives an empty Clase, which MostrarDocumento takes as nothing to open.
TDocumentoMovimiento DocumentoDeMovimiento(int origen, const QString& documento)
{
    const Variant doc(documento);
    switch (origen) {
    case 0: return {QStringLiteral("TqzPR310"), VarArrayOf({Variant(0), doc})};
    case 1: return {QStringLiteral("TqzPR320"), VarArrayOf({Variant(1), doc})};
    case 2: return {QStringLiteral("TqzPR335"), doc};
    case 3: return {QStringLiteral("TqzPR550"), doc};
    case 4: return {QStringLiteral("TqzPV302"), doc};
    case 5: return {QStringLiteral("TqzVE302"), doc};
    case 8: return {QStringLiteral("TqzOT002"), VarArrayOf({Variant(2), doc})};
    default: return {};
    }
}

// The state that outlives a call. valores, clave, saldo and contador belong together: they
// describe one load and where its next page goes on, so a new selection must reset them all, as
// Cargar does.
struct TpcExtractoProducto::Private {
    TkxConnection* conn = nullptr;
    QObject* owner = nullptr;
    TCabeceraExtracto* cabecera = nullptr;
    TLineasExtracto* vista = nullptr;
    // Made on first use: only the product navigation needs it.
    products::TdcProductos* productos = nullptr;
    // The selection of the current load, the key of the last line copied
    // (empty before the first page) and the running balance: the stock
    // after the next line to copy.
    QStringList valores;
    // Fecha, Tipo and Numero, in the order of kClaveExtracto.
    VariantList clave;
    Money saldo;
    // Keeps counting across pages and is set back to 0 by Cargar alone, so a number identifies one
    // line of the view during a load.
    int contador = 0;
    bool cargando = false, masLineas = false;

    TDataSet* C() const { return cabecera->DataSet(); }
    TDataSet* V() const { return vista->DataSet(); }
    products::TdcProductos* Productos()
    {
        if (!productos) productos = CreateDataComponent<products::TdcProductos>(owner, conn);
        return productos;
    }
    QString Texto(const char* nombre) const { return C()->FieldByName(QString::fromLatin1(nombre))->AsString().trimmed(); }
    // The selection's conditions that have a value, bound.
    void Condiciones(QString& sql, QHash<QString, Variant>& params) const
    {
        // Works on the values stored by Cargar and not on the header, so the pages of one load
        // share the same conditions even if the header is edited between them.
        for (int i = 0; i < valores.size(); ++i) {
            if (valores.at(i).isEmpty()) continue;
            const TCondicionExtracto& k = kCondicionesExtracto[i];
            sql += QStringLiteral(" AND ") + QLatin1String(k.Columna) + QStringLiteral(" = :") + QLatin1String(k.Param);
            params.insert(QString::fromLatin1(k.Param), Variant(valores.at(i)));
        }
    }
    // The statement run with its parameters, its columns read as the types.
    std::unique_ptr<TkxDbStatement> Ejecutar(const QString& sql, const QHash<QString, Variant>& params,
                                             const QList<TFieldType>& tipos) const
    {
        const TkxParsedSql parsed = ParseNamedParams(sql, conn->Dialect());
        std::unique_ptr<TkxDbStatement> st = conn->Driver().Prepare(parsed.Native);
        for (int i = 0; i < tipos.size(); ++i) st->DeclareColumnType(i, tipos.at(i));
        // A name missing from params would be bound as a default Variant without any error, so
        // whoever adds a parameter to the text must insert its value too.
        for (int i = 0; i < parsed.Names.size(); ++i) st->Bind(i, params.value(parsed.Names.at(i)));
        st->Execute();
        return st;
    }
};

TpcExtractoProducto::TpcExtractoProducto(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<Private>())
{
    d->conn = connection ? connection : MainConnection();
    d->owner = this;
    d->cabecera = CreateMemoryDataComponent<TCabeceraExtracto>(this, QStringLiteral("dcExtractoCab"));
    d->vista = CreateMemoryDataComponent<TLineasExtracto>(this, QStringLiteral("DSExtractoLin"));
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    for (const char* n : {"Money1", "Money2", "Money3"}) d->C()->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(empresa.FmtCantidad);
    const std::pair<const char*, QString> formatos[] = {
        {"Unidades", empresa.FmtCantidad}, {"Cantidad", empresa.FmtCantidad},       {"Entradas", empresa.FmtCantidad},
        {"Salidas", empresa.FmtCantidad},  {"Saldo", empresa.FmtCantidad},          {"PrecioNeto", empresa.FmtPrecioVenta},
        {"CosteMedio", empresa.FmtPrecioCoste}, {"Importe", empresa.FmtMoneda}};
    for (const auto& [n, formato] : formatos) d->V()->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(formato);
    d->V()->FieldByName(QStringLiteral("CosteMedio"))->SetVisible(false);
    const std::pair<const char*, int> anchos[] = {{"NombreOrigen", 30}, {"NumeroSerie", 12}, {"Documento", 12}, {"Producto", 12}, {"Tipo", 8}, {"Origen", 10}};
    for (const auto& [n, ancho] : anchos) d->V()->FieldByName(QString::fromLatin1(n))->SetDisplayWidth(ancho);
    // The kinds and origins as their texts.
    const std::pair<const char*, QStringList> opciones[] = {
        {"Tipo", {QStringLiteral("Entrada"), QStringLiteral("Salida")}},
        {"Origen",
         {QStringLiteral("Ent/Sal"), QStringLiteral("Regulariz"), QStringLiteral("Traspaso"), QStringLiteral("Producción"),
          QStringLiteral("Compra"), QStringLiteral("Venta"), QString(), QString(), QStringLiteral("OT")}}};
    // The texts go by the stored number: the two empty ones fill 6 and 7 so that "OT" falls on 8,
    // the same origin that DocumentoDeMovimiento knows.
    for (const auto& [n, textos] : opciones) {
        OpcionesCampo(d->V()->FieldByName(QString::fromLatin1(n)), textos);
    }
    d->C()->Open();
    // The header's one record is appended here; SetSeleccion, the load and Navegar write their
    // fields into it without an Append of their own.
    d->C()->Append();
    d->V()->Open();
}

TpcExtractoProducto::~TpcExtractoProducto() = default;

TkxMemoryDataSet* TpcExtractoProducto::Cabecera() const { return d->cabecera->DataSet(); }
TkxMemoryDataSet* TpcExtractoProducto::Vista() const { return d->vista->DataSet(); }
products::TdcProductos* TpcExtractoProducto::Productos() const { return d->Productos(); }
bool TpcExtractoProducto::MasLineasPendientes() const { return d->masLineas; }
bool TpcExtractoProducto::Cargando() const { return d->cargando; }

// Only fills the header; the lines do not change until Cargar is called. The attributes in Texto5
// to Texto7 are not touched, so values left there still narrow the next load.
void TpcExtractoProducto::SetSeleccion(const QString& producto, const QString& almacen, const QString& lote, const QDate& caducidad)
{
    TDataSet* c = d->C();
    c->FieldByName(QStringLiteral("Texto1"))->SetValue(producto);
    c->FieldByName(QStringLiteral("Texto3"))->SetValue(almacen);
    c->FieldByName(QStringLiteral("Texto4"))->SetValue(lote);
    TField* fecha = c->FieldByName(QStringLiteral("Fecha1"));
    if (caducidad.isValid()) fecha->SetAsDateTime(QDateTime(caducidad, QTime(0, 0)));
    else fecha->Clear();
}

// Forgets where the next page would start, so CargarMas does nothing until a new load. The lines
// on view stay.
void TpcExtractoProducto::Limpiar()
{
    d->masLineas = false;
    d->clave.clear();
}

// Starts a load from the header's current values. A call that arrives while a page is loading is
// ignored.
void TpcExtractoProducto::Cargar()
{
    if (d->cargando) return;
    Limpiar();
    TDataSet* c = d->C();
    const QString producto = d->Texto("Texto1");
    const auto totales = [&](const Money& entradas, const Money& salidas) {
        c->FieldByName(QStringLiteral("Money1"))->SetAsCurrency(entradas);
        c->FieldByName(QStringLiteral("Money2"))->SetAsCurrency(salidas);
        c->FieldByName(QStringLiteral("Money3"))->SetAsCurrency(entradas - salidas);
    };
    // Without a product there is no ledger: the name is cleared, the totals go to zero and the
    // view is emptied, with no query run.
    if (producto.isEmpty()) {
        c->FieldByName(QStringLiteral("Texto2"))->Clear();
        totales(Money(), Money());
        MostrarLineas({}, true, -1);
        return;
    }
    d->valores.clear();
    // Stores empty values as well, because Condiciones finds each condition by its position in the
    // list.
    for (const TCondicionExtracto& k : kCondicionesExtracto) d->valores << d->Texto(k.Texto);
    LeerTotales();
    // Must come after LeerTotales, which leaves entries minus exits in Money3. That is the stock
    // after the newest movement, the first line the page will read.
    d->saldo = c->FieldByName(QStringLiteral("Money3"))->AsCurrency();
    d->contador = 0;
    d->masLineas = false;
    CargarPagina(true);
}

void TpcExtractoProducto::LeerTotales()
{
    // The product's name (none for a product that does not exist) and the
    // entries and exits of the selection from the kept totals, in one
    // statement.
    const TkxDialect& dialect = d->conn->Dialect();
    // PAM_PRODUCTO appears here and again in the conditions. Its value comes from Condiciones,
    // which inserts it because Cargar does not get this far with an empty product.
    QString sql = QStringLiteral("SELECT (SELECT Nombre FROM Productos WHERE Empresa = :PAM_EMPRESA AND Codigo = :PAM_PRODUCTO), ") +
                  dialect.SumMoney(QStringLiteral("Unidades")) + QStringLiteral(" FILTER (WHERE Tipo = 0), ") +
                  dialect.SumMoney(QStringLiteral("Unidades")) +
                  QStringLiteral(" FILTER (WHERE Tipo = 1) FROM VistaProductosStocks WHERE Empresa = :PAM_EMPRESA");
    QHash<QString, Variant> params{{QStringLiteral("PAM_EMPRESA"), Variant(CurrentCompany())}};
    d->Condiciones(sql, params);
    std::unique_ptr<TkxDbStatement> st = d->Ejecutar(sql, params, {TFieldType::String, TFieldType::BCD, TFieldType::BCD});
    Money entradas, salidas;
    TDataSet* c = d->C();
    TField* nombre = c->FieldByName(QStringLiteral("Texto2"));
    // Cleared first so that the previous product's name does not remain when the code is not
    // found.
    nombre->Clear();
    if (st->Next()) {
        if (!st->Value(0).IsNull()) nombre->SetValue(st->Value(0));
        // A sum over no rows is NULL, and the total then stays at zero.
        if (!st->Value(1).IsNull()) entradas = st->Value(1).ToMoney();
        if (!st->Value(2).IsNull()) salidas = st->Value(2).ToMoney();
    }
    c->FieldByName(QStringLiteral("Money1"))->SetAsCurrency(entradas);
    c->FieldByName(QStringLiteral("Money2"))->SetAsCurrency(salidas);
    c->FieldByName(QStringLiteral("Money3"))->SetAsCurrency(entradas - salidas);
}

// Reads one page below the stored key, or the newest one when there is no key, works out each
// line's balance and hands the lines to MostrarLineas. `primera` replaces the view; otherwise the
// page goes above the lines already shown.
void TpcExtractoProducto::CargarPagina(bool primera)
{
    if (d->cargando) return;
    TBanderaExtracto cargando(d->cargando);
    TDataSet* V = d->V();
    // The line to come back to: the current one of the view (off the marker).
    int volver = -1;
    if (!primera && V->Active() && !V->IsEmpty()) {
        // The marker is the top line and has no date, so one step down reaches the oldest movement
        // loaded. Its counter is kept because its position changes once older lines are put above
        // it.
        if (V->FieldByName(kFecha)->IsNull()) V->Next();
        if (!V->FieldByName(kFecha)->IsNull()) volver = V->FieldByName(kContador)->AsInteger();
    }
    d->masLineas = false;
    // One seek after the key of the last line copied, and a limit.
    QString sql = QStringLiteral("SELECT ");
    for (int i = 0; i < kNumColumnasExtracto; ++i) sql += (i ? QStringLiteral(", ") : QString()) + QLatin1String(kColumnasExtracto[i].Nombre);
    sql += QStringLiteral(" FROM Movimientos WHERE Empresa = :PAM_EMPRESA");
    QHash<QString, Variant> params{{QStringLiteral("PAM_EMPRESA"), Variant(CurrentCompany())}};
    d->Condiciones(sql, params);
    if (!d->clave.isEmpty()) {
        // Compares the three columns as one key, matching the ORDER BY, so all three must sort in
        // the same direction. After the key (2 March, 1, 50) come (2 March, 1, 49) and (2 March,
        // 0, 80), but not (2 March, 1, 51). Going by key instead of by offset, a newer movement
        // recorded between two pages does not shift the next one.
        sql += QStringLiteral(" AND (Fecha, Tipo, Numero) < (:PAM_K_FECHA, :PAM_K_TIPO, :PAM_K_NUMERO)");
        params.insert(QStringLiteral("PAM_K_FECHA"), d->clave.at(0));
        params.insert(QStringLiteral("PAM_K_TIPO"), d->clave.at(1));
        params.insert(QStringLiteral("PAM_K_NUMERO"), d->clave.at(2));
    }
    // The extra row only tells whether more lines remain. When exactly one page is left it does
    // not come, and no marker is made.
    sql += QStringLiteral(" ORDER BY Fecha DESC, Tipo DESC, Numero DESC LIMIT ") + QString::number(kExtractoProductoPagina + 1);
    QList<TFieldType> tipos;
    for (const TColumnaExtracto& c : kColumnasExtracto) tipos << c.Tipo;
    std::unique_ptr<TkxDbStatement> st = d->Ejecutar(sql, params, tipos);
    // The page's lines in reading order, each as the values of the view's
    // fields: the movement's columns as read, then the entry or exit, the
    // balance after it and the counter.
    const QList<TField*>& campos = V->Fields();
    const int entradas = V->FieldByName(QStringLiteral("Entradas"))->Index();
    const int salidas = V->FieldByName(QStringLiteral("Salidas"))->Index();
    const int saldo = V->FieldByName(QStringLiteral("Saldo"))->Index();
    const int contador = V->FieldByName(kContador)->Index();
    const int tipo = V->FieldByName(QStringLiteral("Tipo"))->Index();
    const int unidades = V->FieldByName(QStringLiteral("Unidades"))->Index();
    std::vector<TLineaExtracto> pagina;
    pagina.reserve(kExtractoProductoPagina + 1);
    while (st->Next()) {
        TLineaExtracto& l = pagina.emplace_back(size_t(campos.size()));
        // This is the extra row. Its own values are not copied: the next page reads it again,
        // since the key stays on the line before it.
        if (int(pagina.size()) > kExtractoProductoPagina) {
            // The marker line: the lines still to load.
            d->masLineas = true;
            // The marker uses up a number as well: with pages of 3 lines it would take 4, and the
            // next page would begin at 5.
            l[size_t(contador)] = Variant(++d->contador);
            // Cut to the field's 50 characters: the 16 of the text and 34 equals signs. Fecha
            // stays empty, and that is how the other methods recognise the marker.
            l[size_t(V->FieldByName(QStringLiteral("NombreOrigen"))->Index())] = Variant((kExtractoProductoMarca + QString(100, u'=')).left(50));
            l[size_t(V->FieldByName(QStringLiteral("Documento"))->Index())] = Variant(QString(20, u'='));
            break;
        }
        for (int i = 0; i < kNumColumnasExtracto; ++i) l[size_t(campos.at(i)->Index())] = st->Value(i);
        const Variant& u = l[size_t(unidades)];
        const Money cantidad = u.IsEmpty() ? Money() : u.ToMoney();
        // An empty Tipo counts as an entry, like 0; any other number is an exit.
        const bool entrada = l[size_t(tipo)].IsEmpty() || l[size_t(tipo)].ToInt() == 0;
        l[size_t(entrada ? entradas : salidas)] = Variant(cantidad);
        // Stored before the movement is undone, so the line shows the stock after it.
        l[size_t(saldo)] = Variant(d->saldo);
        l[size_t(contador)] = Variant(++d->contador);
        // Steps back to the stock before this movement, which is the balance of the next older
        // line. With a stock of 10 and a newest movement that is an exit of 3, that line shows 10
        // and the one before it 13; if that one is an entry of 5, the next shows 8.
        d->saldo -= entrada ? cantidad : -cantidad;
    }
    st.reset();
    // The next page starts after the key of the last line copied (the one
    // before the marker), taken from the values read.
    d->clave.clear();
    // Has to happen before MostrarLineas, which moves the values out of the lines. The last
    // element is the marker, so the last movement copied is the one before it.
    if (d->masLineas && pagina.size() > 1) {
        const TLineaExtracto& ultima = pagina[pagina.size() - 2];
        for (const int c : kClaveExtracto) d->clave << ultima[size_t(campos.at(c)->Index())];
    }
    MostrarLineas(std::move(pagina), primera, volver);
}

// Rebuilds the whole view, because older lines have to go above those already there. `contador` is
// the line to return to, or -1 for none.
void TpcExtractoProducto::MostrarLineas(std::vector<TLineaExtracto> pagina, bool primera, int contador)
{
    TDataSet* V = d->V();
    {
        TDisableControlsScope sinControles(V);
        // The lines shown already (newer than the page), without the old marker.
        std::vector<TLineaExtracto> anteriores;
        if (!primera) {
            const int n = V->RecordCount();
            const int fecha = V->FieldByName(kFecha)->Index();
            anteriores.reserve(size_t(n));
            for (int r = 0; r < n; ++r) {
                // The lines are copied out as values before Close, so they go back with the
                // balance and counter they had and are not worked out again.
                const TRowValues& fila = V->RecordValues(r);
                if (size_t(fecha) < fila.size() && fila[size_t(fecha)].IsEmpty()) continue;
                anteriores.push_back(fila.ToVector());
            }
        }
        V->Close();
        V->Open();
        // Oldest first: the page read backwards (its marker on top), then
        // the lines shown before.
        for (auto l = pagina.rbegin(); l != pagina.rend(); ++l) AnadirLinea(V, *l, false);
        for (TLineaExtracto& l : anteriores) AnadirLinea(V, l, true);
        // A first page, or a line that is not found, ends on the last line, the newest movement.
        if (primera || contador < 0 || !V->Locate(kContador, Variant(contador))) V->Last();
    }
    // Called once the view is complete and its controls are enabled again. When the call comes
    // from CargarPagina the loading flag is still set, so a Cargar or CargarMas made from the
    // handler does nothing.
    if (VistaCambiada) VistaCambiada();
}

void TpcExtractoProducto::CargarMas()
{
    if (d->masLineas && !d->cargando) CargarPagina(false);
}

// Goes to the first movement on or after the date, loading older pages as needed, or to the last
// line when all are earlier. False means just that the date was not valid.
bool TpcExtractoProducto::IrAFecha(const QDate& fecha)
{
    if (!fecha.isValid()) return false;
    TDataSet* V = d->V();
    const QDateTime buscada(fecha, QTime(0, 0));
    // Older than the oldest line loaded: pages until it is reached.
    while (d->masLineas) {
        V->First();
        // Passes over the marker, which is on top while masLineas is set, to the oldest movement
        // loaded.
        V->Next();
        // The comparison is strict on purpose: if the oldest line is at the very start of the day
        // sought, the next page may hold more movements of that moment, and the first of them is
        // wanted.
        if (!V->Eof() && V->FieldByName(kFecha)->AsDateTime() < buscada) break;
        CargarPagina(false);
    }
    TDisableControlsScope sinControles(V);
    for (V->First(); !V->Eof(); V->Next()) {
        TField* f = V->FieldByName(kFecha);
        // The marker has no date and must not count as a match.
        if (!f->IsNull() && f->AsDateTime() >= buscada) return true;
    }
    V->Last();
    return true;
}

// Opens the document behind the current line and returns true only if it did so. On the marker it
// loads the next page instead and returns false.
bool TpcExtractoProducto::MostrarDocumento()
{
    TDataSet* V = d->V();
    if (!V->Active() || V->IsEmpty()) return false;
    if (V->FieldByName(kFecha)->IsNull()) {
        if (d->masLineas) CargarMas();
        return false;
    }
    const TDocumentoMovimiento doc =
        DocumentoDeMovimiento(V->FieldByName(QStringLiteral("Origen"))->AsInteger(), V->FieldByName(QStringLiteral("Documento"))->AsString());
    if (doc.Clase.isEmpty() || !AbrirModulo) return false;
    AbrirModulo(doc.Clase, doc.Valor);
    return true;
}

// Moves to the neighbouring product and loads its ledger. Returns false, with the header and lines
// unchanged, when there is no current product, it is not found, or there is nowhere to move.
bool TpcExtractoProducto::Navegar(int direccion)
{
    const QString producto = d->Texto("Texto1");
    products::TdcProductos* productos = d->Productos();
    if (producto.isEmpty() || !productos->SelectByPK(Variant(producto))) return false;
    if (!productos->Navigate(direccion)) return false;
    const QString nuevo = productos->FieldByName(QStringLiteral("Codigo"))->AsString();
    // Landing on the same code means there was no other product in that direction, so nothing is
    // reloaded.
    if (nuevo == producto) return false;
    TDataSet* c = d->C();
    // The lot and its expiry date belong to the product being left and would filter the new one
    // wrongly. The warehouse and attributes are kept and go on narrowing the new ledger.
    c->FieldByName(QStringLiteral("Texto4"))->Clear();
    c->FieldByName(QStringLiteral("Fecha1"))->Clear();
    c->FieldByName(QStringLiteral("Texto1"))->SetValue(nuevo);
    Cargar();
    return true;
}

} // namespace stock
