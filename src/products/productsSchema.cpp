#include "products/productsSchema.h"

namespace products {

namespace {

using T = TFieldType;

// ------------------------------------------------------------ products

// The product master of a company: one row per product code. Costs, tariffs,
// discounts and quantities are money columns; weights, volumes and measure
// multiples are floats.
void AddProductTable(QList<TkxTableDecl>& tables)
{
    TkxTableDecl productos;
    productos.Name = QStringLiteral("Productos");
    productos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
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
        SchemaColumn("ProdAlternativo", T::String, 20),
        SchemaColumn("EnlazarCon", T::String, 20),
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
        SchemaColumn("CodDtoCantVent", T::String, 20),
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
    productos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    productos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Nombre")}, false, false},
                         {QString(), {QStringLiteral("Empresa"), QStringLiteral("CodBarras")}, false, false},
                         {QString(), {QStringLiteral("Empresa"), QStringLiteral("Categoria")}, false, false}};
    productos.PerCompany = true;
    tables << productos;
}

// ------------------------------------------------------------ warehouses

// The warehouses of a company, the inspections of each warehouse (one per
// date) and the measured value of each analysis code in an inspection. A
// warehouse with inspections is not deleted; an inspection goes with its
// analyses.
void AddWarehouseTables(QList<TkxTableDecl>& tables)
{
    TkxTableDecl almacenes;
    almacenes.Name = QStringLiteral("Almacenes");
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
    };
    almacenes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    almacenes.PerCompany = true;
    tables << almacenes;

    TkxTableDecl inspecciones;
    inspecciones.Name = QStringLiteral("AlmacenesInspecciones");
    inspecciones.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Almacen", T::String, 20)),
        NotNull(SchemaColumn("Fecha", T::DateTime)),
        SchemaColumn("PorcImpurezas", T::Float),
        SchemaColumn("PorcHumedad", T::Float),
        SchemaColumn("PorcAcidez", T::Float),
        SchemaColumn("CALAnalisis", T::String, 60),
        SchemaColumn("Comentario", T::String, 255),
    };
    inspecciones.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Almacen"), QStringLiteral("Fecha")};
    inspecciones.PerCompany = true;
    inspecciones.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("Almacen")},
                                 QStringLiteral("Almacenes"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                                 false}};
    tables << inspecciones;

    TkxTableDecl analisis;
    analisis.Name = QStringLiteral("AlmacenesInspeccionesAnalisis");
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
    analisis.ForeignKeys = {{{QStringLiteral("Empresa"), QStringLiteral("Almacen"), QStringLiteral("Fecha")},
                             QStringLiteral("AlmacenesInspecciones"),
                             {QStringLiteral("Empresa"), QStringLiteral("Almacen"), QStringLiteral("Fecha")},
                             true}};
    tables << analisis;
}

// ------------------------------------------------------------ technical sheets

// The code tables of the technical sheets, for all companies.
void AddTechnicalSheetTables(QList<TkxTableDecl>& tables)
{
    TkxTableDecl caracteres;
    caracteres.Name = QStringLiteral("FichaTecnicaCaracteres");
    caracteres.Columns = {
        NotNull(SchemaColumn("Grupo", T::Smallint)),
        NotNull(SchemaColumn("Clave", T::String, 100)),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
    };
    caracteres.PrimaryKey = {QStringLiteral("Grupo"), QStringLiteral("Clave")};
    tables << caracteres;

    TkxTableDecl nutricional;
    nutricional.Name = QStringLiteral("FichaTecnicaTiposAnalisisNutricional");
    nutricional.Columns = {
        NotNull(SchemaColumn("Clave", T::String, 100)),
        WithDefault(SchemaColumn("ValorIRAdultos", T::Float), "0"),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
    };
    nutricional.PrimaryKey = {QStringLiteral("Clave")};
    tables << nutricional;

    TkxTableDecl normas;
    normas.Name = QStringLiteral("FichaTecnicaNormas");
    normas.Columns = {
        NotNull(SchemaColumn("Grupo", T::Smallint)),
        NotNull(SchemaColumn("Clave", T::String, 100)),
        SchemaColumn("Texto", T::Memo),
        WithDefault(SchemaColumn("Posicion", T::Integer), "0"),
    };
    normas.PrimaryKey = {QStringLiteral("Grupo"), QStringLiteral("Clave")};
    tables << normas;
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    AddProductTable(tables);
    AddWarehouseTables(tables);
    AddTechnicalSheetTables(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& ProductsTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(ProductsTables(), name); }

} // namespace products
