/*
 * Shows the invoices of a run and prints, exports, posts or reverses them. The actions walk the
 * dataset lent through SetListaFacturas with its own cursor, so the loops that reach their end go
 * back to the first row. Printing, PDF and e-invoice output leave a text in Estado, and posting
 * sets m_contabilizada; CloseQuery reads both to decide what to ask before leaving. Windows from
 * other units are created by class name through CrearVentana and freed by TVentanaPorNombre.
 * Retroceder deletes the row of each invoice it reverses, and an emptied list closes without
 * questions.
 */
#include "sales/ui/qzVE391A.h"

#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "app/kxDlgAvancedUser.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/puRetrocesoFacturacion.h"
#include "sales/qzAsientoVentas.h"
#include "sales/salesOptions.h"
#include "sales/ui/kxSalidaFacturasVentas.h"

#include "sales/ui/qzVE402F.h"

#include <QApplication>
#include <QMetaObject>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>
#include <optional>

namespace sales {

const QString kEstadoImpresa = QStringLiteral("Impresa");
const QString kEstadoFacturaPDF = QStringLiteral("Generada Factura PDF");
const QString kEstadoFacturaE = QStringLiteral("Generada Factura-e");

namespace {

// Compared letter for letter, case included, with the trimmed TipoEFactura of a row.
const QString kTipoFacturaE = QStringLiteral("Factura-e 3.2");

// A window of another unit opened by class name, freed on the way out.
struct TVentanaPorNombre {
    TkxModuleForm* w;
    TVentanaPorNombre(const QString& clase, const TqzVE391A* lista) : w(lista->CrearVentana(clase)) {}
    ~TVentanaPorNombre() { FreeModule(w); }
    // Not copyable, because two copies would free the same window.
    TVentanaPorNombre(const TVentanaPorNombre&) = delete;
    TVentanaPorNombre& operator=(const TVentanaPorNombre&) = delete;
    // A row of its option sheet ("" when it has none).
    Variant Opcion(const QString& nombre) const
    {
        // A window that is not an options form, has no sheet or lacks the row gives an empty
        // Variant, so callers test IsEmpty before converting.
        auto* o = dynamic_cast<TkxModuleOptionsForm*>(w);
        TkxDataSheetNode* n = o && o->OptionSheet ? o->OptionSheet->NodeByName(nombre) : nullptr;
        return n ? n->GetValue() : Variant();
    }
    QString Texto(const QString& nombre) const
    {
        const Variant v = Opcion(nombre);
        return v.IsEmpty() ? QString() : v.ToString().trimmed();
    }
};

// The PDF of one invoice by the PDF options window (TqzVE402F), or by a
// window that answers the same call.
void GenerarPDFFactura(TkxModuleForm* opciones, const QString& numero, const QString& email, const QString& formato,
                       const QString& idioma)
{
    if (auto* pdf = dynamic_cast<TqzVE402F*>(opciones)) {
        pdf->GenerarPDFFactura(numero, email, formato, idioma);
        return;
    }
    // Finds the method by name, so the window must expose it to Qt's meta-object system with four
    // QString parameters. The direct connection makes it run to its end before the caller marks
    // the row.
    const bool llamado = QMetaObject::invokeMethod(opciones, "GenerarPDFFactura", Qt::DirectConnection, Q_ARG(QString, numero),
                                                   Q_ARG(QString, email), Q_ARG(QString, formato), Q_ARG(QString, idioma));
    // The exception leaves the loop in GenerarPDF before MarcarEstado, so the row is not marked as
    // generated.
    if (!llamado) throw EkxException(QStringLiteral("No se encontró el método GenerarPDFFactura de ") + opciones->ClassName());
}

void AbrirCarpeta(const QString& carpeta)
{
    // Does nothing when no hook is installed.
    if (DesktopOpenHook()) DesktopOpenHook()(QUrl::fromLocalFile(carpeta));
}

} // namespace

TqzVE391A::TqzVE391A(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded)
{
    // Both functions are members that can be replaced; these are the defaults. The reversal makes
    // a new process for each invoice and returns whether it succeeded.
    CrearVentana = [this](const QString& clase) { return CreateModule(clase, this); };
    RetrocederFactura = [this](const QString& numero) {
        TpuRetrocederFactura retroceso(this);
        return retroceso.Ejecutar(numero);
    };
}

TqzVE391A::~TqzVE391A() = default;

void TqzVE391A::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Facturas Generadas"));
    // Closes the grid to the user's typing; MarcarEstado and Retroceder change the dataset
    // directly.
    SetReadOnly(1);
    SetGridMode(1);
    maAcciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("maAcciones"));
    AddAction(QStringLiteral("Imprimir"), maAcciones, 0, QStringLiteral("actImprimir"), QString(), [this] { Imprimir(); });
    AddMenuSeparator(maAcciones);
    AddAction(QStringLiteral("Generar PDF"), maAcciones, 0, QStringLiteral("actGenerarPDF"), QString(), [this] { GenerarPDF(); });
    AddAction(QStringLiteral("Generar Factura-e"), maAcciones, 0, QStringLiteral("actGenerarFacturaE"), QString(),
              [this] { GenerarFacturasE(); });
    AddMenuSeparator(maAcciones);
    AddAction(QStringLiteral("Contabilizar"), maAcciones, 0, QStringLiteral("actContabilizar"), QString(),
              [this] { Contabilizar(); });
    AddMenuSeparator(maAcciones);
    AddAction(QStringLiteral("Retroceder..."), maAcciones, 0, QStringLiteral("actRetroceder"), QString(),
              [this] { Retroceder(); });
}

void TqzVE391A::SetListaFacturas(TDataSet* lista)
{
    // The dataset remains the caller's: states written and rows deleted here are seen through the
    // caller's pointer as well.
    m_lista = lista;
    SetSharedDataSet(true);
    SetGridDataSet(lista);
    if (lista) lista->First();
}

// Reads the current row and needs m_lista to be set, which the public actions check first.
QString TqzVE391A::Campo(const char* nombre) const { return m_lista->FieldByName(QString::fromLatin1(nombre))->AsString(); }

void TqzVE391A::MarcarEstado(const QString& texto)
{
    const QString anterior = Campo("Estado");
    m_lista->Edit();
    // The newest state goes in front: printing and then making the PDF gives "Generada Factura
    // PDF; Impresa". Repeating an action adds its text again.
    m_lista->FieldByName(QStringLiteral("Estado"))->SetAsString(anterior.isEmpty() ? texto : texto + QStringLiteral("; ") + anterior);
    m_lista->Post();
}

// True as soon as one row has a state, which ends the loop early. It moves the cursor to the first
// row, not back to where it was.
bool TqzVE391A::HayAcciones() const
{
    if (!m_lista) return false;
    bool hay = false;
    for (m_lista->First(); !m_lista->Eof() && !hay; m_lista->Next()) hay = !Campo("Estado").isEmpty();
    m_lista->First();
    return hay;
}

void TqzVE391A::OpenRecord() { VerFactura(); }

// Viewing on screen writes nothing in Estado, so it does not count as an action when the window
// closes.
void TqzVE391A::VerFactura()
{
    if (!m_lista || m_lista->IsEmpty()) return;
    TkxHourglass wait;
    TSalidaFacturaVentas s;
    s.Salida = TkxPageReportOutput::proScreen;
    s.NumFactura = Campo("NumFactura");
    s.Formato = Campo("Formato");
    SalidaFacturaVentas(s);
}

void TqzVE391A::Imprimir()
{
    if (!m_lista || m_lista->IsEmpty()) return;
    QString filtro;
    {
        // The block frees the options window before the print dialog opens; only the filter is
        // kept.
        TVentanaPorNombre opciones(QStringLiteral("TqzVE402I"), this);
        if (opciones.w->ShowModuleModal() != mrOk) return;
        filtro = opciones.Texto(QStringLiteral("TipoeFactura"));
    }
    QPrinter printer;
    printer.setCopyCount(SalesOptions().CopiasFacturasVentas);
    // Proposes the printer used last in this window, provided it is still installed.
    if (!m_impresora.isEmpty() && QPrinterInfo::availablePrinterNames().contains(m_impresora))
        printer.setPrinterName(m_impresora);
    bool aceptado = false;
    // When set, RunPrintDialog stands in for the system dialog and must configure the printer
    // itself; its result says whether to go on.
    if (RunPrintDialog) {
        aceptado = RunPrintDialog(printer);
    } else {
        QPrintDialog dialogo(&printer, this);
        aceptado = dialogo.exec() == QDialog::Accepted;
    }
    if (!aceptado) return;
    m_impresora = printer.printerName();
    const int copias = printer.copyCount();

    TkxHourglass wait;
    for (m_lista->First(); !m_lista->Eof(); m_lista->Next()) {
        // An exact match, also when the filter is empty: then only invoices without a type are
        // printed. GenerarPDF differs, as an empty filter there takes them all.
        if (Campo("TipoEFactura").trimmed() != filtro) continue;
        TSalidaFacturaVentas s;
        s.Salida = TkxPageReportOutput::proPrinter;
        s.Impresora = m_impresora;
        s.Copias = copias;
        s.NumFactura = Campo("NumFactura");
        s.Formato = Campo("Formato");
        SalidaFacturaVentas(s);
        // Marked after the output call, so an exception leaves this row and the later ones
        // unmarked while those before keep their state.
        MarcarEstado(kEstadoImpresa);
    }
    m_lista->First();
}

void TqzVE391A::GenerarPDF()
{
    if (!m_lista || m_lista->IsEmpty()) return;
    // Stays alive for the whole loop, because this same window produces each PDF.
    TVentanaPorNombre opciones(QStringLiteral("TqzVE402F"), this);
    if (opciones.w->ShowModuleModal() != mrOk) return;
    const Variant enviar = opciones.Opcion(QStringLiteral("EnviarPorEmail"));
    const bool porEmail = !enviar.IsEmpty() && enviar.ToBool();
    const Variant lotes = opciones.Opcion(QStringLiteral("EmailLotes"));
    // An empty size, or one below 1, means batches of one invoice.
    const int tamLote = qMax(1, lotes.IsEmpty() ? 1 : lotes.ToInt());
    const QString carpeta = opciones.Texto(QStringLiteral("Carpeta"));
    const QString filtro = opciones.Texto(QStringLiteral("TipoeFactura"));

    int hechas = 0;
    int enLote = 0;
    for (m_lista->First(); !m_lista->Eof(); m_lista->Next()) {
        if (!filtro.isEmpty() && filtro != Campo("TipoEFactura").trimmed()) continue;
        // Asked before an invoice that would exceed the batch, so never after the last one. With
        // batches of 2 and five matching invoices it asks before the third and the fifth;
        // answering no ends the loop, and those already done keep their mark.
        if (porEmail && enLote >= tamLote) {
            if (!ConfirmYesNo(QStringLiteral("¿Generar el siguiente lote de \"e-mails\"?"), QString(), 1)) break;
            enLote = 0;
        }
        // Created after the question and destroyed with each pass, so the user answers without the
        // wait cursor.
        TkxHourglass wait;
        GenerarPDFFactura(opciones.w, Campo("NumFactura"), Campo("eMail"), Campo("Formato"), Campo("Idioma"));
        MarcarEstado(kEstadoFacturaPDF);
        ++hechas;
        ++enLote;
    }
    m_lista->First();
    if (hechas == 0) return;
    // PDFs that are not e-mailed end with an offer to open their folder. An e-mail run ends with a
    // notice only if it handled more than one invoice.
    if (!porEmail) {
        if (ConfirmYesNo(QStringLiteral("Las Facturas PDF se han generado en ") + carpeta + QStringLiteral("\r\n") +
                             QStringLiteral("¿Desea ver su contenido?"),
                         QString(), 1))
            AbrirCarpeta(carpeta);
    } else if (hechas > 1) {
        ShowMessageKind(QStringLiteral("Proceso envío \"e-mails\" Finalizado"), QString(), TMsgDlgType::mtInformation);
    }
}

void TqzVE391A::GenerarFacturasE()
{
    if (!m_lista || m_lista->IsEmpty()) return;
    TVentanaPorNombre opciones(QStringLiteral("TqzVE415O"), this);
    if (opciones.w->ShowModuleModal() != mrOk) return;
    QStringList numeros;
    // The numbers are collected first because the generator takes all the invoices in a single
    // call.
    for (m_lista->First(); !m_lista->Eof(); m_lista->Next())
        if (Campo("TipoEFactura").trimmed() == kTipoFacturaE) numeros << Campo("NumFactura");
    m_lista->First();
    if (numeros.isEmpty()) {
        ShowMessageKind(QStringLiteral("No hay facturas de tipo factura-e"), QString(), TMsgDlgType::mtInformation);
        return;
    }
    // The generator of the e-invoice files.
    TVentanaPorNombre generador(QStringLiteral("TqzVE415_E"), this);
    const QString carpeta = opciones.Texto(QStringLiteral("Carpeta"));
    bool hecho = false;
    // Called by name, so "Generar" must be known to the meta-object system with this signature. A
    // missing method and a refusal are told apart: the first throws, the second returns with hecho
    // false and marks nothing.
    const bool llamado = QMetaObject::invokeMethod(
        generador.w, "Generar", Qt::DirectConnection, Q_RETURN_ARG(bool, hecho), Q_ARG(QStringList, numeros),
        Q_ARG(QString, carpeta), Q_ARG(bool, opciones.Opcion(QStringLiteral("Firmar")).IsEmpty() ? false : opciones.Opcion(QStringLiteral("Firmar")).ToBool()));
    if (!llamado) throw EkxException(QStringLiteral("No se encontró el método Generar de TqzVE415_E"));
    if (!hecho) return;
    // Applies the same test as the collecting loop, so the rows marked are those passed to the
    // generator.
    for (m_lista->First(); !m_lista->Eof(); m_lista->Next())
        if (Campo("TipoEFactura").trimmed() == kTipoFacturaE) MarcarEstado(kEstadoFacturaE);
    m_lista->First();
    if (ConfirmYesNo(QStringLiteral("Las Facturas-e se han generado en ") + carpeta + QStringLiteral("\r\n") +
                         QStringLiteral("¿Desea ver su contenido?"),
                     QString(), 1))
        AbrirCarpeta(carpeta);
}

void TqzVE391A::Contabilizar()
{
    // Once posting has gone through, later calls do nothing.
    if (m_contabilizada || !m_lista) return;
    if (!m_asiento) {
        m_asiento = std::make_unique<TpuAsiento>(nullptr, Connection());
        m_asiento->ConDiagnosis = false;
        m_asientos = accounting::CreateListaAsientosDataSet(this);
    }
    while (!m_asientos->IsEmpty()) {
        m_asientos->First();
        m_asientos->Delete();
    }
    QStringList numeros;
    // Every invoice in the list is posted, whatever its type or state.
    for (m_lista->First(); !m_lista->Eof(); m_lista->Next()) numeros << Campo("NumFactura");
    m_lista->First();
    {
        TkxHourglass wait;
        // Holds the status text between calls: each invoice replaces the one before, and the last
        // goes with the block.
        std::optional<TkxStatusText> estado;
        const QList<TAsientoGenerado> generados = m_asiento->AsentarFacturas(numeros, [&](const QString& numero) {
            estado.reset();
            estado.emplace(QStringLiteral("Factura: ") + numero);
        });
        for (const TAsientoGenerado& g : generados)
            accounting::AddListaAsientos(m_asientos, g.Empresa, g.Ejercicio, g.Titulo, g.Fecha, g.Numero);
    }
    // Set only after AsentarFacturas returns, so an exception there leaves posting available for
    // another try. It is also set when no entry was produced.
    m_contabilizada = true;
    if (m_asientos->IsEmpty()) return;
    TVentanaPorNombre asientos(QStringLiteral("TqzZEV522"), this);
    asientos.w->ShowModuleModal();
}

void TqzVE391A::Retroceder()
{
    if (!m_lista || m_lista->IsEmpty()) return;
    // The rights of the invoice reversal: delete, restricted areas, the reversal module.
    if (!Session().UserCanDelete) RaiseStop(kSinPermisoAccion);
    app::CheckRestrictedAreaAccess();
    // What the dialog authorised holds for the reversals that follow.
    const TkxRestrictedAreaUnlock autorizado;
    // The access checks precede the confirmation, so a user who lacks the rights is not asked.
    CheckModuleAccess(QStringLiteral("TqzVE412"));
    if (!ConfirmYesNo(QStringLiteral("¿Confirma el Retroceso de TODAS las Facturas?"), QString(), 1)) return;
    TkxHourglass wait;
    int retrocedidas = 0;
    while (!m_lista->IsEmpty()) {
        // Works from the end of the list. With 101, 102 and 103, a refusal at 102 leaves 103
        // reversed and 101 and 102 in the list.
        m_lista->Last();
        const QString numero = Campo("NumFactura");
        bool hecho = false;
        {
            TkxStatusText estado(QStringLiteral("Retrocediendo Factura: ") + numero);
            hecho = RetrocederFactura(numero);
        }
        if (!hecho) {
            // Stop at the first refusal: the invoices before it stay as they are.
            m_lista->First();
            // The count picks the message: at 0 nothing was reversed, otherwise it tells how many
            // later invoices were.
            RaiseStop(retrocedidas == 0
                          ? QStringLiteral("No se ha podido retroceder la factura: %1. No se ha retrocedido ninguna factura.").arg(numero)
                          : QStringLiteral("No se ha podido retroceder la factura: %1. Las %2 facturas posteriores a ella sí se han "
                                           "retrocedido; la factura %1 y las anteriores siguen en la lista.")
                                .arg(numero)
                                .arg(retrocedidas));
        }
        // Deleted only after a successful reversal, so an invoice that was refused keeps its row.
        m_lista->Delete();
        ++retrocedidas;
    }
}

bool TqzVE391A::CloseQuery()
{
    if (!TkxModuleFormGrid::CloseQuery()) return false;
    if (!m_lista || m_lista->IsEmpty()) return true;
    if (!m_contabilizada) {
        // With this option the window never closes while the invoices are unposted. Even after
        // posting here this attempt returns false, and the user has to close again, when
        // m_contabilizada lets the check pass.
        if (SalesOptions().AutoContabilizarFacturasVentas) {
            if (ConfirmYesNo(QStringLiteral("No se han Contabilizado las facturas. ¿Contabilizar Ahora?"), QString(), 1))
                Contabilizar();
            return false;
        }
        if (!ConfirmYesNo(QStringLiteral("No se han Contabilizado las facturas. ¿Confirma que desea Salir?"), QString(), 1))
            return false;
    }
    // Asked only when no row has a state; posting alone does not count, since it writes nothing in
    // Estado.
    if (!HayAcciones() &&
        !ConfirmYesNo(QStringLiteral("No ha efectuado ninguna acción de impresión con las facturas. ¿Confirma que desea Salir?"),
                      QString(), 1))
        return false;
    return true;
}

} // namespace sales
