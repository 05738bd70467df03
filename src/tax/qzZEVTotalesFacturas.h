// The VAT totals of a period of the current company and the settlement
// computed from them.
//
// TNURTotalesFacturaIVA sums one VAT book (ZEVFacturasCab with its bases
// ZEVFacturasIVA and its cash-criterion collections or payments
// ZEVFacturasIVACaja) per nature, kind, base kind and rates into a row set
// that grids, reports and the settlement read; TNURTotalesCuentasIVA sums
// the journal lines of the VAT ledger accounts (the company's account
// groups) per account. TNURLiquidacionIVA turns both books' totals into
// the boxes of a settlement record ("LIQUIDACION_IVA"): the accrued VAT in
// at most three rate slots and by kind of operation, the deductible VAT by
// kind, their difference, the quota to compensate and the result.
//
// The period is a date filter text ("01-04-2024..30-06-2024", a named
// period); a blank text sums every date, "NULO" gives an empty set. Every
// value travels bound. Database errors pass up; nothing is written.
#pragma once

#include "accounting/nurSaldos.h"
#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class TField;
class TkxConnection;
class TkxMemoryDataSet;

namespace tax {

// ------------------------------------------------------------ book totals

// The VAT collected (issued book) or paid (received book) under the cash
// criterion in a period, per VAT rate: each collection's base and VAT split
// over its invoice's bases in proportion to their bases and quotas.
struct TTramoCaja {
    Money PorcIVA;
    Money Base;
    Money Cuota;
};

class TNURTotalesFacturaIVA : public QObject {
public:
    // libro 0 received, 1 issued. No connection: one of its own.
    TNURTotalesFacturaIVA(QObject* owner, TkxConnection* connection, int libro);
    ~TNURTotalesFacturaIVA() override;

    // Rebuilds the rows for the period and leaves them on the first. With
    // totals the summary rows are added ("TOTAL ", "TOTAL (Abonos /
    // Rectificativas)", "T O T A L E S", "TOTAL (IVA Caja Periodo)"); the
    // empty separator rows are there either way.
    void Calcular(const QString& periodo, bool totales);

    // The cash-criterion VAT of the period per rate, rates from the highest.
    std::vector<TTramoCaja> RepartoCaja(const QString& periodo);

    int Libro() const { return m_libro; }
    TkxMemoryDataSet* DataSet() const { return m_dataSet; }
    TField* Regimen() const { return m_regimen; }
    TField* PorcIVA() const { return m_porcIVA; }
    TField* Tipo() const { return m_tipo; }
    TField* TipoNombre() const { return m_tipoNombre; }
    TField* Contador() const { return m_contador; }
    TField* Base() const { return m_base; }
    TField* CuotaIVA() const { return m_cuotaIVA; }
    TField* PorcRE() const { return m_porcRE; }
    TField* CuotaRE() const { return m_cuotaRE; }
    TField* TotalCuotas() const { return m_totalCuotas; }
    TField* Total() const { return m_total; }
    TField* Rectificativa() const { return m_rectificativa; }
    TField* TipoBase() const { return m_tipoBase; }

    // The caption of the cash summary row of the book.
    QString NombreFilaCaja() const;

private:
    struct TGrupo;
    struct TFila;
    void Anadir(const TFila& fila);

    accounting::TNURSaldosConexion m_conexion;
    int m_libro;
    TkxMemoryDataSet* m_dataSet;
    TField* m_regimen;
    TField* m_porcIVA;
    TField* m_tipo;
    TField* m_tipoNombre;
    TField* m_contador;
    TField* m_base;
    TField* m_cuotaIVA;
    TField* m_porcRE;
    TField* m_cuotaRE;
    TField* m_totalCuotas;
    TField* m_total;
    TField* m_rectificativa;
    TField* m_tipoBase;
};

class TNURTotalesFacturaIVASoportado : public TNURTotalesFacturaIVA {
public:
    explicit TNURTotalesFacturaIVASoportado(QObject* owner = nullptr, TkxConnection* connection = nullptr)
        : TNURTotalesFacturaIVA(owner, connection, 0)
    {
    }
};

class TNURTotalesFacturaIVARepercutido : public TNURTotalesFacturaIVA {
public:
    explicit TNURTotalesFacturaIVARepercutido(QObject* owner = nullptr, TkxConnection* connection = nullptr)
        : TNURTotalesFacturaIVA(owner, connection, 1)
    {
    }
};

// ------------------------------------------------------------ account totals

// One account's journal sums in a period.
struct TCuentaTotales {
    QString Cuenta;
    QString Titulo;
    Money Debe;
    Money Haber;
    int Contador = 0;
};

// What the VAT and the withholding account totals share: the row set
// (Cuenta, Titulo, Contador, Debe, Haber, Saldo) and the read of the
// accounts of a list of prefixes.
class TNURTotalesCuentas : public QObject {
public:
    // nombre: the row set's name; anchoTitulo: the display width of Titulo.
    TNURTotalesCuentas(QObject* owner, TkxConnection* connection, const QString& nombre, int anchoTitulo);
    ~TNURTotalesCuentas() override;

    virtual void Calcular(const QString& periodo, bool totales) = 0;

    TkxMemoryDataSet* DataSet() const { return m_dataSet; }
    TField* Cuenta() const { return m_cuenta; }
    TField* Titulo() const { return m_titulo; }
    TField* Contador() const { return m_contador; }
    TField* Debe() const { return m_debe; }
    TField* Haber() const { return m_haber; }
    TField* Saldo() const { return m_saldo; }

protected:
    // The accounts beginning with one of the ";"-separated prefixes of
    // `grupos` with the sums of their lines of journal entries (Estado 1)
    // dated in the period, ordered by account.
    std::vector<TCuentaTotales> LeerCuentas(const QString& periodo, const QString& grupos);
    // The list of prefixes of a company parameter; `defecto` when blank.
    QString GruposCuentas(const QString& parametro, const QString& defecto);
    // Empties the row set (its controls off until the returned guard ends).
    void Vaciar();
    void AnadirFila(const TCuentaTotales& fila);
    // A row with only "T O T A L E S" and the sums.
    void AnadirTotales(const TCuentaTotales& suma);
    void AnadirVacia();
    TkxConnection& Connection() { return m_conexion.Connection(); }

private:
    accounting::TNURSaldosConexion m_conexion;
    TkxMemoryDataSet* m_dataSet;
    TField* m_cuenta;
    TField* m_titulo;
    TField* m_contador;
    TField* m_debe;
    TField* m_haber;
    TField* m_saldo;
};

class TNURTotalesCuentasIVA : public TNURTotalesCuentas {
public:
    // libro 0: the groups of ContableGruposIVASoportado (default "472"); 1:
    // ContableGruposIVARepercutido (default "477").
    TNURTotalesCuentasIVA(QObject* owner, TkxConnection* connection, int libro);

    // One row per account; with totals, after each three-character group of
    // more than one account an empty row and its "T O T A L E S".
    void Calcular(const QString& periodo, bool totales) override;

private:
    int m_libro;
};

class TNURTotalesCuentasIVASoportado : public TNURTotalesCuentasIVA {
public:
    explicit TNURTotalesCuentasIVASoportado(QObject* owner = nullptr, TkxConnection* connection = nullptr)
        : TNURTotalesCuentasIVA(owner, connection, 0)
    {
    }
};

class TNURTotalesCuentasIVARepercutido : public TNURTotalesCuentasIVA {
public:
    explicit TNURTotalesCuentasIVARepercutido(QObject* owner = nullptr, TkxConnection* connection = nullptr)
        : TNURTotalesCuentasIVA(owner, connection, 1)
    {
    }
};

// ------------------------------------------------------------ the settlement

// Where the settlement-entry window keeps the user's "Cuenta H.P. Deudor por
// IVA": its class, the variable and the value it shows when none is kept.
inline constexpr const char* kVentanaAsientoLiquidacionIVA = "TqzZEV568A";
inline constexpr const char* kVariableCtaHPDeudorPorIVA = "CtaHPDeudorPorIVA";
inline constexpr const char* kCtaHPDeudorPorIVADefecto = "47000001";

class TNURLiquidacionIVA : public QObject {
public:
    explicit TNURLiquidacionIVA(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURLiquidacionIVA() override;

    // Computes the boxes of the period and appends them as a new record of
    // "LIQUIDACION_IVA", which stays current (the set is never emptied). A
    // fourth VAT or surcharge rate stops (EStop) and adds no record.
    void Calcular(const QString& periodo, Money cuotaACompensar);
    // Both books' totals without summary rows.
    void CalcularTotales(const QString& periodo);
    // Accrued minus deductible total of the last computation.
    Money DiferenciaCuotas() const { return m_devengado - m_deducible; }
    Money TotalDevengado() const { return m_devengado; }
    Money TotalDeducible() const { return m_deducible; }
    Money CuotaCompensarCalculo() const { return m_compensar; }

    // "2T-2024", "05-2024"; empty when the period is no declaration period.
    static QString TextoPeriodo(const QString& periodo);
    // The current user's "Cuenta H.P. Deudor por IVA" of the settlement-entry
    // window (the model user's when the user has none kept, else "47000001").
    QString CuentaCompensacion();
    // The account of CuentaCompensacion and its debit balance (journal
    // entries, months 0 to the period's last) in the fiscal year of the
    // period's end date.
    void CuotaACompensar(const QString& periodo, QString& cuenta, Money& importe);

    TkxMemoryDataSet* DataSet() const { return m_dataSet; }
    // The money of a field of the current record; 0 when empty or unknown.
    Money Importe(const QString& campo) const;
    TNURTotalesFacturaIVASoportado* Soportado() const { return m_soportado; }
    TNURTotalesFacturaIVARepercutido* Repercutido() const { return m_repercutido; }

private:
    accounting::TNURSaldosConexion m_conexion;
    TNURTotalesFacturaIVASoportado* m_soportado;
    TNURTotalesFacturaIVARepercutido* m_repercutido;
    accounting::TNURSaldoSubCuenta* m_saldo;
    TkxMemoryDataSet* m_dataSet;
    Money m_devengado;
    Money m_deducible;
    Money m_compensar;
};

// The money fields of "LIQUIDACION_IVA" in their order (PERIODO, a text of
// 50, comes before them).
const std::vector<QString>& CamposLiquidacionIVA();

} // namespace tax
