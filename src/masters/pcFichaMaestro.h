// The rules a customer card and a supplier card share on their record's
// component: the automatic code from the card's counter (series 0) and the
// number given back, a typed code that moves to its record or abandons a
// new one, the ledger account typed (expanded and compared with the code),
// the tax identifier checked and cleaned, the e-mails, the postcode filling
// the place, the model record copied into a new one, and a user who may
// only read changing nothing. Each card derives its own rules from it
// (sales::TpcFichaCliente, purchases::TpcFichaProveedor): what it does on a
// new record, before a post and when a code is given, and how its ledger
// account is kept in line. It touches no widget.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TField;
class TkxConnection;
class TkxDataComponent;

namespace masters {

class TdcContadores;

// The text of a card's information bar: "BAJA " when Estatus is 1,
// "BLOQUEADO " when blocked, then the warning text; empty: the bar hides.
QString TextoBarraFicha(const TkxDataComponent& ficha);
// The addresses "Enviar EMail..." writes to: EMail1, or EMail1;EMail2.
QString DireccionesEMailFicha(const TkxDataComponent& ficha);

class TpcFichaMaestro : public QObject {
public:
    // What differs between the cards in the shared rules.
    struct TDefinicion {
        // The table of the records (their Empresa and Codigo columns).
        QString Tabla;
        // The kind of the document counter that numbers them.
        int Contador = 0;
        // "eMail incorrecto" names the code as the record's key.
        bool EMailConClave = false;
        // The postcode fills the place when it changes (else when it is
        // validated).
        bool CodigoPostalAlCambiar = false;
        // Fields a model record never gives (besides the company).
        QStringList ExcluidosModelo;
    };

    TpcFichaMaestro(QObject* owner, TkxConnection* connection, TkxDataComponent* registro, TDefinicion definicion);
    ~TpcFichaMaestro() override;

    // The next number of the counter as code; when a record has it already,
    // the counter is brought to the highest code first. Only while a new
    // record is being inserted.
    void AsignarCodigoAutomatico();
    int NumeroTomado() const { return m_numeroTomado; }
    bool NumeroDeContador() const { return m_numeroDeContador; }

    // What a typed code did.
    enum class TCodigoTecleado { Nada, Movido, Inexistente, InsercionAbandonada, Nuevo };
    // A code typed in the code field (the field holds it already): editing,
    // the record is left for the one of that code, or "Codigo Inexistente: "
    // is shown; inserting, an existing code abandons the insert for that
    // record, a new one is given to the card (CodigoNuevo).
    TCodigoTecleado CodigoTecleado(const QString& text);
    // Loads the record of the code, leaving any pending edit; false when
    // there is none.
    bool MostrarRegistro(int codigo);

    // Writes postcode, town, province and (into an empty one) country, as
    // the postcode picker returns them.
    void RellenarCodigoPostal(const QString& cp, const QString& poblacion, const QString& provincia, const QString& pais);
    // Opens the postcode picker on several places of a postcode; false when
    // closed without choice. Unset: nothing is filled.
    std::function<bool(const QString& cp, QString& cpElegido, QString& poblacion, QString& provincia, QString& pais)>
        ElegirCodigoPostal;
    // Called when a typed code moved the window or must take the focus back.
    std::function<void(TCodigoTecleado)> OnCodigoTecleado;

    // Copies the model's fields into the new record, except its code,
    // dates, operator, ledger account and the card's own exclusions; a
    // field that does not take the value is skipped. False when the record
    // is not being inserted or the model does not exist.
    bool CopiarModelo(int modelo);

    // After a post: the ledger account created or brought in line.
    virtual void SincronizarCuenta() = 0;

protected:
    // Installs the shared rules on the component's fields and record events;
    // a user who may only read has every write refused silently.
    void SeguirFicha(bool soloLectura);

    // A new record (OnNewRecord).
    virtual void NuevoRegistro() = 0;
    // The card's checks before a post.
    virtual void AntesDeGrabar() = 0;
    // A code the counter gave or the user typed for a new record: the
    // ledger account derived from it, and what else the card derives.
    virtual void CodigoNuevo(int codigo) = 0;
    // Another record the card is about to show (the user may not see it:
    // an exception stops the move).
    virtual void ComprobarOtro(const TkxDataComponent&) {}
    // The cleaned tax identifier just stored.
    virtual void NIFGuardado(const QString&) {}
    // A second component of the card's table, on the card's connection.
    virtual TkxDataComponent* CrearComprobacion() = 0;

    // "Esta sin rellenar" asked on a blank field.
    void ConfirmarRelleno(const QString& campo);
    // The stop "Debe rellenar el campo NIF." when TipoNIF asks for a NIF
    // and there is none; the note names what needs none.
    void ExigirNIF(const QString& nota);
    QString Texto(const char* campo) const;
    bool Editando() const;
    TkxDataComponent* Comprobacion();
    TkxConnection* Conexion() const { return m_connection; }

private:
    void AfterPost();
    void DevolverNumero();
    bool Existe(int codigo);
    int CodigoMaximo();
    void CuentaContableTecleada(TField* field, const QString& text);
    void NIFTecleado(TField* field, const QString& text);
    void EMailValidado(TField* field);
    void CodigoPostalDado(TField* field);
    TdcContadores* Contadores();

    TkxConnection* m_connection;
    TkxDataComponent* m_registro;
    TDefinicion m_definicion;
    TkxDataComponent* m_comprobacion = nullptr;
    TdcContadores* m_contadores = nullptr;
    int m_numeroTomado = 0;
    bool m_numeroDeContador = false;
    bool m_rellenandoCPostal = false;
    bool m_asignandoCodigo = false;
};

} // namespace masters
