/*
 * Writes lists of values as the rows of a one-sheet Excel workbook. The constructor creates the
 * file's workbook, its sheet and two date formats; each AddRow fills the next row, choosing the
 * cell type by the type of the value; Close writes the file and reports a failure. The workbook
 * pointer tells whether the book is still open, and Close and the destructor both go by it.
 */
#include "framework/reports/kxHojaCalculo.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxXlsxApi_p.h"

#include <QDateTime>
#include <QFile>

// fila is the next row to write, from zero. The formats belong to the workbook and go with it.
struct TkxHojaCalculo::TLibro {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* fecha = nullptr;
    lxw_format* fechaHora = nullptr;
    int fila = 0;
};

TkxHojaCalculo::TkxHojaCalculo(const QString& fichero) : m_libro(std::make_unique<TLibro>()), m_fichero(fichero)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(fichero);
    m_libro->workbook = Xlsx().workbook_new_opt(path.constData(), &options);
    if (!m_libro->workbook) throw EkxException(QStringLiteral("No se puede crear el libro Excel \"%1\"").arg(fichero));
    m_libro->sheet = Xlsx().workbook_add_worksheet(m_libro->workbook, nullptr);
    const auto formato = [&](const QString& texto) {
        lxw_format* f = Xlsx().workbook_add_format(m_libro->workbook);
        Xlsx().format_set_num_format(f, texto.toUtf8().constData());
        return f;
    };
    const TkxFormatSettings& fs = FormatSettings();
    m_libro->fecha = formato(fs.ShortDateFormat);
    m_libro->fechaHora = formato(fs.ShortDateFormat + u' ' + fs.LongTimeFormat);
}

TkxHojaCalculo::~TkxHojaCalculo()
{
    // Close leaves the pointer null, so this ends just a book that was not closed. The error code
    // is dropped, since a destructor must not throw.
    if (m_libro && m_libro->workbook) Xlsx().workbook_close(m_libro->workbook);
}

void TkxHojaCalculo::AddRow(const QList<Variant>& valores)
{
    TLibro& l = *m_libro;
    // The row is used up even by an empty list, which leaves a blank row. Not to be called after
    // Close, which frees the sheet.
    const auto fila = static_cast<lxw_row_t>(l.fila++);
    for (int n = 0; n < valores.size(); ++n) {
        const Variant& v = valores.at(n);
        const auto columna = static_cast<lxw_col_t>(n);
        switch (v.Type()) {
        case TVarType::Unassigned:
        case TVarType::Null: break;
        case TVarType::Int:
        case TVarType::Double: Xlsx().worksheet_write_number(l.sheet, fila, columna, v.ToDouble(), nullptr); break;
        case TVarType::Money: Xlsx().worksheet_write_number(l.sheet, fila, columna, v.ToMoney().ToDouble(), nullptr); break;
        case TVarType::DateTime: {
            const QDateTime dt = v.ToDateTime();
            if (!dt.isValid()) break;
            lxw_datetime valor{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                               dt.time().second() + dt.time().msec() / 1000.0};
            // A time of midnight counts as no time and shows the date alone.
            Xlsx().worksheet_write_datetime(l.sheet, fila, columna, &valor, dt.time() == QTime(0, 0) ? l.fecha : l.fechaHora);
            break;
        }
        default: {
            const QString texto = v.ToString();
            if (!texto.isEmpty()) Xlsx().worksheet_write_string(l.sheet, fila, columna, texto.toUtf8().constData(), nullptr);
        }
        }
    }
}

void TkxHojaCalculo::Close()
{
    // The pointer is cleared before the close, so neither a second call nor the destructor closes
    // the book twice, even after the exception.
    lxw_workbook* workbook = std::exchange(m_libro->workbook, nullptr);
    if (!workbook) return;
    const lxw_error err = Xlsx().workbook_close(workbook);
    if (err != LXW_NO_ERROR)
        throw EkxException(QStringLiteral("No se puede escribir el libro Excel \"%1\": %2")
                               .arg(m_fichero, QString::fromUtf8(Xlsx().lxw_strerror(err))));
}
