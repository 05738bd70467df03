// The balances of ledger accounts, the one road by which the program reads
// them: debit and credit sums of posted entries (Estado 1) taken from the
// balance summaries (ZEVSubcuentasSaldos per sub-account, ZEVCuentasSaldos
// with a row set for every account prefix of 1 to 6 characters besides),
// never from the journal lines. Balance = debit - credit.
//
// Every component takes an owner and a connection; given none it opens one
// of its own. All its statements run on that one connection, which is what
// the distribution of indirect centres needs: its temporary table "#REPARTO"
// lives on the connection that built it, and only that connection sees it.
#pragma once

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSQLParams.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TkxConnection;
class TkxQuery;
class TkxMemoryDataSet;
class TField;

namespace accounting {

class TNURExisteCuenta;

// The connection every balance component works on: the one given, or one of
// its own, opened at creation.
// Runs a read-only statement with its bound values and its columns' types
// and hands each row to `fila`; the query is closed again.
template <class F>
void LeerFilas(TkxConnection& connection, const QStringList& sql, const TkxSQLParamList& params,
               std::vector<TFieldType> types, F&& fila)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQL(sql);
    params.ApplyTo(q.Params());
    q.SetColumnTypes(std::move(types));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) fila(q);
    q.Close();
}

class TNURSaldosConexion {
public:
    explicit TNURSaldosConexion(TkxConnection* connection);
    ~TNURSaldosConexion();
    TkxConnection& Connection() const { return *m_connection; }

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
};

// The distribution of the indirect centres (ZEVCentros.Tipo 1) over the
// direct ones, as the temporary table "#REPARTO" (CentroIndirecto,
// CentroDirecto, PorcentajeReparto as a floating number) of the connection.
// A centre without Formula gives its fixed percentages
// (ZEVCentrosIndirectosReparto); one with Formula (an account prefix) gives
// each direct centre d the share S(d) x P(d) / T, where S(d) is the balance of
// the accounts beginning with Formula on d in the periods, P(d) its stored
// percentage and T the sum of S x P over the centre's rows; a direct centre
// without movements in those accounts gets no row. T = 0 stops with an
// EStop naming the centre.
class TNURAnaliticaRepartoCentrosIndirectos : public QObject {
public:
    explicit TNURAnaliticaRepartoCentrosIndirectos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURAnaliticaRepartoCentrosIndirectos() override;

    // Drops and builds "#REPARTO" for the company, year and periods.
    void Preparar(int empresa, int ejercicio, int desdeMes, int hastaMes);

    TkxConnection& Connection() const { return m_conexion.Connection(); }

private:
    TNURSaldosConexion m_conexion;
};

// Debit and credit sums per account (every level) of one company, or of
// several consolidated, in one fiscal year and a range of periods, read once
// and then looked up from memory.
class TNURSaldosCuentas : public QObject {
public:
    explicit TNURSaldosCuentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURSaldosCuentas() override;

    // niveles: chart levels "1;3;5" (empty: all). centros: a filter text on
    // the centre (exact values), project: one code; both only count with
    // analytic accounting on. repartir: with a centre filter, the accounts
    // also take their share of the indirect centres that distribute to the
    // filtered ones (once per matching distribution row). cuentas: a filter
    // text on the account, a plain value matching as a prefix ("43" is every
    // account beginning with 43). otrasEmpresas: a filter text of further
    // companies consolidated with the first (empty: that one alone). A
    // filter text the parser refuses stops with its message.
    void Calcular(int empresa, int ejercicio, int desdeMes, int hastaMes, const QString& niveles, const QString& centros,
                  bool repartir, const QString& proyecto, const QString& cuentas, const QString& otrasEmpresas = QString());
    // Loads the sums of exactly this account (its own plus, after a
    // distribution, its share); false and zero sums when it has none.
    bool Buscar(const QString& cuenta);
    Money Debe() const { return m_debe; }
    Money Haber() const { return m_haber; }
    Money Saldo() const { return m_debe - m_haber; }
    // Frees the sums read; a later Calcular also starts afresh.
    void Cerrar();

    TkxConnection& Connection() const { return m_conexion.Connection(); }

    struct TSumas {
        Money Debe, Haber;
    };

private:
    TNURSaldosConexion m_conexion;
    TNURAnaliticaRepartoCentrosIndirectos* m_reparto;
    QHash<QString, TSumas> m_directos;
    QHash<QString, TSumas> m_repartidos;
    bool m_repartido = false;
    Money m_debe, m_haber;
};

// The accounts of the companies that begin with a group prefix, with their
// balance in a year and in the year before.
class TNURSaldoGrupoCuentas : public QObject {
public:
    explicit TNURSaldoGrupoCuentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURSaldoGrupoCuentas() override;

    // The account list, on its first row; the balances of both years are
    // computed only when the list is not empty.
    TkxQuery& Abrir(int empresa, int ejercicio, int desdeMes, int hastaMes, const QString& centros, bool repartir,
                    const QString& proyecto, const QString& grupo, const QString& otrasEmpresas = QString());
    // Of the list's current row.
    QString Cuenta() const;
    QString NombreCuenta() const;
    // 0 at the end of the list or for an account without sums.
    Money SaldoActual() const;
    Money SaldoAnterior() const;

private:
    Money SaldoDe(TNURSaldosCuentas* saldos) const;

    TNURSaldosConexion m_conexion;
    TkxQuery* m_lista;
    TNURSaldosCuentas* m_actual;
    TNURSaldosCuentas* m_anterior;
    TNURExisteCuenta* m_existe;
    bool m_calculado = false;
};

// The current balance of every sub-account of a company: sums over all its
// open fiscal years (ZEVEjercicios.Estado 0), walked in account order or
// looked up.
class TNURSaldoActualCuentas : public QObject {
public:
    explicit TNURSaldoActualCuentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURSaldoActualCuentas() override;

    // niveles as in TNURSaldosCuentas; cuentas: a filter text on the
    // account, plain values as prefixes. Goes to the first account.
    void Abrir(int empresa, const QString& niveles, const QString& cuentas);
    void Primero();
    void Siguiente();
    // No sums read, closed, or past the last account.
    bool Fin() const;
    bool Buscar(const QString& cuenta);
    QString Cuenta() const;
    Money Debe() const { return m_debe; }
    Money Haber() const { return m_haber; }
    Money Saldo() const { return m_debe - m_haber; }
    void Cerrar();

private:
    void Cargar();

    struct TFila {
        QString Cuenta;
        Money Debe, Haber;
    };
    TNURSaldosConexion m_conexion;
    std::vector<TFila> m_filas;
    QHash<QString, int> m_indice;
    bool m_abierto = false;
    int m_actual = 0;
    Money m_debe, m_haber;
};

// The current balance of one sub-account: the debit and credit sums of the
// company's open fiscal years.
class TNURSaldoActualSubCuenta : public QObject {
public:
    explicit TNURSaldoActualSubCuenta(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURSaldoActualSubCuenta() override;

    // Both zero when nothing is found.
    void GetSaldo(int empresa, const QString& cuenta, Money& debe, Money& haber);

private:
    TNURSaldosConexion m_conexion;
    TkxQuery* m_query;
};

// The sums of one sub-account in one fiscal year and a range of periods.
class TNURSaldoSubCuenta : public QObject {
public:
    explicit TNURSaldoSubCuenta(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURSaldoSubCuenta() override;

    // Both zero when nothing is found.
    void GetSaldo(int empresa, const QString& cuenta, int ejercicio, int desdeMes, int hastaMes, Money& debe,
                  Money& haber);

private:
    TNURSaldosConexion m_conexion;
    TkxQuery* m_query;
};

// One account of the open company month by month in two fiscal years, for a
// grid: the rows "Inicial" (Mes 0), a blank row, the twelve months and, with
// totals, a blank row and "TOTALES"; Importe1 the first year, Importe2 the
// second, Diferencia = Importe1 - Importe2 and Desviacion (caption
// "% Desv.") = Importe1 x 100 / Importe2 - 100 to four decimals, 0 when
// Importe2 is 0. The closing period (13) and the dates outside the year (99)
// are neither shown nor totalled.
class TNURSaldosMensuales : public QObject {
public:
    explicit TNURSaldosMensuales(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURSaldosMensuales() override;

    // tipo "S" balance, "D" debit, anything else credit. The same year given
    // twice writes both passes into Importe1. Leaves the rows on the first.
    void Calcular(const QString& cuenta, const QString& tipo, int ejercicio1, int ejercicio2, bool totales);

    TkxMemoryDataSet* DataSet() const { return m_dataSet; }
    TField* Mes() const { return m_mes; }
    TField* NombreMes() const { return m_nombreMes; }
    TField* Importe1() const { return m_importe1; }
    TField* Importe2() const { return m_importe2; }
    TField* Diferencia() const { return m_diferencia; }
    TField* Desviacion() const { return m_desviacion; }

private:
    TNURSaldosConexion m_conexion;
    TkxMemoryDataSet* m_dataSet;
    TField* m_mes;
    TField* m_nombreMes;
    TField* m_importe1;
    TField* m_importe2;
    TField* m_diferencia;
    TField* m_desviacion;
};

} // namespace accounting
