/*
 * Declares the tables of masters as data: columns with their types and defaults, primary and
 * foreign keys, indexes, and the SQL that prepares old rows for a new foreign key. Build() fills
 * one list in a fixed order: the company and its counters, then what each Add function appends,
 * then the projects. MastersTables() keeps that list for the whole run, and Table() finds one
 * declaration in it by name. A table that a foreign key refers to stands earlier in the list than
 * the table that refers to it, and new declarations should keep to that order.
 */
#include "masters/mastersSchema.h"

namespace masters {

namespace {

// The version in which the masters began to refuse the deletion of a row
// that others name (a country of postcodes, a currency of exchange rates)
// and the details of a master began to go with it (a carrier's tariffs, a
// currency's coins and notes).
constexpr int kReferencesVersion = 47;

// Makes a QStringList from plain literals, keeping their order, which matters because the two
// column lists of a foreign key pair up by position. Unlike QStringLiteral it also takes a const
// char* variable, as Names({"Empresa", column}) does below. Each byte is read as one Latin-1
// character, so names should stay in plain ASCII.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) list << QString::fromLatin1(name);
    return list;
}

// ------------------------------------------------------------ tax types, accounting groups, currencies

// The per-company tax masters (VAT and withholding types), the accounting
// groups that choose sales and purchase accounts, and the currencies shared
// by every company with their coins and notes and their exchange rates.
void AddTaxAndCurrencyTables(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    // VAT types: percentages and the input and output VAT and surcharge accounts.
    TkxTableDecl tiposIVA;
    tiposIVA.Name = QStringLiteral("TiposIVA");
    // The four Cta columns are the ones that Register in mastersLibrary.cpp contributes as ledger
    // accounts, by these exact names. A column renamed here must be renamed there too, since the
    // compiler sees only strings. They may be null, so a type can exist before its accounts are
    // chosen.
    tiposIVA.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Nombre", T::String, 20)),
        WithDefault(SchemaColumn("IVA", T::BCD), "0"),
        WithDefault(SchemaColumn("RE", T::BCD), "0"),
        WithDefault(SchemaColumn("TipoCalculado", T::Smallint), "0"),
        SchemaColumn("CtaSoportado", T::String, 20),
        SchemaColumn("CtaRepercutido", T::String, 20),
        SchemaColumn("CtaSoportadoRE", T::String, 20),
        SchemaColumn("CtaRepercutidoRE", T::String, 20),
        WithDefault(SchemaColumn("RetencionIRPF", T::Smallint), "0"),
    };
    // A VAT type has no code: its name, up to 20 characters, identifies it within the company.
    // Renaming a type therefore changes its key, and rows elsewhere that hold the old name no
    // longer match.
    tiposIVA.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Nombre")};
    // In this schema the flag and a NOT NULL column Empresa go together: a table that has one has
    // the other. Keep both in step when adding a table. The table Empresa itself has neither,
    // because it is keyed by ID.
    tiposIVA.PerCompany = true;
    tables << tiposIVA;

    // Withholding types: percentage, group, calculation base and accounts.
    TkxTableDecl tiposIRPF;
    tiposIRPF.Name = QStringLiteral("TiposIRPF");
    // CtaVentas and CtaCompras are contributed as ledger accounts in mastersLibrary.cpp and, like
    // the accounts of the VAT types, may be null. The percentage, the group and the calculation
    // base start at 0 when an insert leaves them out.
    tiposIRPF.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        WithDefault(SchemaColumn("PorcIRPF", T::BCD), "0"),
        WithDefault(SchemaColumn("Grupo", T::Smallint), "0"),
        WithDefault(SchemaColumn("CalculoIRPF", T::Smallint), "0"),
        SchemaColumn("CtaVentas", T::String, 20),
        SchemaColumn("CtaCompras", T::String, 20),
    };
    tiposIRPF.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    tiposIRPF.PerCompany = true;
    tables << tiposIRPF;

    // Accounting groups of business and of products.
    for (const char* name : {"GruposContablesNegocio", "GruposContablesProductos"}) {
        TkxTableDecl table;
        table.Name = QString::fromLatin1(name);
        // The key of both tables, Empresa with Codigo, is what the foreign keys of
        // GruposContablesCtas refer to below. A change to the type or length of Codigo has to be
        // made in GrupoContableNegocio and GrupoContableProducto as well, or the columns of the
        // constraint no longer agree.
        table.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            NotNull(SchemaColumn("Codigo", T::String, 20)),
            SchemaColumn("Descripcion", T::String, 60),
        };
        table.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        table.PerCompany = true;
        tables << table;
    }

    // The accounts of each pair of business group and product group (either
    // may be null); the database numbers the rows.
    TkxTableDecl gruposContablesCtas;
    gruposContablesCtas.Name = QStringLiteral("GruposContablesCtas");
    // The two tables with an identity column, this one and Textos, set no PrimaryKey, while the
    // rest of the schema names one. The pair of groups could not serve as a primary key here,
    // because either group may be null and SQL allows no null in a primary key.
    gruposContablesCtas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        AsIdentity(SchemaColumn("Contador", T::Integer)),
        SchemaColumn("GrupoContableNegocio", T::String, 20),
        SchemaColumn("GrupoContableProducto", T::String, 20),
        SchemaColumn("CtaVentas", T::String, 20),
        SchemaColumn("CtaCompras", T::String, 20),
        SchemaColumn("CtaExistencias", T::String, 20),
        SchemaColumn("CtaCostes", T::String, 20),
    };
    gruposContablesCtas.PerCompany = true;
    // Either group, when given, is one of the company's groups; a group
    // named before that no longer exists (or blank) becomes none.
    const std::pair<const char*, const char*> groups[] = {{"GrupoContableNegocio", "GruposContablesNegocio"},
                                                          {"GrupoContableProducto", "GruposContablesProductos"}};
    // Each pass adds one foreign key and the upgrade that prepares its column. The first pass ties
    // GrupoContableNegocio to GruposContablesNegocio, the second GrupoContableProducto to
    // GruposContablesProductos. A third group column would need just one more pair in the array
    // above.
    for (const auto& [column, master] : groups) {
        // Empresa is part of the reference, so a row can name only groups of its own company.
        // Under the usual SQL rule a composite foreign key is not checked when one of its columns
        // is null, so a row without a group passes although Empresa is filled. The false means
        // that deleting a group does not delete the rows that name it.
        gruposContablesCtas.ForeignKeys << TkxTableDecl::ForeignKey{Names({"Empresa", column}), QString::fromLatin1(master),
                                                                    Names({"Empresa", "Codigo"}), false, kReferencesVersion};
        // The two-argument arg() fills both placeholders in one pass, each wherever it appears. In
        // the first pass %1 becomes GrupoContableNegocio and %2 GruposContablesNegocio. Companies
        // are compared too: a row of company 2 that names a group found only in company 1 is set
        // to null. Rows that break the reference have to be gone before a database that checks
        // existing rows accepts the constraint.
        gruposContablesCtas.Upgrades << TkxTableDecl::Upgrade{
            kReferencesVersion, QStringLiteral("UPDATE GruposContablesCtas SET %1 = NULL WHERE %1 IS NOT NULL AND NOT EXISTS "
                                               "(SELECT 1 FROM %2 g WHERE g.Empresa = GruposContablesCtas.Empresa AND "
                                               "g.Codigo = GruposContablesCtas.%1)")
                                    .arg(QString::fromLatin1(column), QString::fromLatin1(master))};
    }
    tables << gruposContablesCtas;

    // Currencies, for all companies.
    TkxTableDecl monedas;
    monedas.Name = QStringLiteral("Monedas");
    // CodigoMoneda and Moneda in the two tables below refer to this Codigo and share its type and
    // length of 12, so the three have to change together. DecimalesImportes starts at 2 when an
    // insert does not give it.
    monedas.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 12)),
        SchemaColumn("Descripcion", T::String, 50),
        SchemaColumn("Simbolo", T::String, 10),
        WithDefault(SchemaColumn("DecimalesImportes", T::Smallint), "2"),
        WithDefault(SchemaColumn("AutoConversionTarifa", T::Smallint), "0"),
    };
    monedas.PrimaryKey = {QStringLiteral("Codigo")};
    tables << monedas;

    // The coins and notes of each currency and their face value.
    TkxTableDecl fracciones;
    fracciones.Name = QStringLiteral("MonedasFracciones");
    fracciones.Columns = {
        NotNull(SchemaColumn("CodigoMoneda", T::String, 12)),
        NotNull(SchemaColumn("CodigoFraccion", T::String, 20)),
        WithDefault(SchemaColumn("Valor", T::BCD), "0"),
    };
    // The currency comes first in the key, so two currencies may use the same fraction code: EUR
    // with 1 and USD with 1 are different rows, while a second EUR with 1 is refused.
    fracciones.PrimaryKey = {QStringLiteral("CodigoMoneda"), QStringLiteral("CodigoFraccion")};
    // A currency's coins and notes go with it.
    fracciones.ForeignKeys = {{Names({"CodigoMoneda"}), QStringLiteral("Monedas"), Names({"Codigo"}), true, kReferencesVersion}};
    // Orphans are deleted and not set to null as in GruposContablesCtas, because CodigoMoneda is
    // NOT NULL and part of the primary key. This matches the foreign key, whose true makes the
    // database delete the fractions along with their currency.
    fracciones.Upgrades = {{kReferencesVersion, QStringLiteral("DELETE FROM MonedasFracciones WHERE NOT EXISTS (SELECT 1 FROM Monedas m "
                                                               "WHERE m.Codigo = MonedasFracciones.CodigoMoneda)")}};
    tables << fracciones;

    // One exchange rate per currency and day.
    TkxTableDecl cotizaciones;
    cotizaciones.Name = QStringLiteral("MonedasCotizaciones");
    cotizaciones.Columns = {
        NotNull(SchemaColumn("Fecha", T::DateTime)),
        NotNull(SchemaColumn("Moneda", T::String, 12)),
        WithDefault(SchemaColumn("Cotizacion", T::Float), "0"),
    };
    // Fecha is a DateTime, so its time of day counts in the key. One rate per day holds as long as
    // the rates are stored with the same time part: two rows of one day with different hours would
    // be two keys. With Moneda first, the key also serves a search for the rates of one currency
    // in date order.
    cotizaciones.PrimaryKey = {QStringLiteral("Moneda"), QStringLiteral("Fecha")};
    // A currency with rates is not deleted.
    cotizaciones.ForeignKeys = {{Names({"Moneda"}), QStringLiteral("Monedas"), Names({"Codigo"}), false, kReferencesVersion}};
    // Rates left without their currency are removed, since Moneda belongs to the key and cannot be
    // null. Afterwards the foreign key works the other way round: with false it refuses to delete
    // a currency while rates still name it.
    cotizaciones.Upgrades = {{kReferencesVersion, QStringLiteral("DELETE FROM MonedasCotizaciones WHERE NOT EXISTS (SELECT 1 FROM "
                                                                 "Monedas m WHERE m.Codigo = MonedasCotizaciones.Moneda)")}};
    tables << cotizaciones;
}

// Countries, postcodes and languages, and the fixed texts with their
// translations: shared by every company (no Empresa column).
void AddGeographyAndTexts(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    TkxTableDecl paises;
    paises.Name = QStringLiteral("Paises");
    // Codigo is what the Pais columns of postcodes and carriers refer to through foreign keys,
    // with the same length of 10. The Pais columns of the staff and the projects have that length
    // too, but declare no foreign key.
    paises.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
        SchemaColumn("CodigoIntraestat", T::String, 10),
        SchemaColumn("CodigoFiscal", T::String, 10),
    };
    paises.PrimaryKey = {QStringLiteral("Codigo")};
    tables << paises;

    TkxTableDecl postales;
    postales.Name = QStringLiteral("CodigosPostales");
    postales.Columns = {
        NotNull(SchemaColumn("Pais", T::String, 10)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Poblacion", T::String, 60),
        SchemaColumn("Estado", T::String, 50),
    };
    // The same postcode may exist in two countries but only once in each, so Poblacion and Estado
    // hold a single town and region for a postcode. A postcode shared by several villages has one
    // row here.
    postales.PrimaryKey = {QStringLiteral("Pais"), QStringLiteral("Codigo")};
    // A country with postcodes is not deleted.
    postales.ForeignKeys = {{Names({"Pais"}), QStringLiteral("Paises"), Names({"Codigo"}), false, kReferencesVersion}};
    // Pais is part of the key and cannot be emptied, so postcodes of a country that is gone are
    // deleted. The carriers, whose Pais may be null, keep their rows and lose only the country.
    postales.Upgrades = {{kReferencesVersion, QStringLiteral("DELETE FROM CodigosPostales WHERE NOT EXISTS (SELECT 1 FROM Paises p "
                                                             "WHERE p.Codigo = CodigosPostales.Pais)")}};
    tables << postales;

    TkxTableDecl idiomas;
    idiomas.Name = QStringLiteral("Idiomas");
    // The Idioma columns of TextosIdiomas and RHEmpleados have the same type and length as this
    // Codigo, but neither declares a foreign key to it. A longer language code would need all
    // three widened.
    idiomas.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
    };
    idiomas.PrimaryKey = {QStringLiteral("Codigo")};
    tables << idiomas;

    TkxTableDecl textos;
    textos.Name = QStringLiteral("Textos");
    // Id is numbered by the database, so a new text gets its number on insertion, and its
    // translations can be stored only once that number is known. TextoBase holds up to 500
    // characters, and a translation up to 1000, which leaves room for languages that need longer
    // sentences.
    textos.Columns = {
        AsIdentity(SchemaColumn("Id", T::Integer)),
        SchemaColumn("TextoBase", T::String, 500),
    };
    tables << textos;

    // The translations of a base text go with it.
    TkxTableDecl traducciones;
    traducciones.Name = QStringLiteral("TextosIdiomas");
    traducciones.Columns = {
        NotNull(SchemaColumn("MasterId", T::Integer)),
        NotNull(SchemaColumn("Idioma", T::String, 10)),
        SchemaColumn("Texto", T::String, 1000),
    };
    // A text has at most one translation per language. MasterId comes first, so the key also
    // serves the search for the translations of one text.
    traducciones.PrimaryKey = {QStringLiteral("MasterId"), QStringLiteral("Idioma")};
    // This foreign key gives no version and has no upgrade beside it, unlike the others in the
    // schema, which carry kReferencesVersion. The true makes the database delete the translations
    // together with their base text.
    traducciones.ForeignKeys = {{{QStringLiteral("MasterId")}, QStringLiteral("Textos"), {QStringLiteral("Id")}, true}};
    tables << traducciones;
}

// Allergens and phytosanitary hazard classes (for all companies) and the
// laboratory analysis codes of a company, which the products and the
// warehouse inspections refer to.
void AddProductSideMasters(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    TkxTableDecl alergenos;
    alergenos.Name = QStringLiteral("Alergenos");
    // The name itself is the key, so correcting the spelling of an allergen changes the value that
    // other rows may hold to refer to it.
    alergenos.Columns = {
        NotNull(SchemaColumn("Nombre", T::String, 50)),
        SchemaColumn("Descripcion", T::String, 255),
    };
    alergenos.PrimaryKey = {QStringLiteral("Nombre")};
    tables << alergenos;

    TkxTableDecl fitosanitarios;
    fitosanitarios.Name = QStringLiteral("ClasificacionFitosanitarios");
    fitosanitarios.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 100),
    };
    fitosanitarios.PrimaryKey = {QStringLiteral("Codigo")};
    tables << fitosanitarios;

    TkxTableDecl analisis;
    analisis.Name = QStringLiteral("CodigosAnalisis");
    // Unlike the two tables above, these codes belong to a company, so two companies can use the
    // same Codigo with a different CodigoInterno. Orden starts at 0 and is not part of the key, so
    // several codes may share a position.
    analisis.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("CodigoInterno", T::String, 20),
        WithDefault(SchemaColumn("Orden", T::Smallint), "0"),
    };
    analisis.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    analisis.PerCompany = true;
    tables << analisis;
}

// ------------------------------------------------------------ commercial masters

// The per-company commercial masters that customers, suppliers, products
// and documents classify themselves by: price tariffs, centres, the free
// classification keys, order periodicities, activities, employees and the
// EDI parties named by an EAN location code.
void AddCommercialTables(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    TkxTableDecl tarifas;
    tarifas.Name = QStringLiteral("Tarifas");
    // Codigo has 20 characters, the same as CambioTarifaNombre in Centros below, which holds the
    // tariff to switch to. Widen both together, or a centre could not store a longer tariff code.
    tarifas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
    };
    tarifas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    tarifas.PerCompany = true;
    tables << tarifas;

    // A centre: its warehouse, document series and analytic centre, and the
    // tariff its documents switch to above a number of units.
    TkxTableDecl centros;
    centros.Name = QStringLiteral("Centros");
    // The references of a centre are plain columns without foreign keys. Almacen, for one, takes
    // its codes from a list that the products' library registers (TSharedList::Warehouses), so
    // masters declares no table for it that a constraint could name. The threshold of units starts
    // at 0.
    centros.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 60),
        SchemaColumn("Almacen", T::String, 10),
        SchemaColumn("Serie", T::Smallint),
        SchemaColumn("CentroContable", T::String, 20),
        WithDefault(SchemaColumn("CambioTarifaSiTotalUnidadesEsSuperiorA", T::BCD), "0"),
        SchemaColumn("CambioTarifaNombre", T::String, 20),
    };
    centros.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    centros.PerCompany = true;
    tables << centros;

    // The six classification keys of customers, suppliers and products,
    // told apart by Tabla (CL01, CL02, PV01, PV02, PR01, PR02).
    TkxTableDecl tablasClasificacion;
    tablasClasificacion.Name = QStringLiteral("TablasClasificacion");
    tablasClasificacion.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Tabla", T::String, 10)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
    };
    // Tabla in the key lets the six classifications share one table without clashing: a company
    // may have code A under CL01 and again under PR01. A query that leaves out Tabla mixes the
    // codes of customers, suppliers and products.
    tablasClasificacion.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Tabla"), QStringLiteral("Codigo")};
    tablasClasificacion.PerCompany = true;
    tables << tablasClasificacion;

    TkxTableDecl pedidosPeriocidad;
    pedidosPeriocidad.Name = QStringLiteral("PedidosPeriocidad");
    // The table name is spelled PedidosPeriocidad, and SQL and lookups by name have to use that
    // spelling. Codigo has 10 characters here, against the 20 of the activities and employees that
    // follow.
    pedidosPeriocidad.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 60),
    };
    pedidosPeriocidad.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    pedidosPeriocidad.PerCompany = true;
    tables << pedidosPeriocidad;
    TkxTableDecl actividades;
    actividades.Name = QStringLiteral("Actividades");
    actividades.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
    };
    actividades.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    actividades.PerCompany = true;
    tables << actividades;
    TkxTableDecl empleados;
    empleados.Name = QStringLiteral("Empleados");
    // These are not the rows of RHEmpleados, which AddStaffTables declares. Here Codigo is a text
    // of up to 20 characters and there an integer, so a code of one table cannot simply be
    // compared with a code of the other.
    empleados.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Nombre", T::String, 60),
        SchemaColumn("Comentario", T::String, 255),
    };
    empleados.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    empleados.PerCompany = true;
    tables << empleados;

    // EDI purchasing centrals and operational points, each with its EAN
    // location code.
    for (const char* name : {"CentralesCompra", "PuntosOperacionales"}) {
        TkxTableDecl table;
        table.Name = QString::fromLatin1(name);
        // EAN is text, so a location code keeps its leading zeros, and it may be null for a party
        // that has none yet. It is not part of the key, so this declaration does not make it
        // unique within the company.
        table.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            NotNull(SchemaColumn("Codigo", T::String, 20)),
            SchemaColumn("Descripcion", T::String, 60),
            SchemaColumn("EAN", T::String, 20),
        };
        table.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        table.PerCompany = true;
        tables << table;
    }
}

// Carriers with their tariffs by destination, delivery routes, zones, freight
// terms and units of measure of each company; the pallet types and the
// foreign-trade codes (Intrastat commodity codes, transport modes,
// transaction natures, ports, and the Incoterms) shared by every company.
void AddTransportAndForeignTrade(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    TkxTableDecl transportistas;
    transportistas.Name = QStringLiteral("Transportistas");
    // Apart from the key, a carrier needs nothing filled in: the other columns may be null and
    // have no default, so code that reads them must expect null. Pais has the length of
    // Paises.Codigo, which its foreign key refers to.
    transportistas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 60),
        SchemaColumn("NIF", T::String, 20),
        SchemaColumn("Direccion1", T::String, 100),
        SchemaColumn("Direccion2", T::String, 100),
        SchemaColumn("Poblacion", T::String, 50),
        SchemaColumn("CPostal", T::String, 10),
        SchemaColumn("Estado", T::String, 50),
        SchemaColumn("Pais", T::String, 10),
        SchemaColumn("Responsable", T::String, 50),
        SchemaColumn("Telefono1", T::String, 20),
        SchemaColumn("Telefono2", T::String, 20),
        SchemaColumn("Fax", T::String, 20),
        SchemaColumn("EMail1", T::String, 100),
        SchemaColumn("Matricula", T::String, 20),
        SchemaColumn("Comentario", T::String, 255),
        SchemaColumn("PaginaWEB", T::String, 100),
    };
    transportistas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    transportistas.PerCompany = true;
    // The country, when given, is one of the countries; a country named
    // before that no longer exists (or blank) becomes none.
    transportistas.ForeignKeys = {{Names({"Pais"}), QStringLiteral("Paises"), Names({"Codigo"}), false, kReferencesVersion}};
    // Pais is outside the key and may be null, so the carrier survives and loses just the country
    // that no longer exists. Deleting the row would be too much, since its tariffs go with it. A
    // carrier whose Pais is XX, with no such country, ends with null, and one already null is left
    // alone.
    transportistas.Upgrades = {{kReferencesVersion, QStringLiteral("UPDATE Transportistas SET Pais = NULL WHERE Pais IS NOT NULL AND "
                                                                   "NOT EXISTS (SELECT 1 FROM Paises p WHERE p.Codigo = Transportistas.Pais)")}};
    tables << transportistas;

    // A carrier's price for the destinations whose postcode starts with the
    // tariff's code (the province: the first two characters in Spain).
    TkxTableDecl transportistasTarifas;
    transportistasTarifas.Name = QStringLiteral("TransportistasTarifas");
    // Codigo holds the start of a postcode and not a whole one: a tariff with code 28 covers the
    // destination 28013. As text it keeps a leading zero, so 08 matches 08001, where a numeric 8
    // would not.
    transportistasTarifas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Transportista", T::String, 10)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 60),
        WithDefault(SchemaColumn("Precio", T::Float), "0", true),
        SchemaColumn("Comentario", T::String, 100),
    };
    // The carrier stands between company and code, so each carrier has its own tariff for the same
    // province, and no carrier has two for the same code. Empresa and Transportista together are
    // also the columns of the foreign key below.
    transportistasTarifas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Transportista"), QStringLiteral("Codigo")};
    transportistasTarifas.PerCompany = true;
    // A carrier's tariffs go with it.
    transportistasTarifas.ForeignKeys = {{Names({"Empresa", "Transportista"}), QStringLiteral("Transportistas"),
                                          Names({"Empresa", "Codigo"}), true, kReferencesVersion}};
    // Both parts of the reference are compared, so a tariff of company 2 is deleted when its
    // carrier exists only in company 1. This runs against Transportistas and touches no carrier,
    // so its order relative to the upgrade that empties Pais does not matter.
    transportistasTarifas.Upgrades = {
        {kReferencesVersion, QStringLiteral("DELETE FROM TransportistasTarifas WHERE NOT EXISTS (SELECT 1 FROM Transportistas t WHERE "
                                            "t.Empresa = TransportistasTarifas.Empresa AND t.Codigo = TransportistasTarifas.Transportista)")}};
    tables << transportistasTarifas;

    // Three tables of the same shape. A column added to the loop reaches all of them, so a table
    // that needs one of its own is taken out and declared apart, as Portes is below for its
    // Comentario. Proyectos.Ruta and ProyectosProductos.UnidadMedida have the length of 10 used
    // here.
    for (const char* name : {"Rutas", "Zonas", "UnidadesMedida"}) {
        TkxTableDecl table;
        table.Name = QString::fromLatin1(name);
        table.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            NotNull(SchemaColumn("Codigo", T::String, 10)),
            SchemaColumn("Descripcion", T::String, 60),
        };
        table.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        table.PerCompany = true;
        tables << table;
    }
    TkxTableDecl portes;
    portes.Name = QStringLiteral("Portes");
    portes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 60),
        SchemaColumn("Comentario", T::String, 255),
    };
    portes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    portes.PerCompany = true;
    tables << portes;

    TkxTableDecl palets;
    palets.Name = QStringLiteral("Palets");
    // There is no Empresa column and no PerCompany, so a pallet type changed by one company
    // changes for the others too. CodigoBarras is text, which keeps the leading zeros of a
    // barcode.
    palets.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 60),
        SchemaColumn("CodigoBarras", T::String, 30),
    };
    palets.PrimaryKey = {QStringLiteral("Codigo")};
    tables << palets;

    TkxTableDecl intraestatCodigosNC;
    intraestatCodigosNC.Name = QStringLiteral("IntraestatCodigosNC");
    // Descripcion is NOT NULL here and in the three tables of the loop below, while most masters
    // allow it to be null, so an import must bring a text with each code. This name is spelled
    // Intraestat and those of the loop Intrastat; queries have to follow each spelling.
    intraestatCodigosNC.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        NotNull(SchemaColumn("Descripcion", T::String, 255)),
    };
    intraestatCodigosNC.PrimaryKey = {QStringLiteral("Codigo")};
    tables << intraestatCodigosNC;
    for (const char* name : {"IntrastatModoTransporte", "IntrastatNaturalezaTransaccion", "IntrastatPuerto"}) {
        TkxTableDecl table;
        table.Name = QString::fromLatin1(name);
        table.Columns = {
            NotNull(SchemaColumn("Codigo", T::String, 10)),
            NotNull(SchemaColumn("Descripcion", T::String, 255)),
        };
        table.PrimaryKey = {QStringLiteral("Codigo")};
        tables << table;
    }
    TkxTableDecl incoterms;
    incoterms.Name = QStringLiteral("Incoterms");
    // The description exists twice, in English and in the column Descripcion, and both may be
    // null, unlike those of the Intrastat codes above. Code that prints one of them has to expect
    // an empty value.
    incoterms.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("DescripcionIngles", T::String, 100),
        SchemaColumn("Descripcion", T::String, 100),
    };
    incoterms.PrimaryKey = {QStringLiteral("Codigo")};
    tables << incoterms;
}

// ------------------------------------------------------------ banks by BIC

// The banks by BIC, shared by every company: the BIC of a Spanish bank
// code (the entity of a Spanish account number).
void AddBankTables(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;
    TkxTableDecl bic;
    bic.Name = QStringLiteral("BancosBIC");
    // CodigoBIC has 11 characters, the longest form of a BIC, which has 8 or 11. CodigoEntidadEs
    // holds the first four digits of a Spanish account number as text, so that a code such as 0012
    // keeps its zeros. It may be null, which leaves room for banks without a Spanish entity code.
    bic.Columns = {
        NotNull(SchemaColumn("CodigoBIC", T::String, 11)),
        SchemaColumn("CodigoEntidadEs", T::String, 4),
        SchemaColumn("Nombre", T::String, 100),
    };
    bic.PrimaryKey = {QStringLiteral("CodigoBIC")};
    // The primary key serves the search by BIC, but turning an old account number into an IBAN
    // starts from the entity code and needs the BIC. This index serves that second direction.
    bic.Indexes = {{QString(), {QStringLiteral("CodigoEntidadEs")}}};
    tables << bic;
}

// ------------------------------------------------------------ staff

// The employees of each company and the small masters they refer to
// (schedules, categories, work centres, departments, causes of inactivity,
// the staff's payment forms) and the provinces (Estados).
void AddStaffTables(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;
    TkxTableDecl rhEmpleados;
    rhEmpleados.Name = QStringLiteral("RHEmpleados");
    // Nombre and FechaContrato are NOT NULL without a default, so an insert that omits either one
    // fails, while the other dates may stay empty. Categoria, Centro, Departamento,
    // CausaInactividad, Horario and Estado have the 20 characters of the codes declared further
    // down, but no foreign key ties them, so the database itself does not check those codes.
    rhEmpleados.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Integer)),
        NotNull(SchemaColumn("Nombre", T::String, 50)),
        SchemaColumn("Apellido1", T::String, 50),
        SchemaColumn("Apellido2", T::String, 50),
        SchemaColumn("Alias", T::String, 50),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
        SchemaColumn("NIF", T::String, 20),
        SchemaColumn("Cargo", T::String, 50),
        SchemaColumn("Categoria", T::String, 20),
        SchemaColumn("Direccion1", T::String, 100),
        SchemaColumn("Direccion2", T::String, 100),
        SchemaColumn("Poblacion", T::String, 50),
        SchemaColumn("CPostal", T::String, 10),
        SchemaColumn("Estado", T::String, 20),
        SchemaColumn("Pais", T::String, 10),
        SchemaColumn("Idioma", T::String, 10),
        SchemaColumn("Extension", T::String, 10),
        SchemaColumn("Telefono1", T::String, 20),
        SchemaColumn("Telefono2", T::String, 20),
        SchemaColumn("MovilEmpresa", T::String, 20),
        SchemaColumn("Fax", T::String, 20),
        SchemaColumn("EMail1", T::String, 100),
        SchemaColumn("EMail2", T::String, 100),
        SchemaColumn("Comentario", T::String, 255),
        SchemaColumn("MensajeAviso", T::String, 255),
        SchemaColumn("FechaAlta", T::DateTime),
        SchemaColumn("FechaNacimiento", T::DateTime),
        WithDefault(SchemaColumn("Sexo", T::Smallint), "0"),
        NotNull(SchemaColumn("FechaContrato", T::DateTime)),
        SchemaColumn("FechaInactividad", T::DateTime),
        SchemaColumn("CausaInactividad", T::String, 20),
        SchemaColumn("FechaBaja", T::DateTime),
        SchemaColumn("Centro", T::String, 20),
        SchemaColumn("Departamento", T::String, 20),
        SchemaColumn("NumSS", T::String, 20),
        SchemaColumn("Horario", T::String, 20),
        WithDefault(SchemaColumn("ControlMarcajes", T::Smallint), "1"),
        SchemaColumn("TerminalID", T::Integer),
        // Sealed (kxSecretBox.h): room for the nonce, the box and base64.
        SchemaColumn("TerminalContrasenya", T::String, 255),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
        SchemaColumn("LibreClave1", T::String, 20),
        SchemaColumn("LibreClave2", T::String, 20),
        SchemaColumn("LibreTexto1", T::String, 100),
        SchemaColumn("LibreTexto2", T::String, 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreNumerico1", T::BCD),
    };
    rhEmpleados.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    rhEmpleados.PerCompany = true;
    tables << rhEmpleados;

    TkxTableDecl rhHorariosCab;
    rhHorariosCab.Name = QStringLiteral("RHHorariosCab");
    // A schedule inserted with just its key gets CalcularHorasExtras 1 and MargenExtraCortesia 5,
    // and the other margins and VerHorarios start at 0. Existing rows keep what they hold; a
    // default matters only when an insert leaves the column out.
    rhHorariosCab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        WithDefault(SchemaColumn("MargenEntrada", T::Smallint), "0"),
        WithDefault(SchemaColumn("MargenPuntualidad", T::Smallint), "0"),
        WithDefault(SchemaColumn("CalcularHorasExtras", T::Smallint), "1"),
        WithDefault(SchemaColumn("MargenExtraCalculo", T::Smallint), "0"),
        WithDefault(SchemaColumn("MargenExtraCortesia", T::Smallint), "5"),
        WithDefault(SchemaColumn("MargenExtraTramos", T::Smallint), "0"),
        SchemaColumn("Comentario", T::String, 255),
        SchemaColumn("Creado", T::DateTime),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
        WithDefault(SchemaColumn("VerHorarios", T::Smallint), "0"),
    };
    rhHorariosCab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    rhHorariosCab.PerCompany = true;
    tables << rhHorariosCab;
    // Codes and descriptions of each company.
    for (const char* name : {"RHCategorias", "RHDepartamentos", "RHCausasInactividad", "Estados"}) {
        TkxTableDecl codes;
        codes.Name = QString::fromLatin1(name);
        codes.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            NotNull(SchemaColumn("Codigo", T::String, 20)),
            SchemaColumn("Descripcion", T::String, 60),
        };
        codes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        codes.PerCompany = true;
        tables << codes;
    }
    // Work centres, with the schedule of their workshop.
    TkxTableDecl rhCentros;
    rhCentros.Name = QStringLiteral("RHCentros");
    // HorarioTaller has the 20 characters of RHHorariosCab.Codigo, whose schedule it names, and
    // may be null for a centre without a workshop. This extra column is why the table is not one
    // of the loop above.
    rhCentros.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        SchemaColumn("HorarioTaller", T::String, 20),
    };
    rhCentros.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    rhCentros.PerCompany = true;
    tables << rhCentros;
    // The staff's payment forms and their kind.
    TkxTableDecl rhFormasPago;
    rhFormasPago.Name = QStringLiteral("RHFormasPago");
    // Tipo starts at 0, so a payment form inserted without a kind counts as kind 0 and is never
    // null unless null is written on purpose.
    rhFormasPago.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "0"),
    };
    rhFormasPago.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    rhFormasPago.PerCompany = true;
    tables << rhFormasPago;
}

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;

    // One row per company; every other option of the company is a line of
    // the memo Parametros.
    TkxTableDecl empresa;
    empresa.Name = QStringLiteral("Empresa");
    // ID is a Smallint, as is the column Empresa of the per-company tables, which holds this
    // number. Since other options live as lines of Parametros, adding one needs no new column
    // here, but SQL cannot filter by it as it can by a real column.
    empresa.Columns = {
        NotNull(SchemaColumn("ID", T::Smallint)),
        SchemaColumn("Nombre", T::String, 100),
        SchemaColumn("NIF", T::String, 20),
        WithDefault(SchemaColumn("Decimales", T::Smallint), "2"),
        SchemaColumn("Parametros", T::Memo),
        SchemaColumn("PeriodoProtegido", T::DateTime),
    };
    empresa.PrimaryKey = {QStringLiteral("ID")};
    tables << empresa;

    // Document counters per company, kind, series and starting date.
    TkxTableDecl contadores;
    contadores.Name = QStringLiteral("Contadores");
    // UltimoUsado is text of up to 30 characters, so a counter can hold a number with letters or
    // leading zeros, and whoever advances it by Incremento has to work on that text. A new counter
    // starts with Incremento 1, Activo 1 and Serie 0 unless the insert says otherwise.
    contadores.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Smallint)),
        WithDefault(SchemaColumn("Serie", T::Smallint), "0", true),
        NotNull(SchemaColumn("FechaInicio", T::DateTime)),
        SchemaColumn("UltimoUsado", T::String, 30),
        SchemaColumn("FechaUltUsado", T::DateTime),
        WithDefault(SchemaColumn("Incremento", T::Smallint), "1"),
        WithDefault(SchemaColumn("Activo", T::Smallint), "1"),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
    };
    contadores.PerCompany = true;
    // FechaInicio is part of the key, so a kind and series can have several counters, each valid
    // from its own date. Numbering that starts again on the first of January adds a row for the
    // new year and leaves the row of the old year as it was.
    contadores.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Serie"),
                             QStringLiteral("FechaInicio")};
    tables << contadores;

    // The functions append to the same list, so their order is the order of the tables.
    // AddGeographyAndTexts has to stay before AddTransportAndForeignTrade, because Transportistas
    // refers to Paises. The references of the tax and currency tables stay within their own
    // function.
    AddTaxAndCurrencyTables(tables);
    AddGeographyAndTexts(tables);
    AddBankTables(tables);
    AddProductSideMasters(tables);
    AddCommercialTables(tables);
    AddTransportAndForeignTrade(tables);
    AddStaffTables(tables);
    // ---- Projects: sales projects, their links and planned products, and
    // purchase projects.
    {
        // Returns the columns that sales and purchase projects share. The flag changes two of
        // them: true gives Cliente and ReferenciaCliente, false gives Proveedor and
        // ReferenciaProveedor. A column added here reaches both Proyectos and ProyectosCompra, and
        // one meant for a single table is appended after the call.
        auto common = [](bool sales) {
            QList<TkxColumnDecl> c = {
                NotNull(SchemaColumn("Empresa", T::Smallint)),
                NotNull(SchemaColumn("Codigo", T::String, 20)),
                SchemaColumn("Descripcion", T::String, 60),
                sales ? SchemaColumn("Cliente", T::Integer) : SchemaColumn("Proveedor", T::Integer),
                SchemaColumn("Nombre", T::String, 100),
                SchemaColumn("Direccion1", T::String, 100),
                SchemaColumn("Direccion2", T::String, 100),
                SchemaColumn("Poblacion", T::String, 50),
                SchemaColumn("CPostal", T::String, 10),
                SchemaColumn("Comunidad", T::String, 10),
                SchemaColumn("Pais", T::String, 10),
                SchemaColumn("Responsable", T::String, 50),
                SchemaColumn("FormaPago", T::String, 10),
                SchemaColumn("Almacen", T::String, 10),
                SchemaColumn("Transportista", T::String, 10),
                SchemaColumn("Portes", T::String, 10),
                SchemaColumn("Ruta", T::String, 10),
                SchemaColumn("Telefono", T::String, 20),
                SchemaColumn("EMail", T::String, 100),
                SchemaColumn("Comentario", T::String, 255),
                WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
                SchemaColumn("Encargado", T::Integer),
                sales ? SchemaColumn("ReferenciaCliente", T::String, 50) : SchemaColumn("ReferenciaProveedor", T::String, 50),
                SchemaColumn("FechaInicio", T::DateTime),
                SchemaColumn("FechaFinal", T::DateTime),
                SchemaColumn("FechaAlta", T::DateTime),
                SchemaColumn("Actualizado", T::DateTime),
                SchemaColumn("Operador", T::Smallint),
            };
            return c;
        };

        TkxTableDecl proyectos;
        proyectos.Name = QStringLiteral("Proyectos");
        proyectos.Columns = common(true);
        // These columns belong to sales projects alone. The four eFacturaCA columns hold
        // administrative centres of electronic invoices, whose list the sales library registers
        // (TSharedList::AdministrativeCentres), so no foreign key is declared for them here.
        proyectos.Columns << WithDefault(SchemaColumn("MetodoFacturacion", T::Smallint), "0", true)
                          << SchemaColumn("TextoFactura", T::String, 255) << SchemaColumn("UltimaCertificacion", T::Smallint)
                          << SchemaColumn("PartidaContable", T::String, 30) << SchemaColumn("RegimenIVA", T::Smallint)
                          << SchemaColumn("eFacturaCAFiscal", T::String, 20) << SchemaColumn("eFacturaCAReceptor", T::String, 20)
                          << SchemaColumn("eFacturaCAPagador", T::String, 20) << SchemaColumn("eFacturaCAComprador", T::String, 20);
        // The free fields are appended by name, with the type and length written once per group.
        // To add another, put its name in the matching loop; ProyectosCompra lists its own free
        // fields separately and does not follow.
        for (const char* name : {"LibreTexto1", "LibreTexto2", "LibreTexto3", "LibreTexto4", "LibreTexto5", "LibreTexto6"})
            proyectos.Columns << SchemaColumn(name, T::String, 100);
        for (const char* name : {"LibreFecha1", "LibreFecha2", "LibreFecha3"}) proyectos.Columns << SchemaColumn(name, T::DateTime);
        for (const char* name : {"LibreEntero1", "LibreEntero2", "LibreEntero3"}) proyectos.Columns << SchemaColumn(name, T::Integer);
        for (const char* name : {"LibreNumerico1", "LibreNumerico2", "LibreNumerico3"}) proyectos.Columns << SchemaColumn(name, T::BCD);
        proyectos.Columns << SchemaColumn("LibreMemo", T::Memo);
        proyectos.PerCompany = true;
        proyectos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        // The primary key finds a project by its code. This index serves the projects of one
        // customer, with Empresa first because the customer numbers are looked up within a
        // company.
        proyectos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Cliente")}}};
        tables << proyectos;

        // Files and addresses linked to a project: many per project, one per name.
        TkxTableDecl vinculos;
        vinculos.Name = QStringLiteral("ProyectosVinculos");
        // The project is held in Proyecto, with the 20 characters of Proyectos.Codigo. Nombre is
        // part of the key below, so renaming a link changes its key, while Vinculo, the target
        // itself, can change freely.
        vinculos.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            NotNull(SchemaColumn("Proyecto", T::String, 20)),
            NotNull(SchemaColumn("Nombre", T::String, 100)),
            WithDefault(SchemaColumn("Tipo", T::Smallint), "0"),
            SchemaColumn("Vinculo", T::String, 255),
        };
        vinculos.PerCompany = true;
        vinculos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Proyecto"), QStringLiteral("Nombre")};
        tables << vinculos;

        TkxTableDecl productos;
        productos.Name = QStringLiteral("ProyectosProductos");
        // Codigo is here the code of the project, not of the product, which is in Producto;
        // ProyectosVinculos calls the same value Proyecto. The key allows a product once per
        // project, so more of it means a larger quantity in the same row. Dto1 to Dto3 have no
        // default and may be null, which a calculation must treat apart from a written 0.
        productos.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            NotNull(SchemaColumn("Codigo", T::String, 20)),
            NotNull(SchemaColumn("Producto", T::String, 20)),
            SchemaColumn("UnidadMedida", T::String, 10),
            WithDefault(SchemaColumn("Unidades", T::BCD), "0", true),
            WithDefault(SchemaColumn("Cantidad", T::Float), "0", true),
            WithDefault(SchemaColumn("Precio", T::BCD), "0", true),
            SchemaColumn("Dto1", T::BCD),
            SchemaColumn("Dto2", T::BCD),
            SchemaColumn("Dto3", T::BCD),
            SchemaColumn("Comentario", T::String, 100),
            SchemaColumn("BIOMaxHumedadImpurezas", T::Float),
            SchemaColumn("BIOMaxAcidez", T::Float),
            SchemaColumn("LibreTexto1", T::String, 100),
            SchemaColumn("LibreFecha1", T::DateTime),
            SchemaColumn("LibreEntero1", T::Integer),
            SchemaColumn("LibreNumerico1", T::BCD),
        };
        productos.PerCompany = true;
        productos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Producto")};
        tables << productos;

        TkxTableDecl compra;
        compra.Name = QStringLiteral("ProyectosCompra");
        // With false the shared columns come with Proveedor in place of Cliente. Sales and
        // purchase projects are separate tables, so the same Codigo can exist in both for one
        // company, and a code alone does not tell which kind is meant.
        compra.Columns = common(false);
        compra.Columns << SchemaColumn("LibreTexto1", T::String, 100) << SchemaColumn("LibreTexto2", T::String, 100)
                       << SchemaColumn("LibreFecha1", T::DateTime) << SchemaColumn("LibreEntero1", T::Integer)
                       << SchemaColumn("LibreNumerico1", T::BCD);
        compra.PerCompany = true;
        compra.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        // The counterpart of the index on Proyectos: it serves the purchase projects of one
        // supplier within a company.
        compra.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Proveedor")}}};
        tables << compra;
    }

    return tables;
}

} // namespace

const QList<TkxTableDecl>& MastersTables()
{
    // Build() runs on the first call, and later calls return the same list. C++ makes this
    // initialization happen once even when several threads arrive together. The list is const and
    // lasts until the program ends, so references to its declarations stay valid.
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

// Searches the lasting list and not a fresh result of Build(), so a reference to one of its
// elements stays valid after the call. The name is the one set in the declaration, such as
// TiposIVA, and not that of the local variable that built it.
const TkxTableDecl& Table(const QString& name) { return TableOf(MastersTables(), name); }

} // namespace masters
