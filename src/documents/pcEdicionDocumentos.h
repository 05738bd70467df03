// The frame of a commercial document's editing component, whichever side
// types it: a header and its lines bound as master and detail, the totals
// record "Variables" with the running sums, the calculator of the totals,
// the master data read on first use, the stock check, the header numbered
// from its counter, the lines numbered by 10000 with a line inserted
// between two, a line swapped with its neighbour, the header's change
// applied to every line in one transaction and the move of a whole document
// to another series. Each side's component
// (quotes, orders and delivery notes of sales or purchases) derives from it,
// creates its own data components, binds them with EnlazarDocumento and
// answers SeleccionarLineas; the windows set the hooks and the tests answer
// them.
//
// A rule that finds its guard set does nothing (TGuardaDocumento), so the
// field cascades never loop.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class TField;
class TkxConnection;
class TkxDataComponent;
class TkxMemoryDataSet;

namespace masters {
class TdcContadores;
class TdcMonedas;
class TdcTiposIVA;
class TdcTiposIRPF;
class TdcProyectos;
class TqzRegistroEmpresaActiva;
class TspGetCotizacionMoneda;
} // namespace masters
namespace products {
class TdcProductos;
class TdcProductosUnidadesMed;
} // namespace products
namespace stock {
class TdcProductosStocks;
class TqzStock;
} // namespace stock

namespace documents {

class TTotalesFra;

// One entry of a menu the component offers (the windows turn them into
// their menus). An empty Texto is a separator; PorDefecto marks the item
// the field's default action runs.
struct TItemMenuDocumento {
    QString Texto;
    QString Atajo; // "F3", "Ctrl+T"; empty: none
    bool PorDefecto = false;
    std::function<void()> Accion;
};
// An item of the texts given (the caption in UTF-8, the shortcut in Latin-1).
TItemMenuDocumento ItemMenuDocumento(const char* texto, std::function<void()> accion, bool porDefecto = false,
                                     const char* atajo = "");

// Sets a guard for the life of the object and clears it after.
class TGuardaDocumento {
public:
    explicit TGuardaDocumento(bool& guarda) : m_guarda(guarda) { m_guarda = true; }
    ~TGuardaDocumento() { m_guarda = false; }
    TGuardaDocumento(const TGuardaDocumento&) = delete;
    TGuardaDocumento& operator=(const TGuardaDocumento&) = delete;

private:
    bool& m_guarda;
};

// The number of a line begun now: the last line's + 10000 (10000 for the
// first), wherever the dataset stands. A sorted dataset loses its sort.
int SiguienteNumeroLinea(TkxDataComponent& lin);

// Moves (controls still) from the first line to the first one numbered not
// below `numero`.
void IrALineaDesde(TkxDataComponent& lin, int numero);

// Swaps the current line with the one before (subir) or after it in one
// transaction, through a negative number so that no key repeats; no
// neighbour, nothing. `recargar` reads the document's lines again ordered by
// Linea; `sinComprobar` is set while lines are stored (their checks do not
// run). The dataset ends on the moved line. A temporary line not found
// stops with "Error" and rolls back.
void MoverLineaDocumento(TkxDataComponent& lin, bool subir, const std::function<void()>& recargar, bool& sinComprobar);

// Runs `trabajo` in one transaction of the connection, or inside the one
// already open. When it fails the transaction is rolled back, `restaurar`
// brings the document back as it is stored, and the error goes on.
void EnTransaccionDocumento(TkxConnection& connection, const std::function<void()>& trabajo,
                            const std::function<void()>& restaurar);

// Going to a typed number: `busqueda` looks the key up. Editing: the edit
// is cancelled and the document found is shown (cargar), or a warning when
// there is none ("Numero Inexistente: "). Inserting a number: a found one
// replaces the new header, otherwise the header keeps the typed number.
void SaltarANumeroDocumento(TkxDataComponent& cab, TkxDataComponent& busqueda, const Variant& clave, const QString& numero,
                            const std::function<void()>& cargar);

// Whether the focused control edits the header's number (a failure asking
// counts as no).
bool EditandoNumeroDocumento(const std::function<bool()>& editandoNumero);

class TpcEdicionDocumentos : public TkxProcedureComponent {
public:
    ~TpcEdicionDocumentos() override;

    TkxConnection* Connection() const { return m_connection; }

    // The totals record (the side names its fields) and the calculator.
    TkxMemoryDataSet* Variables() const { return m_variables; }
    Money Variable(const QString& nombre) const;
    TTotalesFra& Totales() const { return *m_totales; }

    // The master data, created on first use on the component's connection
    // and owned by it.
    masters::TdcMonedas* GetMonedas();
    masters::TdcTiposIVA* GetTiposIVA();
    masters::TdcTiposIRPF* GetTiposIRPF();
    masters::TdcProyectos* GetProyectos();
    masters::TdcContadores* GetContadores();
    masters::TspGetCotizacionMoneda* GetCotizaciones();
    products::TdcProductos* GetProductos();
    products::TdcProductosUnidadesMed* GetProductosUnidadesMed();
    // The stock row and the stock check every stored line passes.
    stock::TdcProductosStocks* ProductosStocks() const { return m_stocks; }
    stock::TqzStock* Stock() const { return m_stock; }

    // The number the line being inserted takes (NumerarLineaNueva).
    int SiguienteLinea() const { return m_siguienteLinea; }
    // Moves to the line of that number; false when there is none.
    bool LocalizarLinea(int linea);

    // ===== hooks the screen sets (the tests answer them) ==================
    // The screen's information bar (an empty text hides it).
    std::function<void(const QString& texto)> MostrarInfo;
    // The status-bar text (empty clears it).
    std::function<void(const QString& texto)> MostrarEstado;
    // The screen saves its pending changes.
    std::function<void()> GuardarVentana;
    // The screen reloads its data.
    std::function<void()> RefrescarVentana;
    // Opens a module window by class name with a link value, modally or as
    // an MDI child. Unset: nothing opens.
    std::function<void(const QString& clase, const Variant& valor, bool modal)> AbrirModulo;
    // Opens an options window by class name with its link value, modally;
    // true when it closed with OK.
    std::function<bool(const QString& clase, const Variant& valor)> AbrirOpciones;
    // The lines grid goes to a column (a field name; empty: the first;
    // "+" the next one).
    std::function<void(const QString& campo)> EnfocarColumnaLinea;
    // Whether the window's focused control edits the header's Numero.
    // Unset: never.
    std::function<bool()> EditandoNumero;
    // Batch and expiry date of a product in a warehouse; false when closed
    // without a choice.
    std::function<bool(const QString& producto, const QString& almacen, QString& lote, QDate& caducidad)> ElegirLote;
    // A memo editor over a text: true when accepted.
    std::function<bool(const QString& titulo, QString& texto)> EditarTexto;

protected:
    // On the program's shared connection (MainConnection()) unless one is
    // given.
    TpcEdicionDocumentos(QObject* owner, TkxConnection* connection);

    // The side's header and lines: the lines become the detail of the
    // header on `camposMaestro` ("TipoDoc;Numero"), and the totals
    // calculator is made on the component's connection.
    void EnlazarDocumento(TkxDataComponent* cab, TkxDataComponent* lin, const QString& camposMaestro);
    // Whether the master data made on first use show the hourglass.
    void SetRelojPrimerUso(bool valor) { m_relojPrimerUso = valor; }

    // One field of the totals record: its name, caption and the company's
    // display format.
    struct TVariableDocumento {
        const char* Nombre;
        const char* Etiqueta;
        QString masters::TqzRegistroEmpresaActiva::*Formato;
    };
    // The totals record with these fields (BCD), opened on one new row.
    void CrearVariables(std::initializer_list<TVariableDocumento> variables);
    void SetVariable(const QString& nombre, Money valor);

    // The hooks, when set.
    void Info(const QString& texto) const;
    void Estado(const QString& texto) const;
    void Guardar() const;
    void Abrir(const QString& clase, const Variant& valor, bool modal) const;

    TkxDataComponent* CabDocumento() const { return m_cabDocumento; }
    TkxDataComponent* LinDocumento() const { return m_linDocumento; }
    TField* CabCampo(const QString& campo) const;
    TField* LinCampo(const QString& campo) const;
    // The value of a field of the current line (null without lines).
    Variant ValorLinea(const QString& campo) const;
    // A text field of the current line in the text editor (EditarTexto):
    // a changed text accepted goes into the line, put in edit.
    void EditarTextoLinea(const QString& campo);

    // ----- the header ------------------------------------------------------
    // Numbers a header being inserted with the next number of the counter
    // kind `clase` for its series at its date; series 0 is a field error on
    // Serie ("No puede quedarse sin rellenar."). In any other state, or with
    // kind 0, nothing is numbered.
    void NumerarCabecera(int clase);

    // ----- loading --------------------------------------------------------
    // The header of the key [TipoDoc, Numero] or [TipoDoc, Numero, Linea]
    // selected, its lines read (abrirLineas); with a line, the lines go to
    // it and the grid to its Producto (a failure of the grid ignored).
    void IrAClaveDocumento(const Variant& clave, const std::function<void()>& abrirLineas);
    // The lines of [TipoDoc, Numero] (an empty key: none), ordered by Linea.
    void SeleccionarLineasClave(const Variant& clave);

    // ----- the lines' list ------------------------------------------------
    // The side reads the document's lines again, ordered by Linea.
    virtual void SeleccionarLineas() = 0;
    // BeforeInsert of the lines: the new line takes the last number +
    // 10000 (a number between two lines is only given by
    // InsertarLineaEntre), and the header is stored first.
    void NumerarLineaNueva();
    // A line between the current one and the one before it (the midpoint of
    // their numbers); `releer` reads the lines again, and the current line
    // becomes the new one.
    void InsertarLineaEntre(const std::function<void()>& releer);
    // The current line swapped with the one before (subir) or after it, on
    // a document in edition (Estado 0) once the window saved its changes;
    // `sinComprobar` is set while the lines are stored.
    void MoverLinea(bool subir, bool& sinComprobar);

    // ----- the whole document ----------------------------------------------
    // Runs the work in one transaction (or inside the caller's); on failure
    // `restaurar` brings the document back as stored and the error goes on.
    void EnTransaccion(const std::function<void()>& trabajo, const std::function<void()>& restaurar);
    // The header's change applied to every line, in the caller's
    // transaction: each line edited, `porLinea` run and the line stored,
    // from the first line to the last. With `lineaEnError` an error of a
    // line (not an abort) stops as "Línea <n>: <message>".
    void AplicarACadaLinea(const std::function<void()>& porLinea, bool lineaEnError);
    // The document moved whole to a new number of `serie` from the counter
    // `claseContador` at its date, in one transaction: `copiar` copies it
    // (false when the source is gone: nothing more is done), `abrir` reads
    // the new number, `ajustar` changes the header in edition, which is then
    // stored. False when nothing was copied.
    bool CambiarSerieDocumento(int serie, int claseContador,
                               const std::function<bool(const QString& origen, const QString& nuevo)>& copiar,
                               const std::function<void(const QString& nuevo)>& abrir, const std::function<void()>& ajustar,
                               const std::function<void()>& restaurar);

    // Created on first use and owned by the component (under the hourglass
    // when SetRelojPrimerUso).
    template <typename T>
    T* PrimerUso(T*& miembro);

    TkxConnection* m_connection = nullptr;
    TkxMemoryDataSet* m_variables = nullptr;
    std::unique_ptr<TTotalesFra> m_totales;
    int m_siguienteLinea = 0;
    masters::TdcMonedas* m_monedas = nullptr;
    masters::TdcTiposIVA* m_tiposIVA = nullptr;
    masters::TdcTiposIRPF* m_tiposIRPF = nullptr;
    masters::TdcProyectos* m_proyectos = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    masters::TspGetCotizacionMoneda* m_cotizaciones = nullptr;
    products::TdcProductos* m_productos = nullptr;
    products::TdcProductosUnidadesMed* m_unidadesMed = nullptr;
    stock::TdcProductosStocks* m_stocks = nullptr;
    stock::TqzStock* m_stock = nullptr;

private:
    TkxDataComponent* m_cabDocumento = nullptr;
    TkxDataComponent* m_linDocumento = nullptr;
    bool m_relojPrimerUso = false;
};

template <typename T>
T* TpcEdicionDocumentos::PrimerUso(T*& miembro)
{
    if (!miembro) {
        if (m_relojPrimerUso) {
            TkxBusyStatus busy{QString()};
            miembro = CreateDataComponent<T>(this, m_connection);
        } else {
            miembro = CreateDataComponent<T>(this, m_connection);
        }
    }
    return miembro;
}

} // namespace documents
