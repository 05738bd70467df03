#include "sales/puDuplicarAlbaran.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"

#include <algorithm>
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "stock/qzStock.h"

#include <QSet>

namespace sales {

const QString kDuplicarEmpresaSinPermiso = QStringLiteral("No Tiene permisos para acceder a esta empresa");

namespace {

constexpr uint8_t kDuContadorAlbaran = 9;

TField* DuF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
QString DuS(const TkxDataComponent* dc, const char* campo) { return DuF(dc, campo)->AsString(); }

// The same-named fields of one record into another, nulls included, but
// for those named; calculated and database-computed fields are left, and
// read-only ones too when only writable fields are copied.
void DuCopiar(const TkxDataComponent* de, TkxDataComponent* a, const QSet<QString>& excepto, bool soloEscribibles)
{
    for (TField* desde : de->DataSet()->Fields()) {
        if (desde->Calculated() || excepto.contains(desde->FieldName())) continue;
        TField* hacia = a->DataSet()->FindField(desde->FieldName());
        if (!hacia || hacia->Calculated() || hacia->Generated()) continue;
        if (hacia->ReadOnly()) {
            if (soloEscribibles) continue;
            hacia->SetReadOnly(false);
            try {
                hacia->SetValue(desde->Value());
            } catch (...) {
                hacia->SetReadOnly(true);
                throw;
            }
            hacia->SetReadOnly(true);
            continue;
        }
        hacia->SetValue(desde->Value());
    }
}

void DuEmpresa(TkxDataComponent* dc, int empresa)
{
    if (TField* f = dc->GetCompanyField()) f->SetAsInteger(empresa);
}

// The open company is `empresa` while the object lives, the former one
// back on every path.
class TDuEmpresaTemporal {
public:
    explicit TDuEmpresaTemporal(int empresa) : m_anterior(CurrentCompany()) { Session().CurrentCompany = empresa; }
    ~TDuEmpresaTemporal() { Session().CurrentCompany = m_anterior; }
    TDuEmpresaTemporal(const TDuEmpresaTemporal&) = delete;
    TDuEmpresaTemporal& operator=(const TDuEmpresaTemporal&) = delete;

private:
    int m_anterior;
};

// A text followed by ". " when it is not empty, then `nota`.
// The comment with the note added, within the column's `tamano`
// characters (0: no limit): the note stays whole, the earlier text gives
// way at its end.
QString DuComentario(const QString& comentario, const QString& nota, int tamano)
{
    if (comentario.isEmpty()) return tamano > 0 ? nota.left(tamano) : nota;
    const QString separador = QStringLiteral(". ");
    QString antes = comentario;
    if (tamano > 0 && antes.size() + separador.size() + nota.size() > tamano)
        antes.truncate(std::max<qsizetype>(0, tamano - separador.size() - nota.size()));
    if (antes.isEmpty()) return tamano > 0 ? nota.left(tamano) : nota;
    return antes + separador + nota;
}

} // namespace

TpuDuplicarAlbaran::TpuDuplicarAlbaran(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection), m_incidencias(std::make_unique<TkxIncidenceCollection>())
{
    Fecha = CurrentDate();
    m_origen = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection);
    // The source's comment is noted without the modification stamps.
    m_origen->StampOnPost = false;
    m_nuevo = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection);
    m_origenLin = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection);
    m_nuevoLin = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection);
    m_origenComp = CreateDataComponent<TdcAlbaranesVentasLinComponentes>(this, connection);
    m_nuevoComp = CreateDataComponent<TdcAlbaranesVentasLinComponentes>(this, connection);
    m_empresa = CreateDataComponent<masters::TdcEmpresa>(this, connection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, connection);
    m_centros = CreateDataComponent<masters::TdcCentros>(this, connection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, connection);
    m_almacenes = CreateDataComponent<products::TdcAlmacenes>(this, connection);
    m_clientes = CreateDataComponent<TdcClientes>(this, connection);
    m_stock = new stock::TqzStock(this, connection);
}

TpuDuplicarAlbaran::~TpuDuplicarAlbaran() = default;

int TpuDuplicarAlbaran::Empresa() const { return EmpresaDestino != 0 ? EmpresaDestino : CurrentCompany(); }

bool TpuDuplicarAlbaran::OtraEmpresa() const { return Empresa() != CurrentCompany(); }

void TpuDuplicarAlbaran::CheckAlmacenDestino(int empresa, const QString& almacen)
{
    if (empresa == CurrentCompany() || almacen.isEmpty()) return;
    try {
        m_almacenes->SelectByPKForCompanyOrRaise(empresa, Variant(almacen));
    } catch (const EkxDCRecordNotFound& e) {
        m_incidencias->Add(e.Message(), kxIncidenceText);
        m_resultado = false;
    }
}

void TpuDuplicarAlbaran::CheckProductoDestino(int empresa, const QString& producto)
{
    if (empresa == CurrentCompany() || producto.isEmpty()) return;
    try {
        m_productos->SelectByPKForCompanyOrRaise(empresa, Variant(producto));
    } catch (const EkxDCRecordNotFound& e) {
        m_incidencias->Add(e.Message(), kxIncidenceText);
        m_resultado = false;
    }
}

bool TpuDuplicarAlbaran::Duplicar()
{
    m_resultado = true;
    NuevoNumero.clear();
    const int empresa = Empresa();
    const QString centro = Centro.trimmed();

    // The copy writes into another company only where the user's group may
    // open it, as the company chooser asks.
    if (empresa != CurrentCompany() && !DataActionRefusal(TkxDataAction::New, nullptr, empresa).isEmpty())
        throw EkxException(kDuplicarEmpresaSinPermiso);

    m_empresa->SelectByPKOrRaise(Variant(empresa));
    m_origen->SelectByPKOrRaise(Variant(NumeroOrigen));
    const int serie = SerieDestino != 0 ? SerieDestino : DuF(m_origen, "Serie")->AsInteger();
    m_origenLin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(VariantList{Variant(NumeroOrigen)}),
                             Variant(VariantList{Variant(QStringLiteral("="))}));
    m_clientes->SelectByPKForCompanyOrRaise(empresa, DuF(m_origen, "VenCliente")->Value());

    // The header.
    m_nuevo->SelectByPK(Variant());
    m_nuevo->AppendRecord();
    DuCopiar(m_origen, m_nuevo,
             {QStringLiteral("Serie"), QStringLiteral("Numero"), QStringLiteral("VinculoOrigen"), QStringLiteral("VinculoDocumento"),
              QStringLiteral("NumFactura"), QStringLiteral("ImpresoPackingList")},
             true);
    DuEmpresa(m_nuevo, empresa);
    DuF(m_nuevo, "Serie")->SetAsInteger(serie);
    const QString numero = m_contadores->GetNextNumber(kDuContadorAlbaran, serie, CurrentDate(), false, QString(), empresa);
    DuF(m_nuevo, "Numero")->SetAsString(numero);
    DuF(m_nuevo, "Fecha")->SetAsDateTime(QDateTime(Fecha, QTime(0, 0)));
    DuF(m_nuevo, "Operador")->SetAsInteger(CurrentUserNumber());
    const QDateTime creado = CurrentDateTime();
    DuF(m_nuevo, "FechaCreado")->SetAsDateTime(creado);
    QString almacenCentro;
    if (!centro.isEmpty()) {
        m_centros->SelectByPKForCompanyOrRaise(empresa, Variant(centro));
        almacenCentro = DuS(m_centros, "Almacen").trimmed();
        if (!almacenCentro.isEmpty()) {
            CheckAlmacenDestino(empresa, almacenCentro);
            DuF(m_nuevo, "Almacen")->SetAsString(almacenCentro);
        }
        DuF(m_nuevo, "Centro")->SetAsString(centro);
    }
    DuF(m_nuevo, "FechaActualizado")->SetAsDateTime(creado);
    DuF(m_nuevo, "Estado")->SetAsInteger(0);
    DuF(m_nuevo, "Comentario")
        ->SetAsString(DuComentario(DuS(m_origen, "Comentario"), QString::fromUtf8("Duplicado del Nº: ") + NumeroOrigen,
                                   DuF(m_nuevo, "Comentario")->Size()));
    m_nuevo->Post();
    NuevoNumero = numero;

    // The source, unless invoiced or in history, notes the copy.
    if (DuF(m_origen, "Estado")->AsInteger() < 2) {
        m_origen->Edit();
        DuF(m_origen, "Comentario")
            ->SetAsString(DuComentario(DuS(m_origen, "Comentario"), QString::fromUtf8("Generado Duplicado en al Nº: ") + numero,
                                       DuF(m_origen, "Comentario")->Size()));
        m_origen->Post();
    }

    m_nuevoLin->SelectByPK(Variant());
    m_nuevoComp->SelectByPK(Variant());
    for (m_origenLin->First(); !m_origenLin->Eof(); m_origenLin->Next()) CopiarLinea(almacenCentro);
    return m_resultado;
}

void TpuDuplicarAlbaran::CopiarLinea(const QString& almacenCentro)
{
    const int empresa = Empresa();
    if (almacenCentro.isEmpty()) CheckAlmacenDestino(empresa, DuS(m_origenLin, "Almacen"));
    CheckProductoDestino(empresa, DuS(m_origenLin, "Producto"));

    m_nuevoLin->AppendRecord();
    DuCopiar(m_origenLin, m_nuevoLin,
             {QStringLiteral("Numero"), QStringLiteral("UnidadesPdtes"), QStringLiteral("CantPdte"), QStringLiteral("EnvasesPdtes"),
              QStringLiteral("VinculoOrigen"), QStringLiteral("NumeroOP"), QStringLiteral("NumPresupuesto")},
             false);
    DuF(m_nuevoLin, "Numero")->SetAsString(NuevoNumero);
    DuEmpresa(m_nuevoLin, empresa);
    if (!almacenCentro.isEmpty()) DuF(m_nuevoLin, "Almacen")->SetAsString(almacenCentro);
    if (!DuS(m_nuevoLin, "Producto").trimmed().isEmpty() && !DuF(m_nuevoLin, "Unidades")->AsCurrency().IsZero()) CheckStock();
    m_nuevoLin->CalcularImportes(m_nuevo);
    m_nuevoLin->Post();

    const int linea = DuF(m_origenLin, "Linea")->AsInteger();
    m_origenComp->SelectWhere({QStringLiteral("Numero"), QStringLiteral("Linea")}, 0, QStringLiteral("LineaComponente"),
                              Variant(VariantList{Variant(NumeroOrigen), Variant(linea)}),
                              Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    for (m_origenComp->First(); !m_origenComp->Eof(); m_origenComp->Next()) {
        m_nuevoComp->AppendRecord();
        DuCopiar(m_origenComp, m_nuevoComp, {QStringLiteral("Numero")}, false);
        DuF(m_nuevoComp, "Numero")->SetAsString(NuevoNumero);
        DuEmpresa(m_nuevoComp, Empresa());
        m_nuevoComp->Post();
    }
}

// The movement of the new line, checked in the destination company.
void TpuDuplicarAlbaran::CheckStock()
{
    const TkxDataComponent* l = m_nuevoLin;
    const TField* caducidad = DuF(l, "FechaCaducidad");
    bool admitido = true;
    {
        TDuEmpresaTemporal enDestino(Empresa());
        try {
            admitido = m_stock->CheckMovimiento(DuS(l, "Producto"), DuS(l, "Almacen"), true, false,
                                                DuF(m_nuevo, "Fecha")->AsDateTime().date(), DuF(l, "Unidades")->AsCurrency(),
                                                caducidad->IsNull() ? QDate() : caducidad->AsDateTime().date(), DuS(l, "Atributo1"),
                                                DuS(l, "Atributo2"), DuS(l, "Atributo3"), DuS(l, "NumeroSerie"));
        } catch (const EStop&) {
            // Inside the transaction the checker raises whatever it says:
            // a refusal fails the copy, a warning lets the line go.
            if (m_stock->Mensaje().isEmpty()) throw;
            admitido = !m_stock->Rechazado();
        }
    }
    if (admitido) return;
    if (!m_stock->Mensaje().isEmpty()) m_incidencias->Add(m_stock->Mensaje(), kxIncidenceText);
    m_resultado = false;
}

bool TpuDuplicarAlbaran::Ejecutar()
{
    m_incidencias->Clear();
    m_connection->BeginTrans();
    bool ok = false;
    try {
        ok = Duplicar();
    } catch (...) {
        for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(m_nuevo), static_cast<TkxDataComponent*>(m_origen),
                                     static_cast<TkxDataComponent*>(m_nuevoLin), static_cast<TkxDataComponent*>(m_nuevoComp)})
            if (dc->GetActive()) dc->Cancel();
        m_connection->RollbackTrans();
        NuevoNumero.clear();
        throw;
    }
    if (ok) {
        m_connection->CommitTrans();
    } else {
        m_connection->RollbackTrans();
        NuevoNumero.clear();
    }
    return ok;
}

} // namespace sales
