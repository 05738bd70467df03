#include "stock/ui/qzPR905.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "stock/stockLectores.h"

namespace stock {

namespace {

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
    TkxDataSheetNode* programa = OptionSheet->Add(QStringLiteral("Programa Lector"), kPR905Programa, ntString);
    programa->SetValue(Variant(ProgramaLector(QStringLiteral("TqzPR905"))));
    OptionSheet->Add(QStringLiteral("Fichero Datos"), kPR905Fichero, ntString)
        ->SetValue(Variant(ReadUserString(kPR905Fichero, QStringLiteral("Productos.txt"))));
}

void TqzPR905::Execute()
{
    const QString programa = OptionSheet->NodeByName(kPR905Programa)->GetValue().ToString().trimmed();
    const QString fichero = OptionSheet->NodeByName(kPR905Fichero)->GetValue().ToString().trimmed();
    WriteUserString(kPR905Fichero, fichero);
    // The program of this computer changes only by an administrator's hand.
    if (programa != ProgramaLector(QStringLiteral("TqzPR905"))) SetProgramaLector(QStringLiteral("TqzPR905"), programa);
    {
        TkxHourglass reloj;
        m_escritos = ExportarProductosLector(*Connection(), fichero);
    }
    if (!programa.isEmpty()) EjecutarProgramaLector(programa, {fichero}, kPR905LimiteMs);
    SetModalResult(mrOk);
}

} // namespace stock
