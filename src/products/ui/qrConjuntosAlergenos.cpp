/*
 * Two reports share one computed column, _Alergenos, whose text comes from memory and not from the
 * query. Each window creates its report in mfOnCreate; DefineQuery then sets the joins and
 * filters, and AfterOpenQuery loads the allergens once the query is open. From there the ways
 * part: the kit line report looks up the row's component code in a hash, while the kit listing
 * works out the row's list in FilterRecord and leaves it in Actual for the column. Both drill down
 * through AbrirAlergenos, each to its own window.
 */
#include "products/ui/qrConjuntosAlergenos.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosConjuntos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/pcInformesConjuntos.h"

namespace products {

namespace {
const QString kAlgLineas = QStringLiteral("ProductosConjuntos");
const QString kAlgProductos = QStringLiteral("Productos");
const QString kAlgConjunto = QStringLiteral("__Conjunto");
const QString kSoloConAlergenos = QStringLiteral("SoloConAlergenos");
const QString kAlgSeparador = QStringLiteral(", ");

// Does nothing without a window or a key, so callers can pass the result of CreateModule
// unchecked. The link's value and kind are set before ShowModule, so the window already has its
// key when it is shown.
void AbrirAlergenos(TkxModuleForm* window, const QString& key)
{
    if (!window || key.isEmpty()) return;
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

// The callback is stored in the column and runs for each detail line, not here. Whatever it
// captures must therefore live as long as the column; both callers capture the report itself.
void ColumnaAlergenosInforme(TkxQueryLineReport& report, std::function<QString()> texto)
{
    TkxQueryReportCol* c = report.ReportColumns.Add(QStringLiteral("_Alergenos"));
    c->Title().SetCaption(QStringLiteral("Alérgenos"));
    c->ContentsType = TLineContentsType::ctString;
    c->DataSize = 255;
    c->OnGetValue = [texto = std::move(texto)](TLineReportCol* column, TLineSummaryLevel level) {
        // The joined text is cut to 255 characters to fit DataSize, so a very long list can end in
        // the middle of a name. Summary lines get an empty text, because a list of one product
        // means nothing for a group.
        column->SetAsString(level == TLineSummaryLevel::slNone ? texto().left(255) : QString());
    };
}
} // namespace

// ------------------------------------------------------------ PR121

TqrConjuntosAlergenos::TqrConjuntosAlergenos(QObject* owner, TkxConnection* connection)
    : TkxQueryLineReport(owner), m_connection(connection)
{
    dcConjuntos = CreateDataComponent<TdcProductosConjuntos>(this, connection);
    dcElementos = CreateDataComponent<TdcProductos>(this, connection);
    dcCategorias = CreateDataComponent<TdcProductosCategorias>(this, connection);
    dcConjunto = CreateDataComponent<TdcProductos>(this, connection);
    dcAlergenos = CreateDataComponent<TdcProductosAlergenos>(this, connection);
    GetSources().Add(dcConjuntos);
    GetSources().Add(dcElementos, QStringLiteral("Elementos"));
    GetSources().Add(dcCategorias, QStringLiteral("Conjuntos Categorias"));
    // The column's callback reads the component's code through this pointer. Codigo is not among
    // the design columns below, so it is asked for here.
    m_elemento = GetResultFields().Add(kAlgProductos, QStringLiteral("Codigo"));
    DrillDownFields.Add(kAlgProductos, QStringLiteral("Codigo"));
    ColumnaAlergenosInforme(*this, [this] {
        // A kit line whose component is not found by the join has a null code; it gets an empty
        // text, as does a product without allergens.
        const QString codigo = m_elemento && m_elemento->Field && !m_elemento->Field->IsNull() ? m_elemento->Field->AsString() : QString();
        return codigo.isEmpty() ? QString() : m_alergenos.value(codigo).join(kAlgSeparador);
    });
    DesignColumns.Add(QStringLiteral("Conjunto"), kAlgLineas);
    DesignColumns.Add(QStringLiteral("Elemento"), kAlgLineas);
    DesignColumns.Add(QStringLiteral("Nombre"), kAlgProductos)->Width = 300;
    DesignColumns.Add(QStringLiteral("_Alergenos"))->Width = 500;
    GetOrder().Add(kAlgLineas, QStringLiteral("Conjunto"));
    GetOrder().Add(kAlgLineas, QStringLiteral("Linea"));
}

void TqrConjuntosAlergenos::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(kAlgLineas, QStringLiteral("Elemento"), kAlgProductos, QStringLiteral("Codigo"), 0);
    // Productos already stands for the component in this query, so the kit is read a second time
    // under the name __Conjunto, limited to the current company.
    TkxQueryJoin* j = maker->Joins.Add(kAlgLineas, QStringLiteral("Empresa;Conjunto"), kAlgConjunto, QStringLiteral("Empresa;Codigo"), 0);
    j->SubSelect = QStringLiteral("SELECT Empresa, Codigo, Nombre, Categoria, Atributo1, Atributo2, Atributo3, Atributo4, Estatus, "
                                  "Referencia, Alias, UltimoCoste, TVTarifaVenta, LibreClave1, LibreClave2, AccesoRestringido "
                                  "FROM Productos WHERE Empresa = %1\n")
                       .arg(CurrentCompany());
    if (SinAccesoRestringido()) {
        maker->Filters.Add(kAlgLineas, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
        maker->Filters.Add(kAlgProductos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
    }
}

void TqrConjuntosAlergenos::AfterOpenQuery(TkxQueryMaker* maker)
{
    TkxQueryLineReport::AfterOpenQuery(maker);
    // Every allergen of the company's products at once, in order.
    m_alergenos.clear();
    TkxQuery q;
    if (m_connection) q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT Producto, Alergeno FROM ProductosAlergenos WHERE Empresa = :PARAM_EMPRESA ORDER BY Producto, Alergeno")});
    // The types follow the order of the SELECT list, as do the field positions 0 and 1 read below.
    q.SetColumnTypes({TFieldType::String, TFieldType::String});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.Open();
    // The first row of a product creates its list and later rows append to it, so the ORDER BY
    // decides the order shown. Rows (A, Gluten) and (A, Leche) become A with both names, printed
    // as "Gluten, Leche".
    for (q.First(); !q.Eof(); q.Next()) m_alergenos[q.Fields()[0]->AsString()] << q.Fields()[1]->AsString();
}

void TqrConjuntosAlergenos::DrillDown(const QString& key)
{
    AbrirAlergenos(CreateModule(QStringLiteral("TqzPR002")), key);
}

void TqzPR121::mfOnCreate()
{
    SetTitle(QStringLiteral("Alérgenos Conjunto"));
    SetReport(new TqrConjuntosAlergenos(this, Connection()));
}

// ------------------------------------------------------------ PR122

qzPR122::TqrProductos::TqrProductos(QObject* owner, TkxConnection* connection)
    : TkxQueryLineReport(owner), Alergenos(new TAlergenosConjuntos(this, connection))
{
    dcProductos = CreateDataComponent<TdcProductos>(this, connection);
    dcCategorias = CreateDataComponent<TdcProductosCategorias>(this, connection);
    dcAlergenos = CreateDataComponent<TdcProductosAlergenos>(this, connection);
    GetSources().Add(dcProductos);
    GetSources().Add(dcCategorias);
    GetResultFields().Add(kAlgProductos, QStringLiteral("Codigo"));
    DrillDownFields.Add(kAlgProductos, QStringLiteral("Codigo"));
    // The query returns plain products as well as kits; FilterRecord sorts them out row by row in
    // memory, and this asks for that step.
    UseRowFilter = true;
    Options.Add(QStringLiteral("Solo con Alérgenos"), kSoloConAlergenos, ifBoolean)->SetValue(false);
    // Actual holds the list FilterRecord left for the row, so no second lookup is made here.
    ColumnaAlergenosInforme(*this, [this] { return Actual.join(kAlgSeparador); });
    DesignColumns.Add(QStringLiteral("Codigo"), kAlgProductos);
    DesignColumns.Add(QStringLiteral("Nombre"), kAlgProductos)->Width = 300;
    DesignColumns.Add(QStringLiteral("_Alergenos"))->Width = 500;
    GetOrder().Add(kAlgProductos, QStringLiteral("Codigo"));
}

void qzPR122::TqrProductos::DefineQuery(TkxQueryMaker* maker)
{
    if (maker->Sources.Find(dcCategorias->TableName()))
        maker->Joins.Add(kAlgProductos, QStringLiteral("Categoria"), dcCategorias->TableName(), QStringLiteral("Codigo"), 0);
    // Restricted kits stay hidden from a user without the right, as in the
    // other kit reports; their restricted lines and components as well.
    if (SinAccesoRestringido()) maker->Filters.Add(kAlgProductos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
}

void qzPR122::TqrProductos::AfterOpenQuery(TkxQueryMaker* maker)
{
    TkxQueryLineReport::AfterOpenQuery(maker);
    // The lists are loaded again on each run with the user's current right, which FilterRecord
    // then relies on.
    Alergenos->Cargar(SinAccesoRestringido());
}

// Decides one row by its product code. Actual is emptied first, so a rejected row cannot leave its
// predecessor's allergens behind. A kit with an empty list is printed with a blank cell while the
// option is off, and dropped when it is on.
void qzPR122::TqrProductos::FilterRecord(const Variant& values, bool& reject)
{
    const QString codigo = values.ToString();
    Actual.clear();
    if (!Alergenos->EsConjunto(codigo)) {
        reject = true;
        return;
    }
    Actual = Alergenos->Alergenos(codigo);
    reject = Actual.isEmpty() && Options.FindByName(kSoloConAlergenos)->GetValue().ToBool();
}

void qzPR122::TqrProductos::DrillDown(const QString& key)
{
    AbrirAlergenos(CreateModule(QStringLiteral("TqzPR101")), key);
}

void TqzPR122::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Alérgenos"));
    SetReport(new qzPR122::TqrProductos(this, Connection()));
}

} // namespace products
