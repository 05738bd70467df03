// The ledger of one sub-account (the account statement) without a widget:
// the header record with the account, its title and current sums; the
// posted lines read a page at a time, newest first, each with the balance
// after it, counted back from today's balance and carried on across pages
// and earlier years; the view the grid shows (filter and order); ticking a
// line, ticking or unticking everything up to a date, and reconciling lines
// whose debits and credits cancel out, by hand or by document; and the
// restricted mode of the customer and supplier windows, whose refusals live
// here so that no caller can go around them. The statement window
// (TqzZEV531) owns one TpcExtracto, binds Cabecera() and Vista() and answers
// the hooks; the tests answer the same hooks.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TkxConnection;
class TkxQuery;
class TkxMemoryDataSet;

namespace accounting {

class TdcZEVTemporal;
class TdcZEVCuentas;

// "No tiene permisos para realizar esta acción"
extern const QString kExtractoSinPermiso;
// "Debe indicar una Subcuenta"
extern const QString kExtractoDebeIndicarSubcuenta;
// "La Cuenta a consultar no pertence a ningun grupo previsto para Clientes o Proveedores"
extern const QString kExtractoCuentaNoClienteProveedor;
// "Saldo Cartera no cuadra con Saldo Cuenta"
extern const QString kExtractoCarteraNoCuadra;

// Lines of one page; the status bar is updated every kExtractoProgreso lines.
constexpr int kExtractoLineasPagina = 15000;
constexpr int kExtractoProgreso = 5000;

// The ticked and unticked totals of the account over every year (the
// ticking panel shows them).
struct TTotalesPunteo {
    int DebeCount = 0, HaberCount = 0;      // ticked
    Money DebeImporte, HaberImporte;
    int DebeCountNP = 0, HaberCountNP = 0;  // not ticked
    Money DebeImporteNP, HaberImporteNP;
    Money Saldo() const { return DebeImporte - HaberImporte; }
    Money SaldoNP() const { return DebeImporteNP - HaberImporteNP; }
    // A line moves from the unticked to the ticked totals of its side
    // (Signo "D" debit, anything else credit), or back.
    void LineaPunteada(const QString& signo, const Money& importe);
    void LineaDespunteada(const QString& signo, const Money& importe);
};

class TpcExtracto : public QObject {
public:
    // On the program's shared connection (MainConnection()) unless one is
    // given. Reads the company's oldest and first open year.
    explicit TpcExtracto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcExtracto() override;

    TkxConnection* Connection() const;

    // The header record (a ZEVTemporal record appended and never posted):
    // Texto1 "Cuenta", Texto2 "Titulo", Money1 "Debe", Money2 "Haber",
    // Money3 "Saldo", Money4 "Saldo Cartera", captioned and formatted here.
    TdcZEVTemporal* Cabecera() const;
    // The chart's component, on the account shown (the card, navigation).
    TdcZEVCuentas* Cuentas() const;
    // Every row loaded, in load order (Contador 1 is the newest line): the
    // columns of the lines query (Ejercicio, Numero, Fecha, Comentario,
    // CreadoPor, Linea, Cuenta, Concepto, Documento, Signo, Importe, Debe,
    // Haber, Centro, Punteo, FechaValor, FacturaLibro, FacturaNumero,
    // Proyecto, LibreClave1, Tipo) plus Saldo (the balance after the line)
    // and Contador; marker rows have an empty Fecha and Numero 0.
    TkxMemoryDataSet* Lineas() const;
    // "DSExtractoLin": the same rows as the grid shows them, with the view
    // filter and order (by default Contador descending: the oldest loaded
    // line first, the newest last). Its fields carry the captions and
    // formats the grid shows.
    TkxMemoryDataSet* Vista() const;

    // Restricted mode (customer and supplier windows).
    void SetRestringido(bool restringido);
    bool Restringido() const;
    // In restricted mode, without the restricted-area right: EStop
    // kExtractoSinPermiso. Every operation below that the restricted mode
    // forbids calls it first.
    void ComprobarPermiso() const;

    // --- hooks the window sets (tests answer them)
    // The find-sub-account window (TqzZEV512C) modally with a start text:
    // true and the code chosen, false when cancelled.
    std::function<bool(const QString& texto, QString& codigo)> BuscarSubcuenta;
    // The status bar (an empty text clears it); the window lets the screen
    // repaint here (loading yields to the event loop through it).
    std::function<void(const QString& texto)> MostrarEstado;
    // The information bar (an empty text hides it).
    std::function<void(const QString& texto)> MostrarInfo;
    // Opens a module window by class name with a start value, modal or not.
    std::function<void(const QString& clase, const Variant& valor, bool modal)> AbrirModulo;
    // The input box (caption, prompt, proposed text): true and the text
    // typed, false when cancelled.
    std::function<bool(const QString& titulo, const QString& prompt, QString& valor)> PedirTexto;
    // The view (Vista) was rebuilt, re-sorted or refiltered: the grid
    // repaints and keeps its position where it can.
    std::function<void()> VistaCambiada;

    // --- the account
    QString Cuenta() const;
    // The account typed in Texto1: blank clears it; a text starting with a
    // digit is expanded (ExpandirSubcuenta) and taken when it has the
    // sub-account length; otherwise BuscarSubcuenta with the text (cancelled:
    // false, nothing changes). In restricted mode a non-sub-account stops
    // with kExtractoDebeIndicarSubcuenta, one outside the customer and
    // supplier groups with kExtractoCuentaNoClienteProveedor. A change
    // reloads (and recomputes the ticking totals in ticking mode).
    bool IntroducirCuenta(const QString& texto);
    // Reload of the account shown (Refresh): title, sums, "Saldo Cartera",
    // the bills check, and the first page from the first open year.
    void Cargar();
    // F9: the next page, or the year before once the open years are loaded.
    void CargarMas();
    // Every pending page (not earlier years).
    void CargarPendientes();
    bool Cargando() const;
    bool MasLineasPendientes() const;
    bool EjercicioAnteriorDisponible() const;
    bool PuedeCargarMas() const { return MasLineasPendientes() || EjercicioAnteriorDisponible(); }
    // The first open year (0 when none is open), the oldest year of the
    // company, and the lowest year loaded so far.
    int EjercicioExtracto() const;
    int EjercicioMasAntiguo() const;
    int EjercicioCargadoMasBajo() const;
    // Closing is refused while a page loads; with ticking on it is switched
    // off first.
    bool PuedeCerrar();

    // --- navigation and the windows of the account (restricted: the right)
    // 0 first, 1 prior, 2 next, 3 last sub-account; false when none lies
    // that way (the window beeps).
    bool Navegar(int direccion);
    void AbrirFicha();          // TqzZEV511, non-modal
    void AbrirCartera();        // TqzZEV521E, modal, then Cargar()
    void AbrirSaldosMensuales(); // TqzZEV511S [cuenta, year, year - 1]
    // The entry of the current row of Vista (Numero not 0): TqzZEV521
    // modal with [Ejercicio, Numero, Linea].
    void MostrarAsiento();
    // The first row of Vista dated on or after the date (the last when
    // none is); false for a date not later than 0.
    bool IrAFecha(const QDate& fecha);
    // Places Vista on the line [Ejercicio, Numero, Linea].
    bool IrALinea(int ejercicio, int numero, int linea);

    // --- ticking (restricted: the right)
    bool Punteo() const;
    // On: no view filter, the totals computed; off: no filter, order by date.
    void SetPunteo(bool on);
    const TTotalesPunteo& Totales() const;
    // Reads the totals of every posted line of the account in every year.
    void CalcularTotales();
    // Toggles the tick of the current row of Vista, saved at once.
    void PuntearLinea();
    // 0 all, 1 ticked only, 2 unticked only (marker rows stay visible).
    int FiltroPunteo() const;
    void SetFiltroPunteo(int modo);
    // 0 by date (Contador descending), 1 by document ("Documento;Fecha"
    // ignoring case), 2 by amount ("Importe;Fecha"); 1 and 2 load every
    // pending page first.
    int OrdenLineas() const;
    void SetOrdenLineas(int modo);
    // Reconciles the rows of Vista with these Contador values, all ticked in
    // one transaction (refusals as the messages say).
    void ConciliarSeleccion(const QList<int>& contadores);
    // Automatic reconciliation by document, asking "¿Confirma
    // Conciliación?" with Yes, No, Cancel and Yes to all through the
    // message presenter; each group ticked in one transaction.
    void ConciliarPorDocumento();
    // Ticks (or unticks) every line of the account dated up to a date: asks
    // the date (PedirTexto) and the confirmation, then the variant below.
    void PuntearHastaFecha(bool puntear);
    void PuntearHastaFecha(bool puntear, const QDate& fecha);

    // Writes a value into the row with this Contador of Lineas() and of
    // Vista() alike (a tick changes both), leaving both positions where
    // they are.
    void ActualizarFila(int contador, const QString& campo, const Variant& valor);

private:
    // Loading, the view and navigation (pcExtracto.cpp).
    struct Private;
    std::unique_ptr<Private> d;
    // Runs the lines query of the account with the year condition (">=" the
    // open years, "=" one earlier year).
    void AbrirConsulta(const char* comparacion, int ejercicio);
    // Copies the next page into Lineas() (the first one of a load: the view
    // placed on its newest line).
    void CargarPagina(bool primera);
    // Vista() anew from Lineas() with the filter and order, placed on the
    // row with that Contador (or on its last row).
    void ReconstruirVista(bool alFinal, int contador = -1);
    // Ticking and reconciliation (pcExtractoPunteo.cpp); the queries are
    // children of this object, prepared on first use.
    bool m_punteo = false;
    TTotalesPunteo m_totales;
    TkxQuery* m_totalesQuery = nullptr;
    TkxQuery* m_punteoUpdate = nullptr;
};

} // namespace accounting
