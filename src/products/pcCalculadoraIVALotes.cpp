/*
 * Splits an amount over VAT types in proportion to weights and gives the total with VAT. Calcular
 * walks a kit's lines, gathers their net costs by VAT type in TBasesIVA, then has Repartir turn
 * those bases into shares and fetch the percentages. The totals are read from the same bases
 * afterwards, so they describe the latest Calcular. InstallPrecioConIVALote puts the calculation
 * behind a factory, whose objects each keep one calculator and reuse its line component and query
 * for every price.
 */
#include "products/pcCalculadoraIVALotes.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"

namespace products {

// ------------------------------------------------------------ TBaseIVA

Money TBaseIVA::GetCuota() const
{
    // Parte is long double, so the product and the division keep that precision until the
    // conversion. Rounding is done per type: 33.35 at 10 % is 3.335 before it, and GetTotalCuotas
    // adds quotas that are already rounded.
    const Money cuota = Money::FromDouble(static_cast<double>(Parte * PctIVA.ToDouble() / 100));
    return RoundCurr(Decimales, cuota);
}

// ------------------------------------------------------------ TBasesIVA

TBasesIVA::TBasesIVA(int decimales) : m_decimales(decimales) {}

TBaseIVA* TBasesIVA::Find(const QString& codigo)
{
    // The pointer returned leads into m_items, so it holds only until the list next grows or is
    // cleared.
    for (TBaseIVA& item : m_items)
        if (item.Codigo.compare(codigo, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

void TBasesIVA::Add(const QString& codigo, Money peso)
{
    if (TBaseIVA* item = Find(codigo)) {
        item->Base += peso;
        return;
    }
    TBaseIVA item;
    item.Codigo = codigo;
    item.Base = peso;
    item.Decimales = m_decimales;
    m_items << item;
}

void TBasesIVA::Repartir(const std::function<std::optional<Money>(const QString&)>& pctIVA, Money importe)
{
    // Old shares and percentages are reset in the pass that sums the bases, so the early return on
    // a zero total leaves nothing from a previous split and avoids dividing by zero.
    Money total;
    for (TBaseIVA& item : m_items) {
        item.Parte = 0;
        item.PctIVA = Money();
        total += item.Base;
    }
    if (total.IsZero()) return;
    for (TBaseIVA& item : m_items) {
        // Bases of 30 and 10 with an amount of 200 give 30 * 100 / 40 * 200 / 100 = 150 and 50.
        // The cast on the first operand makes the whole chain run in long double.
        item.Parte = static_cast<long double>(item.Base.ToDouble()) * 100 / total.ToDouble() * importe.ToDouble() / 100;
        item.PctIVA = pctIVA(item.Codigo).value_or(Money());
    }
}

Money TBasesIVA::GetTotalCuotas() const
{
    Money total;
    for (const TBaseIVA& item : m_items) total += item.GetCuota();
    return total;
}

Money TBasesIVA::GetTotalConIVA() const
{
    Money total;
    // The sum returns to Money after each share; converting once after the loop could change the
    // last digit.
    for (const TBaseIVA& item : m_items) total = Money::FromDouble(static_cast<double>(total.ToDouble() + item.Parte));
    return total + GetTotalCuotas();
}

// ------------------------------------------------------------ TCalculadoraIVALotes

struct TCalculadoraIVALotes::Private {
    // Set only when the constructor opened the connection itself. Declared before the line
    // component and the query, it is destroyed after them, while they may still need it.
    std::unique_ptr<TkxConnection> own;
    TkxConnection* connection = nullptr;
    std::unique_ptr<TdcProductosConjuntos> lineas;
    std::unique_ptr<TkxQuery> tipoIVA;
};

TCalculadoraIVALotes::TCalculadoraIVALotes(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<Private>()), m_bases(masters::RegistroEmpresaActiva().Decimales)
{
    if (!connection) {
        d->own = CreateFormsConnection();
        d->own->Open();
        connection = d->own.get();
    }
    d->connection = connection;
    // The kit's lines, each with its component's VAT type and net-cost amount.
    d->lineas.reset(CreateDataComponent<TdcProductosConjuntos>(nullptr, connection));
    d->lineas->CalcDatosElemento = true;
    // The VAT % of a type, its name compared without letter case.
    d->tipoIVA = std::make_unique<TkxQuery>();
    d->tipoIVA->SetConnection(connection);
    d->tipoIVA->SetSQL({QStringLiteral("SELECT IVA FROM TiposIVA"),
                        QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND ") +
                            connection->Dialect().EqualsCI(QStringLiteral("Nombre"), QStringLiteral(":PARAM_TIPO"))});
}

TCalculadoraIVALotes::~TCalculadoraIVALotes() = default;

void TCalculadoraIVALotes::Calcular(const QString& conjunto, Money importe)
{
    // Add accumulates, so without this the previous kit's weights would count in the new split.
    m_bases.Clear();
    TdcProductosConjuntos& lineas = *d->lineas;
    lineas.SelectWhere({QStringLiteral("Conjunto")}, 0, QStringLiteral("Linea"), conjunto, QStringLiteral("="));
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        m_bases.Add(lineas.FieldByName(QStringLiteral("CALTipoIVA"))->AsString(),
                    Money::FromDouble(lineas.FieldByName(QStringLiteral("CALImporteCosteNeto"))->AsFloat()));
    TkxQuery& tipoIVA = *d->tipoIVA;
    // Add has merged the lines by type, so the query runs once per distinct type, and not at all
    // when the weights total 0.
    m_bases.Repartir(
        [&tipoIVA](const QString& codigo) -> std::optional<Money> {
            tipoIVA.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
            tipoIVA.ParamByName(QStringLiteral("PARAM_TIPO")).SetAsString(codigo);
            RerunQuery(tipoIVA);
            if (tipoIVA.IsEmpty()) return std::nullopt;
            return tipoIVA.Fields()[0]->AsCurrency();
        },
        importe);
}

// ------------------------------------------------------------ the seam of the product record

namespace {

class TPrecioConIVALoteSplit : public TPrecioConIVALote {
public:
    explicit TPrecioConIVALoteSplit(TkxConnection* connection) : m_calculadora(nullptr, connection) {}
    Money PrecioConIVA(const QString& kit, Money tarifa) override
    {
        m_calculadora.Calcular(kit, tarifa);
        return m_calculadora.Bases().GetTotalConIVA();
    }

private:
    TCalculadoraIVALotes m_calculadora;
};

} // namespace

void InstallPrecioConIVALote()
{
    PrecioConIVALoteFactory() = [](TkxConnection* connection) -> std::unique_ptr<TPrecioConIVALote> {
        return std::make_unique<TPrecioConIVALoteSplit>(connection);
    };
}

} // namespace products
