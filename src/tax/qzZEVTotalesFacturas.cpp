/*
 * Works out a period's VAT figures for the current company in memory sets. TNURTotalesFacturaIVA
 * groups one book's invoices by nature, kind and rate and adds a cash-criterion row;
 * TNURTotalesCuentas reads ledger totals of account groups. TNURLiquidacionIVA runs both books
 * without totals, then reads their rows back and spreads them over the settlement's boxes,
 * including three rate slots each for VAT and surcharge. It relies on marks set by the first
 * class: an empty Regimen for separators and sums, 1 for information rows, and the cash row's
 * name. Book 0 is the received one.
 */
#include "tax/qzZEVTotalesFacturas.h"

#include "accounting/dmZEVFacturas.h"
#include "tax/taxPeriodos.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <algorithm>
#include <optional>

namespace tax {

namespace {

const QString kFormatoImporte = QStringLiteral("#,##0.00##;;");
// Differs from kFormatoImporte only in its last section, which holds a space. The two surcharge
// columns, PorcRE and CuotaRE, use it.
const QString kFormatoRecargo = QStringLiteral("#,##0.00##;; ");

// Reads null as zero, for amounts that are going to be added up. Where an empty amount must stay
// distinct from zero, the code tests IsNull and keeps an optional instead.
Money ImporteDe(const TField* f)
{
    return f->IsNull() ? Money() : f->AsCurrency();
}

// Keeps null apart from 0, because 0 is itself a valid invoice kind.
std::optional<int> EnteroDe(const TField* f)
{
    if (f->IsNull()) return std::nullopt;
    return f->AsInteger();
}

using accounting::LeerFilas;

// " AND " + the condition, or nothing for none.
QString Y(const QString& condicion)
{
    return condicion.isEmpty() ? QString() : QStringLiteral(" AND ") + condicion;
}

// Adds a right-aligned money column to the set. A width of 0 leaves the field's own display width,
// as it does in Etiquetado, which only dresses a field the caller has already added.
TField* Importe(TkxMemoryDataComponent& dc, const char* nombre, const QString& titulo, const QString& formato = kFormatoImporte,
                int ancho = 0)
{
    TField* f = dc.AddBCDField(QString::fromLatin1(nombre));
    f->SetDisplayLabel(titulo);
    f->SetDisplayFormat(formato);
    f->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (ancho > 0) f->SetDisplayWidth(ancho);
    return f;
}

TField* Etiquetado(TField* f, const QString& titulo, int ancho = 0, const QString& formato = QString())
{
    f->SetDisplayLabel(titulo);
    if (ancho > 0) f->SetDisplayWidth(ancho);
    if (!formato.isEmpty()) f->SetDisplayFormat(formato);
    return f;
}

// Row layout of a book's totals. The book changes nothing but the title of TotalCuotas, which
// holds the deductible quota for received invoices and VAT plus surcharge for issued ones.
// TNURTotalesFacturaIVA looks the fields up by these names.
class TdmTotalesFacturaIVA : public TkxMemoryDataComponent {
public:
    TdmTotalesFacturaIVA(QObject* owner, const QString& name, int libro) : TkxMemoryDataComponent(owner, name), m_libro(libro) {}

protected:
    // Depends on m_libro, so it can run only once the constructor has finished, not from the base
    // class's constructor.
    void DefineFields() override
    {
        Etiquetado(AddSmallintField(QStringLiteral("Regimen")), QStringLiteral("Regimen"));
        Importe(*this, "PorcIVA", QStringLiteral("% IVA"), kFormatoImporte, 6);
        Etiquetado(AddSmallintField(QStringLiteral("Tipo")), QStringLiteral("Cód. Tipo"));
        Etiquetado(AddStringField(QStringLiteral("TipoNombre"), 40), QStringLiteral("Tipo"), 30);
        Etiquetado(AddIntegerField(QStringLiteral("Contador")), QStringLiteral("Nº Total Registros"), 0, QStringLiteral("#,###"));
        Importe(*this, "Base", QStringLiteral("Base Imponible"));
        Importe(*this, "CuotaIVA", QStringLiteral("Cuota IVA"));
        Importe(*this, "PorcRE", QStringLiteral("% RE"), kFormatoRecargo, 5);
        Importe(*this, "CuotaRE", QStringLiteral("Cuota RE"), kFormatoRecargo, 8);
        Importe(*this, "TotalCuotas", m_libro == 0 ? QStringLiteral("Cuota Deducible") : QStringLiteral("Suma Cuotas"));
        Importe(*this, "Total", QStringLiteral("Total"));
        // The position of each option is the value the book query computes as Naturaleza: 0 shows
        // nothing, 1 Rectificativa and 2 Abono. The order here and the CASE in that query must
        // change together.
        TField* rect = Etiquetado(AddSmallintField(QStringLiteral("Rectificativa")), QStringLiteral("Abono / Rectificativa"), 14,
                                  JoinOptions({QString(), QStringLiteral("Rectificativa"), QStringLiteral("Abono")}));
        rect->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Etiquetado(AddSmallintField(QStringLiteral("TipoBase")), QStringLiteral("Tipo Base"));
    }

private:
    int m_libro;
};

// Row layout shared by the account totals; only the width of the title column varies with the
// class that creates it.
class TdmTotalesCuentas : public TkxMemoryDataComponent {
public:
    TdmTotalesCuentas(QObject* owner, const QString& name, int anchoTitulo)
        : TkxMemoryDataComponent(owner, name), m_anchoTitulo(anchoTitulo)
    {
    }

protected:
    void DefineFields() override
    {
        Etiquetado(AddStringField(QStringLiteral("Cuenta"), 12), QStringLiteral("Cuenta"), 8);
        Etiquetado(AddStringField(QStringLiteral("Titulo"), 50), QStringLiteral("Titulo"), m_anchoTitulo);
        Etiquetado(AddIntegerField(QStringLiteral("Contador")), QStringLiteral("Nº Total Registros"), 0, QStringLiteral("#,###"));
        Importe(*this, "Debe", QStringLiteral("Debe"));
        Importe(*this, "Haber", QStringLiteral("Haber"));
        Importe(*this, "Saldo", QStringLiteral("Saldo"));
    }

private:
    int m_anchoTitulo;
};

// The settlement record: the period's text and one money field for each name in
// CamposLiquidacionIVA. A box that TNURLiquidacionIVA::Calcular writes must be in that list, or
// there is no field to receive it.
class TdmLiquidacionIVA : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("PERIODO"), 50);
        for (const QString& campo : CamposLiquidacionIVA()) AddBCDField(campo);
    }
};

// valor x parte / todo, rounded half away from zero to `decimales`
// decimals in one step.
Money Proporcion(Money valor, Money parte, Money todo, int decimales)
{
    // escala is the number of money units in the last decimal wanted: with four decimals in Money
    // and two wanted it is 100. A request outside the range from 0 to Money::Decimals is clamped.
    __int128 escala = 1;
    for (int i = std::clamp(decimales, 0, Money::Decimals); i < Money::Decimals; ++i) escala *= 10;
    __int128 num = static_cast<__int128>(valor.Units()) * parte.Units();
    __int128 den = static_cast<__int128>(todo.Units()) * escala;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 absNum = num < 0 ? -num : num;
    // The sign was taken off so that adding half the divisor rounds halves away from zero for
    // negative amounts too. For 100 x 1 / 3 with Money at four decimals and two wanted, the units
    // are 1000000 x 10000 / (30000 x 100), which gives 3333; times 100 that is 333300 units, or
    // 33.33.
    const __int128 q = (absNum + den / 2) / den;
    return Money::FromUnits(static_cast<int64_t>((num < 0 ? -q : q) * escala));
}

} // namespace

// ------------------------------------------------------------ book totals

// One group of the book query.
struct TNURTotalesFacturaIVA::TGrupo {
    // 0 is ordinary, 1 an invoice whose own Naturaleza is 1, and 2 any other line with a negative
    // base. The value is computed by the query, not copied from the invoice.
    int Naturaleza = 0;
    std::optional<int> Tipo;
    std::optional<int> TipoBase;
    std::optional<Money> PorcIVA;
    std::optional<Money> PorcRE;
    // Counts joined lines, not invoices: an invoice with bases at two rates counts once in each of
    // the two groups, and one without bases counts once.
    int Contador = 0;
    // Empty for an invoice without bases.
    std::optional<Money> Base, CuotaIVA, CuotaRE, Deducible;
};

// A row of the set; empty members stay empty.
struct TNURTotalesFacturaIVA::TFila {
    // An empty Regimen marks the rows that the settlement must skip, namely separators and sums. A
    // default TFila has every member empty and serves as the separator row.
    std::optional<int> Regimen;
    std::optional<Money> PorcIVA;
    std::optional<int> Tipo;
    QString TipoNombre;
    std::optional<int> Contador;
    std::optional<Money> Base, CuotaIVA, PorcRE, CuotaRE, TotalCuotas, Total;
    std::optional<int> Rectificativa;
    std::optional<int> TipoBase;
};

// Looks the fields up once and keeps the pointers for Anadir and the accessors. Calcular closes
// and reopens the set later and goes on using these same pointers, so the fields must outlive a
// close.
TNURTotalesFacturaIVA::TNURTotalesFacturaIVA(QObject* owner, TkxConnection* connection, int libro)
    : QObject(owner), m_conexion(connection), m_libro(libro)
{
    TkxMemoryDataComponent* dc = CreateMemoryDataComponent<TdmTotalesFacturaIVA>(
        this, libro == 0 ? QStringLiteral("CalculoIVASoportado") : QStringLiteral("CalculoIVARepercutido"), libro);
    m_dataSet = dc->DataSet();
    const auto campo = [this](const char* n) { return m_dataSet->FieldByName(QString::fromLatin1(n)); };
    m_regimen = campo("Regimen");
    m_porcIVA = campo("PorcIVA");
    m_tipo = campo("Tipo");
    m_tipoNombre = campo("TipoNombre");
    m_contador = campo("Contador");
    m_base = campo("Base");
    m_cuotaIVA = campo("CuotaIVA");
    m_porcRE = campo("PorcRE");
    m_cuotaRE = campo("CuotaRE");
    m_totalCuotas = campo("TotalCuotas");
    m_total = campo("Total");
    m_rectificativa = campo("Rectificativa");
    m_tipoBase = campo("TipoBase");
    m_dataSet->Open();
}

TNURTotalesFacturaIVA::~TNURTotalesFacturaIVA() = default;

// More than a caption: the settlement compares TipoNombre with this text to recognise the cash
// row. It has to fit the 40 characters of that field, or the comparison would fail.
QString TNURTotalesFacturaIVA::NombreFilaCaja() const
{
    return m_libro == 0 ? QStringLiteral("Pagado Criterio IVA de Caja") : QStringLiteral("Cobrado Criterio IVA de Caja");
}

// Writes only the members that hold a value, so the others stay null in the row. The settlement
// depends on this for Regimen and Tipo, whose null has a meaning of its own.
void TNURTotalesFacturaIVA::Anadir(const TFila& f)
{
    m_dataSet->Append();
    const auto entero = [](TField* campo, const std::optional<int>& v) {
        if (v) campo->SetAsInteger(*v);
    };
    const auto importe = [](TField* campo, const std::optional<Money>& v) {
        if (v) campo->SetAsCurrency(*v);
    };
    entero(m_regimen, f.Regimen);
    importe(m_porcIVA, f.PorcIVA);
    entero(m_tipo, f.Tipo);
    if (!f.TipoNombre.isEmpty()) m_tipoNombre->SetAsString(f.TipoNombre);
    entero(m_contador, f.Contador);
    importe(m_base, f.Base);
    importe(m_cuotaIVA, f.CuotaIVA);
    importe(m_porcRE, f.PorcRE);
    importe(m_cuotaRE, f.CuotaRE);
    importe(m_totalCuotas, f.TotalCuotas);
    importe(m_total, f.Total);
    entero(m_rectificativa, f.Rectificativa);
    entero(m_tipoBase, f.TipoBase);
    m_dataSet->Post();
}

// Rebuilds the set in a fixed order: ordinary groups, cash row, corrections, grand total and,
// last, the cash-criterion invoices. Both queries run before the old rows are dropped, so a failed
// query leaves the previous result in place. With totales false the sum rows are left out but the
// empty separators before corrections and cash invoices remain.
void TNURTotalesFacturaIVA::Calcular(const QString& periodo, bool totales)
{
    TkxConnection& conn = m_conexion.Connection();
    const TkxDialect& d = conn.Dialect();
    const int empresa = Session().CurrentCompany;

    // 1. The cash-criterion collections or payments of the period.
    Money cajaBase, cajaCuota;
    {
        TkxSQLParamList params;
        const QString e = params.Add(Variant(empresa));
        const QString l = params.Add(Variant(m_libro));
        const QString periodoCaja = DateCondition(d, periodo, QStringLiteral("ZEVFacturasIVACaja"), params);
        LeerFilas(conn,
             {QStringLiteral("SELECT %1 AS CajaBase, %2 AS CajaIVA FROM ZEVFacturasIVACaja").arg(d.SumMoney(QStringLiteral("ZEVFacturasIVACaja.Base")),
                                                                        d.SumMoney(QStringLiteral("ZEVFacturasIVACaja.IVA"))),
              QStringLiteral("WHERE ZEVFacturasIVACaja.Empresa = ") + e + QStringLiteral(" AND ZEVFacturasIVACaja.Libro = ") + l +
                  Y(periodoCaja)},
             params, {TFieldType::BCD, TFieldType::BCD}, [&](TkxQuery& q) {
                 // An aggregate without GROUP BY returns one row even when nothing matches, and
                 // ImporteDe turns a null sum into zero.
                 cajaBase = ImporteDe(q.Fields()[0]);
                 cajaCuota = ImporteDe(q.Fields()[1]);
             });
    }

    // 2. The groups of the book's invoices and bases.
    std::vector<TGrupo> grupos;
    {
        TkxSQLParamList params;
        const QString e = params.Add(Variant(empresa));
        const QString l = params.Add(Variant(m_libro));
        const QString periodoFacturas = DateCondition(d, periodo, QStringLiteral("ZEVFacturasCab"), params);
        // The left join keeps invoices that have no bases. An invoice of nature 1 stays 1 whatever
        // its sign, while any other is split by line, so one with a positive and a negative base
        // falls into two groups. GROUP BY refers to the first five columns by position: a change
        // in the select list has to be carried into it, into the list of types and into the field
        // indexes below.
        LeerFilas(conn,
             {QStringLiteral("SELECT CASE WHEN ZEVFacturasCab.Naturaleza = 1 THEN 1 WHEN I.Base < 0 THEN 2 ELSE 0 END AS Naturaleza, "
                             "ZEVFacturasCab.Tipo, I.TipoBase, I.PorcIVA, I.PorcRE, COUNT(*) AS Contador, %1 AS Base, %2 AS CuotaIVA, "
                             "%3 AS CuotaRE, %4 AS CuotaDeducible")
                  .arg(d.SumMoney(QStringLiteral("I.Base")), d.SumMoney(QStringLiteral("I.CuotaIVA")),
                       d.SumMoney(QStringLiteral("I.CuotaRE")), d.SumMoney(QStringLiteral("I.CuotaDeducible"))),
              QStringLiteral("FROM ZEVFacturasCab LEFT JOIN ZEVFacturasIVA I ON I.Empresa = ZEVFacturasCab.Empresa "
                             "AND I.Ejercicio = ZEVFacturasCab.Ejercicio AND I.Libro = ZEVFacturasCab.Libro "
                             "AND I.Numero = ZEVFacturasCab.Numero"),
              QStringLiteral("WHERE ZEVFacturasCab.Empresa = ") + e + QStringLiteral(" AND ZEVFacturasCab.Libro = ") + l +
                  Y(periodoFacturas),
              QStringLiteral("GROUP BY 1, 2, 3, 4, 5")},
             params,
             {TFieldType::Integer, TFieldType::Integer, TFieldType::Integer, TFieldType::BCD, TFieldType::BCD, TFieldType::Integer,
              TFieldType::BCD, TFieldType::BCD, TFieldType::BCD, TFieldType::BCD},
             [&](TkxQuery& q) {
                 const QList<TField*>& f = q.Fields();
                 TGrupo g;
                 g.Naturaleza = f[0]->AsInteger();
                 g.Tipo = EnteroDe(f[1]);
                 g.TipoBase = EnteroDe(f[2]);
                 if (!f[3]->IsNull()) g.PorcIVA = f[3]->AsCurrency();
                 if (!f[4]->IsNull()) g.PorcRE = f[4]->AsCurrency();
                 g.Contador = f[5]->AsInteger();
                 // A null sum stays empty, so the row of an invoice without bases shows blanks
                 // instead of zeros.
                 const auto suma = [](const TField* campo) {
                     return campo->IsNull() ? std::optional<Money>() : std::optional<Money>(campo->AsCurrency());
                 };
                 g.Base = suma(f[6]);
                 g.CuotaIVA = suma(f[7]);
                 g.CuotaRE = suma(f[8]);
                 g.Deducible = suma(f[9]);
                 grupos.push_back(g);
             });
    }
    // Ordered by nature, kind, base kind, VAT rate from the highest and
    // surcharge rate; an empty value comes before every other (after them
    // in the descending rate), the same on both backends.
    const auto menor = [](const auto& a, const auto& b) { return !a ? bool(b) : (b && *a < *b); };
    // A key counts only when those before it are equal. For PorcIVA the arguments are swapped,
    // which turns the order round: 10, none and 21 come out as 21, 10, none. The set keeps this
    // order, and so the settlement fills its rate slots from the highest rate down among the
    // ordinary rows of a kind and base kind.
    std::stable_sort(grupos.begin(), grupos.end(), [&](const TGrupo& a, const TGrupo& b) {
        if (a.Naturaleza != b.Naturaleza) return a.Naturaleza < b.Naturaleza;
        if (a.Tipo != b.Tipo) return menor(a.Tipo, b.Tipo);
        if (a.TipoBase != b.TipoBase) return menor(a.TipoBase, b.TipoBase);
        if (a.PorcIVA != b.PorcIVA) return menor(b.PorcIVA, a.PorcIVA);
        return menor(a.PorcRE, b.PorcRE);
    });

    // 3. The rows.
    TDisableControlsScope controles(m_dataSet);
    m_dataSet->Close();
    m_dataSet->Open();
    const bool conCaja = !cajaBase.IsZero() || !cajaCuota.IsZero();
    // Nothing to show leaves the set open and empty, without even the grand total row.
    if (grupos.empty() && !conCaja) return;

    const QStringList nombres = accounting::NombresTiposFactura(m_libro);
    // Makes a row from a group; regimen is 0 for rows that enter the settlement and 1 for
    // information. A kind outside the list of names appears as its number, so 99 gives "(99)", and
    // an empty kind gives "()".
    const auto fila = [&](const TGrupo& g, int regimen) {
        TFila f;
        f.Regimen = regimen;
        f.PorcIVA = g.PorcIVA;
        f.Tipo = g.Tipo;
        const int tipo = g.Tipo.value_or(-1);
        f.TipoNombre = tipo >= 0 && tipo < nombres.size()
                           ? nombres.at(tipo)
                           : u'(' + (g.Tipo ? QString::number(*g.Tipo) : QString()) + u')';
        f.Contador = g.Contador;
        f.Base = g.Base;
        f.CuotaIVA = g.CuotaIVA;
        f.PorcRE = g.PorcRE;
        f.CuotaRE = g.CuotaRE;
        // The sum is empty only when both sides are. A base of 100 with a quota of 21 and no
        // surcharge gives a Total of 121.
        const auto mas = [](const std::optional<Money>& a, const std::optional<Money>& b) {
            return a || b ? std::optional<Money>(a.value_or(Money()) + b.value_or(Money())) : std::nullopt;
        };
        f.TotalCuotas = m_libro == 0 ? g.Deducible : mas(g.CuotaIVA, g.CuotaRE);
        f.Total = mas(mas(g.Base, g.CuotaIVA), g.CuotaRE);
        f.Rectificativa = g.Naturaleza;
        f.TipoBase = g.TipoBase;
        return f;
    };
    // Running sum of rows already built. Empty amounts count as zero, so the rows of invoices
    // without bases raise only the counter.
    struct TSuma {
        int Contador = 0;
        Money Base, CuotaIVA, CuotaRE, TotalCuotas, Total;
        void Add(const TFila& f)
        {
            Contador += f.Contador.value_or(0);
            Base += f.Base.value_or(Money());
            CuotaIVA += f.CuotaIVA.value_or(Money());
            CuotaRE += f.CuotaRE.value_or(Money());
            TotalCuotas += f.TotalCuotas.value_or(Money());
            Total += f.Total.value_or(Money());
        }
    };
    // Leaves Regimen, Tipo and Rectificativa empty, so a sum can never be taken for a detail row
    // and counted again by the settlement.
    const auto resumen = [&](const QString& nombre, const TSuma& s) {
        TFila f;
        f.TipoNombre = nombre;
        f.Contador = s.Contador;
        f.Base = s.Base;
        f.CuotaIVA = s.CuotaIVA;
        f.CuotaRE = s.CuotaRE;
        f.TotalCuotas = s.TotalCuotas;
        f.Total = s.Total;
        Anadir(f);
    };
    TSuma ordinarias, rectificativas, todas, caja;

    // Ordinary kinds, then the cash summary row.
    int anadidas = 0;
    for (const TGrupo& g : grupos) {
        // Ordinary invoices of kind 7 are passed over here because their VAT enters the period
        // through the cash row instead. Counting both would include it twice.
        if (g.Tipo == 7 || g.Naturaleza != 0) continue;
        const TFila f = fila(g, 0);
        Anadir(f);
        ordinarias.Add(f);
        todas.Add(f);
        ++anadidas;
    }
    if (conCaja) {
        // The cash quota is the VAT paid (received book) or collected
        // (issued book) in the period: it is also the row's deductible or
        // summed quota, which the settlement reads.
        TFila f;
        // Regimen is set and Tipo is left empty on purpose: the row enters the settlement, which
        // knows it by its empty Tipo and its name. The counter of 0 keeps the number of records in
        // the sums unchanged.
        f.Regimen = 0;
        f.TipoNombre = NombreFilaCaja();
        f.Contador = 0;
        f.Base = cajaBase;
        f.CuotaIVA = cajaCuota;
        f.TotalCuotas = cajaCuota;
        f.Total = cajaBase + cajaCuota;
        Anadir(f);
        ordinarias.Add(f);
        todas.Add(f);
        ++anadidas;
    }
    // A sum over a single row would repeat it, so at least two are needed; the cash row counts as
    // one of them.
    if (totales && anadidas > 1) resumen(QStringLiteral("TOTAL "), ordinarias);

    // Credit notes and corrective invoices, of every kind.
    bool primera = true;
    for (const TGrupo& g : grupos) {
        // Takes natures 1 and 2 alike. Kind 7 is not left out here, so corrections of
        // cash-criterion invoices enter the grand total and reach the settlement with regimen 0.
        if (g.Naturaleza <= 0) continue;
        if (primera) Anadir(TFila());
        primera = false;
        const TFila f = fila(g, 0);
        Anadir(f);
        rectificativas.Add(f);
        todas.Add(f);
    }
    if (totales && !primera) resumen(QStringLiteral("TOTAL (Abonos / Rectificativas)"), rectificativas);

    if (totales) {
        Anadir(TFila());
        resumen(QStringLiteral("T O T A L E S"), todas);
    }

    // The cash-criterion invoices of the period, for information.
    int deCaja = 0;
    for (const TGrupo& g : grupos) {
        if (g.Tipo != 7) continue;
        if (deCaja == 0) Anadir(TFila());
        ++deCaja;
        // Regimen 1 sets these rows apart, and they are added to caja but not to todas. A
        // correction of kind 7 therefore appears twice, above with regimen 0 and here with 1, and
        // counts once in the grand total.
        const TFila f = fila(g, 1);
        Anadir(f);
        caja.Add(f);
    }
    if (totales && deCaja >= 2) resumen(QStringLiteral("TOTAL (IVA Caja Periodo)"), caja);
    m_dataSet->First();
}

// Splits the period's cash movements over the VAT rates of their invoices and returns one entry
// per rate, from the highest to the lowest. It reads the database itself and does not use the rows
// of Calcular, but both must get the same period for their quotas to agree.
std::vector<TTramoCaja> TNURTotalesFacturaIVA::RepartoCaja(const QString& periodo)
{
    TkxConnection& conn = m_conexion.Connection();
    const TkxDialect& d = conn.Dialect();
    const int decimales = masters::RegistroEmpresaActiva().Decimales;

    struct TBase {
        Money PorcIVA, Base, Cuota;
    };
    // One cash movement with the bases of its invoice, already merged by rate. Ejercicio, Numero
    // and Lin identify it while the joined rows are read.
    struct TCobro {
        int Ejercicio = 0, Numero = 0, Lin = 0;
        Money Base, IVA;
        std::vector<TBase> Bases; // per rate of the invoice
    };
    std::vector<TCobro> cobros;
    {
        TkxSQLParamList params;
        const QString e = params.Add(Variant(Session().CurrentCompany));
        const QString l = params.Add(Variant(m_libro));
        const QString periodoCaja = DateCondition(d, periodo, QStringLiteral("ZEVFacturasIVACaja"), params);
        LeerFilas(conn,
             {QStringLiteral("SELECT ZEVFacturasIVACaja.Ejercicio, ZEVFacturasIVACaja.Numero, ZEVFacturasIVACaja.Lin, "
                             "ZEVFacturasIVACaja.Base AS CobroBase, ZEVFacturasIVACaja.IVA AS CobroIVA, I.PorcIVA, I.Base AS BaseFactura, "
                             "I.CuotaIVA AS CuotaFactura"),
              QStringLiteral("FROM ZEVFacturasIVACaja LEFT JOIN ZEVFacturasIVA I ON I.Empresa = ZEVFacturasIVACaja.Empresa "
                             "AND I.Ejercicio = ZEVFacturasIVACaja.Ejercicio AND I.Libro = ZEVFacturasIVACaja.Libro "
                             "AND I.Numero = ZEVFacturasIVACaja.Numero"),
              QStringLiteral("WHERE ZEVFacturasIVACaja.Empresa = ") + e + QStringLiteral(" AND ZEVFacturasIVACaja.Libro = ") + l +
                  Y(periodoCaja),
              QStringLiteral("ORDER BY ZEVFacturasIVACaja.Ejercicio, ZEVFacturasIVACaja.Numero, ZEVFacturasIVACaja.Lin, I.Lin")},
             params,
             {TFieldType::Integer, TFieldType::Integer, TFieldType::Integer, TFieldType::BCD, TFieldType::BCD, TFieldType::BCD,
              TFieldType::BCD, TFieldType::BCD},
             [&](TkxQuery& q) {
                 const QList<TField*>& f = q.Fields();
                 const int ejercicio = f[0]->AsInteger(), numero = f[1]->AsInteger(), lin = f[2]->AsInteger();
                 // The join repeats a movement once per base line of its invoice. The ORDER BY
                 // keeps those rows together, so comparing with the last movement is enough;
                 // without that order its amounts would be counted several times.
                 if (cobros.empty() || cobros.back().Ejercicio != ejercicio || cobros.back().Numero != numero ||
                     cobros.back().Lin != lin) {
                     TCobro c;
                     c.Ejercicio = ejercicio;
                     c.Numero = numero;
                     c.Lin = lin;
                     c.Base = ImporteDe(f[3]);
                     c.IVA = ImporteDe(f[4]);
                     cobros.push_back(c);
                 }
                 // Three nulls mean that the join found no base line. The movement stays in the
                 // list with no bases and is handled separately below.
                 if (f[5]->IsNull() && f[6]->IsNull() && f[7]->IsNull()) return;
                 const Money porc = ImporteDe(f[5]);
                 std::vector<TBase>& bases = cobros.back().Bases;
                 // Lines at the same rate are merged first, so the rounding happens once per rate
                 // and not once per line.
                 auto it = std::find_if(bases.begin(), bases.end(), [&](const TBase& b) { return b.PorcIVA == porc; });
                 if (it == bases.end()) {
                     bases.push_back({porc, Money(), Money()});
                     it = bases.end() - 1;
                 }
                 it->Base += ImporteDe(f[6]);
                 it->Cuota += ImporteDe(f[7]);
             });
    }

    std::map<Money, TTramoCaja> porTipo;
    const auto sumar = [&](Money porc, Money base, Money cuota) {
        TTramoCaja& t = porTipo[porc];
        t.PorcIVA = porc;
        t.Base += base;
        t.Cuota += cuota;
    };
    for (const TCobro& c : cobros) {
        Money totalBase, totalCuota;
        for (const TBase& b : c.Bases) {
            totalBase += b.Base;
            totalCuota += b.Cuota;
        }
        // Also protects the divisions below: past this point at least one of the two totals is not
        // zero.
        if (c.Bases.empty() || (totalBase.IsZero() && totalCuota.IsZero())) {
            // An invoice without bases: the collection keeps no rate.
            sumar(Money(), c.Base, c.IVA);
            continue;
        }
        // Each rate takes its share of the base by its base and of the VAT
        // by its quota (by its base when the invoice has no quota); the last
        // rate that has a base (a quota) takes what the rounding left, so
        // the shares add up exactly and a rate without quota takes no VAT.
        const bool porCuota = !totalCuota.IsZero();
        // Finds who takes the remainder. For bases of 100, 200 and 0 that is the second rate, so
        // the empty third one does not collect rounding cents.
        size_t ultimaBase = 0, ultimaCuota = 0;
        for (size_t i = 0; i < c.Bases.size(); ++i) {
            if (!c.Bases[i].Base.IsZero()) ultimaBase = i;
            if (!(porCuota ? c.Bases[i].Cuota : c.Bases[i].Base).IsZero()) ultimaCuota = i;
        }
        Money restoBase = c.Base, restoCuota = c.IVA;
        // Take a movement with base 100.00 and VAT 13.67 on an invoice with 100 at 21% (quota 21)
        // and 200 at 10% (quota 20), with two decimals. The first rate gets 100 x 100 / 300 =
        // 33.33 and 13.67 x 21 / 41 = 7.00; the second gets what is left, 66.67 and 6.67.
        for (size_t i = 0; i < c.Bases.size(); ++i) {
            const TBase& b = c.Bases[i];
            // The zero total is tested before dividing. Bases that cancel out, such as 100 and
            // -100, give the whole amount to the last of them and nothing to the others.
            const Money base = i == ultimaBase      ? restoBase
                               : totalBase.IsZero() ? Money()
                                                    : Proporcion(c.Base, b.Base, totalBase, decimales);
            const Money cuota = i == ultimaCuota ? restoCuota
                                : porCuota      ? Proporcion(c.IVA, b.Cuota, totalCuota, decimales)
                                                : Proporcion(c.IVA, b.Base, totalBase, decimales);
            restoBase -= base;
            restoCuota -= cuota;
            sumar(b.PorcIVA, base, cuota);
        }
    }
    std::vector<TTramoCaja> out;
    // The map is ordered by ascending rate, so reading it backwards puts the highest first. The
    // settlement hands out its slots in this order.
    for (auto it = porTipo.rbegin(); it != porTipo.rend(); ++it) out.push_back(it->second);
    return out;
}

// ------------------------------------------------------------ account totals

TNURTotalesCuentas::TNURTotalesCuentas(QObject* owner, TkxConnection* connection, const QString& nombre, int anchoTitulo)
    : QObject(owner), m_conexion(connection)
{
    TkxMemoryDataComponent* dc = CreateMemoryDataComponent<TdmTotalesCuentas>(this, nombre, anchoTitulo);
    m_dataSet = dc->DataSet();
    m_cuenta = m_dataSet->FieldByName(QStringLiteral("Cuenta"));
    m_titulo = m_dataSet->FieldByName(QStringLiteral("Titulo"));
    m_contador = m_dataSet->FieldByName(QStringLiteral("Contador"));
    m_debe = m_dataSet->FieldByName(QStringLiteral("Debe"));
    m_haber = m_dataSet->FieldByName(QStringLiteral("Haber"));
    m_saldo = m_dataSet->FieldByName(QStringLiteral("Saldo"));
    m_dataSet->Open();
}

TNURTotalesCuentas::~TNURTotalesCuentas() = default;

// Returns the account groups set for the company, or the default when the parameter is missing or
// blank, so that the query always gets a restriction of accounts.
QString TNURTotalesCuentas::GruposCuentas(const QString& parametro, const QString& defecto)
{
    const QString valor = masters::GetParametroEmpresa(&Connection(), Session().CurrentCompany, parametro);
    return valor.trimmed().isEmpty() ? defecto : valor;
}

std::vector<TCuentaTotales> TNURTotalesCuentas::LeerCuentas(const QString& periodo, const QString& grupos)
{
    TkxConnection& conn = Connection();
    const TkxDialect& d = conn.Dialect();
    TkxSQLParamList params;
    const QString e = params.Add(Variant(Session().CurrentCompany));
    const QString condicionGrupos = AccountGroupsCondition(QStringLiteral("ZEVCuentas.Cuenta"), grupos, params);
    const QString condicionPeriodo = DateCondition(d, periodo, QStringLiteral("ZEVAsientosCab"), params);
    std::vector<TCuentaTotales> cuentas;
    // Only entries with Estado 1 count. The condition on ZEVCuentas.Empresa also drops rows for
    // which the left joins found nothing, so entries without lines and lines whose account is not
    // in ZEVCuentas do not appear.
    LeerFilas(conn,
         {QStringLiteral("SELECT ZEVAsientosLin.Cuenta, ZEVCuentas.Titulo, %1 AS Debe, %2 AS Haber, COUNT(*) AS Contador")
              .arg(d.SumMoney(QStringLiteral("ZEVAsientosLin.Debe")), d.SumMoney(QStringLiteral("ZEVAsientosLin.Haber"))),
          QStringLiteral("FROM ZEVAsientosCab LEFT JOIN ZEVAsientosLin ON ZEVAsientosLin.Empresa = ZEVAsientosCab.Empresa "
                         "AND ZEVAsientosLin.Ejercicio = ZEVAsientosCab.Ejercicio AND ZEVAsientosLin.Numero = ZEVAsientosCab.Numero"),
          QStringLiteral("LEFT JOIN ZEVCuentas ON ZEVCuentas.Empresa = ZEVAsientosLin.Empresa AND ZEVCuentas.Cuenta = ZEVAsientosLin.Cuenta"),
          QStringLiteral("WHERE ZEVCuentas.Empresa = ") + e + QStringLiteral(" AND ZEVAsientosCab.Estado = 1") + Y(condicionGrupos) +
              Y(condicionPeriodo),
          QStringLiteral("GROUP BY ZEVAsientosLin.Cuenta, ZEVCuentas.Titulo")},
         params, {TFieldType::String, TFieldType::String, TFieldType::BCD, TFieldType::BCD, TFieldType::Integer},
         [&](TkxQuery& q) {
             const QList<TField*>& f = q.Fields();
             cuentas.push_back({f[0]->AsString(), f[1]->AsString(), ImporteDe(f[2]), ImporteDe(f[3]), f[4]->AsInteger()});
         });
    // Account codes in code order whatever the server's collation.
    std::sort(cuentas.begin(), cuentas.end(), [](const TCuentaTotales& a, const TCuentaTotales& b) {
        // QString compares by character code and not by locale. TNURTotalesCuentasIVA::Calcular
        // needs this order, because it expects accounts with the same first three characters to
        // follow one another.
        return a.Cuenta != b.Cuenta ? a.Cuenta < b.Cuenta : a.Titulo < b.Titulo;
    });
    return cuentas;
}

void TNURTotalesCuentas::Vaciar()
{
    m_dataSet->Close();
    m_dataSet->Open();
}

// The balance is debit minus credit, so 100 against 121 gives -21. An empty account code stays
// null, which is what tells a totals row from an account.
void TNURTotalesCuentas::AnadirFila(const TCuentaTotales& f)
{
    m_dataSet->Append();
    if (!f.Cuenta.isEmpty()) m_cuenta->SetAsString(f.Cuenta);
    m_titulo->SetAsString(f.Titulo);
    m_debe->SetAsCurrency(f.Debe);
    m_haber->SetAsCurrency(f.Haber);
    m_saldo->SetAsCurrency(f.Debe - f.Haber);
    m_contador->SetAsInteger(f.Contador);
    m_dataSet->Post();
}

void TNURTotalesCuentas::AnadirTotales(const TCuentaTotales& suma)
{
    // Works on a copy, so the caller's running sum keeps its values; the code is cleared to leave
    // the account column empty.
    TCuentaTotales f = suma;
    f.Cuenta.clear();
    f.Titulo = QStringLiteral("T O T A L E S");
    AnadirFila(f);
}

void TNURTotalesCuentas::AnadirVacia()
{
    m_dataSet->Append();
    m_dataSet->Post();
}

TNURTotalesCuentasIVA::TNURTotalesCuentasIVA(QObject* owner, TkxConnection* connection, int libro)
    : TNURTotalesCuentas(owner, connection,
                         libro == 0 ? QStringLiteral("CalculoICuentasIVASoportado") : QStringLiteral("CalculoICuentasIVARepercutido"),
                         30),
      m_libro(libro)
{
}

// Lists the accounts and closes each group of equal three-character prefixes with a blank row and
// a total. Accounts 4720001, 4720002 and 4730001 give a total after the second one and none after
// the third, since a group of one needs no sum. The accounts are read before Vaciar, so a failed
// query leaves the earlier rows alone.
void TNURTotalesCuentasIVA::Calcular(const QString& periodo, bool totales)
{
    const QString grupos = m_libro == 0 ? GruposCuentas(QStringLiteral("ContableGruposIVASoportado"), QStringLiteral("472"))
                                        : GruposCuentas(QStringLiteral("ContableGruposIVARepercutido"), QStringLiteral("477"));
    const std::vector<TCuentaTotales> cuentas = LeerCuentas(periodo, grupos);
    TDisableControlsScope controles(DataSet());
    Vaciar();
    TCuentaTotales grupo;
    int enGrupo = 0;
    QString prefijo;
    const auto cerrar = [&] {
        if (totales && enGrupo > 1) {
            AnadirVacia();
            AnadirTotales(grupo);
        }
        grupo = TCuentaTotales();
        enGrupo = 0;
    };
    for (const TCuentaTotales& c : cuentas) {
        const QString p = c.Cuenta.left(3);
        // The test of enGrupo prevents closing a group before the first account, when the prefix
        // is still empty.
        if (enGrupo > 0 && p != prefijo) cerrar();
        prefijo = p;
        AnadirFila(c);
        grupo.Debe += c.Debe;
        grupo.Haber += c.Haber;
        grupo.Contador += c.Contador;
        ++enGrupo;
    }
    if (enGrupo > 0) cerrar();
    DataSet()->First();
}

// ------------------------------------------------------------ the settlement

const std::vector<QString>& CamposLiquidacionIVA()
{
    // Built on first use and shared afterwards. The first loop makes 18 slot names such as
    // R_IVA_BASE_1. Its limit of 3 must agree with the limit in Calcular's tramo and with the loop
    // in ponerTramos, which composes the same names.
    static const std::vector<QString> campos = [] {
        std::vector<QString> c;
        for (int n = 1; n <= 3; ++n)
            for (const char* f : {"R_IVA_BASE_", "R_IVA_PORC_", "R_IVA_CUOTA_", "R_RE_BASE_", "R_RE_PORC_", "R_RE_CUOTA_"})
                c.push_back(QString::fromLatin1(f) + QString::number(n));
        for (const char* f :
             {"R_ADQUISICIONES_INTRA_BASE", "R_ADQUISICIONES_INTRA_CUOTA", "R_IVA_RECTIFICATIVAS_BASE", "R_IVA_RECTIFICATIVAS_CUOTA",
              "R_RE_RECTIFICATIVAS_BASE", "R_RE_RECTIFICATIVAS_CUOTA", "R_SUJETO_PASIVO_BASE", "R_SUJETO_PASIVO_CUOTA",
              "R_TOTAL_CUOTA_DEVENGADA", "S_BASE_DEDUCIBLE", "S_BASE_IMPORTACION", "S_BASE_IMPORTACION_BI",
              "S_BASE_ADQUISICIONES_INTRA", "S_BASE_ADQUISICIONES_INTRA_BI", "S_BASE_REGIMEN_ESPECIAL", "S_BASE_INVERSION",
              "S_BASE_ESPECIAL", "S_BASE_CRITERIO_CAJA_SOPORTADO", "S_BASE_CRITERIO_CAJA_REPERCUTIDO", "S_BASE_RECTIFICATIVAS",
              "S_CUOTA_RECTIFICATIVAS", "S_CUOTA_DEDUCIBLE", "S_CUOTA_IMPORTACION", "S_CUOTA_IMPORTACION_BI",
              "S_CUOTA_ADQUISICIONES_INTRA", "S_CUOTA_ADQUISICIONES_INTRA_BI", "S_CUOTA_REGIMEN_ESPECIAL", "S_CUOTA_INVERSION",
              "S_CUOTA_ESPECIAL", "S_CUOTA_CRITERIO_CAJA_SOPORTADO", "S_CUOTA_CRITERIO_CAJA_REPERCUTIDO", "S_TOTAL_A_DEDUCIR",
              "DIFERENCIA", "R_ENTREGAS_INTRA", "R_ENTREGAS_NO_SUJETAS", "EXPORTACIONES", "CUOTAS_COMPENSAR", "RESULTADO"})
            c.push_back(QString::fromLatin1(f));
        return c;
    }();
    return campos;
}

// Both books, the balance reader and the set are children of this object and share its connection,
// so they live exactly as long as it does.
TNURLiquidacionIVA::TNURLiquidacionIVA(QObject* owner, TkxConnection* connection) : QObject(owner), m_conexion(connection)
{
    TkxConnection* conn = &m_conexion.Connection();
    m_soportado = new TNURTotalesFacturaIVASoportado(this, conn);
    m_repercutido = new TNURTotalesFacturaIVARepercutido(this, conn);
    m_saldo = new accounting::TNURSaldoSubCuenta(this, conn);
    m_dataSet = CreateMemoryDataComponent<TdmLiquidacionIVA>(this, QStringLiteral("LIQUIDACION_IVA"))->DataSet();
    m_dataSet->Open();
}

TNURLiquidacionIVA::~TNURLiquidacionIVA() = default;

// Asks for no sum rows, as the settlement adds up the detail itself. Calcular runs this first, so
// the books always belong to the period being settled.
void TNURLiquidacionIVA::CalcularTotales(const QString& periodo)
{
    m_soportado->Calcular(periodo, false);
    m_repercutido->Calcular(periodo, false);
}

// Reads the record the set stands on. A closed or empty set, a field that does not exist and a
// null box all give zero, so a misspelt name goes unnoticed.
Money TNURLiquidacionIVA::Importe(const QString& campo) const
{
    if (!m_dataSet->Active() || m_dataSet->RecordCount() == 0) return Money();
    TField* f = m_dataSet->FindField(campo);
    return f ? ImporteDe(f) : Money();
}

// Puts the period's code before the year, padded to four digits: year 987 ends in "-0987". A text
// that cannot be decoded gives an empty string.
QString TNURLiquidacionIVA::TextoPeriodo(const QString& periodo)
{
    int ejercicio = 0;
    QString codigo;
    QDate hasta;
    if (!DecodificarPeriodo(periodo, ejercicio, codigo, hasta)) return QString();
    return codigo + u'-' + QStringLiteral("%1").arg(ejercicio, 4, 10, QLatin1Char('0'));
}

// Settles the period: recalculates both books, distributes their rows over boxes and slots in
// local variables, and only then appends the record. A failure while distributing, such as a
// fourth rate, therefore leaves no record behind.
void TNURLiquidacionIVA::Calcular(const QString& periodo, Money cuotaACompensar)
{
    CalcularTotales(periodo);
    m_compensar = cuotaACompensar;
    m_devengado = Money();
    m_deducible = Money();

    // The boxes that received something, and the slots.
    std::map<QString, Money> cajas;
    // The first amount creates the box, even when it is zero. A box that no row touched is not
    // written and stays null in the record.
    const auto suma = [&](const char* campo, Money v) { cajas[QString::fromLatin1(campo)] += v; };
    struct TTramo {
        Money Porc, Base, Cuota;
    };
    std::vector<TTramo> tramosIVA, tramosRE;
    const auto tramo = [](std::vector<TTramo>& tramos, Money porc, const QString& mensaje) -> TTramo& {
        // Finds the slot of a rate or opens a new one, in order of arrival; a fourth rate stops
        // the settlement with the given message. The reference returned is valid only until the
        // next slot is added, so callers use it at once.
        for (TTramo& t : tramos)
            if (t.Porc == porc) return t;
        if (tramos.size() == 3) throw EStop(mensaje);
        tramos.push_back({porc, Money(), Money()});
        return tramos.back();
    };
    const QString masDeTresIVA = QStringLiteral("IVA DEVENGADO: En el Regimen General hay más de 3 bases");
    const QString masDeTresRE =
        QStringLiteral("Hay más bases del Recargo de Equivalencia que el número máximo de bases permitidas (3 bases)");

    // The issued book: accrued VAT.
    {
        TNURTotalesFacturaIVA& t = *m_repercutido;
        TkxMemoryDataSet* ds = t.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (t.Regimen()->IsNull()) continue; // separator and summary rows
            const int regimen = t.Regimen()->AsInteger();
            const int tipo = t.Tipo()->AsInteger();
            const bool rectificativa = t.Rectificativa()->AsInteger() >= 1;
            const Money base = ImporteDe(t.Base());
            const Money cuotaIVA = ImporteDe(t.CuotaIVA());
            const Money cuotaRE = ImporteDe(t.CuotaRE());
            const Money q = cuotaIVA + cuotaRE;
            // Information rows only fill the cash-criterion boxes. The accrued total does not
            // change, because that VAT counts when it is collected.
            if (regimen == 1) {
                suma("S_BASE_CRITERIO_CAJA_REPERCUTIDO", base);
                suma("S_CUOTA_CRITERIO_CAJA_REPERCUTIDO", q);
                continue;
            }
            if (regimen != 0) continue;
            // Reverse charge and intra-community acquisitions: their boxes,
            // or the corrections; the accrued total either way.
            const auto devengar = [&](const char* cajaBase, const char* cajaCuota) {
                suma(rectificativa ? "R_IVA_RECTIFICATIVAS_BASE" : cajaBase, base);
                suma(rectificativa ? "R_IVA_RECTIFICATIVAS_CUOTA" : cajaCuota, q);
                m_devengado += q;
            };
            switch (tipo) {
            case 0: {
                // The cash row's empty Tipo arrives here as 0, so both the null and the name are
                // needed to tell it from ordinary invoices of kind 0.
                const bool filaCaja = t.Tipo()->IsNull() && t.TipoNombre()->AsString() == t.NombreFilaCaja();
                if (filaCaja) {
                    // The VAT collected under the cash criterion goes to the
                    // slots of its invoices' rates.
                    for (const TTramoCaja& c : t.RepartoCaja(periodo)) {
                        // A rate without VAT must not use up one of the three slots.
                        if (c.Cuota.IsZero()) continue;
                        TTramo& s = tramo(tramosIVA, c.PorcIVA, masDeTresIVA);
                        s.Base += c.Base;
                        s.Cuota += c.Cuota;
                    }
                } else {
                    if (!cuotaIVA.IsZero()) {
                        if (rectificativa) {
                            suma("R_IVA_RECTIFICATIVAS_BASE", base);
                            suma("R_IVA_RECTIFICATIVAS_CUOTA", cuotaIVA);
                        } else {
                            // A row with surcharge feeds two slots with the same base. For a base
                            // of 100 at 21% and 5.2%, the VAT slot gets 100 and 21, the surcharge
                            // slot 100 and 5.20, and the accrued total rises by 26.20.
                            TTramo& s = tramo(tramosIVA, ImporteDe(t.PorcIVA()), masDeTresIVA);
                            s.Base += base;
                            s.Cuota += cuotaIVA;
                        }
                    }
                    if (!cuotaRE.IsZero()) {
                        if (rectificativa) {
                            suma("R_RE_RECTIFICATIVAS_BASE", base);
                            suma("R_RE_RECTIFICATIVAS_CUOTA", cuotaRE);
                        } else {
                            TTramo& s = tramo(tramosRE, ImporteDe(t.PorcRE()), masDeTresRE);
                            s.Base += base;
                            s.Cuota += cuotaRE;
                        }
                    }
                }
                // For the cash row this adds its whole quota, which the slots match because
                // RepartoCaja divides without losing cents.
                m_devengado += q;
                break;
            }
            case 6:
                devengar("R_SUJETO_PASIVO_BASE", "R_SUJETO_PASIVO_CUOTA");
                break;
            case 7:
                // Corrections of cash-criterion invoices: their VAT accrues
                // when collected, so the accrued total stays.
                if (!cuotaIVA.IsZero()) {
                    suma("R_IVA_RECTIFICATIVAS_BASE", base);
                    suma("R_IVA_RECTIFICATIVAS_CUOTA", q);
                }
                break;
            case 2:
                devengar("R_ADQUISICIONES_INTRA_BASE", "R_ADQUISICIONES_INTRA_CUOTA");
                break;
            // Kinds 4, 3 and 5 report only their base and add nothing to the accrued total.
            // Corrections of these kinds go into the same boxes with their sign.
            case 4:
                suma("R_ENTREGAS_INTRA", base);
                break;
            case 3:
                suma("EXPORTACIONES", base);
                break;
            case 5:
                suma("R_ENTREGAS_NO_SUJETAS", base);
                break;
            default:
                break;
            }
        }
    }

    // The received book: deductible VAT.
    {
        TNURTotalesFacturaIVA& t = *m_soportado;
        TkxMemoryDataSet* ds = t.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (t.Regimen()->IsNull()) continue; // separator and summary rows
            const int regimen = t.Regimen()->AsInteger();
            const int tipo = t.Tipo()->AsInteger();
            const bool rectificativa = t.Rectificativa()->AsInteger() >= 1;
            const Money base = ImporteDe(t.Base());
            // TotalCuotas and not CuotaIVA, because in this book it holds the deductible part. In
            // the cash row it is the VAT paid in the period.
            const Money d = ImporteDe(t.TotalCuotas());
            if (regimen != 0) {
                if (tipo == 7) {
                    suma("S_BASE_CRITERIO_CAJA_SOPORTADO", base);
                    suma("S_CUOTA_CRITERIO_CAJA_SOPORTADO", d);
                }
                continue;
            }
            // Comes before the test for corrections, so those of kind 5 stay in these boxes. The
            // amounts go under two names but are added to the deductible total once.
            if (tipo == 5) {
                suma("S_CUOTA_REGIMEN_ESPECIAL", d);
                suma("S_CUOTA_ESPECIAL", d);
                suma("S_BASE_REGIMEN_ESPECIAL", base);
                suma("S_BASE_ESPECIAL", base);
                m_deducible += d;
                continue;
            }
            if (rectificativa) {
                if (tipo == 1) continue;
                // A base enters the box only when some of its quota can be deducted, while the
                // quota itself is always added.
                if (!d.IsZero()) suma("S_BASE_RECTIFICATIVAS", base);
                suma("S_CUOTA_RECTIFICATIVAS", d);
                m_deducible += d;
                continue;
            }
            // Kind 0 also receives the cash row, through its empty Tipo. Kinds 0, 6, 3 and 10
            // leave their base out when nothing is deductible; kinds 2, 9 and 4 always add it.
            // Kind 1 and unlisted kinds reach no box.
            switch (tipo) {
            case 0:
            case 6:
                if (!d.IsZero()) suma("S_BASE_DEDUCIBLE", base);
                suma("S_CUOTA_DEDUCIBLE", d);
                m_deducible += d;
                break;
            case 3:
            case 10:
                if (!d.IsZero()) {
                    suma(tipo == 3 ? "S_CUOTA_IMPORTACION" : "S_CUOTA_IMPORTACION_BI", d);
                    suma(tipo == 3 ? "S_BASE_IMPORTACION" : "S_BASE_IMPORTACION_BI", base);
                    m_deducible += d;
                }
                break;
            case 2:
            case 9:
                suma(tipo == 2 ? "S_CUOTA_ADQUISICIONES_INTRA" : "S_CUOTA_ADQUISICIONES_INTRA_BI", d);
                suma(tipo == 2 ? "S_BASE_ADQUISICIONES_INTRA" : "S_BASE_ADQUISICIONES_INTRA_BI", base);
                m_deducible += d;
                break;
            case 4:
                suma("S_CUOTA_INVERSION", d);
                suma("S_BASE_INVERSION", base);
                m_deducible += d;
                break;
            default:
                break;
            }
        }
    }

    // The record.
    m_dataSet->Append();
    try {
        m_dataSet->FieldByName(QStringLiteral("PERIODO"))->SetAsString(TextoPeriodo(periodo));
        const auto poner = [&](const QString& campo, Money v) { m_dataSet->FieldByName(campo)->SetAsCurrency(v); };
        for (const auto& [campo, valor] : cajas) poner(campo, valor);
        const auto ponerTramos = [&](const std::vector<TTramo>& tramos, const char* prefijo) {
            // All three slots are written, with zeros in those not used, unlike the boxes above,
            // which stay null.
            for (int n = 1; n <= 3; ++n) {
                const TTramo t = n <= static_cast<int>(tramos.size()) ? tramos[static_cast<size_t>(n - 1)] : TTramo();
                const QString p = QString::fromLatin1(prefijo);
                poner(p + QStringLiteral("BASE_") + QString::number(n), t.Base);
                poner(p + QStringLiteral("PORC_") + QString::number(n), t.Porc);
                poner(p + QStringLiteral("CUOTA_") + QString::number(n), t.Cuota);
            }
        };
        ponerTramos(tramosIVA, "R_IVA_");
        ponerTramos(tramosRE, "R_RE_");
        poner(QStringLiteral("R_TOTAL_CUOTA_DEVENGADA"), m_devengado);
        poner(QStringLiteral("S_TOTAL_A_DEDUCIR"), m_deducible);
        poner(QStringLiteral("DIFERENCIA"), m_devengado - m_deducible);
        // Shown without sign, while RESULTADO below subtracts the amount as it was given. With
        // 1000 accrued, 600 deductible and 150 to offset, DIFERENCIA is 400 and RESULTADO 250.
        poner(QStringLiteral("CUOTAS_COMPENSAR"), cuotaACompensar < Money() ? -cuotaACompensar : cuotaACompensar);
        poner(QStringLiteral("RESULTADO"), m_devengado - m_deducible - cuotaACompensar);
        m_dataSet->Post();
    } catch (...) {
        // Drops the half-written record before passing the exception on, so the set does not stay
        // in insert mode.
        m_dataSet->Cancel();
        throw;
    }

    const auto valor = [&](const char* campo) {
        const auto it = cajas.find(QString::fromLatin1(campo));
        return it == cajas.end() ? Money() : it->second;
    };
    // Compares only ordinary acquisitions, as corrections went to other boxes in both books. The
    // comparison is exact, so one cent is enough for the message. It informs and nothing more: the
    // record has already been posted.
    if (valor("R_ADQUISICIONES_INTRA_CUOTA") != valor("S_CUOTA_ADQUISICIONES_INTRA") + valor("S_CUOTA_ADQUISICIONES_INTRA_BI"))
        ShowError(QStringLiteral("ATENCION: En las \"Adquisiciones Intracomunitarias\" los totales del soportado no cuadran "
                                 "con los del repercutido "));
}

QString TNURLiquidacionIVA::CuentaCompensacion()
{
    TdcFormsUser variables(&m_conexion.Connection());
    const QString clase = QString::fromLatin1(kVentanaAsientoLiquidacionIVA);
    const QString nombre = QString::fromLatin1(kVariableCtaHPDeudorPorIVA);
    const QString defecto = QString::fromLatin1(kCtaHPDeudorPorIVADefecto);
    // Looks at the current user's stored values first and then at those of user 0. A failed read
    // counts as nothing stored. The first user with values decides, even if this name is not among
    // them, since the default is then passed to ReadString.
    for (const int usuario : {Session().CurrentUserNumber, 0}) {
        try {
            variables.Select(clase, usuario);
        } catch (const std::exception&) {
            continue;
        }
        if (variables.IsEmpty()) continue;
        return variables.ReadString(nombre, defecto);
    }
    return defecto;
}

// Fills both output values for the account that holds the amount to offset. Only the end of the
// period matters: one that ends in March asks for the balance with month 3 of that year. The
// amount is debit minus credit, so 500 against 200 gives 300, the sign that lowers RESULTADO when
// it is passed to Calcular.
void TNURLiquidacionIVA::CuotaACompensar(const QString& periodo, QString& cuenta, Money& importe)
{
    cuenta = CuentaCompensacion();
    importe = Money();
    QDate desde, hasta;
    TextToDateRange(PeriodNameToDateRangeText(periodo), desde, hasta);
    Money debe, haber;
    m_saldo->GetSaldo(Session().CurrentCompany, cuenta, hasta.year(), 0, hasta.month(), debe, haber);
    importe = debe - haber;
}

} // namespace tax
