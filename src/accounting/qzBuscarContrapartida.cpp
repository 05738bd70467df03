/*
 * Proposes values for hand-typed entries and invoices from the newest earlier rows of the same
 * account. Each constructor writes one parameterised query, in which the dialect's row limit picks
 * the newest match. Preparar copies its rows into m_filas, and the two getters then read only that
 * copy, so they need a successful Preparar first and can be called repeatedly without touching the
 * database. The two Buscar methods keep nothing between calls: they reset their outputs, run the
 * query, copy the first row if there is one and close the query.
 */
#include "accounting/qzBuscarContrapartida.h"

#include "accounting/accountingOptions.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"

namespace accounting {

namespace {

// Must match the :PARAM_CUENTA placeholder in the SQL of the three classes below, which all set
// the account through it.
const QString kContrapartidaCuenta = QStringLiteral("PARAM_CUENTA");

// A text column of the row: empty for a null.
QString ContrapartidaTexto(const TField* f) { return f->IsNull() ? QString() : f->AsString(); }

} // namespace

// ------------------------------------------------------------ counterpart

TqzBuscarContrapartida::TqzBuscarContrapartida(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection, {})
{
    m_query->SetSQL({
        QStringLiteral("SELECT Modelo, ModeloLinea, Cuenta, Centro"),
        QStringLiteral("FROM ZEVAsientosLin"),
        QStringLiteral("JOIN ("),
        QStringLiteral("\tSELECT ZEVAsientosCab.Empresa, ZEVAsientosCab.Ejercicio, ZEVAsientosCab.Numero, ZEVAsientosLin.Linea"),
        QStringLiteral("\tFROM ZEVAsientosLin"),
        QStringLiteral("\tLEFT JOIN ZEVAsientosCab On (ZEVAsientosLin.Empresa = ZEVAsientosCab.Empresa AND "
                       "ZEVAsientosLin.Ejercicio = ZEVAsientosCab.Ejercicio AND ZEVAsientosLin.Numero = ZEVAsientosCab.Numero)"),
        QStringLiteral("\tWHERE ZEVAsientosLin.Empresa = :PARAM_EMPRESA AND Cuenta = :PARAM_CUENTA AND Modelo = :PARAM_MODELO"),
        QStringLiteral("\tAND NOT ( ZEVAsientosLin.Ejercicio = :PARAM_APUNTEACTUALEJERCICIO and ZEVAsientosLin.Numero = "
                       ":PARAM_APUNTEACTUALNUMERO and ZEVAsientosLin.Linea = :PARAM_APUNTEACTUALLINEA )"),
        QStringLiteral("\tORDER BY ZEVAsientosCab.Ejercicio DESC, ZEVAsientosCab.Fecha DESC, Linea DESC") +
            Connection().Dialect().Limit(1) + QStringLiteral(") AS ULTIMO_ASIENTO_MODELO ON "),
        QStringLiteral("   (ZEVAsientosLin.Empresa = ULTIMO_ASIENTO_MODELO.Empresa AND "),
        QStringLiteral("    ZEVAsientosLin.Ejercicio = ULTIMO_ASIENTO_MODELO.Ejercicio AND "),
        QStringLiteral("    ZEVAsientosLin.Numero = ULTIMO_ASIENTO_MODELO.Numero AND "),
        QStringLiteral("        ZEVAsientosLin.Linea >= ULTIMO_ASIENTO_MODELO.Linea  "),
        QStringLiteral("    "),
        QStringLiteral("    )"),
        QStringLiteral("ORDER BY ZEVAsientosLin.Linea, ZEVAsientosLin.ModeloLinea, ZEVAsientosLin.Cuenta, ZEVAsientosLin.Centro"),
    });
}

bool TqzBuscarContrapartida::Preparar(int empresa, const QString& cuenta, int linea, int numero, int ejercicio, int modelo)
{
    m_cuenta = cuenta;
    m_modelo = modelo;
    // Cleared before the blank-account test, so that a refused call cannot leave the rows of the
    // previous account behind for the getters.
    m_filas.clear();
    m_hayFilas = false;
    if (cuenta.trimmed().isEmpty()) return false;
    Param(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    Param(kContrapartidaCuenta).SetAsString(cuenta);
    Param(QStringLiteral("PARAM_MODELO")).SetAsInteger(modelo);
    // Year, number and line together name the one line to leave out. Without this, a line already
    // saved with this account and model could be found as its own precedent. Other lines of the
    // same entry still count.
    Param(QStringLiteral("PARAM_APUNTEACTUALEJERCICIO")).SetAsInteger(ejercicio);
    Param(QStringLiteral("PARAM_APUNTEACTUALNUMERO")).SetAsInteger(numero);
    Param(QStringLiteral("PARAM_APUNTEACTUALLINEA")).SetAsInteger(linea);
    RerunQuery(*m_query);
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        const QList<TField*>& f = m_query->Fields();
        // The fields are read by position, so this order must follow the SELECT list: Modelo,
        // ModeloLinea, Cuenta, Centro. The values are copied because the query is closed right
        // after the loop.
        m_filas.append({f[0]->AsInteger(), f[1]->AsInteger(), ContrapartidaTexto(f[2]), ContrapartidaTexto(f[3])});
    }
    m_query->Close();
    m_hayFilas = !m_filas.isEmpty();
    return m_hayFilas;
}

bool TqzBuscarContrapartida::GetCuentaModeloLinea(int modeloLinea, QString& cuenta, int& modeloSiguiente, QString& centro) const
{
    cuenta.clear();
    centro.clear();
    modeloSiguiente = 0;
    if (!m_hayFilas) return false;
    for (const TFila& fila : m_filas) {
        // The lines of another model begin here.
        if (fila.modelo != 0 && fila.modelo != m_modelo) {
            modeloSiguiente = fila.modelo;
            return false;
        }
        // The first row with the number wins. A row with model 0 does not end the search and can
        // match too.
        if (fila.modeloLinea == modeloLinea) {
            cuenta = fila.cuenta;
            centro = fila.centro;
            return true;
        }
    }
    // The entry ended without a match: modeloSiguiente is still 0, which tells this case from the
    // one where another model begins.
    return false;
}

// Each row overwrites the outputs, so the last one before a change of model remains. Models 5, 5,
// 0 give the third row and true; models 5, 5, 7 give the second row, false and modeloSiguiente 7.
bool TqzBuscarContrapartida::GetContrapartida(QString& cuenta, QString& centro, int& modeloSiguiente) const
{
    cuenta.clear();
    centro.clear();
    modeloSiguiente = 0;
    if (!m_hayFilas) return false;
    for (const TFila& fila : m_filas) {
        if (fila.modelo != 0 && fila.modelo != m_modelo) {
            modeloSiguiente = fila.modelo;
            return false;
        }
        // The last line of the model wins.
        cuenta = fila.cuenta;
        centro = fila.centro;
    }
    return true;
}

// ------------------------------------------------------------ last bill

TqzBuscarDatosUltimoEfecto::TqzBuscarDatosUltimoEfecto(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection, {})
{
    // The WHERE clause fixes Cuenta, so Numero DESC is what decides which bill comes first.
    m_query->SetSQL({QStringLiteral("SELECT TipoEfecto, Banco"), QStringLiteral("FROM Efectos"),
                     QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cuenta = :PARAM_CUENTA"),
                     QStringLiteral("ORDER BY Cuenta, Numero DESC") + Connection().Dialect().Limit(1)});
}

bool TqzBuscarDatosUltimoEfecto::Buscar(const QString& cuenta, QString& tipoEfecto, QString& banco)
{
    tipoEfecto.clear();
    banco.clear();
    Param(kContrapartidaCuenta).SetAsString(cuenta);
    Ejecutar();
    const bool hay = !m_query->IsEmpty();
    if (hay) {
        tipoEfecto = ContrapartidaTexto(m_query->Fields()[0]);
        banco = ContrapartidaTexto(m_query->Fields()[1]);
    }
    // Closed only after both texts have been copied out of the fields.
    m_query->Close();
    return hay;
}

// ------------------------------------------------------------ last invoice

TqzBuscarDatosUltimaFactura::TqzBuscarDatosUltimaFactura(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection, {})
{
    // The limit cuts joined rows, not invoices: after the newest year and number, Lin ASC makes
    // the surviving row the invoice's first VAT line. The LEFT JOIN keeps an invoice that has no
    // VAT line.
    m_query->SetSQL({
        QStringLiteral("SELECT ZEVFacturasCab.Tipo, ZEVFacturasCab.IRPFPorc, ZEVFacturasIVA.PorcIVA, ZEVFacturasIVA.PorcRE,"),
        QStringLiteral("             ZEVFacturasIVA.PorcDeducible, ZEVFacturasCab.DescripcionOperacion"),
        QStringLiteral("FROM ZEVFacturasCab"),
        QStringLiteral("LEFT JOIN ZEVFacturasIVA ON "),
        QStringLiteral("     (ZEVFacturasCab.Empresa = ZEVFacturasIVA.Empresa AND "),
        QStringLiteral("      ZEVFacturasCab.Ejercicio = ZEVFacturasIVA.Ejercicio AND "),
        QStringLiteral("      ZEVFacturasCab.Libro = ZEVFacturasIVA.Libro AND "),
        QStringLiteral("      ZEVFacturasCab.Numero = ZEVFacturasIVA.Numero)"),
        QStringLiteral("WHERE ZEVFacturasCab.Empresa = :PARAM_EMPRESA AND ZEVFacturasCab.Cuenta = :PARAM_CUENTA AND "
                       "ZEVFacturasCab.Libro = :PARAM_LIBRO"),
        QStringLiteral("ORDER BY ZEVFacturasCab.Ejercicio DESC, ZEVFacturasCab.Numero DESC, ZEVFacturasIVA.Lin ASC") +
            Connection().Dialect().Limit(1),
    });
    // The types go by column position: Tipo is left undeclared, the four percentages are BCD, and
    // DescripcionOperacion has no entry.
    m_query->SetColumnTypes({TFieldType::Unknown, TFieldType::BCD, TFieldType::BCD, TFieldType::BCD, TFieldType::BCD});
}

bool TqzBuscarDatosUltimaFactura::Buscar(const QString& cuenta, int libro, int& tipo, Money& irpfPorc, Money& porcIVA,
                                         Money& porcRE, Money& porcDeducible, QString& descripcionOperacion)
{
    const bool emitida = libro != 0;
    const TAccountingOptions& opciones = AccountingOptions();
    // The outputs get their defaults before the query runs, so the not-found case needs no branch
    // of its own.
    tipo = 0;
    irpfPorc = Money();
    porcIVA = emitida ? opciones.ContableRepercutidoPorcIVA : opciones.ContableSoportadoPorcIVA;
    porcRE = emitida ? opciones.ContableRepercutidoPorcRE : opciones.ContableSoportadoPorcRE;
    porcDeducible = Money::FromInt(100);
    descripcionOperacion.clear();
    Param(kContrapartidaCuenta).SetAsString(cuenta);
    Param(QStringLiteral("PARAM_LIBRO")).SetAsInteger(libro);
    Ejecutar();
    const bool hay = !m_query->IsEmpty();
    if (hay) {
        const QList<TField*>& f = m_query->Fields();
        tipo = f[0]->AsInteger();
        irpfPorc = f[1]->AsCurrency();
        porcIVA = f[2]->AsCurrency();
        porcRE = f[3]->AsCurrency();
        // A null share keeps the default of 100. A stored 50 gives 50 for book 0, while any other
        // book ignores the column.
        if (!emitida && !f[4]->IsNull()) porcDeducible = f[4]->AsCurrency();
        descripcionOperacion = ContrapartidaTexto(f[5]);
    }
    m_query->Close();
    return hay;
}

} // namespace accounting
