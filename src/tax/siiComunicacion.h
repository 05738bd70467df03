// What every sender of the SII road shares: the holder of the submissions
// (the current company's fiscal name and tax identifier) with its client
// certificate, the agency's country codes, the progress shown while a send
// runs, its cancel between batches, the library calls run through the
// windows' runner (off the main thread) and the private temporary file of
// the record set that crosses to the library.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>

class TDataSet;
class TkxConnection;

namespace tax {

// The progress a send shows; every member may be empty (nothing shown).
struct TProgresoSII {
    std::function<void(int pasos)> Iniciar;
    std::function<void(const QString&)> Fase;
    std::function<void(const QString&)> Tarea;
    std::function<void()> Paso;
    std::function<void()> Cerrar;
};

// The user may send to and read from the SII: the administrator, a program
// run without login, or a user with access to the module "ZEV576".
bool TienePermisoSII();

// The key in a message: of the at most 100 characters after the first
// " {Clave:", those before the closing brace (without a brace among them,
// all but the last); empty when there is none.
QString ExtraerClaveSII(const QString& mensaje);

// The file of a record set that crosses to the library: a new file whose
// name begins "SII_", in a folder of this user alone (0700) under the
// system's temporary folder, created empty with permissions 0600 and
// deleted with the object, whatever happened (EkxException when it cannot
// be made).
class TArchivoTemporalSII {
public:
    TArchivoTemporalSII();
    ~TArchivoTemporalSII();
    TArchivoTemporalSII(const TArchivoTemporalSII&) = delete;
    TArchivoTemporalSII& operator=(const TArchivoTemporalSII&) = delete;

    const QString& Nombre() const { return m_nombre; }
    // The private folder the files are made in (made 0700 when missing;
    // one that is not this user's alone is refused).
    static QString Carpeta();

private:
    QString m_nombre;
};

class TqzZEVBaseComunicacionSII {
public:
    explicit TqzZEVBaseComunicacionSII(TkxConnection* connection);
    virtual ~TqzZEVBaseComunicacionSII();
    TqzZEVBaseComunicacionSII(const TqzZEVBaseComunicacionSII&) = delete;
    TqzZEVBaseComunicacionSII& operator=(const TqzZEVBaseComunicacionSII&) = delete;

    // Starts an operation: clears a cancel request and reads the holder from
    // the current company's parameters. Refuses (EStop)
    // a company without tax identifier ("Es necesario rellenar el campo NIF
    // en los parámetros de la empresa") and a user without the SII right
    // ("No tiene permiso para enviar datos al sistema SII").
    void LoadDatosTitular();
    // Loads every country, for GetCodigoPaisSII.
    void CargarPaises();
    // The agency's code of a counterpart's country: empty for Spain (blank
    // or "ES"), else the country's CodigoFiscal when it has one, else the
    // code itself, trimmed and in capitals.
    QString GetCodigoPaisSII(const QString& pais) const;

    const QString& TitularNombre() const { return m_titularNombre; }
    const QString& TitularNIF() const { return m_titularNIF; }
    const QString& FicheroCertificado() const { return m_ficheroCertificado; }
    // Held in memory only: never logged, traced or shown.
    const QString& ContrasenyaCertificado() const { return m_contrasenya; }
    TkxConnection* Connection() const { return m_connection; }

    void SetProgreso(TProgresoSII progreso) { m_progreso = std::move(progreso); }
    const TProgresoSII& Progreso() const { return m_progreso; }

    // Asks the send to stop after the batch under way (any thread). Every
    // operation starts uncancelled: LoadDatosTitular clears the request, and
    // ReiniciarCancelacion does it alone.
    void Cancelar() { m_cancelado.store(true); }
    bool Cancelado() const { return m_cancelado.load(); }
    void ReiniciarCancelacion() { m_cancelado.store(false); }

    // Runs a library call through the runner the windows installed (on a
    // worker thread, the main thread's events kept going), or inline when
    // none is installed. The call's exception reaches the caller.
    int LlamarLibreria(const std::function<int()>& llamada);
    static void SetEjecutorLlamadas(std::function<int(const std::function<int()>&)> ejecutor);

private:
    TkxConnection* m_connection;
    QHash<QString, QString> m_paises; // Codigo in capitals -> CodigoFiscal trimmed, in capitals
    QString m_titularNombre;
    QString m_titularNIF;
    QString m_ficheroCertificado;
    QString m_contrasenya;
    TProgresoSII m_progreso;
    std::atomic<bool> m_cancelado{false};
};

// The company's submission lock, held from the reading of the book to the
// last write-back of a send, so that two senders of one company never send
// or write back at once. With `esperar` a second sender waits for it (the
// wait runs through the library runner, so that the window stays alive) as
// long as the connection's lock time-out, or until cancelled; without it
// the second sender is refused at once.
class TBloqueoEnvioSII {
public:
    TBloqueoEnvioSII(TqzZEVBaseComunicacionSII& emisor, bool esperar);
    ~TBloqueoEnvioSII();
    TBloqueoEnvioSII(const TBloqueoEnvioSII&) = delete;
    TBloqueoEnvioSII& operator=(const TBloqueoEnvioSII&) = delete;

    // The lock's name for a company.
    static QString Nombre(int empresa);

private:
    TkxConnection& m_connection;
    QString m_nombre;
};

// The latest submission time of the company's history, to the second
// (null: none).
QDateTime UltimaFechaEnvioSII(TkxConnection* connection);

// The counterpart of the current record of a record set: its name with the
// accented capitals made plain, and its identification: kind 7 with no
// country of the agency "ES", "07" and the identifier as the other id;
// another kind above 1 or a foreign country that country, the kind's code
// and the other id; else the NIF.
void PonerContraparteSII(TDataSet* registro, const QString& nombre, int tipoNIF, const QString& nif,
                         const QString& paisSII);

} // namespace tax
