/*
 * Fetches pallet readings from a hand-held reader and lets the user accept or refuse them. Execute
 * runs the reader's program, reads a copy of its data file, has LeerPalets match the text to the
 * caller's Lineas and shows the outcome in a second, modal window. The caller fills Lineas
 * beforehand and takes Resultado afterwards. The result is filled even when the user refuses it,
 * so the modal result decides whether it counts.
 */
#include "stock/ui/qzPR906.h"

#include "framework/data/kxMemData.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "stock/ui/qzDiariosMovProductos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace stock {

namespace {


// The pallet readings ("TDataLector") as the result grid shows them.
class TdmDataLector : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        TField* sscc = AddStringField(QStringLiteral("SSCC"), 30);
        sscc->SetDisplayWidth(25);
        // The mask groups the 18 digits of an SSCC as 1-4-4-4-4-1.
        sscc->SetEditMask(QStringLiteral("9 9999 9999 9999 9999 9;0; "));
        AddStringField(QStringLiteral("Incidencia"), 100)->SetDisplayWidth(40);
        // Filled by Cargar with 1 or 0 but hidden, so the mark travels with the row without taking
        // up a column.
        AddIntegerField(QStringLiteral("Duplicado"))->SetVisible(false);
        AddStringField(QStringLiteral("Producto"), 20)->SetDisplayWidth(10);
        AddStringField(QStringLiteral("Descripcion"), 100)->SetDisplayWidth(30);
        AddStringField(QStringLiteral("EAN14"), 14);
        AddBCDField(QStringLiteral("CantPorPalet"))->SetDisplayLabel(QStringLiteral("Cant. por Palet"));
        AddStringField(QStringLiteral("Lote"), 20)->SetDisplayWidth(10);
        AddDateTimeField(QStringLiteral("FechaCaducidad"))->SetDisplayLabel(QStringLiteral("Fecha Caducidad"));
        TField* unidad = AddStringField(QStringLiteral("UnidadMedida"), 20);
        unidad->SetDisplayLabel(QStringLiteral("Tipo Envase"));
        unidad->SetDisplayWidth(10);
        AddBCDField(QStringLiteral("CantPorEnvase"))->SetDisplayLabel(QStringLiteral("Cant. por Envase"));
        TField* linia = AddIntegerField(QStringLiteral("LiniaDocumento"));
        linia->SetDisplayLabel(QString::fromUtf8("Línia Documento"));
        linia->SetDisplayWidth(10);
        TField* palets = AddIntegerField(QStringLiteral("CantPalets"));
        palets->SetDisplayLabel(QStringLiteral("Cant. Palets"));
        palets->SetDisplayWidth(10);
    }
};

// Copies the readings in the order of the list. The dataset is writable just for the loading and
// ends read-only on its first row; with an empty list it is still left open.
void Cargar(TDataSet* ds, const QList<TLecturaPalet>& lecturas)
{
    ds->SetReadOnly(false);
    ds->Close();
    ds->Open();
    for (const TLecturaPalet& l : lecturas) {
        ds->Append();
        const auto texto = [ds](const char* campo, const QString& valor) { ds->FieldByName(QString::fromLatin1(campo))->SetAsString(valor); };
        texto("SSCC", l.SSCC);
        texto("Incidencia", l.Incidencia);
        ds->FieldByName(QStringLiteral("Duplicado"))->SetAsInteger(l.Duplicado ? 1 : 0);
        texto("Producto", l.Producto);
        texto("Descripcion", l.Descripcion);
        texto("EAN14", l.EAN14);
        ds->FieldByName(QStringLiteral("CantPorPalet"))->SetAsCurrency(l.CantPorPalet);
        texto("Lote", l.Lote);
        // Without a valid expiry date the field stays unset, which shows as blank.
        if (l.FechaCaducidad.isValid()) ds->FieldByName(QStringLiteral("FechaCaducidad"))->SetAsDateTime(l.FechaCaducidad);
        texto("UnidadMedida", l.UnidadMedida);
        ds->FieldByName(QStringLiteral("CantPorEnvase"))->SetAsCurrency(l.CantPorEnvase);
        ds->FieldByName(QStringLiteral("LiniaDocumento"))->SetAsInteger(l.LiniaDocumento);
        ds->FieldByName(QStringLiteral("CantPalets"))->SetAsInteger(l.CantPalets);
        ds->Post();
    }
    ds->First();
    ds->SetReadOnly(true);
}

} // namespace

void TqzPR906::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(QStringLiteral("Leer Datos Lector"));
    resize(640, 180);
    // Also when shown as a dialog of another dialog.
    setMinimumSize(600, 160);
    TkxDataSheetNode* grupo = OptionSheet->Add(QString::fromUtf8("Parámetros"), QStringLiteral("Parametros"), ntGroup);
    FilaPrograma(OptionSheet, grupo, QStringLiteral("TqzPR906"));
    FilaFichero(OptionSheet, grupo, QStringLiteral("Fichero Datos"), kFilaFicheroLector, QStringLiteral("Ficheros (*)"))
        ->SetValue(Variant(ReadUserString(kFilaFicheroLector, QStringLiteral("Lector.txt"))));
    grupo->Expand();
}

void TqzPR906::Execute()
{
    TkxDataSheetNode* fila = OptionSheet->NodeByName(kFilaFicheroLector);
    const QString fichero = fila->GetValue().ToString().trimmed();
    WriteUserString(kFilaFicheroLector, fichero);
    GuardarPrograma(OptionSheet->NodeByName(kFilaProgramaLector), QStringLiteral("TqzPR906"));
    // An empty file name ends the run here, before the reader's program is started. The settings
    // above have been stored by then.
    if (fichero.isEmpty()) RaiseStop(fila->Caption() + QStringLiteral(": No puede quedarse sin rellenar."));
    // The argument list is empty, so the program is not told the file name: the row must name the
    // file that the program writes by itself. The time limit is a public member, five minutes
    // unless the caller changes it.
    EjecutarConEspera(OptionSheet->NodeByName(kFilaProgramaLector)->GetValue().ToString(), {}, LimiteProgramaMs,
                      QStringLiteral("Leyendo datos del Lector"));

    // A copy is read; the file itself is left as it is.
    QString texto;
    {
        // The X's are replaced to give a unique name, and the copy is deleted when this block
        // ends. The decoded text is declared outside and outlives it.
        QTemporaryFile copia(QDir::tempPath() + QStringLiteral("/VURaru_palets_XXXXXX.txt"));
        QFile origen(fichero);
        if (!copia.open() || !origen.open(QIODevice::ReadOnly)) RaiseStop(QStringLiteral("Failed to copy in a temporary file"));
        copia.write(origen.readAll());
        copia.flush();
        // Writing leaves the position at the end; without going back to 0 the next read would
        // return nothing.
        copia.seek(0);
        texto = FromWindows1252(copia.readAll());
    }
    TkxConnection* conexion = Connection();
    const int empresa = CurrentCompany();
    // The pallet search is handed over as a function that carries the connection and company, so
    // LeerPalets asks by SSCC alone.
    m_resultado = LeerPalets(texto, Lineas, [conexion, empresa](const QString& sscc) { return BuscarPaletSSCC(conexion, empresa, sscc); });

    // Declared before the window's holder on purpose of lifetime: locals end in reverse order, so
    // cerrar goes first while the dataset is still there.
    const std::unique_ptr<TkxMemoryDataComponent> datos(CreateMemoryDataComponent<TdmDataLector>(this, QStringLiteral("TDataLector")));
    Cargar(datos->DataSet(), m_resultado.Lecturas);
    TqzPR906R* r = CrearVentana<TqzPR906R>(datos.get());
    diarios::TVentanaModal cerrar{r};
    const bool conforme = r->ShowModuleModal() == mrOk;
    ModuleStatusBar().SetText(QString());
    // Anything other than mrOk from the result window counts as a refusal.
    SetModalResult(conforme ? mrOk : mrCancel);
}

// The column names are fields of TdmDataLector, in the order shown; a field renamed there must be
// renamed here and in ColumnasRojas.
TqzPR906R::TqzPR906R(QObject* caller, bool embedded)
    : TqzResultadoLector(caller, embedded, QStringLiteral("Resultado Lectura Datos"), QStringLiteral("Conforme"),
                         QStringLiteral("SSCC;Incidencia;Descripcion;CantPorPalet;Lote;FechaCaducidad;Producto;EAN14"))
{
    ColumnasRojas = {QStringLiteral("Incidencia")};
}

} // namespace stock
