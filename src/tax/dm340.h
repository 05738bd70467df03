// The form 340 declaration in memory and its file: the declarant data and
// one line per VAT line of the issued and the received book, written as
// fixed-width records of 500 characters (Windows-1252, CR LF) in the tax
// agency's record design: the declarant record, then the received-book
// lines, then the issued-book lines, each book with its own tail.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <algorithm>

#include <functional>
#include <vector>

namespace tax {

// One line of a book of the declaration.
struct TM340FacturasLin {
    int Ejercicio = 0; // fiscal year of the book invoice
    int Numero = 0;    // its register number
    QString NIFDeclarado;
    QString NIFRepresentante; // never filled
    QString Nombre;
    QString CodigoPais;
    int ClaveIdentificacion = 0; // 0 to 6
    QString NIFPaisResidencia;
    int TipoLibro = 0;      // 0 issued book, 2 received book
    int ClaveOperacion = 0; // 0 none; 1 "A" ... 12 "Z" (LetraClaveOperacion340)
    QDate FechaExpedicion;
    QDate FechaOperacion;
    Money TipoImpositivo;
    Money BaseImponible;
    Money CuotaImpuesto;
    Money BaseCoste; // never filled
    QString IdentificacionFactura;
    int NumeroRegistro = 0; // line number within its book, from 1
    int NumeroFacturas = 1;
    int NumeroRegistros = 1;
    QString FacturaInicial;
    QString FacturaFinal;
    QString FacturaRectificada; // never filled
    Money TipoRecargo;
    Money CuotaRecargo;
    Money CuotaDeducible;  // received book
    Money ImporteMetalico; // issued book
    QDate FechaCobro;
    Money ImporteCobro;
    QString Medio; // "C", "T" or "O"
    QString CuentaMedio;
};

// The lines of one book.
class TM340Facturas {
public:
    TM340FacturasLin& Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    const TM340FacturasLin& Items(int i) const { return m_items[static_cast<size_t>(i)]; }
    TM340FacturasLin& Items(int i) { return m_items[static_cast<size_t>(i)]; }
    void Clear() { m_items.clear(); }
    void Reserve(int n) { m_items.reserve(static_cast<size_t>(std::max(n, 0))); }
    Money SumaBases() const;
    // VAT amounts plus surcharge amounts.
    Money SumaCuotasYRecargos() const;
    Money SumaCuotas() const;

private:
    std::vector<TM340FacturasLin> m_items;
};

// "E" for the issued book (0), "R" for the received one (2).
QString LetraTipoLibro340(int tipoLibro);
// 1 "A", 2 "B", 3 "C", 4 "D", 5 "F", 6 "G", 7 "H", 8 "I", 9 "J", 10 "K",
// 11 "L", 12 "Z", anything else a blank.
QString LetraClaveOperacion340(int clave);

// Field encodings of the tax files.
// The amount rounded to `decimales` (halves away from zero), times 10 to
// the decimals, absolute, zero-filled in `ancho` positions; width 0 gives
// an empty text. More than 4 decimals: EkxException "Demasiados
// Decimales"; more digits than the width: EStop (a longer field would
// shift every field after it).
QString ImporteSinSigno340(Money importe, int ancho, int decimales);
// A blank (zero or positive) or "N" (negative) and the unsigned amount
// with 2 decimals in ancho - 1 positions.
QString ImporteConSigno340(Money importe, int ancho);
// "yyyymmdd", "00000000" for no date.
QString Fecha340(const QDate& fecha);

class TEstructuraModelo340 : public QObject {
public:
    explicit TEstructuraModelo340(QObject* owner = nullptr);

    int Ejercicio = 0;
    QString NIF;
    QString Nombre;
    int TipoSoporte = 1; // 1 telematic "T", else "C"
    QString Telefono;
    QString PersonaContacto;
    bool Complementaria = false;
    bool Sustitutiva = false;
    QString DeclaracionAnterior = QStringLiteral("0000000000000");
    QString Periodo;
    QString NIFRepresentante;
    QString CodigoElectronico;
    TM340Facturas FacturasEmitidas;
    TM340Facturas FacturasRecibidas;
    int NumeroSecuencia = 0;

    // Progress of the file: phase, task, step, steps.
    std::function<void(const QString& fase, const QString& tarea, int paso, int pasos)> OnProgreso;

    void Limpiar();
    // "1T" "03", "2T" "06", "3T" "09", "4T" "12"; any other code as it is.
    void SetPeriodo(const QString& periodo);
    // "340" + year + period + the sequence number in 4 digits.
    QString Justificante() const;
    // The records, 500 characters each, without their line end.
    QString RegistroDeclarante() const;
    QString RegistroLinea(const TM340FacturasLin& linea) const;
    // The file name in the folder: NIF + "_" + year + "_" + period +
    // ".340", its parts kept to file-name characters.
    QString NombreArchivo(const QString& carpeta) const;
    // Writes the file into the folder (created with its parents) and
    // returns its name. A blank folder: EStop "TEstructuraModelo340: No se
    // ha indicado el la carpeta destino."; an existing file is replaced
    // after a question (no stops silently, EAbort); a failure half way
    // leaves the old file or none, never a part of the new one.
    QString CrearArchivo(const QString& carpeta);
};

// The problems of one line joined by "; "; empty when none.
QString ValidarLinea340(const TM340FacturasLin& linea);

} // namespace tax
