#include "production/productionSchema.h"

namespace production {

namespace {

using T = TFieldType;

// The database version that brought the production orders.
constexpr int kProductionOrdersVersion = 46;
// The version that brought the orders' consumption and output lines, their
// pallets and the supply orders.
constexpr int kOrderLinesVersion = 70;

// A table new in `version`: it and every column of it.
TkxTableDecl NewTable(TkxTableDecl table, int version = kProductionOrdersVersion)
{
    table.Version = version;
    table.PerCompany = true;
    for (TkxColumnDecl& c : table.Columns) c.Version = version;
    return table;
}

// What a launched order consumes and produces, its pallets, and the supply
// orders: the columns the stock figures and the batch locations read.
void AddOrderLines(QList<TkxTableDecl>& tables)
{
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    const auto cantidad = [](const char* name) { return WithDefault(SchemaColumn(name, T::BCD), "0", true); };
    const QStringList orden = {QStringLiteral("Empresa"), QStringLiteral("Numero")};

    const QStringList linea = {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    // A line of an order: its product in a warehouse and the columns given,
    // found by product and warehouse, deleted with its order.
    const auto lineaDeOrden = [&](const char* name, QList<TkxColumnDecl> columnas) {
        TkxTableDecl t;
        t.Name = QString::fromLatin1(name);
        t.Columns = {NotNull(SchemaColumn("Empresa", T::Smallint)), NotNull(text("Numero", 20)), NotNull(SchemaColumn("Linea", T::Integer)),
                     text("Producto", 30), text("Almacen", 30)};
        t.Columns << columnas;
        t.PrimaryKey = linea;
        t.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen")}, false, false}};
        t.ForeignKeys = {{orden, QStringLiteral("OrdenesProduccionCab"), orden, true}};
        tables << NewTable(std::move(t), kOrderLinesVersion);
    };
    // The components an order consumes: how much it needs and how much it
    // has consumed.
    lineaDeOrden("OrdenesProduccionCon", {cantidad("CantNecesaria"), cantidad("CantConsumida")});
    // What an order produces: the batch and expiry date made, the units and
    // quantity made and rejected, and the quantity it was to make.
    lineaDeOrden("OrdenesProduccionEnt",
                 {text("NumeroSerie", 30), SchemaColumn("FechaCaducidad", T::DateTime), cantidad("Unidades"), cantidad("UnidadesRechazo"),
                  cantidad("Cantidad"), cantidad("CantidadRechazo"), cantidad("CantidadNecesaria")});

    // The pallets of an output line (NumeroOrden: the pallet's number in
    // the line), with their SSCC, boxes and where they lie.
    TkxTableDecl palets;
    palets.Name = QStringLiteral("OrdenesProduccionPalets");
    palets.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(text("Numero", 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        NotNull(SchemaColumn("NumeroOrden", T::Integer)),
        text("SSCC", 20),
        WithDefault(SchemaColumn("CantPorPalet", T::Integer), "0"),
        text("Ubicacion", 30),
    };
    palets.PrimaryKey = linea;
    palets.PrimaryKey << QStringLiteral("NumeroOrden");
    palets.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("SSCC")}, false, false}};
    palets.ForeignKeys = {{linea, QStringLiteral("OrdenesProduccionEnt"), linea, true}};
    tables << NewTable(std::move(palets), kOrderLinesVersion);

    // A supply order: a product to bring into a warehouse by a date; state
    // 0 pending, 1 dealt with, 2 cancelled.
    TkxTableDecl aprovisionamiento;
    aprovisionamiento.Name = QStringLiteral("OrdenesAprovisionamiento");
    aprovisionamiento.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(text("Numero", 20)),
        text("CodProducto", 30),
        text("Almacen", 30),
        SchemaColumn("FechaEntrega", T::DateTime),
        cantidad("Cantidad"),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
    };
    aprovisionamiento.PrimaryKey = orden;
    aprovisionamiento.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("CodProducto")}, false, false}};
    tables << NewTable(std::move(aprovisionamiento), kOrderLinesVersion);
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };

    // A production order: the kit it makes (CodConjunto), how many and in
    // which warehouse, its planned cost (Importe = Cantidad x Precio), the
    // document it came from, its state (0 planned, 1 launched, 2 closed) and
    // its validation, block and stamps.
    TkxTableDecl cab;
    cab.Name = QStringLiteral("OrdenesProduccionCab");
    cab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(text("Numero", 20)),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "0", true),
        WithDefault(SchemaColumn("Serie", T::Smallint), "1", true),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("Hora", T::Smallint),
        SchemaColumn("FechaFinalizacionPrevista", T::DateTime),
        text("CodConjunto", 30),
        text("DescripcionConjunto", 100),
        text("AlmacenProduccion", 30),
        text("Atributo1", 20),
        text("Atributo2", 20),
        text("Atributo3", 20),
        text("Atributo4", 20),
        text("UnidadMedida", 30),
        text("Lote", 30),
        SchemaColumn("FechaCaducidad", T::DateTime),
        WithDefault(SchemaColumn("Unidades", T::BCD), "0"),
        WithDefault(SchemaColumn("Cantidad", T::BCD), "0"),
        WithDefault(SchemaColumn("Precio", T::BCD), "0"),
        WithDefault(SchemaColumn("Importe", T::BCD), "0"),
        text("Centro", 30),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        WithDefault(SchemaColumn("TipoDocumento", T::Smallint), "0"),
        text("Documento", 20),
        SchemaColumn("Cliente", T::Integer),
        text("Descripcion", 100),
        text("Proyecto", 30),
        text("TipoTareaMarcaje", 30),
        text("Comentario", 255),
        WithDefault(SchemaColumn("AccesoRestringido", T::Smallint), "0"),
        SchemaColumn("ValidadoPor", T::Smallint),
        SchemaColumn("ValidadoFecha", T::DateTime),
        SchemaColumn("ValidadoProcesoPor", T::Smallint),
        SchemaColumn("ValidadoProcesoFecha", T::DateTime),
        WithDefault(SchemaColumn("Bloqueada", T::Smallint), "0"),
        SchemaColumn("FechaBloqueada", T::DateTime),
        text("MotivoBloqueada", 255),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaActualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
        text("LibreClave1", 30),
        text("LibreClave2", 30),
        text("LibreTexto1", 100),
        text("LibreTexto2", 100),
        text("LibreTexto3", 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreFecha2", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreNumerico1", T::BCD),
    };
    cab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    // The orders of a kit, and those made from a sales document.
    cab.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("CodConjunto")}, false, false},
                   {QString(), {QStringLiteral("Empresa"), QStringLiteral("Documento")}, false, false}};
    tables << NewTable(std::move(cab));

    // The order's own copy of its kit's direct components, quantities per
    // unit of the kit.
    TkxTableDecl componentes;
    componentes.Name = QStringLiteral("OrdenesProduccionCabComponentes");
    componentes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(text("Numero", 20)),
        NotNull(SchemaColumn("LineaComponente", T::Integer)),
        text("Producto", 30),
        text("Descripcion", 100),
        text("Atributo1", 20),
        text("Atributo2", 20),
        text("Atributo3", 20),
        text("Atributo4", 20),
        text("UnidadMedida", 30),
        WithDefault(SchemaColumn("Cantidad", T::Float), "0", true),
        WithDefault(SchemaColumn("AccesoRestringido", T::Smallint), "0"),
        WithDefault(SchemaColumn("Imprimir", T::Smallint), "1"),
        WithDefault(SchemaColumn("Explosionar", T::Smallint), "0"),
        SchemaColumn("MinutosParaProceso", T::Float),
        WithDefault(SchemaColumn("NoIncluirEnCoste", T::Smallint), "0"),
        text("Comentario", 255),
    };
    componentes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("LineaComponente")};
    tables << NewTable(std::move(componentes));
    AddOrderLines(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& ProductionTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(ProductionTables(), name); }

} // namespace production
