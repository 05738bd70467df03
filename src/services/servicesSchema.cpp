/*
 * Declares the tables and views for CRM activities, workshop documents, rentals and customer
 * operation prices. Build assembles the tables, passing each through NewTable for its version and
 * company flag, and BuildViews writes the SQL that totals document lines by customer and state.
 * Both lists are built once, on first request, and then shared by reference. The customer explorer
 * reads these columns and views by name, so a renamed column must be changed there too.
 */
#include "services/servicesSchema.h"

namespace services {

namespace {

using T = TFieldType;
// Stamped on every table here, so raising it would mark them all, with all their columns, as new
// in the later version.
constexpr int kServicesVersion = 33;

// A table new in kServicesVersion, with every column of it.
TkxTableDecl NewTable(TkxTableDecl table)
{
    table.Version = kServicesVersion;
    table.PerCompany = true;
    // Overwrites any version a column already carries; a column added later cannot receive its own
    // version before this call.
    for (TkxColumnDecl& c : table.Columns) c.Version = kServicesVersion;
    return table;
}

QStringList Names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

// The header and lines of a rental document (contracts and quotes share
// their columns): Estado, customer, project, rate; lines priced per unit to
// invoice.
void AddRentalTables(QList<TkxTableDecl>& tables, const QString& cab, const QString& lin)
{
    TkxTableDecl header;
    header.Name = cab;
    // Cotizacion defaults to 1, which leaves the line amounts unchanged when the views multiply by
    // it.
    header.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("VenCliente", T::Integer),
        SchemaColumn("Proyecto", T::String, 30),
        WithDefault(SchemaColumn("Cotizacion", T::Float), "1"),
    };
    header.PrimaryKey = Names({"Empresa", "Numero"});
    // Matches the explorer's usual search, by company and then customer.
    header.Indexes = {{QString(), Names({"Empresa", "VenCliente"}), false, false}};
    tables << NewTable(header);

    TkxTableDecl lines;
    lines.Name = lin;
    lines.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        WithDefault(SchemaColumn("Precio", T::BCD), "0"),
        WithDefault(SchemaColumn("CantAFacturar", T::Float), "0"),
    };
    lines.PrimaryKey = Names({"Empresa", "Numero", "Linea"});
    tables << NewTable(lines);
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;

    // CRM activities; Estado 0 "Pendiente", other values "Finalizada".
    TkxTableDecl actividades;
    actividades.Name = QStringLiteral("CRMActividades");
    actividades.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Integer)),
        SchemaColumn("Cliente", T::Integer),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        SchemaColumn("FechaInicio", T::DateTime),
        SchemaColumn("VinculoDocumento", T::String, 100),
        SchemaColumn("Proyecto", T::String, 30),
    };
    actividades.PrimaryKey = Names({"Empresa", "Codigo"});
    actividades.Indexes = {{QString(), Names({"Empresa", "Cliente"}), false, false}};
    tables << NewTable(actividades);

    // Workshop documents: Clase 0 appointment, 1 quote, 2 work order;
    // Estado 0 open.
    TkxTableDecl ordenCab;
    ordenCab.Name = QStringLiteral("OTOrdenCab");
    ordenCab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Clase", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("VenCliente", T::Integer),
    };
    // Clase is part of the key, so each class numbers its documents independently. Any join to the
    // lines must compare Clase as well as Empresa and Numero.
    ordenCab.PrimaryKey = Names({"Empresa", "Clase", "Numero"});
    ordenCab.Indexes = {{QString(), Names({"Empresa", "VenCliente"}), false, false}};
    tables << NewTable(ordenCab);

    TkxTableDecl ordenLin;
    ordenLin.Name = QStringLiteral("OTOrdenLin");
    // Workshop lines store their finished amount, unlike rental lines, whose amount is worked out
    // from price, quantity and the header's rate.
    ordenLin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Clase", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        WithDefault(SchemaColumn("Importe", T::BCD), "0"),
    };
    ordenLin.PrimaryKey = Names({"Empresa", "Clase", "Numero", "Linea"});
    tables << NewTable(ordenLin);

    // Rental contracts (Estado above 1 finished) and quotes (0 pending).
    AddRentalTables(tables, QStringLiteral("ALContratosCab"), QStringLiteral("ALContratosLin"));
    AddRentalTables(tables, QStringLiteral("ALPresupuestosCab"), QStringLiteral("ALPresupuestosLin"));

    // A customer's prices of the workshop operations, by operation type.
    TkxTableDecl tarifas;
    tarifas.Name = QStringLiteral("OTOperacionesTarifasClientes");
    tarifas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Cliente", T::Integer)),
        NotNull(SchemaColumn("Tipo", T::String, 20)),
        WithDefault(SchemaColumn("Precio", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto1", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto2", T::BCD), "0"),
        WithDefault(SchemaColumn("Coste", T::BCD), "0"),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaActualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
    };
    // Allows one price per customer and operation type within a company; a second row for the same
    // pair breaks the key.
    tarifas.PrimaryKey = Names({"Empresa", "Cliente", "Tipo"});
    tables << NewTable(tarifas);
    return tables;
}

QList<TkxViewDecl> BuildViews()
{
    QList<TkxViewDecl> views;
    TkxViewDecl ot;
    ot.Name = QStringLiteral("VistaOT_Clientes");
    // The names must follow the order of the SELECT list, NumMovi standing for Count(*).
    ot.Columns = Names({"Empresa", "VenCliente", "Clase", "Estado", "Importe", "NumMovi"});
    // The inner join starts from the lines, so a document without lines does not appear. Count(*)
    // counts lines, not documents: two orders with 3 and 2 lines in one group give 5.
    ot.Select = QStringLiteral(
        "SELECT C.Empresa, C.VenCliente, C.Clase, C.Estado, %1, Count(*) "
        "FROM OTOrdenLin L JOIN OTOrdenCab C ON (C.Empresa = L.Empresa AND C.Clase = L.Clase AND C.Numero = L.Numero) "
        "GROUP BY C.Empresa, C.VenCliente, C.Clase, C.Estado")
                   .arg(ViewSumMoney(QStringLiteral("L.Importe")));
    views << ot;
    // Contracts and quotes share their columns, so one statement serves both, with only the table
    // names changing.
    for (const auto& [view, cab, lin] :
         {std::tuple{"VistaALContratosClientes", "ALContratosCab", "ALContratosLin"},
          std::tuple{"VistaALPresupuestosClientes", "ALPresupuestosCab", "ALPresupuestosLin"}}) {
        TkxViewDecl v;
        v.Name = QString::fromLatin1(view);
        v.Columns = Names({"Empresa", "Vencliente", "Estado", "Importe", "NumMovi"});
        // %1 is the header table, %2 the lines and %3 the summed amount. Lines of 10 x 3 and 5 x 2
        // at rate 1 total 40.
        v.Select = QStringLiteral("SELECT C.Empresa, C.VenCliente, C.Estado, %3, "
                                  "Count(*) FROM %2 L JOIN %1 C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero) "
                                  "GROUP BY C.Empresa, C.VenCliente, C.Estado")
                       .arg(QString::fromLatin1(cab), QString::fromLatin1(lin),
                            ViewSumMoney(QStringLiteral("L.Precio * L.CantAFacturar * C.Cotizacion")));
        views << v;
    }
    return views;
}

} // namespace

const QList<TkxTableDecl>& ServicesTables()
{
    // The list lives until the program ends, so data components can keep the address of a
    // declaration found in it.
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

// Looks only among this library's tables; the name must match one declared in Build.
const TkxTableDecl& Table(const QString& name) { return TableOf(ServicesTables(), name); }

const QList<TkxViewDecl>& ServicesViews()
{
    static const QList<TkxViewDecl> views = BuildViews();
    return views;
}

} // namespace services
