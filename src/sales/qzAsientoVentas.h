// The journal entry of a sales invoice: TpuAsiento turns one invoice into
// one entry in memory (customer debit, sales credits per accounting-group
// pair, VAT and surcharge credits per rate, withholding, outlays,
// financing, special tax, stock cost, the amount collected on the spot,
// the VAT-book record and the bills) and posts it through the posting
// engine in the company the series decides, or writes it to an export
// file; the invoice is then "Contabilizada".
//
// TpuAsiento opens no transaction: its callers bracket it (the posting
// window for the whole run, the invoicing for its own work). Each invoice
// is read in a handful of statements prepared once on the connection.
#pragma once

#include "accounting/qzAsiento.h"

#include <QDateTime>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TkxConnection;

namespace sales {

// The accounts of the posting, kept as all-users variables of the posting
// window (TqzVE413) under the names of the members.
struct TAsientoParametros {
    QString CuentaPPago = QStringLiteral("66530001");    // prompt-payment discount granted (positive financing)
    QString CuentaFinan = QStringLiteral("76900001");    // financing charged (negative financing)
    QString CuentaIRPF = QStringLiteral("47300002");     // withholding when the invoice names no type
    QString CuentaSuplidos = QStringLiteral("43800001"); // outlays
    QString CuentaImpuestoEspecial;                      // special tax of the lines; empty: stays in sales
    bool ContabilizarExistencias = false;                // also the cost of the goods against stock

    // The window class whose all-users variables hold them.
    static QString ClaseVariables() { return QStringLiteral("TqzVE413"); }
    // Reads the variables of the current company (defaults for the absent).
    void Cargar(TkxConnection* connection);
    // Writes them (ContabilizarExistencias as 0 or 1).
    void Guardar(TkxConnection* connection) const;
};

// One entry a run generated (a row of "ListaAsientos").
struct TAsientoGenerado {
    int Empresa = 0;
    int16_t Ejercicio = 0;
    QString Titulo;
    QDateTime Fecha;
    int Numero = 0;
};

class TpuAsiento : public QObject {
    Q_OBJECT
public:
    // Works on the caller's connection (required); loads the parameters.
    explicit TpuAsiento(QObject* owner, TkxConnection* connection);
    ~TpuAsiento() override;

    // Settings.
    QString Clase = QStringLiteral("A"); // "B": no VAT-book record
    bool ConDiagnosis = false;           // post with the engine's check
    uint8_t ModoExportacion = 0;         // 0 post; 1 "Asientos.txt"; 2 "SUENLACE.DAT"
    QString CarpetaExportacion;
    QString EmpresaExportacion; // empty: the current company
    int DigitosCuenta = 0;      // 0: the company's

    // Results of the last invoice.
    int Empresa = 0;
    int16_t Ejercicio = 0;
    int Numero = 0;
    QDateTime Fecha;
    QString Titulo;
    QString FicheroExportado;

    TAsientoParametros& Parametros() { return m_parametros; }

    // Builds the entry of the invoice into Asiento() without writing
    // anything (the refusals of the posting are raised here).
    void ConstruirAsiento(const QString& numero);
    // Builds and posts (or exports) the entry; marks the invoice posted and
    // links its bills to the VAT-book invoice. Errors propagate.
    void AsentarFactura(const QString& numero);

    // Posts the invoices in the order given, in one transaction of the
    // connection: any error rolls the whole run back (no invoice of it stays
    // posted, no number is taken) and is raised again. alEmpezar, when set,
    // is told each invoice before it is posted.
    QList<TAsientoGenerado> AsentarFacturas(const QStringList& numeros,
                                            const std::function<void(const QString&)>& alEmpezar);

    // A run of postings inside the caller's transaction, one AsentarFactura
    // after another, from EmpezarLote to TerminarLote (as AsentarFacturas
    // runs): the run's reads kept, the entries written and checked in
    // batches and the balance sums applied once per account and period
    // (TNURAsiento::EmpezarLote). TerminarLote() writes and checks what is
    // left (errors propagate: call it before the commit); TerminarLote(false)
    // drops it on the way to a rollback. VolcarLote writes and checks what
    // is gathered so far, the run going on (before another unit reads the
    // entries posted).
    void EmpezarLote();
    void VolcarLote();
    void TerminarLote(bool escribir = true);
    // Inside a run begun with EmpezarLote: posts the invoices in the order
    // given, their rows read together, kFacturasPorLectura at a time.
    void AsentarFacturasDelLote(const QStringList& numeros, const std::function<void(const QString&)>& alEmpezar = {},
                                QList<TAsientoGenerado>* generados = nullptr);
    static constexpr int kFacturasPorLectura = 200;

    // The entry last built, its group and counterpart accumulations.
    accounting::TAsiento& Asiento();
    accounting::TContrapartidasGrupos& Grupos();
    accounting::TContrapartidas& Contrapartidas();
    // The engine the entries are posted through.
    accounting::TNURAsiento& Motor();

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
    TAsientoParametros m_parametros;
};

} // namespace sales
