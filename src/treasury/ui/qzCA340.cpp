/*
 * Manages a payment remittance from adding bills to processing, posting to the ledger and
 * reversal. The record comes from dcRemesas, while its bills and their total are copied into two
 * memory datasets that the form shows. The work on the remittance is done by TpcRemesasPagos,
 * which calls back into the window for dialogs and messages. After a change of record or an
 * action, the window reloads the lines and recomputes which actions are enabled from Estado and
 * Tipo. mfOnCreate must finish before data is opened, as the handlers rely on what it creates.
 */
#include "treasury/ui/qzCA340.h"

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "framework/windows/kxUMFInc.h"
#include "portfolio/dmEfectos.h"
#include "treasury/pcRemesasPagos.h"
#include "treasury/ui/qzCA340A.h"
#include "treasury/ui/qzCA340B.h"
#include "treasury/ui/qzCA340D.h"
#include "treasury/ui/qzCA640C.h"
#include "treasury/ui/qzCA340Diseno.h"
#include "treasury/ui/qzNumeroRemesa.h"
#include "treasury/ui/qrCheques.h"
#include "framework/data/kxClass.h"

#include <QMenu>

namespace treasury {

namespace {

const QString kExcluirCA340 = QStringLiteral("¿Desea excluir este efecto de la Remesa?");

// The bills of the remittance as the grid shows them.
class TmdRemesasPagosLin : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddIntegerField(QStringLiteral("Numero"))->SetDisplayLabel(QStringLiteral("Número"));
        AddStringField(QStringLiteral("Documento"), 15)->SetDisplayLabel(QStringLiteral("Documento"));
        AddSmallintField(QStringLiteral("NumeroVto"))->SetDisplayLabel(QStringLiteral("Vto."));
        AddStringField(QStringLiteral("TipoEfecto"), 12)->SetDisplayLabel(QStringLiteral("Tipo Efecto"));
        AddStringField(QStringLiteral("Cuenta"), 12)->SetDisplayLabel(QStringLiteral("Cuenta"));
        AddStringField(QStringLiteral("Nombre"), 50)->SetDisplayLabel(QStringLiteral("Nombre"));
        AddStringField(QStringLiteral("CCC"), 34)->SetDisplayLabel(QStringLiteral("IBAN"));
        // This value is not a column of the query; CargarLineas works it out from the two dates.
        AddIntegerField(QStringLiteral("Dias"))->SetDisplayLabel(QStringLiteral("Dias para Vto."));
        AddDateTimeField(QStringLiteral("FechaFra"))->SetDisplayLabel(QStringLiteral("Fecha Fra."));
        AddDateTimeField(QStringLiteral("FechaVto"))->SetDisplayLabel(QStringLiteral("Fecha Vto."));
        TField* importe = AddBCDField(QStringLiteral("ImportePdte"));
        importe->SetDisplayLabel(QStringLiteral("Importe Pdte."));
        importe->SetDisplayFormat(QStringLiteral("#,##0.00"));
        AddStringField(QStringLiteral("Cancelado"), 2)->SetDisplayLabel(QStringLiteral("Cancelado"));
        AddStringField(QStringLiteral("Comentario"), 60)->SetDisplayLabel(QStringLiteral("Comentario"));
    }
};

// Holds the total as a field so that the form can show it like any other. The set has a single
// row, added in mfOnCreate and edited on each load.
class TmdVariablesRemesa : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        TField* total = AddBCDField(QStringLiteral("TotalRemesa"));
        total->SetDisplayLabel(QStringLiteral("Total Remesa"));
        total->SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
};

// CargarLineas reads these columns by position: 0 to 6 go to fields of the same names, 7 and 8 are
// the dates, 9 the amount, 10 the cancelled flag and 11 the comment. A column added or moved here
// has to be matched there.
const QString kSqlLineasCA340 = QStringLiteral(
    "SELECT Numero, Documento, NumeroVto, TipoEfecto, Cuenta, Nombre, CCC, FechaFra, FechaVto, ImportePdte, Cancelado, "
    "Comentario FROM Efectos WHERE Empresa = :EMPRESA AND Remesa = :REMESA AND Cartera = 1 ORDER BY FechaVto, Numero");

} // namespace

TqzCA340::TqzCA340(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}
// Defined where TpcRemesasPagos is a complete type, which the unique_ptr needs to delete it.
TqzCA340::~TqzCA340() = default;

// An empty text stands for no remittance, and the methods below test for it before they act.
QString TqzCA340::Numero() const
{
    return dcRemesas->GetActive() && !dcRemesas->IsEmpty() ? dcRemesas->FieldByName(QStringLiteral("Numero"))->AsString().trimmed()
                                                          : QString();
}

// Gives 0 both for an unprocessed remittance and for none at all, so code that needs a real record
// also has to look at Numero.
int TqzCA340::Estado() const
{
    return dcRemesas->GetActive() && !dcRemesas->IsEmpty() ? dcRemesas->FieldByName(QStringLiteral("Estado"))->AsInteger() : 0;
}

void TqzCA340::mfOnCreate()
{
    RememberPosition = 1;
    SetTitle(QStringLiteral("Transferencias / Cheques"));
    m_remesas = std::make_unique<TpcRemesasPagos>(*Connection());
    dcRemesas = CreateDataComponent<portfolio::TdcRemesasPagos>(this, Connection());
    TDataSet* ds = dcRemesas->Query();
    DataSets().Add(ds);
    SetDataSet(ds);
    SetCaptionFields(QStringLiteral("Numero"));
    Lineas = CreateMemoryDataComponent<TmdRemesasPagosLin>(this, QStringLiteral("RemesasPagosLin"))->DataSet();
    Lineas->Open();
    ExtraDataSets().Add(Lineas);
    Variables = CreateMemoryDataComponent<TmdVariablesRemesa>(this, QStringLiteral("Variables"))->DataSet();
    Variables->Open();
    // The row is created once here because CargarLineas calls Edit on it without checking that it
    // exists.
    Variables->Append();
    Variables->Post();
    ExtraDataSets().Add(Variables);

    // The window alone fills the lines.
    Lineas->BeforeInsert = [this](TDataSet*) {
        // EAbort ends the operation without an error message. m_cargando is true just while
        // CargarLineas runs, so its own inserts and deletions pass and the user's do not.
        if (!m_cargando) throw EAbort(QString());
    };
    Lineas->BeforeEdit = Lineas->BeforeInsert;
    Lineas->BeforeDelete = [this](TDataSet*) {
        if (!m_cargando) throw EAbort(QString());
    };

    // The capture copies the earlier handler before the assignment replaces it. That handler runs
    // first, so the series 1 and state 0 set here have the last word.
    ds->OnNewRecord = [prev = ds->OnNewRecord](TDataSet* d) {
        if (prev) prev(d);
        d->FieldByName(QStringLiteral("Serie"))->SetAsInteger(1);
        d->FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
    };
    ds->BeforePost = [this, prev = ds->BeforePost](TDataSet* d) {
        // A new remittance without a number gets one at the moment of posting, before the earlier
        // handler runs, so that handler already sees it.
        if (d->State() == TDataSetState::Insert && d->FieldByName(QStringLiteral("Numero"))->AsString().trimmed().isEmpty())
            AsignarNumero();
        if (prev) prev(d);
    };
    // A processed remittance changes only through its actions, but for its
    // number typed to move to another one.
    ds->BeforeEdit = [this, prev = ds->BeforeEdit](TDataSet* d) {
        if (Estado() != 0 && !NumeroRemesaEnFoco()) {
            WarningBeep();
            throw EAbort(QString());
        }
        if (prev) prev(d);
    };
    ds->BeforeDelete = [this, prev = ds->BeforeDelete](TDataSet* d) {
        if (Estado() != 0) {
            WarningBeep();
            throw EAbort(QString());
        }
        if (!ConfirmYesNo(QStringLiteral("¿Borrar Remesa?"))) throw EAbort(QString());
        // The bills are released before the record goes, so none keeps the number of a deleted
        // remittance. Numero() still answers here because the record is current until the
        // deletion.
        KxPreparedExecute(*Connection(), QStringLiteral("UPDATE Efectos SET Remesa = NULL WHERE Empresa = :EMPRESA AND "
                                                        "Remesa = :REMESA AND Cartera = 1"),
                          {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("REMESA"), Variant(Numero())}});
        if (prev) prev(d);
    };
    TNumeroRemesa numero;
    numero.Cargar = [this](const QString& n) { return dcRemesas->SelectByPK(Variant(n)); };
    numero.Existe = [this](const QString& n) {
        // A separate component does the lookup, so testing whether a number exists does not move
        // the remittance on screen.
        portfolio::TdcRemesasPagos otra(nullptr, Connection());
        return otra.SelectByPK(Variant(n));
    };
    numero.Recargar = [this] { Recargar(); };
    numero.Asignar = [this] {
        // A stored remittance keeps its number; one is assigned just while inserting.
        if (dcRemesas->GetState() == TDataSetState::Insert) AsignarNumero();
    };
    numero.Buscar = [this] { Find(); };
    InstalarNumeroRemesa(this, ds->FieldByName(QStringLiteral("Numero")), numero);
    // Events that can change the current remittance reload its bills. AfterPost refreshes the
    // actions alone, without reading the bills again.
    const auto recargar = [this](TDataSet*) { Recargar(); };
    ds->AfterScroll = recargar;
    ds->AfterCancel = recargar;
    ds->AfterDelete = recargar;
    ds->AfterInsert = recargar;
    ds->AfterPost = [this](TDataSet*) { ActualizarAcciones(); };

    QMenu* mnuEfectos = AddMenu(QStringLiteral("E&fectos"), QStringLiteral("mnuEfectos"));
    // ActualizarAcciones uses the stored action pointers without a null test, so the actions have
    // to exist before the first record is opened.
    actAnadir = AddAction(QStringLiteral("Añadir Efectos..."), mnuEfectos, 0, QStringLiteral("actAnadirEfectos"), QString(),
                          [this] { AnadirEfectos(); });
    actExcluir = AddAction(QStringLiteral("Excluir Efecto"), mnuEfectos, 0, QStringLiteral("actExcluirEfecto"), QString(),
                           [this] { ExcluirEfecto(); });
    AddMenuSeparator(mnuEfectos);
    AddAction(QStringLiteral("Ver Efecto"), mnuEfectos, 0, QStringLiteral("actVerEfecto"), QString(), [this] { VerEfecto(); });

    QMenu* mnuAcciones = AddMenu(QStringLiteral("Acci&ones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Nueva Remesa"), mnuAcciones, 0, QStringLiteral("actNuevaRemesa"), QStringLiteral("F6"),
              [this] { AppendMainRecord(); });
    AddMenuSeparator(mnuAcciones);
    actProcesar = AddAction(QStringLiteral("Procesar..."), mnuAcciones, 0, QStringLiteral("actProcesar"), QStringLiteral("F9"),
                            [this] { Procesar(); });
    AddMenuSeparator(mnuAcciones);
    AddAction(QStringLiteral("Imprimir Lista..."), mnuAcciones, 0, QStringLiteral("actImprimirLista"), QString(),
              [this] { ImprimirLista(); });
    actCheques = AddAction(QStringLiteral("Imprimir Cheques..."), mnuAcciones, 0, QStringLiteral("actImprimirCheques"), QString(),
                           [this] { ImprimirCheques(); });
    AddMenuSeparator(mnuAcciones);
    actArchivo = AddAction(QStringLiteral("Generar Archivo Bancario..."), mnuAcciones, 0, QStringLiteral("actGenerarArchivo"),
                           QString(), [this] { GenerarArchivoBancario(); });
    actContabilizar = AddAction(QStringLiteral("Contabilizar..."), mnuAcciones, 0, QStringLiteral("actContabilizar"), QString(),
                                [this] { Contabilizar(); });
    AddMenuSeparator(mnuAcciones);
    actRetroceder = AddAction(QStringLiteral("Retroceder..."), mnuAcciones, 0, QStringLiteral("actRetroceder"),
                              QStringLiteral("Alt+F9"), [this] { Retroceder(); });

    // These callbacks keep dialogs and messages in the window and out of TpcRemesasPagos. Two of
    // them capture this, which holds because the window owns the object that stores them.
    m_remesas->PedirCarpeta = [this](QString& carpeta) { return TqzCA640C::Pedir(this, carpeta); };
    m_remesas->PedirFechaAsiento = [this](QDate& fecha) { return TqzCA340D::Pedir(this, fecha); };
    m_remesas->MostrarIncidencias = [](const QString& texto) { ShowIncidencesText(QString(), texto); };
    m_remesas->ArchivoGenerado = [](const QString& archivo) {
        ShowMessageKind(QStringLiteral("Archivo Generado: ") + archivo, QString(), TMsgDlgType::mtInformation);
    };
}

void TqzCA340::AsignarNumero()
{
    TField* serie = dcRemesas->FieldByName(QStringLiteral("Serie"));
    // The number is drawn from the series and the date, so a series that is empty or 0 stops the
    // assignment with an error on that field.
    if (serie->AsInteger() == 0) RaiseFieldError(serie, QStringLiteral("No puede quedarse sin rellenar."));
    dcRemesas->FieldByName(QStringLiteral("Numero"))
        ->SetAsString(m_remesas->AsignarNumero(serie->AsInteger(), dcRemesas->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date()));
}

void TqzCA340::LoadUserSettings()
{
    // The design also covers the lines and the total, so both memory datasets must exist by now.
    AsegurarDisenoCA340(Connection(), ClassName(), dcRemesas->Query(), Lineas, Variables);
    TkxMFData::LoadUserSettings();
    // The grid is looked for after the base class has loaded the design, and may be missing from
    // it, hence the two tests.
    if (TkxGridPanel* panel = GridPanel())
        if (TkxDBGrid* g = panel->Grid()) g->OnDblClick = [this](TkxCustomDBGrid*) { VerEfecto(); };
}

void TqzCA340::OpenData()
{
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue : StoredPosition;
    dcRemesas->SelectByPK(key);
    // Called directly so that the lines and actions are set even when no remittance was found.
    Recargar();
}

void TqzCA340::DataReloaded()
{
    // The remittance shown read again (the window may have started on none).
    const QString numero = Numero();
    // With no number there is no key to select by, so the component is just refreshed.
    if (numero.isEmpty()) dcRemesas->Refresh();
    else dcRemesas->SelectByPK(Variant(numero));
    Recargar();
}

void TqzCA340::Navigate(int kind)
{
    if (!dcRemesas->Navigate(kind)) WarningBeep();
    Recargar();
}

void TqzCA340::Recargar()
{
    CargarLineas();
    ActualizarAcciones();
}

// Estado 1 with Tipo 0 allows cheques, posting to the ledger and reversal, but no bank file, which
// needs a Tipo above 0. With Estado 2, cheques and reversal remain. Only processing looks at
// whether a record exists, because Estado is 0 without one too; adding and excluding bills stay
// enabled then, and their methods return early.
void TqzCA340::ActualizarAcciones()
{
    const int estado = Estado();
    const bool hay = !Numero().isEmpty();
    const int tipo = hay ? dcRemesas->FieldByName(QStringLiteral("Tipo"))->AsInteger() : 0;
    actAnadir->setEnabled(estado == 0);
    actExcluir->setEnabled(estado == 0);
    actProcesar->setEnabled(hay && estado == 0);
    actCheques->setEnabled(estado > 0);
    actArchivo->setEnabled(estado == 1 && tipo > 0);
    actContabilizar->setEnabled(estado == 1);
    actRetroceder->setEnabled(estado != 0);
}

void TqzCA340::CargarLineas()
{
    if (!Lineas) return;
    TkxHourglass espera;
    m_cargando = true;
    // The destructor clears the flag on every way out. If an exception left it set, the user could
    // edit the lines.
    struct TFin {
        bool& b;
        ~TFin() { b = false; }
    } fin{m_cargando};
    // The old lines go before anything else is decided, so a window without a remittance ends up
    // with an empty grid. The flag has to be set by now, or BeforeDelete would abort the first
    // deletion.
    while (!Lineas->IsEmpty()) {
        Lineas->First();
        Lineas->Delete();
    }
    Money total;
    const QString numero = Numero();
    const QDate fecha = numero.isEmpty() ? QDate() : dcRemesas->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    // A remittance still being inserted has no stored bills, and its number may be one just typed,
    // so the table is not read for it.
    if (!numero.isEmpty() && dcRemesas->GetState() != TDataSetState::Insert) {
        for (const VariantList& f : KxPreparedRows(*Connection(), kSqlLineasCA340,
                                                   {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                                    {QStringLiteral("REMESA"), Variant(numero)}})) {
            Lineas->Append();
            const char* campos[] = {"Numero", "Documento", "NumeroVto", "TipoEfecto", "Cuenta", "Nombre", "CCC"};
            for (int i = 0; i < 7; ++i) Lineas->FieldByName(QLatin1String(campos[i]))->SetValue(f[i]);
            Lineas->FieldByName(QStringLiteral("FechaFra"))->SetValue(f[7]);
            Lineas->FieldByName(QStringLiteral("FechaVto"))->SetValue(f[8]);
            // Days count from the remittance's date to the due date: from 10 March to 25 March
            // gives 15, and to 5 March gives -5. If either date is missing, the field stays empty.
            if (!f[8].IsNull() && fecha.isValid())
                Lineas->FieldByName(QStringLiteral("Dias"))->SetAsInteger(fecha.daysTo(f[8].ToDateTime().date()));
            Lineas->FieldByName(QStringLiteral("ImportePdte"))->SetValue(f[9]);
            Lineas->FieldByName(QStringLiteral("Cancelado"))->SetAsString(f[10].ToInt() != 0 ? QStringLiteral("Si") : QStringLiteral("No"));
            Lineas->FieldByName(QStringLiteral("Comentario"))->SetValue(f[11]);
            Lineas->Post();
            // A bill without an amount adds zero to the total.
            total += f[9].IsNull() ? Money() : f[9].ToMoney();
        }
        // Appending leaves the last bill current, so the grid is taken back to the first.
        Lineas->First();
    }
    // The total is written even when no bill was read, so the previous remittance's amount does
    // not stay on screen.
    Variables->Edit();
    Variables->FieldByName(QStringLiteral("TotalRemesa"))->SetValue(Variant(total));
    Variables->Post();
}

void TqzCA340::AnadirEfectos()
{
    // Posting comes before the number is read, because a new remittance may receive its number in
    // BeforePost.
    PostPendingChanges();
    const QString numero = Numero();
    if (numero.isEmpty() || Estado() != 0) return;
    const QList<int> efectos = TqzCA340A::Seleccionar(this);
    // Closing the selection without bills leaves the remittance as it was.
    if (efectos.isEmpty()) return;
    {
        TkxHourglass espera;
        m_remesas->AnadirEfectos(numero, efectos);
    }
    Recargar();
}

void TqzCA340::ExcluirEfecto()
{
    // With no remittance Estado is 0 as well, so the empty grid is what stops the method in that
    // case.
    if (Estado() != 0 || Lineas->IsEmpty()) return;
    if (!ConfirmYesNo(kExcluirCA340)) return;
    // The bill is the grid's current line, and its number is read before the reload empties the
    // lines.
    m_remesas->ExcluirEfecto(Numero(), Lineas->FieldByName(QStringLiteral("Numero"))->AsInteger());
    Recargar();
}

void TqzCA340::VerEfecto()
{
    if (Lineas->IsEmpty()) return;
    ShowModuleModalWithKey(QStringLiteral("TqzCA401"), Variant(Lineas->FieldByName(QStringLiteral("Numero"))->AsInteger()), this);
    // The bill's window may have changed it, so the lines and the total are read again.
    Recargar();
}

void TqzCA340::Procesar()
{
    PostPendingChanges();
    // The number is kept in a local variable because the reload below reads the record again, and
    // the entry is opened for this remittance.
    const QString numero = Numero();
    if (numero.isEmpty()) return;
    int asiento = 0;
    // On failure the window first shows what the database now holds, then the same exception goes
    // on to the caller. The state and the enabled actions thus match the stored remittance either
    // way.
    try {
        asiento = m_remesas->Procesar(numero);
    } catch (...) {
        DataReloaded();
        throw;
    }
    DataReloaded();
    // A result of 0 means that there is no ledger entry to open.
    if (asiento > 0) AbrirAsiento(numero);
}

void TqzCA340::AbrirAsiento(const QString& numero)
{
    // The entry's window needs a key of two parts, year and number, so the remittance is read
    // again for both.
    const TRemesaPagos r = m_remesas->Leer(numero);
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV521"), this);
    w->Link().InputValue = Variant(VariantList{Variant(r.AsientoEjercicio), Variant(r.AsientoNumero)});
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzCA340::ImprimirLista()
{
    PostPendingChanges();
    if (Numero().isEmpty()) return;
    auto* w = dynamic_cast<TqzCA340B*>(CreateModule(QStringLiteral("TqzCA340B"), this));
    if (!w) return;
    // Frees the window on every exit from the method, even when showing it raises an exception.
    struct TLiberar {
        TqzCA340B* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    // The filter is added before the window is shown, so the list starts on this remittance.
    w->GetFieldFilters().Add(QStringLiteral("RemesasPagos"), QStringLiteral("Numero"), Numero());
    w->ShowModuleModal();
}

void TqzCA340::Find()
{
    PostPendingChanges();
    const QString numero = PickRecordKey(QStringLiteral("TqzCA341"));
    if (numero.isEmpty()) return;
    dcRemesas->SelectByPK(Variant(numero));
    Recargar();
}

void TqzCA340::ImprimirCheques()
{
    // Cheques are for processed remittances; this also covers having none, for which Estado gives
    // 0.
    if (Estado() == 0) return;
    auto* w = dynamic_cast<TqzCA340E*>(CreateModule(QStringLiteral("TqzCA340E"), this));
    if (!w) return;
    struct TLiberar {
        TqzCA340E* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    w->GetFieldFilters().Add(QStringLiteral("Efectos"), QStringLiteral("Remesa"), Numero());
    // The portfolio is filtered along with the number, as in the query for the lines, so that a
    // collection remittance's bills do not come in.
    w->GetFieldFilters().Add(QStringLiteral("Efectos"), QStringLiteral("Cartera"), QStringLiteral("1"));
    w->ShowModuleModal();
}

void TqzCA340::GenerarArchivoBancario()
{
    // Pending edits are posted first, so the file is made from the stored remittance.
    PostPendingChanges();
    TkxHourglass espera;
    m_remesas->GenerarArchivoBancario(Numero());
}

void TqzCA340::Contabilizar()
{
    const QString numero = Numero();
    int asiento = 0;
    try {
        // Takes the same path as Procesar: reload whether it works or fails, pass the exception
        // on, and open the entry when its number is above 0.
        asiento = m_remesas->Contabilizar(numero);
    } catch (...) {
        DataReloaded();
        throw;
    }
    DataReloaded();
    if (asiento > 0) AbrirAsiento(numero);
}

void TqzCA340::Retroceder()
{
    // Reversal changes the state that governs the actions, so the record is reloaded on success
    // and on failure alike; no entry is opened afterwards.
    try {
        m_remesas->Retroceder(Numero());
    } catch (...) {
        DataReloaded();
        throw;
    }
    DataReloaded();
}

} // namespace treasury
