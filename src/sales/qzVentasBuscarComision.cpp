/*
 * Finds the commission percentage of a product sold under a commission group and scales it by the
 * factor of the sale's modality. Execute first discards the cases that need no reading, then reads
 * the product's category, then searches the commission table from that category upwards. The row
 * found is checked against the date, and its commission and factor are multiplied with currency
 * rounding. The query and the commission component share one connection.
 */
#include "sales/qzVentasBuscarComision.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "products/productsOptions.h"
#include "sales/dmVendedores.h"
#include "sales/salesOptions.h"
#include "sales/salesRules_p.h"

namespace sales {

Money MultiplyCurrency(Money a, Money b)
{
    // Each operand is already multiplied by Scale, so the product carries it twice and one
    // division takes it back out. The 128-bit type holds a product that would overflow 64 bits.
    const __int128 product = static_cast<__int128>(a.Units()) * b.Units();
    __int128 q = product / Money::Scale;
    __int128 rest = product % Money::Scale;
    if (rest < 0) rest = -rest;
    // 0.0003 × 0.5 is 3 × 5000 = 15000 units: q is 1 with half left over, and being odd it goes up
    // to 2 (0.0002). 0.0001 × 0.5 leaves q at 0, already even. The sign comes from the product
    // because q may be 0 for a small negative one.
    if (2 * rest > Money::Scale || (2 * rest == Money::Scale && q % 2 != 0)) q += product < 0 ? -1 : 1;
    return Money::FromUnits(static_cast<int64_t>(q));
}

TqzVentasBuscarComision::TqzVentasBuscarComision(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_producto(new TkxQuery(this))
{
    TkxConnection* on = RuleConnection(connection, m_own);
    m_producto->SetConnection(on);
    m_producto->SetSQL({QStringLiteral("SELECT Categoria, PermiteComision"),
                        QStringLiteral("FROM Productos"),
                        QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PRODUCTO")});
    m_comisiones = CreateDataComponent<TdcComisiones>(this, on);
}

TqzVentasBuscarComision::~TqzVentasBuscarComision()
{
    delete m_comisiones; // before the connection they read through
    delete m_producto;
}

Money TqzVentasBuscarComision::Execute(const QString& grupoComision, int modalidad, const QDate& fecha,
                                       const QString& producto)
{
    if (modalidad < 0 || modalidad > 2) modalidad = 0;
    if (!SalesOptions().CalculoComisiones || grupoComision.isEmpty() || producto.isEmpty() || modalidad == 2)
        return Money();

    m_producto->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_producto->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_producto);
    if (m_producto->IsEmpty() || m_producto->FieldByName(QStringLiteral("PermiteComision"))->AsInteger() == 0)
        return Money();
    // Trimmed first, so a category made only of blanks counts as none.
    QString categoria = m_producto->FieldByName(QStringLiteral("Categoria"))->AsString().trimmed();
    if (categoria.isEmpty()) return Money();

    const QChar separador = products::ProductsOptions().SepSubCategorias;
    const QStringList campos{QStringLiteral("GrupoComision"), QStringLiteral("CategoriaProducto")};
    const Variant operadores = VariantList{QStringLiteral("="), QStringLiteral("=")};
    // With a dot as separator, "A.B.C" is tried first, then "A.B", then "A". Each turn shortens
    // the category, so the loop ends with a row or with no separator left. The closest level wins:
    // a row found there but out of date gives 0 without trying its parent.
    while (!m_comisiones->SelectWhere(campos, 0, QStringLiteral("CategoriaProducto"),
                                      VariantList{Variant(grupoComision), Variant(categoria)}, operadores)) {
        const int corte = categoria.lastIndexOf(separador);
        if (corte < 0) return Money();
        categoria = categoria.left(corte);
    }

    TField* inicio = m_comisiones->FieldByName(QStringLiteral("FechaInicio"));
    TField* fin = m_comisiones->FieldByName(QStringLiteral("FechaFin"));
    // A start counts when set: the day 0 of the old date fields is no date.
    const bool conInicio = !inicio->IsNull() && inicio->AsDateTime().date() > QDate(1899, 12, 30);
    if (conInicio && inicio->AsDateTime().date() > fecha) return Money();
    if (!fin->IsNull() && fin->AsDateTime().date() < fecha) return Money();
    const Money comision = m_comisiones->FieldByName(QStringLiteral("Comision"))->AsCurrency();
    // Modality 2 returned at the top and values out of range became 0, so anything other than 0
    // here is 1.
    const Money factor =
        m_comisiones->FieldByName(modalidad == 0 ? QStringLiteral("FactorDirecto") : QStringLiteral("FactorIndirecto"))
            ->AsCurrency();
    return MultiplyCurrency(comision, factor);
}

} // namespace sales
