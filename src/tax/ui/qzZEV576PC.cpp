/*
 * Offers a choice of registration dates and book, then lists the matching cash-basis payments and
 * collections and sends them. The options form turns its two rows into a date range and a book
 * index, creates the list window, has it load under a wait cursor and only then shows it modally.
 * The list keeps no rows of its own: its grid works on the pending set of m_envio, which loading,
 * sending and opening a row also use. That sender is made in mfOnCreate, so Buscar and Enviar need
 * a window that has been through it.
 */
#include "tax/ui/qzZEV576PC.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "tax/dmFacturasSII.h"
#include "tax/qzZEVEnvioSIIPagosYCobros.h"
#include "tax/ui/siiFechaRegistro.h"
#include "tax/ui/siiLlamadasGui.h"
#include "tax/ui/taxProgreso.h"

#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>

namespace tax {

namespace {

const QString kFechaRegistro = QStringLiteral("FechaRegistro");
const QString kLibro = QStringLiteral("Libro");
const QString kTituloPC = QStringLiteral("Envío Pagos/Cobros al SII (Criterio de Caja)");
const QString kBuscandoPendientes = QStringLiteral("Buscando Pendientes de Enviar");

// Frees the list or invoice window on every way out of the scope, an exception while loading
// included.
struct TLiberarPC {
    TkxModuleForm* w;
    ~TLiberarPC() { FreeModule(w); }
};

QString TextoFila(const TkxDataSheetNode* node)
{
    const Variant v = node->GetValue();
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

} // namespace

// ------------------------------------------------------------ the options

void TqzZEV576PC::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(kTituloPC);
    SetButtonsMode(0);
    btnStart->setText(QStringLiteral("Buscar"));
    AnadirFilaFechaRegistro(OptionSheet, this, kFechaRegistro);
    TkxDataSheetNode* libro = OptionSheet->Add(QStringLiteral("Libro"), kLibro, ntList);
    libro->Items() = OpcionesLibroSII();
    libro->SetValue(Variant(0));
    OptionSheet->FullExpand();
}

void TqzZEV576PC::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // Read again at each showing; the default text applies while the user has no stored value.
    OptionSheet->NodeByName(kFechaRegistro)
        ->SetValue(Variant(ReadUserString(kFechaRegistro, QString::fromUtf8("Hasta hace 4 días"))));
}

// The enrolment check comes first, so if it throws nothing is stored or opened. What is remembered
// is the text of the row, not the dates parsed from it, so a relative choice such as "Hasta hace 4
// días" stays relative the next time.
void TqzZEV576PC::Execute()
{
    ComprobarInscripcionSII();
    const QString texto = TextoFila(OptionSheet->NodeByName(kFechaRegistro));
    const int libro = OptionSheet->NodeByName(kLibro)->GetAsInteger();
    WriteUserString(kFechaRegistro, texto);
    QDate desde, hasta;
    ParseFechaRegistro(texto, desde, hasta);
    auto* lista = dynamic_cast<TqzZEV576PCL*>(CreateModule(QStringLiteral("TqzZEV576PCL"), this));
    if (!lista) return;
    const TLiberarPC liberar{lista};
    {
        TkxHourglass reloj;
        // A negative index, meaning no choice in the list, counts as 0, both books.
        lista->Buscar(libro < 0 ? 0 : libro, desde, hasta);
    }
    lista->ShowModuleModal();
}

// ------------------------------------------------------------ the list

TqzZEV576PCL::TqzZEV576PCL(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded) {}

// Defaulted here and not in the header, because unique_ptr needs the complete sender type to
// delete it and the header only declares it.
TqzZEV576PCL::~TqzZEV576PCL() = default;

void TqzZEV576PCL::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(kTituloPC);
    resize(1000, 480);
    if (actSaveAndClose) actSaveAndClose->setVisible(false);
    m_envio = std::make_unique<TqzZEVEnvioSIIPagosYCobros>(Connection());
    TkxMemoryDataSet* ds = m_envio->Pendientes()->DataSet();
    ds->Open();
    DataSets().Add(ds);
    SetDataSet(ds);
    SetSharedDataSet(true);
    SetGridDataSet(ds);
    SetDefaultColumns(QStringLiteral("Libro;Fecha;Documento;Nombre;Importe;Incidencia;"));
    SetGridMode(1);
    QMenu* sii = AddMenu(QStringLiteral("SII"), QStringLiteral("mnuSII"));
    AddAction(QStringLiteral("Enviar"), sii, 0, QStringLiteral("actEnviar"), QStringLiteral("F10"), [this] { Enviar(); });
    Colores();
}

// Sets fixed values only, so repeating it does no harm; creation, each data set change and each
// search run it. The maroon belongs to the column object, found by field name in whatever position
// it has.
void TqzZEV576PCL::Colores()
{
    TkxDBGrid* grid = Grid();
    if (!grid) return;
    grid->SetFixedColor(QColor(221, 221, 221));
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, QColor(233, 233, 233));
    grid->setPalette(palette);
    TDBGridColumns& columnas = grid->Columns();
    for (int i = 0; i < columnas.Count(); ++i) {
        if (columnas[i]->FieldName().compare(QStringLiteral("Incidencia"), Qt::CaseInsensitive) == 0)
            columnas[i]->FontColor = QColor(128, 0, 0);
    }
    grid->viewport()->update();
}

void TqzZEV576PCL::DataSetChanged()
{
    TkxModuleFormGrid::DataSetChanged();
    Colores();
}

void TqzZEV576PCL::Buscar(int libro, const QDate& desde, const QDate& hasta)
{
    SetTitle(QStringLiteral("Pagos / Cobros Pendientes de Enviar al SII del ") + QLocale().toString(desde, QLocale::ShortFormat) +
             QStringLiteral("..") + QLocale().toString(hasta, QLocale::ShortFormat));
    {
        TProgresoImpuestos progreso(QString(), kBuscandoPendientes);
        m_envio->SetFiltro(libro, desde, hasta);
        m_envio->CargarPendientes();
    }
    Colores();
}

void TqzZEV576PCL::Enviar()
{
    TkxHourglass reloj;
    // The progress window's Cancelar stops the send after the batch under way.
    m_envio->SetProgreso(ProgresoSIIEnVentana(m_envio.get()));
    // Puts back an empty progress set on leaving, also after an exception, so the sender does not
    // keep the callbacks of a finished send.
    const auto soltar = qScopeGuard([this] { m_envio->SetProgreso(TProgresoSII()); });
    m_envio->EnviarPendientes();
    m_envio->Pendientes()->DataSet()->First();
}

void TqzZEV576PCL::OpenRecord()
{
    TDataSet* ds = m_envio->Pendientes()->DataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The row's Libro is not the index Buscar takes: here 1 means issued, while in the filter 1 is
    // received and 2 issued. The book picks the window, and year, book and number form the key it
    // opens with.
    const bool emitida = ds->FieldByName(QStringLiteral("Libro"))->AsInteger() == 1;
    TkxModuleForm* w = CreateModule(emitida ? QStringLiteral("TqzZEV565") : QStringLiteral("TqzZEV561"), this);
    if (!w) return;
    const TLiberarPC liberar{w};
    w->Link().InputValue = Variant(VariantList{ds->FieldByName(QStringLiteral("Ejercicio"))->Value(),
                                               ds->FieldByName(QStringLiteral("Libro"))->Value(),
                                               ds->FieldByName(QStringLiteral("Numero"))->Value()});
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModuleModal();
}

} // namespace tax
