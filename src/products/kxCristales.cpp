/*
 * Turns the measures of a piece into billable square metres or metres of edge. The setters store
 * checked inputs, and the two Calcular methods work from whatever is stored at the time of the
 * call, so the measures must be set first. Only the surface goes through the rounding and the
 * minimum.
 */
#include "products/kxCristales.h"

#include "framework/data/kxExceptions.h"

#include <algorithm>
#include <cmath>

namespace products {

namespace {

// Sets the member unless the value is negative, which raises the message.
template <class V>
void SetNotNegative(V& member, V value, const char* message)
{
    // Checked before the assignment, so a refused value leaves the member untouched; zero passes.
    if (value < 0) throw EkxBase(QString::fromUtf8(message));
    member = value;
}

} // namespace

double RedondearAMultiplo(double measure, double multiple)
{
    if (measure == 0) return 1;
    // Must precede the division below.
    if (multiple == 0) return measure;
    const double q = measure / multiple;
    const double whole = std::trunc(q);
    const double tolerance = std::max(std::min(std::fabs(q), std::fabs(whole)) * 1e-16, 1e-16);
    if (std::fabs(q - whole) <= tolerance) return measure;
    // Reached only with a remainder: 101 with multiple 6 gives 16.83, so 17 × 6 = 102.
    return (whole + 1) * multiple;
}

double CalcPerimetroCristal(double a, double b)
{
    return (a * 2 + b * 2) / 100;
}

double CalcSuperficieCristal(double a, double b)
{
    return a * b / 10000;
}

double CalcPesoCristal(double surface, double thickness)
{
    // 2 m² of 4 mm weigh 20 kg.
    return surface * thickness * 2.5;
}

void TkxCalculoMultiplesCristal::SetMedidaA(double value) { SetNotNegative(m_medidaA, value, "Medida A Incorrecta"); }
void TkxCalculoMultiplesCristal::SetMedidaB(double value) { SetNotNegative(m_medidaB, value, "Medida B Incorrecta"); }
void TkxCalculoMultiplesCristal::SetMultiploA(double value) { SetNotNegative(m_multiploA, value, "Multiple A Incorrecto"); }
void TkxCalculoMultiplesCristal::SetMultiploB(double value) { SetNotNegative(m_multiploB, value, "Multiple B Incorrecto"); }
void TkxCalculoMultiplesCristal::SetCantosA(int value) { SetNotNegative(m_cantosA, value, "Cantos Manufactura "); }
void TkxCalculoMultiplesCristal::SetCantosB(int value) { SetNotNegative(m_cantosB, value, "Cantos Manufactura "); }

double TkxCalculoMultiplesCristal::CalcularSuperficie() const
{
    // Needed because the rounding turns a 0 side into 1, which would charge for an unmeasured
    // piece.
    if (m_medidaA == 0 || m_medidaB == 0) return 0;
    // Always the product of the rounded sides: two sides of 1 cm are
    // 0.0001 m², not 1.
    const double surface = CalcSuperficieCristal(RedondearAMultiplo(m_medidaA, m_multiploA),
                                                 RedondearAMultiplo(m_medidaB, m_multiploB));
    // Sides 31 and 42 with multiples of 6 become 36 × 42, 0.1512 m²; a minimum of 0.25 charges
    // 0.25.
    if (m_superficieMinima != 0 && surface < m_superficieMinima) return m_superficieMinima;
    return surface;
}

double TkxCalculoMultiplesCristal::CalcularMedida() const
{
    if (m_medidaA == 0 || m_medidaB == 0) return 0;
    // Sides 100 and 50 with 2 and 1 edges give 2.5 m.
    return (m_medidaA * m_cantosA + m_medidaB * m_cantosB) / 100;
}

} // namespace products
