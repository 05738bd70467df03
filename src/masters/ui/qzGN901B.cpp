#include "masters/ui/qzGN901B.h"

#include "masters/dmEmpresa.h"
#include "masters/pcEditorEmpresa.h"
#include "masters/pcNuevaEmpresa.h"
#include "masters/qzEmpresaBorrar.h"
#include "masters/qzParametrosEmpresa.h"

#include "framework/windows/kxFormPlacement.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDigitalSigner.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "portfolio/kxCCC.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>
#include <vector>

namespace masters {

namespace {

const QString kRegistryKey = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\TGN901B");
const QString kStars = QStringLiteral("************");
const QString kRestartWarning = QStringLiteral(
    "ATENCIÓN: Para que los cambios sean aplicados a los otros usuarios que estan conectados, debera pedirles que "
    "salgan y vuelvan a entrar a la aplicación");
const QColor kLightGrey(0xE9, 0xE9, 0xE9); // 15329769

// Keys of the rows that show fields of Empresa rather than parameters.
const QString kID = QStringLiteral("ID");
const QString kNombre = QStringLiteral("Nombre");
const QString kNIF = QStringLiteral("NIF");
const QString kPeriodo = QStringLiteral("PeriodoProtegido");
bool IsFieldKey(const QString& key)
{
    return key == kID || key == kNombre || key == kNIF || key == kPeriodo;
}

// One row of the sheet: its level (1 first), caption, kind, key (empty for
// a group), the editor default (nullptr: none), the choices ("|" between
// them; "@AZ": blank and the letters A to Z), the edit style (0 plain, 1
// button, 2 list of offered values) and the lookup list.
struct TFila {
    int Level;
    QString Caption;
    TkxNodeKind Kind;
    QString Key;
    const char* Default = nullptr;
    QString Items;
    uint8_t Style = 0;
    QString Lookup;
};

QStringList ItemsOf(const QString& items)
{
    if (items == QLatin1String("@AZ")) {
        QStringList list{QString()};
        for (char16_t c = u'A'; c <= u'Z'; ++c) list << QString(QChar(c));
        return list;
    }
    return items.split(u'|');
}

std::vector<TFila> Filas()
{
    std::vector<TFila> f;
    const auto add = [&](int level, const char* caption, TkxNodeKind kind, const char* key = "",
                         const char* def = nullptr, const char* items = "", uint8_t style = 0, const char* lookup = "") {
        f.push_back({level, QString::fromUtf8(caption), kind, QString::fromLatin1(key), def, QString::fromUtf8(items), style,
                     QString::fromLatin1(lookup)});
    };
    const auto group = [&](int level, const char* caption) { add(level, caption, ntGroup); };
    const auto text = [&](int level, const char* caption, const char* key) { add(level, caption, ntString, key); };
    const auto yesNo = [&](int level, const char* caption, const char* key, bool def) {
        add(level, caption, ntBoolean, key, def ? "True" : "False");
    };
    const auto lookup = [&](int level, const char* caption, const char* key, const char* list) {
        add(level, caption, ntString, key, nullptr, "", 0, list);
    };
    const auto offers = [&](int level, const char* caption, const char* key, const char* items) {
        add(level, caption, ntString, key, nullptr, items, 2);
    };

    add(1, "Codigo Empresa", ntInteger, "ID");
    add(1, "Nombre Empresa", ntString, "Nombre");
    group(1, "Datos Empresa");
    add(2, "NIF", ntString, "NIF");
    add(2, "Tipo Fiscal", ntList, "TipoFiscal", "0", "|Persona Física|Jurídica");
    text(2, "Nombre Fiscal", "NombreFiscal");
    group(2, "Datos Persona Física");
    text(3, "Nombre", "PersonaFisicaNombre");
    text(3, "Primer Apellido", "PersonaFisicaApellido1");
    text(3, "Segundo Apellido", "PersonaFisicaApellido2");
    text(2, "Domicilio", "DomicilioFiscal");
    text(2, "Población", "Poblacion");
    text(2, "Código Postal", "CPostal");
    text(2, "Provincia", "Estado");
    text(2, "Teléfono", "Telefono");
    text(2, "Fax", "Fax");
    text(2, "EMail", "Email");
    text(2, "Web", "Web");
    text(2, "Registro Mercantil", "RegistroMercantil");
    group(2, "Certificado Digital");
    add(3, "Fichero Certificado Digital", ntString, "CertificadoDigital", nullptr, "", 1);
    add(3, "Contraseña Certificado", ntString, "CertificadoContrasenya", nullptr, "", 1);

    group(1, "Almacén / Productos");
    add(2, "Permitir Movimientos Desde Fecha", ntDate, "PeriodoProtegido");
    text(2, "Almacen Principal", "AlmacenCentral");
    text(2, "Carpeta Imagenes", "CarpetaImagenesProductos");
    group(2, "Stocks");
    yesNo(3, "Avisa Stock Negativo", "AvisaStockNegativo", true);
    yesNo(3, "Permite Salidas con Stock Negativo", "PermiteSalidaStockNegativo", true);
    group(2, "Código de Barras (EAN)");
    text(3, "Caracter Inicial para Lectura Código Barras", "TPVCharLectorOptico");
    add(3, "Cód. Fabricante (2000000 para Productos Internos)", ntInteger, "NumeroEANFabricante", "0");
    group(3, "EAN Peso");
    text(4, "Dígitos Prefijo", "EANPesoDigitosPrefijo");
    add(4, "Long. Código Producto", ntInteger, "EANPesoCodigoLong", "0");
    add(4, "Long. Peso", ntInteger, "EANPesoPesoLong", "0");
    add(4, "Posición Decimales Peso", ntInteger, "EANPesoPesoPosDecimales", "0");
    yesNo(2, "Controlar Productos Fitosanitarios", "ControlarProductosFitosanitarios", false);
    group(2, "Campos Libres");
    static const QByteArray atributos[4][3] = {
        {"Atributo Titulo 1", "ProAtributo1Titulo", "ProAtributo1Mascara"},
        {"Atributo Titulo 2", "ProAtributo2Titulo", "ProAtributo2Mascara"},
        {"Atributo Titulo 3", "ProAtributo3Titulo", "ProAtributo3Mascara"},
        {"Atributo Titulo 4", "ProAtributo4Titulo", "ProAtributo4Mascara"}};
    for (int n = 0; n < 4; ++n) {
        text(3, atributos[n][0].constData(), atributos[n][1].constData());
        const QByteArray mask = "Atributo Mascara " + QByteArray::number(n + 1);
        f.push_back({3, QString::fromLatin1(mask), ntString, QString::fromLatin1(atributos[n][2]), nullptr,
                     QStringLiteral("999-999-999|000-000-000|!###0,00|!9999,99"), 2, QString()});
    }
    text(3, "Titulo Clave 1", "ProLibreClave1Titulo");
    text(3, "Titulo Clave 2", "ProLibreClave2Titulo");
    text(3, "Titulo Texto", "ProLibreTexto1Titulo");
    text(3, "Titulo Fecha", "ProLibreFecha1Titulo");
    text(3, "Titulo Numero Entero", "ProLibreEntero1Titulo");
    text(3, "Titulo Numero Decimal", "ProLibreNumerico1Titulo");
    add(2, "Base Calculo Tarifas", ntList, "BaseCalculoTarifas", "0", "|Coste Estandard|Coste Neto|Ultimo Coste");
    yesNo(2, "Sumar Impto. Especial al Coste Neto", "TratarRAEEComoCoste", true);
    offers(2, "Char Separador SubCategorias", "SepSubCategorias", ":|.");

    group(1, "Compras");
    yesNo(2, "Auto Actualizar Tarifas Proveedores", "ComprasActualizarTarifasProveedores", false);
    group(2, "Pedidos");
    yesNo(3, "Guardar Histórico de Recibidos", "PedidosComprasGuardarHistorico", false);
    yesNo(3, "Aviso de Pedidos Duplicados", "ComprasAvisarPedidosDuplicados", true);
    add(3, "Copias Pedidos", ntInteger, "CopiasPedidosCompras");
    group(2, "Campos Libres");
    text(3, "Titulo Clave 1", "ProvLibreClave1Titulo");
    text(3, "Titulo Clave 2", "ProvLibreClave2Titulo");
    text(3, "Titulo Texto 1", "ProvLibreTexto1Titulo");
    text(3, "Titulo Texto 2", "ProvLibreTexto2Titulo");
    text(3, "Titulo Fecha", "ProvLibreFecha1Titulo");
    text(3, "Titulo Numero Entero", "ProvLibreEntero1Titulo");
    text(3, "Titulo Numero Decimal", "ProvLibreNumerico1Titulo");

    group(1, "Ventas");
    add(2, "Código Cliente Contado", ntInteger, "TPVClienteContado", "0");
    lookup(2, "Código Forma Pago Contado", "FormaPagoContado", "TluFormasPago");
    lookup(2, "Tipo IRPF", "TipoIRPF", "TluTiposIRPF");
    if (TGN901B::PrecioVentaIVAIncluidoRow())
        yesNo(2, "Precio Venta con IVA Incluido", "PrecioVentaIVAIncluido", false);
    else
        yesNo(2, "Documentos con IVA Incluido", "VentasConIVAIncluido", false);
    yesNo(2, "Calcular Comisiones", "CalculoComisiones", false);
    yesNo(2, "Avisa Límite Crédito", "AvisaLimiteCredito", true);
    yesNo(2, "Activar Promociones Ventas", "PromocionesVentasActivas", false);
    group(2, "Pedidos");
    yesNo(3, "Auto Rellenar Cant. a Enviar", "PedidosVentasAutoRellenarCantEnviar", true);
    yesNo(3, "Guardar Histórico de Servidos", "PedidosGuardarHistorico", false);
    group(2, "Facturas");
    yesNo(3, "Respetar Orden Cronologico", "OrdenCronologicoFacturasVentas", true);
    add(3, "Serie Facturas Rectificativas", ntList, "SerieAbonos", "0", "@AZ");
    yesNo(3, "Contabilizar Automaticamente", "AutoContabilizarFacturasVentas", false);
    yesNo(3, "Agrupa Albaranes por Proyecto", "FacturacionAgrupaAlbaranesPorProyecto", true);
    yesNo(3, "Enlazar con Modulo de Caja", "EnlazarVentasConModuloCaja", false);
    add(3, "Importe Máximo sin NIF", ntCurrency, "TPVImporteMaxSinNIF", "0");
    group(2, "Margen");
    add(3, "Tipo Calculo Precio", ntList, "TipoCalculoMArgen", nullptr, "|Margen Sobre Coste|Margen Sobre Venta");
    add(3, "Margen Mínimo", ntFloat, "MargenMinimo");
    yesNo(3, "Avisa Margen Mínimo", "AvisaMargenMinimo", true);
    yesNo(3, "Permite Ventas con Margen Mínimo", "PermiteMargenMinimo", true);
    yesNo(3, "Permite Ventas sin Precio de Coste", "PermiteVentaACosteZero", true);
    group(2, "Copias Documentos");
    add(3, "Presupuestos", ntInteger, "CopiasPresupuestosVentas");
    add(3, "Pedidos", ntInteger, "CopiasPedidosVentas");
    add(3, "Albaranes", ntInteger, "CopiasAlbaranesVentas");
    add(3, "Facturas", ntInteger, "CopiasFacturasVentas");
    group(2, "Campos Libres");
    text(3, "Titulo Clave 1", "ClieLibreClave1Titulo");
    text(3, "Titulo Clave 2", "ClieLibreClave2Titulo");
    text(3, "Titulo Texto 1", "ClieLibreTexto1Titulo");
    text(3, "Titulo Texto 2", "ClieLibreTexto2Titulo");
    text(3, "Titulo Fecha", "ClieLibreFecha1Titulo");
    text(3, "Titulo Numero Entero", "ClieLibreEntero1Titulo");
    text(3, "Titulo Numero Decimal", "ClieLibreNumerico1Titulo");
    group(2, "TPV");
    add(3, "Serie Predeterminada", ntList, "SerieTPV", "0", "@AZ");

    group(1, "Contable");
    add(2, "Niveles Plan Contable", ntInteger, "ContableNivelesPC", "5", "5|6", 2);
    add(2, "Longitud Subcuentas", ntInteger, "ContableSubcuentasLong", "8", "8|9|10|11|12", 2);
    group(2, "Facturas Emitidas");
    add(3, "Grupos de Cuentas Clientes", ntString, "ContableGruposClientes", "43;44");
    add(3, "Grupos de Cuentas IVA Repercutido", ntString, "ContableGruposIVARepercutido", "477");
    add(3, "% IVA Habitual", ntCurrency, "ContableRepercutidoPorcIVA", "21");
    add(3, "% RE Habitual", ntCurrency, "ContableRepercutidoPorcRE", "0");
    add(3, "Cuenta IVA Repercutido Criterio Caja", ntString, "ContableCuentaIVARepercutidoCriterioCaja", "47701001");
    add(3, "Cuenta IVA Repercutido Cobro Criterio Caja", ntString, "ContableCuentaIVARepercutidoCobradoCriterioCaja",
        "47700001");
    group(2, "Facturas Recibidas");
    add(3, "Grupos de Cuentas Acreedores/Proveedores", ntString, "ContableGruposProveedores", "40;41;173;523");
    add(3, "Grupos de Cuentas IVA Soportado", ntString, "ContableGruposIVASoportado", "472");
    add(3, "% IVA Habitual", ntCurrency, "ContableSoportadoPorcIVA", "21");
    add(3, "% RE Habitual", ntCurrency, "ContableSoportadoPorcRE", "0");
    add(3, "Grupos de Cuentas IRPF", ntString, "ContableGruposIRPF", "4751");
    add(3, "Cuenta IVA Soportado Criterio Caja", ntString, "ContableCuentaIVASoportadoCriterioCaja", "47201001");
    add(3, "Cuenta IVA Soportado Pago Criterio Caja", ntString, "ContableCuentaIVASoportadoPagoCriterioCaja", "47200001");
    group(2, "Modelo 340");
    add(3, "Contador Declaración", ntInteger, "LiquidacionIVAContador", "0");
    add(3, "Declarado hasta Fecha", ntDate, "LiquidacionIVAHastaFecha");
    group(2, "Analítica");
    add(3, "Grupos", ntString, "ContableAnaliticaGrupos", "6;7");
    yesNo(3, "Activada", "ContableAnaliticaActivada", false);
    group(2, "SII");
    yesNo(3, "Inscrita en el SII", "SII_Activo", false);
    add(3, "Fecha Inicio", ntDate, "SII_FechaInicio");
    add(3, "Plazo Envío Facturas (Días Laborales)", ntInteger, "SII_DiasPlazoEnvioFacturas", "4");

    group(1, "Cartera");
    text(2, "Dias de Pago", "DiasPago");
    add(2, "Dias Crédito Circulante", ntInteger, "DiasCirculante", "58");
    text(2, "Sufijo SEPA", "SEPA_Sufijo");

    group(1, "IVA");
    lookup(2, "Tipo Habitual", "TipoIVA", "TluTiposIVA");
    yesNo(2, "Régimen Criterio IVA de Caja", "RegimenCriterioIVACaja", false);

    group(1, "Intrastat");
    yesNo(2, "Declarar Compras (Flujo Introducción)", "IntrastatCompras", false);
    yesNo(2, "Declarar Ventas (Flujo Expedición)", "IntrastatVentas", false);

    group(1, "Taller");
    add(2, "Tipo", ntList, "OTTipo", "0", "General|Vehículos");
    add(2, "Tipo Identificación Máquina/Vehículo", ntList, "OTClave", "0", "|Cód Máquina|Nº Bastidor|Nº Matrícula");
    // The series the settings use when none is stored, so that opening and
    // saving a company does not change its work-order series.
    static const QByteArray otSerie = QByteArray::number(DefaultOTSerie());
    add(2, "Serie Ordenes de Trabajo", ntList, "OTSerie", otSerie.constData(), "@AZ");
    lookup(2, "Grupo Contable Negocio Taller", "GrupoContableNegoTaller", "TluGruposContablesNegocio");

    group(1, "Alquiler");
    lookup(2, "Grupo Contable Negocio Alquiler", "GrupoContableNegoAlquiler", "TluGruposContablesNegocio");
    add(2, "% Dto. Cliente en Contratos", ntList, "AlquilerDtoCliente", "0",
        "Copiar % del Último Contrato|Copiar % de la Ficha del Cliente|No Rellenar Automáticamente");

    group(1, "Cristalerias");
    add(2, "Recargo Energético", ntFloat, "RecargoEnergetico", "0");

    group(1, "Sistema");
    text(2, "Carpeta Vinculos", "CarpetaVinculos");
    lookup(2, "Grupo Contable Producto Estándard", "GrupoContableProd", "TluGruposContablesProductos");
    lookup(2, "Grupo Contable Negocio Estándard", "GrupoContableNego", "TluGruposContablesNegocio");
    group(2, "Formatos Impresión Documentos");
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        f.push_back({3, QStringLiteral("Serie ") + QChar(c), ntString, QStringLiteral("SerieFmtDoc") + QChar(c), nullptr,
                     QString(), 0, QStringLiteral("TluFormatosDocumentosCab")});
    group(2, "Formato Visulaización Números");
    static const char* const formats[][2] = {
        {"Monetario", "FmtMoneda"},       {"Cantidad", "FmtCantidad"},         {"Stocks", "FmtStocks"},
        {"Precio Coste", "FmtPrecioCoste"}, {"Precio Venta", "FmtPrecioVenta"}, {"Dtos.", "FmtDtos"},
        {"% Impuestos", "FmtPorcImptos"}, {"% Comisión", "FmtPorcComis"},     {"% Margen", "FmtMargen"},
        {"Peso", "FmtPeso"},              {"Volumen", "FmtVolumen"},           {"Número Entero", "FmtEntero"},
        {"Número Flotante", "FmtFlotante"}, {"Cotización", "FmtCotizacion"}};
    for (const auto& fmt : formats)
        offers(3, fmt[0], fmt[1], "#,##0;; |#,##0.00##;; |#,##0.0000;; |#,##0.00;(#,##0.00); ");
    group(2, "Colores");
    add(3, "Color Escritorio (0=Estandard)", ntInteger, "ColorEscritorio", "0", "", 1);
    return f;
}

// A number written the way the settings read it back (the program's
// decimal separator).
QString DecimalText(double value)
{
    return QString::number(value, 'g', 15).replace(u'.', DecimalSeparator());
}

bool YesText(const QString& text)
{
    const QString t = text.trimmed();
    return t.compare(u"S", Qt::CaseInsensitive) == 0 || t.compare(u"Si", Qt::CaseInsensitive) == 0 ||
           t.compare(u"Sí", Qt::CaseInsensitive) == 0;
}

// The whole number typed in a row (EStop when it is none).
int TypedInteger(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw EStop(kxDSheet::InvalidNumber.arg(text.trimmed()));
    return v;
}

} // namespace

TGN901B::TPasswordDialog& TGN901B::PasswordDialogHook()
{
    static TPasswordDialog hook;
    return hook;
}

TGN901B::TRestrictedCheck& TGN901B::RestrictedCheckHook()
{
    static TRestrictedCheck hook;
    return hook;
}

bool TGN901B::PrecioVentaIVAIncluidoRow()
{
    TkxApplicationRegistry reg(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"));
    return reg.ReadInteger(QStringLiteral("PrecioVentaIVAIncluido"), 0) != 0;
}

TGN901B::TGN901B(QWidget* parent, TkxConnection* connection)
    : QDialog(parent), m_editor(std::make_unique<TpcEditorEmpresa>(connection))
{
    setObjectName(QStringLiteral("GN901B"));
    setWindowTitle(QStringLiteral("Datos Empresa"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kLightGrey);
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(714, 275);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sheet = new TkxDataSheet(this);
    m_sheet->setObjectName(QStringLiteral("Sheet"));
    m_sheet->SetColor(Qt::white);
    m_sheet->SetFixedColor(kLightGrey);
    QPalette captions = m_sheet->palette();
    captions.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy captions
    m_sheet->setPalette(captions);
    m_sheet->setFrameShape(QFrame::NoFrame);
    // The caption column is set against the width the sheet will have.
    m_sheet->resize(714, 235);
    m_sheet->SetCaptionWidth(300);
    layout->addWidget(m_sheet, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelBotones"));
    auto* buttons = new QHBoxLayout(bottom);
    m_btnBorrar = new QPushButton(QStringLiteral("Borrar"), bottom);
    m_btnBorrar->setObjectName(QStringLiteral("btnBorrar"));
    m_btnBorrar->setVisible(false);
    m_btnAceptar = new QPushButton(QStringLiteral("Aceptar"), bottom);
    m_btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    m_btnAceptar->setDefault(true);
    m_btnCancelar = new QPushButton(QStringLiteral("Cancelar"), bottom);
    m_btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addWidget(m_btnBorrar);
    buttons->addStretch(1);
    buttons->addWidget(m_btnAceptar);
    buttons->addWidget(m_btnCancelar);
    layout->addWidget(bottom);
    connect(m_btnAceptar, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(m_btnCancelar, &QPushButton::clicked, this, [this] { PressCancel(); });
    connect(m_btnBorrar, &QPushButton::clicked, this, [this] { PressDelete(); });
}

TGN901B::~TGN901B() = default;

TkxDataSheetNode* TGN901B::Row(const QString& key) const
{
    return m_sheet->NodeByName(key);
}

void TGN901B::PrepareEdit()
{
    m_editor->OpenForEdit(Empresa);
    m_creating = false;
    setWindowTitle(QString::number(Empresa) + QStringLiteral(" - ") + m_editor->GetNombre());
    BuildSheet();
    FillSheet();
    RememberFirstValues();
    m_btnBorrar->setVisible(true);
}

void TGN901B::PrepareCreate(bool firstCompany)
{
    m_editor->OpenForCreate(firstCompany);
    m_creating = true;
    m_firstCompany = firstCompany;
    setWindowTitle(QStringLiteral("Crear Empresa"));
    BuildSheet();
    FillSheet();
    RememberFirstValues();
}

bool TGN901B::EditCompany()
{
    PrepareEdit();
    return exec() == QDialog::Accepted;
}

bool TGN901B::CreateCompany(bool firstCompany)
{
    PrepareCreate(firstCompany);
    return exec() == QDialog::Accepted;
}

void TGN901B::RememberFirstValues()
{
    m_firstNiveles = Row(QStringLiteral("ContableNivelesPC"))->GetAsInteger();
    m_firstLongitud = Row(QStringLiteral("ContableSubcuentasLong"))->GetAsInteger();
    m_firstAnalitica = Row(QStringLiteral("ContableAnaliticaActivada"))->GetValue().ToBool();
}

void TGN901B::BuildSheet()
{
    m_sheet->BeginUpdate();
    m_sheet->Clear();
    std::vector<TkxDataSheetNode*> parents{m_sheet->Root()};
    for (const TFila& fila : Filas()) {
        parents.resize(fila.Level);
        TkxDataSheetNode* node = m_sheet->AddChild(parents.back(), fila.Caption, fila.Kind, fila.Key);
        if (fila.Kind == ntGroup) parents.push_back(node);
        if (!fila.Items.isEmpty()) node->Items() = ItemsOf(fila.Items);
        node->EditStyle = fila.Style;
        if (fila.Kind == ntList) node->EditStyle = 2;
        if (!fila.Lookup.isEmpty()) node->LookupListClass = LookUpListClassByName(fila.Lookup);
        if (fila.Default) node->ItemData = QString::fromUtf8(fila.Default);
    }
    Row(kID)->SetReadOnly(!m_creating);
    Row(QStringLiteral("CertificadoContrasenya"))->SetReadOnly(true);
    SetHandlers();
    m_sheet->FullExpand();
    m_sheet->EndUpdate();
}

void TGN901B::FillSheet()
{
    const TListaParametros& lista = m_editor->Lista();
    m_sheet->BeginUpdate();
    for (int i = 1; i < m_sheet->ItemCount(); ++i) {
        TkxDataSheetNode* node = m_sheet->Items(i);
        const QString& key = node->Name();
        if (node->Kind() == ntGroup || key.isEmpty()) continue;
        const auto onSetText = std::move(node->OnSetText); // filling is no typing
        node->OnSetText = nullptr;
        const auto onChange = std::move(node->OnChange);
        node->OnChange = nullptr;
        const QString* def = std::any_cast<QString>(&node->ItemData);
        if (key == kID) node->SetValue(Variant(m_editor->GetID()));
        else if (key == kNombre) node->SetValue(Variant(m_editor->GetNombre()));
        else if (key == kNIF) node->SetValue(Variant(m_editor->GetNIF()));
        else if (key == kPeriodo) {
            const QDateTime d = m_editor->GetPeriodoProtegido();
            node->SetValue(d.isNull() ? Variant() : Variant(d));
        } else if (key == QLatin1String("CertificadoContrasenya")) {
            m_certPassword = lista.Value(key);
            node->SetValue(Variant(m_certPassword.isEmpty() ? QString() : kStars));
        } else if (key == QLatin1String("SepSubCategorias")) {
            const QString v = lista.Value(key).trimmed();
            node->SetValue(Variant(v.isEmpty() ? QStringLiteral(":") : v.left(1)));
        } else if (key == QLatin1String("SEPA_Sufijo")) {
            node->SetValue(Variant(lista.TextOr(key, QStringLiteral("000"))));
        } else {
            switch (node->Kind()) {
            case ntBoolean: node->SetValue(Variant(lista.Bool(key, def && *def == QLatin1String("True")))); break;
            case ntList:
            case ntInteger: {
                const std::optional<int64_t> v = ParametroToInteger(lista.Value(key));
                if (v && *v >= INT_MIN && *v <= INT_MAX) node->SetValue(Variant(static_cast<int>(*v)));
                else if (def) node->SetValue(Variant(def->toInt()));
                else node->SetValue(Variant());
                break;
            }
            case ntFloat: {
                const QString v = lista.Value(key);
                if (!v.trimmed().isEmpty()) node->SetValue(Variant(TextToFloat(v)));
                else if (def) node->SetValue(Variant(def->toDouble()));
                else node->SetValue(Variant());
                break;
            }
            case ntCurrency:
                if (key == QLatin1String("TPVImporteMaxSinNIF")) {
                    node->SetValue(Variant(TextToCurr(lista.Value(key))));
                } else {
                    // The percentages are read as whole numbers.
                    const std::optional<int64_t> v = ParametroToInteger(lista.Value(key));
                    node->SetValue(Variant(Money::FromInt(v ? *v : def->toLongLong())));
                }
                break;
            case ntDate: {
                const QDate d = ParametroToDate(lista.Value(key));
                node->SetValue(d.isValid() ? Variant(QDateTime(d, QTime(0, 0))) : Variant());
                break;
            }
            default: {
                const QString v = lista.Value(key);
                node->SetValue(Variant(v.isEmpty() && def ? *def : v));
                break;
            }
            }
        }
        node->OnSetText = onSetText;
        node->OnChange = onChange;
    }
    m_sheet->EndUpdate();
}

void TGN901B::SetHandlers()
{
    Row(kNIF)->OnSetText = [](TkxDataSheetNode* node, const QString& text) {
        if (text.trimmed().isEmpty()) {
            node->SetValue(Variant(QString()));
            return;
        }
        if (!portfolio::ValidarNIFPais(1, QString(), text) &&
            !ConfirmYesNo(QStringLiteral("Este NIF podria ser incorrecto ¿Confirma el NIF?"), QString(), 1))
            return;
        node->SetValue(Variant(portfolio::StripToAlphanumeric(text)));
    };
    Row(QStringLiteral("ContableNivelesPC"))->OnSetText = [](TkxDataSheetNode* node, const QString& text) {
        const int v = TypedInteger(text);
        CheckNivelesPlanContable(v);
        node->SetValue(Variant(v));
    };
    Row(QStringLiteral("ContableSubcuentasLong"))->OnSetText = [this](TkxDataSheetNode* node, const QString& text) {
        const int v = TypedInteger(text);
        CheckLongitudSubcuentas(v, m_firstLongitud);
        node->SetValue(Variant(v));
    };
    const auto askSwitchOff = [](const QString& question) {
        return [question](TkxDataSheetNode* node, const QString& text) {
            const bool yes = YesText(text);
            if (!yes && node->GetValue().ToBool() && !ConfirmYesNo(question, QString(), 2)) return;
            node->SetValue(Variant(yes));
        };
    };
    Row(QStringLiteral("AvisaLimiteCredito"))->OnSetText = askSwitchOff(QStringLiteral(
        "Si desactiva esta opción, la aplicación VAVAZ SQL no le avisara de los excesos del límite de crédito durante "
        "la entrada de los Pedidos y Albaranes ¿Confirma la desactivación de los avisos?"));
    Row(QStringLiteral("OrdenCronologicoFacturasVentas"))->OnSetText = askSwitchOff(QStringLiteral(
        "Si desactiva esta opción, la aplicación VAVAZ SQL no le avisara al facturar si la fecha de la factura no "
        "respeta el orden cronologico.\r\n\r\nATENCION: El no respetar el orden cronologico puede conllevar sanciones "
        "fiscales\r\n\r\n¿Confirma la desactivación de los avisos?"));
    Row(QStringLiteral("LiquidacionIVAContador"))->OnSetText = [this](TkxDataSheetNode* node, const QString& text) {
        const Variant v = text.trimmed().isEmpty() ? Variant(0) : Variant(TypedInteger(text));
        const int old = node->GetAsInteger();
        if (old != 0 && v.ToInt() != old && !m_asking) {
            m_asking = true;
            const bool yes = ConfirmYesNo(
                QStringLiteral("¿Confirma que desea Cambiar el \"Contador de Declaraciones\"?"), QString(), 1);
            m_asking = false;
            if (!yes) return;
        }
        node->SetValue(v);
    };
    Row(QStringLiteral("LiquidacionIVAHastaFecha"))->OnSetText = [this](TkxDataSheetNode* node, const QString& text) {
        const QDateTime d = UserTextToDate(CompleteTypedDay(text));
        const Variant v = d.isValid() ? Variant(QDateTime(d.date(), QTime(0, 0))) : Variant();
        const Variant old = node->GetValue();
        if (!old.IsEmpty() && old.ToDateTime().isValid() && old.ToDateTime().date() != d.date() && !m_asking) {
            m_asking = true;
            const bool yes = ConfirmYesNo(
                QStringLiteral("¿Confirma que desea Cambiar el valor de \"Declarado hasta Fecha\"?"), QString(), 1);
            m_asking = false;
            if (!yes) return;
        }
        node->SetValue(v);
    };
    Row(QStringLiteral("ColorEscritorio"))->OnButtonClick = [](TkxDataSheetNode* node) {
        const int c = node->GetAsInteger();
        const QColor start(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        const QColor chosen = QColorDialog::getColor(start, node->Sheet());
        if (chosen.isValid()) node->SetValue(Variant(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
    };
    Row(QStringLiteral("CertificadoDigital"))->OnButtonClick = [this](TkxDataSheetNode* node) {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), node->GetValue().ToString(),
            QStringLiteral("X.509 certificates (*.cer *.csr *.crt *.pem *.pfx *.spc *.p7b *.p12);;All Files (*)"));
        if (file.isEmpty()) return;
        node->SetValue(Variant(file));
        AskCertificatePassword();
    };
    Row(QStringLiteral("CertificadoContrasenya"))->OnButtonClick = [this](TkxDataSheetNode*) { AskCertificatePassword(); };
}

void TGN901B::AskCertificatePassword()
{
    QString password;
    const TPasswordDialog& dialog = PasswordDialogHook();
    if (!dialog || !dialog(QStringLiteral("Introducir contraseña certificado digital"), password)) return;
    TkxDataSheetNode* row = Row(QStringLiteral("CertificadoContrasenya"));
    row->SetValue(Variant(QString()));
    m_certPassword.clear();
    {
        TkxHourglass hourglass;
        TDigitalSigner signer;
        signer.CertificateFile = Row(QStringLiteral("CertificadoDigital"))->GetValue().ToString().trimmed();
        signer.CertificatePassword = password;
        signer.CanLoadCertificate(); // raises when the certificate does not open
    }
    ShowMessageKind(QStringLiteral("Test de lectura del \"Certificado Digital\" pasado correctamente"), QString(),
                    TMsgDlgType::mtInformation);
    // Kept sealed, as the company parameters store it.
    m_certPassword = SealSecret(password);
    row->SetValue(Variant(kStars));
}

void TGN901B::WriteList()
{
    TListaParametros& lista = m_editor->Lista();
    for (int i = 1; i < m_sheet->ItemCount(); ++i) {
        TkxDataSheetNode* node = m_sheet->Items(i);
        const QString& key = node->Name();
        if (node->Kind() == ntGroup || key.isEmpty() || IsFieldKey(key)) continue;
        const Variant v = node->GetValue();
        QString text;
        if (key == QLatin1String("CertificadoContrasenya")) {
            text = m_certPassword;
        } else if (v.IsEmpty()) {
            text.clear();
        } else {
            switch (node->Kind()) {
            case ntBoolean: text = v.ToBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
            case ntList:
            case ntInteger: text = QString::number(v.ToInt64()); break;
            case ntFloat: text = DecimalText(v.ToDouble()); break;
            case ntCurrency: text = DecimalText(v.ToMoney().ToDouble()); break;
            case ntDate: {
                const QDateTime d = v.ToDateTime();
                text = d.isValid() ? d.date().toString(QStringLiteral("dd-MM-yyyy")) : QString();
                break;
            }
            default: text = v.ToString(); break;
            }
        }
        lista.SetValue(key, text);
    }
}

bool TGN901B::CloseQuery()
{
    std::optional<TpcEditorEmpresa::TCambioSubcuentas> cambio;
    if (!m_creating) {
        const bool analitica = Row(QStringLiteral("ContableAnaliticaActivada"))->GetValue().ToBool();
        if (analitica != m_firstAnalitica) {
            const QString q = analitica ? QStringLiteral("¿Confirma la Activación de la Contabilidad Analítica?")
                                        : QStringLiteral("¿Confirma la Desactivación de la Contabilidad Analítica?");
            if (!ConfirmYesNo(q, QString(), 2)) return false;
            m_chartChanged = true;
            m_activateAnalytics = analitica;
        }
        if (Row(QStringLiteral("ContableNivelesPC"))->GetAsInteger() != m_firstNiveles) {
            if (!ConfirmYesNo(QStringLiteral("¿Confirma el cambio de Niveles del Plan Contable?"), QString(), 2))
                return false;
            m_chartChanged = true;
        }
        const int longitud = Row(QStringLiteral("ContableSubcuentasLong"))->GetAsInteger();
        if (longitud != m_firstLongitud) {
            if (!ConfirmYesNo(QStringLiteral("¿Confirma el cambio de la longitud de las subcuentas?"), QString(), 2))
                return false;
            cambio = TpcEditorEmpresa::TCambioSubcuentas{m_firstLongitud, longitud};
        }
    }
    const bool creating = m_creating;
    {
        TkxHourglass hourglass;
        WriteList();
        const QDateTime periodo = Row(kPeriodo)->GetValue().IsEmpty() ? QDateTime() : Row(kPeriodo)->GetValue().ToDateTime();
        if (!m_editor->Save(Row(kID)->GetAsInteger(), Row(kNombre)->GetValue().ToString(),
                            Row(kNIF)->GetValue().ToString(), periodo, cambio))
            return false;
        if (creating) SeedNewCompany(m_editor->Connection(), m_editor->Company());
    }
    if (!creating) ShowWarning(kRestartWarning);
    if (OnReloadCompany) OnReloadCompany();
    if (!creating && m_activateAnalytics) {
        const TChartOfAccountsSteps& steps = ChartOfAccountsSteps();
        if (steps.ActivateAnalytics)
            steps.ActivateAnalytics(m_editor->Connection(), m_editor->Company(),
                                    Row(QStringLiteral("ContableAnaliticaGrupos"))->GetValue().ToString());
    }
    m_creating = false;
    return true;
}

void TGN901B::PressOk()
{
    m_sheet->PostEditValue();
    if (CloseQuery()) done(QDialog::Accepted);
}

void TGN901B::PressCancel()
{
    if (m_creating && m_firstCompany) RaiseStop(QStringLiteral("Debe crear al menos una Empresa"));
    m_editor->Cancel();
    done(QDialog::Rejected);
}

void TGN901B::reject()
{
    PressCancel();
}

void TGN901B::PressDelete()
{
    if (m_creating) return;
    CheckCompanyAdministration();
    const TRestrictedCheck& check = RestrictedCheckHook();
    if (!check) throw EAbort(QString());
    check(CurrentUserLogin());
    const QString name = m_editor->GetNombre();
    if (!ConfirmYesNo(QStringLiteral("¿Esta seguro que desea borrar la empresa: ") + name + QStringLiteral("?"),
                      QStringLiteral("A T E N C I O N"), 2))
        return;
    if (!ConfirmYesNo(
            QStringLiteral("¿Ha efectuado una copia de seguridad de la Base de Datos antes de borrar la empresa?"),
            QString(), 2))
        return;
    {
        TkxHourglass hourglass;
        m_editor->Cancel();
        TEmpresaBorrar borrar(&m_editor->Connection());
        borrar.DeleteCompany(m_editor->Company());
    }
    m_deleted = true;
    done(QDialog::Rejected);
}

void TGN901B::showEvent(QShowEvent* event)
{
    if (!m_positionRestored) {
        m_positionRestored = true;
        RestoreFramePlacement(this, kRegistryKey);
    }
    QDialog::showEvent(event);
}

void TGN901B::done(int result)
{
    SaveFramePlacement(this, kRegistryKey);
    QDialog::done(result);
}

} // namespace masters
