// Construction of the stock journals' editing component, the header's rules
// (defaults from the user's centre, numbering, dates, the finalised guard),
// loading and navigation, finalisation, and the journal duplicate.
#include "stock/pcEdicionDiariosMovProductos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosVariantes.h"
#include "stock/dmDiarios.h"
#include "stock/dmMovimientos.h"
#include "stock/qmProductos.h"
#include "stock/qmStock.h"
#include "stock/qzStock.h"
#include "stock/stockLineas.h"

namespace stock {

const QString kDiarioFinalizado =
    QString::fromUtf8("No es posible Modificar o Borrar una vez se ha Finalizado la Regularización");
const QString kTipoDiarioIncorrecto = QStringLiteral("Tipo Diario Incorrecto");

// The open start takes in whatever precedes the date, and the time of day is dropped because the
// short date format writes the day alone. With a dd/MM/yyyy format, 5 March 2024 at 17:30 gives
// "..05/03/2024".
QString FiltroHastaFecha(const QDateTime& fecha)
{
    return QStringLiteral("..") + FormatDateTime(FormatSettings().ShortDateFormat, fecha);
}

int ContadorDiario(int codDiario)
{
    switch (codDiario) {
    case 0: return 13;
    case 1: return 14;
    // RaiseStop leaves by exception, so no value is returned for an unknown kind and callers need
    // not test for one.
    default: RaiseStop(kTipoDiarioIncorrecto);
    }
}

TpcEdicionDiariosMovProductos::TpcEdicionDiariosMovProductos(QObject* owner, TkxConnection* connection)
    : TpcEdicionStock(owner, connection)
{
    m_cab = CreateDataComponent<TdcDiarioMovProductosCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDiarioMovProductosLin>(this, m_connection);
    FijarDatos(m_cab, m_lin);
    // The lines hang from the header by both key fields, since journals of different kinds may
    // carry the same number.
    m_lin->SetMasterDataSet(m_cab->DataSet());
    m_lin->SetMasterFields(QStringLiteral("CodDiario;Numero"));
    m_almacenes = CreateDataComponent<products::TdcAlmacenes>(this, m_connection);
    m_calcularStock = new TqpCalcularStock(this, m_connection);
    m_stock = new TqzStock(this, m_connection);
    m_periodo = new TqzPeriodoProtegidoAlmacen2(this, m_connection);
    m_centros = CreateDataComponent<masters::TdcCentros>(this, m_connection);
    // The centre is kept even if reading it fails below; in that case the series stays at its
    // initial 1 and the warehouse stays empty unless the read had already filled them.
    m_centroDefecto = Session().CurrentCentre;
    try {
        LeerCentro(m_centroDefecto, false);
    } catch (const EkxBase&) {
        // No centre: the defaults stay.
    }
    // The fields the user's rights leave read-only in the controls.
    if (Session().UserLoggedIn && !Session().UserCanChangeCentre) {
        GetFieldAnnex(CabCampo("Centro"))->InputKind = 1;
        GetFieldAnnex(LinCampo("Almacen"))->InputKind = 1;
    }
    if (Session().UserLoggedIn && !Session().UserCanChangePrices) GetFieldAnnex(LinCampo("Precio"))->InputKind = 1;
    // The event rules go in last, once the components and defaults they read through the captured
    // this exist.
    InstalarCabecera();
    InstalarLineas();
}

TpcEdicionDiariosMovProductos::~TpcEdicionDiariosMovProductos() = default;

TdcProductosStocks* TpcEdicionDiariosMovProductos::Stocks()
{
    // Made late because few runs need it: the reader import asks for it when a new location has to
    // be written on the stock rows.
    if (!m_stocks) m_stocks = CreateDataComponent<TdcProductosStocks>(this, m_connection);
    return m_stocks;
}

// ------------------------------------------------------------ the kind

void TpcEdicionDiariosMovProductos::SetDiario(int codDiario)
{
    // The kind has to be set before a header is created, numbered or dated: the new-record
    // handler, ContadorDiario and the date check all read m_diario, which starts at 0.
    m_diario = codDiario;
    m_cab->SetCodDiario(codDiario);
    if (codDiario == 1) {
        // On a regularisation the direction and the units follow from the difference between
        // counted and calculated stock, so the user may not type them.
        GetFieldAnnex(LinCampo("Tipo"))->InputKind = 1;
        GetFieldAnnex(LinCampo("Unidades"))->InputKind = 1;
    }
}

void TpcEdicionDiariosMovProductos::LeerCentro(const QString& centro, bool obligatorio)
{
    // The last two arguments receive the centre's series and warehouse. The constructor calls this
    // with false and tolerates a missing centre; the validation of Centro passes true, so there a
    // missing centre is refused.
    LeerCentroStock(m_centros, centro, obligatorio, m_serieDefecto, m_almacenDefecto);
}

// ------------------------------------------------------------ header

void TpcEdicionDiariosMovProductos::InstalarCabecera()
{
    m_cab->OnNewRecordHandler = [this](TkxDataComponent*) {
        CabCampo("Estado")->SetAsInteger(0);
        CabCampo("Centro")->SetAsString(m_centroDefecto);
        CabCampo("CodDiario")->SetAsInteger(m_diario);
        if (m_diario == 1) CabCampo("Motivo")->SetAsString(QString::fromUtf8("REGULARIZACIÓN STOCK"));
    };
    // Besides checking the centre, the validation refreshes m_serieDefecto and m_almacenDefecto,
    // which the change handler below then relies on.
    CabCampo("Centro")->OnValidate = [this](TField* f) { LeerCentro(f->AsString(), true); };
    CabCampo("Centro")->OnChange = [this](TField* f) {
        // A saved header keeps its series when its centre changes, because its number was drawn
        // from that series.
        if (m_cab->GetState() != TDataSetState::Insert || f->AsString().isEmpty()) return;
        if (CabCampo("Serie")->AsInteger() == m_serieDefecto) return;
        // The number must be cleared before the series is set, since the validation of Serie
        // refuses a change while a number is present. Example: a new header with series 1 and a
        // number moves to a centre of series 3; the number is emptied, then Serie becomes 3 and
        // posting draws a new number.
        CabCampo("Numero")->Clear();
        CabCampo("Serie")->SetAsInteger(m_serieDefecto);
    };
    CabCampo("Numero")->OnValidate = [this](TField*) {
        // A number can be typed or assigned while the header is new; once saved it is the key its
        // lines refer to.
        if (m_cab->GetState() == TDataSetState::Edit)
            RaiseStop(QString::fromUtf8("No es posible cambiar el Número de un Documento,  cuando ha sido guardado o "
                                        "se han introducido líneas."));
    };
    CabCampo("Serie")->OnValidate = [this](TField*) {
        // The number comes from the counter of one series, so the two must not drift apart. On a
        // new header the user has to empty Numero before changing Serie.
        if (m_cab->GetState() == TDataSetState::Edit || !CabCampo("Numero")->AsString().isEmpty())
            RaiseStop(QString::fromUtf8("No es posible cambiar la Serie si ya ha asignado un número al documento. "));
    };
    CabCampo("Fecha")->OnValidate = [this](TField* f) {
        // The stock calculated on the lines is that up to the journal's date, so moving the date
        // under existing lines would leave them wrong. A saved header without lines may still
        // change its date, subject to the check below.
        if (m_cab->GetState() == TDataSetState::Edit && m_lin->GetActive() && !m_lin->IsEmpty())
            RaiseStopFmt(QString::fromUtf8("No es posible cambiar el campo \"%s\" si ya se han introducido líneas."),
                         {Variant(f->DisplayName())});
        CheckFechaRegularizacion(f->AsDateTime());
    };
    TDataSet* ds = m_cab->DataSet();
    ds->BeforeEdit = [this](TDataSet*) { CabBeforeEdit(); };
    ds->BeforePost = [this](TDataSet*) { CabBeforePost(); };
    ds->BeforeDelete = [this](TDataSet*) {
        try {
            // The lines are deleted before their header. A framework error there becomes an
            // EAbort, which stops the deletion of the header too, so no lines are left without
            // one.
            kxDeleteDetail(m_cab->DataSet(), m_lin->DataSet());
        } catch (const EkxBase&) {
            throw EAbort(QString());
        }
    };
    // Insert, cancel and delete all change which header is current, so the lines are read again to
    // match it.
    ds->AfterInsert = [this](TDataSet*) { LoadLineas(); };
    ds->AfterCancel = [this](TDataSet*) { LoadLineas(); };
    ds->AfterDelete = [this](TDataSet*) { LoadLineas(); };
}

// A finalised journal changes no more: neither the header nor, since every
// line's change re-posts the header first, its lines.
void TpcEdicionDiariosMovProductos::CabBeforeEdit()
{
    // Bulk operations skip this because they would otherwise repeat it for each line; the
    // valuation, the group run and the reader import call ComprobarNoFinalizado once before they
    // turn the bulk mode on.
    if (!m_masivo) ComprobarNoFinalizado();
}

void TpcEdicionDiariosMovProductos::CabBeforePost()
{
    // The period is checked before a number is drawn, so a date in a protected period does not use
    // up a number of the counter.
    m_periodo->CheckFecha(CurrentCompany(), CabCampo("Fecha")->AsDateTime());
    if (m_cab->GetState() == TDataSetState::Insert && CabCampo("Numero")->AsString().trimmed().isEmpty()) AssignNumero();
}

void TpcEdicionDiariosMovProductos::AssignNumero()
{
    TField* serie = CabCampo("Serie");
    // Series 0 counts as not filled in. The error is raised before the state is looked at, so the
    // menu entry reports it on a saved header as well.
    if (serie->AsInteger() == 0)
        RaiseFieldError(serie, QStringLiteral("No puede quedarse sin rellenar."), CabCampo("Numero"));
    // On a header already saved the menu entry does nothing, as the validation of Numero would
    // refuse the change.
    if (m_cab->GetState() != TDataSetState::Insert) return;
    const int contador = ContadorDiario(m_diario);
    CabCampo("Numero")->SetAsString(Contadores()->GetNextNumber(static_cast<uint8_t>(contador), serie->AsInteger(),
                                                                CabCampo("Fecha")->AsDateTime().date()));
}

void TpcEdicionDiariosMovProductos::CheckFechaRegularizacion(const QDateTime& fecha)
{
    // An empty date passes, as do the dates of entries and exits; the protected period is a
    // separate check made on posting.
    if (m_diario != 1 || !fecha.isValid()) return;
    const QDate hoy = CurrentDateTime().date();
    // If today is the 20th, the 21st is accepted and the 22nd is refused.
    if (fecha.date() > hoy.addDays(1)) RaiseStop(QStringLiteral("No se admiten Regularizaciones Futuras "));
    // The eighth day back still passes without questions: if today is the 20th, the 12th is
    // accepted and the 11th goes on to the right and the confirmation.
    if (fecha.date() >= hoy.addDays(-8)) return;
    // The right is checked here, whatever window asks.
    if (!Session().UserRestrictedAreaAccess)
        RaiseStop(QStringLiteral("Solo los administradores tienen permiso crear Regularizaciones con Fechas tan antiguas."));
    // Asked after the right is known, so a user without it is refused outright instead of being
    // asked first. Declining stops the change of date without a further message.
    if (!WarningYesNo(QString::fromUtf8("¿Confirma que desea crear una Regularización con esta fecha tan antigua?"),
                      QString(), 2))
        throw EAbort(QString());
}

// ------------------------------------------------------------ loading and navigation

void TpcEdicionDiariosMovProductos::OpenDiario(const Variant& clave)
{
    // The failed bulk operations also come through here to show the journal again as it is stored.
    m_cab->SelectByPK(clave);
    LoadLineas();
}

void TpcEdicionDiariosMovProductos::LoadLineas()
{
    // The values are matched to the field names and the "=" operators by position, so the three
    // lists must keep the same order and length.
    const Variant valores = VarArrayOf({CabCampo("CodDiario")->Value(), CabCampo("Numero")->Value()});
    m_lin->SelectWhere({QStringLiteral("CodDiario"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), valores,
                       VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    // A journal without lines leaves the default warehouse as it was, normally that of the centre.
    if (m_lin->IsEmpty()) return;
    m_lin->First();
    m_almacenDefecto = LinCampo("Almacen")->AsString();
}

bool TpcEdicionDiariosMovProductos::Navigate(int direccion)
{
    // Declining the finalisation does not hold the user back: FinalizarRegularizacion simply
    // returns and the move goes on. An error while finalising leaves by exception, and the journal
    // stays current.
    if (m_diario == 1 && m_cab->GetActive() && !m_cab->IsEmpty() && CabCampo("Estado")->AsInteger() == 0)
        FinalizarRegularizacion();
    if (!m_cab->Navigate(direccion)) {
        Beep();
        return false;
    }
    LoadLineas();
    return true;
}

void TpcEdicionDiariosMovProductos::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    // The header's question depends on how many lines would go with it. For any other dataset the
    // text is left untouched.
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->DataSet()->RecordCount(), pregunta);
    else if (dataSet == m_lin->DataSet()) pregunta = QString::fromUtf8("¿Borrar Línea?");
}

void TpcEdicionDiariosMovProductos::PostPending()
{
    // The header goes first because a line needs its saved key, and posting a new header is also
    // what assigns its number.
    if (Editando(m_cab->DataSet())) m_cab->Post();
    if (Editando(m_lin->DataSet())) m_lin->Post();
}

void TpcEdicionDiariosMovProductos::FinalizarRegularizacion()
{
    // A finalised journal, or one without a number, is left alone without asking.
    if (CabCampo("Estado")->AsInteger() != 0 || CabCampo("Numero")->AsString().isEmpty()) return;
    if (!ConfirmYesNo(QString::fromUtf8("¿Confirma que desea Finalizar esta Regularización?"), QString(), 1)) return;
    // Edit runs CabBeforeEdit while Estado is still 0, so the guard lets this change through;
    // after the post it refuses further edits.
    m_cab->Edit();
    CabCampo("Estado")->SetAsInteger(1);
    m_cab->Post();
}

void TpcEdicionDiariosMovProductos::PrintEtiquetas()
{
    Abrir(QStringLiteral("TqzPR305"), VarArrayOf({CabCampo("CodDiario")->Value(), CabCampo("Numero")->Value()}), true);
}

// ------------------------------------------------------------ menus

QList<TItemMenuDiario> TpcEdicionDiariosMovProductos::MenuNumero()
{
    // The actions capture this, so the items must not be used after the component is gone. The
    // kind and series are read when an entry is chosen, not when the menu is built.
    return {{QString::fromUtf8("Asignar Automático"), QString(), [this] { AssignNumero(); }},
            {QStringLiteral("Contadores..."), QString(), [this] {
                 Abrir(QStringLiteral("TqzGN031"), VarArrayOf({Variant(ContadorDiario(m_diario)), CabCampo("Serie")->Value()}),
                       false);
             }}};
}

QList<TItemMenuDiario> TpcEdicionDiariosMovProductos::MenuLote()
{
    return {{QString::fromUtf8("Asignar Automático"), QString(), [this] { AssignLote(); }}};
}

QList<TItemMenuDiario> TpcEdicionDiariosMovProductos::MenuProducto()
{
    return MenuProductoLinea([this](const QString& clase, const Variant& valor, bool modal) { Abrir(clase, valor, modal); },
                             LinCampo("Producto"), LinCampo("Almacen"), LinCampo("NumeroSerie"), LinCampo("FechaCaducidad"));
}

QList<TItemMenuDiario> TpcEdicionDiariosMovProductos::MenuCantidades()
{
    return {{QStringLiteral("Stocks..."), QString(), [this] { Abrir(QStringLiteral("TqzPR032"), LinCampo("Producto")->Value(), true); }}};
}

// ------------------------------------------------------------ the duplicate

TpcDuplicarMovimientoDiario::TpcDuplicarMovimientoDiario(QObject* owner, TkxConnection* principal)
    : TkxProcedureComponent(owner)
{
    TkxConnection* modelo = principal ? principal : MainConnection();
    if (!modelo) throw EkxException(QStringLiteral("Connection is nil."));
    // All the components below share this separate connection, so the copy does not move or
    // refresh the journal the user has open.
    m_connection = NewConnectionLike(*modelo, this);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, m_connection);
    m_cabOrigen = CreateDataComponent<TdcDiarioMovProductosCab>(this, m_connection);
    m_linOrigen = CreateDataComponent<TdcDiarioMovProductosLin>(this, m_connection);
    m_cab = CreateDataComponent<TdcDiarioMovProductosCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDiarioMovProductosLin>(this, m_connection);
    m_calcularStock = new TqpCalcularStock(this, m_connection);
    m_periodo = new TqzPeriodoProtegidoAlmacen2(this, m_connection);
}

TpcDuplicarMovimientoDiario::~TpcDuplicarMovimientoDiario()
{
    // The components go before the connection they work on.
    const QObjectList hijos = children();
    for (QObject* hijo : hijos)
        if (hijo != m_connection) delete hijo;
}

QString TpcDuplicarMovimientoDiario::Duplicar(int codDiario, int serie, const QDateTime& fecha, const QString& numero)
{
    // The data components used here have none of the editing component's handlers, so the period
    // has to be checked by hand. This, the reading of the source and the choice of counter can all
    // fail before a number is drawn or a row written.
    m_periodo->CheckFecha(CurrentCompany(), fecha);
    m_cabOrigen->SelectByPKOrRaise(VarArrayOf({Variant(codDiario), Variant(numero)}));
    m_linOrigen->SelectWhere({QStringLiteral("CodDiario"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                             VarArrayOf({Variant(codDiario), Variant(numero)}),
                             VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    const int contador = ContadorDiario(codDiario);

    auto campo = [](TkxDataComponent* dc, const char* nombre) { return dc->FieldByName(QString::fromLatin1(nombre)); };
    m_cab->SelectByPK(VarArrayOf({Variant(codDiario), Variant(QString())}));
    m_cab->Append();
    campo(m_cab, "CodDiario")->SetAsInteger(codDiario);
    const QString nuevo = m_contadores->GetNextNumber(static_cast<uint8_t>(contador), serie, CurrentDateTime().date());
    campo(m_cab, "Numero")->SetAsString(nuevo);
    // The key is left out so that the copy cannot overwrite the new number, and Estado so that the
    // copy of a finalised journal does not start out finalised.
    CopyRecordFields(m_cabOrigen->DataSet(), m_cab->DataSet(),
                     {QStringLiteral("CodDiario"), QStringLiteral("Numero"), QStringLiteral("FechaActualizado"),
                      QStringLiteral("FechaCreado"), QStringLiteral("DocumentoExterno"), QStringLiteral("Estado"),
                      QStringLiteral("Operador")},
                     true);
    // Serie and Fecha are not in the list of exclusions, so the source's values have just been
    // copied; the ones given must be set after the copy.
    campo(m_cab, "Serie")->SetAsInteger(serie);
    campo(m_cab, "Fecha")->SetAsDateTime(fecha);
    // The header is stored before the lines that refer to its key.
    m_cab->Post();

    // Linea is not excluded, so the new lines keep the numbers and order of the source. Product,
    // warehouse, variant and Tipo come across too, while quantities and prices start afresh.
    const QStringList excluidos = {QStringLiteral("CodDiario"),           QStringLiteral("Numero"),
                                   QStringLiteral("NumeroSerie"),         QStringLiteral("FechaCaducidad"),
                                   QStringLiteral("Unidades"),            QStringLiteral("Cantidad"),
                                   QStringLiteral("UnidStockFisico"),     QStringLiteral("UnidStockCalculadas"),
                                   QStringLiteral("Precio"),              QStringLiteral("Importe"),
                                   QStringLiteral("CantPorUnidadMedida")};
    m_lin->SelectWhere({QStringLiteral("CodDiario"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                       VarArrayOf({Variant(codDiario), Variant(nuevo)}),
                       VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    // The filters are the same for the whole journal and are set once; inside the loop just the
    // product, warehouse and variant change.
    m_calcularStock->SetFiltroFecha(FiltroHastaFecha(fecha));
    m_calcularStock->SetFiltroLote(QString());
    m_calcularStock->SetFiltroFechaCaducidad(QString());
    for (m_linOrigen->First(); !m_linOrigen->Eof(); m_linOrigen->Next()) {
        m_lin->Append();
        CopyRecordFields(m_linOrigen->DataSet(), m_lin->DataSet(), excluidos, true);
        campo(m_lin, "CodDiario")->SetAsInteger(codDiario);
        campo(m_lin, "Numero")->SetAsString(nuevo);
        if (codDiario == 1) {
            // The product, warehouse and variant have to be set before Calcular, and GetStock read
            // after it. They are taken from the new line, which already holds the copied values.
            m_calcularStock->Producto = campo(m_lin, "Producto")->AsString();
            m_calcularStock->Almacen = campo(m_lin, "Almacen")->AsString();
            m_calcularStock->SetDimVariantes(campo(m_lin, "DimVariantes")->AsInteger());
            m_calcularStock->Atributo1 = campo(m_lin, "Atributo1")->AsString();
            m_calcularStock->Atributo2 = campo(m_lin, "Atributo2")->AsString();
            m_calcularStock->Atributo3 = campo(m_lin, "Atributo3")->AsString();
            m_calcularStock->Calcular();
            const Money stock = m_calcularStock->GetStock();
            campo(m_lin, "UnidStockCalculadas")->SetAsCurrency(stock);
            // With no count yet, the sign of the stock decides: 12 or 0 gives Tipo 0, and -3 gives
            // Tipo 1.
            campo(m_lin, "Tipo")->SetAsInteger(stock >= Money() ? 0 : 1);
        }
        m_lin->Post();
    }
    Variant clave = VarArrayOf({Variant(codDiario), Variant(nuevo)});
    // The hook is optional; without it the copy is still made and its number returned.
    if (AbrirModulo) AbrirModulo(codDiario == 1 ? QStringLiteral("TqzPR320") : QStringLiteral("TqzPR310"), clave, false);
    return nuevo;
}

} // namespace stock
