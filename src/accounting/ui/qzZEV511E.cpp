/*
 * Asks for a file in a one-row option sheet and writes the chart of accounts to it. mfOnCreate
 * builds the row, LoadUserSettings fills it with the user's last path, and Execute stores the path
 * before exporting. The row, the stored value and the access to the accounts are separate
 * protected methods, because the import window derives from this one and reuses them.
 */
#include "accounting/ui/qzZEV511E.h"

#include "accounting/qzZEVCuentasIE.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace accounting {

namespace {
const QString kFichero = QStringLiteral("Fichero");
} // namespace

void TqzZEV511E::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    CrearFila(QStringLiteral("Exportar Cuentas"), QStringLiteral("Fichero Destino"), true);
}

void TqzZEV511E::CrearFila(const QString& title, const QString& caption, bool guardar)
{
    SetButtonsMode(0);
    SetTitle(title);
    TkxDataSheetNode* row = OptionSheet->Add(caption, kFichero, ntString);
    row->EditStyle = 1;
    // An empty row starts the dialog in the program's folder, otherwise in the folder of the
    // current value: "C:/datos/plan.txt" opens C:/datos with that file selected. Cancelling leaves
    // the row as it was.
    row->OnButtonClick = [this, guardar](TkxDataSheetNode* node) {
        const QString actual = node->GetValue().ToString();
        const QString carpeta = actual.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(actual).absolutePath();
        QFileDialog dialogo(this, node->Caption(), carpeta, QStringLiteral("Ficheros (*.txt)"));
        dialogo.setDefaultSuffix(QStringLiteral("txt"));
        dialogo.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!actual.isEmpty()) dialogo.selectFile(actual);
        if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
            node->SetValue(Variant(dialogo.selectedFiles().first()));
    };
}

TkxDataSheetNode* TqzZEV511E::FicheroRow() const { return OptionSheet->NodeByName(kFichero); }

void TqzZEV511E::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    // Needs the row that CrearFila adds in mfOnCreate, since the node is used without a check.
    FicheroRow()->SetValue(Variant(ReadUserString(kFichero, QString())));
}

QString TqzZEV511E::GuardarFichero()
{
    const QString fichero = FicheroRow()->GetValue().ToString().trimmed();
    WriteUserString(kFichero, fichero);
    return fichero;
}

TqzZEVCuentasIE* TqzZEV511E::Cuentas()
{
    // Created on first use, so a window closed without starting opens no connection. release()
    // takes the connection out of its smart pointer, and later calls reuse both objects.
    if (!m_cuentas) {
        m_connection = CreateFormsConnection(this).release();
        m_cuentas = new TqzZEVCuentasIE(this, m_connection);
    }
    return m_cuentas;
}

void TqzZEV511E::Execute()
{
    const QString fichero = GuardarFichero();
    {
        // The inner block ends the hourglass before the message box waits for the user.
        TkxHourglass wait;
        Cuentas()->Exportar(fichero);
    }
    ShowMessageKind(QStringLiteral("Exportación Fianlizada"), QString(), TMsgDlgType::mtInformation);
    close();
}

} // namespace accounting
