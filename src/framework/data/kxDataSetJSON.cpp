/*
 * Turns the records of a dataset into compact JSON text and appends such rows to a dataset again.
 * Both directions share one root member holding an array of row objects keyed by field name. Texto
 * and Asignar are the two halves of the value format, so a change to one needs the matching change
 * in the other.
 */
#include "framework/data/kxDataSetJSON.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kMiembro = QStringLiteral("DataSet");
const QString kFormatoFecha = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool EsFecha(TFieldType t) { return t == TFieldType::Date || t == TFieldType::DateTime || t == TFieldType::Time; }
bool EsDecimal(TFieldType t) { return t == TFieldType::Float || t == TFieldType::Currency || t == TFieldType::BCD; }

// Every value travels as a JSON string, so a 64-bit integer isn't squeezed through a JSON double.
QString Texto(const TField* f)
{
    const TFieldType t = f->DataType();
    if (EsFecha(t)) return f->AsDateTime().toString(kFormatoFecha);
    if (t == TFieldType::Currency || t == TFieldType::BCD) {
        QString s = f->AsCurrency().ToSqlText();
        return s.replace(u'.', DecimalSeparator());
    }
    // 17 significant digits are enough for a double to read back as the same value.
    if (t == TFieldType::Float) return QString::number(f->AsFloat(), 'g', 17).replace(u'.', DecimalSeparator());
    return f->AsString();
}

void Asignar(TField* f, const QString& texto)
{
    const TFieldType t = f->DataType();
    // Empty text means null except in String fields, which can hold an empty string; a Memo is
    // cleared.
    if (texto.isEmpty() && t != TFieldType::String) {
        f->Clear();
        return;
    }
    if (EsFecha(t)) {
        QDateTime d = QDateTime::fromString(texto, kFormatoFecha);
        // A date without a time is accepted too and becomes midnight of that day.
        if (!d.isValid()) d = QDateTime(QDate::fromString(texto, QStringLiteral("yyyy-MM-dd")), QTime());
        if (!d.isValid()) throw EkxException(QStringLiteral("%1: '%2' no es una fecha válida").arg(f->FieldName(), texto));
        f->SetAsDateTime(d);
        return;
    }
    if (EsDecimal(t)) {
        QString s = texto.trimmed();
        // With a comma as separator, "12,5" becomes "12.5"; an unquoted JSON number already has
        // the point and passes unchanged.
        s.replace(DecimalSeparator(), u'.');
        bool ok = false;
        if (t == TFieldType::Float) {
            const double v = s.toDouble(&ok);
            if (ok) f->SetAsFloat(v);
        } else {
            const std::optional<Money> m = Money::FromSqlText(s);
            ok = m.has_value();
            if (ok) f->SetAsCurrency(*m);
        }
        if (!ok) throw EkxException(QStringLiteral("%1: '%2' no es un número válido").arg(f->FieldName(), texto));
        return;
    }
    if (t == TFieldType::String || t == TFieldType::Memo) {
        f->SetAsString(texto);
        return;
    }
    bool ok = false;
    const qlonglong v = texto.trimmed().toLongLong(&ok);
    if (!ok) throw EkxException(QStringLiteral("%1: '%2' no es un número entero válido").arg(f->FieldName(), texto));
    f->SetAsInteger(v);
}

} // namespace

QString DataSetToJSON(TDataSet* dataSet)
{
    if (!dataSet) return QString();
    QJsonArray filas;
    if (dataSet->Active()) {
        // Settles a pending edit first, so its values are in the rows and the cursor is free to
        // move.
        dataSet->CheckBrowseMode();
        const int posicion = dataSet->RecNo();
        dataSet->DisableControls();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            QJsonObject fila;
            // Nulls are left out, so on reading back such a field keeps whatever Append gave it.
            for (const TField* f : dataSet->Fields())
                if (f->FieldKind() == TFieldKind::Data && !f->IsNull()) fila.insert(f->FieldName(), Texto(f));
            filas.append(fila);
        }
        // RecNo is 1-based, and 0 means there was no record to return to.
        if (posicion > 0) dataSet->SetRecNo(posicion);
        dataSet->EnableControls();
    }
    QJsonObject raiz;
    raiz.insert(kMiembro, filas);
    return QString::fromUtf8(QJsonDocument(raiz).toJson(QJsonDocument::Compact));
}

void JSONToDataSet(const QString& text, TDataSet* dataSet)
{
    if (!dataSet || text.trimmed().isEmpty()) return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(kMiembro).isArray())
        throw EkxException(QStringLiteral("El texto no contiene un conjunto de datos JSON válido"));
    if (!dataSet->Active()) dataSet->Open();
    for (const QJsonValue& v : doc.object().value(kMiembro).toArray()) {
        if (!v.isObject()) throw EkxException(QStringLiteral("El texto no contiene un conjunto de datos JSON válido"));
        const QJsonObject fila = v.toObject();
        // Existing records stay; rows are added after them.
        dataSet->Append();
        try {
            // QJsonObject iterates in key order, so change handlers run by field name, not in the
            // dataset's field order.
            for (auto it = fila.begin(); it != fila.end(); ++it) {
                TField* f = dataSet->FindField(it.key());
                // Unknown, calculated and read-only fields are skipped without an error.
                if (!f || f->FieldKind() != TFieldKind::Data || f->ReadOnly()) continue;
                Asignar(f, it.value().isString() ? it.value().toString() : it.value().toVariant().toString());
            }
            dataSet->Post();
        } catch (...) {
            // Drops only the row that failed; rows posted before it remain.
            dataSet->Cancel();
            throw;
        }
    }
}
