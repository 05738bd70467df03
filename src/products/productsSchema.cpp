/*
 * Describes the database tables of products and warehouses as plain data: columns, keys, indexes
 * and the steps that bring an older database up to date. Each Add function fills local
 * declarations and appends them to one list that Build passes along; ProductsTables builds that
 * list once and keeps it, and Table finds a declaration in it by name. A table is appended before
 * the tables whose foreign keys point to it, Productos first. The strings here are the stored
 * names, so SQL elsewhere has to spell them the same way, and two columns joined by a key need the
 * same type and width.
 */
#include "products/productsSchema.h"

namespace products {

namespace {

using T = TFieldType;

// The version of the database in which the barcode look-ups of products,
// of their units of measure and of their variants got their indexes.
constexpr int kBarcodeIndexesVersion = 60;

// The version in which the block history of a batch stopped going with the
// batch when it is deleted.
constexpr int kBatchHistoryKeptVersion = 62;

// The index of a barcode look-up: the company, the barcode and the code it
// gives the rows in (so the look-up's order needs no other index), made by
// the upgrade to the barcode version in the databases of before.
void AddBarcodeIndex(TkxTableDecl& table, const char* barcode, const char* code)
{
    // One list of columns feeds both the declaration and the upgrade text, so a new database and
    // an upgraded one get the same columns in the same order. Empresa leads because a look-up is
    // made inside one company, then comes the barcode that is searched for, then the code that
    // orders the rows found.
    const QStringList columns{QStringLiteral("Empresa"), QString::fromLatin1(barcode), QString::fromLatin1(code)};
    // Appended, not assigned: indexes that the caller has already put on the table stay. A caller
    // that assigns Indexes after this call would throw the barcode index away.
    table.Indexes << TkxIndexDecl{QString(), columns, false, false};
    // The SQL text is formed here, so table.Name must be set before the call. For Productos with
    // CodBarras and Codigo it reads CREATE INDEX IF NOT EXISTS
    // IX_Productos_Empresa_CodBarras_Codigo ON Productos (Empresa, CodBarras, Codigo). IF NOT
    // EXISTS lets the step pass where an index of that name is already there.
    table.Upgrades << TkxTableDecl::Upgrade{kBarcodeIndexesVersion,
                                            QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_%2 ON %1 (%3)")
                                                .arg(table.Name, columns.join(u'_'), columns.join(QStringLiteral(", ")))};
}

// ------------------------------------------------------------ products

// The product master of a company: one row per product code. Costs, tariffs,
// discounts and quantities are money columns; weights, volumes and measure
// multiples are floats.
void AddProductTable(QList<TkxTableDecl>& tables)
{
    // The declaration is filled as a local and copied into the list at the end, so whatever is set
    // after it has been appended would not reach the list.
    TkxTableDecl productos;
    productos.Name = QStringLiteral("Productos");
    // The 30 characters of Codigo are repeated in each column of the other tables that refers to a
    // product (Producto, CodProducto, Conjunto, Elemento, the Codigo of translations); widen them
    // together. Columns with neither NotNull nor a default may hold null and readers must allow
    // for it. A row inserted without them gets 1 in AvisaFaltaStock, PermiteDtoClieProd,
    // PermiteComision, CantPorEnvase and EnviarATPV, while the other defaults are 0.
    productos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 30)),
        NotNull(SchemaColumn("Nombre", T::String, 250)),
        SchemaColumn("Alias", T::String, 100),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0"),
        WithDefault(SchemaColumn("AvisaFaltaStock", T::Smallint), "1"),
        SchemaColumn("Referencia", T::String, 30),
        SchemaColumn("CodBarras", T::String, 30),
        SchemaColumn("UnidadMedidaBase", T::String, 20),
        SchemaColumn("Categoria", T::String, 30),
        SchemaColumn("Atributo1", T::String, 30),
        SchemaColumn("Atributo2", T::String, 30),
        SchemaColumn("Atributo3", T::String, 30),
        SchemaColumn("Atributo4", T::String, 30),
        SchemaColumn("ProdAlternativo", T::String, 30),
        SchemaColumn("EnlazarCon", T::String, 30),
        WithDefault(SchemaColumn("Bloqueado", T::Smallint), "0"),
        WithDefault(SchemaColumn("Trazabilidad", T::Smallint), "0"),
        WithDefault(SchemaColumn("AccesoRestringido", T::Smallint), "0"),
        WithDefault(SchemaColumn("EsRecurso", T::Smallint), "0"),
        WithDefault(SchemaColumn("Fitosanitario", T::Smallint), "0"),
        SchemaColumn("NumRegistroFitosanitario", T::String, 30),
        SchemaColumn("PreveedorHabitual", T::Integer),
        SchemaColumn("ProveedorUltimo", T::Integer),
        WithDefault(SchemaColumn("TCCosteEstandard", T::BCD), "0"),
        WithDefault(SchemaColumn("TCDto1", T::BCD), "0"),
        WithDefault(SchemaColumn("TCDto2", T::BCD), "0"),
        WithDefault(SchemaColumn("TCRecargo1", T::BCD), "0"),
        WithDefault(SchemaColumn("TCRecargo2", T::BCD), "0"),
        SchemaColumn("TCActualizada", T::DateTime),
        WithDefault(SchemaColumn("UltimoCoste", T::BCD), "0"),
        SchemaColumn("UnidadMedidaCompra", T::String, 20),
        WithDefault(SchemaColumn("TVBaseCalculo", T::Smallint), "0"),
        WithDefault(SchemaColumn("TVMargen", T::BCD), "0"),
        WithDefault(SchemaColumn("TVRedondeo", T::Smallint), "0"),
        WithDefault(SchemaColumn("TVTarifaVenta", T::BCD), "0"),
        WithDefault(SchemaColumn("TVDto", T::BCD), "0"),
        WithDefault(SchemaColumn("TVRecargo1", T::BCD), "0"),
        WithDefault(SchemaColumn("TVRecargo2", T::BCD), "0"),
        WithDefault(SchemaColumn("Suplidos", T::BCD), "0"),
        SchemaColumn("TVActualizada", T::DateTime),
        SchemaColumn("UnidadMedidaVenta", T::String, 20),
        SchemaColumn("GrupoContable", T::String, 20),
        SchemaColumn("TipoIVA", T::String, 20),
        SchemaColumn("TipoIVAEspecial", T::String, 20),
        WithDefault(SchemaColumn("IPV", T::BCD), "0"),
        SchemaColumn("CodDtoCantVent", T::String, 30),
        WithDefault(SchemaColumn("PermiteDtoClieProd", T::Smallint), "1"),
        WithDefault(SchemaColumn("PermiteComision", T::Smallint), "1"),
        WithDefault(SchemaColumn("PlazoEntrega", T::Smallint), "0"),
        WithDefault(SchemaColumn("CantPedidoMin", T::BCD), "0"),
        WithDefault(SchemaColumn("CantPedidoMax", T::BCD), "0"),
        WithDefault(SchemaColumn("CantVentaMin", T::BCD), "0"),
        WithDefault(SchemaColumn("CantVentaMax", T::BCD), "0"),
        WithDefault(SchemaColumn("PesoBruto", T::Float), "0"),
        WithDefault(SchemaColumn("PesoNeto", T::Float), "0"),
        WithDefault(SchemaColumn("Volumen", T::Float), "0"),
        WithDefault(SchemaColumn("CantPorEnvase", T::Float), "1"),
        SchemaColumn("MensajeAviso", T::Memo),
        SchemaColumn("Comentario", T::Memo),
        SchemaColumn("FechaAlta", T::DateTime),
        WithDefault(SchemaColumn("EnviarATPV", T::Smallint), "1"),
        SchemaColumn("RechazoToleranciaMin", T::Float),
        SchemaColumn("RechazoToleranciaMax", T::Float),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
        SchemaColumn("LibreClave1", T::String, 30),
        SchemaColumn("LibreClave2", T::String, 30),
        SchemaColumn("LibreTexto1", T::String, 100),
        SchemaColumn("LibreTexto2", T::String, 100),
        SchemaColumn("LibreTexto3", T::String, 100),
        SchemaColumn("LibreTexto4", T::String, 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreFecha2", T::DateTime),
        SchemaColumn("LibreEntero1", T::Smallint),
        SchemaColumn("LibreEntero2", T::Smallint),
        SchemaColumn("LibreEntero3", T::Smallint),
        SchemaColumn("LibreNumerico1", T::BCD),
        SchemaColumn("LibreNumerico2", T::BCD),
        SchemaColumn("LibreNumerico3", T::BCD),
        SchemaColumn("ExclusivoCentralCompras", T::String, 20),
        SchemaColumn("CodFabricante", T::String, 20),
        SchemaColumn("IntraestatCodigoNC", T::String, 20),
        SchemaColumn("IntrastatPaisOrigen", T::String, 20),
        WithDefault(SchemaColumn("VidaUtilPeriodo", T::Smallint), "0"),
        WithDefault(SchemaColumn("VidaUtilValor", T::Smallint), "0"),
        SchemaColumn("TipoProducto", T::String, 20),
        SchemaColumn("Temporada", T::String, 20),
        WithDefault(SchemaColumn("FacturacionPor", T::Smallint), "0"),
        SchemaColumn("MultiploAncho", T::Float),
        SchemaColumn("MultiploAlto", T::Float),
        WithDefault(SchemaColumn("Grosor", T::Float), "0"),
        WithDefault(SchemaColumn("MinimoAFacturar", T::Float), "0"),
        WithDefault(SchemaColumn("RecargoEnergetico", T::Smallint), "0"),
        SchemaColumn("PlantillaVariantes", T::String, 20),
        WithDefault(SchemaColumn("DimVariantes", T::Smallint), "0"),
        SchemaColumn("eCommerceId", T::Integer),
    };
    // The company is part of the key, so two companies may use the same product code for different
    // products. It stands first, as in the other tables of a company, which lets the key also
    // serve searches by company alone.
    productos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    // This assignment replaces the whole list of indexes, so it has to come before
    // AddBarcodeIndex, which appends to it. Both indexes start with the company: one serves
    // searches and order by name, the other the products of a category.
    productos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Nombre")}, false, false},
                         {QString(), {QStringLiteral("Empresa"), QStringLiteral("Categoria")}, false, false}};
    // Needs the Name and the Indexes set above. It also puts the step that creates the new index
    // in the list ahead of the step below that drops the old one; both carry version 60.
    AddBarcodeIndex(productos, "CodBarras", "Codigo");
    // The barcode's index of before the barcode version, which the new one
    // begins with.
    productos.Upgrades << TkxTableDecl::Upgrade{kBarcodeIndexesVersion,
                                                QStringLiteral("DROP INDEX IF EXISTS IX_Productos_Empresa_CodBarras")};
    // Set on the tables that have an Empresa column, and left unset on the code tables of the
    // technical sheets and on the variant templates, which have none. A new table should keep the
    // two in step.
    productos.PerCompany = true;
    // No foreign key is declared on this table. The codes of category, attributes, manufacturer,
    // product type, season and template are plain text to the database, so code that deletes or
    // renames one of those masters has to look after the products that use it.
    tables << productos;
}

// ------------------------------------------------------------ warehouses

// The version of the database in which the warehouses got their address,
// contacts, carrier, free fields and stamps.
constexpr int kWarehouseRecordVersion = 31;

// The warehouses of a company, the inspections of each warehouse (one per
// date) and the measured value of each analysis code in an inspection. A
// warehouse with inspections is not deleted; an inspection goes with its
// analyses.
void AddWarehouseTables(QList<TkxTableDecl>& tables)
{
    // Marks a column as having arrived with version 31. A column added in future needs a version
    // of its own: marked with this one, it would claim that databases of version 31 already have
    // it. The column comes by value and is moved on, so nothing is copied twice.
    const auto since = [](TkxColumnDecl column) { return Since(kWarehouseRecordVersion, std::move(column)); };
    TkxTableDecl almacenes;
    almacenes.Name = QStringLiteral("Almacenes");
    // The columns from Empresa to Comentario carry no version of their own; those wrapped in since
    // came later. LibreEntero1 is an Integer here but a Smallint in Productos, so 40000 fits in a
    // warehouse and exceeds the 32767 of a product. Transportista is a bare code without a foreign
    // key.
    almacenes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        WithDefault(SchemaColumn("Activo", T::Smallint), "1", true),
        SchemaColumn("Poblacion", T::String, 60),
        SchemaColumn("Responsable", T::String, 60),
        SchemaColumn("Telefono1", T::String, 20),
        SchemaColumn("Telefono2", T::String, 20),
        SchemaColumn("Grupo", T::String, 30),
        SchemaColumn("Comentario", T::Memo),
        since(SchemaColumn("Direccion1", T::String, 100)),
        since(SchemaColumn("Direccion2", T::String, 100)),
        since(SchemaColumn("CPostal", T::String, 10)),
        since(SchemaColumn("Provincia", T::String, 60)),
        since(SchemaColumn("Pais", T::String, 60)),
        since(SchemaColumn("Telefono3", T::String, 20)),
        since(SchemaColumn("Fax", T::String, 20)),
        since(SchemaColumn("EMail1", T::String, 100)),
        since(SchemaColumn("EMail2", T::String, 100)),
        since(SchemaColumn("Transportista", T::String, 10)),
        since(SchemaColumn("LibreTexto1", T::String, 100)),
        since(SchemaColumn("LibreTexto2", T::String, 100)),
        since(SchemaColumn("LibreFecha1", T::DateTime)),
        since(SchemaColumn("LibreEntero1", T::Integer)),
        since(SchemaColumn("LibreNumerico1", T::BCD)),
        since(SchemaColumn("FechaCreado", T::DateTime)),
        since(SchemaColumn("FechaModificado", T::DateTime)),
        since(SchemaColumn("Operador", T::Smallint)),
    };
    // The 20 characters of Codigo are those of the Almacen column in the two inspection tables
    // below; change them together.
    almacenes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    almacenes.PerCompany = true;
    tables << almacenes;

    TkxTableDecl inspecciones;
    inspecciones.Name = QStringLiteral("AlmacenesInspecciones");
    // The three percentages have no default, so null means that nothing was measured, which is
    // different from a measured 0. Averages and prints should keep the two apart.
    inspecciones.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Almacen", T::String, 20)),
        NotNull(SchemaColumn("Fecha", T::DateTime)),
        SchemaColumn("PorcImpurezas", T::Float),
        SchemaColumn("PorcHumedad", T::Float),
        SchemaColumn("PorcAcidez", T::Float),
        SchemaColumn("Comentario", T::String, 255),
    };
    // Fecha is a DateTime and its whole value takes part in the key. Rows at 10:00 and 11:00 of
    // the same day are different keys, so one inspection per day holds as long as the writers
    // store the date with the same time.
    inspecciones.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Almacen"), QStringLiteral("Fecha")};
    inspecciones.PerCompany = true;
    // Columns pair up by position: Empresa with Empresa, Almacen with Codigo. The last value is
    // the cascade flag; false makes the database refuse to delete a warehouse while one inspection
    // of it remains, so the inspections must be deleted first.
    inspecciones.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("Almacen")},
                                 QStringLiteral("Almacenes"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                                 false}};
    tables << inspecciones;

    TkxTableDecl analisis;
    analisis.Name = QStringLiteral("AlmacenesInspeccionesAnalisis");
    // Long format: one row per analysis code, not one column per analysis, so a new kind of
    // analysis needs no change of the schema. The code in Analisis is not tied to a master by a
    // foreign key.
    analisis.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Almacen", T::String, 20)),
        NotNull(SchemaColumn("Fecha", T::DateTime)),
        NotNull(SchemaColumn("Analisis", T::String, 20)),
        SchemaColumn("Valor", T::Float),
    };
    analisis.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Almacen"), QStringLiteral("Fecha"),
                           QStringLiteral("Analisis")};
    analisis.PerCompany = true;
    // Points to the complete primary key of the inspection, with the same three columns on both
    // sides. Because it cascades, deleting an inspection takes its values along, and code that
    // replaces an inspection by deleting and inserting it must write the values again. Fecha has
    // to be stored exactly as in the inspection, time included.
    analisis.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("Almacen"), QStringLiteral("Fecha")},
                             QStringLiteral("AlmacenesInspecciones"),
                             {QStringLiteral("Empresa"), QStringLiteral("Almacen"), QStringLiteral("Fecha")},
                             true}};
    tables << analisis;
}

// ------------------------------------------------------------ descriptive sub-tables and minor masters

// What describes a product rather than prices it, keyed by the product's
// code: its note, picture, linked documents, names in other languages,
// lots with the history of their blocks, manufacturing phases, allergens
// and phytosanitary classes; and the small masters the product record
// points to: manufacturers, product types and seasons. The descriptions go
// with their product; a product with lots stays; a lot's block history goes
// with the lot.
void AddProductDescriptiveTables(QList<TkxTableDecl>& tables)
{
    // The leading column shared by the keys below. The lambdas hold it by reference, which is
    // sound because they are used inside this function and do not outlive it.
    const QStringList company = {QStringLiteral("Empresa")};
    // Builds the foreign key to the product master from the name of the local column. For instance
    // ofProduct("Producto", true) gives (Empresa, Producto) to Productos (Empresa, Codigo) with
    // cascade. The flag decides what deleting the product does: true removes the rows, false
    // refuses the deletion while rows remain.
    const auto ofProduct = [&](const char* column, bool cascade) {
        return TkxTableDecl::ForeignKey{company + QStringList{QString::fromLatin1(column)}, QStringLiteral("Productos"),
                                        company + QStringList{QStringLiteral("Codigo")}, cascade};
    };
    // Puts the company before the given columns: key({"Producto", "Nombre"}) gives Empresa,
    // Producto, Nombre. The order given is the order of the key, so the product should come first
    // for a search by product to profit from it.
    const auto key = [&](std::initializer_list<const char*> columns) {
        // A copy is extended, so the shared list keeps its single column for the next call.
        QStringList k = company;
        for (const char* c : columns) k << QString::fromLatin1(c);
        return k;
    };

    TkxTableDecl notas;
    notas.Name = QStringLiteral("ProductosNotas");
    notas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        SchemaColumn("Notas", T::Memo),
    };
    // The product alone makes the key, so a product has one note at most. Saving must update the
    // row when it exists, and a product without a note may have no row at all.
    notas.PrimaryKey = key({"Producto"});
    notas.PerCompany = true;
    notas.ForeignKeys = {ofProduct("Producto", true)};
    tables << notas;

    TkxTableDecl imagenes;
    imagenes.Name = QStringLiteral("ProductosImagenes");
    imagenes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        SchemaColumn("Imagen", T::Blob),
    };
    // As with the note, one picture at most for each product: a new picture replaces the old one
    // in the same row. Imagen may be null, so an existing row is no proof that there is a picture.
    imagenes.PrimaryKey = key({"Producto"});
    imagenes.PerCompany = true;
    imagenes.ForeignKeys = {ofProduct("Producto", true)};
    tables << imagenes;

    TkxTableDecl vinculos;
    vinculos.Name = QStringLiteral("ProductosVinculos");
    vinculos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("Nombre", T::String, 100)),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "0"),
        SchemaColumn("Vinculo", T::String, 255),
    };
    // The link's name identifies it within its product: two links of one product cannot share a
    // name, though their targets may be equal. Renaming a link changes its key.
    vinculos.PrimaryKey = key({"Producto", "Nombre"});
    vinculos.PerCompany = true;
    vinculos.ForeignKeys = {ofProduct("Producto", true)};
    tables << vinculos;

    TkxTableDecl traducciones;
    traducciones.Name = QStringLiteral("ProductosTraducciones");
    // The product's code is called Codigo here, not Producto as in the neighbouring tables, so
    // joins and the foreign key below use that name. Nombre has the 250 characters of the
    // product's own name, so a translation has as much room as the original.
    traducciones.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 30)),
        NotNull(SchemaColumn("Idioma", T::String, 10)),
        SchemaColumn("Nombre", T::String, 250),
    };
    // One name per product and language. A language without a row, or with a null name, leaves the
    // reader to choose what to show.
    traducciones.PrimaryKey = key({"Codigo", "Idioma"});
    traducciones.PerCompany = true;
    traducciones.ForeignKeys = {ofProduct("Codigo", true)};
    tables << traducciones;

    TkxTableDecl lotes;
    lotes.Name = QStringLiteral("ProductosLotes");
    // Bloqueado, Fecha and Motivo hold the present state of the lot; its earlier states are rows
    // of the table that follows. Code that changes the state here has to add the history row
    // itself, since no declaration does it.
    lotes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("Lote", T::String, 30)),
        NotNull(SchemaColumn("FechaCaducidad", T::DateTime)),
        WithDefault(SchemaColumn("Bloqueado", T::Smallint), "0", true),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("Motivo", T::String, 255),
    };
    // The expiry date belongs to the key: lot L1 with two expiry dates is two rows, each blocked
    // or released on its own. As a key column it cannot be null, so a lot without an expiry needs
    // a date agreed on by its writers and readers.
    lotes.PrimaryKey = key({"Producto", "Lote", "FechaCaducidad"});
    lotes.PerCompany = true;
    // No cascade here, unlike the descriptive tables around it. A single lot is enough to make the
    // database refuse the deletion of the product, and then its notes, pictures and translations
    // stay too.
    lotes.ForeignKeys = {ofProduct("Producto", false)};
    tables << lotes;

    TkxTableDecl motivos;
    motivos.Name = QStringLiteral("ProductosLotesMotivosBloqueo");
    // The first four columns repeat the key of a lot, with the same types and widths, so that a
    // history row can be matched to its lot by value.
    motivos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("Lote", T::String, 30)),
        NotNull(SchemaColumn("FechaCaducidad", T::DateTime)),
        NotNull(SchemaColumn("Fecha", T::DateTime)),
        WithDefault(SchemaColumn("Bloqueado", T::Smallint), "0", true),
        SchemaColumn("Motivo", T::String, 255),
        SchemaColumn("Usuario", T::Smallint),
    };
    // Fecha, the moment of the change, tells the rows of one lot apart, so two changes written
    // with the very same time would collide. No current foreign key is declared: a row may name a
    // lot or a product that is gone, and a list of the history must not depend on an inner join
    // with ProductosLotes.
    motivos.PrimaryKey = key({"Producto", "Lote", "FechaCaducidad", "Fecha"});
    motivos.PerCompany = true;
    // The history outlives its batch: until version 62 a deleted batch took
    // its history with it, the row of the deletion included.
    motivos.FormerForeignKeys = {{{key({"Producto", "Lote", "FechaCaducidad"}), QStringLiteral("ProductosLotes"),
                                   key({"Producto", "Lote", "FechaCaducidad"}), true},
                                  kBatchHistoryKeptVersion}};
    tables << motivos;

    TkxTableDecl fases;
    fases.Name = QStringLiteral("ProductosFasesFabricacion");
    // Orden gives the sequence and is not part of the key, so phases may share a value; those
    // inserted without one all get 0. Sorting by Orden needs Codigo as a second criterion to give
    // a stable sequence.
    fases.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        WithDefault(SchemaColumn("Orden", T::Integer), "0", true),
        SchemaColumn("Nombre", T::String, 60),
        SchemaColumn("TipoProductos", T::String, 255),
        WithDefault(SchemaColumn("Aplicacble", T::Smallint), "1"),
        SchemaColumn("CreadoPor", T::Smallint),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("ActualizadoPor", T::Smallint),
        SchemaColumn("Actualizado", T::DateTime),
    };
    // The phase code is unique within its product, not across products: the same code under two
    // products is two separate rows, each with its own name and order.
    fases.PrimaryKey = key({"Producto", "Codigo"});
    fases.PerCompany = true;
    fases.ForeignKeys = {ofProduct("Producto", true)};
    tables << fases;

    TkxTableDecl alergenos;
    alergenos.Name = QStringLiteral("ProductosAlergenos");
    alergenos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("Alergeno", T::String, 50)),
    };
    // The key covers all the columns, so the presence of the row is the whole information. A
    // change is a row inserted or deleted, and inserting the same allergen twice for a product
    // fails on the key.
    alergenos.PrimaryKey = key({"Producto", "Alergeno"});
    alergenos.PerCompany = true;
    alergenos.ForeignKeys = {ofProduct("Producto", true)};
    tables << alergenos;

    TkxTableDecl fitosanitarios;
    fitosanitarios.Name = QStringLiteral("ProductosClasificacionFitosanitarios");
    fitosanitarios.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("ClasificacionFitosanitario", T::String, 10)),
    };
    // Works like the allergens: a product may have several classes, each at most once, and there
    // is nothing in the row to update. The class is a code of 10 characters without a foreign key
    // to a master.
    fitosanitarios.PrimaryKey = key({"Producto", "ClasificacionFitosanitario"});
    fitosanitarios.PerCompany = true;
    fitosanitarios.ForeignKeys = {ofProduct("Producto", true)};
    tables << fitosanitarios;

    TkxTableDecl fabricantes;
    fabricantes.Name = QStringLiteral("ProductosFabricantes");
    // Codigo has the 20 characters of CodFabricante in Productos. The link is by value only, so
    // the database does not stop the deletion of a manufacturer that products still name.
    fabricantes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Nombre", T::String, 100),
    };
    fabricantes.PrimaryKey = key({"Codigo"});
    fabricantes.PerCompany = true;
    tables << fabricantes;

    TkxTableDecl tipos;
    tipos.Name = QStringLiteral("ProductosTipos");
    // EsRecurso defaults to 1 here and to 0 in Productos. A type inserted without the value counts
    // as a resource while a product inserted without it does not, so code that creates either
    // should set it explicitly.
    tipos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        WithDefault(SchemaColumn("EsRecurso", T::Smallint), "1"),
    };
    tipos.PrimaryKey = key({"Codigo"});
    tipos.PerCompany = true;
    tables << tipos;

    TkxTableDecl temporadas;
    temporadas.Name = QStringLiteral("ProductosTemporadas");
    // The start and end are texts of five characters, not dates. The database neither checks them
    // nor compares them as dates, so validation and comparison belong to the code that uses them.
    temporadas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        SchemaColumn("DiaMesInicio", T::String, 5),
        SchemaColumn("DiaMesFin", T::String, 5),
    };
    temporadas.PrimaryKey = key({"Codigo"});
    temporadas.PerCompany = true;
    tables << temporadas;
}

// ------------------------------------------------------------ technical sheets

// The code tables of the technical sheets, for all companies.
void AddTechnicalSheetTables(QList<TkxTableDecl>& tables)
{
    // These tables have neither an Empresa column nor the company mark, so a change made while one
    // company is open shows in the others as well.
    TkxTableDecl caracteres;
    caracteres.Name = QStringLiteral("FichaTecnicaCaracteres");
    caracteres.Columns = {
        NotNull(SchemaColumn("Grupo", T::Smallint)),
        NotNull(SchemaColumn("Clave", T::String, 100)),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
    };
    // The group is part of the key, so the same Clave may stand in several groups and has to be
    // looked up together with its group. Posicion is outside the key and defaults to 0, so rows
    // may share a position.
    caracteres.PrimaryKey = {QStringLiteral("Grupo"), QStringLiteral("Clave")};
    tables << caracteres;

    TkxTableDecl nutricional;
    nutricional.Name = QStringLiteral("FichaTecnicaTiposAnalisisNutricional");
    nutricional.Columns = {
        NotNull(SchemaColumn("Clave", T::String, 100)),
        WithDefault(SchemaColumn("ValorIRAdultos", T::Float), "0"),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
    };
    // Here the key is the text itself, without a group. Changing the text changes the key, and the
    // analysis lines of products, which repeat the text in their own Clave, would not follow.
    nutricional.PrimaryKey = {QStringLiteral("Clave")};
    tables << nutricional;

    TkxTableDecl normas;
    normas.Name = QStringLiteral("FichaTecnicaNormas");
    // Texto is a Memo and is held only in this table; the norm lines of a product's sheet carry
    // the group and the key, not the text. A reader of the sheet comes back here for it, so a
    // change of the text shows in sheets already written.
    normas.Columns = {
        NotNull(SchemaColumn("Grupo", T::Smallint)),
        NotNull(SchemaColumn("Clave", T::String, 100)),
        SchemaColumn("Texto", T::Memo),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
    };
    normas.PrimaryKey = {QStringLiteral("Grupo"), QStringLiteral("Clave")};
    tables << normas;
}

// ------------------------------------------------------------ technical sheets of a product

// The version of the database in which the products got their technical sheets.
constexpr int kTechnicalSheetVersion = 35;

// Stamps a finished declaration, table and columns alike, with version 35. Call it last, once the
// columns are in place. It overwrites the version of each column, so a column added to one of
// these tables in a later version must get its own version after this call, or it would pass for
// one of version 35.
TkxTableDecl NewSheetTable(TkxTableDecl table)
{
    table.Version = kTechnicalSheetVersion;
    // The reference matters: a loop over copies would leave the declared columns without the
    // version.
    for (TkxColumnDecl& c : table.Columns) c.Version = kTechnicalSheetVersion;
    return table;
}

// The technical sheets of a company's products, one row per product and
// revision, and their lines: the texts of the five text groups (each line
// numbered by the database), the characteristics, the nutrition analysis
// and the norms. A sheet goes with its product; its lines go with it.
void AddProductSheetTables(QList<TkxTableDecl>& tables)
{
    // Serves as both sides of the foreign key of the lines, because the lines name these three
    // columns just as the sheet does.
    const QStringList sheetKey = {QStringLiteral("Empresa"), QStringLiteral("CodProducto"), QStringLiteral("Revision")};
    // The captured list is read when the lambda is called, inside this function. The key cascades,
    // so deleting one revision removes its lines and leaves the other revisions alone.
    const auto ofSheet = [&sheetKey] {
        return TkxTableDecl::ForeignKey{sheetKey, QStringLiteral("ProductosFichaTecnica"), sheetKey, true};
    };
    // Starts with the same three columns as sheetKey, in the same order; a change to one has to be
    // made in the other. key({"Clave"}) gives Empresa, CodProducto, Revision, Clave.
    const auto key = [](std::initializer_list<const char*> names) {
        QStringList k{QStringLiteral("Empresa"), QStringLiteral("CodProducto"), QStringLiteral("Revision")};
        for (const char* n : names) k << QString::fromLatin1(n);
        return k;
    };

    TkxTableDecl ficha;
    ficha.Name = QStringLiteral("ProductosFichaTecnica");
    // FechaRevision, FechaCreado, FechaModificado and Operador are required and have no default,
    // so each insert must supply them. The users and dates of preparation, approval and change of
    // state may be null. A sheet inserted without the nutrition amounts gets 100 as its base and
    // 200 as its portion, that is, a portion of twice the base.
    ficha.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 30)),
        NotNull(SchemaColumn("Revision", T::Integer)),
        NotNull(SchemaColumn("FechaRevision", T::DateTime)),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        SchemaColumn("Descripcion", T::String, 250),
        SchemaColumn("Pack", T::String, 100),
        SchemaColumn("CodigoEnvase", T::String, 30),
        SchemaColumn("CodigoFCE", T::String, 30),
        SchemaColumn("CodigoSID", T::String, 30),
        SchemaColumn("FormatoImpresion", T::String, 60),
        SchemaColumn("Comentario", T::Memo),
        WithDefault(SchemaColumn("AnalisisNutricionalCant", T::Float), "100", true),
        WithDefault(SchemaColumn("AnalisisNutricionalUnidadMedida", T::Smallint), "1", true),
        WithDefault(SchemaColumn("AnalisisNutricionalRacionCant", T::Float), "200", true),
        WithDefault(SchemaColumn("AnalisisNutricionalRacionesEnvase", T::Float), "0", true),
        SchemaColumn("AnalisisNutricionalTexto", T::String, 100),
        SchemaColumn("AnalisisNutricionalRacionTexto", T::String, 100),
        NotNull(SchemaColumn("FechaCreado", T::DateTime)),
        NotNull(SchemaColumn("FechaModificado", T::DateTime)),
        NotNull(SchemaColumn("Operador", T::Smallint)),
        SchemaColumn("ElaboradoPor", T::Smallint),
        SchemaColumn("FechaElaborado", T::DateTime),
        SchemaColumn("AprobadoPor", T::Smallint),
        SchemaColumn("FechaAprobado", T::DateTime),
        SchemaColumn("FechaCambioEstado", T::DateTime),
        SchemaColumn("CambioEstadoPor", T::Smallint),
        SchemaColumn("LibreTexto1", T::String, 100),
        SchemaColumn("LibreTexto2", T::String, 100),
        SchemaColumn("LibreTexto3", T::String, 100),
        SchemaColumn("LibreTexto4", T::String, 100),
        SchemaColumn("LibreNumerico1", T::Float),
        SchemaColumn("LibreNumerico2", T::Float),
        SchemaColumn("LibreNumerico3", T::Float),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreEntero2", T::Integer),
        SchemaColumn("LibreEntero3", T::Integer),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreFecha2", T::DateTime),
        SchemaColumn("LibreFecha3", T::DateTime),
    };
    // The revision is in the key, so a new revision is a new row and the earlier ones remain with
    // their lines. Starting a revision from the last one means copying the sheet first and then
    // its lines, since the lines need the sheet to exist.
    ficha.PrimaryKey = sheetKey;
    ficha.PerCompany = true;
    // First link of a chain of two cascades: deleting a product removes its sheets, and each sheet
    // removes its lines. The line tables therefore have no key to Productos of their own.
    ficha.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("CodProducto")},
                          QStringLiteral("Productos"),
                          {QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                          true}};
    // The declaration is moved into the call and must not be used after it; what the list receives
    // is the stamped result.
    tables << NewSheetTable(std::move(ficha));

    TkxTableDecl textos;
    textos.Name = QStringLiteral("ProductosFichaTecnicaTextos");
    // The database assigns id, so an insert leaves it out and must read it back if it needs the
    // line again. The order of the lines is meant by Posicion, not by id: moving a line changes
    // Posicion and keeps the key.
    textos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 30)),
        NotNull(SchemaColumn("Revision", T::Integer)),
        NotNull(SchemaColumn("Grupo", T::Smallint)),
        AsIdentity(SchemaColumn("id", T::Integer)),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
        SchemaColumn("Texto", T::String, 250),
        WithDefault(SchemaColumn("EstiloTexto", T::Smallint), "0"),
        SchemaColumn("Comentario", T::String, 255),
    };
    // With id in the key, the same text may stand twice in one group, which the tables of
    // characteristics and norms below do not allow for their keys.
    textos.PrimaryKey = key({"Grupo", "id"});
    textos.PerCompany = true;
    textos.ForeignKeys = {ofSheet()};
    tables << NewSheetTable(std::move(textos));

    TkxTableDecl caracteres;
    caracteres.Name = QStringLiteral("ProductosFichaTecnicaCaracteres");
    // The group and key have the type and width of Grupo and Clave in FichaTecnicaCaracteres, but
    // no foreign key joins them. A line therefore survives when its entry is removed from the code
    // table, and a key that the code table lacks is accepted.
    caracteres.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 30)),
        NotNull(SchemaColumn("Revision", T::Integer)),
        NotNull(SchemaColumn("GrupoCaracter", T::Smallint)),
        NotNull(SchemaColumn("ClaveCaracter", T::String, 100)),
        SchemaColumn("Valor", T::String, 100),
        SchemaColumn("Detalles", T::String, 100),
        SchemaColumn("Comentario", T::String, 255),
        WithDefault(SchemaColumn("EstiloTexto", T::Smallint), "0"),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
    };
    // Each characteristic stands once per group in a sheet; a second value for it has to go into
    // the same row.
    caracteres.PrimaryKey = key({"GrupoCaracter", "ClaveCaracter"});
    caracteres.PerCompany = true;
    caracteres.ForeignKeys = {ofSheet()};
    tables << NewSheetTable(std::move(caracteres));

    TkxTableDecl nutricional;
    nutricional.Name = QStringLiteral("ProductosFichaTecnicaAnalisisNutricional");
    // The sign is a text apart from Valor, so the number stays numeric and can be calculated with;
    // a print has to put the two together. ValorIRAdultos may be null here, whereas the code table
    // of analysis types gives it a default of 0, so null and 0 are not the same on a line.
    nutricional.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 30)),
        NotNull(SchemaColumn("Revision", T::Integer)),
        NotNull(SchemaColumn("Clave", T::String, 100)),
        SchemaColumn("SignoValor", T::String, 5),
        WithDefault(SchemaColumn("Valor", T::Float), "0", true),
        SchemaColumn("ValorIRAdultos", T::Float),
        SchemaColumn("ValorIRNinyos", T::Float),
        WithDefault(SchemaColumn("UnidadMedida", T::Smallint), "0"),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0", true),
        SchemaColumn("Comentario", T::String, 255),
        WithDefault(SchemaColumn("EstiloTexto", T::Smallint), "0"),
    };
    // One line per nutrient and sheet. Clave repeats the text key of
    // FichaTecnicaTiposAnalisisNutricional by value, without a foreign key.
    nutricional.PrimaryKey = key({"Clave"});
    nutricional.PerCompany = true;
    nutricional.ForeignKeys = {ofSheet()};
    tables << NewSheetTable(std::move(nutricional));

    TkxTableDecl normas;
    normas.Name = QStringLiteral("ProductosFichaTecnicaNormas");
    normas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 30)),
        NotNull(SchemaColumn("Revision", T::Integer)),
        NotNull(SchemaColumn("GrupoNormas", T::Smallint)),
        NotNull(SchemaColumn("ClaveNorma", T::String, 100)),
        SchemaColumn("Detalles", T::String, 100),
        SchemaColumn("Pais", T::String, 10),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
        SchemaColumn("Comentario", T::String, 255),
        WithDefault(SchemaColumn("EstiloTexto", T::Smallint), "0"),
    };
    // A norm stands once per group in a sheet, whatever its country: Pais is outside the key, so
    // the same norm for two countries cannot be two lines.
    normas.PrimaryKey = key({"GrupoNormas", "ClaveNorma"});
    normas.PerCompany = true;
    normas.ForeignKeys = {ofSheet()};
    tables << NewSheetTable(std::move(normas));
}

// ------------------------------------------------------------ variants

// The values each product allows in each of its variant dimensions, the
// data of each combination of values (keyed by its variant key), and the
// variant templates with the values they propose, shared by every company.
// A product's rows go with it.
void AddVariantTables(QList<TkxTableDecl>& tables)
{
    TkxTableDecl variantes;
    variantes.Name = QStringLiteral("ProductosVariantes");
    // One row for each allowed value, not for each combination. A product with 2 values in
    // dimension 1 and 3 in dimension 2 has 2 + 3 = 5 rows here, and up to 2 x 3 = 6 rows in the
    // table of combinations below.
    variantes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 30)),
        NotNull(SchemaColumn("NumVariante", T::Word)),
        NotNull(SchemaColumn("Atributo", T::String, 20)),
    };
    // The dimension's number is part of the key, so the same value may be allowed in two
    // dimensions of one product. The key covers the whole row: values are added and deleted, not
    // updated.
    variantes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("CodProducto"), QStringLiteral("NumVariante"),
                            QStringLiteral("Atributo")};
    variantes.PerCompany = true;
    variantes.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("CodProducto")},
                            QStringLiteral("Productos"),
                            {QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                            true}};
    tables << variantes;

    TkxTableDecl precios;
    precios.Name = QStringLiteral("ProductosVariantesPrecios");
    // Costs, prices and discounts have no default, unlike those of Productos. A null can thus be
    // told from a real 0, and code that reads them must not turn the one into the other without
    // meaning to.
    precios.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 30)),
        NotNull(SchemaColumn("ClaveVariante", T::String, 62)),
        SchemaColumn("Referencia", T::String, 30),
        SchemaColumn("CodBarras", T::String, 30),
        SchemaColumn("PrecioCoste", T::BCD),
        SchemaColumn("DtoCoste1", T::BCD),
        SchemaColumn("DtoCoste2", T::BCD),
        SchemaColumn("PrecioVenta", T::BCD),
        SchemaColumn("DtoVenta", T::BCD),
    };
    // ClaveVariante stands for the whole combination, so it must be composed the same way wherever
    // it is written or searched. No foreign key ties it to the allowed values, so removing a value
    // from ProductosVariantes leaves the rows of its combinations here.
    precios.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("CodProducto"), QStringLiteral("ClaveVariante")};
    // The product's code is CodProducto in this table, which gives
    // IX_ProductosVariantesPrecios_Empresa_CodBarras_CodProducto. The index leads from a barcode
    // to the product; the combination is read from ClaveVariante in the row.
    AddBarcodeIndex(precios, "CodBarras", "CodProducto");
    precios.PerCompany = true;
    precios.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("CodProducto")},
                            QStringLiteral("Productos"),
                            {QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                            true}};
    tables << precios;

    TkxTableDecl plantillas;
    plantillas.Name = QStringLiteral("ProductosVariantesPlantillas");
    // Only the first dimension is required, so a template defines from one to four and readers
    // must expect null in the others. The dates and operators of creation and change are required
    // without a default, so each insert has to supply all four.
    plantillas.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        NotNull(SchemaColumn("Variante1Definicion", T::String, 30)),
        SchemaColumn("Variante2Definicion", T::String, 30),
        SchemaColumn("Variante3Definicion", T::String, 30),
        SchemaColumn("Variante4Definicion", T::String, 30),
        SchemaColumn("Comentario", T::Memo),
        NotNull(SchemaColumn("FechaCreado", T::DateTime)),
        NotNull(SchemaColumn("OperadorCreado", T::Smallint)),
        NotNull(SchemaColumn("FechaModificado", T::DateTime)),
        NotNull(SchemaColumn("OperadorModificado", T::Smallint)),
    };
    // The code alone is the key, without a company. PlantillaVariantes in Productos has the same
    // 20 characters, but no foreign key, so the database does not stop the deletion of a template
    // that products name.
    plantillas.PrimaryKey = {QStringLiteral("Codigo")};
    tables << plantillas;

    TkxTableDecl atributos;
    atributos.Name = QStringLiteral("ProductosVariantesPlantillasAtributos");
    // NumVariante and Atributo have the types and widths they have in ProductosVariantes, so the
    // proposed values can be copied to a product without being cut.
    atributos.Columns = {
        NotNull(SchemaColumn("CodPlantilla", T::String, 20)),
        NotNull(SchemaColumn("NumVariante", T::Word)),
        NotNull(SchemaColumn("Atributo", T::String, 20)),
    };
    // No foreign key to the template is declared, so the database does not remove these rows with
    // it: code that deletes a template has to delete its values too, or a new template with the
    // same code would find them.
    atributos.PrimaryKey = {QStringLiteral("CodPlantilla"), QStringLiteral("NumVariante"), QStringLiteral("Atributo")};
    tables << atributos;
}

// ------------------------------------------------------------ product sub-tables

// What a product carries besides its record: the components of a kit (a
// component may be a kit itself), its own units of measure and packages,
// its special tariffs (numbered by the database), its prices or discounts
// by minimum quantity and its suppliers; and the company's product
// categories (a sub-category's code is its parent's code, the separator
// and its own part) and the four attribute tables. A product's own rows
// go with it.
void AddProductSubTables(QList<TkxTableDecl>& tables)
{
    // The column of a product of the company; cascade: the row goes with
    // the product.
    auto ProductKey = [](const char* column, bool cascade) {
        // ProductKey("Elemento", false) gives (Empresa, Elemento) to Productos (Empresa, Codigo)
        // without cascade. As the company is on both sides, a row cannot refer to a product of
        // another company.
        return TkxTableDecl::ForeignKey{{QStringLiteral("Empresa"), QString::fromLatin1(column)},
                                        QStringLiteral("Productos"),
                                        {QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                                        cascade};
    };

    TkxTableDecl conjuntos;
    conjuntos.Name = QStringLiteral("ProductosConjuntos");
    // Linea is not numbered by the database, so the writer has to choose a free number within the
    // kit. Elemento may be null, and by the usual SQL rule a foreign key with a null column is not
    // checked, so a line without a component is accepted.
    conjuntos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Conjunto", T::String, 30)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("Elemento", T::String, 30),
        WithDefault(SchemaColumn("AccesoRestringido", T::Smallint), "0"),
        WithDefault(SchemaColumn("Imprimir", T::Smallint), "1"),
        WithDefault(SchemaColumn("Explosionar", T::Smallint), "0"),
        SchemaColumn("UnidadMedida", T::String, 20),
        WithDefault(SchemaColumn("Cantidad", T::Float), "0"),
        SchemaColumn("MinutosParaProceso", T::Float),
        WithDefault(SchemaColumn("NoIncluirEnCoste", T::Smallint), "0"),
    };
    // The line, not the component, completes the key, so one component may stand on several lines
    // of a kit with different quantities. Code that needs the total of a component must add those
    // lines up.
    conjuntos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Conjunto"), QStringLiteral("Linea")};
    // Leads from a component to the kits that hold it, which the primary key cannot do because it
    // starts with the kit. It also helps the database check the key on Elemento when a product is
    // deleted.
    conjuntos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Elemento")}, false, false}};
    conjuntos.PerCompany = true;
    // A kit goes with its lines; a product that is a component of a kit stays.
    conjuntos.ForeignKeys = {ProductKey("Conjunto", true), ProductKey("Elemento", false)};
    // The keys check that each product exists, not how the levels are nested. They accept A
    // containing B while B contains A, so code that walks down the components needs its own limit
    // or check.
    tables << conjuntos;

    TkxTableDecl unidades;
    unidades.Name = QStringLiteral("ProductosUnidadesMed");
    // The quantities default to 0, and CantPorEnvase does too, where the product record has 1.
    // Code that divides by one of them has to deal with the 0 of a unit that was never filled in.
    unidades.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("UnidadMedida", T::String, 20)),
        WithDefault(SchemaColumn("Cantidad", T::BCD), "0"),
        WithDefault(SchemaColumn("CantPorEnvase", T::Float), "0"),
        WithDefault(SchemaColumn("CantPorPalet", T::Smallint), "0"),
        SchemaColumn("EAN", T::String, 30),
    };
    unidades.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("UnidadMedida")};
    // The barcode column of a unit is called EAN, so the index becomes
    // IX_ProductosUnidadesMed_Empresa_EAN_Producto. A barcode may belong to a product, to one of
    // its units or to a variant, so a full search looks in three tables.
    AddBarcodeIndex(unidades, "EAN", "Producto");
    unidades.PerCompany = true;
    unidades.ForeignKeys = {ProductKey("Producto", true)};
    tables << unidades;

    TkxTableDecl categorias;
    categorias.Name = QStringLiteral("ProductosCategorias");
    // The 30 characters hold the whole path, parents and separators included: with the separator
    // ':' the code FRUTA:CITRICO takes 13 and leaves 17 for deeper levels. No column names the
    // parent, so renaming a category means rewriting the codes that begin with it, and Categoria
    // in Productos as well.
    categorias.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 30)),
        SchemaColumn("Descripcion", T::String, 100),
        SchemaColumn("GrupoContable", T::String, 20),
        WithDefault(SchemaColumn("PublicarWeb", T::Smallint), "1"),
        SchemaColumn("FechaCreada", T::DateTime),
        SchemaColumn("FechaModificada", T::DateTime),
    };
    categorias.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    categorias.PerCompany = true;
    tables << categorias;

    // Makes ProductosAtributos1 to ProductosAtributos4, alike but for the name. Each number
    // matches the column Atributo1 to Atributo4 of Productos, with the same 30 characters, so
    // another attribute would need both a column there and a further round here.
    for (int n = 1; n <= 4; ++n) {
        // Declared inside the loop, so each round starts from an empty declaration.
        TkxTableDecl atributos;
        atributos.Name = QStringLiteral("ProductosAtributos%1").arg(n);
        atributos.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            NotNull(SchemaColumn("Codigo", T::String, 30)),
            SchemaColumn("Descripcion", T::String, 100),
        };
        atributos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        atributos.PerCompany = true;
        tables << atributos;
    }

    TkxTableDecl tarifas;
    tarifas.Name = QStringLiteral("ProductosTarifas");
    // Contador is given by the database and no primary key is listed, so the same product, tariff,
    // unit, currency and dates may occur in more than one row. Either date may be null, and
    // nothing declared here prevents periods from overlapping: the code that looks for a price has
    // to decide which row counts.
    tarifas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        AsIdentity(SchemaColumn("Contador", T::Integer)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        SchemaColumn("Tarifa", T::String, 20),
        SchemaColumn("Unidad", T::String, 20),
        SchemaColumn("Moneda", T::String, 12),
        SchemaColumn("FechaInicio", T::DateTime),
        SchemaColumn("FechaFin", T::DateTime),
        WithDefault(SchemaColumn("Margen", T::BCD), "0"),
        WithDefault(SchemaColumn("Redondeo", T::Smallint), "0"),
        WithDefault(SchemaColumn("PrecioVenta", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto", T::BCD), "0"),
        WithDefault(SchemaColumn("BaseCalculo", T::Smallint), "0"),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
    };
    // Serves the tariffs of a product and one tariff of a product. It is of little help in finding
    // a tariff across products, since Producto comes before Tarifa.
    tarifas.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Tarifa")}, false, false}};
    tarifas.PerCompany = true;
    tarifas.ForeignKeys = {ProductKey("Producto", true)};
    tables << tarifas;

    TkxTableDecl dtosVenta;
    dtosVenta.Name = QStringLiteral("ProductosDtosVenta");
    // PrecioVenta and Dto both default to 0, so a 0 cannot be told from a value not given; the
    // reader has to judge by the two together.
    dtosVenta.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("CantMinima", T::BCD)),
        WithDefault(SchemaColumn("PrecioVenta", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto", T::BCD), "0"),
    };
    // One row per minimum quantity, which is what makes the steps unambiguous: with rows for 10
    // and 50, a quantity of 30 reaches the first alone, and there cannot be a second row for 10
    // with another price.
    dtosVenta.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("CantMinima")};
    dtosVenta.PerCompany = true;
    dtosVenta.ForeignKeys = {ProductKey("Producto", true)};
    tables << dtosVenta;

    TkxTableDecl proveedores;
    proveedores.Name = QStringLiteral("ProductosProveedores");
    // CantMinima and PlazoEntrega may be null, whereas cost and discounts fall back to 0.
    // IntrastatPaisOrigen has 10 characters here and 20 in Productos, so a longer value of the
    // product does not fit when copied. Proveedor is a number without a foreign key.
    proveedores.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        NotNull(SchemaColumn("Proveedor", T::Integer)),
        SchemaColumn("CantMinima", T::Float),
        SchemaColumn("Referencia", T::String, 30),
        WithDefault(SchemaColumn("TCCosteEstandard", T::BCD), "0"),
        WithDefault(SchemaColumn("TCDto1", T::BCD), "0"),
        WithDefault(SchemaColumn("TCDto2", T::BCD), "0"),
        SchemaColumn("PlazoEntrega", T::Smallint),
        SchemaColumn("UnidadMedida", T::String, 20),
        SchemaColumn("IntrastatPaisOrigen", T::String, 10),
        SchemaColumn("FechaActualizacion", T::DateTime),
        SchemaColumn("Comentario", T::String, 255),
        SchemaColumn("Operador", T::Smallint),
    };
    // A supplier has one row per product. Its minimum quantity is outside the key, so several
    // prices by quantity from the same supplier cannot be kept here.
    proveedores.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Proveedor")};
    // The opposite direction of the primary key: from a supplier to the products it provides,
    // without reading the rows of the whole company.
    proveedores.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Proveedor")}, false, false}};
    proveedores.PerCompany = true;
    proveedores.ForeignKeys = {ProductKey("Producto", true)};
    tables << proveedores;
}

// Gathers the declarations in an order that puts a referenced table before those that refer to it.
// A new Add function must be called after the one that declares the tables its foreign keys name,
// and has no effect until it is called here.
QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    // First, because the lots, kits, tariffs, variants and sheets appended later have foreign keys
    // to Productos.
    AddProductTable(tables);
    AddWarehouseTables(tables);
    AddProductDescriptiveTables(tables);
    AddTechnicalSheetTables(tables);
    AddProductSubTables(tables);
    AddVariantTables(tables);
    AddProductSheetTables(tables);
    return tables;
}

} // namespace

// The list is built on the first call and the same object is returned from then on. The language
// guarantees that a local static is initialised once even when several threads call at the same
// time. Being constant, it never reallocates, so references to its elements stay valid while the
// program runs.
const QList<TkxTableDecl>& ProductsTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

// The reference points into the list kept by ProductsTables, so the caller can hold it without
// copying. The name is the stored one, for example ProductosLotes, and not the name of a local
// variable above.
const TkxTableDecl& Table(const QString& name) { return TableOf(ProductsTables(), name); }

} // namespace products
