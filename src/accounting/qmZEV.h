// The accounting's small look-ups: each component keeps one prepared query
// on the accounting tables and offers one operation (does an account exist,
// which code comes next, which fiscal year holds a date, how many entries a
// year or the draft holds, the totals of one entry ...). They read through
// the connection given to them, so that they see its open transaction, or,
// given none, through a read-only connection of their own, outside any
// transaction of their owner. Every query is filtered by the open company
// (CurrentCompany()); an empty account code answers without a query.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TkxConnection;
class TkxQuery;
class TkxParam;

namespace accounting {

// What every look-up shares: its connection and its one query, prepared
// once and re-run.
class TNURConsulta : public QObject {
public:
    TkxConnection& Connection() const { return *m_connection; }

protected:
    TNURConsulta(QObject* owner, TkxConnection* connection, const QStringList& sql);
    ~TNURConsulta() override;

    TkxParam& Param(const QString& name) const;
    // Sets PARAM_EMPRESA to the open company and runs the query again.
    void Ejecutar();
    // Runs the query and reads its first column as a number or a text; NULL
    // (or no row) reads as 0 or as an empty text. Leaves the query closed.
    qint64 LeerEntero();
    QString LeerTexto(bool cerrar);

    TkxQuery* m_query;

private:
    std::unique_ptr<TkxConnection> m_ownConnection;
    TkxConnection* m_connection;
};

class TNURExisteCuenta : public TNURConsulta {
public:
    explicit TNURExisteCuenta(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    bool Existe(const QString& cuenta, QString& titulo);
};

// The account's title, or "<trade name> - [<title>]" when it has a trade
// name that differs from the title (letter case aside).
class TNURGetNombreCuenta : public TNURConsulta {
public:
    explicit TNURGetNombreCuenta(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    void GetNombre(const QString& cuenta, QString& nombre);
};

// A code proposed for a new account under the given one (a sub-account
// stands for its parent): under the last group level the next free
// sub-account; under a higher group its next child of one more digit, the
// group followed by "0" when it has none, nothing when its last child (the
// group followed by "9") exists.
class TNURBuscarCuentaLibreSiguiente : public TNURConsulta {
public:
    explicit TNURBuscarCuentaLibreSiguiente(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    void Buscar(const QString& cuenta, QString& siguiente);
};

// The smallest code above the given one in text order (any length); empty
// when there is none.
class TNURBuscarCuentaSiguiente : public TNURConsulta {
public:
    explicit TNURBuscarCuentaSiguiente(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    void Buscar(const QString& cuenta, QString& siguiente);
};

// The group accounts (codes shorter than the chart's levels) by code:
// rows Cuenta, Titulo of the open query it returns.
class TNURGruposContables : public TNURConsulta {
public:
    explicit TNURGruposContables(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    TkxQuery& Abrir();
};

// True when the account exists; `bloqueada` when its lock date is set and is
// the entry's date or later.
class TNURVerificarCuenta : public TNURConsulta {
public:
    explicit TNURVerificarCuenta(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    bool Verificar(const QString& cuenta, const QDateTime& fecha, bool& bloqueada);
};

// The pending amount of the account's bills not cancelled.
class TNURSaldoCartera : public TNURConsulta {
public:
    explicit TNURSaldoCartera(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    Money GetSaldo(const QString& cuenta);
};

// The debit and credit sums of one entry's lines.
class TNURTotalesAsiento : public TNURConsulta {
public:
    explicit TNURTotalesAsiento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    void GetTotales(int ejercicio, int numero, Money& debe, Money& haber);
};

// The fiscal year whose dates enclose the date: 0 when there is none, or
// with `lanzar` an EStop telling the user to create it.
class TNURBuscarEjercicio : public TNURConsulta {
public:
    explicit TNURBuscarEjercicio(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Buscar(bool lanzar, const QDateTime& fecha);
};

class TNURBuscarUltimoEjercicioCreado : public TNURConsulta {
public:
    explicit TNURBuscarUltimoEjercicioCreado(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Buscar();
};

class TNURBuscarPrimerEjercicioActivo : public TNURConsulta {
public:
    explicit TNURBuscarPrimerEjercicioActivo(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Buscar();
};

class TNURBuscarUltimoNumeroAsiento : public TNURConsulta {
public:
    explicit TNURBuscarUltimoNumeroAsiento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Buscar(int ejercicio);
};

class TNURBuscarUltimaLineaAsiento : public TNURConsulta {
public:
    explicit TNURBuscarUltimaLineaAsiento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Buscar(int ejercicio, int numero);
};

// The entries of a year.
class TNURContarAsientos : public TNURConsulta {
public:
    explicit TNURContarAsientos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Contar(int ejercicio);
};

// The entries of a year not in the journal.
class TNURContarAsientosEnElBorradorEjercicio : public TNURConsulta {
public:
    explicit TNURContarAsientosEnElBorradorEjercicio(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Contar(int ejercicio);
};

// The entries of the company, any year, not in the journal.
class TNURContarAsientosEnElBorrador : public TNURConsulta {
public:
    explicit TNURContarAsientosEnElBorrador(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Contar();
};

// The lines of draft entries that carry a VAT-book invoice. Verificar asks
// the user to pass those entries to the journal and opens the draft
// diagnosis until none is left (No stops silently with EAbort).
class TNURVerificarAsientosEnElBorradorConRegistroFactura : public TNURConsulta {
public:
    explicit TNURVerificarAsientosEnElBorradorConRegistroFactura(QObject* owner = nullptr,
                                                                 TkxConnection* connection = nullptr);
    int Contar();
    void Verificar();
};

// What opens the draft-entry diagnosis window modally; the accounting's
// window library sets it.
std::function<void()>& AbrirDiagnosisBorrador();

// The numbers of the opening (Tipo 0) or closing (Tipo 2) entries of a year,
// ascending, as texts; true when there is one.
class TNURListaAsientosDeApertura : public TNURConsulta {
public:
    explicit TNURListaAsientosDeApertura(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    bool Listar(int ejercicio, QStringList& lista);

protected:
    TNURListaAsientosDeApertura(QObject* owner, TkxConnection* connection, int tipo);
};

class TNURListaAsientosDeCierre : public TNURListaAsientosDeApertura {
public:
    explicit TNURListaAsientosDeCierre(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

// The lines of an entry that carry a VAT-book invoice.
class TNURBuscarLineasVinculadasAFacturas : public TNURConsulta {
public:
    explicit TNURBuscarLineasVinculadasAFacturas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    int Contar(int ejercicio, int numero);
};

// The posted balances of the accounts of the given chart levels (a level
// list, "1;3;5"), whose code begins with the prefix, of a year: the open
// query's rows Cuenta, DEBE, HABER, SALDO by code (the centres' twin adds
// Centro after Cuenta). Every value is bound.
class TNURListaSaldoActualSubcuentas : public TNURConsulta {
public:
    explicit TNURListaSaldoActualSubcuentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    TkxQuery& Abrir(int ejercicio, const QString& niveles, const QString& prefijo);

protected:
    TNURListaSaldoActualSubcuentas(QObject* owner, TkxConnection* connection, bool centros);

private:
    bool m_centros;
};

class TNURListaSaldoActualSubcuentasCentros : public TNURListaSaldoActualSubcuentas {
public:
    explicit TNURListaSaldoActualSubcuentasCentros(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

// The highest register number of a VAT book in a year, prepared for the
// import processes that own it (parameters PARA_EJERCICIO and PARAM_LIBRO).
class TNURBuscarUltimoNumeroRegistroFactura : public TNURConsulta {
public:
    explicit TNURBuscarUltimoNumeroRegistroFactura(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

} // namespace accounting
