// The rules of the supplier card on its supplier component: the automatic
// code from the suppliers' counter (kind 18, series 0) and the number given
// back, a typed code that moves to its supplier, the ledger account derived
// and checked, the tax identifier cleaned and checked with the other
// suppliers of the same one offered, the e-mails, the postcode filling the
// place, the checks before a post and the ledger account brought in line
// after it; a user whose right on suppliers is "Lectura" changes nothing.
// What the customer card shares lives in masters::TpcFichaMaestro. The
// card window (TqzPV002) installs them; they touch no widget.
#pragma once

#include "masters/pcFichaMaestro.h"

#include <QList>
#include <QString>

#include <functional>

class TField;
class TkxConnection;

namespace accounting {
class TNURSincronizacionGestionConCuentas;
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

class TpcFichaProveedor : public masters::TpcFichaMaestro {
public:
    TpcFichaProveedor(QObject* owner, TkxConnection* connection, TdcProveedores* proveedores);
    ~TpcFichaProveedor() override;

    // Installs the rules on the component's fields and record events.
    void Seguir();

    // Loads the supplier of the code, leaving any pending edit; false when
    // there is none.
    bool MostrarProveedor(int codigo) { return MostrarRegistro(codigo); }

    // Shows the other suppliers of the same tax identifier (the answer Yes
    // to "Ya Existen otros Registros ..."), in code order.
    std::function<void(const QList<int>& codigos)> VerProveedores;

    // After a post: the ledger account created or brought in line.
    void SincronizarCuenta() override;

protected:
    // A new supplier: the automatic code, then the company's cash payment
    // method.
    void NuevoRegistro() override;
    void AntesDeGrabar() override;
    // The ledger account derived from the code.
    void CodigoNuevo(int codigo) override;
    TkxDataComponent* CrearComprobacion() override;

private:
    void NIFValidado(TField* field);

    TdcProveedores* m_proveedores;
    accounting::TNURSincronizacionGestionConCuentas* m_sincronizacion = nullptr;
};

} // namespace purchases
