/*
 * Edits the pallets of one transfer in a grid under its header and gives them their SSCC codes.
 * The header component comes from the caller or is created here and selected by number, and a
 * change of header selects the pallets again. Inserting or posting a pallet first posts a header
 * in edition, and closing or navigating is refused while a pallet lacks its SSCC. The scanner
 * import, the packing list and the Excel file call SaveData before they work from the transfer's
 * number.
 */
#include "stock/ui/qzPR335EM.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEmbalajesTraspasos.h"
#include "stock/stockLectores.h"
#include "stock/stockPackingExcel.h"
#include "stock/ui/qzDiariosMovProductos.h"
#include "stock/ui/qzPR906.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>

namespace stock {

namespace {

const QString kNumero = QStringLiteral("Numero");
const QString kPos = QStringLiteral("Pos");
const QString kEAN = QStringLiteral("EAN");

using diarios::EnEdicion;

} // namespace

void TqzPR335EM::mfOnCreate()
{
    SetTitle(QStringLiteral("Palets"));
    // As wide as its columns (and its totals) when first shown.
    FitMode = 2;
    setMinimumWidth(420);
    // When the caller is a header component, the window works on that same object and sees its
    // current record and pending edits. With any other caller the cast gives null and the window
    // creates its own.
    dcCabecera = dynamic_cast<TdcTraspasosProductosCab*>(Link().Caller.data());
    m_propia = dcCabecera == nullptr;
    if (m_propia) dcCabecera = CreateDataComponent<TdcTraspasosProductosCab>(this, Connection());
    // Uses the header's connection, not the window's, so that both data sets work on the same one.
    dcEmbalajes = CreateDataComponent<TdcTraspasosProductosEmbalajes>(this, dcCabecera->Connection());
    dcEmbalajes->SetMasterDataSet(dcCabecera->Query());
    dcEmbalajes->OnMasterChange = [this](TkxDataComponent*) { SelectEmbalajes(); };

    DataSets().Add(dcCabecera->Query());
    DataSets().Add(dcEmbalajes->Query());
    SetDataSet(dcCabecera->Query());
    // Only a header borrowed from the caller is marked as shared.
    if (!m_propia) SetSharedDataSet(true);
    SetGridDataSet(dcEmbalajes->Query());
    SetCaptionFields(kNumero);
    SetDefaultColumns(QStringLiteral("EAN;CALContenido"));

    TDataSet* ds = dcEmbalajes->DataSet();
    // Runs before the new row exists: the header is posted first, then the next position is worked
    // out and kept in m_nuevaPos for OnNewRecord to write.
    ds->BeforeInsert = [this](TDataSet*) {
        PostCabecera();
        m_nuevaPos = SiguientePosEmbalaje(dcEmbalajes->Connection(), CurrentCompany(), Numero());
    };
    ds->OnNewRecord = [this](TDataSet* d) {
        d->FieldByName(kNumero)->SetAsString(Numero());
        d->FieldByName(kPos)->SetAsInteger(m_nuevaPos);
    };
    // The header can go back into edition after the insert, so it is posted again before the
    // pallet is.
    ds->BeforePost = [this](TDataSet*) { PostCabecera(); };

    TField* ean = dcEmbalajes->FieldByName(kEAN);
    // The mask has 1 + 4 x 4 + 1 = 18 digit positions, the length of an SSCC.
    ean->SetEditMask(QStringLiteral("9 9999 9999 9999 9999 9;0; "));
    ean->OnValidate = [this](TField* f) { ValidarSSCC(f); };
    // The field's button fills the code of the current pallet, while the menu's "Generar Código
    // SSCC" adds a new pallet.
    GetFieldAnnex(ean)->OnEditButton = [this](TkxFieldAnnex*) { GenerarSSCC(); };
    GetFieldAnnex(dcEmbalajes->FieldByName(QStringLiteral("CALContenido")))->OnEditButton = [this](TkxFieldAnnex*) {
        EditarContenido();
    };

    maPalets = AddMenu(QStringLiteral("Palets"), QStringLiteral("maPalets"));
    AddAction(QString::fromUtf8("Generar Código SSCC"), maPalets, 0, QStringLiteral("actGenerarSSCC"), QString(),
              [this] { NuevoEmbalaje(); });
    AddAction(QStringLiteral("Editar Contenido"), maPalets, 0, QStringLiteral("actContenido"), QString(), [this] { EditarContenido(); });
    AddMenuSeparator(maPalets);
    // Alt+F6 reads the pallets here; the packages have no linked files.
    diarios::SinArchivosVinculados(*this);
    AddAction(QStringLiteral("Importar de Lector"), maPalets, 0, QStringLiteral("actLector"), QStringLiteral("Alt+F6"),
              [this] { ImportarLector(); });
    AddMenuSeparator(maPalets);
    AddAction(QStringLiteral("Imprimir Packing List..."), maPalets, 0, QStringLiteral("actPackingList"), QString(),
              [this] { ImprimirPackingList(); });
    AddAction(QStringLiteral("Generar Excel Packing List..."), maPalets, 0, QStringLiteral("actExcelPackingList"), QString(),
              [this] { GenerarExcelPackingList(); });
}

QString TqzPR335EM::Numero() const { return diarios::NumeroMostrado(dcCabecera->Query()); }

void TqzPR335EM::SelectEmbalajes()
{
    dcEmbalajes->SelectWhere({kNumero}, 0, kPos, VarArrayOf({Numero()}), VarArrayOf({QStringLiteral("=")}));
}

void TqzPR335EM::OpenData()
{
    // Only an own header is selected by the link's value; a borrowed one already stands on its
    // transfer. The pallets are then selected explicitly, without relying on a master change.
    if (m_propia) dcCabecera->SelectByPK(Link().InputValue);
    SelectEmbalajes();
}

void TqzPR335EM::Navigate(int kind)
{
    // Moving to another transfer has to pass the same checks as closing, so a pallet without SSCC
    // holds the user here.
    if (!CloseQuery()) return;
    if (!dcCabecera->Navigate(kind)) WarningBeep();
}

// Does nothing unless the header is in edition, so it can be called before any write to the
// pallets.
void TqzPR335EM::PostCabecera()
{
    if (EnEdicion(dcCabecera->Query())) dcCabecera->Post();
}

// Lets the base class finish first, then looks for a pallet without SSCC. If there is one, the
// grid moves to it, the error names the column and the window stays on the transfer; without a
// transfer shown there is nothing to check.
bool TqzPR335EM::CloseQuery()
{
    if (!TkxModuleFormGrid::CloseQuery()) return false;
    TkxHourglass reloj;
    if (Numero().isEmpty()) return true;
    const int pos = PrimerEmbalajeSinSSCC(dcEmbalajes->Connection(), CurrentCompany(), Numero());
    // Position 0 means that no pallet lacks its code.
    if (pos == 0) return true;
    dcEmbalajes->Query()->Locate(kPos, Variant(pos));
    ShowError(TextoSSCCEnBlanco(dcEmbalajes->FieldByName(kEAN)->DisplayLabel()));
    return false;
}

// Posts any row in edition, appends a new one and fills its code. The append runs the BeforeInsert
// and OnNewRecord handlers, which set number and position, and GenerarSSCC then finds the row
// already in edition, so it adds no second one.
void TqzPR335EM::NuevoEmbalaje()
{
    if (Numero().isEmpty()) return;
    TDataSet* ds = dcEmbalajes->DataSet();
    if (EnEdicion(ds)) ds->Post();
    ds->Append();
    GenerarSSCC();
    // The new package is kept at once, with its SSCC.
    if (EnEdicion(ds)) ds->Post();
}

// Puts a new code in the current pallet, or in a first one when the grid is empty. It only fills
// the field: posting is left to the user or, for a new pallet, to NuevoEmbalaje.
void TqzPR335EM::GenerarSSCC()
{
    TDataSet* ds = dcEmbalajes->DataSet();
    if (!ds->Active() || Numero().isEmpty()) return;
    if (ds->IsEmpty() && !EnEdicion(ds)) ds->Append();
    else if (!EnEdicion(ds)) ds->Edit();
    TField* ean = ds->FieldByName(kEAN);
    // An existing code is replaced only after confirmation, as it may already be on a printed
    // label.
    if (!ean->AsString().trimmed().isEmpty() && !ConfirmYesNo(kSubstituirSSCC, QString(), 1)) return;
    ean->SetAsString(NuevoSSCC(dcEmbalajes->Connection()));
}

// A typed SSCC whose last digit is not the check digit of the others asks
// whether to keep it.
void TqzPR335EM::ValidarSSCC(TField* field)
{
    const QString valor = field->AsString().trimmed();
    // A blank is accepted while typing, because CloseQuery is what insists on a code.
    if (valor.isEmpty() || DigitoControlCorrecto(valor)) return;
    ConfirmFieldWarning(field, QStringLiteral("Valor Incorrecto: ") + valor, 1);
}

void TqzPR335EM::EditarContenido()
{
    TDataSet* ds = dcEmbalajes->DataSet();
    if (!ds->Active()) return;
    // The content window is given the pallet's number and position, so the pallet has to be stored
    // before it opens.
    if (EnEdicion(ds)) ds->Post();
    // Checked after the post, since a row in edition may be the first one of the transfer.
    if (ds->IsEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR335EMC"), dcEmbalajes);
    diarios::TVentanaModal liberar{w};
    w->Link().InputValue = VarArrayOf({ds->FieldByName(kNumero)->AsString(), ds->FieldByName(kPos)->AsInteger()});
    w->ShowModuleModal();
}

// Saves first, gives the scanner window the transfer's lines and imports the readings only if the
// window ends with mrOk. The pallets are selected again to show what was imported.
void TqzPR335EM::ImportarLector()
{
    SaveData();
    if (Numero().isEmpty()) return;
    TqzPR906* w = CrearVentana<TqzPR906>(this);
    diarios::TVentanaModal liberar{w};
    w->Lineas = LineasPaletTraspaso(dcEmbalajes->Connection(), Numero());
    if (w->ShowModuleModal() != mrOk) return;
    // The readings are taken from the window after it has closed, so it must not be released
    // before this call.
    ImportarPaletsTraspaso(dcEmbalajes->Connection(), Numero(), w->Resultado().Lecturas);
    SelectEmbalajes();
}

// The question appears only when the assignment is incomplete; answering yes lets the packing list
// go on all the same.
bool TqzPR335EM::ComprobarAsignacion()
{
    return EmbalajeCompleto(dcEmbalajes->Connection(), CurrentCompany(), Numero()) ||
           WarningYesNo(kAsignacionIncompleta, QString(), 2);
}

void TqzPR335EM::ImprimirPackingList()
{
    TkxHourglass reloj;
    SaveData();
    // The transfer is checked after saving, so that pallets just edited count in the assignment.
    if (Numero().isEmpty() || !ComprobarAsignacion()) return;
    {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR335EMPL"), this);
        diarios::TVentanaModal liberar{w};
        // The report is limited to this transfer through its field filters, which only a report
        // window has; hence the cast.
        if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w))
            informe->GetFieldFilters().Add(QStringLiteral("TraspasosProductosCab"), kNumero, Numero());
        w->ShowModuleModal();
    }
    SelectEmbalajes();
}

void TqzPR335EM::GenerarExcelPackingList()
{
    SaveData();
    // Taken once, so that the file, the address query and the mail all refer to the same transfer.
    const QString numero = Numero();
    if (numero.isEmpty() || !ComprobarAsignacion()) return;
    const QString propuesto =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(NombrePackingListExcel(numero));
    // Cancelling the dialog writes nothing.
    const QString fichero =
        QFileDialog::getSaveFileName(this, QStringLiteral("Generar Excel Packing List"), propuesto, QStringLiteral("Libro Excel (*.xlsx)"));
    if (fichero.isEmpty()) return;
    {
        TkxHourglass reloj;
        EscribirPackingListExcel(dcEmbalajes->Connection(), numero, fichero);
    }
    // The workbook is already written at this point; answering no just skips the mail.
    if (!ConfirmYesNo(kEnviarPackingListEmail, QString(), 1)) return;
    // To the destination warehouse, with copy to its second address.
    TkxQuery almacen;
    almacen.SetConnection(dcEmbalajes->Connection());
    // Joins on company as well as code, because a warehouse code is looked up within the
    // transfer's own company.
    almacen.SetSQLText(QStringLiteral("SELECT A.EMail1, A.EMail2 FROM TraspasosProductosCab C JOIN Almacenes A ON A.Empresa = C.Empresa "
                                      "AND A.Codigo = C.AlmacenDestino WHERE C.Empresa = :PEMPRESA AND C.Numero = :PNUMERO"));
    almacen.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(CurrentCompany());
    almacen.ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    almacen.Open();
    // If the destination matches no warehouse the query gives no row, and the mail is prepared
    // with both addresses empty.
    const QString para = almacen.IsEmpty() ? QString() : almacen.Fields()[0]->AsString();
    const QString copia = almacen.IsEmpty() ? QString() : almacen.Fields()[1]->AsString();
    almacen.Close();
    SendEMail(Session().UserUsesOutlook, para, copia, numero + QStringLiteral(" - ") + Session().CurrentCompanyName, numero, fichero);
}

} // namespace stock
