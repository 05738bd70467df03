/*
 * Produces the 349 declaration in three windows, one opened from the other. TqzZEV570 asks for the
 * period, checks it and hands it to TqzZEV570L, which has its TNUR349 compute the rows and shows
 * them for correction. Its file command opens TqzZEV570M for the declarant's data and the file
 * name, then passes those answers to the model, which writes the file. The period travels down as
 * text through SetPeriodo, called before the next window is shown. A window made by class is held
 * by a TLiberar349, so it lives until the method that made it ends.
 */
#include "tax/ui/qzZEV570.h"

#include "accounting/qmZEV.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxPickDateRange.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "tax/qzZEV349.h"
#include "tax/taxPeriodos.h"
#include "tax/ui/taxProgreso.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>

#include <memory>

namespace tax {

namespace {

const QString kTitulo349 = QString::fromUtf8("Declaración 349");
// Names the option row in both option windows and the user setting. GenerarArchivo also asks for
// the row by the literal "Periodo", so the two texts have to stay equal.
const QString kPeriodo349 = QStringLiteral("Periodo");
const QString kCarpeta349 = QStringLiteral("CarpetaDestino");

// An empty value gives an empty text and blanks are trimmed, so a period of blanks is refused in
// Execute like a missing one.
QString Texto349(const Variant& v) { return v.IsEmpty() ? QString() : v.ToString().trimmed(); }

// Frees a window made by class when the scope ends.
struct TLiberar349 {
    TkxModuleForm* w;
    ~TLiberar349() { FreeModule(w); }
};

} // namespace

// ------------------------------------------------------------ the period

void TqzZEV570::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(kTitulo349);
    SetButtonsMode(0);
    btnStart->setText(QStringLiteral("Seguir >"));
    TkxDataSheetNode* periodo = OptionSheet->Add(QStringLiteral("Periodo"), kPeriodo349, ntString);
    periodo->EditStyle = 2;
    GetCalendarPeriodNames(periodo->Items());
    // The button offers a date range instead of a named period: the current value is turned into a
    // range for the dialog, and an accepted range replaces it. Cancelling keeps the value.
    periodo->OnButtonClick = [this](TkxDataSheetNode* node) {
        std::unique_ptr<TkxPickDateRangeForm> dialogo;
        {
            // The hourglass covers the making of the dialog and ends with this block, before the
            // dialog is shown.
            TkxHourglass reloj;
            dialogo = std::make_unique<TkxPickDateRangeForm>(this);
            dialogo->SetRangeText(PeriodNameToDateRangeText(Texto349(node->GetValue())));
        }
        if (dialogo->Execute()) node->SetValue(Variant(dialogo->RangeText()));
    };
    OptionSheet->FullExpand();
}

void TqzZEV570::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // Offers the period that Execute stored the last time, or a blank when there is none.
    OptionSheet->NodeByName(kPeriodo349)->SetValue(Variant(ReadUserString(kPeriodo349, QString())));
}

void TqzZEV570::Execute()
{
    const QString periodo = Texto349(OptionSheet->NodeByName(kPeriodo349)->GetValue());
    if (periodo.isEmpty()) throw EStop(QStringLiteral("Debe Introducir un Periodo"));
    // A form 349 declares a month, a quarter or the year.
    int ejercicio = 0;
    QString codigo;
    // Called here for its check of the period, before any work is done. The year and the code are
    // not used further; TqzZEV570M::SetPeriodo works them out again for the file.
    PeriodoDeclaracion349(periodo, ejercicio, codigo);
    // Lives on the stack, hence no owner. An exception from this step stops the command before the
    // period is stored or the list is made.
    accounting::TNURVerificarAsientosEnElBorradorConRegistroFactura verificar(nullptr, MainConnection());
    verificar.Verificar();
    // Stored after the checks, so a period that was refused is not offered next time.
    WriteUserString(kPeriodo349, periodo);
    auto* lista = dynamic_cast<TqzZEV570L*>(CreateModule(QStringLiteral("TqzZEV570L"), this));
    if (!lista) return;
    const TLiberar349 liberar{lista};
    {
        // The rows are computed before the window is shown, and the hourglass ends with the block,
        // so it does not last while the list is open.
        TkxHourglass reloj;
        lista->SetPeriodo(periodo);
    }
    lista->ShowModuleModal();
}

// ------------------------------------------------------------ the list

void TqzZEV570L::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(kTitulo349);
    resize(1100, 440);
    // The framework's actions may be absent, so they are tested before use, here and in the print
    // command below.
    if (actSaveAndClose) actSaveAndClose->setVisible(false);
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("maAcciones"));
    AddAction(QStringLiteral("Imprimir Lista..."), acciones, 0, QStringLiteral("actImprimirLista"), QString(),
              [this] {
                  if (actPrintWindow) actPrintWindow->trigger();
              });
    AddAction(QStringLiteral("Buscar..."), acciones, 0, QStringLiteral("actBuscar"), QString(), [this] { Find(); });
    acciones->addSeparator();
    AddAction(QStringLiteral("Generar Archivo 349"), acciones, 0, QStringLiteral("actGenerarArchivo349"), QString(),
              [this] { GenerarArchivo(); });
    // Has to exist before SetPeriodo, which computes with it straight away.
    m_modelo = new TNUR349(this, Connection());
    SetDefaultColumns(QStringLiteral("Pais;NIF;Nombre;Tipo;Importe;Incidencia;Cuentas;RectEjercicio;RectPeriodo;RectTipo;RectBase;"));
}

void TqzZEV570L::SetPeriodo(const QString& periodo)
{
    m_periodo = periodo;
    {
        // The progress lives as long as this block, so it is gone before the grid receives the
        // rows.
        TProgresoImpuestos progreso(kTitulo349, QString());
        m_modelo->OnProgreso = progreso.Callback();
        // Declared after progreso and therefore run before it is destroyed, also on an exception.
        // Without it the model would keep a callback to a progress object that no longer exists.
        const auto soltar = qScopeGuard([this] { m_modelo->OnProgreso = nullptr; });
        m_modelo->Calcular(periodo);
    }
    SetSharedDataSet(true);
    SetGridDataSet(m_modelo->DataSet());
    SetTitle(kTitulo349 + QStringLiteral(": ") + PeriodNameToDateRangeText(periodo));
}

// Opens the invoices behind the current row. Keys 1 and 2 have a list to open; with any other key
// the double click does nothing.
void TqzZEV570L::GridDblClick()
{
    TDataSet* t = m_modelo->DataSet();
    if (!t->Active() || t->IsEmpty()) return;
    const int clave = t->FieldByName(QStringLiteral("Tipo"))->AsInteger();
    if (clave != 1 && clave != 2) return;
    TkxModuleForm* w = CreateModule(clave == 1 ? QStringLiteral("TqzZEV563D") : QStringLiteral("TqzZEV567D"), this);
    if (!w) return;
    const TLiberar349 liberar{w};
    // Besides the period, the NIF values and the accounts, the last filter narrows the list to
    // intra-community invoices: key 1 takes the two acquisition types, joined by a bar, and key 2
    // the deliveries.
    const QList<QStringList> filtros = {
        {QStringLiteral("ZEVFacturasCab"), QStringLiteral("FechaEmision"), PeriodNameToDateRangeText(m_periodo)},
        {QStringLiteral("ZEVFacturasCab"), QStringLiteral("NIF"), t->FieldByName(QStringLiteral("NIFFactura"))->AsString()},
        {QStringLiteral("ZEVCuentas"), QStringLiteral("NIF"), t->FieldByName(QStringLiteral("NIFCuenta"))->AsString()},
        {QStringLiteral("ZEVFacturasCab"), QStringLiteral("Cuenta"), t->FieldByName(QStringLiteral("Cuentas"))->AsString()},
        {QStringLiteral("ZEVFacturasCab"), QStringLiteral("Tipo"),
         clave == 1 ? QString::fromUtf8("Intracom. Adquisición|Intracom. B. Inv. Adquisición") : QStringLiteral("Intracomunitario Entrega")},
    };
    // The list may come from either of two base classes, each with its own filter collection, so
    // both are tried. The filters go in before the window is shown.
    for (const QStringList& f : filtros) {
        if (auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w)) vistas->GetFieldFilters().Add(f[0], f[1], f[2]);
        else if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w)) informe->GetFieldFilters().Add(f[0], f[1], f[2]);
    }
    w->ShowModuleModal();
}

void TqzZEV570L::GenerarArchivo()
{
    TDataSet* t = m_modelo->DataSet();
    // A correction still being typed is posted first, so that it counts in the check for incidents
    // and reaches the file.
    if (t->State() == TDataSetState::Edit || t->State() == TDataSetState::Insert) t->Post();
    if (m_modelo->HayIncidencias() &&
        !ConfirmYesNo(QString::fromUtf8("Hay Incidencias pendientes de resolver. ¿Desea Continuar?")))
        return;
    auto* opciones = dynamic_cast<TqzZEV570M*>(CreateModule(QStringLiteral("TqzZEV570M"), this));
    if (!opciones) return;
    const TLiberar349 liberar{opciones};
    // Fills the options and the proposed file name, which the window's Execute needs, so it comes
    // before showing it.
    opciones->SetPeriodo(m_periodo);
    if (opciones->ShowModuleModal() != mrOk || opciones->Fichero().isEmpty()) return;
    // Reads an answer by the name of its row. The options window stays alive until this method
    // ends, so its rows can be read after it has closed.
    const auto valor = [opciones](const char* nombre) {
        return Texto349(opciones->OptionSheet->NodeByName(QString::fromLatin1(nombre))->GetValue());
    };
    {
        TkxHourglass reloj;
        TProgresoImpuestos progreso(kTitulo349, QString());
        m_modelo->OnProgreso = progreso.Callback();
        const auto soltar = qScopeGuard([this] { m_modelo->OnProgreso = nullptr; });
        m_modelo->GenerarArchivo(opciones->Fichero(), valor("Ejercicio").toInt(), valor("PersonaContacto"), valor("TelefonoContacto"),
                                 valor("NombreDeclarante"), valor("NIFDeclarante"), valor("Periodo"));
    }
    // Reached when the file has been written; an exception leaves before it. It runs outside the
    // block so that the progress and the hourglass are gone when the question appears.
    opciones->FinArchivo(opciones->Fichero());
}

// ------------------------------------------------------------ the file options

void TqzZEV570M::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Generar Modelo 349"));
    SetButtonsMode(1);
    resize(600, 240);
    // The second text is the name by which SetPeriodo, Execute and the list's GenerarArchivo find
    // the row; renaming one here means changing it there.
    OptionSheet->Add(QStringLiteral("Ejercicio"), QStringLiteral("Ejercicio"), ntInteger);
    TkxDataSheetNode* periodo = OptionSheet->Add(QStringLiteral("Periodo"), kPeriodo349, ntString);
    periodo->EditStyle = 2;
    GetTaxPeriodCodes(periodo->Items());
    OptionSheet->Add(QStringLiteral("NIF Declarante"), QStringLiteral("NIFDeclarante"), ntString);
    OptionSheet->Add(QStringLiteral("Nombre Declarante"), QStringLiteral("NombreDeclarante"), ntString);
    OptionSheet->Add(QStringLiteral("Persona Contacto (Apellidos, Nombre)"), QStringLiteral("PersonaContacto"), ntString);
    OptionSheet->Add(QString::fromUtf8("Teléfono Contacto"), QStringLiteral("TelefonoContacto"), ntString);
}

void TqzZEV570M::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // The folder of the last file, shared through the common settings, from which Execute builds
    // its proposal.
    m_carpeta = ReadCommonString(kCarpeta349, QString());
}

void TqzZEV570M::SetPeriodo(const QString& periodo)
{
    masters::TqzParametrosEmpresa parametros(MainConnection());
    const QString nombre = parametros.GetNombreFiscal();
    const QString nif = StripToAlphanumeric(masters::RegistroEmpresaActiva().NIF);
    OptionSheet->NodeByName(QStringLiteral("NIFDeclarante"))->SetValue(Variant(nif));
    // The session's company name stands in when the company has no fiscal name.
    OptionSheet->NodeByName(QStringLiteral("NombreDeclarante"))
        ->SetValue(Variant(nombre.isEmpty() ? Session().CurrentCompanyName : nombre));
    OptionSheet->NodeByName(QStringLiteral("TelefonoContacto"))->SetValue(Variant(parametros.GetTelefono()));
    OptionSheet->NodeByName(QStringLiteral("PersonaContacto"))->SetValue(Variant(parametros.GetPersonaContacto()));
    int ejercicio = 0;
    QString codigo;
    PeriodoDeclaracion349(periodo, ejercicio, codigo);
    OptionSheet->NodeByName(QStringLiteral("Ejercicio"))->SetValue(Variant(ejercicio));
    OptionSheet->NodeByName(kPeriodo349)->SetValue(Variant(codigo));
    // Made from the same NIF, year and code that the rows have just received, and kept for Execute
    // to propose.
    m_nombre = NombreArchivo349(nif, ejercicio, codigo);
}

void TqzZEV570M::Execute()
{
    // With no folder remembered the proposal is the bare file name.
    const QString propuesto = m_carpeta.isEmpty() ? m_nombre : QDir(m_carpeta).filePath(m_nombre);
    QFileDialog dialogo(this, QString(), propuesto, QStringLiteral("Ficheros (*.349)"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("349"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.selectFile(propuesto);
    // value(0) gives an empty text when nothing is selected, so a cancelled dialog and an empty
    // selection end the same way.
    const QString elegido = dialogo.exec() == QDialog::Accepted ? dialogo.selectedFiles().value(0) : QString();
    // A cancelled dialog writes nothing: the window stays open.
    if (elegido.isEmpty()) return;
    // A name without a suffix gets one, "datos" becoming "datos.349", while "datos.txt" is kept as
    // typed.
    m_fichero = QFileInfo(elegido).suffix().isEmpty() ? elegido + QStringLiteral(".349") : elegido;
    m_carpeta = QFileInfo(m_fichero).absolutePath();
    WriteCommonString(kCarpeta349, m_carpeta);
    // The contact person typed becomes the company's.
    const QString persona = Texto349(OptionSheet->NodeByName(QStringLiteral("PersonaContacto"))->GetValue());
    masters::TqzParametrosEmpresa parametros(MainConnection());
    // Saved when it differs from the stored one, so accepting the proposal writes nothing to the
    // company's parameters.
    if (persona != parametros.GetPersonaContacto()) {
        parametros.SetPersonaContacto(persona);
        parametros.Save();
    }
    // Set last: if saving the contact person fails, the list does not receive mrOk and writes no
    // file.
    SetModalResult(mrOk);
}

void TqzZEV570M::FinArchivo(const QString& fichero)
{
    TkxOptionsRequest fin;
    fin.caption = QStringLiteral("Archivo 349");
    fin.message = QStringLiteral("Fichero Generado Correctamente.\r\n\r\nPara proceder a realizar la  presentación de esta "
                                 "declaración deberá de importar el fichero que ahora ha generado a la aplicación de la Agencia "
                                 "Tributaria para la presentación de declaraciones Informativas.");
    fin.options = {QStringLiteral("Enviar por EMail"), QStringLiteral("Abrir carpeta con el Archivo Generado"), QStringLiteral("Salir")};
    // Matches the options by position, so the path of the file stands under the one that opens its
    // folder.
    fin.descriptions = {QString(), fichero, QString()};
    fin.optionIndex = 0;
    const int opcion = AskOptions(fin);
    // Follows the order of the options: 0 sends the file by mail and 1 opens its folder. "Salir"
    // and any other answer do nothing, and without a desktop hook neither does 1.
    if (opcion == 0)
        SendEMail(Session().UserUsesOutlook, QString(), QString(),
                  QString::fromUtf8("Declaración 349 de ") + Texto349(OptionSheet->NodeByName(QStringLiteral("NombreDeclarante"))->GetValue()),
                  QString(), fichero);
    else if (opcion == 1 && DesktopOpenHook())
        DesktopOpenHook()(QUrl::fromLocalFile(QFileInfo(fichero).absolutePath()));
}

} // namespace tax
