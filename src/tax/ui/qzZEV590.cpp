/*
 * Checks a tax number and name with the agency and, where the caller allows it, writes the name to
 * the program's own tables. VerificarNIF passes its data through the window's input value,
 * BeforeShowModule unpacks it into the sheet, and Execute acts on the agency's answer. The sheet
 * is the shared state: both the check and ActualizarNombre read number and name from it when they
 * run. A confirmed update closes the window with mrOk, which VerificarNIF returns as true.
 */
#include "tax/ui/qzZEV590.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "tax/pcVerificarNIF.h"

#include <QGuiApplication>
#include <QPushButton>

namespace tax {

namespace {

const QString kTipoIDZEV590 = QStringLiteral("TipoID");
const QString kNIFZEV590 = QStringLiteral("NIF");
const QString kNombreZEV590 = QStringLiteral("Nombre");

QString TextoFila(const TkxDataSheet* sheet, const QString& nombre)
{
    const Variant v = sheet->NodeByName(nombre)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

} // namespace

void TqzZEV590::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Vertificar NIF en en Agencia Triburaria"));
    SetButtonsMode(0);
    resize(520, 170);
    TkxDataSheetNode* tipo = OptionSheet->Add(QStringLiteral("Tipo ID"), kTipoIDZEV590, ntList);
    tipo->Items() = {QStringLiteral("NIF"), QStringLiteral("NIF-IVA (Intracomunitario)")};
    tipo->SetValue(Variant(0));
    OptionSheet->Add(QStringLiteral("NIF"), kNIFZEV590, ntString)->SetValue(Variant(QString()));
    OptionSheet->Add(QStringLiteral("Nombre Fiscal"), kNombreZEV590, ntString)->SetValue(Variant(QString()));
    btnStart->setText(QStringLiteral("Verificar"));
    btnUser->setText(QStringLiteral("Actualizar Nombre en ") + QGuiApplication::applicationDisplayName());
    btnUser->setFixedWidth(220);
    // Stays disabled until Execute gets a usable answer and m_permitirActualizar is set.
    btnUser->setEnabled(false);
    btnUser->show();
}

void TqzZEV590::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // A caller's data: [TipoNIF, NIF, Nombre, PermitirActualizar].
    const Variant& entrada = Link().InputValue;
    // Opened without a caller's array, the window keeps the sheet as it is.
    if (!entrada.IsArray()) return;
    const VariantList& datos = entrada.ToArray();
    // Missing or empty entries become empty text, so a caller may pass a shorter array: with two
    // entries the name is empty and updating is not allowed.
    const auto texto = [&](int i) { return i < datos.size() && !datos[i].IsEmpty() ? datos[i].ToString() : QString(); };
    const int tipoNIF = datos.isEmpty() || datos[0].IsEmpty() ? 0 : datos[0].ToInt();
    // The type is checked before it is converted to an index of the "Tipo ID" list.
    ComprobarTipoNIFVerificable(tipoNIF);
    SetDatos(TipoIDVerificacionNIF(tipoNIF), texto(1), texto(2), datos.size() > 3 && !datos[3].IsEmpty() && datos[3].ToBool());
}

void TqzZEV590::SetDatos(int tipoID, const QString& nif, const QString& nombre, bool permitirActualizar)
{
    OptionSheet->NodeByName(kTipoIDZEV590)->SetValue(Variant(tipoID));
    OptionSheet->NodeByName(kNIFZEV590)->SetValue(Variant(nif));
    OptionSheet->NodeByName(kNombreZEV590)->SetValue(Variant(nombre));
    m_permitirActualizar = permitirActualizar;
}

QString TqzZEV590::NIF() const { return TextoFila(OptionSheet, kNIFZEV590); }

QString TqzZEV590::Nombre() const { return TextoFila(OptionSheet, kNombreZEV590); }

void TqzZEV590::Execute()
{
    const TVerificacionNIF r =
        VerificarNIFAgencia(Connection(), OptionSheet->NodeByName(kTipoIDZEV590)->GetAsInteger(), NIF(), Nombre(),
                            OptionSheet->NodeByName(kNIFZEV590)->Caption());
    switch (r.Resultado) {
    case TResultadoVerificacionNIF::Identificado:
        ShowMessageKind(QStringLiteral("NIF y Nombre Identificados correctamente."), QString(), TMsgDlgType::mtInformation);
        if (m_permitirActualizar) btnUser->setEnabled(true);
        return;
    case TResultadoVerificacionNIF::OtroNombre: {
        const QString texto =
            QStringLiteral("Nombre aceptado pero no coincide con el nombre que hay en el sistema de Hacienda: ") + r.NombreAgencia;
        if (!m_permitirActualizar) {
            ShowMessageKind(texto, QString(), TMsgDlgType::mtInformation);
            return;
        }
        if (!ConfirmYesNo(texto + QStringLiteral("\r\n") + QStringLiteral("¿Desea sustituirlo?"))) return;
        btnUser->setEnabled(true);
        // The agency's name must be in the sheet before the next call, which reads it from there.
        // That call asks for its own confirmation; if the user declines it, the new name stays in
        // the row and the button enabled, so the update can still be started by hand.
        OptionSheet->NodeByName(kNombreZEV590)->SetValue(Variant(r.NombreAgencia));
        ActualizarNombre();
        return;
    }
    case TResultadoVerificacionNIF::NoIdentificado:
        ShowError(QStringLiteral("ERROR: NIF o Nombre no identificados"));
        return;
    }
}

void TqzZEV590::UserButtonClick(QObject*) { ActualizarNombre(); }

// Declining leaves the window open with nothing written. Once confirmed, the window closes with
// mrOk whether or not any data had this number.
void TqzZEV590::ActualizarNombre()
{
    const QChar comillas = u'"';
    if (!ConfirmYesNo(QStringLiteral("¿Confirma que desea cambiar el actual nombre fiscal por ") + comillas + Nombre() +
                      comillas + QStringLiteral(" en las tablas de Clientes, Proveedores, Plan Contable y Libros de Facturas?")))
        return;
    QString lineas;
    {
        TkxHourglass hourglass;
        lineas = ActualizarNombreFiscalNIF(Connection(), NIF(), Nombre());
    }
    // Empty text from the update means that no data with this number was found.
    if (!lineas.isEmpty())
        ShowMessageKind(lineas, QString(), TMsgDlgType::mtInformation);
    else
        ShowWarning(QStringLiteral("No se han encontrado datos con este NIF"));
    SetModalResult(mrOk);
}

// Returns true when an update was confirmed and run, not when the agency merely recognised the
// number. The type is checked before the window is created, so a rejected one never shows it.
bool VerificarNIF(int tipoNIF, const QString& nif, const QString& nombre, bool permitirActualizar)
{
    ComprobarTipoNIFVerificable(tipoNIF);
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV590"));
    if (!w) return false;
    // The window is freed after the modal result has been read, and also if showing it throws.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    w->Link().InputValue = Variant(VariantList{Variant(tipoNIF), Variant(nif), Variant(nombre), Variant(permitirActualizar)});
    return w->ShowModuleModal() == mrOk;
}

} // namespace tax
