// Construction of the purchase delivery-note editing component, loading,
// the header's events and field rules, the rewrite of every line, the
// series change, the right to change an invoiced note and the invoicing of
// one note.
#include "purchases/pcEdicionAlbaranesCompras.h"

#include "documents/kxEdicionLineas.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPostChecks.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/qmAudit.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcCompradorCompras.h"
#include "purchases/pcComunDocumentosCompras.h"
#include "purchases/pcFacturarAlbaranCompras.h"
#include "purchases/puServirDocumentosCompras.h"
#include "purchases/purchasesOptions.h"
#include "stock/dmMovimientos.h"
#include "stock/qzStock.h"

#include <memory>

namespace purchases {

// Key under which PuedeModificarAlbaranFacturado looks up the user's access in the modules
// collection.
const QString kPermisoModificarAlbaranFacturado = QStringLiteral("PV302MF");
const QString kAlbaranFacturado = QStringLiteral(
    "FACTURADO: No es posible modificar un Albarán Facturado. Si desea modificarlo debera retrocerder primero la Factura.");

namespace {

const QString kAlbcSinPermiso = QStringLiteral("No tiene permiso para realizar esta acción");

// Tells whether a component holds changes not yet posted, in an edited or a new record. The
// callers use it to decide whether there is something to post or cancel, or whether Edit still has
// to be called.
bool albcEditando(const TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

// The rows of a note's table copied as they are stored, under the new
// number (no check of their own).
void albcCopiarFilas(TkxDataComponent& origen, TkxDataComponent& destino, const char* campoNumero, const QString& numeroAnterior,
                 const QString& numeroNuevo, const QString& orden)
{
    const QString numero = QString::fromLatin1(campoNumero);
    // Stored rows must pass as they are, even when they would fail a validation or lack a required
    // value today; otherwise an old note could not change its number.
    destino.SkipValidation = true;
    for (TField* f : destino.DataSet()->Fields()) f->SetRequired(false);
    // Source and target are separate components, so appending to one does not move the cursor that
    // walks the other.
    origen.SelectWhere({numero}, 0, orden, numeroAnterior, Variant(QStringLiteral("=")));
    destino.SelectWhere({numero}, 0, orden, numeroNuevo, Variant(QStringLiteral("=")));
    for (origen.First(); !origen.Eof(); origen.Next()) {
        destino.Append();
        // The number is left out because it is set just below, and the company because it is not
        // taken from the source row.
        CopyRecordFields(origen.DataSet(), destino.DataSet(), {numero, QStringLiteral("Empresa")}, true);
        destino.FieldByName(numero)->SetAsString(numeroNuevo);
        destino.Post();
    }
}

} // namespace

// Without a logged-in user there is no right to check and the answer is yes, as for an
// administrator. For other users a module that is not found counts as no access.
bool PuedeModificarAlbaranFacturado()
{
    if (!Session().UserLoggedIn || IsAdministrator()) return true;
    const TkxModule* modulo = ModulesCollection().Find(kPermisoModificarAlbaranFacturado);
    return modulo && modulo->Access != 0;
}

// Writes the copy under the new number and, if asked, removes the old note. The header goes first
// because lines and analyses hang from it by foreign keys. There is no transaction here, so the
// caller must provide one; false means the old note was not found and nothing was written.
bool RenumerarAlbaran(TkxConnection& connection, const QString& numeroAnterior, int serie, bool borrarAnterior,
                      const QString& numeroNuevo)
{
    std::unique_ptr<TdcAlbaranesComprasCab> anterior(CreateDataComponent<TdcAlbaranesComprasCab>(nullptr, &connection));
    if (!anterior->SelectByPK(numeroAnterior)) return false;
    std::unique_ptr<TdcAlbaranesComprasCab> cab(CreateDataComponent<TdcAlbaranesComprasCab>(nullptr, &connection));
    cab->UpdateStamp = false;
    cab->SkipValidation = true;
    for (TField* f : cab->DataSet()->Fields()) f->SetRequired(false);
    cab->SelectByPK(numeroNuevo);
    cab->Append();
    // The header is copied whole except for its key; number, creation time and series are then
    // given their new values.
    CopyRecordFields(anterior->DataSet(), cab->DataSet(), {QStringLiteral("Numero"), QStringLiteral("Empresa")}, true);
    cab->FieldByName(QStringLiteral("Numero"))->SetAsString(numeroNuevo);
    cab->FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(QDateTime::currentDateTime());
    cab->FieldByName(QStringLiteral("Serie"))->SetAsInteger(serie);
    cab->Post();
    {
        std::unique_ptr<TdcAlbaranesComprasLin> origen(CreateDataComponent<TdcAlbaranesComprasLin>(nullptr, &connection));
        std::unique_ptr<TdcAlbaranesComprasLin> destino(CreateDataComponent<TdcAlbaranesComprasLin>(nullptr, &connection));
        albcCopiarFilas(*origen, *destino, "Numero", numeroAnterior, numeroNuevo, QStringLiteral("Linea"));
    }
    {
        // The analyses name the note in AlbaranNumero instead of Numero, which is why the copying
        // function takes the column name as a parameter.
        std::unique_ptr<TdcAlbaranesComprasLinAnalisis> origen(CreateDataComponent<TdcAlbaranesComprasLinAnalisis>(nullptr, &connection));
        std::unique_ptr<TdcAlbaranesComprasLinAnalisis> destino(CreateDataComponent<TdcAlbaranesComprasLinAnalisis>(nullptr, &connection));
        albcCopiarFilas(*origen, *destino, "AlbaranNumero", numeroAnterior, numeroNuevo, QStringLiteral("AlbaranLinea, Analisis"));
    }
    if (borrarAnterior) {
        // The old header goes; its lines and their analyses go with it
        // (foreign keys with cascade).
        TkxQuery q;
        // Must come after both copies: the cascade removes the old lines and analyses, which are
        // their source. The company is part of the condition because the same number can exist in
        // another company.
        q.SetConnection(&connection);
        q.SetSQL({QStringLiteral("DELETE FROM AlbaranesComprasCab WHERE Empresa = :PARAM_EMPRESA AND Numero = :PARAM_NUMERO")});
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsString(numeroAnterior);
        q.ExecSQL();
    }
    return true;
}

// ------------------------------------------------------------ construction

TpcEdicionAlbaranesCompras::TpcEdicionAlbaranesCompras(QObject* owner, TkxConnection* connection)
    : TpcEdicionCompras(owner, connection, false)
{
    m_cab = CreateDataComponent<TdcAlbaranesComprasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcAlbaranesComprasLin>(this, m_connection);
    // Both components must exist and be linked before the installers below, which hang their
    // handlers on the datasets and fields.
    EnlazarCompras(m_cab, m_lin, QStringLiteral("Numero"));
    m_stock = new stock::TqzStock(this, m_connection);
    m_pendientes = new TqzHayStockPdtRecibirProveedor(this, m_connection);
    m_facturas = CreateDataComponent<TdcFacturasCompras>(this, m_connection);
    // Screen side of the rule on Conforme. The same test in its OnValidate refuses a change that
    // arrives by another way.
    if (Session().UserLoggedIn && !Session().UserRestrictedAreaAccess)
        GetFieldAnnex(CabCampo(QStringLiteral("Conforme")))->InputKind = 1;
    InstalarEventosCabecera();
    InstalarReglasCabecera();
    InstalarEventosLineas();
    InstalarReglasLineas();
    InstalarReglasAnalisis();
}

TpcEdicionAlbaranesCompras::~TpcEdicionAlbaranesCompras() = default;

int TpcEdicionAlbaranesCompras::GetClaseContador() const { return kContadorAlbaranesCompras; }

QList<TItemMenuDocumento> TpcEdicionAlbaranesCompras::MenuPrecioCompra()
{
    return {ItemMenuDocumento("Históricos", [this] { ElegirPrecioHistorico(); }, true)};
}

// ------------------------------------------------------------ loading

void TpcEdicionAlbaranesCompras::AbrirAlbaran(const Variant& clave)
{
    const VariantList lista = clave.IsArray() ? clave.ToArray() : VariantList{clave};
    if (lista.isEmpty()) return;
    m_cab->SelectByPK(lista.at(0));
    // For a note that was not found the lines are selected with a null number, so those of the
    // previous note do not stay on view.
    SeleccionarLineasAlbaran(m_cab->IsEmpty() ? Variant() : CabCampo(QStringLiteral("Numero"))->Value());
    if (lista.size() > 1 && LocalizarLinea(lista.at(1).ToInt())) {
        try {
            // Placing the focus is a convenience; if it fails the note is open all the same, so
            // the exception is dropped.
            if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("Producto"));
        } catch (...) {
        }
    }
}

void TpcEdicionAlbaranesCompras::RecargarAlbaran() { AbrirAlbaran(CabCampo(QStringLiteral("Numero"))->Value()); }

void TpcEdicionAlbaranesCompras::RecargarLineas() { SeleccionarLineas(); }

void TpcEdicionAlbaranesCompras::SeleccionarLineas()
{
    SeleccionarLineasAlbaran(m_cab->GetActive() && !m_cab->IsEmpty() ? CabCampo(QStringLiteral("Numero"))->Value() : Variant());
}

// The single place where the lines change note, so all state tied to the previous lines is reset
// here: the remembered product and amount, the total, the right to change an invoiced note and the
// invoice record.
void TpcEdicionAlbaranesCompras::SeleccionarLineasAlbaran(const Variant& numero)
{
    m_lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VariantList{numero},
                       VariantList{Variant(QStringLiteral("="))});
    m_productoAnterior.clear();
    m_importeAntes = Money();
    CalcularSumaImportes();
    m_lin->First();
    // The right to change an invoiced note stays with its number.
    if (m_modificarFacturado && numero.ToString() != m_numeroFacturadoPermitido) {
        m_modificarFacturado = false;
        m_numeroFacturadoPermitido.clear();
    }
    // The invoice component follows the note, so it is selected again whenever the lines are.
    const QString factura = m_cab->GetActive() && !m_cab->IsEmpty() ? CabCampo(QStringLiteral("NumFactura"))->AsString().trimmed() : QString();
    m_facturas->SelectByPK(Variant(factura));
}

// Stops the deletion of a header or a line before asking, as soon as Estado is not 0. This is
// stricter than editing: a note in state 1 can still be edited, since CheckModificable refuses
// from 2 upwards, but nothing in it can be deleted.
void TpcEdicionAlbaranesCompras::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() != 0) {
        if (AvisoSonoro) AvisoSonoro();
        throw EAbort(QString());
    }
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->DataSet()->RecordCount(), pregunta);
    else if (dataSet == m_lin->DataSet()) pregunta = QString::fromUtf8("¿Borrar Línea?");
}

// ------------------------------------------------------------ the header's events

void TpcEdicionAlbaranesCompras::CheckModificable()
{
    // Changes the program makes itself, under m_edicionInterna, and the typing of a number to jump
    // to another note must pass even on an invoiced one.
    if (m_edicionInterna || documents::EditandoNumeroDocumento(EditandoNumero)) return;
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() >= 2 && !m_modificarFacturado) {
        Info(kAlbaranFacturado);
        throw EAbort(QString());
    }
}

void TpcEdicionAlbaranesCompras::InstalarEventosCabecera()
{
    TDataSet* q = m_cab->DataSet();
    // Empties the list before the new record exists, so that a new note does not show the lines of
    // the one before.
    q->BeforeInsert = [this](TDataSet*) { SeleccionarLineasAlbaran(Variant()); };
    q->AfterInsert = [this](TDataSet*) {
        m_proveedorAnterior = 0;
        SeleccionarLineasAlbaran(CabCampo(QStringLiteral("Numero"))->Value());
    };
    q->BeforeEdit = [this](TDataSet*) { CheckModificable(); };
    // Keeps the supplier as it was before the edition; CambiarProveedor hands it to
    // CargarProveedorCabecera to compare with the new one. For a new note it is 0.
    q->AfterEdit = [this](TDataSet*) { m_proveedorAnterior = CabCampo(QStringLiteral("ComProveedor"))->AsInteger(); };
    q->BeforePost = [this](TDataSet*) {
        // The date is checked before the number is assigned, so a refused date uses up no number.
        // A number already typed is kept.
        m_stock->CheckFecha(CabCampo(QStringLiteral("Fecha"))->AsDateTime());
        if (m_cab->GetState() == TDataSetState::Insert && CabCampo(QStringLiteral("Numero"))->AsString().trimmed().isEmpty())
            AsignarNumero();
    };
    // Cancelling an insertion returns to the earlier note, whose lines BeforeInsert had cleared.
    q->AfterCancel = [this](TDataSet*) { SeleccionarLineas(); };
    q->BeforeDelete = [this](TDataSet*) {
        // Repeats the test of GetDeleteQuestion for deletions that do not go through the question.
        // The lines are then deleted before the header, and if that fails the header stays.
        if (CabCampo(QStringLiteral("Estado"))->AsInteger() != 0) throw EAbort(QString());
        if (!kxDeleteDetail(m_cab->DataSet(), m_lin->DataSet())) throw EAbort(QString());
    };
    q->AfterDelete = [this](TDataSet*) { SeleccionarLineas(); };
    m_cab->OnNewRecordHandler = [this](TkxDataComponent*) {
        // Lets the user's own centre through the validation of Centro, which would otherwise apply
        // the test of the right to these defaults. ValidarCentro still runs on it.
        TGuardaDocumento guarda(m_cambiandoCentroPropio);
        CabCampo(QStringLiteral("Almacen"))->SetAsString(products::ProductsOptions().AlmacenCentral);
        CabCampo(QStringLiteral("Centro"))->SetAsString(m_centroUsuario);
        CabCampo(QStringLiteral("GrupoContable"))->SetAsString(masters::RegistroEmpresaActiva().GrupoContableNego);
    };
}

// ------------------------------------------------------------ the header's fields

void TpcEdicionAlbaranesCompras::InstalarReglasCabecera()
{
    // The common purchase rules go first; a handler assigned below to the same field replaces the
    // common one.
    InstalarReglasCabeceraCompra();
    TField* centro = CabCampo(QStringLiteral("Centro"));
    centro->OnValidate = [this](TField* f) {
        // The centre and the warehouse it gives change only with the right.
        if (!m_cambiandoCentroPropio && Session().UserLoggedIn && !Session().UserCanChangeCentre) {
            // A new record has no old value, so the user's own centre stands in for it.
            // Differences in case or outer spaces do not count: "c1 " for "C1" is not a change.
            const Variant antes = m_cab->GetState() == TDataSetState::Insert ? Variant(m_centroUsuario) : f->OldValue();
            if (antes.ToString().trimmed().compare(f->AsString().trimmed(), Qt::CaseInsensitive) != 0) throw EStop(kAlbcSinPermiso);
        }
        ValidarCentro(f);
    };
    CabCampo(QStringLiteral("Conforme"))->OnValidate = [this](TField* f) {
        if (m_edicionInterna || !Session().UserLoggedIn || Session().UserRestrictedAreaAccess) return;
        // In a new note the reference value is 1, so a user without the right may leave it at 1
        // but not set 0; in a stored note the old value must stay.
        const int antes = m_cab->GetState() == TDataSetState::Insert ? 1 : f->OldValue().ToInt();
        if (f->AsInteger() != antes) throw EStop(kAlbcSinPermiso);
    };
    CabCampo(QStringLiteral("Numero"))->OnChange = [this](TField* f) {
        const QString numero = f->AsString();
        // Created at the first search and kept. The search has a component of its own, so that
        // looking up a number does not move the header being shown.
        if (!m_cabBusqueda) m_cabBusqueda = CreateDataComponent<TdcAlbaranesComprasCab>(this, m_connection);
        documents::SaltarANumeroDocumento(*m_cab, *m_cabBusqueda, Variant(numero), numero, [this] { SeleccionarLineas(); });
    };
    CabCampo(QStringLiteral("ComProveedor"))->OnValidate = [this](TField* f) {
        // The supplier's rules must not run again while they are already running, while supplier
        // data is being copied, or when AplicarALineas posts the header in the middle of its run.
        if (m_validandoProveedor || m_copiandoProveedor || m_guardandoCabecera) return;
        TGuardaDocumento guarda(m_validandoProveedor);
        TkxBusyStatus busy{QString()};
        ValidarProveedor(f);
    };
    CabCampo(QStringLiteral("ComProveedor"))->OnChange = [this](TField*) {
        if (m_copiandoProveedor || m_guardandoCabecera) return;
        TkxBusyStatus busy{QString()};
        CambiarProveedor();
    };
    CabCampo(QStringLiteral("RegimenIVA"))->OnChange = [this](TField*) { CambiarRegimen(); };
    CabCampo(QStringLiteral("DtoProveedor"))->OnChange = [this](TField*) {
        // When the discount comes with a new supplier it starts no run of its own;
        // CambiarProveedor applies it together with the VAT type in one pass.
        if (!m_recalculando && !m_copiandoProveedor) AplicarALineas({kAccionDtoProveedor});
    };
    CabCampo(QStringLiteral("Almacen"))->OnValidate = [this](TField* f) {
        // The first warehouse of a header can be set even with lines present. Later, changing "01"
        // to "02" is refused if there are lines, while a change of case or outer spaces passes.
        const Variant antes = f->OldValue();
        if (antes.IsNull() || antes.IsEmpty()) return;
        if (antes.ToString().trimmed().compare(f->AsString().trimmed(), Qt::CaseInsensitive) == 0) return;
        if (m_lin->GetActive() && !m_lin->IsEmpty())
            RaiseStop(QString::fromUtf8("No es posible modificar el almacen en la cabecera del albarán una vez se han introducido "
                                        "líneas. Si desea modificarlo debera cambirarlo en cada línea"));
    };
    CabCampo(QStringLiteral("Almacen"))->OnChange = [this](TField*) {
        // After the validation above, a note with lines gets here when its warehouse was empty or
        // was merely spelled differently; the lines then take the header's value.
        if (!m_recalculando && !m_copiandoProveedor) AplicarALineas({kAccionAlmacen});
    };
    CabCampo(QStringLiteral("ProvAlbaran"))->OnValidate = [this](TField* f) { ValidarProvAlbaran(f); };
    GetFieldAnnex(CabCampo(QStringLiteral("NumFactura")))->OnEditButton = [this](TkxFieldAnnex*) {
        const QString factura = CabCampo(QStringLiteral("NumFactura"))->AsString().trimmed();
        if (!factura.isEmpty()) Abrir(QStringLiteral("TqzPV402"), Variant(factura), false);
    };
}

void TpcEdicionAlbaranesCompras::CambiarProveedor()
{
    // Both actions go in one call, so the lines are edited and calculated once. Nothing is applied
    // when CargarProveedorCabecera returns false.
    if (CargarProveedorCabecera(m_proveedorAnterior)) AplicarALineas({kAccionTipoIVA, kAccionDtoProveedor});
}

void TpcEdicionAlbaranesCompras::CambiarRegimen()
{
    // The Intrastat mark follows the regime in all cases; the lines are left alone when a run or a
    // supplier copy is already in progress.
    MarcarIntrastat();
    if (!m_recalculando && !m_copiandoProveedor) AplicarALineas({kAccionTipoIVA});
}

// Warns when the same supplier already has another note with this number of theirs, and offers to
// open it. It never refuses the value: whatever the answer, the number typed stays.
void TpcEdicionAlbaranesCompras::ValidarProvAlbaran(TField* campo)
{
    if (m_edicionInterna) return;
    const QString albaran = campo->AsString().trimmed();
    if (albaran.isEmpty()) return;
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT Numero, Fecha FROM AlbaranesComprasCab WHERE Empresa = :PARAM_EMPRESA"),
              QStringLiteral(" AND ComProveedor = :PARAM_PROVEEDOR AND ProvAlbaran = :PARAM_ALBARAN AND Numero <> :PARAM_NUMERO")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_PROVEEDOR")).SetAsInteger(CabCampo(QStringLiteral("ComProveedor"))->AsInteger());
    q.ParamByName(QStringLiteral("PARAM_ALBARAN")).SetAsString(albaran);
    // Leaves the note being edited out of the search, or a stored note would find itself.
    q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsString(CabCampo(QStringLiteral("Numero"))->AsString());
    q.Open();
    if (q.IsEmpty()) return;
    const QString otro = q.FieldByName(QStringLiteral("Numero"))->AsString();
    const QString fecha = q.FieldByName(QStringLiteral("Fecha"))->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    // The values needed are already copied, so the query does not stay open while the user thinks
    // over the question.
    q.Close();
    if (WarningYesNo(QStringLiteral("Ya existe otro albarán de este proveedor con la misma numeración y con fecha ") + fecha +
                         QString::fromUtf8(". ¿Desea verlo?"),
                     QString(), 2))
        Abrir(QStringLiteral("TqzPV302"), Variant(otro), false);
}

void TpcEdicionAlbaranesCompras::EditarCabeceraPropia(const std::function<void()>& cambio)
{
    // The flag makes CheckModificable let the edition through, so the program can write on an
    // invoiced note. The guard holds it for this call alone.
    TGuardaDocumento guarda(m_edicionInterna);
    m_cab->Edit();
    cambio();
    m_cab->Post();
}

// ------------------------------------------------------------ every line

void TpcEdicionAlbaranesCompras::RestaurarAlbaran(const Variant& numero)
{
    // The pending line is cancelled before its header, and the note is then read again, because
    // after a failed transaction the values in memory may no longer match the stored ones.
    if (albcEditando(*m_lin)) m_lin->Cancel();
    if (albcEditando(*m_cab)) m_cab->Cancel();
    AbrirAlbaran(numero);
}

// Applies the actions to all the lines in one transaction, storing the header's pending change
// with them. If something fails, neither the header nor the lines keep the change and the note is
// reloaded. It does nothing without lines or inside another run.
void TpcEdicionAlbaranesCompras::AplicarALineas(const QList<int>& acciones)
{
    if (m_recalculando || m_copiandoProveedor || !m_lin->GetActive() || m_lin->IsEmpty()) return;
    TkxBusyStatus busy{QString()};
    // Taken before anything is written, so the failure branch knows which note to reload.
    const Variant numero = CabCampo(QStringLiteral("Numero"))->Value();
    // Setting fields during the run fires the header's handlers, and this flag keeps them from
    // starting a second run inside the first.
    TGuardaDocumento guarda(m_recalculando);
    TDisableControlsScope sinControles(m_lin->DataSet());
    // The codes the lines name are looked up once for the whole run.
    TkxLookupCheckMemo codigos(*m_connection);
    // The VAT types read are forgotten before the run and again after it, whether it succeeds or
    // fails, so that a later run does not work with values read in this one.
    m_tipoIVALeido.clear();
    EnTransaccion(
        [&] {
            // The header's change is stored with the lines.
            if (albcEditando(*m_cab)) {
                // While this flag is up the supplier's handlers return at once, so posting the
                // header does not load the supplier again.
                TGuardaDocumento cabecera(m_guardandoCabecera);
                m_cab->Post();
            }
            const int regimen = CabCampo(QStringLiteral("RegimenIVA"))->AsInteger();
            AplicarACadaLinea(
                [&] {
                    // The line's product was loaded as it went into edition.
                    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
                    for (int accion : acciones) {
                        switch (accion) {
                        case kAccionTipoIVA: {
                            TField* tipo = LinCampo(QStringLiteral("TipoIVA"));
                            // A line with a product takes its type through AsignarTipoIVA. Without
                            // product, a regime that has no VAT type blanks it, a type already
                            // present goes through CambioTipoIVA, and an empty one gets the
                            // company's default.
                            if (!producto.isEmpty()) AsignarTipoIVA();
                            else if (RegimenSinTipoIVA(regimen)) tipo->SetAsString(QString());
                            else if (!tipo->AsString().trimmed().isEmpty()) CambioTipoIVA();
                            else tipo->SetAsString(masters::RegistroEmpresaActiva().TipoIVA);
                            break;
                        }
                        case kAccionDtoProveedor:
                            LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(CabCampo(QStringLiteral("DtoProveedor"))->AsCurrency());
                            break;
                        case kAccionAlmacen:
                            LinCampo(QStringLiteral("Almacen"))->SetAsString(CabCampo(QStringLiteral("Almacen"))->AsString());
                            break;
                        default: break;
                        }
                    }
                    // Outside the loop of actions: two actions on 50 lines make 50 calculations,
                    // each with all the new values in place.
                    CalcularLinea();
                },
                true);
        },
        [&] {
            m_tipoIVALeido.clear();
            RestaurarAlbaran(numero);
        });
    m_tipoIVALeido.clear();
    m_lin->First();
    CalcularSumaImportes();
}

// ------------------------------------------------------------ the series

bool TpcEdicionAlbaranesCompras::CambiarSerie()
{
    // The series change copies the note from its stored rows, so pending changes must be saved
    // first or they would be lost.
    Guardar();
    const int actual = CabCampo(QStringLiteral("Serie"))->AsInteger();
    const QString mensaje = QStringLiteral("Seleccione la nueva serie\r\npara el albarán %1:").arg(CabCampo(QStringLiteral("Numero"))->AsString());
    const QString titulo = QStringLiteral("Canviar la Serie");
    QStringList opciones;
    for (int serie = 1; serie <= 26; ++serie) {
        const QString letra = masters::CounterSeriesLetter(serie);
        opciones << (serie == actual ? letra + QStringLiteral(" (Serie Actual)") : letra);
    }
    // The list counts from 0 and the series from 1. With series 3 current, position 2 is
    // preselected; choosing position 4 gives series 5. A current series outside 1 to 26 preselects
    // the first.
    const int preseleccionada = actual >= 1 && actual <= 26 ? actual - 1 : 0;
    int elegida = -1;
    // When the callback is set it answers in place of the dialog, with the same texts and the same
    // zero-based position.
    if (ElegirSerie) {
        elegida = ElegirSerie(mensaje, titulo, opciones, preseleccionada);
    } else {
        TkxOptionsRequest pregunta;
        pregunta.caption = titulo;
        pregunta.message = mensaje;
        pregunta.kind = TMsgDlgType::mtConfirmation;
        pregunta.options = opciones;
        pregunta.optionIndex = preseleccionada;
        elegida = AskOptions(pregunta);
    }
    // A negative position means that nothing was chosen; that and the current series both leave
    // the note untouched.
    if (elegida < 0 || elegida + 1 == actual) return false;
    return CambiarSerieA(elegida + 1);
}

// Hands CambiarSerieDocumento the steps particular to delivery notes: copy to the new number and
// delete the old, open the new one, adjust its header, and reload the original note on failure.
// The result tells whether the note was moved.
bool TpcEdicionAlbaranesCompras::CambiarSerieA(int serie)
{
    TkxBusyStatus busy{QString()};
    TGuardaDocumento guarda(m_edicionInterna);
    // Old series and number are read now because the record shown will be the renumbered one by
    // the time the adjustments need them.
    const int serieAnterior = CabCampo(QStringLiteral("Serie"))->AsInteger();
    const int exento = PurchasesOptions().SerieIVAExento;
    const Variant numero = CabCampo(QStringLiteral("Numero"))->Value();
    const bool movido = CambiarSerieDocumento(
        serie, kContadorAlbaranesCompras,
        [&](const QString& origen, const QString& nuevo) { return RenumerarAlbaran(*m_connection, origen, serie, true, nuevo); },
        [&](const QString& nuevo) {
            m_cab->SelectByPKOrRaise(Variant(nuevo));
            SeleccionarLineas();
        },
        [&] {
            CabCampo(QStringLiteral("NumFactura"))->Clear();
            // With exempt series 5, going from 1 to 5 sets regime 2, going from 5 to 1 takes the
            // supplier's regime again, and going from 1 to 3 leaves it alone. An option of 0 means
            // there is no exempt series.
            if (exento != 0 && serie == exento) {
                CabCampo(QStringLiteral("RegimenIVA"))->SetAsInteger(2);
            } else if (exento != 0 && serieAnterior == exento) {
                // Keeps the change of regime from starting a run over the lines through
                // CambiarRegimen.
                TGuardaDocumento copia(m_copiandoProveedor);
                GetProveedores()->SelectByPKOrRaise(CabCampo(QStringLiteral("ComProveedor"))->Value());
                CabCampo(QStringLiteral("RegimenIVA"))->SetValue(m_proveedores->FieldByName(QStringLiteral("RegimenIVA"))->Value());
            }
        },
        [&] { RestaurarAlbaran(numero); });
    if (!movido)
        ShowMessageKind(QStringLiteral("No ha sido posible modificar la serie de este albarán"), QString(), TMsgDlgType::mtInformation);
    return movido;
}

// ------------------------------------------------------------ invoiced notes

void TpcEdicionAlbaranesCompras::PermitirModificarFacturado()
{
    if (!PuedeModificarAlbaranFacturado()) throw EStop(kAlbcSinPermiso);
    const QString numero = CabCampo(QStringLiteral("Numero"))->AsString();
    // Each use is kept in the audit, whatever the audit switches say.
    TAuditComponent auditoria;
    auditoria.Device = Session().WorkstationName;
    auditoria.SetConnection(m_connection);
    // Logged before the right is granted, so if the record cannot be written the exception leaves
    // the note locked.
    auditoria.LogDataChange(CurrentCompany(), CurrentUserNumber(), true,
                            QString::fromUtf8("Modificar Albarán Facturado: ") + numero, numero,
                            QStringLiteral("AlbaranesComprasCab"), 1);
    // The flag and the number go together: SeleccionarLineasAlbaran compares the number to
    // withdraw the right when another note is opened. Both must be set before Edit, because
    // BeforeEdit calls CheckModificable, which would still refuse.
    m_modificarFacturado = true;
    m_numeroFacturadoPermitido = numero;
    if (!albcEditando(*m_cab)) m_cab->Edit();
}

void TpcEdicionAlbaranesCompras::Facturar()
{
    // States 0 and 1 can be invoiced; from 2 upwards the note already is.
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() > 1) RaiseStop(QStringLiteral("Ya esta facturado!"));
    QString numeroFactura = CabCampo(QStringLiteral("ProvFactura"))->AsString().trimmed();
    QDate fechaFactura = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
    // The supplier's invoice number and the note's date are proposals that the callback may
    // change. Without a callback, or if it answers no, nothing is invoiced.
    if (!PedirDatosFactura || !PedirDatosFactura(numeroFactura, fechaFactura)) return;
    const QString numero = CabCampo(QStringLiteral("Numero"))->AsString();
    Estado(QString::fromUtf8("Facturando Albarán: ") + numero);
    try {
        std::unique_ptr<TkxFacturarAlbaranesCompras> unidad(CrearFacturarCompras(kClaseFacturarCompras, nullptr, m_connection));
        unidad->SetAlbaranes({numero});
        unidad->SetNumeroFacturaProveedor(numeroFactura);
        unidad->SetFechaFactura(fechaFactura);
        if (unidad->Execute(true)) {
            const QString factura = unidad->NumeroFactura();
            if (!factura.isEmpty() && AbrirFacturaCreada) AbrirFacturaCreada(factura);
            // Reads the note again, since the invoicing unit works on the stored note and not on
            // the record held here.
            RecargarAlbaran();
        }
    } catch (...) {
        // Clears the progress text before passing the exception on, so the message does not stay
        // behind after a failure.
        Estado(QString());
        throw;
    }
    Estado(QString());
}

// ------------------------------------------------------------ the lines' list

void TpcEdicionAlbaranesCompras::InsertarLinea()
{
    // The base inserts the line; this component contributes the way to reload its own note.
    InsertarLineaEntre([this] { RecargarAlbaran(); });
}

void TpcEdicionAlbaranesCompras::EditarLinea()
{
    if (!AbrirVentanaLinea) return;
    {
        // With the flag up, editions made while the window is open are not stopped by
        // CheckModificable. The inner block lowers it before Guardar, so saving runs under the
        // normal rules.
        TGuardaDocumento guarda(m_edicionInterna);
        AbrirVentanaLinea();
    }
    Guardar();
}

} // namespace purchases
