/*
 * Defines the stock movement records and the rows of products in warehouses, with their current
 * stock, pending orders and production forecasts. For those rows OnCalcFields takes its figures by
 * one of two routes: a query per row, or, while a large enough set is opening, one read of the
 * whole company merged with the rows in key order. BeforeOpen and AfterOpen mark that opening and
 * clear the shared figures in m_cifras around it. The pending figures of both routes come from
 * PendientesSQL and are added up by SumarPendiente, so they follow the same rules.
 */
#include "stock/dmMovimientos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "masters/dmTransporte.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmAlmacenes.h"
#include "stock/dmDocumentosStock.h"
#include "stock/qmStock.h"
#include "stock/stockSchema.h"

#include <QDateTime>

namespace stock {

namespace {

const QString kNoNegativo = QStringLiteral("No puede ser Negativo");
const QString kValorIncorrecto = QStringLiteral("Valor Incorrecto");

// Input kinds of the annex: never editable, editable only while new.
constexpr uint8_t kReadOnly = 1;
constexpr uint8_t kNewOnly = 2;

void SetFormat(TField* field, const QString& format)
{
    // An empty company format leaves the field with the format it already has.
    if (!format.isEmpty()) field->SetDisplayFormat(format);
}

// A code field: trimmed with a first capital, the code's characters refused.
TkxStringField* CodeField(TkxDataComponent* dc, const QString& name, const QString& label, int width = -1)
{
    auto* f = dc->Decorate<TkxStringField>(name, label, width);
    f->GetAnnex()->SetIsCode(true);
    return f;
}

// The warehouse of a row: a code of the company's warehouses.
void WarehouseField(TkxDataComponent* dc, uint8_t inputKind)
{
    auto* almacen = CodeField(dc, QStringLiteral("Almacen"), QStringLiteral("Almacén"));
    almacen->SetRequired(true);
    // A blank code becomes null, so in this required field it counts as missing and not as a code.
    almacen->GetAnnex()->NullIfBlank = true;
    almacen->GetAnnex()->InputKind = inputKind;
    almacen->GetAnnex()->LookupListClass = LookUpListClassOf<products::TluAlmacenes>();
    almacen->GetAnnex()->LookupModule = QStringLiteral("TqzGN015");
}

} // namespace

const QStringList& TipoMovimientoOptions()
{
    // The position in the list is the stored value: 0 "Entrada", 1 "Salida". Changing the order
    // would relabel the rows already stored.
    static const QStringList options = {QStringLiteral("Entrada"), QStringLiteral("Salida")};
    return options;
}

const QStringList& OrigenMovimientoOptions()
{
    // 6 and 7: no document kind moves stock under them.
    static const QStringList options = {QStringLiteral("Ent/Sal"),  QStringLiteral("Regulariz"), QStringLiteral("Traspaso"),
                                        QStringLiteral("Producción"), QStringLiteral("Compra"),  QStringLiteral("Venta"),
                                        QString(),                    QString(),                 QStringLiteral("OT")};
    // The two empty texts hold places 6 and 7, which keeps "OT" at 8; removing them would shift it
    // to 6.
    return options;
}

const QStringList& EstadoDocumentoStockOptions()
{
    // Estado is stored as the position here: 0 while the document is being edited, 1 once it is
    // finished.
    static const QStringList options = {QStringLiteral("Edición"), QStringLiteral("Finalizado")};
    return options;
}

// ------------------------------------------------------------ movements

void TdcMovimientos::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("Movimientos"));
}

void TdcMovimientos::DefineFields()
{
    SetCaption(QStringLiteral("Movimientos Productos"));
    const masters::TqzRegistroEmpresaActiva& company = masters::RegistroEmpresaActiva();
    // Everything but the variant and the project is the documents' to write.
    const auto readOnly = [this](const QString& name, const QString& label, int width = -1) {
        // Returns the decorated field so that a format, option texts or the required flag can be
        // added in the same statement.
        TField* f = Decorate(name, label, width);
        GetFieldAnnex(f)->InputKind = kReadOnly;
        return f;
    };
    // Numbered by the database when the movement is written.
    readOnly(QStringLiteral("Numero"), QStringLiteral("Número"));
    auto* producto = CodeField(this, QStringLiteral("Producto"), QStringLiteral("Producto"), 12);
    producto->SetRequired(true);
    producto->GetAnnex()->InputKind = kReadOnly;
    producto->GetAnnex()->UpperCase = true;
    producto->GetAnnex()->LookupModule = QStringLiteral("TqzPR010");
    // This call sets no input kind, which is what leaves the variant attributes open to editing
    // while the fields around them are closed.
    DecorarAtributosVariante(*this);
    WarehouseField(this, kReadOnly);
    readOnly(QStringLiteral("Fecha"), QStringLiteral("Fecha"));
    OpcionesCampo(readOnly(QStringLiteral("Tipo"), QStringLiteral("Tipo")), TipoMovimientoOptions());
    auto* lote = CodeField(this, QStringLiteral("NumeroSerie"), QStringLiteral("Lote"));
    lote->GetAnnex()->InputKind = kReadOnly;
    lote->GetAnnex()->NullIfBlank = true;
    lote->GetAnnex()->UpperCase = true;
    readOnly(QStringLiteral("FechaCaducidad"), QStringLiteral("Fecha Caducidad"));
    auto* origen = Decorate<TkxSmallintField>(QStringLiteral("Origen"), QStringLiteral("Origen"));
    origen->SetRequired(true);
    origen->GetAnnex()->InputKind = kReadOnly;
    OpcionesCampo(origen, OrigenMovimientoOptions());
    readOnly(QStringLiteral("CodigoOrigen"), QStringLiteral("Código Origen"));
    readOnly(QStringLiteral("NombreOrigen"), QStringLiteral("Nombre Origen"), 30);
    // Unidades is shown to users under the label "Cantidad", so a reader who searches by label
    // must look for the other name.
    SetFormat(readOnly(QStringLiteral("Unidades"), QStringLiteral("Cantidad")), company.FmtCantidad);
    auto* unidad = CodeField(this, QStringLiteral("UnidadMedida"), QStringLiteral("Unidad Medida"));
    unidad->GetAnnex()->InputKind = kReadOnly;
    unidad->GetAnnex()->NullIfBlank = true;
    unidad->GetAnnex()->LookupListClass = LookUpListClassOf<masters::TluUnidadesMedida>();
    SetFormat(readOnly(QStringLiteral("PrecioNeto"), QStringLiteral("Precio Neto")), company.FmtPrecioCoste);
    SetFormat(readOnly(QStringLiteral("CosteMedio"), QStringLiteral("P. Coste Medio")), company.FmtPrecioCoste);
    readOnly(QStringLiteral("Recalcular"), QStringLiteral("Recalcular"))->SetRequired(true);
    SetFormat(readOnly(QStringLiteral("Stock"), QStringLiteral("Stock después del Movimiento")), company.FmtCantidad);
    SetFormat(readOnly(QStringLiteral("Importe"), QStringLiteral("Importe")), company.FmtMoneda);
    readOnly(QStringLiteral("Envases"), QStringLiteral("Envases"));
    readOnly(QStringLiteral("CantPorEnvase"), QStringLiteral("Cant. por Envase"));
    readOnly(QStringLiteral("Documento"), QStringLiteral("Documento"));
    readOnly(QStringLiteral("DocumentoLin"), QStringLiteral("Documento Línea"));
    readOnly(QStringLiteral("Operador"), QStringLiteral("Usuario"));
    readOnly(QStringLiteral("FechaActualizado"), QStringLiteral("Fecha Actualizado"));
    // No input kind is set here, so the project can still be assigned after the movement has been
    // written.
    auto* proyecto = CodeField(this, QStringLiteral("Proyecto"), QStringLiteral("Proyecto"));
    proyecto->GetAnnex()->NullIfBlank = true;
    proyecto->GetAnnex()->LookupModule = QStringLiteral("TqzPY010");
}

void TdcMovimientos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("FechaActualizado"))->SetAsDateTime(CurrentDateTime());
}

void TdcMovimientos::Validate()
{
    // The inherited checks come first, so their errors are reported before the ones below.
    TkxDataComponent::Validate();
    const TField* key = FieldByName(QStringLiteral("Numero"));
    for (const char* name : {"PrecioNeto", "CosteMedio"}) {
        const TField* f = FieldByName(QString::fromLatin1(name));
        if (f->AsFloat() < 0) RaiseFieldError(f, kNoNegativo, key);
    }
    const TField* unidades = FieldByName(QStringLiteral("Unidades"));
    // Zero is refused but a negative figure passes this check, unlike the two prices above.
    if (unidades->AsCurrency().IsZero()) RaiseFieldError(unidades, kValorIncorrecto, key);
}

// ------------------------------------------------------------ pending figures

namespace {

// DefineFields, SetMostrarProduccion and OnCalcFields all look the two fields up by these names,
// so they are kept in one place.
const QString kPdteEntradaProduccion = QStringLiteral("CALPdteEntradaProduccion");
const QString kPdteSalidaProduccion = QStringLiteral("CALPdteSalidaProduccion");

// The views the pending figures are read from, in the order of
// TPendientesStock, with what each sums: the units of the open orders, and
// what the launched production orders still produce (needed less made and
// rejected) and still consume.
struct TVistaPendiente {
    // View and Sum are pasted into the statement as they stand, so both must be valid SQL on each
    // backend.
    const char* View;
    const char* Sum;
};
// The two production views must stay last, because reading without production takes just the first
// two entries. An order needing 100 with 60 made and 5 rejected still has 35 to come in. COALESCE
// counts a null column as 0; without it one null would drop the whole row from the sum.
const TVistaPendiente kVistasPendientes[] = {
    {"VistaProductosPdtServir", "SUM(Unidades)"},
    {"VistaProductosPdtRecibir", "SUM(Unidades)"},
    {"VistaProductosOPLanzadasEntrada", "SUM(COALESCE(CantNecesaria, 0) - COALESCE(CantProducida, 0) - COALESCE(CantRechazo, 0))"},
    {"VistaProductosOPLanzadasConsumo", "SUM(COALESCE(CantNecesaria, 0) - COALESCE(CantConsumida, 0))"},
};

// One statement over the views (the production ones only when asked):
// per view, its index and its sum for the company (:PARAM_EMPRESA<i>),
// either for one product and warehouse (:PARAM_PRODUCTO<i>,
// :PARAM_ALMACEN<i>) or grouped by product and warehouse.
QString PendientesSQL(bool conProduccion, bool agrupado)
{
    // Every parameter name carries its view's index, so callers must bind one set per view, with
    // the same count of 4 or 2 used here.
    QStringList parts;
    const int count = conProduccion ? 4 : 2;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        const TVistaPendiente& v = kVistasPendientes[i];
        // The column layout depends on agrupado: index and sum when it is false; index, product,
        // warehouse and sum when it is true. The readers take columns by position, so a change
        // here must be made in Pendientes and PendientesEmpresa too.
        QString part = QStringLiteral("SELECT ") + n + (agrupado ? QStringLiteral(", Producto, Almacen, ") : QStringLiteral(", ")) +
                       QString::fromLatin1(v.Sum) + QStringLiteral(" FROM ") + QString::fromLatin1(v.View) +
                       QStringLiteral(" WHERE Empresa = :PARAM_EMPRESA") + n;
        // Grouped, a view gives a row for each pair it holds and none for the rest. Ungrouped, it
        // gives exactly one row, whose sum is null when nothing matches.
        if (agrupado) part += QStringLiteral(" GROUP BY Producto, Almacen");
        else part += QStringLiteral(" AND Producto = :PARAM_PRODUCTO") + n + QStringLiteral(" AND Almacen = :PARAM_ALMACEN") + n;
        parts << part;
    }
    // UNION ALL joins the parts without a search for duplicates; the index in the first column
    // already keeps the rows of different views apart.
    return parts.join(QStringLiteral("\nUNION ALL\n"));
}

} // namespace

void SumarPendiente(TPendientesStock& p, int index, const Money& value)
{
    // The order must match kVistasPendientes, since the index read from the statement picks the
    // figure: 0 to serve, 1 to receive, 2 into production stock, 3 consumed. The index is not
    // tested, so it must be 0 to 3.
    Money* figures[] = {&p.PdtServir, &p.PdtRecibir, &p.PdteEntradaProduccion, &p.PdteSalidaProduccion};
    *figures[index] += value;
}

// The three arguments are SQL expressions, such as a column of an outer query or a parameter, and
// go into the text as they stand; a plain value would need its own quoting. COALESCE turns the
// null of a product without totals into 0.
QString StockActualSQL(const QString& empresa, const QString& producto, const QString& almacen)
{
    // The stock reader's sum over the kept totals, found by their index.
    return QStringLiteral("COALESCE((SELECT ") + kStockSum + QStringLiteral(" FROM VistaProductosStocks WHERE Empresa = ") +
           empresa + QStringLiteral(" AND Producto = ") + producto + QStringLiteral(" AND Almacen = ") + almacen +
           QStringLiteral("), 0)");
}

// ------------------------------------------------------------ products in warehouses

void TdcProductosStocks::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("ProductosStocks"));
}

void TdcProductosStocks::DefineFields()
{
    SetCaption(QStringLiteral("Productos Almacenes"));
    const masters::TqzRegistroEmpresaActiva& company = masters::RegistroEmpresaActiva();
    auto* producto = CodeField(this, QStringLiteral("Producto"), QStringLiteral("Producto"));
    producto->SetRequired(true);
    // Product and warehouse identify the row, so both can be typed while it is new and not
    // afterwards.
    producto->GetAnnex()->InputKind = kNewOnly;
    producto->GetAnnex()->LookupModule = QStringLiteral("TqzPR010");
    WarehouseField(this, kNewOnly);
    Decorate(QStringLiteral("Ubicacion"), QStringLiteral("Ubicación"));
    Decorate(QStringLiteral("Ubicacion2"), QStringLiteral("Ubicación 2"));
    SetFormat(Decorate(QStringLiteral("StockMinimo"), QStringLiteral("Stock Mínimo")), company.FmtStocks);
    auto* coste = Decorate<TkxFloatField>(QStringLiteral("CosteMedio"), QStringLiteral("Coste Medio"));
    coste->GetAnnex()->InputKind = kReadOnly;
    SetFormat(coste, company.FmtPrecioCoste);
    const std::pair<const char*, QString> stocks[] = {{"StockActual", QStringLiteral("Stock Actual")},
                                                      {"StockPdtServir", QStringLiteral("Stock Pdt. Servir")},
                                                      {"StockPdtRecibir", QStringLiteral("Stock Pdt. Recibir")}};
    // These three are added to the dataset here and get their values in OnCalcFields, unlike the
    // decorated fields above.
    for (const auto& [name, label] : stocks) {
        TField* f = AddField(QString::fromLatin1(name), TFieldType::BCD);
        f->SetDisplayLabel(label);
        SetFormat(f, company.FmtStocks);
        GetFieldAnnex(f)->InputKind = kReadOnly;
    }
    // A float, since it is the product of the float average cost and the stock.
    TField* valor = AddField(QStringLiteral("CALValorExistencias"), TFieldType::Float);
    valor->SetDisplayLabel(QStringLiteral("Valor Existencias"));
    SetFormat(valor, company.FmtPrecioCoste);
    const std::pair<QString, QString> produccion[] = {{kPdteEntradaProduccion, QStringLiteral("Prevt. Entrada de Producción")},
                                                      {kPdteSalidaProduccion, QStringLiteral("Prevt. Salida a Producción")}};
    // Both production fields are added whatever the setting, so SetMostrarProduccion can show or
    // hide them later without defining the fields again.
    for (const auto& [name, label] : produccion) {
        TField* f = AddField(name, TFieldType::BCD);
        f->SetDisplayLabel(label);
        SetFormat(f, company.FmtStocks);
        GetFieldAnnex(f)->InputKind = kReadOnly;
    }
}

// The flag does more than show two columns: it chooses the statement Pendientes runs, and it makes
// CifrasAgrupadas decline figures that were read under the other setting.
void TdcProductosStocks::SetMostrarProduccion(bool on)
{
    m_conProduccion = on;
    // FindField is used with a test so that the setting can be given before the fields exist; the
    // flag is then kept on its own.
    for (const QString& name : {kPdteEntradaProduccion, kPdteSalidaProduccion})
        if (TField* f = FindField(name)) f->SetVisible(on);
}

TPendientesStock TdcProductosStocks::Pendientes(int empresa, const QString& producto, const QString& almacen) const
{
    // One query is kept for each setting, because their texts and parameters differ. The reference
    // to the pointer lets the creation below fill the kept slot, so later rows reuse it.
    TkxQuery*& query = m_pendientes[m_conProduccion ? 1 : 0];
    if (!query) {
        query = new TkxQuery(const_cast<TdcProductosStocks*>(this));
        query->SetConnection(Connection());
        query->SetSQLText(PendientesSQL(m_conProduccion, false));
    }
    // The count must agree with the one in PendientesSQL, or a parameter would be left unbound or
    // looked up under a name that is not in the text.
    const int count = m_conProduccion ? 4 : 2;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        query->ParamByName(QStringLiteral("PARAM_EMPRESA") + n).SetAsInteger(empresa);
        query->ParamByName(QStringLiteral("PARAM_PRODUCTO") + n).SetAsString(producto);
        query->ParamByName(QStringLiteral("PARAM_ALMACEN") + n).SetAsString(almacen);
    }
    RerunQuery(*query);
    TPendientesStock p;
    // There is one row per view, and its first column tells SumarPendiente which figure it belongs
    // to.
    for (query->First(); !query->Eof(); query->Next())
        SumarPendiente(p, query->Fields()[0]->AsInteger(), query->Fields()[1]->AsCurrency());
    return p;
}

// Sets the text and the company and goes no further: the caller gives the query its connection and
// opens it. The grouped text has no product or warehouse parameters to bind.
void PrepararPendientesEmpresa(TkxQuery& query, int empresa, bool conProduccion)
{
    query.SetSQLText(PendientesSQL(conProduccion, true));
    const int count = conProduccion ? 4 : 2;
    for (int i = 0; i < count; ++i) query.ParamByName(QStringLiteral("PARAM_EMPRESA") + QString::number(i)).SetAsInteger(empresa);
}

TPendientesStocks TdcProductosStocks::PendientesEmpresa(int empresa) const
{
    TkxQuery query;
    query.SetConnection(Connection());
    PrepararPendientesEmpresa(query, empresa, m_conProduccion);
    query.Open();
    TPendientesStocks out;
    // Rows of different views for one pair meet in the same entry, which the map creates on first
    // use. Rows (0, P, A, 5) and (1, P, A, 3) give one entry with 5 to serve and 3 to receive.
    for (query.First(); !query.Eof(); query.Next())
        SumarPendiente(out[{query.Fields()[1]->AsString(), query.Fields()[2]->AsString()}], query.Fields()[0]->AsInteger(),
                     query.Fields()[3]->AsCurrency());
    return out;
}

void TdcProductosStocks::BeforeOpen()
{
    TkxDataComponent::BeforeOpen();
    // The stock reader is made at the first opening and kept for later ones.
    if (!m_stock) m_stock = new TqzGetStock(this, Connection());
    // Figures left from an earlier opening must go before the rows are calculated, or they would
    // be taken for current ones.
    SoltarCifras();
    m_abriendo = true;
}

void TdcProductosStocks::AfterOpen()
{
    TkxDataComponent::AfterOpen();
    // From here on a recalculated row reads its own figures, so it shows the stock of that moment
    // and not that of the opening.
    m_abriendo = false;
    SoltarCifras();
}

// The statement is shared through the connection and can outlive this component, so it must not be
// left halfway through a read.
TdcProductosStocks::~TdcProductosStocks() { SoltarCifras(); }

void TdcProductosStocks::SoltarCifras()
{
    // The component holds no ownership of the statement, so it may be gone by now; lock tells.
    // Reset ends an unfinished read before the figures are cleared.
    if (const auto lectura = m_cifras.Lectura.lock()) lectura->Statement->Reset();
    m_cifras = TCifrasEmpresa();
}

namespace {

// Two texts in code point order, the order of SQLite's BINARY and
// PostgreSQL's "C" collations: UTF-16 units compare as their code points
// except that a surrogate (a code point above U+FFFF) comes after
// U+E000 to U+FFFF.
int OrdenCodigos(QStringView a, QStringView b)
{
    // StockAgrupado merges two sorted sequences, so this comparison must agree with the ORDER BY
    // of the grouped read; otherwise groups would be passed over and their stock shown as 0.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y) continue;
        // Moves U+E000 to U+FFFF down and the surrogates above them. Comparing U+FFFD with
        // U+1F600, whose first unit is D83D, the values become F7FD and F83D, so U+FFFD comes
        // first as it should; the raw units would say the opposite. When either unit is below D800
        // the plain comparison is already right.
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A value that is not a string, such as null, is ordered as an empty text.
QStringView Texto(const Variant& v) { return v.Type() == TVarType::String ? v.StringView() : QStringView(); }

// Product, then warehouse.
int OrdenClave(const Variant& p1, const Variant& a1, const Variant& p2, const Variant& a2)
{
    const int p = OrdenCodigos(Texto(p1), Texto(p2));
    return p != 0 ? p : OrdenCodigos(Texto(a1), Texto(a2));
}

// The grouped read of the company's stocks run: product, warehouse, stock.
void EjecutarLectura(TkxDbStatement& st, int empresa)
{
    st.Bind(0, Variant(empresa));
    st.Execute();
    // The third column is a computed sum, so its type is declared here, before any value is read
    // from it.
    st.DeclareColumnType(2, TFieldType::BCD);
}

} // namespace

void TdcProductosStocks::SiguienteGrupo(TCifrasEmpresa& cifras)
{
    const auto lectura = cifras.Lectura.lock();
    // Hay is false both at the end of the groups and when the statement no longer exists. The key
    // and stock of the previous group then stay in place, so callers must test Hay before using
    // them.
    cifras.Hay = lectura && lectura->Statement->Next();
    if (!cifras.Hay) return;
    TkxDbStatement& st = *lectura->Statement;
    cifras.Producto = st.Value(0);
    cifras.Almacen = st.Value(1);
    cifras.Stock = st.Value(2).ToMoney();
}

TdcProductosStocks::TCifrasEmpresa* TdcProductosStocks::CifrasAgrupadas(int empresa)
{
    // Null tells OnCalcFields to query for the row by itself. That happens outside an opening and
    // for sets smaller than FilasLecturaAgrupada, where reading the whole company is not used.
    if (!m_abriendo || DataSet()->RecordCount() < FilasLecturaAgrupada) return nullptr;
    // The company is read once per opening. A row of another company, or one calculated under
    // another production setting, gets null and is queried singly, while the figures read stay for
    // the rest.
    if (m_cifras.Leidas) return m_cifras.Empresa == empresa && m_cifras.ConProduccion == m_conProduccion ? &m_cifras : nullptr;
    m_cifras.Leidas = true;
    m_cifras.Empresa = empresa;
    m_cifras.ConProduccion = m_conProduccion;
    m_cifras.Pendientes = PendientesEmpresa(empresa);
    // The stock reader's sum over the kept totals, grouped, in the order
    // of the key by code point on both backends (on PostgreSQL grouped and
    // sorted in the "C" collation: one sort by bytes, where the database's
    // collation sorts by its rules, aggregates and sorts again).
    const QString grupo = Connection()->Backend() == TkxBackend::PostgreSQL
                              ? QStringLiteral("Producto COLLATE \"C\", Almacen COLLATE \"C\"")
                              : QStringLiteral("Producto, Almacen");
    // Grouping and sorting by column position applies to the expressions in the select list, so on
    // PostgreSQL the "C" collation governs both without being written again.
    const auto lectura = Connection()->PrepareShared(QStringLiteral("SELECT %1, %2 FROM VistaProductosStocks WHERE Empresa = :PARAM_EMPRESA "
                                                                    "GROUP BY 1, 2 ORDER BY 1, 2")
                                                         .arg(grupo, kStockSum));
    m_cifras.Lectura = lectura;
    EjecutarLectura(*lectura->Statement, empresa);
    // Reads one group ahead: StockAgrupado expects the next unused group to be waiting in the
    // figures.
    SiguienteGrupo(m_cifras);
    return &m_cifras;
}

// Walks rows and groups forward together. With groups A/1 = 5, B/1 = 7 and C/1 = 2, row A/1 takes
// 5, then row C/1 passes over B/1 and takes 2. If row B/1 comes after that, its group is already
// behind, so everything is read again into a table that answers it with 7.
Money TdcProductosStocks::StockAgrupado(TCifrasEmpresa& cifras, const Variant& producto, const Variant& almacen)
{
    if (!cifras.Desordenada) {
        // The first row has nothing to compare with and counts as coming after, which starts the
        // walk.
        const int antes = cifras.HayUltima ? OrdenClave(producto, almacen, cifras.UltimoProducto, cifras.UltimoAlmacen) : 1;
        // The same row calculated again. Its group has already been consumed, so the remembered
        // stock is the answer.
        if (antes == 0) return cifras.UltimoStock;
        if (antes > 0) {
            // Groups of no row of the opening are passed over; the row's
            // own group, when it has one, is the next.
            int orden = -1;
            while (cifras.Hay && (orden = OrdenClave(cifras.Producto, cifras.Almacen, producto, almacen)) < 0) SiguienteGrupo(cifras);
            // Stays 0 when the row has no group of its own; the waiting group is then left for a
            // later row.
            Money stock;
            if (cifras.Hay && orden == 0) {
                stock = cifras.Stock;
                SiguienteGrupo(cifras);
            }
            // The key is remembered even when no stock was found, because the order test needs the
            // last row asked for, not the last group matched.
            cifras.HayUltima = true;
            cifras.UltimoProducto = producto;
            cifras.UltimoAlmacen = almacen;
            cifras.UltimoStock = stock;
            return stock;
        }
        // A row out of the order: the whole read again, into the table.
        cifras.Desordenada = true;
        const auto lectura = cifras.Lectura.lock();
        if (lectura) {
            TkxDbStatement& st = *lectura->Statement;
            // The statement stands partway through the groups, so it is reset before it runs from
            // the start.
            st.Reset();
            EjecutarLectura(st, cifras.Empresa);
            while (st.Next()) cifras.Stocks.insert({st.Value(0).ToString(), st.Value(1).ToString()}, st.Value(2).ToMoney());
            st.Reset();
        }
    }
    // Once a row has come out of order, all later rows of the opening are answered from the table,
    // including those in order, since the forward read has ended. A pair not in it gives 0.
    return cifras.Stocks.value({producto.ToString(), almacen.ToString()});
}

void TdcProductosStocks::OnCalcFields()
{
    // With CalcularCifras off no query is run and the calculated fields are left alone.
    if (!CalcularCifras) return;
    // The fields are looked up by name once and kept; a filled Empresa stands for the whole set.
    if (!m_campos.Empresa) {
        m_campos = {FieldByName(QStringLiteral("Empresa")),        FieldByName(QStringLiteral("Producto")),
                    FieldByName(QStringLiteral("Almacen")),        FieldByName(QStringLiteral("CosteMedio")),
                    FieldByName(QStringLiteral("StockActual")),    FieldByName(QStringLiteral("StockPdtServir")),
                    FieldByName(QStringLiteral("StockPdtRecibir")), FieldByName(QStringLiteral("CALValorExistencias")),
                    FieldByName(kPdteEntradaProduccion),           FieldByName(kPdteSalidaProduccion)};
    }
    const TCampos& c = m_campos;
    const int company = c.Empresa->AsInteger();
    Money stockActual;
    TPendientesStock pendientes;
    if (TCifrasEmpresa* cifras = CifrasAgrupadas(company)) {
        // The merge compares the values by reference, so a row that is in order needs no string
        // copies for its stock.
        const Variant& producto = c.Producto->ValueRef();
        const Variant& almacen = c.Almacen->ValueRef();
        stockActual = StockAgrupado(*cifras, producto, almacen);
        // With nothing pending in the company, the key strings are not built and the figures stay
        // at 0.
        if (!cifras->Pendientes.isEmpty()) pendientes = cifras->Pendientes.value({producto.ToString(), almacen.ToString()});
    } else {
        const QString producto = c.Producto->AsString();
        const QString almacen = c.Almacen->AsString();
        // The reader does not exist until the first BeforeOpen; a row calculated without it gets a
        // stock of 0.
        if (m_stock) stockActual = m_stock->Execute(company, producto, almacen);
        pendientes = Pendientes(company, producto, almacen);
    }
    c.StockActual->SetAsCurrency(stockActual);
    c.PdtRecibir->SetAsCurrency(pendientes.PdtRecibir);
    c.PdtServir->SetAsCurrency(pendientes.PdtServir);
    // With production off those two figures were not read, so their fields are left unset instead
    // of showing a 0 that could pass for a real one.
    if (m_conProduccion) {
        c.PdteEntrada->SetAsCurrency(pendientes.PdteEntradaProduccion);
        c.PdteSalida->SetAsCurrency(pendientes.PdteSalidaProduccion);
    }
    // Values the current stock alone, without the pending figures: 12 units at an average cost of
    // 2.5 are worth 30.
    c.Valor->SetAsFloat(c.CosteMedio->AsFloat() * stockActual.ToDouble());
}

void RegisterMovimientos()
{
    RegisterDataComponentClass<TdcMovimientos>();
    RegisterDataComponentClass<TdcProductosStocks>();
}

} // namespace stock
