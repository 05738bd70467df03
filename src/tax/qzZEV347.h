// The yearly declaration of operations with third parties, form 347: for
// every customer and supplier whose operations of the year reach the
// minimum amount, the yearly total split by quarter, and for customers the
// amount collected in cash.
//
// TNUR347 computes the declared list (an editable in-memory row set, one
// row per party and key: "A" purchases from the received book, "B" sales
// from the issued book) from the VAT books and the cash desks' collections,
// checks every row before it is posted (Incidencia), keeps the totals by
// key in the options record of the form's window (a ZEVTemporal row:
// Entero4 rows with incidences, Entero5 / Money5 key "A", Entero6 / Money6
// key "B", Entero11 changed by hand) and writes the form's file and the
// letters to the declared parties.
//
// The invoices and the cash amounts are read in one read transaction, so
// that invoices another desktop posts meanwhile are in every reading or in
// none. The year, the company and every value travel bound.
#pragma once

#include "accounting/nurSaldos.h"
#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TDataSet;
class TField;
class TkxConnection;
class TkxMemoryDataSet;

namespace accounting {
class TdcZEVCuentas;
}

namespace tax {

class TMovimientosEfectivoCajaPorCuenta;
class TMovimientosEfectivoCajaPorFraVentas;

// 1 for key "A", 2 for "B", 3 for any other.
int ClaveIndice347(const QString& clave);
// The text read as a whole number is 1 to 52 or 99.
bool ProvinciaValida347(const QString& provincia);
// One letter from "A" to "G".
bool ClaveValida347(const QString& clave);
// Adds the value to the "|"-separated list held by the field unless an
// item equals it.
void AnadirALista347(TField* lista, const QString& valor);
// " " for zero or more, "N" below zero.
QString Signo347(Money importe);

// The phases' texts.
extern const QString kFase1De4_347; // "Fase 1 de 4: Calculando Registros"
extern const QString kFase2De4_347; // "Fase 2 de 4: Agrupando Registros por NIF"
extern const QString kFase3De4_347; // "Fase 3 de 4: Buscando Importes en metalico de Caja"
extern const QString kFase4De4_347; // "Fase 3 de 4: Buscando Registros para Declarar" (so it reads)

// The declarant's data of the file, from the options record.
struct TDeclarante347 {
    int Ejercicio = 0;    // Entero1
    QString NIF;          // Texto1
    QString Nombre;       // Texto2
    QString Contacto;     // Texto3
    QString Telefono;     // Texto4
    static TDeclarante347 De(TDataSet* opciones);
};

class TNUR347 : public QObject {
public:
    // No connection: one of its own.
    TNUR347(QObject* owner, TkxConnection* connection);
    ~TNUR347() override;

    // Closes and defines the declared list again (empty), with its events.
    void DefinirTabla();
    // Keeps the options record; with a year and a minimum other than 0,
    // computes the declared list again (the four phases).
    void Calcular(TDataSet* opciones, int ejercicio, Money importeMinimo);
    // The totals by key and the incidence count again, into the options
    // record.
    void Recontar();
    bool HayIncidencias() const { return m_incidencias != 0; }
    // Deletes every row with an incidence.
    void BorrarConIncidencias();
    // Rows and amount of every key.
    int TotalRegistros() const;
    Money TotalImporte() const;
    int Registros(int indiceClave) const { return m_claves[static_cast<size_t>(indiceClave - 1)].Registros; }
    Money Importe(int indiceClave) const { return m_claves[static_cast<size_t>(indiceClave - 1)].Importe; }
    int Incidencias() const { return m_incidencias; }

    // The row check run before every post: the messages, joined by "; ",
    // into Incidencia.
    void ValidarRegistro();

    // Letters to the declared parties of the key ("A" or "B"), merged from
    // the template into one PDF per party in the folder (TMailMerge).
    void CrearCartas(const QString& clave, const QString& plantilla, const QString& carpeta);
    // Selects in the accounts the account before the first "|" of the list.
    bool LocalizarCuenta(const QString& cuentas);
    accounting::TdcZEVCuentas* Cuentas() const { return m_cuentas; }

    TkxMemoryDataSet* Declarados() const { return m_declarados; }
    TDataSet* Opciones() const { return m_opciones; }
    bool Calculando() const { return m_calculando; }
    TkxConnection& Connection() { return m_conexion.Connection(); }

    // The progress of a calculation: a phase with its step count (0: none),
    // a step, the end (also after a failure). The window shows them.
    std::function<void(const QString& fase, int pasos)> OnFase;
    std::function<void()> OnPaso;
    std::function<void()> OnFin;
    // The status texts of the letters' merge.
    std::function<void(const QString& texto)> OnEstado;
    // Asked before more than 100 letters are made; the text of the
    // information (the letters start after it).
    std::function<void(const QString& texto)> OnAvisoCartas;

private:
    struct TGrupo;
    struct TFila;
    void LeerGrupos(int ejercicio, std::vector<TGrupo>& grupos, std::vector<std::pair<QString, Money>>& caja);
    void Escribir(const TFila& fila);
    void RegistroModificado();
    void CalcularTotal();

    accounting::TNURSaldosConexion m_conexion;
    TkxMemoryDataSet* m_declarados = nullptr;
    TDataSet* m_opciones = nullptr;
    accounting::TdcZEVCuentas* m_cuentas = nullptr;
    bool m_calculando = false;
    TMovimientosEfectivoCajaPorCuenta* m_cajaCuenta = nullptr;
    TMovimientosEfectivoCajaPorFraVentas* m_cajaFacturas = nullptr;
    struct TClave {
        int Registros = 0;
        Money Importe;
    };
    std::array<TClave, 3> m_claves{};
    int m_incidencias = 0;
    // The declared list's fields.
    TField *m_nif = nullptr, *m_cuentasLista = nullptr, *m_nombre = nullptr, *m_tipo = nullptr;
    std::array<TField*, 4> m_trimestres{};
    TField *m_incidencia = nullptr, *m_provincia = nullptr, *m_pais = nullptr, *m_nifFactura = nullptr, *m_nifCuenta = nullptr;
    TField *m_metalico = nullptr, *m_sujetoPasivo = nullptr, *m_nifIVA = nullptr, *m_total = nullptr;
};

// The declarant record and one declared record per row of the list, in
// its order, each of 500 characters (without the line ends).
QStringList Registros347(TNUR347& nur, const TDeclarante347& declarante);
// Writes them to the file (Windows-1252, CR LF), asking before an existing
// file is replaced (no: nothing written, EAbort). A failure while writing
// leaves the former file, or none, never a part of the new one.
void GenerarArchivo347(TNUR347& nur, const TDeclarante347& declarante, const QString& fichero);

} // namespace tax
