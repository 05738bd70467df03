/*
 * Runs small lookups on the product tables through a shared base. Each derived constructor hands
 * the base its SELECT; its Execute passes named values to Run, which binds them, runs the query
 * and reports whether a row came, and then reads the columns. The readers work on the row the
 * shared query stands on, so they belong after a Run that returned true. TdcProductosSync stands
 * apart: it builds its statement anew at each Abrir and leaves the rows open for the caller to
 * walk.
 */
#include "products/qmProductos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "products/dmProductos.h"

namespace products {

// ------------------------------------------------------------ what the lookups share

TqzProductoLookup::TqzProductoLookup(QObject* owner, TkxConnection* connection, const QStringList& lines)
    : QObject(owner), m_query(new TkxQuery(this))
{
    // A query without a connection makes its own.
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQL(lines);
}

TqzProductoLookup::~TqzProductoLookup() = default;

bool TqzProductoLookup::Run(std::initializer_list<std::pair<const char*, QString>> values)
{
    // Every value is checked before the first parameter is set, so a blank one leaves the query,
    // and any rows of the run before, untouched. A false result therefore does not mean that the
    // query is empty.
    for (const auto& value : values)
        if (value.second.trimmed().isEmpty()) return false;
    // The company is asked for at each run, so a lookup kept alive follows a change of company.
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    for (const auto& [name, value] : values) m_query->ParamByName(QString::fromLatin1(name)).SetAsString(value);
    RerunQuery(*m_query);
    return !m_query->IsEmpty();
}

// With limit 100 and texts of 60, 50 and 30 characters, the second makes 60 + 2 + 50 = 112, so the
// loop stops there: the 112 characters are returned uncut and the third text is left out. The
// query's cursor stays where the loop ended, so a caller that needs a row afterwards must place it
// again.
QString TqzProductoLookup::JoinFirstColumn(int limit) const
{
    QString text;
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        if (!text.isEmpty()) text += QStringLiteral("; ");
        text += m_query->Fields()[0]->AsString();
        if (limit > 0 && text.size() > limit) break;
    }
    return text;
}

QString TqzProductoLookup::Text(const char* name) const { return m_query->FieldByName(QString::fromLatin1(name))->AsString(); }

Money TqzProductoLookup::Amount(const char* name) const
{
    return m_query->FieldByName(QString::fromLatin1(name))->AsCurrency();
}

namespace {

// The lines from "FROM" on of the lookups of one product.
QStringList FromProduct()
{
    // The caller puts its own SELECT lines in front, and its Execute must bind PARAM_PRODUCTO;
    // PARAM_EMPRESA is bound by Run.
    return {QStringLiteral("FROM"),
            QStringLiteral("    Productos"),
            QStringLiteral("WHERE"),
            QStringLiteral("    ("),
            QStringLiteral("\t    Empresa = :PARAM_EMPRESA AND"),
            QStringLiteral("     \tCodigo = :PARAM_PRODUCTO"),
            QStringLiteral("    )")};
}

} // namespace

// ------------------------------------------------------------ TqzGetNombreProducto

TqzGetNombreProducto::TqzGetNombreProducto(QObject* owner, TkxConnection* connection)
    : TqzProductoLookup(owner, connection,
                        QStringList{QStringLiteral("SELECT Nombre, Atributo1, Atributo2, Atributo3, Atributo4")} + FromProduct())
{
}

bool TqzGetNombreProducto::Execute(const QString& producto)
{
    // Clearing comes before Run so that a blank code, a missing product or a database error cannot
    // leave the values of the product before.
    m_nombre.clear();
    for (QString& a : m_atributos) a.clear();
    if (!Run({{"PARAM_PRODUCTO", producto}})) return false;
    m_nombre = Text("Nombre");
    for (int n = 1; n <= 4; ++n) m_atributos[n - 1] = m_query->FieldByName(QStringLiteral("Atributo%1").arg(n))->AsString();
    return true;
}

// ------------------------------------------------------------ TqzGetDatosConjunto

// The database keeps no net cost: the lookup reads the columns it is made of
// and makes it as the product record does.
TqzGetDatosConjunto::TqzGetDatosConjunto(QObject* owner, TkxConnection* connection)
    : TqzProductoLookup(owner, connection,
                        QStringList{QStringLiteral("SELECT Nombre, Atributo1, Atributo2, Atributo3, Atributo4, ") +
                                        kCosteNetoColumnas +
                                        QStringLiteral(", UltimoCoste, TVTarifaVenta, TipoIVA, PesoBruto, PesoNeto, Volumen"),
                                    QStringLiteral("   , DimVariantes")} +
                            FromProduct())
{
}

bool TqzGetDatosConjunto::Execute(const QString& producto)
{
    m_nombre.clear();
    m_tipoIVA.clear();
    for (QString& a : m_atributos) a.clear();
    m_dimVariantes = 0;
    m_costeNeto = m_ultimoCoste = m_tarifaVenta = Money();
    m_pesoBruto = m_pesoNeto = m_volumen = 0;
    if (!Run({{"PARAM_PRODUCTO", producto}})) return false;
    const TkxQuery& q = *m_query;
    m_nombre = Text("Nombre");
    m_dimVariantes = q.FieldByName(QStringLiteral("DimVariantes"))->AsInteger();
    // A product with variant dimensions keeps the four blanks set above, so an empty attribute
    // here may mean variants and not a lack of data.
    if (m_dimVariantes == 0)
        for (int n = 1; n <= 4; ++n) m_atributos[n - 1] = q.FieldByName(QStringLiteral("Atributo%1").arg(n))->AsString();
    // The cost is made from columns of this same row, so kCosteNetoColumnas in the SELECT must
    // stay in step with what CosteNetoProducto reads.
    m_costeNeto = CosteNetoProducto(q);
    m_ultimoCoste = Amount("UltimoCoste");
    m_tarifaVenta = Amount("TVTarifaVenta");
    m_tipoIVA = Text("TipoIVA");
    m_pesoBruto = q.FieldByName(QStringLiteral("PesoBruto"))->AsFloat();
    m_pesoNeto = q.FieldByName(QStringLiteral("PesoNeto"))->AsFloat();
    m_volumen = q.FieldByName(QStringLiteral("Volumen"))->AsFloat();
    return true;
}

// ------------------------------------------------------------ the other lookups

TqzGetDescripcionCategoriaProducto::TqzGetDescripcionCategoriaProducto(QObject* owner, TkxConnection* connection)
    : TqzProductoLookup(owner, connection,
                        {QStringLiteral("SELECT Descripcion"), QStringLiteral("FROM"),
                         QStringLiteral("    ProductosCategorias"), QStringLiteral("WHERE"), QStringLiteral("    ("),
                         QStringLiteral("\t    Empresa = :PARAM_EMPRESA AND"),
                         QStringLiteral("     \tCodigo = :PARAM_CATEGORIA"), QStringLiteral("    )")})
{
}

QString TqzGetDescripcionCategoriaProducto::Execute(const QString& categoria)
{
    // The result is the same empty text for a blank code, a missing category and a category whose
    // description is empty.
    return Run({{"PARAM_CATEGORIA", categoria}}) ? Text("Descripcion") : QString();
}

TqpProductosClasficacionFitosanitario::TqpProductosClasficacionFitosanitario(QObject* owner, TkxConnection* connection)
    : TqzProductoLookup(owner, connection,
                        {QStringLiteral("SELECT ClasificacionFitosanitario"),
                         QStringLiteral("FROM ProductosClasificacionFitosanitarios"),
                         QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_CODIGO"),
                         QStringLiteral("ORDER BY ClasificacionFitosanitario")})
{
}

QString TqpProductosClasficacionFitosanitario::Execute(const QString& producto)
{
    return Run({{"PARAM_CODIGO", producto}}) ? JoinFirstColumn() : QString();
}

TBuscarInstruccionesFasesFabricacion::TBuscarInstruccionesFasesFabricacion(QObject* owner, TkxConnection* connection)
    : TqzProductoLookup(
          owner, connection,
          {QStringLiteral("SELECT Descripcion"), QStringLiteral("FROM"),
           QStringLiteral("    ProductosFasesFabricacionInstrucciones"), QStringLiteral("WHERE"), QStringLiteral("    ("),
           QStringLiteral("     \tEmpresa = :PARAM_EMPRESA AND Producto = :PARAM_CODIGO AND Fase = :PARAM_FASE "),
           QStringLiteral("    )")})
{
}

QString TBuscarInstruccionesFasesFabricacion::Execute(const QString& producto, const QString& fase)
{
    // Both values have to be filled: a blank phase ends Run before the query is touched, even with
    // a valid product.
    return Run({{"PARAM_CODIGO", producto}, {"PARAM_FASE", fase}}) ? JoinFirstColumn(100) : QString();
}

// ------------------------------------------------------------ TdcProductosSync

TdcProductosSync::TdcProductosSync(QObject* owner) : QObject(owner), m_query(new TkxQuery(this)) {}

TdcProductosSync::~TdcProductosSync() = default;

void TdcProductosSync::SetConnection(TkxConnection* connection) { m_query->SetConnection(connection); }

void TdcProductosSync::Abrir(const QDateTime& since)
{
    // The statement has two forms, with and without the date condition, so the open rows are
    // closed before the text is replaced.
    m_query->Close();
    QStringList lines{QStringLiteral("SELECT Codigo, Actualizado FROM Productos WHERE Empresa = ") +
                      QString::number(CurrentCompany())};
    if (since.isValid()) lines << QStringLiteral("AND Actualizado >= :PAM_TS");
    m_query->SetSQL(lines);
    // The marker is in the text just when since is valid, so this test must stay the same as the
    // one that adds the line.
    if (since.isValid()) m_query->ParamByName(QStringLiteral("PAM_TS")).SetValue(since);
    m_query->Open();
}

QString TdcProductosSync::Codigo() const { return m_query->FieldByName(QStringLiteral("Codigo"))->AsString(); }

QDateTime TdcProductosSync::Actualizado() const
{
    return m_query->FieldByName(QStringLiteral("Actualizado"))->AsDateTime();
}

} // namespace products
