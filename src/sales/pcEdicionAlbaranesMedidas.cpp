// Delivery-note lines billed by measure (square metres, linear metres,
// kilograms) and the energy surcharge of a line.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxFields.h"
#include "products/dmProductos.h"
#include "products/kxCristales.h"
#include "products/kxPrecios.h"
#include "sales/dmAlbaranesVentas.h"

namespace sales {

namespace {

const char* const kAlbMedCampos[] = {"FacturacionPor", "MedidaAncho", "MedidaAlto", "ManufacturaAncho", "ManufacturaAlto"};

// Money of a measure times a price, as a currency value.
Money albmedProducto(double medida, Money precio) { return Money::FromDouble(medida * precio.ToDouble()); }

} // namespace

void TpcEdicionAlbaranesVentas::InstalarReglasMedidas()
{
    for (const char* nombre : kAlbMedCampos) {
        TField* campo = LinCampo(QString::fromLatin1(nombre));
        campo->OnValidate = [this](TField* f) { ValidarMedidas(f); };
        campo->OnChange = [this](TField*) { CalcularMedidas(); };
    }
    LinCampo(QStringLiteral("PesoBruto"))->OnChange = [this](TField*) { CalcularRecargoEnergetico(); };
}

// The product of the line in Productos, read again when another is loaded.
void TpcEdicionAlbaranesVentas::ProductoDeLinea()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    products::TdcProductos* productos = GetProductos();
    if (productos->GetActive() && !productos->IsEmpty() &&
        productos->FieldByName(QStringLiteral("Codigo"))->AsString().compare(producto, Qt::CaseInsensitive) == 0)
        return;
    productos->SelectByPKOrRaise(Variant(producto));
}

void TpcEdicionAlbaranesVentas::CalcularMedidas()
{
    if (m_calculandoMedidas) return;
    const int por = LinCampo(QStringLiteral("FacturacionPor"))->AsInteger();
    if (por == 0) return;
    TGuardaAlbaran guarda(m_calculandoMedidas);
    if (!m_cristal) m_cristal = new products::TkxCalculoMultiplesCristal(this);
    const bool libre = EsLineaSinProducto();
    m_cristal->SetMedidaA(LinCampo(QStringLiteral("MedidaAncho"))->AsFloat());
    m_cristal->SetMedidaB(LinCampo(QStringLiteral("MedidaAlto"))->AsFloat());
    double grosor = 0;
    if (libre) {
        m_cristal->SetMultiploA(1);
        m_cristal->SetMultiploB(1);
        m_cristal->SetSuperficieMinima(0);
    } else {
        ProductoDeLinea();
        m_cristal->SetMultiploA(m_productos->FieldByName(QStringLiteral("MultiploAncho"))->AsFloat());
        m_cristal->SetMultiploB(m_productos->FieldByName(QStringLiteral("MultiploAlto"))->AsFloat());
        m_cristal->SetSuperficieMinima(m_productos->FieldByName(QStringLiteral("MinimoAFacturar"))->AsFloat());
        grosor = m_productos->FieldByName(QStringLiteral("Grosor"))->AsFloat();
    }
    m_cristal->SetCantosA(LinCampo(QStringLiteral("ManufacturaAncho"))->AsInteger());
    m_cristal->SetCantosB(LinCampo(QStringLiteral("ManufacturaAlto"))->AsInteger());

    TField* cantidad = LinCampo(QStringLiteral("Cantidad"));
    TField* pesoBruto = LinCampo(QStringLiteral("PesoBruto"));
    const Money unidades = LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    switch (por) {
    case 2:
        cantidad->SetAsCurrency(CantidadPorMedida(unidades, m_cristal->CalcularMedida()));
        pesoBruto->SetAsFloat(0);
        break;
    case 1: {
        const double superficie = m_cristal->CalcularSuperficie();
        if (!LinCampo(QStringLiteral("PrecioVenta"))->AsCurrency().IsZero())
            cantidad->SetAsCurrency(CantidadPorMedida(unidades, superficie));
        else
            cantidad->SetAsCurrency(albmedProducto(superficie, unidades));
        pesoBruto->SetAsFloat(libre ? 0 : products::CalcPesoCristal(superficie, grosor));
        LinCampo(QStringLiteral("ManufacturaAncho"))->SetAsInteger(0);
        LinCampo(QStringLiteral("ManufacturaAlto"))->SetAsInteger(0);
        break;
    }
    case 3:
        cantidad->SetAsCurrency(Money());
        pesoBruto->SetAsFloat(0);
        break;
    default: break;
    }
    if (!libre) {
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantidad->AsCurrency());
        CalcularImportesLinea();
    }
}

Money TpcEdicionAlbaranesVentas::CantidadPorMedida(Money unidades, double medida)
{
    QList<Money> dtos;
    for (const char* dto : {"DtoLinea1", "DtoLinea2", "DtoLinea3", "DtoCantidad", "DtoCliente"})
        dtos << LinCampo(QString::fromLatin1(dto))->AsCurrency();
    const Money neto =
        products::ApplyDescuentosRounded(4, dtos, LinCampo(QStringLiteral("PrecioVenta"))->AsCurrency(), Money());
    if (unidades.IsZero() || neto.IsZero()) return Money();
    const int decimales = std::clamp(CabCampo(QStringLiteral("MonedaDecimales"))->AsInteger(), 0, 4);
    const Money pieza = albmedProducto(medida, neto).Rounded(decimales);
    const Money importe = unidades * pieza;
    const QString texto = QString::number(importe.ToDouble() / neto.ToDouble(), 'f', 4);
    return Money::FromSqlText(texto).value_or(Money());
}

void TpcEdicionAlbaranesVentas::ValidarMedidas(TField* campo)
{
    const int por = LinCampo(QStringLiteral("FacturacionPor"))->AsInteger();
    if (por >= 2) return;
    QList<const char*> nulos{"ManufacturaAncho", "ManufacturaAlto"};
    if (por < 1) nulos = {"MedidaAncho", "MedidaAlto", "ManufacturaAncho", "ManufacturaAlto"};
    for (const char* nombre : nulos) {
        TField* f = LinCampo(QString::fromLatin1(nombre));
        if (f->AsFloat() != 0) RaiseFieldError(f, QStringLiteral("Valor Incorrecto"), LinCampo(QStringLiteral("Linea")));
    }
    Q_UNUSED(campo);
}

void TpcEdicionAlbaranesVentas::CalcularRecargoEnergetico()
{
    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() <= 0) return;
    TField* ipv = LinCampo(QStringLiteral("IPV"));
    if (EsLineaSinProducto()) {
        ipv->SetAsCurrency(Money());
        return;
    }
    ProductoDeLinea();
    ipv->SetAsCurrency(Money());
    if (m_productos->FieldByName(QStringLiteral("RecargoEnergetico"))->AsInteger() == 1 &&
        !LinCampo(QStringLiteral("PrecioVenta"))->AsCurrency().IsZero()) {
        const double tasa = CabCampo(QStringLiteral("RecargoEnergetico"))->AsFloat();
        const double peso = LinCampo(QStringLiteral("PesoBruto"))->AsFloat();
        ipv->SetAsCurrency(Money::FromDouble(tasa * peso).Rounded(2));
    }
}

} // namespace sales
