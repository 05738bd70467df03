/*
 * Generates the form 340 file of a VAT period, records the declaration and offers to mail the file
 * or open its folder. mfOnCreate reads the last number and the stored date; SetPeriodo compares
 * that date with the period's end to choose the mode and number, so it must run after creation and
 * before Execute. Execute goes through generation, incident check, confirmation and file, and
 * records the declaration only when all of them succeed. The second window shows the incidents,
 * reached through a hook that RegistrarVentanaIncidencias has to install beforehand.
 */
#include "tax/ui/qzZEV568M.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "tax/qzNURM340.h"
#include "tax/taxPeriodos.h"
#include "tax/ui/qzZEV568A.h"
#include "tax/ui/taxProgreso.h"

#include <QFileInfo>
#include <QUrl>

namespace tax {

namespace {

const QString kNumero340 = QStringLiteral("Numero");
const QString kEjercicio340 = QStringLiteral("Ejercicio");
const QString kPeriodo340 = QStringLiteral("Periodo");
const QString kCarpeta340 = QStringLiteral("CarpetaDestino");
const QString kPersona340 = QStringLiteral("PersonaContacto");
const QString kTelefono340 = QStringLiteral("TelefonoContacto");

} // namespace

void TqzZEV568M::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Generar Modelo 340"));
    SetButtonsMode(1);
    resize(640, 260);
    OptionSheet->Add(QString::fromUtf8("Nº Declaración"), kNumero340, ntInteger);
    OptionSheet->Add(QStringLiteral("Ejercicio"), kEjercicio340, ntInteger);
    TkxDataSheetNode* periodo = OptionSheet->Add(QStringLiteral("Periodo"), kPeriodo340, ntString);
    periodo->EditStyle = 2;
    GetTaxPeriodCodes(periodo->Items());
    masters::TqzParametrosEmpresa parametros(MainConnection());
    const QString nombre = parametros.GetNombreFiscal();
    OptionSheet->Add(QStringLiteral("NIF Declarante"), QStringLiteral("NIFDeclarante"), ntString)
        ->SetValue(Variant(StripToAlphanumeric(masters::RegistroEmpresaActiva().NIF)));
    // The declarant is the fiscal name from the company's parameters, or the session's company
    // name when that is empty.
    OptionSheet->Add(QStringLiteral("Nombre Declarante"), QStringLiteral("NombreDeclarante"), ntString)
        ->SetValue(Variant(nombre.isEmpty() ? Session().CurrentCompanyName : nombre));
    OptionSheet->Add(QStringLiteral("Persona Contacto (Apellidos, Nombre)"), kPersona340, ntString);
    OptionSheet->Add(QString::fromUtf8("Teléfono Contacto"), kTelefono340, ntString);
    AnadirFilaCarpeta(OptionSheet, QStringLiteral("Carpeta Destino Archivo"), kCarpeta340)
        ->SetValue(Variant(QStringLiteral("C:\\AEAT\\340")));
    // Both values are read once, on creation. SetPeriodo derives the mode and number from them and
    // Execute passes the same m_hasta on when saving, so the decision and the saving rest on one
    // reading.
    m_ultimo = UltimaDeclaracion340(*MainConnection());
    m_hasta = masters::GetLiquidacionIVAHastaFecha(MainConnection(), CurrentCompany()).date();
}

void TqzZEV568M::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // Shared by all users of the company's desktops.
    for (const QString* name : {&kPersona340, &kTelefono340, &kCarpeta340}) {
        TkxDataSheetNode* n = OptionSheet->NodeByName(*name);
        // The row's present value is the default for the read, so the folder set in mfOnCreate
        // stays until a stored one replaces it.
        n->SetValue(Variant(ReadCommonString(*name, n->GetValue().IsEmpty() ? QString() : n->GetValue().ToString())));
    }
}

// Derives everything the declaration needs from the period text. The question comes before the
// rows are filled, so a refusal leaves number, year and code as they were.
void TqzZEV568M::SetPeriodo(const QString& periodo)
{
    m_periodo = periodo;
    int ejercicio = 0;
    QString codigo;
    QDate hasta;
    DecodificarPeriodo(periodo, ejercicio, codigo, hasta);
    // A period that decodes without a valid end date gets its last day from FinPeriodo instead.
    m_fin = hasta.isValid() ? hasta : FinPeriodo(periodo);
    m_modo = ModoDeclaracion340(m_hasta, m_fin);
    if (m_modo != TModoDeclaracion340::Nueva && !ConfirmYesNo(PreguntaRepetirDeclaracion340(m_hasta))) throw EAbort(QString());
    OptionSheet->NodeByName(kNumero340)->SetValue(Variant(NumeroDeclaracion340(m_modo, m_ultimo)));
    OptionSheet->NodeByName(kEjercicio340)->SetValue(Variant(ejercicio));
    OptionSheet->NodeByName(kPeriodo340)->SetValue(Variant(codigo));
}

// Each early return leaves before GuardarDeclaracion340 and before the modal result is set, so the
// declaration is not recorded and the contact and folder are not stored.
void TqzZEV568M::Execute()
{
    const auto texto = [this](const QString& name) {
        const Variant v = OptionSheet->NodeByName(name)->GetValue();
        return v.IsEmpty() ? QString() : v.ToString().trimmed();
    };
    const Variant numero = OptionSheet->NodeByName(kNumero340)->GetValue();
    // An empty number becomes 0 and goes through the same check as a typed one, before any book is
    // read.
    const int n = numero.IsEmpty() ? 0 : numero.ToInt();
    ComprobarNumeroDeclaracion340(n);
    const Variant ejercicio = OptionSheet->NodeByName(kEjercicio340)->GetValue();
    const int anio = ejercicio.IsEmpty() ? 0 : ejercicio.ToInt();
    const QString nombre = texto(QStringLiteral("NombreDeclarante"));
    // Declared outside the progress blocks because the file is created later from what Abrir and
    // Generar have left in it.
    TNURModelo340 modelo(nullptr, MainConnection());
    {
        // The books read and the lines made under the progress window.
        TProgresoImpuestos progreso(QStringLiteral("Generando Modelo 340"), QStringLiteral("Fase 1 de 3"));
        modelo.OnProgreso = progreso.Callback();
        modelo.Abrir(m_periodo);
        modelo.Generar(n, anio, texto(kTelefono340), texto(kPersona340), nombre, texto(QStringLiteral("NIFDeclarante")),
                       texto(kPeriodo340));
        // The callback belongs to the progress window, which is destroyed at the end of this
        // block; detaching it keeps the model from calling a window that no longer exists.
        modelo.OnProgreso = nullptr;
    }
    if (modelo.ComprobarIncidencias() != 0) return;
    // Only a new declaration asks here, since a repeated one was already confirmed in SetPeriodo.
    // The date shown is the first day still open: for a period ending on 31 March it is 1 April.
    if (m_modo == TModoDeclaracion340::Nueva &&
        !ConfirmYesNo(QString::fromUtf8("¿Confirma la declaración?\n\nNOTA: Una vez confirmada la declaración ya no podra "
                                        "introducir, modificar o anular facturas con fecha de contabilización anterior a: ") +
                      m_fin.addDays(1).toString(QStringLiteral("dd/MM/yyyy"))))
        return;
    const QString carpeta = texto(kCarpeta340);
    QString justificante;
    QString fichero;
    {
        TProgresoImpuestos progreso(QStringLiteral("Creando Archivo Modelo 340"), QStringLiteral("Fase 3 de 3"));
        modelo.OnProgreso = progreso.Callback();
        // The year is appended to the path typed: C:\AEAT\340 with 2024 is passed as
        // C:\AEAT\340_2024. The receipt number and the file's name come back through the last two
        // arguments.
        const bool creado = modelo.CrearArchivo(carpeta + u'_' + QString::number(anio), justificante, fichero);
        modelo.OnProgreso = nullptr;
        if (!creado) return;
    }
    // Saved only once the file exists, so a failed creation does not use up a number or move the
    // stored date.
    GuardarDeclaracion340(*MainConnection(), m_modo, m_hasta, n, m_fin);

    TkxOptionsRequest fin;
    fin.message = QString::fromUtf8("Número Justificante:  ") + justificante;
    fin.caption = QString::fromUtf8("Declaración 340");
    fin.options = {QStringLiteral("&Enviar por EMail"), QStringLiteral("&Abrir carpeta con el Archivo Generado"),
                   QStringLiteral("&Salir")};
    fin.descriptions = {QString(), fichero, QString()};
    fin.optionIndex = 0;
    // The answer is the position in the options list. Any value other than 0 or 1 simply closes
    // the window, with the declaration already saved.
    const int opcion = AskOptions(fin);
    if (opcion == 0)
        SendEMail(Session().UserUsesOutlook, QString(), QString(), QString::fromUtf8("Declaración 340 de ") + nombre,
                  QString::fromUtf8("Número de Justificante: ") + justificante, fichero);
    else if (opcion == 1 && DesktopOpenHook())
        DesktopOpenHook()(QUrl::fromLocalFile(QFileInfo(fichero).absolutePath()));
    SetModalResult(mrOk);
    // Stores the folder as typed, without the year; otherwise the next run would append a second
    // year to it.
    WriteCommonString(kCarpeta340, carpeta);
    WriteCommonString(kPersona340, texto(kPersona340));
    WriteCommonString(kTelefono340, texto(kTelefono340));
}

// ------------------------------------------------------------ the incidents

void TqzZEV568MR::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Incidencias"));
    SetGridMode(1);
}

// Shows the caller's list directly instead of a copy, read-only. m_lista is a plain pointer, so
// the list has to outlive the window.
void TqzZEV568MR::SetIncidencias(TkxMemoryDataSet* lista)
{
    m_lista = lista;
    DataSets().Add(lista);
    SetDataSet(lista);
    SetSharedDataSet(true);
    SetGridDataSet(lista);
    SetReadOnly(1);
}

// Opens the invoice behind the current row; an empty list or a number of 0 or less opens nothing.
// The key goes in the order year, book, number: book 0, year 2024 and number 15 open TqzZEV561
// with {2024, 0, 15}, while any other book opens TqzZEV565.
void TqzZEV568MR::OpenRecord()
{
    if (!m_lista || m_lista->IsEmpty()) return;
    const int numero = m_lista->FieldByName(QStringLiteral("Numero"))->AsInteger();
    if (numero <= 0) return;
    const int libro = m_lista->FieldByName(QStringLiteral("Libro"))->AsInteger();
    const int ejercicio = m_lista->FieldByName(QStringLiteral("Ejercicio"))->AsInteger();
    ShowModuleModalWithKey(libro == 0 ? QStringLiteral("TqzZEV561") : QStringLiteral("TqzZEV565"),
                           Variant(VariantList{Variant(ejercicio), Variant(libro), Variant(numero)}), this);
}

void RegistrarVentanaIncidencias()
{
    MostrarIncidenciasHook() = [](TkxMemoryDataSet* lista) {
        auto* w = dynamic_cast<TqzZEV568MR*>(CreateModule(QStringLiteral("TqzZEV568MR")));
        if (!w) return;
        // Frees the window when the function is left, also when showing it throws. The window is
        // modal, so it has finished with the list by the time the caller gets control back.
        struct TLiberar {
            TkxModuleForm* w;
            ~TLiberar() { FreeModule(w); }
        } liberar{w};
        w->SetIncidencias(lista);
        w->ShowModuleModal();
    };
}

} // namespace tax
