/*
 * Keeps sales promotions with their customer and product lists, and numbers new promotions from a
 * document counter. In the two lists, a handler on the code field checks that the code exists and
 * copies its name into the row, and BeforePost stamps user and time. Bulk additions first select
 * the promotion's rows, then append the missing ones in a single transaction. Changing the
 * customer list leaves the promotion's Clientes field as it was until SincronizarClientes is run.
 * TNumeracionPromociones hooks the dataset events of a TdcPromociones and holds at most one taken
 * number, which a post uses up and a cancel returns.
 */
#include "sales/dmPromociones.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "products/productsOptions.h"
#include "products/qmProductos.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"

#include <QDateTime>

namespace sales {

namespace {

const QString kPromoCodigo = QStringLiteral("Codigo");
// Amounts shown blank when zero.
const QString kPromoBlankZero = QStringLiteral(";; ");

// Read-only in the edit controls; the component itself writes it.
void ShownReadOnly(TField* f) { GetFieldAnnex(f)->InputKind = 1; }

// The position of a text is the stored value it stands for, counted from 0, so the order of the
// list is part of the data: in TipoPromocion, 1 shows as "Unidades Sin Cargo". New options belong
// at the end.
TkxSmallintField* OptionsField(const TkxDataComponent& dc, const char* name, const QString& label, const QStringList& texts)
{
    auto* f = dc.Decorate<TkxSmallintField>(QString::fromLatin1(name), label);
    f->SetDisplayFormat(JoinOptions(texts));
    return f;
}

void UserField(const TkxDataComponent& dc, const char* name, const QString& label)
{
    auto* f = dc.Decorate<TkxSmallintField>(QString::fromLatin1(name), label);
    ShownReadOnly(f);
    f->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluUsuarios"));
}

// The creation stamp of a promotion's customer or product row.
void DefineCreationStamp(const TkxDataComponent& dc)
{
    auto* creado = dc.Decorate<TkxDateTimeField>(QStringLiteral("FechaCreado"), QStringLiteral("Fecha Creado"));
    creado->SetRequired(true);
    ShownReadOnly(creado);
    UserField(dc, "CreadoPorUsuario", QStringLiteral("Creado por Usuario"));
}

// Unlike TdcPromociones::BeforePost, this does not look at what the fields already hold: each post
// of a customer or product row writes both again.
void StampCreation(const TkxDataComponent& dc)
{
    dc.FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(QDateTime::currentDateTime());
    dc.FieldByName(QStringLiteral("CreadoPorUsuario"))->SetAsInteger(CurrentUserNumber());
}

QString QuotedLabel(const TField* f) { return u'"' + f->DisplayLabel() + u'"'; }

// Adds one row per key through dc, whose rows are those of the promotion,
// in one transaction of its connection, skipping keys already listed;
// returns how many were added.
template <class Key>
int AddPromotionRows(TkxDataComponent& dc, const QString& codigo, const QList<Key>& keys, const QString& keyField)
{
    // Keys are compared as text, which lets integer customer codes and string product codes share
    // this template: customer 12 is looked up as "12".
    QStringList listed;
    TField* field = dc.FieldByName(keyField);
    // Reads the rows that dc has selected at this moment, so the caller must have selected the
    // promotion first; rows of another promotion would hide keys that are still to be added.
    for (dc.First(); !dc.Eof(); dc.Next()) listed << field->AsString();
    int added = 0;
    // An error on one row leaves the lambda as an exception, so the rows posted before it are
    // undone together with it.
    RunInTransaction(*dc.Connection(), [&] {
        for (const Key& key : keys) {
            const QString text = Variant(key).ToString();
            if (listed.contains(text)) continue;
            dc.Append();
            dc.FieldByName(kPromoCodigo)->SetValue(Variant(codigo));
            field->SetValue(Variant(key));
            dc.Post();
            // Remembered at once, so a key repeated within keys is posted a single time. With 7
            // already listed, the keys 5, 7, 5 add one row and the result is 1.
            listed << text;
            ++added;
        }
    });
    return added;
}

} // namespace

QString AvisoPromocionesInactivas()
{
    if (SalesOptions().PromocionesVentasActivas) return QString();
    return QStringLiteral("ATENCION: Las Promociones de ventas no estan activas en esta empresa. Si desea activarlas, "
                          "vaya a Sistema, Empresas, Modificar, Ventas");
}

// ------------------------------------------------------------ Promociones

void TdcPromociones::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("Promociones"));
}

void TdcPromociones::DefineFields()
{
    SetCaption(QStringLiteral("Promociones"));
    AuditFieldNames = QStringLiteral("Descripcion");
    auto* codigo = Decorate<TkxStringField>(kPromoCodigo, QStringLiteral("Cód. Promoción"));
    codigo->SetRequired(true);
    codigo->GetAnnex()->LookupModule = QStringLiteral("TqzVE080");
    Decorate<TkxStringField>(QStringLiteral("Descripcion"), QStringLiteral("Descripción Promoción"))->SetRequired(true);
    // The labels hold accented letters and go through fromUtf8; the field names are plain ASCII,
    // for which fromLatin1 is enough.
    for (const auto& [name, label] : {std::pair{"FechaInicio", "Fecha Inicio Promoción"}, std::pair{"FechaFin", "Fecha Fin Promoción"}}) {
        auto* f = Decorate<TkxDateTimeField>(QString::fromLatin1(name), QString::fromUtf8(label));
        f->SetRequired(true);
        f->GetAnnex()->DateOnly = true;
    }
    Decorate<TkxFloatField>(QStringLiteral("UnidadesPedidoMinimo"), QStringLiteral("Unid. Pedido Mínimo"))->SetRequired(true);
    OptionsField(*this, "TipoPromocion", QStringLiteral("Tipo Promoción"),
            {QStringLiteral("Precio"), QStringLiteral("Unidades Sin Cargo"), QStringLiteral("Todo")});
    Decorate<TkxBCDField>(QStringLiteral("Precio"), QStringLiteral("Precio"))->SetDisplayFormat(kPromoBlankZero);
    for (int n = 1; n <= 3; ++n)
        Decorate<TkxBCDField>(QStringLiteral("Dto%1").arg(n), QStringLiteral("% Dto. %1").arg(n))->SetDisplayFormat(kPromoBlankZero);
    Decorate<TkxFloatField>(QStringLiteral("UnidadesCalculoSinCargo"), QStringLiteral("Unid. Base Calculo sin Cargo"))
        ->SetDisplayFormat(kPromoBlankZero);
    Decorate<TkxFloatField>(QStringLiteral("UnidadesSinCargo"), QStringLiteral("Unid. Regalo"))->SetDisplayFormat(kPromoBlankZero);
    OptionsField(*this, "MostrarMensajeAviso", QStringLiteral("Tipo Unid. Regalo "),
            {QStringLiteral("Restar de Cant. Pedida"), QStringLiteral("Agregar a Cant. Pedida")});
    // Not editable because the value follows from the rows of PromocionesClientes:
    // SincronizarClientes sets it.
    ShownReadOnly(OptionsField(*this, "Clientes", QStringLiteral("Clientes"), {QStringLiteral("Todos"), QStringLiteral("Selección")}));
    OptionsField(*this, "Estado", QStringLiteral("Estado Promoción"), {QStringLiteral("Activa"), QStringLiteral("Finalizada")});
    Decorate(QStringLiteral("Comentario"), QStringLiteral("Comentario"));
    for (const char* name : {"FechaCreado", "FechaModificado"}) {
        // The sixth character tells the two names apart: 'C' in FechaCreado, 'M' in
        // FechaModificado. Another name added to this list would get the second label unless it
        // also has a 'C' there.
        auto* f = Decorate<TkxDateTimeField>(QString::fromLatin1(name),
                                             name[5] == 'C' ? QStringLiteral("Fecha Creado") : QStringLiteral("Fecha Modificado"));
        f->SetRequired(true);
        ShownReadOnly(f);
    }
    UserField(*this, "CreadoPorUsuario", QStringLiteral("Creado por Usuario"));
    UserField(*this, "ModificadoPorUsuario", QStringLiteral("Modificado por Usuario"));
    for (int n = 1; n <= 2; ++n) {
        Decorate<TkxStringField>(QStringLiteral("LibreTexto%1").arg(n), QStringLiteral("Libre Texto %1").arg(n));
        Decorate<TkxDateTimeField>(QStringLiteral("LibreFecha%1").arg(n), QStringLiteral("Libre Fecha %1").arg(n));
    }
    Decorate<TkxIntegerField>(QStringLiteral("LibreEntero1"), QStringLiteral("Libre Entero 1"));
    Decorate<TkxBCDField>(QStringLiteral("LibreNumerico1"), QStringLiteral("Libre Numerico 1"));
}

void TdcPromociones::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    for (const char* name : {"UnidadesPedidoMinimo", "TipoPromocion", "Precio", "Dto1", "Dto2", "Dto3",
                             "UnidadesCalculoSinCargo", "UnidadesSinCargo", "Clientes", "Estado"})
        FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
}

void TdcPromociones::BeforePost()
{
    // The clock is read once so that a new promotion gets exactly the same creation and
    // modification time.
    const QDateTime now = QDateTime::currentDateTime();
    FieldByName(QStringLiteral("FechaModificado"))->SetAsDateTime(now);
    TField* creado = FieldByName(QStringLiteral("FechaCreado"));
    if (creado->IsNull()) creado->SetAsDateTime(now);
    FieldByName(QStringLiteral("ModificadoPorUsuario"))->SetAsInteger(CurrentUserNumber());
    TField* creador = FieldByName(QStringLiteral("CreadoPorUsuario"));
    // User 0 counts as not stamped, just like null; any other creator is kept through later edits.
    if (creador->IsNull() || creador->AsInteger() == 0) creador->SetAsInteger(CurrentUserNumber());
}

void TdcPromociones::Validate()
{
    TkxDataComponent::Validate();
    TField* inicio = FieldByName(QStringLiteral("FechaInicio"));
    TField* fin = FieldByName(QStringLiteral("FechaFin"));
    // Equal dates pass, so a promotion may last a single day. With either date empty the
    // comparison is skipped; both fields are marked as required in DefineFields.
    if (!inicio->IsNull() && !fin->IsNull() && inicio->AsDateTime() > fin->AsDateTime())
        RaiseError(QStringLiteral("La \" ") + fin->DisplayLabel() + QStringLiteral("\" es inferior a ") + QuotedLabel(inicio));
    const int tipo = FieldByName(QStringLiteral("TipoPromocion"))->AsInteger();
    // Kind kPromocionTodo enters both this block and the next, so it needs a price or discount as
    // well as valid units.
    if (tipo == kPromocionPrecio || tipo == kPromocionTodo) {
        const QStringList names{QStringLiteral("Precio"), QStringLiteral("Dto1"), QStringLiteral("Dto2"), QStringLiteral("Dto3")};
        bool any = false;
        QStringList labels;
        for (const QString& n : names) {
            // One value other than zero among the four is enough. The loop still runs to the end
            // because the message names all four fields.
            any = any || !FieldByName(n)->AsCurrency().IsZero();
            labels << FieldByName(n)->DisplayLabel();
        }
        if (!any) RaiseStop(QStringLiteral("Debe rellenar al menus uno de los siguientes campos: ") + labels.join(QStringLiteral(", ")));
    }
    if (tipo == kPromocionUnidades || tipo == kPromocionTodo) {
        TField* base = FieldByName(QStringLiteral("UnidadesCalculoSinCargo"));
        TField* regalo = FieldByName(QStringLiteral("UnidadesSinCargo"));
        // Tested before the comparison, so a record with both fields at zero is told to fill them
        // in and not that one must be lower than the other.
        if (base->AsFloat() == 0)
            RaiseStop(QStringLiteral("Debe rellenar los campos: ") + base->DisplayLabel() + QStringLiteral(", ") + regalo->DisplayLabel());
        // Strictly lower: 2 free units on a base of 12 pass, 12 on 12 are refused.
        if (!(base->AsFloat() > regalo->AsFloat()))
            RaiseStop(QStringLiteral("Las ") + QuotedLabel(regalo) + QStringLiteral(" deben ser inferiores a ") + QuotedLabel(base));
    }
}

bool TdcPromociones::TieneClientes(const QString& codigo)
{
    TkxQuery q;
    q.SetConnection(Connection());
    q.SetSQL({QStringLiteral("SELECT Cliente FROM PromocionesClientes"),
              QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CODIGO")});
    // Only the existence of a row matters, so one record is enough however long the list is.
    q.SetMaxRecords(1);
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsString(codigo);
    q.Open();
    return !q.IsEmpty();
}

void TdcPromociones::SincronizarClientes()
{
    // Without an open dataset and a current promotion there is nothing to compare or edit.
    if (!GetActive() || IsEmpty()) return;
    TField* clientes = FieldByName(QStringLiteral("Clientes"));
    const bool listed = TieneClientes(FieldByName(kPromoCodigo)->AsString());
    int wanted = clientes->AsInteger();
    // Just the two contradictions are corrected: customers listed under 0, and none listed under
    // 1. Any other value of Clientes stays as it is.
    if (listed && wanted == 0) wanted = 1;
    else if (!listed && wanted == 1) wanted = 0;
    // Leaves before Edit when nothing changes; a needless Post would stamp a new modification time
    // and user on the promotion.
    if (wanted == clientes->AsInteger()) return;
    Edit();
    clientes->SetAsInteger(wanted);
    Post();
}

// ------------------------------------------------------------ customers of a promotion

void TdcPromocionesClientes::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("PromocionesClientes"));
}

void TdcPromocionesClientes::DefineFields()
{
    SetCaption(QStringLiteral("Promociones Clientes"));
    Decorate<TkxStringField>(kPromoCodigo, QStringLiteral("Códi. Promoción"));
    auto* cliente = Decorate<TkxIntegerField>(QStringLiteral("Cliente"), QStringLiteral("Cód. Cliente"));
    cliente->SetRequired(true);
    cliente->GetAnnex()->LookupModule = QStringLiteral("TqzVE010");
    auto* nombre = Decorate<TkxStringField>(QStringLiteral("ClienteNombre"), QStringLiteral("Nombre Cliente"));
    ShownReadOnly(nombre);
    DefineCreationStamp(*this);
    // The customer must exist; his name is kept with the row.
    auto* lookup = new TkxQuery(this);
    // One query serves each check of the field. It is owned by the component, which keeps the
    // pointer captured by the handler valid as long as the component lives.
    lookup->SetConnection(Connection());
    lookup->SetSQL({QStringLiteral("SELECT Nombre FROM Clientes WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CLIENTE")});
    cliente->OnValidate = [this, lookup, nombre](TField* f) {
        // An empty code is not looked up here; refusing it is left to the required mark set above.
        if (f->IsNull()) return;
        lookup->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        lookup->ParamByName(QStringLiteral("PARAM_CLIENTE")).SetAsInteger(f->AsInteger());
        RerunQuery(*lookup);
        if (lookup->IsEmpty()) RaiseStop(QStringLiteral("No Existe"));
        // The name is copied only after the customer was found, so a refused code leaves the
        // earlier name in place.
        nombre->SetAsString(lookup->Fields()[0]->AsString());
    };
}

void TdcPromocionesClientes::BeforePost() { StampCreation(*this); }

bool TdcPromocionesClientes::SelectOfPromocion(const QString& codigo)
{
    return SelectWhere({kPromoCodigo}, 0, QStringLiteral("Cliente"), codigo, QStringLiteral("="));
}

int TdcPromocionesClientes::AgregarClientes(const QString& codigo, const QList<int>& clientes)
{
    QList<int> codes;
    // Keeps the first appearance of each valid code, in the order given: 5, -1, 5, 8 becomes 5, 8.
    for (int c : clientes)
        if (c > 0 && !codes.contains(c)) codes << c;
    // Has to come before AddPromotionRows, which takes the selected rows as the list of customers
    // already there. The component stays on this promotion afterwards.
    SelectOfPromocion(codigo);
    return AddPromotionRows(*this, codigo, codes, QStringLiteral("Cliente"));
}

void TdcPromocionesClientes::ExcluirTodos(const QString& codigo)
{
    TkxQuery q;
    q.SetConnection(Connection());
    q.SetSQL({QStringLiteral("DELETE FROM PromocionesClientes WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CODIGO")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsString(codigo);
    RunInTransaction(*Connection(), [&] { q.ExecSQL(); });
    // The rows were deleted by a direct statement that the open dataset knows nothing of, so it is
    // selected again. This also moves the component to codigo if it was showing another promotion.
    if (GetActive()) SelectOfPromocion(codigo);
}

// ------------------------------------------------------------ products of a promotion

void TdcPromocionesProductos::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("PromocionesProductos"));
}

void TdcPromocionesProductos::DefineFields()
{
    SetCaption(QStringLiteral("Promociones Productos"));
    Decorate<TkxStringField>(kPromoCodigo, QStringLiteral("Cód. Promoción"));
    auto* producto = Decorate<TkxStringField>(QStringLiteral("Producto"), QStringLiteral("Cód. Producto"));
    producto->SetRequired(true);
    producto->GetAnnex()->LookupModule = QStringLiteral("TqzPR010");
    auto* nombre = Decorate<TkxStringField>(QStringLiteral("NombreProducto"), QStringLiteral("Nombre Producto"));
    ShownReadOnly(nombre);
    // Titles and masks of the four attributes come from the product options and are read here,
    // while the fields are defined. Both arrays count from 0, hence n - 1 for Atributo1 to
    // Atributo4.
    const products::TProductsOptions& o = products::ProductsOptions();
    const char* const lists[] = {"TluVariante1", "TluVariante2", "TluVariante3", "TluProductosAtributos4"};
    for (int n = 1; n <= 4; ++n) {
        auto* f = Decorate<TkxStringField>(QStringLiteral("Atributo%1").arg(n), o.ProAtributoTitulo[n - 1]);
        f->GetAnnex()->SetIsCode(true);
        f->SetEditMask(o.ProAtributoMascara[n - 1]);
        f->GetAnnex()->LookupListClass = LookUpListClassByName(QString::fromLatin1(lists[n - 1]));
        // The first three attributes take the row's Producto as prefix of their lookup key; the
        // fourth has no prefix and is kept hidden.
        if (n < 4) f->GetAnnex()->KeyPrefixFields = QStringLiteral("Producto");
        else f->SetVisible(false);
    }
    DefineCreationStamp(*this);
    auto* lookup = new products::TqzGetNombreProducto(this, Connection());
    producto->OnValidate = [lookup, nombre](TField* f) {
        // A blank code, spaces included, is not looked up and leaves the name untouched.
        if (f->AsString().trimmed().isEmpty()) return;
        if (!lookup->Execute(f->AsString())) RaiseStop(QStringLiteral("No Existe"));
        nombre->SetAsString(lookup->Nombre());
    };
}

void TdcPromocionesProductos::BeforePost() { StampCreation(*this); }

bool TdcPromocionesProductos::SelectOfPromocion(const QString& codigo)
{
    return SelectWhere({kPromoCodigo}, 0, QStringLiteral("Producto"), codigo, QStringLiteral("="));
}

int TdcPromocionesProductos::AgregarProductos(const QString& codigo, const QStringList& productos)
{
    QStringList codes;
    // Codes are trimmed before they are compared, so " A1 ", "" and "A1" give the single code
    // "A1". The comparison respects letter case: "a1" would be a second code.
    for (const QString& p : productos) {
        const QString code = p.trimmed();
        if (!code.isEmpty() && !codes.contains(code)) codes << code;
    }
    // Needed first for the same reason as in AgregarClientes: the selected rows are what the new
    // codes are checked against.
    SelectOfPromocion(codigo);
    return AddPromotionRows(*this, codigo, codes, QStringLiteral("Producto"));
}

// ------------------------------------------------------------ numbering

TNumeracionPromociones::TNumeracionPromociones(QObject* owner, TkxConnection* connection)
    : m_connection(connection), m_contadores(CreateDataComponent<masters::TdcContadores>(owner, connection))
{
}

bool TNumeracionPromociones::Existe(const QString& codigo)
{
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT Codigo FROM Promociones WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CODIGO")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsString(codigo);
    q.Open();
    return !q.IsEmpty();
}

QString TNumeracionPromociones::Tomar()
{
    // A number taken before and not used goes back first.
    Devolver();
    const QDate today = QDate::currentDate();
    QString numero = m_contadores->GetNextNumber(kContadorPromociones, 0, today, false, QStringLiteral("000000"));
    // Happens when the counter is behind the table. If it yields "000012" while codes up to
    // "000020" exist, UltimoUsado is set to "000020" and the second request continues from there.
    // The clashing number is not given back, as a promotion already uses it.
    if (!numero.isEmpty() && Existe(numero)) {
        TkxQuery last;
        last.SetConnection(m_connection);
        // Codigo is text, so MAX follows text order. That agrees with number order for codes
        // padded to the same width, as the six-digit mask gives: "000010" is above "000009", but a
        // bare "9" would be above both.
        last.SetSQL({QStringLiteral("SELECT MAX(Codigo) AS Codigo FROM Promociones WHERE Empresa = :PARAM_EMPRESA")});
        last.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        last.Open();
        const QString ultimo = last.IsEmpty() ? QString() : last.Fields()[0]->AsString();
        // Without a last code or a counter row there is nothing to correct, and the number is
        // simply requested again.
        if (!ultimo.isEmpty() && m_contadores->ExistsCounter(kContadorPromociones, 0, today)) {
            m_contadores->Edit();
            m_contadores->FieldByName(QStringLiteral("UltimoUsado"))->SetAsString(ultimo);
            m_contadores->Post();
        }
        numero = m_contadores->GetNextNumber(kContadorPromociones, 0, today, false, QStringLiteral("000000"));
    }
    // From here on the number is pending: Guardado settles it, and Devolver hands it back on a
    // cancel or before the next number is taken. An empty result leaves nothing pending.
    m_tomado = numero;
    return numero;
}

void TNumeracionPromociones::Seguir(TdcPromociones& dc)
{
    TDataSet* q = dc.Query();
    TField* codigo = dc.FieldByName(kPromoCodigo);
    // The handlers hold plain pointers to this object and to the code field, so this object must
    // live as long as the dataset can raise these events.
    q->OnNewRecord = [this, codigo](TDataSet*) { codigo->SetAsString(Tomar()); };
    q->BeforePost = [this, codigo](TDataSet* ds) {
        // Covers a new record whose code was blanked after OnNewRecord filled it: Tomar first
        // returns the pending number, then takes one again. An edited promotion is never numbered
        // here, whatever its code.
        if (ds->State() == TDataSetState::Insert && codigo->AsString().trimmed().isEmpty()) codigo->SetAsString(Tomar());
    };
    // Runs after edits of existing promotions too; with no number pending, Guardado then has no
    // effect.
    q->AfterPost = [this, codigo](TDataSet*) { Guardado(codigo->AsString()); };
    q->AfterCancel = [this](TDataSet*) { Cancelado(); };
}

void TNumeracionPromociones::Devolver()
{
    // Clearing the number after its return makes a repeated call harmless, so Tomar and Cancelado
    // can call this without checking whether one is pending.
    if (!m_tomado.isEmpty()) m_contadores->ReturnNumber(kContadorPromociones, 0, QDate::currentDate(), m_tomado);
    m_tomado.clear();
}

void TNumeracionPromociones::Cancelado() { Devolver(); }

void TNumeracionPromociones::Guardado(const QString& codigo)
{
    // With "000012" taken, a post under "VERANO" returns it to the counter, while a post under
    // "000012" only forgets it. Forgetting matters: a later cancel or Tomar would otherwise give
    // back a number that is in use.
    if (codigo.trimmed() != m_tomado) Devolver();
    m_tomado.clear();
}

} // namespace sales
