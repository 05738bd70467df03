#include "stock/stockSchema.h"

#include "framework/data/kxExceptions.h"
#include "stock/stockTotales.h"

namespace stock {

namespace {

using T = TFieldType;

const QStringList kCodeKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};

// The version in which the documents' lines began to write their movements
// (by triggers of the database): the document number widened to that of
// the documents, and the movements of a document line found by an index.
constexpr int kDocumentMovementsVersion = 40;

// The version that brought the warehouse transfers.
constexpr int kTransfersVersion = 41;

// The version in which the sums of the movements became kept totals (the
// table VistaProductosStocks in place of the view of that name).
constexpr int kKeptTotalsVersion = 49;

// The version that brought the stock journals, the packages of the
// transfers and the manual costs of batches.
constexpr int kJournalsVersion = 50;

// The version whose index of the movements by product and warehouse holds
// their date, kind and units too.
constexpr int kStockIndexVersion = 82;

// The movements of a company. A movement is an entry (Tipo 0) or an exit
// (Tipo 1) of a quantity (Unidades, in the product's stock unit) of one
// product, variant, batch and expiry date in one warehouse on one date; the
// database numbers them. Cantidad is the quantity in the document's unit of
// measure. The cost columns (CosteMedio, Stock, Recalcular) belong to the
// stock cost recalculation.
void AddMovements(QList<TkxTableDecl>& tables)
{
    TkxTableDecl movimientos;
    movimientos.Name = QStringLiteral("Movimientos");
    movimientos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        AsIdentity(SchemaColumn("Numero", T::Largeint)),
        NotNull(SchemaColumn("Producto", T::String, 20)),
        SchemaColumn("Atributo1", T::String, 12),
        SchemaColumn("Atributo2", T::String, 12),
        SchemaColumn("Atributo3", T::String, 12),
        SchemaColumn("Atributo4", T::String, 12),
        NotNull(SchemaColumn("Almacen", T::String, 12)),
        SchemaColumn("Fecha", T::DateTime),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "0", true),
        SchemaColumn("NumeroSerie", T::String, 20),
        SchemaColumn("FechaCaducidad", T::DateTime),
        WithDefault(SchemaColumn("Origen", T::Smallint), "0", true),
        SchemaColumn("CodigoOrigen", T::Integer),
        SchemaColumn("NombreOrigen", T::String, 50),
        WithDefault(SchemaColumn("Unidades", T::BCD), "0", true),
        WithDefault(SchemaColumn("Cantidad", T::BCD), "0"),
        SchemaColumn("UnidadMedida", T::String, 12),
        WithDefault(SchemaColumn("PrecioNeto", T::BCD), "0"),
        WithDefault(SchemaColumn("CosteMedio", T::Float), "0"),
        WithDefault(SchemaColumn("Recalcular", T::Smallint), "1", true),
        WithDefault(SchemaColumn("Stock", T::BCD), "0"),
        WithDefault(SchemaColumn("Importe", T::BCD), "0"),
        SchemaColumn("Envases", T::Float),
        SchemaColumn("CantPorEnvase", T::Float),
        Retyped(kDocumentMovementsVersion, T::String, 15, SchemaColumn("Documento", T::String, 20)),
        SchemaColumn("DocumentoLin", T::Integer),
        SchemaColumn("Operador", T::Smallint),
        SchemaColumn("FechaActualizado", T::DateTime),
        SchemaColumn("Proyecto", T::String, 12),
    };
    movimientos.PerCompany = true;
    // The stock readers seek the movements of one product in one warehouse;
    // with the date, kind and units beside the key, the stock of each
    // product and warehouse up to a date is summed from the index alone
    // (the physical inventory groups them all so). It takes the place of
    // the index by product and warehouse alone.
    // The triggers of a document's lines find the movements of one line.
    const QStringList stock = {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"),
                               QStringLiteral("Fecha"),   QStringLiteral("Tipo"),     QStringLiteral("Unidades")};
    movimientos.Indexes = {{QStringLiteral("IX_Movimientos_Stock"), stock, false, false},
                           {QString(),
                            {QStringLiteral("Empresa"), QStringLiteral("Documento"), QStringLiteral("DocumentoLin"),
                             QStringLiteral("Origen")},
                            false,
                            false},
                           // The product's stock ledger reads its movements
                           // newest first, a page after the key of the last
                           // line shown, of every warehouse or of one.
                           {QString(),
                            {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Fecha"),
                             QStringLiteral("Tipo"), QStringLiteral("Numero")},
                            false,
                            false},
                           {QString(),
                            {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"),
                             QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Numero")},
                            false,
                            false}};
    // A product with movements is not deleted.
    movimientos.ForeignKeys = {
        {{QStringLiteral("Empresa"), QStringLiteral("Producto")}, QStringLiteral("Productos"), kCodeKey, false},
        {{QStringLiteral("Empresa"), QStringLiteral("Almacen")}, QStringLiteral("Almacenes"), kCodeKey, false}};
    // The view that summed the movements at every read makes way for the
    // table of kept totals of its name (below); the index by product and
    // warehouse gives way to the one with the figures of the stock.
    movimientos.Upgrades = {{kKeptTotalsVersion, QStringLiteral("DROP VIEW IF EXISTS VistaProductosStocks")},
                            {kStockIndexVersion, QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Movimientos_Stock ON Movimientos (%1)")
                                                     .arg(stock.join(QStringLiteral(", ")))},
                            {kStockIndexVersion, QStringLiteral("DROP INDEX IF EXISTS IX_Movimientos_Empresa_Producto_Almacen")}};
    tables << movimientos;

    // The entries and the exits of every group of movements (company,
    // warehouse, product, variant, unit of measure, batch, expiry date and
    // kind), apart, with their units, quantity and number of movements,
    // kept by the database as the movements come, change and go
    // (stockTotales.h): the stock of anything is its entries less its exits
    // over the rows that match (kStockSum).
    TkxTableDecl totales;
    totales.Name = QStringLiteral("VistaProductosStocks");
    // The group columns as the movements have them.
    for (const char* name : {"Empresa", "Almacen", "Producto", "Atributo1", "Atributo2", "Atributo3", "UnidadMedida",
                             "NumeroSerie", "FechaCaducidad", "Tipo"})
        totales.Columns << *FindColumn(movimientos, QString::fromLatin1(name));
    totales.Columns << WithDefault(SchemaColumn("Unidades", T::BCD), "0", true)
                    << WithDefault(SchemaColumn("Cantidad", T::BCD), "0", true)
                    << WithDefault(SchemaColumn("NumMovi", T::Largeint), "0", true);
    totales.PerCompany = true;
    totales.Version = kKeptTotalsVersion;
    for (TkxColumnDecl& c : totales.Columns) c.Version = kKeptTotalsVersion;
    // Its unique key over the group (nulls as one value each), the triggers
    // and its first rows.
    totales.Companions = &VistaProductosStocksStatements;

    // One row per product and warehouse: where it lies, the minimum to keep
    // (0: none) and the average cost the cost recalculation writes.
    TkxTableDecl stocks;
    stocks.Name = QStringLiteral("ProductosStocks");
    stocks.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 20)),
        NotNull(SchemaColumn("Almacen", T::String, 12)),
        SchemaColumn("Ubicacion", T::String, 30),
        SchemaColumn("Ubicacion2", T::String, 30),
        WithDefault(SchemaColumn("StockMinimo", T::BCD), "0"),
        WithDefault(SchemaColumn("CosteMedio", T::Float), "0"),
    };
    stocks.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen")};
    stocks.PerCompany = true;
    // The rows of a product go with it.
    stocks.ForeignKeys = {
        {{QStringLiteral("Empresa"), QStringLiteral("Producto")}, QStringLiteral("Productos"), kCodeKey, true},
        {{QStringLiteral("Empresa"), QStringLiteral("Almacen")}, QStringLiteral("Almacenes"), kCodeKey, false}};
    tables << stocks;
    tables << totales;
}

// A table new in a version: the table and every column of it.
TkxTableDecl NewIn(int version, TkxTableDecl table)
{
    table.Version = version;
    for (TkxColumnDecl& c : table.Columns) c.Version = version;
    return table;
}

// The free fields of the stock documents: headers have a second free text,
// lines not.
QList<TkxColumnDecl> FreeFields(bool texto2)
{
    QList<TkxColumnDecl> c = {SchemaColumn("LibreClave1", T::String, 30), SchemaColumn("LibreClave2", T::String, 30),
                              SchemaColumn("LibreTexto1", T::String, 100)};
    if (texto2) c << SchemaColumn("LibreTexto2", T::String, 100);
    c << SchemaColumn("LibreFecha1", T::DateTime) << SchemaColumn("LibreEntero1", T::Integer)
      << SchemaColumn("LibreNumerico1", T::BCD);
    return c;
}

// The document a stock document was made from (Origen) or into (Destino):
// its company, its kind (as a movement's Origen) and its number.
QList<TkxColumnDecl> DocumentLinks()
{
    return {SchemaColumn("OrigenEmpresa", T::Smallint),  SchemaColumn("OrigenTipoDoc", T::Smallint),
            SchemaColumn("OrigenNumDoc", T::String, 20), SchemaColumn("DestinoEmpresa", T::Smallint),
            SchemaColumn("DestinoTipoDoc", T::Smallint), SchemaColumn("DestinoNumDoc", T::String, 20)};
}

QStringList Names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

// The warehouse transfers of a company: a header (TraspasosProductosCab,
// numbered by counter kind 15 in its series) and its lines
// (TraspasosProductosLin), each line moving its units out of AlmacenOrigen
// into AlmacenDestino. The movements of the lines are the database's
// (stockTraspasos.cpp). Estado 0 "Edición", 1 "Finalizado"; the Origen and
// Destino columns link the transfer with a document of another company.
void AddTransfers(QList<TkxTableDecl>& tables)
{
    TkxTableDecl cab;
    cab.Name = QStringLiteral("TraspasosProductosCab");
    cab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        WithDefault(SchemaColumn("Serie", T::Smallint), "1", true),
        NotNull(SchemaColumn("Fecha", T::DateTime)),
        SchemaColumn("Centro", T::String, 30),
        SchemaColumn("DocumentoExterno", T::String, 30),
        SchemaColumn("Proyecto", T::String, 30),
        SchemaColumn("Comentario", T::String, 255),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        SchemaColumn("AlmacenOrigen", T::String, 30),
        SchemaColumn("AlmacenDestino", T::String, 30),
        SchemaColumn("Transportista", T::String, 20),
        SchemaColumn("TransMatricula", T::String, 20),
        SchemaColumn("TransNombre", T::String, 60),
        SchemaColumn("TransNIF", T::String, 20),
        SchemaColumn("TransTelefono", T::String, 30),
        SchemaColumn("TransLocalizador", T::String, 30),
        SchemaColumn("TransMatriculaCisterna", T::String, 20),
        SchemaColumn("TransPrecintos", T::String, 60),
    };
    cab.Columns << DocumentLinks();
    cab.Columns << NotNull(SchemaColumn("FechaCreado", T::DateTime)) << SchemaColumn("FechaActualizado", T::DateTime)
                << WithDefault(SchemaColumn("EnviadoATPV", T::Smallint), "0", true) << SchemaColumn("Operador", T::Smallint);
    cab.Columns << FreeFields(true);
    cab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    cab.PerCompany = true;
    tables << NewIn(kTransfersVersion, cab);

    TkxTableDecl lin;
    lin.Name = QStringLiteral("TraspasosProductosLin");
    lin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("Producto", T::String, 20),
        SchemaColumn("Descripcion", T::String, 100),
        SchemaColumn("Atributo1", T::String, 20),
        SchemaColumn("Atributo2", T::String, 20),
        SchemaColumn("Atributo3", T::String, 20),
        SchemaColumn("Atributo4", T::String, 20),
        SchemaColumn("NumeroSerie", T::String, 30),
        SchemaColumn("FechaCaducidad", T::DateTime),
        SchemaColumn("UnidadMedida", T::String, 30),
        SchemaColumn("AlmacenOrigen", T::String, 30),
        SchemaColumn("AlmacenDestino", T::String, 30),
        WithDefault(SchemaColumn("Unidades", T::BCD), "0"),
        WithDefault(SchemaColumn("Cantidad", T::BCD), "0"),
        SchemaColumn("Envases", T::Float),
        WithDefault(SchemaColumn("CantPorEnvase", T::Float), "1"),
        WithDefault(SchemaColumn("Precio", T::BCD), "0"),
        WithDefault(SchemaColumn("Importe", T::BCD), "0"),
        WithDefault(SchemaColumn("PrecioNeto", T::BCD), "0"),
        WithDefault(SchemaColumn("CantPorUnidadMedida", T::BCD), "0"),
        WithDefault(SchemaColumn("Imprimir", T::Smallint), "1"),
        WithDefault(SchemaColumn("DimVariantes", T::Smallint), "0"),
    };
    lin.Columns << FreeFields(false);
    lin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    lin.PerCompany = true;
    // The lines go with their transfer.
    lin.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("Numero")}, QStringLiteral("TraspasosProductosCab"),
                        {QStringLiteral("Empresa"), QStringLiteral("Numero")}, true}};
    tables << NewIn(kTransfersVersion, lin);

    // The packages of a transfer (pallets, boxes), by position, with their
    // serial shipping container code, and how many containers of each
    // transfer line (Linea) a package holds; they go with their transfer
    // and follow its number.
    TkxTableDecl embalajes;
    embalajes.Name = QStringLiteral("TraspasosProductosEmbalajes");
    embalajes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Pos", T::Integer)),
        WithDefault(SchemaColumn("Nivel", T::Smallint), "0"),
        WithDefault(SchemaColumn("TipoEmbalaje", T::Smallint), "0"),
        WithDefault(SchemaColumn("TipoCodigoEAN", T::Smallint), "0"),
        SchemaColumn("EAN", T::String, 30),
    };
    embalajes.PrimaryKey = Names({"Empresa", "Numero", "Pos"});
    embalajes.PerCompany = true;
    embalajes.ForeignKeys = {{Names({"Empresa", "Numero"}), QStringLiteral("TraspasosProductosCab"),
                              Names({"Empresa", "Numero"}), true, 0, true}};
    tables << NewIn(kJournalsVersion, embalajes);

    TkxTableDecl contenido;
    contenido.Name = QStringLiteral("TraspasosProductosEmbalajesContenido");
    contenido.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Pos", T::Integer)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        WithDefault(SchemaColumn("Cantidad", T::BCD), "0"),
    };
    contenido.PrimaryKey = Names({"Empresa", "Numero", "Pos", "Linea"});
    contenido.PerCompany = true;
    contenido.ForeignKeys = {{Names({"Empresa", "Numero", "Pos"}), QStringLiteral("TraspasosProductosEmbalajes"),
                              Names({"Empresa", "Numero", "Pos"}), true, 0, true}};
    tables << NewIn(kJournalsVersion, contenido);
}

// The stock journals of a company: entries and exits (CodDiario 0,
// numbered by counter kind 13) and regularisations (CodDiario 1, counter
// kind 14), each a header (DiarioMovProductosCab) and its lines
// (DiarioMovProductosLin), every line an entry (Tipo 0) or an exit (Tipo
// 1) of its product in its warehouse. The movements of the lines are the
// database's (stockDiarios.cpp). The lines go with their journal and follow
// its kind and number. A regularisation line carries the stock counted
// (UnidStockFisico, EnvasesStockFisico) and the stock the program held
// (UnidStockCalculadas, EnvasesStockCalculados).
void AddJournals(QList<TkxTableDecl>& tables)
{
    TkxTableDecl cab;
    cab.Name = QStringLiteral("DiarioMovProductosCab");
    cab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        WithDefault(SchemaColumn("CodDiario", T::Smallint), "0", true),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        WithDefault(SchemaColumn("Serie", T::Smallint), "1", true),
        NotNull(SchemaColumn("Fecha", T::DateTime)),
        SchemaColumn("Centro", T::String, 30),
        SchemaColumn("Motivo", T::String, 100),
        SchemaColumn("DocumentoExterno", T::String, 30),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        SchemaColumn("CodCliente", T::Integer),
        SchemaColumn("NombreCliente", T::String, 100),
    };
    cab.Columns << DocumentLinks();
    cab.Columns << SchemaColumn("FechaCreado", T::DateTime) << SchemaColumn("FechaActualizado", T::DateTime)
                << SchemaColumn("Operador", T::Smallint);
    cab.Columns << FreeFields(true);
    cab.PrimaryKey = Names({"Empresa", "CodDiario", "Numero"});
    cab.PerCompany = true;
    tables << NewIn(kJournalsVersion, cab);

    TkxTableDecl lin;
    lin.Name = QStringLiteral("DiarioMovProductosLin");
    lin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        WithDefault(SchemaColumn("CodDiario", T::Smallint), "0", true),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("Producto", T::String, 20),
        SchemaColumn("Descripcion", T::String, 100),
        SchemaColumn("Atributo1", T::String, 12),
        SchemaColumn("Atributo2", T::String, 12),
        SchemaColumn("Atributo3", T::String, 12),
        SchemaColumn("Atributo4", T::String, 12),
        SchemaColumn("UnidadMedida", T::String, 12),
        SchemaColumn("Almacen", T::String, 12),
        SchemaColumn("NumeroSerie", T::String, 20),
        SchemaColumn("FechaCaducidad", T::DateTime),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "0", true),
        WithDefault(SchemaColumn("Unidades", T::BCD), "0"),
        WithDefault(SchemaColumn("Cantidad", T::BCD), "0"),
        WithDefault(SchemaColumn("CantPorEnvase", T::Float), "1"),
        SchemaColumn("Envases", T::Float),
        WithDefault(SchemaColumn("UnidStockFisico", T::BCD), "0"),
        WithDefault(SchemaColumn("EnvasesStockFisico", T::BCD), "0"),
        WithDefault(SchemaColumn("UnidStockCalculadas", T::BCD), "0"),
        WithDefault(SchemaColumn("EnvasesStockCalculados", T::BCD), "0"),
        SchemaColumn("Ubicacion", T::String, 30),
        SchemaColumn("Ubicacion2", T::String, 30),
        WithDefault(SchemaColumn("Precio", T::BCD), "0"),
        WithDefault(SchemaColumn("Importe", T::BCD), "0"),
        WithDefault(SchemaColumn("PrecioNeto", T::BCD), "0"),
        WithDefault(SchemaColumn("CantPorUnidadMedida", T::BCD), "0"),
        WithDefault(SchemaColumn("Etiquetas", T::Smallint), "0"),
        WithDefault(SchemaColumn("DimVariantes", T::Smallint), "0"),
    };
    lin.Columns << FreeFields(false);
    lin.PrimaryKey = Names({"Empresa", "CodDiario", "Numero", "Linea"});
    lin.PerCompany = true;
    lin.ForeignKeys = {{Names({"Empresa", "CodDiario", "Numero"}), QStringLiteral("DiarioMovProductosCab"),
                        Names({"Empresa", "CodDiario", "Numero"}), true, 0, true}};
    tables << NewIn(kJournalsVersion, lin);
}

// A unit cost typed by hand for a batch (product, batch and expiry date),
// with who made and last changed it and when; it goes with its product.
void AddBatchCosts(QList<TkxTableDecl>& tables)
{
    TkxTableDecl costes;
    costes.Name = QStringLiteral("ProductosLotesCostesManuales");
    costes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 20)),
        NotNull(SchemaColumn("Lote", T::String, 30)),
        NotNull(SchemaColumn("FechaCaducidad", T::DateTime)),
        WithDefault(SchemaColumn("Coste", T::Float), "0"),
        WithDefault(SchemaColumn("Activo", T::Smallint), "1"),
        NotNull(SchemaColumn("FechaCreado", T::DateTime)),
        NotNull(SchemaColumn("FechaModificado", T::DateTime)),
        SchemaColumn("CreadoPorUsuario", T::Smallint),
        SchemaColumn("ModificadoPorUsuario", T::Smallint),
    };
    costes.PrimaryKey = Names({"Empresa", "Producto", "Lote", "FechaCaducidad"});
    costes.PerCompany = true;
    costes.ForeignKeys = {{Names({"Empresa", "Producto"}), QStringLiteral("Productos"), kCodeKey, true}};
    tables << NewIn(kJournalsVersion, costes);
}

// The units still to serve on open sales orders and still to
// receive on open purchase orders (VistaProductosPdtServir,
// VistaProductosPdtRecibir: company, warehouse, product, variant, units,
// lines) and what launched production orders will still produce and
// consume (VistaProductosOPLanzadasEntrada, VistaProductosOPLanzadasConsumo).
// Their rows come from the documents of higher areas, which give their
// SELECT (ContributeViewSource); until then each is empty, with the same
// columns.
QList<TkxViewDecl> BuildViews()
{
    QList<TkxViewDecl> views;

    // Empty, and standing on no table until a higher area gives the rows.
    const QString noOrders = QStringLiteral(
        "SELECT CAST(NULL AS SMALLINT), CAST(NULL AS VARCHAR(30)), CAST(NULL AS VARCHAR(30)), CAST(NULL AS VARCHAR(20)), "
        "CAST(NULL AS VARCHAR(20)), CAST(NULL AS VARCHAR(20)), CAST(0 AS NUMERIC(18, 4)), CAST(0 AS INTEGER)\n"
        "WHERE 1 = 0");
    for (const char* name : {"VistaProductosPdtServir", "VistaProductosPdtRecibir"}) {
        TkxViewDecl pending;
        pending.Name = QString::fromLatin1(name);
        pending.Columns = Names({"Empresa", "Almacen", "Producto", "Atributo1", "Atributo2", "Atributo3", "Unidades", "Lineas"});
        pending.Select = noOrders;
        views << pending;
    }

    TkxViewDecl entrada;
    entrada.Name = QStringLiteral("VistaProductosOPLanzadasEntrada");
    entrada.Columns = Names({"Empresa", "Producto", "Almacen", "CantNecesaria", "CantProducida", "CantRechazo", "NumMovi"});
    entrada.Select = QStringLiteral(
        "SELECT CAST(NULL AS SMALLINT), CAST(NULL AS VARCHAR(30)), CAST(NULL AS VARCHAR(30)), CAST(0 AS NUMERIC(18, 4)), "
        "CAST(0 AS NUMERIC(18, 4)), CAST(0 AS NUMERIC(18, 4)), CAST(0 AS INTEGER)\n"
        "WHERE 1 = 0");
    views << entrada;
    TkxViewDecl consumo;
    consumo.Name = QStringLiteral("VistaProductosOPLanzadasConsumo");
    consumo.Columns = Names({"Empresa", "Producto", "Almacen", "CantNecesaria", "CantConsumida", "NumMovi"});
    consumo.Select = QStringLiteral(
        "SELECT CAST(NULL AS SMALLINT), CAST(NULL AS VARCHAR(30)), CAST(NULL AS VARCHAR(30)), CAST(0 AS NUMERIC(18, 4)), "
        "CAST(0 AS NUMERIC(18, 4)), CAST(0 AS INTEGER)\n"
        "WHERE 1 = 0");
    views << consumo;
    return views;
}

QList<TkxViewDecl>& MutableViews()
{
    static QList<TkxViewDecl> views = BuildViews();
    return views;
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    AddMovements(tables);
    AddTransfers(tables);
    AddJournals(tables);
    AddBatchCosts(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& StockTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const QList<TkxViewDecl>& StockViews()
{
    return MutableViews();
}

void ContributeViewSource(const QString& view, const QString& select)
{
    for (TkxViewDecl& v : MutableViews())
        if (v.Name.compare(view, Qt::CaseInsensitive) == 0) {
            v.Select = select;
            return;
        }
    throw EDatabaseError(QStringLiteral("La vista %1 no está declarada").arg(view));
}

const TkxTableDecl& Table(const QString& name) { return TableOf(StockTables(), name); }

const TkxViewDecl& View(const QString& name)
{
    for (const TkxViewDecl& v : StockViews())
        if (v.Name.compare(name, Qt::CaseInsensitive) == 0) return v;
    throw EDatabaseError(QStringLiteral("La vista %1 no está declarada").arg(name));
}

} // namespace stock
