// The frame of the processes that serve one commercial document into the
// next (a quote into an order, an order into delivery notes), whichever
// side: each runs in one transaction on a connection of its own (like the
// one given, else like the program's shared one), so that an error rolls
// the whole run back; the incidences are the process unit's. The side's
// process derives from TpuServirDocumento and writes its own tables.
#pragma once

#include "framework/data/kxProcessUnit.h"

#include <QDate>
#include <QString>

class TkxConnection;
class TkxDataComponent;

namespace masters {
class TspGetCotizacionMoneda;
}

namespace documents {

// The texts of a document that cannot be served, each after its number.
struct TTextosServir {
    QString Inexistente, NoConforme, SinLineas;
};

// Every stored field of a record into the same-named field of another,
// nulls included, read-only ones too (the record is copied as it stands).
void CopiarRegistro(const TkxDataComponent* de, TkxDataComponent* a);
// A target component emptied before the rows it appends.
void VaciarComponente(TkxDataComponent* dc);
// The lines of a quote or order [TipoDoc, Numero], in their order; the
// dialect's row lock clause `bloqueo` follows the order when given.
void SeleccionarLineasDocumento(TkxDataComponent* lineas, int tipo, const QString& numero,
                                const QString& bloqueo = QString());

class TpuServirDocumento : public TkxProcessUnit {
public:
    ~TpuServirDocumento() override;

    // The step between the numbers of the lines a serving makes.
    static constexpr int kPasoLinea = 10000;

protected:
    TpuServirDocumento(QObject* owner, TkxConnection* como);

    // The rate of a currency on a date; 0 when there is none.
    double Cotizacion(const QString& moneda, const QDate& fecha);
    // Loads the approved quote or order [tipo, numero] with its lines;
    // false, with the incidence, when it is missing (an error), not
    // approved (Conforme not 1) or without lines (warnings). With bloquear
    // the header and the lines are read holding their rows until the run
    // ends (the dialect's row lock), so that another run of the same
    // document waits and then reads what this one wrote.
    bool AbrirDocumento(TkxDataComponent* cab, TkxDataComponent* lin, int tipo, const QString& numero,
                        const TTextosServir& textos, bool bloquear = false);

    // The header of the order a quote becomes: the quote's record copied
    // into a new record of `pedido`, of kind `tipo`, numbered `numero` in
    // the quote's series, dated `fecha`, stamped now and in state 0; the
    // rate of its currency at the date, when there is one, replaces
    // Cotizacion. Left to post.
    void CabeceraDesdePresupuesto(const TkxDataComponent* presupuesto, TkxDataComponent* pedido, int tipo,
                                  const QString& numero, const QDate& fecha);
    // The quote once served: kept in state `estado` with the order's
    // number in its field `campo`, else deleted with its lines.
    static void CerrarPresupuesto(TkxDataComponent* cab, TkxDataComponent* lin, bool conservar, int estado,
                                  const QString& campo, const QString& numero);

private:
    masters::TspGetCotizacionMoneda* m_cotizacion = nullptr;
};

} // namespace documents
