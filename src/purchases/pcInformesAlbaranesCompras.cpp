/*
 * Works out label counts, label texts and the listing's running sums from plain values, without
 * touching a dataset. The listing adds each line once through Sumar, reads a level's figures, and
 * only then resets that level, since resetting first would lose them.
 */
#include "purchases/pcInformesAlbaranesCompras.h"

#include <climits>

namespace purchases {

int EtiquetasLineaAlbaranCompra(const QString& descripcion, Money unidades)
{
    if (descripcion.isEmpty()) return 0;
    const int64_t u = unidades.Units();
    if (u <= 0) return 0;
    const int64_t enteras = u / Money::Scale;
    // Doubling the remainder compares it with one half in whole numbers. For 2.5 it equals Scale
    // and 2 is even, so 2 stays; 3.5 goes up to 4.
    const int64_t dobleResto = (u % Money::Scale) * 2;
    const bool sube = dobleResto > Money::Scale || (dobleResto == Money::Scale && enteras % 2 == 1);
    const int64_t n = enteras + (sube ? 1 : 0);
    // Held at INT_MAX so that the narrowing cannot overflow.
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

TCalculadosEtiquetaCompra CalculadosEtiquetaCompra(const QString& producto, const QString& lote, const QDate& caducidad,
                                                   const QString& alergenos)
{
    TCalculadosEtiquetaCompra c;
    c.ProductoYLote = (producto + u' ' + lote).trimmed();
    QString conFecha = producto + u' ' + lote;
    // 5 March 2031 is printed as 050331.
    if (caducidad.isValid()) conFecha += u' ' + caducidad.toString(QStringLiteral("ddMMyy"));
    c.ProductoLoteYFechaCaducidad = conFecha.trimmed();
    c.Alergenos = alergenos;
    return c;
}

Money PrecioNetoMedio(Money importe, Money cantidad) { return cantidad.IsZero() ? Money() : importe / cantidad; }

void TSumasListadoAlbaranesCompras::Sumar(Money importeDL, Money cantAFacturar, Money cantidad)
{
    // Each level receives the line directly, so a group's reset takes nothing from the levels
    // around it.
    for (TSumas& s : m_sumas) {
        s.ImporteDL += importeDL;
        s.CantAFacturar += cantAFacturar;
        s.Cantidad += cantidad;
    }
}

void TSumasListadoAlbaranesCompras::Reiniciar(int nivel)
{
    if (nivel >= 0 && nivel < kNiveles) m_sumas[static_cast<size_t>(nivel)] = TSumas{};
}

void TSumasListadoAlbaranesCompras::ReiniciarTodos() { m_sumas.fill(TSumas{}); }

const TSumasListadoAlbaranesCompras::TSumas* TSumasListadoAlbaranesCompras::Nivel(int nivel) const
{
    return nivel >= 0 && nivel < kNiveles ? &m_sumas[static_cast<size_t>(nivel)] : nullptr;
}

// Divides the sums instead of averaging the line prices: 10 for 1 unit and 80 for 4 give 90 / 5 =
// 18, not 15.
Money TSumasListadoAlbaranesCompras::PrecioSobreCantAFacturar(int nivel) const
{
    const TSumas* s = Nivel(nivel);
    return s ? PrecioNetoMedio(s->ImporteDL, s->CantAFacturar) : Money();
}

Money TSumasListadoAlbaranesCompras::PrecioSobreCantidad(int nivel) const
{
    const TSumas* s = Nivel(nivel);
    return s ? PrecioNetoMedio(s->ImporteDL, s->Cantidad) : Money();
}

Money TSumasListadoAlbaranesCompras::ImporteDL(int nivel) const
{
    const TSumas* s = Nivel(nivel);
    return s ? s->ImporteDL : Money();
}

} // namespace purchases
