// What the history of an account proposes while an entry or a VAT-book
// invoice is typed by hand: the counterpart of a line of an entry model
// (the lines that followed the account the last time it was used with that
// model), the kind and bank of the account's last bill, and the kind and
// rates of its last invoice in a VAT book. Each reads the open company's
// rows through the connection given (none: a read-only one of its own) with
// one query prepared once.
#pragma once

#include "accounting/qmZEV.h"
#include "framework/data/kxMoney.h"

#include <QList>
#include <QString>

namespace accounting {

// The last entry line of the company with the account and the model (by
// year, date and line number, newest first), the line being edited left
// out, and the lines of its entry from it on, in line order.
class TqzBuscarContrapartida : public TNURConsulta {
public:
    explicit TqzBuscarContrapartida(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Runs the query for the account and model, leaving out the line
    // (ejercicio, numero, linea); true when it found rows. A blank account
    // answers false without a query.
    bool Preparar(int empresa, const QString& cuenta, int linea, int numero, int ejercicio, int modelo);
    // The account and centre used on that model line in the prepared
    // entry: false when the line is not found before the lines of another
    // model begin (that model in modeloSiguiente) or the entry ends.
    bool GetCuentaModeloLinea(int modeloLinea, QString& cuenta, int& modeloSiguiente, QString& centro) const;
    // The counterpart: the account and centre of the last line of the
    // prepared model (or without a model); false, with what was gathered,
    // when the lines of another model begin (that model in modeloSiguiente).
    bool GetContrapartida(QString& cuenta, QString& centro, int& modeloSiguiente) const;

    // The account and model of the last preparation.
    const QString& Cuenta() const { return m_cuenta; }
    int Modelo() const { return m_modelo; }

private:
    struct TFila {
        int modelo;
        int modeloLinea;
        QString cuenta;
        QString centro;
    };
    QList<TFila> m_filas;
    QString m_cuenta;
    int m_modelo = 0;
    bool m_hayFilas = false;
};

// The bill kind and bank of the account's bill with the highest number.
class TqzBuscarDatosUltimoEfecto : public TNURConsulta {
public:
    explicit TqzBuscarDatosUltimoEfecto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // False, with empty outputs, when the account has no bill.
    bool Buscar(const QString& cuenta, QString& tipoEfecto, QString& banco);
};

// The kind, withholding rate, first VAT line's rates and deductible share
// and the operation description of the account's last invoice in a VAT
// book (0 received, 1 issued), by year and register number.
class TqzBuscarDatosUltimaFactura : public TNURConsulta {
public:
    explicit TqzBuscarDatosUltimaFactura(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // False with the defaults when the account has no invoice in the book:
    // kind 0, no withholding, the company's usual VAT and surcharge rates of
    // the book, 100 % deductible, no description. The issued book's
    // deductible share is always 100.
    bool Buscar(const QString& cuenta, int libro, int& tipo, Money& irpfPorc, Money& porcIVA, Money& porcRE,
                Money& porcDeducible, QString& descripcionOperacion);
};

} // namespace accounting
