// The rules of typing a journal entry by hand, without a widget: the
// numbering, dating, fiscal year and period of a header; when a header may
// change or go; the totals that follow the typing; the passing of an entry
// to the journal and back; the lines (numbering, account, concept, sign and
// amount, centre, the keys of the grid, what deleting a line undoes); the
// VAT-book invoice, the bills and the entry model of a line. The entry
// window (TqzZEV521) owns one TpcEdicionAsientos, binds the header, the lines
// and the one-row record Variables, calls the grid entry points below and
// answers the hooks (the pickers, the modules it opens, the focus); the
// tests answer the same hooks.
#pragma once

#include "accounting/zevUtils.h"
#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class TDataSet;
class TField;
class TkxConnection;
class TkxMemoryDataSet;

namespace accounting {

class TdcZEVAsientosCab;
class TdcZEVAsientosLin;
struct TEdicionLineaModelo;

// "ASIENTO EN EL DIARIO. Si desea modificarlo debera pasarlo al \"Borrador\""
extern const QString kAsientoEnElDiario;
// "No tiene permiso para realizar esta acción"
extern const QString kSinPermiso;
// "Numero Inexistente: " (followed by the number typed)
extern const QString kNumeroInexistente;

// What the bill selection window (TqzCA642, TqzCA642C, TqzCA642P) gets.
struct TSeleccionEfectos {
    QString Clase;      // class name of the window
    int Ejercicio = 0;  // the entry key
    int Numero = 0;
    int Modelo = 0;     // the line's entry model
    QString Cuenta;     // start value and the filter Efectos.Cuenta = Cuenta
};

// What the bills window of an account (TqzZEV521E) gets: the defaults of a
// new bill.
struct TCarteraCuenta {
    QString Cuenta;
    QString Documento;
    Money Importe;
    QDate Fecha;
};

class TpcEdicionAsientos : public TkxProcedureComponent {
public:
    // On the program's shared connection (MainConnection()) unless one is
    // given.
    explicit TpcEdicionAsientos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionAsientos() override;

    TkxConnection* Connection() const { return m_connection; }

    // The datasets the window binds: the headers (its main dataset), the
    // lines of the current header, and the one-row record of figures
    // (CuentaTitulo, CuentaDebe, CuentaHaber, CuentaSaldo, TotalDebe,
    // TotalHaber, Diferencia, Modelo, Centro).
    TdcZEVAsientosCab* Cabecera() const { return m_cabecera; }
    TdcZEVAsientosLin* Lineas() const { return m_lineas; }
    TkxMemoryDataSet* Variables() const { return m_variables; }
    // A money figure of Variables.
    Money Variable(const QString& nombre) const;

    // --- hooks the window sets (tests answer them)
    // Whether the window's focused control is the edit box of Numero.
    std::function<bool()> FocoEnNumero;
    // The window's information bar (an empty text hides it).
    std::function<void(const QString&)> MostrarInfo;
    // The window saves its pending changes (TkxModuleDBForm.SaveData).
    std::function<void()> GuardarVentana;
    // The find-sub-account window (TqzZEV512C) modally with a start text:
    // true and the code chosen, false when cancelled.
    std::function<bool(const QString& texto, QString& codigo)> BuscarSubcuenta;
    // The find-centre window (TqzZEV582), the same way.
    std::function<bool(const QString& texto, QString& codigo)> BuscarCentro;
    // The input box "Introducir Importe" with a prompt: true and the text
    // typed, false when cancelled.
    std::function<bool(const QString& titulo, const QString& prompt, QString& valor)> PedirTexto;
    // Opens a module window by class name, non-modal, with a start value
    // (TqzZEV511, TqzZEV531, TqzVE402, TqzPV402, TqzCA601, TqzCA401,
    // TqzCA640, TqzCA340, TqzZEV516).
    std::function<void(const QString& clase, const Variant& inicio)> AbrirModulo;
    // The bills window of the account (TqzZEV521E), modal.
    std::function<void(const TCarteraCuenta& cartera)> AbrirCartera;
    // The bill selection window, modal: true on OK (it has cancelled the
    // bills chosen and added their lines to the entry).
    std::function<bool(const TSeleccionEfectos& seleccion)> SeleccionarEfectos;
    // The line grid: repaint it; give it the focus on a column (a field
    // name); move to the next column (Tab); move down one row.
    std::function<void()> RepintarRejilla;
    std::function<void(const QString& campo)> EnfocarColumna;
    std::function<void()> SiguienteColumna;
    // Unset: the component moves to the next line itself, appending one
    // after the last.
    std::function<void()> BajarFila;
    // The focus goes back to the edit box of Numero.
    std::function<void()> EnfocarNumero;

    // --- the entry
    // Selects the header by key [Ejercicio, Numero] (none found is no error)
    // and opens its lines.
    void AbrirAsiento(const Variant& clave);
    void AbrirAsiento(int ejercicio, int numero);
    // Opens the lines of the key ordered by Linea; forgets the last account;
    // the totals; the last concept and document from the first line.
    void AbrirLineas(int ejercicio, int numero);
    void RecargarLineas();
    // Reselects the header and its lines, back on the same line.
    void Refrescar();
    // Numbers a header being inserted now, from the year's counter (the
    // "Asignar Automático" item of Numero). A number so shown on a header
    // that is then cancelled goes back to the counter when no later number
    // was drawn meanwhile. Without it, a new header with Numero 0 takes its
    // number in the transaction that stores it.
    void AsignarNumero();
    // Whether "Asignar Automático" is on (a header being inserted).
    bool AsignarNumeroActivo() const;
    void CalcularTotales();
    // The full diagnosis; Marcar: Estado 1 and posted. Errors stop with EStop.
    bool PasarAlDiario(bool marcar = true);
    // Back to the draft after the question and the back-to-draft diagnosis;
    // only for a user with the restricted-area right.
    bool PasarAlBorrador();
    // The question the window asks before deleting a row of the dataset;
    // an entry in the journal shows the information bar and stops silently.
    void GetPreguntaBorrado(const TDataSet* dataSet, QString& pregunta);
    // Opens the window of the document the entry was posted from.
    void AbrirDocumentoOrigen();

    // --- the lines
    // A blank debit line between the current line and the one before it.
    void InsertarLinea();
    void EditarFacturaLinea(bool emitida);
    void VerRegistroFactura();
    // The button of FacturaNumero.
    void BotonFacturaNumero();
    void RegistrarFacturasPendientes();
    // Clase: 0 all bills, 1 to collect, 2 to pay.
    void CancelarEfectos(int clase);
    void AbrirCarteraCuenta();
    // The button of Documento.
    void BotonDocumento();
    void AbrirFichaCuenta();
    void AbrirExtracto();
    void GenerarLineasModelo();
    void MostrarSaldoCuenta();

    // --- entry points of the line grid (the window calls them)
    // The grid column left (its index).
    void ColumnaSaliendo(int columna);
    // The grid column entered (its index and field name); true: skip it
    // (the window moves on with Tab).
    bool ColumnaEntrando(int columna, const QString& campo);
    // A key in the Signo column: C, D or H in either case is taken (true).
    bool TeclaSigno(QChar tecla);
    // Enter in the Cuenta column with the cell's text; the key then goes on.
    void IntroEnCuenta(const QString& textoCelda);

    // The editing state, for the window's captions and the tests.
    QDate UltimaFecha() const { return m_ultimaFecha; }
    QString UltimaCuenta() const { return m_ultimaCuenta; }
    QString UltimoConcepto() const { return m_ultimoConcepto; }
    QString UltimoDocumento() const { return m_ultimoDocumento; }
    Money UltimoImporte() const { return m_ultimoImporte; }
    const TCifrasFactura& CifrasFactura() const { return m_cifras; }
    bool Generando() const { return m_generando; }

private:
    void InstalarCabecera();
    void InstalarLineas();
    void InstalarModelo();
    void SetVariable(const QString& nombre, const Variant& valor);
    void Info(const QString& texto) const;
    void Repintar() const;
    int EjercicioCabecera() const;
    int NumeroCabecera() const;
    bool EnDiario() const;
    bool HayLineas() const;
    TField* Lin(const QString& campo) const;
    TField* Cab(const QString& campo) const;
    void LimpiarCifrasCuenta();
    void IrAlNumero(int numero);
    void ValidarFecha(const QDate& fecha);
    void CrearEjercicioSiguiente(const QDate& fecha);
    void CambioFecha(const QDate& fecha);
    void CambioTipo(int tipo);
    void CalcularPeriodo();
    void DevolverNumeroReservado();
    void AbrirLineasSiCambia();
    void IrALinea(int linea);
    void GuardarCabecera();
    void TextoCuenta(const QString& texto);
    void CambioCuenta();
    void GuardarTotales();
    void ActualizarTotalesLinea();
    void DespuesDeGuardarLinea();
    void AntesDeBorrarLinea();
    void DejarEfectoPendiente(int efecto);
    void Rotulos();
    void MostrarModelo();
    QString DescripcionModelo(int modelo);
    bool ModeloLineaActual(int& cartera, int& libro, int* tipoIVA = nullptr);
    QString Contrapartida();
    void AplicarFormulaCuenta();
    struct TModelos;
    TModelos& Modelos();
    void AbrirLineasModelo(int modelo);
    const TEdicionLineaModelo* LineaModelo(int modelo, int linea);
    Money CalcularFormula(int modelo, const TEdicionLineaModelo& linea, const QString& formula);

    struct TDatos;
    std::unique_ptr<TDatos> d;
    std::unique_ptr<TModelos> m_modelos;

    TkxConnection* m_connection = nullptr;
    TdcZEVAsientosCab* m_cabecera = nullptr;
    TdcZEVAsientosLin* m_lineas = nullptr;
    TkxMemoryDataSet* m_variables = nullptr;

    QDate m_ultimaFecha;
    QString m_ultimaCuenta, m_ultimoConcepto, m_ultimoDocumento;
    Money m_ultimoImporte;
    TCifrasFactura m_cifras;
    bool m_generando = false;
};

} // namespace accounting
