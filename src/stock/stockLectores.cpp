/*
 * Turns the text files of barcode readers into readings checked against products, pallets and
 * document lines, and covers the work around them: SSCC codes, the exported product list, label
 * texts and running the reader's program. A product file goes through LeerDatosLector, whose
 * look-ups BuscadorProductos supplies and caches, and AgruparLecturas then adds the readings up. A
 * pallet file goes through LeerPalets with a look-up handed in by the caller; BuscarPaletSSCC
 * offers one that another module has registered. Problems in a reading are noted in its Incidencia
 * and do not stop the rest of the file.
 */
#include "stock/stockLectores.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/qmStock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>

namespace stock {

// ------------------------------------------------------------ SSCC

QChar DigitoControlGS1(const QString& digitos)
{
    // Weights run 3, 1, 3, 1 from the rightmost digit, so the length of the text does not shift
    // them. For "123" the sum is 3*3 + 2*1 + 1*3 = 14, and the digit that takes it to the next ten
    // is 6.
    int suma = 0;
    bool tres = true;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const int d = digitos.at(i).digitValue();
        if (d < 0) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digitos));
        suma += d * (tres ? 3 : 1);
        tres = !tres;
    }
    // The outer remainder is for a sum that is already a multiple of ten: 10 - 0 would give 10,
    // which is no digit, and becomes 0.
    return QChar(u'0' + (10 - suma % 10) % 10);
}

// Every character is tested before the calculation, as DigitoControlGS1 throws on anything but a
// digit; here such a code is just not correct. "1236" passes, its last digit being the one worked
// out from "123".
bool DigitoControlCorrecto(const QString& codigo)
{
    if (codigo.size() < 2) return false;
    for (const QChar c : codigo)
        if (!c.isDigit()) return false;
    return DigitoControlGS1(codigo.left(codigo.size() - 1)) == codigo.back();
}

// Builds 18 digits: a leading 1, the prefix, the serial padded with zeros to fill 16 digits
// together with the prefix, and the check digit. Prefix 1234567 and serial 42 leave 9 places for
// the serial, so the body is 1 1234567 000000042; its weighted sum is 65, the check digit 5, and
// the result 112345670000000425.
QString GenerarSSCC(const QString& prefijoFabricante, qint64 serie)
{
    bool ok = false;
    const qint64 prefijo = prefijoFabricante.trimmed().toLongLong(&ok);
    if (!ok || prefijo < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(prefijoFabricante.trimmed()));
    QString digitosPrefijo = QString::number(prefijo).rightJustified(7, u'0');
    // A prefix under seven digits was padded to seven, so the serial has at most 9 places; a
    // prefix of 16 digits or more leaves none and is refused.
    const int largoSerie = 16 - static_cast<int>(digitosPrefijo.size());
    if (largoSerie < 1)
        RaiseStop(QString::fromUtf8("El Nº EAN Fabricante %1 es demasiado largo para un código SSCC").arg(digitosPrefijo));
    const QString digitosSerie = QString::number(serie);
    // A serial too long is refused, not cut, because dropping digits would repeat a code given
    // before.
    if (serie < 0 || digitosSerie.size() > largoSerie)
        RaiseStop(QString::fromUtf8("El contador de SSCC (%1) no cabe en las %2 cifras que deja el Nº EAN Fabricante %3")
                      .arg(digitosSerie)
                      .arg(largoSerie)
                      .arg(digitosPrefijo));
    const QString cuerpo = QStringLiteral("1") + digitosPrefijo + digitosSerie.rightJustified(largoSerie, u'0');
    return cuerpo + DigitoControlGS1(cuerpo);
}

// ------------------------------------------------------------ the readings file

namespace {

Money CantidadLeida(QString texto)
{
    // The point is changed to the separator in force before the conversion, so that the same file
    // reads alike under either setting.
    texto.replace(u'.', DecimalSeparator());
    return Money::FromDouble(TextToFloat(texto.trimmed()));
}

} // namespace

// Works in two passes: the first splits the lines and collects the codes, the second looks up
// products and reads the quantities. The split lets Precargar fetch all codes together before the
// first look-up. The rows keep the order of the file.
QList<TLecturaDatosLector> LeerDatosLector(const QString& texto, const QString& filtroVendedor, const TBuscadorLector& buscador)
{
    QList<TLecturaDatosLector> filas;
    const QString filtro = filtroVendedor.trimmed();
    QString todo = texto;
    todo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lineas = todo.split(u'\n');
    // Only the empty piece after the final line break is dropped. A blank line elsewhere still
    // becomes a reading without code when no seller filter is set.
    if (!lineas.isEmpty() && lineas.last().isEmpty()) lineas.removeLast();
    // The code field of each reading first, every code told to the
    // look-ups at once; then each reading's product and quantities.
    struct TLeida {
        TLecturaDatosLector r;
        QStringList campos;
        QString codigo;
    };
    QList<TLeida> leidas;
    QStringList codigos;
    for (const QString& linea : lineas) {
        const QStringList campos = linea.split(u',');
        const QString vendedor = campos.value(0);
        // The seller is compared as text, so a filter of "7" does not take a line that starts with
        // "07".
        if (!filtro.isEmpty() && vendedor != filtro) continue;
        leidas.append({TLecturaDatosLector{}, campos, QString()});
        // This reference points into the list and holds only until the next append, which is why
        // it is taken anew for each line.
        TLecturaDatosLector& r = leidas.last().r;
        bool numero = false;
        r.Vendedor = vendedor.trimmed().toInt(&numero);
        if (!numero) r.Vendedor = 0;
        const QString campoCodigo = campos.value(1).trimmed();
        QString codigo;
        if (campoCodigo.isEmpty()) {
            r.Incidencia = QStringLiteral("Codigo en Blanco");
        } else if (!campoCodigo.contains(u' ')) {
            codigo = campoCodigo;
        } else {
            // The field holds code, lot and expiry date parted by single blanks, and the position
            // tells them apart. "A1 L5 311226" gives all three, while "A1  311226", with two
            // blanks, has an empty lot and the date still in third place.
            const QStringList partes = campoCodigo.split(u' ');
            codigo = partes.value(0).trimmed();
            const QString lote = partes.value(1).trimmed();
            if (!lote.isEmpty()) r.Lote = lote;
            const QString fecha = partes.value(2).trimmed();
            if (!fecha.isEmpty()) {
                // "000000" is no date; a text that reads as no other date is wrong.
                const QDate leida = DDMMYYToDate(fecha);
                if (leida.isValid()) r.FechaCaducidad = QDateTime(leida, QTime(0, 0));
                else if (fecha != QLatin1String("000000"))
                    r.Incidencia = QStringLiteral("Fecha Caducidad Incorrecta: ") + fecha;
            }
        }
        leidas.last().codigo = codigo;
        if (!codigo.isEmpty()) codigos << codigo;
    }
    // Preloading is optional: without it the second pass gets the same data through the single
    // look-ups, one code at a time.
    if (buscador.Precargar && !codigos.isEmpty()) buscador.Precargar(codigos);
    for (TLeida& leida : leidas) {
        TLecturaDatosLector& r = leida.r;
        const QString& codigo = leida.codigo;
        const QStringList& campos = leida.campos;
        if (!codigo.isEmpty()) {
            // A code is tried as a barcode first. If no product answers to it, the same text is
            // taken as a product code, and CodigoEAN stays unset.
            const QString porEAN = buscador.PorEAN ? buscador.PorEAN(codigo) : QString();
            if (!porEAN.isEmpty()) {
                r.CodigoProducto = porEAN;
                r.CodigoEAN = codigo;
            } else {
                r.CodigoProducto = codigo;
            }
            const std::optional<QString> nombre = buscador.Nombre ? buscador.Nombre(r.CodigoProducto) : std::nullopt;
            if (nombre) {
                r.Nombre = *nombre;
            } else {
                // This replaces a note about the expiry date made in the first pass. The product
                // code is cleared so that the row does not carry one that was not found, while the
                // note keeps the text that was read.
                r.Incidencia = QStringLiteral("Producto Inexistente: ") + codigo;
                r.CodigoProducto.clear();
            }
        }
        r.CantidadEntrada = CantidadLeida(campos.value(2));
        r.CantidadSalida = CantidadLeida(campos.value(3));
        // Exactly one of the two quantities must be other than zero. These notes are added to an
        // earlier one, as in "Codigo en Blanco Cantidad = 0"; the trim removes the leading blank
        // when there was none.
        if (r.CantidadEntrada.IsZero() && r.CantidadSalida.IsZero())
            r.Incidencia = (r.Incidencia + QStringLiteral(" Cantidad = 0")).trimmed();
        else if (!r.CantidadEntrada.IsZero() && !r.CantidadSalida.IsZero())
            r.Incidencia = (r.Incidencia + QStringLiteral(" Hay dos cantidades.")).trimmed();
        filas << r;
    }
    return filas;
}

// Adds up the readings that share product, lot and expiry day; the time of day is ignored and an
// invalid date counts as no date. Nothing is filtered, so readings with an empty product code form
// groups too.
QList<TFilaLector> AgruparLecturas(const QList<TLecturaDatosLector>& lecturas)
{
    // Pointers are sorted in place of copies; they stay good because the list they point into is
    // constant throughout the call.
    QList<const TLecturaDatosLector*> orden;
    for (const TLecturaDatosLector& l : lecturas) orden << &l;
    const auto clave = [](const TLecturaDatosLector* l) {
        return std::make_tuple(l->CodigoProducto, l->Lote,
                               l->FechaCaducidad.isValid() ? l->FechaCaducidad.date() : QDate());
    };
    std::stable_sort(orden.begin(), orden.end(), [&](auto* a, auto* b) { return clave(a) < clave(b); });
    QList<TFilaLector> grupos;
    for (qsizetype i = 0; i < orden.size();) {
        TFilaLector g;
        g.Producto = orden[i]->CodigoProducto;
        g.Lote = orden[i]->Lote;
        if (orden[i]->FechaCaducidad.isValid()) g.FechaCaducidad = orden[i]->FechaCaducidad;
        const auto k = clave(orden[i]);
        // Equal keys are neighbours after the sort, so one run makes one group. The first reading
        // of the run always matches its own key, so the index moves on and the outer loop ends.
        for (; i < orden.size() && clave(orden[i]) == k; ++i) {
            g.CantidadEntrada = g.CantidadEntrada + orden[i]->CantidadEntrada;
            g.CantidadSalida = g.CantidadSalida + orden[i]->CantidadSalida;
        }
        grupos << g;
    }
    return grupos;
}

TBuscadorLector BuscadorProductos(QObject* owner, TkxConnection* connection)
{
    // The functions returned below keep bare pointers to this object and to the query, so they
    // must not be called once either has been destroyed.
    auto* ean = new TqzBuscarPorEAN(owner, connection);
    auto* nombre = new TkxQuery(owner);
    nombre->SetConnection(connection);
    nombre->SetSQLText(QStringLiteral("SELECT Nombre FROM Productos WHERE Empresa = :Empresa AND Codigo = :Codigo"));
    // A file reads the same codes many times: each is looked up once per
    // reading of the file.
    auto porEAN = std::make_shared<QHash<QString, QString>>();
    auto nombres = std::make_shared<QHash<QString, std::optional<QString>>>();
    TBuscadorLector b;
    // The file's codes at once: each one's product as PorEAN finds it, then
    // the names of the products they stand for (a code of no barcode is
    // read as a product code).
    b.Precargar = [ean, porEAN, nombres, connection](const QStringList& codigos) {
        const QHash<QString, QString> hallados = ean->ProductosDe(codigos);
        QStringList productos;
        QSet<QString> vistos;
        for (const QString& c : codigos) {
            if (porEAN->contains(c)) continue;
            // The barcode search goes by the trimmed code, but the answer is stored under the text
            // as given, the key that PorEAN will ask for.
            const QString producto = c.trimmed().isEmpty() ? QString() : hallados.value(c.trimmed());
            porEAN->insert(c, producto);
            const QString codigo = producto.isEmpty() ? c : producto;
            if (!vistos.contains(codigo) && !nombres->contains(codigo)) {
                vistos.insert(codigo);
                productos << codigo;
            }
        }
        // Each product is first put down as not found, and the rows that come back overwrite that.
        // Without this step the unknown ones would be missing from the cache, and Nombre would run
        // a query for each of them.
        for (const QString& p : productos) nombres->insert(p, std::nullopt);
        TkxQuery q;
        q.SetConnection(connection);
        q.SetSQLText(QStringLiteral("SELECT Codigo, Nombre FROM Productos WHERE Empresa = :Empresa AND Codigo IN (%1)").arg(ListaCodigosConsulta()));
        q.ParamByName(QStringLiteral("Empresa")).SetAsInteger(CurrentCompany());
        LeerPorCodigos(q, productos, [&](TkxQuery& f) { nombres->insert(f.Fields()[0]->AsString(), f.Fields()[1]->AsString()); });
    };
    b.PorEAN = [ean, porEAN](const QString& codigo) {
        if (auto it = porEAN->constFind(codigo); it != porEAN->constEnd()) return *it;
        // A failed search is stored as an empty text, so it is not repeated either.
        return (*porEAN)[codigo] = ean->Buscar(codigo) ? ean->Producto() : QString();
    };
    // No value means that the product does not exist; an empty text is a product whose name is
    // blank. LeerDatosLector depends on that difference.
    b.Nombre = [nombre, nombres](const QString& producto) -> std::optional<QString> {
        if (auto it = nombres->constFind(producto); it != nombres->constEnd()) return *it;
        nombre->Close();
        nombre->ParamByName(QStringLiteral("Empresa")).SetAsInteger(CurrentCompany());
        nombre->ParamByName(QStringLiteral("Codigo")).SetAsString(producto);
        nombre->Open();
        std::optional<QString> r;
        if (!nombre->IsEmpty()) r = nombre->Fields()[0]->AsString();
        nombre->Close();
        return (*nombres)[producto] = r;
    };
    return b;
}

// Moves the file to the folder "Ok" beside it by copying first and deleting afterwards, so a
// failed copy leaves the original in place. False after the last step means that the copy is made
// but the original could not be removed.
bool MoverFicheroLeido(const QString& fichero)
{
    const QFileInfo origen(fichero);
    const QString carpeta = origen.absolutePath() + QStringLiteral("/Ok");
    if (!QDir().mkpath(carpeta)) return false;
    const QString destino = carpeta + u'/' + origen.fileName();
    // QFile::copy does not overwrite, so an earlier file of the same name has to go first.
    if (QFileInfo::exists(destino) && !QFile::remove(destino)) return false;
    if (!QFile::copy(origen.absoluteFilePath(), destino)) return false;
    return QFile::remove(origen.absoluteFilePath());
}

// ------------------------------------------------------------ pallets

namespace {

TBuscarPaletSSCC& BuscadorPalets()
{
    // Held inside the function, so it is built on first use and a registration made during program
    // start does not depend on the order in which globals are set up.
    static TBuscarPaletSSCC buscar;
    return buscar;
}

} // namespace

void RegistrarBuscarPaletSSCC(TBuscarPaletSSCC buscar) { BuscadorPalets() = std::move(buscar); }

std::optional<TPaletProduccion> BuscarPaletSSCC(TkxConnection* connection, int empresa, const QString& sscc)
{
    // With nothing registered the answer is the same as for an unknown pallet.
    if (!BuscadorPalets()) return std::nullopt;
    return BuscadorPalets()(connection, empresa, sscc);
}

TResultadoPalets LeerPalets(const QString& texto, const QList<TLineaDocumentoPalet>& lineas,
                            const std::function<std::optional<TPaletProduccion>(const QString& sscc)>& buscar)
{
    const QString kNoExiste = QString::fromUtf8("No Existe nigún palet con este código");
    const QString kIncorrecto = QString::fromUtf8("Código SSCC Incorrecto");
    TResultadoPalets r;
    QString todo = texto;
    todo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& linea : todo.split(u'\n')) {
        const QStringList campos = linea.split(u',');
        const QString codigo = campos.value(0).trimmed();
        if (codigo.isEmpty()) continue;
        bool numero = false;
        // A quantity that is missing or not a number becomes 0, and so counts as a cancelling
        // reading if the SSCC was read before.
        int cantidad = campos.value(1).trimmed().toInt(&numero);
        if (!numero) cantidad = 0;
        QStringList incidencias;
        QString sscc;
        bool valido = true;
        if (!codigo.startsWith(QLatin1String("00"))) {
            incidencias << codigo + QString::fromUtf8(": El Código de barras debe empezar por 00");
            valido = false;
        } else {
            // The two leading zeros are the prefix of the barcode, and the 18 characters after
            // them are the SSCC; anything further is ignored.
            sscc = codigo.mid(2, 18).trimmed();
            if (sscc.size() != 18) {
                incidencias << sscc + QStringLiteral(": Longitud Incorrecta del Codigo");
                valido = false;
            }
        }
        TLecturaPalet p;
        // Without a usable SSCC the reading is listed with its notes and an empty SSCC; neither
        // the duplicate test nor the pallet look-up is made.
        if (!valido) {
            incidencias << kIncorrecto << kNoExiste;
            p.CantPalets = cantidad;
            p.Incidencia = incidencias.join(QStringLiteral(", "));
            r.Lecturas << p;
            continue;
        }
        // A wrong check digit does not stop the pallet look-up, but such a reading neither counts
        // as a duplicate nor cancels another.
        const bool digitoBien = DigitoControlCorrecto(sscc);
        if (!digitoBien) incidencias << kIncorrecto;
        if (digitoBien) {
            // The readings of this SSCC before, the latest last.
            qsizetype ultima = -1;
            // The list is still in file order here, so the last match is the latest reading;
            // sorting has to wait until the loop is over.
            for (qsizetype i = 0; i < r.Lecturas.size(); ++i)
                if (r.Lecturas[i].SSCC == sscc) ultima = i;
            if (ultima >= 0) {
                // Quantities 1, 1, 0 for one SSCC give a good reading and a duplicate, and the 0
                // then removes the duplicate; a further 0 would remove the good one. The
                // cancelling line itself is not listed. With no earlier reading to take back, it
                // goes on below and is listed like any other.
                if (cantidad != 1) {
                    // A cancelling reading takes back the latest one (the
                    // duplicate before the good one).
                    r.Lecturas.removeAt(ultima);
                    continue;
                }
                incidencias << QStringLiteral("Lectura Duplicada");
                p.Duplicado = true;
            }
        }
        p.SSCC = sscc;
        p.CantPalets = cantidad;
        const std::optional<TPaletProduccion> palet = buscar ? buscar(sscc) : std::nullopt;
        if (palet) {
            p.Producto = palet->Producto.trimmed();
            p.Descripcion = palet->Descripcion.trimmed();
            p.EAN14 = palet->EAN14.trimmed();
            p.CantPorPalet = palet->CantPorPalet;
            p.Lote = palet->Lote.trimmed();
            p.FechaCaducidad = palet->FechaCaducidad;
            p.UnidadMedida = palet->UnidadMedida.trimmed();
            p.CantPorEnvase = palet->CantPorEnvase;
            if (cantidad == 1) {
                const auto mismaFecha = [](const QDateTime& a, const QDateTime& b) {
                    return (a.isValid() ? a.date() : QDate()) == (b.isValid() ? b.date() : QDate());
                };
                // The first document line with the same product, lot and expiry day wins. The
                // pallet's texts were trimmed above and those of the lines are compared as they
                // come.
                for (const TLineaDocumentoPalet& l : lineas)
                    if (l.Producto == p.Producto && l.Lote == p.Lote && mismaFecha(l.FechaCaducidad, p.FechaCaducidad)) {
                        p.LiniaDocumento = l.Linia;
                        break;
                    }
                if (p.LiniaDocumento == -1)
                    incidencias << QStringLiteral("Este Producto no esta en el Documento a servir (Traspaso, Albarán, ...)");
            } else {
                incidencias << QStringLiteral("Valor en \"Cant. Palets Incorrecta\": ") + QString::number(cantidad);
            }
        } else {
            incidencias << kNoExiste;
        }
        p.Incidencia = incidencias.join(QStringLiteral(", "));
        r.Lecturas << p;
    }
    // Readings without SSCC come first, and the good reading of an SSCC stands before its
    // duplicates. The sort is stable, so equal ones keep the order of the file.
    std::stable_sort(r.Lecturas.begin(), r.Lecturas.end(), [](const TLecturaPalet& a, const TLecturaPalet& b) {
        return std::make_pair(a.SSCC, a.Duplicado) < std::make_pair(b.SSCC, b.Duplicado);
    });
    for (const TLecturaPalet& p : r.Lecturas)
        if (!p.Incidencia.isEmpty()) r.HayIncidencias = true;
    return r;
}

// ------------------------------------------------------------ the product list

QString LineaProductoLector(const QString& codBarras, const QString& codigo, const QString& nombre)
{
    // A fixed layout: the code fills exactly 15 columns, cut or padded with blanks, and up to 48
    // characters of name follow. With no barcode, code "A1" and name "Mesa" give "A1", 13 blanks
    // and "Mesa".
    const QString barras = codBarras.trimmed().isEmpty() ? codigo : codBarras;
    return barras.left(15).leftJustified(15, u' ') + nombre.left(48);
}

int ExportarProductosLector(TkxConnection& connection, const QString& fichero)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT Codigo, CodBarras, Nombre FROM Productos WHERE Empresa = :Empresa ORDER BY Codigo"));
    q.ParamByName(QStringLiteral("Empresa")).SetAsInteger(CurrentCompany());
    q.Open();
    // QSaveFile writes to a temporary file and puts it in place at the commit, so an exception on
    // the way leaves an earlier list untouched.
    QSaveFile f(fichero);
    if (!f.open(QIODevice::WriteOnly))
        throw EkxException(QStringLiteral("No se puede crear el fichero %1: %2").arg(fichero, f.errorString()));
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString linea = LineaProductoLector(q.FieldByName(QStringLiteral("CodBarras"))->AsString(),
                                                  q.FieldByName(QStringLiteral("Codigo"))->AsString(),
                                                  q.FieldByName(QStringLiteral("Nombre"))->AsString());
        f.write(ToWindows1252(linea) + QByteArrayLiteral("\r\n"));
        ++n;
    }
    // The single writes are not checked because commit also fails when one of them did.
    if (!f.commit())
        throw EkxException(QStringLiteral("No se puede escribir el fichero %1: %2").arg(fichero, f.errorString()));
    return n;
}

// ------------------------------------------------------------ labels

int EtiquetasLinea(Money unidades, const QString& descripcion, bool imprimir)
{
    if (descripcion.trimmed().isEmpty() || !imprimir) return 0;
    // Halves round away from zero: 2.5 units give 3 labels, 0.4 gives none, and a negative
    // quantity gives none either.
    const double u = std::round(unidades.ToDouble());
    return u > 0 ? static_cast<int>(u) : 0;
}

QString ProductoYLote(const QString& producto, const QString& lote) { return (producto + u' ' + lote).trimmed(); }

QString ProductoLoteYFechaCaducidad(const QString& producto, const QString& lote, const QDateTime& caducidad)
{
    // The date has the six digits that LeerDatosLector reads back. With an empty lot the two
    // blanks in the middle remain, as in "A1  311226", which keeps the date in third place.
    const QString fecha = caducidad.isValid() ? caducidad.date().toString(QStringLiteral("ddMMyy")) : QString();
    return (producto + u' ' + lote + u' ' + fecha).trimmed();
}

// A number outside 1 to 100 falls back to one copy and not to the nearest limit: 150 gives 1, not
// 100.
int CopiasImpresion(int copias) { return copias < 1 || copias > 100 ? 1 : copias; }

// ------------------------------------------------------------ the find text

QString PatronBuscarTexto(const QString& texto)
{
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty()) return {};
    // The pattern finds the text anywhere, and each run of blanks or asterisks stands for any text
    // between the words: "ab *50%" becomes "%ab%50\%%". A text of nothing but asterisks becomes
    // "%%", which matches any value.
    QString r = QStringLiteral("%");
    bool blanco = false;
    for (const QChar c : limpio) {
        if (c.isSpace() || c == u'*') {
            if (!blanco) r += u'%';
            blanco = true;
            continue;
        }
        blanco = false;
        // The wildcards of LIKE and the backslash itself are escaped to be searched as plain
        // characters, so the statement that takes the pattern has to use the backslash as its
        // escape character.
        if (c == u'\\' || c == u'%' || c == u'_') r += u'\\';
        r += c;
    }
    // The trailing blanks were trimmed, so the text ends in a character of
    // its own (an escaped "%" among them): any text after it.
    if (!blanco) r += u'%';
    return r;
}

// ------------------------------------------------------------ the reader's program

namespace {

const QString kClaveLectores = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Lectores");

} // namespace

QString ProgramaLector(const QString& clave)
{
    TkxApplicationRegistry reg(kClaveLectores);
    return reg.ReadString(clave).trimmed();
}

void SetProgramaLector(const QString& clave, const QString& programa)
{
    if (Session().UserLoggedIn && !IsAdministrator())
        throw EkxException(QString::fromUtf8("No tiene permiso para realizar esta acción"));
    const QString valor = programa.trimmed();
    // An empty text passes and clears the setting; anything else must name a program that can be
    // run on this machine.
    if (!valor.isEmpty() && !ProgramaEjecutable(valor))
        RaiseStop(QStringLiteral("El programa no existe o no es ejecutable: ") + valor);
    TkxApplicationRegistry reg(kClaveLectores);
    reg.WriteString(clave, valor);
}

bool ProgramaEjecutable(const QString& programa)
{
    // A bare name or a relative path is refused, so the result does not depend on the current
    // folder or on a search path.
    const QFileInfo f(programa);
    return f.isAbsolute() && f.isFile() && f.isExecutable();
}

void EjecutarProgramaLector(const QString& programa, const QStringList& argumentos, int limiteMs,
                            const std::function<bool()>& seguir)
{
    // Checked again although SetProgramaLector did so, since the file may have gone or changed
    // after the setting was stored.
    if (!ProgramaEjecutable(programa)) RaiseStop(QStringLiteral("El programa no existe o no es ejecutable: ") + programa);
    QProcess p;
    p.setProgram(programa);
    // The arguments go as a list and through no shell, so blanks within one need no quoting.
    p.setArguments(argumentos);
    p.start();
    if (!p.waitForStarted(5000)) RaiseStop(QStringLiteral("No se ha podido iniciar el programa ") + programa + QStringLiteral(": ") + p.errorString());
    QElapsedTimer reloj;
    reloj.start();
    while (!p.waitForFinished(50)) {
        // Events are handled between waits of 50 ms so that windows keep responding and the user
        // can cancel. Other code may therefore run before this call returns.
        QCoreApplication::processEvents();
        // Without a seguir function only the time limit can stop the wait.
        const bool cancelado = seguir && !seguir();
        if (cancelado || reloj.elapsed() > limiteMs) {
            // The program is killed and given up to two seconds to end before RaiseStop, because
            // the QProcess is destroyed on leaving.
            p.kill();
            p.waitForFinished(2000);
            RaiseStop(cancelado ? QStringLiteral("Lectura cancelada: ") + programa
                                : QStringLiteral("El programa no ha terminado a tiempo: ") + programa);
        }
    }
}

} // namespace stock
