// Importing the lines of one delivery note into another that is still in
// edition ("Importar de otro Albarán..."): every line of the chosen note is
// appended after the last line of the target (numbers in steps of 10000),
// with its values as stored but the pending quantities; a line without
// packages travels as one package per unit; each line's movement passes
// the stock check with the target's date. The whole import is one
// transaction on the connection given: a refusal (or any error) leaves the
// target as it was and stops with the message, which names the line.
// Amounts are not recalculated: the caller reloads the note and reprices it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TkxConnection;

namespace stock {
class TqzStock;
}

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;

class TpuImportarLineasAlbaran : public QObject {
public:
    // Without a connection the program's shared one is used.
    explicit TpuImportarLineasAlbaran(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpuImportarLineasAlbaran() override;

    // The note that receives the lines.
    QString NumeroDestino;
    // The stock warnings of the lines the last import brought in (a
    // refusal stops it whole instead).
    QStringList Avisos;

    // Copies the lines of the note `origen` (the target itself included)
    // into NumeroDestino. False, copying nothing, when the target does not
    // exist or is not in edition (Estado 0), and when the source has no
    // lines; true when lines were copied. A stock refusal or a database
    // error rolls every copied line back and raises EStop with
    // "Línea <n> del Albarán <origen>" and the message.
    bool ImportarLineas(const QString& origen);

private:
    TkxConnection* m_connection = nullptr;
    TdcAlbaranesVentasCab* m_cab = nullptr;
    TdcAlbaranesVentasLin* m_origen = nullptr;
    TdcAlbaranesVentasLin* m_destino = nullptr;
    stock::TqzStock* m_stock = nullptr;
};

} // namespace sales
