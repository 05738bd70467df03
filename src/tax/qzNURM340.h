// The VAT books of a period as the lines of a form 340 declaration: the
// readers of the received and issued books (one row per VAT line, the
// period on the book date) and of the collections and payments of
// cash-criterion invoices (the period on the collection date), the cash
// collected per sales document from the cash desks, and the builder that
// maps every row to a line of TEstructuraModelo340, checks the lines and
// writes the file.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxSQLParams.h"
#include "tax/dm340.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TkxConnection;

namespace accounting {
class TNURSaldosConexion;
}

namespace tax {

// One row of a book reader: a VAT line of a book invoice, with the
// collection of a cash-criterion reader.
struct TFilaLibroIVA340 {
    int Ejercicio = 0;
    int Numero = 0;
    int Lin = 0;
    QDate Fecha;
    QString Documento;
    QString HastaDocumento;
    QString Cuenta;
    QString Nombre;
    QString NIF; // the invoice's, upper-cased and trimmed
    Money Base;
    Money PorcIVA;
    Money CuotaIVA;
    Money PorcRE;
    Money CuotaRE;
    QString NIFCuenta;
    QString Pais; // the invoice's when not blank, else the account's
    int Tipo = 0;
    QString Comentario;
    QDate FechaEmision;
    Money ImporteMetalico;
    int CriterioIVA = 0;
    int Naturaleza = 0; // 1 rectifying
    int TipoNIF = 0;    // 0 to 6, anything else 0
    // Cash-criterion readers only.
    QDate FechaCobro;
    Money ImporteCobro;
    QString Medio; // "C", "T" or "O"
    QString IBAN;
};

// The VAT lines of one book (0 received, 1 issued) in the book's order.
class TNURLibrosFacturasIVA : public QObject {
public:
    TNURLibrosFacturasIVA(QObject* owner, TkxConnection* connection, int libro);
    ~TNURLibrosFacturasIVA() override;
    int Libro() const { return m_libro; }
    // Reads the book's lines of the period (blank: every date).
    virtual void Abrir(const QString& periodo);
    // The same, read on another connection to the database (one of its own
    // reading on another thread).
    void AbrirEn(TkxConnection& lectura, const QString& periodo);
    // Lets the rows read go.
    void Cerrar()
    {
        m_filas.clear();
        m_actual = 0;
    }
    int RecordCount() const { return static_cast<int>(m_filas.size()); }
    void First() { m_actual = 0; }
    void Next() { ++m_actual; }
    bool Eof() const { return m_actual >= m_filas.size(); }
    const TFilaLibroIVA340& Fila() const { return m_filas[m_actual]; }

protected:
    // The connection Abrir reads on.
    TkxConnection& Connection() const;
    std::unique_ptr<accounting::TNURSaldosConexion> m_conexion;
    TkxConnection* m_lectura = nullptr; // of AbrirEn
    int m_libro;
    std::vector<TFilaLibroIVA340> m_filas;
    size_t m_actual = 0;
};

class TNURLibrosFacturasRecibidas : public TNURLibrosFacturasIVA {
public:
    TNURLibrosFacturasRecibidas(QObject* owner, TkxConnection* connection) : TNURLibrosFacturasIVA(owner, connection, 0) {}
};

class TNURLibrosFacturasExpedidas : public TNURLibrosFacturasIVA {
public:
    TNURLibrosFacturasExpedidas(QObject* owner, TkxConnection* connection) : TNURLibrosFacturasIVA(owner, connection, 1) {}
};

// The collections (issued) or payments (received) of cash-criterion
// invoices of one book: one row per VAT line and collection.
class TNURLibrosFacturasIVACaja : public TNURLibrosFacturasIVA {
public:
    using TNURLibrosFacturasIVA::TNURLibrosFacturasIVA;
    void Abrir(const QString& periodo) override;
};

// The cash collected per sales document: cash movements of kind 0, posted
// (Estado 1), paid by a payment method of kind 0, a payment line counted
// positive for TipoOperacion 0 and negative otherwise, of the dates of the
// condition (blank: every date).
class TMovimientosEfectivoCajaPorFraVentasPeriodo : public QObject {
public:
    TMovimientosEfectivoCajaPorFraVentasPeriodo(QObject* owner, const QString& condicion, const TkxSQLParamList& params,
                                                TkxConnection* connection);
    ~TMovimientosEfectivoCajaPorFraVentasPeriodo() override;
    void Abrir();
    // The same, read on another connection to the database.
    void Abrir(TkxConnection& lectura);
    // The cash of the document (letter case ignored); 0 when not listed.
    Money ImporteDocumento(const QString& documento) const;

private:
    std::unique_ptr<accounting::TNURSaldosConexion> m_conexion;
    QString m_condicion;
    TkxSQLParamList m_params;
    QHash<QString, Money> m_importes;
};

// "ES" for an empty code; otherwise the code upper-cased, or the trimmed,
// upper-cased CodigoFiscal of the country in Paises when it has one.
// `cache` keeps what was read for the next calls.
QString CodigoPaisFiscal(TkxConnection& connection, const QString& pais, QHash<QString, QString>* cache = nullptr);

class TNURModelo340 : public QObject {
public:
    explicit TNURModelo340(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURModelo340() override;

    // Reads the books, the cash-criterion collections and the cash per
    // document of the period, in one read snapshot.
    void Abrir(const QString& periodo);
    // Fills the declaration from what Abrir read.
    void Generar(int numeroSecuencia, int ejercicio, const QString& telefono, const QString& personaContacto,
                 const QString& nombreDeclarante, const QString& nifDeclarante, const QString& periodo);
    // Checks every line; with incidences asks whether to see them: yes
    // shows them and returns their count, no returns 0.
    int ComprobarIncidencias();
    // The file in the folder; `justificante` the declaration's
    // identification, `fichero` its name.
    bool CrearArchivo(const QString& carpeta, QString& justificante, QString& fichero);

    TEstructuraModelo340& Estructura() { return *m_estructura; }
    // Progress: phase, task, step, steps.
    std::function<void(const QString& fase, const QString& tarea, int paso, int pasos)> OnProgreso;

private:
    void Identificacion(TM340FacturasLin& l, const TFilaLibroIVA340& f, int libro);
    std::unique_ptr<accounting::TNURSaldosConexion> m_conexion;
    TEstructuraModelo340* m_estructura;
    TNURLibrosFacturasRecibidas* m_recibidas;
    TNURLibrosFacturasExpedidas* m_expedidas;
    TNURLibrosFacturasIVACaja* m_cajaRecibidas;
    TNURLibrosFacturasIVACaja* m_cajaExpedidas;
    std::unique_ptr<TMovimientosEfectivoCajaPorFraVentasPeriodo> m_efectivo;
    QHash<QString, QString> m_paises;
    QString m_ultimoNIF, m_ultimoNIFLimpio;
};

} // namespace tax
