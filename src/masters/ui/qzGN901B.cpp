/*
 * Shows the data and settings of one company as a tree of rows, and creates, changes or deletes
 * that company through m_editor. A table of TOpcionEmpresa entries drives it: BuildSheet makes a
 * row for each, FillSheet loads the values from the editor, handlers check what is typed, and
 * WriteList puts the values back before the editor saves. The values noted right after filling let
 * CloseQuery ask about changes to the chart of accounts. The certificate password stays outside
 * the sheet, in m_certPassword, and its row shows only stars.
 */
#include "masters/ui/qzGN901B.h"

#include "masters/dmEmpresa.h"
#include "masters/pcEditorEmpresa.h"
#include "masters/pcNuevaEmpresa.h"
#include "masters/qzEmpresaBorrar.h"
#include "masters/qzOpcionesEmpresa.h"
#include "masters/qzParametrosEmpresa.h"

#include "framework/windows/kxFormPlacement.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDigitalSigner.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>


namespace masters {

namespace {

const QString kRegistryKey = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\TGN901B");
// Shown in place of a stored certificate password, whatever its length; it must not reach the
// parameter list, so WriteList takes that value from m_certPassword.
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
// These rows travel as arguments of the editor's Save, so WriteList must leave them out of the
// parameter list.
bool IsFieldKey(const QString& key)
{
    return key == kID || key == kNombre || key == kNIF || key == kPeriodo;
}

// masters' rows of the sheet, in order: the company row's fields, its
// identity, and the options masters keeps; the areas' rows follow, each in
// its groups (qzOpcionesEmpresa.h).
QList<TOpcionEmpresa> FilasMasters()
{
    using T = TOpcionTipo;
    QList<TOpcionEmpresa> f;
    QStringList grupo;
    // Appends a row under the current group path and returns a pointer to it, so that a caller can
    // set one more member, such as Boton. The pointer is good only until the next append, which
    // may move the list's elements; use it at once and do not keep it.
    const auto add = [&](const char* caption, T kind, const char* key, Variant def = Variant(), QStringList values = {}) {
        TOpcionEmpresa o = Fila(grupo, QString::fromUtf8(caption), kind, QString::fromLatin1(key), values);
        o.Defecto = std::move(def);
        f << o;
        return &f.last();
    };
    const auto text = [&](const char* caption, const char* key) { add(caption, T::Texto, key); };
    const auto yesNo = [&](const char* caption, const char* key, bool def) { add(caption, T::SiNo, key, Variant(def)); };
    const auto lookup = [&](const char* caption, const char* key, const char* list) {
        add(caption, T::Texto, key)->ListaBusqueda = QString::fromLatin1(list);
    };
    // Sets the group path for the rows added after it, until the next call. The rows before the
    // first call have an empty path and hang directly from the sheet's root.
    const auto in = [&](std::initializer_list<const char*> groups) {
        grupo.clear();
        for (const char* g : groups) grupo << QString::fromUtf8(g);
    };
    // A leading bar gives an empty first entry: "|Persona Física|Jurídica" splits into a blank at
    // position 0, Persona Física at 1 and Jurídica at 2. Reordering the items would shift these
    // positions.
    const auto choices = [](const char* items) { return QString::fromUtf8(items).split(u'|'); };

    add("Codigo Empresa", T::Entero, "ID");
    add("Nombre Empresa", T::Texto, "Nombre");
    in({"Datos Empresa"});
    add("NIF", T::Texto, "NIF");
    add("Tipo Fiscal", T::Lista, "TipoFiscal", Variant(0), choices("|Persona Física|Jurídica"));
    text("Nombre Fiscal", "NombreFiscal");
    in({"Datos Empresa", "Datos Persona Física"});
    text("Nombre", "PersonaFisicaNombre");
    text("Primer Apellido", "PersonaFisicaApellido1");
    text("Segundo Apellido", "PersonaFisicaApellido2");
    // Going back to an earlier path adds to the same group: BuildSheet finds the node by its path
    // and makes no second one. These rows therefore follow the "Datos Persona Física" subgroup
    // inside "Datos Empresa".
    in({"Datos Empresa"});
    text("Domicilio", "DomicilioFiscal");
    text("Población", "Poblacion");
    text("Código Postal", "CPostal");
    text("Provincia", "Estado");
    text("Teléfono", "Telefono");
    text("Fax", "Fax");
    text("EMail", "Email");
    text("Web", "Web");
    text("Registro Mercantil", "RegistroMercantil");
    in({"Datos Empresa", "Certificado Digital"});
    // Boton gives the row a button, and SetHandlers must attach the click handler under the same
    // key.
    add("Fichero Certificado Digital", T::Texto, "CertificadoDigital")->Boton = true;
    add("Contraseña Certificado", T::Texto, "CertificadoContrasenya")->Boton = true;

    in({"Almacén / Productos"});
    add("Permitir Movimientos Desde Fecha", T::Fecha, "PeriodoProtegido");
    text("Carpeta Imagenes", "CarpetaImagenesProductos");
    in({"Almacén / Productos", "Stocks"});
    yesNo("Avisa Stock Negativo", "AvisaStockNegativo", true);
    yesNo("Permite Salidas con Stock Negativo", "PermiteSalidaStockNegativo", true);
    in({"Almacén / Productos", "Código de Barras (EAN)"});
    text("Caracter Inicial para Lectura Código Barras", "TPVCharLectorOptico");
    in({"Almacén / Productos", "Código de Barras (EAN)", "EAN Peso"});
    text("Dígitos Prefijo", "EANPesoDigitosPrefijo");
    add("Long. Código Producto", T::Entero, "EANPesoCodigoLong", Variant(0));
    add("Long. Peso", T::Entero, "EANPesoPesoLong", Variant(0));
    add("Posición Decimales Peso", T::Entero, "EANPesoPesoPosDecimales", Variant(0));

    in({"Ventas"});
    add("Código Cliente Contado", T::Entero, "TPVClienteContado", Variant(0));
    lookup("Tipo IRPF", "TipoIRPF", "TluTiposIRPF");
    in({"Ventas", "Facturas"});
    add("Importe Máximo sin NIF", T::Importe, "TPVImporteMaxSinNIF", Variant(Money()));
    in({"Ventas", "TPV"});
    add("Serie Predeterminada", T::Lista, "SerieTPV", Variant(0), ValoresSeries());

    in({"Contable"});
    // An integer row with a list of values: the list offers 5 and 6, while typed text still goes
    // through the row's handler, which parses and checks it.
    add("Niveles Plan Contable", T::Entero, "ContableNivelesPC", Variant(5), choices("5|6"));
    add("Longitud Subcuentas", T::Entero, "ContableSubcuentasLong", Variant(8), choices("8|9|10|11|12"));
    in({"Contable", "Modelo 340"});
    add("Contador Declaración", T::Entero, "LiquidacionIVAContador", Variant(0));
    add("Declarado hasta Fecha", T::Fecha, "LiquidacionIVAHastaFecha");
    in({"Contable", "Analítica"});
    add("Grupos", T::Texto, "ContableAnaliticaGrupos", Variant(QStringLiteral("6;7")))->Boton = true;
    yesNo("Activada", "ContableAnaliticaActivada", false);
    in({"Contable", "SII"});
    yesNo("Inscrita en el SII", "SII_Activo", false);
    add("Fecha Inicio", T::Fecha, "SII_FechaInicio");
    add("Plazo Envío Facturas (Días Laborales)", T::Entero, "SII_DiasPlazoEnvioFacturas", Variant(4));

    in({"Cartera"});
    text("Dias de Pago", "DiasPago");
    add("Dias Crédito Circulante", T::Entero, "DiasCirculante", Variant(58));
    add("Sufijo SEPA", T::Texto, "SEPA_Sufijo", Variant(QStringLiteral("000")));

    in({"IVA"});
    lookup("Tipo Habitual", "TipoIVA", "TluTiposIVA");
    yesNo("Régimen Criterio IVA de Caja", "RegimenCriterioIVACaja", false);

    in({"Intrastat"});
    yesNo("Declarar Compras (Flujo Introducción)", "IntrastatCompras", false);
    yesNo("Declarar Ventas (Flujo Expedición)", "IntrastatVentas", false);

    in({"Taller"});
    add("Tipo", T::Lista, "OTTipo", Variant(0), choices("General|Vehículos"));
    add("Tipo Identificación Máquina/Vehículo", T::Lista, "OTClave", Variant(0), choices("|Cód Máquina|Nº Bastidor|Nº Matrícula"));
    // The series the settings use when none is stored, so that opening and
    // saving a company does not change its work-order series.
    add("Serie Ordenes de Trabajo", T::Lista, "OTSerie", Variant(DefaultOTSerie()), ValoresSeries());
    lookup("Grupo Contable Negocio Taller", "GrupoContableNegoTaller", "TluGruposContablesNegocio");

    in({"Alquiler"});
    lookup("Grupo Contable Negocio Alquiler", "GrupoContableNegoAlquiler", "TluGruposContablesNegocio");
    add("% Dto. Cliente en Contratos", T::Lista, "AlquilerDtoCliente", Variant(0),
        choices("Copiar % del Último Contrato|Copiar % de la Ficha del Cliente|No Rellenar Automáticamente"));

    in({"Cristalerias"});
    add("Recargo Energético", T::Decimal, "RecargoEnergetico", Variant(0.0));

    // The online shop's links: PrestaShop when its address is set, else
    // Vumo when its database is.
    in({"eCommerce", "PrestaShop"});
    text("URL", "PrestaShopURL");
    text("Token Productos", "PrestaShopTokenProductos");
    text("Token Clientes", "PrestaShopTokenClientes");
    text("Token Pedidos", "PrestaShopTokenPedidos");
    in({"eCommerce", "Vumo"});
    text("Base de Datos", "ConnectDatabase");
    text("URL Backoffice", "URLBackoffice");

    in({"Sistema"});
    text("Carpeta Vinculos", "CarpetaVinculos");
    lookup("Grupo Contable Producto Estándard", "GrupoContableProd", "TluGruposContablesProductos");
    lookup("Grupo Contable Negocio Estándard", "GrupoContableNego", "TluGruposContablesNegocio");
    in({"Sistema", "Formatos Impresión Documentos"});
    // One row for each series from A to Z, with keys from SerieFmtDocA to SerieFmtDocZ. They are
    // built without add because caption and key are put together here, while add takes plain
    // literals.
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        TOpcionEmpresa o = Fila(grupo, QStringLiteral("Serie ") + QChar(c), T::Texto, QStringLiteral("SerieFmtDoc") + QChar(c));
        o.ListaBusqueda = QStringLiteral("TluFormatosDocumentosCab");
        f << o;
    }
    in({"Sistema", "Formato Visulaización Números"});
    static const char* const formats[][2] = {
        {"Monetario", "FmtMoneda"},       {"Cantidad", "FmtCantidad"},         {"Stocks", "FmtStocks"},
        {"Precio Coste", "FmtPrecioCoste"}, {"Precio Venta", "FmtPrecioVenta"}, {"Dtos.", "FmtDtos"},
        {"% Impuestos", "FmtPorcImptos"}, {"% Comisión", "FmtPorcComis"},     {"% Margen", "FmtMargen"},
        {"Peso", "FmtPeso"},              {"Volumen", "FmtVolumen"},           {"Número Entero", "FmtEntero"},
        {"Número Flotante", "FmtFlotante"}, {"Cotización", "FmtCotizacion"}};
    // Each format row offers the same four patterns. The blank before a bar belongs to the
    // pattern, since the split does not trim.
    for (const auto& fmt : formats)
        add(fmt[0], T::Texto, fmt[1], Variant(), choices("#,##0;; |#,##0.00##;; |#,##0.0000;; |#,##0.00;(#,##0.00); "));
    in({"Sistema", "Colores"});
    add("Color Escritorio (0=Estandard)", T::Entero, "ColorEscritorio", Variant(0))->Boton = true;
    return f;
}

// Every row of the sheet: masters', then those of each area's settings
// loader that the editor shows.
QList<TOpcionEmpresa> Filas()
{
    QList<TOpcionEmpresa> f = FilasMasters();
    // An entry without a title gets no row, so WriteList never touches it. An entry without a
    // Visible test is shown.
    for (const TCompanySettingsLoader& loader : CompanySettingsLoaders())
        for (const TOpcionEmpresa& o : loader.Opciones)
            if (!o.Titulo.isEmpty() && (!o.Visible || o.Visible())) f << o;
    return f;
}

// Amounts and percentages share the currency kind; texts and single characters leave the switch
// and become plain strings.
TkxNodeKind NodeKind(TOpcionTipo tipo)
{
    using T = TOpcionTipo;
    switch (tipo) {
    case T::SiNo: return ntBoolean;
    case T::Entero: return ntInteger;
    case T::Lista: return ntList;
    case T::Importe:
    case T::Porcentaje: return ntCurrency;
    case T::Decimal: return ntFloat;
    case T::Fecha: return ntDate;
    case T::Texto:
    case T::Caracter: break;
    }
    return ntString;
}

// Takes "S", "Si" or "Sí" in either case and with blanks around it; other text, the empty one
// included, counts as no.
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

// The hook is empty until someone assigns a dialog through the returned reference.
// AskCertificatePassword then does nothing, so the password cannot be changed.
TGN901B::TPasswordDialog& TGN901B::PasswordDialogHook()
{
    static TPasswordDialog hook;
    return hook;
}

// While this one is empty, the button of the "Grupos" row has no effect; the groups can still be
// typed.
TGN901B::TAnalyticGroupsDialog& TGN901B::AnalyticGroupsDialogHook()
{
    static TAnalyticGroupsDialog hook;
    return hook;
}

// Unlike the two dialog hooks, an empty one here stops the action: PressDelete raises EAbort
// rather than go on without the check.
TGN901B::TRestrictedCheck& TGN901B::RestrictedCheckHook()
{
    static TRestrictedCheck hook;
    return hook;
}

// Only builds the window. The sheet has no rows until PrepareEdit or PrepareCreate runs, so Row
// and the methods that use it must wait for one of them.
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
    // Hidden until PrepareEdit shows it, as a company being created has nothing to delete yet.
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

// Many callers use the result without testing it, so a key renamed in FilasMasters has to be
// renamed in SetHandlers, RememberFirstValues and CloseQuery too.
TkxDataSheetNode* TGN901B::Row(const QString& key) const
{
    return m_sheet->NodeByName(key);
}

// Empresa must hold the company's number beforehand. The editor is opened first because the title
// and the rows read from it, and m_creating is set before BuildSheet, which locks the company
// number by it.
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

// Takes the same steps as PrepareEdit, but leaves the number row open for typing. firstCompany is
// kept because PressCancel refuses to leave without a first company.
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
    // False covers a deletion as well as a cancel, since PressDelete also ends with Rejected;
    // m_deleted tells them apart.
    return exec() == QDialog::Accepted;
}

bool TGN901B::CreateCompany(bool firstCompany)
{
    PrepareCreate(firstCompany);
    return exec() == QDialog::Accepted;
}

// Must run after FillSheet and before the user can type, because CloseQuery takes a difference
// from these values as a change made in this dialog.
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
    m_opciones.clear();
    // The group rows by their path of captions.
    QHash<QString, TkxDataSheetNode*> groups;
    // Finds or makes the node for a path, one level at a time. For "Contable", "SII" the keys are
    // "Contable\n" and "Contable\nSII\n", so equal captions under different parents stay apart. An
    // empty path returns the root.
    const auto groupOf = [&](const QStringList& path) {
        TkxDataSheetNode* parent = m_sheet->Root();
        QString key;
        for (const QString& caption : path) {
            key += caption + u'\n';
            TkxDataSheetNode*& node = groups[key];
            if (!node) node = m_sheet->AddChild(parent, caption, ntGroup);
            parent = node;
        }
        return parent;
    };
    for (const TOpcionEmpresa& fila : Filas()) {
        TkxDataSheetNode* node = m_sheet->AddChild(groupOf(fila.Grupo), fila.Titulo, NodeKind(fila.Tipo), fila.Clave);
        node->Items() = fila.Valores;
        // 1 is a button, 2 a drop-down list and 0 a plain edit. The button wins when a row has
        // both a button and values.
        node->EditStyle = fila.Boton ? 1 : fila.Valores.isEmpty() ? 0 : 2;
        if (!fila.ListaBusqueda.isEmpty()) node->LookupListClass = LookUpListClassByName(fila.ListaBusqueda);
        // Kept by key because FillSheet and WriteList need the whole entry to read and write the
        // parameter, not just the node.
        m_opciones.insert(fila.Clave, fila);
    }
    // The number can be chosen only while creating; for an existing company it stays fixed.
    Row(kID)->SetReadOnly(!m_creating);
    // The password comes in through the row's button, so that it is tried on the certificate
    // before it is kept.
    Row(QStringLiteral("CertificadoContrasenya"))->SetReadOnly(true);
    // Needs the rows and m_opciones complete, as it looks up rows by key and goes through the
    // entries for their questions.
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
        // Cleared explicitly, because a handler that was moved from is not sure to be empty. Both
        // handlers go back once the value is in, so each new way out of this loop has to restore
        // them.
        node->OnSetText = nullptr;
        const auto onChange = std::move(node->OnChange);
        node->OnChange = nullptr;
        if (key == kID) node->SetValue(Variant(m_editor->GetID()));
        else if (key == kNombre) node->SetValue(Variant(m_editor->GetNombre()));
        else if (key == kNIF) node->SetValue(Variant(m_editor->GetNIF()));
        else if (key == kPeriodo) {
            const QDateTime d = m_editor->GetPeriodoProtegido();
            // A null date becomes an empty value and shows as a blank row; CloseQuery turns the
            // blank back into a null date.
            node->SetValue(d.isNull() ? Variant() : Variant(d));
        } else if (key == QLatin1String("CertificadoContrasenya")) {
            // The stored text goes to m_certPassword untouched, so saving without entering a new
            // password writes the same text back.
            m_certPassword = lista.Value(key);
            node->SetValue(Variant(m_certPassword.isEmpty() ? QString() : kStars));
        } else {
            node->SetValue(LeerOpcion(lista, m_opciones.value(key)));
        }
        node->OnSetText = onSetText;
        node->OnChange = onChange;
    }
    m_sheet->EndUpdate();
}

// In these handlers the row changes only through SetValue. Returning or raising before that call
// rejects the typed text and leaves the old value in place.
void TGN901B::SetHandlers()
{
    Row(kNIF)->OnSetText = [](TkxDataSheetNode* node, const QString& text) {
        // A blank NIF is accepted without the check or the question.
        if (text.trimmed().isEmpty()) {
            node->SetValue(Variant(QString()));
            return;
        }
        // A failed check only leads to a question, so a NIF the check does not accept can still be
        // entered after a yes.
        if (!ValidarNIFPais(1, QString(), text) &&
            !ConfirmYesNo(QStringLiteral("Este NIF podria ser incorrecto ¿Confirma el NIF?"), QString(), 1))
            return;
        node->SetValue(Variant(StripToAlphanumeric(text)));
    };
    Row(QStringLiteral("ContableNivelesPC"))->OnSetText = [](TkxDataSheetNode* node, const QString& text) {
        const int v = TypedInteger(text);
        CheckNivelesPlanContable(v);
        node->SetValue(Variant(v));
    };
    Row(QStringLiteral("ContableSubcuentasLong"))->OnSetText = [this](TkxDataSheetNode* node, const QString& text) {
        const int v = TypedInteger(text);
        // Compared with the length at opening, not with the last one typed: going from 8 to 10 and
        // then to 9 checks both 10 and 9 against 8.
        CheckLongitudSubcuentas(v, m_firstLongitud);
        node->SetValue(Variant(v));
    };
    // Makes a handler with its own copy of the question. It asks only when the row goes from yes
    // to no; switching on, or typing no where it was no, passes without asking.
    const auto askSwitchOff = [](const QString& question) {
        return [question](TkxDataSheetNode* node, const QString& text) {
            const bool yes = YesText(text);
            if (!yes && node->GetValue().ToBool() && !ConfirmYesNo(question, QString(), 2)) return;
            node->SetValue(Variant(yes));
        };
    };
    // The yes/no rows whose switching off is asked first (the areas' rows say so).
    for (const TOpcionEmpresa& o : std::as_const(m_opciones))
        if (!o.AvisoDesactivar.isEmpty()) Row(o.Clave)->OnSetText = askSwitchOff(o.AvisoDesactivar);
    Row(QStringLiteral("LiquidacionIVAContador"))->OnSetText = [this](TkxDataSheetNode* node, const QString& text) {
        // Blank text counts as 0 here, so it does not reach TypedInteger, which would raise.
        const Variant v = text.trimmed().isEmpty() ? Variant(0) : Variant(TypedInteger(text));
        const int old = node->GetAsInteger();
        // Going from 3 to 4 asks, and so does going from 3 to blank; a first value over 0 does
        // not. m_asking keeps a call that arrives while the question is open from opening a second
        // one.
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
        // Only the day is kept, with the time at midnight. Text that gives no valid date empties
        // the row.
        const Variant v = d.isValid() ? Variant(QDateTime(d.date(), QTime(0, 0))) : Variant();
        const Variant old = node->GetValue();
        // Emptying a row that had a date asks too, since the null date differs from the old day.
        // Retyping the same day does not ask, as times are left out of the comparison.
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
        // Red sits in the low byte, the reverse of Qt's own QRgb order: red 255, green 128 and
        // blue 0 make 255 + 128 * 256 = 33023. Reading and writing must keep the same order.
        const QColor start(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        const QColor chosen = QColorDialog::getColor(start, node->Sheet());
        // Cancelling the colour dialog returns an invalid colour, and the row keeps its value.
        if (chosen.isValid()) node->SetValue(Variant(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
    };
    Row(QStringLiteral("CertificadoDigital"))->OnButtonClick = [this](TkxDataSheetNode* node) {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), node->GetValue().ToString(),
            QStringLiteral("X.509 certificates (*.cer *.csr *.crt *.pem *.pfx *.spc *.p7b *.p12);;All Files (*)"));
        if (file.isEmpty()) return;
        // The path goes into the row before the password is asked for, because the test opens the
        // file named there.
        node->SetValue(Variant(file));
        AskCertificatePassword();
    };
    Row(QStringLiteral("CertificadoContrasenya"))->OnButtonClick = [this](TkxDataSheetNode*) { AskCertificatePassword(); };
    Row(QStringLiteral("ContableAnaliticaGrupos"))->OnButtonClick = [](TkxDataSheetNode* node) {
        const TAnalyticGroupsDialog& dialog = AnalyticGroupsDialogHook();
        if (!dialog) return;
        // No value means the dialog was left without a choice and the row stays; an empty list of
        // groups is a choice and is stored.
        if (const std::optional<QString> groups = dialog(node->GetValue().ToString())) node->SetValue(Variant(*groups));
    };
}

// Asks for the password, tries it on the certificate file in the sheet and keeps it only if the
// file opens. Leaving the password dialog without accepting changes nothing.
void TGN901B::AskCertificatePassword()
{
    QString password;
    const TPasswordDialog& dialog = PasswordDialogHook();
    if (!dialog || !dialog(QStringLiteral("Introducir contraseña certificado digital"), password)) return;
    TkxDataSheetNode* row = Row(QStringLiteral("CertificadoContrasenya"));
    // The old password is dropped before the test. If the certificate does not open, the exception
    // leaves the row blank and no password kept, rather than one that may belong to another file.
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

// Copies the sheet into the editor's own list, so CloseQuery must call it before Save. Keys
// without a row in the sheet are left as they are.
void TGN901B::WriteList()
{
    TListaParametros& lista = m_editor->Lista();
    for (int i = 1; i < m_sheet->ItemCount(); ++i) {
        TkxDataSheetNode* node = m_sheet->Items(i);
        const QString& key = node->Name();
        if (node->Kind() == ntGroup || key.isEmpty() || IsFieldKey(key)) continue;
        if (key == QLatin1String("CertificadoContrasenya"))
            lista.SetValue(key, m_certPassword);
        else
            EscribirOpcion(lista, m_opciones.value(key), node->GetValue());
    }
}

// Asks, saves and does the follow-up work; false means the dialog must stay open. All questions
// come before the first write, so a no leaves the stored company untouched.
bool TGN901B::CloseQuery()
{
    std::optional<TpcEditorEmpresa::TCambioSubcuentas> cambio;
    // A new company has no earlier chart of accounts to convert, so nothing is asked while
    // creating.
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
            // From and to lengths for Save, such as 8 and 10. It stays unset when the length did
            // not change, which also skips the list of shared accounts below.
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
        // Comes after a successful Save, since it works on the company that Save has just created.
        if (creating) SeedNewCompany(m_editor->Connection(), m_editor->Company());
    }
    if (cambio) {
        // Looked up by the old length once the save is done, so that the user gets the shared
        // accounts that still have it.
        const QStringList revisar = SharedAccountsOfLength(m_editor->Connection(), cambio->From);
        if (!revisar.isEmpty())
            ShowWarning(QStringLiteral("Estas cuentas son comunes a todas las empresas y conservan la longitud "
                                       "anterior; revíselas a mano:\n") +
                        revisar.join(u'\n'));
    }
    if (!creating) ShowWarning(kRestartWarning);
    // Runs after the save, for a new company as well as a changed one, and before the analytics
    // step.
    if (OnReloadCompany) OnReloadCompany();
    // Set only when analytics went from off to on; switching it off needs no step here. The step
    // is optional and receives the groups as they stand in the sheet.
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
    // Moves text still being edited into its row first; otherwise CloseQuery would compare and
    // save the value from before that edit.
    m_sheet->PostEditValue();
    if (CloseQuery()) done(QDialog::Accepted);
}

void TGN901B::PressCancel()
{
    // Raises before the editor is cancelled, so the dialog stays open with what was typed.
    if (m_creating && m_firstCompany) RaiseStop(QStringLiteral("Debe crear al menos una Empresa"));
    m_editor->Cancel();
    done(QDialog::Rejected);
}

// Escape and the window's close button arrive here in Qt; passing them to PressCancel applies the
// first-company rule to them and cancels the editor.
void TGN901B::reject()
{
    PressCancel();
}

// Deletes the company once the permission checks and two questions are passed. A no to either
// question returns to the dialog with the edit still open.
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
        // Ends the open edit before the deletion starts on the same connection.
        m_editor->Cancel();
        TEmpresaBorrar borrar(&m_editor->Connection());
        borrar.DeleteCompany(m_editor->Company());
    }
    // Set only after DeleteCompany returns; if it raises, the dialog stays open and the company
    // does not count as deleted.
    m_deleted = true;
    done(QDialog::Rejected);
}

void TGN901B::showEvent(QShowEvent* event)
{
    // Only the first show restores the place; showing the window again must not undo a move the
    // user has made since.
    if (!m_positionRestored) {
        m_positionRestored = true;
        RestoreFramePlacement(this, kRegistryKey);
    }
    QDialog::showEvent(event);
}

// Accepting, cancelling and deleting all end here, so the place is saved whichever way the dialog
// closes. The key must be the one showEvent reads.
void TGN901B::done(int result)
{
    SaveFramePlacement(this, kRegistryKey);
    QDialog::done(result);
}

} // namespace masters
