/*
 * Runs the window in which one cash movement is entered, registered, printed or annulled.
 * mfOnCreate must come first: it makes the rules object that holds the movement and its rows,
 * hangs the guards on the data set events and hands the same object to the docked lists. Changing
 * the desk fills in its account and centre, opens the drawer and checks the counts; registering
 * checks them again and then starts the next movement. The totals sit in a one-row memory data set
 * that Totales refills when the movement or a docked row changes. Two flags steer the events:
 * m_proponiendo while the window itself sets the desk, m_cerrando while it closes after a
 * registration.
 */
#include "treasury/ui/qzCX010.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/qzCaja.h"
#include "treasury/pcCaja.h"
#include "treasury/pcCajon.h"
#include "treasury/ui/qzCX015.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace treasury {

namespace disenos = accounting::disenos;

namespace {

TField* Campo(TDataSet* ds, const char* nombre) { return ds->FieldByName(QString::fromLatin1(nombre)); }

// The window's design: the movement above, the totals below it, the two
// lists side by side.
QString DisenoCX010(const QString& clase, TDataSet* movimiento, TDataSet* variables)
{
    // Turns rows of field names and widths into design rows, taking each label from the field
    // itself. A name the data set does not have is left out, so a row can come out shorter than
    // its list.
    const auto filas = [](TDataSet* ds, const QList<QList<QPair<const char*, int>>>& campos) {
        disenos::TFilas resultado;
        for (const auto& fila : campos) {
            QList<disenos::TCampoFila> l;
            for (const auto& [nombre, ancho] : fila)
                if (TField* f = ds->FindField(QString::fromLatin1(nombre)))
                    l << disenos::TCampoFila{QString::fromLatin1(nombre), f->DisplayLabel(), ancho};
            resultado << l;
        }
        return resultado;
    };
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(clase, 900, 470);
    disenos::PanelFilas(t, QStringLiteral("PanelMovimiento"), QStringLiteral("alTop"), 900, 94, movimiento,
                        filas(movimiento, {{{"Numero", 90}, {"Caja", 90}, {"Estado", 90}, {"Fecha", 90}},
                                           {{"CuentaCaja", 90}, {"CodOperacion", 100}, {"Vendedor", 80}},
                                           {{"Comentario", 420}}}),
                        QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelTotales"), QStringLiteral("alBottom"), 900, 40, variables,
                        filas(variables, {{{"ImporteTotal", 110}, {"ImporteEntregado", 110}, {"Cambio", 110}}}),
                        QStringLiteral("Var"), orden);
    const QList<std::pair<const char*, int>> docks = {{"TqzCX010D", 8}, {"TqzCX010E", 686}};
    int n = 0;
    for (const auto& [modulo, left] : docks) {
        t.Linea(2, QStringLiteral("object PanelLista%1: TkxDockPanel").arg(++n));
        t.Linea(3, QStringLiteral("Left = %1").arg(left));
        t.Linea(3, QStringLiteral("Top = 100"));
        // n was already raised when the object line was written, so 1 means the first pane here.
        // TqzCX010D runs from 8 to 678 and TqzCX010E starts at 686, which leaves a gap of 8
        // between them.
        t.Linea(3, QStringLiteral("Width = %1").arg(n == 1 ? 670 : 296));
        t.Linea(3, QStringLiteral("Height = 320"));
        t.Linea(3, QStringLiteral("Module = '%1'").arg(QString::fromLatin1(modulo)));
        t.Linea(2, QStringLiteral("end"));
    }
    t.Fin();
    return t.Texto();
}

} // namespace

TqzCX010::TqzCX010(QObject* caller, bool embedded, portfolio::TTipoMovimientoCaja tipo, const char* titulo)
    : TkxMFData(caller, embedded), m_tipo(tipo), m_titulo(QString::fromUtf8(titulo))
{
}

TqzCX010::~TqzCX010() = default;

void TqzCX010::mfOnCreate()
{
    RememberPosition = 1;
    // Made before anything else because the data sets, the guards and the menu actions below all
    // reach through it.
    m_reglas = new TpcMovimientoCaja(this, Connection(), m_tipo);
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    DataSets().Add(m.Query());
    SetDataSet(m.Query());
    // The docked lists look for this object as their caller in Enlazar. Sharing it keeps window
    // and lists on the same data sets; a list that did not find it would build a rules object of
    // its own.
    DockCaller = m_reglas;
    // The lists call this through Recalcular after a row is posted or deleted, since such a change
    // does not touch the movement's own record.
    m_reglas->AlCambiarLineas = [this] { Totales(); };
    SetTitle(m_titulo);
    SetCaptionFields(QStringLiteral("Numero;Caja"));

    auto* variables = new TkxMemoryDataComponent(this, QStringLiteral("Variables"));
    variables->Initialize();
    const QList<std::pair<const char*, const char*>> totales = {
        {"ImporteTotal", "Total"}, {"ImporteEntregado", "Entregado"}, {"Cambio", "Cambio"}};
    for (const auto& [nombre, etiqueta] : totales) {
        TField* f = variables->AddBCDField(QString::fromLatin1(nombre));
        f->SetDisplayFormat(QStringLiteral("#,##0.00##;;"));
        f->SetDisplayLabel(QString::fromLatin1(etiqueta));
    }
    m_variables = variables->DataSet();
    m_variables->setObjectName(QStringLiteral("Variables"));
    // The single row appended here holds the totals from now on. It is left in insert state, which
    // is why Totales calls Edit only when the data set is in neither edit nor insert.
    m_variables->Open();
    m_variables->Append();
    ExtraDataSets().Add(m_variables);

    // A registered movement is only looked at.
    TDataSet* ds = m.DataSet();
    // Shared by edit and delete. The exception is what stops the data set's operation; it carries
    // no text because the info bar has already told the user why.
    const auto proteger = [this](TDataSet*) {
        if (!m_reglas->Registrado()) return;
        ShowInfoBar(QStringLiteral("No es posible modificar/borrar un movimiento registrado"));
        WarningBeep();
        throw EAbort(QString());
    };
    ds->BeforeEdit = proteger;
    // A user's delete is taken over by the rules. Borrando lets a delete made while the rules are
    // deleting pass through; without that test it would land here and call Borrar again.
    ds->BeforeDelete = [this, proteger](TDataSet* d) {
        if (m_reglas->Borrando()) return;
        proteger(d);
        // The lines go with it and the number back to the counter.
        m_reglas->Borrar();
        // Borrar has done the whole job by now, so the data set's own delete is stopped.
        throw EAbort(QString());
    };
    // This also fires when code sets the field, as NuevoMovimiento does, and the m_proponiendo
    // flag relies on that.
    m.FieldByName(QStringLiteral("Caja"))->OnChange = [this](TField* f) { CajaCambiada(f); };

    // F4 registers here: "Guardar y Cerrar" gives its key up.
    if (actSaveAndClose) actSaveAndClose->setShortcut(QKeySequence());
    QMenu* cuenta = AddMenu(QStringLiteral("Cuenta"), QStringLiteral("mnuCuenta"));
    AddAction(QStringLiteral("Extracto"), cuenta, 0, QStringLiteral("actExtracto"), QStringLiteral("F3"), [this] {
        portfolio::TdcCajasMovimientosDocumentos& docs = m_reglas->Documentos();
        // The account comes from the current row of the documents list. With no rows, or a row
        // whose account is blank, F3 does nothing.
        const QString c = docs.GetActive() && !docs.IsEmpty() ? docs.FieldByName(QStringLiteral("Cuenta"))->AsString().trimmed()
                                                               : QString();
        if (c.isEmpty()) return;
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV531D"))) {
            w->Link().InputValue = Variant(c);
            w->ShowModule();
        }
    });
    QMenu* caja = AddMenu(QStringLiteral("Caja"), QStringLiteral("mnuCaja"));
    AddAction(QStringLiteral("Nuevo Movimiento"), caja, 0, QStringLiteral("actNuevoMovimiento"), QStringLiteral("F6"),
              [this] { NuevoMovimiento(); });
    caja->addSeparator();
    actRegistrar = AddAction(QStringLiteral("Registrar"), caja, 0, QStringLiteral("actRegistrar"), QStringLiteral("F4"),
                             [this] { Registrar(); });
    caja->addSeparator();
    AddAction(QStringLiteral("Abrir Cajón"), caja, 0, QStringLiteral("actAbrirCajon"), QStringLiteral("Alt+F12"),
              [this] { AbrirCajonCaja(); });
    caja->addSeparator();
    AddAction(QStringLiteral("Imprimir Movimiento"), caja, 0, QStringLiteral("actImprimirMovimiento"), QString(),
              [this] { ImprimirMovimiento(); });
    QMenu* registrar = AddMenu(QStringLiteral("Registrar"), QStringLiteral("mnuRegistrar"));
    actRegistrarBarra = registrar->menuAction();
    // This menu has no entries and serves as a button on the menu bar: opening it closes it again
    // and registers. Its action is kept in actRegistrarBarra so that DataChanged can disable it
    // together with F4.
    connect(registrar, &QMenu::aboutToShow, this, [this, registrar] {
        registrar->close();
        Registrar();
    });

    // The design takes its labels from the fields of both data sets, so this has to follow the
    // creation of the totals' fields.
    disenos::AsegurarDiseno(Connection(), ClassName(), [&] { return DisenoCX010(ClassName(), m.Query(), m_variables); });
}

// Picks what to show first. A document given by the caller wins, then the key in the link, then
// the remembered position, and a new movement if none of them leads to a record.
void TqzCX010::OpenData()
{
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    if (!DocumentoInicial.trimmed().isEmpty()) {
        IniciarDocumento();
        return;
    }
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().trimmed().isEmpty() ? Link().InputValue
                                                                                                          : StoredPosition;
    // A movement the caller asked for is shown even when registered. A remembered one is shown
    // only while it is still open; otherwise the window goes on to a new movement.
    if (!key.IsEmpty() && m.SelectByPK(key) && (!Link().InputValue.IsEmpty() || !m_reglas->Registrado())) return;
    NuevoMovimiento();
}

// Starts an empty movement and proposes a desk. One still being typed is posted, not discarded.
// CajaInicial takes precedence over the desk looked up for the user, and with neither the field is
// left for the user to fill.
void TqzCX010::NuevoMovimiento()
{
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    const TDataSetState state = m.GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) m.Post();
    m.SelectByPK(Variant(QString()));
    m.Append();
    QString caja = CajaInicial.trimmed();
    if (caja.isEmpty()) portfolio::TqzCajaParaUsuario(nullptr, Connection()).Execute(CurrentCompany(), caja);
    if (caja.isEmpty()) return;
    // Setting the field runs CajaCambiada at once, and the flag tells it that nobody typed this
    // desk. It is cleared on the error path as well; left on, it would let a desk typed later pass
    // without its count.
    m_proponiendo = true;
    try {
        m.FieldByName(QStringLiteral("Caja"))->SetAsString(caja);
    } catch (...) {
        m_proponiendo = false;
        throw;
    }
    m_proponiendo = false;
}

void TqzCX010::IniciarDocumento()
{
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    // Each DisableControls needs its EnableControls, so the failures are caught here and the call
    // after the handlers is still reached. An EAbort is a deliberate stop and shows no warning.
    m.DisableControls();
    try {
        NuevoMovimiento();
        m_reglas->IniciarDocumento(DocumentoInicial.trimmed(), VendedorInicial, FormaPagoInicial);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // The window stays open on what was stored.
        ShowWarning(KxExceptionMessage(e));
    }
    m.EnableControls();
    Totales();
    // The money handed over is typed next.
    QMetaObject::invokeMethod(this, [this] {
        // Queued, so it runs from the event loop once the current call has returned. If the docked
        // list or its grid is not there by then, the focus stays where it was.
        for (TkxModuleForm* lista : findChildren<TkxModuleForm*>())
            if (lista->ClassName() == QLatin1String("TqzCX010E"))
                if (auto* rejilla = lista->findChild<TkxBaseDBGrid*>()) {
                    rejilla->setFocus();
                    if (TField* importe = m_reglas->FormasPago().FieldByName(QStringLiteral("Importe"))) rejilla->SetSelectedField(importe);
                }
    }, Qt::QueuedConnection);
}

// Only the state Listo gives true. The answer to the question decides just whether TqzCX030 opens,
// so both yes and no return false and the user has to repeat the action once the count is done.
bool TqzCX010::ArqueosListos(const QString& caja)
{
    QString numero;
    const TEstadoArqueoCaja estado = m_reglas->EstadoArqueo(caja, numero);
    if (estado == TEstadoArqueoCaja::Listo) return true;
    if (WarningYesNo(TpcMovimientoCaja::PreguntaArqueo(estado, caja, numero), QString(), 2)) {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzCX030"))) {
            // EstadoArqueo may hand back a count's number, and the window then opens on that
            // count; with none it opens without a key.
            if (!numero.isEmpty()) w->Link().InputValue = Variant(numero);
            w->ShowModule();
        }
    }
    return false;
}

void TqzCX010::CajaCambiada(TField* caja)
{
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    const QString codigo = caja->AsString().trimmed();
    // Account and centre are derived from the desk, so emptying the desk clears both.
    if (codigo.isEmpty()) {
        m.FieldByName(QStringLiteral("CuentaCaja"))->Clear();
        m.FieldByName(QStringLiteral("Centro"))->Clear();
        return;
    }
    std::unique_ptr<portfolio::TdcCajas> cajas(CreateDataComponent<portfolio::TdcCajas>(nullptr, Connection()));
    // An unknown code throws here, before the account and centre are touched.
    cajas->SelectByPKOrRaise(Variant(codigo));
    m.FieldByName(QStringLiteral("CuentaCaja"))->SetAsString(cajas->FieldByName(QStringLiteral("CuentaCaja"))->AsString());
    m.FieldByName(QStringLiteral("Centro"))->SetValue(cajas->FieldByName(QStringLiteral("Centro"))->Value());
    AbrirCajonCaja();
    // A desk typed without its count stops the input; the desk proposed for
    // a new movement only asks.
    if (!ArqueosListos(codigo) && !m_proponiendo) throw EAbort(QString());
}

// Used by the menu and by every change to a desk that is not blank, so the warning about an empty
// field is met only from the menu. An unknown desk, a CajonActivo other than 1 or a blank device
// ends it without a message.
void TqzCX010::AbrirCajonCaja()
{
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    TField* caja = m.FieldByName(QStringLiteral("Caja"));
    const QString codigo = caja->AsString().trimmed();
    if (codigo.isEmpty()) {
        ShowWarning(QStringLiteral("Primero debe rellenar el campo ") + caja->DisplayLabel());
        return;
    }
    std::unique_ptr<portfolio::TdcCajas> cajas(CreateDataComponent<portfolio::TdcCajas>(nullptr, Connection()));
    if (!cajas->SelectByPK(Variant(codigo))) return;
    if (cajas->FieldByName(QStringLiteral("CajonActivo"))->AsInteger() != 1) return;
    const QString dispositivo = cajas->FieldByName(QStringLiteral("DispositivoCajon"))->AsString();
    if (dispositivo.trimmed().isEmpty()) return;
    // Only a user who may operate the desk opens its drawer.
    portfolio::TqzUsuarioConPermisoParaCaja(nullptr, Connection()).Execute(CurrentCompany(), codigo, CurrentUserNumber());
    AbrirCajon(dispositivo);
}

void TqzCX010::Registrar()
{
    if (m_reglas->Registrado()) return;
    // Posting first makes the count check and the registration work on what the user has just
    // typed.
    PostPendingChanges();
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    // Asked again here because a desk proposed by NuevoMovimiento is accepted even when its count
    // is not ready.
    if (!ArqueosListos(m.FieldByName(QStringLiteral("Caja"))->AsString().trimmed())) return;
    {
        // The inner block ends the hourglass as soon as the registration is over, before
        // NuevoMovimiento can put its own question about the counts.
        TkxHourglass reloj;
        m_reglas->Registrar();
    }
    NuevoMovimiento();
    if (!DocumentoInicial.trimmed().isEmpty()) {
        // Tells CloseQuery not to offer to annul anything, since the movement now loaded is the
        // new one just started and not the one registered.
        m_cerrando = true;
        close();
    }
}

void TqzCX010::ImprimirMovimiento()
{
    // The report reads the movement through data sets of its own, so pending changes have to be
    // stored before it runs.
    PostPendingChanges();
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    const QString numero = m.GetActive() && !m.IsEmpty() ? m.FieldByName(QStringLiteral("Numero"))->AsString() : QString();
    if (numero.isEmpty()) return;
    auto* w = dynamic_cast<TkxModuleReportViewsForm*>(CreateModule(QStringLiteral("TqzCX010I"), this));
    if (!w) return;
    // Table and field carry the names the report registers for its key, and the filter narrows the
    // print to this one movement.
    w->GetFieldFilters().Add(QStringLiteral("CajasMovimientos"), QStringLiteral("Numero"), numero);
    w->ShowModule();
}

void TqzCX010::Totales()
{
    // Guards against a call that arrives before mfOnCreate has built the totals' data set.
    if (!m_variables) return;
    const TpcMovimientoCaja::TTotales t = m_reglas->Totales();
    if (m_variables->State() != TDataSetState::Edit && m_variables->State() != TDataSetState::Insert) m_variables->Edit();
    Campo(m_variables, "ImporteTotal")->SetAsCurrency(t.Total);
    Campo(m_variables, "ImporteEntregado")->SetAsCurrency(t.Entregado);
    Campo(m_variables, "Cambio")->SetAsCurrency(t.Cambio);
}

void TqzCX010::DataChanged()
{
    TkxMFData::DataChanged();
    // The same holds for the rules object. Past this point the totals are refreshed and both ways
    // to register follow the movement's state.
    if (!m_reglas) return;
    Totales();
    const bool editable = !m_reglas->Registrado();
    if (actRegistrar) actRegistrar->setEnabled(editable);
    if (actRegistrarBarra) actRegistrarBarra->setEnabled(editable);
}

void TqzCX010::Find()
{
    PostPendingChanges();
    auto* w = dynamic_cast<TqzCX015*>(CreateModule(QStringLiteral("TqzCX015")));
    if (!w) return;
    // Frees the search window on every way out, including the early returns and an exception.
    struct Liberar {
        TkxModuleForm* w;
        ~Liberar() { FreeModule(w); }
    } liberar{w};
    w->Tipo = static_cast<int>(m_tipo);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    if (w->ShowModuleModal() != mrOk) return;
    const Variant key = w->Link().ResultValue;
    if (key.IsEmpty() || key.ToString().isEmpty()) return;
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    // Whatever is still in edit or insert at this point is cancelled, not posted, before the
    // chosen movement is loaded.
    if (m.GetState() == TDataSetState::Edit || m.GetState() == TDataSetState::Insert) m.Cancel();
    m.SelectByPK(key);
}

void TqzCX010::Navigate(int kind)
{
    if (!m_reglas->Movimientos().Navigate(kind)) WarningBeep();
}

void TqzCX010::DataReloaded() { m_reglas->Movimientos().Refresh(); }

// Decides whether the window may close. A new movement without a number was never stored and is
// dropped without a question. A numbered one not yet registered is offered for annulment: yes
// deletes it, no keeps it and closes, except for a movement started for a document, where no keeps
// the window open.
bool TqzCX010::CloseQuery()
{
    portfolio::TdcCajasMovimientos& m = m_reglas->Movimientos();
    if (m.GetState() == TDataSetState::Insert && m.FieldByName(QStringLiteral("Numero"))->AsString().isEmpty()) m.Cancel();
    if (!m_cerrando && m.GetActive() && !m.IsEmpty() && !m.FieldByName(QStringLiteral("Numero"))->AsString().isEmpty() &&
        !m_reglas->Registrado()) {
        if (WarningYesNo(QStringLiteral("El movimiento de caja no ha sido registrado. ¿Desea anular este movimiento?"), QString(), 1)) {
            // Open edits are cancelled first, because the whole movement is about to be deleted.
            if (m.GetState() == TDataSetState::Edit || m.GetState() == TDataSetState::Insert) m.Cancel();
            m_reglas->Borrar();
        } else if (!DocumentoInicial.trimmed().isEmpty()) {
            // A movement started for a document stays until it is settled.
            return false;
        }
    }
    return TkxMFData::CloseQuery();
}

} // namespace treasury
