/*
 * Collects the options of a reader import, runs the download program, parses the data file and
 * hands the grouped result to the caller. LeerDatosLectorVentana drives it: it creates the window,
 * has Preparar build the rows the caller wants, shows it modally and copies the result on OK.
 * Execute does the work in a fixed order, first the checks, then the program, the file, the result
 * window and the grouping. What was read stays in m_lecturas, while m_lectura is filled only once
 * the user has accepted everything.
 */
#include "stock/ui/qzPR900.h"

#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "stock/ui/qzDiariosMovProductos.h"
#include "products/dmAlmacenes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace stock {

namespace {

// These names identify the rows of the option sheet; kAlmacen is also the key under which the
// user's last warehouse is stored, so changing it loses that value.
const QString kAlmacen = QStringLiteral("Almacen");
const QString kAlmacenEntrada = QStringLiteral("AlmacenEntrada");
const QString kVendedor = QStringLiteral("Vendedor");
const QString kUbicacion = QStringLiteral("Ubicacion");

// The reading rows ("dsDatosLector") as the result grid shows them.
class TdmDatosLector : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    // CantidadSalida is hidden but still defined, because Cargar writes it for every reading.
    void DefineFields() override
    {
        AddStringField(QStringLiteral("Incidencia"), 50)->SetDisplayWidth(25);
        AddStringField(QStringLiteral("CodigoProducto"), 20)->SetDisplayLabel(QString::fromUtf8("Código Producto"));
        AddStringField(QStringLiteral("Nombre"), 30);
        AddBCDField(QStringLiteral("CantidadEntrada"))->SetDisplayLabel(QStringLiteral("Cant."));
        TField* salida = AddBCDField(QStringLiteral("CantidadSalida"));
        salida->SetDisplayLabel(QStringLiteral("Cant. Salida"));
        salida->SetVisible(false);
        AddStringField(QStringLiteral("Lote"), 20);
        AddDateTimeField(QStringLiteral("FechaCaducidad"))->SetDisplayLabel(QStringLiteral("Fecha Caducidad"));
        AddStringField(QStringLiteral("CodigoEAN"), 13)->SetDisplayLabel(QString::fromUtf8("Código EAN"));
        AddIntegerField(QStringLiteral("Vendedor"));
    }
};

// Fills the dataset for display only: Execute later groups m_lecturas, not these rows. Read-only
// is lifted for the load and set again at the end, so the rows cannot be edited in the result
// window.
void Cargar(TDataSet* ds, const QList<TLecturaDatosLector>& lecturas)
{
    ds->SetReadOnly(false);
    ds->Close();
    ds->Open();
    for (const TLecturaDatosLector& l : lecturas) {
        ds->Append();
        ds->FieldByName(QStringLiteral("Incidencia"))->SetAsString(l.Incidencia);
        ds->FieldByName(QStringLiteral("CodigoProducto"))->SetAsString(l.CodigoProducto);
        ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(l.Nombre);
        ds->FieldByName(QStringLiteral("CantidadEntrada"))->SetAsCurrency(l.CantidadEntrada);
        ds->FieldByName(QStringLiteral("CantidadSalida"))->SetAsCurrency(l.CantidadSalida);
        ds->FieldByName(QStringLiteral("Lote"))->SetAsString(l.Lote);
        // An invalid date is skipped, which leaves the field empty for a reading without expiry
        // date.
        if (l.FechaCaducidad.isValid()) ds->FieldByName(QStringLiteral("FechaCaducidad"))->SetAsDateTime(l.FechaCaducidad);
        ds->FieldByName(QStringLiteral("CodigoEAN"))->SetAsString(l.CodigoEAN);
        ds->FieldByName(QStringLiteral("Vendedor"))->SetAsInteger(l.Vendedor);
        ds->Post();
    }
    ds->First();
    ds->SetReadOnly(true);
}

} // namespace

QString AvisoFicheroNoMovido(const QString& fichero)
{
    const QFileInfo f(fichero);
    const QString carpeta = QDir::toNativeSeparators(f.absolutePath() + u'/');
    return QStringLiteral("No se ha podido mover el archivo: ") + carpeta + f.fileName() + QStringLiteral(" a la carpeta: ") + carpeta +
           QDir::toNativeSeparators(QStringLiteral("Ok/"));
}

void TqzPR900::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(QStringLiteral("Importar Datos Lector"));
    resize(640, 240);
    // Also when shown as a dialog of another dialog.
    setMinimumSize(600, 220);
    // Default rows, so the sheet is never empty; a caller's own Preparar replaces them.
    Preparar(TFilasLector{});
}

// Can be called repeatedly, since it clears the sheet first, and anything typed before is lost.
// The settings are kept in m_filas because Execute must know which optional rows exist.
void TqzPR900::Preparar(const TFilasLector& filas)
{
    m_filas = filas;
    OptionSheet->Clear();
    FilaPrograma(OptionSheet, nullptr, QStringLiteral("TqzPR900"));
    FilaFichero(OptionSheet, nullptr, QStringLiteral("Fichero Datos"), kFilaFicheroLector, QStringLiteral("Ficheros (*)"))
        ->SetValue(Variant(ReadUserString(kFilaFicheroLector, QStringLiteral("Lector.txt"))));
    const auto almacen = [this](const QString& titulo, const QString& nombre, const QString& valor) {
        TkxDataSheetNode* fila = OptionSheet->Add(titulo, nombre, ntString);
        fila->LookupListClass = [](QObject* owner) { return new products::TluAlmacenes(owner); };
        fila->SetValue(Variant(valor));
    };
    // A warehouse given by the caller wins over the user's last one. The entry warehouse has no
    // such fallback and starts empty if the caller gives none.
    almacen(filas.TituloSalida, kAlmacen, filas.AlmacenSalida.isEmpty() ? ReadUserString(kAlmacen, QString()) : filas.AlmacenSalida);
    if (filas.MostrarEntrada) almacen(QString::fromUtf8("Almacén Entrada"), kAlmacenEntrada, filas.AlmacenEntrada);
    OptionSheet->Add(QStringLiteral("Filtrar Vendedor"), kVendedor, ntString);
    if (!filas.TituloUbicacion.isEmpty()) OptionSheet->Add(filas.TituloUbicacion, kUbicacion, ntString);
}

// A row that was not built reads the same as a blank one, so optional rows can be asked for
// without checking first. Surrounding spaces are dropped, and a value of spaces alone counts as
// empty.
QString TqzPR900::Valor(const QString& nombre) const
{
    const TkxDataSheetNode* fila = OptionSheet->FindNode(nombre);
    return fila ? fila->GetValue().ToString().trimmed() : QString();
}

void TqzPR900::Execute()
{
    // MostrarEntrada is tested first because the row exists only then; without it an empty value
    // is normal.
    if (m_filas.MostrarEntrada && Valor(kAlmacenEntrada).isEmpty())
        RaiseStop(QStringLiteral("Debe Indicar el \"") + OptionSheet->NodeByName(kAlmacenEntrada)->Caption() + u'"');
    if (Valor(kAlmacen).isEmpty()) RaiseStop(QStringLiteral("Debe Indicar el \"") + OptionSheet->NodeByName(kAlmacen)->Caption() + u'"');
    const QString fichero = Valor(kFilaFicheroLector);
    // Stored before the program runs, so the choices are remembered even if the import is
    // cancelled or fails afterwards.
    WriteUserString(kFilaFicheroLector, fichero);
    WriteUserString(kAlmacen, Valor(kAlmacen));
    GuardarPrograma(OptionSheet->NodeByName(kFilaProgramaLector), QStringLiteral("TqzPR900"));
    // Has to finish before the file is opened, as the program is what brings in the reader's data.
    EjecutarConEspera(Valor(kFilaProgramaLector), {}, LimiteProgramaMs, QStringLiteral("Leyendo datos del Lector"));

    QFile f(fichero);
    // The lines after this rely on RaiseStop not returning.
    if (!f.open(QIODevice::ReadOnly)) RaiseStop(QStringLiteral("No se puede abrir el fichero ") + fichero + QStringLiteral(": ") + f.errorString());
    const QString texto = FromWindows1252(f.readAll());
    // Closed before any window appears: the file is moved later, and Windows may refuse to move
    // one that is still open.
    f.close();
    m_lecturas = LeerDatosLector(texto, Valor(kVendedor), BuscadorProductos(this, Connection()));

    // Declared outside the block below so that it outlives the result window created with it.
    const std::unique_ptr<TkxMemoryDataComponent> datos(CreateMemoryDataComponent<TdmDatosLector>(this, QStringLiteral("dsDatosLector")));
    Cargar(datos->DataSet(), m_lecturas);
    {
        TqzPR900R* r = CrearVentana<TqzPR900R>(datos.get());
        diarios::TVentanaModal cerrar{r};
        if (r->ShowModuleModal() != mrOk) {
            // Anything but OK closes the options window too, and LeerDatosLectorVentana then
            // returns false.
            SetModalResult(mrCancel);
            return;
        }
    }
    const QString ubicacion = Valor(kUbicacion);
    // Asked only when the row exists and holds a location. Answering no returns without setting a
    // modal result and before m_lectura is touched.
    if (!m_filas.TituloUbicacion.isEmpty() && !ubicacion.isEmpty() &&
        !ConfirmYesNo(QString::fromUtf8("¿Confirma que desea cambiar a la ubicación: ") + ubicacion +
                          QStringLiteral("  todos los productos importados?"),
                      QString(), 1))
        return;
    ModuleStatusBar().SetText(QStringLiteral("Agrupando Productos..."));
    // Starts from an empty result, so no warehouse or location of an earlier run is carried over.
    m_lectura = TLecturaLector{};
    m_lectura.AlmacenSalida = Valor(kAlmacen);
    if (m_filas.MostrarEntrada) m_lectura.AlmacenEntrada = Valor(kAlmacenEntrada);
    if (!m_filas.TituloUbicacion.isEmpty()) m_lectura.NuevaUbicacion = ubicacion;
    m_lectura.Filas = AgruparLecturas(m_lecturas);
    // Captures the file name by value and not the window, because the caller runs it after Execute
    // has ended, when the window may be gone. A failed move only shows a warning.
    m_lectura.AlGrabar = [fichero] {
        ModuleStatusBar().SetText(QStringLiteral("Moviendo Fichero Leido a la carpeta Ok"));
        if (!MoverFicheroLeido(fichero)) ShowWarning(AvisoFicheroNoMovido(fichero));
        ModuleStatusBar().SetText(QString());
    };
    ModuleStatusBar().SetText(QString());
    SetModalResult(mrOk);
}

// The field list leaves out CantidadSalida, in line with its hidden field in the dataset.
TqzPR900R::TqzPR900R(QObject* caller, bool embedded)
    : TqzResultadoLector(caller, embedded, QStringLiteral("Resultado Lectura Datos Lector"), QStringLiteral("Ok"),
                         QStringLiteral("Incidencia;CodigoProducto;Nombre;CantidadEntrada;Lote;FechaCaducidad;CodigoEAN;Vendedor"))
{
}

bool LeerDatosLectorVentana(QObject* llamador, const TFilasLector& filas, TLecturaLector& lectura)
{
    TqzPR900* w = CrearVentana<TqzPR900>(llamador);
    diarios::TVentanaModal cerrar{w};
    w->Preparar(filas);
    if (w->ShowModuleModal() != mrOk) return false;
    // Copied while `cerrar` still holds the window; on cancel the caller's `lectura` is left
    // unchanged.
    lectura = w->Lectura();
    return true;
}

} // namespace stock
