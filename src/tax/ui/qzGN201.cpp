/*
 * Runs the Intrastat declaration in two windows: TqzGN201 asks for the flow and the period, and
 * TqzGN201D shows the rows and writes the file. Execute checks the options, stores them, creates
 * the second window and calls its Preparar, which must return true before the window is shown.
 * Preparar lets a TqzIntrastat compute the rows and binds its table to the grid. The same table is
 * later checked by GenerarFichero, so the user's corrections are seen there. The flow and period
 * kept by Preparar also decide which delivery-note search opens and which file name is proposed.
 */
#include "tax/ui/qzGN201.h"

#include "framework/data/kxClass.h"
#include "framework/windows/kxModulViews.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "tax/qzIntrastat.h"

#include <QFileDialog>
#include <QMenu>
#include <QPushButton>

namespace tax {

namespace {

// These names serve both as node names in the option sheet and as keys of the stored user values,
// so renaming one loses the value saved under it.
const QString kGN201Flujo = QStringLiteral("Flujo");
const QString kGN201PeriodoFactura = QStringLiteral("PeriodoFactura");
const QString kGN201PeriodoAlbaran = QStringLiteral("PeriodoAlbaran");
const QString kGN201Titulo = QStringLiteral("Declaración Intrastat");

// Blanks are trimmed so that a period made only of spaces counts as not given in Execute.
QString TextoGN201(const Variant& v) { return v.IsEmpty() ? QString() : v.ToString().trimmed(); }

} // namespace

void TqzGN201D::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(kGN201Titulo);
    resize(1060, 420);
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("maAcciones"));
    AddAction(QStringLiteral("Generar Fichero para Agencia Tributaria"), acciones, 0, QStringLiteral("actGenerarFichero"),
              QString(), [this] { GenerarFichero(); });
    acciones->addSeparator();
    AddAction(QStringLiteral("Ver Albaranes "), acciones, 0, QStringLiteral("actVerAlbaranes"), QString(),
              [this] { VerAlbaranesFila(); });
    // Created with the window, before Preparar or a menu action can use it, and with the window as
    // its owner.
    m_intrastat = new TqzIntrastat(this, Connection());
}

bool TqzGN201D::Preparar(int flujo, const QString& periodo, bool porFechaAlbaran)
{
    // Set before the calculation, because VerAlbaranes reads the flow when the user asks for the
    // pending notes below.
    m_flujo = flujo;
    m_periodo = periodo;
    if (!m_intrastat->Calcular(flujo, periodo, porFechaAlbaran)) {
        TkxOptionsRequest pregunta;
        pregunta.caption = kGN201Titulo;
        pregunta.kind = TMsgDlgType::mtWarning;
        pregunta.message = QStringLiteral("Hay albaranes intracomunitarios del periodo a declarar que todavia no se han "
                                          "facturado. ¿Que desea hacer?");
        // The order matters: the answer is compared as an index, 0 for the declaration, 1 for the
        // pending notes and 2 for cancelling.
        pregunta.options = {QStringLiteral("Mostrar el Resultado de la Declaración"),
                            QStringLiteral("Ver Albaranes Pendientes de Facturar"), QStringLiteral("Cancelar")};
        const int eleccion = AskOptions(pregunta);
        // The notes still to invoice listed instead, the declaration closed.
        if (eleccion == 1) VerAlbaranes(m_intrastat->Pendientes().join(u'|'), false);
        // Everything but the first option ends here with no data set bound to the grid, and
        // Execute then skips showing the window.
        if (eleccion != 0) return false;
    }
    // The data set belongs to the table of m_intrastat and is used outside the grid too, by the
    // menu actions.
    SetSharedDataSet(true);
    SetGridDataSet(m_intrastat->Tabla()->DataSet());
    SetDefaultColumns(QStringLiteral("Declarar;EstadoMiembro;Provincia;CondicionesdeEntrega;NaturalezaTransaccion;"
                                     "ModoDeTransporte;PuertodeCarga_Descarga;CodigoNC;Descripcion;PaisOrigen;"
                                     "RegimenEstadistico;MasaNeta;UnidadSuplementaria;ImporteFactura;ValorEstadistico;"
                                     "Albaranes;"));
    SetTitle(kGN201Titulo + QStringLiteral(": ") + NombreFlujoIntrastat(flujo) + QStringLiteral(" - ") +
             PeriodNameToDateRangeText(periodo));
    return true;
}

void TqzGN201D::GridDblClick() { VerAlbaranesFila(); }

void TqzGN201D::VerAlbaranesFila()
{
    TDataSet* t = m_intrastat->Tabla()->DataSet();
    // The guard covers a double click or the menu action when there is no row to read.
    if (!t->Active() || t->IsEmpty()) return;
    VerAlbaranes(t->FieldByName(QStringLiteral("Albaranes"))->AsString(), true);
}

void TqzGN201D::VerAlbaranes(const QString& albaranes, bool modal)
{
    if (albaranes.trimmed().isEmpty()) return;
    // Sales and purchases have their own search window and header table, so the window and the
    // filter below must follow the same flow.
    const bool ventas = m_flujo == static_cast<int>(TFlujoIntrastat::Expedicion);
    TkxModuleForm* w = CreateModule(ventas ? QStringLiteral("TqzVE301") : QStringLiteral("TqzPV301"));
    if (!w) return;
    // The notes as alternatives of the number's filter ("A1|A2").
    if (auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w))
        vistas->GetFieldFilters().Add(ventas ? QStringLiteral("AlbaranesVentasCab") : QStringLiteral("AlbaranesComprasCab"),
                                      QStringLiteral("Numero"), albaranes);
    // The filter is already in place at this point, so the search opens on the notes asked for.
    ShowModuleThenFree(w, modal);
}

void TqzGN201D::GenerarFichero()
{
    TDataSet* t = m_intrastat->Tabla()->DataSet();
    // A correction still being typed in the grid is posted first; otherwise the check below would
    // read the row without it.
    if (t->State() == TDataSetState::Edit || t->State() == TDataSetState::Insert) t->Post();
    const int sinDeclarar = ComprobarDeclaracionIntrastat(*m_intrastat->Tabla());
    // The question appears only if some line is left out; with 0 such lines the save dialog comes
    // at once.
    if (sinDeclarar > 0 &&
        !WarningYesNo(QStringLiteral("¿Confirma que desea generar el archivo sin incluir %1 línea(s) marcada(s) como "
                                     "\"Declarar: No\" ?")
                          .arg(sinDeclarar),
                      QString(), 2))
        return;
    // The period may be a name such as "Trimestre 2", so it is turned into its dates before the
    // file name is built from it.
    const QString propuesto = NombreFicheroIntrastat(m_flujo, PeriodNameToDateRangeText(m_periodo)) + QStringLiteral(".txt");
    const QString fichero = RunSaveDialog ? RunSaveDialog(propuesto)
                                          : QFileDialog::getSaveFileName(this, QString(), propuesto,
                                                                         QStringLiteral("Ficheros (*.*)"));
    if (fichero.isEmpty()) return;
    {
        // The block ends the hourglass before the message appears, also when writing the file
        // throws.
        TkxHourglass reloj;
        m_intrastat->GenerarFichero(fichero);
    }
    ShowMessageKind(QStringLiteral("Fichero Generado Correctamente.\r\n\r\nPara proceder a realizar la  presentación de "
                                   "esta declaración deberá de importar el fichero que ahora ha generado a la "
                                   "aplicación de la Agencia Tributaria."),
                    QString(), TMsgDlgType::mtInformation);
}

void TqzGN201::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(kGN201Titulo);
    SetButtonsMode(0);
    btnStart->setText(QStringLiteral("Seguir >"));
    // Execute reads this value as an integer and passes it on as the flow; an empty value counts
    // as 0.
    TkxDataSheetNode* flujo = OptionSheet->Add(QStringLiteral("Flujo"), kGN201Flujo, ntList);
    flujo->Items() = {QStringLiteral("Introducción (Compras)"), QStringLiteral("Expedición (Ventas)")};
    TkxDataSheetNode* periodo = OptionSheet->Add(QStringLiteral("Período"), QStringLiteral("Periodo"), ntGroup);
    QStringList periodos;
    GetCalendarPeriodNames(periodos);
    // Both nodes offer the same calendar names, and the node that is filled tells which date the
    // period applies to. The captions hold accented letters, hence fromUtf8.
    for (const auto& [caption, name] : {std::pair{"Fecha Factura", &kGN201PeriodoFactura},
                                        std::pair{"Fecha Albarán", &kGN201PeriodoAlbaran}}) {
        TkxDataSheetNode* n = OptionSheet->AddChild(periodo, QString::fromUtf8(caption), ntString, *name);
        n->EditStyle = 2;
        n->Items() = periodos;
    }
    periodo->Expand();
}

// Puts back the choices stored by the last accepted run; on a first run the flow is 0 and both
// periods are blank.
void TqzGN201::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    OptionSheet->NodeByName(kGN201Flujo)->SetValue(Variant(ReadUserInteger(kGN201Flujo, 0)));
    OptionSheet->NodeByName(kGN201PeriodoFactura)->SetValue(Variant(ReadUserString(kGN201PeriodoFactura, QString())));
    OptionSheet->NodeByName(kGN201PeriodoAlbaran)->SetValue(Variant(ReadUserString(kGN201PeriodoAlbaran, QString())));
}

void TqzGN201::Execute()
{
    const Variant flujoValor = OptionSheet->NodeByName(kGN201Flujo)->GetValue();
    const int flujo = flujoValor.IsEmpty() ? 0 : flujoValor.ToInt();
    const QString factura = TextoGN201(OptionSheet->NodeByName(kGN201PeriodoFactura)->GetValue());
    const QString albaran = TextoGN201(OptionSheet->NodeByName(kGN201PeriodoAlbaran)->GetValue());
    // Exactly one of the two periods must be filled, because Preparar receives one period text and
    // one flag for its kind.
    if (factura.isEmpty() && albaran.isEmpty()) throw EStop(QStringLiteral("Debe Introducir un Período"));
    if (!factura.isEmpty() && !albaran.isEmpty())
        throw EStop(QStringLiteral("Solo puede escoger un Período o por Fecha de Albarán o por Fecha de Factura pero no "
                                   "los dos a la vez"));
    // Stored only after the checks, so refused options are not remembered. The blank period is
    // written as well, which clears an older one that would otherwise come back and collide with
    // the new choice.
    WriteUserInteger(kGN201Flujo, flujo);
    WriteUserString(kGN201PeriodoFactura, factura);
    WriteUserString(kGN201PeriodoAlbaran, albaran);
    auto* declaracion = new TqzGN201D(this);
    declaracion->SetClassName(QStringLiteral("TqzGN201D"));
    declaracion->AfterConstruction();
    // Frees the window on every way out: after it is closed, when Preparar returns false, and when
    // it throws.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{declaracion};
    // With only the delivery-note period filled, say "Trimestre 2", the call is Preparar(flujo,
    // "Trimestre 2", true); with only the invoice period the flag is false.
    if (declaracion->Preparar(flujo, factura.isEmpty() ? albaran : factura, factura.isEmpty()))
        declaracion->ShowModuleModal();
}

} // namespace tax
