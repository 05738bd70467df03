// Copying quotes and orders (TpuCopiarPedido, "Copiando..."): one step copies
// the document NumOrigen of kind TipoDoc either into a new document of the
// same kind dated Fecha, or, with NumDestino, line by line onto the end of
// that existing document (its header untouched). On the way the lines may be
// repriced with the tariffs of the day, emptied into a credit document
// ("Como Abono"), sorted by a field of the lines, and each copied line
// records what the customer bought, returned and specially ordered at the
// point of sale on the source document's date. The copy wizard runs it over
// many orders in its looping form; the line-import window runs one step.
// Each step reads the prices of all its lines' products at once, and its
// lines, each posted through the line's rules, are written together at its
// end.
#pragma once

#include "framework/data/kxProcessUnit.h"

#include <QDate>
#include <QString>

class TkxConnection;

namespace masters {
class TdcContadores;
class TspGetCotizacionMoneda;
} // namespace masters

namespace sales {

class TdcClientes;
class TdcClientesDirEnvio;
class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
class TqzVentasBuscarComision;
class TqzVentasBuscarIVA;
class TqzVentasBuscarPrecioYDtos;
class TTPVUnidadesVendidasCliente;
class TTPVUnidadesDevueltasCliente;
class TTPVUnidadesDevueltasAlmacen;
class TTPVEncargosCliente;

class TpuCopiarPedido : public TkxProcessUnit {
public:
    // On a connection of its own, made like `como` when one is given.
    explicit TpuCopiarPedido(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuCopiarPedido() override;

    // In.
    int TipoDoc = 2;                // 1 quote, 2 order: of the source and of the target
    QString NumOrigen;              // the source of the next step
    QString NumDestino;             // an existing target; empty: a new document
    QDate Fecha;                    // date of a new document and of its counter; today at construction
    bool ActualizarTarifas = false; // reprice every line
    bool ComoAbono = false;         // a credit document with every quantity 0
    QString OrdenarLineas;          // field of the lines the copy follows; empty: Linea

    // Out, read by the progress event after each step (TipoDoc is the
    // target's kind).
    QString NumCreado;     // number of the target
    QString NombreCliente; // its VenNombre

protected:
    void ProcessStep() override;

private:
    // Forgets what the previous run found (VAT percentages, sale costs,
    // point-of-sale figures).
    void BeforeProcess() override;
    // The lines still kept are written (BeforeCommit), or dropped with the
    // run that failed (AfterProcess).
    void BeforeCommit() override;
    void AfterProcess() override;
    // The new target header, posted.
    void CrearCabecera();
    // The current source line appended to the target, posted.
    void CopiarLinea();
    // Reads for the step's lines what they would read one by one.
    void LeerDeUnaVez();
    // Writes the target lines posted and kept for writing together.
    void EscribirLineas();

    struct TPrivado;
    TPrivado* d = nullptr;
};

} // namespace sales
