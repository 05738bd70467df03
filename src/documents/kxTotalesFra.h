// The totals of one commercial document: its VAT breakdown by VAT type
// (bases, VAT and surcharge quotas), the commissions by sales agent, the
// early-payment discount or financing surcharge, the withholding, the
// outlays and the total. A plain calculator: it reads one VAT-type row at
// most; its owner fills it from lines or stored VAT groups and reads the
// results. Sales delivery notes, quotes, orders and invoices, purchases and
// document printing use it.
//
// The order every owner follows: Clear; SetDecimales with the decimals of
// the document's currency; Cotizacion and PreciosConIVAIncluido; for each
// line or VAT group add to Importe, ImporteConIVA, Suplidos, Coste,
// ImporteDtos and ImporteIPV, and call Bases.AddBase and Comisiones.Add;
// Calcular; then, when needed, SetPctIRPF, CalculoIRPF and SetPorcFinan;
// then read GetTotal, the quotas, the withholding, the commissions and the
// items of Bases.
//
// Every percentage amount is a × p / 100 kept to four decimals (an exact
// half to the even digit), then rounded to Decimales (halves away from
// zero). Quotas are taken once per VAT item on its summed base, never per
// line.
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TkxConnection;

namespace masters {
class TdcTiposIVA;
}

namespace documents {

// a × p / 100 kept to four decimals (an exact half to the even digit), then
// rounded to `decimales` decimals (halves away from zero).
Money CalcPorcentaje(int decimales, Money a, Money p);

// One VAT item of a breakdown. Its percentages are fixed when it is made.
struct TBaseIVA {
    QString Tipo;          // the key: a VAT-type code or any key of the owner
    Money PorcIVA;         // VAT %
    Money PorcRE;          // equivalence-surcharge %
    Money Base;            // taxable base
    bool Retencion = true; // the base is subject to withholding
    Money ImporteConIVA;   // the VAT-inclusive amount of the base
    Money CuotaIVA;        // set by TTotalesFra::Calcular
    Money CuotaRE;         // set by TTotalesFra::Calcular
};

// The VAT items of a document. Keys compare without letter case; one key
// names one item. The VAT types are read (for RetencionIRPF) through the
// connection given, or a read-only one of its own without one, at the
// first lookup.
class TBasesIVAFra {
public:
    explicit TBasesIVAFra(TkxConnection* connection);
    ~TBasesIVAFra();
    TBasesIVAFra(const TBasesIVAFra&) = delete;
    TBasesIVAFra& operator=(const TBasesIVAFra&) = delete;

    // Adds the base and the VAT-inclusive amount to the item of the key when
    // it has both percentages; false (nothing added) when it has others. A
    // new key makes an item subject to withholding; with `lookupRetencion`
    // the VAT type of that code, when the company has it, says whether it
    // is (RetencionIRPF not 0).
    bool AddBase(const QString& tipo, bool lookupRetencion, Money base, Money porcIVA, Money porcRE,
                 Money importeConIVA);
    // The item of the key (letter case aside); nullptr when none.
    TBaseIVA* Find(const QString& tipo);
    const TBaseIVA* Find(const QString& tipo) const;
    TBaseIVA& GetItem(int index) { return *m_items[static_cast<size_t>(index)]; }
    const TBaseIVA& GetItem(int index) const { return *m_items[static_cast<size_t>(index)]; }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

    // The VAT plus surcharge quotas of every item, as last computed.
    Money GetTotalCuotas() const;
    // The quotas and the bases of the items subject to withholding.
    Money GetCuotasRetencion() const;
    Money GetBasesRetencion() const;

private:
    bool RetencionDelTipo(const QString& tipo);

    TkxConnection* m_connection;
    std::unique_ptr<TkxConnection> m_own;
    std::unique_ptr<masters::TdcTiposIVA> m_tiposIVA;
    std::vector<std::unique_ptr<TBaseIVA>> m_items;
};

class TComisionesFra;

// The commission of one agent at one percentage.
class TComision {
public:
    QString Vendedor;
    Money Base;
    Money PorcComision;

    // Base × PorcComision / 100, rounded to the collection's decimals.
    Money GetImporte() const;

private:
    friend class TComisionesFra;
    explicit TComision(const TComisionesFra* owner) : m_owner(owner) {}
    const TComisionesFra* m_owner;
};

// The commissions of a document, one item per agent (letter case aside)
// and percentage.
class TComisionesFra {
public:
    TComisionesFra() = default;
    TComisionesFra(const TComisionesFra&) = delete;
    TComisionesFra& operator=(const TComisionesFra&) = delete;

    // The decimals commission amounts are rounded to.
    int Decimales = 0;

    // Adds the base to the agent's item at that percentage, or makes one;
    // returns it.
    TComision& Add(const QString& vendedor, Money porcComision, Money base);
    TComision* Find(const QString& vendedor, Money porcComision);
    TComision& GetItem(int index) { return *m_items[static_cast<size_t>(index)]; }
    const TComision& GetItem(int index) const { return *m_items[static_cast<size_t>(index)]; }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TComision>> m_items;
};

class TTotalesFra {
public:
    // The VAT types are read through `connection` (see TBasesIVAFra).
    // Every field starts at zero; owners call Clear before the first use.
    explicit TTotalesFra(TkxConnection* connection);
    ~TTotalesFra();
    TTotalesFra(const TTotalesFra&) = delete;
    TTotalesFra& operator=(const TTotalesFra&) = delete;

    TBasesIVAFra Bases;
    TComisionesFra Comisiones;
    Money ImporteDtos;  // the lines' discounts; the owner's
    Money Importe;      // the lines' amounts before tax; in VAT-inclusive mode Calcular sets it
    Money PorcFinan;    // given to SetPorcFinan: > 0 early-payment discount, < 0 financing
    Money Coste;        // the lines' cost; the owner's, in no calculation
    int Decimales = 0;  // of the document's currency; every rounding of the totals
    double Cotizacion = 0; // the owner's, in no calculation
    Money ImporteFinan; // set by SetPorcFinan: discount (> 0) or financing (< 0)
    Money PorcIRPF;     // withholding %
    uint8_t CalculoIRPF = 0; // 1: withholding on bases and their quotas; else on bases alone
    Money ImporteIPV;   // the lines' special tax; carried, not in the total
    Money Suplidos;     // outlays; in the total
    bool PreciosConIVAIncluido = false;
    Money ImporteConIVA; // the lines' VAT-inclusive amounts; the owner's

    // Empties both collections; every field zero or false (Decimales too)
    // and Cotizacion 1. The commissions keep their decimals.
    void Clear();
    // Decimales of the totals and of the commissions.
    void SetDecimales(int decimales);
    void SetPctIRPF(Money porcentaje) { PorcIRPF = porcentaje; }
    // Each item's share s = Base × p / 100 goes to ImporteFinan. A discount
    // (p > 0) lowers each base by its share; a financing surcharge (p < 0)
    // adds the shares as a base at 0 % under the empty key (EkxException
    // when that key is taken with other percentages). Without items the
    // share is taken of Importe. With VAT-inclusive prices the bases are
    // derived first and the percentage applied on them, and Calcular then
    // keeps them: the breakdown adds up to the total.
    void SetPorcFinan(Money porcentaje);
    // The quotas of every item on its base. With VAT-inclusive prices the
    // bases are first derived from the VAT-inclusive amounts (VAT alone
    // divides) and Importe becomes their sum; the VAT quota is what is left.
    void Calcular();

    // Runs Calcular; the VAT and surcharge quotas.
    Money GetTotalCuotas();
    // Withholding % of the bases subject to it (plus their quotas with
    // CalculoIRPF 1), on the quotas as last computed.
    Money GetImporteRetencion() const;
    // Quotas + Importe - withholding - ImporteFinan + Suplidos.
    Money GetTotal();
    // Each commission rounded, summed.
    Money GetTotalComisiones() const;

private:
    void DerivarBases();

    // The VAT-inclusive bases are derived and a percentage applied on them.
    bool m_basesFinanciadas = false;
};

} // namespace documents
