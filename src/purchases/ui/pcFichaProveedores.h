// The rules of the supplier card on its supplier component: the automatic
// code from the suppliers' counter (kind 18, series 0) and the number given
// back, a typed code that moves to its supplier, the ledger account derived
// and checked, the tax identifier cleaned and checked with the other
// suppliers of the same one offered, the e-mails, the postcode filling the
// place, the checks before a post and the ledger account brought in line
// after it; a user whose right on suppliers is "Lectura" changes nothing.
// The card window (TqzPV002) installs them; they touch no widget.
#pragma once

#include <QList>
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

namespace purchases {

class TdcProveedores;

inline constexpr int kContadorProveedores = 18;

// The supplier's folder of linked files: "Proveedores\" + code.
QString CarpetaVinculosProveedor(int codigo);
// The text of the card's information bar: "BAJA " when Estatus is 1,
// "BLOQUEADO " when blocked, then the warning text; empty: the bar hides.
QString TextoBarraProveedor(const TdcProveedores& proveedores);
// The addresses "Enviar EMail..." writes to: EMail1, or EMail1;EMail2.
QString DireccionesEMailProveedor(const TdcProveedores& proveedores);
// Whether the user may only read suppliers (suppliers right "Lectura").
bool ProveedoresSoloLectura();

class TpcFichaProveedor : public QObject {
public:
    TpcFichaProveedor(QObject* owner, TkxConnection* connection, TdcProveedores* proveedores);
    ~TpcFichaProveedor() override;

    // Installs the rules on the component's fields and record events.
    void Seguir();

    // The next number of the suppliers' counter as code; when a supplier
    // has it already, the counter is brought to the highest code first.
    // Only while a new supplier is being inserted.
    void AsignarCodigoAutomatico();
    int NumeroTomado() const { return m_numeroTomado; }
    bool NumeroDeContador() const { return m_numeroDeContador; }

    // What a typed code did.
    enum class TCodigoTecleado { Nada, Movido, Inexistente, InsercionAbandonada, Nuevo };
    // A code typed in the code field (the field holds it already): editing,
    // the record is left for the supplier of that code, or "Codigo
    // Inexistente: " is shown; inserting, an existing code abandons the
    // insert for that supplier, a new one derives the ledger account.
    TCodigoTecleado CodigoTecleado(const QString& text);
    // Loads the supplier of the code, leaving any pending edit; false when
    // there is none.
    bool MostrarProveedor(int codigo);

    // Writes postcode, town, province and (into an empty one) country, as
    // the postcode picker returns them.
    void RellenarCodigoPostal(const QString& cp, const QString& poblacion, const QString& provincia, const QString& pais);
    // Opens the postcode picker on several places of a postcode; false when
    // closed without choice. Unset: nothing is filled.
    std::function<bool(const QString& cp, QString& cpElegido, QString& poblacion, QString& provincia, QString& pais)>
        ElegirCodigoPostal;
    // Called when a typed code moved the window or must take the focus back.
    std::function<void(TCodigoTecleado)> OnCodigoTecleado;
    // Shows the other suppliers of the same tax identifier (the answer Yes
    // to "Ya Existen otros Registros ..."), in code order.
    std::function<void(const QList<int>& codigos)> VerProveedores;

    // Copies the model supplier's fields into the new record, except its
    // code, dates, operator and ledger account. False when the supplier is
    // not being inserted or the model does not exist.
    bool CopiarModelo(int modelo);

    // After a post: the ledger account created or brought in line.
    void SincronizarCuenta();

private:
    void OnNewRecord();
    void BeforePost();
    void AfterPost();
    void AfterCancel();
    void DevolverNumero();
    bool ExisteProveedor(int codigo);
    int CodigoMaximo();
    void CuentaContableTecleada(TField* field, const QString& text);
    void NIFTecleado(TField* field, const QString& text);
    void NIFValidado(TField* field);
    void EMailValidado(TField* field);
    void CodigoPostalValidado(TField* field);
    masters::TdcContadores* Contadores();
    TdcProveedores* Comprobacion();

    TkxConnection* m_connection;
    TdcProveedores* m_proveedores;
    TdcProveedores* m_comprobacion = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    accounting::TNURSincronizacionGestionConCuentas* m_sincronizacion = nullptr;
    int m_numeroTomado = 0;
    bool m_numeroDeContador = false;
    bool m_rellenandoCPostal = false;
    bool m_asignandoCodigo = false;
};

} // namespace purchases
