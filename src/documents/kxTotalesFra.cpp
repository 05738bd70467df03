/*
 * Sums a document's amounts by VAT type and by agent, then works out quotas, financing,
 * withholding and total from those sums. Owners fill the items first; Calcular sets the quotas,
 * SetPorcFinan changes or adds bases, and GetTotal runs Calcular again before combining the parts.
 * In VAT-inclusive mode the bases come from the amounts with VAT, and a flag left by SetPorcFinan
 * stops Calcular from deriving them again. Quotas on a base, financing shares, withholding and
 * commissions share one percentage function and so round alike.
 */
#include "documents/kxTotalesFra.h"

#include "documents/kxReglaConexion.h"
#include "framework/data/kxExceptions.h"
#include "masters/dmAuxiliares.h"
#include "products/kxPrecios.h"

namespace documents {

// For example, 33.33 at 21 % is 6.9993, which gives 7.00 with two decimals.
Money CalcPorcentaje(int decimales, Money a, Money p)
{
    // A quota without surcharge: a × p / 100 stored, then rounded.
    return products::CalcCuotasImpuestos(static_cast<uint8_t>(decimales), a, p, Money());
}

// ------------------------------------------------------------ TBasesIVAFra

TBasesIVAFra::TBasesIVAFra(TkxConnection* connection) : m_connection(connection) {}

TBasesIVAFra::~TBasesIVAFra()
{
    m_tiposIVA.reset(); // before the connection it reads through
}

const TBaseIVA* TBasesIVAFra::Find(const QString& tipo) const
{
    for (const auto& item : m_items)
        if (item->Tipo.compare(tipo, Qt::CaseInsensitive) == 0) return item.get();
    return nullptr;
}

TBaseIVA* TBasesIVAFra::Find(const QString& tipo)
{
    return const_cast<TBaseIVA*>(static_cast<const TBasesIVAFra*>(this)->Find(tipo));
}

// Withholding applies unless a VAT type that was found says otherwise, so an empty or unknown code
// gives true. The component is created at the first real lookup and kept for later ones.
bool TBasesIVAFra::RetencionDelTipo(const QString& tipo)
{
    // No VAT type has an empty code: nothing to read.
    if (tipo.isEmpty()) return true;
    if (!m_tiposIVA)
        m_tiposIVA.reset(CreateDataComponent<masters::TdcTiposIVA>(nullptr, RuleConnection(m_connection, m_own)));
    if (!m_tiposIVA->SelectByPK(Variant(tipo))) return true;
    return m_tiposIVA->FieldByName(QStringLiteral("RetencionIRPF"))->AsInteger() != 0;
}

bool TBasesIVAFra::AddBase(const QString& tipo, bool lookupRetencion, Money base, Money porcIVA, Money porcRE,
                           Money importeConIVA)
{
    if (TBaseIVA* item = Find(tipo)) {
        // The percentages are compared before anything is added, so a refused call leaves the item
        // as it was. The withholding flag is settled when the item is made; later calls do not
        // look it up again.
        if (item->PorcIVA != porcIVA || item->PorcRE != porcRE) return false;
        item->Base += base;
        item->ImporteConIVA += importeConIVA;
        return true;
    }
    auto item = std::make_unique<TBaseIVA>();
    item->Tipo = tipo;
    item->PorcIVA = porcIVA;
    item->PorcRE = porcRE;
    item->Base = base;
    item->ImporteConIVA = importeConIVA;
    item->Retencion = lookupRetencion ? RetencionDelTipo(tipo) : true;
    m_items.push_back(std::move(item));
    return true;
}

Money TBasesIVAFra::GetTotalCuotas() const
{
    Money total;
    for (const auto& item : m_items) total += item->CuotaIVA + item->CuotaRE;
    return total;
}

Money TBasesIVAFra::GetCuotasRetencion() const
{
    Money total;
    for (const auto& item : m_items)
        if (item->Retencion) total += item->CuotaIVA + item->CuotaRE;
    return total;
}

Money TBasesIVAFra::GetBasesRetencion() const
{
    Money total;
    for (const auto& item : m_items)
        if (item->Retencion) total += item->Base;
    return total;
}

// ------------------------------------------------------------ commissions

Money TComision::GetImporte() const
{
    // The decimals are read from the owning collection at each call, so a later SetDecimales
    // changes the result, and the collection must outlive the item.
    return CalcPorcentaje(m_owner->Decimales, Base, PorcComision);
}

TComision* TComisionesFra::Find(const QString& vendedor, Money porcComision)
{
    for (const auto& item : m_items)
        if (item->PorcComision == porcComision && item->Vendedor.compare(vendedor, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

// Each item is allocated on its own, so the returned reference stays valid as the list grows,
// until Clear.
TComision& TComisionesFra::Add(const QString& vendedor, Money porcComision, Money base)
{
    if (TComision* item = Find(vendedor, porcComision)) {
        item->Base += base;
        return *item;
    }
    // The constructor is private to this friend class, which std::make_unique could not call.
    std::unique_ptr<TComision> item(new TComision(this));
    item->Vendedor = vendedor;
    item->PorcComision = porcComision;
    item->Base = base;
    m_items.push_back(std::move(item));
    return *m_items.back();
}

// ------------------------------------------------------------ TTotalesFra

TTotalesFra::TTotalesFra(TkxConnection* connection) : Bases(connection) {}

TTotalesFra::~TTotalesFra() = default;

void TTotalesFra::Clear()
{
    Bases.Clear();
    Comisiones.Clear();
    ImporteDtos = Money();
    Importe = Money();
    PorcFinan = Money();
    Coste = Money();
    Decimales = 0;
    Cotizacion = 1;
    ImporteFinan = Money();
    PorcIRPF = Money();
    CalculoIRPF = 0;
    ImporteIPV = Money();
    Suplidos = Money();
    PreciosConIVAIncluido = false;
    ImporteConIVA = Money();
    // Left set, this would make Calcular skip deriving the bases of the next VAT-inclusive
    // document.
    m_basesFinanciadas = false;
}

void TTotalesFra::SetDecimales(int decimales)
{
    Decimales = decimales;
    Comisiones.Decimales = decimales;
}

// Rebuilds Importe from zero, replacing what the owner added. The quota is the remainder, so base
// and quota give back the amount exactly: 10.00 at 21 % gives a base of 8.26 and a quota of 1.74,
// where 21 % of 8.26 would round to 1.73.
void TTotalesFra::DerivarBases()
{
    Importe = Money();
    for (int i = 0; i < Bases.Count(); ++i) {
        TBaseIVA& item = Bases.GetItem(i);
        // ImporteConIVA / (1 + PorcIVA / 100), stored, then rounded.
        item.Base = RoundCurr(Decimales, products::CalcBaseFromPrecioConIVA(item.ImporteConIVA, item.PorcIVA, Money(), Money()));
        Importe += item.Base;
        item.CuotaIVA = item.ImporteConIVA - item.Base;
    }
}

void TTotalesFra::Calcular()
{
    if (PreciosConIVAIncluido) {
        // Once a percentage has been applied on the derived bases, SetPorcFinan
        // has left bases and quotas final.
        if (!m_basesFinanciadas) DerivarBases();
        return;
    }
    for (int i = 0; i < Bases.Count(); ++i) {
        TBaseIVA& item = Bases.GetItem(i);
        item.CuotaIVA = CalcPorcentaje(Decimales, item.Base, item.PorcIVA);
        item.CuotaRE = CalcPorcentaje(Decimales, item.Base, item.PorcRE);
    }
}

// Call it after the bases are filled, and once: outside VAT-inclusive mode a second discount would
// start from the lowered bases. Importe keeps its value before the discount, and GetTotal
// subtracts ImporteFinan. With 100 at 21 % and a 2 % discount, the base becomes 98, the quota
// 20.58 and the total 118.58 without withholding.
void TTotalesFra::SetPorcFinan(Money porcentaje)
{
    PorcFinan = porcentaje;
    ImporteFinan = Money();
    m_basesFinanciadas = false;
    if (porcentaje.IsZero()) return;
    if (Bases.Count() == 0) {
        ImporteFinan = CalcPorcentaje(Decimales, Importe, porcentaje);
        return;
    }
    // The percentage applies to the bases the VAT-inclusive amounts give; a
    // lowered base takes its quota again, and Calcular keeps both from now
    // on, so the breakdown adds up to the total.
    if (PreciosConIVAIncluido) {
        DerivarBases();
        // A second derivation would undo the lowered bases, and would set a financing base to 0
        // because it carries no VAT-inclusive amount.
        m_basesFinanciadas = true;
    }
    // The count is taken before the loop, so a financing base it appends does not bear the
    // percentage itself.
    const int n = Bases.Count();
    for (int i = 0; i < n; ++i) {
        TBaseIVA& item = Bases.GetItem(i);
        const Money s = CalcPorcentaje(Decimales, item.Base, porcentaje);
        if (porcentaje > Money()) {
            item.Base -= s;
            if (PreciosConIVAIncluido) item.CuotaIVA = CalcPorcentaje(Decimales, item.Base, item.PorcIVA);
        } else if (!Bases.AddBase(QString(), true, -s, Money(), Money(), Money())) {
            throw EkxException(QStringLiteral("Error al crear la base del IVA para la Financiación"));
        }
        ImporteFinan += s;
    }
}

Money TTotalesFra::GetTotalCuotas()
{
    Calcular();
    return Bases.GetTotalCuotas();
}

// On a base of 100 with a quota of 21, 15 % withholds 15.00, or 18.15 when CalculoIRPF is 1.
Money TTotalesFra::GetImporteRetencion() const
{
    Money s = Bases.GetBasesRetencion();
    if (CalculoIRPF == 1) s += Bases.GetCuotasRetencion();
    return CalcPorcentaje(Decimales, s, PorcIRPF);
}

Money TTotalesFra::GetTotal()
{
    // The quotas are taken in a statement of their own because Calcular may change Importe and
    // sets the quotas the withholding reads; within one expression C++ does not fix which operand
    // is evaluated first.
    const Money cuotas = GetTotalCuotas();
    return cuotas + Importe - GetImporteRetencion() - ImporteFinan + Suplidos;
}

Money TTotalesFra::GetTotalComisiones() const
{
    Money total;
    // Rounding comes before the sum: two agents with 10.10 at 5 % get 0.51 each, so 1.02 and not
    // 1.01.
    for (int i = 0; i < Comisiones.Count(); ++i) total += Comisiones.GetItem(i).GetImporte();
    return total;
}

} // namespace documents
