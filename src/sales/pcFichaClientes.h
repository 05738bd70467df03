// The rules of the customer card on its customer component: the automatic
// code from the customers' counter (kind 1, series 0) and the number given
// back, a typed code that moves to its customer, the ledger account derived
// and checked, the tax identifier, location codes, e-mails, postcode and
// energy surcharge as typed, the checks before a post, the ledger account
// brought in line after it, the linked-files folder before a delete, and
// what a user limited to read or to his sales agent's customers may do.
// The card window (TqzVE002) installs them; they touch no widget.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TField;
class TkxConnection;

namespace accounting {
class TNURSincronizacionGestionConCuentas;
}
namespace masters {
class TdcContadores;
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

class TpcFichaCliente : public QObject {
public:
    TpcFichaCliente(QObject* owner, TkxConnection* connection, TdcClientes* clientes);
    ~TpcFichaCliente() override;

    // Installs the rules on the component's fields and record events (they
    // run before the component's own rules of the same event).
    void Seguir();

    // New customer: the cash payment method, the user's sales agent and the
    // automatic code.
    void NuevoCliente();
    // The next number of the customers' counter as code; when a customer
    // has it already, the counter is brought to the highest code first.
    void AsignarCodigoAutomatico();
    int NumeroTomado() const { return m_numeroTomado; }
    bool NumeroDeContador() const { return m_numeroDeContador; }

    // What a typed code did.
    enum class TCodigoTecleado { Nada, Movido, Inexistente, InsercionAbandonada, Nuevo };
    // A code typed in the code field (the field holds it already): editing,
    // the record is left for the customer of that code, or "Codigo
    // Inexistente: " is shown; inserting, an existing code abandons the
    // insert for that customer, a new one derives account and invoice-to.
    TCodigoTecleado CodigoTecleado(const QString& text);
    // Loads the customer of the code, leaving any pending edit; a customer
    // the user may not see stops with its message and the shown one stays.
    // False when there is none.
    bool MostrarCliente(int codigo);
    // Whether the user may see the customer (his sales agent's limit).
    static bool Visible(const QString& vendedor);

    // Writes postcode, town, province and (into an empty one) country, as
    // the postcode picker returns them.
    void RellenarCodigoPostal(const QString& cp, const QString& poblacion, const QString& provincia, const QString& pais);
    // Opens the postcode picker on several matches of a postcode; false
    // when closed without choice. Unset: nothing is filled.
    std::function<bool(const QString& cp, QString& cpElegido, QString& poblacion, QString& provincia, QString& pais)>
        ElegirCodigoPostal;
    // Called when a typed code moved the window or must take the focus back.
    std::function<void(TCodigoTecleado)> OnCodigoTecleado;

    // Copies the model customer's fields into the new record, except its
    // code, dates, operator, ledger account and invoice-to customer. False
    // when the model does not exist.
    bool CopiarModelo(int modelo);

    // After a post: the ledger account created or brought in line.
    void SincronizarCuenta();

private:
    void OnNewRecord();
    void BeforePost();
    void AfterPost();
    void AfterCancel();
    void BeforeDelete();
    void DevolverNumero();
    bool ExisteCliente(int codigo);
    int CodigoMaximo();
    void CuentaContableTecleada(TField* field, const QString& text);
    void NIFTecleado(TField* field, const QString& text);
    void EMailValidado(TField* field);
    void CodigoPostalCambiado(TField* field);
    void RecargoTecleado(TField* field, const QString& text);
    masters::TdcContadores* Contadores();
    TdcClientes* Comprobacion();

    TkxConnection* m_connection;
    TdcClientes* m_clientes;
    TdcClientes* m_comprobacion = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    TqzBuscarNIFDuplicado* m_nifDuplicado = nullptr;
    accounting::TNURSincronizacionGestionConCuentas* m_sincronizacion = nullptr;
    int m_numeroTomado = 0;
    bool m_numeroDeContador = false;
    bool m_rellenandoCPostal = false;
    bool m_asignandoCodigo = false;
};

} // namespace sales
