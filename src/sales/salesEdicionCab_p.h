// The header rules and copy routines that delivery notes, quotes and
// orders share: they work on the data components (TkxDataComponent&), and
// the few steps in which the documents differ are parameters.
#pragma once

#include "framework/data/kxVariant.h"

#include <QString>
#include <functional>

class TField;
class TkxDataComponent;

namespace sales {

class TcCreditoDisponibleCliente;
class TdcClientes;
class TqzBuscarDatosCentro;

// Whether the component's record is being edited or inserted.
bool salesEditando(const TkxDataComponent& dc);

// "No tiene permiso para cambiar precios"
extern const QString kSinPermisoCambiarPrecios;
// A user without the right to change prices: the line's price, discounts,
// quantity to invoice and cost stay unchangeable in the controls, which say
// why to a key.
void salesPreciosSoloLectura(TkxDataComponent& lin);

// --- series and centre (the numbering is documents' frame's) -----------

// Validate of Serie: refused once the header is edited or has a number.
void salesValidarSerieCabecera(TkxDataComponent& cab);
// Change of Serie: the company's VAT-exempt series makes the header exempt.
void salesCambiarSerieCabecera(TkxDataComponent& cab, TField* serie);
// Validate of Centro: a centre that does not exist is refused with the
// missing-key message; the found one gives its series and warehouse.
void salesValidarCentroCabecera(TqzBuscarDatosCentro& buscar, TField* centro, int& serieCentro, QString& almacenCentro);
// Change of Centro: a new header takes the centre's series (and loses its
// number); every edited header takes the centre's warehouse when it has one.
void salesCambiarCentroCabecera(TkxDataComponent& cab, TField* centro, int serieCentro, const QString& almacenCentro);
// The defaults of a new header: the central warehouse, the centre and the
// business accounting group.
void salesValoresCabeceraNueva(TkxDataComponent& cab, const QString& centro);

// --- customer ----------------------------------------------------------

// Validate of the header's customer: a change on a stored header is
// confirmed first (No aborts silently); the customer must exist; its
// warnings; the credit control of its invoice-to customer.
void salesValidarClienteCabecera(TkxDataComponent& cab, TField* campo, TdcClientes& clientes,
                                 TcCreditoDisponibleCliente& credito);
// Runs the customer's fill; when it raises, the header is cancelled (and a
// new one appended when it was new) and the error goes on.
void salesRellenarClienteCabecera(TkxDataComponent& cab, const std::function<void()>& rellenar);

// --- copy routines -----------------------------------------------------

// Where the fill from a customer differs between documents.
struct TRellenoCliente {
    bool VendedorSiempre = true;       // false: only a set agent is copied
    bool IRPFSiempre = true;           // false: only in regime 0
    const char* CampoDocumento = "";   // the document's own field ...
    const char* CampoCliente = "";     // ... and the customer's it takes
    bool FraClienteAntesRecargo = true; // FraCliente before the energy surcharge
};
// Delivery notes: a set agent only, withholding in regime 0, whether the
// note is valued; FraCliente last.
inline constexpr TRellenoCliente kRellenoClienteAlbaran{false, false, "ValorarAlbaran", "ValorarAlbaran", false};
// Quotes and orders: the agent and withholding always, the point-of-sale
// destination warehouse; FraCliente before the energy surcharge.
inline constexpr TRellenoCliente kRellenoClienteDocumento{true, true, "AlmacenDestinoTPV", "AlmacenTPV", true};
void salesFillCabFromCliente(TkxDataComponent& cab, TkxDataComponent& cliente, const TRellenoCliente& opciones);
void salesFillEnvioFromDirEnvio(TkxDataComponent& cab, TdcClientes& cliente, TkxDataComponent& dirEnvio);
void salesFillLinFromProducto(TkxDataComponent& lin, TkxDataComponent& producto);
void salesAssignTipoIVALin(TkxDataComponent& cab, TkxDataComponent& lin, TkxDataComponent& producto);
void salesAssignIVARELin(TkxDataComponent& cab, TkxDataComponent& lin, TkxDataComponent& tiposIVA);
void salesFillCabFromProyecto(TkxDataComponent* proyectos, TkxDataComponent* cab);

} // namespace sales
