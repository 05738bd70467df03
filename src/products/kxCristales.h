// Glass and board sold by surface or by edge length: the measures of a
// piece in centimetres turn into the quantity to invoice. The sides are
// rounded up to the product's cutting multiple and a minimum surface is
// charged; finished edges are charged by their length. Also the perimeter,
// surface and weight of a pane.
#pragma once

#include <QObject>

namespace products {

// The measure rounded up to the next multiple: an exact multiple stays, a
// multiple of 0 leaves the measure, a measure of 0 gives 1.
double RedondearAMultiplo(double measure, double multiple);
// (a × 2 + b × 2) / 100: metres of perimeter of sides in centimetres.
double CalcPerimetroCristal(double a, double b);
// a × b / 10000: square metres of sides in centimetres.
double CalcSuperficieCristal(double a, double b);
// surface (m²) × thickness (mm) × 2.5: kilograms of a glass pane.
double CalcPesoCristal(double surface, double thickness);

// The quantity to invoice of one piece, owned by the line rule that uses it.
class TkxCalculoMultiplesCristal : public QObject {
public:
    explicit TkxCalculoMultiplesCristal(QObject* owner = nullptr) : QObject(owner) {}

    // The setters refuse a negative value with an EkxBase ("Medida A
    // Incorrecta", "Multiple B Incorrecto", "Cantos Manufactura ") and keep
    // the value they had.
    double MedidaA() const { return m_medidaA; }
    void SetMedidaA(double value);
    double MedidaB() const { return m_medidaB; }
    void SetMedidaB(double value);
    double MultiploA() const { return m_multiploA; }
    void SetMultiploA(double value);
    double MultiploB() const { return m_multiploB; }
    void SetMultiploB(double value);
    // Square metres charged at least (0: none).
    double SuperficieMinima() const { return m_superficieMinima; }
    void SetSuperficieMinima(double value) { m_superficieMinima = value; }
    // Finished edges along side A and along side B.
    int CantosA() const { return m_cantosA; }
    void SetCantosA(int value);
    int CantosB() const { return m_cantosB; }
    void SetCantosB(int value);

    // Square metres to invoice: each side rounded up to its multiple, a × b
    // / 10000, at least SuperficieMinima when that is set; 0 when a side is 0.
    double CalcularSuperficie() const;
    // Metres of finished edge: (A × CantosA + B × CantosB) / 100, the sides
    // as measured; 0 when a side is 0.
    double CalcularMedida() const;

private:
    double m_medidaA = 0, m_medidaB = 0, m_multiploA = 0, m_multiploB = 0, m_superficieMinima = 0;
    int m_cantosA = 0, m_cantosB = 0;
};

} // namespace products
