#include "customs/customsSchema.h"

namespace customs {

namespace {

using T = TFieldType;

TkxTableDecl NewTable(TkxTableDecl table)
{
    table.Version = kDepositosVersion;
    table.PerCompany = true;
    for (TkxColumnDecl& c : table.Columns) c.Version = kDepositosVersion;
    return table;
}

QList<TkxColumnDecl> FreeFields(bool header)
{
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    QList<TkxColumnDecl> columns = {text("LibreClave1", 30), text("LibreClave2", 30), text("LibreTexto1", 100)};
    if (header) columns << text("LibreTexto2", 100);
    columns << SchemaColumn("LibreFecha1", T::DateTime) << SchemaColumn("LibreEntero1", T::Integer)
            << SchemaColumn("LibreNumerico1", T::BCD);
    return columns;
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    const auto money = [](const char* name) { return WithDefault(SchemaColumn(name, T::BCD), "0"); };

    // A deposit: the customer whose goods are kept, under which series and
    // number (counter 26), open (Estado 0) or closed (1), the customer's
    // data copied at entry, the warehouse, currency and rate, and the
    // storage and deposit prices.
    TkxTableDecl cab;
    cab.Name = QStringLiteral("DepositoAlmacenCab");
    cab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(text("Numero", 20)),
        WithDefault(SchemaColumn("Serie", T::Smallint), "1", true),
        SchemaColumn("Fecha", T::DateTime),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        text("Centro", 30),
        SchemaColumn("VenCliente", T::Integer),
        text("VenNombre", 100),
        text("VenDirec1", 100),
        text("VenDirec2", 100),
        text("VenPoblacion", 60),
        text("VenCPostal", 10),
        text("VenEstado", 60),
        text("VenPais", 10),
        text("VenResponsable", 60),
        text("VenTelefono", 20),
        text("NIF", 20),
        text("SuReferencia", 50),
        SchemaColumn("FraCliente", T::Integer),
        text("FormaPago", 20),
        text("CtaPago", 20),
        WithDefault(SchemaColumn("RegimenIVA", T::Smallint), "0"),
        WithDefault(SchemaColumn("TipoFra", T::Smallint), "0"),
        WithDefault(SchemaColumn("AgrupaAlbaranes", T::Smallint), "0"),
        text("Almacen", 30),
        text("Agente", 20),
        text("Moneda", 10),
        WithDefault(SchemaColumn("Cotizacion", T::Float), "1", true),
        WithDefault(SchemaColumn("MonedaDecimales", T::Smallint), "2"),
        money("PrecioAlmacenajeDia"),
        money("PrecioDesposito"),
        text("Comentario", 255),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaActualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
    };
    cab.Columns << FreeFields(true);
    cab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    cab.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("VenCliente")}, false, false}};
    tables << NewTable(std::move(cab));

    // A line: an entry (TipoMov 0) or an exit (1, its quantities and amount
    // negative) of a batch (Partida) of a product under a customs document
    // (DUA), in a warehouse, with its inspection state (Situacion) and the
    // delivery note that invoiced it (Albaran).
    TkxTableDecl lin;
    lin.Name = QStringLiteral("DepositoAlmacenLin");
    lin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(text("Numero", 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        WithDefault(SchemaColumn("TipoMov", T::Smallint), "0", true),
        SchemaColumn("Fecha", T::DateTime),
        text("DUA", 50),
        text("Producto", 30),
        text("Descripcion", 100),
        text("Atributo1", 20),
        text("Atributo2", 20),
        text("Atributo3", 20),
        text("Atributo4", 20),
        text("UnidadMedida", 30),
        text("Almacen", 30),
        text("Partida", 50),
        SchemaColumn("FechaCaducidad", T::DateTime),
        text("Ubicacion", 30),
        text("TipoIVA", 20),
        money("Unidades"),
        money("Cantidad"),
        money("CantidadDUA"),
        money("Precio"),
        money("Importe"),
        money("IVA"),
        money("RE"),
        WithDefault(SchemaColumn("Situacion", T::Smallint), "0"),
        text("Regimen", 30),
        text("Albaran", 20),
        SchemaColumn("Destinatario", T::Integer),
        text("Comentario", 255),
        money("CantPorUnidadMedida"),
    };
    lin.Columns << FreeFields(false);
    lin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    // The stock of a batch and its first entry are read by product and batch.
    lin.Indexes = {
        {QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Partida")}, false, false}};
    // The lines go with their deposit.
    lin.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("Numero")}, QStringLiteral("DepositoAlmacenCab"),
                        {QStringLiteral("Empresa"), QStringLiteral("Numero")}, true}};
    tables << NewTable(std::move(lin));
    return tables;
}

} // namespace

const QList<TkxTableDecl>& CustomsTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(CustomsTables(), name); }

} // namespace customs
