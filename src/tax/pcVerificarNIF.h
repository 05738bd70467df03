// The check of a tax identifier and a name at the tax agency, and the
// replacement of the fiscal name that the program keeps for that
// identifier by the one the agency holds: in the customers, suppliers,
// chart of accounts and VAT books. The check window (TqzZEV590) only shows
// and asks; the rules are here.
#pragma once

#include "framework/data/kxDBComponent.h"

#include <QString>
#include <QStringList>

#include <functional>

class TkxConnection;

namespace tax {

// Refuses (EStop) an identifier kind the agency does not check: only a
// Spanish identifier (kinds 0 and 1) or an intra-community one (2) pass,
// "Solo es posible verificar un NIF del estado Español o un NIF
// Intracomunitario".
void ComprobarTipoNIFVerificable(int tipoNIF);
// The kind of check of a TipoNIF: 1 (NIF-IVA, intra-community) for 2, else
// 0 (NIF).
int TipoIDVerificacionNIF(int tipoNIF);

// What the agency answered.
enum class TResultadoVerificacionNIF {
    NoIdentificado, // "ERROR: NIF o Nombre no identificados"
    Identificado,   // the name the agency holds is the one given (any case)
    OtroNombre,     // identified under another name
};
struct TVerificacionNIF {
    TResultadoVerificacionNIF Resultado = TResultadoVerificacionNIF::NoIdentificado;
    QString NombreAgencia;
};

// Asks the agency: the EU VAT service for tipoID 1, the agency's identifier
// service otherwise, with the name's accented capitals made plain and every
// text cut to 255 characters, as the current company's holder with its
// certificate. Refuses (EStop) an empty identifier (rotuloNIF + " No puede
// quedarse sin rellenar."), a company without tax identifier and a user
// without the SII right; the library's errors reach the caller as they are.
TVerificacionNIF VerificarNIFAgencia(TkxConnection* connection, int tipoID, const QString& nif, const QString& nombre,
                                     const QString& rotuloNIF);

// A table that keeps a fiscal name by tax identifier, in the order of the
// report: "· Actualizado en " + Texto. Its rows are those of the current
// company whose NIF is the one given (and, when Condicion adds to them, its
// own columns, and Fila takes the row); Columna takes the new name through
// the table's own data component (its stamps and audit trail).
struct TNombreFiscalNIF {
    int Orden = 0;
    QString Texto;
    QString Columna;
    TkxDataComponentFactory Componente = nullptr;
    // More conditions on the rows (column, operator, value), or none.
    std::function<void(TkxConnection* connection, QStringList& campos, VariantList& operadores, VariantList& valores)>
        Condicion;
    // Whether a selected row takes the name, or every one.
    std::function<bool(const TkxDataComponent& fila)> Fila;
};
// A higher area's table (the customers, the suppliers); the chart of
// accounts and the VAT books are tax's own.
void RegisterNombreFiscalNIF(const TNombreFiscalNIF& tabla);

// The "Nombre Fiscal" of every row of the registered tables with the
// identifier, in one transaction (all or none): the report's lines, each
// "· Actualizado en " + the table's text + "\r\n" for a table with rows;
// empty when no table had any. The book invoices are those dated from 1
// January of the company's first open year whose SII_Estado is below 3, a
// null state (to register) among them; none when no year is open. Refuses (EStop) a user without the SII
// right.
QString ActualizarNombreFiscalNIF(TkxConnection* connection, const QString& nif, const QString& nombre);

} // namespace tax
