// The rules of the customer card on its customer component: the automatic
// code from the customers' counter (kind 1, series 0) and the number given
// back, a typed code that moves to its customer, the ledger account derived
// and checked, the tax identifier, location codes, e-mails, postcode and
// energy surcharge as typed, the checks before a post, the ledger account
// brought in line after it, the linked-files folder before a delete, and
// what a user limited to read or to his sales agent's customers may do.
// What the supplier card shares lives in masters::TpcFichaMaestro. The
// card window (TqzVE002) installs them; they touch no widget.
#pragma once

#include "masters/pcFichaMaestro.h"

#include <QString>

#include <functional>

class TField;
class TkxConnection;

namespace accounting {
class TNURSincronizacionGestionConCuentas;
}

namespace sales {

class TdcClientes;
class TqzBuscarNIFDuplicado;

inline constexpr int kContadorClientes = 1;

// The customer's folder of linked files: "Clientes\" + code.
QString CarpetaVinculosCliente(int codigo);
// The text of the card's information bar: "BAJA " when Estatus is 1,
// "BLOQUEADO " when blocked, then the warning text.
QString TextoBarraCliente(const TdcClientes& clientes);
// The web address a customer's page opens: only http and https; a text
// without a scheme becomes an https address. Empty: nothing is opened.
QString DireccionWebCliente(const QString& text);
// The addresses "Enviar EMail..." writes to: EMail1, or EMail1;EMail2.
QString DireccionesEMailCliente(const TdcClientes& clientes);
// Whether the user may only read customers (customers permission "Lectura").
bool ClientesSoloLectura();
// Whether the user sees only his own sales agent's customers.
bool ClientesDeSuVendedor();

class TpcFichaCliente : public masters::TpcFichaMaestro {
public:
    TpcFichaCliente(QObject* owner, TkxConnection* connection, TdcClientes* clientes);
    ~TpcFichaCliente() override;

    // Installs the rules on the component's fields and record events (they
    // run before the component's own rules of the same event).
    void Seguir();

    // New customer: the cash payment method, the user's sales agent and the
    // automatic code.
    void NuevoCliente();

    // Loads the customer of the code, leaving any pending edit; a customer
    // the user may not see stops with its message and the shown one stays.
    // False when there is none.
    bool MostrarCliente(int codigo) { return MostrarRegistro(codigo); }
    // Whether the user may see the customer (his sales agent's limit).
    static bool Visible(const QString& vendedor);

    // After a post: the ledger account created or brought in line.
    void SincronizarCuenta() override;

protected:
    void NuevoRegistro() override { NuevoCliente(); }
    void AntesDeGrabar() override;
    // The ledger account and the invoice-to customer of the code.
    void CodigoNuevo(int codigo) override;
    // A customer of another sales agent stops with its message.
    void ComprobarOtro(const TkxDataComponent& otro) override;
    // The other customers of the identifier.
    void NIFGuardado(const QString& nif) override;
    TkxDataComponent* CrearComprobacion() override;

private:
    void BeforeDelete();
    void RecargoTecleado(TField* field, const QString& text);

    TdcClientes* m_clientes;
    TqzBuscarNIFDuplicado* m_nifDuplicado = nullptr;
    accounting::TNURSincronizacionGestionConCuentas* m_sincronizacion = nullptr;
};

} // namespace sales
