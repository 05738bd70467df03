/*
 * Compares a range of months of the invoice books with the agency's records and shows the outcome
 * row by row. The options form checks and remembers year, period and book, then creates the result
 * window and runs the comparison before showing it. In that window m_conciliacion does the work
 * and fills m_lista, the set behind the grid; both are made in mfOnCreate, which must run before
 * Conciliar. The tabs only switch a filter on that same set, and the cells are painted by hand.
 */
#include "tax/ui/qzZEV577.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "tax/qzZEVConciliacionSII.h"
#include "tax/ui/taxProgreso.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>

#include <memory>

namespace tax {

namespace {

const QString kEjercicio577 = QStringLiteral("Ejercicio");
const QString kPeriodo577 = QStringLiteral("Periodo");
const QString kLibro577 = QStringLiteral("Libro");

// Pads to two digits, so 3 gives "03" and 12 stays "12".
QString Mes2(int mes) { return QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')); }

// Frees a window made by class when the scope ends.
struct TLiberar577 {
    TkxModuleForm* w;
    ~TLiberar577() { FreeModule(w); }
};

} // namespace

// ------------------------------------------------------------ the options

void TqzZEV577::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Conciliar y Cuadre Facturas con SII"));
    SetButtonsMode(0);
    btnStart->setText(QStringLiteral("Conciliar"));
    resize(520, 200);
    OptionSheet->Add(QStringLiteral("Ejercicio"), kEjercicio577, ntInteger);
    TkxDataSheetNode* periodo = OptionSheet->Add(QStringLiteral("Periodo"), kPeriodo577, ntString);
    periodo->EditStyle = 2;
    // These texts reach RangoMesesConciliacion as they stand, so any choice added here must be in
    // a form it can parse.
    for (int mes = 1; mes <= 12; ++mes) periodo->Items() << Mes2(mes);
    periodo->Items() << QStringLiteral("01..03") << QStringLiteral("04..06") << QStringLiteral("07..09")
                     << QStringLiteral("10..12") << QStringLiteral("01..12");
    TkxDataSheetNode* libro = OptionSheet->Add(QStringLiteral("Libro"), kLibro577, ntList);
    libro->Items() << QStringLiteral("Todos") << QStringLiteral("Recibidas") << QStringLiteral("Emitidas");
    OptionSheet->FullExpand();
}

void TqzZEV577::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // The second arguments are the values for a user with nothing stored: the current year, "01"
    // and both books.
    OptionSheet->NodeByName(kEjercicio577)->SetValue(Variant(ReadUserInteger(kEjercicio577, CurrentDate().year())));
    OptionSheet->NodeByName(kPeriodo577)->SetValue(Variant(ReadUserString(kPeriodo577, QStringLiteral("01"))));
    OptionSheet->NodeByName(kLibro577)->SetValue(Variant(ReadUserInteger(kLibro577, 0)));
}

void TqzZEV577::Execute()
{
    const Variant ej = OptionSheet->NodeByName(kEjercicio577)->GetValue();
    const int ejercicio = ej.IsEmpty() ? 0 : ej.ToInt();
    // An empty year became 0 above, so it stops here too. The user's values are written further
    // down, after the period has been parsed, so a rejected year does not replace the stored one.
    if (ejercicio < 1) throw EStop(QStringLiteral("Debe Introducir un Ejercicio"));
    const Variant per = OptionSheet->NodeByName(kPeriodo577)->GetValue();
    const QString periodo = per.IsEmpty() ? QString() : per.ToString();
    // Starts as the whole year, which holds for whatever the parsing leaves untouched.
    int desde = 1, hasta = 12;
    RangoMesesConciliacion(periodo, desde, hasta);
    const Variant lib = OptionSheet->NodeByName(kLibro577)->GetValue();
    // Keeps the index within the three choices: empty or -1 gives 0, and 5 gives 2.
    const int libro = lib.IsEmpty() ? 0 : std::clamp(lib.ToInt(), 0, 2);
    WriteUserInteger(kEjercicio577, ejercicio);
    WriteUserString(kPeriodo577, periodo);
    WriteUserInteger(kLibro577, libro);
    auto* lista = dynamic_cast<TqzZEV577L*>(CreateModule(QStringLiteral("TqzZEV577L"), this));
    if (!lista) return;
    const TLiberar577 liberar{lista};
    {
        TkxHourglass reloj;
        // The book sits between the two months in this call. All four arguments are int, so
        // swapping them would compile without complaint.
        lista->Conciliar(ejercicio, desde, libro, hasta);
    }
    lista->ShowModuleModal();
}

// ------------------------------------------------------------ the result

TqzZEV577L::~TqzZEV577L()
{
    // Held by a raw pointer that is null until mfOnCreate, so deleting is harmless for a window
    // that never got that far. The list was created with this window as its first argument and is
    // not deleted here.
    delete m_conciliacion;
}

void TqzZEV577L::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Resultado de la Conciliación de Facturas con el Sistema SII"));
    resize(1500, 520);
    if (actSaveAndClose) actSaveAndClose->setVisible(false);
    m_conciliacion = new TqzZEVConciliacionSII(Connection());
    m_lista = CreateMemoryDataComponent<TdcFacturasConciliacionSII>(this, QStringLiteral("ConciliacionFrasSII"), Connection());
    TDataSet* ds = m_lista->DataSet();
    ds->Open();
    DataSets().Add(ds);
    SetDataSet(ds);
    SetSharedDataSet(true);
    SetGridDataSet(ds);
    SetGridMode(1);
    SetReadOnly(1);
    SetDefaultColumns(QStringLiteral("Libro;Fecha;Documento;Nombre;SII_Estado;SII_EstadoHacienda;Conciliada;EstadoCuadre;Incidencia;"));

    QMenu* factura = AddMenu(QStringLiteral("Factura"), QStringLiteral("maFactura"));
    AddAction(QStringLiteral("Visualizar"), factura, 0, QStringLiteral("actVisualizar"), QString(), [this] { OpenRecord(); });
    factura->addSeparator();
    AddAction(QString::fromUtf8("Histórico Envios"), factura, 0, QStringLiteral("actHistoricoEnvios"), QString(),
              [this] { HistoricoEnvios(); });

    // The grid's colours: fixed cells and cells in two greys; the
    // incidence in maroon, a reconciled invoice a check mark.
    TkxDBGrid* grid = Grid();
    grid->SetFixedColor(QColor(221, 221, 221));
    QPalette paleta = grid->palette();
    paleta.setColor(QPalette::Base, QColor(233, 233, 233));
    grid->setPalette(paleta);
    // With the default text off, DibujarCelda has to paint the text of every column, the ordinary
    // ones included.
    grid->DefaultCellText = false;
    grid->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) { DibujarCelda(p, r, col, c); };

    // Index 1 is the tab of the unreconciled rows, so the order in which Conciliar adds the tabs
    // matters. Any other index, also the -1 of an empty tab bar, shows all rows.
    connect(mfTabSet, &QTabBar::currentChanged, this, [this](int indice) {
        if (!m_lista) return;
        m_lista->FiltrarNoConciliadas(indice == 1);
    });
}

void TqzZEV577L::DibujarCelda(QPainter* painter, const QRect& rect, int dataCol, TColumn* column)
{
    TField* f = column ? column->Field() : nullptr;
    if (!f) return;
    if (f->FieldName() == u"Conciliada") {
        // The painted row's value (the field reads the active record).
        const QStringList* opciones = GetFieldAnnex(f) ? GetFieldAnnex(f)->GetOptions() : nullptr;
        // Takes the text of the row under the middle of the cell and compares it with the second
        // option, the one for value 1. Any other text, or a field without two options, leaves the
        // cell blank.
        const QString texto = Grid()->CellText(Grid()->rowAt(rect.center().y()), dataCol);
        if (!opciones || opciones->size() < 2 || texto != opciones->at(1)) return;
        // A check mark centred in the cell.
        const int lado = std::min(rect.height() - 4, 12);
        // The mark scales with the row: a height of 20 gives a side of 12, a height of 14 gives
        // 10. With side 12 and centre (50, 10) the stroke runs from (44, 10) down to (48, 14) and
        // up to (56, 6).
        const QPointF c = QRectF(rect).center();
        QPainterPath marca;
        marca.moveTo(c.x() - lado / 2.0, c.y());
        marca.lineTo(c.x() - lado / 6.0, c.y() + lado / 3.0);
        marca.lineTo(c.x() + lado / 2.0, c.y() - lado / 3.0);
        // Saving and restoring keeps the green pen and the antialiasing from carrying over to the
        // cells painted next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(0, 128, 0), 2));
        painter->drawPath(marca);
        painter->restore();
        return;
    }
    if (f->FieldName() == u"Incidencia") {
        painter->save();
        painter->setPen(QColor(128, 0, 0));
        Grid()->DrawColumnText(painter, rect, dataCol, column);
        painter->restore();
        return;
    }
    Grid()->DrawColumnText(painter, rect, dataCol, column);
}

void TqzZEV577L::Conciliar(int ejercicio, int mesDesde, int libro, int mesHasta)
{
    SetTitle(QString::fromUtf8("Resultado de la Conciliación de Facturas con el Sistema SII - ") +
             QString::number(ejercicio) + QStringLiteral(" - Periodo: ") + Mes2(mesDesde) + QStringLiteral("..") +
             Mes2(mesHasta));
    {
        TProgresoImpuestos ventana(QString::fromUtf8("Conciliación de Facturas con el Sistema SII"), QString());
        struct TEstado {
            QString fase, tarea;
            int paso = 0, pasos = 0;
        };
        // The callbacks are copied into the progress set and again into the sender's hands, so
        // they share one state by pointer. Captured by value, the phase, task and step counts
        // would drift apart.
        auto estado = std::make_shared<TEstado>();
        const auto mostrar = [&ventana, estado] { ventana.Avanzar(estado->fase, estado->tarea, estado->paso, estado->pasos); };
        TProgresoSII progreso;
        // A new start sets the total and returns the count to zero: after Iniciar(24), the first
        // Paso shows 1 of 24.
        progreso.Iniciar = [estado, mostrar](int pasos) {
            estado->pasos = pasos;
            estado->paso = 0;
            mostrar();
        };
        progreso.Fase = [estado, mostrar](const QString& t) {
            estado->fase = t;
            mostrar();
        };
        progreso.Tarea = [estado, mostrar](const QString& t) {
            estado->tarea = t;
            mostrar();
        };
        progreso.Paso = [estado, mostrar] {
            ++estado->paso;
            mostrar();
        };
        m_conciliacion->SetProgreso(progreso);
        // The callbacks hold a reference to the progress window above. Being declared after it,
        // this guard runs before the window is destroyed, even when the comparison throws, so no
        // callback outlives what it points to.
        const auto soltar = qScopeGuard([this] { m_conciliacion->SetProgreso(TProgresoSII()); });
        m_conciliacion->ConciliarMeses(ejercicio, mesDesde, libro, mesHasta, m_lista);
    }
    {
        // Removing and adding tabs changes the current index, which would run the filter handler
        // halfway through the rebuild. The block lasts until the tabs are complete,
        // setCurrentIndex included.
        const QSignalBlocker bloqueo(mfTabSet);
        while (mfTabSet->count() > 0) mfTabSet->removeTab(0);
        mfTabSet->addTab(QStringLiteral(" Todas "));
        mfTabSet->addTab(QStringLiteral(" No Conciliadas (") + QString::number(m_lista->NoConciliadas()) +
                         QStringLiteral(") "));
        mfTabSet->setCurrentIndex(0);
        mfTabSet->show();
    }
    // On the first row not reconciled, or on the first row.
    TDataSet* ds = m_lista->DataSet();
    // The field reads the active record, so fetching it once is enough while the set moves. With
    // values 1, 1, 0 the loop stops on the third row; if all are 1 it reaches the end and goes
    // back to the first.
    TField* conciliada = ds->FieldByName(QStringLiteral("Conciliada"));
    ds->First();
    while (!ds->Eof() && conciliada->AsInteger() == 1) ds->Next();
    if (ds->Eof()) ds->First();
}

void TqzZEV577L::OpenRecord()
{
    TDataSet* ds = m_lista ? m_lista->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    TField* numero = ds->FieldByName(QStringLiteral("Numero"));
    // Without a number the key of the book's window would be incomplete, so such a row opens
    // nothing.
    if (numero->IsNull()) return;
    const int libro = ds->FieldByName(QStringLiteral("Libro"))->AsInteger();
    ShowModuleModalWithKey(libro == 1 ? QStringLiteral("TqzZEV565") : QStringLiteral("TqzZEV561"),
                           Variant(VariantList{ds->FieldByName(QStringLiteral("Ejercicio"))->Value(), Variant(libro),
                                               numero->Value()}),
                           this);
}

void TqzZEV577L::HistoricoEnvios()
{
    TDataSet* ds = m_lista ? m_lista->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    TField* numero = ds->FieldByName(QStringLiteral("Numero"));
    if (numero->IsNull()) return;
    // Unlike OpenRecord, one window class serves both books here; the book in the key tells them
    // apart.
    ShowModuleModalWithKey(QStringLiteral("TqzZEV561LS"),
                           Variant(VariantList{ds->FieldByName(QStringLiteral("Ejercicio"))->Value(),
                                               ds->FieldByName(QStringLiteral("Libro"))->Value(), numero->Value()}),
                           this);
}

} // namespace tax
