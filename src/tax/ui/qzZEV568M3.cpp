/*
 * Writes the VAT return 303 of a period to a file and offers to mail it or open its folder.
 * SetPeriodo must run after creation and before Execute: it keeps the period, fills year and code
 * and proposes the balance to compensate. BeforeShowModule brings back the folder, bank and
 * monthly refund mark stored by an earlier run. Execute gathers the company, the rows and the bank
 * in one TDatos303, computes the settlement again and passes both to the file generator.
 */
#include "tax/ui/qzZEV568M3.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmBancos.h"
#include "tax/pcLiquidacionIVA.h"
#include "tax/qzZEVTotalesFacturas.h"
#include "tax/taxModelo303.h"
#include "tax/taxPeriodos.h"
#include "tax/ui/qzZEV568A.h"

#include <QFileInfo>
#include <QUrl>

namespace tax {

namespace {

const QString kEjercicio303 = QStringLiteral("Ejercicio");
const QString kPeriodo303 = QStringLiteral("Periodo");
const QString kCompensar303 = QStringLiteral("CuotaACompensar");
const QString kDevolucion303 = QStringLiteral("DevolucionMensual");
const QString kBanco303 = QStringLiteral("Banco");
const QString kCarpeta303 = QStringLiteral("CarpetaDestino");
const QString kCarpetaCaption303 = QStringLiteral("Carpeta Destino Archivo");

} // namespace

void TqzZEV568M3::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Generar Modelo 303"));
    SetButtonsMode(1);
    resize(680, 260);
    OptionSheet->Add(QStringLiteral("Ejercicio"), kEjercicio303, ntInteger);
    TkxDataSheetNode* periodo = OptionSheet->Add(QStringLiteral("Periodo"), kPeriodo303, ntString);
    periodo->EditStyle = 2;
    GetTaxPeriodCodes(periodo->Items());
    // The brackets stay empty until SetPeriodo knows the account and rewrites the caption.
    OptionSheet->Add(QStringLiteral("Cuota a Compensar () de Periodos Anteriores"), kCompensar303, ntCurrency);
    OptionSheet->Add(QString::fromUtf8("Ins. Rég. Devolución Mensual"), kDevolucion303, ntBoolean);
    // The bank of a direct debit, from the company's active banks.
    OptionSheet->Add(QString::fromUtf8("Cód. Banco Domiciliación"), kBanco303, ntString)->LookupListClass = [](QObject* owner) {
        return new portfolio::TluBancos(owner);
    };
    AnadirFilaCarpeta(OptionSheet, kCarpetaCaption303, kCarpeta303);
}

void TqzZEV568M3::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // Shared by all users of the company's desktops.
    OptionSheet->NodeByName(kCarpeta303)->SetValue(Variant(ReadCommonString(kCarpeta303, QString())));
    OptionSheet->NodeByName(kBanco303)->SetValue(Variant(ReadCommonString(kBanco303, QString())));
    // The mark is stored as an integer, 1 or 0; with nothing stored it starts unticked.
    OptionSheet->NodeByName(kDevolucion303)->SetValue(Variant(ReadCommonInteger(kDevolucion303, 0) != 0));
}

void TqzZEV568M3::SetPeriodo(const QString& periodo)
{
    m_periodo = periodo;
    int ejercicio = 0;
    QString codigo;
    QDate hasta;
    DecodificarPeriodo(periodo, ejercicio, codigo, hasta);
    OptionSheet->NodeByName(kEjercicio303)->SetValue(Variant(ejercicio));
    OptionSheet->NodeByName(kPeriodo303)->SetValue(Variant(codigo));
    // Used only to look up the balance and its account; Execute creates its own object, so no
    // computed figures pass from here to the file.
    TNURLiquidacionIVA liquidacion(nullptr, MainConnection());
    Money importe;
    liquidacion.CuotaACompensar(periodo, m_cuenta, importe);
    TkxDataSheetNode* compensar = OptionSheet->NodeByName(kCompensar303);
    compensar->SetCaption(QStringLiteral("Cuota a Compensar (") + m_cuenta + QStringLiteral(") de Periodos Anteriores"));
    compensar->SetValue(Variant(importe));
}

// The checks come first, so a refused amount, an empty folder or an unknown bank stops the run
// before the file is written. A refusal returns quietly, while the other two raise an error.
void TqzZEV568M3::Execute()
{
    // Returns the raw value, possibly empty, which is why amounts and marks are tested with
    // IsEmpty before they are converted.
    const auto valor = [this](const QString& name) { return OptionSheet->NodeByName(name)->GetValue(); };
    const Money compensar = valor(kCompensar303).IsEmpty() ? Money() : valor(kCompensar303).ToMoney();
    if (compensar < Money() &&
        !WarningYesNo(QStringLiteral("¿Confirma la Cuota a Compensar: ") + compensar.Format(2, true) + QStringLiteral("?"),
                      QString(), 2))
        return;
    const QString carpeta = valor(kCarpeta303).ToString().trimmed();
    if (carpeta.isEmpty()) throw EStop(kCarpetaCaption303 + QStringLiteral(": No puede quedarse sin rellenar."));
    TDatos303 datos;
    // Called before the rows are copied, so year, period and refund mark end up with what the
    // window shows.
    DatosEmpresa303(MainConnection(), datos);
    datos.Ejercicio = valor(kEjercicio303).ToString();
    datos.Periodo = valor(kPeriodo303).ToString();
    datos.DevolucionMensual = !valor(kDevolucion303).IsEmpty() && valor(kDevolucion303).ToBool();
    const QString banco = valor(kBanco303).ToString().trimmed();
    // The bank is optional: without a code its fields in datos are left untouched. With one, the
    // IBAN is taken from the bank's CCC field.
    if (!banco.isEmpty()) {
        auto* bancos = CreateDataComponent<portfolio::TdcBancos>(this, MainConnection());
        bancos->SelectByPKOrRaise(Variant(banco));
        datos.ConBanco = true;
        datos.Swift = bancos->FieldByName(QStringLiteral("Swift"))->AsString().trimmed();
        datos.IBAN = bancos->FieldByName(QStringLiteral("CCC"))->AsString().trimmed();
    }
    // Year and period come from the rows here, but the amounts below come from m_periodo. Editing
    // those rows changes the declaration's data and the file's name, not the figures.
    const QString fichero = NombreFichero303(carpeta, datos.Ejercicio, datos.Periodo, Session().CurrentCompanyName);
    // The amounts always from a fresh computation of the kept period.
    TNURLiquidacionIVA liquidacion(nullptr, MainConnection());
    // Has to precede GenerarArchivo303, which receives this object, and the mail text, which
    // quotes its RESULTADO. The amount is the one in the row, including any change by the user.
    liquidacion.Calcular(m_periodo, compensar);
    EscribirFichero303(fichero, GenerarArchivo303(datos, liquidacion));
    // Set only after the writing has returned, so a run that fails keeps the name of the last file
    // written.
    m_fichero = fichero;

    TkxOptionsRequest fin;
    fin.message = QStringLiteral("Declaración 303");
    fin.caption = QStringLiteral("Declaración 303");
    fin.options = {QStringLiteral("Enviar por EMail"), QStringLiteral("Abrir Carpeta con el Archivo Generado"),
                   QStringLiteral("Salir")};
    fin.descriptions = {QString(), QFileInfo(fichero).absolutePath(), QString()};
    // Opening the folder is the option proposed. An answer other than 0 or 1 does neither, but the
    // run still ends as completed.
    fin.optionIndex = 1;
    const int opcion = AskOptions(fin);
    if (opcion == 0)
        SendEMail(Session().UserUsesOutlook, QString(), QString(), QStringLiteral("Declaración 303 de ") + Session().CurrentCompanyName,
                  QStringLiteral("Resultado = ") + liquidacion.Importe(QStringLiteral("RESULTADO")).ToSqlText(), fichero);
    else if (opcion == 1 && DesktopOpenHook())
        DesktopOpenHook()(QUrl::fromLocalFile(QFileInfo(fichero).absolutePath()));
    SetModalResult(mrOk);
    // The options are remembered only at the end of a completed run, so values that failed are not
    // proposed to other users.
    WriteCommonString(kCarpeta303, carpeta);
    WriteCommonString(kBanco303, banco);
    WriteCommonInteger(kDevolucion303, datos.DevolucionMensual ? 1 : 0);
}

} // namespace tax
