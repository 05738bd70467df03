// The collection files of the older Spanish banking norms: CSB 19 (direct
// debits) and CSB 58 (advances on collections, "al descuento"). TCSBRemesa
// holds one collection remittance in memory, lists its incidences and
// writes it as 162-character records ended by carriage return and line
// feed, in Windows-1252. It knows nothing of the database: the remittance
// process fills it.
#pragma once

#include "framework/data/kxCCC.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace portfolio {

// One debit of the remittance.
class TCSBRemesaLin {
public:
    QString Cuenta;         // the debtor's ledger account: the debtor reference
    QString CuentaBancaria; // the debtor's 20-digit account
    QString Nombre;
    QString Domicilio;
    QString CPostal;
    QString Poblacion;
    Money Importe;
    QString Documento;
    int NumeroVto = 0;
    QDate FechaFactura;
    QDate FechaVto;
    QString Concepto;
};

class TCSBRemesa {
public:
    bool Norma58 = false;             // false: CSB 19; true: CSB 58
    bool RegistrosOpcionales = false; // the address record after each debit
    QString NumeroRemesa;
    QDate FechaPresentacion;
    QDate FechaCargo;
    QString NIFPresentador; // upper-cased, only 0-9 and A-Z (SetNIFPresentador)
    QString Sufijo = QStringLiteral("001");
    QString NombrePresentador;
    QString CuentaPresentador; // bank 4, branch 4, control 2, account 10
    QString CuentaRiesgo;
    QString IdentificadorCedente;
    QString PoblacionPresentador; // CSB 58
    QString CodigoProvincia;      // CSB 58

    void Clear() { m_lineas.clear(); }
    TCSBRemesaLin& Add();
    TCSBRemesaLin& Items(int index) { return *m_lineas.at(static_cast<size_t>(index)); }
    const TCSBRemesaLin& Items(int index) const { return *m_lineas.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(m_lineas.size()); }

    void SetNIFPresentador(const QString& nif) { NIFPresentador = StripToAlphanumeric(nif); }

    // The incidences, one a line joined by carriage return and line feed;
    // empty when all is well.
    QString Validar() const;
    // The records of the file, in order, without line ends.
    QStringList Registros() const;
    // Stops (EStop) without lines or folder; otherwise Exportar.
    QString GenerarFichero(const QString& carpeta, bool preguntar = true) const;
    // Writes "<folder>/REMESA_<number>.TXT" and returns its name.
    QString Exportar(const QString& carpeta, bool preguntar = true) const;

private:
    std::vector<std::unique_ptr<TCSBRemesaLin>> m_lineas;
};

} // namespace portfolio
