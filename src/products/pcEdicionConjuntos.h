// The rules of editing one kit: its product row and its lines on a
// connection of their own, the bill-of-materials totals (the components'
// costs against the kit's own), the lot tariff, the update of the kit's cost
// from its components, line numbering, insertion and moves, the moves
// between kits, and the guard of restricted kits and components. The kit
// window PR101 shows it. The copy of a kit's lines onto another kit, in this
// company or another one, is here too.
#pragma once

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxMoney.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TkxConnection;

namespace products {

class TdcProductos;
class TdcProductosConjuntos;

// "Acceso Restringido a este Conjunto"
extern const QString kConjuntoRestringido;
// "¿Borrar Línea?"
extern const QString kBorrarLinea;

// The totals the window shows ("Variables").
struct TTotalesConjunto {
    double SumaEscandalloCoste = 0;  // "Suma Coste Escandallo"
    Money DiferenciaCoste;           // "Diferencia Coste"
    Money PrecioConIVA;              // "Tarifa Venta con IVA (Lote)"
    double TotalAUltimoCoste = 0;    // "Total a Último Coste"
    Money DiferenciaAUltimoCoste;    // "Diferencia A Último Coste"
};

class TpcEdicionConjuntos : public TkxProcedureComponent {
public:
    // On a connection of its own, unless one is given (the tests').
    explicit TpcEdicionConjuntos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionConjuntos() override;

    TkxConnection* Connection() const { return m_connection; }
    TdcProductos* dcProductos = nullptr;         // the kit's product row
    TdcProductosConjuntos* dcLineas = nullptr;   // the lines shown
    TdcProductosConjuntos* dcTotales = nullptr;  // every line, for the totals
    const TTotalesConjunto& Variables() const { return m_totales; }

    // The information bar of the window (an empty text hides it).
    std::function<void(const QString&)> OnInfo;
    // The window's save of pending changes before an action.
    std::function<void()> OnSave;

    // Selects the kit product and loads its lines; false when no such product.
    bool SelectConjunto(const QString& codigo);
    void LoadLineas();
    void CalcTotales();
    void CalcTarifaConIVALote();
    // 0 first, 1 prior, 2 next, 3 last kit among the products with lines;
    // false (a beep for the window) when there is none that way.
    bool NavigateConjunto(int direction);
    // A line between the previous line and the current one (posted);
    // returns its number, -1 for an empty kit. No free number stops with
    // the message of InsertLineBetween and changes nothing.
    int InsertarLinea();
    // The kit's standard cost from its components, saved through the tariff
    // recalculation; without a tariff base it stays pending in the record.
    void ActualizarCosteConjunto();
    // Swaps the current line's number with the previous (up) or next line's,
    // through a negative number, in one transaction. Returns the moved
    // line's new number (its own when there was nothing to swap with).
    int MoverLinea(bool arriba);
    // An empty question for the kit product (not deleted here), "¿Borrar
    // Línea?" for the lines.
    QString GetDeleteQuestion(const TDataSet* dataSet) const;
    bool Busy() const { return m_busy; }
    // The kit is restricted and the user may not access restricted areas.
    bool Restringido() const;

private:
    void InstallEvents();
    bool FindLinea(int linea);
    void Info(const QString& text) const;
    void SaveWindow() const;
    void PostKitIfEditing() const;
    TdcProductos* Componente();

    TkxConnection* m_connection = nullptr;
    TTotalesConjunto m_totales;
    TdcProductos* m_componente = nullptr;
    TdcProductos* m_codigoCheck = nullptr;
    bool m_busy = false;
    bool m_lookup = false;
    int m_reservada = 0;
    QString m_elementoAnterior;
};

// The copy of a kit's lines onto another kit, here or in another company
// (module PR101D). Destino empty within the company is refused; in another
// company it takes the source code.
struct TDuplicacionConjunto {
    QString Origen;
    QString Destino;
    int EmpresaDestino = 0;  // 0: the current company
    // Filled by the run.
    QString DestinoUsado;
    int EmpresaUsada = 0;
    QStringList Incidencias; // components missing in the destination company
    bool Copiado = false;
};
// "El Conjunto de Origen no contiene Componentes"
extern const QString kOrigenSinComponentes;
// "El Código del Conjunto Destino no puede ser igual ..."
extern const QString kDestinoIgualOrigen;
extern const QString kDestinoVacio;
// "El conjunto de Destino ya tiene componentes ¿Desea sustituirlos?"
extern const QString kSustituirComponentes;
// The whole copy in one transaction: the destination's lines replaced after
// the question (No ends silently, nothing written), each component checked
// in the destination company; any incidence writes nothing. The destination
// kit is looked up in the destination company.
void DuplicarConjunto(TkxConnection& connection, TDuplicacionConjunto& d);

} // namespace products
