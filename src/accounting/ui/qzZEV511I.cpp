/*
 * Turns the export window into the import one: the same file row with an open dialog, and a start
 * button that reads the accounts after a confirmation.
 */
#include "accounting/ui/qzZEV511I.h"

#include "accounting/qzZEVCuentasIE.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxHourglass.h"

namespace accounting {

void TqzZEV511I::mfOnCreate()
{
    // Calls the options form directly and skips TqzZEV511E::mfOnCreate, which would add the export
    // title and a second file row.
    TkxModuleOptionsForm::mfOnCreate();
    CrearFila(QStringLiteral("Importar Cuentas"), QStringLiteral("Fichero Origen"), false);
}

void TqzZEV511I::Execute()
{
    // Any answer but Yes leaves before the path is stored, so the user's remembered file stays
    // unchanged.
    if (!ConfirmYesNo(QStringLiteral("¿Confirma que desea importar las cuentas?\r\n\r\n"
                                     "NOTA: Las cuentas actuales seran substituidas por las cuentas que contenga el fichero"),
                      QString(), 1))
        return;
    const QString fichero = GuardarFichero();
    {
        TkxHourglass wait;
        Cuentas()->Importar(fichero);
    }
    ShowMessageKind(QStringLiteral("Importación Finalizada"), QString(), TMsgDlgType::mtInformation);
    close();
}

} // namespace accounting
