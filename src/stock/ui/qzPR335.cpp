/*
 * Runs the warehouse transfer windows: one to enter transfers and one to prepare them, both on a
 * common base. The base's Preparar creates Edicion, which holds the data and the rules, binds its
 * datasets to the window and gives it callbacks for whatever needs the screen, such as messages,
 * pickers and focus. Each way of showing a transfer ends in AbrirTraspaso, which drops unsaved
 * edits; that is why the actions call SaveData first. Those that show a modal window which may
 * change the transfer reload it afterwards. The two windows differ in their menus and in what they
 * let the user edit.
 */
#include "stock/ui/qzPR335.h"
#include "stock/ui/qzPR335E.h"
#include "stock/ui/qzPR900.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "products/dmProductos.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/pcEdicionTraspasos.h"
#include "stock/ui/qzDiariosMovProductos.h"
#include "stock/ui/qzPR335D.h"
#include "stock/ui/qzStockDiseno.h"
#include "stock/ui/qzVariantesDiario.h"

#include <QAction>
#include <QMenu>

namespace stock {

namespace {

// The header's two rows of fields, each with its width, in the order in which they are laid out.
const TFilasDiseno kCabeceraTraspaso = {
    {{"Serie", 45}, {"Numero", 80}, {"Fecha", 90}, {"Centro", 80}, {"Estado", 90}, {"DocumentoExterno", 120}},
    {{"AlmacenOrigen", 90}, {"AlmacenDestino", 90}, {"Transportista", 70}, {"Proyecto", 70}, {"Comentario", 150}},
};

} // namespace

namespace traspasos {

// The order of the names is the order of the grid's columns.
QString ColumnasLineas()
{
    return QStringLiteral("Producto;Descripcion;NumeroSerie;FechaCaducidad;AlmacenOrigen;AlmacenDestino;UnidadMedida;Cantidad;"
                          "Unidades;Envases;Precio;Importe");
}

// Joins the header rows and the line columns into the design text for the given class;
// LoadUserSettings passes it on as the window's starting design.
QString Diseno(const QString& clase, TDataSet* cabecera, TDataSet* lineas)
{
    return DisenoCabeceraLineas(clase, 1000, cabecera, kCabeceraTraspaso, lineas, ColumnasLineas());
}

} // namespace traspasos

// ------------------------------------------------------------ building

void TqzPR335Base::Preparar(const QString& titulo)
{
    // Comes first, as everything below works on Edicion or its datasets. A subclass has to call
    // Preparar before it touches Edicion.
    Edicion = new TpcEdicionTraspasos(this, Connection());
    TDataSet* cab = Edicion->Cab()->Query();
    TDataSet* lin = Edicion->Lin()->Query();
    // The long list of columns is kept narrow here. FieldByName expects each of these fields to
    // exist in the lines.
    for (const auto& [campo, ancho] : {std::pair{"Descripcion", 22}, std::pair{"NumeroSerie", 8}, std::pair{"AlmacenOrigen", 9},
                                       std::pair{"AlmacenDestino", 9}, std::pair{"UnidadMedida", 6},
                                       std::pair{"FechaCaducidad", 9}, std::pair{"Envases", 6}})
        lin->FieldByName(QString::fromLatin1(campo))->SetDisplayWidth(ancho);
    SetDataSet(cab);
    DataSets().Add(cab);
    DataSets().Add(lin);
    ExtraDataSets().Add(Edicion->Productos()->Query());
    DockCaller = Edicion;
    RememberPosition = 1;
    SetTitle(titulo);
    SetCaptionFields(QStringLiteral("Numero"));
    TkxFieldAnnex* numero = GetFieldAnnex(cab->FieldByName(QStringLiteral("Numero")));
    // The number's button runs this window's own Find, so the field's standard lookup window is
    // taken away.
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };

    TpcEdicionTraspasos& e = *Edicion;
    e.MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    e.Pitido = [] { WarningBeep(); };
    e.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) { Abrir(clase, valor, modal); };
    // Puts the focus on the named column of the lines' grid. An empty or unknown name falls back
    // to the first column, and without a grid nothing happens.
    e.EnfocarColumnaLinea = [this](const QString& campo) {
        TkxDBGrid* g = Rejilla();
        if (!g) return;
        g->setFocus();
        TField* f = campo.isEmpty() ? nullptr : Edicion->Lin()->FindField(campo);
        if (!f && g->Columns().Count() > 0) f = Edicion->Lin()->FindField(g->Columns()[0]->FieldName());
        if (f) g->SetSelectedField(f);
    };
    // The stock-by-batch picker by class name on the product; it answers
    // [batch, expiry date, warehouse].
    e.ElegirLote = [this](const QString& producto, QString& lote, QDateTime& caducidad, QString& almacen) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002F"), this);
        diarios::TVentanaModal liberar{w};
        w->Link().InputValue = VarArrayOf({Variant(producto), Edicion->Lin()->FieldByName(QStringLiteral("AlmacenOrigen"))->Value()});
        // A cancel returns false before the batch, expiry date and warehouse are touched, so the
        // caller's values stay as they were.
        if (w->ShowModuleModal() != mrOk) return false;
        // The answer is read by position and may be short: with only a batch given, the expiry
        // date becomes invalid and the warehouse empty, because value() gives a default for a
        // missing element.
        const VariantList r = w->Link().ResultValue.Elements();
        lote = r.value(0).ToString();
        caducidad = r.size() > 1 && !r[1].IsEmpty() ? r[1].ToDateTime() : QDateTime();
        almacen = r.value(2).ToString();
        return true;
    };
    e.ElegirVariantes = [this](const QString& producto, const QString& a1, const QString& a2, const QString& a3, Money cantidad,
                               QList<TVarianteDiario>& variantes) {
        return ElegirVariantesDiario(this, producto, a1, a2, a3, cantidad, variantes);
    };
    // The reader import window with both warehouses of the transfer.
    e.LeerLector = [this](TLecturaLector& lectura) {
        TFilasLector filas;
        filas.AlmacenSalida = lectura.AlmacenSalida;
        filas.MostrarEntrada = true;
        filas.AlmacenEntrada = lectura.AlmacenEntrada;
        return LeerDatosLectorVentana(this, filas, lectura);
    };

    QMenu* producto = AddMenu(QStringLiteral("Producto"), QStringLiteral("maProducto"));
    int n = 0;
    auto* emergente = new QMenu(this);
    // Each entry is added twice, to the "Producto" menu and to the popup of the line's product
    // field. The action is copied into both lambdas because they outlive the loop, and it is
    // tested when run because an entry may have none.
    for (const TItemMenuDiario& item : Edicion->MenuProducto()) {
        const std::function<void()> accion = item.Accion;
        AddAction(item.Texto, producto, 0, QStringLiteral("actProducto%1").arg(++n), QString(), [accion] {
            if (accion) accion();
        });
        QAction* a = emergente->addAction(item.Texto, [accion] {
            if (accion) accion();
        });
        // The shortcut goes on one of the two actions only; in Qt the same key on both would be
        // ambiguous.
        if (!item.Atajo.isEmpty()) a->setShortcut(QKeySequence(item.Atajo));
        // The first entry becomes the popup's default action.
        if (!emergente->defaultAction()) emergente->setDefaultAction(a);
    }
    GetFieldAnnex(lin->FieldByName(QStringLiteral("Producto")))->PopupMenu = emergente;
}

void TqzPR335Base::LoadUserSettings()
{
    // The design has to be in place before the base loads the user's settings.
    diarios::AsegurarDiseno(Connection(), ClassName(), traspasos::Diseno(ClassName(), Edicion->Cab()->Query(), Edicion->Lin()->Query()));
    TkxMFData::LoadUserSettings();
}

// ------------------------------------------------------------ the transfer shown

QString TqzPR335Base::Numero() const { return diarios::NumeroMostrado(Edicion ? Edicion->Cab()->Query() : nullptr); }

int TqzPR335Base::Estado() const { return diarios::EstadoMostrado(Edicion ? Edicion->Cab()->Query() : nullptr); }

TkxDBGrid* TqzPR335Base::Rejilla() const { return diarios::RejillaDe(*this); }

// Shows the transfer with this number. Edits still open in the line or the header are cancelled,
// not saved, so a caller that wants to keep them must call SaveData before.
void TqzPR335Base::AbrirTraspaso(const QString& numero)
{
    if (diarios::EnEdicion(Edicion->Lin()->Query())) Edicion->Lin()->Cancel();
    if (diarios::EnEdicion(Edicion->Cab()->Query())) Edicion->Cab()->Cancel();
    Edicion->OpenTraspaso(numero);
    ActualizarAcciones();
}

void TqzPR335Base::OpenData()
{
    // The key passed in by the caller wins; without one, the last element of the stored position
    // is used, so the window comes back to where it was. As an example, a key ["000045", 3] opens
    // transfer "000045" and leaves the line number aside.
    Variant clave = Link().InputValue;
    if (clave.IsEmpty()) {
        const VariantList guardada = StoredPosition.Elements();
        if (!guardada.isEmpty()) clave = guardada.last();
    }
    // A drill-down key [Numero, Linea] opens its transfer.
    AbrirTraspaso(clave.IsArray() ? clave.Elements().value(0).ToString() : clave.ToString());
}

void TqzPR335Base::ReloadData()
{
    TkxMFData::ReloadData();
    // Opens the same number again through Edicion, which also brings the actions up to date with
    // the state just read.
    AbrirTraspaso(Numero());
}

void TqzPR335Base::Find()
{
    // Saved before the search, since choosing another transfer would cancel the open edits.
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR335B"), this);
    diarios::TVentanaModal liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().CallerClassName = ClassName();
    // Tells the find window to offer pending transfers, for a window whose SoloPendientes() is
    // true.
    if (SoloPendientes()) w->Link().InputValue = Variant(QStringLiteral("PENDIENTES"));
    // The window keeps its size while the find window is shown over it.
    QWidget* marco = parentWidget();
    const QRect geometria = marco ? marco->geometry() : QRect();
    const int resultado = w->ShowModuleModal();
    if (marco && marco->geometry() != geometria) marco->setGeometry(geometria);
    if (resultado != mrOk) return;
    // The answer may be the number alone or a key array whose first element is the number; an
    // empty one leaves the current transfer shown.
    const Variant clave = w->Link().ResultValue;
    if (clave.IsEmpty()) return;
    AbrirTraspaso(clave.IsArray() ? clave.Elements().value(0).ToString() : clave.ToString());
}

void TqzPR335Base::GetDeleteQuestion(TDataSet* dataSet, QString& question) { Edicion->GetDeleteQuestion(dataSet, question); }

void TqzPR335Base::Navigate(int kind)
{
    Edicion->Navigate(kind);
    ActualizarAcciones();
}

void TqzPR335Base::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    // Set after the base has updated the actions, so that searching stays possible in each state
    // of the window.
    if (actFind) actFind->setEnabled(true);
    ActualizarAcciones();
}

void TqzPR335Base::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzPR335Base::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAcciones();
}

void TqzPR335Base::ActualizarAcciones()
{
    // One action serves both directions, so its text depends on Estado: 1 offers the step back,
    // any other value the finalisation. TqzPR337 does not create the action, hence the test for
    // null.
    if (actFinalizar) actFinalizar->setText(Estado() == 1 ? QStringLiteral("Restroceder") : QStringLiteral("Finalizar"));
}

// ------------------------------------------------------------ actions

void TqzPR335Base::Abrir(const QString& clase, const Variant& valor, bool modal) { diarios::AbrirVentana(this, clase, valor, modal); }

void TqzPR335Base::ToggleEstado()
{
    // The state is changed on saved data, and the action's text is then renewed from the new
    // Estado.
    SaveData();
    Edicion->ToggleEstado();
    ActualizarAcciones();
}

void TqzPR335Base::Imprimir()
{
    SaveData();
    // Tested after saving: without a number there is no transfer to print.
    if (Numero().isEmpty()) return;
    {
        // The transfer as the print's filter.
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR335I"), this);
        diarios::TVentanaModal liberar{w};
        // The filter can only be set on a report views form. The window comes by class name as a
        // general form, so the cast checks its type.
        if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w))
            informe->GetFieldFilters().Add(QStringLiteral("TraspasosProductosCab"), QStringLiteral("Numero"), Numero());
        w->ShowModuleModal();
    }
    // Reads the transfer again after the print window. The inner block ends the life of that
    // window's guard before this runs.
    ReloadData();
}

void TqzPR335Base::ImprimirEtiquetas()
{
    SaveData();
    // The labels are filtered by the number, so an unnumbered transfer has none to print.
    if (Numero().isEmpty()) return;
    auto* w = CrearVentana<TqzPR335E>(this);
    diarios::TVentanaModal liberar{w};
    w->Filtrar(Numero());
    w->ShowModuleModal();
}

void TqzPR335Base::Palets()
{
    SaveData();
    if (Numero().isEmpty()) return;
    // On the window's own header, so that its edits are this window's.
    diarios::AbrirVentana(Edicion->Cab(), QStringLiteral("TqzPR335EM"), Variant(Numero()), true);
}

void TqzPR335Base::Duplicar()
{
    SaveData();
    if (Numero().isEmpty()) return;
    {
        // The copy is made from the saved transfer, which the window finds by its number.
        auto* w = CrearVentana<TqzPR335D>(this);
        diarios::TVentanaModal liberar{w};
        w->SetNumero(Numero());
        w->ShowModuleModal();
    }
    ReloadData();
}

void TqzPR335Base::CrearEntrada()
{
    SaveData();
    if (Numero().isEmpty()) return;
    // A filled DestinoNumDoc means the transfer was already exported to an entry. The user is
    // shown that entry's number and a No leaves without creating another.
    const QString destino = Edicion->Cab()->FieldByName(QStringLiteral("DestinoNumDoc"))->AsString();
    if (!destino.isEmpty() &&
        !ConfirmYesNo(QStringLiteral("Este Traspaso ya se exporto a la Entrada: ") + destino + QString::fromUtf8(". ¿Desea continuar?"),
                      QString(), 1))
        return;
    {
        auto* w = CrearVentana<TqzPR335EX>(this);
        diarios::TVentanaModal liberar{w};
        w->SetNumero(Numero());
        w->ShowModuleModal();
    }
    // Brings in what the export may have written to the header, so that the next call tests the
    // current DestinoNumDoc.
    ReloadData();
}

void TqzPR335Base::ImportarLector()
{
    SaveData();
    // The reading comes back through the LeerLector callback set in Preparar, which shows the
    // import window with both warehouses.
    Edicion->ImportLector();
}

// ------------------------------------------------------------ Traspasos

void TqzPR335::mfOnCreate()
{
    Preparar(QStringLiteral("Traspasos"));
    QMenu* lineas = AddMenu(QString::fromUtf8("Líneas"), QStringLiteral("maLineas"));
    AddAction(QStringLiteral("Insertar"), lineas, 0, QStringLiteral("actInsertar"), QStringLiteral("Ctrl+Ins"),
              [this] { InsertarLinea(); });
    AddMenuSeparator(lineas);
    maTraspaso = AddMenu(QStringLiteral("Traspaso"), QStringLiteral("maTraspaso"));
    AddAction(QStringLiteral("Nuevo"), maTraspaso, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { Nuevo(); });
    AddMenuSeparator(maTraspaso);
    // Kept in a member because ActualizarAcciones changes its text whenever the state or the data
    // change.
    actFinalizar =
        AddAction(QStringLiteral("Finalizar"), maTraspaso, 0, QStringLiteral("actFinalizar"), QString(), [this] { ToggleEstado(); });
    AddMenuSeparator(maTraspaso);
    AddAction(QStringLiteral("Imprimir"), maTraspaso, 0, QStringLiteral("actImprimir"), QString(), [this] { Imprimir(); });
    AddAction(QStringLiteral("Imprimir Etiquetas"), maTraspaso, 0, QStringLiteral("actEtiquetas"), QString(),
              [this] { ImprimirEtiquetas(); });
    AddMenuSeparator(maTraspaso);
    AddAction(QStringLiteral("Duplicar"), maTraspaso, 0, QStringLiteral("actDuplicar"), QString(), [this] { Duplicar(); });
    AddAction(QStringLiteral("Crear como Entrada a otra Empresa"), maTraspaso, 0, QStringLiteral("actEntrada"), QString(),
              [this] { CrearEntrada(); });
    AddAction(QStringLiteral("Importar Datos de Lector"), maTraspaso, 0, QStringLiteral("actLector"), QString(),
              [this] { ImportarLector(); });
    AddMenuSeparator(maTraspaso);
    // Alt+F6 is "Palets" here, not the linked files.
    diarios::SinArchivosVinculados(*this);
    AddAction(QStringLiteral("Palets"), maTraspaso, 0, QStringLiteral("actPalets"), QStringLiteral("Alt+F6"), [this] { Palets(); });
}

void TqzPR335::Nuevo()
{
    // A read-only window ignores F6.
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
}

void TqzPR335::InsertarLinea()
{
    // Saves what is being edited before Edicion inserts the new line.
    SaveData();
    Edicion->InsertLinea();
}

// ------------------------------------------------------------ Preparar Traspaso

void TqzPR337::mfOnCreate()
{
    Preparar(QStringLiteral("Preparar Traspaso"));
    Edicion->SetBrowseOnly(true);
    // Only the header fields named here get this InputKind; Transportista and Comentario, which
    // the header also shows, keep their own.
    for (const char* campo : {"Serie", "Fecha", "Centro", "DocumentoExterno", "EnviadoATPV", "Proyecto", "AlmacenOrigen", "AlmacenDestino"})
        GetFieldAnnex(Edicion->Cab()->FieldByName(QString::fromLatin1(campo)))->InputKind = 1;
    // The lines get it on each field, so a field added to their dataset is covered without
    // changing this code.
    for (TField* f : Edicion->Lin()->Query()->Fields()) GetFieldAnnex(f)->InputKind = 1;
    maTraspaso = AddMenu(QStringLiteral("Traspaso"), QStringLiteral("maTraspaso"));
    AddAction(QStringLiteral("Imprimir"), maTraspaso, 0, QStringLiteral("actImprimir"), QString(), [this] { Imprimir(); });
    AddAction(QStringLiteral("Imprimir Etiquetas"), maTraspaso, 0, QStringLiteral("actEtiquetas"), QString(),
              [this] { ImprimirEtiquetas(); });
    AddMenuSeparator(maTraspaso);
    QMenu* palets = AddMenu(QStringLiteral("Palets"), QStringLiteral("maPalets"));
    AddAction(QStringLiteral("Palets"), palets, 0, QStringLiteral("actPalets"), QStringLiteral("Alt+F6"), [this] { Palets(); });
}

// The kinds listed return before the base sees them, so the block holds for whatever calls this
// method: kind 8 does nothing, while kind 3 goes on to the base.
void TqzPR337::ExecuteCommand(uint8_t kind)
{
    // No new transfer, no delete, no moving to another one.
    if (kind == 0 || kind == 2 || (kind >= 7 && kind <= 10)) return;
    TqzPR335Base::ExecuteCommand(kind);
}

} // namespace stock
