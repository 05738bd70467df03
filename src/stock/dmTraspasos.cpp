#include "stock/dmTraspasos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "stock/stockSchema.h"

namespace stock {

namespace {

const QString kTrNoNegativo = QStringLiteral("No puede ser Negativo");
const QString kTrValorIncorrecto = QStringLiteral("Valor Incorrecto");
const QString kTrSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");

constexpr uint8_t kTrReadOnly = 1;
constexpr uint8_t kTrNewOnly = 2;

TField* TrF(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

void TrFormato(TField* field, const QString& format)
{
    if (!format.isEmpty()) field->SetDisplayFormat(format);
}

TkxStringField* TrCodigo(TkxDataComponent* dc, const QString& name, const QString& label, int width = -1)
{
    auto* f = dc->Decorate<TkxStringField>(name, label, width);
    f->GetAnnex()->SetIsCode(true);
    f->GetAnnex()->NullIfBlank = true;
    return f;
}

void TrLibres(TkxDataComponent* dc, bool texto2)
{
    dc->Decorate(QStringLiteral("LibreClave1"), QStringLiteral("Libre Clave 1"));
    dc->Decorate(QStringLiteral("LibreClave2"), QStringLiteral("Libre Clave 2"));
    dc->Decorate(QStringLiteral("LibreTexto1"), QStringLiteral("Libre Texto 1"));
    if (texto2) dc->Decorate(QStringLiteral("LibreTexto2"), QStringLiteral("Libre Texto 2"));
    dc->Decorate(QStringLiteral("LibreFecha1"), QStringLiteral("Libre Fecha 1"));
    dc->Decorate(QStringLiteral("LibreEntero1"), QStringLiteral("Libre Entero 1"));
    dc->Decorate(QStringLiteral("LibreNumerico1"), QStringLiteral("Libre Numérico 1"));
}

Money TrAbs(Money m) { return m < Money() ? -m : m; }

} // namespace

// ------------------------------------------------------------ header

void TdcTraspasosProductosCab::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("TraspasosProductosCab"));
}

void TdcTraspasosProductosCab::DefineFields()
{
    SetCaption(QStringLiteral("Traspasos Productos Cab."));
    auto* numero = Decorate<TkxStringField>(QStringLiteral("Numero"), QStringLiteral("Número"), 10);
    numero->GetAnnex()->SetIsCode(true);
    numero->GetAnnex()->InputKind = kTrNewOnly;
    numero->SetRequired(true);
    TField* serie = Decorate(QStringLiteral("Serie"), QStringLiteral("Serie"), 3);
    serie->SetRequired(true);
    GetFieldAnnex(serie)->InputKind = kTrNewOnly;
    Decorate(QStringLiteral("Fecha"), QStringLiteral("Fecha"))->SetRequired(true);
    TrCodigo(this, QStringLiteral("Centro"), QStringLiteral("Centro"))->SetRequired(true);
    Decorate(QStringLiteral("DocumentoExterno"), QStringLiteral("Documento Externo"));
    TrCodigo(this, QStringLiteral("Proyecto"), QStringLiteral("Proyecto"))->GetAnnex()->LookupModule =
        QStringLiteral("TqzPY010");
    Decorate(QStringLiteral("Comentario"), QStringLiteral("Comentario"), 30);
    GetFieldAnnex(Decorate(QStringLiteral("Estado"), QStringLiteral("Estado")))->InputKind = kTrReadOnly;
    TrCodigo(this, QStringLiteral("AlmacenOrigen"), QStringLiteral("Almacén Origen"));
    TrCodigo(this, QStringLiteral("AlmacenDestino"), QStringLiteral("Almacén Destino"));
    TrCodigo(this, QStringLiteral("Transportista"), QStringLiteral("Transportista"));
    const std::pair<const char*, QString> trans[] = {
        {"TransMatricula", QStringLiteral("Trans. Matrícula")},   {"TransNombre", QStringLiteral("Trans. Nombre")},
        {"TransNIF", QStringLiteral("Trans. NIF")},               {"TransTelefono", QStringLiteral("Trans. Teléfono")},
        {"TransLocalizador", QStringLiteral("Trans. Localizador")},
        {"TransMatriculaCisterna", QStringLiteral("Trans. Matrícula Cisterna")},
        {"TransPrecintos", QStringLiteral("Trans. Precintos")}};
    for (const auto& [name, label] : trans)
        Decorate<TkxStringField>(QString::fromLatin1(name), label)->GetAnnex()->NullIfBlank = true;
    for (const char* name : {"OrigenEmpresa", "OrigenTipoDoc", "OrigenNumDoc", "DestinoEmpresa", "DestinoTipoDoc",
                             "DestinoNumDoc", "EnviadoATPV", "FechaActualizado"})
        GetFieldAnnex(Decorate(QString::fromLatin1(name), QString::fromLatin1(name)))->InputKind = kTrReadOnly;
    TField* creado = Decorate(QStringLiteral("FechaCreado"), QStringLiteral("Fecha Creado"));
    creado->SetRequired(true);
    GetFieldAnnex(creado)->InputKind = kTrReadOnly;
    TField* operador = Decorate(QStringLiteral("Operador"), QStringLiteral("Operador"));
    GetFieldAnnex(operador)->InputKind = kTrReadOnly;
    TrLibres(this, true);
}

void TdcTraspasosProductosCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    TrF(*this, "Serie")->SetAsInteger(1);
    TrF(*this, "Fecha")->SetAsDateTime(QDateTime(CurrentDateTime().date(), QTime(0, 0)));
}

void TdcTraspasosProductosCab::BeforePost()
{
    TkxDataComponent::BeforePost();
    const QDateTime now = CurrentDateTime();
    TrF(*this, "FechaActualizado")->SetAsDateTime(now);
    if (TrF(*this, "FechaCreado")->IsNull()) TrF(*this, "FechaCreado")->SetAsDateTime(now);
    TrF(*this, "Operador")->SetAsInteger(CurrentUserNumber());
}

bool TdcTraspasosProductosCab::DoNavigate(int direction)
{
    return NavigateByKey(direction);
}

// ------------------------------------------------------------ lines

void TdcTraspasosProductosLin::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("TraspasosProductosLin"));
}

void TdcTraspasosProductosLin::DefineFields()
{
    SetCaption(QStringLiteral("Traspasos Productos Lin."));
    const masters::TqzRegistroEmpresaActiva& company = masters::RegistroEmpresaActiva();
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"))->SetRequired(true);
    Decorate(QStringLiteral("Linea"), QStringLiteral("Línea"))->SetRequired(true);
    auto* producto = TrCodigo(this, QStringLiteral("Producto"), QStringLiteral("Producto"), 10);
    producto->GetAnnex()->UpperCase = true;
    producto->GetAnnex()->LookupModule = QStringLiteral("TqzPR010");
    Decorate(QStringLiteral("Descripcion"), QStringLiteral("Descripción"), 35);
    for (int n = 1; n <= 4; ++n)
        TrCodigo(this, QStringLiteral("Atributo%1").arg(n), QStringLiteral("Atributo %1").arg(n));
    TrCodigo(this, QStringLiteral("NumeroSerie"), QStringLiteral("Lote"))->GetAnnex()->UpperCase = true;
    Decorate(QStringLiteral("FechaCaducidad"), QStringLiteral("Fecha Caducidad"));
    TrCodigo(this, QStringLiteral("UnidadMedida"), QStringLiteral("Unidad Medida"));
    TrCodigo(this, QStringLiteral("AlmacenOrigen"), QStringLiteral("Almacén Origen"));
    TrCodigo(this, QStringLiteral("AlmacenDestino"), QStringLiteral("Almacén Destino"));
    TrFormato(Decorate(QStringLiteral("Unidades"), QStringLiteral("Unidades"), 6), company.FmtCantidad);
    TrFormato(Decorate(QStringLiteral("Cantidad"), QStringLiteral("Cantidad"), 6), company.FmtCantidad);
    TrFormato(Decorate(QStringLiteral("Envases"), QStringLiteral("Envases"), 6), QStringLiteral("#,##0.###;; "));
    Decorate(QStringLiteral("CantPorEnvase"), QStringLiteral("Cant. por Envase"));
    TrFormato(Decorate(QStringLiteral("Precio"), QStringLiteral("Precio")), company.FmtPrecioCoste);
    TField* importe = Decorate(QStringLiteral("Importe"), QStringLiteral("Importe"));
    GetFieldAnnex(importe)->InputKind = kTrReadOnly;
    TrFormato(importe, company.FmtMoneda);
    TField* neto = Decorate(QStringLiteral("PrecioNeto"), QStringLiteral("Precio Neto"));
    GetFieldAnnex(neto)->InputKind = kTrReadOnly;
    TrFormato(neto, company.FmtPrecioCoste);
    TField* porUnidad = Decorate(QStringLiteral("CantPorUnidadMedida"), QStringLiteral("Cant. por Und. Medida"));
    GetFieldAnnex(porUnidad)->InputKind = kTrReadOnly;
    TrFormato(porUnidad, company.FmtCantidad);
    Decorate(QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    GetFieldAnnex(Decorate(QStringLiteral("DimVariantes"), QStringLiteral("Dimensiones Variantes")))->InputKind = kTrReadOnly;
    TrLibres(this, false);
}

void TdcTraspasosProductosLin::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    TrF(*this, "CantPorEnvase")->SetAsFloat(1);
    TrF(*this, "Imprimir")->SetAsInteger(1);
    TrF(*this, "DimVariantes")->SetAsInteger(0);
}

void TdcTraspasosProductosLin::CalcImporte()
{
    const Money cantidad = TrF(*this, "Cantidad")->AsCurrency();
    const Money unidades = TrF(*this, "Unidades")->AsCurrency();
    const Money importe = cantidad * TrF(*this, "Precio")->AsCurrency();
    TrF(*this, "Importe")->SetAsCurrency(importe);
    const bool porUnidades = !TrF(*this, "UnidadMedida")->AsString().isEmpty() &&
                             !TrF(*this, "CantPorUnidadMedida")->AsCurrency().IsZero() && !unidades.IsZero();
    if (porUnidades) TrF(*this, "PrecioNeto")->SetAsCurrency(TrAbs(importe / unidades));
    else if (!cantidad.IsZero()) TrF(*this, "PrecioNeto")->SetAsCurrency(TrAbs(importe / cantidad));
}

Money TdcTraspasosProductosLin::UnidadesEsperadas() const
{
    const Money cantidad = TrF(*this, "Cantidad")->AsCurrency();
    if (cantidad.IsZero()) return Money();
    if (TrF(*this, "UnidadMedida")->AsString().isEmpty()) return cantidad;
    const Money factor = TrF(*this, "CantPorUnidadMedida")->AsCurrency();
    if (!factor.IsZero()) return cantidad * factor;
    if (TrF(*this, "CantPorEnvase")->AsFloat() > 0) return cantidad;
    return TrF(*this, "Unidades")->AsCurrency();
}

Money TdcTraspasosProductosLin::CantidadEsperada() const
{
    const Money unidades = TrF(*this, "Unidades")->AsCurrency();
    if (unidades.IsZero()) return TrF(*this, "Cantidad")->AsCurrency();
    const Money factor = TrF(*this, "CantPorUnidadMedida")->AsCurrency();
    if (!TrF(*this, "UnidadMedida")->AsString().isEmpty() && !factor.IsZero()) return unidades / factor;
    return unidades;
}

void TdcTraspasosProductosLin::Validate()
{
    TkxDataComponent::Validate();
    if (NoValidar) return;
    const TField* key = TrF(*this, "Producto");
    const TField* precio = TrF(*this, "Precio");
    if (precio->AsCurrency() < Money()) RaiseFieldError(precio, kTrNoNegativo, key);
    const Money cantidad = TrF(*this, "Cantidad")->AsCurrency();
    const TField* unidades = TrF(*this, "Unidades");
    if (!cantidad.IsZero() || !unidades->AsCurrency().IsZero()) {
        if (cantidad.IsZero() || unidades->AsCurrency().IsZero() || UnidadesEsperadas() != unidades->AsCurrency())
            RaiseFieldError(unidades, kTrValorIncorrecto, key);
    }
    for (const char* name : {"AlmacenOrigen", "AlmacenDestino"}) {
        const TField* almacen = TrF(*this, name);
        if (almacen->AsString().trimmed().isEmpty()) RaiseFieldError(almacen, kTrSinRellenar, key);
    }
}

void RegisterTraspasos()
{
    RegisterDataComponentClass<TdcTraspasosProductosCab>();
    RegisterDataComponentClass<TdcTraspasosProductosLin>();
}

} // namespace stock
