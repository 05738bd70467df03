/*
 * Exports the products to a data file and then passes that file to a loading program. Execute
 * reads both rows, stores their values, writes the file and only then starts the program, which
 * needs the finished file as its argument. An exception in one of these steps keeps mrOk from
 * being set.
 */
#include "stock/ui/qzPR905.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "stock/stockLectores.h"
#include "stock/ui/stockLectoresUi.h"

namespace stock {

namespace {

// Must equal the name that FilaPrograma gives its row, because Execute looks the row up by it.
const QString kPR905Programa = QStringLiteral("ProgramaLector");
const QString kPR905Fichero = QStringLiteral("Fichero");
// The loading program may take its time; longer than this it is ended.
constexpr int kPR905LimiteMs = 10 * 60 * 1000;

} // namespace

void TqzPR905::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Exportar Productos al Lector"));
    resize(520, 180);
    FilaPrograma(OptionSheet, nullptr, QStringLiteral("TqzPR905"));
    FilaFichero(OptionSheet, nullptr, QStringLiteral("Fichero Datos"), kPR905Fichero, QStringLiteral("Ficheros (*)"))
        ->SetValue(Variant(ReadUserString(kPR905Fichero, QStringLiteral("Productos.txt"))));
}

void TqzPR905::Execute()
{
    const QString programa = OptionSheet->NodeByName(kPR905Programa)->GetValue().ToString().trimmed();
    const QString fichero = OptionSheet->NodeByName(kPR905Fichero)->GetValue().ToString().trimmed();
    WriteUserString(kPR905Fichero, fichero);
    // The program of this computer changes only by an administrator's hand.
    GuardarPrograma(OptionSheet->NodeByName(kPR905Programa), QStringLiteral("TqzPR905"));
    {
        // The inner block ends the hourglass object's life before the loading program starts under
        // its own waiting text.
        TkxHourglass reloj;
        m_escritos = ExportarProductosLector(*Connection(), fichero);
    }
    EjecutarConEspera(programa, {fichero}, kPR905LimiteMs, QStringLiteral("Cargando el Lector"));
    SetModalResult(mrOk);
}

} // namespace stock
