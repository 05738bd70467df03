/*
 * Edits the packages of one delivery note, with the note's header as master and the packages as
 * the grid. Handlers on the package data set guard each change: the EDI question comes first, and
 * the header is posted before a package is added or stored. The menu actions save pending data,
 * then open further windows that work from the note number. The header component is either the
 * caller's or one made here, and m_ownCabecera decides which of the two paths OpenData takes.
 */
#include "sales/ui/qzVE303.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmContadores.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcEmbalajesAlbaran.h"
#include "sales/salesSSCC.h"
#include "sales/ui/qzVE303CE.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

namespace sales {

namespace qzVE303 {
const QString kSubstituirSSCC = QStringLiteral("¿Desea substituir el número actual?");
const QString kRepartoIncompleto =
    QStringLiteral("El reparto de las líneas no se ha completado correctamente. ¿Desea Continuar?");
} // namespace qzVE303

namespace {

const QString kNumero = QStringLiteral("Numero");
const QString kPos = QStringLiteral("Pos");
const QString kEAN = QStringLiteral("EAN");

// Insert counts as editing too, so a row not yet stored is also posted where this is tested.
bool EnEdicion(TDataSetState state) { return state == TDataSetState::Edit || state == TDataSetState::Insert; }

} // namespace

void TqzVE303::mfOnCreate()
{
    SetTitle(QStringLiteral("Embalajes"));
    dcCabecera = dynamic_cast<TdcAlbaranesVentasCab*>(Link().Caller.data());
    m_ownCabecera = dcCabecera == nullptr;
    if (m_ownCabecera) dcCabecera = CreateDataComponent<TdcAlbaranesVentasCab>(this, Connection());
    // Packages, lines and counters use the header's connection, so they work in the same session
    // as the header, even when it is the caller's.
    TkxConnection* connection = dcCabecera->Connection();
    dcEmbalajes = CreateDataComponent<TdcAlbaranesVentasEmbalajes>(this, connection);
    dcEmbalajes->SetMasterDataSet(dcCabecera->Query());
    // Moving to another note reloads its packages.
    dcEmbalajes->OnMasterChange = [this](TkxDataComponent*) { SelectEmbalajes(); };
    dcLineas = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection);
    dcContadores = CreateDataComponent<masters::TdcContadores>(this, connection);

    DataSets().Add(dcCabecera->Query());
    DataSets().Add(dcEmbalajes->Query());
    SetDataSet(dcCabecera->Query());
    if (!m_ownCabecera) SetSharedDataSet(true);
    SetGridDataSet(dcEmbalajes->Query());
    SetCaptionFields(QStringLiteral("Numero;VenNombre"));
    SetDefaultColumns(QStringLiteral("EAN;CALContenido"));

    TDataSet* ds = dcEmbalajes->DataSet();
    // The position is worked out here and kept in m_nuevaPos until OnNewRecord writes it into the
    // new row. The header is posted first, so the package is not numbered for a note with unsaved
    // edits. EAbort with an empty text stops the insert without a message.
    ds->BeforeInsert = [this](TDataSet*) {
        if (!CheckEnvioEDI()) throw EAbort(QString());
        PostCabecera();
        m_nuevaPos = SiguientePosEmbalaje(dcEmbalajes->Connection(), CurrentCompany(), Numero());
    };
    ds->OnNewRecord = [this](TDataSet* d) {
        if (!CheckEnvioEDI()) throw EAbort(QString());
        d->FieldByName(kNumero)->SetAsString(Numero());
        d->FieldByName(kPos)->SetAsInteger(m_nuevaPos);
    };
    ds->BeforeEdit = [this](TDataSet*) {
        if (!CheckEnvioEDI()) throw EAbort(QString());
    };
    ds->BeforeDelete = [this](TDataSet*) {
        if (!CheckEnvioEDI()) throw EAbort(QString());
    };
    // The header may have gone back into edit since the package was begun, so it is posted again
    // before the package is stored.
    ds->BeforePost = [this](TDataSet*) { PostCabecera(); };

    TField* ean = dcEmbalajes->FieldByName(kEAN);
    ean->OnValidate = [this](TField* f) { ValidateSSCC(f); };
    GetFieldAnnex(ean)->OnEditButton = [this](TkxFieldAnnex*) { GenerateSSCC(); };
    GetFieldAnnex(dcEmbalajes->FieldByName(QStringLiteral("CALContenido")))->OnEditButton = [this](TkxFieldAnnex*) {
        ShowContenido();
    };

    maEmbalajes = AddMenu(QStringLiteral("&Embalajes"), QStringLiteral("maEmbalajes"));
    actAsignar = AddAction(QStringLiteral("Asignar Líneas Albarán"), maEmbalajes, 0, QStringLiteral("actAsignar"), QString(),
                           [this] { AssignLineas(); });
    AddMenuSeparator(maEmbalajes);
    actPackingList = AddAction(QStringLiteral("Packing List..."), maEmbalajes, 0, QStringLiteral("actPackingList"), QString(),
                               [this] { PrintPackingList(); });
    actEtiquetas = AddAction(QStringLiteral("Etiquetas..."), maEmbalajes, 0, QStringLiteral("actEtiquetas"), QString(),
                             [this] { PrintEtiquetas(); });
}

QString TqzVE303::Numero() const
{
    // With no current note the number is empty; callers get no error.
    if (!dcCabecera->GetActive() || dcCabecera->IsEmpty()) return QString();
    return dcCabecera->FieldByName(kNumero)->AsString();
}

void TqzVE303::SelectEmbalajes()
{
    dcEmbalajes->SelectWhere({kNumero}, 0, kPos, VarArrayOf({Numero()}), VarArrayOf({QStringLiteral("=")}));
}

void TqzVE303::OpenData()
{
    // A shared header already stands on the caller's note and is not selected again; the packages
    // are loaded in both cases.
    if (m_ownCabecera) dcCabecera->SelectByPK(Link().InputValue);
    SelectEmbalajes();
}

void TqzVE303::Navigate(int kind)
{
    // Moves between notes, not between packages; the packages follow through OnMasterChange.
    if (!dcCabecera->Navigate(kind)) WarningBeep();
}

bool TqzVE303::CheckEnvioEDI()
{
    // With no current note there is nothing to ask about, so the change may go on.
    if (!dcCabecera->GetActive() || dcCabecera->IsEmpty()) return true;
    return sales::CheckEnvioEDI(*dcCabecera, [](const QString& texto) { return ConfirmYesNo(texto, QString(), 1); });
}

void TqzVE303::PostCabecera()
{
    if (dcCabecera->GetActive() && EnEdicion(dcCabecera->GetState())) dcCabecera->Post();
}

void TqzVE303::GenerateSSCC()
{
    TDataSet* ds = dcEmbalajes->DataSet();
    if (!ds->Active()) return;
    // A code needs a row in edit: an empty grid gets a new package, and a row being browsed is put
    // into edit. Both pass through the handlers set in mfOnCreate, so a No to the EDI question
    // leaves by EAbort before a code is drawn.
    if (ds->IsEmpty()) ds->Append();
    else if (!EnEdicion(ds->State())) ds->Edit();
    TField* ean = ds->FieldByName(kEAN);
    // A blank code is filled without asking. On No the method ends before NuevoSSCC, so no new
    // code is drawn.
    if (!ean->AsString().trimmed().isEmpty() && !ConfirmYesNo(qzVE303::kSubstituirSSCC, QString(), 1)) return;
    ean->SetAsString(NuevoSSCC(dcEmbalajes->Connection(), dcContadores));
}

// A typed code must be a whole code of the package's kind (an 18-digit
// SSCC or an EAN-13) whose last digit is the check digit of the others;
// any other is refused with "SSCC: Valor Incorrecto" and the field keeps
// its value.
void TqzVE303::ValidateSSCC(TField* field)
{
    // The kind of code is read from the same row, so the check depends on the TipoCodigoEAN it
    // holds at that moment.
    ValidateCodigoEmbalaje(field->AsString(), field->DataSet()->FieldByName(QStringLiteral("TipoCodigoEAN"))->AsInteger());
}

int TqzVE303::Modal(TkxModuleForm* window)
{
    // MostrarModal, when set, replaces the real modal run and its return value is passed on.
    return MostrarModal ? MostrarModal(window) : window->ShowModuleModal();
}

void TqzVE303::ShowContenido()
{
    TDataSet* ds = dcEmbalajes->DataSet();
    if (!ds->Active()) return;
    // The contents window finds the package by number and position, so pending edits are stored
    // first. The emptiness test follows, when no unsaved row is left.
    if (EnEdicion(ds->State())) ds->Post();
    if (ds->IsEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE303C"), dcEmbalajes);
    TLiberarModuloVentas liberar{w};
    w->Link().InputValue = VarArrayOf({ds->FieldByName(kNumero)->AsString(), ds->FieldByName(kPos)->AsInteger()});
    Modal(w);
}

void TqzVE303::AssignLineas()
{
    SaveData();
    // This window is built directly and not through CreateModule, so its class name and
    // AfterConstruction are handled here. The unique_ptr deletes it if either step throws; after
    // release() the pointer passes to liberar.
    std::unique_ptr<TqzVE303CE> made(new TqzVE303CE(dcEmbalajes));
    made->SetClassName(QStringLiteral("TqzVE303CE"));
    made->AfterConstruction();
    TqzVE303CE* w = made.release();
    TLiberarModuloVentas liberar{w};
    w->Link().InputValue = Variant(Numero());
    // Returning false tells the window not to go ahead: that is a No to the EDI question.
    // Otherwise the header is posted first, as for a package added in the grid.
    w->AntesDeCrear = [this] {
        if (!CheckEnvioEDI()) return false;
        PostCabecera();
        return true;
    };
    Modal(w);
}

bool TqzVE303::CheckRepartoLineas()
{
    // dcLineas serves just for this check: it is closed before its SQL is replaced and again once
    // the answer is known. A single row in the result means that some line is not fully packed.
    dcLineas->Query()->Close();
    BuildSQLLineasNoEmbaladas(CurrentCompany(), Numero()).Aplicar(*dcLineas->Query());
    dcLineas->Query()->Open();
    const bool incompleto = !dcLineas->IsEmpty();
    dcLineas->Query()->Close();
    // The question is put only when lines are left over; a complete note passes without one.
    return !incompleto || WarningYesNo(qzVE303::kRepartoIncompleto, QString(), 2);
}

// Shared by both printouts; clase is the window to open and tabla the table whose Numero it is
// filtered on, the header for the packing list and the packages for the labels.
void TqzVE303::Imprimir(const QString& clase, const QString& tabla)
{
    TkxHourglass reloj;
    // Saved before the check, which queries the stored lines and would miss pending edits.
    SaveData();
    if (!CheckRepartoLineas()) return;
    TDataSet* ds = dcEmbalajes->DataSet();
    // Remembers the current package, because the reload below loses the place. It stays null when
    // there is no row, and then nothing is located.
    const Variant pos = ds->Active() && !ds->IsEmpty() ? ds->FieldByName(kPos)->Value() : Variant();
    {
        TkxModuleForm* w = CreateModule(clase, this);
        TLiberarModuloVentas liberar{w};
        // The note filter applies to report-view windows; a window of another kind is shown
        // without it.
        if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w)) informe->GetFieldFilters().Add(tabla, kNumero, Numero());
        Modal(w);
    }
    // Reloads the packages after the print window has closed, then goes back to the position noted
    // above.
    SelectEmbalajes();
    if (!pos.IsNull()) ds->Locate(kPos, pos);
}

void TqzVE303::PrintPackingList()
{
    Imprimir(QStringLiteral("TqzVE303PL"), QStringLiteral("AlbaranesVentasCab"));
}

void TqzVE303::PrintEtiquetas()
{
    Imprimir(QStringLiteral("TqzVE303E"), QStringLiteral("AlbaranesVentasEmbalajes"));
}

} // namespace sales
