/*
 * Supplies the delivery-note side of a document copy whose steps and transaction are run by the
 * base class TpuDuplicarVentas. The constructor fills in the copying rules and the data
 * components, and the overrides are called back while the copy runs: once to read the source, then
 * for each line to check stock, compute amounts and read its components. The base works through
 * generic pointers to the same components that are kept here with their own type. The stock check
 * needs the destination company open, so it switches the session for a moment.
 */
#include "sales/puDuplicarAlbaran.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxSession.h"
#include "sales/dmAlbaranesVentas.h"
#include "stock/qzStock.h"

namespace sales {

namespace {

// The same counter kind the creation service uses for delivery notes, so copies and new notes
// share one numbering.
constexpr uint8_t kDuContadorAlbaran = 9;

TField* DaF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
QString DaS(const TkxDataComponent* dc, const char* campo) { return DaF(dc, campo)->AsString(); }

// The open company is `empresa` while the object lives, the former one
// back on every path.
class TDuEmpresaTemporal {
public:
    // The former company is saved in the initializer list, before the body overwrites the
    // session's value.
    explicit TDuEmpresaTemporal(int empresa) : m_anterior(CurrentCompany()) { Session().CurrentCompany = empresa; }
    ~TDuEmpresaTemporal() { Session().CurrentCompany = m_anterior; }
    // A copy would restore the company a second time, perhaps after another one had been opened.
    TDuEmpresaTemporal(const TDuEmpresaTemporal&) = delete;
    TDuEmpresaTemporal& operator=(const TDuEmpresaTemporal&) = delete;

private:
    int m_anterior;
};

} // namespace

TpuDuplicarAlbaran::TpuDuplicarAlbaran(QObject* owner, TkxConnection* connection) : TpuDuplicarVentas(owner, connection)
{
    m_reglas.Contador = kDuContadorAlbaran;
    // Fields named here are not copied and keep what the appended record has; Serie and Numero are
    // then set by Duplicar.
    m_reglas.ExcluidosCab = {QStringLiteral("Serie"),      QStringLiteral("Numero"),     QStringLiteral("VinculoOrigen"),
                             QStringLiteral("VinculoDocumento"), QStringLiteral("NumFactura"), QStringLiteral("ImpresoPackingList")};
    m_reglas.CabSoloEscribibles = true;
    m_reglas.ExcluidosLin = {QStringLiteral("Numero"),        QStringLiteral("UnidadesPdtes"), QStringLiteral("CantPdte"),
                             QStringLiteral("EnvasesPdtes"),  QStringLiteral("VinculoOrigen"), QStringLiteral("NumeroOP"),
                             QStringLiteral("NumPresupuesto")};
    m_reglas.NotaOrigen = QString::fromUtf8("Generado Duplicado en al Nº: ");
    // States 0 and 1 get the note; from 2 on the source is left untouched.
    m_reglas.EstadoNotaHasta = 2;

    auto* origen = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection);
    // The source's comment is noted without the modification stamps.
    origen->StampOnPost = false;
    m_origen = origen;
    m_cabNueva = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection);
    m_nuevo = m_cabNueva;
    m_origenLin = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection);
    m_linNueva = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection);
    m_nuevoLin = m_linNueva;
    m_origenComp = CreateDataComponent<TdcAlbaranesVentasLinComponentes>(this, connection);
    m_nuevoComp = CreateDataComponent<TdcAlbaranesVentasLinComponentes>(this, connection);
    m_stock = new stock::TqzStock(this, connection);
}

void TpuDuplicarAlbaran::LeerOrigen()
{
    m_origen->SelectByPKOrRaise(Variant(NumeroOrigen));
    m_origenLin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(VariantList{Variant(NumeroOrigen)}),
                             Variant(VariantList{Variant(QStringLiteral("="))}));
}

// Reads the components of the line m_origenLin stands on, so it must be called once per line,
// while the loop is on it.
void TpuDuplicarAlbaran::LeerComponentesOrigen()
{
    m_origenComp->SelectWhere({QStringLiteral("Numero"), QStringLiteral("Linea")}, 0, QStringLiteral("LineaComponente"),
                              Variant(VariantList{Variant(NumeroOrigen), DaF(m_origenLin, "Linea")->Value()}),
                              Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

void TpuDuplicarAlbaran::CalcularImportesLinea() { m_linNueva->CalcularImportes(m_cabNueva); }

// The movement of the new line, checked in the destination company.
void TpuDuplicarAlbaran::RevisarLinea()
{
    const TkxDataComponent* l = m_nuevoLin;
    // Text lines and lines of zero units move no stock, so there is nothing to check.
    if (DaS(l, "Producto").trimmed().isEmpty() || DaF(l, "Unidades")->AsCurrency().IsZero()) return;
    // A refusal fails the copy, a warning lets the line go.
    bool admitido = true;
    {
        // The inner block ends the switch before the result is handled, so the rest of the copy
        // runs under the user's own company again.
        TDuEmpresaTemporal enDestino(Empresa());
        stock::TMovimientoStock movimiento = stock::MovimientoDeLinea(*l);
        // The movement takes the new header's date, not one carried over with the line.
        movimiento.Fecha = DaF(m_nuevo, "Fecha")->AsDateTime();
        movimiento.ComprobarStock = true;
        admitido = m_stock->CheckMovimiento(movimiento);
    }
    // The refusal only marks the copy as failed; the remaining lines are still checked and can add
    // their own messages.
    if (!admitido) Rechazar(m_stock->Mensajes());
}

} // namespace sales
