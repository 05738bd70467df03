/*
 * Reads kits as trees of components and keeps the lines of one kit editable without letting a
 * cycle in. TKitStructure loads a kit's lines on first demand and caches them. Contains searches
 * the structure below a kit for a product, while Walk reports every line to a callback along with
 * the path of kits leading to it. Validate on a kit line uses the search, through KitContains, to
 * refuse a component that already holds the kit. When CalcDatosElemento is on, each row's display
 * fields are filled from a helper object that is run again for each row calculated.
 */
#include "products/dmProductosConjuntos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmTransporte.h"
#include "products/productsFields_p.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "products/qmProductos.h"

#include <QSet>

namespace products {

// ------------------------------------------------------------ the structure of kits

TKitStructure::TKitStructure(TkxConnection& connection, int company)
    : m_connection(connection), m_company(company), m_query(std::make_unique<TkxQuery>())
{
    // The query keeps the connection's address and m_connection is a reference, so the connection
    // must outlive this object.
    m_query->SetConnection(&m_connection);
    m_query->SetSQL({QStringLiteral("SELECT Linea, Elemento, Cantidad, NoIncluirEnCoste"), QStringLiteral("FROM ProductosConjuntos"),
                     QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Conjunto = :PARAM_CONJUNTO"),
                     QStringLiteral("ORDER BY Linea")});
}

// Defined here because the header only forward-declares TkxQuery, and the unique_ptr needs the
// complete type to delete it.
TKitStructure::~TKitStructure() = default;

// A kit without lines is cached as an empty list, so a plain product costs one query and no more.
// Cached lines are not read again: to see rows changed later, make a new object. The reference
// points into the hash, and a later call that inserts another kit may invalidate it.
const QList<TKitStructure::Line>& TKitStructure::Lines(const QString& kit)
{
    // The cache key ignores case but not surrounding blanks, so Contains and Walk trim the code
    // before they come here.
    const QString key = kit.toUpper();
    auto it = m_lines.constFind(key);
    if (it != m_lines.constEnd()) return *it;
    QList<Line> lines;
    m_query->Close();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(m_company);
    m_query->ParamByName(QStringLiteral("PARAM_CONJUNTO")).SetAsString(kit);
    m_query->Open();
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        const QString elemento = m_query->FieldByName(QStringLiteral("Elemento"))->AsString().trimmed();
        // A line with no component leads nowhere, so it is left out here and neither Contains nor
        // Walk has to test for it.
        if (elemento.isEmpty()) continue;
        lines << Line{m_query->FieldByName(QStringLiteral("Linea"))->AsInteger(), elemento,
                      m_query->FieldByName(QStringLiteral("Cantidad"))->AsFloat(),
                      m_query->FieldByName(QStringLiteral("NoIncluirEnCoste"))->AsInteger() == 1};
    }
    m_query->Close();
    return *m_lines.insert(key, lines);
}

// Searches with a list of pending kits instead of recursion. The starting kit does not count as
// its own component: Contains(A, A) is true only if some line at or below A names A again.
bool TKitStructure::Contains(const QString& kit, const QString& product)
{
    const QString wanted = product.trimmed().toUpper();
    if (wanted.isEmpty()) return false;
    QSet<QString> entered;
    QStringList pending{kit.trimmed().toUpper()};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        // A component can be queued twice before it is entered, when two kits waiting in the list
        // both hold it. This test drops the second copy, and it is what ends the search on a
        // cycle.
        if (entered.contains(current)) continue;
        entered.insert(current);
        for (const Line& line : Lines(current)) {
            const QString elemento = line.Elemento.toUpper();
            if (elemento == wanted) return true;
            if (!entered.contains(elemento)) pending << elemento;
        }
    }
    return false;
}

void TKitStructure::Walk(const QString& kit, const std::function<void(const QStringList& path, const Line& line)>& visit)
{
    QStringList path{kit.trimmed().toUpper()};
    WalkFrom(path, visit);
}

// With A holding B and C, and both of these holding D, the calls are B with path A, D with path
// A-B, C with path A, and D with path A-C. The path is one shared list that grows and shrinks
// during the walk, so a visitor that wants to keep it must copy it.
void TKitStructure::WalkFrom(QStringList& path, const std::function<void(const QStringList&, const Line&)>& visit)
{
    // A copy: entering a sub-kit reads its lines into the same cache.
    const QList<Line> lines = Lines(path.last());
    for (const Line& line : lines) {
        visit(path, line);
        const QString elemento = line.Elemento.toUpper();
        // The path holds upper-case codes, so the component is compared in upper case too. The
        // line has already been visited at this point; only the descent is skipped.
        if (path.contains(elemento)) continue;
        path << elemento;
        WalkFrom(path, visit);
        // Must undo the append above before the next line, or its siblings would appear to lie
        // inside this sub-kit.
        path.removeLast();
    }
}

// Starts from an empty cache on each call, so it reads the rows as they are now. To ask about many
// products, keep one TKitStructure and reuse its cache.
bool KitContains(TkxConnection& connection, int company, const QString& kit, const QString& product)
{
    return TKitStructure(connection, company).Contains(kit, product);
}

// ------------------------------------------------------------ kit lines

TdcProductosConjuntos::~TdcProductosConjuntos() = default;

void TdcProductosConjuntos::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosConjuntos"));
}

void TdcProductosConjuntos::DefineFields()
{
    SetCaption(QStringLiteral("Conjuntos"));
    AuditFieldNames = QStringLiteral("Elemento");
    fields::Code(*this, QStringLiteral("Conjunto"), QStringLiteral("Conjunto"), 10, true)->GetAnnex()->LookupModule =
        QStringLiteral("TqzPR110");
    Decorate(QStringLiteral("Linea"), QStringLiteral("Linea"));
    fields::Code(*this, QStringLiteral("Elemento"), QStringLiteral("Componente"), 10, true, true)->GetAnnex()->LookupModule =
        QStringLiteral("TqzPR010");
    fields::SiNo(*this, QStringLiteral("AccesoRestringido"), QStringLiteral("Acceso Restringido"));
    fields::SiNo(*this, QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    fields::SiNo(*this, QStringLiteral("Explosionar"), QStringLiteral("Explosionar"));
    fields::Code(*this, QStringLiteral("UnidadMedida"), QStringLiteral("UnidadMedida"), -1, false, true)
        ->GetAnnex()
        ->LookupListClass = LookUpListClassOf<masters::TluUnidadesMedida>();
    Decorate<TkxFloatField>(QStringLiteral("Cantidad"), QStringLiteral("Cantidad"));
    Decorate<TkxFloatField>(QStringLiteral("MinutosParaProceso"), QStringLiteral("Minutos Proceso"))
        ->SetDisplayFormat(QStringLiteral("#,##0;; "));
    fields::SiNo(*this, QStringLiteral("NoIncluirEnCoste"), QStringLiteral("No Incluir en Coste"))->SetVisible(false);

    AddField(QStringLiteral("CALNombreProducto"), TFieldType::String, 250)->SetDisplayLabel(QStringLiteral("Nombre"));
    // The titles are stored from index 0, so attribute 1 takes entry 0. A blank title falls back
    // to a numbered one such as "Atributo 3". The list must hold at least four entries.
    for (int n = 1; n <= 4; ++n) {
        QString title = ProductsOptions().ProAtributoTitulo.at(n - 1).trimmed();
        if (title.isEmpty()) title = QStringLiteral("Atributo %1").arg(n);
        AddField(QStringLiteral("CALAtributo%1").arg(n), TFieldType::String, 30)->SetDisplayLabel(title);
    }
    AddField(QStringLiteral("CALCosteNeto"), TFieldType::BCD)->SetDisplayLabel(QStringLiteral("Coste Neto"));
    AddField(QStringLiteral("CALUltimoCoste"), TFieldType::BCD)->SetDisplayLabel(QStringLiteral("Último Coste"));
    AddField(QStringLiteral("CALTarifaVenta"), TFieldType::BCD)->SetDisplayLabel(QStringLiteral("Tarifa Venta"));
    AddField(QStringLiteral("CALImporteCosteNeto"), TFieldType::Float)->SetDisplayLabel(QStringLiteral("Importe a Coste Neto"));
    AddField(QStringLiteral("CALImporteCosteUltimo"), TFieldType::Float)->SetDisplayLabel(QStringLiteral("Importe a Último Coste"));
    TField* tipoIVA = AddField(QStringLiteral("CALTipoIVA"), TFieldType::String, 20);
    tipoIVA->SetDisplayLabel(QStringLiteral("Tipo IVA"));
    if (TkxFieldAnnex* annex = GetFieldAnnex(tipoIVA)) annex->LookupListClass = LookUpListClassOf<masters::TluTiposIVA>();
}

void TdcProductosConjuntos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // Validate refuses 0 once a component is given, so this default makes the user enter a
    // quantity.
    FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(0);
    FieldByName(QStringLiteral("Imprimir"))->SetAsInteger(1);
    FieldByName(QStringLiteral("Explosionar"))->SetAsInteger(0);
    FieldByName(QStringLiteral("AccesoRestringido"))->SetAsInteger(0);
}

// Returns before touching the calculated fields when CalcDatosElemento is off, which spares a
// product lookup per row. The helper is created at the first row that needs it, with this
// component as its owner, and reused for the rest.
void TdcProductosConjuntos::OnCalcFields()
{
    if (!CalcDatosElemento) return;
    if (!m_datos) m_datos = new TqzGetDatosConjunto(this, Connection());
    m_datos->Execute(FieldByName(QStringLiteral("Elemento"))->AsString());
    FieldByName(QStringLiteral("CALNombreProducto"))->SetAsString(m_datos->Nombre());
    for (int n = 1; n <= 4; ++n) FieldByName(QStringLiteral("CALAtributo%1").arg(n))->SetAsString(m_datos->Atributo(n));
    const Money neto = m_datos->CosteNeto();
    // A last cost of zero counts as unknown and the net cost takes its place. With a quantity of
    // 3, a net cost of 2.50 and no last cost, both amounts come to 7.50.
    const Money ultimo = m_datos->UltimoCoste() != Money() ? m_datos->UltimoCoste() : neto;
    FieldByName(QStringLiteral("CALCosteNeto"))->SetAsCurrency(neto);
    FieldByName(QStringLiteral("CALUltimoCoste"))->SetAsCurrency(ultimo);
    FieldByName(QStringLiteral("CALTarifaVenta"))->SetAsCurrency(m_datos->TVTarifaVenta());
    FieldByName(QStringLiteral("CALTipoIVA"))->SetAsString(m_datos->TipoIVA());
    const double cantidad = FieldByName(QStringLiteral("Cantidad"))->AsFloat();
    FieldByName(QStringLiteral("CALImporteCosteNeto"))->SetAsFloat(cantidad * neto.ToDouble());
    FieldByName(QStringLiteral("CALImporteCosteUltimo"))->SetAsFloat(cantidad * ultimo.ToDouble());
}

// The cycle test asks whether the component holds the kit, not the reverse. If B holds C and C
// holds A, adding B to A is refused, since the search from B reaches A. It reads the stored lines
// for the company of this row. Lines with no component skip all three tests.
void TdcProductosConjuntos::Validate()
{
    TkxDataComponent::Validate();
    TField* conjunto = FieldByName(QStringLiteral("Conjunto"));
    TField* elemento = FieldByName(QStringLiteral("Elemento"));
    TField* cantidad = FieldByName(QStringLiteral("Cantidad"));
    const QString kit = conjunto->AsString().trimmed();
    const QString component = elemento->AsString().trimmed();
    if (!component.isEmpty() && cantidad->AsFloat() == 0) RaiseFieldError(cantidad, QStringLiteral("No puede ser 0"), conjunto);
    // Needed besides the cycle test, which looks only at the lines below the component: a kit A
    // not yet holding itself would pass it.
    if (!component.isEmpty() && kit.compare(component, Qt::CaseInsensitive) == 0)
        RaiseError(QStringLiteral("Un Conjunto no puede ser elemento de si mismo. El Código Elemento es igual al Código del Conjunto"));
    // A component whose own structure holds the kit would close a cycle,
    // and every walk over the kit would then go round for ever.
    if (!component.isEmpty() && KitContains(*Connection(), GetCompanyField()->AsInteger(), component, kit))
        RaiseError(Format(QStringLiteral("El producto %s contiene ya el conjunto %s: no puede ser componente suyo"),
                          {Variant(component), Variant(kit)}));
}

void RegisterProductosConjuntos()
{
    RegisterDataComponentClass<TdcProductosConjuntos>();
}

} // namespace products
