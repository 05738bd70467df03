#include "products/productsSchema.h"

namespace products {

namespace {

using T = TFieldType;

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

// ------------------------------------------------------------ variants

// The values each product allows in each of its variant dimensions, the
// data of each combination of values (keyed by its variant key), and the
// variant templates with the values they propose, shared by every company.
// The product code is a plain column here.
void AddVariantTables(QList<TkxTableDecl>& tables)
{
    TkxTableDecl variantes;
    variantes.Name = QStringLiteral("ProductosVariantes");
    variantes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 20)),
        NotNull(SchemaColumn("NumVariante", T::Word)),
        NotNull(SchemaColumn("Atributo", T::String, 20)),
    };
    variantes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("CodProducto"), QStringLiteral("NumVariante"),
                            QStringLiteral("Atributo")};
    variantes.PerCompany = true;
    tables << variantes;

    TkxTableDecl precios;
    precios.Name = QStringLiteral("ProductosVariantesPrecios");
    precios.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CodProducto", T::String, 20)),
        NotNull(SchemaColumn("ClaveVariante", T::String, 62)),
        SchemaColumn("Referencia", T::String, 30),
        SchemaColumn("CodBarras", T::String, 30),
        SchemaColumn("PrecioCoste", T::BCD),
        SchemaColumn("DtoCoste1", T::BCD),
        SchemaColumn("DtoCoste2", T::BCD),
        SchemaColumn("PrecioVenta", T::BCD),
        SchemaColumn("DtoVenta", T::BCD),
    };
    precios.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("CodProducto"), QStringLiteral("ClaveVariante")};
    precios.PerCompany = true;
    tables << precios;

    TkxTableDecl plantillas;
    plantillas.Name = QStringLiteral("ProductosVariantesPlantillas");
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
    plantillas.PrimaryKey = {QStringLiteral("Codigo")};
    tables << plantillas;

    TkxTableDecl atributos;
    atributos.Name = QStringLiteral("ProductosVariantesPlantillasAtributos");
    atributos.Columns = {
        NotNull(SchemaColumn("CodPlantilla", T::String, 20)),
        NotNull(SchemaColumn("NumVariante", T::Word)),
        NotNull(SchemaColumn("Atributo", T::String, 20)),
    };
    atributos.PrimaryKey = {QStringLiteral("CodPlantilla"), QStringLiteral("NumVariante"), QStringLiteral("Atributo")};
    tables << atributos;
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    AddWarehouseTables(tables);
    AddTechnicalSheetTables(tables);
    AddVariantTables(tables);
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
