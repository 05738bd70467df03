// The header rules of a quote or order: the header's dataset events, the
// defaults of a new header, numbering (counter kind 7 quotes, 8 orders),
// the series, the centre, going to a typed number, the customer and its
// offer to re-price the lines, and the history state that freezes a
// document until it is stepped back.
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "masters/dmContadores.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcCreditoClientes.h"
#include "sales/qzBuscarDatosCentro.h"
#include "sales/salesEdicionCab_p.h"

namespace sales {

namespace {

// Shown both when an edit and when a deletion of a frozen header is refused.
const QString kCabHistorico =
    QStringLiteral("HISTÓRICO.       (Para poder realizar cambios, es necesario retrocederlo)");

} // namespace

// ------------------------------------------------------------ the header's events

void TpcEdicionDocumentosVentas::InstalarEventosCabecera()
{
    TDataSet* q = m_cab->DataSet();
    // The lines are loaded with a null key before the new header exists, ahead of the handler
    // below that loads the current document.
    q->BeforeInsert = [this](TDataSet*) { CargarLineas(Variant()); };
    q->AfterInsert = [this](TDataSet*) {
        // Zero stands for no earlier customer, so CambiarCliente does not offer to re-price when
        // the first customer of a new header is entered.
        m_clienteAnterior = 0;
        m_fechaAnterior = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
        CargarDocumentoActual();
    };
    q->BeforeEdit = [this](TDataSet*) {
        // A frozen header still opens for editing while its number is being typed, because going
        // to another document starts in the Numero field. The message has already been shown, so
        // the exception that stops the edit carries no text.
        if (!EnHistorico() || documents::EditandoNumeroDocumento(EditandoNumero)) return;
        Info(kCabHistorico);
        throw EAbort(QString());
    };
    q->AfterEdit = [this](TDataSet*) {
        // Customer and date are recorded before the user changes anything: CambiarCliente and
        // CambiarFecha compare the new values with these.
        m_clienteAnterior = CabCampo(QStringLiteral("VenCliente"))->AsInteger();
        m_fechaAnterior = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
    };
    q->BeforePost = [this](TDataSet*) {
        // Only a new header with a blank number takes one from the counter. A number of spaces
        // counts as blank, and an edited header is never renumbered here.
        if (m_cab->GetState() == TDataSetState::Insert && CabCampo(QStringLiteral("Numero"))->AsString().trimmed().isEmpty())
            AsignarNumero();
        TField* tope = CabCampo(QStringLiteral("FechaTopeEntrega"));
        const QDate limite = tope->IsNull() ? QDate() : tope->AsDateTime().date();
        TField* entrega = CabCampo(QStringLiteral("FechaEntrega"));
        // Only the date parts count, and a missing date on either side skips the check. With a
        // limit of 10 March, a delivery on 10 March passes and one on 12 March is refused.
        if (limite.isValid() && !entrega->IsNull() && entrega->AsDateTime().date() > limite)
            RaiseFieldError(tope, QStringLiteral("Su valor es inferior al permitido"), CabCampo(QStringLiteral("Numero")));
    };
    q->AfterCancel = [this](TDataSet*) { CargarDocumentoActual(); };
    q->BeforeDelete = [this](TDataSet*) {
        // Unlike an edit, a deletion makes no exception for a number being typed.
        if (EnHistorico()) {
            Info(kCabHistorico);
            throw EAbort(QString());
        }
        if (TipoDoc() == 1)
            RemoveLinkedFilesFolder(QStringLiteral("Presupuestos Ventas\\") + CabCampo(QStringLiteral("Numero"))->AsString());
        // The lines go before their header, and a false result stops the header's own deletion.
        if (!kxDeleteDetail(m_cab->DataSet(), m_lin->DataSet())) throw EAbort(QString());
    };
    q->AfterDelete = [this](TDataSet*) { CargarDocumentoActual(); };
    m_cab->OnNewRecordHandler = [this](TkxDataComponent*) {
        // A new quote or order is in edition (0): the lists of orders
        // pending serving and the price history go by it.
        CabCampo(QStringLiteral("Estado"))->SetAsInteger(0);
        salesValoresCabeceraNueva(*m_cab, m_centroUsuario);
    };
}

// Every state other than 0 counts as history. The flag lifts the freeze for the few commands that
// write to a frozen header, such as a state change, the comment or the payment on account.
bool TpcEdicionDocumentosVentas::EnHistorico() const
{
    return CabCampo(QStringLiteral("Estado"))->AsInteger() != 0 && !m_permitirEdicionHistorico;
}

// ------------------------------------------------------------ the header's fields

void TpcEdicionDocumentosVentas::InstalarReglasCabecera()
{
    CabCampo(QStringLiteral("Centro"))->OnValidate = [this](TField* f) {
        salesValidarCentroCabecera(*m_buscarCentro, f, m_serieCentro, m_almacenCentro);
    };
    CabCampo(QStringLiteral("Centro"))->OnChange = [this](TField* f) {
        salesCambiarCentroCabecera(*m_cab, f, m_serieCentro, m_almacenCentro);
    };
    CabCampo(QStringLiteral("Numero"))->OnChange = [this](TField* f) {
        const QString numero = f->AsString();
        // The document is looked up by type and number together, since the number alone does not
        // say whether a quote or an order is meant. The callback loads the document reached.
        documents::SaltarANumeroDocumento(*m_cab, *GetCabBusqueda(), VariantList{Variant(m_cab->TipoDoc()), Variant(numero)}, numero,
                           [this] { CargarDocumentoActual(); });
    };
    CabCampo(QStringLiteral("Serie"))->OnValidate = [this](TField*) { salesValidarSerieCabecera(*m_cab); };
    CabCampo(QStringLiteral("Serie"))->OnChange = [this](TField* f) { salesCambiarSerieCabecera(*m_cab, f); };
    CabCampo(QStringLiteral("VenCliente"))->OnValidate = [this](TField*) {
        // CambiarCliente raises this flag while it posts the header, so a write to the customer
        // during that post does not start the customer change again.
        if (m_guardandoCabecera) return;
        TkxBusyStatus busy{QString()};
        ValidarCambioCliente();
    };
    CabCampo(QStringLiteral("VenCliente"))->OnChange = [this](TField*) {
        if (m_guardandoCabecera) return;
        TkxBusyStatus busy{QString()};
        CambiarCliente();
    };
}

// ------------------------------------------------------------ numbering

int TpcEdicionDocumentosVentas::GetClaseContador() const
{
    // A type other than 1 or 2 gives counter kind 0, which the callers pass on unchanged.
    switch (CabCampo(QStringLiteral("TipoDoc"))->AsInteger()) {
    case 1: return 7;
    case 2: return 8;
    default: return 0;
    }
}

void TpcEdicionDocumentosVentas::AsignarNumero()
{
    NumerarCabecera(GetClaseContador());
}

void TpcEdicionDocumentosVentas::VerContadores()
{
    Abrir(QStringLiteral("TqzGN031"), VariantList{Variant(GetClaseContador()), CabCampo(QStringLiteral("Serie"))->Value()}, false);
}

// ------------------------------------------------------------ history state

void TpcEdicionDocumentosVentas::Retroceder()
{
    // A document already in edition has nothing to step back, so the question is not asked.
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() == 0) return;
    CambiarEstado(QStringLiteral("¿Confirma Retroceso?"), 0);
}

void TpcEdicionDocumentosVentas::PasarAHistorico()
{
    // Any state other than 0 is left as it is: a header in state 2 is not rewritten to 1.
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() != 0) return;
    CambiarEstado(QStringLiteral("¿Confirma el paso a Histórico?"), 1);
}

// Shared by both directions. Stepping back from state 1 needs the guard, because BeforeEdit would
// otherwise refuse to open the frozen header. The inner block ends the guard and the busy status
// before the document is refreshed, so the freeze applies again from then on.
void TpcEdicionDocumentosVentas::CambiarEstado(const QString& pregunta, int estado)
{
    if (!ConfirmYesNo(pregunta)) return;
    {
        TkxBusyStatus busy{QString()};
        TGuardaDocumento guarda(m_permitirEdicionHistorico);
        m_cab->Edit();
        CabCampo(QStringLiteral("Estado"))->SetAsInteger(estado);
        m_cab->Post();
    }
    Estado(QString());
    Refrescar();
}

// ------------------------------------------------------------ customer

void TpcEdicionDocumentosVentas::CargarCliente(int codigo) { GetClientes()->SelectByPKOrRaise(codigo); }

void TpcEdicionDocumentosVentas::ValidarCambioCliente()
{
    // The first flag stops a validation from starting inside itself; the second lets the customer
    // fill write the field without a new check.
    if (m_validandoCliente || m_aplicandoCliente) return;
    TGuardaDocumento guarda(m_validandoCliente);
    salesValidarClienteCabecera(*m_cab, CabCampo(QStringLiteral("VenCliente")), *GetClientes(), *m_credito);
}

// While the flag is up, ActualizarLineas returns at once and the duplicate identifier search is
// skipped. Filling in the discount, tariff, tax regime and warehouse therefore does not rewrite
// the lines once per field; CambiarCliente does it in one pass afterwards.
void TpcEdicionDocumentosVentas::AplicarCliente()
{
    if (m_aplicandoCliente) return;
    TGuardaDocumento guarda(m_aplicandoCliente);
    salesRellenarClienteCabecera(*m_cab, [this] {
        CargarCliente(CabCampo(QStringLiteral("VenCliente"))->AsInteger());
        FillDocumentoVentaCabFromCliente(*m_cab, *GetClientes());
    });
}

// Fills the header from the customer first, then deals with the lines. Going from customer 12 to
// 15 with lines present posts the header and asks about prices; with no lines, no earlier customer
// or the same customer, only the fill takes place.
void TpcEdicionDocumentosVentas::CambiarCliente()
{
    AplicarCliente();
    const int nuevo = CabCampo(QStringLiteral("VenCliente"))->AsInteger();
    if (m_clienteAnterior != 0 && m_clienteAnterior != nuevo && !m_lin->IsEmpty()) {
        {
            TGuardaDocumento guarda(m_guardandoCabecera);
            try {
                m_cab->Post();
            } catch (...) {
                // A failed post may leave the header in edit or insert. It is cancelled before the
                // error goes on, so no half-applied customer stays on screen.
                if (salesEditando(*m_cab)) m_cab->Cancel();
                throw;
            }
        }
        // The numbers are the line actions declared with ActualizarLineas: 1 VAT type, 2 price, 3
        // customer discount, 4 commission, 5 cost. Answering no leaves out only 2, so the lines
        // keep their prices but still follow the new customer in the rest.
        if (ConfirmYesNo(QStringLiteral("¿Desea actualizar los precios de las líneas?"))) ActualizarLineas({1, 2, 3, 4, 5}, false);
        else ActualizarLineas({1, 4, 3, 5}, true);
    }
    // Recorded whether or not the lines were rewritten, so a second change in the same edit is
    // compared with this customer and not with the first one.
    m_clienteAnterior = CabCampo(QStringLiteral("VenCliente"))->AsInteger();
}

} // namespace sales
