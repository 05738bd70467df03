// The exchange rate of a currency on a date. The rates are the rows of
// MonedasCotizaciones (one per currency and day); the procedure
// "GetCotizacionMoneda" is a C++ function over that table, run through
// TkxDBStoredProc like any other procedure of the program.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class TkxConnection;

namespace masters {

// The rate of the currency for the date: the rate of that day, else the
// latest one stored before it; none when the currency has no rate on or
// before the date (or the date is null). The time of day is ignored.
std::optional<double> GetCotizacionMoneda(TkxConnection& connection, const QString& moneda, const QDate& fecha);

// Registers the procedure "GetCotizacionMoneda": parameters "@Moneda"
// (text), "@Fecha" (date-time) in, "@Cotizacion" out (null: no rate).
void RegisterCotizacionProcedures();

// The wrapper documents call: set Moneda and Fecha, Execute, and take
// Cotizacion when it is not 0.
class TspGetCotizacionMoneda : public QObject {
public:
    // Without a connection the wrapper makes its own on the program's database.
    explicit TspGetCotizacionMoneda(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TspGetCotizacionMoneda() override;

    QString Moneda;
    QDate Fecha;
    // The result: 0 when there is no rate.
    double Cotizacion = 0;

    // Sets Cotizacion to 0, then to the rate found. Always true; database
    // errors reach the caller.
    bool Execute();

private:
    TkxConnection* m_connection;
    std::unique_ptr<TkxConnection> m_own;
};

} // namespace masters
