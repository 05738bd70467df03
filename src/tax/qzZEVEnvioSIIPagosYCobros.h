// The payments of received invoices and the collections of issued invoices
// under the cash criterion of VAT (ZEVFacturasIVACaja) sent to the tax
// agency's SII: the list of the movements still to send
// (TdcPagosCobrosPendientesEnvioSII) and the sender
// (TqzZEVEnvioSIIPagosYCobros), which writes them in batches into
// payments-and-collections record-set files, hands them to the library
// (payments: LRPagosRecibidas, collections: LRCobrosEmitidas) and writes
// the agency's answer back into the movements, the invoices' history and
// the list. A movement goes out only once its invoice was itself sent;
// only the registration exists for these books.
#pragma once

#include "framework/data/kxMemData.h"
#include "tax/siiComunicacion.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class TkxConnection;
class Variant;

namespace accounting {
class TdcZEVFacturasCab;
class TdcZEVFacturasSIILog;
} // namespace accounting

namespace taxlib {
class TdmPagosCobrosSII;
}

namespace tax {

class TdcZEVFacturasIVACajaSII;
class TdcZEVFacturasIVACajaSIIConsulta;

// The movements still to send of a period, one row each, with the text of
// what went wrong with them (Incidencia).
class TdcPagosCobrosPendientesEnvioSII : public TkxMemoryDataComponent {
public:
    TdcPagosCobrosPendientesEnvioSII(QObject* owner, const QString& name, TkxConnection* connection);
    ~TdcPagosCobrosPendientesEnvioSII() override;

    // Empties the list and appends the pending movements of the period
    // (libro 0 both books, 1 received, 2 issued; the invoices' book date
    // from the start of desde to the end of hasta), ordered as the
    // movements are sent.
    void Cargar(int libro, const QDate& desde, const QDate& hasta);
    // Positions on the row of the movement key "Ejercicio|Libro|Numero|Lin";
    // false (and the cursor where it was) when none has it.
    bool Localizar(const QString& clave);
    TdcZEVFacturasIVACajaSIIConsulta* Movimientos() const { return m_movimientos; }

protected:
    void DefineFields() override;

private:
    TdcZEVFacturasIVACajaSIIConsulta* m_movimientos = nullptr;
};

class TqzZEVEnvioSIIPagosYCobros : public TqzZEVBaseComunicacionSII {
public:
    explicit TqzZEVEnvioSIIPagosYCobros(TkxConnection* connection);
    ~TqzZEVEnvioSIIPagosYCobros() override;

    TdcPagosCobrosPendientesEnvioSII* Pendientes() const { return m_pendientes; }
    TdcZEVFacturasIVACajaSII* Movimientos() const { return m_movimientos; }
    taxlib::TdmPagosCobrosSII* RecordSet() const { return m_recordSet.get(); }

    // The filter: 0 both books, 1 received, 2 issued; the invoices' book dates.
    void SetFiltro(int libro, const QDate& desde, const QDate& hasta);
    int Libro() const { return m_libro; }
    const QDate& Desde() const { return m_desde; }
    const QDate& Hasta() const { return m_hasta; }

    // Fills the list with the filter.
    void CargarPendientes();
    // Sends every pending movement of the filter: the payments of the
    // received book, then the collections of the issued book.
    void EnviarPendientes();
    // Sends, in batches of TamanoLote, the selected movements of the book
    // (0 received, 1 issued) in the state of the operation (only 0).
    void EnviarLote(int libro, int operacion);
    // Writes the answers of the record set just read back.
    void ProcesarRespuesta(int operacion);
    // The history row of the current movement's invoice.
    void EscribirLog(const QString& resultado);
    // The movement key a message names after " {Clave:", empty for none.
    static QString ExtraerClave(const QString& mensaje);
    void LimpiarIncidencias();
    // The agency's code of a means of payment (ZEVFacturasIVACaja.Medio):
    // 0 "05" (bank account), 1 "02" (cheque), 2 "04" (other), 3 "03" (not
    // collected or paid); anything else (null included) empty.
    static QString MedioSII(const Variant& medio);

    int TamanoLote = 10000;
    // The warnings and error boxes of the write-back (the message routines
    // when not set).
    std::function<void(const QString&)> OnAviso;
    std::function<void(const QString&)> OnError;

private:
    void AnadirRegistro();
    void EnviarArchivo(int libro, int operacion);
    bool AnotarIncidencia(const QString& mensaje);

    TdcPagosCobrosPendientesEnvioSII* m_pendientes = nullptr;
    TdcZEVFacturasIVACajaSII* m_movimientos = nullptr;
    accounting::TdcZEVFacturasCab* m_facturas = nullptr;
    accounting::TdcZEVFacturasSIILog* m_log = nullptr;
    std::unique_ptr<QObject> m_owner;
    std::unique_ptr<taxlib::TdmPagosCobrosSII> m_recordSet;
    int m_libro = 0;
    QDate m_desde;
    QDate m_hasta;
    QDateTime m_fechaEnvio;
    QSet<QString> m_clavesLog;
};

} // namespace tax
