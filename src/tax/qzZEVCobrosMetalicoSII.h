// The yearly cash receipts sent to the tax agency's SII: every customer
// from whom the company collected more than 6,000.00 in cash in a year.
// TqzZEVCobrosMetalicoSII builds the year's list from the agency's own
// records (asked through the library) and from the cash desks' collections
// (the form-347 cash readers, by sales invoice and by account), compares
// them and sends the registrations and modifications in record-set files.
//
// The list (TdcCobrosMetalicoSII) has one row per counterpart: what the
// books say (ImporteTotal), what the agency holds (SII_*), what has to be
// sent (Estado: 0 register, 1 modify, 3 nothing) and the messages of the
// row (Incidencia, joined with "; ").
#pragma once

#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"
#include "tax/siiComunicacion.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TkxConnection;

namespace taxlib {
class TdmCobrosSII;
}

namespace tax {

class TMovimientosEfectivoCajaPorCuenta;
class TMovimientosEfectivoCajaPorFraVentas;

// The options of the list's TipoID (the TipoNIF numbering, 0 to 7), of its
// Estado (the book invoices' SII states, 0 to 4) and of its
// SII_EstadoHacienda (0 to 3).
const QStringList& OpcionesTipoIDCobrosSII();
const QStringList& OpcionesEstadoCobrosSII();
const QStringList& OpcionesEstadoHaciendaCobrosSII();

// The legal duty: a customer is declared when the cash collected in the
// year is above this amount (6,000.00), so from 6,000.01 on.
Money LimiteCobrosMetalicoSII();

// The list, data set "TdcCobrosMetalicoSII".
class TdcCobrosMetalicoSII : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override;
};

class TqzZEVCobrosMetalicoSII : public TqzZEVBaseComunicacionSII {
public:
    explicit TqzZEVCobrosMetalicoSII(TkxConnection* connection);
    ~TqzZEVCobrosMetalicoSII() override;

    TkxMemoryDataSet* Lista() const;
    int Ejercicio = 0;
    // Records per library call.
    int TamanoLote = 10000;

    // Builds the list of the year: the agency's records first, then the
    // cash of the books added per identifier; counterparts the agency does
    // not hold with 6,000.00 or less dropped; what to send decided; sorted
    // by "Pais;TipoID;NIF". A failure of the agency's query ends it with the
    // library's message.
    void Calcular();
    // Sends the rows to register (Estado 0), then those to modify (1), and
    // goes to the first row. A row is sent once per send: one whose
    // registration the agency answered stays to modify for the next send.
    void Enviar();

    // Steps.
    void EnviarLote(int operacion);
    void ProcesarRespuesta(int operacion);
    void AcumularImporte(const QString& nif, const Money& importe);
    // On the current row.
    void AnadirIncidencia(const QString& texto);
    // The row Id a library message names (" {Clave:<Id>}"); 0 when none or
    // when it is not a number.
    static int ExtraerId(const QString& mensaje);

private:
    QObject m_propietario;
    TdcCobrosMetalicoSII* m_lista = nullptr;
    TMovimientosEfectivoCajaPorCuenta* m_porCuenta = nullptr;
    TMovimientosEfectivoCajaPorFraVentas* m_porFactura = nullptr;
    std::unique_ptr<taxlib::TdmCobrosSII> m_cobros;
    int m_contador = 0;
    // The rows the agency holds (their Id): they stay whatever the books say.
    QSet<int> m_enHacienda;
    // The row whose record the library refused by name in the current
    // batch: its message is kept when the answer is read.
    int m_idRechazado = 0;
    // The rows answered during the current send: a registration that comes
    // back to modify is not sent again by the same send.
    QSet<int> m_respondidos;
};

} // namespace tax
