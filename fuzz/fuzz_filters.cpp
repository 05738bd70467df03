// libFuzzer target of the filter parser: the input's first byte picks the
// field type, the rest is split at the first NUL into a field name and a
// filter text (UTF-8). The parser must never crash, and every condition it
// gives must carry the values as parameters only.
#include "framework/data/kxDialect.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSQLParams.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const TFieldType types[] = {TFieldType::String, TFieldType::Integer, TFieldType::Float,
                                       TFieldType::BCD,    TFieldType::Date,    TFieldType::DateTime,
                                       TFieldType::Boolean, TFieldType::Largeint};
    const TFieldType type = types[data[0] % (sizeof types / sizeof types[0])];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    const QString field = nul < 0 ? QStringLiteral("Campo") : QString::fromUtf8(rest.left(nul));
    const QString filter = QString::fromUtf8(nul < 0 ? rest : rest.mid(nul + 1));
    for (const TkxDialect* dialect : {&SQLiteDialect(), &PostgreSQLDialect()}) {
        TkxFieldFilterParser parser(*dialect);
        TkxSQLParamList params;
        if (parser.Parse(field, type, filter, params)) {
            // The filter's own text never reaches the condition, unless it is
            // a piece of what the parser writes itself: the field's name,
            // quoted when it needs it, and the words of a test for an empty
            // value ("NULL" asks for one: "Campo IS NULL").
            QString written = parser.Result;
            written.replace(field, QString());
            const QString ownWords = QStringLiteral("(%1 IS NULL OR %1 = '') (%1 IS NOT NULL AND %1 <> '')").arg(field);
            if (filter.size() > 3 && !filter.contains(u'*') && written.contains(filter) && !field.contains(filter) &&
                !ownWords.contains(filter, Qt::CaseInsensitive))
                std::abort();
        }
    }
    return 0;
}
