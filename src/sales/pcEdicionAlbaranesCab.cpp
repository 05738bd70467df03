// The header rules of a delivery note: defaults of a new note, the centre,
// the customer, numbering, the series, modifiability, addresses, agent,
// currency, taxes and the rewrite of every line.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/spAuxiliares.h"
#include "products/dmProductos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmVendedores.h"
#include "sales/pcAlbaranesVinculados.h"
#include "sales/pcCreditoClientes.h"
#include "sales/pcVisorTPV.h"
#include "sales/qzBuscarDatosCentro.h"
#include "sales/qzBuscarNIFDuplicado.h"
#include "sales/salesEdicionCab_p.h"
#include "sales/salesOptions.h"
#include "sales/salesContributions.h"
#include "stock/qzStock.h"

#include <QDateTime>

namespace sales {

namespace {

// The counter kind of delivery notes.
constexpr uint8_t kAlbcabContador = 9;
// No is the second button of a Yes/No box.
constexpr int kAlbcabPorDefectoNo = 2;

const QString kAlbcabSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");

} // namespace

// ------------------------------------------------------------ the events

void TpcEdicionAlbaranesVentas::InstalarEventosCabecera()
{
    TDataSet* q = m_cab->DataSet();
    // The lines are reloaded without a number before the header moves to its new record, and again
    // with that record's Numero right after the insert.
    q->BeforeInsert = [this](TDataSet*) { CargarLineas(Variant()); };
    q->AfterInsert = [this](TDataSet*) {
        // 0 means no previous customer, so the first customer given to a new note triggers neither
        // the series checks of ValidarCliente nor the question about prices of AplicarCliente.
        m_clienteAnterior = 0;
        CargarLineas(CabCampo(QStringLiteral("Numero"))->Value());
    };
    m_cab->OnNewRecordHandler = [this](TkxDataComponent*) { NuevaCabecera(); };
    q->BeforeEdit = [this](TDataSet*) {
        // Lowered before every edit, so that a Yes given for an earlier one does not count again.
        // CheckModificable raises it and AfterEdit reads it.
        m_confirmadaEdicionImpreso = false;
        if (!documents::EditandoNumeroDocumento(EditandoNumero)) CheckModificable();
    };
    q->AfterEdit = [this](TDataSet*) {
        // The customer the edit starts from; ValidarCliente and AplicarCliente compare the new one
        // with it.
        m_clienteAnterior = CabCampo(QStringLiteral("VenCliente"))->AsInteger();
        // A printed note (1) that the user agreed to change goes back to edition (0). When only
        // the packing list was confirmed, Estado is already 0 and nothing changes.
        if (m_confirmadaEdicionImpreso && CabCampo(QStringLiteral("Estado"))->AsInteger() == 1) {
            TGuardaAlbaran guarda(m_sinComprobarModificable);
            CabCampo(QStringLiteral("Estado"))->SetAsInteger(0);
        }
    };
    q->BeforePost = [this](TDataSet*) {
        // Each check in this handler stops the post by throwing, so their order is also the order
        // in which the user meets the refusals.
        m_stock->CheckFecha(CabCampo(QStringLiteral("Fecha"))->AsDateTime());
        const int serieAbonos = SalesOptions().SerieAbonos;
        // 0 means that no series is set aside for credit notes. A note in that series must name
        // both the invoice it credits and that invoice's date.
        if (serieAbonos != 0 && CabCampo(QStringLiteral("Serie"))->AsInteger() == serieAbonos) {
            if (CabCampo(QStringLiteral("AbonoDeFactura"))->AsString().trimmed().isEmpty())
                RaiseFieldError(CabCampo(QStringLiteral("AbonoDeFactura")), kAlbcabSinRellenar, CabCampo(QStringLiteral("Numero")));
            if (CabCampo(QStringLiteral("AbonoFechaFra"))->IsNull())
                RaiseFieldError(CabCampo(QStringLiteral("AbonoFechaFra")), kAlbcabSinRellenar, CabCampo(QStringLiteral("Numero")));
        }
        // The number is drawn only now, at the first post of a note without one, so a new note
        // cancelled earlier has taken none here. The credit checks stand above, so their refusal
        // also comes before a number is used.
        if (m_cab->GetState() == TDataSetState::Insert && CabCampo(QStringLiteral("Numero"))->AsString().trimmed().isEmpty()) {
            AsignarNumero();
            const int contado = masters::RegistroEmpresaActiva().TPVClienteContado;
            // A note without a customer falls to the cash customer when the company has one.
            // Setting the field runs its handlers, which fill the header from his record before
            // the post goes on.
            if (CabCampo(QStringLiteral("VenCliente"))->AsInteger() == 0 && contado != 0)
                CabCampo(QStringLiteral("VenCliente"))->SetAsInteger(contado);
        }
        if (m_modoTPV && m_vendedorObligatorio && CabCampo(QStringLiteral("Vendedor"))->AsString().isEmpty())
            RaiseFieldError(CabCampo(QStringLiteral("Vendedor")), kAlbcabSinRellenar, CabCampo(QStringLiteral("Numero")));
    };
    // After a cancelled insert or edit the header may stand on another record, so the lines are
    // loaded again for the number it shows now.
    q->AfterCancel = [this](TDataSet*) { CargarLineas(CabCampo(QStringLiteral("Numero"))->Value()); };
    q->BeforeDelete = [this](TDataSet*) {
        // The link check comes first because it can refuse while nothing has been deleted yet. The
        // lines go before the header, and a false answer from kxDeleteDetail stops the header's
        // deletion.
        CheckDeleteAlbaranVinculado(*m_cab);
        if (!kxDeleteDetail(m_cab->DataSet(), m_lin->DataSet())) throw EAbort(QString());
    };
    q->AfterDelete = [this](TDataSet*) { CargarAlbaranActual(); };

    // Number, series, centre, customer.
    CabCampo(QStringLiteral("Numero"))->OnChange = [this](TField* f) { SaltarANumero(f); };
    CabCampo(QStringLiteral("Serie"))->OnValidate = [this](TField*) { salesValidarSerieCabecera(*m_cab); };
    CabCampo(QStringLiteral("Serie"))->OnChange = [this](TField* f) { salesCambiarSerieCabecera(*m_cab, f); };
    // The two handlers of Centro work with the same m_serieCentro and m_almacenCentro that
    // InicializarCentro sets: one validates the centre, the other carries the change into the
    // header.
    CabCampo(QStringLiteral("Centro"))->OnValidate = [this](TField* f) {
        salesValidarCentroCabecera(*m_datosCentro, f, m_serieCentro, m_almacenCentro);
    };
    CabCampo(QStringLiteral("Centro"))->OnChange = [this](TField* f) {
        salesCambiarCentroCabecera(*m_cab, f, m_serieCentro, m_almacenCentro);
    };
    // The work on a customer is split: ValidarCliente can still refuse the value by throwing,
    // while AplicarCliente runs once it is accepted and fills the header and lines.
    CabCampo(QStringLiteral("VenCliente"))->OnValidate = [this](TField* f) { ValidarCliente(f); };
    CabCampo(QStringLiteral("VenCliente"))->OnChange = [this](TField* f) { AplicarCliente(f); };

    // Dates and currency.
    CabCampo(QStringLiteral("Fecha"))->OnChange = [this](TField*) { ActualizarCotizacion(); };
    CabCampo(QStringLiteral("Moneda"))->OnValidate = [this](TField* f) {
        // An unknown currency raises and is refused. An empty one stands for the company's own
        // currency, so the decimals come from the company then; MonedaDecimales follows Moneda
        // either way.
        if (!f->AsString().isEmpty()) {
            GetMonedas()->SelectByPKOrRaise(f->Value());
            CabCampo(QStringLiteral("MonedaDecimales"))->SetValue(m_monedas->FieldByName(QStringLiteral("DecimalesImportes"))->Value());
        } else {
            CabCampo(QStringLiteral("MonedaDecimales"))->SetAsInteger(masters::RegistroEmpresaActiva().Decimales);
        }
    };
    CabCampo(QStringLiteral("Moneda"))->OnChange = [this](TField*) { ActualizarCotizacion(); };

    // Addresses.
    for (const char* campo : {"VenCPostal", "EnvCPostal"}) {
        TField* f = CabCampo(QString::fromLatin1(campo));
        f->OnValidate = [this](TField* c) { ValidarCodigoPostal(c); };
        // `f` is captured by value: the button is pressed long after this loop has ended, when a
        // reference to the loop's variable would dangle.
        GetFieldAnnex(f)->OnEditButton = [this, f](TkxFieldAnnex*) { BuscarCodigoPostal(f->FieldName()); };
    }
    CabCampo(QStringLiteral("EnvCodigo"))->OnValidate = [this](TField* f) {
        if (f->AsString().isEmpty()) return;
        // The key holds the customer as well as the code, so a code that belongs only to another
        // customer is refused.
        GetDirEnvio()->SelectByPKOrRaise(VariantList{CabCampo(QStringLiteral("VenCliente"))->Value(), f->Value()});
    };
    CabCampo(QStringLiteral("EnvCodigo"))->OnChange = [this](TField*) {
        // While the flag is up, ValidarCodigoPostal stands aside; otherwise copying the postal
        // code would replace the address's own town and province with those of the postal code
        // table.
        TGuardaAlbaran guarda(m_aplicandoDirEnvio);
        FillAlbaranEnvioFromDirEnvio(*m_cab, *m_clientes, *GetDirEnvio());
    };
    GetFieldAnnex(CabCampo(QStringLiteral("EnvCodigo")))->OnEditButton = [this](TkxFieldAnnex*) { BuscarDireccionEnvio(); };

    // Project and agent.
    CabCampo(QStringLiteral("Proyecto"))->OnValidate = [this](TField* f) {
        if (f->AsString().isEmpty()) return;
        GetProyectos()->SelectByPKOrRaise(f->Value());
        m_proyectos->CheckNotFinished();
    };
    CabCampo(QStringLiteral("Proyecto"))->OnChange = [this](TField* f) {
        if (f->AsString().isEmpty()) return;
        GetProyectos()->SelectByPK(f->Value());
        const int cliente = m_proyectos->FieldByName(QStringLiteral("Cliente"))->AsInteger();
        // A project without a customer leaves the note's header as it is.
        if (cliente == 0) return;
        TGuardaAlbaran guarda(m_aplicandoProyecto);
        // The customer goes in first because his handler fills the header from his record; the
        // project's data are then written over that. The flag keeps the postal code lookup and the
        // duplicate NIF search out of both steps.
        CabCampo(QStringLiteral("VenCliente"))->SetAsInteger(cliente);
        FillAlbaranCabFromProyecto(m_proyectos, m_cab);
    };
    CabCampo(QStringLiteral("Vendedor"))->OnValidate = [this](TField* f) {
        if (f->AsString().isEmpty()) return;
        // Unlike currency or project, an unknown agent only brings a message: nothing is thrown,
        // and the code stays in the field.
        if (!GetVendedores()->SelectByPK(f->Value()))
            ShowMessageKind(QStringLiteral("El código de Vendedor: %1 no esta creado").arg(f->AsString()), QString(),
                            TMsgDlgType::mtInformation);
    };
    CabCampo(QStringLiteral("Vendedor"))->OnChange = [this](TField* f) {
        // The commission group is taken from the agent's row that OnValidate loaded; when no row
        // is loaded, the note keeps its group.
        if (!f->AsString().isEmpty() && GetVendedores()->GetActive() && !m_vendedores->IsEmpty())
            CabCampo(QStringLiteral("GrupoComision"))->SetValue(m_vendedores->FieldByName(QStringLiteral("GrupoComis"))->Value());
        // Kept for the next note: in point-of-sale mode NuevaCabecera proposes the last agent
        // used. Clearing the field clears the proposal too.
        m_vendedorTPV = f->AsString();
    };

    // Taxes and the rewrite of the lines.
    CabCampo(QStringLiteral("RegimenIVA"))->OnChange = [this](TField* f) {
        TField* intrastat = CabCampo(QStringLiteral("IntrastatDeclarar"));
        // Only regime 4 together with the company's Intrastat setting turns the mark on. Any other
        // case turns it off, and a mark that is already 0 is not written again.
        if (f->AsInteger() == 4 && masters::RegistroEmpresaActiva().IntrastatVentas) intrastat->SetAsInteger(1);
        else if (intrastat->AsInteger() != 0) intrastat->SetAsInteger(0);
        AplicarALineasSiLibre({1}, true);
    };
    CabCampo(QStringLiteral("TipoIRPF"))->OnValidate = [this](TField* f) {
        if (!f->AsString().isEmpty()) GetTiposIRPF()->SelectByPKOrRaise(f->Value());
    };
    // These fields rewrite the lines with just the step they affect: 2 price, 3 customer discount,
    // 4 commission. While a customer is being filled in, several of them change at once and each
    // call returns without work; AplicarCliente then makes one rewrite for all.
    CabCampo(QStringLiteral("Tarifa"))->OnChange = [this](TField*) { AplicarALineasSiLibre({2}, false); };
    CabCampo(QStringLiteral("DtoCliente"))->OnChange = [this](TField*) { AplicarALineasSiLibre({3}, true); };
    CabCampo(QStringLiteral("GrupoComision"))->OnChange = [this](TField*) { AplicarALineasSiLibre({4}, true); };
    CabCampo(QStringLiteral("ModalidadComision"))->OnChange = [this](TField*) { AplicarALineasSiLibre({4}, true); };
    CabCampo(QStringLiteral("Almacen"))->OnValidate = [this](TField* f) {
        m_stock->CheckAlmacenActivo(f->AsString(), true);
        // A new note has no old value, so it brings no warning. Codes that differ only in case
        // count as the same warehouse. The lines are not touched here; RecalcularLineas is what
        // carries the header's warehouse to them.
        const Variant anterior = f->OldValue();
        if (!anterior.IsEmpty() && anterior.ToString().compare(f->AsString(), Qt::CaseInsensitive) != 0 && !m_lin->IsEmpty())
            ShowWarning(QStringLiteral("Si desea modificar el almacen en las líneas ya introducidas, debera cambirarlo y "
                                       "validarlo en cada una de ellas"));
    };
    TField* nif = CabCampo(QStringLiteral("NIF"));
    nif->OnSetText = [this](TField* f, const QString& texto) { NIFTecleado(f, texto); };
    nif->OnValidate = [this](TField* f) {
        // A NIF that arrives with a customer, project or address is not searched for duplicates,
        // only one that is entered on its own.
        if (m_aplicandoCliente || m_aplicandoProyecto || m_aplicandoDirEnvio || f->AsString().isEmpty()) return;
        if (!m_nifDuplicado) m_nifDuplicado = new TqzBuscarNIFDuplicado(this, m_connection);
        m_nifDuplicado->Execute(f->AsString(), CabCampo(QStringLiteral("VenCliente"))->AsInteger(), true);
    };
    GetFieldAnnex(nif)->OnEditButton = [this](TkxFieldAnnex*) { VerificarNIFCliente(); };

    // The other buttons.
    GetFieldAnnex(CabCampo(QStringLiteral("Comentario")))->OnEditButton = [this](TkxFieldAnnex*) { EditarComentario(); };
    GetFieldAnnex(CabCampo(QStringLiteral("LibreNumerico1")))->OnEditButton = [this](TkxFieldAnnex*) { EditarImporteLibre(); };
    GetFieldAnnex(CabCampo(QStringLiteral("ReciboACuenta")))->OnEditButton = [this](TkxFieldAnnex*) { EditarReciboACuenta(); };
    GetFieldAnnex(CabCampo(QStringLiteral("VinculoDocumento")))->OnEditButton = [this](TkxFieldAnnex*) { VerDocumentoVinculado(); };
    GetFieldAnnex(CabCampo(QStringLiteral("NumFactura")))->OnEditButton = [this](TkxFieldAnnex*) { VerFacturaDestino(); };
    GetFieldAnnex(CabCampo(QStringLiteral("NumPedido")))->OnEditButton = [this](TkxFieldAnnex*) { VerPedidoOrigen(); };
    GetFieldAnnex(CabCampo(QStringLiteral("NumPresupuesto")))->OnEditButton = [this](TkxFieldAnnex*) { VerPresupuestoOrigen(); };
}

// ------------------------------------------------------------ centre and new note

void TpcEdicionAlbaranesVentas::InicializarCentro()
{
    // These values are set before the lookup, so they stand when the session has no centre or the
    // centre cannot be read: series 1, no warehouse, no change of price list.
    m_serieCentro = 1;
    m_centroDefecto = Session().CurrentCentre;
    m_almacenCentro.clear();
    m_tarifaCentro.clear();
    m_unidadesCambioTarifa = Money();
    if (m_centroDefecto.isEmpty()) return;
    m_datosCentro->Centro = m_centroDefecto;
    if (!m_datosCentro->Execute(false)) return;
    m_serieCentro = m_datosCentro->Serie();
    m_almacenCentro = m_datosCentro->Almacen();
    m_unidadesCambioTarifa = m_datosCentro->CambioTarifaSiTotalUnidadesEsSuperiorA();
    m_tarifaCentro = m_datosCentro->CambioTarifaNombre();
}

void TpcEdicionAlbaranesVentas::NuevaCabecera()
{
    // A new note is in edition (0): the lists of notes pending invoicing
    // and the enabling of the window go by it.
    CabCampo(QStringLiteral("Estado"))->SetAsInteger(0);
    // The general defaults go in before the point-of-sale ones, which can then replace them.
    salesValoresCabeceraNueva(*m_cab, m_centroDefecto);
    if (m_modoTPV) {
        const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        // The customer comes before series and agent because his handler fills the header from his
        // record. Set after him, the point-of-sale series and the remembered agent have the last
        // word.
        if (r.TPVClienteContado != 0) CabCampo(QStringLiteral("VenCliente"))->SetAsInteger(r.TPVClienteContado);
        if (r.SerieTPV != 0) CabCampo(QStringLiteral("Serie"))->SetAsInteger(r.SerieTPV);
        if (!m_vendedorTPV.isEmpty()) CabCampo(QStringLiteral("Vendedor"))->SetAsString(m_vendedorTPV);
        if (m_vendedorObligatorio) {
            // Opens the choice of agent at once. A failure there does not stop the new note,
            // because BeforePost still refuses one without an agent in this mode.
            try {
                TField* vendedor = CabCampo(QStringLiteral("Vendedor"));
                vendedor->FocusControl();
                GetFieldAnnex(vendedor)->DoEditButton();
            } catch (...) {
            }
        }
    }
    if (m_visor) m_visor->MostrarMensaje();
}

// ------------------------------------------------------------ number and series

void TpcEdicionAlbaranesVentas::AsignarNumero()
{
    NumerarCabecera(kAlbcabContador);
}

void TpcEdicionAlbaranesVentas::SaltarANumero(TField* campo)
{
    const QString numero = campo->AsString();
    documents::SaltarANumeroDocumento(*m_cab, *GetCabBusqueda(), numero, numero, [this] { CargarAlbaranActual(); });
}

// ------------------------------------------------------------ modifiability

void TpcEdicionAlbaranesVentas::CheckModificable()
{
    // Raised by the program's own edits, such as a new comment or the change of series, so that
    // they pass on printed or invoiced notes without questions.
    if (m_sinComprobarModificable) return;
    const int estado = CabCampo(QStringLiteral("Estado"))->AsInteger();
    if (estado != 0) {
        // 2 must be tested before the wider "> 1": a note in state 2 gets the message about its
        // invoice, and one in state 3 the message about history. State 1, printed, goes on to the
        // questions below.
        if (estado == 2) {
            Info(QStringLiteral("FACTURADO: No es posible modificar un Albarán Facturado. Si desea modificarlo debera "
                                "retrocerder primero la Factura."));
            throw EAbort(QString());
        }
        if (estado > 1) {
            Info(QStringLiteral("HISTÓRICO: No es posible modificar un Albarán en Histórico"));
            throw EAbort(QString());
        }
        // At the point of sale a printed note cannot be opened by answering a question; its state
        // has to be changed first.
        if (m_modoTPV) {
            Info(QStringLiteral("IMPRESO: Si desea modificarlo debera cambiarlo ha estado Edición."));
            throw EAbort(QString());
        }
        if (!ConfirmYesNo(QStringLiteral("¡Albaran Impreso! ¿Desea Continuar?"), QStringLiteral("Albaran Impreso"), kAlbcabPorDefectoNo))
            throw EAbort(QString());
        m_confirmadaEdicionImpreso = true;
        // A note sent through EDI is refused even after a Yes. The flag just raised has no later
        // effect, since BeforeEdit lowers it before the next edit.
        if (CabCampo(QStringLiteral("EDINumExpedicion"))->AsInteger() != 0) {
            Info(QStringLiteral("El Albarán ha sido enviado con el sistema EDI."));
            throw EAbort(QString());
        }
    }
    // Applies to notes in edition as well as printed ones, so a printed note with a printed
    // packing list brings two questions, both with No as the default.
    if (CabCampo(QStringLiteral("ImpresoPackingList"))->AsInteger() == 1) {
        if (!ConfirmYesNo(QStringLiteral("Ya esta impresa la \"Packing List\" y/o las \"Etiquetas para el Embalaje\"\r\n"
                                         "¿Desea Continuar?"),
                          QStringLiteral("Packing List"), kAlbcabPorDefectoNo))
            throw EAbort(QString());
        m_confirmadaEdicionImpreso = true;
    }
}

// ------------------------------------------------------------ customer

void TpcEdicionAlbaranesVentas::CargarCliente(int codigo) { m_clientes->SelectByPKOrRaise(codigo); }

// Refuses a customer by throwing, before the field takes him. The series checks apply only when
// one customer replaces another, not when a note gets its first.
void TpcEdicionAlbaranesVentas::ValidarCliente(TField* campo)
{
    // The handler can be reached again while the program itself is handling the customer; any of
    // the three flags ends the repeated call.
    if (m_actualizandoCliente || m_validandoCliente || m_aplicandoCliente) return;
    TkxBusyStatus busy{QString()};
    TGuardaAlbaran guarda(m_validandoCliente);
    const int nuevo = campo->AsInteger();
    // m_clientes must hold the new customer after this call, because his Serie is read from it
    // just below.
    salesValidarClienteCabecera(*m_cab, campo, *m_clientes, *m_credito);
    if (m_clienteAnterior != 0 && m_clienteAnterior != nuevo) {
        const int serieCliente = m_clientes->FieldByName(QStringLiteral("Serie"))->AsInteger();
        const int serie = CabCampo(QStringLiteral("Serie"))->AsInteger();
        // With the note in series 3, a customer fixed to series 2 is stopped, one fixed to 3
        // passes, and one without a series (0) only brings the warning, as would any series but 1.
        if (serieCliente != 0 && serieCliente != serie) throw EStop(QStringLiteral("La Serie actual no es valida para este cliente."));
        if (serieCliente == 0 && serie != 1)
            ShowWarning(QStringLiteral("La Serie actual no es la estandard.  Asegurese que es la correcta para este cliente"));
    }
}

// Works in two stages: first the header is filled from the customer's record, then, if he replaces
// another on a note with lines, the header is posted and the lines are rewritten for him.
void TpcEdicionAlbaranesVentas::AplicarCliente(TField* campo)
{
    if (m_actualizandoCliente) return;
    TkxBusyStatus busy{QString()};
    // The guard must end with this block, before the rewrite below: AplicarALineas returns at once
    // while m_aplicandoCliente is up.
    if (!m_aplicandoCliente) {
        TGuardaAlbaran guarda(m_aplicandoCliente);
        salesRellenarClienteCabecera(*m_cab, [&] {
            CargarCliente(campo->AsInteger());
            FillAlbaranCabFromCliente(*m_cab, *m_clientes);
        });
    }
    const int nuevo = campo->AsInteger();
    if (m_clienteAnterior != 0 && m_clienteAnterior != nuevo && !m_lin->IsEmpty()) {
        TGuardaAlbaran guarda(m_actualizandoCliente);
        // Asked before the transaction begins, so that none is held open while the user decides.
        const bool precios = ConfirmYesNo(QStringLiteral("¿Desea actualizar los precios de las líneas?"));
        // The header change and the rewrite of its lines go together.
        EnTransaccion([&] {
            // m_actualizandoCliente keeps both customer handlers idle during this Post. It is
            // lowered for the rewrite of the lines and raised again afterwards, until the guard
            // ends.
            m_cab->Post();
            m_actualizandoCliente = false;
            // The two lists differ only in step 2, the price. VAT, discount, commission and cost
            // follow the new customer either way, and the warehouse (step 6) is left alone.
            if (precios) AplicarALineas({1, 2, 3, 4, 5}, false);
            else AplicarALineas({1, 3, 4, 5}, true);
            m_actualizandoCliente = true;
        });
    }
    // From here on this customer is the one that the next change is compared with.
    m_clienteAnterior = CabCampo(QStringLiteral("VenCliente"))->AsInteger();
}

// ------------------------------------------------------------ change of series

void TpcEdicionAlbaranesVentas::CambiarSerie()
{
    if (!Session().UserRestrictedAreaAccess) throw EStop(kSinPermisoAccion);
    // Pending changes are stored before the question, because the change of series copies the note
    // from the database and not from the screen.
    Guardar();
    const int actual = CabCampo(QStringLiteral("Serie"))->AsInteger();
    TkxOptionsRequest pregunta;
    pregunta.caption = QStringLiteral("Canviar la Serie");
    pregunta.message = QStringLiteral("Seleccione la nueva serie\r\npara el albarán %1:").arg(CabCampo(QStringLiteral("Numero"))->AsString());
    pregunta.kind = TMsgDlgType::mtConfirmation;
    for (int serie = 1; serie <= 26; ++serie) {
        const QString letra = masters::CounterSeriesLetter(serie);
        pregunta.options << (serie == actual ? letra + QStringLiteral(" (Serie Actual)") : letra);
    }
    // Series count from 1 and options from 0: series 3 preselects option 2, and choosing option 4
    // asks for series 5. A series outside 1 to 26 preselects the first.
    pregunta.optionIndex = actual >= 1 && actual <= 26 ? actual - 1 : 0;
    const int elegida = AskOptions(pregunta);
    // A negative answer means that the box was cancelled; choosing the current series also ends
    // without work.
    if (elegida < 0 || elegida + 1 == actual) return;
    CambiarSerieA(elegida + 1);
}

bool TpcEdicionAlbaranesVentas::CambiarSerieA(int serie)
{
    TkxBusyStatus busy{QString()};
    TGuardaAlbaran guarda(m_sinComprobarModificable);
    // Read before the copy, because afterwards the header on screen carries the new series and the
    // old one could no longer be compared.
    const int serieAnterior = CabCampo(QStringLiteral("Serie"))->AsInteger();
    const int exento = SalesOptions().SerieIVAExento;
    const Variant numero = CabCampo(QStringLiteral("Numero"))->Value();
    // The shared routine receives the note's own steps as functions: copy under the new number and
    // delete the old note, load the copy, adjust it, and bring back the old note by the number
    // read above.
    const bool copiado = CambiarSerieDocumento(
        serie, kAlbcabContador,
        [&](const QString& origen, const QString& nuevo) {
            return CopiarAlbaranANumero(*m_connection, origen, serie, true, nuevo);
        },
        [&](const QString& nuevo) {
            m_cab->SelectByPKOrRaise(nuevo);
            CargarAlbaranActual();
        },
        [&] {
            // The copy takes over every field except number and company, so the reference to an
            // invoice has to be cleared here.
            CabCampo(QStringLiteral("NumFactura"))->Clear();
            // Moving into the VAT-exempt series sets regime 2; moving out of it takes the
            // customer's own regime again; between two ordinary series the regime stays. A setting
            // of 0 means there is no such series. Each assignment runs the field's handler, which
            // rewrites the VAT of the lines.
            if (exento != 0 && serie == exento) {
                CabCampo(QStringLiteral("RegimenIVA"))->SetAsInteger(2);
            } else if (exento != 0 && serieAnterior == exento) {
                CargarCliente(CabCampo(QStringLiteral("VenCliente"))->AsInteger());
                CabCampo(QStringLiteral("RegimenIVA"))->SetValue(m_clientes->FieldByName(QStringLiteral("RegimenIVA"))->Value());
            }
        },
        [&] { RestaurarAlbaran(numero); });
    if (!copiado) ShowMessageKind(QStringLiteral("No ha sido posible modificar la serie de este albarán"), QString(), TMsgDlgType::mtInformation);
    return copiado;
}

namespace {

// Every row of a table of the note, copied under the new number (the same
// values but Numero), in key order.
void albcabCopiarFilas(TkxDataComponent& origen, TkxDataComponent& destino, const QString& numeroOrigen,
                       const QString& numeroNuevo, const QString& orden)
{
    // The rows are copied as they are stored: no check of their own.
    destino.SkipValidation = true;
    // An old row may have a field empty that is required today; with the flag off it can still be
    // copied.
    for (TField* f : destino.DataSet()->Fields()) f->SetRequired(false);
    origen.SelectWhere({QStringLiteral("Numero")}, 0, orden, numeroOrigen, Variant(QStringLiteral("=")));
    // Opens the destination on the new number so that rows can be appended to it.
    destino.SelectWhere({QStringLiteral("Numero")}, 0, orden, numeroNuevo, Variant(QStringLiteral("=")));
    for (origen.First(); !origen.Eof(); origen.Next()) {
        destino.Append();
        // Numero is left out because the next line gives the new one. Empresa is not copied either
        // and is left to the destination component.
        CopyRecordFields(origen.DataSet(), destino.DataSet(), {QStringLiteral("Numero"), QStringLiteral("Empresa")}, true);
        destino.FieldByName(QStringLiteral("Numero"))->SetAsString(numeroNuevo);
        destino.Post();
    }
}

void albcabBorrarCabecera(TkxConnection& connection, const QString& numero)
{
    TkxQuery q;
    q.SetConnection(&connection);
    // Plain SQL, so none of the component's delete handlers run. The company is part of the
    // condition because the same number may exist in another one.
    q.SetSQL({QStringLiteral("DELETE FROM AlbaranesVentasCab WHERE Empresa = :PARAM_EMPRESA AND Numero = :PARAM_NUMERO")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsString(numero);
    q.ExecSQL();
}

} // namespace

bool CopiarAlbaranANumero(TkxConnection& connection, const QString& numeroOrigen, int serie, bool borrarOrigen,
                          const QString& numeroNuevo)
{
    // The copy works on components of its own, freed on return, so the window's header and lines
    // neither move nor fire their handlers.
    std::unique_ptr<TdcAlbaranesVentasCab> cabOrigen(CreateDataComponent<TdcAlbaranesVentasCab>(nullptr, &connection));
    // A missing source ends here, before anything is written.
    if (!cabOrigen->SelectByPK(numeroOrigen)) return false;
    std::unique_ptr<TdcAlbaranesVentasCab> cab(CreateDataComponent<TdcAlbaranesVentasCab>(nullptr, &connection));
    // With stamping and checks off, the header is stored with the source's values; only number,
    // creation time and series are set anew.
    cab->StampOnPost = false;
    cab->SkipValidation = true;
    for (TField* f : cab->DataSet()->Fields()) f->SetRequired(false);
    // The component is opened on the new number before the append.
    cab->SelectByPK(numeroNuevo);
    cab->Append();
    CopyRecordFields(cabOrigen->DataSet(), cab->DataSet(), {QStringLiteral("Numero"), QStringLiteral("Empresa")}, true);
    cab->FieldByName(QStringLiteral("Numero"))->SetAsString(numeroNuevo);
    cab->FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(QDateTime::currentDateTime());
    cab->FieldByName(QStringLiteral("Serie"))->SetAsInteger(serie);
    // The header is stored first because the rows that follow refer to it through foreign keys.
    // For the same reason lines come before kit components, and packages before their contents.
    cab->Post();
    {
        std::unique_ptr<TdcAlbaranesVentasLin> origen(CreateDataComponent<TdcAlbaranesVentasLin>(nullptr, &connection));
        std::unique_ptr<TdcAlbaranesVentasLin> destino(CreateDataComponent<TdcAlbaranesVentasLin>(nullptr, &connection));
        albcabCopiarFilas(*origen, *destino, numeroOrigen, numeroNuevo, QStringLiteral("Linea"));
    }
    {
        std::unique_ptr<TdcAlbaranesVentasLinComponentes> origen(CreateDataComponent<TdcAlbaranesVentasLinComponentes>(nullptr, &connection));
        std::unique_ptr<TdcAlbaranesVentasLinComponentes> destino(CreateDataComponent<TdcAlbaranesVentasLinComponentes>(nullptr, &connection));
        albcabCopiarFilas(*origen, *destino, numeroOrigen, numeroNuevo, QStringLiteral("Linea, LineaComponente"));
    }
    {
        std::unique_ptr<TdcAlbaranesVentasEmbalajes> origen(CreateDataComponent<TdcAlbaranesVentasEmbalajes>(nullptr, &connection));
        std::unique_ptr<TdcAlbaranesVentasEmbalajes> destino(CreateDataComponent<TdcAlbaranesVentasEmbalajes>(nullptr, &connection));
        albcabCopiarFilas(*origen, *destino, numeroOrigen, numeroNuevo, QStringLiteral("Pos"));
    }
    {
        std::unique_ptr<TdcAlbaranesVentasEmbalajesContenido> origen(
            CreateDataComponent<TdcAlbaranesVentasEmbalajesContenido>(nullptr, &connection));
        std::unique_ptr<TdcAlbaranesVentasEmbalajesContenido> destino(
            CreateDataComponent<TdcAlbaranesVentasEmbalajesContenido>(nullptr, &connection));
        albcabCopiarFilas(*origen, *destino, numeroOrigen, numeroNuevo, QStringLiteral("Pos, Linea"));
    }
    // The old header goes; its lines, kit components and packages (and the
    // packages' contents) go with it (foreign keys with cascade).
    if (borrarOrigen) albcabBorrarCabecera(connection, numeroOrigen);
    return true;
}

bool CopiarAlbaranANumero(TkxConnection& connection, int numeroOrigen, int serie, bool borrarOrigen, int& numeroNuevo)
{
    return CopiarAlbaranANumero(connection, QString::number(numeroOrigen), serie, borrarOrigen, QString::number(numeroNuevo));
}

// ------------------------------------------------------------ all lines

void TpcEdicionAlbaranesVentas::EnTransaccion(const std::function<void()>& trabajo)
{
    // Read before the work starts, because the work can leave the header on another record or in a
    // failed edit; the restore needs the note it began with.
    const Variant numero = CabCampo(QStringLiteral("Numero"))->Value();
    documents::TpcEdicionDocumentos::EnTransaccion(trabajo, [&] { RestaurarAlbaran(numero); });
}

void TpcEdicionAlbaranesVentas::RestaurarAlbaran(const Variant& numero)
{
    // The note as it is stored again.
    if (salesEditando(*m_lin)) m_lin->Cancel();
    // Open edits are dropped, the line's before its header's, so that reopening the note does not
    // try to post what has just failed.
    if (salesEditando(*m_cab)) m_cab->Cancel();
    AbrirAlbaran(numero);
}

// The entry for the header's field handlers. It stands aside while a customer is being filled in,
// so that one change of customer does not rewrite the lines once per field.
void TpcEdicionAlbaranesVentas::AplicarALineasSiLibre(const QList<int>& acciones, bool desactivarControles)
{
    if (m_recalculandoLineas || m_aplicandoCliente) return;
    AplicarALineas(acciones, desactivarControles);
}

// Runs the given steps on every line in list order and then recalculates the line's amounts, all
// in one transaction. The steps are 1 VAT, 2 price, 3 customer discount, 4 commission, 5 cost and
// 6 warehouse; any other number is ignored.
void TpcEdicionAlbaranesVentas::AplicarALineas(const QList<int>& acciones, bool desactivarControles)
{
    // Writing the header or a line can fire handlers that ask for another rewrite. The flag raised
    // below ends those calls here.
    if (m_recalculandoLineas || m_aplicandoCliente || m_lin->IsEmpty()) return;
    TkxBusyStatus busy{QString()};
    TGuardaAlbaran guarda(m_recalculandoLineas);
    if (desactivarControles) m_lin->DisableControls();
    try {
        EnTransaccion([&] {
            // The header is posted first, so that the lines are not stored against header values
            // that could still be cancelled.
            if (salesEditando(*m_cab)) m_cab->Post();
            AplicarACadaLinea(
                [&] {
                    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
                    if (!producto.isEmpty()) {
                        CargarProducto(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
                        products::TdcProductos* p = GetProductos();
                        // The steps read the product through GetProductos, so it must stand on
                        // this line's product and not on the previous line's; it is selected again
                        // when it is empty or holds another code.
                        if (p->IsEmpty() || p->FieldByName(QStringLiteral("Codigo"))->AsString() != producto) p->SelectByPK(producto);
                    }
                    for (int accion : acciones) {
                        switch (accion) {
                        case 1: {
                            // With a product, the VAT type is worked out from the note and the
                            // product. A free line has none to ask, so the cases below use only
                            // the regime, the type it already has and the company's default.
                            if (!producto.isEmpty()) {
                                AssignTipoIVAAlbaranLin(*m_cab, *m_lin, *GetProductos());
                                break;
                            }
                            const int regimen = CabCampo(QStringLiteral("RegimenIVA"))->AsInteger();
                            TField* tipo = LinCampo(QStringLiteral("TipoIVA"));
                            // Regimes 2, 4, 5 and 6 leave a free line without a VAT type. Under
                            // any other regime it keeps its own, or takes the company's when it
                            // has none.
                            if (regimen == 2 || regimen == 4 || regimen == 5 || regimen == 6) tipo->SetAsString(QString());
                            else if (!tipo->AsString().isEmpty()) tipo->SetAsString(tipo->AsString());
                            else tipo->SetAsString(masters::RegistroEmpresaActiva().TipoIVA);
                            break;
                        }
                        case 2:
                            // A line without a product keeps the price typed in it.
                            if (!producto.isEmpty()) BuscarPrecioLinea();
                            break;
                        case 3: LinCampo(QStringLiteral("DtoCliente"))->SetValue(CabCampo(QStringLiteral("DtoCliente"))->Value()); break;
                        case 4: CalcularComision(); break;
                        case 5:
                            if (!producto.isEmpty()) AsignarCosteLinea();
                            break;
                        case 6: LinCampo(QStringLiteral("Almacen"))->SetValue(CabCampo(QStringLiteral("Almacen"))->Value()); break;
                        default: break;
                        }
                    }
                    // Once per line and after all its steps, so that the amounts come from the
                    // final price, discount and VAT.
                    CalcularImportesLinea();
                },
                true);
            m_lin->First();
            // Still inside the transaction: an exception raised here undoes the rewrite of all
            // lines too.
            AcumularCredito(Money());
        });
    } catch (...) {
        // Every DisableControls needs its EnableControls, on failure as well; without it the
        // controls bound to the lines would stay frozen.
        if (desactivarControles) m_lin->EnableControls();
        throw;
    }
    if (desactivarControles) m_lin->EnableControls();
}

void TpcEdicionAlbaranesVentas::RecalcularLineas(bool conPrecios)
{
    // Step 6 stands before 5, so that the cost is assigned when the line already has the header's
    // warehouse. Without prices, step 2 is left out.
    if (conPrecios) AplicarALineas({1, 2, 3, 4, 6, 5}, false);
    else AplicarALineas({1, 3, 4, 6, 5}, true);
}

// ------------------------------------------------------------ currency, addresses, NIF

void TpcEdicionAlbaranesVentas::ActualizarCotizacion()
{
    // 1 is the rate for the company's own currency, and also the fallback when no rate is found
    // for the note's date or the one found is 0.
    double cotizacion = 1;
    const QString moneda = CabCampo(QStringLiteral("Moneda"))->AsString();
    if (!moneda.isEmpty()) {
        masters::TspGetCotizacionMoneda* sp = GetCotizaciones();
        sp->Moneda = moneda;
        sp->Fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
        if (sp->Execute() && sp->Cotizacion != 0) cotizacion = sp->Cotizacion;
    }
    CabCampo(QStringLiteral("Cotizacion"))->SetAsFloat(cotizacion);
}

void TpcEdicionAlbaranesVentas::ValidarCodigoPostal(TField* campo)
{
    // Only a postal code entered by itself is looked up. One that comes with a customer, project,
    // address or search brings its own town.
    if (m_aplicandoCliente || m_aplicandoProyecto || m_aplicandoDirEnvio || m_aplicandoCodigoPostal) return;
    masters::TdcCodigosPostales* cp = GetCodigosPostales();
    cp->SelectWhere({QStringLiteral("Codigo")}, 0, QString(), campo->Value(), Variant(QStringLiteral("=")));
    // Several towns can share a postal code; then none is chosen and the address stays as it is.
    // An unknown code has the same effect and is not refused.
    if (cp->DataSet()->RecordCount() != 1) return;
    const QString prefijo = campo->FieldName().left(3); // "Ven" or "Env"
    // The prefix keeps the two addresses apart: a change of EnvCPostal writes EnvPoblacion and
    // EnvEstado and leaves the Ven fields alone.
    CabCampo(prefijo + QStringLiteral("Poblacion"))->SetValue(cp->FieldByName(QStringLiteral("Poblacion"))->Value());
    CabCampo(prefijo + QStringLiteral("Estado"))->SetValue(cp->FieldByName(QStringLiteral("Estado"))->Value());
    TField* pais = CabCampo(prefijo + QStringLiteral("Pais"));
    // A country already given is kept, while town and province are replaced.
    if (pais->AsString().isEmpty()) pais->SetValue(cp->FieldByName(QStringLiteral("Pais"))->Value());
}

void TpcEdicionAlbaranesVentas::BuscarCodigoPostal(const QString& campo)
{
    if (!ElegirCodigoPostal || (campo != QStringLiteral("EnvCPostal") && campo != QStringLiteral("VenCPostal"))) return;
    QString cp, poblacion, provincia, pais;
    if (!ElegirCodigoPostal(CabCampo(campo)->AsString(), cp, poblacion, provincia, pais)) return;
    try {
        // Opening the edit runs CheckModificable, and a refusal there ends the command before any
        // field is changed.
        if (m_cab->GetState() == TDataSetState::Browse) m_cab->Edit();
        // Without the flag, setting the postal code would start the lookup of ValidarCodigoPostal
        // over the town that was just chosen.
        TGuardaAlbaran guarda(m_aplicandoCodigoPostal);
        const QString prefijo = campo.left(3);
        CabCampo(campo)->SetAsString(cp);
        CabCampo(prefijo + QStringLiteral("Poblacion"))->SetAsString(poblacion);
        CabCampo(prefijo + QStringLiteral("Estado"))->SetAsString(provincia);
        if (CabCampo(prefijo + QStringLiteral("Pais"))->AsString().isEmpty()) CabCampo(prefijo + QStringLiteral("Pais"))->SetAsString(pais);
    } catch (...) {
    }
}

void TpcEdicionAlbaranesVentas::BuscarDireccionEnvio()
{
    if (!ElegirDireccionEnvio) return;
    QString codigo;
    if (!ElegirDireccionEnvio(CabCampo(QStringLiteral("VenCliente"))->AsInteger(), QString(), codigo)) return;
    if (m_cab->GetState() == TDataSetState::Browse) m_cab->Edit();
    // The assignment is enough: the handlers of EnvCodigo check that the address belongs to the
    // customer and copy it into the note.
    CabCampo(QStringLiteral("EnvCodigo"))->SetAsString(codigo);
}

void TpcEdicionAlbaranesVentas::NIFTecleado(TField* campo, const QString& texto)
{
    // Blank text empties the field without any check, so a NIF can be removed.
    if (texto.trimmed().isEmpty()) {
        campo->Clear();
        return;
    }
    // The number is checked as typed, against the identity type and the country of the sales
    // address; separators are stripped only when it is stored.
    if (!ValidarNIFPais(CabCampo(QStringLiteral("TipoNIF"))->AsInteger(), CabCampo(QStringLiteral("VenPais"))->AsString(), texto))
        ConfirmFieldWarning(campo, QStringLiteral("no reconocido"), 0);
    campo->SetAsString(StripToAlphanumeric(texto));
}

void TpcEdicionAlbaranesVentas::VerificarNIFCliente()
{
    Abrir(QStringLiteral("TqzVerificarNIF"),
          VariantList{CabCampo(QStringLiteral("TipoNIF"))->Value(), CabCampo(QStringLiteral("NIF"))->Value(),
                      CabCampo(QStringLiteral("VenNombre"))->Value(), Variant(0)},
          true);
}

// ------------------------------------------------------------ header buttons

void TpcEdicionAlbaranesVentas::EditarComentario()
{
    // Pending changes are saved first under the normal rules, so that the edit below, which skips
    // CheckModificable, stores only the comment.
    Guardar();
    if (!EditarTexto) return;
    TField* campo = CabCampo(QStringLiteral("Comentario"));
    QString texto = campo->AsString();
    // Cancelling, or leaving the text as it was, writes nothing to the note.
    if (!EditarTexto(campo->DisplayLabel(), texto) || texto == campo->AsString()) return;
    TGuardaAlbaran guarda(m_sinComprobarModificable);
    m_cab->Edit();
    campo->SetAsString(texto);
    m_cab->Post();
}

void TpcEdicionAlbaranesVentas::EditarImporteLibre()
{
    if (!PedirTexto) return;
    TField* campo = CabCampo(QStringLiteral("LibreNumerico1"));
    QString texto = campo->AsString();
    if (!PedirTexto(campo->DisplayLabel(), QStringLiteral("Importe"), texto)) return;
    // The guard lets this amount be changed whatever the state of the note, without questions and
    // without taking a printed one back to edition.
    TGuardaAlbaran guarda(m_sinComprobarModificable);
    m_cab->Edit();
    campo->SetAsString(texto);
    m_cab->Post();
}

void TpcEdicionAlbaranesVentas::EditarReciboACuenta()
{
    Guardar();
    // The customer who is invoiced (FraCliente) is loaded, and not the one of the sale, because
    // his ledger account goes into the arguments below.
    CargarCliente(CabCampo(QStringLiteral("FraCliente"))->AsInteger());
    // The receipt on account is the receivables' bill window; the bill it
    // leaves is the note's.
    TField* recibo = CabCampo(QStringLiteral("ReciboACuenta"));
    // The values are read by position, and the same list goes to the registered function or,
    // without one, to the window; a change of order affects both.
    const VariantList argumentos{Variant(QStringLiteral("Albarán")), recibo->Value(),
                                 m_clientes->FieldByName(QStringLiteral("CuentaContable"))->Value(),
                                 CabCampo(QStringLiteral("FraCliente"))->Value(), CabCampo(QStringLiteral("Fecha"))->Value(),
                                 CabCampo(QStringLiteral("Numero"))->Value()};
    const TGestionarReciboACuenta& gestionar = GestionarReciboACuentaRegistrado();
    if (!gestionar) {
        Abrir(QStringLiteral("GestionarReciboACuenta"), argumentos, true);
        return;
    }
    const int numero = gestionar(argumentos);
    // The same number means that the note already refers to this bill, so it is not edited or
    // posted.
    if (numero == recibo->AsInteger()) return;
    TGuardaAlbaran guarda(m_sinComprobarModificable);
    m_cab->Edit();
    recibo->SetAsInteger(numero);
    m_cab->Post();
}

void TpcEdicionAlbaranesVentas::VerDocumentoVinculado()
{
    const QString documento = CabCampo(QStringLiteral("VinculoDocumento"))->AsString();
    if (documento.isEmpty()) return;
    const int origen = CabCampo(QStringLiteral("VinculoOrigen"))->AsInteger();
    // The origin decides what the number refers to and which window opens, 1 or 2; with any other
    // origin nothing opens.
    if (origen == 1) Abrir(QStringLiteral("TqzOT002"), VariantList{Variant(2), Variant(documento)}, false);
    else if (origen == 2) Abrir(QStringLiteral("TqzAL301"), documento, false);
}

void TpcEdicionAlbaranesVentas::VerFacturaDestino()
{
    const QString factura = CabCampo(QStringLiteral("NumFactura"))->AsString();
    // A note without an invoice number has nothing to open; the order and the quotation below
    // follow the same rule.
    if (!factura.isEmpty()) Abrir(QStringLiteral("TqzVE402"), factura, false);
}

void TpcEdicionAlbaranesVentas::VerPedidoOrigen()
{
    const QString pedido = CabCampo(QStringLiteral("NumPedido"))->AsString();
    if (!pedido.isEmpty()) Abrir(QStringLiteral("TqzVE202"), VariantList{Variant(2), Variant(pedido)}, false);
}

void TpcEdicionAlbaranesVentas::VerPresupuestoOrigen()
{
    const QString presupuesto = CabCampo(QStringLiteral("NumPresupuesto"))->AsString();
    if (!presupuesto.isEmpty()) Abrir(QStringLiteral("TqzVE102"), VariantList{Variant(1), Variant(presupuesto)}, false);
}

} // namespace sales
