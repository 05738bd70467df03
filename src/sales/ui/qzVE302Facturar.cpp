/*
 * Fills the function slots of a TpcEdicionAlbaranesVentas with code that opens real windows, so
 * the editing component can ask for printing, invoicing, cash entry and an access check through
 * those slots alone. InstalarVentanasSalidaAlbaran must run before the component uses a slot. The
 * window slots create a form by class name, hand it its starting values, show it modally and turn
 * the modal result into a return value. The caller pointer is captured as it is, so that object
 * must outlive the installed functions.
 */
#include "sales/ui/qzVE302Facturar_p.h"

#include "app/kxDlgAvancedUser.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "portfolio/ui/qzTP304.h"
#include "sales/ui/kxSalidaFacturasVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/ui/qzVE302C.h"
#include "sales/ui/qzVE402C.h"

namespace sales {

namespace {

// A window opened by class name, freed when it goes.
struct TModulo {
    TkxModuleForm* w = nullptr;
    TModulo() = default;
    // Not copyable: two holders of one window would both free it.
    TModulo(const TModulo&) = delete;
    TModulo& operator=(const TModulo&) = delete;
    ~TModulo()
    {
        if (w) FreeModule(w);
    }
};

// Mostrar must come first and must not have thrown, because the other three methods use m_w
// without a check. The window outlives its modal run: m_modulo keeps it until this object goes, so
// the choices can still be read and Facturar can run after the user has accepted.
class TVentanaFacturarVE302C : public TpcEdicionAlbaranesVentas::TVentanaFacturar {
public:
    explicit TVentanaFacturarVE302C(QObject* caller) : m_caller(caller) {}
    bool Mostrar(const TpcEdicionAlbaranesVentas::TPeticionFactura& p) override
    {
        m_modulo.w = CreateModule(QStringLiteral("TqzVE302C"), m_caller);
        // m_modulo.w owns the window and m_w is a typed view of the same object. Ownership is
        // stored before the cast, so a window of the wrong class is still freed when the exception
        // below is thrown.
        m_w = dynamic_cast<TqzVE302C*>(m_modulo.w);
        if (!m_w) throw EkxException(QStringLiteral("No se encontró la Clase TqzVE302C"));
        m_w->Inicializar(p.Serie, p.Cliente, p.Numero);
        m_w->SetNumeroBloqueado(p.NumeroBloqueado ? 1 : 0);
        m_w->SetFormaPago(p.FormaPago);
        m_w->SetTotal(p.Total);
        // With no invoice number in the request, the window keeps the number it already has.
        if (!p.NumFactura.isEmpty()) m_w->SetNumeroFactura(p.NumFactura);
        return m_w->ShowModuleModal() == mrOk;
    }
    QString FormaPago() const override { return m_w->GetFormaPago(); }
    bool PasarPorCaja() const override { return m_w->GetPasarPorCaja(); }
    bool Facturar(const portfolio::TcxRegistroCaja& registro) override
    {
        // Facturar takes no argument, so the cash record has to be in the window before the call.
        m_w->RegistroCaja = registro;
        return m_w->Facturar();
    }

private:
    QObject* m_caller;
    TModulo m_modulo;
    TqzVE302C* m_w = nullptr;
};

} // namespace

void InstalarVentanasSalidaAlbaran(QObject* caller, TpcEdicionAlbaranesVentas& e)
{
    e.CrearVentanaFacturar = [caller] { return std::make_unique<TVentanaFacturarVE302C>(caller); };
    // The note's print window, opened on the note's number (it reads the
    // series, the customer and ValorarAlbaran of the stored note).
    e.VentanaImprimirAlbaran = [caller](int, int, const QString& numero, bool) {
        TModulo m;
        m.w = CreateModule(QStringLiteral("TqzVE302B"), caller);
        m.w->Link().InputValue = Variant(numero);
        m.w->Link().SetInputKind(QStringLiteral("PK"));
        // The comparison is worked out before m goes out of scope and frees the window.
        return m.w->ShowModuleModal() == mrOk;
    };
    e.VentanaImprimirFactura = [caller](int serie, int cliente, const QString& numFactura) {
        TModulo m;
        m.w = CreateModule(QStringLiteral("TqzVE402C"), caller);
        if (auto* w = dynamic_cast<TqzVE402C*>(m.w)) w->Inicializar(serie, cliente, numFactura);
        m.w->ShowModuleModal();
    };
    // Returns false on anything but OK and then leaves pagos as the caller passed it.
    e.FormularioCaja = [caller](const QString& titulo, const QList<portfolio::TFormaPagoCaja>& formas, Money importe,
                                QList<portfolio::TcxRegistroCajaPago>& pagos) {
        TModulo m;
        m.w = CreateModule(QStringLiteral("TqzTP304"), caller);
        auto* caja = dynamic_cast<portfolio::TqzTP304*>(m.w);
        if (!caja) throw EkxException(QStringLiteral("No se encontró la Clase TqzTP304"));
        caja->Inicializar(titulo, formas, importe);
        if (caja->ShowModuleModal() != mrOk) return false;
        // Taken while the window still exists, since m frees it on return.
        pagos = caja->Pagos();
        return true;
    };
    e.ImprimirTicketFactura = [](const QString& numFactura) { ImprimirFacturaSimplificada(numFactura); };
    e.ComprobarAccesoRestringido = [] { app::CheckRestrictedAreaAccess(); };
}

} // namespace sales
