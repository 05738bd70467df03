// The rules of the account card on its accounts component: a typed code
// expanded ("43.25" becomes 43000025 with 8-digit sub-accounts), checked
// against the chart's levels with its parent required, and, when it names
// another account, a move to that account; the next free sub-account
// proposed from the code shown; the title asked about when empty; the tax
// identifier cleaned and checked, the other accounts of the same identifier
// offered; the e-mail checked; the town and province from the postcode; a
// Spanish 20-digit bank account turned into its IBAN; an account with
// accounts below it kept from deletion. The card window (TqzZEV511)
// installs them and answers the few things only a window can do (the
// postcode picker, the cards of the other accounts, the focus); they touch
// no widget.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TField;
class TkxConnection;

namespace portfolio {
class TdcEfectos;
}

namespace accounting {

class TdcZEVCuentas;
class TNURBuscarCuentaLibreSiguiente;
class TNURBuscarCuentaSiguiente;
class TNURExisteCuenta;

// The information bar of the card: "BAJA " when Estatus is 1, then
// "BLOQUEADA " when FechaBloqueo is set; empty otherwise (or without a row).
QString TextoBarraCuenta(const TdcZEVCuentas& cuentas);
// A typed bank account: exactly 20 characters after trimming that are a
// valid Spanish account (CCC) become "ES" + the two IBAN check digits + the
// text; any other text is returned as typed.
QString TextoCuentaBanco(const QString& text);
// "Extracto" and "Cartera" take only a sub-account of digits: otherwise the
// information "Esta opción solo és valida para las subcuentas" and a silent
// stop (EAbort).
void ComprobarSubcuentaOpcion(const QString& cuenta);

// The bills of an account: 0 pending, 1 cancelled, 2 all.
enum class TFiltroEfectos : int { Pendientes = 0, Cancelados = 1, Todos = 2 };
// "Efectos Pendientes de", "Efectos Cancelados de", "Todos los Efectos de".
QString TituloEfectosCuenta(TFiltroEfectos filtro);
// Selects into the component the bills of the open company whose Cuenta is
// the account (bound), by due date, limited by the filter and, when given,
// to one portfolio (0 receivables, 1 payables).
void SeleccionarEfectosCuenta(portfolio::TdcEfectos& efectos, const QString& cuenta, TFiltroEfectos filtro,
                              int cartera = -1);

class TpcFichaCuenta : public QObject {
public:
    TpcFichaCuenta(QObject* owner, TkxConnection* connection, TdcZEVCuentas* cuentas);
    ~TpcFichaCuenta() override;

    // Installs the rules on the component's fields and record events.
    void Seguir();

    // Validation of Cuenta: digits only, 1 to L - 1 characters or exactly
    // S, and its parent must exist; EStop otherwise.
    void ComprobarCodigo(const QString& cuenta);

    // What a typed code did.
    enum class TCodigoTecleado { Nada, Movido, Inexistente, InsercionAbandonada, Nuevo };
    // A code typed in Cuenta (the field holds it already). Editing a stored
    // account: the edit is dropped and the account of that code shown, or
    // "Cuenta Inexistente: " + code is warned. Inserting: an existing code
    // abandons the insert for that account; a new one stays.
    TCodigoTecleado CuentaTecleada(const QString& cuenta);
    // Called after a typed code moved the card or must take the focus back.
    std::function<void(TCodigoTecleado)> OnCuentaTecleada;

    // The accounts of the open company, other than `propia`, whose NIF is
    // the text, by code.
    QStringList CuentasMismoNIF(const QString& nif, const QString& propia);
    // Opens a card on each of those accounts (the window sets it); asked
    // for after the user says Yes to seeing them.
    std::function<void(const QStringList& cuentas)> AbrirCuentas;

    // Writes postcode, town, province and (into an empty one) country, as
    // the postcode picker returns them; errors are ignored.
    void RellenarCodigoPostal(const QString& cp, const QString& poblacion, const QString& provincia, const QString& pais);
    // The postcode picker on a postcode of several towns; false when closed
    // without choice. Unset: nothing is filled.
    std::function<bool(const QString& cp, QString& cpElegido, QString& poblacion, QString& provincia, QString& pais)>
        ElegirCodigoPostal;

    // A new account prepared by another window: new-account mode, a new
    // record whose code is the next free one under the parent of `cuenta`.
    void PrepararNuevaCuentaSiguiente(const QString& cuenta);
    // New-account mode and a new record with the code and title given.
    void PrepararNuevaCuentaConTitulo(const QString& cuenta, const QString& titulo);
    // Set by the two preparations; cleared by a post or a cancel.
    bool ModoNuevaCuenta() const { return m_nuevaCuenta; }
    // The code shown when the user started the last new record.
    const QString& CodigoAnterior() const { return m_codigoAnterior; }

private:
    void BeforeInsert();
    void OnNewRecord();
    void BeforePost();
    void BeforeDelete();
    void CodigoPostalValidado(TField* field);
    void NIFTecleado(TField* field, const QString& text);
    void NIFValidado(TField* field);
    TdcZEVCuentas* Comprobacion();
    QString CodigoActual() const;

    TkxConnection* m_connection;
    TdcZEVCuentas* m_cuentas;
    TdcZEVCuentas* m_comprobacion = nullptr;
    TNURExisteCuenta* m_existe = nullptr;
    TNURBuscarCuentaLibreSiguiente* m_libre = nullptr;
    TNURBuscarCuentaSiguiente* m_siguiente = nullptr;
    QString m_codigoAnterior;
    bool m_nuevaCuenta = false;
    bool m_cambioPrograma = false;
    bool m_rellenandoCPostal = false;
};

} // namespace accounting
