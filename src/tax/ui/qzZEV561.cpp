/*
 * Runs the record window on one invoice of a VAT book and writes the text of its default design.
 * mfOnCreate builds the header component and a rules object over it, then hooks the rules to the
 * dataset's events, so edits, posts and deletes of the header pass through them and are refused by
 * exceptions. Opening by key, moving by number and searching all end in SelectByPK. When the
 * window is opened from an entry line, m_desdeAsiento and m_linea turn off navigation and change
 * several checks, so EntradaDesdeAsiento sets both before the window is shown.
 */
#include "tax/ui/qzZEV561.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDlgs.h"
#include "tax/qzFacturaLineaAsiento.h"
#include "tax/pcFacturaLibroIVA.h"
#include "framework/windows/kxModulsFactory.h"

#include <QApplication>
#include <QMenu>

#include <QList>

namespace tax {

using namespace accounting;

namespace {


// The header's fields of the design, column by column.
const QList<QList<const char*>>& ColumnasZEV561()
{
    // Each inner list is one column of the form, and its order gives both the vertical position
    // and the tab order. A name the dataset lacks is skipped without a message, so a misspelt one
    // simply leaves its field out of the design.
    static const QList<QList<const char*>> columnas = {
        {"Ejercicio", "Libro", "Numero", "Fecha", "FechaEmision", "Documento", "Tipo"},
        {"Cuenta", "Nombre", "NIF", "ImporteFactura", "IRPFImporte", "Suplidos", "OtrosImpuestos"},
    };
    return columnas;
}

// Captions stand between single quotes in the design text, so a quote inside a label is doubled:
// d'Alta becomes d''Alta. Left single, it would end the caption early.
QString TextoZEV561(const QString& s) { return QString(s).replace(u'\'', QStringLiteral("''")); }

int AnchoZEV561(const TField* f)
{
    // A field of options (the invoice's kind): room for its longest text
    // beside the edit's button.
    if (f->DisplayFormat().contains(u'|')) {
        QStringList opciones;
        SplitOptions(f->DisplayFormat(), opciones);
        qsizetype largo = 0;
        for (const QString& o : opciones) largo = std::max(largo, o.size());
        // Seven pixels a character plus 40, kept within 100 and 250: a longest option of 12
        // characters gives 124, one of 5 gives 75 and is raised to 100.
        return std::clamp(int(7 * largo) + 40, 100, 250);
    }
    switch (f->DataType()) {
    // A display width of 20 gives 152 pixels; a width of 5 gives 47 and is raised to 60, and long
    // texts stop at 250 so that they don't run into the next column.
    case TFieldType::String: return std::clamp(7 * f->DisplayWidth() + 12, 60, 250);
    case TFieldType::DateTime:
    case TFieldType::Date: return 110;
    default: return 100;
    }
}

} // namespace

// The text is built line by line, two spaces for each nesting level. The fields come first because
// the panels are placed from the height of the taller column.
QString DisenoZEV561(TDataSet* cabecera, bool emitidas)
{
    QStringList l;
    const auto line = [&l](int nivel, const QString& text) { l << QString(nivel * 2, u' ') + text; };
    const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(cabecera);
    line(0, QStringLiteral("object TqzZEV561_Form: TkxDesignDBForm"));
    line(1, QStringLiteral("Width = 900"));
    line(1, QStringLiteral("Height = 410"));
    line(1, QStringLiteral("object DesignerArea: TPanel"));
    line(2, QStringLiteral("Align = alClient"));
    // The counter runs on across both columns, so Tab goes down the left one and then down the
    // right one.
    int orden = 0;
    int alto = 0;
    for (int c = 0; c < ColumnasZEV561().size(); ++c) {
        // The columns start at 8 and 438 and their edits 156 further on, at 164 and 594. The
        // widest edit, 250, ends at 414 and 844, inside its column and inside the form's 900.
        const int x = 8 + c * 430;
        int y = 10;
        for (const char* name : ColumnasZEV561()[c]) {
            const TField* f = cabecera->FindField(QString::fromLatin1(name));
            // y advances only after a field is written, so a skipped one leaves no gap.
            if (!f) continue;
            const QString campo = QString::fromLatin1(name);
            line(2, QStringLiteral("object lbl%1: TkxLabel").arg(campo));
            line(3, QStringLiteral("Left = %1").arg(x));
            line(3, QStringLiteral("Top = %1").arg(y + 2));
            line(3, QStringLiteral("Width = 150"));
            line(3, QStringLiteral("Alignment = taRightJustify"));
            line(3, QStringLiteral("AutoSize = False"));
            line(3, QStringLiteral("Caption = '%1:'").arg(TextoZEV561(f->DisplayLabel())));
            line(3, QStringLiteral("Font.Color = clNavy"));
            line(2, QStringLiteral("end"));
            line(2, QStringLiteral("object %1: TkxDBEdit").arg(campo));
            line(3, QStringLiteral("Left = %1").arg(x + 156));
            line(3, QStringLiteral("Top = %1").arg(y));
            line(3, QStringLiteral("Width = %1").arg(AnchoZEV561(f)));
            line(3, QStringLiteral("Height = 19"));
            line(3, QStringLiteral("TabOrder = %1").arg(orden++));
            line(3, QStringLiteral("DataSource = ") + fuente);
            line(3, QStringLiteral("DataField = '%1'").arg(campo));
            line(2, QStringLiteral("end"));
            y += 24;
        }
        // With all seven fields a column ends at 10 + 7 * 24 = 178; the taller column counts, so
        // that the panels clear both.
        alto = std::max(alto, y);
    }
    // The bills beside the bases; the cash-basis payments or collections
    // below them.
    const auto panel = [&line](const char* nombre, int left, int top, int width, int height, const char* modulo) {
        line(2, QStringLiteral("object %1: TkxDockPanel").arg(QString::fromLatin1(nombre)));
        line(3, QStringLiteral("Left = %1").arg(left));
        line(3, QStringLiteral("Top = %1").arg(top));
        line(3, QStringLiteral("Width = %1").arg(width));
        line(3, QStringLiteral("Height = %1").arg(height));
        line(3, QStringLiteral("Module = '%1'").arg(QString::fromLatin1(modulo)));
        line(2, QStringLiteral("end"));
    };
    // With alto at 178 the two upper panels run from 188 to 288 and the lower one from 294 to 384,
    // within the form's height of 410. More rows in a column need a taller form.
    panel("panBases", 8, alto + 10, 424, 100, emitidas ? "TqzZEV561LE" : "TqzZEV561LR");
    panel("panEfectos", 440, alto + 10, 428, 100, "TqzZEV561C");
    panel("panIVACaja", 8, alto + 116, 860, 90, "TqzZEV561CI");
    line(1, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// A design already stored is left alone, so a change to the default text doesn't reach a database
// that has one. A stored design with an empty Object counts as none.
void AsegurarDisenoZEV561(TkxConnection* connection, const QString& ventana, TDataSet* cabecera, bool emitidas)
{
    TkxDCFormStore store(connection);
    store.Initialize();
    TkxDCFormStore::Design design;
    const QString form = QStringLiteral("Form");
    if (store.ReadDesign(ventana, form, 1, design) && !design.Object.isEmpty()) return;
    store.WriteDesign(ventana, form, DisenoZEV561(cabecera, emitidas), 1);
}

TqzZEV561::TqzZEV561(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzZEV561::~TqzZEV561() = default;

// The book is set here and not in the constructor because IsEmitidas is virtual: while the base
// constructor runs, the override in TqzZEV565 would not be called yet.
void TqzZEV561::mfOnCreate()
{
    SetTitle(IsEmitidas() ? QStringLiteral("Factura Emitida") : QStringLiteral("Factura Recibida"));
    RememberPosition = 1;
    dcCab = CreateDataComponent<TdcZEVFacturasCab>(this, Connection());
    dcCab->SetEmitidas(IsEmitidas());
    dcCab->ComprobarPeriodoDeclarado = true;
    DataSets().Add(dcCab->Query());
    SetDataSet(dcCab->Query());
    SetCaptionFields(QStringLiteral("Ejercicio;Numero;Nombre"));

    // The rules work on the same header component the window shows, so they are made after it and
    // before EnlazarReglas installs the handlers that use them.
    m_reglas = std::make_unique<TpcFacturaLibroIVA>(dcCab);
    // The docked windows share the header.
    DockCaller = dcCab;
    EnlazarReglas();
    CrearMenus();
}

QString TqzZEV561::Campo(const char* name) const { return dcCab->FieldByName(QString::fromLatin1(name))->AsString().trimmed(); }

// The handlers refuse an action by throwing, which stops the dataset before its state changes.
// Their order matters where one of them asks the user something.
void TqzZEV561::EnlazarReglas()
{
    TDataSet* cab = dcCab->Query();
    cab->BeforeEdit = [this](TDataSet*) {
        // The user typing a number to move to another invoice edits nothing.
        if (EscribiendoNumero()) return;
        // The question about the linked entry returns at once when the window was opened from an
        // entry line, and the test after it applies only in that case. The user is thus either
        // asked about the entry or refused because it is in the journal, not both.
        m_reglas->ComprobarModificarSII();
        ComprobarAsientoVinculado();
        if (m_desdeAsiento && m_linea && m_linea->Estado == 1)
            throw EStop(QStringLiteral("No es posible realizar esta acción si el asiento esta en el Diario. Para poder "
                                       "realizar cambios debera pasar el asiento al Borrador"));
        dcCab->ComprobarPeriodoCerrado();
        m_reglas->ComprobarFechaEjercicio();
    };
    // The number typed moves the window to that invoice.
    dcCab->FieldByName(QStringLiteral("Numero"))->OnChange = [this](TField* numero) {
        // IrANumero sets this flag while it cancels and selects, so that a change of Numero caused
        // by the move itself doesn't queue another move.
        if (m_moviendo) return;
        const int n = numero->IsNull() ? 0 : numero->AsInteger();
        // After the field's write is over.
        QMetaObject::invokeMethod(this, [this, n] { IrANumero(n); }, Qt::QueuedConnection);
    };
    const auto boton = [this](const char* campo, std::function<void()> accion) {
        // The action is copied into the handler, because the parameter it comes from is gone by
        // the time the button is pressed.
        GetFieldAnnex(dcCab->FieldByName(QString::fromLatin1(campo)))->OnEditButton = [accion](TkxFieldAnnex*) { accion(); };
    };
    boton("Numero", [this] { Find(); });
    boton("NumeroVinculado", [this] { AbrirVinculada(); });
    boton("Asiento", [this] { AbrirAsiento(); });
    boton("NIF", [this] { VerificarNIFAgencia(); });
    boton("SII_CSV", [this] { HistoricoSII(); });
    // The argument is false when the window was opened from an entry line, so the rules can tell
    // the two ways of saving apart.
    cab->BeforePost = [this](TDataSet*) { m_reglas->AntesDeGrabar(!m_desdeAsiento); };
    cab->BeforeDelete = [this](TDataSet*) { m_reglas->ComprobarBorrar(); };
}

// The focus may lie in a widget inside the edit, so the search climbs through the parents. The
// first TkxMaskDBEdit met decides the answer, even if it belongs to another field.
bool TqzZEV561::EscribiendoNumero() const
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* edit = qobject_cast<TkxMaskDBEdit*>(w))
            return edit->Field() == dcCab->FieldByName(QStringLiteral("Numero"));
    return false;
}

// Acts only on a header being edited or inserted; in other states a changed number moves nothing.
void TqzZEV561::IrANumero(int numero)
{
    if (!dcCab->GetActive()) return;
    m_moviendo = true;
    // The destructor clears the flag on each way out, exceptions included. If it stayed set,
    // numbers typed later would be ignored.
    struct TFin {
        bool& b;
        ~TFin() { b = false; }
    } fin{m_moviendo};
    // The year is read before Cancel, which may change or drop the current record. The key is
    // year, book (1 issued, 0 received) and number: number 25 of 2024 in the issued book is {2024,
    // 1, 25}.
    const Variant ejercicio = dcCab->FieldByName(QStringLiteral("Ejercicio"))->Value();
    const Variant clave(VariantList{ejercicio, Variant(IsEmitidas() ? 1 : 0), Variant(numero)});
    const TDataSetState estado = dcCab->GetState();
    if (estado == TDataSetState::Edit) {
        // The pending edit is dropped: the number was typed to move.
        dcCab->Cancel();
        if (m_reglas->ExisteNumero(numero)) {
            dcCab->SelectByPK(clave);
            return;
        }
        ShowMessageKind(QStringLiteral("Numero Inexistente: ") + QString::number(numero), QString(),
                        TMsgDlgType::mtWarning);
        // The window stays on the invoice it had, without the cancelled edit, and the focus goes
        // back so that another number can be typed.
        dcCab->FieldByName(QStringLiteral("Numero"))->FocusControl();
    } else if (estado == TDataSetState::Insert && numero != 0 && m_reglas->ExisteNumero(numero)) {
        dcCab->Cancel();
        dcCab->SelectByPK(clave);
    }
}

void TqzZEV561::DataChanged()
{
    TkxMFData::DataChanged();
    // An invoice the SII holds keeps what identifies it.
    const bool sii = dcCab->GetActive() && !dcCab->IsEmpty() && dcCab->RegistradaEnSII();
    QStringList campos{QStringLiteral("Documento"), QStringLiteral("HastaDocumento"), QStringLiteral("FechaEmision")};
    if (IsEmitidas()) campos << QStringLiteral("Fecha");
    else campos << QStringLiteral("Cuenta") << QStringLiteral("NIF") << QStringLiteral("Pais") << QStringLiteral("TipoNIF");
    // The edits, not the fields: the rules still write the fields.
    for (TkxMaskDBEdit* e : findChildren<TkxMaskDBEdit*>())
        if (e->Field() && campos.contains(e->Field()->FieldName(), Qt::CaseInsensitive) && e->ReadOnly() != sii)
            e->SetReadOnly(sii);
}

void TqzZEV561::UpdateEditActions()
{
    // The base class sets the actions first, so the lines below have the last word. GoTo is an
    // empty override in this window, hence its action stays off.
    TkxMFData::UpdateEditActions();
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(false);
}

// From an entry line this does nothing, since the entry is what the user came from. Otherwise the
// entry opens beside this window, not modally, on the invoice's year and entry number.
void TqzZEV561::AbrirAsiento()
{
    if (m_desdeAsiento) return;
    SaveData();
    Abrir(QStringLiteral("TqzZEV521"),
          Variant(VariantList{dcCab->FieldByName(QStringLiteral("Ejercicio"))->Value(),
                              dcCab->FieldByName(QStringLiteral("Asiento"))->Value()}),
          false);
}

void TqzZEV561::AbrirVinculada()
{
    const int vinculada = dcCab->FieldByName(QStringLiteral("NumeroVinculado"))->AsInteger();
    // Zero means that no invoice is linked.
    if (vinculada == 0) return;
    if (m_desdeAsiento) throw EStop(QStringLiteral("No permitido desde la Entrada de Asientos"));
    SaveData();
    // Window and book flag are both those of the other book, with the same year: issued invoice of
    // 2024 linked to number 37 opens TqzZEV561 on {2024, 0, 37}.
    ShowModuleModalWithKey(IsEmitidas() ? QStringLiteral("TqzZEV561") : QStringLiteral("TqzZEV565"),
                           Variant(VariantList{dcCab->FieldByName(QStringLiteral("Ejercicio"))->Value(),
                                               Variant(IsEmitidas() ? 0 : 1), Variant(vinculada)}),
                           this);
}

// Runs before an edit and before the delete question. Answering No throws an EAbort with an empty
// text, which CloseQuery takes as a silent refusal to close.
void TqzZEV561::ComprobarAsientoVinculado() const
{
    if (m_desdeAsiento) return;
    const int asiento = dcCab->FieldByName(QStringLiteral("Asiento"))->AsInteger();
    if (asiento == 0) return;
    if (!ConfirmYesNo(QStringLiteral("Esta factura esta vinculada al asiento: ") + Campo("Ejercicio") + u'/' +
                          QString::number(asiento) +
                          QStringLiteral("\r\n¿Esta seguro de que quiere continuar con los cambios?"),
                      QString(), 2))
        throw EAbort(QString());
}

void TqzZEV561::CrearMenus()
{
    QMenu* cuenta = AddMenu(QStringLiteral("Cuenta"), QStringLiteral("maCuenta"));
    const auto abrirCuenta = [this](const QString& clase) {
        // Without an account there is no key to open the window on, so the action does nothing.
        if (!Campo("Cuenta").isEmpty()) Abrir(clase, Variant(Campo("Cuenta")), false);
    };
    AddAction(QStringLiteral("Ficha"), cuenta, 0, QStringLiteral("actFichaCuenta"), QString(),
              [abrirCuenta] { abrirCuenta(QStringLiteral("TqzZEV511")); });
    QAction* extracto = AddAction(QStringLiteral("Extracto"), cuenta, 0, QStringLiteral("actExtractoCuenta"), QString(),
                                  [abrirCuenta] { abrirCuenta(QStringLiteral("TqzZEV531")); });
    AddAction(QStringLiteral("Cartera"), cuenta, 0, QStringLiteral("actCarteraCuenta"), QString(),
              [abrirCuenta] { abrirCuenta(QStringLiteral("TqzZEV511R")); });
    cuenta->setDefaultAction(extracto);
    // The same menu also serves as the popup of the account field, so an action added to it
    // appears in both places.
    GetFieldAnnex(dcCab->FieldByName(QStringLiteral("Cuenta")))->PopupMenu = cuenta;

    QMenu* sii = AddMenu(QStringLiteral("SII"), QStringLiteral("maSII"));
    AddAction(QStringLiteral("Histórico de Envios"), sii, 0, QStringLiteral("actHistoricoSII"), QString(),
              [this] { HistoricoSII(); });
    sii->addSeparator();
    AddAction(QStringLiteral("Reenviar al Sistema SII"), sii, 0, QStringLiteral("actReenviarSII"), QString(),
              [this] { ReenviarSII(); });

    QMenu* factura = AddMenu(QStringLiteral("Factura"), QStringLiteral("maFactura"));
    AddAction(QStringLiteral("Nueva"), factura, 0, QStringLiteral("actNueva"), QStringLiteral("F6"),
              [this] { AppendMainRecord(); });
    factura->addSeparator();
    AddAction(QStringLiteral("Asiento"), factura, 0, QStringLiteral("actAsiento"), QString(), [this] { AbrirAsiento(); });
    factura->addSeparator();
    AddAction(QStringLiteral("PDF"), factura, 0, QStringLiteral("actPDF"), QStringLiteral("Alt+P"), [this] {
        // An invoice without a number has nothing to show yet.
        if (dcCab->FieldByName(QStringLiteral("Numero"))->AsInteger() == 0) return;
        Abrir(QStringLiteral("TqzZEV561V"), dcCab->GetPKValues(), false);
    });

    QMenu* conforme = AddMenu(QStringLiteral("Conforme"), QStringLiteral("maConforme"));
    // This menu has no items, so its title works as a button: the menu's own action closes the
    // window.
    connect(conforme->menuAction(), &QAction::triggered, this, [this] { close(); });
}

void TqzZEV561::Abrir(const QString& clase, const Variant& clave, bool modal)
{
    if (modal) {
        ShowModuleModalWithKey(clase, clave, this);
        return;
    }
    TkxModuleForm* w = CreateModule(clase, this);
    if (!w) return;
    // The key must be in the link before ShowModule, because a window reads it when it opens its
    // data, as OpenData does here.
    w->Link().InputValue = clave;
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzZEV561::HistoricoSII()
{
    SaveData();
    Abrir(QStringLiteral("TqzZEV561LS"), dcCab->GetPKValues(), true);
}

void TqzZEV561::VerificarNIFAgencia()
{
    SaveData();
    if (!dcCab->GetActive() || dcCab->IsEmpty()) return;
    // The key is taken before the dialog runs, so the same invoice can be selected again
    // afterwards. TLiberar frees the dialog on each way out, exceptions included.
    const Variant clave = dcCab->GetPKValues();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVerificarNIF"), this);
    if (!w) return;
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    const auto valor = [this](const char* name) { return dcCab->FieldByName(QString::fromLatin1(name))->Value(); };
    w->Link().InputValue = Variant(VariantList{valor("TipoNIF"), valor("NIF"), valor("Nombre"), Variant(true)});
    // Confirmed: the invoice as the check left it.
    if (w->ShowModuleModal() == mrOk) dcCab->SelectByPK(clave);
}

void TqzZEV561::ReenviarSII()
{
    if (!dcCab->GetActive() || dcCab->IsEmpty()) return;
    if (!ConfirmYesNo(QStringLiteral("¿Confirma el cambio de Estado (SII) a \"Pendiente de Modificar al SII\" para que "
                                     "se vuelva an enviar en la próxima remesa?"),
                      QString(), 1))
        return;
    // Edit and Post go through the handlers of EnlazarReglas, so the SII, linked entry and closed
    // period checks apply here too. If one of them throws, the state is not written.
    dcCab->Edit();
    dcCab->FieldByName(QStringLiteral("SII_Estado"))->SetAsInteger(static_cast<int>(TEstadoSII::PendienteModificar));
    dcCab->Post();
}

void TqzZEV561::Find()
{
    if (m_desdeAsiento) return;
    SaveData();
    TkxModuleForm* w = CreateModule(IsEmitidas() ? QStringLiteral("TqzZEV566") : QStringLiteral("TqzZEV562"));
    if (!w) return;
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().CallerClassName = ClassName();
    if (w->ShowModuleModal() != mrOk) return;
    // The search window leaves the chosen key in its link. An empty result keeps the invoice
    // shown.
    if (!w->Link().ResultValue.IsEmpty()) dcCab->SelectByPK(w->Link().ResultValue);
}

void TqzZEV561::GetDeleteQuestion(TDataSet* dataSet, QString& question)
{
    // Opened from an entry line, this passes without a question. The header is then refused below,
    // while rows of the other datasets still get their question.
    ComprobarAsientoVinculado();
    if (dataSet == dcCab->Query()) {
        if (m_desdeAsiento)
            throw EStop(QStringLiteral("No es posible borrar una factura vinculada a un asiento. Si desea borrarlo "
                                       "elimine la línea del asiento."));
        question = QStringLiteral("¿Borrar Cabecera y Lineas?");
    } else {
        question = QStringLiteral("¿Borrar Línea?");
    }
}

void TqzZEV561::LoadUserSettings()
{
    // The default has to be stored before the base class loads the settings, so that a database
    // without a design already has one at that point.
    AsegurarDisenoZEV561(Connection(), ClassName(), dcCab->Query(), IsEmitidas());
    TkxMFData::LoadUserSettings();
}

void TqzZEV561::OpenData()
{
    // A key given by the caller wins over the position remembered from an earlier session;
    // Navigate chooses the invoice only when both are empty.
    const Variant key = !Link().InputValue.IsEmpty() ? Link().InputValue : StoredPosition;
    if (!key.IsEmpty()) dcCab->SelectByPK(key);
    else dcCab->Navigate(3);
}

void TqzZEV561::Navigate(int kind)
{
    if (m_desdeAsiento) return;
    if (!dcCab->Navigate(kind)) WarningBeep();
}

void TqzZEV561::AppendMainRecord()
{
    if (m_desdeAsiento) {
        ShowMessageKind(QStringLiteral("No es posible realizar esta acción desde la Entrada de Asientos"), QString(),
                        TMsgDlgType::mtInformation);
        return;
    }
    TkxMFData::AppendMainRecord();
}

// Saving comes first, so the checks further down judge the invoice as stored. A header with no
// invoice closes without them.
bool TqzZEV561::CloseQuery()
{
    // Pending changes are saved without asking; a refused save keeps the
    // window open with its message.
    try {
        PostPendingChanges();
    } catch (const EAbort&) {
        return false;
    } catch (const EkxBase& e) {
        ShowError(e.Message(), DisplayTitle());
        return false;
    }
    if (!TkxMFData::CloseQuery()) return false;
    if (!dcCab->GetActive() || dcCab->IsEmpty()) return true;
    // These checks run however the window was opened; the comparison with the entry line is added
    // only when there is one. Both texts are joined into a single question, and answering No keeps
    // the window open.
    QString problemas = m_reglas->ComprobarFactura(m_creadaAqui);
    if (m_desdeAsiento && m_linea) problemas += ComprobarFacturaAsiento(*Connection(), *dcCab, *m_linea);
    if (problemas.isEmpty()) return true;
    return WarningYesNo(problemas + QStringLiteral("\r\n\r\n¿Confirma Registro Factura?"), DisplayTitle(), 2);
}

Money TqzZEV561::ImporteADistribuir() const { return m_desdeAsiento && m_linea ? m_linea->Importe : Money(); }

bool TqzZEV561::EntradaDesdeAsiento(TFacturaLineaAsiento& factura)
{
    factura.Emitida = IsEmitidas();
    TqzFacturaLineaAsiento entrada(Connection());
    // Set before the window is shown, because the edit checks, navigation and search depend on it.
    // It isn't set back, so this window object stays in entry mode.
    m_desdeAsiento = true;
    // When the preparation declines, the window isn't shown and Terminar isn't called.
    if (!entrada.Preparar(factura)) return true;
    m_creadaAqui = entrada.CreadaAqui();
    Link().InputValue = Variant(VariantList{Variant(factura.Ejercicio), Variant(IsEmitidas() ? 1 : 0),
                                            Variant(factura.FacturaNumero)});
    Link().SetInputKind(QStringLiteral("PK"));
    // An entry in the journal: the invoice is only shown.
    if (factura.Estado == 1) SetReadOnly(1);
    // The pointer refers to the caller's structure and is held only while the modal window runs.
    // CloseQuery and ImporteADistribuir read the line through it.
    m_linea = &factura;
    ShowModuleModal();
    m_linea = nullptr;
    // Runs whatever the modal result was, since the figures handed back come from what was
    // recorded and not from how the window was closed.
    entrada.Terminar(factura);
    return true;
}

} // namespace tax
