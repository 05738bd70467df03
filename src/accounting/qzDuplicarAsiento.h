// The copy of a journal entry to a new date, with a new concept, document
// and amount, and the one-line entry other modules make.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>

class TkxConnection;

namespace accounting {

class TdcZEVAsientosCab;
class TdcZEVAsientosLin;
class TdcZEVEjercicios;
class TNURBuscarEjercicio;

class TpcDuplicarAsiento : public QObject {
public:
    // Works on `connection`; nullptr: a connection of its own.
    explicit TpcDuplicarAsiento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcDuplicarAsiento() override;

    TkxConnection& Connection() const { return *m_connection; }

    // Selects the source entry by its key [Ejercicio, Numero] (the
    // record-not-found error when missing), opens its lines by Linea and
    // sets the defaults: today, and the concept, document and amount of
    // its first line.
    void Cargar(const Variant& key);
    // Whether the source entry has lines.
    bool TieneLineas() const;

    QDate NuevaFecha;
    QString NuevoConcepto;
    QString NuevoDocumento;
    Money NuevoImporte;

    // Copies the source entry to NuevaFecha, in one transaction, and gives
    // the key [Ejercicio, Numero] of the copy. The date is checked first
    // (the year exists, is open and suits the entry's type): a refused date
    // writes nothing. The copy is a draft; each line keeps Linea, account,
    // sign, centre, invoice book and model, and starts unticked, with no
    // bill and no ticking date. A line with the first line's concept
    // (document) takes the new one when it changed; a changed amount goes
    // to the lines of the first line's amount, and the others are scaled
    // by new / old amount to the company's decimals (all 0 when the new
    // amount is 0).
    void Duplicar(Variant& newKey);

    // A new normal entry of one line (10000) dated `fecha`, in one
    // transaction; gives its key [Ejercicio, Numero].
    void CrearAsiento(const QString& cuenta, const QString& concepto, Variant& newKey, Money importe,
                      const QString& signo, const QString& documento, const QString& centro, const QDate& fecha);

private:
    // The year of the date, selected and checked for an entry of `tipo`.
    int EjercicioDe(const QDate& fecha, int tipo);
    // Appends the new header of the year (selected) and posts it with the
    // next number of the year.
    void NuevaCabecera(int ejercicio, int tipo, const QDate& fecha);

    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
    TdcZEVAsientosCab* m_cab = nullptr;
    TdcZEVAsientosLin* m_lin = nullptr;
    TdcZEVAsientosCab* m_nuevaCab = nullptr;
    TdcZEVAsientosLin* m_nuevaLin = nullptr;
    TdcZEVEjercicios* m_ejercicios = nullptr;
    TNURBuscarEjercicio* m_buscarEjercicio = nullptr;
};

} // namespace accounting
