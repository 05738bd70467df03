#include "accounting/qzAsiento.h"

#include "accounting/accountingContributions.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/qmZEV.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "accounting/zevUtils.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/qzParametrosEmpresa.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <optional>

namespace accounting {

namespace {

const QString kParamEmpresaMotor = QStringLiteral("PARAM_EMPRESA");

QDate DiaMotor(const QDateTime& d) { return d.isValid() ? d.date() : QDate(); }

// The columns of a line and of a VAT base as the engine writes them.
const QStringList kColumnasLineaMotor = {
    QStringLiteral("Empresa"),  QStringLiteral("Ejercicio"),   QStringLiteral("Numero"),   QStringLiteral("Linea"),
    QStringLiteral("Cuenta"),   QStringLiteral("CuentaError"), QStringLiteral("Centro"),   QStringLiteral("Proyecto"),
    QStringLiteral("Concepto"), QStringLiteral("Documento"),   QStringLiteral("Signo"),    QStringLiteral("Importe"),
    QStringLiteral("FacturaLibro"), QStringLiteral("FacturaNumero"), QStringLiteral("Efecto"),
};
const QStringList kColumnasIVAMotor = {
    QStringLiteral("Empresa"),  QStringLiteral("Ejercicio"), QStringLiteral("Libro"),   QStringLiteral("Numero"),
    QStringLiteral("Lin"),      QStringLiteral("Base"),      QStringLiteral("PorcIVA"), QStringLiteral("CuotaIVA"),
    QStringLiteral("PorcRE"),   QStringLiteral("CuotaRE"),   QStringLiteral("TipoBase"), QStringLiteral("PorcDeducible"),
    QStringLiteral("CuotaDeducible"),
};

// The origin of an entry posted from a sales invoice (ZEVAsientosCab.Origen).
constexpr uint8_t kOrigenFacturaVentas = 1;

Variant TextoMotor(const QString& s) { return s.isEmpty() ? Variant() : Variant(s); }

// The kind of a book invoice from its VAT regime, and its 349 operation.
void TipoFacturaMotor(int regimen, bool recibida, int& tipo, int& operacion349)
{
    operacion349 = 0;
    switch (regimen) {
    case 4:
        tipo = recibida ? 2 : 4;
        operacion349 = recibida ? 1 : 2;
        break;
    case 5: tipo = 3; break;
    case 6: tipo = recibida ? 6 : 5; break;
    case 7: tipo = 7; break;
    case 8: tipo = 8; break;
    default: tipo = 0; break;
    }
}

// Whether two account items carry the same data (every field the engine
// writes, compared exactly).
bool MismaCuenta(const TAsientoCuenta& a, const TAsientoCuenta& b)
{
    return a.GestionFicha == b.GestionFicha && a.GestionCodigo == b.GestionCodigo && a.Titulo == b.Titulo &&
           a.NombreComercial == b.NombreComercial && a.Responsable == b.Responsable && a.NIF == b.NIF &&
           a.DirFiscal1 == b.DirFiscal1 && a.DirFiscal2 == b.DirFiscal2 && a.Poblacion == b.Poblacion &&
           a.CPostal == b.CPostal && a.Estado == b.Estado && a.Pais == b.Pais && a.DireccionPostal == b.DireccionPostal &&
           a.Telefono1 == b.Telefono1 && a.Telefono2 == b.Telefono2 && a.Telefono3 == b.Telefono3 && a.Fax == b.Fax &&
           a.EMail1 == b.EMail1 && a.RegimenIVA == b.RegimenIVA;
}

// Restores the open company when it goes out of scope.
class TEmpresaTemporal {
public:
    explicit TEmpresaTemporal(int empresa) : m_anterior(Session().CurrentCompany) { Session().CurrentCompany = empresa; }
    ~TEmpresaTemporal() { Session().CurrentCompany = m_anterior; }
    TEmpresaTemporal(const TEmpresaTemporal&) = delete;
    TEmpresaTemporal& operator=(const TEmpresaTemporal&) = delete;

private:
    int m_anterior;
};

} // namespace

struct TNURAsiento::TDatos {
    std::unique_ptr<TkxConnection> propia;
    TkxConnection* conn = nullptr;
    TdcZEVAsientosCab* cab = nullptr;
    TdcZEVAsientosLin* lin = nullptr;
    TdcZEVCuentas* cuentas = nullptr;
    TdcZEVEjercicios* ejercicios = nullptr;
    TdcZEVFacturasCab* facturas = nullptr;
    TNURBuscarEjercicio* buscarEjercicio = nullptr;
    TqzDiagnosisAsiento* diagnosis = nullptr;
    std::unique_ptr<TkxBulkInserter> lineas;
    std::unique_ptr<TkxBulkInserter> bases;
    // Which of a set of codes exist, one prepared statement per set size.
    std::map<int, std::unique_ptr<TkxQuery>> existenCuentas, existenCentros;
    std::unique_ptr<TkxQuery> efecto, parametros;
    // In a run: the bills' links to the book invoices, written with the lines.
    std::unique_ptr<TkxBulkUpdater> enlaces;

    // The company parameters the posting needs, read from the company it
    // posts into, once per posting (once per run and company in a run) and
    // only when asked.
    bool parametrosLeidos = false;
    int parametrosEmpresa = 0;
    masters::TListaParametros lista;
    // A run of postings in one transaction (EmpezarLote): the year (company,
    // year) whose number the run drew, so whose row it holds locked.
    bool enLote = false;
    std::pair<int, int> ejercicioBloqueado{0, 0}, ejercicioPrebloqueado{0, 0};
    std::unique_ptr<TkxQuery> bloqueo;

    // Takes the year row's lock in the caller's transaction (a write that
    // changes nothing).
    void BloquearEjercicio(int empresa, int ejercicio)
    {
        if (!bloqueo) {
            bloqueo = std::make_unique<TkxQuery>();
            bloqueo->SetConnection(conn);
            bloqueo->SetSQL({QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = ContadorAsientos "
                                            "WHERE Empresa = :PARAM_EMPRESA AND Ejercicio = :PARAM_EJERCICIO")});
        }
        bloqueo->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
        bloqueo->ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
        bloqueo->ExecSQL();
    }
    // In a run: the accounts and centres known to exist ("company|code";
    // none is deleted while the run stands), the accounts the run wrote
    // (locked by it until it ends) or found as an entry listed them, with
    // those data, and the lines and
    // VAT bases gathered, written together (before any read of them, and
    // at the run's end).
    QSet<QString> cuentasConocidas, centrosConocidos;
    QHash<QString, TAsientoCuenta> cuentasEscritas;
    std::vector<VariantList> lineasPendientes, basesPendientes;
    static constexpr size_t kFilasPendientes = 2000;
    // In a run with diagnosis: the entries posted and not yet checked, by
    // company, checked together (as the drafts' passing to the journal
    // does) every kAsientosPorDiagnosis entries and at the run's end.
    std::map<int, QList<TClaveAsiento>> diagnosisPendiente;
    int asientosPendientes = 0;
    static constexpr int kAsientosPorDiagnosis = 200;
    TqzTraspasoBorradores* traspaso = nullptr;
    // In a run inside a transaction: the movements of the balance sums kept
    // aside and applied once per group at the run's end.
    std::optional<TSaldosAplazados> saldos;

    void DiagnosticarPendientes();

    // In a run: the rows it wrote, by table, and the tables whose planner
    // statistics it looked at, once each when it has written
    // kFilasParaEstadisticas rows into them (KxRefreshGrownStatistics: a
    // journal whose statistics were taken nearly empty keeps, for the
    // triggers that look up an entry's lines or header, plans that read
    // the whole table for each entry).
    std::map<QString, int64_t> escritas;
    QSet<QString> renovadas;
    static constexpr int64_t kFilasParaEstadisticas = 1000;
    void RenovarEstadisticas()
    {
        if (!enLote) return;
        for (const auto& [tabla, filas] : escritas)
            if (filas >= kFilasParaEstadisticas && !renovadas.contains(tabla)) {
                renovadas.insert(tabla);
                KxRefreshGrownStatistics(*conn, tabla, filas);
            }
    }

    void Volcar(std::unique_ptr<TkxBulkInserter>& ins, const QString& tabla, const QStringList& columnas,
                std::vector<VariantList>& filas)
    {
        if (filas.empty()) return;
        if (!ins) ins = std::make_unique<TkxBulkInserter>(*conn, tabla, columnas);
        std::vector<VariantList> enviar;
        enviar.swap(filas);
        for (const VariantList& fila : enviar) ins->Add(fila);
        ins->Flush();
        escritas[tabla] += static_cast<int64_t>(enviar.size());
    }
    // In a run inside a transaction: the entry headers and the book records
    // the components post, kept and written together, before their VAT
    // bases and lines (whose triggers read the header) and any read of them.
    std::unique_ptr<TkxBatchedInserts> cabeceras, registros;
    void VolcarCabeceras()
    {
        if (cabeceras) cabeceras->Flush();
        if (registros) registros->Flush();
    }
    void VolcarLineas()
    {
        VolcarCabeceras();
        Volcar(lineas, QStringLiteral("ZEVAsientosLin"), kColumnasLineaMotor, lineasPendientes);
        if (enlaces) enlaces->Flush(); // a bill that is not found is skipped
        RenovarEstadisticas();
    }
    void VolcarBases()
    {
        VolcarCabeceras();
        Volcar(bases, QStringLiteral("ZEVFacturasIVA"), kColumnasIVAMotor, basesPendientes);
    }
    void OlvidarLote()
    {
        enLote = false;
        parametrosLeidos = false;
        ejercicioBloqueado = {0, 0};
        ejercicioPrebloqueado = {0, 0};
        cuentasConocidas.clear();
        centrosConocidos.clear();
        cuentasEscritas.clear();
        lineasPendientes.clear();
        basesPendientes.clear();
        diagnosisPendiente.clear();
        asientosPendientes = 0;
        vaciadosEmpresa = 0;
        vaciados.clear();
        escritas.clear();
        renovadas.clear();
        if (enlaces) enlaces->Clear();
    }

    const masters::TListaParametros& Parametros()
    {
        if (parametrosLeidos && parametrosEmpresa == CurrentCompany()) return lista;
        if (!parametros) {
            parametros = std::make_unique<TkxQuery>();
            parametros->SetConnection(conn);
            parametros->SetSQL({QStringLiteral("SELECT Parametros FROM Empresa WHERE ID = :PARAM_ID")});
        }
        parametros->ParamByName(QStringLiteral("PARAM_ID")).SetAsInteger(CurrentCompany());
        RerunQuery(*parametros);
        lista.SetText(parametros->IsEmpty() ? QString() : parametros->Fields()[0]->AsString());
        parametros->Close();
        parametrosLeidos = true;
        parametrosEmpresa = CurrentCompany();
        return lista;
    }

    // The codes of `codigos` found in the table (ZEVCuentas by Cuenta or
    // ZEVCentros by Codigo) of the open company.
    QSet<QString> Existentes(const QSet<QString>& todos, bool centros)
    {
        QSet<QString> encontrados;
        QSet<QString> codigos = todos;
        QSet<QString>& conocidos = centros ? centrosConocidos : cuentasConocidas;
        const QString empresa = QString::number(CurrentCompany()) + u'|';
        if (enLote)
            for (const QString& c : todos)
                if (conocidos.contains(empresa + c)) {
                    encontrados.insert(c);
                    codigos.remove(c);
                }
        if (codigos.isEmpty()) return encontrados;
        auto& cache = centros ? existenCentros : existenCuentas;
        std::unique_ptr<TkxQuery>& q = cache[static_cast<int>(codigos.size())];
        if (!q) {
            QString sql = centros ? QStringLiteral("SELECT Codigo FROM ZEVCentros WHERE Empresa = :PARAM_EMPRESA AND Codigo IN (")
                                  : QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA AND Cuenta IN (");
            for (int i = 0; i < codigos.size(); ++i) sql += (i ? QStringLiteral(", :C%1") : QStringLiteral(":C%1")).arg(i);
            sql += QLatin1Char(')');
            q = std::make_unique<TkxQuery>();
            q->SetConnection(conn);
            q->SetSQL({sql});
        }
        q->ParamByName(kParamEmpresaMotor).SetAsInteger(CurrentCompany());
        int i = 0;
        for (const QString& c : codigos) q->ParamByName(QStringLiteral("C%1").arg(i++)).SetAsString(c);
        RerunQuery(*q);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString c = q->Fields()[0]->AsString();
            encontrados.insert(c);
            if (enLote) conocidos.insert(empresa + c);
        }
        q->Close();
        return encontrados;
    }

    // The origin of the entry being posted (1: a sales invoice).
    uint8_t origen = 0;
    // In a run: the records of the issued book left emptied by an undo
    // ("account|document"), read once per company the run posts into; the
    // run finds there, without a statement per invoice, the few it meets.
    int vaciadosEmpresa = 0;
    QSet<QString> vaciados;
    int RegistroVaciado(const TAsientoIVA& iva, int ejercicio);

    void ActualizarCuentas(TAsiento& asiento);
    void ActualizarCuentasDelLote(const QList<QDate>& fechas, const std::vector<TAsientoCuenta>& lista);
    bool CuentaDistinta(const TdcZEVCuentas& dc, const TAsientoCuenta& item);
    void EscribirCuenta(TdcZEVCuentas& dc, bool nueva, const TAsientoCuenta& item);
    // The accounts of a batch of entries, read together (ActualizarCuentasDelLote).
    TdcZEVCuentas* cuentasLote = nullptr;

    // The fiscal year of a date in the open company: the year the engine
    // stands on answers when its dates enclose the date (years never
    // overlap); otherwise the look-up finds it (0: none).
    int EjercicioDe(int empresa, const QDate& fecha)
    {
        TdcZEVEjercicios& ej = *ejercicios;
        if (ej.GetActive() && !ej.IsEmpty() && ej.GetCompanyField()->AsInteger() == empresa &&
            DiaMotor(ej.FieldByName(QStringLiteral("FechaApertura"))->AsDateTime()) <= fecha &&
            DiaMotor(ej.FieldByName(QStringLiteral("FechaCierre"))->AsDateTime()) >= fecha)
            return ej.FieldByName(QStringLiteral("Ejercicio"))->AsInteger();
        return buscarEjercicio->Buscar(false, QDateTime(fecha, QTime()));
    }
    // Inside the caller's transaction the year's row is locked before any
    // account is written (its counter locks it anyway): a program holding
    // it for a run then never waits for an account that another program
    // holds while that one waits for the year (a deadlock).
    void Prebloquear(int empresa, int ejercicio)
    {
        if (ejercicio != 0 && conn->InTransaction() &&
            (!enLote || ejercicioPrebloqueado != std::pair<int, int>(empresa, ejercicio))) {
            BloquearEjercicio(empresa, ejercicio);
            if (enLote) ejercicioPrebloqueado = {empresa, ejercicio};
        }
    }
    void EscribirFactura(const TAsientoIVA& iva, const TLineaAsiento& linea, int ejercicio, int asientoNumero,
                         TAsientoContabilizado& resultado, VariantList& fila);
    void EnlazarEfectos(const TAsientoEfectos& efectos, int ejercicio, int numero);
};

TNURAsiento::TNURAsiento(QObject* owner, TkxConnection* connection) : QObject(owner), d(std::make_unique<TDatos>())
{
    d->conn = connection;
    if (!d->conn) {
        // A connection that writes: the engine's own one posts outside any
        // caller's transaction.
        d->propia = std::make_unique<TkxConnection>();
        d->conn = d->propia.get();
    }
    d->cab = CreateDataComponent<TdcZEVAsientosCab>(this, d->conn);
    d->lin = CreateDataComponent<TdcZEVAsientosLin>(this, d->conn);
    d->cuentas = CreateDataComponent<TdcZEVCuentas>(this, d->conn);
    d->ejercicios = CreateDataComponent<TdcZEVEjercicios>(this, d->conn);
    d->facturas = CreateDataComponent<TdcZEVFacturasCab>(this, d->conn);
    // The engine reads only the numbers it draws; the year row is selected
    // (and checked) at each posting.
    d->ejercicios->SetReleerTrasNumero(false);
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{d->cab, d->lin, d->cuentas, d->facturas})
        dc->DisableControls();
    d->buscarEjercicio = new TNURBuscarEjercicio(this, d->conn);
}

TNURAsiento::~TNURAsiento()
{
    // Gathered rows never outlive a posting; the statements go before the
    // connection they run on.
    d->lineas.reset();
    d->bases.reset();
    d->existenCuentas.clear();
    d->existenCentros.clear();
    d->efecto.reset();
    d->parametros.reset();
    d->bloqueo.reset();
    delete d->diagnosis;
    delete d->traspaso;
    delete d->cuentasLote;
    delete d->buscarEjercicio;
    delete d->cab;
    delete d->lin;
    delete d->cuentas;
    delete d->ejercicios;
    delete d->facturas;
}

bool TNURAsiento::TDatos::CuentaDistinta(const TdcZEVCuentas& dc, const TAsientoCuenta& item)
{
    const auto texto = [&](const char* name) { return dc.FieldByName(QString::fromLatin1(name))->AsString(); };
    const std::pair<const char*, const QString*> campos[] = {
        {"Titulo", &item.Titulo},       {"NombreComercial", &item.NombreComercial}, {"Responsable", &item.Responsable},
        {"NIF", &item.NIF},             {"DirFiscal1", &item.DirFiscal1},           {"DirFiscal2", &item.DirFiscal2},
        {"Poblacion", &item.Poblacion}, {"CPostal", &item.CPostal},                 {"Estado", &item.Estado},
        {"Pais", &item.Pais},           {"DireccionPostal", &item.DireccionPostal}, {"Telefono1", &item.Telefono1},
        {"Telefono2", &item.Telefono2}, {"Telefono3", &item.Telefono3},             {"Fax", &item.Fax},
        {"EMail1", &item.EMail1},
    };
    for (const auto& [name, valor] : campos)
        if (!SameClave(texto(name), *valor)) return true;
    if (!Parametros().Bool(QStringLiteral("RegimenCriterioIVACaja"), false) &&
        !SameClave(texto("RegimenIVA"), QString::number(item.RegimenIVA)))
        return true;
    return false;
}

void TNURAsiento::TDatos::EscribirCuenta(TdcZEVCuentas& dc, bool nueva, const TAsientoCuenta& item)
{
    if (nueva) {
        // A new account: the diagnosis' checks kept in a run may hold it as
        // missing.
        if (diagnosis) diagnosis->VaciarCache();
        if (traspaso) traspaso->Diagnosis()->VaciarCache();
        dc.Append();
        dc.FieldByName(QStringLiteral("Cuenta"))->SetAsString(item.Cuenta());
    } else {
        dc.Edit();
    }
    const auto set = [&](const char* name, const QString& v) { dc.FieldByName(QString::fromLatin1(name))->SetAsString(v); };
    dc.FieldByName(QStringLiteral("GestionFicha"))->SetAsInteger(item.GestionFicha);
    dc.FieldByName(QStringLiteral("GestionCodigo"))->SetAsInteger(item.GestionCodigo);
    set("Titulo", item.Titulo);
    set("NombreComercial", item.NombreComercial);
    set("Responsable", item.Responsable);
    set("NIF", item.NIF);
    set("DirFiscal1", item.DirFiscal1);
    set("DirFiscal2", item.DirFiscal2);
    set("Poblacion", item.Poblacion);
    set("CPostal", item.CPostal);
    set("Estado", item.Estado);
    set("Pais", item.Pais);
    set("DireccionPostal", item.DireccionPostal);
    set("Telefono1", item.Telefono1);
    set("Telefono2", item.Telefono2);
    set("Telefono3", item.Telefono3);
    set("Fax", item.Fax);
    set("EMail1", item.EMail1);
    dc.FieldByName(QStringLiteral("RegimenIVA"))->SetAsInteger(item.RegimenIVA);
    dc.Post();
}

void TNURAsiento::TDatos::ActualizarCuentas(TAsiento& asiento)
{
    TAsientoCuentas* lista = asiento.GetCuentas();
    const int empresa = CurrentCompany();
    for (int i = 0; i < lista->Count(); ++i) {
        const TAsientoCuenta& item = *lista->GetCuenta(i);
        if (item.Cuenta().isEmpty()) continue;
        // An account this run wrote holds what it wrote (its row is locked
        // by the run), and one it found as the entry lists it is taken as
        // it stood: the same data need no read. Either exists for the
        // lines that name it.
        const QString clave = QString::number(empresa) + u'|' + item.Cuenta();
        if (enLote) {
            const auto escrita = cuentasEscritas.constFind(clave);
            if (escrita != cuentasEscritas.cend() && MismaCuenta(*escrita, item)) continue;
        }
        // Each account is written under a savepoint of the caller's
        // transaction: a failed statement would otherwise abort the whole
        // transaction on PostgreSQL.
        const bool guardado = conn->InTransaction();
        bool marcado = false;
        try {
            bool cambiada = false;
            if (cuentas->SelectByPKForCompany(empresa, Variant(item.Cuenta()))) {
                cambiada = CuentaDistinta(*cuentas, item);
            } else {
                cambiada = true;
            }
            if (!cambiada) {
                if (enLote) {
                    cuentasEscritas.insert(clave, item);
                    cuentasConocidas.insert(clave);
                }
                continue;
            }
            if (guardado) {
                conn->ExecuteDirect(QStringLiteral("SAVEPOINT kx_cuenta_asiento"));
                marcado = true;
            }
            EscribirCuenta(*cuentas, cuentas->IsEmpty(), item);
            if (marcado) conn->ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_cuenta_asiento"));
            if (enLote) {
                cuentasEscritas.insert(clave, item);
                cuentasConocidas.insert(clave);
            }
        } catch (const std::exception&) {
            // The account is left as it was; the lines show it in CuentaError.
            try {
                cuentas->Cancel();
                if (marcado) {
                    conn->ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT kx_cuenta_asiento"));
                    conn->ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_cuenta_asiento"));
                }
            } catch (const std::exception&) {
            }
        }
    }
}

void TNURAsiento::TDatos::ActualizarCuentasDelLote(const QList<QDate>& fechas, const std::vector<TAsientoCuenta>& lista)
{
    const int empresa = CurrentCompany();
    // The accounts not yet met as listed, each once; one listed twice with
    // different data is left to its entries, which write it in turn.
    std::map<QString, const TAsientoCuenta*> porCuenta;
    QSet<QString> dobles;
    for (const TAsientoCuenta& item : lista) {
        if (item.Cuenta().isEmpty()) continue;
        const auto escrita = cuentasEscritas.constFind(QString::number(empresa) + u'|' + item.Cuenta());
        if (escrita != cuentasEscritas.cend() && MismaCuenta(*escrita, item)) continue;
        const auto [it, nueva] = porCuenta.emplace(item.Cuenta(), &item);
        if (!nueva && !MismaCuenta(*it->second, item)) dobles.insert(item.Cuenta());
    }
    for (const QString& c : std::as_const(dobles)) porCuenta.erase(c);
    if (porCuenta.empty()) return;

    // The years of the entries are locked before any account is written, as
    // each posting does (Contabilizar); a date without its year is left to
    // its entry's refusal.
    QSet<int> ejercicios;
    for (const QDate& fecha : fechas) {
        const int ejercicio = EjercicioDe(empresa, fecha);
        if (ejercicio == 0) return;
        ejercicios.insert(ejercicio);
    }
    QList<int> ordenados(ejercicios.cbegin(), ejercicios.cend());
    std::sort(ordenados.begin(), ordenados.end());
    for (const int ejercicio : std::as_const(ordenados)) Prebloquear(empresa, ejercicio);

    // The accounts read together, in key order.
    if (!cuentasLote) {
        cuentasLote = CreateDataComponent<TdcZEVCuentas>(nullptr, conn);
        cuentasLote->DisableControls();
        cuentasLote->Query()->SetSQL({QStringLiteral("Select * From ZEVCuentas Where Empresa = :PARAM_EMPRESA AND ") +
                                          conn->Dialect().InTextList(QStringLiteral("Cuenta"), QStringLiteral(":PARAM_CUENTAS")) +
                                          QStringLiteral(" Order By Cuenta")});
    }
    // A customer's script on the accounts sees each account written as it
    // posts, and the audit trail's row of a change is written apart from
    // the run's transaction, which a failed batch would leave behind: then
    // each entry writes its own.
    if (Session().AuditDataChanges && cuentasLote->Audited) return;
    if (cuentasLote->HasCustomEvents()) return;
    QStringList codigos;
    for (const auto& [cuenta, item] : porCuenta) codigos << cuenta;
    cuentasLote->Query()->ParamByName(kParamEmpresaMotor).SetAsInteger(empresa);
    cuentasLote->Query()->ParamByName(QStringLiteral("PARAM_CUENTAS")).SetAsString(conn->Dialect().TextListValue(codigos));
    RerunQuery(*cuentasLote->Query());
    // Where each account lies among the rows read.
    QHash<QString, int> leidas;
    TDataSet* filas = cuentasLote->DataSet();
    for (cuentasLote->First(); !cuentasLote->Eof(); cuentasLote->Next())
        leidas.insert(cuentasLote->FieldByName(QStringLiteral("Cuenta"))->AsString(), filas->RecNo());
    const auto situar = [&](const QString& cuenta) {
        const auto it = leidas.constFind(cuenta);
        if (it == leidas.cend()) return false;
        filas->SetRecNo(*it);
        return filas->RecNo() == *it && cuentasLote->FieldByName(QStringLiteral("Cuenta"))->AsString() == cuenta;
    };

    // Those whose data differ, and the new ones, written under one
    // savepoint; when any of them fails (or a row changed since it was
    // read), the batch is undone and each entry writes its own account as
    // before (a failed account never stops an entry).
    std::vector<const TAsientoCuenta*> iguales, escribir;
    for (const auto& [cuenta, item] : porCuenta) {
        if (situar(cuenta) && !CuentaDistinta(*cuentasLote, *item))
            iguales.push_back(item);
        else
            escribir.push_back(item);
    }
    const auto anotar = [&](const std::vector<const TAsientoCuenta*>& items) {
        for (const TAsientoCuenta* item : items) {
            const QString clave = QString::number(empresa) + u'|' + item->Cuenta();
            cuentasEscritas.insert(clave, *item);
            cuentasConocidas.insert(clave);
        }
    };
    anotar(iguales);
    if (escribir.empty()) return;
    conn->ExecuteDirect(QStringLiteral("SAVEPOINT kx_cuentas_lote"));
    bool escritas = true;
    try {
        // The changes of the accounts found go together (each by its key
        // and the values it replaces); a new account is written at once.
        TkxBatchedUpdates cambios(*cuentasLote->Query());
        for (const TAsientoCuenta* item : escribir) {
            const bool existe = leidas.contains(item->Cuenta());
            if (existe && !situar(item->Cuenta())) {
                escritas = false;
                break;
            }
            EscribirCuenta(*cuentasLote, !existe, *item);
        }
        if (escritas) escritas = cambios.Flush();
    } catch (const std::exception&) {
        escritas = false;
    }
    try {
        if (!escritas) {
            cuentasLote->Cancel();
            conn->ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT kx_cuentas_lote"));
        }
        conn->ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_cuentas_lote"));
    } catch (const std::exception&) {
        escritas = false;
    }
    cuentasLote->Close();
    if (escritas) anotar(escribir);
}

// A sales invoice posted again after its posting was undone takes back the
// register number of the record it left emptied in the year's book.
int TNURAsiento::TDatos::RegistroVaciado(const TAsientoIVA& iva, int ejercicio)
{
    const int empresa = CurrentCompany();
    if (enLote) {
        if (vaciadosEmpresa != empresa) {
            vaciados.clear();
            for (const VariantList& fila :
                 KxPreparedRows(*conn,
                                QStringLiteral("SELECT Cuenta, Documento FROM ZEVFacturasCab WHERE Empresa = :EMPRESA AND Libro = 1 "
                                               "AND Asiento IS NULL AND ImporteFactura = 0"),
                                {{QStringLiteral("EMPRESA"), Variant(empresa)}}))
                vaciados.insert(fila.at(0).ToString() + u'|' + fila.at(1).ToString());
            vaciadosEmpresa = empresa;
        }
        if (!vaciados.remove(iva.Cuenta + u'|' + iva.Documento)) return 0;
    }
    return QuitarRegistrosVaciados(*conn, empresa, iva.Cuenta, iva.Documento, ejercicio);
}

void TNURAsiento::TDatos::EscribirFactura(const TAsientoIVA& iva, const TLineaAsiento&, int ejercicio, int asientoNumero,
                                          TAsientoContabilizado& resultado, VariantList& fila)
{
    const bool recibida = iva.Libro == QLatin1Char('S');
    const QDate fecha = DiaMotor(iva.Fecha);
    // The date checks, with the parameters of the company posted into.
    const masters::TListaParametros& p = Parametros();
    ComprobarFechasRegistroSII(p.Bool(QStringLiteral("SII_Activo"), false),
                               p.Integer<int>(QStringLiteral("SII_DiasPlazoEnvioFacturas"), 4),
                               recibida ? TLibroIVA::Recibidas : TLibroIVA::Emitidas, fecha);

    if (facturas->Emitidas() != !recibida || !facturas->GetActive()) {
        facturas->Cancel();
        facturas->SetEmitidas(!recibida);
    }
    facturas->AppendRecord();
    const auto campo = [&](const char* name) { return facturas->FieldByName(QString::fromLatin1(name)); };
    campo("Ejercicio")->SetAsInteger(ejercicio);
    campo("Fecha")->SetAsDateTime(QDateTime(fecha, QTime()));
    if (iva.Rectificativa) campo("Naturaleza")->SetAsInteger(1);
    const QDate emision = DiaMotor(iva.FechaEmision);
    campo("FechaEmision")->SetAsDateTime(QDateTime(emision.isValid() ? emision : fecha, QTime()));
    // The settlement date of the company posted into, read at this posting.
    facturas->ComprobarPeriodoCerrado(masters::ParametroToDate(p.Value(QStringLiteral("LiquidacionIVAHastaFecha"))));
    campo("Libro")->SetAsInteger(recibida ? 0 : 1);
    int numero = recibida || origen != kOrigenFacturaVentas ? 0 : RegistroVaciado(iva, ejercicio);
    if (numero == 0) numero = recibida ? ejercicios->NextNumeroFacturaCompra() : ejercicios->NextNumeroFacturaVenta();
    campo("Numero")->SetAsInteger(numero);
    int tipo = 0, operacion349 = 0;
    TipoFacturaMotor(iva.RegimenIVA, recibida, tipo, operacion349);
    campo("Tipo")->SetAsInteger(tipo);
    if (operacion349) campo("TipoOperacion349")->SetAsInteger(operacion349);
    campo("Serie")->SetAsString(iva.Serie);
    campo("Documento")->SetAsString(iva.Documento);
    campo("Cuenta")->SetAsString(iva.Cuenta);
    campo("Nombre")->SetAsString(iva.Nombre);
    campo("NIF")->SetAsString(iva.NIF);
    campo("Pais")->SetAsString(iva.Pais);
    campo("TipoNIF")->SetAsInteger(iva.TipoNIF);
    if (iva.IRPFImporte != Money()) {
        campo("IRPFBase")->SetAsCurrency(iva.IRPFBase);
        campo("IRPFImporte")->SetAsCurrency(iva.IRPFImporte);
        campo("IRPFPorc")->SetAsCurrency(iva.IRPFPorc);
    }
    campo("Suplidos")->SetAsCurrency(iva.Suplidos);
    campo("FinanciacionImporte")->SetAsCurrency(iva.FinanciacionImporte);
    campo("PPagoImporte")->SetAsCurrency(iva.PPagoImporte);
    campo("ImporteFactura")->SetAsCurrency(iva.ImporteFactura);
    campo("DescripcionOperacion")->SetAsString(iva.DescripcionOperacion);
    campo("Asiento")->SetAsInteger(asientoNumero);
    facturas->Post();
    const int libro = recibida ? 0 : 1;
    resultado.FacturaLibro = static_cast<int16_t>(libro);
    resultado.FacturaNumero = numero;

    // The VAT bases, numbered 10000, 20000 ... within the invoice.
    if (iva.Count() > 0) {
        for (int i = 0; i < iva.Count(); ++i) {
            const TAsientoIVALin& b = *iva.GetLinea(i);
            const Money deducible = recibida ? b.CuotaIVA + b.CuotaRE : Money();
            basesPendientes.push_back({Variant(CurrentCompany()), Variant(ejercicio), Variant(libro), Variant(numero),
                                       Variant((i + 1) * 10000), Variant(b.Base), Variant(b.PorcIVA), Variant(b.CuotaIVA),
                                       Variant(b.PorcRE), Variant(b.CuotaRE), Variant(0), Variant(Money::FromInt(100)),
                                       Variant(deducible)});
        }
        if (!enLote || basesPendientes.size() >= kFilasPendientes) VolcarBases();
    }

    // The entry line is linked to its invoice: 1 received book, 2 issued.
    fila[12] = Variant(recibida ? 1 : 2);
    fila[13] = Variant(numero);

    // A received intra-community acquisition gets its twin in the issued book.
    if (recibida && tipo == 2)
        if (const TClonarIntracomunitario& clonar = ClonarIntracomunitario()) {
            VolcarBases();
            clonar(*facturas);
        }
}

void TNURAsiento::TDatos::DiagnosticarPendientes()
{
    VolcarBases();
    VolcarLineas();
    std::map<int, QList<TClaveAsiento>> pendientes;
    pendientes.swap(diagnosisPendiente);
    asientosPendientes = 0;
    if (!traspaso) traspaso = new TqzTraspasoBorradores(nullptr, conn);
    // The run's checks keep what they read from one batch to the next.
    traspaso->MantenerCache = enLote;
    for (const auto& [empresa, claves] : pendientes) {
        TEmpresaTemporal cambio(empresa);
        // The full check of each entry, in order; the correct ones go to the
        // journal; the first error stops the run.
        TAsientoErrorItem error;
        if (!traspaso->ProcesarHastaError(claves, error)) throw EStop(error.Mensaje());
    }
}

void TNURAsiento::TDatos::EnlazarEfectos(const TAsientoEfectos& efectos, int ejercicio, int numero)
{
    // In a run, the links are gathered and written with the lines.
    if (enLote) {
        if (!enlaces)
            enlaces = std::make_unique<TkxBulkUpdater>(*conn, QStringLiteral("Efectos"),
                                                       QStringList{QStringLiteral("Empresa"), QStringLiteral("Numero")},
                                                       QStringList{QStringLiteral("FraContableEjercicio"), QStringLiteral("FraContableNumero")});
        for (int i = 0; i < efectos.Count(); ++i)
            if (const int bill = efectos.GetEfecto(i)->Numero; bill != 0)
                enlaces->Add({Variant(CurrentCompany()), Variant(bill), Variant(ejercicio), Variant(numero)});
        return;
    }
    if (!efecto) {
        efecto = std::make_unique<TkxQuery>();
        efecto->SetConnection(conn);
        efecto->SetSQL({QStringLiteral("UPDATE Efectos SET FraContableEjercicio = :PARAM_EJERCICIO, "
                                       "FraContableNumero = :PARAM_NUMERO WHERE Empresa = :PARAM_EMPRESA "
                                       "AND Numero = :PARAM_EFECTO")});
    }
    for (int i = 0; i < efectos.Count(); ++i) {
        const int bill = efectos.GetEfecto(i)->Numero;
        if (bill == 0) continue;
        efecto->ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
        efecto->ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsInteger(numero);
        efecto->ParamByName(kParamEmpresaMotor).SetAsInteger(CurrentCompany());
        efecto->ParamByName(QStringLiteral("PARAM_EFECTO")).SetAsInteger(bill);
        efecto->ExecSQL(); // a bill that is not found is skipped
    }
}

void TNURAsiento::Contabilizar(TAsiento& asiento, uint8_t origen, const QString& origenDocumento,
                               TAsientoContabilizado& resultado)
{
    resultado = TAsientoContabilizado();
    resultado.Empresa = CurrentCompany();
    if (!d->enLote) d->parametrosLeidos = false;
    d->origen = origen;
    const int empresa = CurrentCompany();

    // The fiscal year of the date (a missing year is refused in step 2),
    // its row locked before the accounts are written.
    const QDate fecha = DiaMotor(asiento.Fecha());
    int ejercicio = d->EjercicioDe(empresa, fecha);
    d->Prebloquear(empresa, ejercicio);

    // 1. The accounts the entry lists; a failed account never stops it.
    d->ActualizarCuentas(asiento);

    // 2. The fiscal year of the date, checked for a normal entry.
    if (ejercicio == 0) ejercicio = d->buscarEjercicio->Buscar(true, QDateTime(fecha, QTime()));
    resultado.Ejercicio = static_cast<int16_t>(ejercicio);
    // In a run, a year whose number the run drew is locked by it: it stays
    // open and its dates enclose the date (it was found by them).
    if (!d->enLote || d->ejercicioBloqueado != std::pair<int, int>(empresa, ejercicio))
        d->ejercicios->ComprobarFechaAsiento(ejercicio, 1, fecha);

    // 3. The header with the year's next entry number.
    const int numero = d->ejercicios->NextNumeroAsiento();
    if (d->enLote) d->ejercicioBloqueado = {empresa, ejercicio};
    resultado.Numero = numero;
    const QDate apertura = DiaMotor(d->ejercicios->FieldByName(QStringLiteral("FechaApertura"))->AsDateTime());
    const QDate cierre = DiaMotor(d->ejercicios->FieldByName(QStringLiteral("FechaCierre"))->AsDateTime());
    d->cab->AppendRecord();
    d->cab->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(ejercicio);
    d->cab->FieldByName(QStringLiteral("Numero"))->SetAsInteger(numero);
    d->cab->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(fecha, QTime()));
    d->cab->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(1);
    d->cab->FieldByName(QStringLiteral("Mes"))->SetAsInteger(GetPeriodoAsiento(1, cierre, apertura, fecha));
    d->cab->FieldByName(QStringLiteral("Origen"))->SetAsInteger(origen);
    d->cab->FieldByName(QStringLiteral("OrigenDocumento"))->SetAsString(origenDocumento);
    d->cab->FieldByName(QStringLiteral("Comentario"))->SetAsString(asiento.Comentario);
    d->cab->Post();
    ++d->escritas[QStringLiteral("ZEVAsientosCab")];

    // 4. The lines: accounts and centres that exist, looked up together.
    QSet<QString> codigos, centros;
    for (int i = 0; i < asiento.Count(); ++i) {
        const TLineaAsiento& l = *asiento.GetLinea(i);
        if (!l.Cuenta.isEmpty()) codigos.insert(l.Cuenta);
        if (!l.Centro.isEmpty()) centros.insert(l.Centro);
    }
    const QSet<QString> cuentasExistentes = d->Existentes(codigos, false);
    const QSet<QString> centrosExistentes = d->Existentes(centros, true);

    std::vector<VariantList> filas;
    filas.reserve(static_cast<size_t>(asiento.Count()));
    for (int i = 0; i < asiento.Count(); ++i) {
        const TLineaAsiento& l = *asiento.GetLinea(i);
        const bool existe = cuentasExistentes.contains(l.Cuenta);
        const QString signo = l.Signo.isNull() ? QString() : QString(l.Signo).toUpper();
        if (existe && signo != QLatin1String("D") && signo != QLatin1String("H"))
            throw EStop(QStringLiteral("Signo Incorrecto"));
        VariantList fila{Variant(empresa),
                         Variant(ejercicio),
                         Variant(numero),
                         Variant((i + 1) * 10000),
                         existe ? Variant(l.Cuenta) : Variant(),
                         existe ? Variant() : TextoMotor(l.Cuenta),
                         centrosExistentes.contains(l.Centro) ? Variant(l.Centro) : Variant(),
                         TextoMotor(l.Proyecto),
                         TextoMotor(l.Concepto),
                         TextoMotor(l.Documento),
                         TextoMotor(signo),
                         Variant(l.Importe),
                         Variant(0),
                         Variant(),
                         l.Efecto != 0 ? Variant(l.Efecto) : Variant()};
        // 5. The VAT-book invoice the line carries and its bills.
        if (l.HasAsientoIVA()) {
            d->EscribirFactura(*l.AsientoIVA(), l, ejercicio, numero, resultado, fila);
            if (l.HasEfectos()) d->EnlazarEfectos(*l.Efectos(), ejercicio, resultado.FacturaNumero);
        }
        filas.push_back(std::move(fila));
    }
    for (VariantList& fila : filas) d->lineasPendientes.push_back(std::move(fila));
    if (!d->enLote || d->lineasPendientes.size() >= TDatos::kFilasPendientes) d->VolcarLineas();
}

void TNURAsiento::PrepararCuentas(int empresa, const QList<QDate>& fechas, const std::vector<TAsientoCuenta>& cuentas)
{
    if (!d->enLote || !d->conn->InTransaction() || (empresa != 0 && empresa != CurrentCompany())) return;
    d->ActualizarCuentasDelLote(fechas, cuentas);
}

void TNURAsiento::ContabilizarEnEmpresa(int empresa, TAsiento& asiento, uint8_t origen, const QString& origenDocumento,
                                        TAsientoContabilizado& resultado)
{
    if (empresa == 0 || empresa == CurrentCompany()) {
        Contabilizar(asiento, origen, origenDocumento, resultado);
        return;
    }
    // Another company only when the user's group may work in it.
    CheckDataAction(TkxDataAction::Post, nullptr, empresa);
    TEmpresaTemporal cambio(empresa);
    Contabilizar(asiento, origen, origenDocumento, resultado);
}

void TNURAsiento::ContabilizarYDiagnosticar(int empresa, TAsiento& asiento, uint8_t origen,
                                            const QString& origenDocumento, TAsientoContabilizado& resultado)
{
    ContabilizarEnEmpresa(empresa, asiento, origen, origenDocumento, resultado);
    if (d->enLote) {
        d->diagnosisPendiente[resultado.Empresa].append({resultado.Ejercicio, resultado.Numero});
        if (++d->asientosPendientes >= TDatos::kAsientosPorDiagnosis) d->DiagnosticarPendientes();
        return;
    }
    d->VolcarBases();
    d->VolcarLineas();
    // The header component stands on the entry just written; its lines are
    // read back for the check.
    d->lin->SelectWhereForCompany(resultado.Empresa, {QStringLiteral("Ejercicio"), QStringLiteral("Numero")}, 0,
                                  QStringLiteral("Linea"),
                                  Variant(VariantList{Variant(resultado.Ejercicio), Variant(resultado.Numero)}),
                                  Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    if (!d->diagnosis) {
        d->diagnosis = new TqzDiagnosisAsiento(nullptr, d->conn);
        d->diagnosis->Cabecera = d->cab;
        d->diagnosis->Lineas = d->lin;
    }
    d->diagnosis->MantenerCache = d->enLote;
    d->diagnosis->Diagnosticar(true);
    d->diagnosis->MarcarDiario();
}

void TNURAsiento::EmpezarLote()
{
    d->OlvidarLote();
    d->enLote = true;
    if (d->diagnosis) d->diagnosis->VaciarCache();
    if (d->traspaso) d->traspaso->Diagnosis()->VaciarCache();
    d->saldos.reset();
    d->cabeceras.reset();
    d->registros.reset();
    if (d->conn->InTransaction()) {
        d->saldos.emplace(*d->conn);
        d->cabeceras = std::make_unique<TkxBatchedInserts>(*d->cab->Query());
        d->registros = std::make_unique<TkxBatchedInserts>(*d->facturas->Query());
    }
    // The year's entry and book numbers counted on in memory once the run
    // holds the year's row, each counter written once.
    d->ejercicios->BeginDeferredDraws();
}

void TNURAsiento::VolcarLote()
{
    if (!d->enLote) return;
    d->VolcarBases();
    d->VolcarLineas();
    d->DiagnosticarPendientes();
    d->ejercicios->WriteDeferredDraws();
    if (d->saldos) d->saldos->Aplicar();
}

void TNURAsiento::TerminarLote(bool escribir)
{
    if (escribir && d->enLote) {
        d->VolcarBases();
        d->VolcarLineas();
        d->DiagnosticarPendientes();
        d->ejercicios->WriteDeferredDraws();
        if (d->saldos) d->saldos->Terminar();
    }
    d->ejercicios->EndDeferredDraws();
    // Written, or dropped with the run's transaction.
    d->cabeceras.reset();
    d->registros.reset();
    d->saldos.reset(); // dropped: applied (on the way to a rollback, tried)
    d->OlvidarLote();
    if (d->diagnosis) {
        d->diagnosis->MantenerCache = false;
        d->diagnosis->VaciarCache();
    }
    if (d->traspaso) d->traspaso->Diagnosis()->VaciarCache();
}

int GetEmpresaContable(int serie)
{
    // The VAT-exempt series and its company are parameters of the open company.
    const int empresa = CurrentCompany();
    const auto entero = [&](const QString& clave) {
        return masters::ParametroToInteger(masters::GetParametroEmpresa(nullptr, empresa, clave)).value_or(0);
    };
    const int64_t serieExenta = entero(QStringLiteral("SerieIVAExento"));
    if (serieExenta > 0 && serieExenta == serie) {
        const int64_t destino = entero(QStringLiteral("EmpresaIVAExento"));
        if (destino == 0)
            RaiseStop(QStringLiteral("No se ha definido la empresa para las Facturas con IVA Exento. Para poder "
                                     "contabilizar estas facturas vaya al mantenimiento de los datos de la empresa e "
                                     "indique el número de empresa para esta serie."));
        return static_cast<int>(destino);
    }
    return empresa;
}

int QuitarRegistrosVaciados(TkxConnection& connection, int empresa, const QString& cuenta, const QString& documento,
                            int conservar, int libro)
{
    const QList<VariantList> filas = KxPreparedRows(
        connection,
        QStringLiteral("SELECT Ejercicio, Numero FROM ZEVFacturasCab WHERE Empresa = :EMPRESA AND Cuenta = :CUENTA AND Libro = :LIBRO "
                       "AND Documento = :DOCUMENTO AND Asiento IS NULL AND ImporteFactura = 0 ORDER BY Ejercicio, Numero DESC"),
        {{QStringLiteral("EMPRESA"), Variant(empresa)},
         {QStringLiteral("CUENTA"), Variant(cuenta)},
         {QStringLiteral("DOCUMENTO"), Variant(documento)},
         {QStringLiteral("LIBRO"), Variant(libro)}});
    int conservado = 0;
    for (const VariantList& fila : filas) {
        const int ejercicio = fila.at(0).ToInt();
        const int numero = fila.at(1).ToInt();
        const QHash<QString, Variant> clave{{QStringLiteral("EMPRESA"), Variant(empresa)},
                                            {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
                                            {QStringLiteral("NUMERO"), Variant(numero)},
                                            {QStringLiteral("LIBRO"), Variant(libro)}};
        for (const char* tabla : {"ZEVFacturasIVA", "ZEVFacturasCab"})
            KxPreparedExecute(connection,
                              QStringLiteral("DELETE FROM %1 WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO "
                                             "AND Numero = :NUMERO")
                                  .arg(QLatin1String(tabla)),
                              clave);
        if (ejercicio == conservar && conservado == 0) conservado = numero;
        else DevolverNumeroFactura(connection, empresa, ejercicio, libro, numero);
    }
    return conservado;
}

} // namespace accounting
