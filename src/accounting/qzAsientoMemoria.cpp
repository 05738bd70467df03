/*
 * Holds a journal entry in memory while it is built: its lines, the VAT and bill details that hang
 * from a line, the accounts it lists, and the accumulators that add up amounts by key. Each
 * container owns its items through unique pointers and hands out raw ones, which stay good while
 * the container grows and die when the item is deleted or cleared. The accumulators look an item
 * up with SameClave before they add one, so amounts whose keys differ only in case end in a single
 * item.
 */
#include "accounting/qzAsientoMemoria.h"

#include "framework/data/kxUtils.h"

#include <QCollator>
#include <QLocale>

namespace accounting {

namespace {

// Built on the first call and shared by later ones, so the lookups, which compare item by item,
// don't pay for a new collator each time.
const QCollator& ClaveCollator()
{
    // Spanish, case-insensitive: the secondary strength keeps accents apart.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Spanish, QLocale::Spain));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

bool SameClave(const QString& a, const QString& b)
{
    // Exact equality settles the common case without the collator, and makes two empty keys match.
    if (a == b) return true;
    // An empty key matches only another empty one, so an amount without a centre never joins one
    // that has a centre.
    if (a.isEmpty() || b.isEmpty()) return false;
    return ClaveCollator().compare(a, b) == 0;
}

// ---------------------------------------------------------------------------
// VAT-book invoice and bills

TAsientoIVALin* TAsientoIVA::AddLinea(const QString& cuentaIVA, Money base, Money porcIVA, Money cuotaIVA,
                                      Money porcRE, Money cuotaRE)
{
    // The figures are stored as given, with no check between them: a base of 100 at 21 with a
    // quota of 20.99 stays so.
    auto lin = std::make_unique<TAsientoIVALin>();
    lin->CuentaIVA = cuentaIVA;
    lin->Base = base;
    lin->PorcIVA = porcIVA;
    lin->CuotaIVA = cuotaIVA;
    lin->PorcRE = porcRE;
    lin->CuotaRE = cuotaRE;
    m_items.push_back(std::move(lin));
    return m_items.back().get();
}

// The at() call is there for its range check: a bad index, negative ones included since the cast
// makes them huge, throws before erase, where it would be undefined behaviour. The other Delete
// methods do the same.
void TAsientoIVA::Delete(int index)
{
    (void)m_items.at(static_cast<size_t>(index));
    m_items.erase(m_items.begin() + index);
}

TAsientoEfecto* TAsientoEfectos::Add()
{
    m_items.push_back(std::make_unique<TAsientoEfecto>());
    return m_items.back().get();
}

void TAsientoEfectos::Delete(int index)
{
    (void)m_items.at(static_cast<size_t>(index));
    m_items.erase(m_items.begin() + index);
}

TAsientoCuenta* TAsientoCuentas::Add()
{
    m_items.push_back(std::make_unique<TAsientoCuenta>());
    return m_items.back().get();
}

void TAsientoCuentas::Delete(int index)
{
    (void)m_items.at(static_cast<size_t>(index));
    m_items.erase(m_items.begin() + index);
}

// ---------------------------------------------------------------------------
// Lines and entry

TAsientoIVA* TLineaAsiento::GetAsientoIVA()
{
    // Created on first request, so merely asking attaches an empty invoice to the line. GetEfectos
    // and GetCuentas work the same way.
    if (!m_asientoIVA) m_asientoIVA = std::make_unique<TAsientoIVA>();
    return m_asientoIVA.get();
}

TAsientoEfectos* TLineaAsiento::GetEfectos()
{
    if (!m_efectos) m_efectos = std::make_unique<TAsientoEfectos>();
    return m_efectos.get();
}

TAsiento::TAsiento() : m_fecha(CurrentDate(), QTime(0, 0)) {}

void TAsiento::SetFecha(const QDateTime& fecha)
{
    // The time is cut to midnight, so 17:30 becomes 00:00 of the same day; an invalid date leaves
    // the entry with a null one.
    m_fecha = fecha.isValid() ? QDateTime(fecha.date(), QTime(0, 0)) : QDateTime();
}

void TAsiento::SetFecha(const QDate& fecha)
{
    m_fecha = fecha.isValid() ? QDateTime(fecha, QTime(0, 0)) : QDateTime();
}

void TAsiento::SetClase(QChar clase)
{
    const QChar upper = clase.toUpper();
    // Either case of B gives B; any other character falls back to A.
    m_clase = upper == u'B' ? u'B' : u'A';
}

TLineaAsiento* TAsiento::AddLinea()
{
    m_lineas.push_back(std::make_unique<TLineaAsiento>());
    return m_lineas.back().get();
}

void TAsiento::Delete(int index)
{
    (void)m_lineas.at(static_cast<size_t>(index));
    m_lineas.erase(m_lineas.begin() + index);
}

void TAsiento::Clear()
{
    // Only lines and accounts go: the date and the class stay for the next use of the object.
    m_lineas.clear();
    m_cuentas.reset();
}

TAsientoCuentas* TAsiento::GetCuentas()
{
    if (!m_cuentas) m_cuentas = std::make_unique<TAsientoCuentas>();
    return m_cuentas.get();
}

// ---------------------------------------------------------------------------
// Accumulations

bool TContrapartidas::Add(const QString& cuenta, const QString& centro, Money importe, QChar signo)
{
    if (TContrapartida* item = Find(cuenta, centro)) {
        // On a match only the amount changes: 100 and then 50 leave one item with 150, which keeps
        // the sign and the key spelling of the first call, and the new signo is ignored.
        item->Importe += importe;
        return true;
    }
    auto item = std::make_unique<TContrapartida>();
    item->Cuenta = cuenta;
    item->Centro = centro;
    item->Importe = importe;
    item->Signo = signo;
    m_items.push_back(std::move(item));
    return true;
}

TContrapartida* TContrapartidas::Find(const QString& cuenta, const QString& centro) const
{
    // A linear scan that returns the first match, or null. The pointer is writable though the
    // method is const, and Add relies on that to accumulate in place.
    for (const auto& item : m_items)
        if (SameClave(item->Cuenta, cuenta) && SameClave(item->Centro, centro)) return item.get();
    return nullptr;
}

bool TContrapartidasGrupos::Add(const QString& grupoNegocio, const QString& grupoProducto, const QString& centro,
                                const QString& proyecto, Money importe, Money coste, Money recargo)
{
    // All four keys must match to accumulate; a different project alone opens a new item. The
    // three amounts are summed separately.
    if (TContrapartidaGrupo* item = Find(grupoNegocio, grupoProducto, centro, proyecto)) {
        item->Importe += importe;
        item->Coste += coste;
        item->Recargo += recargo;
        return true;
    }
    auto item = std::make_unique<TContrapartidaGrupo>();
    item->GrupoNegocio = grupoNegocio;
    item->GrupoProducto = grupoProducto;
    item->Centro = centro;
    item->Proyecto = proyecto;
    item->Importe = importe;
    item->Coste = coste;
    item->Recargo = recargo;
    m_items.push_back(std::move(item));
    return true;
}

TContrapartidaGrupo* TContrapartidasGrupos::Find(const QString& grupoNegocio, const QString& grupoProducto,
                                                 const QString& centro, const QString& proyecto) const
{
    for (const auto& item : m_items)
        if (SameClave(item->GrupoNegocio, grupoNegocio) && SameClave(item->GrupoProducto, grupoProducto) &&
            SameClave(item->Centro, centro) && SameClave(item->Proyecto, proyecto))
            return item.get();
    return nullptr;
}

Money TContrapartidasGrupos::TotalImporte() const
{
    Money total;
    // Coste and Recargo are left out of the total.
    for (const auto& item : m_items) total += item->Importe;
    return total;
}

} // namespace accounting
