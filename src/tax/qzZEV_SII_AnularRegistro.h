// The annulment, in the tax agency's immediate supply system (SII), of the
// book invoice of a line of a draft journal entry: the invoice stays in the
// book marked to be annulled there, emptied of its bases and amounts, and
// the line no longer points at it.
#pragma once

class TkxConnection;

namespace tax {

class TqzZEV_SII_AnularRegistro {
public:
    explicit TqzZEV_SII_AnularRegistro(TkxConnection* connection) : m_connection(connection) {}

    // For the line (year, entry number, line): a missing entry or line
    // raises the data component's not-found error; refuses (EStop) an
    // entry not in the draft, a line without invoice, an invoice not
    // registered in the SII, a closed year or a date outside it, and a
    // declared VAT period; asks (a warning) "FACTURA REGISTRADA EN EL
    // SISTEMA SII" with the options "Marcar como ANULADA en el Sistema SII",
    // described with the invoice's number and date, and "Cancelar" (the
    // one checked). Confirmed, in one transaction of the connection given
    // (joining the caller's): the invoice gets SII_Estado 2 and SII_Anulado
    // 1, no entry, no withholding and no amounts, its comment prefixed with
    // "ANULADA EN EL SISTEMA SII" (no separator), its bases deleted; the
    // line's FacturaLibro and FacturaNumero are emptied. True when done,
    // false when cancelled; a failure leaves nothing changed.
    bool Anular(int ejercicio, int numero, int linea);

private:
    TkxConnection* m_connection;
};

} // namespace tax
